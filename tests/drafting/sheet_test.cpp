// A drawing sheet drawn through the plan canvas: the frame where the sheet
// puts it, the pens of its line types, sheet figures at the sheet scale;
// the sheet's figure list, its extents, and empty views dropped on save.
#include "document/draft.h"
#include "document/figure.h"
#include "drafting/sheet_draw.h"
#include "drafting/sheet_undo.h"
#include "record_fixtures/bytes.h"
#include "support/message_capture.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

namespace {

// A figure that records how it was asked to draw itself.
class ProbeFigure : public CFigure {
public:
    explicit ProbeFigure(bool empty = false, int type = FIG_TYPE_POINT) : CFigure(type, 0), m_Empty(empty) {}
    void Draw2D(CView2d*, CDC*, double x0, double y0, double k, double k2) override
    {
        calls.push_back({x0, y0, k, k2});
    }
    void GetBoundBoxCS(const CPoint3d&, const CPoint3d&, const CPoint3d&, CBoundBox& box) override
    {
        box.AddPoint(CPoint3d(-100, 50, 0));
        box.AddPoint(CPoint3d(10000, 60, 0));
    }
    BOOL IsEmpty() override { return m_Empty ? TRUE : FALSE; }
    CFigure* Clone(BOOL) override
    {
        auto* copy = new ProbeFigure(m_Empty, m_Type);
        copy->m_Color = m_Color;
        copy->m_ID = m_ID;
        return copy;
    }
    struct Call {
        double x0, y0, k, k2;
    };
    std::vector<Call> calls;
    bool m_Empty;
};

struct PenCase {
    int line;
    int style;
    COLORREF colour;
};

}  // namespace

TEST(SheetDrawing, FrameLinesWhereTheSheetPutsThem)
{
    RecordingCanvas canvas;
    RecordingCanvas::Use use(canvas);
    CDraft a3("A3", 1, 1, 1.0);
    // Offsets (10, -400) mm, 10 logical units a millimetre.
    DrawSheet(a3, nullptr, nullptr, 10, -400, 10, 10, false, RGB(255, 255, 255));
    ASSERT_EQ(canvas.lines.size(), 28u);
    // The title block: x 230..415, y 5..60 on the paper.
    const std::vector<CPoint> block = {{2400, -3950}, {2400, -3400}, {4250, -3400}, {4250, -3950}, {2400, -3950}};
    EXPECT_EQ(canvas.lines[2].points.size(), block.size());
    for (size_t i = 0; i < block.size(); ++i) {
        EXPECT_EQ(canvas.lines[2].points[i].x, block[i].x);
        EXPECT_EQ(canvas.lines[2].points[i].y, block[i].y);
    }
    // Constant colour by default; the thin type draws a hairline.
    const PenCase pens[] = {{0, 0, RGB(0, 0, 0)}, {1, 0, RGB(0, 0, 0)}, {3, 0, RGB(0, 0, 0)}};
    for (const PenCase& p : pens) {
        EXPECT_EQ(canvas.lines[static_cast<size_t>(p.line)].style, p.style);
        EXPECT_EQ(canvas.lines[static_cast<size_t>(p.line)].colour, p.colour);
        EXPECT_EQ(canvas.lines[static_cast<size_t>(p.line)].width, 0);
    }

    // With the figures' own colours the frame shows its colours; on paper
    // the solid lines take the constant width at the printer's dots.
    CPrintOptions own;
    own.colorVar = 1;
    SetPrintOptions(own);
    canvas.lines.clear();
    canvas.printing = true;
    DrawSheet(a3, nullptr, nullptr, 0, 0, 10, 10, false, RGB(255, 255, 255));
    SetPrintOptions(CPrintOptions());
    ASSERT_EQ(canvas.lines.size(), 28u);
    EXPECT_EQ(canvas.lines[1].colour, RGB(0, 255, 0));
    EXPECT_EQ(canvas.lines[2].colour, RGB(255, 0, 0));
    EXPECT_EQ(canvas.lines[23].colour, RGB(255, 255, 0));
    EXPECT_EQ(canvas.lines[1].width, 5);
    EXPECT_TRUE(canvas.lines[1].deviceWidth);
    EXPECT_EQ(canvas.lines[0].width, 0);  // the thin sheet edge

    // Without the title block switch nothing of the frame is drawn.
    canvas.lines.clear();
    a3.m_ShowStamp = 0;
    DrawSheet(a3, nullptr, nullptr, 0, 0, 10, 10, false, RGB(255, 255, 255));
    EXPECT_TRUE(canvas.lines.empty());
}

TEST(SheetDrawing, FiguresAtTheSheetScaleAndTheOutlineWhileDragged)
{
    RecordingCanvas canvas;
    RecordingCanvas::Use use(canvas);
    CDraft sheet("S", 0, 0, 0.01);
    auto* fig = new ProbeFigure;
    ASSERT_EQ(sheet.AddFigure(fig), 0);
    DrawSheet(sheet, nullptr, nullptr, 20, -300, 10, 10, false, RGB(255, 255, 255));
    ASSERT_EQ(fig->calls.size(), 1u);
    EXPECT_DOUBLE_EQ(fig->calls[0].x0, 2000);
    EXPECT_DOUBLE_EQ(fig->calls[0].y0, -30000);
    EXPECT_DOUBLE_EQ(fig->calls[0].k, 0.1);
    EXPECT_DOUBLE_EQ(fig->calls[0].k2, 10);

    // Extents only: one rectangle over the paper widened by the figure's box
    // at the sheet scale (x -1..100, y 0..297).
    canvas.lines.clear();
    DrawSheet(sheet, nullptr, nullptr, 0, 0, 10, 10, true, RGB(255, 255, 255));
    ASSERT_EQ(canvas.lines.size(), 1u);
    EXPECT_EQ(canvas.lines[0].points[0].x, -10);
    EXPECT_EQ(canvas.lines[0].points[1].x, 2100);
    EXPECT_EQ(canvas.lines[0].points[2].y, 2970);
    EXPECT_EQ(canvas.lines[0].colour, RGB(255, 0, 0));
}

TEST(SheetFigures, IdsExtentsAndRefusals)
{
    MessageCapture messages;
    CDraft sheet("S", 0, 0, 2.0);
    auto* a = new ProbeFigure;
    auto* b = new ProbeFigure;
    EXPECT_EQ(sheet.AddFigure(a), 0);
    EXPECT_EQ(sheet.AddFigure(b), 0);
    EXPECT_EQ(a->m_ID, 1u);
    EXPECT_EQ(b->m_ID, 2u);
    EXPECT_EQ(sheet.m_NextID, 3u);
    // A drawing view is no sheet figure: nothing added, success.
    ProbeFigure view(false, FIG_TYPE_VIEW_DRAFT);
    EXPECT_EQ(sheet.AddFigure(&view), 0);
    EXPECT_EQ(sheet.GetObjectCount(), 2);
    EXPECT_EQ(sheet.AddFigure(nullptr), 1);
    EXPECT_TRUE(messages.Saw("fig==NULL"));

    double xmin, xmax, ymin, ymax;
    sheet.GetExtents(xmin, xmax, ymin, ymax);
    EXPECT_EQ(xmin, -200);
    EXPECT_EQ(xmax, 20000);
    EXPECT_EQ(ymin, 0);
    EXPECT_EQ(ymax, 297);

    ProbeFigure stranger;
    EXPECT_EQ(sheet.DeleteFigure(&stranger), 1);
    EXPECT_TRUE(messages.Saw("Bad fig to Remove"));
    EXPECT_EQ(sheet.DeleteFigure(a), 0);
    EXPECT_EQ(sheet.GetObjectCount(), 1);
}

TEST(SheetFigures, EmptyViewsAreDroppedOnSave)
{
    CDraft sheet("S", 0, 0, 1.0);
    auto* kept = new ProbeFigure(false, FIG_TYPE_VIEW_DRAFT);
    sheet.m_Views.Add(new ProbeFigure(true, FIG_TYPE_VIEW_DRAFT));
    sheet.m_Views.Add(nullptr);
    sheet.m_Views.Add(kept);
    sheet.m_Views.Add(new ProbeFigure(true, FIG_TYPE_VIEW_DRAFT));
    fixtures::Store([&](CArchive& ar) { sheet.Serialize(ar); });
    ASSERT_EQ(sheet.m_Views.GetSize(), 1);
    EXPECT_EQ(sheet.m_Views.GetAt(0), kept);
}

TEST(SheetUndo, AddedDeletedAndChangedFiguresComeBack)
{
    CDraft sheet("S", 0, 0, 1.0);
    CSheetUndo undo;
    auto* a = new ProbeFigure;
    sheet.AddFigure(a);
    undo.RecordAdded(a);
    auto* b = new ProbeFigure;
    sheet.AddFigure(b);
    undo.RecordAdded(b);
    // b deleted, then a changed.
    ASSERT_TRUE(sheet.DetachFigure(b));
    undo.RecordDeleted(b);
    undo.RecordChanged(a);
    a->m_Color = RGB(1, 2, 3);
    EXPECT_EQ(sheet.GetObjectCount(), 1);

    struct Step {
        int objects;
        bool coloured;
    };
    // After each undo: the objects on the sheet and whether the first one
    // still has the changed colour.
    const Step steps[] = {{1, false}, {2, false}, {1, false}, {0, false}};
    for (const Step& s : steps) {
        ASSERT_TRUE(undo.Undo(sheet));
        EXPECT_EQ(sheet.GetObjectCount(), s.objects);
        if (s.objects > 0) {
            auto* first = static_cast<CFigure*>(sheet.m_Figures.GetAt(0));
            EXPECT_EQ(first->m_Color == RGB(1, 2, 3), s.coloured);
        }
    }
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.Undo(sheet));
}
