// A width change of a whole piece of furniture (kitchen cabinets, the
// cabinet with drawers, a bare carcass) against the same piece built fresh
// at the new width and placed alike: every board, door, handle, drawer part
// and leg must stand where the fresh one has it. Also for groups placed
// before such placements were written into the boards' histories, for
// mirrored groups, and through undo of the parameter change.
#include "fabric_fixture.h"

#include "document/group.h"
#include "document/undo.h"
#include "furniture/assembled.h"
#include "furniture/facade.h"
#include "furniture/kitchen.h"
#include "furniture/tumba.h"
#include "geometry/plane.h"
#include "history/parametr.h"
#include "solids/solid.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using fabric_fixture::Box;
using fabric_fixture::FabricTest;
using fabric_fixture::Leaves;
using fabric_fixture::Shown;
using fabric_fixture::ShownFigures;
using fabric_fixture::SolidsOf;
using fabric_fixture::Volume;

namespace {

constexpr double kPi = 3.14159265358979323846;

void ExpectSamePlaces(CFigure* got, CFigure* want, const std::string& what)
{
    ASSERT_NE(got, nullptr) << what;
    ASSERT_NE(want, nullptr) << what;
    const std::vector<CFigure*> a = Leaves(got), b = Leaves(want);
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        const CBoundBox x = Box(a[i]), y = Box(b[i]);
        const double p[6] = {x.XMin, x.YMin, x.ZMin, x.XMax, x.YMax, x.ZMax};
        const double q[6] = {y.XMin, y.YMin, y.ZMin, y.XMax, y.YMax, y.ZMax};
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(p[k], q[k], 0.01) << what << ", figure " << i << " (" << a[i]->m_Name.GetString()
                                          << "), bound " << k;
    }
}

struct Extent {
    double x0, x1;
};

class WidthChangeTest : public FabricTest {
protected:
    CFigure* Kitchen(int type, const char* width, CParametr** W)
    {
        CKitchen k;
        k.RenewNames(&doc);
        k.m_Type = type;
        k.m_WidthValue = width;
        CFigure* made = k.Generate(&doc);
        if (W) *W = k.m_ParamWidth;
        return made;
    }
    CAssembled* Tumba(const char* width, CParametr** W, bool legs = true)
    {
        CTumba t;
        t.m_WidthText = width;
        t.m_MakeLegs = legs ? 1 : 0;
        for (double h : {200.0, 200.0, 300.0}) {
            DRAWER_ITEM item;
            item.m_Height = h;
            t.m_Drawers.push_back(item);
        }
        CAssembled* made = t.Generate(&doc);
        if (W) *W = LastParamOf(width);
        return made;
    }
    // The extent along X of the leaf figures named so.
    std::vector<Extent> Named(CFigure* group, const char* name)
    {
        std::vector<Extent> out;
        for (CFigure* f : Leaves(group))
            if (f->m_Name == name) out.push_back({Box(f).XMin, Box(f).XMax});
        return out;
    }
};

}  // namespace

// Built at 600 and widened to 800, each product matches the one built at
// 800: the kitchen's door, its handle and the second door with its handle,
// the drawers of the cabinet with drawers (front, bottom, back, the far
// side, the centred handle) and the legs at the far end.
TEST_F(WidthChangeTest, AWidenedProductMatchesOneBuiltAtTheNewWidth)
{
    struct Case {
        const char* what;
        std::function<CFigure*(const char*, CParametr**)> build;
    };
    const Case cases[] = {
        {"kitchen, one door", [&](const char* w, CParametr** W) { return Kitchen(1, w, W); }},
        {"kitchen, two doors", [&](const char* w, CParametr** W) { return Kitchen(2, w, W); }},
        {"kitchen, no doors", [&](const char* w, CParametr** W) { return Kitchen(0, w, W); }},
        {"cabinet with drawers", [&](const char* w, CParametr** W) { return Tumba(w, W); }},
    };
    for (const Case& c : cases) {
        CParametr* W = nullptr;
        CFigure* widened = c.build("600", &W);
        ASSERT_NE(widened, nullptr) << c.what;
        ASSERT_NE(W, nullptr) << c.what;
        Resize(W, "800");
        ExpectSamePlaces(widened, c.build("800", nullptr), c.what);
        // Hand values: the legs at 20 and at 20 + (800 - 36) - 70.
        const std::vector<Extent> legs = Named(widened, "Leg");
        ASSERT_EQ(legs.size(), 4u) << c.what;
        EXPECT_NEAR(legs[0].x0, 20, 0.01) << c.what;
        EXPECT_NEAR(legs[1].x0, 714, 0.01) << c.what;
        EXPECT_NEAR(legs[2].x1, 744, 0.01) << c.what;
        EXPECT_NEAR(legs[3].x0, 20, 0.01) << c.what;
        EXPECT_TRUE(sink.texts.empty()) << c.what << ": " << (sink.texts.empty() ? "" : sink.texts[0]);
    }
}

TEST_F(WidthChangeTest, DoorsAndDrawersTakeTheNewWidth)
{
    CParametr* W = nullptr;
    CFigure* two = Kitchen(2, "600", &W);
    ASSERT_NE(two, nullptr);
    Resize(W, "800");
    std::vector<CFacadeFurniture*> fronts;
    for (int i = 0; i < doc.GetNumFigure(0); ++i)
        if (auto* f = dynamic_cast<CFacadeFurniture*>(doc.Get_Figure_by_index(i))) fronts.push_back(f);
    ASSERT_EQ(fronts.size(), 2u);
    // Doors of 800 / 2 - 1 = 399 each, the second 400 to the right of the
    // first (their profile frames reach 18 past the panel on the left).
    double w = 0, h = 0;
    ASSERT_TRUE(fronts[0]->GetSize(w, h));
    EXPECT_NEAR(w, 399, 1e-9);
    EXPECT_NEAR(Box(fronts[1]).XMin - Box(fronts[0]).XMin, 400, 0.01);

    CAssembled* tumba = Tumba("600", &W);
    ASSERT_NE(tumba, nullptr);
    Resize(W, "800");
    // Each drawer's bottom is 800 - 2 x 18 - 60 = 704 wide from x = 30, its
    // back 800 - 60 = 740 wide from 30 - 18; its second side stands at the
    // back's far end.
    int drawers = 0;
    for (int i = 0; i < tumba->GetNumElements(); ++i) {
        auto* drawer = dynamic_cast<CGroupDynamic*>(tumba->GetElement(i));
        if (!drawer) continue;
        ++drawers;
        const std::vector<Extent> side = Named(drawer, "Боковина 2"), back = Named(drawer, "Зад");
        ASSERT_EQ(side.size(), 1u);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_NEAR(back[0].x0, 12, 0.01);
        EXPECT_NEAR(back[0].x1, 752, 0.01);
        EXPECT_NEAR(side[0].x1, 770 - 18, 0.01);
        const CBoundBox bottom = Box(Leaves(drawer)[0]);
        EXPECT_NEAR(bottom.XMin, 30, 0.01);
        EXPECT_NEAR(bottom.XMax, 734, 0.01);
    }
    EXPECT_EQ(drawers, 3);
}

// Placed before the placement went into the boards' histories (a file of
// an older version: the group moved and turned without writing it down),
// a product still keeps its place: nothing falls back to where it was made.
TEST_F(WidthChangeTest, PlacementsMissingFromTheHistoriesAreKept)
{
    struct Case {
        const char* what;
        std::function<void(CAssembled*)> place;  // on a product made unplaced
        std::function<void(CAssembled*)> fresh;  // the same placement today
    };
    const CPoint3d up(0, 0, 1);
    const Case cases[] = {
        {"lifted, unrecorded", [&](CAssembled* g) { g->CGroup::Move(up, 100); },
         [&](CAssembled* g) { g->Move(up, 100); }},
        {"turned and moved, unrecorded",
         [&](CAssembled* g) {
             g->CGroup::Rotate(CPoint3d(100, 0, 0), CPoint3d(100, 0, 1), kPi / 2);
             g->CGroup::Move(CPoint3d(0, 1, 0), 300);
         },
         [&](CAssembled* g) {
             g->Rotate(CPoint3d(100, 0, 0), CPoint3d(100, 0, 1), kPi / 2);
             g->Move(CPoint3d(0, 1, 0), 300);
         }},
    };
    for (const Case& c : cases) {
        // The cabinet with drawers as an older version made it: the drawers
        // stacked and the whole lifted without a word in the histories.
        CFurnitureFabric fab;
        fab.CreateDefaultMaterials();
        CParametr* W = doc.AddParamValue(600);
        CParametr* D = doc.AddParamValue(500);
        CParametr* T = doc.AddParamValue(18);
        CAssembled* old = fab.CreateCarcass(W, doc.AddParamValue(800), D, T, 0, 0);
        ASSERT_NE(old, nullptr) << c.what;
        CGroupDynamic* drawer = fab.CreateDrawer(W, doc.AddParamValue(200), D, T, 1, 0, 0);
        ASSERT_NE(drawer, nullptr) << c.what;
        drawer->CGroup::Move(up, 18);
        old->AddFigure(drawer);
        c.place(old);
        Resize(W, "800");

        CAssembled* want = Tumba("800", nullptr, false);
        ASSERT_NE(want, nullptr) << c.what;
        // Only the first drawer of the fresh one is compared.
        while (want->GetNumElements() > 6) want->RemoveElement(want->GetElement(want->GetNumElements() - 1));
        c.fresh(want);
        ExpectSamePlaces(old, want, c.what);
    }
}

// A mirrored carcass is mirrored in its boards' histories: widened, it
// matches one built at the new width and mirrored alike (the matings then
// read outward normals on every board).
TEST_F(WidthChangeTest, AMirroredCarcassFollowsItsWidth)
{
    fabric.CreateDefaultMaterials();
    struct Case {
        CPlane plane;
        bool copy;  // mirrored as the mirror command does it: a copy mirrored
    };
    const Case cases[] = {{CPlane(1, 0, 0, -1000), false}, {CPlane(0, 1, 0, 300), false},
                          {CPlane(1, 1, 0, -500), false}, {CPlane(1, 0, 0, -1000), true}};
    for (const Case& c : cases) {
        const std::string what = "mirror " + std::to_string(c.plane.a) + " " + std::to_string(c.plane.b) +
                                 (c.copy ? ", a copy" : "");
        CParametr* W = doc.AddParamValue(600);
        auto carcass = [&](CParametr* w) {
            return fabric.CreateCarcass(w, doc.AddParamValue(800), doc.AddParamValue(500), doc.AddParamValue(18), 2,
                                        0);
        };
        CAssembled* source = carcass(W);
        ASSERT_NE(source, nullptr) << what;
        source->Move(CPoint3d(0, 0, 1), 100);
        auto* mirrored = c.copy ? dynamic_cast<CAssembled*>(doc.CopyGroup(source)) : source;
        ASSERT_NE(mirrored, nullptr) << what;
        mirrored->Mirror(c.plane);
        Resize(W, "800");
        CAssembled* want = carcass(doc.AddParamValue(800));
        ASSERT_NE(want, nullptr) << what;
        want->Move(CPoint3d(0, 0, 1), 100);
        if (c.copy) ExpectSamePlaces(source, want, what + ", the source");
        want->Mirror(c.plane);
        ExpectSamePlaces(mirrored, want, what);
    }
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
}

// Mirrored products with doors and drawers: the fronts are re-made in
// their mirrored frames, the drawers' boards from mirrored histories.
TEST_F(WidthChangeTest, AMirroredProductFollowsItsWidth)
{
    struct Case {
        const char* what;
        std::function<CFigure*(const char*, CParametr**)> build;
    };
    const Case cases[] = {
        {"kitchen, two doors", [&](const char* w, CParametr** W) { return Kitchen(2, w, W); }},
        {"cabinet with drawers", [&](const char* w, CParametr** W) { return Tumba(w, W); }},
    };
    const CPlane plane(1, 0, 0, -1500);
    for (const Case& c : cases) {
        CParametr* W = nullptr;
        CFigure* mirrored = c.build("600", &W);
        ASSERT_NE(mirrored, nullptr) << c.what;
        // Mirrored in place, the doors stay with the carcass (they went
        // into the plane's frame and stayed there).
        mirrored->Mirror(plane);
        const std::vector<Extent> doors = Named(mirrored, "Фасад");
        ASSERT_FALSE(doors.empty()) << c.what;
        EXPECT_NEAR(doors[0].x1, 3018, 0.01) << c.what;
        Resize(W, "800");
        CFigure* want = c.build("800", nullptr);
        ASSERT_NE(want, nullptr) << c.what;
        want->Mirror(plane);
        ExpectSamePlaces(mirrored, want, c.what);
    }
}

// The width change is one step to undo: undo puts every board, door and
// handle back at 600, the doors' re-made parts included, with none left
// over; a second change after it follows again.
TEST_F(WidthChangeTest, TheWidthChangeIsOneStepToUndo)
{
    CParametr* W = nullptr;
    CFigure* made = Kitchen(2, "600", &W);
    ASSERT_NE(made, nullptr);
    // Undo puts copies of the groups in their places: the kitchen is found
    // by its id each time.
    const DWORD id = made->m_ID;
    auto boxes = [&] {
        std::vector<CBoundBox> out;
        for (CFigure* f : Leaves(doc.GetFigure(CPartID(), id))) out.push_back(Box(f));
        return out;
    };
    const std::vector<CBoundBox> before = boxes();
    const int figures = doc.GetNumFigure(0);
    const int steps = doc.GetUndo()->GetNumSteps();
    auto change = [&](const char* value) {
        CParamChangeUndo undo(&doc, CPartID());
        Resize(W, value);
        undo.Write();
    };
    change("800");
    const std::vector<CBoundBox> after = boxes();
    EXPECT_EQ(doc.GetUndo()->GetNumSteps(), steps + 1);

    doc.GetUndo()->Undo();
    EXPECT_NEAR(W->m_Value, 600, 1e-9);
    EXPECT_EQ(doc.GetNumFigure(0), figures);
    const std::vector<CBoundBox> undone = boxes();
    ASSERT_EQ(undone.size(), before.size());
    for (size_t i = 0; i < undone.size(); ++i) {
        EXPECT_NEAR(undone[i].XMin, before[i].XMin, 0.01) << "undone, figure " << i;
        EXPECT_NEAR(undone[i].XMax, before[i].XMax, 0.01) << "undone, figure " << i;
    }

    change("800");
    const std::vector<CBoundBox> again = boxes();
    ASSERT_EQ(again.size(), after.size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_NEAR(again[i].XMin, after[i].XMin, 0.01) << "changed again, figure " << i;
        EXPECT_NEAR(again[i].XMax, after[i].XMax, 0.01) << "changed again, figure " << i;
    }
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
}

namespace {

// The document's parameter table as it stands: id, name, expression, value.
std::vector<std::string> ParamTable(CVexoDoc& d)
{
    std::vector<std::string> out;
    CTableParams* table = d.GetParamTable(CPartID());
    for (int i = 0; table && i < table->GetCount(); ++i)
        if (const CParametr* p = table->GetParam(i))
            out.push_back(std::to_string(p->m_Id) + " " + p->m_Name.GetString() + " = " +
                          p->m_Expression.GetString() + " = " + std::to_string(p->m_Value));
    return out;
}

}  // namespace

// What the user did: a cabinet with two doors at 600, widened to 900, saved
// and opened again, a mirrored copy made by the plane x = 1500 and then the
// width set to 700; also a plain copy widened, and the mirrored copy's
// height or depth changed instead. Widened, both cabinets match fresh ones
// at the new width (the copy mirrored alike) part by part, and every part,
// the copy's re-made doors above all, measures the fresh part's positive
// volume; after a height or depth change every part of the copy measures
// its source part's positive volume. One undo then gives back exactly the
// figures there were, as they were.
TEST_F(WidthChangeTest, ACopyOfAReopenedCabinetFollowsItsSizesAndUndoesInOneStep)
{
    CParametr* W = nullptr;
    CKitchen first;
    first.RenewNames(&doc);
    first.m_Type = 2;
    CFigure* made = first.Generate(&doc);
    ASSERT_NE(made, nullptr);
    W = first.m_ParamWidth;
    ASSERT_NE(W, nullptr);
    Resize(W, "900");
    const DWORD kitchenId = made->m_ID;
    const DWORD sizeIds[3] = {first.m_ParamWidth->m_Id, first.m_ParamHeight->m_Id, first.m_ParamDepth->m_Id};
    const std::string path = PathOf("cabinet.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));

    struct Case {
        const char* what;
        int size;  // 0 width, 1 height, 2 depth
        const char* value;
        bool mirror;
    };
    const Case cases[] = {
        {"mirrored copy, width 700", 0, "700", true},
        {"mirrored copy, height 1000", 1, "1000", true},
        {"mirrored copy, depth 400", 2, "400", true},
        {"plain copy, width 700", 0, "700", false},
    };
    const CPlane plane(1, 0, 0, -1500);
    for (const Case& c : cases) {
        CVexoDoc loaded;
        ASSERT_TRUE(loaded.OnOpenDocument(path.c_str())) << c.what;
        MakeActive(&loaded);
        auto* source = dynamic_cast<CAssembled*>(loaded.GetFigure(CPartID(), kitchenId));
        ASSERT_NE(source, nullptr) << c.what;
        CParametr* P = loaded.GetParamById(CPartID(), sizeIds[c.size]);
        ASSERT_NE(P, nullptr) << c.what;
        auto* copy = dynamic_cast<CAssembled*>(loaded.CopyGroup(source));
        ASSERT_NE(copy, nullptr) << c.what;
        if (c.mirror) copy->Mirror(plane);
        const DWORD copyId = copy->m_ID;

        std::vector<Shown> before = ShownFigures(loaded);
        const std::vector<std::string> params = ParamTable(loaded);
        const int steps = loaded.GetUndo()->GetNumSteps();
        {
            CParamChangeUndo undo(&loaded, CPartID());
            P->SetExpression(c.value, loaded.GetParamOwner(P));
            P->m_Changed = 1;
            ASSERT_EQ(loaded.GetParamOwner(P)->Recalculate(), 0) << c.what;
            ASSERT_EQ(loaded.UpdateByParams(), 0) << c.what;
            undo.Write();
        }
        EXPECT_EQ(loaded.GetUndo()->GetNumSteps(), steps + 1) << c.what;

        // The parts as they stand after the change.
        auto parts = [&](DWORD id) {
            std::vector<std::pair<CBoundBox, double>> out;
            for (CSolid* s : SolidsOf(loaded.GetFigure(CPartID(), id))) out.push_back({Box(s), Volume(s)});
            return out;
        };
        const auto sourceParts = parts(kitchenId), copyParts = parts(copyId);
        ASSERT_EQ(copyParts.size(), sourceParts.size()) << c.what;
        for (size_t i = 0; i < copyParts.size(); ++i) {
            EXPECT_GT(copyParts[i].second, 0.0) << c.what << ", part " << i;
            EXPECT_NEAR(copyParts[i].second, sourceParts[i].second, 1e-4 * sourceParts[i].second)
                << c.what << ", part " << i;
        }

        loaded.GetUndo()->Undo();
        EXPECT_EQ(std::string(P->GetExpression().GetString()), c.size == 0 ? "900" : c.size == 1 ? "800" : "500")
            << c.what;
        // The parameters the re-made fronts of the read document added go
        // with the step.
        EXPECT_EQ(ParamTable(loaded), params) << c.what;
        // The same figures (undo may put them back in another order), each
        // as it was.
        std::vector<Shown> undone = ShownFigures(loaded);
        auto byKey = [](const Shown& a, const Shown& b) { return a.key < b.key; };
        std::sort(undone.begin(), undone.end(), byKey);
        std::sort(before.begin(), before.end(), byKey);
        ASSERT_EQ(undone.size(), before.size()) << c.what;
        for (size_t i = 0; i < undone.size(); ++i) {
            const std::string what = std::string(c.what) + ", undone, " + before[i].key;
            EXPECT_EQ(undone[i].key, before[i].key) << what;
            const CBoundBox &x = undone[i].box, &y = before[i].box;
            const double p[6] = {x.XMin, x.YMin, x.ZMin, x.XMax, x.YMax, x.ZMax};
            const double q[6] = {y.XMin, y.YMin, y.ZMin, y.XMax, y.YMax, y.ZMax};
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(p[k], q[k], 0.01) << what << ", bound " << k;
            EXPECT_NEAR(undone[i].volume, before[i].volume, 1e-6 * std::fabs(before[i].volume) + 1e-6) << what;
        }

        if (c.size != 0) {
            MakeActive(&doc);
            continue;
        }
        // Fresh cabinets at the new width, the second one mirrored alike.
        CKitchen k;
        k.RenewNames(&loaded);
        k.m_Type = 2;
        k.m_WidthValue = c.value;
        CFigure* plain = k.Generate(&loaded);
        ASSERT_NE(plain, nullptr) << c.what;
        CFigure* like = k.Generate(&loaded);
        ASSERT_NE(like, nullptr) << c.what;
        if (c.mirror) like->Mirror(plane);
        struct Pair {
            const char* what;
            std::vector<std::pair<CBoundBox, double>> got;
            CFigure* want;
        };
        for (const Pair& pair : {Pair{"the source", sourceParts, plain}, Pair{"the copy", copyParts, like}}) {
            const std::vector<CSolid*> want = SolidsOf(pair.want);
            ASSERT_EQ(pair.got.size(), want.size()) << c.what << ", " << pair.what;
            for (size_t i = 0; i < want.size(); ++i) {
                const std::string what = std::string(c.what) + ", " + pair.what + ", part " + std::to_string(i) +
                                         " (" + want[i]->m_Name.GetString() + ")";
                const CBoundBox &x = pair.got[i].first, y = Box(want[i]);
                const double p[6] = {x.XMin, x.YMin, x.ZMin, x.XMax, x.YMax, x.ZMax};
                const double q[6] = {y.XMin, y.YMin, y.ZMin, y.XMax, y.YMax, y.ZMax};
                for (int b = 0; b < 6; ++b) EXPECT_NEAR(p[b], q[b], 0.01) << what << ", bound " << b;
                const double v = Volume(want[i]);
                EXPECT_GT(v, 0.0) << what;
                EXPECT_NEAR(pair.got[i].second, v, 1e-4 * v) << what;
            }
        }
        MakeActive(&doc);
    }
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
}

// A depth change keeps the kitchen cabinet's legs at their distance to the
// front and the back, and a height change leaves the cabinet with drawers'
// drawers and legs where a fresh build at the new height has them.
TEST_F(WidthChangeTest, AHeightOrDepthChangeMatchesAFreshBuild)
{
    struct Case {
        const char* what;
        int size;  // 1 height, 2 depth
        const char* value;
        bool kitchen;
    };
    const Case cases[] = {
        {"kitchen, depth 400", 2, "400", true},
        {"drawers, height 1000", 1, "1000", false},
    };
    for (const Case& c : cases) {
        auto build = [&](const char* height, const char* depth, CParametr** P) -> CFigure* {
            if (c.kitchen) {
                CKitchen k;
                k.RenewNames(&doc);
                k.m_Type = 2;
                k.m_HeightValue = height;
                k.m_DepthValue = depth;
                CFigure* made = k.Generate(&doc);
                if (P) *P = c.size == 1 ? k.m_ParamHeight : k.m_ParamDepth;
                return made;
            }
            CTumba t;
            t.m_HeightText = height;
            t.m_DepthText = depth;
            for (double h : {200.0, 200.0, 300.0}) {
                DRAWER_ITEM item;
                item.m_Height = h;
                t.m_Drawers.push_back(item);
            }
            CAssembled* made = t.Generate(&doc);
            if (P) *P = LastParamOf(c.size == 1 ? height : depth);
            return made;
        };
        CParametr* P = nullptr;
        CFigure* changed = build(c.size == 1 ? "801" : "800", c.size == 2 ? "501" : "500", &P);
        ASSERT_NE(changed, nullptr) << c.what;
        ASSERT_NE(P, nullptr) << c.what;
        Resize(P, c.value);
        CFigure* fresh = build(c.size == 1 ? c.value : "800", c.size == 2 ? c.value : "500", nullptr);
        ExpectSamePlaces(changed, fresh, c.what);
    }
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
}

namespace {

enum Product { kKitchenNone, kKitchenOne, kKitchenTwo, kDrawers, kCarcass };
const char* const kProductNames[] = {"kitchen, no doors", "kitchen, one door", "kitchen, two doors",
                                     "cabinet with drawers", "carcass"};
enum Way { kPlain, kMirrored, kCopied };
const char* const kWayNames[] = {"plain", "mirrored", "copied"};
const char* const kSizeNames[] = {"width", "height", "depth"};
// Sizes before and after; the first texts are unique, so the parameter
// holding one is found by its text.
const char* const kFrom[] = {"601", "801", "501"};
const char* const kTo[] = {"800", "1000", "400"};

class SizeChangeTest : public WidthChangeTest {
protected:
    // Builds the product with the three sizes (width, height, depth); P
    // gets the parameter of the size asked for.
    CFigure* Build(Product p, const char* const wh[3], int size, CParametr** P)
    {
        const fabric_fixture::Sized kind = p == kDrawers   ? fabric_fixture::Sized::Drawers
                                           : p == kCarcass ? fabric_fixture::Sized::Carcass
                                                           : fabric_fixture::Sized::Kitchen;
        return BuildSized(kind, p == kKitchenNone ? 0 : p == kKitchenOne ? 1 : 2, wh, size, P);
    }
    // Built at the first sizes and mirrored or copied as the way says; the
    // copy, when one is made, in *copy.
    CFigure* Prepare(Product p, Way way, int size, CParametr** P, CFigure** copy)
    {
        CFigure* made = Build(p, kFrom, size, P);
        if (!made) return nullptr;
        if (way == kMirrored) made->Mirror(Plane());
        if (way == kCopied && copy) *copy = doc.CopyGroup(dynamic_cast<CGroup*>(made));
        return made;
    }
    static CPlane Plane() { return CPlane(1, 0, 0, -1500); }
    static std::string What(Product p, int size, Way way)
    {
        return std::string(kProductNames[p]) + ", " + kSizeNames[size] + " " + kTo[size] + ", " + kWayNames[way];
    }
    void ExpectSameParts(CFigure* got, CFigure* want, const std::string& what)
    {
        ASSERT_NE(got, nullptr) << what;
        ASSERT_NE(want, nullptr) << what;
        const std::vector<CSolid*> a = SolidsOf(got), b = SolidsOf(want);
        ASSERT_EQ(a.size(), b.size()) << what;
        for (size_t i = 0; i < a.size(); ++i) {
            const std::string part = what + ", part " + std::to_string(i) + " (" + b[i]->m_Name.GetString() + ")";
            const CBoundBox x = Box(a[i]), y = Box(b[i]);
            const double p[6] = {x.XMin, x.YMin, x.ZMin, x.XMax, x.YMax, x.ZMax};
            const double q[6] = {y.XMin, y.YMin, y.ZMin, y.XMax, y.YMax, y.ZMax};
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(p[k], q[k], 0.01) << part << ", bound " << k;
            const double v = Volume(b[i]);
            EXPECT_GT(Volume(a[i]), 0.0) << part;
            EXPECT_NEAR(Volume(a[i]), v, 1e-4 * std::fabs(v) + 1e-6) << part;
        }
    }
};

}  // namespace

// Every product changed in each of its three sizes, as it stands, mirrored
// and copied, against the same product built fresh at the new size (and
// mirrored alike): every part in the same place with the same positive
// volume. The copy follows the change of the source's sizes too.
TEST_F(SizeChangeTest, EverySizeChangeOfEveryProductMatchesAFreshBuild)
{
    for (Product p : {kKitchenNone, kKitchenOne, kKitchenTwo, kDrawers, kCarcass})
        for (int size = 0; size < 3; ++size)
            for (Way way : {kPlain, kMirrored, kCopied}) {
                const std::string what = What(p, size, way);
                CParametr* P = nullptr;
                CFigure* copy = nullptr;
                CFigure* changed = Prepare(p, way, size, &P, &copy);
                ASSERT_NE(changed, nullptr) << what;
                ASSERT_NE(P, nullptr) << what;
                if (way == kCopied) {
                    ASSERT_NE(copy, nullptr) << what;
                }
                Resize(P, kTo[size]);
                const char* wanted[3] = {kFrom[0], kFrom[1], kFrom[2]};
                wanted[size] = kTo[size];
                CFigure* fresh = Build(p, wanted, size, nullptr);
                ASSERT_NE(fresh, nullptr) << what;
                if (way == kMirrored) fresh->Mirror(Plane());
                ExpectSameParts(changed, fresh, what);
                if (copy) ExpectSameParts(copy, fresh, what + ", the copy");
            }
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
}


// Each of those changes is one step to undo, and the undo gives back exactly
// the figures there were, each where it was with its volume, and exactly
// the parameter table there was: the parameters a re-made front added go
// again, so the next parameter made takes the name and id it had before.
TEST_F(SizeChangeTest, EverySizeChangeIsOneStepThatUndoesExactly)
{
    for (Product p : {kKitchenTwo, kDrawers, kCarcass})
        for (int size = 0; size < 3; ++size)
            for (Way way : {kPlain, kMirrored, kCopied}) {
                const std::string what = What(p, size, way);
                CParametr* P = nullptr;
                CFigure* copy = nullptr;
                ASSERT_NE(Prepare(p, way, size, &P, &copy), nullptr) << what;
                ASSERT_NE(P, nullptr) << what;
                const DWORD id = P->m_Id;
                std::vector<Shown> before = ShownFigures(doc);
                const std::vector<std::string> params = ParamTable(doc);
                const DWORD nextId = doc.GetParamTable(CPartID())->GetNextId();
                const int steps = doc.GetUndo()->GetNumSteps();
                {
                    CParamChangeUndo undo(&doc, CPartID());
                    Resize(P, kTo[size]);
                    undo.Write();
                }
                EXPECT_EQ(doc.GetUndo()->GetNumSteps(), steps + 1) << what;
                doc.GetUndo()->Undo();
                EXPECT_EQ(doc.GetUndo()->GetNumSteps(), steps) << what;
                ASSERT_NE(doc.GetParamById(CPartID(), id), nullptr) << what;
                EXPECT_EQ(ParamTable(doc), params) << what;
                EXPECT_EQ(doc.GetParamTable(CPartID())->GetNextId(), nextId) << what;
                std::vector<Shown> undone = ShownFigures(doc);
                auto byKey = [](const Shown& a, const Shown& b) { return a.key < b.key; };
                std::sort(undone.begin(), undone.end(), byKey);
                std::sort(before.begin(), before.end(), byKey);
                ASSERT_EQ(undone.size(), before.size()) << what;
                for (size_t i = 0; i < undone.size(); ++i) {
                    const std::string figure = what + ", undone, " + before[i].key;
                    EXPECT_EQ(undone[i].key, before[i].key) << figure;
                    const CBoundBox &x = undone[i].box, &y = before[i].box;
                    const double a[6] = {x.XMin, x.YMin, x.ZMin, x.XMax, x.YMax, x.ZMax};
                    const double b[6] = {y.XMin, y.YMin, y.ZMin, y.XMax, y.YMax, y.ZMax};
                    for (int k = 0; k < 6; ++k) EXPECT_NEAR(a[k], b[k], 0.01) << figure << ", bound " << k;
                    EXPECT_NEAR(undone[i].volume, before[i].volume, 1e-6 * std::fabs(before[i].volume) + 1e-6)
                        << figure;
                }
            }
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
}
