// The parts of the parts factory: boards, blocks, profiles, extrusions,
// frustums, tubes, swept constructions, shared sketches, handles and legs.
#include "furniture/fabric.h"

#include "architecture/smartline.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "curves/segments/bezier.h"
#include "curves/segments/spline.h"
#include "geometry/point7d.h"
#include "surfaces/freesurf.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace {

constexpr DWORD kMaskSketch = 64;

// Reports a missing active document to the user, so callers only have to return null.
CVexoDoc* FabricDoc()
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc) InfoBoxId(296);
    return doc;
}

// A value as a parameter of the document's table ("%6.1f").
CParametr* ValueParam(CVexoDoc* doc, double value) { return doc->AddParamAutoName(FormatString("%6.1f", value), nullptr); }

// The result of ApplyMaterial is not checked: a part whose material is unknown is still returned.
// A null name leaves the solid's own name in place.
void Dress(CSolid* solid, const char* material, const char* name)
{
    CFurnitureFabric::ApplyMaterial(solid, material);
    if (name) solid->m_Name = name;
}

}  // namespace

CFurnitureFabric::CFurnitureFabric() = default;
CFurnitureFabric::~CFurnitureFabric() = default;

// The solid stays owned here until the document accepts it, so a refused board is destroyed. Name
// and material are set afterwards; a material the document lacks leaves the board without one but
// does not fail the call.
CSolid* CFurnitureFabric::CreatePanel(CPoint3d corner, CParametr* dx, CParametr* dy, CParametr* thickness,
                                      const char* material, const char* name, int outline)
{
    CVexoDoc* doc = FabricDoc();
    if (!doc) return nullptr;
    auto solid = std::make_unique<CSolid>();
    if (solid->CreateBlock(&corner, dx, dy, thickness, 0) != 0) return nullptr;
    if (doc->AddFigure(solid.get(), 1) != 0) return nullptr;
    CSolid* board = solid.release();
    if (name) board->m_Name = name;
    if (CMaterial* m = doc->FindMaterial(material, 1)) board->SetMaterial(m);
    board->SetTextureMapping(500.0f, 1);
    if (outline) {
        // A plain outline for the cutting layout, at the world origin; it
        // does not follow later size changes.
        auto rect = std::make_unique<CLineFig>(CPoint3d(0, 0, 0), dx->m_Value, dy->m_Value);
        // A refused outline is simply dropped, as the board is already in the document and is
        // returned either way.
        if (doc->AddFigure(rect.get(), 1) == 0) {
            CLineFig* added = rect.release();
            DWORD number = 0;
            // A nonzero answer means the layer was not found. It is then made, and if that fails
            // too the outline goes on layer 0.
            if (doc->FindLayer("Раскрой", number) != 0) {
                CLayer* layer = doc->AddLayerByName("Раскрой");
                number = layer ? layer->m_Number : 0;
            }
            added->SetLayer(number);
        }
    }
    return board;
}

// The sizes pass through one-decimal text on their way to becoming parameters, so 12.34 gives a
// box side of 12.3. The parameters are made before the solid and stay in the document even if the
// block is refused.
CSolid* CFurnitureFabric::CreateBlock(double dx, double dy, double dz, const char* material, const char* name)
{
    CVexoDoc* doc = FabricDoc();
    if (!doc) return nullptr;
    CParametr* px = ValueParam(doc, dx);
    CParametr* py = ValueParam(doc, dy);
    CParametr* pz = ValueParam(doc, dz);
    auto solid = std::make_unique<CSolid>();
    CPoint3d corner(0, 0, 0);
    if (solid->CreateBlock(&corner, px, py, pz, 0) != 0) return nullptr;
    Dress(solid.get(), material, name);
    return solid.release();
}

// The sizes are rounded to one decimal as in CreateBlock, so a wall of 1.25 cannot be had this
// way.
CSolid* CFurnitureFabric::CreateRolledProfile(int kind, double a, double b, double t, double length,
                                              const char* material, const char* name)
{
    CVexoDoc* doc = FabricDoc();
    if (!doc) return nullptr;
    CParametr* pa = ValueParam(doc, a);
    CParametr* pb = ValueParam(doc, b);
    CParametr* plen = ValueParam(doc, length);
    CParametr* pt = ValueParam(doc, t);
    auto solid = std::make_unique<CSolid>();
    if (solid->CreateProfile(kind, pa, pb, pt, plen, 0) != 0) return nullptr;
    Dress(solid.get(), material, name);
    return solid.release();
}

// The height is passed on as a number, not through the one-decimal text the box and profile sizes
// use. The contour is only read from the caller's pointer; it is not deleted here, even on
// failure.
CSolid* CFurnitureFabric::ExtrudeContour(CContour* contour, double height, const char* material, const char* name)
{
    CVexoDoc* doc = FabricDoc();
    if (!doc || !contour) return nullptr;
    auto solid = std::make_unique<CSolid>();
    CParametr* from = doc->AddParamAutoName("0", solid.get());
    CParametr* to = doc->AddParamValue(height);
    if (solid->ExtrudeContour(contour, 0, from, to, 0) != 0) return nullptr;
    Dress(solid.get(), material, name);
    return solid.release();
}

// Both squares are centred on the Z axis for the loft, then the solid is shifted back by a / 2.
// With a = 100, b = 60 and c = 40 the lower square ends up over 0 to 100 and the upper over 20 to
// 80 at height 40.
CSolid* CFurnitureFabric::CreateFrustum(double a, double b, double c, const char* material, const char* name)
{
    CVexoDoc* doc = FabricDoc();
    if (!doc) return nullptr;
    CSmartLine lower(a, a);
    lower.Move(m_AxisX, -a / 2);
    lower.Move(m_AxisY, -a / 2);
    CSmartLine upper(b, b);
    upper.Move(m_AxisX, -b / 2);
    upper.Move(m_AxisY, -b / 2);
    upper.Move(m_AxisZ, c);
    auto solid = std::make_unique<CSolid>();
    // A refused loft is no part: the caller would get an empty solid.
    if (solid->CreateByTwoSections(&lower, &upper, 0) != 0 || solid->GetSurfaceCount() == 0) return nullptr;
    solid->Move(m_AxisX, a / 2);
    solid->Move(m_AxisY, a / 2);
    Dress(solid.get(), material, name);
    return solid.release();
}

CSolid* CFurnitureFabric::CreateTube(CParametr* diameter, CParametr* length, CParametr* wall)
{
    auto solid = std::make_unique<CSolid>();
    CPoint3d base(0, 0, 0), dir(0, 0, 1);
    // The solid's operation takes the wall before the length, the reverse of this method's own
    // parameters. A tube without surfaces counts as refused, as in CreateFrustum.
    if (solid->CreateTube(&base, &dir, diameter, wall, length, 0) != 0 || solid->GetSurfaceCount() == 0)
        return nullptr;
    ApplyMaterial(solid.get(), "Steel");
    return solid.release();
}

CProfileConstruction* CFurnitureFabric::CreateProfileAlong(CFigure* guide, CFigure* profile, double dx, double dy)
{
    if (!guide || !profile) return nullptr;
    CParamDataProfileConstruction rec;
    // The guide has to go into the record before the profile, since both are added by the same
    // call and only their order tells them apart.
    if (rec.AddFigure(guide) != 0 || rec.AddFigure(profile) != 0) return nullptr;
    rec.m_DeltaX = dx;
    rec.m_DeltaY = dy;
    auto construction = std::make_unique<CProfileConstruction>();
    if (construction->Build(&rec, 0) != 0) return nullptr;
    return construction.release();
}

// Takes over the figure in every case, so the caller must go on with the returned pointer and not
// the one passed in. The match is by name alone: a figure of another shape under a name in use is
// thrown away for the old one, so a changed shape needs a new name.
CFigure* CFurnitureFabric::AddShared(CFigure* figure)
{
    if (!figure) return nullptr;
    CVexoDoc* doc = FabricDoc();
    if (!doc) return nullptr;
    if (CFigure* existing = doc->FindFigureByName(figure->m_Name, kMaskSketch)) {
        // A figure that is itself the one found must survive, as the document already holds it.
        if (existing != figure) delete figure;
        return existing;
    }
    if (doc->AddFigure(figure, 1) != 0) {
        delete figure;
        return nullptr;
    }
    doc->PutOnSketchLayer(figure);
    return figure;
}

namespace {

// A shared sketch of straight and cubic Bezier segments, each given by its
// points in the plane z = 0 (two for a straight one, four for a Bezier).
CSmartLine* SharedProfile(const char* name, std::initializer_list<std::vector<CPoint3d>> segments)
{
    auto* sketch = new CSmartLine;
    sketch->m_Name = name;
    for (const std::vector<CPoint3d>& p : segments) {
        CLinkLine* link = p.size() == 4 ? static_cast<CLinkLine*>(new CBezierSpline(p[0], p[1], p[2], p[3]))
                                        : CSmartLine::MakeStraight(p[0], p[1]);
        // A refused segment is deleted and the sketch goes on without it.
        if (link && sketch->AddLink(link) != 0) delete link;
    }
    sketch->Recalc();
    return dynamic_cast<CSmartLine*>(CFurnitureFabric::AddShared(sketch));
}

}  // namespace

// The turned knob: a revolved body and its cap, a mesh of the revolved
// cap's cells, in a group turned upside down. The result is the body.
CFigure* CFurnitureFabric::CreateKnob()
{
    CVexoDoc* doc = FabricDoc();
    if (!doc) return nullptr;
    CreateBronzeMaterial();
    // X is the radius and Y the height, as the profile is revolved about the Y axis. Each segment
    // starts at the point where the one before ends: foot radius 7, neck 2.2982, rim 15, then
    // inwards to 13.6823, where the cap takes over.
    CSmartLine* profile = SharedProfile(
        "Gener Furniture3 1", {{{7, 0, 0}, {7, 2.222, 0}},
                               {{7, 2.222, 0}, {4.8254, 2.8271, 0}, {2.5715, 4.0085, 0}, {2.2982, 12.6224, 0}},
                               {{2.2982, 12.6224, 0}, {9.0503, 14.5744, 0}, {14.8327, 15.2707, 0}, {15, 19.5561, 0}},
                               {{15, 19.5561, 0}, {13.6823, 19.5561, 0}}});
    if (!profile) return nullptr;
    CPoint3d axisPoint = m_Origin, axisDir = m_AxisY;
    auto body = std::make_unique<CSolid>();
    if (body->Revolve(profile, &axisPoint, &axisDir, 0) != 0) return nullptr;
    if (doc->AddFigure(body.get(), 1) != 0) return nullptr;
    CSolid* knob = body.release();
    ApplyMaterial(knob, "Bronze");
    auto* group = new CGroup;
    // Without a group the body is still a usable handle, so it is returned alone, with no cap and
    // not turned over.
    if (doc->AddFigure(group, 0) != 0) {
        delete group;
        return knob;
    }
    group->AddFigure(knob);

    // Starts at the body's last point (13.6823, 19.5561), so cap and body meet without a gap, and
    // ends almost on the axis.
    CSmartLine* capProfile = SharedProfile(
        "Gener Furniture3 2",
        {{{13.6823, 19.5561, 0}, {13.4555, 20.7793, 0}, {11.2219, 21.6065, 0}, {0.0243, 21.6371, 0}}});
    if (!capProfile) return nullptr;
    // A working solid that never enters the document: it only supplies the cells of its faces. A
    // face whose net cannot be built is left out of the cap.
    CSolid turned;
    if (turned.Revolve(capProfile, &axisPoint, &axisDir, 0) != 0) return nullptr;
    auto cap = std::make_unique<CSolid>();
    for (int i = 0; i < turned.GetSurfaceCount(); ++i) {
        CSurface* face = turned.GetSurface(i);
        if (face && face->BuildNet(0.2, 1) == 0) cap->m_CellFace.Append(face->m_Face);
    }
    cap->m_CellFace.FitTextureToBox(CPoint3d(0, 1, 0));
    if (doc->AddFigure(cap.get(), 1) == 0) {
        CSolid* added = cap.release();
        ApplyMaterial(added, "Bronze");
        group->AddFigure(added);
    }
    // Done last so that body and cap turn together. Only the body is returned, so whoever moves
    // the knob must move its top group, as CreateDrawer does, or the cap stays behind.
    group->Rotate(m_Origin, m_PointX, 3.14159265358979323846);
    return knob;
}

// The bent bar: a free surface ruled from an ellipse 15 x 8 at x = -50
// through a circle of radius 2.5 raised 20 above the middle to the mirror
// ellipse at x = 50, stood up about X.
CFigure* CFurnitureFabric::CreateBentBar()
{
    CVexoDoc* doc = FabricDoc();
    if (!doc) return nullptr;
    CMaterial* bronze = CreateBronzeMaterial();
    // The circle square to X: the XY circle turned a right angle about Y.
    CSpline middle(CPoint7d(CPoint3d(0, 0, 20), CPoint3d(1, 0, 0), 1.0), 2.5);
    CSpline left(CPoint3d(-50, 0, 0), 4, 0.1);
    // Scaling the circle of radius 4 about its own centre keeps it at x = -50 while its half-width
    // along X becomes 4 * 1.875 = 7.5, which gives the 15 x 8 ellipse.
    left.Scale(CPoint3d(-50, 0, 0), 1.875, 1, 1);
    CSpline right(CPoint3d(50, 0, 0), 4, 0.1);
    right.Scale(CPoint3d(50, 0, 0), 1.875, 1, 1);
    auto bar = std::make_unique<CFreeSurface>();
    // The sections must run in order along X, because the surface passes through them in list
    // order.
    std::vector<CSpline*> sections = {&left, &middle, &right};
    if (bar->MakeRuled(sections, 1) != 0) return nullptr;
    static_cast<CFigure*>(bar.get())->Rotate(m_Origin, m_PointX, 3.14159265358979323846 / 2);
    if (doc->AddFigure(bar.get(), 1) != 0) return nullptr;
    CFreeSurface* added = bar.release();
    if (bronze) static_cast<CFigure*>(added)->SetMaterial(bronze);
    return added;
}

// Kinds 0 and 2 have their own builders; the arch of kind 1 is made below. All come out centred on
// x = 0, so CreateDrawer can centre any of them by moving it half the width.
CFigure* CFurnitureFabric::CreateHandle(int kind)
{
    if (kind == 0) return CreateBentBar();
    if (kind == 2) return CreateKnob();
    if (kind != 1) return nullptr;
    CVexoDoc* doc = FabricDoc();
    if (!doc) return nullptr;
    CreateBronzeMaterial();
    // An arch 150 long and 30 high on legs 7 wide.
    const CPoint3d pts[] = {{0, 0, 0},   {0, 30, 0},  {150, 30, 0}, {150, 0, 0}, {143, 0, 0},
                            {143, 23, 0}, {7, 23, 0}, {7, 0, 0},    {0, 0, 0}};
    CLine outline(pts, static_cast<int>(std::size(pts)));
    auto* sketch = new CSmartLine(&outline);
    // The size is part of the name because AddShared matches by name only; a different arch under
    // this name would get the old sketch.
    sketch->m_Name = "Gener Furniture2 150x30";
    auto* shared = dynamic_cast<CContour*>(AddShared(sketch));
    if (!shared) return nullptr;
    CSolid* handle = ExtrudeContour(shared, 10, "Bronze", "Furniture 2");
    if (!handle) return nullptr;
    // The half turn about X takes y from 0..30 to -30..0. The moves then centre the arch over x =
    // -75..75 and bring y to -26..4.
    handle->Rotate(m_Origin, m_PointX, 3.14159265358979323846);
    handle->Move(m_AxisX, -75);
    handle->Move(m_AxisY, 4);
    // ExtrudeContour returns a solid that is in no list, so it is added here once placed, and
    // deleted if refused.
    if (doc->AddFigure(handle, 1) != 0) {
        delete handle;
        return nullptr;
    }
    return handle;
}

// The group may be null; the legs then go to the document only. The first failure ends the work,
// and the legs already placed stay.
void CFurnitureFabric::CreateLegs(CGroup* group, double width, double depth)
{
    CVexoDoc* doc = FabricDoc();
    if (!doc) return;
    CSolid* leg1 = CreateRolledProfile(1, 30, 30, 2, 100, "Steel", "Leg");
    if (!leg1) return;
    // Takes over the leg: on refusal it is deleted and must not be used again.
    auto place = [&](CFigure* leg) {
        if (doc->AddFigure(leg, 1) != 0) {
            delete leg;
            return false;
        }
        if (group) group->AddFigure(leg);
        return true;
    };
    if (!place(leg1)) return;
    // The first leg is moved before it is copied, so the copies start from its inset of 20 and
    // need only the distance between legs.
    leg1->Move(m_AxisX, 20);
    leg1->Move(m_AxisY, 20);
    CFigure* leg2 = leg1->Clone(FALSE);
    if (!leg2 || !place(leg2)) return;
    // 70 is the inset of 20 at both ends plus the leg's 30. For a cabinet 600 by 400 the legs
    // stand at (20, 20), (550, 20), (550, 350) and (20, 350).
    leg2->Move(m_AxisX, width - 70);
    CFigure* leg3 = leg2->Clone(FALSE);
    if (!leg3 || !place(leg3)) return;
    leg3->Move(m_AxisY, depth - 70);
    // Copied from the first leg, not the third, so it keeps x = 20 and moves along the depth only.
    CFigure* leg4 = leg1->Clone(FALSE);
    if (!leg4 || !place(leg4)) return;
    leg4->Move(m_AxisY, depth - 70);
}
