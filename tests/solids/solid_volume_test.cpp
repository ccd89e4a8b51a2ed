// What a solid measures: meshes that enclose a volume and meshes of open
// surfaces that enclose none, and volumes, areas and face counts that a save
// and a reopen of the document leave as they were.
#include "../document/doc_fixture.h"
#include "solid_shapes.h"

#include "document/reports.h"
#include "history/parametr.h"
#include "platform/file.h"
#include "solids/solid.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Builds solids with the shape helpers and compares what they measure with numbers worked out by
// hand, or with the same measures taken earlier. The mesh tests pass source solids through MeshOf,
// which gathers chosen tessellated faces into one mesh solid, and then read its volume directly or
// through the text reports. The save test measures a built solid inside one document, writes the
// file and measures the figure with the same id in a second document. Modelling calls such as
// Unite or DrillHole return 0 on success; the helpers and builders turn anything else into a null
// pointer or false, which the tests assert on before going further.
constexpr double kPi = std::numbers::pi;

// A mesh solid of the solid's faces (those the filter keeps), each
// tessellated with the tolerance, as the mesh command makes one.
std::unique_ptr<CSolid> MeshOf(CSolid& source, double tolerance,
                               const std::function<bool(int)>& keep = [](int) { return true; })
{
    auto mesh = std::make_unique<CSolid>();
    for (int i = 0; i < source.GetSurfaceCount(); ++i) {
        if (!keep(i)) continue;
        CSurface* face = source.GetSurface(i);
        // The order matters: the net is built first, and Append runs only if BuildNet returned 0.
        // A failure in either drops the half-filled mesh and returns null.
        if (face->BuildNet(tolerance, 1) || mesh->m_CellFace.Append(face->GetFace())) return nullptr;
    }
    // Runs once, after the last face is in, so that it sees the cells of the whole mesh.
    mesh->m_CellFace.UpdateCells();
    return mesh;
}

std::string Text(CMemFile& f)
{
    // The string is made from the full byte range, so its length comes from the file and not from
    // a terminating zero.
    const std::vector<BYTE> bytes = f.Data();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// ---- Meshes -----------------------------------------------------------------------

TEST(MeshVolume, ClosedMeshesHaveTheirVolumeOpenOnesNone)
{
    MessageCapture sink;
    auto block = Block(100, 200, 300);
    auto cylinder = Cylinder(200, 1000);
    auto strip = Block(1, 100, 100);
    ASSERT_TRUE(block && cylinder && strip);
    // The first argument of Cylinder is a diameter: 200 gives the radius 100 used here, and a
    // volume of about 31.4 million.
    const double cylinderVolume = kPi * 100 * 100 * 1000;
    auto cellBox = std::make_unique<CSolid>();
    cellBox->MakeCellBox(100, 200, 300);
    // Faces of the block: 0 bottom, 1 top; of the cylinder: its side first.
    const struct {
        const char* what;
        std::unique_ptr<CSolid> mesh;
        bool closed;
        double volume;
        // Allowed absolute error. Flat cells only approximate the round side, so the fine cylinder
        // gets 0.2 % and the coarse one 5 %. The open meshes have 0 here and in volume, so they
        // must return exactly 0.
        double tolerance;
    } cases[] = {
        {"a box of cells", std::move(cellBox), true, 100.0 * 200 * 300, 1e-6},
        {"a block's faces", MeshOf(*block, 0.1), true, 100.0 * 200 * 300, 1e-6},
        {"a cylinder's faces", MeshOf(*cylinder, 0.1), true, cylinderVolume, 0.002 * cylinderVolume},
        {"a coarse cylinder's faces", MeshOf(*cylinder, 5.0), true, cylinderVolume, 0.05 * cylinderVolume},
        {"one face of a block", MeshOf(*block, 0.1, [](int i) { return i == 0; }), false, 0, 0},
        {"a block without its top", MeshOf(*block, 0.1, [](int i) { return i != 1; }), false, 0, 0},
        {"a cylinder's side alone", MeshOf(*cylinder, 0.1, [](int i) { return i == 0; }), false, 0, 0},
        {"a thin strip", MeshOf(*strip, 0.1, [](int i) { return i == 0; }), false, 0, 0},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.mesh, nullptr) << c.what;
        // Without this check a mesh that came out empty could pass for an open one.
        ASSERT_GT(c.mesh->m_CellFace.GetCellCount(), 0) << c.what;
        EXPECT_EQ(c.mesh->HasVolume(), c.closed) << c.what;
        // Outward normals give a positive volume.
        EXPECT_NEAR(c.mesh->GetVolume(0.1), c.volume, c.tolerance) << c.what;
    }
}

// Puts a closed block and an open mesh of five of its faces into one document, so the totals show
// which of the two was counted in each sum.
TEST(MeshVolume, ReportsSayOpenAndTotalsLeaveItOut)
{
    MessageCapture sink;
    auto block = Block(1000, 1000, 1000);
    ASSERT_NE(block, nullptr);
    auto open = MeshOf(*block, 0.1, [](int i) { return i != 1; });
    ASSERT_NE(open, nullptr);
    CMemFile info;
    // Has to come before the mesh is added to the document below, because release() leaves the
    // pointer null.
    open->AppendInfo(&info);
    const std::string text = Text(info);
    // The line end is part of the match, so a number or unit after the word would fail the test.
    EXPECT_NE(text.find("Volume=    open\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Weight=    open\r\n"), std::string::npos) << text;
    // Five faces of 1000 x 1000 mm are 5,000,000 mm2, which is 50000 cm2.
    EXPECT_NE(text.find("Square = 50000.00 cm2"), std::string::npos) << text;

    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_EQ(doc.AddFigure(block.release()), 0);
    ASSERT_EQ(doc.AddFigure(open.release()), 0);
    // With VEXO_KEEP_SAVED_SOLIDS=<folder> the document is kept there, to be
    // opened in the program.
    if (const char* keep = std::getenv("VEXO_KEEP_SAVED_SOLIDS")) {
        EXPECT_TRUE(doc.OnSaveDocument((std::string(keep) + "/open_mesh.wrk").c_str()));
    }
    const std::string report = DocumentVolumeReport(&doc).GetString();
    // The closed block alone: 1000 x 1000 x 1000 mm is 1000 dm3, and at 7800 kg per m3 it weighs
    // 7800 kg.
    EXPECT_NE(report.find("Объем суммарный= 1000.00 dm3"), std::string::npos) << report;
    EXPECT_NE(report.find("Вес суммарный= 7800.00 kg"), std::string::npos) << report;
    EXPECT_NE(report.find("Незамкнутых тел без объема=1"), std::string::npos) << report;
    // The area of both counts: 6 m2 and 5 m2.
    EXPECT_NE(report.find("Площадь поверхности суммарная=   11.00 m2"), std::string::npos) << report;
}

// ---- Save and reopen ------------------------------------------------------------

namespace {

// The top face of a block made first.
constexpr DWORD kTop = (1u << 16) | 1;

// A round hole into the face through the world point on it.
bool Drill(CSolid& solid, DWORD faceId, CPoint3d at, double radius, double depth, int kind)
{
    // The face is looked up by id and not by index, so the same constant serves on a fresh block
    // and after a union and a trim.
    CSurface* face = solid.GetSurfaceById(faceId);
    CSystemCoord cs;
    if (!face || face->GetPlaneCS(&cs)) return false;
    // DrillHole gets the point in the coordinates of the face's plane. The parameter is a copy, so
    // the caller's world point stays as it was.
    at.ToLocal(cs);
    return solid.DrillHole(face, &at, radius, depth, kind, 0) == 0;
}

// What is compared before and after the file. The figure count belongs to the document, the other
// three values to the solid.
struct Measures {
    double volume, area;
    int faces, figures;
};

// Both sides of the comparison go through here, so they share the same 0.1 volume tolerance. The
// values must stay in the order of the fields.
Measures Measure(CSolid& s, CVexoDoc& doc)
{
    return {s.GetVolume(0.1), s.GetArea2D(), s.GetSurfaceCount(), doc.GetNumFigure(0)};
}

class SolidSaveTest : public doctest::DocTest {};

}  // namespace

TEST_F(SolidSaveTest, SaveAndReopenKeepVolumeAreaAndFaces)
{
    const struct {
        const char* what;
        std::function<std::unique_ptr<CSolid>()> build;
    } cases[] = {
        {"block", [] { return Block(1000, 1000, 100); }},
        {"cylinder", [] { return Cylinder(200, 1000); }},
        {"block minus a cylinder",
         [] {
             auto s = Block(1000, 1000, 100);
             auto tool = Cylinder(200, 300, CPoint3d(500, 500, -100));
             // On failure the tool is still owned here and is freed on return; only after success
             // does release() let it go without deleting it. The empty pointer is spelled out
             // because a lambda without a declared return type needs the same type in its returns.
             if (!s || !tool || s->Subtract(tool.get(), 0)) return std::unique_ptr<CSolid>();
             tool.release();
             return s;
         }},
        {"two blocks united",
         [] {
             auto s = Block(100, 100, 100);
             auto other = Block(100, 100, 100, CPoint3d(50, 50, 50));
             if (!s || !other || s->Unite(other.get(), 0)) return std::unique_ptr<CSolid>();
             other.release();
             return s;
         }},
        {"block trimmed by an oblique plane",
         [] {
             auto s = Block(100, 100, 100);
             // With (1, 0, 2) as the normal, the cut runs from z = 70 at x = 0 down to z = 20 at x
             // = 100. The origin marks the side to keep.
             CPlane plane(CPoint3d(0, 0, 70), CPoint3d(1, 0, 2));
             CPoint3d keep(0, 0, 0);
             if (!s || s->TrimByPlane(&plane, &keep, 0)) return std::unique_ptr<CSolid>();
             return s;
         }},
        {"block with a blind and a through hole",
         [] {
             auto s = Block(100, 50, 30);
             // The first hole is 12 deep in a block 30 high. The second is the through one, with
             // kind 1 and a depth of 0.
             if (!s || !Drill(*s, kTop, CPoint3d(30, 25, 30), 5, 12, 0) ||
                 !Drill(*s, kTop, CPoint3d(70, 25, 30), 8, 0, 1))
                 return std::unique_ptr<CSolid>();
             return s;
         }},
        {"union, plane trim and two holes",
         [] {
             auto s = Block(1000, 1000, 100);
             auto other = Cylinder(400, 300, CPoint3d(500, 500, 50));
             if (!s || !other || s->Unite(other.get(), 0)) return std::unique_ptr<CSolid>();
             other.release();
             // With (1, 1, 4) as the normal, the cut meets the block's top at z = 100 where x + y
             // = 800. The hole centres below have sums of 300 and 700, so that part of the top is
             // still there to drill.
             CPlane plane(CPoint3d(0, 0, 300), CPoint3d(1, 1, 4));
             CPoint3d keep(0, 0, 0);
             if (s->TrimByPlane(&plane, &keep, 0)) return std::unique_ptr<CSolid>();
             if (!Drill(*s, kTop, CPoint3d(150, 150, 100), 40, 50, 0) ||
                 !Drill(*s, kTop, CPoint3d(150, 550, 100), 25, 0, 1))
                 return std::unique_ptr<CSolid>();
             return s;
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each case its own file, so no case can reopen what another one wrote.
        const std::string name = "saved_" + std::to_string(n++) + ".wrk";
        const std::string path = PathOf(name.c_str());
        Measures before{};
        DWORD id = 0;
        {
            // The inner scope destroys this document before the file is opened; only the measures
            // and the id are carried out of it.
            CVexoDoc doc;
            ASSERT_TRUE(doc.OnNewDocument());
            std::unique_ptr<CSolid> solid = c.build();
            ASSERT_NE(solid, nullptr) << c.what;
            // The raw pointer is kept because the solid is still used after it is handed to the
            // document. It must not outlive this scope.
            CSolid* added = solid.release();
            ASSERT_EQ(doc.AddFigure(added), 0) << c.what;
            id = added->m_ID;
            // Drawn by a view at its own step before it is measured.
            ASSERT_EQ(added->Tessellate(2.0, 1), 0) << c.what;
            before = Measure(*added, doc);
            ASSERT_TRUE(doc.OnSaveDocument(path.c_str())) << c.what;
            if (const char* keep = std::getenv("VEXO_KEEP_SAVED_SOLIDS")) {
                EXPECT_TRUE(doc.OnSaveDocument((std::string(keep) + "/" + name).c_str()));
            }
        }
        CVexoDoc loaded;
        ASSERT_TRUE(loaded.OnOpenDocument(path.c_str())) << c.what;
        // Null both when no figure has the saved id and when the figure found is not a solid.
        auto* back = dynamic_cast<CSolid*>(loaded.GetFigure(CPartID(), id));
        ASSERT_NE(back, nullptr) << c.what;
        // Reopened and drawn zoomed in.
        ASSERT_EQ(back->Tessellate(0.7, 1), 0) << c.what;
        const Measures after = Measure(*back, loaded);
        // The tolerance is relative: for the 1000 x 1000 x 100 block it allows 0.1 in 100,000,000.
        // The two sides were drawn at steps 2.0 and 0.7, so a measure that depended on the drawn
        // net would not fit within it.
        EXPECT_NEAR(after.volume, before.volume, 1e-9 * std::fabs(before.volume)) << c.what;
        EXPECT_NEAR(after.area, before.area, 1e-9 * before.area) << c.what;
        EXPECT_EQ(after.faces, before.faces) << c.what;
        EXPECT_EQ(after.figures, before.figures) << c.what;
    }
}
