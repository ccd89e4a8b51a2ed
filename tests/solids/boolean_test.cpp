// Boolean subtraction and union, trims and cuts of solids: volumes against
// their analytic values, untouched solids after misses and failures, the
// recorded steps replayed with the same face ids, and their records.
#include "../document/doc_fixture.h"
#include "solid_edges_check.h"
#include "solid_shapes.h"

#include "architecture/smartline.h"
#include "curves/figures/linefig.h"
#include "document/paramfunc.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "solids/solid_faces.h"
#include "surfaces/trimline.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

std::string Said(const MessageCapture& sink)
{
    std::string all;
    for (const std::string& t : sink.texts) all += t + "\n";
    return all;
}

std::vector<DWORD> Ids(const CSolid& s)
{
    std::vector<DWORD> ids;
    for (const CSurface* f : s.m_Surface) ids.push_back(f->ID);
    return ids;
}

// A block of the document whose sides are its parameters "dx", "dy" and
// "dz" (their expressions given); its height's parameter goes to `dz`.
// Nullptr when it cannot be built.
CSolid* AddBlockOfParameters(CVexoDoc& doc, const char* x, const char* y, const char* z, CParametr*& dz)
{
    CParametr* dx = doc.AddParam("dx", x, nullptr, 0);
    CParametr* dy = doc.AddParam("dy", y, nullptr, 0);
    dz = doc.AddParam("dz", z, nullptr, 0);
    auto block = std::make_unique<CSolid>();
    CPoint3d corner;
    if (block->CreateBlock(&corner, dx, dy, dz, 0) != 0 || doc.AddFigure(block.get()) != 0) return nullptr;
    return block.release();
}

// The solid's volume from its mesh at the operations' tolerance; -1 when it
// cannot be meshed.
double MeshVolume(CSolid& s)
{
    if (s.Tessellate(0.01, 1) != 0) return -1.0;
    return s.GetVolume(0.01);
}

// Solid `id` of the document after it is saved to `path` and opened again
// into `loaded`; nullptr when any of that fails.
CSolid* SavedAndOpened(CVexoDoc& doc, const std::string& path, CVexoDoc& loaded, DWORD id)
{
    if (!doc.OnSaveDocument(path.c_str()) || !loaded.OnOpenDocument(path.c_str())) return nullptr;
    return dynamic_cast<CSolid*>(loaded.GetFigure(CPartID(), id));
}

// A refused Boolean leaves its target as it was: the same faces, none of
// them trimmed or cut, the same volume, no tool kept.
void ExpectAsBefore(CSolid& target, const std::vector<DWORD>& ids, double volume)
{
    EXPECT_EQ(Ids(target), ids);
    for (const CSurface* f : target.m_Surface) {
        EXPECT_TRUE(f->m_TrimLine.empty());
        EXPECT_TRUE(f->m_Cutout.empty());
    }
    EXPECT_NEAR(target.GetVolume(0.1), volume, 1e-6);
    EXPECT_TRUE(target.m_Tools.empty());
}

// A new expression for a parameter, marked changed as an edit in the
// document marks it.
void ChangeParameter(CVexoDoc& doc, CParametr* p, const char* expression)
{
    p->SetExpression(expression, doc.GetParamOwner(p));
    p->m_Changed = 1;
}

}  // namespace

TEST(SolidBoolean, AnInnerCubeLeavesAClosedVoid)
{
    MessageCapture sink;
    auto cube = Block(100, 100, 100);
    auto inner = Block(50, 50, 50, CPoint3d(25, 25, 25));
    ASSERT_TRUE(cube && inner);
    CSolid* tool = inner.release();
    ASSERT_EQ(cube->Subtract(tool, 0), 0) << Said(sink);
    EXPECT_EQ(cube->GetSurfaceCount(), 12);
    EXPECT_NEAR(cube->GetVolume(0.1), 875000.0, 1e-3);
    ASSERT_EQ(cube->m_Tools.size(), 1u);
    EXPECT_EQ(cube->m_Tools[0], tool);
    // The void's walls face into it: a point in the void is outside.
    EXPECT_EQ(cube->IsPointInside(CPoint3d(50, 50, 50)), 0);
    EXPECT_EQ(cube->IsPointInside(CPoint3d(10, 10, 10)), 1);
}

TEST(SolidBoolean, ACylinderThroughABlockRemovesItsVolume)
{
    MessageCapture sink;
    auto block = Block(100, 100, 50);
    auto cyl = Cylinder(40, 100, CPoint3d(50, 50, -25));
    ASSERT_TRUE(block && cyl);
    ASSERT_EQ(block->Subtract(cyl.release(), 0), 0) << Said(sink);
    const double expected = 100.0 * 100 * 50 - kPi * 20 * 20 * 50;
    // Measured on fine cells: the hole's wall then follows the circle.
    EXPECT_NEAR(MeshVolume(*block), expected, expected * 1e-3);
    EXPECT_EQ(block->IsPointInside(CPoint3d(50, 50, 25)), 0);
    EXPECT_EQ(block->IsPointInside(CPoint3d(10, 10, 25)), 1);
}

TEST(SolidBoolean, ADisjointToolLeavesTheTargetOrAddsItsVolume)
{
    MessageCapture sink;
    struct {
        int subtract;
        double volume;
        int faces;
    } cases[] = {{1, 1000.0, 6}, {0, 1000.0 + 8000.0, 12}};
    for (const auto& c : cases) {
        auto target = Block(10, 10, 10);
        auto tool = Block(20, 20, 20, CPoint3d(100, 0, 0));
        ASSERT_TRUE(target && tool);
        const std::vector<DWORD> before = Ids(*target);
        CSolid* t = tool.release();
        ASSERT_EQ(c.subtract ? target->Subtract(t, 0) : target->Unite(t, 0), 0) << Said(sink);
        EXPECT_EQ(target->GetSurfaceCount(), c.faces) << c.subtract;
        EXPECT_NEAR(target->GetVolume(0.1), c.volume, 1e-6) << c.subtract;
        // The target's own faces keep their ids; the tool's come with the
        // Boolean step's number.
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(target->m_Surface[i]->ID, before[i]);
        for (int i = 6; i < target->GetSurfaceCount(); ++i) EXPECT_EQ(target->GetSurface(i)->ID >> 16, 2u);
        ASSERT_EQ(target->GetNumFunctions(), 2);
        auto* step = DynamicDowncast<CParamFunction>(target->GetFunction(1));
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->m_Code, static_cast<DWORD>(c.subtract ? kStepSubtract : kStepUnite));
        CSelectPrim ref;
        step->GetParamData()->GetSource(ref, 0);
        EXPECT_EQ(ref.ID, t->m_ID);
    }
}

TEST(SolidBoolean, RefusalsAndFailuresLeaveTheTargetAsItWas)
{
    MessageCapture sink;
    auto target = Block(100, 100, 50);
    ASSERT_TRUE(target);
    const std::vector<DWORD> ids = Ids(*target);
    const double volume = target->GetVolume(0.1);

    EXPECT_EQ(target->Subtract(nullptr, 0), 1);
    EXPECT_TRUE(sink.Saw("Ptr==NULL!"));

    // A mesh solid cannot be cut by a solid of faces, nor the other way.
    CSolid mesh;
    mesh.MakeCellBox(10, 10, 10);
    EXPECT_EQ(target->Subtract(&mesh, 0), 1);
    EXPECT_TRUE(sink.Saw("Булевские операции только\n для тел образованных поверхностями!"));
    EXPECT_EQ(mesh.Unite(target.get(), 0), 1);

    // A face of the target that cannot be trimmed fails the operation after
    // the tool's faces were trimmed and the target's got their crossing
    // curves: the target gets its faces back.
    auto tool = Cylinder(40, 100, CPoint3d(50, 50, -25));
    ASSERT_TRUE(tool);
    auto* broken = new CTrimLine;
    broken->m_dir = 2;
    target->GetSurface(0)->m_TrimLine.push_back(broken);
    EXPECT_EQ(target->Subtract(tool.get(), 0), 1);
    EXPECT_TRUE(sink.Saw("Bad dir to trim"));
    ExpectAsBefore(*target, ids, volume);
    EXPECT_EQ(target->GetNumFunctions(), 1);

    // Two mesh solids merge their cells; nothing is recorded or kept.
    CSolid a;
    a.MakeCellBox(10, 10, 10);
    auto* b = new CSolid;
    b->MakeCellBox(5, 5, 5);
    const int cells = a.m_CellFace.GetCellCount() + b->m_CellFace.GetCellCount();
    EXPECT_EQ(a.Unite(b, 0), 0);
    EXPECT_EQ(a.m_CellFace.GetCellCount(), cells);
    EXPECT_EQ(a.GetNumFunctions(), 0);
    EXPECT_TRUE(a.m_Tools.empty());
}

TEST(SolidTrim, AMidPlaneHalvesTheBlockAndAMissChangesNothing)
{
    MessageCapture sink;
    struct {
        CPlane plane;
        CPoint3d keep;
        CPoint3d inside, outside;
    } cases[] = {
        {CPlane(1, 0, 0, -50), CPoint3d(0, 0, 0), CPoint3d(25, 50, 25), CPoint3d(75, 50, 25)},
        {CPlane(0, 0, 1, -25), CPoint3d(0, 0, 100), CPoint3d(50, 50, 40), CPoint3d(50, 50, 10)},
    };
    for (const auto& c : cases) {
        auto block = Block(100, 100, 50);
        ASSERT_TRUE(block);
        CPlane plane = c.plane;
        CPoint3d keep = c.keep;
        ASSERT_EQ(block->TrimByPlane(&plane, &keep, 0), 0) << Said(sink);
        EXPECT_NEAR(block->GetVolume(0.1), 250000.0, 0.25);
        EXPECT_EQ(block->GetSurfaceCount(), 6);
        EXPECT_EQ(block->IsPointInside(c.inside), 1);
        EXPECT_EQ(block->IsPointInside(c.outside), 0);
        // No step: the plane trim is not part of the history.
        EXPECT_EQ(block->GetNumFunctions(), 1);
    }

    auto block = Block(100, 100, 50);
    ASSERT_TRUE(block);
    const std::vector<DWORD> ids = Ids(*block);
    CPlane miss(1, 0, 0, -500);
    CPoint3d keep(0, 0, 0);
    EXPECT_EQ(block->TrimByPlane(&miss, &keep, 0), 1);
    EXPECT_TRUE(sink.Saw("No Crossing Solid & Plane"));
    EXPECT_EQ(Ids(*block), ids);
    EXPECT_NEAR(block->GetVolume(0.1), 500000.0, 1e-3);
}

TEST(SolidTrim, ASurfaceAcrossTheBlockCutsOffTheSideItFacesAway)
{
    MessageCapture sink;
    auto block = Block(100, 100, 50);
    ASSERT_TRUE(block);
    // A flat sheet at x = 30 wider than the block, its normal along +x:
    // the part beyond it (x > 30) goes.
    CSurface sheet;
    ASSERT_EQ(MakeStripFace(sheet, CPoint3d(30, -20, -20), CPoint3d(30, 120, -20), CPoint3d(0, 0, 1), 90), 0);
    SSurfacePoint at;
    ASSERT_EQ(sheet.EvaluateFull(1, 1, at, 3), 0);
    if (at.N.x < 0) sheet.FlipNormals();
    ASSERT_EQ(block->TrimBySurface(&sheet, 0, 0), 0) << Said(sink);
    EXPECT_NEAR(block->GetVolume(0.1), 30.0 * 100 * 50, 1e-2);
    EXPECT_EQ(block->IsPointInside(CPoint3d(15, 50, 25)), 1);
    EXPECT_EQ(block->IsPointInside(CPoint3d(60, 50, 25)), 0);

    // A sheet that misses: an information box, nothing changed.
    auto whole = Block(100, 100, 50);
    CSurface far;
    ASSERT_EQ(MakeStripFace(far, CPoint3d(300, -20, -20), CPoint3d(300, 120, -20), CPoint3d(0, 0, 1), 90), 0);
    const std::vector<DWORD> ids = Ids(*whole);
    EXPECT_EQ(whole->TrimBySurface(&far, 0, 0), 1);
    EXPECT_TRUE(sink.Saw("Нет пересечения тела с поверхностью!"));
    EXPECT_EQ(Ids(*whole), ids);
}

TEST(SolidTrim, ARectangularSketchCutsAPocketThrough)
{
    MessageCapture sink;
    auto block = Block(100, 100, 50);
    ASSERT_TRUE(block);
    // A 40 x 20 rectangle in the plane z = 0 at (30, 40).
    const CPoint3d pts[5] = {CPoint3d(30, 40, 0), CPoint3d(70, 40, 0), CPoint3d(70, 60, 0), CPoint3d(30, 60, 0),
                             CPoint3d(30, 40, 0)};
    CLineFig outline(pts, 5);
    ASSERT_EQ(block->CutBySketch(&outline, 0, 0), 0) << Said(sink);
    ASSERT_EQ(block->Tessellate(0.05, 1), 0);
    EXPECT_NEAR(block->GetVolume(0.05), 500000.0 - 40.0 * 20 * 50, 40.0);
    EXPECT_EQ(block->IsPointInside(CPoint3d(50, 50, 25)), 0);
    EXPECT_EQ(block->IsPointInside(CPoint3d(10, 10, 25)), 1);
    ASSERT_EQ(block->GetNumFunctions(), 2);
    EXPECT_EQ(DynamicDowncast<CParamFunction>(block->GetFunction(1))->m_Code, static_cast<DWORD>(kStepCutBySketch));

    // The same outline without its closing point is closed by the cut.
    CLineFig open(pts, 4);
    auto again = Block(100, 100, 50);
    ASSERT_EQ(again->CutBySketch(&open, 0, 0), 0) << Said(sink);
    ASSERT_EQ(again->Tessellate(0.05, 1), 0);
    EXPECT_NEAR(again->GetVolume(0.05), 500000.0 - 40.0 * 20 * 50, 40.0);

    // Flipped: what lies outside the rectangle goes.
    auto other = Block(100, 100, 50);
    ASSERT_EQ(other->CutBySketch(&outline, 1, 0), 0) << Said(sink);
    ASSERT_EQ(other->Tessellate(0.05, 1), 0);
    EXPECT_NEAR(other->GetVolume(0.05), 40.0 * 20 * 50, 40.0);

    CSolid mesh;
    mesh.MakeCellBox(10, 10, 10);
    EXPECT_EQ(mesh.CutBySketch(&outline, 0, 0), 1);
    EXPECT_EQ(mesh.CutBySketch(nullptr, 0, 0), 1);
    EXPECT_TRUE(sink.Saw("contour==NULL"));
}

// Each step replayed after the block's size changed: the same face ids, the
// new analytic volume, and the same again after the document was saved and
// loaded.
class SolidSteps : public doctest::DocTest {};

TEST_F(SolidSteps, ReplayedAfterAParameterChangeWithTheSameFaceIds)
{
    MessageCapture sink;
    struct Row {
        const char* name;
        // Adds what the step needs to the document and applies it to the block.
        std::function<int(CVexoDoc&, CSolid&)> apply;
        double volumeBefore, volumeAfter;  // block 100 x 100 x 50, then dz 60
    };
    const double hole50 = kPi * 20 * 20 * 50, hole60 = kPi * 20 * 20 * 60;
    const Row rows[] = {
        {"subtract",
         [](CVexoDoc&, CSolid& block) {
             auto tool = Cylinder(40, 100, CPoint3d(50, 50, -20));
             return block.Subtract(tool.release(), 0);
         },
         500000.0 - hole50, 600000.0 - hole60},
        {"unite",
         [](CVexoDoc&, CSolid& block) {
             auto other = Block(10, 10, 10, CPoint3d(200, 0, 0));
             return block.Unite(other.release(), 0);
         },
         501000.0, 601000.0},
        {"trim by face",
         [](CVexoDoc& doc, CSolid& block) {
             // The bottom face of a plate at z = 25 faces down: the block
             // keeps what lies below it.
             auto* plate = Block(200, 200, 10, CPoint3d(-50, -50, 25)).release();
             if (doc.AddFigure(plate)) return 1;
             CSelectPrim face(plate);
             face.SubKind = static_cast<int>(plate->GetSurface(0)->ID);
             return block.TrimByFace(face, 0.0f, 0);
         },
         250000.0, 250000.0},
        {"cut by sketch",
         [](CVexoDoc& doc, CSolid& block) {
             const CPoint3d pts[5] = {CPoint3d(30, 40, 0), CPoint3d(70, 40, 0), CPoint3d(70, 60, 0),
                                      CPoint3d(30, 60, 0), CPoint3d(30, 40, 0)};
             auto* outline = new CLineFig(pts, 5);
             if (doc.AddFigure(outline)) return 1;
             return block.CutBySketch(outline, 0, 0);
         },
         500000.0 - 40000.0, 600000.0 - 48000.0},
        {"mirror",
         [](CVexoDoc&, CSolid& block) {
             const CPlane plane(1, 0, 0, 0);
             if (block.MirrorFaces(plane)) return 1;
             block.AddMirrorFunction(plane);
             return 0;
         },
         500000.0, 600000.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CVexoDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        CParametr* dz = nullptr;
        CSolid* block = AddBlockOfParameters(doc, "100", "100", "50", dz);
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(row.apply(doc, *block), 0) << Said(sink);
        ASSERT_EQ(block->GetNumFunctions(), 2);
        EXPECT_NEAR(MeshVolume(*block), row.volumeBefore, row.volumeBefore * 1e-3);
        const std::vector<DWORD> ids = Ids(*block);

        ChangeParameter(doc, dz, "60");
        ASSERT_EQ(block->Rebuild(0), 0) << Said(sink);
        EXPECT_EQ(Ids(*block), ids);
        EXPECT_NEAR(MeshVolume(*block), row.volumeAfter, row.volumeAfter * 1e-3);
        if (std::string(row.name) == "mirror") {
            CBoundBox box;
            block->GetBoundBox(box);
            EXPECT_NEAR(box.XMin, -100, 1e-6);
            EXPECT_NEAR(box.XMax, 0, 1e-6);
        }

        CVexoDoc loaded;
        CSolid* back = SavedAndOpened(doc, PathOf("steps.wrk"), loaded, block->m_ID);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetNumFunctions(), 2);
        EXPECT_EQ(back->m_Tools.size(), block->m_Tools.size());
        ASSERT_EQ(back->Rebuild(1), 0) << Said(sink);
        EXPECT_EQ(Ids(*back), ids);
        EXPECT_NEAR(MeshVolume(*back), row.volumeAfter, row.volumeAfter * 1e-3);
    }
}

TEST(SolidMirror, NeverReportsSuccessForNothing)
{
    MessageCapture sink;
    CSolid empty;
    EXPECT_EQ(empty.MirrorFaces(CPlane(1, 0, 0, 0)), 1);
    auto block = Block(10, 20, 30);
    EXPECT_EQ(block->MirrorFaces(CPlane(0, 0, 0, 5)), 1);
    // A mirrored block keeps its volume and its faces pointing out.
    ASSERT_EQ(block->MirrorFaces(CPlane(0, 1, 0, -50)), 0);
    EXPECT_NEAR(block->GetVolume(0.1), 6000.0, 1e-6);
    EXPECT_EQ(block->IsPointInside(CPoint3d(5, 90, 15)), 1);
    EXPECT_EQ(block->IsPointInside(CPoint3d(5, 10, 15)), 0);
}

TEST(SolidBoolean, OverlappingBlocksCrossedOnTwoFacesAtOnce)
{
    MessageCapture sink;
    // The second block overlaps the first one's corner by 50 along every
    // axis: each face meets the other block in two lines joined at a corner.
    struct {
        int subtract;
        double volume;
    } cases[] = {{1, 1000000.0 - 125000.0}, {0, 2000000.0 - 125000.0}};
    for (const auto& c : cases) {
        auto a = Block(100, 100, 100);
        auto b = Block(100, 100, 100, CPoint3d(50, 50, 50));
        ASSERT_TRUE(a && b);
        CSolid* tool = b.release();
        ASSERT_EQ(c.subtract ? a->Subtract(tool, 0) : a->Unite(tool, 0), 0) << Said(sink);
        EXPECT_NEAR(a->GetVolume(0.1), c.volume, c.volume * 1e-4) << c.subtract;
        EXPECT_EQ(a->IsPointInside(CPoint3d(75, 75, 75)), c.subtract ? 0 : 1);
        EXPECT_EQ(a->IsPointInside(CPoint3d(25, 25, 25)), 1);
        EXPECT_EQ(a->IsPointInside(CPoint3d(125, 125, 125)), c.subtract ? 0 : 1);
    }
}

TEST(SolidTrim, AMeshSolidIsCutThroughItsCellsAndSealed)
{
    MessageCapture sink;
    struct {
        CPoint3d keep, inside, outside;
    } cases[] = {{CPoint3d(0, 0, 0), CPoint3d(25, 50, 50), CPoint3d(75, 50, 50)},
                 {CPoint3d(100, 0, 0), CPoint3d(75, 50, 50), CPoint3d(25, 50, 50)}};
    for (const auto& c : cases) {
        CSolid mesh;
        mesh.MakeCellBox(100, 100, 100);
        CPlane plane(1, 0, 0, -50);
        CPoint3d keep = c.keep;
        ASSERT_EQ(mesh.TrimByPlane(&plane, &keep, 0), 0) << Said(sink);
        // The cut is sealed by cells of the cell face: the half's volume.
        EXPECT_EQ(mesh.GetSurfaceCount(), 0);
        EXPECT_NEAR(mesh.GetVolume(0.1), 500000.0, 0.5);
        EXPECT_EQ(mesh.IsPointInside(c.inside), 1);
        EXPECT_EQ(mesh.IsPointInside(c.outside), 0);
    }
}

TEST(SolidBoolean, CopiesKeepTheToolsOnceEach)
{
    MessageCapture sink;
    auto block = Block(100, 100, 50);
    ASSERT_EQ(block->Subtract(Cylinder(40, 100, CPoint3d(50, 50, -25)).release(), 0), 0) << Said(sink);
    std::unique_ptr<CSolid> copy(static_cast<CSolid*>(block->Clone(TRUE)));
    ASSERT_EQ(copy->m_Tools.size(), 1u);
    EXPECT_NE(copy->m_Tools[0], block->m_Tools[0]);
    EXPECT_EQ(copy->m_Tools[0]->m_ID, block->m_Tools[0]->m_ID);
    // Copying over a solid that already holds tools replaces them.
    ASSERT_EQ(copy->CopyFrom(block.get()), 0);
    ASSERT_EQ(copy->CopyFrom(block.get()), 0);
    EXPECT_EQ(copy->m_Tools.size(), 1u);
}

namespace {

// The cells a face gets when cut from scratch, without the cut cells it
// keeps from earlier tessellations nor its cut-outs' answers kept.
std::vector<CQuadCell> FreshCells(const CSurface& face, double tolerance)
{
    CSurface copy(face);
    copy.m_KeptCells.clear();
    copy.m_GroupOutside.reset();
    if (copy.BuildNet(tolerance, 1)) return {};
    return copy.m_Face.m_Cells;
}

bool SameCells(const std::vector<CQuadCell>& a, const std::vector<CQuadCell>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            const CQuadVertex& p = a[i].GetVertex(k);
            const CQuadVertex& q = b[i].GetVertex(k);
            if (p.P.x != q.P.x || p.P.y != q.P.y || p.P.z != q.P.z || p.s != q.s || p.t != q.t) return false;
        }
        // What the cells work out from their corners, too.
        if (a[i].m_Area1 != b[i].m_Area1 || a[i].m_Area2 != b[i].m_Area2 || a[i].m_Radius != b[i].m_Radius ||
            a[i].m_Plane.d != b[i].m_Plane.d || a[i].m_Edge[3].c != b[i].m_Edge[3].c)
            return false;
    }
    return true;
}

}  // namespace

// A kept tool is only replayed: it gives its cells up after the cut and
// makes the same ones again when asked, and copies of the solid carry none.
TEST(SolidBoolean, AKeptToolGivesItsCellsUpAndMakesThemAgain)
{
    MessageCapture sink;
    auto block = Block(100, 100, 50);
    auto twin = Cylinder(40, 100, CPoint3d(50, 50, -25));
    ASSERT_EQ(block->Subtract(Cylinder(40, 100, CPoint3d(50, 50, -25)).release(), 0), 0) << Said(sink);
    const double volume = MeshVolume(*block);
    ASSERT_EQ(block->m_Tools.size(), 1u);
    CSolid& tool = *block->m_Tools[0];
    ASSERT_EQ(tool.m_Surface.size(), twin->m_Surface.size());
    std::unique_ptr<CSolid> copy(static_cast<CSolid*>(block->Clone(TRUE)));
    for (size_t i = 0; i < tool.m_Surface.size(); ++i) {
        CSurface& f = *tool.m_Surface[i];
        EXPECT_EQ(f.m_Face.GetCellCount(), 0) << "face " << i;
        EXPECT_EQ(f.m_Net.m_Nodes.capacity(), 0u) << "face " << i;
        EXPECT_FALSE(f.m_Tessellated) << "face " << i;
        EXPECT_EQ(copy->m_Tools[0]->m_Surface[i]->m_Face.GetCellCount(), 0) << "face " << i;
        ASSERT_EQ(f.EnsureTessellated(0.5), 0);
        ASSERT_EQ(twin->m_Surface[i]->EnsureTessellated(0.5), 0);
        EXPECT_TRUE(SameCells(f.m_Face.m_Cells, twin->m_Surface[i]->m_Face.m_Cells)) << "face " << i;
    }
    // The copy cuts as the solid did.
    EXPECT_EQ(MeshVolume(*copy), volume);
}

// A row of holes drilled one after the other: each cut works on the cells
// the earlier ones left, and the result must be what cutting every hole
// afresh gives, before and after a parameter change and a save and load.
TEST_F(SolidSteps, ARowOfHolesCutOneAfterAnother)
{
    MessageCapture sink;
    constexpr int kHoles = 6;
    constexpr double kRadius = 4.0;
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CParametr* dz = nullptr;
    CSolid* plate = AddBlockOfParameters(doc, "120", "40", "10", dz);
    ASSERT_NE(plate, nullptr);
    int facesPerHole = 0;
    for (int i = 0; i < kHoles; ++i) {
        auto tool = Cylinder(2 * kRadius, 40, CPoint3d(10 + 20 * i, 20, -15));
        ASSERT_TRUE(tool);
        // Each tool a figure of its own, as the picked ones are: the replay
        // finds them by id.
        tool->m_ID = doc.m_NextFigureId++;
        ASSERT_EQ(plate->Subtract(tool.release(), 0), 0) << Said(sink) << " hole " << i;
        if (i == 0) facesPerHole = plate->GetSurfaceCount() - 6;
    }
    ASSERT_GT(facesPerHole, 0);
    EXPECT_EQ(plate->GetSurfaceCount(), 6 + kHoles * facesPerHole);
    EXPECT_EQ(plate->GetNumFunctions(), 1 + kHoles);
    EXPECT_EQ(plate->m_Tools.size(), static_cast<size_t>(kHoles));

    // The big faces hold every hole as a cut-out; their cells are those of
    // a cut from scratch, at the operations' tolerance and at a finer one.
    auto checkCells = [&](CSolid& solid) {
        int holed = 0;
        for (CSurface* f : solid.m_Surface) {
            if (f->m_Cutout.size() < static_cast<size_t>(kHoles)) continue;
            ++holed;
            EXPECT_TRUE(SameCells(f->m_Face.m_Cells, FreshCells(*f, f->m_Face.m_Step))) << f->ID;
            // Their derived data is current: working it all out again
            // changes nothing.
            const std::vector<CQuadCell> cut = f->m_Face.m_Cells;
            f->m_Face.UpdateCells();
            EXPECT_TRUE(SameCells(f->m_Face.m_Cells, cut)) << f->ID;
            ASSERT_EQ(f->BuildNet(0.05, 1), 0);
            EXPECT_TRUE(SameCells(f->m_Face.m_Cells, FreshCells(*f, 0.05))) << f->ID;
        }
        EXPECT_EQ(holed, 2);
    };
    checkCells(*plate);

    auto volume = [](double z) { return 120.0 * 40 * z - kHoles * kPi * kRadius * kRadius * z; };
    EXPECT_NEAR(MeshVolume(*plate), volume(10), volume(10) * 1e-3);
    const std::vector<DWORD> ids = Ids(*plate);

    // A face moved after its cells were kept is cut afresh, not from them.
    {
        CSurface moved(*plate->m_Surface[0]);
        moved.Move(CPoint3d(0, 0, 1), 5.0);
        ASSERT_EQ(moved.BuildNet(0.5, 1), 0);
        EXPECT_TRUE(SameCells(moved.m_Face.m_Cells, FreshCells(moved, 0.5)));
    }

    ChangeParameter(doc, dz, "12");
    ASSERT_EQ(plate->Rebuild(0), 0) << Said(sink);
    EXPECT_EQ(Ids(*plate), ids);
    checkCells(*plate);
    EXPECT_NEAR(MeshVolume(*plate), volume(12), volume(12) * 1e-3);

    CVexoDoc loaded;
    CSolid* back = SavedAndOpened(doc, PathOf("holes.wrk"), loaded, plate->m_ID);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetNumFunctions(), 1 + kHoles);
    ASSERT_EQ(back->Rebuild(1), 0) << Said(sink);
    EXPECT_EQ(Ids(*back), ids);
    checkCells(*back);
    EXPECT_NEAR(MeshVolume(*back), volume(12), volume(12) * 1e-3);
}

// A face far from the tool that carries a pending line it cannot apply
// fails the operation like a crossed face does: the solid comes back whole,
// with no pending line left on any face.
TEST(SolidBoolean, AFailureOnAFaceAwayFromTheToolGivesTheSolidBack)
{
    MessageCapture sink;
    auto target = Block(100, 100, 50);
    auto tool = Cylinder(40, 100, CPoint3d(50, 50, -25));
    ASSERT_TRUE(target && tool);
    CSurface* away = nullptr;
    for (CSurface* f : target->m_Surface) {
        CBoundBox box;
        f->GetBoundBox(box);
        if (box.XMax < 1.0) away = f;  // the side at x = 0
    }
    ASSERT_NE(away, nullptr);
    auto* broken = new CTrimLine;
    broken->m_dir = 2;
    away->m_TrimLine.push_back(broken);
    const std::vector<DWORD> ids = Ids(*target);
    EXPECT_EQ(target->Subtract(tool.get(), 0), 1);
    EXPECT_TRUE(sink.Saw("Bad dir to trim"));
    ExpectAsBefore(*target, ids, 250000.0 * 2);
}

namespace {

// An axis-aligned box from its lower and upper corners.
struct Box {
    double x0, y0, z0, x1, y1, z1;
    std::unique_ptr<CSolid> Make() const { return Block(x1 - x0, y1 - y0, z1 - z0, CPoint3d(x0, y0, z0)); }
};

// The vector sum of the solid's cell areas, each along its outward normal,
// and the sum of their sizes. A closed surface's sum vanishes: a face too
// many or too few leaves its area behind.
struct AreaSums {
    CPoint3d vector;
    double total = 0.0;
};

AreaSums SumOfAreas(const CSolid& s)
{
    AreaSums sums;
    for (const CSurface* f : s.m_Surface)
        for (const CQuadCell& c : f->m_Face.m_Cells) {
            const CPoint3d a = (c.V1.P - c.V0.P).Cross(c.V2.P - c.V0.P) * 0.5;
            const CPoint3d b = (c.V2.P - c.V0.P).Cross(c.V3.P - c.V0.P) * 0.5;
            CPoint3d n = a + b;
            if (n.Dot(c.V0.D) < 0) n = n * -1.0;
            sums.vector = sums.vector + n;
            sums.total += n.Length();
        }
    return sums;
}

double FaceArea(const CSurface& f)
{
    double area = 0.0;
    for (const CQuadCell& c : f.m_Face.m_Cells) area += c.m_Area1 + c.m_Area2;
    return area;
}

// Faces whose cells cover no area, and pairs of faces lying on each other
// (the same box and area).
int StrayFaces(const CSolid& s)
{
    int stray = 0;
    std::vector<std::pair<CBoundBox, double>> seen;
    for (CSurface* f : s.m_Surface) {
        const double area = FaceArea(*f);
        if (area < 1e-6) ++stray;
        CBoundBox box;
        f->GetBoundBox(box);
        for (const auto& [b, a] : seen) {
            double p[6], q[6];
            b.GetBounds(p);
            box.GetBounds(q);
            bool same = std::fabs(a - area) < 1e-6;
            for (int k = 0; k < 6; ++k) same = same && std::fabs(p[k] - q[k]) < 1e-6;
            if (same) ++stray;
        }
        seen.emplace_back(box, area);
    }
    return stray;
}

// Every drawn edge of the meshed solid lies on its face. The mesh may fall
// short of a sharp corner by a fraction of a millimetre; an edge left over
// a part cut away lies as far off as the part was big.
void ExpectEdgesOnTheSkin(CSolid& s)
{
    std::string first;
    EXPECT_EQ(EdgePointsOffTheirFaces(s, 0.5, &first), 0) << first;
}

// The solid has the volume (within 1 mm3), a closed skin (its oriented
// areas sum to nothing), no stray faces and no edge left over a part that
// was cut away.
void ExpectExactAndClosed(CSolid& s, double volume)
{
    EXPECT_NEAR(MeshVolume(s), volume, 1.0);
    const AreaSums areas = SumOfAreas(s);
    EXPECT_LT(areas.vector.Length(), 1e-6 * areas.total);
    EXPECT_EQ(StrayFaces(s), 0);
    ExpectEdgesOnTheSkin(s);
}

}  // namespace

// Blocks whose faces lie in one plane, touch along a face, an edge or a
// corner, coincide or hold one another: the volume of either operation is
// the blocks' exact one, the result closed and free of stray faces. Where
// nothing would be left the operation refuses and the target stays.
TEST(SolidBoolean, FlushAndTouchingBlocks)
{
    MessageCapture sink;
    constexpr double kCube = 1000000.0, kRefused = -1.0;
    const Box cube{0, 0, 0, 100, 100, 100};
    struct Row {
        const char* name;
        Box target, tool;
        double subtracted, united;
    };
    const Row rows[] = {
        {"disjoint", cube, {200, 0, 0, 300, 100, 100}, kCube, 2 * kCube},
        {"top and bottom flush, overlapping a corner", cube, {50, 50, 0, 150, 150, 100}, kCube - 250000,
         2 * kCube - 250000},
        {"pocket flush with the top", cube, {25, 25, 50, 75, 75, 100}, kCube - 125000, kCube},
        {"notch flush with the top, through", cube, {40, -10, 80, 60, 110, 100}, kCube - 40000, kCube + 8000},
        {"notch flush with the top and a side", cube, {40, 0, 80, 60, 50, 100}, kCube - 20000, kCube},
        {"window flush with both faces", {0, 0, 0, 100, 20, 100}, {30, 0, 30, 70, 20, 70}, 200000 - 32000, 200000},
        {"window reaching the top", {0, 0, 0, 100, 20, 100}, {30, 0, 30, 70, 20, 100}, 200000 - 56000, 200000},
        {"box standing on top", cube, {25, 25, 100, 75, 75, 150}, kCube, kCube + 125000},
        {"box on top, partly over the edge", cube, {50, 50, 100, 150, 150, 200}, kCube, 2 * kCube},
        {"box under, same size", cube, {0, 0, -100, 100, 100, 0}, kCube, 2 * kCube},
        {"whole face shared", cube, {100, 0, 0, 200, 100, 100}, kCube, 2 * kCube},
        {"part of a face shared", cube, {100, 50, 0, 200, 150, 100}, kCube, 2 * kCube},
        {"touching along an edge", cube, {100, 100, 0, 200, 200, 100}, kCube, 2 * kCube},
        {"touching along part of an edge", cube, {100, 100, 50, 200, 200, 150}, kCube, 2 * kCube},
        {"touching at a corner", cube, {100, 100, 100, 200, 200, 200}, kCube, 2 * kCube},
        {"half, sharing five faces", cube, {0, 0, 0, 50, 100, 100}, kCube / 2, kCube},
        {"slab wider than the top", cube, {-50, -50, 50, 150, 150, 100}, kCube / 2, 2.5 * kCube},
        {"tool inside, flush with a face", cube, {0, 25, 25, 50, 75, 75}, kCube - 125000, kCube},
        {"identical", cube, cube, kRefused, kCube},
        {"box filling a slot right across", {0, 0, 0, 1000, 200, 200}, {400, 0, 0, 600, 200, 200}, 32e6, 40e6},
        {"box filling a slot open at the top", {0, 0, 0, 1000, 200, 200}, {400, 0, 100, 600, 200, 200}, 36e6, 40e6},
        {"target inside the tool", {25, 25, 25, 75, 75, 75}, cube, kRefused, kCube},
        {"target inside the tool, flush with its top", {25, 25, 50, 75, 75, 100}, cube, kRefused, kCube},
    };
    // As drawn, and both solids turned about an axis along no face or edge.
    const double turns[] = {0.0, 0.5};
    for (const double turn : turns)
    for (const Row& row : rows) {
        for (int subtract = 1; subtract >= 0; --subtract) {
            SCOPED_TRACE(std::string(row.name) + (subtract ? ", subtracted" : ", united") +
                         (turn != 0.0 ? ", turned" : ""));
            auto target = row.target.Make();
            auto tool = row.tool.Make();
            ASSERT_TRUE(target && tool);
            if (turn != 0.0) {
                const CPoint3d a(13, 7, 3), b(14, 9, 6);
                target->Rotate(a, b, turn);
                tool->Rotate(a, b, turn);
            }
            const std::vector<DWORD> ids = Ids(*target);
            const double before = MeshVolume(*target);
            CSolid* t = tool.release();
            const int result = subtract ? target->Subtract(t, 0) : target->Unite(t, 0);
            const double expected = subtract ? row.subtracted : row.united;
            if (expected == kRefused) {
                EXPECT_EQ(result, 1);
                EXPECT_TRUE(sink.Saw("После операции от тела ничего не остается!"));
                ExpectAsBefore(*target, ids, before);
                delete t;
                continue;
            }
            ASSERT_EQ(result, 0) << Said(sink);
            ExpectExactAndClosed(*target, expected);
        }
    }
}

// Flush Booleans kept in a document: replayed after the wall's height
// changed (the notch flush with the old top then only touches the new top,
// the box that stood on it floats above), and the same after a save and a
// load, also when the loaded solid replays its steps.
TEST_F(SolidSteps, FlushBooleansReplayAndSurviveASaveAndLoad)
{
    MessageCapture sink;
    struct Row {
        const char* name;
        Box tool;
        int subtract;
        double volume, lowered;  // of the 100 x 20 x 100 wall with the tool, then 80 high
    };
    const Row rows[] = {
        {"window", {30, 0, 30, 70, 20, 70}, 1, 200000 - 32000, 160000 - 32000},
        {"notch flush with the top", {40, -10, 80, 60, 30, 100}, 1, 200000 - 8000, 160000},
        {"box standing on top", {30, 0, 100, 70, 20, 150}, 0, 200000 + 40000, 160000 + 40000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CVexoDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        CParametr* dz = nullptr;
        CSolid* wall = AddBlockOfParameters(doc, "100", "20", "100", dz);
        ASSERT_NE(wall, nullptr);
        auto tool = row.tool.Make();
        ASSERT_TRUE(tool);
        tool->m_ID = doc.m_NextFigureId++;
        CSolid* t = tool.release();
        ASSERT_EQ(row.subtract ? wall->Subtract(t, 0) : wall->Unite(t, 0), 0) << Said(sink);
        EXPECT_NEAR(MeshVolume(*wall), row.volume, 1.0);
        const std::vector<DWORD> ids = Ids(*wall);

        CVexoDoc loaded;
        CSolid* back = SavedAndOpened(doc, PathOf("flush.wrk"), loaded, wall->m_ID);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Ids(*back), ids);
        EXPECT_NEAR(MeshVolume(*back), row.volume, 1.0);
        ASSERT_EQ(back->Rebuild(1), 0) << Said(sink);
        EXPECT_EQ(Ids(*back), ids);
        EXPECT_NEAR(MeshVolume(*back), row.volume, 1.0);

        ChangeParameter(doc, dz, "80");
        ASSERT_EQ(wall->Rebuild(0), 0) << Said(sink);
        EXPECT_NEAR(MeshVolume(*wall), row.lowered, 1.0);
        CVexoDoc again;
        CSolid* lowered = SavedAndOpened(doc, PathOf("flush-lowered.wrk"), again, wall->m_ID);
        ASSERT_NE(lowered, nullptr);
        EXPECT_NEAR(MeshVolume(*lowered), row.lowered, 1.0);
        ASSERT_EQ(lowered->Rebuild(1), 0) << Said(sink);
        EXPECT_NEAR(MeshVolume(*lowered), row.lowered, 1.0);
    }
}

// Flush tools one after another on a 100 x 20 x 100 wall: the second one
// meets the walls of the first one's opening in one plane.
TEST(SolidBoolean, FlushToolsOneAfterAnother)
{
    MessageCapture sink;
    const Box wall{0, 0, 0, 100, 20, 100};
    const Box window{10, 0, 30, 30, 20, 70};  // 20 x 40, through
    struct Step {
        Box tool;
        int subtract;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        double volume;
    };
    const Row rows[] = {
        {"two windows sharing a side", {{window, 1}, {{30, 0, 30, 50, 20, 70}, 1}}, 200000 - 32000},
        {"a window overlapping the first", {{window, 1}, {{20, 0, 30, 50, 20, 70}, 1}}, 200000 - 32000},
        {"the same window twice", {{window, 1}, {window, 1}}, 200000 - 16000},
        {"a window filled again", {{window, 1}, {window, 0}}, 200000},
        {"a sill in the window", {{window, 1}, {{10, 0, 30, 30, 20, 40}, 0}}, 200000 - 12000},
        {"a window up to a box on top", {{{0, 0, 100, 100, 20, 150}, 0}, {{30, 0, 30, 70, 20, 100}, 1}},
         300000 - 56000},
        {"crossing notches flush with the top",
         {{{40, -10, 80, 60, 30, 100}, 1}, {{-10, 5, 80, 110, 15, 100}, 1}},
         200000 - 8000 - 20000 + 4000},
        // The sill's top lies in the niche's floor and runs out of the
        // wall under the niche's open side.
        {"a niche, a sill through the wall under it, a window in the niche",
         {{{30, 0, 30, 70, 10, 70}, 1}, {{25, -5, 25, 75, 20, 30}, 0}, {{40, 10, 40, 60, 20, 60}, 1}},
         200000 - 16000 + 1250 - 4000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto target = wall.Make();
        ASSERT_TRUE(target);
        for (const Step& step : row.steps) {
            auto tool = step.tool.Make();
            ASSERT_TRUE(tool);
            CSolid* t = tool.release();
            ASSERT_EQ(step.subtract ? target->Subtract(t, 0) : target->Unite(t, 0), 0) << Said(sink);
        }
        ExpectExactAndClosed(*target, row.volume);
    }
}

namespace {

// Everything of a solid's faces a refused operation must give back bit
// for bit: each face's id, cells (every vertex's point, normal and texture
// coordinates), edges and cut-out lines (every point, the side removed).
std::vector<double> FacesAsTheyAre(CSolid& s)
{
    std::vector<double> out;
    auto lines = [&](const CTrimLineList& list) {
        out.push_back(static_cast<double>(list.size()));
        for (const CTrimLine* l : list) {
            out.push_back(l->m_n);
            out.push_back(l->m_dir);
            out.push_back(l->m_trimNo);
            for (int i = 0; i < l->m_n; ++i) {
                const CTrimPoint& p = l->m_p[i];
                out.insert(out.end(), {p.x, p.y, p.z, p.tx, p.ty, p.tz, p.p, p.s, p.t});
            }
        }
    };
    for (CSurface* f : s.m_Surface) {
        out.push_back(f->ID);
        const CFace& face = f->m_Face;
        out.push_back(face.m_Step);
        out.push_back(face.GetCellCount());
        for (const CQuadCell& c : face.m_Cells)
            for (const CQuadVertex* v : {&c.V0, &c.V1, &c.V2, &c.V3})
                out.insert(out.end(), {v->P.x, v->P.y, v->P.z, v->D.x, v->D.y, v->D.z, v->s, v->t});
        lines(f->m_Edge);
        lines(f->m_Cutout);
    }
    return out;
}

}  // namespace

// A Boolean whose result would have a hole in its skin, here because one
// of the solids lacks a face, is refused with a message and leaves the
// target as it was. A target with holes already cut is refused after its
// big faces were cut by the new tool too: it gets them back with their
// cells, edges and cut-outs exactly as they were.
TEST(SolidBoolean, AnOpenResultIsRefused)
{
    MessageCapture sink;
    struct Row {
        const char* name;
        bool targetOpen, toolOpen;
        Box tool;
        int holes;  // Ø10 holes through the target from top to bottom
    };
    const Row rows[] = {
        {"open target, tool apart", true, false, {200, 0, 0, 300, 100, 100}, 0},
        {"open target, tool across", true, false, {50, 50, 50, 150, 150, 150}, 0},
        {"open tool across", false, true, {50, 50, 50, 150, 150, 150}, 0},
        {"open tool across a target with holes", false, true, {50, 50, 50, 150, 150, 150}, 3},
        {"open target with holes, tool across", true, false, {50, 50, 50, 150, 150, 150}, 3},
    };
    for (const Row& row : rows)
        for (int subtract = 1; subtract >= 0; --subtract) {
            SCOPED_TRACE(std::string(row.name) + (subtract ? ", subtracted" : ", united"));
            auto target = Box{0, 0, 0, 100, 100, 100}.Make();
            auto tool = row.tool.Make();
            ASSERT_TRUE(target && tool);
            for (int h = 0; h < row.holes; ++h) {
                auto drill = Cylinder(10, 140, CPoint3d(20 + 15 * h, 25, -20));
                ASSERT_TRUE(drill);
                ASSERT_EQ(target->Subtract(drill.release(), 0), 0) << Said(sink);
            }
            const int steps = target->GetNumFunctions();
            const size_t tools = target->m_Tools.size();
            // The bottom face goes: the target's lies away from the tool,
            // the tool's partly inside the target and partly outside.
            if (row.targetOpen) {
                ASSERT_EQ(target->DeleteSurfaceAt(0), 0);
            }
            if (row.toolOpen) {
                ASSERT_EQ(tool->DeleteSurfaceAt(0), 0);
            }
            const std::vector<DWORD> ids = Ids(*target);
            const double volume = target->GetVolume(0.1);
            const std::vector<double> faces = FacesAsTheyAre(*target);
            sink.texts.clear();
            EXPECT_EQ(subtract ? target->Subtract(tool.get(), 0) : target->Unite(tool.get(), 0), 1);
            // Either the skin is found open, or a crossed face of the open
            // solid has no side to keep.
            EXPECT_TRUE(sink.Saw("Результат операции получается незамкнутым!\n Тело оставлено без изменений.") ||
                        sink.Saw("Не удается определить, какие части граней оставить!"))
                << Said(sink);
            EXPECT_EQ(target->GetNumFunctions(), steps);
            const std::vector<double> after = FacesAsTheyAre(*target);
            ASSERT_EQ(after.size(), faces.size());
            EXPECT_TRUE(std::memcmp(after.data(), faces.data(), faces.size() * sizeof(double)) == 0);
            if (row.holes == 0) {
                ExpectAsBefore(*target, ids, volume);
                continue;
            }
            EXPECT_EQ(Ids(*target), ids);
            EXPECT_EQ(target->m_Tools.size(), tools);
            for (const CSurface* f : target->m_Surface) EXPECT_TRUE(f->m_TrimLine.empty());
            EXPECT_NEAR(target->GetVolume(0.1), volume, 1e-6);
            if (row.targetOpen) continue;
            const double exact = 1e6 - row.holes * kPi * 25 * 100;
            EXPECT_NEAR(MeshVolume(*target), exact, exact * 1e-3);
            // The solid is its own again: the next cut works on it.
            auto next = Cylinder(10, 140, CPoint3d(75, 25, -20));
            ASSERT_TRUE(next);
            ASSERT_EQ(target->Subtract(next.release(), 0), 0) << Said(sink);
            EXPECT_NEAR(MeshVolume(*target), exact - kPi * 25 * 100, exact * 1e-3);
        }
}
// The inside test on a stepped block with a pocket, at points of a grid
// whose offsets from many edges are equal: a ray along the diagonal would
// graze those edges. Every point agrees with the analytic solid.
TEST(SolidBoolean, InsideTestAgreesWithTheSolidAtGridPoints)
{
    MessageCapture sink;
    auto solid = Box{0, 0, 0, 100, 100, 100}.Make();
    ASSERT_TRUE(solid);
    ASSERT_EQ(solid->Unite(Box{100, 0, 0, 200, 100, 50}.Make().release(), 0), 0) << Said(sink);
    ASSERT_EQ(solid->Subtract(Box{25, 25, 50, 75, 75, 100}.Make().release(), 0), 0) << Said(sink);
    auto inside = [](const CPoint3d& p) {
        auto in = [&](const Box& b) {
            return p.x > b.x0 && p.x < b.x1 && p.y > b.y0 && p.y < b.y1 && p.z > b.z0 && p.z < b.z1;
        };
        return (in({0, 0, 0, 100, 100, 100}) || in({99, 0, 0, 200, 100, 50})) && !in({25, 25, 50, 75, 75, 101});
    };
    int wrong = 0;
    for (int x = -5; x <= 205; x += 10)
        for (int y = -5; y <= 105; y += 10)
            for (int z = -5; z <= 105; z += 10) {
                const CPoint3d p(x + 0.5, y + 0.5, z + 0.5);
                if (solid->IsPointInside(p) != (inside(p) ? 1 : 0)) ++wrong;
            }
    EXPECT_EQ(wrong, 0);
}
namespace {

// A prism of the polygon (in a plane z = const, counter-clockwise seen from
// above) extruded upwards by h, turned about the line through a and b by
// the angle when one is given.
std::unique_ptr<CSolid> Prism(std::vector<CPoint3d> points, double h, double angle = 0.0, CPoint3d a = {},
                              CPoint3d b = {})
{
    points.push_back(points.front());
    CSmartLine outline(points.data(), static_cast<int>(points.size()));
    outline.RefreshClosed();
    auto solid = std::make_unique<CSolid>();
    CParametr d1 = Param("d1", 0), d2 = Param("d2", h);
    if (solid->ExtrudeContour(&outline, 0, &d1, &d2, 0)) return nullptr;
    if (angle != 0.0) solid->Rotate(a, b, angle);
    return solid;
}

}  // namespace

// Prisms whose faces are flat but not square to the block's: a wedge that
// is half the block, a roof standing on its top or touching it along an
// edge, a square turned by 45 degrees flush with the top and bottom.
TEST(SolidBoolean, FlushAndTouchingPrisms)
{
    MessageCapture sink;
    constexpr double kCube = 1000000.0;
    const CPoint3d ridgeAxisA(0, 100, 0), ridgeAxisB(1, 100, 0);
    struct Row {
        const char* name;
        std::function<std::unique_ptr<CSolid>()> tool;
        double subtracted, united;
    };
    const Row rows[] = {
        {"wedge, half the block", [] { return Prism({{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, 100); }, kCube / 2,
         kCube},
        // A gable 100 wide and 50 high drawn upright, laid along y onto the top.
        {"roof on the top",
         [&] { return Prism({{0, 200, 0}, {100, 200, 0}, {50, 250, 0}}, 100, kPi / 2, ridgeAxisA, ridgeAxisB); },
         kCube, kCube + 250000},
        {"narrow roof on the top",
         [&] { return Prism({{20, 200, 0}, {80, 200, 0}, {50, 230, 0}}, 100, kPi / 2, ridgeAxisA, ridgeAxisB); },
         kCube, kCube + 90000},
        {"roof touching along an edge",
         [&] { return Prism({{0, 100, 0}, {100, 100, 0}, {50, 150, 0}}, 100, -kPi / 2, ridgeAxisA, ridgeAxisB); },
         kCube, kCube + 250000},
        {"square turned by 45 degrees", [] { return Prism({{50, -20, 0}, {120, 50, 0}, {50, 120, 0}, {-20, 50, 0}}, 100); },
         180000, kCube + 980000 - 820000},
    };
    for (const Row& row : rows)
        for (int subtract = 1; subtract >= 0; --subtract) {
            SCOPED_TRACE(std::string(row.name) + (subtract ? ", subtracted" : ", united"));
            auto target = Box{0, 0, 0, 100, 100, 100}.Make();
            auto tool = row.tool();
            ASSERT_TRUE(target && tool);
            CSolid* t = tool.release();
            ASSERT_EQ(subtract ? target->Subtract(t, 0) : target->Unite(t, 0), 0) << Said(sink);
            ExpectExactAndClosed(*target, subtract ? row.subtracted : row.united);
        }
}

// Seeded scenes of blocks on a coarse grid, so that flush and touching faces
// are the rule: a block and one to three blocks subtracted or united in
// turn. The exact volume comes from the grid's cubes. A single step always
// gives it; after earlier steps an operation may refuse a configuration it
// cannot decide, but then leaves the solid as it was: never a wrong solid.
TEST(SolidBoolean, GridScenesGiveTheExactVolumeOrRefuse)
{
    MessageCapture sink;
    constexpr int kCells = 6;
    constexpr double kStep = 25.0, kCube = kStep * kStep * kStep;
    std::mt19937 rng(20261215);
    auto coord = [&] { return kStep * std::uniform_int_distribution<int>(0, kCells)(rng); };
    auto randomBox = [&] {
        for (;;) {
            const double a = coord(), b = coord(), c = coord(), d = coord(), e = coord(), f = coord();
            const Box box{std::min(a, b), std::min(c, d), std::min(e, f), std::max(a, b), std::max(c, d), std::max(e, f)};
            if (box.x1 > box.x0 && box.y1 > box.y0 && box.z1 > box.z0) return box;
        }
    };
    auto holds = [&](const Box& b, int i, int j, int k) {
        const double x = kStep * (i + 0.5), y = kStep * (j + 0.5), z = kStep * (k + 0.5);
        return x > b.x0 && x < b.x1 && y > b.y0 && y < b.y1 && z > b.z0 && z < b.z1;
    };
    auto describe = [](const Box& b) {
        return std::string(FormatString("[%g %g %g %g %g %g]", b.x0, b.y0, b.z0, b.x1, b.y1, b.z1).GetString());
    };
    for (int scene = 0; scene < 150; ++scene) {
        const Box first = randomBox();
        std::vector<bool> cells(kCells * kCells * kCells);
        for (int i = 0; i < kCells; ++i)
            for (int j = 0; j < kCells; ++j)
                for (int k = 0; k < kCells; ++k) cells[(i * kCells + j) * kCells + k] = holds(first, i, j, k);
        auto solid = first.Make();
        ASSERT_TRUE(solid);
        std::string steps = "scene " + std::to_string(scene) + ": " + describe(first);
        const int count = 1 + scene % 3;
        for (int step = 0; step < count; ++step) {
            const Box tool = randomBox();
            const bool subtract = rng() % 2 == 0;
            steps += (subtract ? " - " : " + ") + describe(tool);
            SCOPED_TRACE(steps);
            std::vector<bool> next(cells.size());
            int filled = 0;
            for (int i = 0; i < kCells; ++i)
                for (int j = 0; j < kCells; ++j)
                    for (int k = 0; k < kCells; ++k) {
                        const size_t n = static_cast<size_t>((i * kCells + j) * kCells + k);
                        next[n] = subtract ? cells[n] && !holds(tool, i, j, k) : cells[n] || holds(tool, i, j, k);
                        filled += next[n] ? 1 : 0;
                    }
            const std::vector<DWORD> ids = Ids(*solid);
            const double before = MeshVolume(*solid);
            const size_t tools = solid->m_Tools.size();
            auto made = tool.Make();
            ASSERT_TRUE(made);
            CSolid* t = made.get();
            const int result = subtract ? solid->Subtract(t, 0) : solid->Unite(t, 0);
            if (result != 0) {
                // Nothing left is always refused; otherwise only after
                // earlier steps.
                EXPECT_TRUE(filled == 0 || step > 0) << Said(sink);
                EXPECT_EQ(Ids(*solid), ids);
                for (const CSurface* f : solid->m_Surface) EXPECT_TRUE(f->m_TrimLine.empty());
                EXPECT_EQ(solid->m_Tools.size(), tools);
                EXPECT_NEAR(MeshVolume(*solid), before, 1e-6);
                break;
            }
            made.release();
            EXPECT_NEAR(MeshVolume(*solid), filled * kCube, 1.0);
            const AreaSums areas = SumOfAreas(*solid);
            EXPECT_LT(areas.vector.Length(), 1e-6 * areas.total);
            EXPECT_EQ(StrayFaces(*solid), 0);
            cells = next;
        }
    }
}

// A cylinder resting against a side of a block touches it along a line
// only: a union adds the cylinder, a subtraction leaves the block.
TEST(SolidBoolean, ACylinderRestingAgainstASide)
{
    MessageCapture sink;
    const double cylinder = kPi * 20 * 20 * 100;
    struct {
        int subtract;
        double volume;
    } cases[] = {{1, 1000000.0}, {0, 1000000.0 + cylinder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtract ? "subtracted" : "united");
        auto block = Block(100, 100, 100);
        auto tool = Cylinder(40, 100, CPoint3d(120, 50, 0));
        ASSERT_TRUE(block && tool);
        CSolid* t = tool.release();
        ASSERT_EQ(c.subtract ? block->Subtract(t, 0) : block->Unite(t, 0), 0) << Said(sink);
        EXPECT_NEAR(MeshVolume(*block), c.volume, c.volume * 1e-3);
        const AreaSums areas = SumOfAreas(*block);
        EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
    }
}

namespace {

// A cylinder of the diameter and length whose axis starts at the base and
// runs along +x, +y or +z (axis 0, 1, 2).
std::unique_ptr<CSolid> CylinderAlong(int axis, double d, double h, CPoint3d base)
{
    auto solid = Cylinder(d, h, base);
    if (!solid) return nullptr;
    if (axis == 0) solid->Rotate(base, base + CPoint3d(0, 100, 0), kPi / 2);
    if (axis == 1) solid->Rotate(base, base + CPoint3d(100, 0, 0), -kPi / 2);
    return solid;
}

// The area of the segment a chord c from the centre cuts off a circle of
// radius r (the smaller part).
double Segment(double r, double c) { return r * r * std::acos(c / r) - c * std::sqrt(r * r - c * c); }

// Simpson's rule on n (even) intervals.
double Simpson(const std::function<double(double)>& f, double a, double b, int n = 100000)
{
    const double h = (b - a) / n;
    double sum = f(a) + f(b);
    for (int k = 1; k < n; ++k) sum += f(a + k * h) * (k % 2 ? 4.0 : 2.0);
    return sum * h / 3.0;
}

// The area of the disc about (cu, cv) of radius r inside the rectangle
// [u0, u1] x [v0, v1]: at each u the chord clipped to the rectangle.
double DiscInRectangle(double cu, double cv, double r, double u0, double u1, double v0, double v1)
{
    const double a = std::max(u0, cu - r), b = std::min(u1, cu + r);
    if (!(b > a)) return 0.0;
    return Simpson(
        [=](double u) {
            const double c = std::sqrt(std::max(0.0, r * r - (u - cu) * (u - cu)));
            return std::max(0.0, std::min(v1, cv + c) - std::max(v0, cv - c));
        },
        a, b);
}

}  // namespace

// Cylinders that pass right across a block, in at one face and out at the
// opposite one, as a pipe through a wall or a round window does: through
// the middle, off the middle, along each axis, through an edge, cutting a
// groove into a face, touching a face from inside or resting on it from
// outside, and with the axis in a face's plane while touching the opposite
// face. The block and cylinder share the disc's part inside the block's
// section times the block's length; the result is closed with no stray
// faces.
TEST(SolidBoolean, CylindersAcrossABlock)
{
    MessageCapture sink;
    struct {
        const char* name;
        double corner[3], size[3];  // the block
        int axis;                   // the cylinder's
        double base[3], d, h;
    } rows[] = {
        {"a round window through a wall", {0, 0, 0}, {1000, 200, 1000}, 1, {500, -50, 500}, 100, 300},
        {"off the middle", {0, 0, 0}, {600, 200, 400}, 1, {123, -100, 187}, 150, 400},
        {"along x", {0, 0, 0}, {300, 600, 400}, 0, {-100, 300, 200}, 200, 500},
        {"along z", {0, 0, 0}, {600, 400, 300}, 2, {300, 200, -100}, 200, 500},
        {"through an edge", {0, 0, 0}, {600, 200, 400}, 1, {0, -100, 400}, 200, 400},
        {"a groove in the top", {0, 0, 0}, {600, 200, 400}, 1, {300, -100, 400}, 200, 400},
        {"touching the top from inside", {0, 0, 0}, {600, 200, 400}, 1, {300, -100, 300}, 200, 400},
        {"resting on the top", {0, 0, 0}, {600, 200, 400}, 1, {300, -100, 500}, 200, 400},
        {"axis in a side, touching the top", {0, 100, 200}, {500, 500, 200}, 1, {0, 0, 250}, 300, 700},
        {"axis in a side, touching the top and the bottom", {0, 100, 200}, {500, 500, 200}, 1, {0, 0, 300}, 200, 700},
        {"axis in a side, touching the top and the bottom, ends inside", {0, 100, 200}, {500, 500, 200}, 1,
         {0, 200, 300}, 200, 300},
        {"touching the top and the bottom", {0, 0, 0}, {600, 200, 200}, 1, {300, -100, 100}, 200, 400},
        {"touching a side from inside", {0, 0, 0}, {600, 200, 400}, 1, {100, -100, 200}, 200, 400},
        {"touching a side from outside", {0, 0, 0}, {600, 200, 400}, 1, {-100, -100, 200}, 200, 400},
        {"touching a side from inside, ends inside", {0, 0, 0}, {600, 400, 400}, 1, {100, 100, 200}, 200, 200},
        {"touching a side from outside, shorter", {0, 0, 0}, {600, 400, 400}, 1, {-100, 100, 200}, 200, 200},
        {"standing on the top, the rim touching a side", {0, 0, 0}, {600, 400, 400}, 2, {100, 200, 400}, 200, 300},
        {"standing on the top, the rim touching two sides", {0, 0, 0}, {600, 400, 400}, 2, {100, 100, 400}, 200, 300},
        {"standing on the top, the rim touching three sides", {0, 0, 0}, {600, 200, 400}, 2, {100, 100, 400}, 200,
         300},
        {"hanging from the bottom, the rim touching a side", {0, 0, 0}, {600, 400, 400}, 2, {500, 200, -300}, 200, 300},
        {"upright inside, touching a side", {0, 0, 0}, {600, 400, 400}, 2, {100, 200, 100}, 200, 200},
        {"upright through, touching a side", {0, 0, 0}, {600, 400, 400}, 2, {100, 200, -100}, 200, 600},
        {"upright, touching a side from outside", {0, 0, 0}, {600, 400, 400}, 2, {700, 200, 0}, 200, 400},
        {"upright and taller, touching a side from outside", {0, 0, 0}, {600, 400, 400}, 2, {700, 200, -100}, 200,
         600},
        {"upright, touching a vertical edge from outside", {0, 0, 0}, {400, 400, 400}, 2, {450, 0, 0}, 100, 400},
        {"upright and taller, touching a vertical edge from outside", {0, 200, 300}, {200, 400, 300}, 2,
         {250, 200, 200}, 100, 400},
        {"along x, touching an edge from outside and running past it", {0, 200, 300}, {300, 300, 200}, 0,
         {200, 200, 250}, 100, 400},
    };
    for (const auto& row : rows) {
        const double* lo = row.corner;
        const double hi[3] = {lo[0] + row.size[0], lo[1] + row.size[1], lo[2] + row.size[2]};
        const int u = row.axis == 0 ? 1 : 0, v = row.axis == 2 ? 1 : 2;
        const double along = std::max(
            0.0, std::min(hi[row.axis], row.base[row.axis] + row.h) - std::max(lo[row.axis], row.base[row.axis]));
        const double common = along * DiscInRectangle(row.base[u], row.base[v], row.d / 2, lo[u], hi[u], lo[v], hi[v]);
        const double block = row.size[0] * row.size[1] * row.size[2];
        const double cylinder = kPi * row.d * row.d / 4 * row.h;
        for (int subtract = 1; subtract >= 0; --subtract) {
            SCOPED_TRACE(std::string(row.name) + (subtract ? " subtracted" : " united"));
            auto target = Block(row.size[0], row.size[1], row.size[2], CPoint3d(lo[0], lo[1], lo[2]));
            auto tool = CylinderAlong(row.axis, row.d, row.h, CPoint3d(row.base[0], row.base[1], row.base[2]));
            ASSERT_TRUE(target && tool);
            CSolid* t = tool.release();
            ASSERT_EQ(subtract ? target->Subtract(t, 0) : target->Unite(t, 0), 0) << Said(sink);
            const double expected = subtract ? block - common : block + cylinder - common;
            // The cylinder's cells follow its circle to a few parts in a
            // hundred thousand of its volume; a piece kept or dropped
            // wrongly is worth far more.
            EXPECT_NEAR(MeshVolume(*target), expected, 2e-4 * cylinder);
            const AreaSums areas = SumOfAreas(*target);
            EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
            EXPECT_EQ(StrayFaces(*target), 0);
        }
    }
}

// Cylinders resting against two, three or four faces of a block at once (a
// pipe in a channel as wide and deep as it, a rod through a slot of its
// width): the rim of a cap flush with a block's face touches the face's
// sides, and the face keeps its outline. The volume is the solids' own
// arithmetic, the result closed; where nothing is left the operation
// refuses with that message and leaves the target as it was.
TEST(SolidBoolean, CylindersInAChannel)
{
    MessageCapture sink;
    const double peg = kPi * 50 * 50;  // the section of a cylinder of radius 50
    struct {
        const char* name;
        bool cylinderFirst;  // the cylinder is the target, the block the tool
        double corner[3], size[3];
        int axis;
        double base[3], d, h;
        double subtracted, united;  // -1: nothing is left
    } rows[] = {
        {"touching the top, the bottom and a side, caps flush", false, {500, 300, 0}, {100, 200, 100}, 0,
         {500, 450, 50}, 100, 100, 2e6 - peg * 100, 2e6},
        {"touching both sides and the top, one cap flush", true, {500, 400, 0}, {100, 200, 200}, 1,
         {550, 500, 150}, 100, 100, -1, 4e6},
        {"touching both sides, one cap flush", true, {500, 300, 0}, {100, 300, 600}, 1, {550, 300, 300}, 100,
         200, -1, 18e6},
        {"through a block its width and height, out at both ends", false, {500, 300, 0}, {100, 300, 100}, 1,
         {550, 200, 50}, 100, 500, 3e6 - peg * 300, 3e6 + peg * 200},
        {"through a slot its width, out at the top", false, {500, 300, 0}, {100, 300, 80}, 1, {550, 200, 50}, 100,
         500, 2.4e6 - peg * 300 + 300 * Segment(50, 30), 2.4e6 + peg * 500 - peg * 300 + 300 * Segment(50, 30)},
    };
    for (const auto& row : rows)
        for (int subtract = 1; subtract >= 0; --subtract) {
            SCOPED_TRACE(std::string(row.name) + (subtract ? " subtracted" : " united"));
            auto block = Block(row.size[0], row.size[1], row.size[2],
                               CPoint3d(row.corner[0], row.corner[1], row.corner[2]));
            auto cylinder = CylinderAlong(row.axis, row.d, row.h, CPoint3d(row.base[0], row.base[1], row.base[2]));
            ASSERT_TRUE(block && cylinder);
            std::unique_ptr<CSolid>& target = row.cylinderFirst ? cylinder : block;
            std::unique_ptr<CSolid>& tool = row.cylinderFirst ? block : cylinder;
            const std::vector<DWORD> ids = Ids(*target);
            const double before = target->GetVolume(0.1);
            sink.texts.clear();
            CSolid* t = tool.release();
            const int failed = subtract ? target->Subtract(t, 0) : target->Unite(t, 0);
            const double expected = subtract ? row.subtracted : row.united;
            if (expected < 0.0) {
                EXPECT_EQ(failed, 1);
                EXPECT_TRUE(sink.Saw("После операции от тела ничего не остается!")) << Said(sink);
                if (failed) delete t;
                ExpectAsBefore(*target, ids, before);
                continue;
            }
            if (failed) delete t;
            ASSERT_EQ(failed, 0) << Said(sink);
            // The cylinder's rim is a spline through points of its circle, a
            // little inside it: a share of both solids' volumes, which is
            // much of what a subtraction leaves.
            const double solids = row.size[0] * row.size[1] * row.size[2] + peg * row.h;
            EXPECT_NEAR(MeshVolume(*target), expected, 2e-4 * solids);
            const AreaSums areas = SumOfAreas(*target);
            EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
            EXPECT_EQ(StrayFaces(*target), 0);
        }
}

// A cylinder lying in a slot exactly its width, the slot's floor through
// its axis: its sides touch the slot's walls along the floor's edges, and
// the floor crosses both caps through their centres, where a cap's grid
// gathers in. Subtracted, the upper half of the cylinder is left; united,
// the block with the half standing on it.
TEST(SolidBoolean, ACylinderHalfSunkInASlotOfItsWidth)
{
    MessageCapture sink;
    struct {
        const char* name;
        Box block;
        int axis;
        double base[3];
    } rows[] = {
        {"lying along x", {0, 400, 300, 500, 500, 600}, 0, {100, 450, 600}},
        {"lying along y", {400, 0, 300, 500, 500, 600}, 1, {450, 100, 600}},
    };
    for (const auto& row : rows)
        for (int subtract = 1; subtract >= 0; --subtract) {
            SCOPED_TRACE(std::string(row.name) + (subtract ? " subtracted" : " united"));
            auto target = CylinderAlong(row.axis, 100, 100, CPoint3d(row.base[0], row.base[1], row.base[2]));
            auto tool = row.block.Make();
            ASSERT_TRUE(target && tool);
            // Half of the cylinder as modelled (its rim a spline through
            // points of the circle, a little inside it), within the
            // tessellation.
            const double half = MeshVolume(*target) / 2;
            EXPECT_NEAR(half, kPi * 50 * 50 * 100 / 2, 2e-4 * half);
            sink.texts.clear();
            CSolid* t = tool.release();
            const int failed = subtract ? target->Subtract(t, 0) : target->Unite(t, 0);
            if (failed) delete t;
            ASSERT_EQ(failed, 0) << Said(sink);
            EXPECT_TRUE(sink.texts.empty()) << Said(sink);
            const Box& b = row.block;
            const double expected = subtract ? half : (b.x1 - b.x0) * (b.y1 - b.y0) * (b.z1 - b.z0) + half;
            EXPECT_NEAR(MeshVolume(*target), expected, 2e-5 * half);
            const AreaSums areas = SumOfAreas(*target);
            EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
            EXPECT_EQ(StrayFaces(*target), 0);
        }
}

// A cylinder's cap covers a block's face from edge to edge across its
// middle, so that the face left after their union falls into two parts
// touching at the cap's top and bottom. A second block standing against
// that face covers one of the two parts: that part goes and the other one
// stays, which a single test point for both could not tell.
TEST(SolidBoolean, AFacePartedIntoRegionsTouchingAtPoints)
{
    MessageCapture sink;
    const double disc = kPi * 50 * 50 * 100;  // the cylinder, radius 50, length 100
    struct {
        const char* name;
        Box first;
        int axis;
        double base[3];  // the cylinder's base, diameter 100 and length 100 along the axis
        Box second;
        double volume;  // the two blocks, the cylinder less its half in the second block
    } rows[] = {
        {"the second block on the far side", {100, 400, 500, 200, 600, 600}, 0, {200, 500, 550},
         {200, 500, 100, 300, 600, 600}, 2e6 + 5e6 + disc / 2},
        {"the second block on the near side", {100, 400, 500, 200, 600, 600}, 0, {200, 500, 550},
         {200, 400, 100, 300, 500, 600}, 2e6 + 5e6 + disc / 2},
        {"the second block above, the face lying", {400, 500, 100, 600, 600, 200}, 2, {500, 550, 200},
         {500, 500, 200, 600, 600, 300}, 2e6 + 1e6 + disc / 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto target = row.first.Make();
        ASSERT_TRUE(target);
        auto cylinder = CylinderAlong(row.axis, 100, 100, CPoint3d(row.base[0], row.base[1], row.base[2]));
        auto block = row.second.Make();
        ASSERT_TRUE(cylinder && block);
        CSolid* c = cylinder.release();
        ASSERT_EQ(target->Unite(c, 0), 0) << Said(sink);
        CSolid* b = block.release();
        ASSERT_EQ(target->Unite(b, 0), 0) << Said(sink);
        // The cylinder's rim is a spline through points of its circle, a
        // little inside it.
        EXPECT_NEAR(MeshVolume(*target), row.volume, 2e-4 * disc);
        const AreaSums areas = SumOfAreas(*target);
        EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
        EXPECT_EQ(StrayFaces(*target), 0);
    }
}

// A solid and an identical copy of it: nothing is left of the subtraction,
// which refuses and leaves the target as it was; the union is the solid
// itself, closed, with no face doubled.
TEST(SolidBoolean, IdenticalSolids)
{
    MessageCapture sink;
    struct {
        const char* name;
        std::function<std::unique_ptr<CSolid>()> make;
        double volume;
    } rows[] = {
        {"block", [] { return Box{100, 200, 300, 400, 300, 400}.Make(); }, 300.0 * 100 * 100},
        {"upright cylinder", [] { return CylinderAlong(2, 200, 300, CPoint3d(50, 60, 70)); }, kPi * 100 * 100 * 300},
        {"cylinder lying along x", [] { return CylinderAlong(0, 100, 400, CPoint3d(0, 450, 600)); },
         kPi * 50 * 50 * 400},
    };
    for (const auto& row : rows)
        for (int subtract = 1; subtract >= 0; --subtract) {
            SCOPED_TRACE(std::string(row.name) + (subtract ? " subtracted" : " united"));
            auto target = row.make();
            auto tool = row.make();
            ASSERT_TRUE(target && tool);
            const std::vector<DWORD> ids = Ids(*target);
            const double before = target->GetVolume(0.1);
            // The solid as modelled, within its tessellation.
            const double own = MeshVolume(*target);
            EXPECT_NEAR(own, row.volume, 2e-4 * row.volume);
            sink.texts.clear();
            CSolid* t = tool.release();
            const int failed = subtract ? target->Subtract(t, 0) : target->Unite(t, 0);
            if (subtract) {
                EXPECT_EQ(failed, 1);
                EXPECT_TRUE(sink.Saw("После операции от тела ничего не остается!")) << Said(sink);
                delete t;
                ExpectAsBefore(*target, ids, before);
                continue;
            }
            if (failed) delete t;
            ASSERT_EQ(failed, 0) << Said(sink);
            EXPECT_EQ(target->GetSurfaceCount(), static_cast<int>(ids.size()));
            EXPECT_NEAR(MeshVolume(*target), own, 1e-6 * own);
            const AreaSums areas = SumOfAreas(*target);
            EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
            EXPECT_EQ(StrayFaces(*target), 0);
        }
}

// Chains of three solids whose second step meets what the first one left
// along an edge or at a line where it thins to nothing: a block's edge
// lying in the third solid's face, and a cylinder's wall touching the
// block's side just where the third block's top passes. Each volume is the
// solids' own arithmetic.
TEST(SolidBoolean, ThirdSolidOnWhatTheSecondLeft)
{
    MessageCapture sink;
    const double halfDisc = kPi * 100 * 100 / 2;
    struct {
        const char* name;
        Box a, b;
        bool cylinder;  // b is a cylinder along y instead of a block
        double base[3], d, h;
        Box c;
        double volume;
    } rows[] = {
        // A's rest after B ends at y 400, flush with C's side, and its top
        // lies in C's top: C's side is crossed along an edge of the rest.
        {"blocks, an edge in the third one's side", {100, 300, 400, 400, 400, 600}, {200, 200, 0, 400, 600, 600},
         false, {}, 0, 0, {0, 100, 500, 500, 400, 600}, 100.0 * 100 * 100},
        // The hole's wall touches A's side x = 500 along z = 500, where C's
        // top passes: A's rest meets C's top there only along that line.
        {"a half cylinder out of a side, then a block", {500, 200, 400, 600, 600, 600}, {}, true, {600, 100, 500}, 200,
         400, {0, 300, 400, 600, 400, 500},
         100.0 * 400 * 200 - halfDisc * 300 - (100.0 * 100 - halfDisc / 2) * 100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto target = row.a.Make();
        auto second = row.cylinder ? CylinderAlong(1, row.d, row.h, CPoint3d(row.base[0], row.base[1], row.base[2]))
                                   : row.b.Make();
        auto third = row.c.Make();
        ASSERT_TRUE(target && second && third);
        CSolid* tool = second.release();
        if (target->Subtract(tool, 0)) {
            delete tool;
            ADD_FAILURE() << "the second step was refused: " << Said(sink);
            continue;
        }
        tool = third.release();
        if (target->Subtract(tool, 0)) {
            delete tool;
            ADD_FAILURE() << "the third step was refused: " << Said(sink);
            continue;
        }
        EXPECT_NEAR(MeshVolume(*target), row.volume, 2e-4 * row.volume);
        const AreaSums areas = SumOfAreas(*target);
        EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
        EXPECT_EQ(StrayFaces(*target), 0);
    }
}

// A stub that an earlier cut left (a block's end taken off by a wider
// block) taken away by a block that holds it, flush with some of its faces:
// the stub's wall from the first cut has edges in the third block's faces,
// whose crossing lines run along them and on beyond the wall. Nothing is
// left, which is said, and the stub stays as it was.
TEST(SolidBoolean, AStubTakenAwayByABlockFlushWithItsFaces)
{
    MessageCapture sink;
    struct {
        const char* name;
        Box a, b, c;
    } rows[] = {
        {"flush with its end, top and bottom", {0, 300, 400, 100, 500, 600}, {0, 400, 100, 400, 600, 600},
         {0, 0, 400, 400, 600, 600}},
        {"flush with its top and bottom only", {0, 300, 400, 100, 500, 600}, {0, 400, 100, 400, 600, 600},
         {-100, 0, 400, 400, 600, 600}},
        {"flush with its bottom only", {0, 300, 400, 100, 500, 600}, {0, 400, 100, 400, 600, 600},
         {-100, 0, 400, 400, 600, 700}},
        {"turned, flush with its end, top and bottom", {300, 0, 400, 500, 100, 600}, {400, 0, 100, 600, 400, 600},
         {0, 0, 400, 600, 400, 600}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto target = row.a.Make();
        auto second = row.b.Make();
        auto third = row.c.Make();
        ASSERT_TRUE(target && second && third);
        CSolid* tool = second.release();
        if (target->Subtract(tool, 0)) {
            delete tool;
            ADD_FAILURE() << "the first cut was refused: " << Said(sink);
            continue;
        }
        const std::vector<DWORD> ids = Ids(*target);
        const double before = MeshVolume(*target);
        EXPECT_NEAR(before, 100.0 * 100 * 200, 1.0);
        sink.texts.clear();
        EXPECT_EQ(target->Subtract(third.get(), 0), 1);
        EXPECT_TRUE(sink.Saw("После операции от тела ничего не остается!")) << Said(sink);
        EXPECT_EQ(Ids(*target), ids);
        EXPECT_NEAR(MeshVolume(*target), before, 1e-6 * before);
        EXPECT_EQ(target->m_Tools.size(), 1u);
    }
}

// Two equal cylinders at right angles whose axes pass each other at the
// radius' distance, the upright one ending in the plane of the other's
// axis: their sides meet in one arc from rim to rim, and the flat end
// crosses the lying one along a line of its side. At each y the common part
// is a rectangle of the lying cylinder's chord below its axis by the
// upright one's chord.
TEST(SolidBoolean, EqualCylindersWithAxesOffsetByTheRadius)
{
    MessageCapture sink;
    const double r = 100.0, length = 200.0;
    const double lying = kPi * r * r * length;
    auto chord = [r](double off) { return std::sqrt(std::max(0.0, r * r - off * off)); };
    // Lying along x through (y 500, z 300); upright about (x 100, y 400) from z 100 to 300.
    const double common = Simpson([&](double y) { return chord(y - 500) * 2.0 * chord(y - 400); }, 400, 500);
    for (int subtract = 1; subtract >= 0; --subtract) {
        SCOPED_TRACE(subtract ? "subtracted" : "united");
        auto target = CylinderAlong(0, 2 * r, length, CPoint3d(0, 500, 300));
        auto tool = CylinderAlong(2, 2 * r, length, CPoint3d(100, 400, 100));
        ASSERT_TRUE(target && tool);
        CSolid* t = tool.release();
        ASSERT_EQ(subtract ? target->Subtract(t, 0) : target->Unite(t, 0), 0) << Said(sink);
        const double expected = subtract ? lying - common : 2 * lying - common;
        EXPECT_NEAR(MeshVolume(*target), expected, 2e-4 * lying);
        const AreaSums areas = SumOfAreas(*target);
        EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
        EXPECT_EQ(StrayFaces(*target), 0);
    }
}

// Cylinders at right angles whose axes meet, the lying one's axis in the
// plane of the upright one's end: that end's rim only grazes the lying
// one's side, at the two points where the sides cross each other. The
// line the end's plane cuts from the lying side is clipped to the rim as a
// stub as long as the trims' tolerance allows, and that stub must not stay
// as an edge over a part of the side that goes. The volume is the upright
// one's less, at each x, the lying one's chord below its axis times the
// upright one's chord up to the lying one's end.
TEST(SolidBoolean, CylindersWhoseEndGrazesTheOthersSide)
{
    MessageCapture sink;
    struct {
        const char* name;
        double r, height;  // the upright one's, standing on z 0 about (0, 0)
        double from, to;   // the lying one's length along y, its axis at z = height
    } rows[] = {
        {"equal radii, the lying one ending inside", 150, 200, -300, 100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const double r = row.r;
        auto chord = [r](double x) { return std::sqrt(std::max(0.0, r * r - x * x)); };
        const double upright = kPi * r * r * row.height;
        const double common = Simpson(
            [&](double x) {
                const double c = chord(x);
                return std::min(c, row.height) * std::max(0.0, std::min(c, row.to) - std::max(-c, row.from));
            },
            -r, r);
        auto target = CylinderAlong(2, 2 * r, row.height, CPoint3d(0, 0, 0));
        auto tool = CylinderAlong(1, 2 * r, row.to - row.from, CPoint3d(0, row.from, row.height));
        ASSERT_TRUE(target && tool);
        ASSERT_EQ(target->Subtract(tool.release(), 0), 0) << Said(sink);
        EXPECT_NEAR(MeshVolume(*target), upright - common, 2e-4 * upright);
        const AreaSums areas = SumOfAreas(*target);
        EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
        EXPECT_EQ(StrayFaces(*target), 0);
        ExpectEdgesOnTheSkin(*target);
    }
}

// Two cylinders across each other whose crossing curve runs into an end
// disc's rim along it: the curve touches the disc's plane there, and the
// strip of side between the rim and the curve narrows to a cusp thinner
// than a micrometre over the last millimetres. The curve must reach the rim
// point and the side's cells the cusp's tip. With the axes along two of the
// coordinate axes, each section across the third is a rectangle of each
// solid, so the common part is the integral of the rectangles' overlap.
TEST(SolidBoolean, CrossingCurveGrazingAnEndRim)
{
    MessageCapture sink;
    struct Cyl {
        double base[3];
        int axis;
        double d, h;
    };
    struct {
        const char* name;
        Cyl target, tool;
        bool subtract;
    } rows[] = {
        // The tool's side is tangent to the target's start disc along a line
        // through the disc's top point.
        {"the tool's side tangent to the end disc's plane at a rim point", {{200, 250, 200}, 0, 200, 200},
         {{350, 200, 300}, 1, 300, 100}, true},
        // The thin one's end rims meet the big one's side at its top, the
        // crossing curve leaving a cusp on the side between them.
        {"a thin one across the big one's top, united", {{500, 350, 0}, 0, 100, 100}, {{500, 200, 50}, 1, 200, 200},
         false},
        // What is left is small, and its far end disc is left whole on a
        // side cut away at the other end: the two meshes of that rim differ
        // by more than the small solid's share of its area.
        {"a thin one across the big one's top, subtracted", {{500, 350, 0}, 0, 100, 100},
         {{500, 200, 50}, 1, 200, 200}, true},
        {"a thin one standing on the big one's side, subtracted", {{0, 150, 150}, 0, 300, 300},
         {{250, 100, 0}, 1, 100, 400}, true},
        {"a thin one standing on the big one's side, united", {{0, 150, 150}, 0, 300, 300},
         {{250, 100, 0}, 1, 100, 400}, false},
        // The thin one's end disc touches the big one's side at one point of
        // its rim, where the big one's bottom rim passes too: the two stay
        // within a hundredth over a millimetre of the rim, which cuts
        // nothing.
        {"an end rim touching the other's side at one point, subtracted", {{0, 0, 100}, 1, 100, 100},
         {{100, 100, 100}, 2, 300, 200}, true},
        {"an end rim touching the other's side at one point, united", {{0, 0, 100}, 1, 100, 100},
         {{100, 100, 100}, 2, 300, 200}, false},
        // The same rim point is where the big one's side meets its own end,
        // which halves the thin one along its axis: the end disc's plane
        // and the big one's side graze there over a micrometre and back.
        {"an end rim, the other's side and its end meeting at one point, united", {{0, 0, 0}, 1, 100, 100},
         {{100, 0, 0}, 2, 300, 200}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Cyl& a = row.target;
        const Cyl& b = row.tool;
        ASSERT_NE(a.axis, b.axis);
        const int k = 3 - a.axis - b.axis;  // the axis across both
        auto chord = [](double r, double x) { return std::sqrt(std::max(0.0, r * r - x * x)); };
        auto overlap = [](double lo1, double hi1, double lo2, double hi2) {
            return std::max(0.0, std::min(hi1, hi2) - std::max(lo1, lo2));
        };
        const double ra = a.d / 2, rb = b.d / 2;
        // At k = x: a spans its length along its axis and a chord along b's
        // axis; b the other way round.
        auto section = [&](double x) {
            const double ca = chord(ra, x - a.base[k]), cb = chord(rb, x - b.base[k]);
            const double alongA = overlap(a.base[a.axis], a.base[a.axis] + a.h, b.base[a.axis] - cb, b.base[a.axis] + cb);
            const double alongB = overlap(a.base[b.axis] - ca, a.base[b.axis] + ca, b.base[b.axis], b.base[b.axis] + b.h);
            return alongA * alongB;
        };
        const double lo = std::max(a.base[k] - ra, b.base[k] - rb), hi = std::min(a.base[k] + ra, b.base[k] + rb);
        const double common = lo < hi ? Simpson(section, lo, hi) : 0.0;
        const double va = kPi * ra * ra * a.h, vb = kPi * rb * rb * b.h;
        const double expected = row.subtract ? va - common : va + vb - common;
        auto target = CylinderAlong(a.axis, a.d, a.h, CPoint3d(a.base[0], a.base[1], a.base[2]));
        auto tool = CylinderAlong(b.axis, b.d, b.h, CPoint3d(b.base[0], b.base[1], b.base[2]));
        ASSERT_TRUE(target && tool);
        ASSERT_EQ(row.subtract ? target->Subtract(tool.release(), 0) : target->Unite(tool.release(), 0), 0)
            << Said(sink);
        // The meshes' error lies along the faces cut, whatever is left: a
        // share of the volume the operation started from.
        EXPECT_NEAR(MeshVolume(*target), expected, 2e-4 * (row.subtract ? va : va + vb));
        const AreaSums areas = SumOfAreas(*target);
        EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
        EXPECT_EQ(StrayFaces(*target), 0);
        ExpectEdgesOnTheSkin(*target);
    }
}

// Two cylinders side by side with parallel axes closer than the sum of
// their radii, as two pipes laid across each other's ends or a rod pushed
// into a round post: their sides cross along two straight lines, and where
// their ends lie in one plane one cap is cut by the other's rim. The rim's
// arc on a cap may pass across the seam where the cap's grid closes on
// itself, and the end of the shorter one may cut the other's side along an
// arc. At every height both sections are discs, so the common part is the
// lens of two circles times the common height.
TEST(SolidBoolean, ParallelCylindersCrossing)
{
    MessageCapture sink;
    // The area two circles of radii r1 and r2, centres d apart, share.
    auto lens = [](double r1, double r2, double d) {
        const double a1 = std::acos((d * d + r1 * r1 - r2 * r2) / (2 * d * r1));
        const double a2 = std::acos((d * d + r2 * r2 - r1 * r1) / (2 * d * r2));
        return r1 * r1 * (a1 - std::sin(2 * a1) / 2) + r2 * r2 * (a2 - std::sin(2 * a2) / 2);
    };
    struct {
        const char* name;
        int axis;  // both run along it (2 z, 1 y, 0 x)
        double d1, h1, base1[3];
        double d2, h2, base2[3];
    } rows[] = {
        {"equal, both ends in one plane, axes a radius apart", 2, 200, 1000, {0, 0, 0}, 200, 1000, {100, 0, 0}},
        {"unequal, both ends in one plane, the seam of a cap inside the other", 2, 200, 300, {0, 0, 0}, 120, 300,
         {120, 30, 0}},
        {"only the tops in one plane", 2, 200, 100, {50, 600, 500}, 300, 300, {250, 500, 300}},
        {"upright, the shorter one ends inside the other", 2, 200, 200, {0, 0, 200}, 300, 100, {-100, 150, 300}},
        {"lying along y, the shorter one ends inside the other", 1, 200, 200, {500, 200, 400}, 300, 100,
         {400, 300, 550}},
        {"lying along x, ends in one plane and one end inside", 0, 200, 500, {0, 300, 300}, 160, 300,
         {200, 370, 250}},
        // The bigger one's wall runs through the centre of the smaller one's
        // inner cap, where the cap's grid closes on a tiny ring, and the
        // smaller one sticks out past an end of the bigger one.
        {"lying along x, the axis on the other's wall, out past its far end", 0, 200, 500, {0, 0, 0}, 160, 300,
         {250, 100, 0}},
        {"lying along x, the axis on the other's wall, out past its near end", 0, 200, 500, {0, 0, 0}, 160, 300,
         {-200, 0, 100}},
        {"upright, the axis on the other's wall where its grid closes, out past the top", 2, 200, 500, {0, 0, 0},
         160, 300, {100, 0, 250}},
    };
    for (const auto& row : rows)
        for (int subtract = 1; subtract >= 0; --subtract) {
            SCOPED_TRACE(std::string(row.name) + (subtract ? " subtracted" : " united"));
            auto target = CylinderAlong(row.axis, row.d1, row.h1, CPoint3d(row.base1[0], row.base1[1], row.base1[2]));
            auto tool = CylinderAlong(row.axis, row.d2, row.h2, CPoint3d(row.base2[0], row.base2[1], row.base2[2]));
            ASSERT_TRUE(target && tool);
            const double r1 = row.d1 / 2, r2 = row.d2 / 2;
            double across2 = 0.0;
            for (int a = 0; a < 3; ++a)
                if (a != row.axis) across2 += (row.base2[a] - row.base1[a]) * (row.base2[a] - row.base1[a]);
            const double from = std::max(row.base1[row.axis], row.base2[row.axis]);
            const double to = std::min(row.base1[row.axis] + row.h1, row.base2[row.axis] + row.h2);
            const double common = lens(r1, r2, std::sqrt(across2)) * (to - from);
            const double v1 = kPi * r1 * r1 * row.h1, v2 = kPi * r2 * r2 * row.h2;
            const double expected = subtract ? v1 - common : v1 + v2 - common;
            sink.texts.clear();
            CSolid* t = tool.release();
            const int failed = subtract ? target->Subtract(t, 0) : target->Unite(t, 0);
            if (failed) delete t;
            ASSERT_EQ(failed, 0) << Said(sink);
            // The rims are splines through points of the circles, a little
            // inside them.
            EXPECT_NEAR(MeshVolume(*target), expected, 2e-4 * expected);
            const AreaSums areas = SumOfAreas(*target);
            EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
            EXPECT_EQ(StrayFaces(*target), 0);
        }
}

// A copy of the first solid taken away again, or added again, after a
// second solid was added to it: every face of the copy lies on a face of
// what the union left or on the line where the second solid's wall was cut
// off, so the copy's faces are cut there where the wall stands on them.
// The results are the second solid less the first, and the union itself.
TEST(SolidBoolean, TheFirstSolidAgainAfterAUnion)
{
    MessageCapture sink;
    struct {
        const char* name;
        std::function<std::unique_ptr<CSolid>()> first, second;
        double firstVolume, secondVolume, common;  // the two's volumes and their common part's
    } rows[] = {
        {"a block, a lying cylinder through its bottom and side",
         [] { return Box{0, 0, 100, 300, 200, 200}.Make(); },
         [] { return CylinderAlong(0, 200, 100, CPoint3d(100, 250, 50)); }, 300.0 * 200 * 100, kPi * 100 * 100 * 100,
         100 * DiscInRectangle(250, 50, 100, 0, 200, 100, 200)},
        {"a lying cylinder, a block through its end",
         [] { return CylinderAlong(0, 300, 200, CPoint3d(400, 500, 400)); },
         [] { return Box{0, 500, 300, 500, 600, 600}.Make(); }, kPi * 150 * 150 * 200, 500.0 * 100 * 300,
         100 * DiscInRectangle(500, 400, 150, 500, 600, 300, 600)},
    };
    for (const auto& row : rows)
        for (int subtract = 1; subtract >= 0; --subtract) {
            SCOPED_TRACE(std::string(row.name) + (subtract ? ", the first subtracted" : ", the first added"));
            auto target = row.first();
            auto second = row.second();
            auto again = row.first();
            ASSERT_TRUE(target && second && again);
            sink.texts.clear();
            CSolid* t = second.release();
            if (target->Unite(t, 0)) {
                delete t;
                FAIL() << "the union was refused: " << Said(sink);
            }
            t = again.release();
            const int failed = subtract ? target->Subtract(t, 0) : target->Unite(t, 0);
            if (failed) delete t;
            ASSERT_EQ(failed, 0) << Said(sink);
            const double expected =
                subtract ? row.secondVolume - row.common : row.firstVolume + row.secondVolume - row.common;
            // The cylinders' rims are splines through points of their
            // circles, a little inside them.
            EXPECT_NEAR(MeshVolume(*target), expected, 2e-4 * (row.firstVolume + row.secondVolume));
            const AreaSums areas = SumOfAreas(*target);
            EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
            EXPECT_EQ(StrayFaces(*target), 0);
        }
}

// Faces left side by side in one plane, facing the same way, are joined
// where they are plain pieces of one rectangle: two blocks united flush
// have the six faces of one block, the joined faces keeping the target's
// ids. Pieces whose union is no rectangle stay apart.
TEST(SolidBoolean, FlushNeighboursBecomeOneFace)
{
    MessageCapture sink;
    struct {
        const char* name;
        Box target;
        std::vector<Box> tools;
        int subtract;
        double volume;
        int faces;
        int targetFaces;  // faces with the target's ids
    } rows[] = {
        {"side by side", {0, 0, 0, 100, 100, 100}, {{100, 0, 0, 200, 100, 100}}, 0, 2e6, 6, 5},
        {"three in a row",
         {0, 0, 0, 100, 100, 100},
         {{100, 0, 0, 200, 100, 100}, {200, 0, 0, 300, 100, 100}},
         0,
         3e6,
         6,
         5},
        {"a slab on top", {0, 0, 0, 100, 200, 100}, {{0, 0, 100, 100, 200, 150}}, 0, 3e6, 6, 5},
        {"the end cut off", {0, 0, 0, 200, 100, 100}, {{100, 0, 0, 200, 100, 100}}, 1, 1e6, 6, 5},
        {"a narrower block beside", {0, 0, 0, 100, 100, 100}, {{100, 0, 0, 200, 50, 100}}, 0, 1.5e6, 10, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto target = row.target.Make();
        ASSERT_TRUE(target);
        const std::vector<DWORD> ids = Ids(*target);
        for (const Box& box : row.tools) {
            auto tool = box.Make();
            ASSERT_TRUE(tool);
            CSolid* t = tool.release();
            ASSERT_EQ(row.subtract ? target->Subtract(t, 0) : target->Unite(t, 0), 0) << Said(sink);
        }
        EXPECT_EQ(target->GetSurfaceCount(), row.faces);
        ExpectExactAndClosed(*target, row.volume);
        int kept = 0;
        for (const DWORD id : Ids(*target)) kept += std::count(ids.begin(), ids.end(), id) > 0 ? 1 : 0;
        EXPECT_EQ(kept, row.targetFaces);
    }
}

// Chains a user draws where a later solid meets an earlier cut or side
// exactly: a column resting against a wall's face beside a round window,
// then the window cut again; a column on a slab taken away with a drill of
// its own radius, then a thinner rod set into the hole; a cylinder lying
// on a plate in a slot as wide as it, cut off at its axis. And cuts that
// end an edge part way (where a crossing line meets the seam of an end
// disc, or stops a chord's sag short of a face's border): the part over
// what was taken away must go. Each step succeeds, the volume is the
// shapes' own arithmetic, the skin closed and every edge on its face.
// Chains along earlier cuts and sides: one test per row, so that a refused
// step ends its row only and the rows spread over the program's shards.
namespace chains_along {

struct Shape {
    bool block;
    double at[3];
    double size[3];  // a block's sides; a cylinder's axis, diameter and length
};
struct Step {
    bool subtract;
    Shape shape;
};
struct Row {
    const char* name;
    Shape first;
    std::vector<Step> steps;
    double volume;
    double round;  // the volume of the round shapes, which sets the tolerance
};

std::vector<Row> Rows()
{
    const double window = kPi * 300 * 300 * 250, column = kPi * 150 * 150 * 2700;
    // What a cylinder along y (axis at x 0, z 200, radius 100, y 300 to
    // 400) shares with one along x (axis at y 400, z 50, radius 150, x from
    // 0): at each y, from z 100 up to the wider one's side, the half chord
    // of the thinner one in x, whose integral in z is closed.
    const double crossed = Simpson(
        [](double y) {
            const double r = 100.0;
            auto area = [r](double u) { return 0.5 * (u * std::sqrt(r * r - u * u) + r * r * std::asin(u / r)); };
            const double top = 50 + std::sqrt(150.0 * 150 - (y - 400) * (y - 400));
            return area(top - 200) - area(-100.0);
        },
        300, 400);
    // A slotted cube less a cylinder along x from `from` to x 300, radius
    // 100, axis at (y, z): across the slot's length the cylinder takes
    // what the slot left of its disc, elsewhere its disc within the cube.
    auto slotted = [](const char* name, double from, double y, double z) {
        const double whole = DiscInRectangle(y, z, 100, 0, 300, 0, 300);
        const double slot = DiscInRectangle(y, z, 100, 0, 200, 200, 300);
        const double inSlot = std::max(0.0, 200 - std::max(from, 100.0));
        return Row{name,
                   {true, {0, 0, 0}, {300, 300, 300}},
                   {{true, {true, {100, 0, 200}, {100, 200, 100}}}, {true, {false, {from, y, z}, {0, 200, 300 - from}}}},
                   300.0 * 300 * 300 - 100.0 * 200 * 100 - (300 - from) * whole + inSlot * slot,
                   kPi * 100 * 100 * (300 - from)};
    };
    // The shaft keeps y up to `cut` (beyond its axis at 250); the rod's
    // axis lies at height z and it takes half its volume.
    auto shaftCutFlat = [](const char* name, double cut, double z) {
        const Shape rod{false, {400, cut - 100, z}, {1, 100, 100}};
        return Row{name,
                   {false, {200, 250, 200}, {0, 200, 200}},
                   {{true, {true, {200, cut, 0}, {200, 200, 400}}}, {true, rod}, {true, rod}},
                   200 * (kPi * 100 * 100 - Segment(100, cut - 250)) - kPi * 50 * 50 * 100 / 2,
                   kPi * 100 * 100 * 200};
    };
    return {
        {"a column against a wall beside its round window, the window cut again",
         {true, {0, 0, 0}, {3000, 250, 2700}},
         {{true, {false, {1500, 0, 1500}, {1, 600, 250}}},
          {false, {false, {500, -150, 0}, {2, 300, 2700}}},
          {true, {false, {1500, 0, 1500}, {1, 600, 250}}}},
         3000.0 * 250 * 2700 - window + column,
         window + column},
        {"a column on a slab drilled away with both, a rod set into the hole",
         {true, {0, 0, 0}, {1000, 1000, 100}},
         {{false, {false, {500, 500, 100}, {2, 300, 500}}},
          {true, {false, {500, 500, 0}, {2, 300, 600}}},
          {false, {false, {500, 500, 0}, {2, 100, 600}}}},
         1000.0 * 1000 * 100 - kPi * 150 * 150 * 100 + kPi * 50 * 50 * 600,
         kPi * 150 * 150 * 600},
        {"a cylinder lying in a slot of its width on a plate, cut off at its axis",
         {true, {0, 0, 0}, {600, 600, 100}},
         {{false, {false, {0, 300, 200}, {0, 200, 600}}},
          {false, {true, {0, 200, 100}, {600, 200, 100}}},
          {true, {true, {0, 0, 200}, {600, 600, 200}}}},
         600.0 * 600 * 100 + 600.0 * 200 * 100,
         kPi * 100 * 100 * 600},
        {"a rod halved along its axis on a stretch, then its whole end cut off across flush with the halving's end",
         {false, {200, 350, 400}, {0, 100, 400}},
         {{true, {true, {300, 100, 200}, {300, 400, 200}}}, {true, {true, {200, 0, 0}, {100, 600, 500}}}},
         kPi * 50 * 50 * 300 / 2,
         kPi * 50 * 50 * 400},
        {"a rod parted by a wider ring, the gap filled back by a rod of its radius running on to its end",
         {false, {250, 450, 100}, {2, 200, 500}},
         {{true, {false, {250, 450, 300}, {2, 300, 100}}}, {false, {false, {250, 450, 300}, {2, 200, 300}}}},
         kPi * 100 * 100 * 500,
         kPi * 100 * 100 * 500},
        // Edges that a cut leaves partly or wholly over what it takes away.
        {"a slot across a cylinder's end, crossing the seam of its end disc",
         {false, {100, 400, 500}, {2, 300, 100}},
         {{true, {true, {200, 200, 500}, {100, 400, 100}}}},
         kPi * 150 * 150 * 100 - 100 * DiscInRectangle(100, 400, 150, 200, 300, 200, 600),
         kPi * 150 * 150 * 100},
        {"a cylinder lying against a block's face along a line, its end disc inside the block, taken away",
         {true, {300, 100, 300}, {100, 400, 300}},
         {{true, {false, {250, 100, 350}, {1, 300, 300}}}},
         100.0 * 400 * 300 - 300 * DiscInRectangle(250, 350, 150, 300, 400, 300, 600),
         kPi * 150 * 150 * 300},
        {"a rod cut short by one block and halved along its axis by another standing on its side",
         {false, {350, 200, 100}, {1, 100, 300}},
         {{true, {true, {100, 100, 0}, {500, 200, 400}}}, {true, {true, {300, 200, 100}, {200, 400, 300}}}},
         kPi * 50 * 50 * 200 / 2,
         kPi * 50 * 50 * 300},
        {"a cylinder's end disc crossed by a thinner cylinder whose axis lies in that disc",
         {false, {0, 400, 50}, {0, 300, 200}},
         {{true, {false, {0, 300, 200}, {1, 200, 100}}}},
         kPi * 150 * 150 * 200 - crossed,
         kPi * 150 * 150 * 200},
        {"a block grooved at its face by a cylinder, then a pocket cut flush with the groove's end",
         {true, {100, 0, 0}, {500, 600, 600}},
         {{true, {false, {0, 500, 100}, {1, 300, 100}}}, {true, {true, {100, 200, 100}, {200, 300, 300}}}},
         500.0 * 600 * 600 - 100 * DiscInRectangle(0, 100, 150, 100, 600, 0, 600) - 200.0 * 300 * 300,
         kPi * 150 * 150 * 100},
        // A cube of 300 with a slot x 100 to 200, y 0 to 200, z 200 up, then
        // a cylinder of radius 100 along x from `from` to the far side, its
        // axis at (y, z): along the slot floor's open edge or just off it.
        slotted("its end disc flush with the slot's wall", 100, 0, 200),
        slotted("its end disc inside the solid before the slot", 50, 0, 200),
        slotted("its end disc within the slot", 150, 0, 200),
        slotted("its end disc flush, the axis 1 above the floor", 100, 0, 201),
        slotted("its end disc flush, the axis 1 below the floor", 100, 0, 199),
        // A block's end taken off by a wider block, leaving a short stub
        // (x 0 to 100, y 300 to 400, z 400 to 600) whose wall at y 400 is a
        // piece of the first tool's face; a third block then lies flush
        // with the stub's bottom, its face running along the wall's lower
        // edge and on beyond it.
        {"a stub cut from below flush with its bottom",
         {true, {0, 300, 400}, {100, 200, 200}},
         {{true, {true, {0, 400, 100}, {400, 200, 500}}}, {true, {true, {0, 0, 400}, {400, 600, 100}}}},
         100.0 * 100 * 100,
         100.0 * 100 * 100},
        {"a stub cut from below flush with its bottom over part of its width",
         {true, {0, 300, 400}, {100, 200, 200}},
         {{true, {true, {0, 400, 100}, {400, 200, 500}}}, {true, {true, {50, 0, 400}, {350, 600, 100}}}},
         100.0 * 100 * 200 - 50.0 * 100 * 100,
         100.0 * 100 * 200},
        {"a stub touched at its side by a block running on past its wall",
         {true, {0, 300, 400}, {100, 200, 200}},
         {{true, {true, {0, 400, 100}, {400, 200, 500}}}, {true, {true, {100, 0, 0}, {300, 600, 1000}}}},
         100.0 * 100 * 200,
         100.0 * 100 * 200},
        {"a pocket cut up into a block's end by a cylinder, then the end cut off flush with the pocket's side",
         {true, {100, 100, 300}, {300, 100, 300}},
         {{true, {false, {50, 150, 0}, {2, 300, 500}}}, {true, {true, {100, 0, 100}, {100, 200, 500}}}},
         200.0 * 100 * 300,
         kPi * 150 * 150 * 200},
        {"the same pocket cut again, shallower, before the end is cut off",
         {true, {100, 100, 300}, {300, 100, 300}},
         {{true, {false, {50, 150, 0}, {2, 300, 500}}},
          {true, {false, {50, 150, 300}, {2, 300, 100}}},
          {true, {true, {100, 0, 100}, {100, 200, 500}}}},
         200.0 * 100 * 300,
         kPi * 150 * 150 * 200},
        // A ring (a cylinder less a coaxial one of half its radius) cut by a
        // block whose wall touches the hole: the wall crosses the end discs,
        // ruled between rim and hole, on a line straight in space but bent
        // in their parameters.
        {"a ring cut by a wall touching its hole",
         {false, {500, 350, 400}, {2, 200, 100}},
         {{true, {false, {500, 350, 400}, {2, 100, 100}}}, {true, {true, {300, 400, 300}, {300, 200, 200}}}},
         (kPi * (100.0 * 100 - 50.0 * 50) - Segment(100, 50)) * 100,
         kPi * 100 * 100 * 100},
        {"a ring on a block, both cut by a wall touching the ring's hole",
         {true, {300, 300, 300}, {300, 300, 100}},
         {{false, {false, {500, 350, 400}, {2, 200, 100}}},
          {true, {false, {500, 350, 400}, {2, 100, 100}}},
          {true, {true, {300, 400, 300}, {300, 200, 200}}}},
         300.0 * 300 * 100 - 300.0 * 200 * 100 + (kPi * (100.0 * 100 - 50.0 * 50) - Segment(100, 50)) * 100,
         kPi * 100 * 100 * 100},
        {"a block's corner cut by a cylinder, then a longer coaxial cylinder of its radius added",
         {true, {200, 400, 200}, {200, 200, 200}},
         {{true, {false, {400, 350, 200}, {2, 200, 400}}}, {false, {false, {400, 350, 100}, {2, 200, 500}}}},
         200.0 * 200 * 200 - 200 * DiscInRectangle(400, 350, 100, 200, 400, 400, 600) + kPi * 100 * 100 * 500,
         kPi * 100 * 100 * 500},
        // A shaft along x (axis at y 250, z 200, radius 100, x 200 to 400)
        // cut flat along its length at a chord, then a rod of radius 50
        // across y whose axis lies in the shaft's end disc and whose end
        // disc lies on the flat cut, taken away twice: the second time the
        // rod's end disc crosses the shaft's end disc just along the cut's
        // straight edge, which that disc's round grid sees as a curve.
        shaftCutFlat("the shaft cut 50 from its axis, the rod's axis below the shaft's", 300, 170),
        shaftCutFlat("the shaft cut 30 from its axis, the rod's axis level with the shaft's", 280, 200),
        shaftCutFlat("the shaft cut 70 from its axis, the rod's axis level with the shaft's", 320, 200),
        // An L of two blocks and a cylinder across its foot whose end disc
        // lies in the L's inner face, centred on the edge where the other
        // block's face ends: on the disc that edge parts the stretch inside
        // the solid from the stretch lying flush.
        {"an L of two blocks and a cylinder whose end disc lies in its inner face, centred on its edge",
         {true, {0, 0, 400}, {100, 200, 100}},
         {{false, {true, {100, 100, 0}, {100, 100, 500}}}, {false, {false, {100, 0, 400}, {1, 300, 100}}}},
         100.0 * 200 * 100 + 100.0 * 100 * 500 + kPi * 150 * 150 * 100 - 100.0 * 100 * 100,
         kPi * 150 * 150 * 100},
        // A rod along y (axis at x 50, z 0) bitten from above beside its
        // axis by a block whose bottom holds the axis: the bite's floor on
        // each end disc runs along the seam the disc's grid closes on, from
        // x 100 to the rim. A block over the rod's upper half then meets
        // both discs along that floor; both lines must reach the rim.
        {"a bite off a rod's end down to its axis, then a block over the upper half",
         {false, {50, 300, 0}, {1, 200, 100}},
         {{true, {true, {100, 300, 0}, {200, 200, 100}}}, {false, {true, {-250, 100, 0}, {400, 500, 600}}}},
         400.0 * 500 * 600 + kPi * 100 * 100 * 100 / 2,
         kPi * 100 * 100 * 100},
        // A rod along x (axis at y 500, z 550, radius 50, x 200 to 300)
        // half sunk into a block's face at y 500, then a cylinder along y
        // (axis at x 200, z 500, radius 150, y 300 to 500) whose end disc
        // lies in that face and takes the rod's outer half. On the disc the
        // rod's top and the block's top end on one line from either side;
        // both only touch it. With a block first beside the rod's end (x 100
        // to 200, y 400 to 600, z 500 to 600), whose side the rod's end disc
        // cuts away down to the disc's plane, the disc meets that side along
        // the rod's diameter where the side is no longer there.
        {"a rod half in a block's face, a wide cylinder's end disc in that face over it",
         {false, {200, 500, 550}, {0, 100, 100}},
         {{false, {true, {200, 500, 100}, {100, 100, 500}}}, {false, {false, {200, 300, 500}, {1, 300, 200}}}},
         100.0 * 100 * 500 + kPi * 150 * 150 * 200,
         kPi * 150 * 150 * 200},
        {"a block beside a rod's end, the rod half in a block's face, a wide cylinder's end disc over it",
         {true, {100, 400, 500}, {100, 200, 100}},
         {{false, {false, {200, 500, 550}, {0, 100, 100}}},
          {false, {true, {200, 500, 100}, {100, 100, 500}}},
          {false, {false, {200, 300, 500}, {1, 300, 200}}}},
         100.0 * 200 * 100 + 100.0 * 100 * 500 + kPi * 150 * 150 * 200 - 100.0 * 100 * 100,
         kPi * 150 * 150 * 200},
        // The grooved block with its pocket, then a block added into the
        // pocket flush with its wall at y 500 and running on into the solid:
        // its face there lies flush with the wall, inside the solid, and
        // over a corner of some 70 mm² where the groove opens onto the
        // wall, which stays. Then the same with a round boss on the far
        // side and a notch cut where the added block comes out again.
        {"a grooved block's pocket filled in part flush with the groove's end",
         {true, {100, 0, 0}, {500, 600, 600}},
         {{true, {false, {0, 500, 100}, {1, 300, 100}}},
          {true, {true, {100, 200, 100}, {200, 300, 300}}},
          {false, {true, {100, 400, 200}, {300, 100, 300}}}},
         500.0 * 600 * 600 - 100 * DiscInRectangle(0, 100, 150, 100, 600, 0, 600) - 200.0 * 300 * 300 +
             200.0 * 100 * 200,
         kPi * 150 * 150 * 100},
        {"a grooved block with a boss and a notch, its pocket filled in part flush with the groove's end",
         {true, {100, 0, 0}, {500, 600, 600}},
         {{true, {false, {0, 500, 100}, {1, 300, 100}}},
          {false, {false, {450, 550, 100}, {2, 300, 200}}},
          {true, {true, {400, 300, 400}, {100, 300, 100}}},
          {true, {true, {100, 200, 100}, {200, 300, 300}}},
          {false, {true, {100, 400, 200}, {500, 100, 300}}}},
         500.0 * 600 * 600 - 100 * DiscInRectangle(0, 100, 150, 100, 600, 0, 600) + 200 * Segment(150, 50) -
             100.0 * 300 * 100 - 200.0 * 300 * 300 + 200.0 * 100 * 200 + 100.0 * 100 * 100,
         kPi * 150 * 150 * 300},
        // A stub hung under a slab, then a block through the slab round
        // the stub: each of the block's sides is crossed by the slab and
        // lies flush with a side of the stub below it, so that what stays
        // of it is the bands above the slab and below the stub. Then the
        // stub is taken out again, which leaves each of the block's sides
        // in two parts, above the slab and under the gap, and a lying
        // cylinder takes the slab's end and the block's foot: its side
        // passes the block's end face only in the gap, so no line crosses
        // that face, yet its lower part goes and its upper part stays.
        {"a block through a slab round a stub the slab took in", {true, {100, 0, 200}, {400, 300, 100}},
         {{false, {true, {400, 200, 100}, {100, 100, 100}}}, {false, {true, {400, 200, 0}, {100, 100, 600}}}},
         400.0 * 300 * 100 + 100.0 * 100 * 500,
         1e3},
        {"a block through a slab round a stub, the stub taken out and the foot cut by a lying cylinder",
         {true, {100, 0, 200}, {400, 300, 100}},
         {{false, {true, {400, 200, 100}, {100, 100, 100}}},
          {false, {true, {400, 200, 0}, {100, 100, 600}}},
          {true, {true, {400, 200, 100}, {100, 100, 100}}},
          {true, {false, {600, 0, 100}, {1, 300, 300}}}},
         400.0 * 300 * 100 + 100.0 * 100 * 400 - 300 * DiscInRectangle(600, 100, 150, 100, 500, 200, 300) -
             100 * DiscInRectangle(600, 100, 150, 400, 500, 0, 100),
         kPi * 150 * 150 * 300},
    };
}

std::unique_ptr<CSolid> Make(const Shape& s)
{
    const CPoint3d at(s.at[0], s.at[1], s.at[2]);
    return s.block ? Block(s.size[0], s.size[1], s.size[2], at)
                   : CylinderAlong(static_cast<int>(s.size[0]), s.size[1], s.size[2], at);
}

}  // namespace chains_along

class ChainsAlongEarlierCutsAndSides : public ::testing::TestWithParam<size_t> {};

TEST_P(ChainsAlongEarlierCutsAndSides, Row)
{
    using namespace chains_along;
    MessageCapture sink;
    const Row row = Rows()[GetParam()];
    SCOPED_TRACE(row.name);
    auto target = Make(row.first);
    ASSERT_TRUE(target);
    for (size_t i = 0; i < row.steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        auto tool = Make(row.steps[i].shape);
        ASSERT_TRUE(tool);
        CSolid* t = tool.release();
        sink.texts.clear();
        ASSERT_EQ(row.steps[i].subtract ? target->Subtract(t, 0) : target->Unite(t, 0), 0) << Said(sink);
    }
    EXPECT_NEAR(MeshVolume(*target), row.volume, 2e-4 * row.round);
    const AreaSums areas = SumOfAreas(*target);
    EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
    EXPECT_EQ(StrayFaces(*target), 0);
    ExpectEdgesOnTheSkin(*target);
}

INSTANTIATE_TEST_SUITE_P(SolidBoolean, ChainsAlongEarlierCutsAndSides,
                         ::testing::Range<size_t>(0, chains_along::Rows().size()));

// A post half sunk into a slab's edge (a cylinder united with a block,
// its axis in the block's side) and then a second cylinder on the same
// axis and of the same radius, taken away or added: the tool's side lies
// on the post's side, of which only the half outside the slab is a face
// of the solid; the half inside the slab was removed by the union. The
// tool may reach past the post at both ends or at one, end with it or
// stop short of it, and may run the other way along the axis (its side's
// grid then starts on the other side). Within the post's height the tool
// takes or adds the whole disc, beyond it a whole disc more.
TEST(SolidBoolean, ACoaxialCylinderOnAPostHalfSunkIntoASlab)
{
    MessageCapture sink;
    const double r = 100.0, disc = kPi * r * r, slab = 400.0 * 400 * 100;
    const double post = slab + disc * 100 / 2;  // the slab and the post's half outside it
    struct {
        const char* name;
        double from, to;  // the tool's ends along z; the post runs from 0 to 100
        bool turned;      // the tool runs down from its base
        bool united;      // the union is tried too
    } rows[] = {
        {"past both ends", -50, 150, false, true},
        // Its union is still refused: the side's pieces are not told apart.
        {"past both ends, turned", -50, 150, true, false},
        {"ends with it", 0, 100, false, true},
        {"ends with it, turned", 0, 100, true, true},
        {"short of both ends", 25, 75, false, true},
        {"short of both ends, turned", 25, 75, true, true},
        // These two unions are refused too: the piece on the post's side is
        // flush only where the post's side is still a face, and taking a
        // partly flush piece as decided gave a wrong, open solid elsewhere.
        {"flush at the bottom, past the top", 0, 150, false, false},
        {"past the bottom, flush at the top, turned", -50, 100, true, false},
    };
    // Each case on its own, so that a refusal ends that case only.
    auto run = [&](const auto& row, int subtract) {
        auto target = Block(400, 400, 100);
        auto sunk = Cylinder(2 * r, 100, CPoint3d(200, 400, 0));
        const double length = row.to - row.from;
        auto tool = Cylinder(2 * r, length, CPoint3d(200, 400, row.from));
        ASSERT_TRUE(target && sunk && tool);
        // Half a turn about a level line through the middle puts the
        // base at the top.
        const CPoint3d middle(200, 400, (row.from + row.to) / 2);
        if (row.turned) tool->Rotate(middle, middle + CPoint3d(100, 0, 0), kPi);
        sink.texts.clear();
        CSolid* t = sunk.release();
        if (target->Unite(t, 0)) {
            delete t;
            FAIL() << "the post was refused: " << Said(sink);
        }
        t = tool.release();
        const int failed = subtract ? target->Subtract(t, 0) : target->Unite(t, 0);
        if (failed) delete t;
        ASSERT_EQ(failed, 0) << Said(sink);
        const double within = std::min(row.to, 100.0) - std::max(row.from, 0.0);
        const double expected = subtract ? post - disc * within : post + disc * (length - within);
        // The circles are splines through points of them, a little
        // inside.
        EXPECT_NEAR(MeshVolume(*target), expected, 2e-4 * expected);
        const AreaSums areas = SumOfAreas(*target);
        EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
        EXPECT_EQ(StrayFaces(*target), 0);
        ExpectEdgesOnTheSkin(*target);
    };
    for (const auto& row : rows)
        for (int subtract = 1; subtract >= (row.united ? 0 : 1); --subtract) {
            SCOPED_TRACE(std::string(row.name) + (subtract ? ", subtracted" : ", united"));
            run(row, subtract);
        }
}


// A tool cut out of a part and put back exactly where it was, after a
// notch in the part's top: the tool's top rests flush against the hole's
// ceiling on part of its face, the rest of it under the notch or out in
// the open. The result is the part with the notch, united with the tool;
// putting it back and taking it away again give the part's volume less
// the tool's inside it.
TEST(SolidBoolean, AToolPutBackWhereItWasCut)
{
    MessageCapture sink;
    // The upright cylinder's top corner that the notch takes off: the part
    // of the disc of radius 150 about (50, 300) with x >= 100 and y >= 400.
    const double corner = Simpson([](double v) { return std::sqrt(150.0 * 150 - v * v) - 50; }, 100,
                                  std::sqrt(150.0 * 150 - 50 * 50));
    const double cylinder = kPi * 150 * 150 * 600;
    struct {
        const char* name;
        std::function<std::unique_ptr<CSolid>()> part;
        Box notch, tool;
        double notched, toolInside;  // the part's volume after the notch; the tool's inside that
    } rows[] = {
        {"a block out of a block's side, its top under the notch and beside it",
         [] { return Box{0, 0, 0, 200, 400, 600}.Make(); }, {100, 300, 500, 600, 600, 600},
         {150, 100, 300, 250, 350, 500}, 47e6, 50.0 * 250 * 200},
        {"a block through a block, flush with its back",
         [] { return Box{0, 0, 0, 200, 400, 600}.Make(); }, {100, 300, 500, 600, 600, 600},
         {100, 100, 300, 300, 400, 500}, 47e6, 100.0 * 300 * 200},
        // Its top is the notch's floor and it runs out of the part's side:
        // cut out, the part's side meets the tool's top, put back, along a
        // line over the ground the two cuts took from that side.
        {"a block just under the notch, flush with the part's back, out of its side",
         [] { return Box{0, 0, 0, 200, 400, 600}.Make(); }, {100, 300, 500, 600, 600, 600},
         {100, 300, 300, 300, 400, 500}, 47e6, 100.0 * 100 * 200},
        {"a block out of an upright cylinder's side",
         [] { return Cylinder(300, 600, CPoint3d(50, 300, 0)); }, {100, 400, 500, 600, 600, 600},
         {150, 100, 300, 250, 500, 500}, cylinder - 100 * corner, 200 * Segment(150, 100)},
    };
    for (const auto& row : rows)
        for (int cutFirst = 1; cutFirst >= 0; --cutFirst) {
            SCOPED_TRACE(std::string(row.name) + (cutFirst ? ", cut and put back" : ", added and taken away"));
            auto target = row.part();
            auto notch = row.notch.Make();
            auto first = row.tool.Make();
            auto again = row.tool.Make();
            ASSERT_TRUE(target && notch && first && again);
            sink.texts.clear();
            for (int step = 0; step < 3; ++step) {
                CSolid* tool = (step == 0 ? notch : step == 1 ? first : again).release();
                const bool subtract = step == 0 || (step == 1) == (cutFirst != 0);
                if (subtract ? target->Subtract(tool, 0) : target->Unite(tool, 0)) {
                    delete tool;
                    FAIL() << "step " << step + 1 << " was refused: " << Said(sink);
                }
            }
            const double tool = (row.tool.x1 - row.tool.x0) * (row.tool.y1 - row.tool.y0) * (row.tool.z1 - row.tool.z0);
            const double expected = cutFirst ? row.notched + tool - row.toolInside : row.notched - row.toolInside;
            // The cylinder's rim is a spline through points of its circle.
            EXPECT_NEAR(MeshVolume(*target), expected, 1.0 + 2e-4 * (row.notched + tool));
            const AreaSums areas = SumOfAreas(*target);
            EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
            EXPECT_EQ(StrayFaces(*target), 0);
            ExpectEdgesOnTheSkin(*target);
        }
}

// Chains of blocks and equal coaxial cylinders that came out wrong: a block
// taken away with more than it from the union it joined leaves two blocks
// touching along an edge, where a face of the tool fills the holes the
// joined block left and one of its lines ran on past such a hole; a block
// holding one of two joined blocks, whose face meets the first one's
// former sides where it crosses the second's; a cylinder cut by one of its
// own radius and axis, flush along the part of its side that goes, whose
// grid columns fall where the other's do.
TEST(SolidBoolean, ChainsThatLeaveFlushAndTouchingFaces)
{
    MessageCapture sink;
    const double r = 150;
    using Maker = std::function<std::unique_ptr<CSolid>()>;
    auto box = [](Box b) -> Maker { return [b] { return b.Make(); }; };
    auto cylinder = [](int axis, double d, double h, CPoint3d base) -> Maker {
        return [=] { return CylinderAlong(axis, d, h, base); };
    };
    struct {
        const char* name;
        std::vector<Maker> shapes;
        const char* ops;  // '+' unites the next shape, '-' takes it away
        double volume;
    } rows[] = {
        {"a block joined to two touching ones, taken away with more than it",
         {box({100, 0, 400, 300, 600, 500}), box({300, 200, 300, 400, 600, 400}), box({300, 300, 400, 400, 400, 500}),
          box({300, 0, 400, 600, 500, 500})},
         "++-", 200.0 * 600 * 100 + 100.0 * 400 * 100},
        {"a block across two touching ones, taken away with a part of one",
         {box({100, 0, 400, 300, 600, 500}), box({300, 200, 300, 400, 600, 400}), box({200, 300, 400, 400, 400, 500}),
          box({300, 0, 200, 600, 500, 500})},
         "++-", 200.0 * 600 * 100 + 100.0 * 100 * 100},
        // The third block's face crosses the second one's sides along the
        // lower part of the lines where the first one's sides touched it.
        {"two blocks joined end to end, a block holding the first joined to both",
         {box({400, 500, 300, 500, 600, 500}), box({400, 400, 200, 500, 600, 400}), box({300, 500, 200, 600, 600, 500})},
         "++", 300.0 * 100 * 300 + 100.0 * 100 * 200},
        {"two blocks joined end to end, a block holding the first taken away",
         {box({400, 500, 300, 500, 600, 500}), box({400, 400, 200, 500, 600, 400}), box({300, 500, 200, 600, 600, 500})},
         "+-", 100.0 * 100 * 200},
        {"an upright cylinder less its lower half by one of its radius",
         {cylinder(2, 2 * r, 200, CPoint3d(0, 0, 0)), cylinder(2, 2 * r, 200, CPoint3d(0, 0, -100))}, "-",
         kPi * r * r * 100},
        {"a cylinder along y less its first half by one of its radius",
         {cylinder(1, 2 * r, 200, CPoint3d(400, 200, 600)), cylinder(1, 2 * r, 200, CPoint3d(400, 100, 600))}, "-",
         kPi * r * r * 100},
        {"a cylinder along y and one of its radius further on the axis",
         {cylinder(1, 2 * r, 200, CPoint3d(400, 200, 600)), cylinder(1, 2 * r, 200, CPoint3d(400, 100, 600))}, "+",
         kPi * r * r * 300},
        {"an upright cylinder and one of its radius over its top half",
         {cylinder(2, 2 * r, 200, CPoint3d(400, 200, 600)), cylinder(2, 2 * r, 200, CPoint3d(400, 200, 700))}, "+",
         kPi * r * r * 300},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sink.texts.clear();
        auto target = row.shapes[0]();
        ASSERT_TRUE(target);
        for (size_t k = 1; k < row.shapes.size(); ++k) {
            auto next = row.shapes[k]();
            ASSERT_TRUE(next);
            CSolid* tool = next.release();
            if (row.ops[k - 1] == '-' ? target->Subtract(tool, 0) : target->Unite(tool, 0)) {
                delete tool;
                FAIL() << "step " << k << " was refused: " << Said(sink);
            }
        }
        // A cylinder's mesh is an inscribed polygon, a little short.
        EXPECT_NEAR(MeshVolume(*target), row.volume, 1.0 + 2e-4 * row.volume);
        const AreaSums areas = SumOfAreas(*target);
        EXPECT_LT(areas.vector.Length(), 1e-4 * areas.total);
        EXPECT_EQ(StrayFaces(*target), 0);
        ExpectEdgesOnTheSkin(*target);
    }
}
