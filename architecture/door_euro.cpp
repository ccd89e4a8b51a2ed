// The PVC door ("Euro1", type 7): a sash frame with an impost, two
// double-glazed packages and a bar handle (a tube along a spline) on each
// face, and the PVC frame
// round it in a wall. Every member is built from a named profile sketch of
// the document (found by name, made on first use, shared by every door) and
// from parameters of the door's part, so the members' own construction
// steps follow the sizes.
#include "architecture/door.h"

#include "architecture/opening_build.h"
#include "architecture/paramdata.h"
#include "architecture/smartline.h"
#include "curves/figures/contour.h"
#include "curves/figures/cubspline.h"
#include "curves/segments/linkline.h"
#include "document/group.h"
#include "document/vexodoc.h"
#include "geometry/plane.h"
#include "history/parametr.h"
#include "materials/material.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <algorithm>
#include <iterator>
#include <numbers>

namespace {

using Pt = double[2];
// One rounding of a sketch corner. The vertex is an offset added to the id of the sketch's first
// link, not a point's coordinate or an id by itself.
struct Fillet {
    double radius;
    int vertex;
};

// Used both as directions for Move and as points: Rotate(kO, kZ, angle) names two points of the
// axis, and CPlane(kO, kZ) a point and a normal.
const CPoint3d kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1), kO(0, 0, 0);

// Smart lines: figure type 7, bit 6 of the type mask.
constexpr DWORD kSketchMask = 1u << 6;

CContour* AsContour(CFigure* f) { return DynamicDowncast<CContour>(f); }

CMaterial Preset(const char* name, std::initializer_list<float> ambient, std::initializer_list<float> diffuse,
                 std::initializer_list<float> specular, float shininess)
{
    // Emission is fixed at black with alpha 1. The other three lists must hold exactly four
    // values, as the copies do not check the length.
    float a[4], d[4], e[4] = {0, 0, 0, 1}, s[4];
    std::copy(ambient.begin(), ambient.end(), a);
    std::copy(diffuse.begin(), diffuse.end(), d);
    std::copy(specular.begin(), specular.end(), s);
    CMaterial m(a, d, e, shininess, s);
    m.m_Name = name;
    return m;
}

// The sketch of that name, or a new one of straight segments through the
// closed chain of points with the vertices rounded in the order given.
CFigure* FindOrMakeSketch(CVexoDoc* doc, const char* name, const Pt* pts, int n, const Fillet* fillets, int nFillets)
{
    if (!doc) return nullptr;
    // A sketch already in the document is used as it stands and the tables passed in are ignored,
    // so changing a table affects only documents that do not hold the sketch yet.
    if (auto* found = dynamic_cast<CSmartLine*>(doc->FindFigureByName(name, kSketchMask))) return found;
    auto* line = new CSmartLine;
    // The last point repeats the first to close the chain, so n points give n - 1 segments: the
    // bead's 5 points make 4.
    for (int i = 0; i + 1 < n; ++i) {
        auto* link = new CLinkLine(CPoint3d(pts[i][0], pts[i][1], 0), CPoint3d(pts[i + 1][0], pts[i + 1][1], 0));
        // A link that was refused still belongs to this function and is freed here.
        if (line->AddLink(link) != 0) delete link;
    }
    line->RefreshClosed();
    // Read once before the rounding starts, so that every vertex offset counts from the same id.
    // The bead's entry {2, 1}, for instance, rounds with radius 2 at first + 1.
    const int first = line->GetLinkCount() ? line->GetLink(0, 0)->m_id : 0;
    for (int i = 0; i < nFillets; ++i) line->AddFilletByRadius(fillets[i].radius, first + fillets[i].vertex, 1);
    line->m_Name = name;
    // The document holds the sketch only when this succeeds; on failure it is deleted and the
    // callers get null.
    if (doc->AddFigure(line, 1) != 0) {
        delete line;
        return nullptr;
    }
    doc->PutOnSketchLayer(line);
    return line;
}

// The bar handle: two legs 300 apart joined by a half circle of radius 150,
// the legs reaching back to the leaf's face.
constexpr double kHandleSpline[][3] = {
    {0, 150, -80},        {0, 150, -73.94},     {0, 150, -46.39},      {8.44, 149.83, -18.7}, {38.82, 144.89, 0},
    {51.3, 140.83, 0.33}, {75, 129.9, 0},       {106.07, 106.07, 0},   {129.9, 75, 0},        {144.89, 38.82, 0},
    {150, 0, 0},          {144.89, -38.82, 0},  {129.9, -75, 0},       {106.07, -106.07, 0},  {75, -129.9, 0},
    {51.81, -140.71, 0.33}, {38.82, -144.89, 0}, {11.82, -149.59, -14.09}, {0, -150, -46.39}, {0, -150, -70.35},
    {0, -150, -80}};

}  // namespace

// ---- Presets -------------------------------------------------------------------------------------------------

const CMaterial& CDoor::WindowPreset()
{
    static const CMaterial m =
        Preset("Window", {0.302f, 0.302f, 0.302f, 1}, {0.3176f, 0.3176f, 0.3176f, 1}, {0, 0, 0, 1}, 0.0f);
    return m;
}

const CMaterial& CDoor::RubberPreset()
{
    static const CMaterial m =
        Preset("Rubber", {0, 0, 0, 1}, {0, 0, 0, 1}, {0.2932f, 0.2974f, 0.2904f, 1}, 2.0408f);
    return m;
}

// ---- Profile sketches ------------------------------------------------------------------------------------

CFigure* CDoor::GetSashProfile()
{
    // The section runs from y = 17.6 down to -42.4, 60 deep in all. The impost is shifted to the
    // same range in CreateEuroSash, so a change of depth here concerns that shift too.
    static const Pt pts[] = {{79.9, 17.6},  {0, 17.4},     {0, 3.4},      {9.9, 3.4},     {10.3, 5.7},
                             {19.6, 5.7},   {19.6, -4.8},  {25.9, -4.8},  {32.5, -7.6},   {32.5, -18.8},
                             {25.3, -21.3}, {19.5, -21.3}, {19.5, -30.7}, {24.6, -30.7},  {24.6, -39.8},
                             {21, -39.8},   {21, -42.4},   {96.2, -42.4}, {99.8, -28.2},  {89.3, -28.2},
                             {88, -32.7},   {79.1, -30.7}, {74, -25.2},   {75.5, -0.1},   {79.9, -0.3},
                             {79.9, 17.6}};
    static const Fillet fillets[] = {{2, 16}, {1, 24}, {2, 0}};
    return FindOrMakeSketch(Doc(), "Gener Door Sash", pts, std::size(pts), fillets, std::size(fillets));
}

CFigure* CDoor::GetImpostProfile()
{
    // Symmetric about x = 0 and lying between y = 0 and -60, so after the turns in CreateEuroSash
    // the impost is centred on the height it is moved to.
    static const Pt pts[] = {{-36.4, -60}, {-40, -45.7},  {-29.7, -45.7}, {-28.2, -50},  {-19.7, -48.4},
                             {-14.2, -42.9}, {-16.4, -17.4}, {-20.5, -18}, {-20.5, 0},   {20.5, 0},
                             {20.5, -18},  {16.4, -17.4}, {14.2, -42.9},  {19.7, -48.4}, {28.2, -50},
                             {29.7, -45.7}, {40, -45.7},  {36.4, -60},    {-36.4, -60}};
    return FindOrMakeSketch(Doc(), "Door Impost Profile", pts, std::size(pts), nullptr, 0);
}

CFigure* CDoor::GetBeadProfile()
{
    static const Pt pts[] = {{79.9, 1.6}, {99.6, 1.6}, {95.9, 16}, {79.9, 16}, {79.9, 1.6}};
    static const Fillet fillets[] = {{2, 1}};
    return FindOrMakeSketch(Doc(), "Door Salamander Profile3", pts, std::size(pts), fillets, std::size(fillets));
}

CFigure* CDoor::GetReinforcementProfile()
{
    // The section is 16 deep, from -5 to -21, which sets the spacing of the two panes in
    // CreateGlassPackage.
    static const Pt pts[] = {{85, -5}, {94.1, -5}, {94.1, -21}, {85, -21}, {85, -5}};
    return FindOrMakeSketch(Doc(), "Door Salamander Profile4", pts, std::size(pts), nullptr, 0);
}

CFigure* CDoor::GetRubberProfile1()
{
    static const Pt pts[] = {{103.3, -1}, {88.3, -1}, {86.8, 1.6}, {100, 1.6}, {103.3, -1}};
    static const Fillet fillets[] = {{0.5, 3}};
    return FindOrMakeSketch(Doc(), "Door Ruber Profile 1", pts, std::size(pts), fillets, std::size(fillets));
}

CFigure* CDoor::GetRubberProfile2()
{
    static const Pt pts[] = {{90.5, -28.2}, {100.4, -28.2}, {100.4, -24.9}, {92.5, -24.9}, {90.5, -26.8}, {90.5, -28.2}};
    static const Fillet fillets[] = {{1, 1}};
    return FindOrMakeSketch(Doc(), "Door Ruber Profile 2", pts, std::size(pts), fillets, std::size(fillets));
}

CFigure* CDoor::GetFrameProfile()
{
    static const Pt pts[] = {{0, 0},        {0, -60},      {64.2, -60},   {67.7, -45.7}, {57.5, -45.7}, {56, -50},
                             {47.5, -48.4}, {42.3, -42.3}, {44.2, -17.4}, {48, -18},     {48, 0},       {0, 0}};
    static const Fillet fillets[] = {{2, 1}};
    return FindOrMakeSketch(Doc(), "Door Salamander Profile Frame", pts, std::size(pts), fillets,
                            std::size(fillets));
}

// A door not yet put in a document works on the active one, so the result can be null and callers
// test it.
CVexoDoc* CDoor::Doc() { return m_pDoc ? m_pDoc : GetActiveDocumentForFigures(); }

// A generated parameter of this door: the one made at the first build, its
// expression updated, so that a rebuild adds nothing to the table.
CParametr* CDoor::DerivedParam(const char* expression)
{
    CVexoDoc* doc = Doc();
    if (!doc) return nullptr;
    return ReuseDerivedParam(doc, this, m_DerivedParams, m_NextDerived, expression);
}

// With a null group the solid is in the door's part but in no group. Callers use this to build the
// shape first and add it once that has worked. Null means the solid was not accepted and has been
// deleted.
CSolid* CDoor::NewMember(CGroup* group, const char* name)
{
    auto* solid = new CSolid;
    if (name) solid->m_Name = name;
    if (AddFigureToOwnerPart(this, solid) != 0) {
        delete solid;
        return nullptr;
    }
    if (group) group->AddFigure(solid);
    return solid;
}

// ---- The sash ---------------------------------------------------------------------------------------------

bool CDoor::CreateEuroSash(double W, double H, CGroupDynamic* group, CParamDataDoor* rec)
{
    if (!group || !rec) return false;
    // CreateLeaf already refuses a leaf under 400 wide or 500 high, so through that path these
    // limits are never reached.
    if (W < 300.0) return ErrorBox("Width->value()< 300"), false;
    if (H < 300.0) return ErrorBox("Height->value()< 300"), false;
    // Starts the count of generated parameters afresh, so each DerivedParam call picks up the one
    // made at the same position in the last build. The calls must therefore keep their order: sash
    // width and height, the impost's two, both package heights, then two pane sizes per package.
    // One inserted in between would shift all later ones.
    m_NextDerived = 0;
    const bool twin = rec->m_DoubleDoor != 0;

    // The leaf size goes into the expression as a number with one decimal, not as a reference to
    // the width parameter: 900 gives "900.0-80", that is 820. A new opening size thus reaches the
    // sash only through a rebuild.
    CParametr* sashW = DerivedParam(FormatString(twin ? "%6.1f-40" : "%6.1f-80", W));
    CParametr* sashH = DerivedParam(FormatString("%6.1f-40", H));
    if (!sashW || !sashH) return false;
    CSolid* sash = NewMember(nullptr, "Door Sash");
    if (!sash || sash->CreateFrame(AsContour(GetSashProfile()), sashW, sashH, 1) != 0) return false;
    // Added only after the frame was built, so a failed one never becomes a member of the group.
    group->AddFigure(sash);
    ApplyNamedMaterial(sash, &WindowPreset());
    // Half of the 80 taken off a single sash. A double door loses only 40, all on the outer side,
    // so its two sashes can meet at the mirror plane x = W.
    sash->Move(kX, 40.0);

    // Moved by 100 below, the impost of a single sash with W = 900 is 700 long and runs from 100
    // to 800, each end 60 inside the sash's outer edge. The double door's 160 keeps the same 60 at
    // both ends.
    CParametr* impostL = DerivedParam(FormatString(twin ? "%6.1f-160" : "%6.1f-200", W));
    CParametr* impostS = DerivedParam("");
    CSolid* impost = NewMember(nullptr, nullptr);
    if (!impost || !impostL || !impostS ||
        impost->ExtrudeContour(AsContour(GetImpostProfile()), 0, impostS, impostL, 0) != 0)
        return false;
    // The two turns must stay in this order: together they lay the length of the extrusion along
    // X, with the width of the section upright.
    impost->Rotate(kO, kZ, std::numbers::pi / 2.0);
    impost->Rotate(kO, kY, std::numbers::pi / 2.0);
    impost->Move(kX, 100.0);
    impost->Move(kY, 0.4 * H);
    // Brings the section's 60 depth from 0 to -60 up to 17.6 to -42.4, flush with the sash
    // profile.
    impost->Move(kZ, 17.6);
    ApplyNamedMaterial(impost, &WindowPreset());
    group->AddFigure(impost);

    // With H = 2000 the impost is centred at 800, the lower package is 859 high and the upper
    // 1220. The upper one is raised by 740 and so ends at 1960, the height of the sash; the
    // packages overlap behind the impost so that their inner edges come close to its web.
    CParametr* lowerH = DerivedParam(FormatString("%6.1f+59", 0.4 * H));
    CParametr* upperH = DerivedParam(FormatString("%6.1f", 0.6 * H + 20.0));
    CGroup* lower = CreateGlassPackage(sashW, lowerH);
    if (!lower) return false;
    lower->Move(kX, 40.0);
    group->AddFigure(lower);
    CGroup* upper = CreateGlassPackage(sashW, upperH);
    if (!upper) return false;
    upper->Move(kX, 40.0);
    upper->Move(kY, 0.4 * H - 60.0);
    group->AddFigure(upper);

    CFigure* handle = CreateBarHandles(rec, W, group);

    // A double door's handles stand at its middle whatever the handle side
    // says, so each leaf hinges on its outer side, as the other types do.
    const bool left = rec->m_HandleSide == 1 && !twin;
    m_SwingAxis = CSelectPrim();
    m_SwingAxis.SetFigure(static_cast<const CFigure*>(sash));
    m_SwingAxis.Kind = 2;
    // The frame numbers the faces of its left member even and of its right
    // member odd; of the faces next to the outer side, 0x10004 has the left
    // outer vertical edge as its element 6 and 0x10005 the right one as its
    // element 2.
    m_SwingAxis.SubKind = left ? 0x10005 : 0x10004;
    // The flag tells where the handle is, not the hinge: for side 1 CreateBarHandles puts the
    // handles at low x, so the hinge goes to the right edge.
    m_SwingAxis.Index = left ? 2 : 6;
    // Opens 60 degrees, with the sign following the hinge side. The first handle is passed where
    // the other door types pass their knobs.
    group->SetMotion(m_SwingAxis, left ? std::numbers::pi / 3.0 : -std::numbers::pi / 3.0, handle, 0);
    return true;
}

CGroup* CDoor::CreateGlassPackage(CParametr* w, CParametr* h)
{
    if (!w) return ErrorBox("GlassPackage Width==NULL"), nullptr;
    if (!h) return ErrorBox("GlassPackage Height==NULL"), nullptr;
    // These limits apply to the package's outer size, before the 170 is taken off for the pane.
    if (w->m_Value < 100.0) return ErrorBox("GlassPackage Width->value()< 100"), nullptr;
    if (h->m_Value < 100.0) return ErrorBox("GlassPackage Height->value()< 100"), nullptr;
    auto* package = new CGroup;
    package->m_Name = "Casement";
    if (AddFigureToOwnerPart(this, package) != 0) {
        delete package;
        return nullptr;
    }
    // One row per swept frame of the package: profile is a member function that finds or makes the
    // sketch, op is handed on to CreateFrame, and a null name leaves the solid's own.
    struct Member {
        const char* name;
        CFigure* (CDoor::*profile)();
        int op;
        const CMaterial* preset;
    };
    // The row order is the order of the members in the package, with the panes following. All four
    // rows are swept with the same width and height, so it is the offsets in their sketches that
    // set them apart.
    const Member members[] = {
        {"Bead", &CDoor::GetBeadProfile, 1, &WindowPreset()},
        {nullptr, &CDoor::GetReinforcementProfile, 1, &SteelPreset()},
        {nullptr, &CDoor::GetRubberProfile1, 0, &RubberPreset()},
        {nullptr, &CDoor::GetRubberProfile2, 0, &RubberPreset()},
    };
    for (const Member& m : members) {
        CSolid* s = NewMember(package, m.name);
        if (!s || s->CreateFrame(AsContour((this->*m.profile)()), w, h, m.op) != 0) return nullptr;
        ApplyNamedMaterial(s, m.preset);
    }
    CSolid* glass = NewMember(package, "Glass");
    if (!glass) return nullptr;
    CVexoDoc* doc = Doc();
    CParametr* thick = doc ? doc->AddParam("Glass Thick", "4", glass, 0) : nullptr;
    // 170 is twice the corner offset of 85, which leaves the same margin all round: a package 820
    // wide gets a pane of 650, from 85 to 735.
    CParametr* gw = DerivedParam(FormatString("%6.1f-170", w->m_Value));
    CParametr* gh = DerivedParam(FormatString("%6.1f-170", h->m_Value));
    CPoint3d corner(85, 85, -5);
    if (!thick || !gw || !gh || glass->CreateBlock(&corner, gw, gh, thick, 1) != 0) return nullptr;
    ApplyNamedMaterial(glass, &GlassPreset());
    // Cloned after the material was applied, as the copy is given none here. FALSE makes it a
    // figure with an id of its own.
    CFigure* second = glass->Clone(FALSE);
    if (!second) return nullptr;
    // The steel insert's depth of 16 plus the pane's thickness of 4, so the insert fits between
    // the two panes.
    second->Move(kZ, -20.0);
    if (AddFigureToOwnerPart(this, second) != 0) {
        delete second;
        return nullptr;
    }
    package->AddFigure(second);
    return package;
}

// Returns the first handle for the group's motion, or null when no handle could be made. Both
// handles are worked out round the origin first and then moved to their place on the leaf.
CFigure* CDoor::CreateBarHandles(CParamDataDoor* rec, double W, CGroupDynamic* group)
{
    if (!rec || !group) return nullptr;
    CPoint3d pts[std::size(kHandleSpline)];
    for (size_t i = 0; i < std::size(kHandleSpline); ++i)
        pts[i] = CPoint3d(kHandleSpline[i][0], kHandleSpline[i][1], kHandleSpline[i][2]);
    CCubSpline spline(pts, static_cast<int>(std::size(pts)));
    // The tube is the one face of a solid named "Handle", which moves,
    // mirrors and copies with the door like its other members.
    auto* tube = new CSurface;
    if (tube->MakePipe(&spline, 15.0) != 0) {
        delete tube;
        return nullptr;
    }
    CSolid* first = NewMember(nullptr, "Handle");
    if (!first) {
        delete tube;
        return nullptr;
    }
    // Once this succeeds the tube belongs to the solid; until then each failing path has to delete
    // it.
    if (first->AddSurface(tube, 1) != 0) {
        delete tube;
        return nullptr;
    }
    ApplyNamedMaterial(first, &WindowPreset());
    group->AddFigure(first);
    // The curve's legs end at z = -80, so this puts their feet on the plane z = 0. It has to come
    // before the copy is mirrored in that plane, or the two handles would not stand foot to foot.
    first->Move(kZ, 80.0);
    CFigure* second = first->Clone(FALSE);
    if (!second) return first;
    second->Mirror(CPlane(kO, kZ));
    if (AddFigureToOwnerPart(this, second) != 0) {
        delete second;
        return first;
    }
    group->AddFigure(second);
    // The spline's ends lie at y = 150 and -150, so the feet come to 1150 and 850.
    first->Move(kY, 1000.0);
    second->Move(kY, 1000.0);
    const bool twin = rec->m_DoubleDoor != 0;
    // Distance from the handle-side end of W. A single sash stops 40 short of W, so 85 leaves 45
    // to its edge; a double door's sash reaches W, so 40 gives nearly the same.
    const double q = twin ? 40.0 : 85.0;
    if (rec->m_HandleSide == 0 || twin) {
        // Mirrored while still at the origin, so that the bow points back over the leaf: with W =
        // 900 the feet are at 815 and the bow reaches to 665. On the other side it already points
        // inwards, from 85 to 235.
        first->Mirror(CPlane(kO, kX));
        second->Mirror(CPlane(kO, kX));
        first->Move(kX, W - q);
        second->Move(kX, W - q);
    } else {
        first->Move(kX, q);
        second->Move(kX, q);
    }
    return first;
}

// ---- The PVC frame in a wall ------------------------------------------------------------------------

bool CDoor::CreateKorobSolid(CParamDataDoor* rec)
{
    if (!rec) return ErrorBox("data==NULL\nCDoor::CreateKorob"), false;
    // A free-standing door has no frame round it, and that counts as success.
    if (rec->m_DoorFlag) return true;
    CSolid* frame = NewMember(nullptr, nullptr);
    if (!frame) return false;
    // The frame goes into the door itself, not into the swinging group, so it stays put when the
    // sash opens.
    AddFigure(frame);
    CFigure* profile = GetFrameProfile();
    // The frame is sized by the opening's own parameters instead of generated ones. For a double
    // door this is the whole width, while m_Door_W is only half of it.
    CParametr* width = FindParam(rec->m_IdWidth);
    CParametr* height = FindParam(rec->m_IdHeight);
    if (!width) return ErrorBox("Width==NULL"), false;
    if (!height) return ErrorBox("Height==NULL"), false;
    if (frame->CreateDoorFrame(AsContour(profile), width, height, 0) != 0) return false;
    ApplyNamedMaterial(frame, &WindowPreset());
    return true;
}
