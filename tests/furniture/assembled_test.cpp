// The assembly group: its record against hand-made bytes, the matings
// (flush or facing, offsets, the third mating's slide), refused items, and
// the carcass builder's boards against hand-computed extents, before and
// after a width change.
#include "fabric_fixture.h"

#include "../record_fixtures/bytes.h"

#include "furniture/assembled.h"
#include "geometry/quadcell.h"
#include "history/parametr.h"
#include "materials/technology.h"
#include "platform/exceptions.h"
#include "surfaces/face.h"

#include <memory>
#include <string>
#include <vector>

using fabric_fixture::Box;
using fabric_fixture::FabricTest;
using fixtures::Bytes;
using fixtures::Writer;

namespace {

constexpr DWORD kBottom = 0x10000, kTop = 0x10001, kEnd1 = 0x10003, kEdge0 = 0x10004;

struct Extent {
    double x0, y0, z0, x1, y1, z1;
};

void ExpectExtent(CFigure* f, const Extent& e, const std::string& what)
{
    ASSERT_NE(f, nullptr) << what;
    const CBoundBox b = Box(f);
    const double got[6] = {b.XMin, b.YMin, b.ZMin, b.XMax, b.YMax, b.ZMax};
    const double want[6] = {e.x0, e.y0, e.z0, e.x1, e.y1, e.z1};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 0.01) << what << " bound " << i;
}

// The normal of a face as the matings read it (first vertex of cell 0).
CPoint3d FaceNormal(CSolid* s, DWORD face)
{
    CFace* f = s->GetFaceOfPrim(FaceRef(s, face));
    return f && f->GetCellCount() ? f->GetCell(0)->V0.D : CPoint3d();
}

// A reference with every stored field distinct, written by hand.
CSelectPrim Ref(DWORD id, int subKind, WORD kind)
{
    CSelectPrim p;
    p.ID = id;
    p.DraftID = id + 1;
    p.ViaView = id + 2;
    p.Index = static_cast<int>(id + 3);
    p.SubIndex = static_cast<int>(id + 4);
    p.SubKind = subKind;
    p.Kind = kind;
    p.IsSubFigure = 1;
    return p;
}

void WriteRef(Writer& w, const CSelectPrim& p)
{
    w.emptyPartId().dw(p.ID).dw(p.DraftID).dw(p.ViaView).i32(p.Index).i32(p.SubIndex).i32(p.SubKind).w(p.Kind).b(
        p.IsSubFigure);
}

class AssembledTest : public FabricTest {
protected:
    // A board dx x dy x dz at the corner, in the document.
    CSolid* Board(CPoint3d corner, double dx, double dy, double dz)
    {
        return CFurnitureFabric::CreatePanel(corner, doc.AddParamValue(dx), doc.AddParamValue(dy),
                                             doc.AddParamValue(dz), "Боковина", nullptr, 0);
    }
    CAssembled* Group()
    {
        auto* g = new CAssembled;
        EXPECT_EQ(doc.AddFigure(g, 0), 0);
        return g;
    }
};

}  // namespace

// ---- The record ----------------------------------------------------------------------------------------

TEST_F(AssembledTest, RecordMatchesHandMadeBytesAndLoadsBack)
{
    CAssembled group;
    group.m_ID = 12;
    group.m_NextDimension = 4;
    group.m_Technology->m_Kind = CTechnology::kBoard;
    group.m_Technology->m_Area = 1.5f;
    CAssemblyItem item;
    item.m_Kind = 3;
    item.m_BaseFace = Ref(100, 0x10002, 0);
    item.m_SecondFace = Ref(200, 0x10000, 0);
    item.m_ThirdFace = Ref(300, 0x10004, 2);
    item.m_BaseFace2 = Ref(400, 0x10001, 0);
    item.m_SecondFace2 = Ref(500, 0x10003, 1);
    item.m_BasePoint2 = Ref(600, 0x10004, 0);
    item.m_Offset1 = 1.5f;
    item.m_Offset2 = -2.25f;
    item.m_Offset3 = 18.0f;
    item.m_Turn1 = 1;
    item.m_Turn2 = 7;
    group.m_Items.push_back(item);
    group.m_Items.push_back(CAssemblyItem());

    // The group part and the technology record go by their own rules
    // (each has fixtures of its own).
    const Bytes head = fixtures::Store([&](CArchive& ar) {
        ar.WriteClass(RUNTIME_CLASS(CAssembled));
        ar.MapObject(&group);
        group.CGroup::Serialize(ar);
    });
    const Bytes technology = fixtures::Store([&](CArchive& ar) { group.m_Technology->Serialize(ar); });
    Writer items;
    items.w(0).w(3);
    for (const CSelectPrim& p : {item.m_BaseFace, item.m_SecondFace, item.m_ThirdFace, item.m_BaseFace2,
                                 item.m_SecondFace2, item.m_BasePoint2})
        WriteRef(items, p);
    items.f(1.5f).f(-2.25f).f(18.0f).w(1).w(7);
    ASSERT_EQ(items.bytes().size(), static_cast<size_t>(kAssemblyItemBytes));
    // The empty record: WORD 0, kind 0, six empty references, zeros.
    items.w(0).w(0);
    for (int i = 0; i < 6; ++i) WriteRef(items, CSelectPrim());
    items.f(0).f(0).f(0).w(0).w(0);
    ASSERT_EQ(items.bytes().size(), static_cast<size_t>(2 * kAssemblyItemBytes));

    Writer expected;
    expected.append(head).w(0).append(technology).dw(4).dw(2).append(items.bytes());
    const Bytes stored = fixtures::Store([&](CArchive& ar) { ar.WriteObject(&group); });
    ASSERT_EQ(stored, expected.bytes());

    std::unique_ptr<CAssembled> back;
    fixtures::Load(stored, [&](CArchive& ar) { back.reset(static_cast<CAssembled*>(ar.ReadObject(RUNTIME_CLASS(CAssembled)))); });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_NextDimension, 4u);
    EXPECT_EQ(back->m_Technology->m_Kind, CTechnology::kBoard);
    EXPECT_FLOAT_EQ(back->m_Technology->m_Area, 1.5f);
    ASSERT_EQ(back->GetItemCount(), 2);
    const CAssemblyItem& b = back->GetItem(0);
    EXPECT_EQ(b.m_Kind, 3);
    EXPECT_EQ(b.m_BaseFace, item.m_BaseFace);
    EXPECT_EQ(b.m_SecondFace, item.m_SecondFace);
    EXPECT_EQ(b.m_ThirdFace, item.m_ThirdFace);
    EXPECT_EQ(b.m_BaseFace2, item.m_BaseFace2);
    EXPECT_EQ(b.m_SecondFace2, item.m_SecondFace2);
    EXPECT_EQ(b.m_BasePoint2, item.m_BasePoint2);
    EXPECT_FLOAT_EQ(b.m_Offset1, 1.5f);
    EXPECT_FLOAT_EQ(b.m_Offset2, -2.25f);
    EXPECT_FLOAT_EQ(b.m_Offset3, 18.0f);
    EXPECT_EQ(b.m_Turn1, 1);
    EXPECT_EQ(b.m_Turn2, 7);
    EXPECT_EQ(back->GetItem(1).m_Kind, 0);
    EXPECT_TRUE(back->IsAssemblyKind());

    // A count that promises more items than the bytes hold is refused
    // before anything is allocated.
    Bytes lying = stored;
    const size_t countAt = head.size() + 2 + technology.size() + 4;
    lying[countAt] = 0xFF;
    lying[countAt + 1] = 0xFF;
    lying[countAt + 2] = 0xFF;
    bool refused = false;
    try {
        fixtures::Load(lying, [&](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(CAssembled)); }, false);
    } catch (CException&) {
        refused = true;
    }
    EXPECT_TRUE(refused);
}

TEST_F(AssembledTest, CopyTakesItemsTechnologyAndNumberingAndRefusesOtherGroups)
{
    CAssembled a, b;
    a.m_NextDimension = 9;
    a.m_Technology->m_Kind = CTechnology::kWire;
    CAssemblyItem item;
    item.m_Kind = 1;
    item.m_Offset1 = 5;
    a.m_Items.push_back(item);
    ASSERT_EQ(b.CopyFrom(&a), 0);
    EXPECT_EQ(b.m_NextDimension, 9u);
    EXPECT_EQ(b.m_Technology->m_Kind, CTechnology::kWire);
    ASSERT_EQ(b.GetItemCount(), 1);
    EXPECT_FLOAT_EQ(b.GetItem(0).m_Offset1, 5.0f);
    CGroup other;
    EXPECT_EQ(b.CopyFrom(&other), 1);
    EXPECT_TRUE(sink.Saw("Bad src to Copy!"));
}

// ---- The matings ---------------------------------------------------------------------------------------

TEST_F(AssembledTest, TheFirstMatingEndsFlushOrFacingAtItsOffset)
{
    struct Case {
        const char* what;
        WORD turn;
        DWORD movedFace;
        float offset;
        double normalDot;  // master's normal . moved face's normal afterwards
        Extent moved;
    };
    // The master 100 x 100 x 10 at the origin; its top (z = 10, +Z) is the
    // mated face. The moved board 40 x 30 x 5 starts far off and upside down.
    const Case cases[] = {
        // Facing: the moved bottom ends facing the master's top (its
        // normal -Z) and the board sits on z = 10.
        {"bottom facing the top", 0, kBottom, 0, -1, {0, 0, 10, 40, 30, 15}},
        {"bottom facing the top, 3 off", 0, kBottom, 3, -1, {0, 0, 13, 40, 30, 18}},
        // Flush: the moved top ends facing +Z on the plane z = 10, so the
        // board hangs below it.
        {"top flush with the top", 1, kTop, 0, 1, {0, 0, 5, 40, 30, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSolid* master = Board(CPoint3d(0, 0, 0), 100, 100, 10);
        CSolid* moved = Board(CPoint3d(0, 0, 0), 40, 30, 5);
        ASSERT_NE(master, nullptr);
        ASSERT_NE(moved, nullptr);
        CAssembled* group = Group();
        group->AddFigure(master);
        group->AddFigure(moved);
        // Tip the moved board over and send it away, so the mating has to
        // turn it back and bring it home.
        moved->Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 100, 0), 3.14159265358979323846);
        moved->Move(CPoint3d(0, 0, 1), 500);
        CAssemblyItem item;
        item.m_Kind = 1;
        item.m_BaseFace = FaceRef(master, kTop);
        item.m_BaseFace2 = FaceRef(moved, c.movedFace);
        item.m_Turn1 = c.turn;
        item.m_Offset1 = c.offset;
        ASSERT_EQ(group->AddItem(item, 1), 0);
        EXPECT_NEAR(FaceNormal(master, kTop).Dot(FaceNormal(moved, c.movedFace)), c.normalDot, 1e-6);
        const CBoundBox b = Box(moved);
        // Only the height is fixed by one mating.
        EXPECT_NEAR(b.ZMin, c.moved.z0, 0.01);
        EXPECT_NEAR(b.ZMax, c.moved.z1, 0.01);
        EXPECT_NEAR(b.XMax - b.XMin, 40, 0.01);
    }
}

TEST_F(AssembledTest, ThreeMatingsPlaceABoardAndAreRepeatableAndRefusedWhenTheyRepeat)
{
    CSolid* master = Board(CPoint3d(0, 0, 0), 100, 80, 10);
    CSolid* moved = Board(CPoint3d(300, 200, 100), 60, 80, 10);
    CAssembled* group = Group();
    group->AddFigure(master);
    group->AddFigure(moved);
    // The moved board stands at the master's x = 100 end, outside it: its
    // top faces the end, its x = 60 end is flush with the master's
    // underside and its front edge with the master's front edge. Its
    // frame is then mirrored against the master's (its +Y face lies on the
    // master's front plane), so it reaches back to y = -80.
    CAssemblyItem item(master, moved, kEnd1, kBottom, kEdge0, kTop, kEnd1, kEdge0);
    ASSERT_EQ(group->AddItem(item, 1), 0);
    ExpectExtent(moved, {100, -80, 0, 110, 0, 60}, "placed");
    // Applied again, nothing moves.
    ASSERT_EQ(group->UpdateByParams(), 0);
    ExpectExtent(moved, {100, -80, 0, 110, 0, 60}, "again");
    // Turn 2: the second faces end facing each other, so the board stands
    // below the master's underside, its frame no longer mirrored.
    CAssemblyItem facing = item;
    facing.m_Turn2 = 1;
    facing.m_Offset3 = 5;  // along the master's front edge normal (-Y)
    group->m_Items.clear();
    ASSERT_EQ(group->AddItem(facing, 1), 0);
    ExpectExtent(moved, {100, -5, -60, 110, 75, 0}, "second faces facing, slid 5");

    struct Refusal {
        const char* what;
        std::function<void(CAssemblyItem&)> spoil;
        const char* message;
    };
    const Refusal refusals[] = {
        {"base and second master faces", [&](CAssemblyItem& i) { i.m_SecondFace = i.m_BaseFace; },
         "m_BaseFace==m_SecondFace!"},
        {"second faces of both", [&](CAssemblyItem& i) { i.m_SecondFace2 = i.m_SecondFace; },
         "m_SecondFace==m_SecondFace2!"},
        {"base and second moved faces", [&](CAssemblyItem& i) { i.m_SecondFace2 = i.m_BaseFace2; },
         "m_BaseFace2==m_SecondFace2!"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        sink.texts.clear();
        CAssemblyItem bad = item;
        r.spoil(bad);
        const int before = group->GetItemCount();
        EXPECT_EQ(group->AddItem(bad, 1), 1);
        EXPECT_EQ(group->GetItemCount(), before);
        EXPECT_TRUE(sink.Saw(r.message));
    }
    // A first-mating item may name one face twice on the second pair.
    CAssemblyItem firstOnly;
    firstOnly.m_Kind = 1;
    firstOnly.m_BaseFace = FaceRef(master, kTop);
    firstOnly.m_BaseFace2 = FaceRef(moved, kBottom);
    EXPECT_EQ(firstOnly.Check(), 0);
}

TEST_F(AssembledTest, NothingToApplyMovesNothingAndMissingPartsFailWithTheirMessage)
{
    CSolid* master = Board(CPoint3d(0, 0, 0), 100, 80, 10);
    CSolid* moved = Board(CPoint3d(300, 200, 100), 60, 80, 10);
    CAssembled* group = Group();
    EXPECT_EQ(group->UpdateByParams(), 0);
    CAssemblyItem idle(master, moved, kEnd1, kBottom, kEdge0, kTop, kEnd1, kEdge0);
    idle.m_Kind = 0;
    ASSERT_EQ(group->AddItem(idle, 1), 0);
    ExpectExtent(moved, {300, 200, 100, 360, 280, 110}, "kind 0");

    struct Case {
        const char* what;
        std::function<void(CAssemblyItem&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"no master", [](CAssemblyItem& i) { i.m_BaseFace.ID = 999; }, "Not Found Master Face!"},
        {"no moved part", [](CAssemblyItem& i) { i.m_BaseFace2.ID = 999; }, "Not Found Base Face!"},
        {"no second master", [](CAssemblyItem& i) { i.m_SecondFace.ID = 999; }, "Not Found Second Master Face!"},
        {"no third master", [](CAssemblyItem& i) { i.m_ThirdFace.ID = 999; }, "Not Found Third Master Face!"},
        {"no point", [](CAssemblyItem& i) { i.m_BasePoint2.ID = 999; }, "Not Found BasePoint2!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.texts.clear();
        CAssemblyItem item(master, moved, kEnd1, kBottom, kEdge0, kTop, kEnd1, kEdge0);
        c.spoil(item);
        EXPECT_EQ(item.Apply(&doc), 1);
        EXPECT_TRUE(sink.Saw(c.message));
    }
    // A face id the solid lacks fails without a message.
    sink.texts.clear();
    CAssemblyItem unknown(master, moved, 0x70000, kBottom, kEdge0, kTop, kEnd1, kEdge0);
    EXPECT_EQ(unknown.Apply(&doc), 1);
    EXPECT_TRUE(sink.texts.empty());
}

// ---- The carcass ---------------------------------------------------------------------------------------

TEST_F(AssembledTest, CarcassBoardsStandWhereTheHandComputedMatingsPutThem)
{
    fabric.CreateDefaultMaterials();
    CParametr* W = doc.AddParamValue("W", 600);
    CParametr* H = doc.AddParamValue("H", 800);
    CParametr* D = doc.AddParamValue("D", 500);
    CParametr* T = doc.AddParamValue("T", 18);
    CAssembled* carcass = fabric.CreateCarcass(W, H, D, T, 2, 0);
    ASSERT_NE(carcass, nullptr);
    EXPECT_EQ(carcass->GetItemCount(), 6);
    ASSERT_EQ(carcass->GetNumElements(), 7);
    EXPECT_EQ(carcass->m_Technology->m_Kind, CTechnology::kBoard);

    struct Board {
        const char* name;  // "" for the unnamed back
        Extent at600;      // W 600
        Extent at800;      // W 800
    };
    // Inner width W - 2T, depth D - T - 6; the sides outside the bottom's
    // ends; the top's upper face at H; shelves H/3 and 2H/3 below it; the
    // back behind the bottom, T past side 1's inner face, W wide.
    const double s1 = 800 - 800.0 / 3, s2 = 800 - 1600.0 / 3;
    const Board boards[] = {
        {"Низ", {0, 0, 0, 564, 476, 18}, {0, 0, 0, 764, 476, 18}},
        {"Боковина", {-18, 0, 0, 0, 476, 800}, {-18, 0, 0, 0, 476, 800}},
        {"Боковина", {564, 0, 0, 582, 476, 800}, {764, 0, 0, 782, 476, 800}},
        {"Верх", {0, 0, 782, 564, 476, 800}, {0, 0, 782, 764, 476, 800}},
        {"Верх", {0, 0, s1 - 18, 564, 476, s1}, {0, 0, s1 - 18, 764, 476, s1}},
        {"Верх", {0, 0, s2 - 18, 564, 476, s2}, {0, 0, s2 - 18, 764, 476, s2}},
        {"", {-18, 476, 0, 582, 482, 800}, {-18, 476, 0, 782, 482, 800}},
    };
    for (int i = 0; i < 7; ++i) {
        CFigure* f = carcass->GetElement(i);
        ASSERT_NE(f, nullptr);
        if (*boards[i].name) {
            EXPECT_EQ(std::string(f->m_Name.GetString()), boards[i].name) << i;
        }
        ExpectExtent(f, boards[i].at600, "W 600, board " + std::to_string(i));
    }
    // The inner faces wear "Inside": the bottom's top, side 2's bottom.
    CMaterial* inside = doc.FindMaterial("Inside", 1);
    ASSERT_NE(inside, nullptr);
    auto* bottom = dynamic_cast<CSolid*>(carcass->GetElement(0));
    auto* side2 = dynamic_cast<CSolid*>(carcass->GetElement(2));
    EXPECT_EQ(bottom->GetSurfaceById(kTop)->m_Face.m_MaterialID, inside->m_ID);
    EXPECT_NE(bottom->GetSurfaceById(kBottom)->m_Face.m_MaterialID, inside->m_ID);
    EXPECT_EQ(side2->GetSurfaceById(kBottom)->m_Face.m_MaterialID, inside->m_ID);

    // A new width: the inner boards re-make W - 2T and side 2 follows.
    W->SetExpression("800", doc.GetParamOwner(W));
    W->m_Changed = 1;  // as the parameter dialog marks the one it edits
    ASSERT_EQ(doc.GetParamOwner(W)->Recalculate(), 0);
    ASSERT_EQ(doc.UpdateByParams(), 0);
    for (int i = 0; i < 7; ++i) ExpectExtent(carcass->GetElement(i), boards[i].at800, "W 800, board " + std::to_string(i));

    // Another figure of the document that cannot follow its parameters:
    // the update says so, but the carcass still takes the new width.
    struct Stuck : CGroup {
        int UpdateByParams() override { return 1; }
    };
    ASSERT_EQ(doc.AddFigure(new Stuck, 0), 0);
    W->SetExpression("600", doc.GetParamOwner(W));
    W->m_Changed = 1;
    ASSERT_EQ(doc.GetParamOwner(W)->Recalculate(), 0);
    EXPECT_EQ(doc.UpdateByParams(), 1);
    for (int i = 0; i < 7; ++i)
        ExpectExtent(carcass->GetElement(i), boards[i].at600, "back to W 600 by a stuck figure, board " + std::to_string(i));
}

TEST_F(AssembledTest, CarcassShelfCountAndRefusals)
{
    struct Case {
        int shelves;
        int items;
    };
    // n shelves: two sides, the top, n shelves and the back.
    for (const Case& c : {Case{0, 4}, Case{1, 5}, Case{4, 8}}) {
        CAssembled* carcass = fabric.CreateCarcass(doc.AddParamValue(600), doc.AddParamValue(800),
                                                   doc.AddParamValue(500), doc.AddParamValue(18), c.shelves, 0);
        ASSERT_NE(carcass, nullptr);
        EXPECT_EQ(carcass->GetItemCount(), c.items) << c.shelves;
        EXPECT_EQ(carcass->GetNumElements(), c.items + 1) << c.shelves;
    }
    // A board thickness that leaves no inner width refuses the bottom.
    sink.texts.clear();
    EXPECT_EQ(fabric.CreateCarcass(doc.AddParamValue(30), doc.AddParamValue(800), doc.AddParamValue(500),
                                   doc.AddParamValue(18), 1, 0),
              nullptr);
    EXPECT_TRUE(sink.Saw("dx<=0"));
}


TEST_F(AssembledTest, ASavedCarcassLoadsWithItsMatingsAndStillFollowsItsWidth)
{
    fabric.CreateDefaultMaterials();
    CParametr* W = doc.AddParamValue("W", 600);
    CAssembled* made = fabric.CreateCarcass(W, doc.AddParamValue("H", 800), doc.AddParamValue("D", 500),
                                            doc.AddParamValue("T", 18), 2, 0);
    ASSERT_NE(made, nullptr);
    const Bytes bytes = doctest::StoreBytes(doc);

    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnNewDocument());
    doctest::LoadBytes(loaded, bytes);
    MakeActive(&loaded);
    CAssembled* carcass = nullptr;
    for (int i = 0; i < loaded.GetNumFigure(0) && !carcass; ++i)
        carcass = dynamic_cast<CAssembled*>(loaded.Get_Figure_by_index(i));
    ASSERT_NE(carcass, nullptr);
    ASSERT_EQ(carcass->GetItemCount(), 6);
    ASSERT_EQ(carcass->GetNumElements(), 7);
    EXPECT_EQ(carcass->m_Technology->m_Kind, CTechnology::kBoard);
    EXPECT_FLOAT_EQ(carcass->GetItem(5).m_Offset3, 18.0f);
    EXPECT_FLOAT_EQ(carcass->GetItem(3).m_Offset3, static_cast<float>(-800.0 / 3));
    // Nothing is applied on loading: side 2 still stands at 564.
    ExpectExtent(carcass->GetElement(2), {564, 0, 0, 582, 476, 800}, "loaded side 2");

    CParametr* w = loaded.GetParamByName(CPartID(), "W");
    ASSERT_NE(w, nullptr);
    w->SetExpression("700", loaded.GetParamOwner(w));
    w->m_Changed = 1;
    ASSERT_EQ(loaded.GetParamOwner(w)->Recalculate(), 0);
    ASSERT_EQ(loaded.UpdateByParams(), 0);
    ExpectExtent(carcass->GetElement(2), {664, 0, 0, 682, 476, 800}, "side 2 at W 700");
    ExpectExtent(carcass->GetElement(6), {-18, 476, 0, 682, 482, 800}, "back at W 700");
    MakeActive(&doc);
}

// A carcass lifted onto legs, placed along a wall or turned into a corner
// keeps its place when its width changes, also after saving and loading:
// its bottom, which no mating places, is re-made from its history, so the
// move and the turn of the whole group are kept there. The oracle for the
// turned one is the same carcass made at the new width and placed alike.
TEST_F(AssembledTest, AMovedOrTurnedCarcassKeepsItsPlaceWhenItsWidthChanges)
{
    fabric.CreateDefaultMaterials();
    struct Case {
        const char* what;
        CPoint3d move;
        double turn;  // about the vertical line x = 100, y = 0, before the move
        const Extent* bottom;  // hand-computed at W 800, when given
        int steps = 1;         // the turn made in so many equal steps, as a drag does
    };
    const Extent lifted{0, 0, 100, 764, 476, 118}, wall{1000, 200, 0, 1764, 676, 18};
    const Case cases[] = {
        {"lifted onto legs", {0, 0, 100}, 0, &lifted},
        {"along a wall", {1000, 200, 0}, 0, &wall},
        {"turned into a corner", {0, 300, 100}, 3.14159265358979323846 / 2, nullptr},
        {"turned by dragging", {0, 300, 100}, 3.14159265358979323846 / 2, nullptr, 40},
    };
    auto place = [](CAssembled* group, const Case& c) {
        for (int i = 0; i < c.steps && c.turn != 0; ++i)
            group->Rotate(CPoint3d(100, 0, 0), CPoint3d(100, 0, 1), c.turn / c.steps);
        const double len = c.move.Length();
        group->Move(c.move * (1 / len), len);
    };
    auto carcass = [&](CParametr* W) {
        return fabric.CreateCarcass(W, doc.AddParamValue(800), doc.AddParamValue(500), doc.AddParamValue(18), 2, 0);
    };
    auto resize = [](CVexoDoc& d, CParametr* W, const char* value) {
        W->SetExpression(value, d.GetParamOwner(W));
        W->m_Changed = 1;
        ASSERT_EQ(d.GetParamOwner(W)->Recalculate(), 0);
        ASSERT_EQ(d.UpdateByParams(), 0);
    };
    CParametr* firstWidth = nullptr;
    for (const Case& c : cases) {
        CParametr* W = doc.AddParamValue(600);
        if (!firstWidth) firstWidth = W;
        CAssembled* moved = carcass(W);
        ASSERT_NE(moved, nullptr) << c.what;
        // The bottom's history keeps the turn and the move as one step each.
        const int steps = moved->GetElement(0)->GetNumFunctions();
        place(moved, c);
        EXPECT_EQ(moved->GetElement(0)->GetNumFunctions(), steps + (c.turn != 0 ? 2 : 1)) << c.what;
        resize(doc, W, "800");
        CAssembled* wanted = carcass(doc.AddParamValue(800));
        ASSERT_NE(wanted, nullptr) << c.what;
        place(wanted, c);
        for (int i = 0; i < 7; ++i) {
            const CBoundBox b = Box(wanted->GetElement(i));
            ExpectExtent(moved->GetElement(i), {b.XMin, b.YMin, b.ZMin, b.XMax, b.YMax, b.ZMax},
                         std::string(c.what) + ", board " + std::to_string(i));
        }
        if (c.bottom) ExpectExtent(moved->GetElement(0), *c.bottom, std::string(c.what) + ", bottom");
    }

    // The lifted carcass, saved and loaded, still stands on its legs at W 700.
    const std::string name = firstWidth->GetName().GetString();
    const Bytes bytes = doctest::StoreBytes(doc);
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnNewDocument());
    doctest::LoadBytes(loaded, bytes);
    MakeActive(&loaded);
    CAssembled* back = nullptr;
    for (int i = 0; i < loaded.GetNumFigure(0) && !back; ++i)
        back = dynamic_cast<CAssembled*>(loaded.Get_Figure_by_index(i));
    ASSERT_NE(back, nullptr);
    CParametr* W = loaded.GetParamByName(CPartID(), name.c_str());
    ASSERT_NE(W, nullptr);
    resize(loaded, W, "700");
    ExpectExtent(back->GetElement(0), {0, 0, 100, 664, 476, 118}, "loaded bottom at W 700");
    ExpectExtent(back->GetElement(2), {664, 0, 100, 682, 476, 900}, "loaded side 2 at W 700");
    MakeActive(&doc);
}
