// CFurnitureFabric: the factory of furniture and building parts, and the
// named materials those parts wear.
//
// Generators of stairs, fences, railings, boards and cabinets build their
// products from these parts (boards, blocks, rolled profiles, extrusions,
// frustums, tubes, shared sketches, handles, legs) and then move or mate
// them. Every size a part depends on is a named document parameter, so the
// part follows when the parameter changes; the operations that take plain
// numbers make the parameters themselves.
//
// Materials: a generator calls one of the set makers once and then names
// materials by their texts. The sets only add what the active document
// lacks, so a colour the user changed is never overwritten. Only "Roof" is
// made when it is first applied.
//
// Ownership: the operations that say so add their result to the active
// document; the others return a figure in no list, which the caller adds
// or hands to a group. A part that could not be finished is destroyed and
// never returned.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

class CAssembled;
class CFigure;
class CGroup;
class CGroupDynamic;
class CMaterial;
class CParametr;
class CSolid;
class CSurface;
class CContour;
class CVexoDoc;
class CProfileConstruction;

class CFurnitureFabric {
public:
    CFurnitureFabric();
    virtual ~CFurnitureFabric();

    // ---- Materials ------------------------------------------------------------
    // The furniture set: "Боковина", "Лицевая", "Профиль", "Glass", "ДВП",
    // "Inside", "Steel", offered to the active document in that order.
    void CreateDefaultMaterials();
    // The building set: "Wood", "Steel", "Brick", "Concrete" (the first,
    // third and fourth with their texture pictures).
    void CreateBuildingMaterials();
    // "Roof" when the active document lacks it.
    static void CreateRoofMaterial();
    // The document's "Bronze" (made when missing); null without a document.
    static CMaterial* CreateBronzeMaterial();
    // The figure takes the document material of that name (groups pass it
    // on, solids to every face). An unknown name other than "Roof" applies
    // nothing and still answers true; false only without a figure, a name
    // or an active document.
    static bool ApplyMaterial(CFigure* figure, const char* name);
    // One face, by its id, takes the named material; false (reported) for
    // an unknown material or face.
    static bool ApplyMaterialToFace(CSolid* solid, DWORD faceId, const char* name);
    // Texture mapping of every face by the size (mode 3).
    static void SetTextureSize(CSolid* solid, double size);
    // Every face's texture turned by the angle (degrees).
    static void SetTextureAngle(CSolid* solid, double angle);

    // ---- Parts ---------------------------------------------------------------
    // A board dx by dy by thickness from the corner, added to the document,
    // named and dressed; with the flag its plain cutting outline (at the
    // world origin) is added on the layer "Раскрой". Null when refused.
    static CSolid* CreatePanel(CPoint3d corner, CParametr* dx, CParametr* dy, CParametr* thickness, const char* material,
                               const char* name, int outline);
    // A box from the origin; not added. Null when refused.
    static CSolid* CreateBlock(double dx, double dy, double dz, const char* material, const char* name);
    // A rolled profile (0 angle, 1 square tube, 2 channel, 3 round tube)
    // along +Z from the origin; not added.
    CSolid* CreateRolledProfile(int kind, double a, double b, double t, double length, const char* material,
                                const char* name);
    // The contour extruded by the height along its plane's normal; not added.
    static CSolid* ExtrudeContour(CContour* contour, double height, const char* material, const char* name);
    // A solid between the square a x a (corner at the origin) and the
    // square b x b centred above it at height c; not added. Null when the
    // loft is refused.
    CSolid* CreateFrustum(double a, double b, double c, const char* material, const char* name);
    // A steel tube along +Z from the origin; not added. Null when refused.
    CSolid* CreateTube(CParametr* diameter, CParametr* length, CParametr* wall);
    // The profile swept along the guide, shifted by (dx, dy) first; not added.
    static CProfileConstruction* CreateProfileAlong(CFigure* guide, CFigure* profile, double dx, double dy);
    // The document's sketch of the figure's name (the figure is then
    // destroyed), or the figure itself added on the layer "Sketch".
    static CFigure* AddShared(CFigure* figure);
    // Handle kinds 0 (bent bar, a free surface), 1 (bar "Furniture 2") and
    // 2 (turned knob: the body,
    // whose group with its cap is in the document too); added to the
    // document. Null for any other kind or on failure.
    CFigure* CreateHandle(int kind);
    // Four steel legs under a cabinet of width by depth, added to the
    // document and to the group.
    void CreateLegs(CGroup* group, double width, double depth);

    // ---- Compound builders ---------------------------------------------------
    // A cabinet box over the width, height, depth and board thickness
    // parameters: bottom and top between two sides, n evenly spaced
    // shelves and a 6 mm fibreboard back, all placed by matings of an
    // assembly group in the active document, so a new width or height
    // re-places them. Null at the first refusal (what was made stays).
    CAssembled* CreateCarcass(CParametr* W, CParametr* H, CParametr* D, CParametr* T, int n, int outline);
    // A drawer for a cabinet opening W x H, depth D, boards T: a box of
    // bottom (W - 2T - 60 by D - 2T), sides H - 40 high and a back, behind
    // a front dropped 20 below the box and a handle, as a dynamic group
    // that slides along its second side. Null at the first refusal (the
    // plain group and what was made stay in the document).
    CGroupDynamic* CreateDrawer(CParametr* W, CParametr* H, CParametr* D, CParametr* T, int facadeKind,
                                int handleKind, int outline);

private:
    // The drawer's front: a facade W x H of a kind (0 to 14), standing in
    // the XZ plane with its thickness towards -Y; added to the document.
    // Null for a kind past the list or a facade that could not be built.
    CFigure* CreateDrawerFront(CParametr* W, CParametr* H, int kind);
    CFigure* CreateKnob();
    CFigure* CreateBentBar();

public:
    // The factory's fixed frame.
    CPoint3d m_Origin{0, 0, 0};
    CPoint3d m_PointX{10, 0, 0};
    CPoint3d m_PointY{0, 10, 0};
    CPoint3d m_PointZ{0, 0, 10};
    CPoint3d m_AxisX{1, 0, 0};
    CPoint3d m_AxisY{0, 1, 0};
    CPoint3d m_AxisZ{0, 0, 1};
};

// The face's texture placement: no offset, unit scale, turned by the angle
// (degrees). A null face is ignored.
void SetFaceTextureAngle(CSurface* face, double angle);
