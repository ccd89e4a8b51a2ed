// The linear dimensions measured between points of a polyline in a
// document: values and lines of each kind, the kind a cursor chooses, drags,
// failures, their records, and a dimension whose line a file lost.
#include "annotation/dim_3d.h"
#include "annotation/dim_linear.h"
#include "annotation/dim_mark.h"
#include "curves/figures/linefig.h"
#include "document/draft.h"
#include "drafting/viewdraft.h"
#include "../document/doc_fixture.h"
#include "record_fixtures/bytes.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class LinearDimension : public doctest::ActiveDocTest {
protected:
    // A polyline through the points; picks name its vertices.
    CLineFig* Points(std::vector<CPoint3d> pts)
    {
        auto* f = new CLineFig(pts.data(), static_cast<int>(pts.size()));
        EXPECT_EQ(doc.AddFigure(f, 1), 0);
        return f;
    }
    static CSelectPrim Pick(CLineFig* f, int index)
    {
        CSelectPrim p(f);
        p.Index = index;
        return p;
    }
};

void ExpectNear(const CPoint3d& a, const CPoint3d& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

}  // namespace

TEST_F(LinearDimension, ValuesAndLinesOfEachKind)
{
    CLineFig* f = Points({{0, 0, 0}, {30, 40, 0}, {-5, 20, 0}, {5, 20, 0}});
    struct Case {
        const char* name;
        std::function<CDimension*()> make;
        double offset, value;
        CPoint3d p0, p1;
    };
    const std::vector<Case> cases = {
        {"horizontal at the second point's y", [&] { return new CDimensionHor(Pick(f, 0), Pick(f, 1)); }, 5, 30,
         {0, 45, 0}, {30, 45, 0}},
        {"vertical beside the second point", [&] { return new CDimensionVert(Pick(f, 0), Pick(f, 1)); }, 5, 40,
         {25, 0, 0}, {25, 40, 0}},
        {"aligned: the true distance", [&] { return new CDimensionPar(Pick(f, 0), Pick(f, 1)); }, 0, 50, {0, 0, 0},
         {30, 40, 0}},
        {"aligned with an offset to the left", [&] { return new CDimensionPar(Pick(f, 0), Pick(f, 1)); }, 5, 50,
         {-4, 3, 0}, {26, 43, 0}},
        {"perpendicular from a point to a line", [&] {
             CSelectPrim line = Pick(f, 2);
             return new CDimensionOrth(Pick(f, 0), line);
         },
         0, 20, {0, 0, 0}, {0, 20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDimension> d(c.make());
        d->m_Offset = c.offset;
        ASSERT_EQ(d->Rebuild(2.0), 0);
        EXPECT_NEAR(d->GetValue(), c.value, 1e-9);
        ExpectNear(d->m_P[0], c.p0);
        ExpectNear(d->m_P[1], c.p1);
        // The extension lines run 2 beyond the dimension line.
        EXPECT_NEAR(d->m_P[4].DistanceTo(d->m_P[0]), 2.0, 1e-9);
        EXPECT_FALSE(d->IsEmpty());
    }
}

TEST_F(LinearDimension, FailuresAndTheKindACursorChooses)
{
    CLineFig* f = Points({{10, 0, 0}, {10, 30, 0}, {10, 30, 0}, {40, 50, 0}});
    // One above the other: no horizontal dimension, a vertical one of 30.
    CDimensionHor hor(Pick(f, 0), Pick(f, 1));
    EXPECT_EQ(hor.GetValue(), 0.0);
    CDimensionVert vert(Pick(f, 0), Pick(f, 1));
    EXPECT_DOUBLE_EQ(vert.GetValue(), 30.0);
    // Coinciding points.
    sink.texts.clear();
    CDimensionHor same(Pick(f, 1), Pick(f, 2), CPoint3d(0, 0, 0));
    EXPECT_TRUE(sink.Saw("Размер =0?!"));
    EXPECT_TRUE(same.IsEmpty());
    // A missing vertex.
    sink.texts.clear();
    CDimensionPar missing(Pick(f, 0), Pick(f, 9));
    EXPECT_TRUE(sink.Saw("Нет базовой точки!"));

    struct Case {
        int a, b;
        CPoint3d cursor;
        int kind;
    };
    const Case cases[] = {
        {0, 1, {100, 100, 0}, 1},  // one above the other
        {1, 2, {0, 0, 0}, 0},      // the same point
        {1, 3, {20, 40, 0}, 0},    // inside the box of the two points
        {1, 3, {0, 40, 0}, 1},     // left of it
        {1, 3, {60, 40, 0}, 1},    // right of it
        {1, 3, {20, 60, 0}, 2},    // above it
        {1, 3, {20, 10, 0}, 2},    // below it
        {1, 3, {0, 60, 0}, 0},     // a corner region
        {1, 3, {0, 50, 0}, 0},     // on the edge's line outside: a corner
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDimension::GetLinearKind(&doc, Pick(f, c.a), Pick(f, c.b), c.cursor), c.kind)
            << c.cursor.x << "," << c.cursor.y;
}

TEST_F(LinearDimension, PlacementOrderAndDrags)
{
    CLineFig* f = Points({{0, 0, 0}, {30, 10, 0}});
    // Placed near the first point's height: it becomes the second pick,
    // whose y the line stands at.
    CDimensionHor near(Pick(f, 1), Pick(f, 0), CPoint3d(15, 12, 0));
    EXPECT_EQ(near.m_Ref2.Index, 1);
    EXPECT_DOUBLE_EQ(near.m_P[0].y, 10.0);
    ExpectNear(near.m_P[6], CPoint3d(15, 10, 0));

    // A drag across moves the line and carries the text with it.
    near.Drag(CPoint3d(15, 10, 0), CPoint3d(17, 14, 0), 0);
    EXPECT_DOUBLE_EQ(near.m_Offset, 4.0);
    EXPECT_DOUBLE_EQ(near.m_P[0].y, 14.0);
    ExpectNear(near.m_P[6], CPoint3d(15, 14, 0));

    // A slid text slides again with a motion along the line.
    near.DragText(CPoint3d(0, 0, 0), CPoint3d(3, 0, 0));
    EXPECT_EQ(near.m_TextMode, 2);
    ExpectNear(near.m_P[6], CPoint3d(18, 14, 0));
    near.Drag(CPoint3d(0, 0, 0), CPoint3d(5, 1, 0), 0);
    EXPECT_DOUBLE_EQ(near.m_Offset, 4.0);
    ExpectNear(near.m_P[6], CPoint3d(23, 14, 0));
    // A motion mostly across still moves the line.
    near.Drag(CPoint3d(0, 0, 0), CPoint3d(1, -6, 0), 0);
    EXPECT_DOUBLE_EQ(near.m_Offset, -2.0);
    EXPECT_DOUBLE_EQ(near.m_P[0].y, 8.0);

    // The vertical dimension's line moves against x.
    CDimensionVert vert(Pick(f, 0), Pick(f, 1));
    vert.Drag(CPoint3d(0, 0, 0), CPoint3d(5, 0, 0), 0);
    EXPECT_DOUBLE_EQ(vert.m_P[0].x, 35.0);

    // The aligned dimension moves by the motion across its line.
    CDimensionPar par(Pick(f, 0), Pick(f, 1));
    const double len = std::sqrt(1000.0);
    par.Drag(CPoint3d(0, 0, 0), CPoint3d(-10 / len, 30 / len, 0), 0);
    EXPECT_NEAR(par.m_Offset, 1.0, 1e-9);

    // Free text: moved by the motion, mode 1.
    par.MoveText(CPoint3d(0, 0, 0), CPoint3d(0, 7, 0));
    EXPECT_EQ(par.m_TextMode, 1);
}

TEST_F(LinearDimension, DrawnOnASheetThroughTheCanvas)
{
    CLineFig* f = Points({{0, 0, 0}, {30, 0, 0}});
    CDimensionHor d(Pick(f, 0), Pick(f, 1));
    d.m_Offset = 10;
    d.Rebuild(2);
    d.SetTextMode(0);
    RecordingCanvas canvas;
    canvas.printing = true;
    {
        RecordingCanvas::Use use(canvas);
        d.Draw2D(nullptr, nullptr, 0, 0, 10, 10);
    }
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].text, "30");
    EXPECT_EQ(canvas.texts[0].escapement, 0);
    // The dimension line, two heads, two extension lines running 4 beyond.
    ASSERT_EQ(canvas.lines.size(), 5u);
    EXPECT_EQ(canvas.lines[0].points, (std::vector<CPoint>{{0, 100}, {300, 100}}));
    EXPECT_EQ(canvas.lines[3].points, (std::vector<CPoint>{{0, 0}, {0, 140}}));
    EXPECT_EQ(canvas.lines[4].points, (std::vector<CPoint>{{300, 0}, {300, 140}}));
}

TEST(LinearDimensionRecord, EachKindStoresTheDimensionRecordUnderItsClassName)
{
    struct Case {
        const char* name;
        std::function<CDimension*()> make;
    };
    const std::vector<Case> cases = {
        {"CDimensionHor", [] { return new CDimensionHor; }},
        {"CDimensionVert", [] { return new CDimensionVert; }},
        {"CDimensionPar", [] { return new CDimensionPar; }},
        {"CDimensionOrth", [] { return new CDimensionOrth; }},
        {"CDimension3D", [] { return new CDimension3D; }},
        {"CDimensionMark", [] { return new CDimensionMark; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDimension> d(c.make());
        d->m_Offset = 7;
        d->m_P[3] = CPoint3d(1, 2, 3);
        const auto body = fixtures::Store([&](CArchive& ar) { d->CDimension::Serialize(ar); });
        const auto whole = fixtures::Store([&](CArchive& ar) { ar.WriteObject(d.get()); });
        fixtures::Writer w;
        w.newClass(c.name).append(body);
        EXPECT_EQ(whole, w.bytes());
        CObject* back = nullptr;
        fixtures::Load(whole, [&](CArchive& ar) { back = ar.ReadObject(nullptr); });
        ASSERT_NE(back, nullptr);
        std::unique_ptr<CObject> owned(back);
        auto* dim = dynamic_cast<CDimension*>(back);
        ASSERT_NE(dim, nullptr);
        EXPECT_EQ(std::string(back->GetRuntimeClass()->m_lpszClassName), c.name);
        EXPECT_EQ(dim->m_Offset, 7.0);
        EXPECT_EQ(dim->m_P[3], CPoint3d(1, 2, 3));
        std::unique_ptr<CFigure> copy(dim->Clone(TRUE));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(std::string(copy->GetRuntimeClass()->m_lpszClassName), c.name);
    }
}

// Over the 3D view a linear dimension draws its line and both extension
// lines reaching half an arrow past it, with a head at each end pointing
// outwards onto the extension lines.
TEST_F(LinearDimension, LinesAndHeadsOverTheThreeDimensionalView)
{
    CLineFig* f = Points({{0, 0, 0}, {30, 40, 0}});
    struct Case {
        const char* name;
        std::function<CDimension*()> make;
        double L;
        CPoint3d p0, p1;
    };
    const std::vector<Case> cases = {
        {"horizontal", [&] { return new CDimensionHor(Pick(f, 0), Pick(f, 1)); }, 4, {0, 45, 0}, {30, 45, 0}},
        {"vertical", [&] { return new CDimensionVert(Pick(f, 0), Pick(f, 1)); }, 6, {25, 0, 0}, {25, 40, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDimension> d(c.make());
        d->m_Offset = 5;
        std::vector<std::pair<CPoint3d, CPoint3d>> lines;
        std::vector<CDimension::Arrow3D> arrows;
        ASSERT_TRUE(d->Lines3D(c.L, lines, arrows));
        ASSERT_EQ(lines.size(), 3u);
        ExpectNear(lines[0].first, c.p0);
        ExpectNear(lines[0].second, c.p1);
        EXPECT_NEAR(lines[1].second.DistanceTo(c.p0), c.L / 2, 1e-9);
        EXPECT_NEAR(lines[2].second.DistanceTo(c.p1), c.L / 2, 1e-9);
        ASSERT_EQ(arrows.size(), 2u);
        // Each head's tip lies on one end of the dimension line.
        const bool tipsOnEnds = (arrows[0].to.DistanceTo(c.p0) < 1e-9 && arrows[1].to.DistanceTo(c.p1) < 1e-9) ||
                                (arrows[0].to.DistanceTo(c.p1) < 1e-9 && arrows[1].to.DistanceTo(c.p0) < 1e-9);
        EXPECT_TRUE(tipsOnEnds);
    }
    // Nothing to draw for a dimension whose picks are gone.
    CDimensionHor lost;
    std::vector<std::pair<CPoint3d, CPoint3d>> lines;
    std::vector<CDimension::Arrow3D> arrows;
    EXPECT_FALSE(lost.Lines3D(4, lines, arrows));
}

// A sheet's dimensions measure the model through a view. The user deletes
// the model: the dimensions measure nothing and are not drawn. Saved and
// opened, the document shows the same: both are in the file, neither is
// drawn nor reported, the document opens unchanged, and the two made on one
// sheet carry names of their own.
TEST_F(LinearDimension, DimensionsOfADeletedModelStayUndrawnAfterOpening)
{
    CLineFig* model = Points({{0, 0, 0}, {30, 40, 0}});
    auto* sheet = new CDraft("S", 0, 0, 1.0);
    ASSERT_EQ(doc.AddDraft(sheet), 0);
    auto* view = new CViewDraft;
    view->BuildLiveView(&doc);
    sheet->AddView(view);
    CSelectPrim a, b;
    ASSERT_LT(view->PickPoint(CPoint3d(0, 0, 0), &a), 1e-6);
    ASSERT_LT(view->PickPoint(CPoint3d(30, 40, 0), &b), 1e-6);
    ASSERT_EQ(a.ViaView, view->m_ID);
    std::vector<CDimension*> made = {new CDimensionHor(a, b), new CDimensionVert(a, b)};
    for (CDimension* d : made) {
        d->m_Offset = 10;
        ASSERT_EQ(d->Rebuild(2), 0);
        ASSERT_EQ(sheet->AddFigure(d), 0);
        EXPECT_FALSE(d->IsEmpty());
    }
    EXPECT_NE(made[0]->m_Name, made[1]->m_Name);

    ASSERT_EQ(doc.RemoveFigure(model), 0);
    delete model;
    for (CDimension* d : made) EXPECT_TRUE(d->IsEmpty());
    const auto record = [](CDimension* d) { return fixtures::Store([&](CArchive& ar) { d->Serialize(ar); }); };
    const fixtures::Bytes hor = record(made[0]);

    const std::string path = PathOf("deleted.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    hooks.loadLogs.clear();
    CVexoDoc back;
    MakeActive(&back);
    ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
    EXPECT_FALSE(hooks.LogSaid("не измеряет"));
    EXPECT_FALSE(back.IsModified());
    ASSERT_EQ(back.m_Drafts.GetSize(), 1);
    auto* backSheet = static_cast<CDraft*>(back.m_Drafts.GetAt(0));
    ASSERT_EQ(backSheet->m_Figures.GetSize(), 2);
    std::vector<CDimension*> read;
    for (CObject* o : backSheet->m_Figures) read.push_back(DynamicDowncast<CDimension>(o));
    for (CDimension* d : read) {
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->HasLostLink());
        EXPECT_TRUE(d->IsEmpty());
        RecordingCanvas canvas;
        {
            RecordingCanvas::Use use(canvas);
            d->Draw2D(nullptr, nullptr, 0, 0, 10, 10);
        }
        EXPECT_TRUE(canvas.lines.empty());
        EXPECT_TRUE(canvas.texts.empty());
    }
    EXPECT_NE(read[0]->m_Name, read[1]->m_Name);
    EXPECT_EQ(record(read[0]), hor);
    MakeActive(&doc);
}

// A sheet's dimension whose measured line is missing from the file: the
// load log says so, the dimension stays where it was with the value its
// layout shows, draws that value, and a second save keeps it unchanged.
TEST_F(LinearDimension, LostMeasuredFigureIsReportedAndTheDimensionKept)
{
    auto* sheet = new CDraft("S", 0, 0, 1.0);
    ASSERT_EQ(doc.AddDraft(sheet), 0);
    CPoint3d ends[2] = {CPoint3d(20, 100, 0), CPoint3d(50, 100, 0)};
    auto* line = new CLineFig(ends, 2);
    ASSERT_EQ(sheet->AddFigure(line), 0);
    CSelectPrim a = Pick(line, 0), b = Pick(line, 1);
    a.DraftID = b.DraftID = sheet->m_ID;
    auto* d = new CDimensionHor(a, b);
    d->m_Offset = 10;
    ASSERT_EQ(d->Rebuild(2), 0);
    ASSERT_NEAR(d->GetValue(), 30, 1e-9);
    ASSERT_EQ(sheet->AddFigure(d), 0);
    EXPECT_EQ(d->GetDocument(), &doc);
    // The file lost the line; the dimension was written as it stood, as one
    // that measured something (written without its document it is not asked
    // whether it still does, as in any file that never had the line lost).
    ASSERT_EQ(sheet->DeleteFigure(line), 0);
    d->SetDocument(nullptr);
    const auto sheetBytes = [](CDraft* s) { return fixtures::Store([&](CArchive& ar) { s->Serialize(ar); }); };
    const fixtures::Bytes stored = sheetBytes(sheet);

    CVexoDoc back;
    MakeActive(&back);
    doctest::LoadBytes(back, doctest::StoreBytes(doc));
    EXPECT_TRUE(hooks.LogSaid("не измеряет ничего из документа"));
    ASSERT_EQ(back.m_Drafts.GetSize(), 1);
    auto* backSheet = static_cast<CDraft*>(back.m_Drafts.GetAt(0));
    ASSERT_EQ(backSheet->m_Figures.GetSize(), 1);
    auto* kept = DynamicDowncast<CDimensionHor>(backSheet->m_Figures.GetAt(0));
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->HasLostLink());
    EXPECT_FALSE(kept->IsEmpty());
    EXPECT_NEAR(kept->GetValue(), 30, 1e-9);
    EXPECT_EQ(kept->Rebuild(2), 0);
    EXPECT_EQ(sheetBytes(backSheet), stored);
    RecordingCanvas canvas;
    canvas.printing = true;
    {
        RecordingCanvas::Use use(canvas);
        kept->Draw2D(nullptr, nullptr, 0, 0, 10, 10);
    }
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].text, "30");

    // Saved and read once more (the drawing measured the text's width):
    // still there, still reported.
    const fixtures::Bytes drawn = sheetBytes(backSheet);
    hooks.loadLogs.clear();
    CVexoDoc third;
    MakeActive(&third);
    doctest::LoadBytes(third, doctest::StoreBytes(back));
    EXPECT_TRUE(hooks.LogSaid("не измеряет ничего из документа"));
    ASSERT_EQ(third.m_Drafts.GetSize(), 1);
    EXPECT_EQ(sheetBytes(static_cast<CDraft*>(third.m_Drafts.GetAt(0))), drawn);
    MakeActive(&doc);
}
