// The parametric door: its record against hand-made bytes, the leaf sizes
// and refusals, the leaf proportions against hand-computed values, the
// lining, and a door in a wall (the cut, the plan outlines, the grip and
// rebuilds that add nothing).
#include "wall_fixture.h"

#include "architecture/door.h"
#include "architecture/paramdata.h"
#include "architecture/wall_openings.h"
#include "architecture/window.h"
#include "document/paramfunc.h"
#include "geometry/quadcell.h"
#include "geometry/systemcoord.h"
#include "materials/material.h"
#include "solids/solid.h"
#include "surfaces/face.h"
#include "surfaces/surface.h"
#include "solids/profile_construction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numbers>

using namespace wall_fixture;
using fixtures::Bytes;
using fixtures::Writer;

namespace {

class DoorTest : public WallDocTest {
protected:
    // A free-standing door's record with width and height parameters.
    std::unique_ptr<CParamDataDoor> Record(double w, double h, int type, bool standalone, bool frame)
    {
        auto rec = std::make_unique<CParamDataDoor>();
        rec->m_IdWidth = Param(w)->m_Id;
        rec->m_IdHeight = Param(h)->m_Id;
        rec->m_DoorType = static_cast<DWORD>(type);
        rec->m_DoorFlag = standalone ? 1 : 0;
        rec->m_WithFrame = frame ? 1 : 0;
        return rec;
    }
    CDoor* NewDoor()
    {
        auto* door = new CDoor;
        EXPECT_EQ(doc.AddFigure(door, 0), 0);
        return door;
    }
    static CBoundBox Box(CFigure* f)
    {
        CBoundBox box;
        f->GetBoundBox(box);
        return box;
    }
};

// ---- The record -------------------------------------------------------------------------------------------

TEST_F(DoorTest, RecordVersionsTwoOneAndZeroMatchHandMadeBytes)
{
    CDoor door;
    door.m_ID = 9;
    door.m_DoorType = 3;
    door.m_HasGlass = 1;
    door.m_Door_H = 1890.0;
    door.m_Door_W = 860.0;
    door.m_Thickness = 60.0;
    door.m_OptionWord = 5;
    door.m_DerivedParams = {12, 13, 0x0A0B0C0D};
    // The group part goes by its own rule (it has fixtures of its own).
    const Bytes head = fixtures::Store([&](CArchive& ar) {
        ar.WriteClass(RUNTIME_CLASS(CDoor));
        ar.MapObject(&door);
        door.CGroup::Serialize(ar);
    });
    // Version 2 adds the ids of the parameters the builds generated: a
    // count, then the ids.
    Writer v2;
    v2.append(head).dw(2).w(3).w(1).d(1890.0).d(860.0).d(60.0).dw(5).dw(3).dw(12).dw(13).dw(0x0A0B0C0D);
    const Bytes stored = fixtures::Store([&](CArchive& ar) { ar.WriteObject(&door); });
    ASSERT_EQ(stored, v2.bytes());

    Writer v1;
    v1.append(head).dw(1).w(3).w(1).d(1890.0).d(860.0).d(60.0).dw(5);

    Writer v0;
    v0.append(head).dw(0).w(3).w(1).d(1890.0).d(860.0).d(60.0);
    struct Case {
        const char* name;
        Bytes bytes;
        DWORD option;
        std::vector<DWORD> derived;
    };
    const Case cases[] = {
        {"version 2", v2.bytes(), 5, {12, 13, 0x0A0B0C0D}},
        {"version 1", v1.bytes(), 5, {}},
        {"version 0 keeps the default option word", v0.bytes(), 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDoor> back;
        fixtures::Load(c.bytes, [&](CArchive& ar) { back.reset(static_cast<CDoor*>(ar.ReadObject(RUNTIME_CLASS(CDoor)))); });
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_DoorType, 3);
        EXPECT_EQ(back->m_HasGlass, 1);
        EXPECT_DOUBLE_EQ(back->m_Door_H, 1890.0);
        EXPECT_DOUBLE_EQ(back->m_Door_W, 860.0);
        EXPECT_DOUBLE_EQ(back->m_Thickness, 60.0);
        EXPECT_EQ(back->m_OptionWord, c.option);
        EXPECT_EQ(back->m_DerivedParams, c.derived);
    }
}

// An undo copy (it keeps the id) stands for the same door or window and
// finds the parameters its builds generated; a new copy or a copy of the
// fields makes its own at its first build, so that its sizes never drive
// the original's members.
TEST_F(DoorTest, OnlyACopyKeepingTheIdKeepsTheGeneratedParameters)
{
    const std::vector<DWORD> ids = {21, 22, 23};
    struct Case {
        const char* name;
        int how;  // 0 Clone keeping the id, 1 Clone with a new id, 2 CopyFrom
        std::vector<DWORD> kept;
    };
    const Case cases[] = {
        {"undo copy", 0, ids},
        {"new copy", 1, {}},
        {"fields copied", 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto copyOf = [&](auto& source) -> std::unique_ptr<CFigure> {
            if (c.how == 2) {
                auto fresh = std::unique_ptr<CFigure>(source.CreateNew());
                EXPECT_EQ(fresh->CopyFrom(&source), 0);
                return fresh;
            }
            return std::unique_ptr<CFigure>(source.Clone(c.how == 0 ? TRUE : FALSE));
        };
        auto* door = NewDoor();
        door->m_DerivedParams = ids;
        auto doorCopy = copyOf(*door);
        ASSERT_NE(dynamic_cast<CDoor*>(doorCopy.get()), nullptr);
        EXPECT_EQ(static_cast<CDoor*>(doorCopy.get())->m_DerivedParams, c.kept);
        auto* window = new CWindow1;
        ASSERT_EQ(doc.AddFigure(window, 0), 0);
        window->m_DerivedParams = ids;
        auto windowCopy = copyOf(*window);
        ASSERT_NE(dynamic_cast<CWindow1*>(windowCopy.get()), nullptr);
        EXPECT_EQ(static_cast<CWindow1*>(windowCopy.get())->m_DerivedParams, c.kept);
    }
}

TEST_F(DoorTest, CopyTakesTypeAndFlagsAndRefusesOtherGroups)
{
    CDoor a, b;
    a.m_DoorType = 5;
    a.m_HasGlass = 1;
    a.m_OptionWord = 7;
    a.m_Door_W = 700;
    ASSERT_EQ(b.CopyFrom(&a), 0);
    EXPECT_EQ(b.m_DoorType, 5);
    EXPECT_EQ(b.m_HasGlass, 1);
    EXPECT_EQ(b.m_OptionWord, 7u);
    EXPECT_DOUBLE_EQ(b.m_Door_W, 900.0);  // sizes come back with the next build
    CGroup other;
    EXPECT_EQ(b.CopyFrom(&other), 1);
    EXPECT_TRUE(sink.Saw("Bad src to Copy!"));
    EXPECT_EQ(b.m_DoorType, 5);
}

// ---- Leaf sizes -------------------------------------------------------------------------------------------

TEST_F(DoorTest, LeafSizesFollowTheOptionsAndRefuseSmallOnes)
{
    struct Case {
        const char* name;
        double w, h;
        bool standalone, frame, twin;
        int type;
        const char* refusal;  // null: built
        double leafW, leafH;
    };
    const Case cases[] = {
        {"height 500 builds", 900, 500, true, false, false, 0, nullptr, 900, 500},
        {"height 499.9 is refused", 900, 499.9, true, false, false, 0, "m_Door_H<500", 0, 0},
        {"440 with frame gives a 400 leaf", 440, 2000, false, true, false, 1, nullptr, 400, 1990},
        {"439 with frame is refused", 439, 2000, false, true, false, 1, "m_Door_W<500", 0, 0},
        {"double 900 with frame: two 430 leaves", 900, 2000, false, true, true, 0, nullptr, 430, 1990},
        {"double free-standing: half plus 20", 900, 2000, true, true, true, 0, nullptr, 470, 2000},
        {"in a wall without frame keeps the sizes", 900, 2000, false, false, false, 3, nullptr, 900, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.texts.clear();
        auto rec = Record(c.w, c.h, c.type, c.standalone, c.frame);
        rec->m_DoubleDoor = c.twin ? 1 : 0;
        CDoor* door = NewDoor();
        auto* group = new CGroupDynamic;
        ASSERT_EQ(doc.AddFigure(group, 0), 0);
        const bool built = door->CreateLeaf(rec.get(), group);
        EXPECT_EQ(built, c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_TRUE(sink.Saw(c.refusal));
            continue;
        }
        EXPECT_DOUBLE_EQ(door->m_Door_W, c.leafW);
        EXPECT_DOUBLE_EQ(door->m_Door_H, c.leafH);
        ASSERT_EQ(group->GetNumElements(), 1);
        const CBoundBox box = Box(group->GetElement(0));
        EXPECT_NEAR(box.XMax - box.XMin, c.leafW, 1e-6);
    }
}

// A 900 x 1900 leaf: g = 900 / 1.8 = 500, l = 200. Type 0: bottom rail
// 1900 / 6 = 316.67, lower panel 380, middle rail 211.11, upper panel
// 633.33 from 907.78, top rail 358.89. Type 1: glass from 0.2 H = 380 to
// 0.9 H = 1710. Type 3: glass from 2 H / 9 + H / 5 = 802.22 for H / 2.2 =
// 863.64, to 1665.86.
TEST_F(DoorTest, LeafProportionsOfANineHundredByNineteenHundredLeaf)
{
    const double H = 1900.0;
    struct Case {
        int type;
        WORD glass;
        double glassFrom, glassTo;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {1, 1, 380.0, 1710.0},
        {2, 1, 380.0, 1710.0},
        {3, 1, 802.2222, 1665.8586},
        {4, 1, 802.2222, 1665.8586},
        {5, 1, 802.2222, 1665.8586 + 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Free-standing with the frame option: the leaf is not lowered.
        auto rec = Record(900, H, c.type, true, true);
        CDoor* door = NewDoor();
        ASSERT_EQ(door->Create(rec.release(), nullptr, false), 0);
        EXPECT_EQ(door->m_HasGlass, c.glass);
        auto* group = dynamic_cast<CGroupDynamic*>(door->GetElement(0));
        ASSERT_NE(group, nullptr);
        auto* leaf = dynamic_cast<CSolid*>(group->GetElement(0));
        ASSERT_NE(leaf, nullptr);
        EXPECT_STREQ(leaf->m_Name.GetString(), "Door Frame");
        const CBoundBox box = Box(leaf);
        EXPECT_NEAR(box.XMin, 0.0, 1e-6);
        EXPECT_NEAR(box.XMax, 900.0, 1e-6);
        EXPECT_NEAR(box.YMin, 0.0, 1e-6);
        if (c.glass) {
            EXPECT_NEAR(door->m_GlassWidth, 500.0, 1e-9);
            EXPECT_NEAR(door->m_GlassOrigin.x, 200.0, 1e-9);
            EXPECT_NEAR(door->m_GlassOrigin.y, c.glassFrom, 1e-3);
            EXPECT_NEAR(door->m_GlassOrigin.y + door->m_GlassHeight, c.glassTo, 1e-3);
            // The pane: 6 thick, centred on half the leaf depth.
            CFigure* pane = nullptr;
            for (int i = 0; i < group->GetNumElements(); ++i)
                if (group->GetElement(i)->m_Name == "Glass") pane = group->GetElement(i);
            ASSERT_NE(pane, nullptr);
            const CBoundBox p = Box(pane);
            EXPECT_NEAR(p.ZMin, 27.0, 1e-9);
            EXPECT_NEAR(p.ZMax, 33.0, 1e-9);
            continue;
        }
        // The wooden leaf's panel fields: front cells 100 smaller than the
        // panels, 50 in from the rails and stiles.
        struct Field {
            double y0, y1;
        };
        const Field fields[] = {{H / 6 + 50, H / 6 + H / 5 - 50}, {907.7778 + 50, 907.7778 + 633.3333 - 50}};
        for (const Field& f : fields) {
            bool found = false;
            for (int i = 0; i < leaf->m_CellFace.GetCellCount(); ++i) {
                CBoundBox cb;
                const CQuadCell* cell = leaf->m_CellFace.GetCell(i);
                for (int k = 0; k < 4; ++k) cb.AddPoint(cell->GetVertex(k).P);
                if (std::fabs(cb.ZMin - 60) < 1e-6 && std::fabs(cb.ZMax - 60) < 1e-6 &&
                    std::fabs(cb.XMin - 250) < 1e-6 && std::fabs(cb.XMax - 650) < 1e-6 &&
                    std::fabs(cb.YMin - f.y0) < 1e-3 && std::fabs(cb.YMax - f.y1) < 1e-3)
                    found = true;
            }
            EXPECT_TRUE(found) << f.y0;
        }
    }
}

// The leaf hinges on the side away from the handle: the front vertical edge
// of the left stile (x = 0) with the handle on the right, of the right one
// (x = W) with it on the left; the knobs stand 100 in from the handle side.
TEST_F(DoorTest, HingeAndKnobsStandOnOppositeSides)
{
    struct Case {
        const char* name;
        DWORD handleSide;
        DWORD twin;
        double hingeX;
        double knobX;
    };
    const Case cases[] = {
        {"handle on the right", 0, 0, 0.0, 800.0},
        {"handle on the left", 1, 0, 900.0, 100.0},
        {"double door", 1, 1, 0.0, 470.0 - 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rec = Record(900, 2000, 0, true, true);
        rec->m_HandleSide = c.handleSide;
        rec->m_DoubleDoor = c.twin;
        CDoor* door = NewDoor();
        ASSERT_EQ(door->Create(rec.release(), nullptr, false), 0);
        CPoint3d a, b;
        ASSERT_EQ(doc.GetLine(&door->m_SwingAxis, a, b), 0);
        EXPECT_NEAR(a.x, c.hingeX, 1e-6);
        EXPECT_NEAR(b.x, c.hingeX, 1e-6);
        EXPECT_NEAR(a.z, 60.0, 1e-6);
        EXPECT_NEAR(std::fabs(b.y - a.y), 2000.0, 1e-6);
        auto* group = dynamic_cast<CGroupDynamic*>(door->GetElement(0));
        ASSERT_NE(group, nullptr);
        CFigure* knobs = nullptr;
        for (int i = 0; i < group->GetNumElements(); ++i)
            if (group->GetElement(i)->m_Name == "Knobs") knobs = group->GetElement(i);
        ASSERT_NE(knobs, nullptr);
        const CBoundBox k = Box(knobs);
        EXPECT_NEAR((k.XMin + k.XMax) / 2.0, c.knobX, 1e-3);
        EXPECT_NEAR((k.YMin + k.YMax) / 2.0, 1000.0, 1e-3);
        // Knobs on both faces: beyond the back and the front.
        EXPECT_LT(k.ZMin, 0.0);
        EXPECT_GT(k.ZMax, 60.0);
    }
    // Every door found the knob profile sketch the first one made.
    int profiles = 0;
    for (int i = 0; i < doc.GetNumFigure(0); ++i)
        if (doc.Get_Figure_by_index(i)->m_Name == "GenerKnobs") ++profiles;
    EXPECT_EQ(profiles, 1);
}

TEST_F(DoorTest, ADoubleDoorMirrorsItsLeafAboutTheMiddle)
{
    // In a wall with the frame: two 430 leaves, the first from 20 to 450,
    // its copy from 450 to 880.
    auto rec = Record(900, 2000, 0, false, true);
    rec->m_DoubleDoor = 1;
    CDoor* door = NewDoor();
    CSystemCoord identity;
    ASSERT_EQ(door->Create(rec.release(), &identity, false), 0);
    ASSERT_EQ(door->GetNumElements(), 2);
    const CBoundBox first = Box(door->GetElement(0)), second = Box(door->GetElement(1));
    EXPECT_NEAR(first.XMin, 20.0, 1e-6);
    EXPECT_NEAR(first.XMax, 450.0, 1e-6);
    EXPECT_NEAR(second.XMin, 450.0, 1e-6);
    EXPECT_NEAR(second.XMax, 880.0, 1e-6);
}

// ---- The lining -------------------------------------------------------------------------------------------

TEST(DoorLining, SectionIsTwentyWiderThanTheWall)
{
    struct Case {
        double t, across;
    };
    const Case cases[] = {{80.0, 100.0}, {400.0, 420.0}, {250.0, 270.0}};
    for (const Case& c : cases) {
        std::unique_ptr<CLine> s(CDoor::MakeKorobSection(c.t));
        ASSERT_EQ(s->np(), 11);
        EXPECT_TRUE(s->IsClosed());
        CBoundBox box;
        s->GetBoundBox(box);
        EXPECT_NEAR(box.YMax - box.YMin, c.across, 1e-9) << c.t;
    }
    std::unique_ptr<CLine> g(CDoor::MakeKorobGuide(2010, 860));
    ASSERT_EQ(g->np(), 4);
    EXPECT_NEAR(g->GetLength(), 2010 * 2 + 860, 1e-9);
}

// ---- A door in a wall ------------------------------------------------------------------------------------

class DoorInWall : public DoorTest {
protected:
    // A straight wall 5000 long, 2700 high, and a door at the distance.
    CDoor* Insert(CSmartWall* w, double dist, double width, double height, int type, bool frame,
                  CParamDataDoor** step = nullptr)
    {
        CSolid* s = w->GetSolid();
        auto* rec = new CParamDataDoor;
        rec->m_AxisSegment.SetFigure(static_cast<const CFigure*>(w));
        rec->m_AxisSegment.SubIndex = w->m_Gener->GetLink(0, 0)->m_id;
        rec->m_Wall = CSelectPrim(static_cast<const CFigure*>(w));
        rec->m_IdWidth = doc.AddParamAutoName(FormatString("%g", width), s)->m_Id;
        rec->m_IdHeight = doc.AddParamAutoName(FormatString("%g", height), s)->m_Id;
        rec->m_IdDist = doc.AddParamAutoName(FormatString("%g", dist), s)->m_Id;
        rec->m_DoorType = static_cast<DWORD>(type);
        rec->m_WithFrame = frame ? 1 : 0;
        if (InsertDoorInWall(s, rec, 0) != 0) return nullptr;
        if (step) *step = rec;
        return dynamic_cast<CDoor*>(doc.GetFigureOfPrim(&rec->m_DoorFigure));
    }
    // Figures of the whole document; parameters of the document and of the
    // storey the figure lies in.
    void Counts(CFigure* inFloor, int& figures, int& params)
    {
        figures = doc.GetNumFigure(0);
        params = doc.GetNumParam(nullptr) + doc.GetNumParam(inFloor);
    }
};

TEST_F(DoorInWall, TheOpeningGoesThroughTheWallAndSplitsItsPlan)
{
    struct Case {
        const char* name;
        double t;
        int type;
        bool frame;
        bool lining;
    };
    const Case cases[] = {
        {"wooden with lining in a 400 wall", 400, 0, true, true},
        {"glass without lining", 300, 1, false, false},
        {"a wall under 80 gets no lining", 79.9, 3, true, false},
        {"a wall of 80 gets one", 80, 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor = doc.AddFloor(c.name);
        CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, c.t);
        Regenerate();
        const double full = Volume(*w->GetSolid());
        CDoor* door = Insert(w, 1000, 900, 2000, c.type, c.frame);
        ASSERT_NE(door, nullptr);
        // The opening: 900 wide, 2000 high from the level 95, through the wall.
        EXPECT_NEAR(Volume(*w->GetSolid()), full - 900.0 * 2000.0 * c.t, full * 1e-4);
        EXPECT_EQ(w->GetSolid()->IsPointInside(CPoint3d(1450, 0, 1000)), 0);
        EXPECT_EQ(w->GetSolid()->IsPointInside(CPoint3d(1450, 0, 50)), 1);
        // The wall lists the door and its plan falls in two.
        ASSERT_EQ(w->m_Doors.size(), 1u);
        EXPECT_EQ(w->m_Doors[0], door);
        EXPECT_EQ(w->m_PlanOutlines.size(), 2u);
        double planArea = 0.0;
        for (CLine* o : w->m_PlanOutlines) planArea += std::fabs(o->GetArea());
        EXPECT_NEAR(planArea, (5000.0 - 900.0) * c.t, 1e-3);
        bool hasLining = false;
        for (int i = 0; i < door->GetNumElements(); ++i)
            if (dynamic_cast<CProfileConstruction*>(door->GetElement(i))) hasLining = true;
        EXPECT_EQ(hasLining, c.lining);
        // The door stands in the opening: its leaf between 1000 and 1900.
        const CBoundBox box = Box(door->GetElement(0));
        EXPECT_GE(box.XMin, 1000.0 - 1e-6);
        EXPECT_LE(box.XMax, 1900.0 + 1e-6);
    }
}

TEST_F(DoorInWall, OutlineDepthAndSideFollowTheWall)
{
    struct Case {
        int side;
        double centre;  // of the outline across the wall (y), the axis along x
    };
    // The outline is 1.1 t deep and centred on the wall: side 0 (the axis on
    // the right face) puts the wall to the left of an axis along +x.
    const Case cases[] = {{0, 200.0}, {1, -200.0}, {2, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        floor = doc.AddFloor(FormatString("side %d", c.side));
        CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 400, 2700, c.side);
        Regenerate();
        CDoor* door = Insert(w, 500, 900, 2000, 1, false);
        ASSERT_NE(door, nullptr);
        CLine* outline = door->GetOpeningOutline();
        ASSERT_NE(outline, nullptr);
        CBoundBox box;
        outline->GetBoundBox(box);
        EXPECT_NEAR(box.YMax - box.YMin, 440.0, 1e-6);
        EXPECT_NEAR(box.XMax - box.XMin, 900.0, 1e-6);
        EXPECT_NEAR(box.XMin, 500.0, 1e-6);
        // The wall's own faces say where its middle is.
        const double mid = (Start(w->GetOffsetRight()).y + Start(w->GetOffsetLeft()).y) / 2.0;
        EXPECT_NEAR(mid, c.centre, 1e-6);
        EXPECT_NEAR((box.YMax + box.YMin) / 2.0, c.centre, 1e-6);
    }
}

TEST_F(DoorInWall, TheGripSlidesTheDoorByItsDistance)
{
    struct Case {
        double sign;
        const char* expression;
        double value;
    };
    const Case cases[] = {{-1.0, "400.00", 400.0}, {1.0, "600.00", 600.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        floor = doc.AddFloor(c.expression);
        CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 300);
        Regenerate();
        CParamDataDoor* rec = nullptr;
        CDoor* door = Insert(w, 500, 900, 2000, 1, true, &rec);
        ASSERT_NE(door, nullptr);
        EXPECT_TRUE(OnDoorGripMoved(CSelectPrim(static_cast<const CFigure*>(door)), door->m_AxisDir * c.sign, 100.0));
        CParametr* dist = doc.GetParamById(floor->m_PartID, rec->m_IdDist);
        ASSERT_NE(dist, nullptr);
        EXPECT_STREQ(dist->GetExpression().GetString(), c.expression);
        EXPECT_DOUBLE_EQ(dist->m_Value, c.value);
        EXPECT_NEAR(door->m_BasePoint.x, c.value, 1e-6);
        // The wall cuts the opening at the new place.
        Regenerate();
        EXPECT_EQ(w->GetSolid()->IsPointInside(CPoint3d(c.value + 450, 0, 1000)), 0);
        EXPECT_EQ(w->GetSolid()->IsPointInside(CPoint3d(c.value + 950, 0, 1000)), 1);
    }
}

struct MadeGrip {
    CPoint3d point;
    LinkGripFn onMove;
    CSelectPrim prim;
};
std::vector<MadeGrip> g_madeGrips;

// Editing the wall offers the door's grip at its base point; dragging it
// and letting go cuts the opening at the new distance; ending the edit hides
// the distance dimension again.
TEST_F(DoorInWall, TheWallOffersTheDoorGripWhileItIsEdited)
{
    CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 300);
    Regenerate();
    CParamDataDoor* rec = nullptr;
    CDoor* door = Insert(w, 1000, 900, 2000, 0, true, &rec);
    ASSERT_NE(door, nullptr);
    g_madeGrips.clear();
    SetLinkGripMaker([](const CPoint3d& p, LinkGripFn fn, const CSelectPrim& prim, void*) {
        g_madeGrips.push_back({p, fn, prim});
    });
    w->ShowAxisAndGrips();
    SetLinkGripMaker(nullptr);
    const MadeGrip* grip = nullptr;
    for (const MadeGrip& g : g_madeGrips)
        if (g.prim.ID == door->m_ID) grip = &g;
    ASSERT_NE(grip, nullptr);
    EXPECT_NEAR(grip->point.x, 1000.0, 1e-6);
    EXPECT_EQ(door->m_ShowDimensions, 1);
    CSelectPrim prim = grip->prim;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(grip->onMove(prim, CPoint3d(1, 0, 0), 100.0), 1);
    const LinkGripEndFn onEnd = GetLinkGripEnd(grip->onMove);
    ASSERT_NE(onEnd, nullptr);
    onEnd(prim);
    EXPECT_DOUBLE_EQ(doc.GetParamById(floor->m_PartID, rec->m_IdDist)->m_Value, 1500.0);
    EXPECT_EQ(w->GetSolid()->IsPointInside(CPoint3d(1100, 0, 1000)), 1);
    EXPECT_EQ(w->GetSolid()->IsPointInside(CPoint3d(2300, 0, 1000)), 0);
    w->HideAxisAndMarks();
    EXPECT_EQ(door->m_ShowDimensions, 0);
}

TEST_F(DoorInWall, RebuildsAddNothingToTheDocument)
{
    CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 300);
    Regenerate();
    ASSERT_NE(Insert(w, 1000, 900, 2000, 0, true), nullptr);
    ASSERT_NE(Insert(w, 3000, 900, 2000, 3, true), nullptr);
    int figures = 0, params = 0;
    Counts(w->GetSolid(), figures, params);
    const int steps = w->GetSolid()->GetNumFunctions();
    const int materials = doc.GetNumMaterial(1);
    const double volume = Volume(*w->GetSolid());
    for (int i = 0; i < 10; ++i) {
        w->m_NeedsRebuild = 1;
        Regenerate();
    }
    int figuresAfter = 0, paramsAfter = 0;
    Counts(w->GetSolid(), figuresAfter, paramsAfter);
    EXPECT_EQ(figuresAfter, figures);
    EXPECT_EQ(paramsAfter, params);
    EXPECT_EQ(w->GetSolid()->GetNumFunctions(), steps);
    EXPECT_EQ(doc.GetNumMaterial(1), materials);
    EXPECT_NEAR(Volume(*w->GetSolid()), volume, volume * 1e-6);
    EXPECT_EQ(w->m_Doors.size(), 2u);
}

TEST_F(DoorInWall, AHoleIsListedWithItsStandInDoor)
{
    struct Case {
        const char* name;
        int shape;
        double removed;
    };
    const double w = 900, h = 2000, t = 300;
    const Case cases[] = {
        {"rectangle", kOpeningRectangle, w * h * t},
        {"round head", kOpeningRoundArch, (w * (h - w / 2) + std::numbers::pi * w * w / 8) * t},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor = doc.AddFloor(c.name);
        CSmartWall* wall = Draw({P(0, 0), P(5000, 0)}, t);
        Regenerate();
        CSolid* s = wall->GetSolid();
        const double full = Volume(*s);
        CParamDataWall* wallData = WallRecordOfSolid(s);
        ASSERT_NE(wallData, nullptr);
        CSelectPrim segment;
        segment.SetFigure(static_cast<const CFigure*>(wall));
        segment.SubIndex = wall->m_Gener->GetLink(0, 0)->m_id;
        ASSERT_EQ(CutDoorOpening(s, wall, &segment, doc.AddParamAutoName("1000", s), 100.0, nullptr, wallData,
                                 doc.AddParamAutoName("900", s), doc.AddParamAutoName("2000", s), c.shape, 0),
                  0);
        EXPECT_NEAR(Volume(*s), full - c.removed, full * 1e-4);
        ASSERT_EQ(wall->m_Doors.size(), 1u);
        auto* door = dynamic_cast<CDoor*>(wall->m_Doors[0]);
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->GetNumElements(), 0);
        ASSERT_NE(door->GetRecord(), nullptr);
        EXPECT_EQ(door->GetRecord()->m_OpeningOnly, 1u);
        EXPECT_EQ(wall->m_PlanOutlines.size(), 2u);
        // A regeneration cuts it again and keeps the one stand-in door.
        const int figures = doc.GetNumFigure(0);
        wall->m_NeedsRebuild = 1;
        Regenerate();
        EXPECT_NEAR(Volume(*wall->GetSolid()), full - c.removed, full * 1e-4);
        EXPECT_EQ(doc.GetNumFigure(0), figures);
    }
}

}  // namespace

// ---- The PVC door ---------------------------------------------------------------------------------------

namespace {
CGroupDynamic* DoorGroup(CDoor* door)
{
    return door->GetNumElements() > 0 ? dynamic_cast<CGroupDynamic*>(door->GetElement(0)) : nullptr;
}
}  // namespace

TEST_F(DoorTest, PvcDoorHandlesAndHingeFollowTheHandleSide)
{
    // The handle's legs stand q = 85 in from the handle's edge of the leaf
    // (its bend reaching 150 further in), at the knob height 1000 with the
    // legs 300 apart; the tube is 15 thick. The hinge is the sash frame's
    // face on the other side.
    struct Case {
        const char* name;
        DWORD handleSide;
        DWORD twin;
        double legX;     // x of the legs
        double bendX;    // x of the far side of the bend
        int hingeFace;
        double hingeX;
        double angle;
    };
    const double W = 900.0;
    const Case cases[] = {
        {"handle on the left", 1, 0, 85.0, 85.0 + 150.0, 0x10005, W - 40.0, std::numbers::pi / 3.0},
        {"handle on the right", 0, 0, W - 85.0, W - 85.0 - 150.0, 0x10004, 40.0, -std::numbers::pi / 3.0},
        // Each leaf W / 2 wide, its handles 40 in from the middle whatever
        // the side says, the sash W / 2 - 40 wide hinged on the outer side.
        {"double door, left asked", 1, 1, W / 2 - 40.0, W / 2 - 40.0 - 150.0, 0x10004, 40.0,
         -std::numbers::pi / 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rec = Record(W, 2000, 7, true, false);
        rec->m_HandleSide = c.handleSide;
        rec->m_DoubleDoor = c.twin;
        CDoor* door = NewDoor();
        ASSERT_EQ(door->Create(rec.release(), nullptr, false), 0);
        // A double door adds the mirrored copy of the group.
        ASSERT_EQ(door->GetNumElements(), c.twin ? 2 : 1);
        CGroupDynamic* group = DoorGroup(door);
        ASSERT_NE(group, nullptr);
        // Sash, impost, two packages, two handles; no wooden leaf.
        ASSERT_EQ(group->GetNumElements(), 6);
        EXPECT_EQ(group->GetElement(0)->m_Name, "Door Sash");
        for (int i = 0; i < group->GetNumElements(); ++i) EXPECT_NE(group->GetElement(i)->m_Name, "Door Frame");
        for (int i : {4, 5}) {
            SCOPED_TRACE(i);
            auto* handle = dynamic_cast<CSolid*>(group->GetElement(i));
            ASSERT_NE(handle, nullptr);
            EXPECT_EQ(handle->m_Name, "Handle");
            const CBoundBox h = Box(handle);
            EXPECT_NEAR(std::min(h.XMin, h.XMax), std::min(c.legX, c.bendX) - 15.0, 1.0);
            EXPECT_NEAR(std::max(h.XMin, h.XMax), std::max(c.legX, c.bendX) + 15.0, 1.0);
            EXPECT_NEAR(h.YMin, 1000.0 - 150.0 - 15.0, 1.0);
            EXPECT_NEAR(h.YMax, 1000.0 + 150.0 + 15.0, 1.0);
        }
        // One handle on each face: the front one reaching to z = 80 + 15,
        // its mirror image to -95.
        EXPECT_NEAR(Box(group->GetElement(4)).ZMax, 95.0, 1.0);
        EXPECT_NEAR(Box(group->GetElement(5)).ZMin, -95.0, 1.0);
        EXPECT_EQ(door->m_SwingAxis.ID, group->GetElement(0)->m_ID);
        EXPECT_EQ(door->m_SwingAxis.Kind, 2);
        EXPECT_EQ(door->m_SwingAxis.SubKind, c.hingeFace);
        // The hinge is the sash's outer vertical edge on the other side: the
        // sash W - 80 wide stands 40 in.
        CPoint3d a, b;
        ASSERT_EQ(doc.GetLine(&door->m_SwingAxis, a, b), 0);
        EXPECT_NEAR(a.x, c.hingeX, 1e-6);
        EXPECT_NEAR(b.x, c.hingeX, 1e-6);
        EXPECT_NEAR(std::min(a.y, b.y), 0.0, 1e-6);
        EXPECT_NEAR(std::max(a.y, b.y), 2000.0 - 40.0, 1e-6);
        EXPECT_NEAR(group->m_Value, c.angle, 1e-12);
        EXPECT_EQ(group->GetDrivenFigure(), group->GetElement(4));
    }
}

TEST_F(DoorTest, PvcDoorGlassPackagesHoldTheirSixMembersInOrder)
{
    CDoor* door = NewDoor();
    ASSERT_EQ(door->Create(Record(900, 2000, 7, true, false).release(), nullptr, false), 0);
    CGroupDynamic* group = DoorGroup(door);
    ASSERT_NE(group, nullptr);
    // Package heights 0.4 H + 59 and 0.6 H + 20 on the sash width W - 80;
    // the panes 170 smaller, their corner 85 in and 40 along X with the
    // sash; the upper package raised by 0.4 H - 60.
    struct Case {
        const char* name;
        int index;
        double height;
        double raised;
    };
    const Case cases[] = {{"lower", 2, 0.4 * 2000 + 59, 0.0}, {"upper", 3, 0.6 * 2000 + 20, 0.4 * 2000 - 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* package = dynamic_cast<CGroup*>(group->GetElement(c.index));
        ASSERT_NE(package, nullptr);
        EXPECT_EQ(package->m_Name, "Casement");
        ASSERT_EQ(package->GetNumElements(), 6);
        const char* names[] = {"Bead", nullptr, nullptr, nullptr, "Glass", nullptr};
        const char* materials[] = {"Window", "Steel", "Rubber", "Rubber", "", ""};
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            auto* member = dynamic_cast<CSolid*>(package->GetElement(i));
            ASSERT_NE(member, nullptr);
            if (names[i]) {
                EXPECT_EQ(member->m_Name, names[i]);
            }
            const CMaterial* preset = doc.FindMaterial(materials[i], 1);
            ASSERT_NE(preset, nullptr);
            const CFace& face = member->m_Surface.empty() ? member->m_CellFace : member->m_Surface[0]->m_Face;
            EXPECT_EQ(face.m_MaterialID, preset->m_ID);
        }
        const CBoundBox pane = Box(package->GetElement(4)), copy = Box(package->GetElement(5));
        EXPECT_NEAR(pane.XMin, 40.0 + 85.0, 1e-6);
        EXPECT_NEAR(pane.XMax - pane.XMin, 900.0 - 80.0 - 170.0, 1e-6);
        EXPECT_NEAR(pane.YMin, c.raised + 85.0, 1e-6);
        EXPECT_NEAR(pane.YMax - pane.YMin, c.height - 170.0, 1e-6);
        EXPECT_NEAR(pane.ZMax - pane.ZMin, 4.0, 1e-6);
        EXPECT_NEAR(copy.ZMin, pane.ZMin - 20.0, 1e-6);
        EXPECT_NEAR(copy.XMin, pane.XMin, 1e-6);
    }
}

TEST_F(DoorTest, ASecondPvcDoorReusesTheProfileSketches)
{
    auto count = [&](const char* name) {
        int found = 0;
        for (int i = 0; i < doc.GetNumFigure(0); ++i)
            if (doc.Get_Figure_by_index(i)->m_Name == name) ++found;
        return found;
    };
    for (DWORD side : {0u, 1u}) {
        auto rec = Record(900, 2000, 7, true, false);
        rec->m_HandleSide = side;
        ASSERT_EQ(NewDoor()->Create(rec.release(), nullptr, false), 0);
    }
    const char* sketches[] = {"Gener Door Sash",          "Door Impost Profile",  "Door Salamander Profile3",
                              "Door Salamander Profile4", "Door Ruber Profile 1", "Door Ruber Profile 2"};
    for (const char* name : sketches) {
        SCOPED_TRACE(name);
        EXPECT_EQ(count(name), 1);
    }
    // A sketch the user renamed is no longer found: the next door makes a
    // new one under the fixed name and leaves the renamed one alone.
    CFigure* sash = doc.FindFigureByName("Gener Door Sash", 1u << 6);
    ASSERT_NE(sash, nullptr);
    sash->m_Name = "My sash";
    ASSERT_EQ(NewDoor()->Create(Record(900, 2000, 7, true, false).release(), nullptr, false), 0);
    EXPECT_EQ(count("Gener Door Sash"), 1);
    EXPECT_EQ(count("My sash"), 1);
    EXPECT_EQ(count("Door Impost Profile"), 1);
}

namespace {
// Steps of the figure and of every member below it.
int StepsBelow(CFigure* f)
{
    if (!f) return 0;
    int n = f->GetNumFunctions();
    if (auto* g = dynamic_cast<CGroup*>(f))
        for (int i = 0; i < g->GetNumElements(); ++i) n += StepsBelow(g->GetElement(i));
    return n;
}
}  // namespace

TEST_F(DoorInWall, RebuildsOfAPvcDoorBesideAWindowAddNothing)
{
    CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 400);
    Regenerate();
    CSolid* s = w->GetSolid();
    CDoor* door = Insert(w, 800, 900, 2000, 7, true);
    ASSERT_NE(door, nullptr);
    CParamDataWindow winRec(w, w->GetThickness(), doc.AddParam("WW", "950", s, 0)->m_Id,
                            doc.AddParam("HW", "1200", s, 0)->m_Id, 1);
    winRec.m_IdDist = doc.AddParamAutoName("3000", s)->m_Id;
    winRec.m_AxisSegment.SetFigure(static_cast<const CFigure*>(w));
    winRec.m_AxisSegment.SubIndex = w->m_Gener->GetLink(0, 0)->m_id;
    ASSERT_EQ(InsertWindowInWall(s, &winRec, 0), 0);
    auto* winStep = static_cast<CParamFunction*>(s->GetFunction(s->GetNumFunctions() - 1));
    auto* stored = dynamic_cast<CParamDataWindow*>(winStep->GetParamData());
    ASSERT_NE(stored, nullptr);
    CSelectPrim winRef = stored->m_WindowFigure;
    auto* win = dynamic_cast<CWindow1*>(doc.GetFigureOfPrim(&winRef));
    ASSERT_NE(win, nullptr);
    // The PVC frame stands in the door beside the swinging group.
    ASSERT_EQ(door->GetNumElements(), 2);
    EXPECT_NE(dynamic_cast<CSolid*>(door->GetElement(1)), nullptr);
    {
        // The wall runs along +X: the frame fills the opening 900 wide from
        // the distance 800, 2000 high from the level 95; the sash stands 40
        // in at each side and 40 below the frame's head (the swinging group
        // holds it with the handles, which stay within it across the door).
        const CBoundBox frame = Box(door->GetElement(1)), sash = Box(door->GetElement(0));
        EXPECT_NEAR(frame.XMin, 800.0, 1e-6);
        EXPECT_NEAR(frame.XMax, 1700.0, 1e-6);
        EXPECT_NEAR(frame.ZMin, 95.0, 1e-6);
        EXPECT_NEAR(frame.ZMax, 2095.0, 1e-6);
        EXPECT_NEAR(sash.XMin, 840.0, 1e-6);
        EXPECT_NEAR(sash.XMax, 1660.0, 1e-6);
        EXPECT_NEAR(sash.ZMin, 95.0, 1e-6);
        EXPECT_NEAR(sash.ZMax, 95.0 + 1960.0, 1e-6);
    }

    auto figures = [&] { return floor->GetNumFigure(1) + doc.GetNumFigure(1); };
    auto params = [&] { return doc.GetNumParam(nullptr) + doc.GetNumParam(s); };
    auto steps = [&] { return StepsBelow(s) + StepsBelow(door) + StepsBelow(win); };
    const int figureCount = figures(), paramCount = params(), stepCount = steps();
    for (int i = 0; i < 10; ++i) {
        w->m_NeedsRebuild = 1;
        Regenerate();
    }
    EXPECT_EQ(figures(), figureCount);
    EXPECT_EQ(params(), paramCount);
    EXPECT_EQ(steps(), stepCount);
    EXPECT_EQ(doc.GetFigureOfPrim(&winRef), win);
    ASSERT_EQ(door->GetNumElements(), 2);
    auto* group = dynamic_cast<CGroupDynamic*>(door->GetElement(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetNumElements(), 6);
    // Rebuilt in the same place.
    const CBoundBox frame = Box(door->GetElement(1));
    EXPECT_NEAR(frame.XMin, 800.0, 1e-6);
    EXPECT_NEAR(frame.ZMax, 2095.0, 1e-6);
}

// The parameters a build generates (the PVC door's sash, impost and pane
// sizes, the window's impost, pane and casement sizes) are found again
// after saving and opening: rebuilding the opened walls updates them
// instead of adding a new set each.
TEST_F(DoorInWall, RebuildsAfterOpeningTheFileAddNoParameters)
{
    CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 400);
    Regenerate();
    CSolid* s = w->GetSolid();
    ASSERT_NE(Insert(w, 800, 900, 2000, 7, true), nullptr);
    CParamDataWindow winRec(w, w->GetThickness(), doc.AddParam("WW", "950", s, 0)->m_Id,
                            doc.AddParam("HW", "1200", s, 0)->m_Id, 1);
    winRec.m_IdDist = doc.AddParamAutoName("3000", s)->m_Id;
    winRec.m_AxisSegment.SetFigure(static_cast<const CFigure*>(w));
    winRec.m_AxisSegment.SubIndex = w->m_Gener->GetLink(0, 0)->m_id;
    ASSERT_EQ(InsertWindowInWall(s, &winRec, 0), 0);
    const std::string path = PathOf("openings.vxo");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));

    CVexoDoc back;
    MakeActive(&back);
    ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
    CArray<CFloor*> all;
    back.GetFloors(all);
    std::vector<CFloor*> floors;
    for (INT_PTR i = 0; i < all.GetSize(); ++i)
        if (!CSmartWall::WallsOf(all[i]).empty()) floors.push_back(all[i]);
    ASSERT_EQ(floors.size(), 1u);
    const auto walls = CSmartWall::WallsOf(floors[0]);
    ASSERT_EQ(walls.size(), 1u);
    CSolid* solid = walls[0]->GetSolid();
    ASSERT_NE(solid, nullptr);
    auto params = [&] { return back.GetNumParam(nullptr) + back.GetNumParam(solid); };
    auto figures = [&] { return floors[0]->GetNumFigure(1) + back.GetNumFigure(1); };
    const int paramCount = params(), figureCount = figures();
    const double volume = Volume(*solid);
    for (int i = 0; i < 3; ++i) {
        walls[0]->m_NeedsRebuild = 1;
        CSmartWall::RegenerateWalls(floors[0]);
        ASSERT_EQ(CSmartWall::RebuildMarkedWalls(floors[0]), 0);
        solid = walls[0]->GetSolid();
        EXPECT_EQ(params(), paramCount) << "rebuild " << i;
        EXPECT_EQ(figures(), figureCount) << "rebuild " << i;
    }
    EXPECT_NEAR(Volume(*solid), volume, volume * 1e-6);
    // The opened doors and windows still know their generated parameters.
    walls[0]->CollectDoors();
    walls[0]->CollectWindows();
    ASSERT_EQ(walls[0]->m_Doors.size(), 1u);
    ASSERT_EQ(walls[0]->m_Windows.size(), 1u);
    EXPECT_FALSE(static_cast<CDoor*>(walls[0]->m_Doors[0])->m_DerivedParams.empty());
    EXPECT_FALSE(static_cast<CWindow1*>(walls[0]->m_Windows[0])->m_DerivedParams.empty());
    MakeActive(&doc);
}

// The PVC door's depth in the wall, from its two profiles: the frame's
// section runs 60 deep from its face (profile y 0 to -60), the sash's from
// 17.6 in front of that face to 42.4 behind it (profile y 17.6 to -42.4),
// the two mapped alike. So the sash's body stands in the frame's rebate,
// 17.6 short of the frame's back, and its lip lies 17.6 proud of the
// frame's face. The frame's face is the middle of the wall whatever side
// the axis runs on; a turned door ("Развернуть") has it all mirrored.
TEST_F(DoorInWall, ThePvcSashStandsInItsFramesDepth)
{
    struct Case {
        const char* name;
        int side;     // axis side of the wall
        int flip;
        double y;     // of the axis
        double middle;  // of the wall, across it
    };
    const Case cases[] = {
        {"axis in the middle", 2, 0, 0.0, 0.0},
        {"axis in the middle, turned", 2, 1, 1000.0, 1000.0},
        {"axis on the right face", 0, 0, 2000.0, 2200.0},
        {"axis on the left face, turned", 1, 1, 4000.0, 3800.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSmartWall* w = Draw({P(0, c.y), P(5000, c.y)}, 400, 2700, c.side);
        Regenerate();
        CSolid* s = w->GetSolid();
        auto* rec = new CParamDataDoor;
        rec->m_AxisSegment.SetFigure(static_cast<const CFigure*>(w));
        rec->m_AxisSegment.SubIndex = w->m_Gener->GetLink(0, 0)->m_id;
        rec->m_Wall = CSelectPrim(static_cast<const CFigure*>(w));
        rec->m_IdWidth = doc.AddParamAutoName("900", s)->m_Id;
        rec->m_IdHeight = doc.AddParamAutoName("2000", s)->m_Id;
        rec->m_IdDist = doc.AddParamAutoName("800", s)->m_Id;
        rec->m_DoorType = CDoor::kEuro;
        rec->m_WithFrame = 1;
        rec->m_Flip = static_cast<DWORD>(c.flip);
        ASSERT_EQ(InsertDoorInWall(s, rec, 0), 0);
        auto* door = dynamic_cast<CDoor*>(doc.GetFigureOfPrim(&rec->m_DoorFigure));
        ASSERT_NE(door, nullptr);
        ASSERT_EQ(door->GetNumElements(), 2);
        const CBoundBox wall = Box(s);
        EXPECT_NEAR((wall.YMin + wall.YMax) / 2, c.middle, 1e-6);
        auto* group = dynamic_cast<CGroup*>(door->GetElement(0));
        ASSERT_NE(group, nullptr);
        ASSERT_GT(group->GetNumElements(), 0);
        const CBoundBox frame = Box(door->GetElement(1)), sash = Box(group->GetElement(0));
        const double k = c.flip ? -1.0 : 1.0;  // the way the frame runs from its face
        EXPECT_NEAR(std::min(frame.YMin, frame.YMax), std::min(c.middle, c.middle + 60 * k), 1e-6);
        EXPECT_NEAR(std::max(frame.YMin, frame.YMax), std::max(c.middle, c.middle + 60 * k), 1e-6);
        // The lip's outer corner is rounded (radius 2): its box comes from
        // the arc's chords, within hundredths.
        EXPECT_NEAR(sash.YMin, std::min(c.middle - 17.6 * k, c.middle + 42.4 * k), 0.01);
        EXPECT_NEAR(sash.YMax, std::max(c.middle - 17.6 * k, c.middle + 42.4 * k), 0.01);
        // Along the wall and up, 40 in from the jambs and the head.
        EXPECT_NEAR(frame.XMin, 800.0, 1e-6);
        EXPECT_NEAR(frame.XMax, 1700.0, 1e-6);
        EXPECT_NEAR(sash.XMin, 840.0, 1e-6);
        EXPECT_NEAR(sash.XMax, 1660.0, 1e-6);
        EXPECT_NEAR(sash.ZMax, 95.0 + 1960.0, 1e-6);
    }
}

// A PVC door in a wall, saved and opened again, follows each of its driving
// parameters (width, height, distance) when it is changed in the opened
// file; the rebuilds add no parameter and no figure.
TEST_F(DoorInWall, AnOpenedPvcDoorFollowsEachDrivingParameter)
{
    CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 400);
    Regenerate();
    CParamDataDoor* step = nullptr;
    ASSERT_NE(Insert(w, 800, 900, 2000, CDoor::kEuro, true, &step), nullptr);
    const DWORD ids[3] = {step->m_IdWidth, step->m_IdHeight, step->m_IdDist};
    const std::string path = PathOf("pvc.vxo");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));

    enum Driver { kWidth, kHeight, kDist };
    struct Case {
        const char* name;
        Driver driver;
        const char* expression;
        double x0, x1, top;  // the frame: along the wall, and its head
    };
    const Case cases[] = {
        {"width", kWidth, "1000", 800, 1800, 2095},
        {"height", kHeight, "2100", 800, 1700, 2195},
        {"distance", kDist, "1500", 1500, 2400, 2095},
        {"nothing changed", kWidth, "900", 800, 1700, 2095},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVexoDoc back;
        MakeActive(&back);
        ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
        CArray<CFloor*> all;
        back.GetFloors(all);
        CSmartWall* wall = nullptr;
        CFloor* floor = nullptr;
        for (INT_PTR i = 0; i < all.GetSize(); ++i)
            if (const auto walls = CSmartWall::WallsOf(all[i]); walls.size() == 1) {
                wall = walls[0];
                floor = all[i];
            }
        ASSERT_NE(wall, nullptr);
        CSolid* s = wall->GetSolid();
        ASSERT_NE(s, nullptr);
        const int params = back.GetNumParam(nullptr) + back.GetNumParam(s);
        const int figures = floor->GetNumFigure(1) + back.GetNumFigure(1);
        CParametr* p = back.GetParamById(s->m_PartID, ids[c.driver]);
        ASSERT_NE(p, nullptr);
        p->SetExpression(c.expression, back.GetParamOwner(p));
        wall->m_NeedsRebuild = 1;
        CSmartWall::RegenerateWalls(floor);
        ASSERT_EQ(CSmartWall::RebuildMarkedWalls(floor), 0);
        wall->CollectDoors();
        ASSERT_EQ(wall->m_Doors.size(), 1u);
        auto* door = dynamic_cast<CDoor*>(wall->m_Doors[0]);
        ASSERT_NE(door, nullptr);
        ASSERT_EQ(door->GetNumElements(), 2);
        const CBoundBox frame = Box(door->GetElement(1));
        EXPECT_NEAR(frame.XMin, c.x0, 1e-6);
        EXPECT_NEAR(frame.XMax, c.x1, 1e-6);
        EXPECT_NEAR(frame.ZMin, 95.0, 1e-6);
        EXPECT_NEAR(frame.ZMax, c.top, 1e-6);
        // The sash 40 in from each jamb and the head.
        const CBoundBox sash = Box(door->GetElement(0));
        EXPECT_NEAR(sash.XMin, c.x0 + 40, 1e-6);
        EXPECT_NEAR(sash.XMax, c.x1 - 40, 1e-6);
        EXPECT_NEAR(sash.ZMax, c.top - 40, 1e-6);
        EXPECT_EQ(back.GetNumParam(nullptr) + back.GetNumParam(wall->GetSolid()), params);
        EXPECT_EQ(floor->GetNumFigure(1) + back.GetNumFigure(1), figures);
        MakeActive(&doc);
    }
}
