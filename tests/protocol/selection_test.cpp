// The document's selection without a window: the one-step rubber band that
// select-then-run commands start (clicks, rectangles, Ctrl-clicks), the
// entries and their highlight, and the undo steps written for a selection.
#include "protocol_scene.h"

#include "document/group.h"
#include "document/layer.h"
#include "document/undo.h"
#include "platform/messages.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace protocoltest;

namespace {

// A segment that lies in a rubber rectangle when either end does.
class BoxedSegment : public SegmentFigure {
public:
    using SegmentFigure::SegmentFigure;
    BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view) override
    {
        for (const CPoint3d& p : {A, B}) {
            CPoint3d v;
            p.ProjectToView(view, v);
            if (v.x >= std::min(a.x, b.x) && v.x <= std::max(a.x, b.x) && v.y >= std::min(a.y, b.y) &&
                v.y <= std::max(a.y, b.y))
                return TRUE;
        }
        return FALSE;
    }
};

struct Call {
    int flag;
    CVexoDoc* doc;
    void* view;
};
std::vector<Call> g_Calls;
void Command(int flag, CVexoDoc* doc, void* view) { g_Calls.push_back({flag, doc, view}); }

// Records what the selection asks of its window.
struct FakeWindow : CSelectionWindow {
    int* hidden;
    int* closed;
    FakeWindow(int* h, int* c) : hidden(h), closed(c) {}
    void HideSelectionWindow() override { ++*hidden; }
    void CloseSelectionWindow() override { ++*closed; }
};

constexpr DWORD kAll = CSelection::kDefaultMask;

class Selection : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallProjection();
        hooks.Attach(&view);
        SetInteractionHooks(&hooks);
        SetStatusReady(true);
        layer = doc.AddLayerByName("0");
        doc.m_ShowLocalCS = 0;
        g_Calls.clear();
    }
    void TearDown() override
    {
        SetStatusReady(false);
        SetInteractionHooks(nullptr);
        SetViewProjectionHooks(ViewProjectionHooks());
    }
    BoxedSegment* Add(double x1, double y1, double x2, double y2, WORD type = FIG_TYPE_POLYLINE)
    {
        auto* f = new BoxedSegment(CPoint3d(x1, y1, 0), CPoint3d(x2, y2, 0), type);
        EXPECT_EQ(doc.AddFigure(f), 0);
        return f;
    }
    // A press at world (x0, y0) and the release at world (x1, y1) in the
    // rubber band a select-then-run command waits for.
    void Band(double x0, double y0, double x1, double y1, int keys = 0)
    {
        ASSERT_EQ(doc.m_InputMode, INPUT_RUBBER_BAND);
        doc.DeliverButtonDown(V(), static_cast<int>(x0), static_cast<int>(600 - y0), keys);
        doc.DeliverButtonUp(V(), static_cast<int>(x1), static_cast<int>(600 - y1), keys);
    }
    void SelectThenRun(DWORD mask = kAll) { ASSERT_EQ(doc.SelectThenRun(Command, nullptr, mask), 0); }
    CView3d* V() { return AsView(&view); }
    static bool Lit(CFigure* f) { return (f->m_Flags & FIG_HIGHLIGHTED) != 0; }

    MessageCapture capture;
    PickView view;
    RecordingInteraction hooks;
    CVexoDoc doc;
    CLayer* layer = nullptr;
};

}  // namespace

// The road of a select-then-run command: the command starts (flag 1), the
// rubber band waits, a click picks the figure under the cursor, and the
// command hears (0, document, no view) with the selection made.
TEST_F(Selection, ClickSelectsAndRunsTheCommand)
{
    Add(0, 100, 200, 100);
    BoxedSegment* b = Add(0, 300, 200, 300);
    SelectThenRun(0x1FE7FFFF);
    ASSERT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(g_Calls[0].flag, 1);
    EXPECT_EQ(capture.statuses.back(), "Укажите объект или выберите объекты прямоугольником");
    EXPECT_EQ(doc.m_Selection.m_Mask, 0x1FC7FFFFu);  // bit 21 flipped for the step

    Band(100, 297, 102, 298);
    ASSERT_EQ(doc.GetNumSelection(), 1);
    EXPECT_EQ(doc.GetSelectedFigure(0), b);
    EXPECT_TRUE(Lit(b));
    ASSERT_EQ(g_Calls.size(), 2u);
    EXPECT_EQ(g_Calls[1].flag, 0);
    EXPECT_EQ(g_Calls[1].doc, &doc);
    EXPECT_EQ(g_Calls[1].view, nullptr);
    EXPECT_EQ(capture.statuses.back(), "1- объектов выбрано");
    EXPECT_EQ(doc.m_Selection.m_Mask, kAll);
    EXPECT_EQ(doc.work_function, nullptr);
    EXPECT_EQ(doc.m_InputMode, INPUT_POINTS);
    EXPECT_GE(view.redraws, 1);
}

// 4 pixels from the press is still a click (the nearest figure, however far);
// 5 pixels is a rectangle, which here holds nothing.
TEST_F(Selection, FivePixelsMakeARectangle)
{
    struct Case {
        int dx, dy;
        int selected;
    };
    Add(0, 100, 50, 100);
    for (const Case& c : {Case{4, 0, 1}, Case{3, 3, 1}, Case{5, 0, 0}, Case{3, 4, 0}}) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        doc.FreeSelected();
        SelectThenRun();
        Band(400, 400, 400 + c.dx, 400 + c.dy);
        EXPECT_EQ(doc.GetNumSelection(), c.selected);
    }
}

// A rectangle takes every selectable figure of the mask that has a point
// inside it, in document order; hidden layers, locked figures and types
// outside the mask stay out.
TEST_F(Selection, RectangleTakesWhatLiesInsideAndPassesTheMask)
{
    BoxedSegment* in1 = Add(10, 10, 40, 40);
    BoxedSegment* out = Add(300, 300, 400, 400);
    BoxedSegment* in2 = Add(90, 90, 250, 250);  // one end inside
    BoxedSegment* solid = Add(20, 20, 30, 30, FIG_TYPE_SOLID);
    BoxedSegment* locked = Add(20, 50, 30, 50);
    locked->m_Flags |= FIG_LOCKED;
    CLayer* hidden = doc.AddLayerByName("hidden");
    BoxedSegment* onHidden = Add(50, 50, 60, 60);
    onHidden->m_Layer = hidden->m_Number;
    hidden->m_Visible = 0;

    SelectThenRun(kAll & ~(1u << (FIG_TYPE_SOLID - 1)));
    Band(0, 0, 100, 100);
    ASSERT_EQ(doc.GetNumSelection(), 2);
    EXPECT_EQ(doc.GetSelectedFigure(0), in1);
    EXPECT_EQ(doc.GetSelectedFigure(1), in2);
    for (CFigure* f : {static_cast<CFigure*>(out), static_cast<CFigure*>(solid), static_cast<CFigure*>(locked),
                       static_cast<CFigure*>(onHidden)})
        EXPECT_FALSE(Lit(f));
    EXPECT_EQ(capture.statuses.back(), "2- объектов выбрано");

    // Dragged the other way round the rectangle is the same.
    doc.FreeSelected();
    SelectThenRun();
    Band(100, 100, 0, 0);
    EXPECT_EQ(doc.GetNumSelection(), 3);  // the solid too now
}

// Ctrl-click removes the picked figure's entry and its highlight; a figure
// clicked twice stays one entry; Ctrl-click where nothing passes the mask
// changes nothing. (The selection's own start, not select-then-run, which
// first clears every highlight of the view.)
TEST_F(Selection, CtrlClickRemovesAndRepeatsDoNotDuplicate)
{
    BoxedSegment* a = Add(0, 100, 200, 100);
    BoxedSegment* b = Add(0, 300, 200, 300);
    for (int i = 0; i < 2; ++i) {
        doc.m_Selection.BeginRectSelection(kAll, Command);
        Band(100, 101, 100, 101);
    }
    doc.m_Selection.BeginRectSelection(kAll, Command);
    Band(100, 299, 100, 299);
    ASSERT_EQ(doc.GetNumSelection(), 2);

    doc.m_Selection.BeginRectSelection(kAll, Command);
    Band(100, 101, 100, 101, view3d::kKeyControl);
    ASSERT_EQ(doc.GetNumSelection(), 1);
    EXPECT_EQ(doc.GetSelectedFigure(0), b);
    EXPECT_FALSE(Lit(a));
    EXPECT_TRUE(Lit(b));

    // Only circles accepted: the click finds nothing and removes nothing.
    doc.m_Selection.BeginRectSelection(1u << (FIG_TYPE_CIRCLE - 1), Command);
    Band(100, 299, 100, 299, view3d::kKeyControl);
    EXPECT_EQ(doc.GetNumSelection(), 1);
    EXPECT_TRUE(Lit(b));
}

// With groups accepted a member's click selects its top group (once);
// with groups left out of the mask the member itself is selected.
TEST_F(Selection, GroupedMemberSelectsItsTopGroup)
{
    BoxedSegment* member = Add(0, 100, 200, 100);
    BoxedSegment* other = Add(0, 300, 200, 300);
    auto* inner = new CGroup;
    ASSERT_EQ(doc.AddFigure(inner, 0), 0);
    inner->AddFigure(member);
    auto* outer = new CGroup;
    ASSERT_EQ(doc.AddFigure(outer, 0), 0);
    outer->AddFigure(inner);
    outer->AddFigure(other);
    ASSERT_TRUE(member->Grouped());

    CSelection& sel = doc.m_Selection;
    sel.m_Mask = kAll;
    EXPECT_EQ(sel.AddFigure(member), 0);
    EXPECT_EQ(sel.AddFigure(other), 0);
    ASSERT_EQ(sel.GetCount(), 1);
    EXPECT_EQ(sel.GetFigure(0), outer);
    EXPECT_TRUE(Lit(outer));
    EXPECT_TRUE(Lit(other));

    sel.FreeSelected();
    EXPECT_FALSE(Lit(outer));
    EXPECT_FALSE(Lit(member));
    sel.m_Mask = kAll & ~(1u << (FIG_TYPE_GROUP - 1));
    sel.AddFigure(member);
    ASSERT_EQ(sel.GetCount(), 1);
    EXPECT_EQ(sel.GetFigure(0), member);
}

// Confirming an empty selection still runs the command, and says so.
TEST_F(Selection, EmptyFinishStillCallsTheCommand)
{
    CSelection& sel = doc.m_Selection;
    sel.m_Finish = Command;
    sel.m_Mask = 0x10000;
    sel.Finish();
    EXPECT_EQ(capture.statuses.back(), "Совсем Ничего не выбрано.");
    ASSERT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(g_Calls[0].flag, 0);
    EXPECT_EQ(g_Calls[0].view, nullptr);
    EXPECT_EQ(sel.m_Mask, kAll);
}

// Entries are references: a deleted figure resolves to null; the bad-index
// paths report and never crash; emptying the document empties the
// selection; the window is hidden by FreeSelected and closed (without its
// OK) when another command starts.
TEST_F(Selection, EntriesAreReferences)
{
    BoxedSegment* a = Add(0, 100, 200, 100);
    BoxedSegment* b = Add(0, 300, 200, 300);
    CSelection& sel = doc.m_Selection;
    sel.AddFigure(a);
    sel.AddFigure(b, 7);
    EXPECT_EQ(sel.GetSelectPrim(1).ViaView, 7u);
    EXPECT_THROW(sel.GetSelectPrim(2), std::out_of_range);
    EXPECT_THROW(sel.GetSelectPrim(-1), std::out_of_range);

    doc.DeleteFigure(a);
    EXPECT_EQ(doc.GetSelectedFigure(0), nullptr);
    std::vector<CFigure*> figures;
    doc.GetSelectedFigures(figures);
    EXPECT_EQ(figures, std::vector<CFigure*>{b});
    EXPECT_EQ(sel.GetFigure(5), nullptr);
    EXPECT_EQ(capture.messages.back().text, "BAD Index!");
    sel.m_Selection[1].Kind = 8;
    EXPECT_EQ(doc.GetSelectedFigure(1), nullptr);
    EXPECT_EQ(sel.AddFigure(nullptr), 1);
    EXPECT_EQ(capture.messages.back().text, "figa to Add==NULL!");

    sel.RemoveFigure(b);
    EXPECT_EQ(sel.GetCount(), 1);
    EXPECT_TRUE(Lit(b));  // removing leaves the highlight alone

    int hidden = 0, closed = 0;
    sel.SetWindow(std::make_unique<FakeWindow>(&hidden, &closed));
    doc.MouseInputById(Command, IDS_PICK_OBJECT, nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(sel.GetCount(), 1);  // a new command keeps the selection
    sel.AddFigure(b);
    doc.DeleteContents();
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(sel.GetCount(), 0);
}

// The undo steps that take a selection record its references in order.
TEST_F(Selection, UndoStepsOfASelection)
{
    BoxedSegment* a = Add(0, 100, 200, 100);
    BoxedSegment* b = Add(0, 300, 200, 300);
    CSelection& sel = doc.m_Selection;
    sel.AddFigure(b);
    sel.AddFigure(a);
    CUndoRedo* undo = doc.GetUndo();
    const int before = undo->GetNumSteps();

    CSystemCoord frame;
    frame.m_Origin = CPoint3d(1, 2, 3);
    doc.WriteUndoTransform(&sel, frame);
    doc.WriteUndoScale(&sel, CPoint3d(0, 0, 0), 2, 4, 0.5);
    doc.WriteUndoSelection(&sel);
    ASSERT_EQ(undo->GetNumSteps(), before + 3);
    const CRestoreData* move = undo->GetStep(before);
    EXPECT_EQ(move->m_Kind, UNDO_TRANSFORM);
    ASSERT_EQ(move->m_pData->m_Refs.size(), 2u);
    EXPECT_EQ(move->m_pData->m_Refs[0].ID, b->m_ID);
    EXPECT_EQ(move->m_pData->m_Refs[1].ID, a->m_ID);
    EXPECT_EQ(move->m_pData->m_Origin.z, 3.0);
    const CRestoreData* scale = undo->GetStep(before + 1);
    EXPECT_EQ(scale->m_Kind, UNDO_SCALE);
    EXPECT_EQ(scale->m_pData->m_AxisX.y, 0.25);
    EXPECT_EQ(undo->GetStep(before + 2)->m_Kind, UNDO_COLLECTED);

    // The made figures go again on undo.
    undo->Undo();
    EXPECT_EQ(doc.GetNumFigure(0), 0);

    doc.WriteUndoTransform(nullptr, frame);
    EXPECT_EQ(capture.messages.back().text, "CSelectBox* box==NULL!");
    EXPECT_EQ(undo->GetNumSteps(), before + 2);
}
