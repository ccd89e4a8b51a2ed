// Plan scaling (33039, the "Zoom 2D" box) and mirror copies about a plan
// line (32928, the "Line 2D" box) in the running program without a display.
// The view looks straight down Z with the client pixel (x, y) at the world
// point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/Line2DBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/PolylineBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/boxes/Zoom2DBox.h"
#include "app/document/TransformCommands.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives plan scaling and mirror copying as a user would: lines go into the document, a command is
// sent, points come from typed text or clicks in the view, and the figures, undo steps and
// selection are then compared with worked values. The scale box is modal, so a script answering it
// has to be installed before the input that opens it. The point, line and polyline boxes are
// modeless, so the tests fetch them through their getters after the command has shown them and
// press their buttons directly.
class PlanTransform : public AppViewTest {
protected:
    // The scripts capture locals of the test body by reference, and those are gone by the time
    // this runs, so the script is dropped before anything else can open a box. The line and
    // polyline boxes are released while the fixture still stands; a getter that returns null means
    // there is nothing to release.
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        if (CLine2DBox* box = GetLine2DBox()) box->Release();
        if (CPolylineBox* box = GetPolylineBox()) box->Release();
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    // Needs a command that has already shown the point box. A failed ASSERT leaves this helper but
    // not the calling test, which then carries on without the point.
    void TypeStart(const char* text)
    {
        CPoint2DBox* box = GetPoint2DBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, text);
        box->ClickDlgButton(IDOK);
    }
    // The null and count checks are ASSERTs because the loop dereferences the line and indexes it
    // by the expected count. Coordinates may differ by 1e-6 in absolute terms.
    void ExpectPoints(CLineFig* line, const std::vector<CPoint3d>& want, const std::string& what)
    {
        ASSERT_NE(line, nullptr) << what;
        ASSERT_EQ(line->np(), static_cast<int>(want.size())) << what;
        for (size_t i = 0; i < want.size(); ++i) {
            const CPoint3d& p = *line->GetPoint(static_cast<int>(i));
            EXPECT_NEAR(p.x, want[i].x, 1e-6) << what << " point " << i;
            EXPECT_NEAR(p.y, want[i].y, 1e-6) << what << " point " << i;
            EXPECT_NEAR(p.z, want[i].z, 1e-6) << what << " point " << i;
        }
    }
    // Keeps the order of the document's figure list and skips figures of other types. The mirror
    // tests rely on that order: a new copy is expected behind the lines that were there before it.
    std::vector<CLineFig*> Polylines()
    {
        std::vector<CLineFig*> out;
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i)
            if (auto* l = dynamic_cast<CLineFig*>(doc->FigureAt(i))) out.push_back(l);
        return out;
    }
};

TEST_F(PlanTransform, BoxesMatchTheirTemplates)
{
    CZoom2DBox zoom;
    ExpectMatchesTemplate(zoom, "Zoom 2D",
                          {CZoom2DBox::IDC_BY_X, CZoom2DBox::IDC_BY_Y, CZoom2DBox::IDC_BY_XY, IDOK, IDCANCEL});
    CLine2DBox line;
    ExpectMatchesTemplate(line, "   Line 2D", {CLine2DBox::IDC_TWO_POINTS, IDOK, IDCANCEL});
}

// Each case scales a fresh pair of lines through a different way of filling in the box, then
// undoes it. A typed size is divided by the size of the selection: 400 over the width 200 gives
// factor 2, and 50 over the height 100 gives 0.5.
TEST_F(PlanTransform, ScaleAboutAPointByFactorsOrToSizes)
{
    // The selection is 200 x 100; the centre is its lower left corner.
    const struct {
        const char* what;
        std::vector<UINT> buttons;  // pressed in order
        // A null text leaves that field as the box filled it.
        const char* dx;
        const char* dy;
        const char* factors;
        // With the proportional check on, a size typed for one axis sets both factors, so dX 400
        // gives 2 and 2. With it off, 200 and 50 give 200 / 200 = 1 and 50 / 100 = 0.5.
        double kx, ky;
    } cases[] = {
        {"factors 2 3", {IDOK}, nullptr, nullptr, "2 3", 2, 3},
        {"one factor", {IDOK}, nullptr, nullptr, "2", 2, 2},
        {"dX proportional", {CZoom2DBox::IDC_BY_X}, "400", nullptr, nullptr, 2, 2},
        {"dY proportional", {CZoom2DBox::IDC_BY_Y}, nullptr, "50", nullptr, 0.5, 0.5},
        {"dX and dY", {CZoom2DBox::IDC_PROPORTIONAL, CZoom2DBox::IDC_BY_XY}, "200", "50", nullptr, 1, 0.5},
    };
    for (const auto& c : cases) {
        CLineFig* a = AddLine({CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)});
        CLineFig* b = AddLine({CPoint3d(100, 400, 0), CPoint3d(200, 400, 0)});
        doc->m_Selection.AddFigure(a);
        doc->m_Selection.AddFigure(b);
        std::string shownX, shownY;
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            shownX = box.GetDlgItemText(CZoom2DBox::IDC_SIZE_X).GetString();
            shownY = box.GetDlgItemText(CZoom2DBox::IDC_SIZE_Y).GetString();
            // Brings the check box to a known state whatever the box opened with. The last case
            // then presses it once more to switch it off before using both sizes.
            if (!box.IsDlgButtonChecked(CZoom2DBox::IDC_PROPORTIONAL)) box.ClickDlgButton(CZoom2DBox::IDC_PROPORTIONAL);
            if (c.dx) box.SetDlgItemText(CZoom2DBox::IDC_SIZE_X, c.dx);
            if (c.dy) box.SetDlgItemText(CZoom2DBox::IDC_SIZE_Y, c.dy);
            if (c.factors) box.SetDlgItemText(CZoom2DBox::IDC_FACTORS, c.factors);
            for (UINT id : c.buttons) box.ClickDlgButton(id);
            return box.m_nModalResult;
        });
        // Read after the lines are added, so the difference counts the scale command alone.
        const int steps = Steps();
        Frame()->SendCommand(cmd::kScale2D);
        TypeStart("100 300");
        EXPECT_EQ(shownX, "   200.000") << c.what;
        EXPECT_EQ(shownY, "   100.000") << c.what;
        // The centre (100, 300) stays put and distances from it are multiplied. For factors 2 and
        // 3 the line's end goes to x = 100 + 200 * 2 = 500, and the other line rises to y = 300 +
        // 100 * 3 = 600.
        ExpectPoints(a, {CPoint3d(100, 300, 0), CPoint3d(100 + 200 * c.kx, 300, 0)}, c.what);
        ExpectPoints(b, {CPoint3d(100, 300 + 100 * c.ky, 0), CPoint3d(100 + 100 * c.kx, 300 + 100 * c.ky, 0)},
                     c.what);
        EXPECT_EQ(Steps(), steps + 1) << c.what;
        EXPECT_EQ(doc->GetNumSelection(), 0) << c.what;
        doc->GetUndo()->Undo();
        ExpectPoints(a, {CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)}, std::string(c.what) + " undone");
        doc->DeleteFigure(a);
        doc->DeleteFigure(b);
    }
}

// Nothing is selected beforehand, so the command first waits for a pick. The centre lies off the
// line, so a factor of 5 applied by mistake would show: (100, 300) would land on (500, 1500). The
// picked line stays selected after Cancel, whereas a completed scale empties the selection.
TEST_F(PlanTransform, ScaleCancelledChangesNothing)
{
    CLineFig* a = AddLine({CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)});
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CZoom2DBox::IDC_FACTORS, "5");
        box.ClickDlgButton(IDCANCEL);
        return box.m_nModalResult;
    });
    const int steps = Steps();
    Frame()->SendCommand(cmd::kScale2D);
    Click(200, 300);  // picks the line
    TypeStart("0 0");
    ExpectPoints(a, {CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)}, "cancelled");
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(doc->GetNumSelection(), 1);
}

TEST_F(PlanTransform, MirrorCopiesAboutATypedLine)
{
    CLineFig* a = AddLine({CPoint3d(100, 300, 0), CPoint3d(300, 400, 0)});
    const int steps = Steps();
    Frame()->SendCommand(cmd::kMirrorCopyLine);
    Click(200, 250);  // picks the line
    CLine2DBox* box = GetLine2DBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(Status(), "Введите, пожалуйста Линию симметрии.");
    // The vertical line x = 50.
    box->SetDlgItemText(CLine2DBox::IDC_POINT1, "50 0 0");
    box->SetDlgItemText(CLine2DBox::IDC_POINT2, "50 100 0");
    box->ClickDlgButton(IDOK);
    ASSERT_EQ(Polylines().size(), 2u);
    ExpectPoints(a, {CPoint3d(100, 300, 0), CPoint3d(300, 400, 0)}, "the original");
    // Reflection about x = 50 takes x to 2 * 50 - x, so 100 becomes 0 and 300 becomes -200, while
    // y is kept.
    ExpectPoints(Polylines()[1], {CPoint3d(0, 300, 0), CPoint3d(-200, 400, 0)}, "the copy");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    EXPECT_FALSE(box->IsWindowVisible());
    doc->GetUndo()->Undo();
    EXPECT_EQ(Polylines().size(), 1u);
}

// Covers the two other sources of the mirror line. The mirror is itself a polyline, so the counts
// are 3 after the first copy and 4 after the second. About y = 500 the height 300 becomes 2 * 500
// - 300 = 700; about y = 200 it becomes 100.
TEST_F(PlanTransform, MirrorLinePickedOrEnteredAsTwoPoints)
{
    CLineFig* a = AddLine({CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)});
    AddLine({CPoint3d(0, 500, 0), CPoint3d(400, 500, 0)});  // the mirror y = 500
    doc->m_Selection.AddFigure(a);
    Frame()->SendCommand(cmd::kMirrorCopyLine);
    // Pixel (200, 100) is world (200, 500), a point of the mirror. The figure to copy was selected
    // beforehand, so this click already answers the question for the line.
    Click(200, 100);  // picks the mirror
    ASSERT_EQ(Polylines().size(), 3u);
    ExpectPoints(Polylines()[2], {CPoint3d(100, 700, 0), CPoint3d(300, 700, 0)}, "about a picked line");

    // The line y = 200 through two points of the polyline box.
    doc->m_Selection.AddFigure(a);
    Frame()->SendCommand(cmd::kMirrorCopyLine);
    CLine2DBox* box = GetLine2DBox();
    ASSERT_NE(box, nullptr);
    box->ClickDlgButton(CLine2DBox::IDC_TWO_POINTS);
    EXPECT_FALSE(box->IsWindowVisible());
    TypeStart("0 200");
    CPolylineBox* polyline = GetPolylineBox();
    ASSERT_NE(polyline, nullptr);
    // In cursor mode the next click in the view supplies the second point: pixel (700, 400) is
    // world (700, 200), level with the typed (0, 200).
    polyline->ClickDlgButton(CPolylineBox::IDC_MODE_CURSOR);
    Click(700, 400);
    ASSERT_EQ(Polylines().size(), 4u);
    ExpectPoints(Polylines()[3], {CPoint3d(100, 100, 0), CPoint3d(300, 100, 0)}, "about two points");
    // The box offers that line next time.
    EXPECT_EQ(std::string(box->m_Text1.GetString()), "    0.000000   200.000000");
}

// The two points differ in z alone, so they coincide in plan and give the mirror no direction. The
// command has to report this and leave both the figures and the undo list as they were.
TEST_F(PlanTransform, AVerticalMirrorLineIsRefused)
{
    CLineFig* a = AddLine({CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)});
    doc->m_Selection.AddFigure(a);
    MessageCapture messages;
    const int steps = Steps();
    Frame()->SendCommand(cmd::kMirrorCopyLine);
    CLine2DBox* box = GetLine2DBox();
    ASSERT_NE(box, nullptr);
    box->SetDlgItemText(CLine2DBox::IDC_POINT1, "0 0 0");
    box->SetDlgItemText(CLine2DBox::IDC_POINT2, "0 0 100");
    box->ClickDlgButton(IDOK);
    EXPECT_TRUE(messages.Saw("Плохая плоскость!"));
    EXPECT_EQ(Polylines().size(), 1u);
    EXPECT_EQ(Steps(), steps);
}

}  // namespace
