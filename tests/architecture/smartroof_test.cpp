// The smart roof in a document: the checks before a build, a whole build
// over a drawn outline against values worked out by hand, the facet
// bookkeeping a dormer relies on, and the stored record against hand-made
// bytes.
#include "../document/doc_fixture.h"
#include "../record_fixtures/bytes.h"
#include "../support/message_capture.h"

#include "architecture/smartline.h"
#include "architecture/smartroof.h"
#include "curves/pointlist/line.h"
#include "curves/segments/linkline.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "materials/technology.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"
#include "materials/material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using fixtures::Bytes;
using fixtures::Writer;

namespace {

constexpr double kDeg = M_PI / 180.0;

class SmartRoofTest : public doctest::ActiveDocTest {
protected:
    // A closed smart line through the corners, added to the document.
    CSmartLine* Outline(std::vector<std::pair<double, double>> xy)
    {
        std::vector<CPoint3d> pts;
        for (auto [x, y] : xy) pts.emplace_back(x, y, 0.0);
        pts.push_back(pts.front());
        auto* line = new CSmartLine(pts.data(), static_cast<int>(pts.size()));
        line->RefreshClosed();
        EXPECT_EQ(doc.AddFigure(line), 0);
        return line;
    }
    CSmartRoof* NewRoof()
    {
        auto* roof = new CSmartRoof;
        roof->m_pDoc = &doc;
        owned.emplace_back(roof);
        return roof;
    }
    std::vector<std::unique_ptr<CSmartRoof>> owned;
};

// Area of a closed line's polygon (in its own plane).
double LineArea(CSmartLine* line)
{
    std::unique_ptr<CLine> poly(line->Approximate(0.01));
    CPoint3d s;
    for (int i = 0; i + 1 < poly->np(); ++i) {
        const CPoint3d& a = *poly->GetPoint(i);
        const CPoint3d& b = *poly->GetPoint(i + 1);
        s = s + CPoint3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    return 0.5 * std::sqrt(s.Dot(s));
}

TEST_F(SmartRoofTest, ChecksBeforeABuild)
{
    struct Case {
        const char* name;
        double slope;
        CPoint3d origin, X, Y;
        const char* message;  // empty: built
    };
    const CPoint3d O(0, 0, 0), Xw(1, 0, 0), Yw(0, 1, 0);
    const double c = std::cos(0.01), s = std::sin(0.01);
    const Case cases[] = {
        // The smallest slope passes the check; its planes are too flat to
        // meet in single ridge points.
        {"slope 0.0003 rad", 0.0003, O, Xw, Yw, "Impossible Geometry!"},
        {"slope 0.001 rad", 0.001, O, Xw, Yw, ""},
        {"slope 40 degrees", 40 * kDeg, O, Xw, Yw, ""},
        {"slope 0", 0.0, O, Xw, Yw, "Bad Angle of Roof!"},
        {"negative slope", -0.2, O, Xw, Yw, "Bad Angle of Roof!"},
        {"slope pi/2", M_PI / 2, O, Xw, Yw, "Bad Angle of Roof!"},
        {"slope 2 rad", 2.0, O, Xw, Yw, "Bad Angle of Roof!"},
        {"system moved", 40 * kDeg, CPoint3d(100, 0, 0), Xw, Yw, "To build Roof,  Set please, World SK!"},
        {"system turned", 40 * kDeg, O, CPoint3d(c, s, 0), CPoint3d(-s, c, 0), "To build Roof,  Set please, World SK!"},
    };
    for (const Case& k : cases) {
        MessageCapture capture;
        doc.SetSystemCoord(k.origin, k.X, k.Y, CPoint3d(0, 0, 1));
        CSmartLine* eave = Outline({{0, 0}, {6000, 0}, {6000, 10000}, {0, 10000}});
        CSmartRoof* roof = NewRoof();
        const bool built = roof->CheckAndBuild(eave, k.slope);
        const bool wanted = std::string(k.message).empty();
        EXPECT_EQ(built, wanted) << k.name;
        if (!wanted) {
            ASSERT_EQ(capture.texts.size(), 1u) << k.name;
            EXPECT_EQ(capture.texts[0], k.message) << k.name;
            EXPECT_EQ(roof->GetFacetCount(), 0) << k.name;
        } else {
            EXPECT_EQ(roof->GetFacetCount(), 4) << k.name;
        }
        doc.SetSystemCoord(O, Xw, Yw, CPoint3d(0, 0, 1));
    }
}

TEST_F(SmartRoofTest, TheTypeFollowsTheCornerCount)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> corners;
        int type;
    };
    const Case cases[] = {
        {"four", {{0, 0}, {6, 0}, {6, 4}, {0, 4}}, 0},
        {"six, an L", {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 8}, {0, 8}}, 1},
        {"eight, a U", {{0, 0}, {12, 0}, {12, 10}, {8, 10}, {8, 4}, {4, 4}, {4, 10}, {0, 10}}, 3},
        {"eight, a T", {{12, 7}, {0, 7}, {0, 3}, {4, 3}, {4, 0}, {7, 0}, {7, 3}, {12, 3}}, 2},
        {"five", {{0, 0}, {10, 0}, {10, 10}, {5, 15}, {0, 10}}, 1},
    };
    for (const Case& c : cases)
        for (bool reversed : {false, true}) {
            std::vector<CPoint3d> pts;
            for (auto [x, y] : c.corners) pts.emplace_back(x * 1000, y * 1000, 0.0);
            pts.push_back(pts.front());
            if (reversed) std::reverse(pts.begin(), pts.end());
            CLine polyline(pts.data(), static_cast<int>(pts.size()));
            CSmartRoof* roof = NewRoof();
            EXPECT_TRUE(roof->SetupFrame(&polyline)) << c.name;
            EXPECT_EQ(roof->m_RoofType, c.type) << c.name << (reversed ? " clockwise" : "");
            // The frame stands on the outline with Z up.
            EXPECT_NEAR(roof->m_RoofFrame.m_AxisZ.z, 1.0, 1e-12) << c.name;
        }
}

// An outline 5000 x 9000 with the overhang 500 gives the eaves 6000 x 10000:
// at 40 degrees two triangles and two trapezoids with the ridge 4000 long,
// 3000 * tan(40) above the eaves, all raised by 2700.
TEST_F(SmartRoofTest, AHipRoofOverARectangleInBothWindings)
{
    const double h = 3000 * std::tan(40 * kDeg);
    for (bool reversed : {false, true}) {
        const std::string what = reversed ? "clockwise" : "anticlockwise";
        std::vector<std::pair<double, double>> corners = {{500, 500}, {5500, 500}, {5500, 9500}, {500, 9500}};
        if (reversed) std::reverse(corners.begin(), corners.end());
        CSmartLine* outline = Outline(corners);
        CSmartRoof* roof = NewRoof();
        MessageCapture capture;
        ASSERT_TRUE(roof->Build(outline, SmartRoofTexts{})) << what;
        EXPECT_TRUE(capture.texts.empty()) << what;
        EXPECT_EQ(roof->m_RoofType, 0) << what;
        ASSERT_EQ(roof->GetFacetCount(), 4) << what;
        double area = 0;
        int triangles = 0;
        for (RoofFacet& f : roof->m_Facets) {
            ASSERT_NE(f.m_Outline, nullptr) << what;
            EXPECT_FALSE(f.m_Edges) << what << ": the working edges are freed";
            EXPECT_TRUE(f.m_Outline->IsHiddenFlag()) << what;
            area += LineArea(f.m_Outline);
            triangles += f.m_Outline->GetNumLines() == 3;
            auto* solid = dynamic_cast<CSolid*>(doc.GetFigureOfPrim(&f.m_FaceRef));
            ASSERT_NE(solid, nullptr) << what;
            EXPECT_TRUE(roof->HasFigure(solid)) << what;
            EXPECT_EQ(f.m_FaceRef.Index, static_cast<int>(CSmartRoof::kFaceId)) << what;
            // The plane moved up with the roof: the eave corners lie in it.
            std::unique_ptr<CLine> poly(f.m_Outline->Approximate(0.01));
            for (int i = 0; i < poly->np(); ++i) EXPECT_NEAR(f.m_Plane.ValueAt(*poly->GetPoint(i)), 0.0, 1e-6) << what;
            EXPECT_NEAR(f.m_Normal.z, std::cos(40 * kDeg), 1e-9) << what;
        }
        EXPECT_EQ(triangles, 2) << what;
        EXPECT_NEAR(area, 6000.0 * 10000.0 / std::cos(40 * kDeg), 1.0) << what;
        // One ridge cap and four hip caps, each ending 60 short of its
        // first point: the ridge cap is 3940 long.
        ASSERT_EQ(roof->m_BuiltCaps.size(), 5u) << what;
        bool ridge = false;
        for (CFigure* cap : roof->m_BuiltCaps) {
            // A cap is the swept face itself, in the roof's material; the
            // working guide and construction are gone again.
            ASSERT_NE(dynamic_cast<CFreeSurface*>(cap), nullptr) << what;
            EXPECT_TRUE(roof->HasFigure(cap)) << what;
            CMaterial* m = FreeSurfaceMaterial(cap);
            ASSERT_NE(m, nullptr) << what;
            EXPECT_EQ(m->m_Name, "Roof") << what;
            CBoundBox box;
            cap->GetBoundBox(box);
            if (box.XMax - box.XMin > 200) continue;
            ridge = true;
            // Which end is trimmed follows the outline's first vertex.
            EXPECT_NEAR(box.YMax - box.YMin, 3940.0, 1e-3) << what;
            EXPECT_TRUE(std::abs(box.YMin - 3060) < 1e-3 || std::abs(box.YMax - 6940) < 1e-3) << what;
            EXPECT_NEAR(box.ZMax, 2700 + h + 20, 1.0) << what;
        }
        EXPECT_TRUE(ridge) << what;
        // The eaves board: the ring from the outline out to 90 inside the
        // eave line, 50 thick from the outline's level, raised too.
        CSolid* board = nullptr;
        for (int i = 0; i < roof->GetNumElements(); ++i)
            if (auto* s = dynamic_cast<CSolid*>(roof->GetElement(i)); s && s->m_Name == "Roof Board") board = s;
        ASSERT_NE(board, nullptr) << what;
        CBoundBox box;
        board->GetBoundBox(box);
        EXPECT_NEAR(box.ZMin, 2700.0, 1e-6) << what;
        EXPECT_NEAR(box.ZMax, 2750.0, 1e-6) << what;
        EXPECT_NEAR(box.XMin, 90.0, 1e-6) << what;
        EXPECT_NEAR(box.XMax, 5910.0, 1e-6) << what;
    }
}

// An outline drawn by hand with a corner 5 off: with the alignment angle
// the eave segments are squared to the axes, so every facet faces along an
// axis; without it the facets follow the skew.
TEST_F(SmartRoofTest, TheAlignmentAngleSquaresAHandDrawnOutline)
{
    struct Case {
        double align;
        bool square;
    };
    for (const Case c : {Case{0, false}, Case{7, true}}) {
        CSmartLine* outline = Outline({{500, 500}, {5500, 505}, {5500, 9500}, {500, 9500}});
        CSmartRoof* roof = NewRoof();
        SmartRoofTexts texts;
        texts.alignDegrees = c.align;
        ASSERT_TRUE(roof->Build(outline, texts)) << c.align;
        ASSERT_EQ(roof->GetFacetCount(), 4) << c.align;
        int square = 0;
        for (const RoofFacet& f : roof->m_Facets)
            square += std::abs(f.m_Normal.x) < 1e-12 || std::abs(f.m_Normal.y) < 1e-12;
        EXPECT_EQ(square, c.square ? 4 : 3) << c.align;
    }
}

// Whole builds over the L, the T and the U with the overhang 500: the eaves
// of a right-angled outline of area A and perimeter P cover
// A + 500 P + 4 * 500^2, and the facets cover that / cos(40 degrees).
TEST_F(SmartRoofTest, BuildsOverEightAndSixCorners)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> corners;
        int type;
        int facets;
    };
    const Case cases[] = {
        {"L", {{0, 0}, {10000, 0}, {10000, 4000}, {4000, 4000}, {4000, 8000}, {0, 8000}}, 1, 6},
        {"T", {{12000, 7000}, {0, 7000}, {0, 3000}, {4000, 3000}, {4000, 0}, {7000, 0}, {7000, 3000}, {12000, 3000}}, 2, 7},
        {"U", {{0, 0}, {12000, 0}, {12000, 10000}, {8000, 10000}, {8000, 4000}, {4000, 4000}, {4000, 10000}, {0, 10000}},
         3, 8},
    };
    for (const Case& c : cases) {
        double area = 0, perimeter = 0;
        for (size_t i = 0; i < c.corners.size(); ++i) {
            const auto [x0, y0] = c.corners[i];
            const auto [x1, y1] = c.corners[(i + 1) % c.corners.size()];
            area += (x0 * y1 - x1 * y0) / 2;
            perimeter += std::hypot(x1 - x0, y1 - y0);
        }
        const double eaves = std::abs(area) + 500 * perimeter + 4 * 500.0 * 500.0;
        CSmartRoof* roof = NewRoof();
        MessageCapture capture;
        ASSERT_TRUE(roof->Build(Outline(c.corners), SmartRoofTexts{})) << c.name;
        EXPECT_TRUE(capture.texts.empty()) << c.name;
        EXPECT_EQ(roof->m_RoofType, c.type) << c.name;
        ASSERT_EQ(roof->GetFacetCount(), c.facets) << c.name;
        double sum = 0;
        for (RoofFacet& f : roof->m_Facets) {
            ASSERT_NE(f.m_Outline, nullptr) << c.name;
            sum += LineArea(f.m_Outline);
            EXPECT_NE(dynamic_cast<CSolid*>(doc.GetFigureOfPrim(&f.m_FaceRef)), nullptr) << c.name;
        }
        EXPECT_NEAR(sum, eaves / std::cos(40 * kDeg), 1.0) << c.name;
        EXPECT_FALSE(roof->m_BuiltCaps.empty()) << c.name;
    }
}

TEST_F(SmartRoofTest, FacetReferencesAndMoves)
{
    CSmartLine* eave = Outline({{0, 0}, {6000, 0}, {6000, 10000}, {0, 10000}});
    CSmartRoof* roof = NewRoof();
    ASSERT_TRUE(roof->CheckAndBuild(eave, 45 * kDeg));
    ASSERT_EQ(roof->GetFacetCount(), 4);
    for (int k = 0; k < 4; ++k) {
        CFigure* solid = doc.GetFigureOfPrim(&roof->m_Facets[static_cast<size_t>(k)].m_FaceRef);
        ASSERT_NE(solid, nullptr);
        const CSelectPrim prim = roof->FindFacetPrim(solid, CSmartRoof::kFaceId);
        EXPECT_EQ(roof->GetFacet(prim), &roof->m_Facets[static_cast<size_t>(k)]) << "facet " << k;
        // Another face of the same solid names the roof itself.
        const CSelectPrim other = roof->FindFacetPrim(solid, CSmartRoof::kFaceId + 1);
        EXPECT_EQ(other.ID, roof->m_ID);
    }
    CSelectPrim beyond;
    beyond.SubIndex = 4;
    EXPECT_EQ(roof->GetFacet(beyond), nullptr);
    MessageCapture capture;
    EXPECT_FALSE(roof->AddFacetLine(4, CPoint3d(0, 0, 0), CPoint3d(1, 0, 0)));
    EXPECT_TRUE(capture.Saw("Bad Index Facet"));
    // Points closer than 0.0003 are no segment, whatever the index.
    EXPECT_TRUE(roof->AddFacetLine(9, CPoint3d(0, 0, 0), CPoint3d(0.0001, 0, 0)));

    // The apex of the ridge (3000, 3000, 3000) moves with the roof.
    roof->MoveTo(CPoint3d(0, 0, 0), CPoint3d(100, 200, 300));
    for (const RoofFacet& f : roof->m_Facets) {
        if (std::abs(f.m_Plane.ValueAt(CPoint3d(3000, 3000, 3000))) > 1e-6) continue;
        ADD_FAILURE() << "a facet plane stayed where it was";
    }
    int through = 0;
    for (const RoofFacet& f : roof->m_Facets) through += std::abs(f.m_Plane.ValueAt(CPoint3d(3100, 3200, 3300))) < 1e-6;
    EXPECT_EQ(through, 3);
    // A copy of a roof is an empty roof.
    CSmartRoof copy;
    EXPECT_EQ(copy.CopyFrom(roof), 0);
    EXPECT_EQ(copy.GetFacetCount(), 0);
    EXPECT_EQ(copy.GetNumElements(), 0);
}

// Saved and opened again, the roof keeps its type, slope, frame, every
// facet's plane, normal and reference, and its members.
TEST_F(SmartRoofTest, SaveAndOpenKeepTheRoof)
{
    CSmartLine* outline = Outline({{0, 0}, {10000, 0}, {10000, 4000}, {4000, 4000}, {4000, 8000}, {0, 8000}});
    CSmartRoof* roof = NewRoof();
    ASSERT_TRUE(roof->Build(outline, SmartRoofTexts{}));
    ASSERT_EQ(doc.AddFigure(roof), 0);
    owned.back().release();
    ASSERT_EQ(roof->m_RoofType, 1);
    const std::string path = PathOf("roof.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));

    CVexoDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
    CSmartRoof* loaded = nullptr;
    for (INT_PTR i = 0; i < back.m_Figures.GetSize(); ++i)
        if (auto* r = dynamic_cast<CSmartRoof*>(back.FigureAt(i))) loaded = r;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_RoofType, 1);
    EXPECT_EQ(loaded->m_SlopeAngle, roof->m_SlopeAngle);
    EXPECT_EQ(loaded->m_RoofFrame.m_Origin.x, roof->m_RoofFrame.m_Origin.x);
    EXPECT_EQ(loaded->GetNumElements(), roof->GetNumElements());
    ASSERT_EQ(loaded->GetFacetCount(), 6);
    for (size_t k = 0; k < 6; ++k) {
        const RoofFacet& a = roof->m_Facets[k];
        const RoofFacet& b = loaded->m_Facets[k];
        EXPECT_EQ(b.m_Plane.d, a.m_Plane.d) << k;
        EXPECT_EQ(b.m_Normal.z, a.m_Normal.z) << k;
        EXPECT_EQ(b.m_FaceRef, a.m_FaceRef) << k;
        EXPECT_NE(dynamic_cast<CSolid*>(back.GetFigureOfPrim(&b.m_FaceRef)), nullptr) << k;
    }
}

// A deleted roof comes back whole with the undo: its facet records too.
TEST_F(SmartRoofTest, UndoOfADeleteBringsTheFacetsBack)
{
    CSmartLine* outline = Outline({{0, 0}, {6000, 0}, {6000, 10000}, {0, 10000}});
    CSmartRoof* roof = NewRoof();
    ASSERT_TRUE(roof->Build(outline, SmartRoofTexts{}));
    ASSERT_EQ(doc.AddFigure(roof), 0);
    owned.back().release();
    const DWORD id = roof->m_ID;
    doc.DeleteFiguresUndoable({roof});
    CSelectPrim ref;
    ref.ID = id;
    EXPECT_EQ(doc.GetFigureOfPrim(&ref), nullptr);
    doc.GetUndo()->Undo();
    auto* back = dynamic_cast<CSmartRoof*>(doc.GetFigureOfPrim(&ref));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFacetCount(), 4);
    EXPECT_EQ(back->m_RoofType, 0);
}

// Copying a facet never shares its working lines (each build frees its
// own once).
TEST_F(SmartRoofTest, FacetCopiesKeepTheirOwnLines)
{
    RoofFacet a;
    const CPoint3d p(0, 0, 0), q(100, 0, 0);
    ASSERT_TRUE(a.AddLine(&p, &q));
    a.m_Plane = CPlane(0, 0, 1, -5);
    RoofFacet b(a);
    EXPECT_EQ(b.m_Plane.d, -5.0);
    EXPECT_FALSE(b.m_Edges);
    ASSERT_TRUE(a.m_Edges);
    EXPECT_EQ(a.m_Edges->GetNumLines(), 1);
    MessageCapture capture;
    EXPECT_FALSE(a.AddLine(nullptr, &q));
    EXPECT_TRUE(capture.Saw("p1==NULL\nRoofFacet::AddLine"));
}

// The record after the group part, the extra objects and the technology:
// type, 0, the frame, the type again, slope, thickness, reserved, then
// per facet WORD, DWORD 0, plane, normal, WORD, double, reference,
// thickness, DWORD and four corners.
TEST_F(SmartRoofTest, TheRecordMatchesHandMadeBytes)
{
    CSmartRoof roof;
    roof.m_ID = 31;
    roof.m_RoofType = 1;
    roof.m_RoofFrame = CSystemCoord(CPoint3d(10, 20, 0), CPoint3d(0, 1, 0), CPoint3d(-1, 0, 0), CPoint3d(0, 0, 1));
    roof.m_SlopeAngle = 0.5;
    RoofFacet f;
    f.m_Plane = CPlane(0, -0.6, 0.8, 12);
    f.m_Normal = CPoint3d(0, -0.6, 0.8);
    f.m_FaceRef.ID = 44;
    f.m_FaceRef.Index = 0x10000;
    f.m_Corners[2] = CPoint3d(1, 2, 3);
    roof.AddFacet(f);

    const Bytes head = fixtures::Store([&](CArchive& ar) {
        ar.WriteClass(RUNTIME_CLASS(CSmartRoof));
        ar.MapObject(&roof);
        roof.CGroup::Serialize(ar);
        roof.m_ExtraObjects.Serialize(ar);
        roof.m_Technology->Serialize(ar);
    });
    Writer w;
    w.append(head);
    w.dw(1).dw(0);
    w.d(10).d(20).d(0).d(0).d(1).d(0).d(-1).d(0).d(0).d(0).d(0).d(1);
    w.dw(1).d(0.5).d(3.0).d(0);
    w.dw(1);
    w.w(0).dw(0).d(0).d(-0.6).d(0.8).d(12).d(0).d(-0.6).d(0.8).w(0).d(0);
    w.emptyPartId().dw(44).dw(0).dw(0).i32(0x10000).i32(0).i32(0).w(0).b(0);
    w.d(3.0).dw(0);
    w.d(0).d(0).d(0).d(0).d(0).d(0).d(1).d(2).d(3).d(0).d(0).d(0);
    const Bytes stored = fixtures::Store([&](CArchive& ar) { ar.WriteObject(&roof); });
    ASSERT_EQ(stored.size(), w.bytes().size());
    for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(stored[i], w.bytes()[i]) << "byte " << i;

    std::unique_ptr<CSmartRoof> back;
    fixtures::Load(w.bytes(), [&](CArchive& ar) {
        back.reset(static_cast<CSmartRoof*>(ar.ReadObject(RUNTIME_CLASS(CSmartRoof))));
    });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_RoofType, 1);
    EXPECT_EQ(back->m_SlopeAngle, 0.5);
    EXPECT_EQ(back->m_RoofFrame.m_Origin.y, 20.0);
    EXPECT_EQ(back->m_RoofFrame.m_AxisY.x, -1.0);
    ASSERT_EQ(back->GetFacetCount(), 1);
    EXPECT_EQ(back->m_Facets[0].m_Plane.d, 12.0);
    EXPECT_EQ(back->m_Facets[0].m_Normal.y, -0.6);
    EXPECT_EQ(back->m_Facets[0].m_FaceRef.ID, 44u);
    EXPECT_EQ(back->m_Facets[0].m_Corners[2].z, 3.0);
    EXPECT_EQ(back->m_Facets[0].m_Outline, nullptr);

    // A document of format 2 stores nothing of a roof: a record read from
    // it takes no bytes and keeps the defaults.
    doc.m_FileVersion = 2;
    CSmartRoof old;
    fixtures::Load(Bytes{}, [&](CArchive& ar) {
        ar.m_pDocument = &doc;
        old.Serialize(ar);
    });
    EXPECT_EQ(old.GetFacetCount(), 0);
    EXPECT_EQ(old.m_RoofType, 0);
    doc.m_FileVersion = CVexoDoc::kFileVersion;
}

}  // namespace
