// The kitchen cabinet generator: door parameters and swings, standing and
// wall-hung cabinets, and the curved carcass against hand-computed points.
#include "fabric_fixture.h"

#include "architecture/smartline.h"
#include "curves/segments/spline.h"
#include "document/group.h"
#include "furniture/assembled.h"
#include "furniture/facade.h"
#include "furniture/kitchen.h"
#include "geometry/plane.h"
#include "history/parametr.h"
#include "solids/solid.h"

#include <cmath>
#include <string>
#include <vector>

using fabric_fixture::Box;
using fabric_fixture::FabricTest;
using fabric_fixture::Volume;

namespace {

constexpr double kHalfPi = 1.5707963267948966;

class KitchenTest : public FabricTest {
protected:
    template <typename T>
    std::vector<T*> All()
    {
        std::vector<T*> out;
        for (int i = 0; i < doc.GetNumFigure(0); ++i)
            if (auto* f = dynamic_cast<T*>(doc.Get_Figure_by_index(i))) out.push_back(f);
        return out;
    }
    int Named(const char* name)
    {
        int n = 0;
        for (CFigure* f : All<CFigure>())
            if (f->m_Name == name) ++n;
        return n;
    }
    CParametr* ParamOfExpression(const char* text)
    {
        for (DWORD id = 1; id < 400; ++id)
            if (CParametr* p = doc.GetParamById(CPartID(), id))
                if (p->GetExpression() == text) return p;
        return nullptr;
    }
    CKitchen kitchen;
};

bool Near(const CPoint3d& p, double x, double y) { return std::fabs(p.x - x) < 1e-6 && std::fabs(p.y - y) < 1e-6; }

}  // namespace

TEST_F(KitchenTest, TwoDoorsShareTheWidthAndSwingApart)
{
    kitchen.RenewNames(&doc);
    EXPECT_EQ(kitchen.m_WidthName, "p3");
    kitchen.m_Type = 2;
    ASSERT_NE(kitchen.Generate(&doc), nullptr);
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
    CParametr* door = ParamOfExpression("p3/2.0- 1.0");
    ASSERT_NE(door, nullptr);
    EXPECT_NEAR(door->m_Value, 299, 1e-9);

    std::vector<double> swings;
    for (CGroupDynamic* g : All<CGroupDynamic>()) swings.push_back(g->m_Value);
    ASSERT_EQ(swings.size(), 2u);
    EXPECT_NEAR(swings[0], -kHalfPi, 1e-12);
    EXPECT_NEAR(swings[1], kHalfPi, 1e-12);

    // The second door stands 300 to the right of the first, both 1 in
    // front of the carcass.
    const std::vector<CFacadeFurniture*> fronts = All<CFacadeFurniture>();
    ASSERT_EQ(fronts.size(), 2u);
    EXPECT_NEAR(Box(fronts[0]).XMin, -18, 0.01);
    EXPECT_NEAR(Box(fronts[1]).XMin, 282, 0.01);
    EXPECT_NEAR(Box(fronts[0]).YMax, -1, 0.01);
    EXPECT_EQ(fronts[0]->m_DoorGroup1.ID, All<CGroupDynamic>()[0]->m_ID);
    EXPECT_EQ(fronts[1]->m_DoorGroup2.ID, All<CGroupDynamic>()[1]->m_ID);
}

TEST_F(KitchenTest, ParameterNamesFollowTheTableAndPassOverTakenOnes)
{
    kitchen.RenewNames(&doc);
    EXPECT_EQ(kitchen.m_DepthName, "p1");
    EXPECT_EQ(kitchen.m_HeightName, "p2");
    EXPECT_EQ(kitchen.m_WidthName, "p3");
    // One parameter in the table, already named p3.
    ASSERT_NE(doc.AddParam("p3", "42", nullptr, 0), nullptr);
    kitchen.RenewNames(&doc);
    EXPECT_EQ(kitchen.m_DepthName, "p2");
    EXPECT_EQ(kitchen.m_HeightName, "p4");
    EXPECT_EQ(kitchen.m_WidthName, "p5");
    ASSERT_NE(kitchen.Generate(&doc), nullptr);
    EXPECT_EQ(doc.GetParamByName(CPartID(), "p3")->m_Value, 42.0);
}

TEST_F(KitchenTest, StandingCabinetsGetLegsAndHangingOnesTheirHeight)
{
    struct Case {
        int hanging;
        const char* hangZ;
        double bottom;
        int legs;
    };
    for (const Case& c : {Case{0, "1300", 100, 4}, Case{1, "1300", 1300, 0}, Case{1, "high", 0, 0}}) {
        ASSERT_TRUE(doc.OnNewDocument());
        CKitchen k;
        k.m_Type = 0;
        k.m_Hanging = c.hanging;
        k.m_HangZ = c.hangZ;
        auto* box = dynamic_cast<CAssembled*>(k.Generate(&doc));
        ASSERT_NE(box, nullptr) << c.hangZ;
        EXPECT_EQ(box->m_Name, FormatString("Kitchen Box %d", static_cast<int>(box->m_ID)));
        CFigure* carcass = box->GetElement(0);
        ASSERT_NE(carcass, nullptr);
        EXPECT_NEAR(Box(carcass).ZMin, c.bottom, 1e-6) << c.hanging << " " << c.hangZ;
        EXPECT_EQ(Named("Leg"), c.legs) << c.hanging << " " << c.hangZ;
        EXPECT_TRUE(All<CGroupDynamic>().empty());
    }
}

TEST_F(KitchenTest, OnlyTheFrontIsNeitherLiftedNorGivenACarcass)
{
    kitchen.m_Type = 5;
    CFigure* door = kitchen.Generate(&doc);
    ASSERT_NE(dynamic_cast<CGroupDynamic*>(door), nullptr);
    EXPECT_TRUE(All<CAssembled>().empty());
    EXPECT_EQ(Named("Leg"), 0);
    EXPECT_NEAR(Box(door).ZMin, 0, 1.0);
}

TEST_F(KitchenTest, TheCurvedCarcassRunsFromTheSideToTheFront)
{
    kitchen.m_Type = 6;
    auto* box = dynamic_cast<CAssembled*>(kitchen.Generate(&doc));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_Name, "Kitchen Box");
    // The conic from (0, 440) to (540, 0), lengthened by 60 - 18 at both
    // ends and moved 2 into the cabinet, closed along x = 582 and y = 482.
    const CLinkLine* curve = nullptr;
    std::vector<CPoint3d> ends;
    for (CSmartLine* s : All<CSmartLine>())
        for (int i = 0; i < s->GetLinkCount(); ++i)
            if (const CLinkLine* link = s->GetLink(i, 0)) {
                if (dynamic_cast<const CSpline*>(link)) curve = link;
                if (s->GetLinkCount() == 3) ends.push_back(link->GetLinkEnd());
            }
    ASSERT_NE(curve, nullptr);
    const CPoint3d a = curve->GetLinkStart(), b = curve->GetLinkEnd();
    EXPECT_TRUE(Near(a, 2, 482) || Near(b, 2, 482)) << a.x << " " << a.y << " / " << b.x << " " << b.y;
    EXPECT_TRUE(Near(a, 582, 2) || Near(b, 582, 2)) << a.x << " " << a.y << " / " << b.x << " " << b.y;
    ASSERT_EQ(ends.size(), 3u);
    int corners = 0;
    for (const CPoint3d& p : ends) corners += Near(p, 582, 482) ? 1 : 0;
    EXPECT_EQ(corners, 1);

    auto* carcass = dynamic_cast<CAssembled*>(box->GetElement(0));
    ASSERT_NE(carcass, nullptr);
    std::vector<double> lows;
    for (int i = 0; i < 3; ++i) lows.push_back(Box(carcass->GetElement(i)).ZMin);
    EXPECT_NEAR(lows[0], 0, 1e-6);
    EXPECT_NEAR(lows[1], 782, 1e-6);
    EXPECT_NEAR(lows[2], 382, 1e-6);
    EXPECT_EQ(Named("Leg"), 0);
    EXPECT_TRUE(All<CFacadeFurniture>().empty());
    // Side 1 closes the back: W wide behind the bottom's rear face, from
    // the right face plus T to x = 0; side 2 closes the right, D - T deep
    // against the right face up to the rear face; both flush with the
    // bottom's underside, H high.
    struct Side {
        int index;
        double x0, y0, z0, x1, y1, z1;
    };
    for (const Side& side : {Side{3, 0, 482, 0, 600, 500, 800}, Side{4, 582, 0, 0, 600, 482, 800}}) {
        const CBoundBox b = Box(carcass->GetElement(side.index));
        EXPECT_NEAR(b.XMin, side.x0, 1e-6) << side.index;
        EXPECT_NEAR(b.YMin, side.y0, 1e-6) << side.index;
        EXPECT_NEAR(b.ZMin, side.z0, 1e-6) << side.index;
        EXPECT_NEAR(b.XMax, side.x1, 1e-6) << side.index;
        EXPECT_NEAR(b.YMax, side.y1, 1e-6) << side.index;
        EXPECT_NEAR(b.ZMax, side.z1, 1e-6) << side.index;
    }
}

TEST_F(KitchenTest, TheCurvedFrontFollowsTheCarcassCurve)
{
    struct Case {
        int kind;
        double inset;  // the panel keeps inside the frame's reach
        int members;   // the frame's four and the panel
    };
    for (const Case& c : {Case{0, 0, 1}, Case{1, 60, 5}}) {
        ASSERT_TRUE(doc.OnNewDocument());
        CKitchen k;
        k.m_Type = 4;
        k.m_FacadeKind = c.kind;
        auto* box = dynamic_cast<CAssembled*>(k.Generate(&doc));
        ASSERT_NE(box, nullptr) << c.kind;
        ASSERT_EQ(box->GetNumElements(), 2) << c.kind;
        auto* front = dynamic_cast<CAssembled*>(box->GetElement(1));
        ASSERT_NE(front, nullptr) << c.kind;
        EXPECT_EQ(front->m_Name, "Facade");
        ASSERT_EQ(front->GetNumElements(), c.members) << c.kind;
        // From 2 - inset above the top to 2 below the bottom less the inset,
        // lifted by the height; 10 thick along the curve.
        const CBoundBox b = Box(front->GetElement(c.members - 1));
        EXPECT_NEAR(b.ZMax, 800 + 2 - c.inset, 0.5) << c.kind;
        EXPECT_NEAR(b.ZMin, c.inset - 2, 0.5) << c.kind;
        EXPECT_LT(b.XMax, 600 - c.inset + 1) << c.kind;
        EXPECT_LT(b.YMax, 500 - c.inset + 1) << c.kind;
    }
}

TEST_F(KitchenTest, TheCurvedFrontsFrameIsMitredAtBothEnds)
{
    // 600 x 800 x 500, the "Milano" profile 60 wide and, at the top of its
    // moulding (the Bezier from y 15 through 20.2226 twice back to 15),
    // 15 + 0.75 x 5.2226 = 18.917 thick. The rails follow the curve from
    // the left side's rear edge to the right side's front edge, 60 high at
    // the bottom and at the top, the profile's back against the carcass;
    // each ends at a mitre running at 45 degrees from the outer corner,
    // 0.05 inside the front's height, so 0.05 past the corner line.
    kitchen.m_Type = 4;
    kitchen.m_FacadeKind = 5;
    auto* box = dynamic_cast<CAssembled*>(kitchen.Generate(&doc));
    ASSERT_NE(box, nullptr);
    auto* front = dynamic_cast<CAssembled*>(box->GetElement(1));
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(front->GetNumElements(), 5);
    const double s = 18.917;
    struct Rail {
        const char* what;
        double z0, z1;
    };
    for (int i = 0; i < 2; ++i) {
        const Rail rails[] = {{"bottom rail", 0, 60}, {"top rail", 740, 800}};
        SCOPED_TRACE(rails[i].what);
        const CBoundBox b = Box(front->GetElement(i));
        // Across the curve the swept section may lean by a fraction of a
        // millimetre.
        EXPECT_NEAR(b.XMin, -s, 0.5);
        EXPECT_NEAR(b.YMin, -s, 0.5);
        EXPECT_NEAR(b.XMax, 600.05, 0.01);
        EXPECT_NEAR(b.YMax, 500.05, 0.01);
        EXPECT_NEAR(b.ZMin, rails[i].z0, 0.01);
        EXPECT_NEAR(b.ZMax, rails[i].z1, 0.01);
    }
    // The stiles stand in the corners, 60 wide, the full height before
    // their mitres: at the back behind the left side's rear edge, at the
    // front before the right side. The profile's area, 1029.813, and the
    // distance of its centroid from the outer edge, 30.0886, come from
    // Green's theorem over the outline (the Beziers integrated exactly): a
    // 45-degree mitre 0.05 inside the corner takes away the area times
    // (30.0886 + 0.05) at each end.
    const double area = 1029.813, centroid = 30.0886;
    const double mitred = area * (800 - 2 * (centroid + 0.05));
    struct Stile {
        const char* what;
        double x0, y0, x1, y1;
    };
    const Stile stiles[] = {
        {"back stile", -s, 440, 0, 500},
        {"front stile", 540, -s, 600, 0},
    };
    for (int i = 0; i < 2; ++i) {
        const Stile& st = stiles[i];
        SCOPED_TRACE(st.what);
        auto* stile = dynamic_cast<CSolid*>(front->GetElement(2 + i));
        ASSERT_NE(stile, nullptr);
        const CBoundBox b = Box(stile);
        EXPECT_NEAR(b.XMin, st.x0, 0.01);
        EXPECT_NEAR(b.YMin, st.y0, 0.01);
        EXPECT_NEAR(b.XMax, st.x1, 0.01);
        EXPECT_NEAR(b.YMax, st.y1, 0.01);
        EXPECT_NEAR(Volume(stile), mitred, mitred * 0.005);
    }
}

// A new width reaches the boards through the parameters that follow it
// (W - 2T for the bottom and top), and the matings move the second side to
// the new end: 900 - 2 x 18 = 864.
TEST_F(KitchenTest, AWidthChangeRematesTheCarcass)
{
    kitchen.RenewNames(&doc);
    ASSERT_NE(kitchen.Generate(&doc), nullptr);
    CParametr* width = doc.GetParamByName(CPartID(), "p3");
    ASSERT_NE(width, nullptr);
    width->SetExpression("900", doc.m_ParamTable);
    width->m_Changed = 1;
    ASSERT_EQ(doc.m_ParamTable->Recalculate(), 0);
    ASSERT_EQ(doc.UpdateByParams(), 0);
    int sides = 0, across = 0;
    for (CSolid* s : All<CSolid>()) {
        const CBoundBox b = Box(s);
        if (s->m_Name == "Боковина") {
            ++sides;
            EXPECT_TRUE(std::fabs(b.XMin + 18) < 1e-6 || std::fabs(b.XMin - 864) < 1e-6) << b.XMin;
        } else if (s->m_Name == "Низ" || s->m_Name == "Верх") {
            ++across;
            EXPECT_NEAR(b.XMin, 0, 1e-6);
            EXPECT_NEAR(b.XMax, 864, 1e-6);
        }
    }
    EXPECT_EQ(sides, 2);
    EXPECT_EQ(across, 4);  // bottom, top and two shelves
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
}

namespace {

// Whether the figure is the group or lies inside it, at any depth.
bool Inside(CFigure* f, CGroup* group, int depth = 0)
{
    if (!f || !group || depth > 12) return false;
    for (int i = 0; i < group->GetNumElements(); ++i) {
        CFigure* m = group->GetElement(i);
        if (m == f) return true;
        if (auto* g = dynamic_cast<CGroup*>(m); g && Inside(f, g, depth + 1)) return true;
    }
    return false;
}

// Every front of the cabinet names a door group of the cabinet that holds
// the front, and every door of the cabinet swings on an edge of a part of
// its own front.
void ExpectOwnDoors(CVexoDoc& d, CGroup* cabinet, const std::string& what)
{
    ASSERT_NE(cabinet, nullptr) << what;
    int doors = 0;
    for (int i = 0; i < d.GetNumFigure(0); ++i) {
        auto* front = dynamic_cast<CFacadeFurniture*>(d.Get_Figure_by_index(i));
        if (!front || !Inside(front, cabinet)) continue;
        for (const CSelectPrim* ref : {&front->m_DoorGroup1, &front->m_DoorGroup2}) {
            if (ref->ID == 0) continue;
            auto* door = dynamic_cast<CGroupDynamic*>(d.GetFigureOfPrim(ref));
            ASSERT_NE(door, nullptr) << what;
            EXPECT_TRUE(Inside(door, cabinet)) << what;
            EXPECT_TRUE(Inside(front, door)) << what;
            CFigure* hinge = d.GetFigureOfPrim(&door->m_Axis);
            ASSERT_NE(hinge, nullptr) << what << ": the hinge names a deleted part";
            EXPECT_TRUE(Inside(hinge, front)) << what << ": the hinge is not on the door's own front";
            ++doors;
        }
    }
    EXPECT_EQ(doors, 2) << what;
}

}  // namespace

// A copy of a cabinet with two doors (plain, or mirrored as the mirror
// command copies) swings its own doors: with both cabinets' fronts rebuilt,
// each door turns on its own front, in the copy as in the source, and the
// file keeps it.
TEST_F(KitchenTest, ACopiedCabinetSwingsItsOwnDoors)
{
    for (const bool mirror : {false, true}) {
        const std::string what = mirror ? "mirrored copy" : "copy";
        ASSERT_TRUE(doc.OnNewDocument());
        CKitchen k;
        k.RenewNames(&doc);
        k.m_Type = 2;
        auto* source = dynamic_cast<CGroup*>(k.Generate(&doc));
        ASSERT_NE(source, nullptr) << what;
        CGroup* copy = doc.CopyGroup(source);
        ASSERT_NE(copy, nullptr) << what;
        if (mirror) copy->Mirror(CPlane(1, 0, 0, -1500));
        else copy->Move(CPoint3d(1, 0, 0), 1000);
        for (CFacadeFurniture* f : All<CFacadeFurniture>()) EXPECT_EQ(f->Rebuild(), 0) << what;
        ExpectOwnDoors(doc, source, what + ", the source");
        ExpectOwnDoors(doc, copy, what + ", the copy");

        const std::string path = PathOf("copied.wrk");
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str())) << what;
        CVexoDoc loaded;
        ASSERT_TRUE(loaded.OnOpenDocument(path.c_str())) << what;
        MakeActive(&loaded);
        for (int i = 0; i < loaded.GetNumFigure(0); ++i) {
            if (auto* f = dynamic_cast<CFacadeFurniture*>(loaded.Get_Figure_by_index(i))) {
                EXPECT_EQ(f->Rebuild(), 0);
            }
        }
        ExpectOwnDoors(loaded, dynamic_cast<CGroup*>(loaded.GetFigure(CPartID(), source->m_ID)), what + ", reopened");
        ExpectOwnDoors(loaded, dynamic_cast<CGroup*>(loaded.GetFigure(CPartID(), copy->m_ID)),
                       what + ", reopened copy");
        MakeActive(&doc);
    }
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
}
