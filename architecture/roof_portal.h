// The portal roof over a rectangular plan: the two long slopes are one slab,
// the short ends are closed by tilted triangular plates (the portals) that
// trim the slab, and curved ridge tiles run along the portals' sloping
// edges and along the ridge. Everything is one roof group with a facet per
// outer face. Also the ridge tile that the roof-by-points command lays.
#pragma once

#include "geometry/point3d.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CFreeSurface;
class CGroup;
class CParametr;
class CSmartLine;
class CSmartRoof;
class CSolid;
class CVexoDoc;

// The ridge tile's section: an arc of radius 80 about (0, -60) from
// (-77.46, -40) to (77.46, -40), in a new (not added) smart line.
CSmartLine* MakeRidgeTileProfile();

// One ridge tile along a -> b: the section swept along the segment into a
// free surface, cut square 60 after a, textured, in the roof material when
// the document has it; added to the document and to the group. Null (the
// guide line left in the document) when the sweep fails.
CFreeSurface* AddRidgeTile(CVexoDoc* doc, CGroup* group, CSmartLine* profile, const CPoint3d& a, const CPoint3d& b);

class CRoofPortal {
public:
    // 0 built; 1 refused before anything was made (message shown); 2 a step
    // failed part-way: what was made stays, in one closed undo step.
    int Generate(CVexoDoc* doc);

    CString m_Height = "2700";
    CString m_Length = "10000";
    CString m_Thick = "50";
    CString m_Width = "8000";
    CString m_Angle = "50";
    CString m_Z;
    BOOL m_LeftSide = TRUE;
    BOOL m_RightSide = TRUE;
    BOOL m_AlongX = FALSE;
    BOOL m_AngleConstant = TRUE;

    // What the last build made and worked out.
    double m_LastTilt = 0.0;       // a, radians
    double m_LastRidgeHeight = 0.0;
    CSmartRoof* m_LastRoof = nullptr;
    CSolid* m_LastSlab = nullptr;
    CSolid* m_LastPlates[2] = {nullptr, nullptr};
    CSmartLine* m_LastPortalLines[2] = {nullptr, nullptr};
    CFreeSurface* m_LastRidgeTile = nullptr;
    CPoint3d m_LastRidge[2];
    int m_LastTiles = 0;

private:
    CParametr* m_ThickParam = nullptr;
    int BuildParts(CVexoDoc* doc, double W, double Lg, double a, double Hh);
    CSolid* AddPortal(CVexoDoc* doc, CSolid* slab, CSmartLine* tile, double W, double Lg, double a, double Hh, bool end);
};
