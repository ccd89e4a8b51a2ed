// The solid figure: face ids, the block and the cylinder, the inside test,
// volume, area and the report, copies, transforms and the record.
#include "../document/doc_fixture.h"
#include "../record_fixtures/bytes.h"

#include "curves/figures/linefig.h"
#include "document/reports.h"
#include "document/text_output.h"
#include "document/paramfunc.h"
#include "history/parametr.h"
#include "solids/paramdata.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/wnd.h"
#include "geometry/line2p.h"
#include "sketch/dimens.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"
#include "surfaces/net.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

CParametr Param(const char* name, double value)
{
    return CParametr(0, name, value, FormatString("%g", value));
}

// A face of any shape for the numbering tests.
CSurface* NewFace()
{
    auto* f = new CSurface;
    f->Create(2, 2);
    return f;
}

std::vector<BYTE> Store(CSolid& solid)
{
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    solid.Serialize(ar);
    ar.Close();
    return f.Data();
}

std::string Text(CMemFile& f)
{
    const std::vector<BYTE> bytes = f.Data();
    return std::string(bytes.begin(), bytes.end());
}

std::unique_ptr<CSolid> Block(double x, double y, double z, CPoint3d corner = CPoint3d())
{
    auto solid = std::make_unique<CSolid>();
    CParametr dx = Param("dx", x), dy = Param("dy", y), dz = Param("dz", z);
    if (solid->CreateBlock(&corner, &dx, &dy, &dz, 0)) return nullptr;
    return solid;
}

// Reads a record kept in a seed corpus into the object, as its fuzz target
// does: a damaged record stops where it breaks. False when the file is
// missing or empty.
template <class Figure>
bool LoadCorpusRecord(const char* path, Figure& object)
{
    std::ifstream in(std::string(VEXO_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return false;
    try {
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        object.Serialize(ar);
    } catch (const CException&) {
    }
    return true;
}

}  // namespace

TEST(SolidFaces, IdsCountEachOperationsFacesFromZero)
{
    MessageCapture sink;
    CSolid s;
    EXPECT_EQ(s.m_NextOperation, 1);
    EXPECT_EQ(s.m_Version, 1);
    EXPECT_EQ(s.m_Type, FIG_TYPE_SOLID);
    EXPECT_EQ(s.m_Color, static_cast<COLORREF>(176 | (143 << 8) | (175 << 16)));
    // Operation 0 on a new solid numbers with operation 1.
    CSurface* first = NewFace();
    ASSERT_EQ(s.AddSurface(first, 0), 0);
    EXPECT_EQ(first->ID, (1u << 16) | 0);
    // A face of operation 6 between two of operation 5 leaves their count alone.
    CSurface* a = NewFace();
    CSurface* b = NewFace();
    CSurface* c = NewFace();
    s.AddSurface(a, 5);
    s.AddSurface(b, 6);
    s.AddSurface(c, 5);
    EXPECT_EQ(a->ID, (5u << 16) | 0);
    EXPECT_EQ(b->ID, (6u << 16) | 0);
    EXPECT_EQ(c->ID, (5u << 16) | 1);
    EXPECT_EQ(s.m_LastFaceID, c->ID);
    EXPECT_EQ(s.GetLastFaceOfOperation(5), c);
    EXPECT_EQ(s.GetSurfaceById((6u << 16) | 0), b);

    // The same face twice is refused and the list stays as it was.
    EXPECT_EQ(s.AddSurface(a, 5), 1);
    EXPECT_TRUE(sink.Saw("m_Surface[i]==surf!"));
    EXPECT_EQ(s.GetSurfaceCount(), 4);
    EXPECT_EQ(s.AddSurface(nullptr, 5), 1);
    EXPECT_TRUE(sink.Saw("CSurface to Add=NULL"));

    CSurface foreign;
    EXPECT_EQ(s.GetSurfaceIdOf(&foreign), 0u);
    EXPECT_TRUE(sink.Saw("Surface ptr Foud!"));
    EXPECT_EQ(s.DeleteSurfaceAt(4), 1);
    EXPECT_TRUE(sink.Saw("Bad Number Surface to Delete!"));
    EXPECT_EQ(s.DeleteSurface(&foreign), 1);
    EXPECT_TRUE(sink.Saw("Surface to Delete not Found!"));

    // After clearing, the same faces for the same operation get the same ids.
    s.ClearGeometry();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.m_LastFaceID, 1u);
    CSurface* again = NewFace();
    s.AddSurface(again, 5);
    EXPECT_EQ(again->ID, (5u << 16) | 0);
}

TEST(SolidBlock, SizesFacesDimensionsAndVolume)
{
    MessageCapture sink;
    auto block = Block(10, 20, 30, CPoint3d(100, 0, 0));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->GetSurfaceCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(block->GetSurface(i)->ID, (1u << 16) | static_cast<DWORD>(i)) << i;
    EXPECT_NEAR(block->GetVolume(0.1), 6000.0, 1e-6);
    EXPECT_NEAR(block->GetArea2D(), 2 * (10 * 20 + 10 * 30 + 20 * 30), 1e-6);

    // Every face's normal points out of the box: the centre is inside and
    // points just past each face are not.
    const CPoint3d centre(105, 10, 15);
    EXPECT_EQ(block->IsPointInside(centre), 1);
    for (const CPoint3d& d : {CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1)}) {
        const CPoint3d half(5 * d.x, 10 * d.y, 15 * d.z);
        EXPECT_EQ(block->IsPointInside(centre + half * 1.01), 0);
        EXPECT_EQ(block->IsPointInside(centre - half * 1.01), 0);
        EXPECT_EQ(block->IsPointInside(centre + half * 0.99), 1);
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(block->IsFaceInside(block->GetSurface(i), 1), 0) << i;

    // Three dimensions from the corner along +X, +Y and +Z.
    ASSERT_EQ(block->GetDimCount(), 3);
    const CPoint3d ends[3] = {{110, 0, 0}, {100, 20, 0}, {100, 0, 30}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(block->GetDim(i)->m_P1, CPoint3d(100, 0, 0));
        EXPECT_EQ(block->GetDim(i)->m_P2, ends[i]);
        EXPECT_EQ(block->GetDim(i)->m_Operation, 1);
        EXPECT_EQ(block->GetDim(i)->m_Number, static_cast<DWORD>(i + 1));
    }
    CBoundBox box;
    block->GetBoundBox(box);
    EXPECT_NEAR(box.XMin, 100, 1e-9);
    EXPECT_NEAR(box.XMax, 110, 1e-9);
    EXPECT_NEAR(box.ZMax, 30, 1e-9);
    EXPECT_TRUE(sink.texts.empty());
}

TEST(SolidBlock, RefusalsComeInTheirOrder)
{
    struct Case {
        double x, y, z;
        const char* message;
    } cases[] = {
        {0, 1, 1, "dx<=0"}, {-1, -1, -1, "dx<=0"}, {1, 0, -2, "dy<=0"}, {1, 1, 0, "dz<=0"}, {1, 1, -5, "dz<=0"},
    };
    for (const Case& c : cases) {
        MessageCapture sink;
        CSolid s;
        CParametr dx = Param("x", c.x), dy = Param("y", c.y), dz = Param("z", c.z);
        EXPECT_EQ(s.CreateBlock(nullptr, &dx, &dy, &dz, 0), 1);
        ASSERT_EQ(sink.texts.size(), 1u);
        EXPECT_EQ(sink.texts[0], c.message);
        EXPECT_TRUE(s.IsEmpty());
    }
    MessageCapture sink;
    CSolid s;
    CParametr dx = Param("x", -1);
    EXPECT_EQ(s.CreateBlock(nullptr, &dx, nullptr, &dx, 0), 1);
    EXPECT_EQ(sink.texts, std::vector<std::string>{"Parameter==NULL"});
}

TEST(SolidBlock, ReplayUnderItsNumberGivesTheSameIds)
{
    CSolid s;
    CParametr dx = Param("dx", 10), dy = Param("dy", 20), dz = Param("dz", 30);
    ASSERT_EQ(s.CreateBlock(nullptr, &dx, &dy, &dz, 7), 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.GetSurface(i)->ID, (7u << 16) | static_cast<DWORD>(i));
    s.ClearGeometry();
    dx.m_Value = 20;
    ASSERT_EQ(s.CreateBlock(nullptr, &dx, &dy, &dz, 7), 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.GetSurface(i)->ID, (7u << 16) | static_cast<DWORD>(i));
    EXPECT_NEAR(s.GetVolume(0.1), 12000.0, 1e-6);
}

TEST(SolidCylinder, FacesAxisDimensionsAndVolume)
{
    MessageCapture sink;
    CSolid s;
    CParametr d = Param("d", 30), h = Param("h", 100);
    CPoint3d base(10, 20, 5);
    ASSERT_EQ(s.CreateCylinder(&base, &d, &h, 0), 0);
    ASSERT_EQ(s.GetSurfaceCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.GetSurface(i)->ID, (1u << 16) | static_cast<DWORD>(i));
    // The top disc faces +Z (flipped), the bottom -Z (as built).
    EXPECT_EQ(s.GetSurface(1)->m_Flip, 1);
    EXPECT_EQ(s.GetSurface(2)->m_Flip, 0);
    CPoint3d top = s.GetSurface(1)->GetFace().GetFirstNormal();
    CPoint3d bottom = s.GetSurface(2)->GetFace().GetFirstNormal();
    EXPECT_NEAR(top.z, 1.0, 1e-9);
    EXPECT_NEAR(bottom.z, -1.0, 1e-9);
    const double exact = std::numbers::pi * 15 * 15 * 100;
    EXPECT_NEAR(s.GetVolume(0.02), exact, exact * 0.01);
    EXPECT_EQ(s.IsPointInside(CPoint3d(10, 20, 50)), 1);
    EXPECT_EQ(s.IsPointInside(CPoint3d(10 + 16, 20, 50)), 0);
    EXPECT_EQ(s.IsPointInside(CPoint3d(10, 20, 106)), 0);

    ASSERT_EQ(s.GetContourCount(), 1);
    auto* axis = dynamic_cast<CLineFig*>(s.GetContour(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(*axis->GetPoint(0), base);
    EXPECT_EQ(*axis->GetPoint(1), base + CPoint3d(0, 0, 100));
    // The height on the mantle's first generator line, the diameter across the base.
    ASSERT_EQ(s.GetDimCount(), 2);
    EXPECT_NEAR(s.GetDim(0)->m_P1.DistanceTo(s.GetDim(0)->m_P2), 100, 1e-9);
    EXPECT_NEAR(s.GetDim(0)->m_P1.DistanceTo(CPoint3d(10, 20, 5)), 15, 1e-9);
    EXPECT_EQ(s.GetDim(1)->m_P1, CPoint3d(25, 20, 5));
    EXPECT_EQ(s.GetDim(1)->m_P2, CPoint3d(-5, 20, 5));

    // A turned view has every curved face trace its silhouette again.
    s.GetSurface(0)->m_OutlineValid = 0;
    EXPECT_EQ(s.RefineForView(nullptr), 0);
    EXPECT_EQ(s.GetSurface(0)->m_OutlineValid, 1u);

    CSolid none;
    EXPECT_EQ(none.CreateCylinder(&base, nullptr, &h, 0), 1);
    EXPECT_EQ(none.CreateCylinder(&base, &d, nullptr, 0), 1);
    EXPECT_TRUE(sink.Saw("Parameter Diametr==NULL"));
    EXPECT_TRUE(sink.Saw("Parameter Height==NULL"));
}

TEST(SolidReport, CubeOfAMetre)
{
    auto cube = Block(1000, 1000, 1000);
    ASSERT_NE(cube, nullptr);
    CMemFile f;
    cube->AppendInfo(&f);
    const std::string text = Text(f);
    EXPECT_EQ(text.rfind("Solid \r\n", 0), 0u) << text;
    for (const char* line : {"\r\nVolume= 1000.00 dm3\r\n", "\r\nDensity=    7.80 \r\n", "\r\nWeight=7800.000 kg\r\n",
                             "\r\nSquare = 60000.00 cm2\r\n", "\r\nXmin=    0.00  Xmax= 1000.00\r\n",
                             "\r\nSize Z= 1000.00 \r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

}

class SolidDoc : public doctest::DocTest {};

TEST_F(SolidDoc, VolumeReportSumsTheSolids)
{
    auto cube = Block(1000, 1000, 1000);
    ASSERT_NE(cube, nullptr);
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CSolid* added = cube.release();
    ASSERT_EQ(doc.AddFigure(added), 0);
    const std::string report = DocumentVolumeReport(&doc).GetString();
    EXPECT_NE(report.find("Вес суммарный= 7800.00 kg"), std::string::npos) << report;
    EXPECT_NE(report.find("Объем суммарный= 1000.00 dm3"), std::string::npos) << report;
}

TEST(SolidRecord, StoresAndLoadsToTheSameBytes)
{
    MessageCapture sink;
    CSolid s;
    CParametr d = Param("d", 30), h = Param("h", 100);
    ASSERT_EQ(s.CreateCylinder(nullptr, &d, &h, 0), 0);
    CParametr dx = Param("dx", 10), dy = Param("dy", 20), dz = Param("dz", 30);
    ASSERT_EQ(s.CreateBlock(nullptr, &dx, &dy, &dz, 2), 0);
    s.m_RenderMode = 1;
    s.m_ElementKind = 2;
    s.m_Density = 2.5f;
    s.m_NextOperation = 3;
    s.Tessellate(1.0, 1);
    const std::vector<BYTE> bytes = Store(s);

    CSolid back;
    {
        CMemFile f(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&f, CArchive::load);
        back.Serialize(ar);
    }
    EXPECT_EQ(back.GetSurfaceCount(), 9);
    EXPECT_EQ(back.GetContourCount(), 1);
    EXPECT_EQ(back.GetDimCount(), 5);
    EXPECT_EQ(back.m_RenderMode, 1);
    EXPECT_EQ(back.m_ElementKind, 2);
    EXPECT_EQ(back.m_NextOperation, 3);
    // Not stored: density, texture records, tessellation.
    EXPECT_EQ(back.m_Density, 7.8f);
    EXPECT_EQ(back.m_Tessellated, 0);
    EXPECT_EQ(back.m_Version, 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(back.GetSurface(i)->ID, s.GetSurface(i)->ID);
    EXPECT_EQ(Store(back), bytes);
    const double volume = std::numbers::pi * 15 * 15 * 100 + 6000;
    EXPECT_NEAR(back.GetVolume(0.02), volume, volume * 0.01);

    // A record cut short anywhere fails as a whole and leaves nothing behind.
    for (size_t cut : {size_t{10}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 3}) {
        CSolid broken;
        CMemFile f(bytes.data(), static_cast<UINT>(cut));
        CArchive ar(&f, CArchive::load);
        EXPECT_ANY_THROW(broken.Serialize(ar)) << cut;
    }
}

// The technology record sits between the tool list and the object list;
// a record written before the program kept it (straight from the tools to
// the objects) still reads, with a new technology record.
TEST(SolidRecord, TechnologyRecordBetweenToolsAndObjects)
{
    MessageCapture sink;
    CSolid s;
    s.m_RenderMode = 1;
    s.m_ElementKind = 2;
    s.m_NextOperation = 4;
    s.m_Technology.m_Kind = CTechnology::kProfile;
    s.m_Technology.m_Area = 1.5f;
    s.m_Technology.m_MaterialCost = 2.25f;
    s.m_Technology.m_Bends = 4;
    s.m_Technology.m_Sort.m_Name = "Sheet";
    s.m_Technology.m_Sort.m_Code = 2;
    auto* bend = new COperation;
    bend->m_Name = "Bend";
    s.m_Technology.AddOperation(bend);

    const fixtures::Bytes figure = fixtures::Store([&](CArchive& ar) { s.CFigure::Serialize(ar); });
    const fixtures::Bytes cells = fixtures::Store([&](CArchive& ar) { s.m_CellFace.StoreArchive(ar); });
    const fixtures::Bytes reference = fixtures::Store([&](CArchive& ar) { ar << s.m_Reference; });
    fixtures::Writer technology;
    technology.dw(0).dw(0).str("Sheet").str("").w(2).str("").f(0).str("");
    technology.w(1).newClass("COperation");
    technology.b(0).dw(0).dw(0).str("").w(3).f(0).f(0).f(0).f(1).b(1);
    technology.str("").str("").str("").str("").str("").str("").f(0).f(0).str("Bend").dw(0);
    technology.b(0).dw(2).f(1.5f).f(0).f(0).f(0).f(2.25f).f(0).dw(4).dw(0);
    auto image = [&](bool withTechnology) {
        fixtures::Writer w;
        w.append(figure).w(0).w(0).w(0);  // contours, dimensions, tools
        if (withTechnology) w.append(technology);
        w.w(0).append(cells);  // objects, cells
        w.b(1).w(2).dw(0).dw(s.m_LastFaceID).dw(s.m_NextDimNumber).append(reference).w(4).dw(0);
        return fixtures::Bytes(w.bytes());
    };
    EXPECT_EQ(Store(s), image(true));

    for (bool withTechnology : {true, false}) {
        CSolid back;
        back.m_Technology.m_Kind = CTechnology::kWire;
        fixtures::Load(image(withTechnology), [&](CArchive& ar) { back.Serialize(ar); });
        EXPECT_EQ(back.m_RenderMode, 1) << withTechnology;
        EXPECT_EQ(back.m_ElementKind, 2) << withTechnology;
        EXPECT_EQ(back.m_NextOperation, 4) << withTechnology;
        const CTechnology& t = back.m_Technology;
        EXPECT_EQ(t.m_Kind, withTechnology ? CTechnology::kProfile : CTechnology::kNotSet);
        EXPECT_EQ(t.m_Area, withTechnology ? 1.5f : 0.0f);
        EXPECT_EQ(t.m_MaterialCost, withTechnology ? 2.25f : 0.0f);
        EXPECT_EQ(t.m_Bends, withTechnology ? 4 : 0);
        EXPECT_EQ(t.m_Sort.m_Name, CString(withTechnology ? "Sheet" : ""));
        ASSERT_EQ(t.m_Operations.size(), withTechnology ? 1u : 0u);
        if (withTechnology) {
            EXPECT_EQ(t.m_Operations[0]->m_Name, CString("Bend"));
            // Read back, it writes the same bytes.
            EXPECT_EQ(Store(back), image(true));
        }
    }

    // A copy takes the numbers and the grade, not the operations.
    CSolid copy(s);
    EXPECT_EQ(copy.m_Technology.m_Kind, CTechnology::kProfile);
    EXPECT_EQ(copy.m_Technology.m_Bends, 4);
    EXPECT_EQ(copy.m_Technology.m_Sort.m_Name, CString("Sheet"));
    EXPECT_TRUE(copy.m_Technology.m_Operations.empty());
}

// Solid records this program wrote before it kept the technology record
// (the fuzz seeds were written then) read whole, with their geometry.
TEST(SolidRecord, RecordsWrittenWithoutTheTechnologyRecordStillRead)
{
    MessageCapture sink;
    const struct {
        const char* file;
        int faces;
        int cells;
        double volume;
        double tolerance;
    } cases[] = {
        {"block_with_step", 6, 0, 10.0 * 20 * 30, 1e-6},
        // Its polygon (chords within 0.1 of the circle) lies between radius
        // 3.9 and 4.
        {"cylinder", 3, 0, std::numbers::pi * 4 * 4 * 12, std::numbers::pi * (4 * 4 - 3.9 * 3.9) * 12},
        {"cell_box", 0, 6, 5.0 * 6 * 7, 1e-6},
    };
    for (const auto& c : cases) {
        const std::string path = std::string(VEXO_SOURCE_DIR) + "/fuzz/solids/solid_archive_corpus/" + c.file;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << path;
        std::vector<BYTE> bytes;
        for (int ch; (ch = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<BYTE>(ch));
        std::fclose(f);
        CSolid s;
        fixtures::Load(bytes, [&](CArchive& ar) { s.Serialize(ar); });
        EXPECT_EQ(s.GetSurfaceCount(), c.faces) << c.file;
        EXPECT_EQ(s.m_CellFace.GetCellCount(), c.cells) << c.file;
        EXPECT_EQ(s.m_Technology.m_Kind, CTechnology::kNotSet) << c.file;
        EXPECT_NEAR(s.GetVolume(0.1), c.volume, c.tolerance) << c.file;
    }
}

TEST(SolidCopies, CloneCopyFromAndIdentity)
{
    MessageCapture sink;
    auto block = Block(10, 20, 30);
    ASSERT_NE(block, nullptr);
    block->m_ID = 41;
    block->m_Flags |= FIG_GROUPED;
    std::unique_ptr<CFigure> same(block->Clone(TRUE));
    std::unique_ptr<CFigure> fresh(block->Clone(FALSE));
    EXPECT_EQ(same->m_ID, 41u);
    EXPECT_NE(fresh->m_ID, 41u);
    EXPECT_EQ(fresh->m_Flags & FIG_GROUPED, 0u);
    auto* copy = dynamic_cast<CSolid*>(same.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetSurfaceCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(copy->GetSurface(i), block->GetSurface(i));
        EXPECT_EQ(copy->GetSurface(i)->ID, block->GetSurface(i)->ID);
    }
    EXPECT_EQ(copy->GetDimCount(), 3);
    EXPECT_NEAR(copy->GetVolume(0.1), 6000, 1e-6);

    CLineFig line(CPoint3d(0, 0, 0), CPoint3d(1, 0, 0));
    EXPECT_EQ(copy->CopyFrom(&line), 1);
    EXPECT_TRUE(sink.Saw("Bad src to Copy!"));
    EXPECT_EQ(copy->GetSurfaceCount(), 6);
    EXPECT_EQ(copy->CopyFrom(nullptr), 1);

    CSolid target;
    auto other = Block(1, 1, 1);
    ASSERT_EQ(target.CopyFrom(other.get()), 0);
    EXPECT_NEAR(target.GetVolume(0.1), 1.0, 1e-9);
}

TEST(SolidTransforms, RotateTurnsGeometryWithItsFrameAndLikeOtherFigures)
{
    auto block = Block(10, 20, 30);
    ASSERT_NE(block, nullptr);
    // A polyline along the block's first dimension, turned the same way.
    CLineFig line(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0));
    const CPoint3d a(0, 0, 0), b(0, 0, 1);
    const double quarter = std::numbers::pi / 2;
    block->Rotate(a, b, quarter);
    line.Rotate(a, b, quarter);
    // Right-handed about +Z: +X goes to +Y, for the frame and the geometry.
    EXPECT_NEAR(block->m_AxisX.y, 1.0, 1e-12);
    const CPoint3d tip = block->GetDim(0)->m_P2;
    EXPECT_NEAR(tip.x, 0.0, 1e-9);
    EXPECT_NEAR(tip.y, 10.0, 1e-9);
    EXPECT_NEAR(line.GetPoint(1)->x, tip.x, 1e-9);
    EXPECT_NEAR(line.GetPoint(1)->y, tip.y, 1e-9);
    CBoundBox box;
    block->GetBoundBox(box);
    EXPECT_NEAR(box.XMin, -20, 1e-9);
    EXPECT_NEAR(box.YMax, 10, 1e-9);
    EXPECT_NEAR(block->GetVolume(0.1), 6000, 1e-6);

    // A clone made after the turn holds the turned geometry; the next turn
    // of the source does not touch it.
    std::unique_ptr<CFigure> clone(block->Clone(FALSE));
    block->Rotate(a, b, quarter);
    CBoundBox cb;
    clone->GetBoundBox(cb);
    EXPECT_NEAR(cb.XMin, -20, 1e-9);

    // A turn too small to see changes nothing.
    const std::vector<BYTE> before = Store(*block);
    block->Rotate(a, b, 0.0000005);
    EXPECT_EQ(Store(*block), before);

    block->Move(CPoint3d(0, 0, 1), 5);
    block->GetBoundBox(box);
    EXPECT_NEAR(box.ZMin, 5, 1e-9);
    block->Scale(CPoint3d(0, 0, 0), 2, 2, 2);
    EXPECT_NEAR(block->GetVolume(0.1), 6000 * 8, 1e-6);
}

TEST(SolidPicking, EdgeQueriesBuildTheEdgesThemselves)
{
    auto block = Block(10, 20, 30);
    ASSERT_NE(block, nullptr);
    // Never drawn: no face has edges yet, and the query still answers.
    for (int i = 0; i < 6; ++i) block->GetSurface(i)->ClearEdges();
    CSelectPrim prim;
    const double d = block->PickLine(CPoint3d(5, -1, 0), &prim);
    EXPECT_NEAR(d, 1.0, 1e-9);
    EXPECT_EQ(prim.Kind, 2);
    EXPECT_EQ(prim.ID, block->m_ID);
    CPoint3d p1, p2;
    ASSERT_EQ(block->GetLine(&prim, p1, p2), 0);
    EXPECT_NEAR(p1.y, 0, 1e-9);
    EXPECT_NEAR(p1.z, 0, 1e-9);
    EXPECT_NEAR(p2.y, 0, 1e-9);
    CPoint3d near;
    block->NearestPoint(CPoint3d(5, -1, 0), near);
    EXPECT_NEAR(near.DistanceTo(CPoint3d(5, 0, 0)), 0, 1e-9);

    MessageCapture sink;
    CSelectPrim foreign = prim;
    foreign.ID = block->m_ID + 1;
    EXPECT_EQ(block->GetPoint(&foreign, p1), 1);
    EXPECT_TRUE(sink.Saw("prim->ID!=m_ID!"));
    EXPECT_EQ(block->GetLine(&foreign, p1, p2), 1);
    EXPECT_TRUE(sink.Saw("line->ID!=m_ID!"));

    CArray<CSelectPrim> prims;
    block->CollectFacePrims(&prims);
    ASSERT_EQ(prims.GetSize(), 6);
    EXPECT_EQ(static_cast<DWORD>(prims[5].SubKind), (1u << 16) | 5);
}

TEST_F(SolidDoc, SavedAndLoadedWithTheDocument)
{
    const std::string path = PathOf("solid_doc.wrk"), again = PathOf("solid_doc_again.wrk");
    DWORD id = 0;
    {
        CVexoDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        auto block = Block(10, 20, 30);
        CSolid* added = block.release();
        ASSERT_EQ(doc.AddFigure(added), 0);
        id = added->m_ID;
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    }
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    auto* back = dynamic_cast<CSolid*>(loaded.GetFigure(CPartID(), id));
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->GetVolume(0.1), 6000, 1e-6);
    ASSERT_TRUE(loaded.OnSaveDocument(again.c_str()));
    std::FILE* a = std::fopen(path.c_str(), "rb");
    std::FILE* b = std::fopen(again.c_str(), "rb");
    ASSERT_TRUE(a && b);
    std::string sa, sb;
    for (int ch; (ch = std::fgetc(a)) != EOF;) sa.push_back(static_cast<char>(ch));
    for (int ch; (ch = std::fgetc(b)) != EOF;) sb.push_back(static_cast<char>(ch));
    std::fclose(a);
    std::fclose(b);
    size_t first = 0;
    while (first < sa.size() && sa[first] == sb[first]) ++first;
    EXPECT_EQ(first, sa.size()) << "the files differ from byte " << first;
    if (const char* keep = std::getenv("VEXO_KEEP_SOLID_DOCS")) {
        std::FILE* o = std::fopen((std::string(keep) + "_a").c_str(), "wb");
        std::fwrite(sa.data(), 1, sa.size(), o);
        std::fclose(o);
        o = std::fopen((std::string(keep) + "_b").c_str(), "wb");
        std::fwrite(sb.data(), 1, sb.size(), o);
        std::fclose(o);
    }
}

TEST_F(SolidDoc, StepsRecordedAndReplayedWhenAParameterChanges)
{
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CParametr* dx = doc.AddParam("dx", "10", nullptr, 0);
    CParametr* dy = doc.AddParam("dy", "20", nullptr, 0);
    CParametr* dz = doc.AddParam("dz", "30", nullptr, 0);
    ASSERT_TRUE(dx && dy && dz);
    auto* block = new CSolid;
    CPoint3d corner(5, 0, 0);
    ASSERT_EQ(block->CreateBlock(&corner, dx, dy, dz, 0), 0);
    ASSERT_EQ(doc.AddFigure(block), 0);
    // The step took the number the faces carry, and the next one moved on.
    ASSERT_EQ(block->GetNumFunctions(), 1);
    auto* step = DynamicDowncast<CParamFunction>(block->GetFunction(0));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepBlock));
    EXPECT_EQ(step->m_IdPf, 1);
    EXPECT_EQ(block->m_NextOperation, 2);
    auto* record = dynamic_cast<CParamDataBlock*>(step->GetParamData());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_Origin, corner);
    EXPECT_EQ(record->m_IdDx, dx->m_Id);
    EXPECT_EQ(record->m_IdDz, dz->m_Id);

    // Nothing changed: nothing is rebuilt, the faces are the same objects.
    std::vector<CSurface*> before(block->m_Surface);
    EXPECT_EQ(block->Rebuild(0), 0);
    EXPECT_EQ(block->m_Surface, before);

    // dx becomes 20: the rebuild doubles the volume and the ids come back.
    dx->SetExpression("20", doc.GetParamOwner(dx));
    dx->m_Changed = 1;
    EXPECT_EQ(dx->m_Value, 20.0);
    EXPECT_EQ(block->Rebuild(0), 0);
    EXPECT_NEAR(block->GetVolume(0.1), 12000.0, 1e-6);
    ASSERT_EQ(block->GetSurfaceCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(block->GetSurface(i)->ID, (1u << 16) | static_cast<DWORD>(i)) << i;
    CBoundBox box;
    block->GetBoundBox(box);
    EXPECT_NEAR(box.XMin, 5, 1e-9);
    EXPECT_NEAR(box.XMax, 25, 1e-9);
    // The frame stays where the block was first made.
    EXPECT_EQ(block->m_Origin, corner);

    // A cylinder's step too; its replay keeps the base point.
    CParametr* d = doc.AddParam("d", "30", nullptr, 0);
    CParametr* h = doc.AddParam("h", "100", nullptr, 0);
    auto* cylinder = new CSolid;
    CPoint3d base(0, 100, 0);
    ASSERT_EQ(cylinder->CreateCylinder(&base, d, h, 0), 0);
    ASSERT_EQ(doc.AddFigure(cylinder), 0);
    ASSERT_EQ(cylinder->GetNumFunctions(), 1);
    h->SetExpression("50", doc.GetParamOwner(h));
    EXPECT_EQ(cylinder->Rebuild(1), 0);
    cylinder->GetBoundBox(box);
    EXPECT_NEAR(box.ZMax, 50, 1e-6);
    EXPECT_NEAR(box.YMin, 85, 1e-6);

    // The solid with its steps and the parameter table stores and loads to
    // identical bytes.
    const std::string path = PathOf("steps.wrk"), again = PathOf("steps_again.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    auto* back = dynamic_cast<CSolid*>(loaded.GetFigure(CPartID(), block->m_ID));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetNumFunctions(), 1);
    ASSERT_TRUE(loaded.OnSaveDocument(again.c_str()));
    auto read = [](const std::string& p) {
        std::string s;
        std::FILE* f = std::fopen(p.c_str(), "rb");
        for (int ch; f && (ch = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(ch));
        if (f) std::fclose(f);
        return s;
    };
    EXPECT_TRUE(read(path) == read(again));
    // The loaded solid replays too.
    EXPECT_EQ(back->Rebuild(1), 0);
    EXPECT_NEAR(back->GetVolume(0.1), 12000.0, 1e-6);
}

// The seeds of the solid record's fuzz corpus, written when asked
// (VEXO_WRITE_SOLID_SEEDS=<folder>): a block with its step, a cylinder, a
// mesh solid, an empty solid, damaged copies and a block with a technology
// record.
TEST_F(SolidDoc, CorpusSeeds)
{
    const char* folder = std::getenv("VEXO_WRITE_SOLID_SEEDS");
    if (!folder) GTEST_SKIP() << "seeds are written only when asked";
    auto write = [folder](const char* name, const std::vector<BYTE>& bytes) {
        std::FILE* f = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CParametr* dx = doc.AddParam("dx", "10", nullptr, 0);
    CParametr* dy = doc.AddParam("dy", "20", nullptr, 0);
    CParametr* dz = doc.AddParam("dz", "30", nullptr, 0);
    CSolid block;
    ASSERT_EQ(block.CreateBlock(nullptr, dx, dy, dz, 0), 0);
    const std::vector<BYTE> blockBytes = Store(block);
    write("block_with_step", blockBytes);
    CSolid cylinder;
    CParametr d = Param("d", 8), h = Param("h", 12);
    ASSERT_EQ(cylinder.CreateCylinder(nullptr, &d, &h, 3), 0);
    write("cylinder", Store(cylinder));
    CSolid mesh;
    mesh.MakeCellBox(5, 6, 7);
    write("cell_box", Store(mesh));
    CSolid empty;
    write("empty", Store(empty));
    std::vector<BYTE> cut(blockBytes.begin(), blockBytes.begin() + static_cast<long>(blockBytes.size() / 2));
    write("block_cut_in_half", cut);
    // A face count far beyond what the record holds.
    std::vector<BYTE> lying = Store(empty);
    // The face count stands before the last face id, the next dimension
    // number, the reference, the next operation and the reserved word.
    const size_t countAt = lying.size() - 4 - 4 - 4 - 48 - 2 - 4;
    if (countAt < lying.size()) lying[countAt] = 0xFF, lying[countAt + 1] = 0xFF, lying[countAt + 2] = 0xFF;
    write("lying_face_count", lying);
    // A block whose technology record holds numbers and both kinds of operation.
    CSolid costed;
    ASSERT_EQ(costed.CreateBlock(nullptr, dx, dy, dz, 0), 0);
    costed.m_Technology.m_Kind = CTechnology::kWire;
    costed.m_Technology.m_Length = 1000.0f;
    costed.m_Technology.m_Bends = 3;
    costed.m_Technology.AddOperation(new COperation);
    costed.m_Technology.AddOperation(new COperationTemplate);
    write("technology_record", Store(costed));
}

TEST(SolidMesh, CellBoxVolumeAreaAndInside)
{
    CSolid mesh;
    mesh.MakeCellBox(5, 6, 7);
    EXPECT_FALSE(mesh.IsEmpty());
    EXPECT_NEAR(mesh.GetVolume(0.1), 210.0, 1e-9);
    EXPECT_NEAR(mesh.GetArea2D(), 2 * (30 + 35 + 42), 1e-9);
    EXPECT_EQ(mesh.IsPointInside(CPoint3d(2.5, 3, 3.5)), 1);
    EXPECT_EQ(mesh.IsPointInside(CPoint3d(-1, 3, 3.5)), 0);
    // Through a corner shared by three cells the crossing counts once.
    EXPECT_EQ(mesh.IsPointInside(CPoint3d(1, 2, 3)), 1);
    CArray<CSelectPrim> prims;
    mesh.CollectFacePrims(&prims);
    ASSERT_EQ(prims.GetSize(), 1);
    EXPECT_EQ(prims[0].Kind, 1);
    CSolid other;
    other.MakeCellBox(1, 1, 1);
    EXPECT_EQ(mesh.MergeCells(&other), 0);
    EXPECT_EQ(mesh.m_CellFace.GetCellCount(), 12);
}

TEST(SolidEdges, PartnersFoundWithoutDrawingFirst)
{
    auto block = Block(10, 20, 30);
    ASSERT_NE(block, nullptr);
    // Edges dropped, as a freshly loaded or never drawn solid may have them.
    for (int i = 0; i < 6; ++i) block->GetSurface(i)->ClearEdges();
    int other = -1;
    // The bottom's first edge (y = 0 side) meets the side y = 0.
    const int edge = block->FindMatchingEdge(0, 0, &other);
    ASSERT_GE(edge, 0);
    EXPECT_NE(other, 0);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(block->HasFreeEdge(i)) << i;
    EXPECT_TRUE(block->HasFreeEdge(6));
    EXPECT_EQ(block->FindMatchingEdge(9, 0, &other), -1);
    // Without its top the block's sides have free edges.
    ASSERT_EQ(block->DeleteSurfaceAt(1), 0);
    EXPECT_TRUE(block->HasFreeEdge(0) == false);
    EXPECT_TRUE(block->HasFreeEdge(1));
}

TEST(SolidCrossings, PlanCrossingsOfAVerticalPlaneWithTheEdges)
{
    auto block = Block(10, 20, 30);
    ASSERT_NE(block, nullptr);
    // The plane x = 5 crosses the four edges along x of the block.
    CPoint3d* points = nullptr;
    const int n = block->CrossPointsXY(LINE_2P(CPoint3d(5, -10, 0), CPoint3d(5, 40, 0)), &points);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(points[i].x, 5.0, 1e-9);
        EXPECT_EQ(points[i].z, 0.0);
        EXPECT_TRUE(std::fabs(points[i].y) < 1e-9 || std::fabs(points[i].y - 20) < 1e-9) << points[i].y;
    }
    std::free(points);
}

// The view fits the scene with every figure's extent along its axes, where
// each point goes to x X + y Y + z Z. A solid must measure itself the same
// way as a polyline through its corners, or a turned view frames it off
// centre.
TEST(SolidExtent, TurnedAxesMeasureLikeAPolylineThroughTheCorners)
{
    MessageCapture sink;
    auto block = Block(250, 120, 65, CPoint3d(10, 20, 30));
    ASSERT_TRUE(block);
    std::vector<CPoint3d> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back(10 + (i & 1 ? 250 : 0), 20 + (i & 2 ? 120 : 0), 30 + (i & 4 ? 65 : 0));
    CLineFig outline(corners.data(), static_cast<int>(corners.size()));
    // An axonometric turn: not symmetric, so rows and columns differ.
    const double a = 0.7, b = 0.4;
    const CPoint3d X(std::cos(a), std::sin(a) * std::cos(b), std::sin(a) * std::sin(b));
    const CPoint3d Y(-std::sin(a), std::cos(a) * std::cos(b), std::cos(a) * std::sin(b));
    const CPoint3d Z(0, -std::sin(b), std::cos(b));
    CBoundBox solidBox, lineBox;
    block->GetBoundBoxCS(X, Y, Z, solidBox);
    outline.GetBoundBoxCS(X, Y, Z, lineBox);
    EXPECT_NEAR(solidBox.XMin, lineBox.XMin, 1e-6);
    EXPECT_NEAR(solidBox.XMax, lineBox.XMax, 1e-6);
    EXPECT_NEAR(solidBox.YMin, lineBox.YMin, 1e-6);
    EXPECT_NEAR(solidBox.YMax, lineBox.YMax, 1e-6);
    EXPECT_NEAR(solidBox.ZMin, lineBox.ZMin, 1e-6);
    EXPECT_NEAR(solidBox.ZMax, lineBox.ZMax, 1e-6);
}

// The knot boxes gather a solid's face nodes by rectangle; each record names
// its face and node, so moving it through the solid moves that node, and a
// second gathering adds nothing new.
TEST(SolidKnots, RectangleGathersFaceNodesThatMoveKnotMoves)
{
    MessageCapture sink;
    auto block = Block(10, 20, 30);
    ASSERT_TRUE(block);
    CArray<CSelectPrim> knots;
    const CPoint3d a(-1, -1, -1e6), b(11, 21, 1e6);
    block->CollectKnotsInRect(a, b, nullptr, &knots);
    int nodes = 0;
    for (int i = 0; i < block->GetSurfaceCount(); ++i) nodes += block->GetSurface(i)->m_np * block->GetSurface(i)->m_nl;
    ASSERT_EQ(knots.GetSize(), nodes);
    block->CollectKnotsInRect(a, b, nullptr, &knots);
    EXPECT_EQ(knots.GetSize(), nodes);
    // Only the half with x below 5: the corners at x = 10 stay out.
    CArray<CSelectPrim> half;
    block->CollectKnotsInRect(CPoint3d(-1, -1, -1e6), CPoint3d(5, 21, 1e6), nullptr, &half);
    EXPECT_GT(half.GetSize(), 0);
    EXPECT_LT(half.GetSize(), nodes);

    const CSelectPrim knot = knots[0];
    CPoint3d before;
    ASSERT_EQ(block->GetPoint(&knot, before), 0);
    const CPoint3d moved = before + CPoint3d(0, 0, 5);
    ASSERT_EQ(block->MoveKnot(&knot, moved, nullptr), 0);
    CPoint3d after;
    ASSERT_EQ(block->GetPoint(&knot, after), 0);
    EXPECT_NEAR(after.DistanceTo(moved), 0.0, 1e-9);
}

// Records that were slow, from the fuzz corpora: what fails on them (a face
// whose net exceeds every limit, an edge beyond the outline limit) fails
// once: asked again, the measures answer from what was found, not by
// sampling all over again. Counted in samplings, not timed, so a loaded
// machine cannot fail it; the load speed itself is a benchmark's concern.
TEST(SlowRecords, FailOnce)
{
    MessageCapture sink;
    const struct {
        const char* file;
        bool solid;
    } rows[] = {
        {"fuzz/solids/solid_archive_corpus/face-net-beyond-limit", true},
        {"fuzz/surfaces/freesurf_record_corpus/edges-beyond-outline-limit", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        std::unique_ptr<CFigure> figure;
        if (row.solid) figure = std::make_unique<CSolid>();
        else figure = std::make_unique<CFreeSurface>();
        ASSERT_TRUE(LoadCorpusRecord(row.file, *figure));
        CBoundBox box;
        figure->GetBoundBox(box);
        const unsigned long first = CNet::FreshSamplings();
        figure->GetBoundBox(box);
        figure->GetBoundBox(box);
        EXPECT_EQ(CNet::FreshSamplings(), first);
    }
}

// Damaged records whose measure once ran without end: an edge point the
// projection could not bring onto the face left a parameter of 1e159, and
// the integral across the grid walked to it patch by patch. The measure
// must end (a hang fails by ctest's time limit) with a finite answer.
TEST(SlowRecords, MeasuresEnd)
{
    MessageCapture sink;
    const char* const rows[] = {
        "fuzz/solids/solid_archive_corpus/edge-point-off-the-grid",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        CSolid solid;
        ASSERT_TRUE(LoadCorpusRecord(row, solid));
        EXPECT_TRUE(std::isfinite(solid.GetVolume(1.0)));
    }
}

// A grid's sampled net is bounded by what the record describes: 1024
// sampled nodes a stored one (16384 for a small grid). The damaged record
// (a 4 x 4 grid whose twists bulge it metres out) once sampled 234 x 358
// nodes at the face's tolerance; whole grids still sample.
TEST(SlowRecords, NetsAreBoundedByTheGrid)
{
    MessageCapture sink;
    const struct {
        const char* file;
        bool samples;  // a whole surface, which must still get its net
    } rows[] = {
        {"fuzz/surfaces/freesurf_record_corpus/twisted-grid-fine-net", false},
        {"fuzz/surfaces/freesurf_record_corpus/curved_4x3_edges", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        CFreeSurface figure;
        ASSERT_TRUE(LoadCorpusRecord(row.file, figure));
        CBoundBox box;
        figure.GetBoundBox(box);
        const CSurface& surface = figure;
        const long long grid = static_cast<long long>(surface.m_np) * surface.m_nl;
        const long long net = static_cast<long long>(surface.m_Net.m_np) * surface.m_Net.m_nl;
        EXPECT_LE(net, std::max(16384LL, 1024 * grid));
        if (row.samples) {
            EXPECT_GT(net, 0);
        }
    }
}

// A solid smaller than the kernel's lengths suit is measured on a copy
// enlarged by a power of two; its area once sampled that copy at the
// solid's own chord, 64 times finer for a 10 mm body than its volume at
// the same chord, and a small wavy body took seconds under the sanitizers.
// The area's cells are now those of the volume at the same chord (the nets
// the volume sampled serve it), and a sound small cylinder (radius 4,
// height 12) still reads its true area and volume.
TEST(SlowRecords, SmallSolidsAreaSamplesAsTheVolumeDoes)
{
    MessageCapture sink;
    const double r = 4.0, h = 12.0;
    const struct {
        const char* file;
        double area, volume;  // 0 where the record is damaged
    } rows[] = {
        {"fuzz/solids/solid_archive_corpus/cylinder", 2 * std::numbers::pi * r * (r + h), std::numbers::pi * r * r * h},
        {"fuzz/solids/solid_archive_corpus/small-cylinder-measured-at-working-size", 0, 0},
        {"fuzz/solids/solid_archive_corpus/small-solid-with-a-wavy-face", 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        CSolid solid;
        ASSERT_TRUE(LoadCorpusRecord(row.file, solid));
        int exponent = 0;
        ASSERT_TRUE(solid.WorkingSizeExponent(exponent, false));
        EXPECT_GT(exponent, 0);
        CNet::ForgetSampledNets();
        const double volume = solid.GetVolume(CSurface::kAreaTolerance);
        const unsigned long sampled = CNet::FreshSamplings();
        const double area = solid.GetArea2D();
        EXPECT_EQ(CNet::FreshSamplings(), sampled);
        EXPECT_TRUE(std::isfinite(area));
        if (row.area > 0) {
            EXPECT_NEAR(area, row.area, 1e-4 * row.area);
            EXPECT_NEAR(volume, row.volume, 1e-4 * row.volume);
        }
    }
}

// A sound grid of few nodes asked for at a chord far finer than its size
// needs more samples than its record may claim: it gets a coarser net
// rather than none, so it is still drawn and measured.
TEST(SlowRecords, ALargeSoundGridStillGetsANet)
{
    MessageCapture sink;
    CSurface side;
    ASSERT_EQ(side.MakeCylinder(CPoint3d(0, 0, 0), CPoint3d(0, 0, 1), 1500.0, 3000.0, 0.1), 0);
    ASSERT_EQ(typeid(side), typeid(CSurface));
    EXPECT_EQ(side.EnsureNet(0.0005), 0);
    EXPECT_TRUE(side.m_Net.HasGrid());
}

namespace {
std::vector<std::string> g_Labels;
void KeepLabel(CWnd*, const char* utf8, const CPoint3d&, COLORREF) { g_Labels.emplace_back(utf8); }
}  // namespace

// A solid turned inside out measures a negative volume; turned again it is
// what it was. Its name label is followed by the
// values of the dimensions it shows: all of them while it is marked, else
// those its step shows.
TEST_F(SolidDoc, ReverseAndTheDimensionLabels)
{
    auto block = Block(10, 20, 30);
    ASSERT_NE(block, nullptr);
    block->Reverse();
    EXPECT_NEAR(block->GetVolume(0.1), -6000.0, 1e-6);
    block->Reverse();
    EXPECT_NEAR(block->GetVolume(0.1), 6000.0, 1e-6);

    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CSolid* solid = block.release();
    ASSERT_EQ(doc.AddFigure(solid), 0);
    const FigureTextHooks saved = GetFigureTextHooks();
    FigureTextHooks hooks = saved;
    hooks.drawLabel = &KeepLabel;
    SetFigureTextHooks(hooks);
    // The labels go to the hook, which never looks at the window: the model
    // has no windows of its own, so a stand-in address serves.
    alignas(CWnd) unsigned char windowBytes[sizeof(CWnd)] = {};
    CWnd* window = reinterpret_cast<CWnd*>(windowBytes);
    auto labels = [&] {
        g_Labels.clear();
        solid->DrawName(window);
        return g_Labels;
    };
    EXPECT_TRUE(labels().empty());
    solid->MarkInView(nullptr);
    const std::vector<std::string> all = labels();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_NE(all[2].find("30"), std::string::npos) << all[2];
    solid->Unmark();
    solid->GetDim(1)->m_Shown = 1;
    const std::vector<std::string> shown = labels();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("20"), std::string::npos) << shown[0];
    // Nothing is said for a hidden solid.
    solid->Hide();
    EXPECT_TRUE(labels().empty());
    SetFigureTextHooks(saved);
}
