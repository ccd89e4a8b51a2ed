// The smart-line box and the roof over a contour in the running program
// without a display. The view looks straight down Z with the view box
// 0..16000 by 0..12000 over the 800 x 600 client: the pixel (x, y) is the
// point (20 x, 20 (600 - y), 0).
#include "view3d_window/app_view_fixture.h"

#include "app/architecture/ArchitectBox.h"
#include "app/architecture/SmartRoofBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/PolylineBox.h"
#include "app/boxes/ValueBoxes.h"
#include "architecture/smartline.h"
#include "architecture/smartroof.h"
#include "curves/figures/linefig.h"
#include "curves/segments/linkline.h"
#include "document/undo.h"
#include "solids/solid.h"
#include "support/message_capture.h"
#include "view3d/core/camera.h"
#include "view3d/window/View3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kScale = 20.0;

class SmartRoofCommand : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        if (HasFatalFailure()) return;
        view->UpdateFrameScale();
        view->m_FirstFrameDone = true;
        Fit();
    }
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        if (CPolylineBox* box = GetPolylineBox()) box->Release();
        AppViewTest::TearDown();
    }
    void Fit()
    {
        view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        view->SetViewBox(0, 800 * kScale, 0, 600 * kScale);
        view->CaptureMatrices(-200000, 200000);
    }
    static int Px(double x) { return static_cast<int>(std::lround(x / kScale)); }
    static int Py(double y) { return static_cast<int>(std::lround(600 - y / kScale)); }
    void ClickAt(double x, double y, UINT keys = 0) { Click(Px(x), Py(y), keys); }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    template <class T>
    std::vector<T*> All()
    {
        std::vector<T*> out;
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i)
            if (auto* f = dynamic_cast<T*>(doc->FigureAt(i))) out.push_back(f);
        return out;
    }
    // "Плоский эскиз" from the typed start point, the box in the mode.
    CPolylineBox* StartSketch(const char* start, UINT mode)
    {
        app->GetMainFrame()->SendCommand(cmd::kSmartLine3d);
        Fit();
        CPoint2DBox* first = GetPoint2DBox();
        EXPECT_NE(first, nullptr);
        if (!first) return nullptr;
        first->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, start);
        first->ClickDlgButton(IDOK);
        CPolylineBox* box = GetPolylineBox();
        if (box) box->ClickDlgButton(mode);
        return box;
    }
    CArchitectBox* Page() { return dynamic_cast<CArchitectBox*>(app->GetMainFrame()->m_wndTabBar.GetPage(0)); }
};

// Each click of the box by its keys: where the segment ends.
TEST_F(SmartRoofCommand, TheSmartLineBoxTakesEachPointByItsKeysAtZeroHeight)
{
    // A figure point 500 above the plan at (3000, 4000), and one at
    // (3100, 4000) to tell the nearest one.
    CLineFig* marks = AddLine({CPoint3d(3000, 4000, 500), CPoint3d(3100, 4000, 500)});
    ASSERT_NE(marks, nullptr);
    struct Case {
        const char* name;
        double x, y;   // the click
        UINT keys;
        const char* length;  // typed before the click; null: none
        double ex, ey;       // the segment's end
    };
    const Case cases[] = {
        // Ctrl: the nearest figure point for this click, brought to z 0.
        {"Ctrl near the first mark", 3040, 4060, MK_CONTROL, nullptr, 3000, 4000},
        // The next click without keys takes the cursor again.
        {"no keys", 5000, 2000, 0, nullptr, 5000, 2000},
        // A typed length fixes the segment: 1500 towards a click 3000 away.
        {"1500 towards (3, 4)", 5000 + 1800, 2000 + 2400, 0, "1500", 5000 + 900, 2000 + 1200},
        {"1500 towards (-1, 0)", 5900 - 3000, 3200, 0, "1500", 5900 - 1500, 3200},
    };
    CPolylineBox* box = StartSketch("1000 1000", CPolylineBox::IDC_MODE_CURSOR);
    ASSERT_NE(box, nullptr);
    for (const Case& c : cases) {
        if (c.length) {
            box->SetDlgItemText(CPolylineBox::IDC_LENGTH, c.length);
            box->OnControlChange(CPolylineBox::IDC_LENGTH);
            EXPECT_EQ(box->IsDlgButtonChecked(CPolylineBox::IDC_FIXED), 1) << c.name;
        }
        ClickAt(c.x, c.y, c.keys);
        std::vector<CSmartLine*> lines = All<CSmartLine>();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        CLinkLine* last = lines[0]->GetLink(lines[0]->GetNumLines() - 1);
        ASSERT_NE(last, nullptr) << c.name;
        const CPoint3d a = last->PointXYZ(0), b = last->PointXYZ(1);
        EXPECT_NEAR(b.x, c.ex, 1e-6) << c.name;
        EXPECT_NEAR(b.y, c.ey, 1e-6) << c.name;
        EXPECT_EQ(b.z, 0.0) << c.name;
        if (c.length) {
            EXPECT_NEAR(Distance3d(a, b), 1500.0, 1e-9) << c.name;
        }
    }
}

// "Угол к оси" with "30 15": 30 degrees 15 minutes from X, or from Y (59
// degrees 45 minutes from X); a click off the ray lands on it.
TEST_F(SmartRoofCommand, AnAngleToAnAxisHoldsTheNextSegment)
{
    const double degree = M_PI / 180;
    const struct {
        UINT axis;
        double want;
    } cases[] = {{CAngleBox::IDC_AXIS_X, 30.25 * degree}, {CAngleBox::IDC_AXIS_Y, 59.75 * degree}};
    for (const auto& c : cases) {
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            box.SetDlgItemText(CAngleBox::IDC_ANGLE, "30 15");
            box.ClickDlgButton(c.axis);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        const size_t before = All<CSmartLine>().size();
        CPolylineBox* box = StartSketch("3000 3000", CPolylineBox::IDC_MODE_AUTO);
        ASSERT_NE(box, nullptr);
        box->ClickDlgButton(CPolylineBox::IDC_ANGLE);
        ClickAt(14000, 10000);
        std::vector<CSmartLine*> lines = All<CSmartLine>();
        ASSERT_EQ(lines.size(), before + 1) << c.axis;
        CLinkLine* first = lines.back()->GetLink(0);
        ASSERT_NE(first, nullptr);
        const CPoint3d d = first->PointXYZ(1) - first->PointXYZ(0);
        EXPECT_NEAR(std::atan2(d.y, d.x), c.want, 1e-9) << c.axis;
        box->ClickDlgButton(CPolylineBox::IDC_FINISH);
    }
}

// An outline 5000 x 9000 drawn with the box and closed, then "Roof" over
// it with the dialog's defaults (40 degrees, overhang 500, height 2700):
// the eaves 6000 x 10000 at z 2700, the ridge 3000 tan 40 above them, all
// one undo step that the undo takes back whole.
TEST_F(SmartRoofCommand, AClosedOutlineGetsAHipRoofInOneUndoStep)
{
    CPolylineBox* box = StartSketch("500 500", CPolylineBox::IDC_MODE_CURSOR);
    ASSERT_NE(box, nullptr);
    ClickAt(5500, 500);
    ClickAt(5500, 9500);
    ClickAt(500, 9500);
    box->ClickDlgButton(CPolylineBox::IDC_CLOSE);
    std::vector<CSmartLine*> lines = All<CSmartLine>();
    ASSERT_EQ(lines.size(), 1u);
    CSmartLine* outline = lines[0];
    ASSERT_EQ(outline->GetNumLines(), 4);
    ASSERT_TRUE(outline->IsClosedGeometry());

    const int steps = Steps();
    const size_t figures = static_cast<size_t>(doc->m_Figures.GetSize());
    SetModalBoxScript([](CDialog& dialog) -> INT_PTR {
        EXPECT_EQ(dialog.GetTemplateId(), CSmartRoofBox::IDD);
        EXPECT_EQ(std::string(dialog.GetDlgItemText(CSmartRoofBox::IDC_ANGLE).GetString()), "40");
        EXPECT_EQ(std::string(dialog.GetDlgItemText(CSmartRoofBox::IDC_OFFSET).GetString()), "500");
        EXPECT_EQ(std::string(dialog.GetDlgItemText(CSmartRoofBox::IDC_HEIGHT).GetString()), "2700");
        dialog.ClickDlgButton(IDOK);
        return dialog.m_nModalResult;
    });
    CArchitectBox* page = Page();
    ASSERT_NE(page, nullptr);
    page->Press(kIdcRoofByContour);
    Fit();
    ClickAt(3000, 500);  // on the outline's first side

    std::vector<CSmartRoof*> roofs = All<CSmartRoof>();
    ASSERT_EQ(roofs.size(), 1u);
    CSmartRoof* roof = roofs[0];
    EXPECT_EQ(roof->m_RoofType, 0);
    ASSERT_EQ(roof->GetFacetCount(), 4);
    CBoundBox all;
    for (int i = 0; i < roof->GetNumElements(); ++i)
        if (auto* s = dynamic_cast<CSolid*>(roof->GetElement(i)); s && s->m_Name == "Roof Facet") {
            CBoundBox b;
            s->GetBoundBox(b);
            all.XMin = std::min(all.XMin, b.XMin);
            all.XMax = std::max(all.XMax, b.XMax);
            all.ZMax = std::max(all.ZMax, b.ZMax);
            all.ZMin = std::min(all.ZMin, b.ZMin);
        }
    EXPECT_NEAR(all.XMin, 0.0, 1e-6);
    EXPECT_NEAR(all.XMax, 6000.0, 1e-6);
    EXPECT_NEAR(all.ZMax, 2700 + 3000 * std::tan(40 * M_PI / 180), 1e-6);
    // The facets are 3 thick, off their top face into the roof.
    EXPECT_NEAR(all.ZMin, 2700 - 3 * std::cos(40 * M_PI / 180), 1e-6);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->work_function, nullptr);

    app->GetMainFrame()->RunCommand(view3d::kCmdUndo);
    EXPECT_TRUE(All<CSmartRoof>().empty());
    EXPECT_EQ(static_cast<size_t>(doc->m_Figures.GetSize()), figures);
    ASSERT_EQ(All<CSmartLine>().size(), 1u);
}

}  // namespace

namespace {

// An open outline: "Roof" asks to close it. Agreed and built, the closing
// segment and the roof are one undo step; refused, or the dialog
// cancelled, nothing changes.
TEST_F(SmartRoofCommand, AnOpenOutlineIsClosedWhenTheUserAgrees)
{
    struct Case {
        int answer;
        INT_PTR dialog;
        bool built;
        double dx;  // each outline apart from the others
    };
    for (const Case c : {Case{IDCANCEL, IDOK, false, 0}, Case{IDOK, IDCANCEL, false, 4000}, Case{IDOK, IDOK, true, 8000}}) {
        const std::string start = std::to_string(500 + c.dx) + " 500";
        CPolylineBox* box = StartSketch(start.c_str(), CPolylineBox::IDC_MODE_CURSOR);
        ASSERT_NE(box, nullptr);
        ClickAt(c.dx + 5500, 500);
        ClickAt(c.dx + 5500, 9500);
        ClickAt(c.dx + 500, 9500);
        box->ClickDlgButton(CPolylineBox::IDC_FINISH);
        CSmartLine* outline = All<CSmartLine>().back();
        const DWORD outlineId = outline->m_ID;
        ASSERT_FALSE(outline->IsClosedGeometry()) << c.answer;
        const int steps = Steps();
        MessageCapture capture;
        capture.answers.push_back(c.answer);
        SetModalBoxScript([&](CDialog& dialog) -> INT_PTR {
            dialog.ClickDlgButton(static_cast<UINT>(c.dialog));
            return dialog.m_nModalResult;
        });
        Page()->Press(kIdcRoofByContour);
        Fit();
        ClickAt(c.dx + 3000, 500);
        EXPECT_TRUE(capture.Saw("Указанный контур не замкнутый")) << c.answer;
        EXPECT_EQ(All<CSmartRoof>().size(), c.built ? 1u : 0u) << c.answer;
        EXPECT_EQ(outline->IsClosedGeometry(), c.built) << c.answer;
        EXPECT_EQ(Steps(), steps + (c.built ? 1 : 0)) << c.answer;
        if (!c.built) continue;
        EXPECT_EQ(All<CSmartRoof>()[0]->GetFacetCount(), 4);
        app->GetMainFrame()->RunCommand(view3d::kCmdUndo);
        EXPECT_TRUE(All<CSmartRoof>().empty());
        // Undo puts the line's saved copy back in place of the closed one.
        outline = nullptr;
        for (CSmartLine* l : All<CSmartLine>())
            if (l->m_ID == outlineId) outline = l;
        ASSERT_NE(outline, nullptr);
        EXPECT_FALSE(outline->IsClosedGeometry());
    }
}

}  // namespace

namespace {

// A plain polyline is taken as "Пол" takes it: closed as drawn, or closed
// on request. Built, the polyline is replaced by a smart line and the
// roof, one undo step that brings the polyline back; refused or
// cancelled, the polyline stays and no step is written.
TEST_F(SmartRoofCommand, APolylineIsTakenAsTheFloorSlabTakesIt)
{
    struct Case {
        const char* name;
        bool closed;
        int answer;      // to the question of an open outline
        INT_PTR dialog;  // the roof dialog's button
        bool built;
    };
    const Case cases[] = {
        {"closed polyline", true, IDOK, IDOK, true},
        {"open polyline, closed on request", false, IDOK, IDOK, true},
        {"open polyline, left open", false, IDCANCEL, IDOK, false},
        {"closed polyline, dialog cancelled", true, IDOK, IDCANCEL, false},
    };
    for (const Case& c : cases) {
        std::vector<CPoint3d> points = {{500, 500, 0}, {5500, 500, 0}, {5500, 9500, 0}, {500, 9500, 0}};
        if (c.closed) points.push_back(points.front());
        CLineFig* polyline = c.closed ? AddLine({points[0], points[1], points[2], points[3], points[4]})
                                      : AddLine({points[0], points[1], points[2], points[3]});
        ASSERT_NE(polyline, nullptr) << c.name;
        const int steps = Steps();
        MessageCapture capture;
        capture.answers.push_back(c.answer);
        SetModalBoxScript([&](CDialog& dialog) -> INT_PTR {
            dialog.ClickDlgButton(static_cast<UINT>(c.dialog));
            return dialog.m_nModalResult;
        });
        Page()->Press(kIdcRoofByContour);
        Fit();
        ClickAt(3000, 500);
        EXPECT_EQ(doc->work_function, nullptr) << c.name;
        EXPECT_EQ(std::count(capture.statuses.begin(), capture.statuses.end(), "Объект не найден"), 0) << c.name;
        EXPECT_EQ(capture.Saw("Указанный контур не замкнутый"), !c.closed) << c.name;
        EXPECT_EQ(All<CSmartRoof>().size(), c.built ? 1u : 0u) << c.name;
        EXPECT_EQ(All<CLineFig>().size(), c.built ? 0u : 1u) << c.name;
        EXPECT_EQ(Steps(), steps + (c.built ? 1 : 0)) << c.name;
        if (!c.built) {
            EXPECT_TRUE(All<CSmartLine>().empty()) << c.name;
        }
        if (c.built) {
            CSmartRoof* roof = All<CSmartRoof>()[0];
            EXPECT_EQ(roof->m_RoofType, 0) << c.name;
            EXPECT_EQ(roof->GetFacetCount(), 4) << c.name;
            // The polyline's place is taken by one closed line through its
            // corners (the roof's own lines beside it are elsewhere).
            int outlines = 0;
            for (CSmartLine* l : All<CSmartLine>()) {
                const CPoint3d* first = l->GetPoint(0);
                bool onCorner = false;
                for (const CPoint3d& p : points) onCorner = onCorner || (first && first->DistanceTo(p) < 1e-6);
                if (!roof->HasFigure(l) && l->IsClosedGeometry() && onCorner) ++outlines;
            }
            EXPECT_EQ(outlines, 1) << c.name;
            app->GetMainFrame()->RunCommand(view3d::kCmdUndo);
            EXPECT_TRUE(All<CSmartRoof>().empty()) << c.name;
            EXPECT_TRUE(All<CSmartLine>().empty()) << c.name;
            ASSERT_EQ(All<CLineFig>().size(), 1u) << c.name;
        }
        while (doc->GetNumFigure(0) > 0) doc->DeleteFigure(doc->Get_Figure_by_index(0));
    }
}

}  // namespace
