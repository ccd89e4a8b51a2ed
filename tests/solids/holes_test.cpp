// Drilled holes, rows of holes and rifts: the volumes they remove, where the
// two edge distances put them, their refusals, their "Hole" step replayed
// after a parameter change and stored with the document.
#include "../document/doc_fixture.h"

#include "curves/figures/linefig.h"
#include "document/paramfunc.h"
#include "history/parametr.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "sketch/dimens.h"
#include "solids/hole_record.h"
#include "solids/paramdata.h"
#include "solids/solid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr DWORD kBottom = (1u << 16) | 0u;
constexpr DWORD kTop = (1u << 16) | 1u;

class Holes : public doctest::DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        ASSERT_TRUE(doc.OnNewDocument());
    }
    CParametr* P(const char* name, const char* expression) { return doc.AddParam(name, expression, nullptr, 0); }

    // A block from the origin, added to the document.
    CSolid* Block(double x, double y, double z, CPoint3d corner = CPoint3d())
    {
        auto* solid = new CSolid;
        CParametr* dx = P(Next("bx"), FormatString("%g", x).GetString());
        CParametr* dy = P(Next("by"), FormatString("%g", y).GetString());
        CParametr* dz = P(Next("bz"), FormatString("%g", z).GetString());
        EXPECT_EQ(solid->CreateBlock(&corner, dx, dy, dz, 0), 0);
        EXPECT_EQ(doc.AddFigure(solid), 0);
        return solid;
    }
    const char* Next(const char* stem)
    {
        names.push_back(FormatString("%s%d", stem, static_cast<int>(names.size())).GetString());
        return names.back().c_str();
    }

    // The edge of the face running between the two points (either way).
    static CSelectPrim Edge(CSolid& solid, DWORD faceId, const CPoint3d& a, const CPoint3d& b)
    {
        CSelectPrim prim;
        CSurface* face = solid.GetSurfaceById(faceId);
        if (!face) return prim;
        if (face->GetEdgeCount() == 0) face->BuildEdges();
        for (int k = 0; k < face->GetEdgeCount(); ++k) {
            CSelectPrim e;
            e.SetFigure(&solid);
            e.Kind = 2;
            e.SubKind = static_cast<int>(faceId);
            e.Index = face->GetEdge(k)->ID;
            CPoint3d p, q;
            if (solid.GetLine(&e, p, q)) continue;
            if ((p.DistanceTo(a) < 1e-6 && q.DistanceTo(b) < 1e-6) || (p.DistanceTo(b) < 1e-6 && q.DistanceTo(a) < 1e-6))
                return e;
        }
        return prim;
    }

    // The signed distance that puts the centre on the side of `inside`: a
    // positive distance lies to the left of the edge in the face's own
    // plane frame.
    static double Toward(CSolid& solid, DWORD faceId, const CSelectPrim& edge, const CPoint3d& inside, double d)
    {
        CPoint3d a, b;
        CSystemCoord cs;
        if (solid.GetLine(&edge, a, b) || solid.GetSurfaceById(faceId)->GetPlaneCS(&cs)) return d;
        CPoint3d p = inside;
        for (CPoint3d* q : {&a, &b, &p}) q->ToLocal(cs);
        const double side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        return side > 0 ? d : -d;
    }

    // A hole into the block's top face at L1 from the edge y = 0 and L2
    // from the edge x = 0, both towards the block.
    HOLE_STRUCT TopHole(CSolid& block, double l1, double l2, const char* diameter, const char* depth, int kind,
                        double y = 50)
    {
        HOLE_STRUCT h;
        h.m_FaceId = kTop;
        const double z = TopZ(block);
        h.m_Edge1 = Edge(block, kTop, CPoint3d(0, 0, z), CPoint3d(100, 0, z));
        h.m_Edge2 = Edge(block, kTop, CPoint3d(0, 0, z), CPoint3d(0, y, z));
        const CPoint3d inside(50, y / 2, z);
        h.m_Dist1 = P(Next("l1"), FormatString("%g", Toward(block, kTop, h.m_Edge1, inside, l1)).GetString());
        h.m_Dist2 = P(Next("l2"), FormatString("%g", Toward(block, kTop, h.m_Edge2, inside, l2)).GetString());
        h.m_Diameter = P(Next("d"), diameter);
        h.m_Depth = P(Next("t"), depth);
        h.m_HoleKind = kind;
        return h;
    }
    static double TopZ(CSolid& s)
    {
        const SSurfaceNode* n = s.GetSurfaceById(kTop)->GetNodeAt(0, 0);
        return n ? n->Point().z : 0.0;
    }
    static std::vector<DWORD> Ids(const CSolid& s)
    {
        std::vector<DWORD> ids;
        for (const CSurface* f : s.m_Surface) ids.push_back(f->ID);
        return ids;
    }

    CVexoDoc doc;
    std::vector<std::string> names;
};

// Volumes are measured on cells; the removed volume must agree to within
// a percent of itself.
void ExpectRemoved(CSolid& s, double before, double removed)
{
    EXPECT_NEAR(before - s.GetVolume(0.02), removed, removed * 0.01);
}

}  // namespace

TEST_F(Holes, BlindHoleRemovesItsCylinderAndSitsAtTheTwoDistances)
{
    CSolid* block = Block(100, 50, 30);
    const double before = block->GetVolume(0.02);
    ASSERT_NEAR(before, 150000.0, 1e-6);
    HOLE_STRUCT h = TopHole(*block, 10, 20, "10", "20", 0);
    ASSERT_EQ(block->CreateHoles(&h, 0), 0) << (sink.texts.empty() ? "" : sink.texts.back());
    ExpectRemoved(*block, before, kPi * 25.0 * 20.0);

    // Wall and bottom, numbered by the hole's own operation.
    EXPECT_EQ(Ids(*block), (std::vector<DWORD>{kBottom, kTop, (1u << 16) | 2, (1u << 16) | 3, (1u << 16) | 4,
                                               (1u << 16) | 5, (2u << 16) | 0, (2u << 16) | 1}));
    // The axis runs from (L2, L1) on the top face down to the depth.
    ASSERT_EQ(block->GetContourCount(), 1);
    auto* axis = dynamic_cast<CLineFig*>(block->GetContour(0));
    ASSERT_NE(axis, nullptr);
    ASSERT_EQ(axis->np(), 2);
    EXPECT_LT(axis->GetPoint(0)->DistanceTo(CPoint3d(20, 10, 30)), 1e-6);
    EXPECT_LT(axis->GetPoint(1)->DistanceTo(CPoint3d(20, 10, 10)), 1e-6);
    // Four dimensions: the two distances, the diameter and the depth.
    ASSERT_EQ(block->GetDimCount(), 3 + 4);
    EXPECT_EQ(block->GetDim(3)->m_ParamId, h.m_Dist1->m_Id);
    EXPECT_EQ(block->GetDim(5)->m_ParamId, h.m_Diameter->m_Id);
    EXPECT_EQ(block->GetDim(6)->m_ParamId, h.m_Depth->m_Id);
    // The inside test sees the hole.
    EXPECT_EQ(block->IsPointInside(CPoint3d(20, 10, 20)), 0);
    EXPECT_EQ(block->IsPointInside(CPoint3d(20, 10, 5)), 1);
    EXPECT_EQ(block->IsPointInside(CPoint3d(30, 10, 20)), 1);

    // The step, recorded under the next operation with the record's fields.
    ASSERT_EQ(block->GetNumFunctions(), 2);
    auto* step = DynamicDowncast<CParamFunction>(block->GetFunction(1));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepHole));
    EXPECT_EQ(step->m_IdPf, 2);
    auto* record = dynamic_cast<CParamDataHole*>(step->GetParamData());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_FaceId, kTop);
    EXPECT_EQ(record->m_Edge1, h.m_Edge1);
    EXPECT_EQ(record->m_Edge2, h.m_Edge2);
    EXPECT_EQ(record->m_IdDist1, h.m_Dist1->m_Id);
    EXPECT_EQ(record->m_IdDist2, h.m_Dist2->m_Id);
    EXPECT_EQ(record->m_IdDiameter, h.m_Diameter->m_Id);
    EXPECT_EQ(record->m_IdDepth, h.m_Depth->m_Id);
    EXPECT_EQ(record->m_HoleKind, 0u);
    EXPECT_EQ(record->m_IdStep1, 0u);
}

TEST_F(Holes, ThroughHolesOfEveryKindRemoveTheirCylinders)
{
    struct Row {
        const char* name;
        int kind;
        int recordedKind;
        double removed;  // per unit of pi r^2
    };
    const Row rows[] = {
        {"through", 1, 1, 30.0},
        // Nothing behind the only wall: a through hole, and recorded so.
        {"two walls, one found", 2, 1, 30.0},
        // Up to the surface the drill meets: from inside, the far face.
        {"up to a surface", 3, 3, 30.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSolid* block = Block(100, 50, 30);
        const double before = block->GetVolume(0.02);
        HOLE_STRUCT h = TopHole(*block, 25, 50, "10", "5", row.kind);
        ASSERT_EQ(block->CreateHoles(&h, 0), 0);
        ExpectRemoved(*block, before, kPi * 25.0 * row.removed);
        EXPECT_EQ(h.m_HoleKind, row.recordedKind);
        auto* step = DynamicDowncast<CParamFunction>(block->GetFunction(1));
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(dynamic_cast<CParamDataHole*>(step->GetParamData())->m_HoleKind,
                  static_cast<DWORD>(row.recordedKind));
        // One wall, no bottom; the bottom face is open under the hole.
        EXPECT_EQ(block->GetSurfaceCount(), 7);
        EXPECT_EQ(block->IsPointInside(CPoint3d(50, 25, 1)), 0);
        // No depth dimension for a through hole.
        EXPECT_EQ(block->GetDimCount(), 3 + 3);
    }
}

TEST_F(Holes, ThroughTwoWallsDrillsBothSlabs)
{
    // Two slabs 10 thick with a 10 gap, in one solid: the second block's
    // faces lifted by 20.
    CSolid* s = Block(100, 50, 10);
    CParametr* dx = P("wx", "100");
    CParametr* dy = P("wy", "50");
    CParametr* dz = P("wz", "10");
    CPoint3d origin;
    ASSERT_EQ(s->CreateBlock(&origin, dx, dy, dz, 0), 0);
    for (CSurface* f : s->m_Surface)
        if ((f->ID >> 16) == 2) f->Move(CPoint3d(0, 0, 1), 20.0);
    const double before = s->GetVolume(0.02);
    ASSERT_NEAR(before, 100000.0, 1e-6);
    // The upper slab's top face.
    const DWORD top = (2u << 16) | 1u;
    HOLE_STRUCT h;
    h.m_FaceId = top;
    h.m_Edge1 = Edge(*s, top, CPoint3d(0, 0, 30), CPoint3d(100, 0, 30));
    h.m_Edge2 = Edge(*s, top, CPoint3d(0, 0, 30), CPoint3d(0, 50, 30));
    h.m_Dist1 = P("a1", FormatString("%g", Toward(*s, top, h.m_Edge1, CPoint3d(50, 25, 30), 25)).GetString());
    h.m_Dist2 = P("a2", FormatString("%g", Toward(*s, top, h.m_Edge2, CPoint3d(50, 25, 30), 50)).GetString());
    h.m_Diameter = P("ad", "8");
    h.m_Depth = P("at", "5");
    h.m_HoleKind = 2;
    ASSERT_EQ(s->CreateHoles(&h, 0), 0);
    EXPECT_EQ(h.m_HoleKind, 2);
    ExpectRemoved(*s, before, kPi * 16.0 * 20.0);
    EXPECT_EQ(s->GetSurfaceCount(), 12 + 2);
    EXPECT_EQ(s->IsPointInside(CPoint3d(50, 25, 5)), 0);
    EXPECT_EQ(s->IsPointInside(CPoint3d(50, 25, 25)), 0);
    EXPECT_EQ(s->IsPointInside(CPoint3d(60, 25, 5)), 1);
}

TEST_F(Holes, RefusalsBuildNothing)
{
    CSolid* block = Block(100, 50, 30);
    struct Row {
        const char* name;
        std::function<void(HOLE_STRUCT&)> change;
        const char* message;
    };
    const Row rows[] = {
        {"no diameter", [](HOLE_STRUCT& h) { h.m_Diameter = nullptr; }, "Parameter Diameter==NULL"},
        {"no depth", [](HOLE_STRUCT& h) { h.m_Depth = nullptr; }, "Parameter Depth==NULL"},
        {"no distance 2", [](HOLE_STRUCT& h) { h.m_Dist2 = nullptr; }, "Parameter Dist2==NULL"},
        {"diameter 0", [this](HOLE_STRUCT& h) { h.m_Diameter = P("zero", "0"); }, "rad<=0"},
        {"no face", [](HOLE_STRUCT& h) { h.m_FaceId = (9u << 16); }, "Not Found Base Plane!"},
        {"no edge", [](HOLE_STRUCT& h) { h.m_Edge2.Index = 999; }, "Not Found Base Edge2!"},
        {"parallel edges", [](HOLE_STRUCT& h) { h.m_Edge2 = h.m_Edge1; }, "Невозможная геометрия"},
        {"row without step", [](HOLE_STRUCT& h) { h.m_Count1 = 3; }, "Parameter Step1==NULL"},
        {"row without step 2", [](HOLE_STRUCT& h) { h.m_Count2 = 3; }, "Parameter Step2==NULL"},
        // A kind the dialog does not offer is refused outright: no opening,
        // no wall left lying about.
        {"unknown kind", [](HOLE_STRUCT& h) { h.m_HoleKind = 4; }, "Bad kind of hole!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HOLE_STRUCT h = TopHole(*block, 10, 20, "10", "20", 0);
        row.change(h);
        sink.texts.clear();
        EXPECT_EQ(block->CreateHoles(&h, 0), 1);
        ASSERT_FALSE(sink.texts.empty());
        EXPECT_NE(sink.texts.back().find(row.message), std::string::npos) << sink.texts.back();
        EXPECT_EQ(block->GetSurfaceCount(), 6);
        EXPECT_EQ(block->GetNumFunctions(), 1);
        EXPECT_TRUE(block->GetSurfaceById(kTop)->m_Cutout.empty());
    }
    sink.texts.clear();
    EXPECT_EQ(block->CreateHoles(nullptr, 0), 1);
    EXPECT_TRUE(sink.Saw("Ptr to HOLE_STRUCT==NULL!"));
}

TEST_F(Holes, CurvedFaceIsRefused)
{
    auto* cylinder = new CSolid;
    CPoint3d base;
    ASSERT_EQ(cylinder->CreateCylinder(&base, P("cd", "60"), P("ch", "100"), 0), 0);
    ASSERT_EQ(doc.AddFigure(cylinder), 0);
    HOLE_STRUCT h;
    h.m_FaceId = (1u << 16) | 0u;  // the mantle
    h.m_Dist1 = P("c1", "10");
    h.m_Dist2 = P("c2", "10");
    h.m_Diameter = P("c3", "5");
    h.m_Depth = P("c4", "5");
    EXPECT_EQ(cylinder->CreateHoles(&h, 0), 1);
    EXPECT_TRUE(sink.Saw("Поверхность не плоская!"));
    EXPECT_EQ(cylinder->GetSurfaceCount(), 3);
}

TEST_F(Holes, RowsStepAlongTheirDistance)
{
    struct Row {
        const char* name;
        int count1, count2;
        bool step1;
        int holes;
        CPoint3d firstToSecond;  // from the first hole to the second
    };
    const Row rows[] = {
        // Both counts: one row along distance 1, as long as the larger count.
        {"both counts", 3, 5, true, 5, CPoint3d(0, 6, 0)},
        {"along distance 1", 3, 0, true, 3, CPoint3d(0, 6, 0)},
        {"along distance 2 without step 1", 0, 4, false, 4, CPoint3d(15, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSolid* block = Block(100, 50, 30);
        const double before = block->GetVolume(0.02);
        HOLE_STRUCT h = TopHole(*block, 10, 20, "4", "5", 0);
        h.m_Count1 = row.count1;
        h.m_Count2 = row.count2;
        if (row.step1) h.m_Step1 = P(Next("s1"), "6");
        h.m_Step2 = P(Next("s2"), "15");
        ASSERT_EQ(block->CreateHoles(&h, 0), 0);
        ExpectRemoved(*block, before, row.holes * kPi * 4.0 * 5.0);
        EXPECT_EQ(block->GetSurfaceCount(), 6 + 2 * row.holes);
        ASSERT_EQ(block->GetContourCount(), row.holes);
        const CPoint3d first = *dynamic_cast<CLineFig*>(block->GetContour(0))->GetPoint(0);
        const CPoint3d second = *dynamic_cast<CLineFig*>(block->GetContour(1))->GetPoint(0);
        EXPECT_LT(first.DistanceTo(CPoint3d(20, 10, 30)), 1e-6);
        EXPECT_LT((second - first).DistanceTo(row.firstToSecond), 1e-6);
        // Dimensions of the first hole only.
        EXPECT_EQ(block->GetDimCount(), 3 + 4);
        auto* record = dynamic_cast<CParamDataHole*>(
            DynamicDowncast<CParamFunction>(block->GetFunction(1))->GetParamData());
        EXPECT_EQ(record->m_Count1, static_cast<DWORD>(row.count1));
        EXPECT_EQ(record->m_Count2, static_cast<DWORD>(row.count2));
    }
}

// Each hole operation replays from its step after a parameter changes:
// the same face ids, the new size.
TEST_F(Holes, StepsReplayWithTheSameFaceIdsAfterAParameterChange)
{
    struct Row {
        const char* name;
        int kind;
        int count2;
        // Removed volume per pi r^2 for each diameter.
        double perArea;
    };
    const Row rows[] = {
        {"blind", 0, 0, 20.0},
        {"through", 1, 0, 30.0},
        {"row", 0, 3, 3 * 20.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSolid* block = Block(100, 50, 30);
        const double before = block->GetVolume(0.02);
        HOLE_STRUCT h = TopHole(*block, 10, 20, "10", "20", row.kind);
        h.m_Count2 = row.count2;
        h.m_Step2 = P(Next("st"), "20");
        ASSERT_EQ(block->CreateHoles(&h, 0), 0);
        const std::vector<DWORD> ids = Ids(*block);
        ExpectRemoved(*block, before, kPi * 25.0 * row.perArea);

        h.m_Diameter->SetExpression("6", doc.GetParamOwner(h.m_Diameter));
        h.m_Diameter->m_Changed = 1;
        ASSERT_EQ(block->Rebuild(0), 0) << (sink.texts.empty() ? "" : sink.texts.back());
        h.m_Diameter->m_Changed = 0;
        EXPECT_EQ(Ids(*block), ids);
        ExpectRemoved(*block, before, kPi * 9.0 * row.perArea);
        // Still one step each.
        EXPECT_EQ(block->GetNumFunctions(), 2);
    }
}

TEST_F(Holes, StepStoresAndLoadsWithTheDocumentAndReplaysThere)
{
    CSolid* block = Block(100, 50, 30);
    HOLE_STRUCT h = TopHole(*block, 10, 20, "10", "20", 0);
    h.m_Threaded = 1;
    h.m_ThreadLength = P("thr", "12");
    h.m_Count1 = 2;
    h.m_Step1 = P("stp", "15");
    h.m_HoleLead = 0;
    ASSERT_EQ(block->CreateHoles(&h, 0), 0);
    const std::vector<DWORD> ids = Ids(*block);
    const double volume = block->GetVolume(0.02);

    const std::string path = PathOf("hole.wrk"), again = PathOf("hole_again.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    auto* back = dynamic_cast<CSolid*>(loaded.GetFigure(CPartID(), block->m_ID));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetNumFunctions(), 2);
    auto* a = dynamic_cast<CParamDataHole*>(DynamicDowncast<CParamFunction>(block->GetFunction(1))->GetParamData());
    auto* b = dynamic_cast<CParamDataHole*>(DynamicDowncast<CParamFunction>(back->GetFunction(1))->GetParamData());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->m_FaceId, a->m_FaceId);
    EXPECT_EQ(b->m_Edge1, a->m_Edge1);
    EXPECT_EQ(b->m_Edge2, a->m_Edge2);
    for (auto field : {&CParamDataHole::m_IdDist1, &CParamDataHole::m_IdDist2, &CParamDataHole::m_IdDiameter,
                       &CParamDataHole::m_IdDepth, &CParamDataHole::m_HoleKind, &CParamDataHole::m_Threaded,
                       &CParamDataHole::m_IdThreadLength, &CParamDataHole::m_Count1, &CParamDataHole::m_Count2,
                       &CParamDataHole::m_IdStep1, &CParamDataHole::m_IdStep2})
        EXPECT_EQ(b->*field, a->*field);
    EXPECT_EQ(b->m_IdThreadLength, h.m_ThreadLength->m_Id);
    EXPECT_EQ(b->m_Threaded, 1u);

    // The loaded solid replays its whole history to the same faces.
    ASSERT_EQ(back->Rebuild(1), 0) << (sink.texts.empty() ? "" : sink.texts.back());
    EXPECT_EQ(Ids(*back), ids);
    EXPECT_NEAR(back->GetVolume(0.02), volume, volume * 1e-4);
    ASSERT_TRUE(loaded.OnSaveDocument(again.c_str()));
}

// Plates and blocks of real size, drilled from their top or their bottom
// face, one hole or a row: each removes its cylinders (n pi r^2 times the
// depth, or the thickness for a through hole) and nothing else.
TEST_F(Holes, PlatesAndBlocksFromEitherFace)
{
    struct Row {
        const char* name;
        double x, y, z;  // the block
        bool top;        // drilled from the top face, else the bottom
        int kind;
        int count1, count2;
        double step1, step2;
        double diameter, depth;
        // The first hole's distances from the edges y = 0 and x = 0.
        double l1 = 100, l2 = 80;
    };
    const Row rows[] = {
        {"plate, top, through", 1000, 1000, 100, true, 1, 0, 0, 0, 0, 50, 30},
        {"plate, top, blind", 1000, 1000, 100, true, 0, 0, 0, 0, 0, 50, 30},
        {"plate, bottom, through", 1000, 1000, 100, false, 1, 0, 0, 0, 0, 50, 30},
        {"plate, bottom, blind", 1000, 1000, 100, false, 0, 0, 0, 0, 0, 50, 30},
        {"plate, top, row of 5 along distance 1, through", 1000, 1000, 100, true, 1, 5, 0, 150, 0, 40, 30},
        {"plate, bottom, row of 4 along distance 2, blind", 1000, 1000, 100, false, 0, 0, 4, 0, 200, 40, 30},
        {"plate, top, row of 3 through", 1000, 1000, 100, true, 1, 3, 0, 250, 0, 20, 30},
        // Axes along the lines the faces' cells are cut along.
        {"plate, bottom, through the middle", 1000, 1000, 100, false, 1, 0, 0, 0, 0, 30, 30, 500, 500},
        {"plate, top, row of 3 blind on the halves", 1000, 1000, 100, true, 0, 3, 0, 250, 0, 30, 30, 250, 250},
        {"block, top, through", 300, 200, 150, true, 1, 0, 0, 0, 0, 30, 40, 40, 50},
        {"block, bottom, blind", 300, 200, 150, false, 0, 0, 0, 0, 0, 30, 40, 40, 50},
        {"block, bottom, row of 3 along distance 2, through", 300, 200, 150, false, 1, 0, 3, 0, 70, 16, 40, 40, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sink.texts.clear();
        CSolid* block = Block(row.x, row.y, row.z);
        const double before = block->GetVolume(0.02);
        ASSERT_NEAR(before, row.x * row.y * row.z, 1e-6 * before);
        const DWORD face = row.top ? kTop : kBottom;
        const double z = row.top ? row.z : 0.0;
        const CPoint3d inside(row.x / 2, row.y / 2, z);
        HOLE_STRUCT h;
        h.m_FaceId = face;
        h.m_Edge1 = Edge(*block, face, CPoint3d(0, 0, z), CPoint3d(row.x, 0, z));
        h.m_Edge2 = Edge(*block, face, CPoint3d(0, 0, z), CPoint3d(0, row.y, z));
        const double l1 = row.l1, l2 = row.l2;
        h.m_Dist1 = P(Next("l1"), FormatString("%g", Toward(*block, face, h.m_Edge1, inside, l1)).GetString());
        h.m_Dist2 = P(Next("l2"), FormatString("%g", Toward(*block, face, h.m_Edge2, inside, l2)).GetString());
        h.m_Diameter = P(Next("d"), FormatString("%g", row.diameter).GetString());
        h.m_Depth = P(Next("t"), FormatString("%g", row.depth).GetString());
        h.m_HoleKind = row.kind;
        h.m_Count1 = row.count1;
        h.m_Count2 = row.count2;
        if (row.count1) h.m_Step1 = P(Next("s"), FormatString("%g", row.step1).GetString());
        if (row.count2) h.m_Step2 = P(Next("s"), FormatString("%g", row.step2).GetString());
        const int params = doc.GetParamTable(CPartID())->GetCount();
        ASSERT_EQ(block->CreateHoles(&h, 0), 0) << (sink.texts.empty() ? "" : sink.texts.back());
        EXPECT_TRUE(sink.texts.empty()) << sink.texts.front();
        EXPECT_EQ(doc.GetParamTable(CPartID())->GetCount(), params);

        const int n1 = std::max(row.count1, 1), n2 = std::max(row.count2, 1);
        const double r = row.diameter / 2;
        const double length = row.kind == 0 ? row.depth : row.z;
        const double removed = n1 * n2 * kPi * r * r * length;
        // Walls and openings are polygons within the chord tolerance 0.02 of
        // their circles: at most a band that wide round each hole.
        EXPECT_NEAR(before - block->GetVolume(0.02), removed, n1 * n2 * 2 * kPi * r * 0.02 * length);
        // A wall and, for a blind hole, a bottom per hole.
        EXPECT_EQ(block->GetSurfaceCount(), 6 + n1 * n2 * (row.kind == 0 ? 2 : 1));
        // The centres: the axis of every hole is empty where the material
        // would be, the material between them is still there.
        const double inward = row.top ? -1.0 : 1.0;
        for (int i = 0; i < n1; ++i)
            for (int j = 0; j < n2; ++j) {
                const CPoint3d c(l2 + j * row.step2, l1 + i * row.step1, z);
                EXPECT_EQ(block->IsPointInside(c + CPoint3d(0, 0, inward * length / 2)), 0) << i << " " << j;
                EXPECT_EQ(block->IsPointInside(c + CPoint3d(r * 1.2, 0, inward * length / 2)), 1) << i << " " << j;
                if (row.kind == 0) {
                    EXPECT_EQ(block->IsPointInside(c + CPoint3d(0, 0, inward * (length + 1))), 1) << i << " " << j;
                }
            }
        // One step, whatever the count.
        EXPECT_EQ(block->GetNumFunctions(), 2);
    }
}

// A hole that cannot be made leaves everything as it was: a row whose later
// holes run off the face after the first ones were drilled, a centre off
// the face, a blind hole as deep as the plate.
TEST_F(Holes, RefusedHoleLeavesTheSolidAsItWas)
{
    struct Row {
        const char* name;
        double l1, l2;
        int kind, count1;
        double step1, depth;
    };
    const Row rows[] = {
        {"row running off the plate", 100, 100, 1, 6, 200, 30},
        {"centre off the plate", -100, 100, 1, 0, 0, 30},
        {"centre on the edge", 0, 100, 0, 0, 0, 30},
        {"blind hole through the plate", 100, 100, 0, 0, 0, 150},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSolid* block = Block(1000, 1000, 100);
        const double before = block->GetVolume(0.02);
        const std::vector<DWORD> ids = Ids(*block);
        const CPoint3d inside(500, 500, 100);
        HOLE_STRUCT h;
        h.m_FaceId = kTop;
        h.m_Edge1 = Edge(*block, kTop, CPoint3d(0, 0, 100), CPoint3d(1000, 0, 100));
        h.m_Edge2 = Edge(*block, kTop, CPoint3d(0, 0, 100), CPoint3d(0, 1000, 100));
        h.m_Dist1 = P(Next("l1"), FormatString("%g", Toward(*block, kTop, h.m_Edge1, inside, row.l1)).GetString());
        h.m_Dist2 = P(Next("l2"), FormatString("%g", Toward(*block, kTop, h.m_Edge2, inside, row.l2)).GetString());
        h.m_Diameter = P(Next("d"), "50");
        h.m_Depth = P(Next("t"), FormatString("%g", row.depth).GetString());
        h.m_HoleKind = row.kind;
        h.m_Count1 = row.count1;
        if (row.count1) h.m_Step1 = P(Next("s"), FormatString("%g", row.step1).GetString());
        const int params = doc.GetParamTable(CPartID())->GetCount();
        const int dims = block->GetDimCount();
        sink.texts.clear();
        EXPECT_EQ(block->CreateHoles(&h, 0), 1);
        EXPECT_FALSE(sink.texts.empty());
        EXPECT_EQ(doc.GetParamTable(CPartID())->GetCount(), params);
        EXPECT_EQ(Ids(*block), ids);
        EXPECT_EQ(block->GetNumFunctions(), 1);
        EXPECT_EQ(block->GetContourCount(), 0);
        EXPECT_EQ(block->GetDimCount(), dims);
        for (CSurface* f : block->m_Surface) EXPECT_TRUE(f->m_Cutout.empty()) << f->ID;
        EXPECT_NEAR(block->GetVolume(0.02), before, 1e-6 * before);
        // And the solid still takes a hole afterwards.
        h.m_Count1 = 0;
        h.m_HoleKind = 1;
        h.m_Dist1->SetExpression(FormatString("%g", Toward(*block, kTop, h.m_Edge1, inside, 300)).GetString(),
                                 doc.GetParamOwner(h.m_Dist1));
        h.m_Dist2->SetExpression(FormatString("%g", Toward(*block, kTop, h.m_Edge2, inside, 300)).GetString(),
                                 doc.GetParamOwner(h.m_Dist2));
        ASSERT_EQ(block->CreateHoles(&h, 0), 0) << (sink.texts.empty() ? "" : sink.texts.back());
        EXPECT_NEAR(before - block->GetVolume(0.02), kPi * 625 * 100, 2 * kPi * 25 * 0.02 * 100);
    }
}

TEST_F(Holes, FaceAlongARayIsTheNearestAheadOfItsStart)
{
    CSolid* block = Block(100, 50, 30);
    CPoint3d hit;
    CPoint3d inside(10, 10, 10), up(0, 0, 1), down(0, 0, -1);
    EXPECT_EQ(block->FindFaceAlongRay(&inside, &up, &hit), block->GetSurfaceById(kTop));
    EXPECT_LT(hit.DistanceTo(CPoint3d(10, 10, 30)), 1e-9);
    EXPECT_EQ(block->FindFaceAlongRay(&inside, &down, &hit), block->GetSurfaceById(kBottom));
    // From a point on the top face: its own face is too near to count.
    CPoint3d onTop(10, 10, 30);
    EXPECT_EQ(block->FindFaceAlongRay(&onTop, &up, &hit), nullptr);
    EXPECT_EQ(block->FindFaceAlongRay(&onTop, &down, &hit), block->GetSurfaceById(kBottom));
    CPoint3d outside(200, 10, 10);
    EXPECT_EQ(block->FindFaceAlongRay(&outside, &up, &hit), nullptr);
}

TEST_F(Holes, DrillHoleOnItsOwnFromAPointOfTheFaceFrame)
{
    CSolid* block = Block(100, 50, 30);
    const double before = block->GetVolume(0.02);
    CSurface* bottom = block->GetSurfaceById(kBottom);
    CSystemCoord cs;
    ASSERT_EQ(bottom->GetPlaneCS(&cs), 0);
    CPoint3d at(50, 25, 0);
    at.ToLocal(cs);
    ASSERT_EQ(block->DrillHole(bottom, &at, 5.0, 12.0, 0, 0), 0);
    ExpectRemoved(*block, before, kPi * 25.0 * 12.0);
    EXPECT_EQ(block->IsPointInside(CPoint3d(50, 25, 6)), 0);
    EXPECT_EQ(block->IsPointInside(CPoint3d(50, 25, 20)), 1);
    // No step of its own.
    EXPECT_EQ(block->GetNumFunctions(), 1);
    // A kind past the four is refused and leaves nothing behind.
    const int faces = block->GetSurfaceCount();
    EXPECT_EQ(block->DrillHole(block->GetSurfaceById(kTop), &at, 5.0, 12.0, 7, 0), 1);
    EXPECT_EQ(block->GetSurfaceCount(), faces);
}

TEST_F(Holes, DrilledHoleMustLieWhollyOnWhatIsLeftOfItsFace)
{
    // Beside a through hole of radius 5 at (30, 25) in a 100 x 50 x 30
    // block: the new hole's circle has to lie on the top face and clear of
    // that hole, or nothing is drilled; the far face is asked the same.
    struct Row {
        const char* name;
        CPoint3d centre;
        double radius;
        bool drilled;
    };
    const Row rows[] = {
        {"clear of the hole", {41, 25, 30}, 5.0, true},
        {"clear of the hole and the border", {94, 44, 30}, 5.0, true},
        {"inside the hole", {30, 25, 30}, 3.0, false},
        {"overlapping the hole", {38, 25, 30}, 5.0, false},
        {"round the hole", {30, 25, 30}, 8.0, false},
        {"past the border", {97, 25, 30}, 5.0, false},
        {"past a corner", {96, 47, 30}, 5.0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSolid* block = Block(100, 50, 30);
        CSurface* top = block->GetSurfaceById(kTop);
        CSystemCoord cs;
        ASSERT_EQ(top->GetPlaneCS(&cs), 0);
        CPoint3d first(30, 25, 30);
        first.ToLocal(cs);
        ASSERT_EQ(block->DrillHole(top, &first, 5.0, 0.0, 1, 0), 0);
        const double before = block->GetVolume(0.02);
        const int faces = block->GetSurfaceCount();
        const size_t cutouts = top->m_Cutout.size();
        CPoint3d at = row.centre;
        at.ToLocal(cs);
        sink.texts.clear();
        EXPECT_EQ(block->DrillHole(top, &at, row.radius, 0.0, 1, 0), row.drilled ? 0 : 1);
        if (row.drilled) {
            ExpectRemoved(*block, before, kPi * row.radius * row.radius * 30.0);
            EXPECT_EQ(block->IsPointInside(CPoint3d(row.centre.x, row.centre.y, 15)), 0);
        } else {
            EXPECT_TRUE(sink.Saw("Отверстие выходит за границы поверхности"));
            EXPECT_EQ(block->GetSurfaceCount(), faces);
            EXPECT_EQ(top->m_Cutout.size(), cutouts);
            EXPECT_NEAR(block->GetVolume(0.02), before, before * 1e-9);
        }
    }
}

TEST_F(Holes, RiftMillsAHalfRoundGroove)
{
    CSolid* block = Block(100, 50, 30);
    const double before = block->GetVolume(0.02);
    CLineFig axis(CPoint3d(20, 25, 30), CPoint3d(80, 25, 30));
    const double r = 3.0, L = 60.0;
    ASSERT_EQ(block->CreateRift(static_cast<int>(kTop), &axis, r, 0), 0);
    // The groove's section is drawn through five points of the half circle:
    // what it removes lies between the half polygon through them and the
    // true half-round groove with its quarter-ball ends.
    const double round = kPi * r * r * (L - 2 * r) / 2.0 + 2.0 / 3.0 * kPi * r * r * r;
    const double polygon = std::sqrt(2.0) * r * r * (L - 2 * r);
    const double removed = before - block->GetVolume(0.02);
    EXPECT_GT(removed, polygon);
    EXPECT_LT(removed, round * 1.01);
    EXPECT_EQ(block->GetSurfaceCount(), 7);
    EXPECT_EQ(block->GetSurfaceById((2u << 16) | 0u), block->GetSurface(6));
    EXPECT_EQ(block->IsPointInside(CPoint3d(50, 25, 29)), 0);
    EXPECT_EQ(block->IsPointInside(CPoint3d(50, 25, 26)), 1);
    // No step.
    EXPECT_EQ(block->GetNumFunctions(), 1);
}

TEST_F(Holes, RiftRefusals)
{
    CSolid* block = Block(100, 50, 30);
    CLineFig outside(CPoint3d(20, 25, 30), CPoint3d(180, 25, 30));
    EXPECT_EQ(block->CreateRift(static_cast<int>(kTop), &outside, 3.0, 0), 1);
    EXPECT_TRUE(sink.Saw("Рифт выходит за границы поверхности"));
    EXPECT_EQ(block->CreateRift(static_cast<int>(kTop), nullptr, 3.0, 0), 1);
    EXPECT_TRUE(sink.Saw("axis==NULL!\nCSolid::CreateRift"));
    CLineFig axis(CPoint3d(20, 25, 30), CPoint3d(80, 25, 30));
    EXPECT_EQ(block->CreateRift(12345, &axis, 3.0, 0), 1);
    EXPECT_TRUE(sink.Saw("Bad SurfId!\nCSolid::CreateRift"));
    EXPECT_EQ(block->GetSurfaceCount(), 6);
}

// Holes drilled one after another from both faces of a plate, the later
// ones through faces that earlier holes have cut into many cells: the axis
// of the last one runs along a border between two of them.
TEST_F(Holes, HoleAfterHolesFromBothFaces)
{
    CSolid* block = Block(1000, 1000, 100);
    const double before = block->GetVolume(0.02);
    struct Step {
        DWORD face;
        double z, l1, l2, diameter;
        int kind, count1, count2;
        double removed;  // per pi: n r^2 times the length
        double band;     // per 2 pi: n r times the length, times the chord
    };
    const Step steps[] = {
        {kTop, 100, 100, 80, 50, 1, 0, 0, 625.0 * 100, 25.0 * 100},
        {kBottom, 0, 100, 600, 50, 0, 0, 0, 625.0 * 30, 25.0 * 30},
        {kBottom, 0, 300, 250, 30, 1, 4, 5, 5 * 225.0 * 100, 5 * 15.0 * 100},
        {kBottom, 0, 500, 100, 30, 1, 0, 0, 225.0 * 100, 15.0 * 100},
    };
    double removed = 0.0, band = 0.0;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.l1);
        const CPoint3d inside(500, 500, st.z);
        HOLE_STRUCT h;
        h.m_FaceId = st.face;
        h.m_Edge1 = Edge(*block, st.face, CPoint3d(0, 0, st.z), CPoint3d(1000, 0, st.z));
        h.m_Edge2 = Edge(*block, st.face, CPoint3d(0, 0, st.z), CPoint3d(0, 1000, st.z));
        h.m_Dist1 = P(Next("l1"), FormatString("%g", Toward(*block, st.face, h.m_Edge1, inside, st.l1)).GetString());
        h.m_Dist2 = P(Next("l2"), FormatString("%g", Toward(*block, st.face, h.m_Edge2, inside, st.l2)).GetString());
        h.m_Diameter = P(Next("d"), FormatString("%g", st.diameter).GetString());
        h.m_Depth = P(Next("t"), "30");
        h.m_HoleKind = st.kind;
        h.m_Count1 = st.count1;
        h.m_Count2 = st.count2;
        h.m_Step1 = P(Next("s"), "150");
        h.m_Step2 = P(Next("s"), "150");
        sink.texts.clear();
        ASSERT_EQ(block->CreateHoles(&h, 0), 0) << (sink.texts.empty() ? "" : sink.texts.back());
        removed += kPi * st.removed;
        band += 2 * kPi * st.band * 0.02;
        EXPECT_NEAR(before - block->GetVolume(0.02), removed, band);
    }
    EXPECT_EQ(block->IsPointInside(CPoint3d(100, 500, 50)), 0);
    EXPECT_EQ(block->IsPointInside(CPoint3d(100, 520, 50)), 1);
}
