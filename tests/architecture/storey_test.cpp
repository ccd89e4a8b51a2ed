// A storey's slabs and ceiling from the plan pieces of its walls: the plan
// of four walls around a room, of one free wall, of none; levels, a ceiling
// the user deleted, a changed plan, and an extrusion that fails.
#include "../document/doc_fixture.h"
#include "house_state.h"
#include "wall_fixture.h"
#include "architecture/paramdata.h"
#include "architecture/roof_gable.h"
#include "architecture/smartline.h"
#include "architecture/house_queries.h"
#include "architecture/storey.h"
#include "architecture/storey_walls.h"
#include "document/floor.h"
#include "document/layer.h"
#include "document/paramfunc.h"
#include "document/undo.h"
#include "materials/material.h"
#include "sketch/dimens.h"
#include "solids/solid.h"
#include "surfaces/surface.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

class StoreySlabs : public doctest::DocTest {};

std::unique_ptr<CSmartLine> Piece(double x0, double y0, double x1, double y1)
{
    const CPoint3d pts[2] = {{x0, y0, 0}, {x1, y1, 0}};
    return std::make_unique<CSmartLine>(pts, 2);
}

// Four walls of thickness t centred on the w x h rectangle from (x, y),
// mitred at the corners, drawn anticlockwise: each hands in its outer
// (right) face and then its inner (left) face.
OutlinePieces Room(double w, double h, double t, double x = 0, double y = 0)
{
    const double a = t / 2;
    OutlinePieces p;
    p.push_back(Piece(x - a, y - a, x + w + a, y - a));
    p.push_back(Piece(x + a, y + a, x + w - a, y + a));
    p.push_back(Piece(x + w + a, y - a, x + w + a, y + h + a));
    p.push_back(Piece(x + w - a, y + a, x + w - a, y + h - a));
    p.push_back(Piece(x + w + a, y + h + a, x - a, y + h + a));
    p.push_back(Piece(x + w - a, y + h - a, x + a, y + h - a));
    p.push_back(Piece(x - a, y + h + a, x - a, y - a));
    p.push_back(Piece(x + a, y + h - a, x + a, y + a));
    return p;
}

// The pieces of both plans.
OutlinePieces Both(OutlinePieces a, OutlinePieces b)
{
    for (auto& l : b) a.push_back(std::move(l));
    return a;
}

// A square from (x, 0), in four pieces.
OutlinePieces Square(double x, double side)
{
    OutlinePieces p;
    p.push_back(Piece(x, 0, x + side, 0));
    p.push_back(Piece(x + side, 0, x + side, side));
    p.push_back(Piece(x + side, side, x, side));
    p.push_back(Piece(x, side, x, 0));
    return p;
}

// One free wall along the x axis from (x, y): both faces and a cap across
// each end.
OutlinePieces FreeWall(double length, double t, double x = 0, double y = 0)
{
    const double a = t / 2;
    OutlinePieces p;
    p.push_back(Piece(x, y - a, x + length, y - a));
    p.push_back(Piece(x, y + a, x + length, y + a));
    p.push_back(Piece(x + length, y + a, x + length, y - a));
    p.push_back(Piece(x, y + a, x, y - a));
    return p;
}

CFloor* FirstFloor(CVexoDoc& doc, int index = 0)
{
    CArray<CFloor*> floors;
    doc.GetFloors(floors);
    return index < floors.GetSize() ? floors[index] : nullptr;
}

struct Box {
    double dx, dy, z0, z1;
};

Box BoxOf(CSolid& s)
{
    CBoundBox b;
    s.GetBoundBox(b);
    return {b.XMax - b.XMin, b.YMax - b.YMin, b.ZMin, b.ZMax};
}

std::string LayerName(CFloor& floor, CFigure& f)
{
    CLayer* l = floor.Get_Layer_by_ID(f.m_Layer);
    return l ? std::string(l->m_Name.GetString()) : std::string();
}

}  // namespace

TEST_F(StoreySlabs, PlansGiveTheirSlabsAndCeiling)
{
    struct Case {
        const char* name;
        std::function<OutlinePieces()> plan;
        int storey;  // 0 ground floor (level 0), 1 the one above (2700)
        bool ceiling;
        double ceilingX, ceilingY;
        int slabs;
        double slabX, slabY;
    };
    const Case cases[] = {
        {"room", [] { return Room(6000, 4000, 300); }, 0, true, 6320, 4320, 1, 5700, 3700},
        {"room upstairs", [] { return Room(6000, 4000, 300); }, 1, true, 6320, 4320, 1, 5700, 3700},
        {"free wall", [] { return FreeWall(5000, 300); }, 0, true, 5020, 320, 0, 0, 0},
        {"no walls", [] { return OutlinePieces(); }, 0, false, 0, 0, 0, 0, 0},
        {"open plan", [] {
             OutlinePieces p;
             p.push_back(Piece(0, 0, 1000, 0));
             p.push_back(Piece(1000, 0, 1000, 1000));
             return p;
         }, 0, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CVexoDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        CFloor* floor = FirstFloor(doc, c.storey);
        ASSERT_NE(floor, nullptr);
        const double level = floor->m_Level, top = floor->m_Level + floor->m_Height;
        const int before = floor->GetNumFigure(1);
        EXPECT_EQ(UpdateSlabsFromPieces(*floor, &doc, c.plan()), 0) << c.name;

        CSolid* ceiling = GetCeiling(*floor, &doc);
        ASSERT_EQ(ceiling != nullptr, c.ceiling) << c.name;
        if (ceiling) {
            const Box b = BoxOf(*ceiling);
            EXPECT_NEAR(b.dx, c.ceilingX, 1e-6) << c.name;
            EXPECT_NEAR(b.dy, c.ceilingY, 1e-6) << c.name;
            // Standing proud of the walls' top plane by the rise.
            EXPECT_NEAR(b.z1, top + kCeilingRise, 1e-6) << c.name;
            EXPECT_NEAR(b.z0, top + kCeilingRise - 50, 1e-6) << c.name;
            EXPECT_NEAR(ceiling->GetVolume(0.1), c.ceilingX * c.ceilingY * 50, 1.0) << c.name;
            EXPECT_EQ(LayerName(*floor, *ceiling), "Ceiling") << c.name;
            EXPECT_EQ(std::string(ceiling->m_Name.GetString()), "Ceiling ID=" + std::to_string(ceiling->m_ID));
            CMaterial* material = doc.FindMaterial("Ceiling", 0);
            ASSERT_NE(material, nullptr) << c.name;
            ASSERT_GT(ceiling->GetSurfaceCount(), 0) << c.name;
            for (int i = 0; i < ceiling->GetSurfaceCount(); ++i)
                EXPECT_EQ(ceiling->GetSurface(i)->m_Face.m_MaterialID, material->m_ID) << c.name;
            auto* source = dynamic_cast<CSmartLine*>(ceiling->GetSourceSketch(&doc));
            ASSERT_NE(source, nullptr) << c.name;
            EXPECT_TRUE(source->IsHiddenFlag()) << c.name;
        }
        const std::vector<CSolid*> slabs = GetSlabs(*floor, &doc);
        ASSERT_EQ(static_cast<int>(slabs.size()), c.slabs) << c.name;
        for (CSolid* slab : slabs) {
            const Box b = BoxOf(*slab);
            EXPECT_NEAR(b.dx, c.slabX, 1e-6) << c.name;
            EXPECT_NEAR(b.dy, c.slabY, 1e-6) << c.name;
            EXPECT_NEAR(b.z0, level, 1e-6) << c.name;
            EXPECT_NEAR(b.z1, level + 100, 1e-6) << c.name;
            EXPECT_NEAR(slab->GetVolume(0.1), c.slabX * c.slabY * 100, 1.0) << c.name;
            EXPECT_EQ(LayerName(*floor, *slab), "Floor") << c.name;
            EXPECT_EQ(std::string(slab->m_Name.GetString()), "Floor-1  ID=" + std::to_string(slab->m_ID));
        }
        // Each slab and the ceiling come with their hidden source line.
        EXPECT_EQ(floor->GetNumFigure(1) - before, 2 * (c.slabs + (c.ceiling ? 1 : 0))) << c.name;
    }
}

TEST_F(StoreySlabs, LaterUpdatesReshapeOrRebuild)
{
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CFloor* floor = FirstFloor(doc);
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(UpdateSlabsFromPieces(*floor, &doc, Room(6000, 4000, 300)), 0);
    CSolid* ceiling = GetCeiling(*floor, &doc);
    ASSERT_NE(ceiling, nullptr);
    const DWORD ceilingId = ceiling->m_ID;
    const DWORD slabId = GetSlabs(*floor, &doc).at(0)->m_ID;
    const int figures = floor->GetNumFigure(1);

    // A longer room: the same solids take the new shape.
    ASSERT_EQ(UpdateSlabsFromPieces(*floor, &doc, Room(8000, 4000, 300)), 0);
    EXPECT_EQ(floor->GetNumFigure(1), figures);
    ceiling = GetCeiling(*floor, &doc);
    ASSERT_NE(ceiling, nullptr);
    EXPECT_EQ(ceiling->m_ID, ceilingId);
    EXPECT_NEAR(BoxOf(*ceiling).dx, 8320, 1e-6);
    EXPECT_NEAR(BoxOf(*ceiling).z1, 2700 + kCeilingRise, 1e-6);
    CSolid* slab = GetSlabs(*floor, &doc).at(0);
    EXPECT_EQ(slab->m_ID, slabId);
    EXPECT_NEAR(slab->GetVolume(0.1), 7700.0 * 3700 * 100, 1.0);

    // The user deletes the ceiling: the next update builds a new one.
    for (INT_PTR i = 0; i < floor->m_Figures.GetSize(); ++i)
        if (floor->m_Figures[i] == ceiling) {
            floor->RemoveFigureAt(static_cast<int>(i));
            break;
        }
    delete ceiling;
    EXPECT_EQ(GetCeiling(*floor, &doc), nullptr);
    ASSERT_EQ(UpdateSlabsFromPieces(*floor, &doc, Room(8000, 4000, 300)), 0);
    ceiling = GetCeiling(*floor, &doc);
    ASSERT_NE(ceiling, nullptr);
    EXPECT_NE(ceiling->m_ID, ceilingId);
    EXPECT_NEAR(ceiling->GetVolume(0.1), 8320.0 * 4320 * 50, 1.0);
}

TEST_F(StoreySlabs, AFailedExtrusionLeavesNothingBehind)
{
    // A thickness of 0 cannot be extruded: the update reports it and keeps
    // neither an empty solid nor its line nor a reference, so a later update
    // with a sound thickness builds as if nothing had happened.
    struct Case {
        const char* name;
        double floorThick, ceilingThick;
        bool ceiling;
        int slabs;
    };
    const Case cases[] = {
        {"ceiling fails", 100, 0, false, 1},
        {"slab fails", 0, 50, true, 0},
    };
    for (const Case& c : cases) {
        CVexoDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        CFloor* floor = FirstFloor(doc);
        ASSERT_NE(floor, nullptr);
        floor->m_FloorThick = c.floorThick;
        floor->m_CeilingThick = c.ceilingThick;
        const int before = floor->GetNumFigure(1);
        MessageCapture sink;
        EXPECT_EQ(UpdateSlabsFromPieces(*floor, &doc, Room(6000, 4000, 300)), 1) << c.name;
        EXPECT_FALSE(sink.messages.empty()) << c.name;
        EXPECT_EQ(GetCeiling(*floor, &doc) != nullptr, c.ceiling) << c.name;
        EXPECT_EQ(c.ceiling, floor->m_Ceiling.ID != 0) << c.name;
        EXPECT_EQ(static_cast<int>(floor->m_Slabs.GetSize()), c.slabs) << c.name;
        EXPECT_EQ(floor->GetNumFigure(1) - before, 2 * (c.slabs + (c.ceiling ? 1 : 0))) << c.name;

        floor->m_FloorThick = 100;
        floor->m_CeilingThick = 50;
        EXPECT_EQ(UpdateSlabsFromPieces(*floor, &doc, Room(6000, 4000, 300)), 0) << c.name;
        ASSERT_NE(GetCeiling(*floor, &doc), nullptr) << c.name;
        EXPECT_NEAR(GetCeiling(*floor, &doc)->GetVolume(0.1), 6320.0 * 4320 * 50, 1.0) << c.name;
        ASSERT_EQ(GetSlabs(*floor, &doc).size(), 1u) << c.name;
        EXPECT_NEAR(GetSlabs(*floor, &doc)[0]->GetVolume(0.1), 5700.0 * 3700 * 100, 1.0) << c.name;
    }
}

// A storey of an older file kept a slab under the outer outline of a second
// house standing apart (besides the slab of its room). It opens as it was
// saved; the next update of its slabs takes that slab away, and in a step
// recorded for undo, the undo of that step brings it back.
TEST_F(StoreySlabs, ASlabUnderASecondHousesOutlineStaysAtLoadAndGoesAtTheNextUpdate)
{
    auto plan = [] { return Both(Room(6000, 4000, 300), Room(4000, 4000, 300, 8000)); };
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CFloor* floor = FirstFloor(doc);
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(UpdateSlabsFromPieces(*floor, &doc, plan()), 0);
    // The ceiling over the room only (the larger house), a slab per room:
    // 5700 x 3700 and 3700 x 3700, 100 thick.
    ASSERT_NE(GetCeiling(*floor, &doc), nullptr);
    EXPECT_NEAR(GetCeiling(*floor, &doc)->GetVolume(0.1), 6320.0 * 4320 * 50, 1.0);
    ASSERT_EQ(GetSlabs(*floor, &doc).size(), 2u);
    EXPECT_NEAR(GetSlabs(*floor, &doc)[0]->GetVolume(0.1), 5700.0 * 3700 * 100, 1.0);
    EXPECT_NEAR(GetSlabs(*floor, &doc)[1]->GetVolume(0.1), 3700.0 * 3700 * 100, 1.0);
    // The older storey's slab under the second house's outer faces (4300 x
    // 4300), second in its list as the loops came: the room's, the second
    // house's outline, the second house's room.
    OutlinePieces outline;
    outline.push_back(Piece(7850, -150, 12150, -150));
    outline.push_back(Piece(12150, -150, 12150, 4150));
    outline.push_back(Piece(12150, 4150, 7850, 4150));
    outline.push_back(Piece(7850, 4150, 7850, -150));
    std::unique_ptr<CSmartLine> outerB = ChainLoop(outline);
    ASSERT_TRUE(outerB && outerB->IsClosed());
    ASSERT_EQ(UpdateFloor(*floor, &doc, nullptr, *outerB, 1), 0);
    ASSERT_EQ(floor->m_Slabs.GetSize(), 3);
    const CSelectPrim extra = floor->m_Slabs[2];
    floor->m_Slabs.RemoveAt(2);
    floor->m_Slabs.InsertAt(1, extra);
    ASSERT_EQ(GetSlabs(*floor, &doc).size(), 3u);
    const house_state::HouseState saved = house_state::StateOf(doc);

    CVexoDoc back;
    doctest::LoadBytes(back, doctest::StoreBytes(doc));
    CFloor* loaded = FirstFloor(back);
    ASSERT_NE(loaded, nullptr);
    const house_state::HouseState opened = house_state::StateOf(back);
    EXPECT_EQ(opened.figures, saved.figures);
    EXPECT_NEAR(opened.volume, saved.volume, 1.0);
    ASSERT_EQ(GetSlabs(*loaded, &back).size(), 3u);

    const int steps = back.GetUndo()->GetNumSteps();
    back.BeginUndoGroup();
    EXPECT_EQ(UpdateSlabsFromPieces(*loaded, &back, plan()), 0);
    back.EndUndoGroup();
    ASSERT_EQ(back.GetUndo()->GetNumSteps(), steps + 1);
    ASSERT_EQ(GetSlabs(*loaded, &back).size(), 2u);
    EXPECT_NEAR(house_state::StateOf(back).volume, opened.volume - 4300.0 * 4300 * 100, 10.0);
    // The rooms' slabs are left as they were.
    EXPECT_NEAR(GetSlabs(*loaded, &back)[0]->GetVolume(0.1), 5700.0 * 3700 * 100, 1.0);
    EXPECT_NEAR(GetSlabs(*loaded, &back)[1]->GetVolume(0.1), 3700.0 * 3700 * 100, 1.0);

    back.GetUndo()->Undo();
    const house_state::HouseState undone = house_state::StateOf(back);
    EXPECT_EQ(undone.figures, opened.figures);
    EXPECT_NEAR(undone.volume, opened.volume, 1.0);
    EXPECT_EQ(GetSlabs(*loaded, &back).size(), 3u);
}

// The outer outline is the largest loop (the first of equal ones); the
// rooms are the loops inside exactly one other: neither a second house's
// outer outline nor a wall standing free inside a room is one.
TEST(StoreyOutlines, TheLargestLoopIsOuterAndTheLoopsDirectlyInsideAreRooms)
{
    struct Case {
        const char* name;
        std::function<OutlinePieces()> plan;
        double outerX;  // 0: no outer outline
        double outerXMin;
        std::vector<double> roomsX;  // width of each room, in order
    };
    const Case cases[] = {
        {"room", [] { return Room(6000, 4000, 300); }, 6300, -150, {5700}},
        {"free wall", [] { return FreeWall(5000, 300); }, 5000, 0, {}},
        {"two equal squares", [] { return Both(Square(0, 1000), Square(5000, 1000)); }, 1000, 0, {}},
        {"a room and a second house apart", [] { return Both(Room(6000, 4000, 300), Room(4000, 4000, 300, 8000)); },
         6300, -150, {5700, 3700}},
        {"the second house first", [] { return Both(Room(4000, 4000, 300, 8000), Room(6000, 4000, 300)); },
         6300, -150, {3700, 5700}},
        {"a room with a wall standing free in it",
         [] { return Both(Room(6000, 4000, 300), FreeWall(3000, 200, 1000, 2000)); }, 6300, -150, {5700}},
        {"a house inside a room", [] { return Both(Room(10000, 8000, 300), Room(4000, 3000, 200, 2000, 2000)); },
         10300, -150, {9700}},
        {"nothing", [] { return OutlinePieces(); }, 0, 0, {}},
    };
    for (const Case& c : cases) {
        StoreyOutlines out = CollectOutlines(c.plan());
        ASSERT_EQ(out.outer != nullptr, c.outerX > 0) << c.name;
        if (!out.outer) continue;
        CBoundBox b;
        out.outer->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), b);
        EXPECT_NEAR(b.XMax - b.XMin, c.outerX, 1e-6) << c.name;
        EXPECT_NEAR(b.XMin, c.outerXMin, 1e-6) << c.name;
        ASSERT_EQ(out.loops.size(), c.roomsX.size()) << c.name;
        for (size_t i = 0; i < out.loops.size(); ++i) {
            out.loops[i]->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), b);
            EXPECT_NEAR(b.XMax - b.XMin, c.roomsX[i], 1e-6) << c.name << ", room " << i;
        }
    }
}

// ---- From the storey's walls -----------------------------------------------------------------

namespace {

class StoreyWalls : public wall_fixture::WallDocTest {
protected:
    void SetUp() override
    {
        wall_fixture::WallDocTest::SetUp();
        InstallStoreyWalls();
    }
};

}  // namespace

TEST_F(StoreyWalls, WallsGiveTheirStoreyItsSlabsAndCeiling)
{
    using wall_fixture::P;
    struct Case {
        const char* name;
        std::vector<std::vector<CPoint3d>> walls;
        bool ceiling;
        double ceilingX, ceilingY;
        int slabs;
        double slabVolume;
    };
    const Case cases[] = {
        {"four walls around a room",
         {{P(0, 0), P(6000, 0)}, {P(6000, 0), P(6000, 4000)}, {P(6000, 4000), P(0, 4000)}, {P(0, 4000), P(0, 0)}},
         true, 6320, 4320, 1, 5700.0 * 3700 * 100},
        {"a room parted in two halves by a wall butting into both long sides",
         {{P(0, 0), P(6000, 0)},
          {P(6000, 0), P(6000, 4000)},
          {P(6000, 4000), P(0, 4000)},
          {P(0, 4000), P(0, 0)},
          {P(3000, 0), P(3000, 4000)}},
         true, 6320, 4320, 2, 2700.0 * 3700 * 100},
        {"one straight wall", {{P(0, 0), P(5000, 0)}}, true, 5020, 320, 0, 0},
        {"no walls", {}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        for (const auto& pts : c.walls) Draw(pts, 300, 2700);
        CSmartWall::RegenerateWalls(floor);
        EXPECT_EQ(UpdateSlabs(*floor, &doc), 0) << c.name;
        CSolid* ceiling = GetCeiling(*floor, &doc);
        ASSERT_EQ(ceiling != nullptr, c.ceiling) << c.name;
        if (ceiling) {
            const Box b = BoxOf(*ceiling);
            EXPECT_NEAR(b.dx, c.ceilingX, 1e-6) << c.name;
            EXPECT_NEAR(b.dy, c.ceilingY, 1e-6) << c.name;
            EXPECT_NEAR(b.z0, 2660, 1e-6) << c.name;
            EXPECT_NEAR(b.z1, 2710, 1e-6) << c.name;
            // No wall's top face lies in the ceiling's top plane (the shaded
            // view would draw both in stripes): each is inside the ceiling.
            for (CSmartWall* w : CSmartWall::WallsOf(floor)) {
                CSolid* solid = w->GetSolid();
                ASSERT_NE(solid, nullptr) << c.name;
                CBoundBox wb;
                solid->GetBoundBox(wb);
                EXPECT_LT(wb.ZMax, b.z1 - 1.0) << c.name;
                const CPoint3d topMiddle((wb.XMin + wb.XMax) / 2, (wb.YMin + wb.YMax) / 2, wb.ZMax);
                EXPECT_EQ(ceiling->IsPointInside(topMiddle), 1) << c.name;
            }
        }
        const std::vector<CSolid*> slabs = GetSlabs(*floor, &doc);
        ASSERT_EQ(static_cast<int>(slabs.size()), c.slabs) << c.name;
        for (CSolid* s : slabs) {
            EXPECT_NEAR(s->GetVolume(0.1), c.slabVolume, 1.0) << c.name;
            EXPECT_EQ(LayerName(*floor, *s), "Floor") << c.name;
        }
        // Every wall has its solid.
        for (CSmartWall* w : CSmartWall::WallsOf(floor)) EXPECT_NE(w->GetSolid(), nullptr) << c.name;
        TearDown();
    }
}

TEST_F(StoreyWalls, ASavedHouseReopensWithItsJoinsSpansSlabsAndCeiling)
{
    using wall_fixture::P;
    const std::vector<CPoint3d> corners{P(0, 0), P(6000, 0), P(6000, 4000), P(0, 4000)};
    for (size_t i = 0; i < 4; ++i) Draw({corners[i], corners[(i + 1) % 4]}, 300, 2700);
    CSmartWall::RegenerateWalls(floor);
    ASSERT_EQ(UpdateSlabs(*floor, &doc), 0);
    const int figures = floor->GetNumFigure(1);
    const doctest::Bytes bytes = doctest::StoreBytes(doc);

    CVexoDoc back;
    doctest::LoadBytes(back, bytes);
    CArray<CFloor*> floors;
    back.GetFloors(floors);
    ASSERT_EQ(floors.GetSize(), 4);
    CFloor* loaded = floors[3];
    const std::vector<CSmartWall*> walls = CSmartWall::WallsOf(loaded);
    ASSERT_EQ(walls.size(), 4u);
    double total = 0.0;
    for (size_t i = 0; i < walls.size(); ++i) {
        CSmartWall* w = walls[i];
        EXPECT_EQ(w->m_JoinedWallEnd, walls[(i + 1) % 4]) << i;
        EXPECT_EQ(w->m_JoinedWallBeg, walls[(i + 3) % 4]) << i;
        EXPECT_EQ(w->GetAxisSide(), 2) << i;
        EXPECT_NEAR(w->GetThickness(), 300.0, 1e-9) << i;
        EXPECT_EQ(w->m_RightSpans.size(), 1u) << i;
        EXPECT_EQ(w->m_LeftSpans.size(), 1u) << i;
        EXPECT_FALSE(w->m_PlanOutlines.empty()) << i;
        ASSERT_NE(w->GetSolid(), nullptr) << i;
        total += w->GetSolid()->GetVolume(0.5);
    }
    EXPECT_NEAR(total, 1.62e10, 1.62e4);
    // The slabs are found again by their references and a new update
    // reshapes them instead of adding more.
    ASSERT_NE(GetCeiling(*loaded, &back), nullptr);
    ASSERT_EQ(GetSlabs(*loaded, &back).size(), 1u);
    // The ceiling's faces still name the storey's material "Ceiling".
    CMaterial* ceilingMaterial = back.FindMaterial("Ceiling", 1);
    ASSERT_NE(ceilingMaterial, nullptr);
    EXPECT_EQ(back.GetNumMaterial(1), doc.GetNumMaterial(1));
    CSolid* loadedCeiling = GetCeiling(*loaded, &back);
    for (int i = 0; i < loadedCeiling->GetSurfaceCount(); ++i)
        EXPECT_EQ(loadedCeiling->GetSurface(i)->m_Face.m_MaterialID, ceilingMaterial->m_ID) << i;
    EXPECT_EQ(UpdateSlabs(*loaded, &back), 0);
    EXPECT_EQ(loaded->GetNumFigure(1), figures);
    EXPECT_NEAR(GetCeiling(*loaded, &back)->GetVolume(0.1), 6320.0 * 4320 * 50, 1.0);
    EXPECT_NEAR(GetSlabs(*loaded, &back)[0]->GetVolume(0.1), 5700.0 * 3700 * 100, 1.0);
}

// The floor panel's chain: each typed point makes the next wall, and only a
// closing point (or one meeting another wall's end) ends the chain. The
// join tolerances follow the thickness, so thin and thick walls behave alike.
TEST_F(StoreyWalls, ATypedChainEndsOnlyWhereItCloses)
{
    using wall_fixture::P;
    struct Case {
        const char* name;
        double thickness;
        int side;
        std::vector<CPoint3d> points;
        std::vector<int> answers;  // what each added segment answers: 0 goes on, 1 ends
    };
    const Case cases[] = {
        {"a thin small room", 20, 2, {P(0, 0), P(400, 0), P(400, 400), P(0, 400), P(0, 0)}, {0, 0, 0, 1}},
        {"a thin small room, axis on the right face", 20, 0,
         {P(0, 0), P(400, 0), P(400, 400), P(0, 400), P(0, 0)}, {0, 0, 0, 1}},
        {"a very thin narrow room", 5, 2, {P(0, 0), P(400, 0), P(400, 60), P(0, 60), P(0, 0)}, {0, 0, 0, 1}},
        {"a usual room", 300, 2, {P(0, 0), P(6000, 0), P(6000, 4000), P(0, 4000), P(0, 0)}, {0, 0, 0, 1}},
        {"an open thin run", 20, 2, {P(0, 0), P(400, 0), P(400, 400), P(800, 400)}, {0, 0, 0}},
    };
    const StoreyWallModel* model = GetStoreyWallModel();
    ASSERT_NE(model, nullptr);
    for (const Case& c : cases) {
        SetUp();
        CFigure* previous = nullptr;
        std::vector<int> answers;
        for (size_t i = 0; i + 1 < c.points.size(); ++i) {
            CFigure* wall = model->startWall(*floor, &doc, 2700, c.thickness, c.side);
            ASSERT_NE(wall, nullptr) << c.name;
            const int added = model->addSegment(wall, c.points[i], c.points[i + 1], false);
            answers.push_back(added);
            if (added < 0) break;
            model->segmentAdded(*floor, &doc, wall, previous);
            previous = wall;
            if (added == 1) break;
        }
        EXPECT_EQ(answers, c.answers) << c.name;
        TearDown();
    }
}

// ---- An end grip dragged and released -----------------------------------------------------------

namespace {

struct MadeGrip {
    CPoint3d point;
    LinkGripFn onMove;
    CSelectPrim prim;
};
std::vector<MadeGrip> g_madeGrips;

// The polygon whose edges are the lines of the closed polygon pts shifted
// by d to the left of each edge (negative: to the right), corner by corner.
std::vector<CPoint3d> ShiftedPolygon(const std::vector<CPoint3d>& pts, double d)
{
    const size_t n = pts.size();
    auto shifted = [&](size_t i, CPoint3d& a, CPoint3d& dir) {
        const CPoint3d p = pts[i], q = pts[(i + 1) % n];
        const double len = std::hypot(q.x - p.x, q.y - p.y);
        dir = CPoint3d((q.x - p.x) / len, (q.y - p.y) / len, 0);
        a = CPoint3d(p.x - dir.y * d, p.y + dir.x * d, 0);
    };
    std::vector<CPoint3d> out;
    for (size_t i = 0; i < n; ++i) {
        CPoint3d a, u, b, v;
        shifted((i + n - 1) % n, a, u);
        shifted(i, b, v);
        const double det = u.x * v.y - u.y * v.x;
        const double s = ((b.x - a.x) * v.y - (b.y - a.y) * v.x) / det;
        out.emplace_back(a.x + u.x * s, a.y + u.y * s, 0);
    }
    return out;
}

double Area(const std::vector<CPoint3d>& pts)
{
    double twice = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const CPoint3d& p = pts[i];
        const CPoint3d& q = pts[(i + 1) % pts.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::fabs(twice) / 2;
}

}  // namespace

TEST_F(StoreyWalls, AReleasedEndGripBringsTheJoinedWallAndTheSlabAlong)
{
    using wall_fixture::P;
    // A room of four walls 300 thick and 2700 high, one wall per side drawn
    // anticlockwise; the first wall's end grip (the room's second corner) is
    // dragged in ten equal steps, then released. An upright or level side
    // keeps its direction, so a neighbour of that kind moves across whole.
    struct Case {
        const char* name;
        std::vector<CPoint3d> room;
        CPoint3d step;                // one of the ten drag steps
        std::vector<CPoint3d> after;  // the axes' corners after the drag
    };
    const Case cases[] = {
        {"a rectangle stretched along its level side",
         {P(0, 0), P(6000, 0), P(6000, 4000), P(0, 4000)},
         CPoint3d(100, 0, 0),
         {P(0, 0), P(7000, 0), P(7000, 4000), P(0, 4000)}},
        {"a slanted corner dragged outwards",
         {P(0, 0), P(6000, 500), P(5500, 4000), P(0, 4000)},
         CPoint3d(30, 20, 0),
         {P(0, 0), P(6300, 700), P(5500, 4000), P(0, 4000)}},
        {"a slanted corner dragged into the room",
         {P(0, 0), P(6000, 500), P(5500, 4000), P(0, 4000)},
         CPoint3d(-40, 30, 0),
         {P(0, 0), P(5600, 800), P(5500, 4000), P(0, 4000)}},
    };
    // Each case is drawn without and with the length dimensions the panel's
    // "Добавлять размеры" box adds: a drag edits the plan, so the corner goes
    // where it is dragged either way and a dimension takes the new length.
    for (const Case& c : cases) {
            for (const bool dimensions : {false, true}) {
            SetUp();
            const std::string name = std::string(c.name) + (dimensions ? ", with dimensions" : "");
            std::vector<CSmartWall*> walls;
            for (size_t i = 0; i < c.room.size(); ++i)
                walls.push_back(Draw({c.room[i], c.room[(i + 1) % c.room.size()]}, 300, 2700, 2, dimensions));
            CSmartWall::RegenerateWalls(floor);
            ASSERT_EQ(UpdateSlabs(*floor, &doc), 0) << name;
            ASSERT_EQ(GetSlabs(*floor, &doc).size(), 1u) << name;

            g_madeGrips.clear();
            SetLinkGripMaker([](const CPoint3d& p, LinkGripFn fn, const CSelectPrim& prim, void*) {
                g_madeGrips.push_back({p, fn, prim});
            });
            walls[0]->AddGrips();
            SetLinkGripMaker(nullptr);
            const MadeGrip* corner = nullptr;
            for (const MadeGrip& g : g_madeGrips)
                if (g.point.DistanceTo(c.room[1]) < 1e-9) corner = &g;
            ASSERT_NE(corner, nullptr) << name;
            const LinkGripEndFn onEnd = GetLinkGripEnd(corner->onMove);
            ASSERT_NE(onEnd, nullptr) << name;  // the release must reach the wall

            CSelectPrim prim = corner->prim;
            const double stepLength = c.step.Length();
            const CPoint3d dir = c.step * (1.0 / stepLength);
            for (int i = 0; i < 10; ++i) ASSERT_EQ(corner->onMove(prim, dir, stepLength), 1) << name;
            EXPECT_EQ(onEnd(prim), 0) << name;

            for (size_t i = 0; i < walls.size(); ++i) {
                EXPECT_NEAR(wall_fixture::Start(walls[i]->m_Gener).DistanceTo(c.after[i]), 0.0, 1e-6) << name << i;
                EXPECT_NEAR(wall_fixture::End(walls[i]->m_Gener).DistanceTo(c.after[(i + 1) % c.after.size()]), 0.0,
                            1e-6)
                    << name << i;
            }
            // The faces lie 150 to either side of the axes.
            const double inner = Area(ShiftedPolygon(c.after, 150));
            const double outer = Area(ShiftedPolygon(c.after, -150));
            const std::vector<CSolid*> slabs = GetSlabs(*floor, &doc);
            ASSERT_EQ(slabs.size(), 1u) << name;
            EXPECT_NEAR(slabs[0]->GetVolume(0.1), inner * 100, 1e-6 * inner * 100) << name;
            double volume = 0;
            for (CSmartWall* w : walls) {
                ASSERT_NE(w->GetSolid(), nullptr) << name;
                volume += w->GetSolid()->GetVolume(0.1);
            }
            EXPECT_NEAR(volume, (outer - inner) * 2700, 1e-6 * outer * 2700) << name;
            for (size_t i = 0; i < walls.size(); ++i) {
                const std::vector<CConstraint*>& dims = walls[i]->m_Gener->m_Dimens;
                ASSERT_EQ(dims.size(), dimensions ? 1u : 0u) << name << i;
                if (!dimensions) continue;
                auto* length = dynamic_cast<CDimens*>(dims[0]);
                ASSERT_NE(length, nullptr) << name << i;
                EXPECT_NEAR(length->GetValue(), c.after[i].DistanceTo(c.after[(i + 1) % c.after.size()]), 1e-6)
                    << name << i;
            }

            // One undo takes the whole drag back: every corner, every dimension.
            std::vector<DWORD> ids;
            for (CSmartWall* w : walls) ids.push_back(w->m_ID);
            const CPartID part = walls[0]->m_PartID;
            doc.GetUndo()->Undo();
            for (size_t i = 0; i < ids.size(); ++i) {
                auto* w = dynamic_cast<CSmartWall*>(doc.GetFigure(part, ids[i]));
                ASSERT_NE(w, nullptr) << name << i;
                const CPoint3d& from = c.room[i];
                const CPoint3d& to = c.room[(i + 1) % c.room.size()];
                EXPECT_NEAR(wall_fixture::Start(w->m_Gener).DistanceTo(from), 0.0, 1e-6) << name << i;
                EXPECT_NEAR(wall_fixture::End(w->m_Gener).DistanceTo(to), 0.0, 1e-6) << name << i;
                for (CConstraint* d : w->m_Gener->m_Dimens) {
                    if (auto* length = dynamic_cast<CDimens*>(d)) {
                        EXPECT_NEAR(length->GetValue(), from.DistanceTo(to), 1e-6) << name << i;
                    }
                }
            }
            TearDown();
        }
    }
}

// A room typed into the floor panel, one wall per side, with or without the
// length dimensions of "Добавлять размеры"; a corner's grip is dragged in ten
// steps and released. Either grip at the corner may be the one picked: the
// end of the upright wall or the start of the level one. The corner goes
// where it is dragged, upright and level walls keep their direction (so a
// wall dragged across moves whole), a dimension shows its wall's new
// length, and one undo takes the whole drag back.
TEST_F(StoreyWalls, ADraggedCornerOfATypedRoomGoesWhereItIsDragged)
{
    using wall_fixture::P;
    const std::vector<CPoint3d> room = {P(0, 0), P(6000, 0), P(6000, 4000), P(0, 4000)};
    struct Case {
        const char* name;
        size_t wall;  // the wall whose grip at the corner (6000, 4000) is dragged
        CPoint3d step;
        std::vector<CPoint3d> after;
    };
    const Case cases[] = {
        {"the upright wall's end dragged across it", 1, CPoint3d(100, 0, 0),
         {P(0, 0), P(7000, 0), P(7000, 4000), P(0, 4000)}},
        {"the upright wall's end dragged askew", 1, CPoint3d(30, 40, 0),
         {P(0, 0), P(6300, 0), P(6300, 4400), P(0, 4400)}},
        {"the upright wall's end dragged inwards along it", 1, CPoint3d(0, -50, 0),
         {P(0, 0), P(6000, 0), P(6000, 3500), P(0, 3500)}},
        {"the level wall's start dragged across it", 2, CPoint3d(0, 100, 0),
         {P(0, 0), P(6000, 0), P(6000, 5000), P(0, 5000)}},
        {"the level wall's start dragged askew", 2, CPoint3d(30, 40, 0),
         {P(0, 0), P(6300, 0), P(6300, 4400), P(0, 4400)}},
    };
    const StoreyWallModel* model = GetStoreyWallModel();
    ASSERT_NE(model, nullptr);
    for (const Case& c : cases) {
        for (const bool dimensions : {false, true}) {
            SetUp();
            const std::string name = std::string(c.name) + (dimensions ? ", with dimensions" : "");
            CFigure* previous = nullptr;
            std::vector<CSmartWall*> walls;
            for (size_t i = 0; i < room.size(); ++i) {
                CFigure* wall = model->startWall(*floor, &doc, 2700, 300, 2);
                ASSERT_NE(wall, nullptr) << name;
                const int added = model->addSegment(wall, room[i], room[(i + 1) % room.size()], dimensions);
                ASSERT_EQ(added, i + 1 == room.size() ? 1 : 0) << name << i;
                model->segmentAdded(*floor, &doc, wall, previous);
                walls.push_back(dynamic_cast<CSmartWall*>(wall));
                previous = wall;
            }
            model->finishWall(previous);

            g_madeGrips.clear();
            SetLinkGripMaker([](const CPoint3d& p, LinkGripFn fn, const CSelectPrim& prim, void*) {
                g_madeGrips.push_back({p, fn, prim});
            });
            model->setEditing(*floor, &doc, true);
            SetLinkGripMaker(nullptr);
            // While the walls are edited their axes show their dimensions.
            for (CSmartWall* w : walls) EXPECT_EQ(w->m_Gener->m_Marked, 1) << name;
            const MadeGrip* corner = nullptr;
            for (const MadeGrip& g : g_madeGrips)
                if (g.prim.ID == walls[c.wall]->m_ID && g.point.DistanceTo(room[2]) < 1e-9) corner = &g;
            ASSERT_NE(corner, nullptr) << name;
            CSelectPrim prim = corner->prim;
            const double stepLength = c.step.Length();
            const CPoint3d dir = c.step * (1.0 / stepLength);
            for (int i = 0; i < 10; ++i) ASSERT_EQ(corner->onMove(prim, dir, stepLength), 1) << name;
            EXPECT_EQ(GetLinkGripEnd(corner->onMove)(prim), 0) << name;

            for (size_t i = 0; i < walls.size(); ++i) {
                const CPoint3d& from = c.after[i];
                const CPoint3d& to = c.after[(i + 1) % c.after.size()];
                EXPECT_NEAR(wall_fixture::Start(walls[i]->m_Gener).DistanceTo(from), 0.0, 1e-6) << name << i;
                EXPECT_NEAR(wall_fixture::End(walls[i]->m_Gener).DistanceTo(to), 0.0, 1e-6) << name << i;
                const std::vector<CConstraint*>& dims = walls[i]->m_Gener->m_Dimens;
                ASSERT_EQ(dims.size(), dimensions ? 1u : 0u) << name << i;
                if (auto* length = dimensions ? dynamic_cast<CDimens*>(dims[0]) : nullptr) {
                    EXPECT_NEAR(length->GetValue(), from.DistanceTo(to), 1e-6) << name << i;
                }
            }

            std::vector<DWORD> ids;
            for (CSmartWall* w : walls) ids.push_back(w->m_ID);
            const CPartID part = walls[0]->m_PartID;
            doc.GetUndo()->Undo();
            for (size_t i = 0; i < ids.size(); ++i) {
                auto* w = dynamic_cast<CSmartWall*>(doc.GetFigure(part, ids[i]));
                ASSERT_NE(w, nullptr) << name << i;
                const CPoint3d& from = room[i];
                const CPoint3d& to = room[(i + 1) % room.size()];
                EXPECT_NEAR(wall_fixture::Start(w->m_Gener).DistanceTo(from), 0.0, 1e-6) << name << i;
                EXPECT_NEAR(wall_fixture::End(w->m_Gener).DistanceTo(to), 0.0, 1e-6) << name << i;
                for (CConstraint* d : w->m_Gener->m_Dimens) {
                    if (auto* length = dynamic_cast<CDimens*>(d)) {
                        EXPECT_NEAR(length->GetValue(), from.DistanceTo(to), 1e-6) << name << i;
                    }
                }
            }
            model->setEditing(*floor, &doc, false);
            for (CSmartWall* w : CSmartWall::WallsOf(floor)) EXPECT_EQ(w->m_Gener->m_Marked, 0) << name;
            TearDown();
        }
    }
}

// ---- Walls that leave the storey -----------------------------------------------------------

namespace {

// What a storey's plan comes to: every wall's axis and face ends, its joins
// and its solid, the slabs and the ceiling.
struct WallPlan {
    CPoint3d a0, a1, r0, r1, l0, l1;
    bool joinedBeg = false, joinedEnd = false;
    double volume = 0;
};
struct StoreyPlan {
    std::vector<WallPlan> walls;
    std::vector<double> slabs;  // volumes
    bool ceiling = false;
    double ceilingDx = 0, ceilingDy = 0, ceilingVolume = 0;
};

StoreyPlan PlanOf(CFloor& floor, CVexoDoc& doc)
{
    using wall_fixture::End;
    using wall_fixture::Start;
    StoreyPlan p;
    for (CSmartWall* w : CSmartWall::WallsOf(&floor)) {
        WallPlan wp;
        CSmartLine* axis = w->GetGener();
        if (axis && axis->GetLinkCount()) wp.a0 = Start(axis), wp.a1 = End(axis);
        if (w->m_OffsetRight) wp.r0 = Start(w->m_OffsetRight), wp.r1 = End(w->m_OffsetRight);
        if (w->m_OffsetLeft) wp.l0 = Start(w->m_OffsetLeft), wp.l1 = End(w->m_OffsetLeft);
        wp.joinedBeg = w->IsJoinedBeg();
        wp.joinedEnd = w->IsJoinedEnd();
        wp.volume = w->GetSolid() ? w->GetSolid()->GetVolume(0.5) : -1;
        p.walls.push_back(wp);
    }
    // In plan order: an undone delete puts its wall back at the end of the
    // storey's list.
    std::sort(p.walls.begin(), p.walls.end(), [](const WallPlan& a, const WallPlan& b) {
        return std::tie(a.a0.x, a.a0.y, a.a1.x, a.a1.y) < std::tie(b.a0.x, b.a0.y, b.a1.x, b.a1.y);
    });
    for (CSolid* s : GetSlabs(floor, &doc)) p.slabs.push_back(s->GetVolume(0.1));
    if (CSolid* c = GetCeiling(floor, &doc)) {
        const Box b = BoxOf(*c);
        p.ceiling = true;
        p.ceilingDx = b.dx;
        p.ceilingDy = b.dy;
        p.ceilingVolume = c->GetVolume(0.1);
    }
    return p;
}

void ExpectSamePlan(const StoreyPlan& got, const StoreyPlan& want, const std::string& name)
{
    ASSERT_EQ(got.walls.size(), want.walls.size()) << name;
    for (size_t i = 0; i < got.walls.size(); ++i) {
        const WallPlan &g = got.walls[i], &w = want.walls[i];
        const std::string at = name + ", wall " + std::to_string(i);
        EXPECT_NEAR(g.a0.DistanceTo(w.a0), 0, 1e-6) << at;
        EXPECT_NEAR(g.a1.DistanceTo(w.a1), 0, 1e-6) << at;
        EXPECT_NEAR(g.r0.DistanceTo(w.r0), 0, 1e-6) << at << " right face start";
        EXPECT_NEAR(g.r1.DistanceTo(w.r1), 0, 1e-6) << at << " right face end";
        EXPECT_NEAR(g.l0.DistanceTo(w.l0), 0, 1e-6) << at << " left face start";
        EXPECT_NEAR(g.l1.DistanceTo(w.l1), 0, 1e-6) << at << " left face end";
        EXPECT_EQ(g.joinedBeg, w.joinedBeg) << at;
        EXPECT_EQ(g.joinedEnd, w.joinedEnd) << at;
        EXPECT_NEAR(g.volume, w.volume, std::fabs(w.volume) * 1e-6 + 1) << at;
    }
    ASSERT_EQ(got.slabs.size(), want.slabs.size()) << name;
    for (size_t i = 0; i < got.slabs.size(); ++i) EXPECT_NEAR(got.slabs[i], want.slabs[i], 1.0) << name;
    ASSERT_EQ(got.ceiling, want.ceiling) << name;
    EXPECT_NEAR(got.ceilingDx, want.ceilingDx, 1e-6) << name;
    EXPECT_NEAR(got.ceilingDy, want.ceilingDy, 1e-6) << name;
    EXPECT_NEAR(got.ceilingVolume, want.ceilingVolume, 1.0) << name;
}

const std::vector<CPoint3d> kRoomCorners{wall_fixture::P(0, 0), wall_fixture::P(6000, 0),
                                         wall_fixture::P(6000, 4000), wall_fixture::P(0, 4000)};

}  // namespace

// The user deletes one wall of a closed room: what is left must be what the
// three other walls give when drawn alone (free ends where the wall stood,
// no room slab, the ceiling over the open outline), and undo must give the
// room back exactly.
TEST_F(StoreyWalls, ADeletedWallLeavesWhatTheOtherWallsGiveDrawnAlone)
{
    for (double t : {300.0, 400.0}) {
        for (size_t gone = 0; gone < 4; ++gone) {
            const std::string name = "t " + std::to_string(static_cast<int>(t)) + ", wall " + std::to_string(gone);
            SetUp();
            for (size_t i = 0; i < 4; ++i) Draw({kRoomCorners[i], kRoomCorners[(i + 1) % 4]}, t, 2700);
            Regenerate();
            ASSERT_EQ(UpdateSlabs(*floor, &doc), 0) << name;
            const StoreyPlan room = PlanOf(*floor, doc);
            ASSERT_EQ(room.slabs.size(), 1u) << name;

            CSmartWall* deleted = CSmartWall::WallsOf(floor)[gone];
            const DWORD deletedId = deleted->m_ID;
            doc.DeleteFiguresUndoable({deleted});
            const std::vector<CSmartWall*> left = CSmartWall::WallsOf(floor);
            ASSERT_EQ(left.size(), 3u) << name;
            for (CSmartWall* w : left) {
                EXPECT_NE(w->m_JoinedWallBeg, deleted) << name;
                EXPECT_NE(w->m_JoinedWallEnd, deleted) << name;
                EXPECT_NE(w->m_JoinRefBeg.ID, deletedId) << name;
                EXPECT_NE(w->m_JoinRefEnd.ID, deletedId) << name;
            }
            // The wall before the deleted one ends where its axis ends, the
            // one after starts where its axis starts: no mitre any more.
            CSmartWall* before = left[(gone + 2) % 3];
            CSmartWall* after = left[gone % 3];
            const CPoint3d dirBefore = kRoomCorners[gone] - kRoomCorners[(gone + 3) % 4];
            const CPoint3d dirAfter = kRoomCorners[(gone + 2) % 4] - kRoomCorners[(gone + 1) % 4];
            for (CSmartLine* face : {before->m_OffsetRight, before->m_OffsetLeft}) {
                ASSERT_NE(face, nullptr) << name;
                EXPECT_NEAR((wall_fixture::End(face) - kRoomCorners[gone]).Dot(dirBefore), 0, 1e-6) << name;
            }
            for (CSmartLine* face : {after->m_OffsetRight, after->m_OffsetLeft}) {
                ASSERT_NE(face, nullptr) << name;
                EXPECT_NEAR((wall_fixture::Start(face) - kRoomCorners[(gone + 1) % 4]).Dot(dirAfter), 0, 1e-6)
                    << name;
            }
            const StoreyPlan open = PlanOf(*floor, doc);
            EXPECT_TRUE(open.slabs.empty()) << name;
            // The ceiling is 10 outside the outer faces; the deleted side's
            // outer face is gone, the open ends lie on its axis.
            const bool across = gone % 2 == 0;  // a wall along x went
            ASSERT_TRUE(open.ceiling) << name;
            EXPECT_NEAR(open.ceilingDx, 6000 + (across ? t : t / 2) + 20, 1e-6) << name;
            EXPECT_NEAR(open.ceilingDy, 4000 + (across ? t / 2 : t) + 20, 1e-6) << name;

            // Undone: the room as it was.
            doc.GetUndo()->Undo();
            ExpectSamePlan(PlanOf(*floor, doc), room, name + ", undone");
            for (CSmartWall* w : CSmartWall::WallsOf(floor)) {
                ASSERT_NE(w->m_JoinedWallBeg, nullptr) << name;
                ASSERT_NE(w->m_JoinedWallEnd, nullptr) << name;
                EXPECT_EQ(w->m_JoinedWallBeg->m_JoinedWallEnd, w) << name;
                EXPECT_EQ(w->m_JoinedWallEnd->m_JoinedWallBeg, w) << name;
            }
            TearDown();

            // The same three walls drawn on their own.
            SetUp();
            for (size_t i = 0; i < 4; ++i)
                if (i != gone) Draw({kRoomCorners[i], kRoomCorners[(i + 1) % 4]}, t, 2700);
            // Drawn in the order they are left in the storey.
            Regenerate();
            ASSERT_EQ(UpdateSlabs(*floor, &doc), 0) << name;
            StoreyPlan fresh = PlanOf(*floor, doc);
            ExpectSamePlan(open, fresh, name + ", against the walls drawn alone");
            TearDown();
        }
    }
}

// Walls deleted one after another, each delete followed by more steps than
// the undo list keeps and a save (which drops the oldest steps and frees the
// walls they held): the storey never reaches a freed wall again, and the
// last wall takes the ceiling with it.
TEST_F(StoreyWalls, WallsDroppedByTheUndoListAreNotReachedAgain)
{
    for (size_t i = 0; i < 4; ++i) Draw({kRoomCorners[i], kRoomCorners[(i + 1) % 4]}, 300, 2700);
    Regenerate();
    ASSERT_EQ(UpdateSlabs(*floor, &doc), 0);
    for (int round = 0; round < 4; ++round) {
        std::vector<CSmartWall*> walls = CSmartWall::WallsOf(floor);
        ASSERT_EQ(walls.size(), size_t(4 - round));
        // The first wall each time: what is left stays one chain.
        doc.DeleteFiguresUndoable({walls[0]});
        for (int i = 0; i < 40; ++i) doc.WriteUndoCommand("Шаг");
        doctest::StoreBytes(doc);
        EXPECT_LE(doc.GetUndo()->GetNumSteps(), 33);
        Regenerate();
        EXPECT_EQ(UpdateSlabs(*floor, &doc), 0);
        for (CSmartWall* w : CSmartWall::WallsOf(floor)) {
            if (w->m_JoinedWallBeg) {
                EXPECT_EQ(w->m_JoinedWallBeg->m_JoinedWallEnd, w) << round;
            }
            if (w->m_JoinedWallEnd) {
                EXPECT_EQ(w->m_JoinedWallEnd->m_JoinedWallBeg, w) << round;
            }
        }
        EXPECT_TRUE(GetSlabs(*floor, &doc).empty()) << round;
        EXPECT_EQ(GetCeiling(*floor, &doc) != nullptr, round < 3) << round;
    }
}

// Everything of a house deleted at once, as after selecting all: deleting a
// wall regenerates the storey, which frees the slab and ceiling that are
// further down the same list; they must be passed over, not read. One undo
// brings the room back.
TEST_F(StoreyWalls, DeletingEverythingAtOnceSkipsWhatAWallTookWithIt)
{
    for (size_t i = 0; i < 4; ++i) Draw({kRoomCorners[i], kRoomCorners[(i + 1) % 4]}, 300, 2700);
    Regenerate();
    ASSERT_EQ(UpdateSlabs(*floor, &doc), 0);
    ASSERT_NE(GetCeiling(*floor, &doc), nullptr);
    const int before = doc.GetNumFigure(0);
    std::vector<CFigure*> all;
    for (int i = 0; i < before; ++i) all.push_back(doc.Get_Figure_by_index(i));
    doc.DeleteFiguresUndoable(all);
    EXPECT_EQ(doc.GetNumFigure(0), 0);
    doc.GetUndo()->Undo();
    EXPECT_EQ(CSmartWall::WallsOf(floor).size(), size_t(4));
}

// Two closed houses in one storey joined by a wall: a wall deleted and the
// delete undone gives back the very figures (ids, order, shown or hidden)
// and the volume, whether the wall belonged to the second house (its room
// goes with it) or was the only link between the two (the outline splits
// and the second house's walls may bring a slab of their own).
TEST_F(StoreyWalls, ADeleteInTwoJoinedHousesIsUndoneToTheSameFiguresAndVolume)
{
    using wall_fixture::P;
    const std::vector<CPoint3d> second{P(8000, 0), P(12000, 0), P(12000, 4000), P(8000, 4000)};
    struct Case {
        const char* name;
        size_t gone;  // index among the storey's walls
    };
    // Walls 0-3 are the room, 4-7 the second house, 8 the joining wall.
    const Case cases[] = {
        {"a wall of the second house", 7},
        {"another wall of the second house", 5},
        {"a wall of the room", 2},
        {"the joining wall", 8},
    };
    for (const Case& c : cases) {
        SetUp();
        for (size_t i = 0; i < 4; ++i) Draw({kRoomCorners[i], kRoomCorners[(i + 1) % 4]}, 300, 2700);
        for (size_t i = 0; i < 4; ++i) Draw({second[i], second[(i + 1) % 4]}, 300, 2700);
        Draw({P(6000, 2000), P(8000, 2000)}, 300, 2700);
        Regenerate();
        ASSERT_EQ(UpdateSlabs(*floor, &doc), 0) << c.name;
        ASSERT_EQ(GetSlabs(*floor, &doc).size(), 2u) << c.name;
        const house_state::HouseState before = house_state::StateOf(doc);
        // The two rooms' slabs: 5700 x 3700 and 3700 x 3700, 100 thick.
        double slabs = 0;
        for (CSolid* s : GetSlabs(*floor, &doc)) slabs += s->GetVolume(0.5);
        EXPECT_NEAR(slabs, (5700.0 * 3700 + 3700.0 * 3700) * 100, 1.0) << c.name;

        const std::vector<CSmartWall*> walls = CSmartWall::WallsOf(floor);
        ASSERT_EQ(walls.size(), 9u) << c.name;
        doc.DeleteFiguresUndoable({walls[c.gone]});
        doc.GetUndo()->Undo();

        const house_state::HouseState after = house_state::StateOf(doc);
        EXPECT_EQ(after.figures, before.figures) << c.name;
        EXPECT_NEAR(after.volume, before.volume, before.volume * 1e-9) << c.name;
        EXPECT_EQ(GetSlabs(*floor, &doc).size(), 2u) << c.name;
        TearDown();
    }
}

// Two closed houses and a wall joining them give the storey the same slabs
// and ceiling whatever order they were drawn and joined in: each room its
// slab, no slab under either house's outer faces, and the ceiling over the
// joined outline. By hand (walls 300 thick, 2700 high, dm3): the room's
// walls 20 000 x 0.3 x 2.7 = 16 200 (axis length, mitred), the second
// house's 16 000 x 0.3 x 2.7 = 12 960, the joining wall between the faces
// 1700 x 0.3 x 2.7 = 1377; slabs 5700 x 3700 and 3700 x 3700, 100 thick:
// 2109 + 1369; the ceiling over the outline (6300 x 4300 + 4300 x 4300 +
// 1700 x 300 = 46 090 000, perimeter 41 200, eight outer corners and four
// inner) grown by 10: 46 090 000 + 10 x 41 200 + 100 x (8 - 4) = 46 502 400,
// times 50: 2325.12. In all 36 340.12.
TEST_F(StoreyWalls, TwoHousesJoinedByAWallGetTheSlabsOfTheSameWallsDrawnJoined)
{
    using wall_fixture::P;
    const std::vector<CPoint3d> second{P(8000, 0), P(12000, 0), P(12000, 4000), P(8000, 4000)};
    auto room = [&] {
        for (size_t i = 0; i < 4; ++i) Draw({kRoomCorners[i], kRoomCorners[(i + 1) % 4]}, 300, 2700);
    };
    auto house = [&] {
        for (size_t i = 0; i < 4; ++i) Draw({second[i], second[(i + 1) % 4]}, 300, 2700);
    };
    auto join = [&] { Draw({P(6000, 2000), P(8000, 2000)}, 300, 2700); };
    auto update = [&] {
        Regenerate();
        ASSERT_EQ(UpdateSlabs(*floor, &doc), 0);
    };
    auto volume = [&] {
        double v = 0;
        for (int i = 0; i < floor->GetNumFigure(1); ++i)
            if (auto* s = dynamic_cast<CSolid*>(floor->Get_Figure_by_index(i)); s && !s->IsHiddenFlag())
                v += s->GetVolume(0.1) / 1e6;
        return v;
    };
    struct Case {
        const char* name;
        std::vector<std::function<void()>> steps;
    };
    const Case cases[] = {
        {"drawn joined", {[&] { room(), house(), join(), update(); }}},
        {"two houses, then the joining wall", {[&] { room(), house(), update(); }, [&] { join(), update(); }}},
        {"the second house first", {[&] { house(), room(), update(); }, [&] { join(), update(); }}},
        {"one house at a time", {[&] { room(), update(); }, [&] { house(), update(); }, [&] { join(), update(); }}},
        {"the joining wall before the second house", {[&] { room(), join(), update(); }, [&] { house(), update(); }}},
    };
    StoreyPlan fresh;
    for (const Case& c : cases) {
        SetUp();
        for (const auto& step : c.steps) step();
        StoreyPlan plan = PlanOf(*floor, doc);
        std::sort(plan.slabs.begin(), plan.slabs.end());
        ASSERT_EQ(plan.slabs.size(), 2u) << c.name;
        EXPECT_NEAR(plan.slabs[0], 3700.0 * 3700 * 100, 1.0) << c.name;
        EXPECT_NEAR(plan.slabs[1], 5700.0 * 3700 * 100, 1.0) << c.name;
        EXPECT_NEAR(plan.ceilingVolume, 46502400.0 * 50, 1.0) << c.name;
        EXPECT_NEAR(volume(), 16200 + 12960 + 1377 + 2109 + 1369 + 2325.12, 1e-3) << c.name;
        if (c.steps.size() == 1)
            fresh = plan;
        else
            ExpectSamePlan(plan, fresh, c.name);
        TearDown();
    }
}

// A wall whose end another wall comes to meet, or leaves, is built again
// to its new faces: the wall joining two houses, 300 thick, runs between
// the faces at x 6150 and 7850 (1700 x 0.3 x 2.7 = 1377 dm3) while the
// second house's west wall stands; with that wall deleted its end is free
// at the axis end x 8000 (1850 x 0.3 x 2.7 = 1498.5), and the delete
// undone cuts it back.
TEST_F(StoreyWalls, AWallEndThatAnotherWallComesToMeetOrLeavesIsBuiltAgain)
{
    using wall_fixture::P;
    const std::vector<CPoint3d> second{P(8000, 0), P(12000, 0), P(12000, 4000), P(8000, 4000)};
    for (size_t i = 0; i < 4; ++i) Draw({kRoomCorners[i], kRoomCorners[(i + 1) % 4]}, 300, 2700);
    CSmartWall* joining = Draw({P(6000, 2000), P(8000, 2000)}, 300, 2700);
    Regenerate();
    ASSERT_EQ(UpdateSlabs(*floor, &doc), 0);
    ASSERT_NE(joining->GetSolid(), nullptr);
    EXPECT_NEAR(joining->GetSolid()->GetVolume(0.1) / 1e6, 1498.5, 1e-3);
    // The second house drawn later: its west wall meets the joining wall's end.
    for (size_t i = 0; i < 4; ++i) Draw({second[i], second[(i + 1) % 4]}, 300, 2700);
    Regenerate();
    ASSERT_EQ(UpdateSlabs(*floor, &doc), 0);
    EXPECT_NEAR(joining->GetSolid()->GetVolume(0.1) / 1e6, 1377, 1e-3);
    // The west wall deleted, and the delete undone.
    CSmartWall* west = CSmartWall::WallsOf(floor).back();
    ASSERT_NEAR(wall_fixture::Start(west->GetGener()).DistanceTo(P(8000, 4000)), 0, 1e-6);
    doc.DeleteFiguresUndoable({west});
    EXPECT_NEAR(joining->GetSolid()->GetVolume(0.1) / 1e6, 1498.5, 1e-3);
    doc.GetUndo()->Undo();
    EXPECT_NEAR(joining->GetSolid()->GetVolume(0.1) / 1e6, 1377, 1e-3);
}

// Two houses standing apart: each room has its slab, the larger house the
// ceiling, and the smaller house's outer faces no slab of their own.
TEST_F(StoreyWalls, TwoHousesApartGiveASlabToEachRoomAndNoneUnderTheirOutlines)
{
    using wall_fixture::P;
    const std::vector<CPoint3d> second{P(8000, 0), P(12000, 0), P(12000, 4000), P(8000, 4000)};
    for (size_t i = 0; i < 4; ++i) Draw({kRoomCorners[i], kRoomCorners[(i + 1) % 4]}, 300, 2700);
    for (size_t i = 0; i < 4; ++i) Draw({second[i], second[(i + 1) % 4]}, 300, 2700);
    Regenerate();
    ASSERT_EQ(UpdateSlabs(*floor, &doc), 0);
    StoreyPlan plan = PlanOf(*floor, doc);
    std::sort(plan.slabs.begin(), plan.slabs.end());
    ASSERT_EQ(plan.slabs.size(), 2u);
    EXPECT_NEAR(plan.slabs[0], 3700.0 * 3700 * 100, 1.0);
    EXPECT_NEAR(plan.slabs[1], 5700.0 * 3700 * 100, 1.0);
    ASSERT_TRUE(plan.ceiling);
    EXPECT_NEAR(plan.ceilingVolume, 6320.0 * 4320 * 50, 1.0);
}

// A wall's thickness changed through its parameter: the walls join again and
// the slab and the ceiling follow the new faces.
TEST_F(StoreyWalls, AThicknessChangeDerivesTheSlabAndCeilingAgain)
{
    struct Case {
        const char* name;
        std::vector<size_t> changed;  // the walls made 300 thick
        double ceilingX, ceilingY, slabX, slabY;
    };
    // Drawn 400 thick: the outer faces 6400 x 4400, inner 5600 x 3600.
    const Case cases[] = {
        {"every wall", {0, 1, 2, 3}, 6320, 4320, 5700, 3700},
        {"the bottom wall", {0}, 6420, 4370, 5600, 3650},
        {"the right wall", {1}, 6370, 4420, 5650, 3600},
    };
    for (const Case& c : cases) {
        SetUp();
        for (size_t i = 0; i < 4; ++i) Draw({kRoomCorners[i], kRoomCorners[(i + 1) % 4]}, 400, 2700);
        Regenerate();
        ASSERT_EQ(UpdateSlabs(*floor, &doc), 0) << c.name;
        ASSERT_NE(GetCeiling(*floor, &doc), nullptr) << c.name;
        EXPECT_NEAR(BoxOf(*GetCeiling(*floor, &doc)).dx, 6420, 1e-6) << c.name;
        const std::vector<CSmartWall*> walls = CSmartWall::WallsOf(floor);
        for (size_t i : c.changed) {
            CSolid* solid = walls[i]->GetSolid();
            ASSERT_NE(solid, nullptr) << c.name;
            auto* step = dynamic_cast<CParamFunction*>(solid->GetFunction(0));
            auto* rec = step ? dynamic_cast<CParamDataWall*>(step->GetParamData()) : nullptr;
            ASSERT_NE(rec, nullptr) << c.name;
            CParametr* thick = solid->GetParametr(rec->m_IdThick);
            ASSERT_NE(thick, nullptr) << c.name;
            thick->SetExpression("300", doc.GetParamOwner(thick));
        }
        ASSERT_EQ(doc.UpdateByParams(), 0) << c.name;
        CSolid* ceiling = GetCeiling(*floor, &doc);
        ASSERT_NE(ceiling, nullptr) << c.name;
        EXPECT_NEAR(BoxOf(*ceiling).dx, c.ceilingX, 1e-6) << c.name;
        EXPECT_NEAR(BoxOf(*ceiling).dy, c.ceilingY, 1e-6) << c.name;
        EXPECT_NEAR(ceiling->GetVolume(0.1), c.ceilingX * c.ceilingY * 50, 1.0) << c.name;
        const std::vector<CSolid*> slabs = GetSlabs(*floor, &doc);
        ASSERT_EQ(slabs.size(), 1u) << c.name;
        EXPECT_NEAR(slabs[0]->GetVolume(0.1), c.slabX * c.slabY * 100, 1.0) << c.name;
        TearDown();
    }
}

// The house's figures found from one another: each wall from its solid
// (also a solid not yet told its wall, as after an undo) and from its axis
// line; nothing from other figures. The walls on an axis line rebuild
// from it.
TEST_F(StoreyWalls, AWallIsFoundByItsSolidAndByItsAxisLine)
{
    using wall_fixture::P;
    CSmartWall* a = Draw({P(0, 0), P(6000, 0)}, 300, 2700);
    CSmartWall* b = Draw({P(6000, 0), P(6000, 4000)}, 300, 2700);
    Regenerate();
    for (CSmartWall* w : {a, b}) {
        ASSERT_NE(w->GetSolid(), nullptr);
        EXPECT_EQ(GetWallOfSolid(&doc, w->GetSolid()), w);
        ASSERT_NE(w->GetGener(), nullptr);
        EXPECT_EQ(GetWallOfSketch(&doc, w->GetGener()), w);
        // Not the wall itself, and nothing from a null figure.
        EXPECT_EQ(GetWallOfSketch(&doc, w), nullptr);
    }
    EXPECT_EQ(GetWallOfSolid(&doc, nullptr), nullptr);
    EXPECT_EQ(GetWallOfSolid(&doc, a->GetGener()), nullptr);
    EXPECT_EQ(GetWallOfSketch(&doc, nullptr), nullptr);
    EXPECT_EQ(GetRoofOfFigure(&doc, a->GetSolid()), nullptr);
    EXPECT_EQ(GetRoofOfFigure(&doc, nullptr), nullptr);
    // A solid its wall has not told (a copy back from undo) is told again.
    a->GetSolid()->SetSmartWall(nullptr);
    EXPECT_EQ(GetWallOfSolid(&doc, a->GetSolid()), a);
    EXPECT_EQ(a->GetSolid()->GetSmartWall(), a);

    const double volume = a->GetSolid()->GetVolume(0.1);
    EXPECT_EQ(RebuildWallsOfSketch(&doc, a->GetGener()), 1);
    ASSERT_NE(a->GetSolid(), nullptr);
    EXPECT_NEAR(a->GetSolid()->GetVolume(0.1), volume, 1.0);
    EXPECT_EQ(RebuildWallsOfSketch(&doc, nullptr), 0);
    EXPECT_EQ(RebuildWallsOfSketch(&doc, a->GetSolid()), 0);
}

// An end wall deleted under a gable roof: the roof's own gable walls stand
// outside the storey and take no part. What goes is the wall (4000 x 300 x
// 2700, its neighbours keep their volume: each loses half a mitre and gains
// a square end), the room's slab (5700 x 3700 x 100) and most of the
// ceiling, which now covers the U of the three walls grown by 10: 6150 x
// 4300 - 5850 x 3700 = 4 800 000, plus 10 times the perimeter 32 600, plus
// 100 for each of six outer corners less two inner ones, times 50.
TEST_F(StoreyWalls, AnEndWallDeletedUnderAGableRoofTakesItsShareOfTheStorey)
{
    for (size_t i = 0; i < 4; ++i) Draw({kRoomCorners[i], kRoomCorners[(i + 1) % 4]}, 300, 2700);
    Regenerate();
    ASSERT_EQ(UpdateSlabs(*floor, &doc), 0);
    CRoofGable roof;
    roof.m_Width = "4000";
    roof.m_Length = "6000";
    roof.m_AlongX = TRUE;
    ASSERT_EQ(roof.Generate(&doc), 0);

    // Volumes in dm3: the storey's solids, the rest of the document's.
    auto volumes = [&] {
        std::pair<double, double> v{0, 0};
        for (int i = 0; i < floor->GetNumFigure(1); ++i)
            if (auto* s = dynamic_cast<CSolid*>(floor->Get_Figure_by_index(i))) v.first += s->GetVolume(0.1) / 1e6;
        for (int i = 0; i < doc.GetNumFigure(1); ++i)
            if (auto* s = dynamic_cast<CSolid*>(doc.Get_Figure_by_index(i))) v.second += s->GetVolume(0.1) / 1e6;
        return v;
    };
    const auto [storey, rest] = volumes();
    EXPECT_NEAR(storey, 16200 + 2109 + 6320 * 4320 * 50 / 1e6, 1e-3);

    CSmartWall* end = nullptr;
    for (CSmartWall* w : CSmartWall::WallsOf(floor))
        if (wall_fixture::Start(w->GetGener()).DistanceTo(kRoomCorners[1]) < 1e-6) end = w;
    ASSERT_NE(end, nullptr);
    doc.DeleteFiguresUndoable({end});
    const double ceiling = (4800000.0 + 10 * 32600 + 100 * (6 - 2)) * 50 / 1e6;
    ASSERT_NE(GetCeiling(*floor, &doc), nullptr);
    EXPECT_NEAR(GetCeiling(*floor, &doc)->GetVolume(0.1) / 1e6, ceiling, 1e-3);
    EXPECT_TRUE(GetSlabs(*floor, &doc).empty());
    const auto [storeyLeft, restLeft] = volumes();
    EXPECT_NEAR(storey - storeyLeft, 3240 + 2109 + 6320 * 4320 * 50 / 1e6 - ceiling, 1e-3);
    EXPECT_NEAR(restLeft, rest, 1e-3);

    doc.GetUndo()->Undo();
    const auto [storeyBack, restBack] = volumes();
    EXPECT_NEAR(storeyBack, storey, 1e-3);
    EXPECT_NEAR(restBack, rest, 1e-3);
}
