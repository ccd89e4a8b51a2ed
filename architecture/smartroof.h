// CSmartRoof: a hip roof built once over a closed smart line. The outline
// is offset outwards by the eaves overhang; the roof type follows the
// outline's shape (four corners, an L of six, a T or a U of eight), and the
// generators of roof_gen.h lay one flat facet per eave edge, all at the same
// slope. The roof is a group: per facet a hidden outline line and a thin
// solid, the caps along the ridges and hips, and one eaves board. It keeps a
// record per facet (its plane, the normal of its face and a reference to
// its solid) so that a dormer can be placed on a facet later.
//
// The roof is not parametric: nothing rebuilds it after the build.
#pragma once

#include "document/group.h"
#include "geometry/plane.h"
#include "geometry/point3d.h"
#include "geometry/selectprim.h"
#include "geometry/systemcoord.h"

#include <memory>
#include <string>
#include <vector>

class CFreeSurface;
class CLine;
class CSmartLine;
class CSolid;
class CTechnology;
class CVexoDoc;

// One roof plane.
struct RoofFacet {
    RoofFacet();
    // A copy takes every stored value; the working lines of a build stay
    // with the facet they were made for.
    RoofFacet(const RoofFacet& other);
    RoofFacet& operator=(const RoofFacet& other);
    virtual ~RoofFacet();

    // Appends the straight segment p1-p2 to the facet's edges; false for a
    // missing point (reported); points closer than 1e-6 add nothing.
    bool AddLine(const CPoint3d* p1, const CPoint3d* p2);

    CPlane m_Plane{1, 0, 0, 0};
    CPoint3d m_Normal{1, 0, 0};
    WORD m_Reserved1 = 0;
    double m_Reserved2 = 0;
    // The solid that carries the facet; Index holds the id of the facet's
    // face on it, SubIndex the facet's number in references handed out.
    CSelectPrim m_FaceRef;
    // The facet's outline once its solid is built: a figure of the
    // document (the document owns it).
    CSmartLine* m_Outline = nullptr;
    // The edge segments collected while the generator runs; working data of
    // the build, freed when the facet's solid has been made.
    std::unique_ptr<CSmartLine> m_Edges;
    double m_Thickness = 3.0;
    WORD m_Reserved3 = 0;
    DWORD m_Reserved4 = 0;
    CPoint3d m_Corners[4];
};

// The dialog's values, as texts.
struct SmartRoofTexts {
    std::string angle = "40";     // degrees
    std::string offset = "500";   // eaves overhang
    std::string height = "2700";  // lift of the finished roof; none when not positive
    bool gabled = false;          // kept, not read by the build
    // Straight eave segments within this many degrees of the X or Y axis
    // are made exactly horizontal or vertical (the alignment angle of the
    // modelling options); 0 leaves them as drawn.
    double alignDegrees = 0;
};

class CSmartRoof : public CGroup {
    DECLARE_SERIAL(CSmartRoof)
public:
    static constexpr double kModelTolerance = 0.1;
    static constexpr DWORD kFaceId = 0x10000;
    static constexpr const char* kProfileName = "GenerHipRoof_60";

    CSmartRoof();
    ~CSmartRoof() override;

    // Nothing below format 3; else the group part, the extra objects, the
    // technology, the type, the frame, the slope, the thickness and the
    // facet records.
    void Serialize(CArchive& ar) override;
    // A copy of a roof is an empty roof.
    int CopyFrom(const CFigure* src) override;
    void Move(const CPoint3d& dir, double t) override;
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override;
    CGroup* CreateNew() override;

    // The whole build over the outline from the dialog's texts: eave line,
    // checks and generator, facet solids and caps, eaves board, height.
    bool Build(CSmartLine* outline, const SmartRoofTexts& texts);
    // Checks, frame and type, the type's generator, the facet solids.
    bool CheckAndBuild(CSmartLine* eaveLine, double slope);
    // Turns the polyline anticlockwise, sets the frame and the type.
    bool SetupFrame(CLine* polyline);
    bool AddFacet(const RoofFacet& facet);
    // A facet for the face of the solid: its plane, its first normal and the
    // reference to the face (nothing for a face the solid does not have).
    void AddFacetOfFace(CSolid* solid, DWORD faceId);
    bool AddFacetLine(int facet, const CPoint3d& a, const CPoint3d& b);
    RoofFacet* GetFacet(const CSelectPrim& prim);
    CSelectPrim FindFacetPrim(const CFigure* solid, DWORD faceId);
    // A reference handed out for a facet carries the facet's number here.
    static int FacetNumberOf(const CSelectPrim& prim) { return prim.SubIndex; }
    static void SetFacetNumber(CSelectPrim& prim, int n) { prim.SubIndex = n; }
    int GetFacetCount() const { return static_cast<int>(m_Facets.size()); }
    // The cap section: the document's smart line of kProfileName, or a new
    // arc of radius 80 added on the layer "Sketch".
    CSmartLine* GetRidgeProfile();
    // A cap along a to b: the profile swept along the segment, a free
    // surface ending 60 short of a; null when a to b is shorter than a
    // third of the profile, or the cap cannot be made.
    CFreeSurface* MakeRidgeCap(const CPoint3d& a, const CPoint3d& b, CSmartLine* profile);
    bool CreateFacetSolids();

    CSystemCoord m_RoofFrame;
    int m_RoofType = 0;
    double m_SlopeAngle = 0.78539816339744828;
    std::vector<RoofFacet> m_Facets;
    double m_FacetThickness = 3.0;
    double m_Reserved = 0;
    CObArray m_ExtraObjects;  // owned
    CTechnology* m_Technology = nullptr;  // owned
    // The alignment the next CheckAndBuild straightens the eave line by.
    double m_AlignDegrees = 0;
    // The caps and their ends made by the last build (for the checks of a
    // caller; not stored).
    std::vector<CFigure*> m_BuiltCaps;

private:
    void DeleteExtraObjects();
};

// The current coordinate system of the document is the world system:
// origin within 1e-6 of zero, X and Y along the world axes within 0.0003.
bool IsWorldSystem(CVexoDoc* doc);
