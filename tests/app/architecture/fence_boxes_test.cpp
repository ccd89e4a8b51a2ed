// The palette's fence and railing buttons in the running program without
// a display: the dialogs against their templates, a fence built run by run
// from points (each run one undo step), the dialog's last values and its
// refusals, and a railing along a polyline as one undo step.
#include "view3d_window/app_view_fixture.h"

#include "app/architecture/ArchitectBox.h"
#include "app/architecture/FenceBoxes.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/ValueBoxes.h"
#include "view3d/window/View3d.h"
#include "architecture/smartline.h"
#include "curves/figures/linefig.h"
#include "document/group.h"
#include "document/undo.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class FenceButtons : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        DropFenceBoxes();
        AppViewTest::TearDown();
    }
    CArchitectBox* Page() { return dynamic_cast<CArchitectBox*>(app->GetMainFrame()->m_wndTabBar.GetPage(0)); }
    int Count(const char* className) { return doc->CountOfClass(className); }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    // Every modal box gets the texts and combo choices, then OK (cancelled
    // when OK was refused); what the edits showed first is kept.
    void Answer(std::vector<std::pair<UINT, const char*>> fields, std::vector<std::pair<UINT, int>> combos = {})
    {
        SetModalBoxScript([this, fields, combos](CDialog& box) -> INT_PTR {
            shown.clear();
            for (UINT id : {1299u, 1882u, 1883u, 1238u})
                if (box.HasControl(id)) shown.emplace_back(id, box.GetDlgItemText(id).GetString());
            choices.clear();
            for (UINT id : {1880u, 1881u, 1884u, 1886u})
                if (auto* combo = dynamic_cast<CComboBox*>(box.GetDlgItem(id))) choices.emplace_back(id, combo->GetCurSel());
            for (const auto& [id, choice] : combos)
                if (auto* combo = dynamic_cast<CComboBox*>(box.GetDlgItem(id))) {
                    combo->SetCurSel(choice);
                    box.OnControlChange(id);
                }
            visible.clear();
            for (UINT id : {1884u, 1886u, 1890u, 1891u, 1892u, 1895u, 1896u, 1901u})
                if (CWnd* w = box.GetDlgItem(id)) visible.emplace_back(id, w->IsWindowVisible());
            for (const auto& [id, text] : fields) box.SetDlgItemText(id, text);
            box.ClickDlgButton(IDOK);
            if (box.m_nModalResult != IDOK) box.ClickDlgButton(IDCANCEL);
            return box.m_nModalResult;
        });
    }
    std::string Shown(UINT id)
    {
        for (const auto& [i, text] : shown)
            if (i == id) return text;
        return "(none)";
    }
    int Visible(UINT id)
    {
        for (const auto& [i, v] : visible)
            if (i == id) return v ? 1 : 0;
        return -1;
    }
    // A point of the fence command, as the point box hands it on.
    void Point(double x, double y)
    {
        FencePointBuffer() = CPoint3d(x, y, 0);
        WorkArchitectFence(0, doc, nullptr);
    }
    std::vector<std::pair<UINT, std::string>> shown;
    std::vector<std::pair<UINT, bool>> visible;
    std::vector<std::pair<UINT, int>> choices;  // what the combos showed first
    int Choice(UINT id)
    {
        for (const auto& [i, v] : choices)
            if (i == id) return v;
        return -2;
    }
};

}  // namespace

TEST_F(FenceButtons, DialogsMatchTheirTemplates)
{
    CFenceBox fence;
    ExpectMatchesTemplate(fence, "Забор",
                          {1890, 1891, 1892, 1893, 1894, 1895, 1896, 1897, 1898, 1899, 1900, 1901, 1880, 1881, 1299,
                           1882, 1883, 1884, 1886, 1885});
    CRailingBox railing;
    ExpectMatchesTemplate(railing, "Перила", {1000, 1298, 1238, 1299, 1802});
}

TEST_F(FenceButtons, EveryRunIsOneUndoStep)
{
    struct Case {
        const char* what;
        std::vector<std::pair<UINT, int>> combos;
        int groupsPerFirstRun;  // panels, posts and their parts' groups, by hand
    };
    const Case cases[] = {
        // 10000 at 3000: 4 brick posts, 3 panels, each with its frame swept
        // along the outline (a construction group).
        {"flat top", {{CFenceBox::IDC_TYPE, 2}, {CFenceBox::IDC_TOP, 1}}, 4 + 3 + 3},
        // Lattice "Тип1": 3 cells in the panels of 2580, 4 in the last of 3580.
        {"lattice", {{CFenceBox::IDC_TYPE, 1}, {CFenceBox::IDC_PATTERN, 0}}, 4 + 3 + 3 + 3 + 4},
    };
    for (const Case& c : cases) {
        const int groups = Count("CGroup"), steps = Steps();
        Answer({}, c.combos);
        Page()->Press(CArchitectBox::IDC_FENCE);
        Point(0, 0);
        EXPECT_EQ(Steps(), steps) << c.what;  // one point builds nothing
        Point(10000, 0);
        EXPECT_EQ(doc->m_UndoCollecting, 0) << c.what;
        EXPECT_EQ(Steps(), steps + 1) << c.what;
        EXPECT_EQ(Count("CGroup") - groups, c.groupsPerFirstRun) << c.what;
        const int afterFirst = Count("CGroup"), solids = Count("CSolid");
        // The next point builds on without the dialog: 4000 is one panel
        // between the run's end post and a new one.
        SetModalBoxScript([](CDialog&) -> INT_PTR {
            ADD_FAILURE() << "the dialog is shown once per command";
            return IDCANCEL;
        });
        Point(10000, 4000);
        EXPECT_EQ(Steps(), steps + 2) << c.what;
        EXPECT_GT(Count("CSolid"), solids) << c.what;
        doc->GetUndo()->Undo();
        EXPECT_EQ(Count("CGroup"), afterFirst) << c.what;
        EXPECT_EQ(Count("CSolid"), solids) << c.what;
        doc->GetUndo()->Undo();
        EXPECT_EQ(Count("CGroup"), groups) << c.what;
        WorkArchitectFence(1, doc, nullptr);
    }
}

// The fence's points come from the work plane's own box while the view is
// on the work plane, else from the 3D point box; typed there, they build
// the fence as clicks do.
TEST_F(FenceButtons, OnTheWorkPlaneThePointsComeFromThePlanesBox)
{
    for (const bool onPlane : {true, false}) {
        SCOPED_TRACE(onPlane ? "work plane" : "space");
        if (onPlane)
            view->EnterPlaneMode();
        else
            view->LeavePlaneMode();
        const int groups = Count("CGroup"), steps = Steps();
        Answer({}, {{CFenceBox::IDC_TYPE, 2}, {CFenceBox::IDC_TOP, 1}});
        Page()->Press(CArchitectBox::IDC_FENCE);
        CPoint2DBox* plane = GetPoint2DBox();
        CPoint3dBox* space = GetPoint3dBox();
        const bool planeShown = plane && plane->GetSafeHwnd() && plane->IsWindowVisible();
        const bool spaceShown = space && space->GetSafeHwnd() && space->IsWindowVisible();
        EXPECT_EQ(planeShown, onPlane);
        EXPECT_EQ(spaceShown, !onPlane);
        for (const char* p : {onPlane ? "0 0" : "0 0 0", onPlane ? "6000 0" : "6000 0 0"}) {
            if (onPlane) {
                ASSERT_TRUE(planeShown);
                plane->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, p);
                plane->ClickDlgButton(IDOK);
            } else {
                ASSERT_TRUE(spaceShown);
                space->SetDlgItemText(CPoint3dBox::IDC_POINT_TEXT, p);
                space->ClickDlgButton(IDOK);
            }
        }
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_GT(Count("CGroup"), groups);
        WorkArchitectFence(1, doc, nullptr);
        doc->end_scan();
        if (plane && plane->GetSafeHwnd()) plane->ShowWindow(SW_HIDE);
        if (space && space->GetSafeHwnd()) space->ShowWindow(SW_HIDE);
    }
    view->LeavePlaneMode();
}

TEST_F(FenceButtons, TheDialogKeepsItsValuesAndShowsTheChoicesOfItsType)
{
    Answer({{1299, "2500"}, {1882, "1500"}, {1883, "1100"}}, {{CFenceBox::IDC_TYPE, 1}});
    Page()->Press(CArchitectBox::IDC_FENCE);
    Point(0, 0);
    Point(6000, 0);
    // The program's first values: "Металл 2", brick posts, "Тип1", "Flat Top".
    EXPECT_EQ(Shown(1299), "3000");
    EXPECT_EQ(Choice(1880), 2);
    EXPECT_EQ(Choice(1881), 0);
    EXPECT_EQ(Choice(1884), 0);
    EXPECT_EQ(Choice(1886), 1);
    // A lattice type chooses a pattern; its picture is the second.
    EXPECT_EQ(Visible(1884), 1);
    EXPECT_EQ(Visible(1886), 0);
    EXPECT_EQ(Visible(1891), 1);
    EXPECT_EQ(Visible(1890), 0);
    EXPECT_EQ(Visible(1895), 0);
    WorkArchitectFence(1, doc, nullptr);

    Answer({}, {{CFenceBox::IDC_TYPE, 2}, {CFenceBox::IDC_TOP, 0}});
    Page()->Press(CArchitectBox::IDC_FENCE);
    Point(0, 0);
    Point(0, 6000);
    EXPECT_EQ(Shown(1299), "2500");
    EXPECT_EQ(Shown(1882), "1500");
    EXPECT_EQ(Shown(1883), "1100");
    EXPECT_EQ(Choice(1880), 1);
    // Shaped tops choose a style, "Profile" shows the pickets' picture.
    EXPECT_EQ(Visible(1884), 0);
    EXPECT_EQ(Visible(1886), 1);
    EXPECT_EQ(Visible(1892), 1);
    EXPECT_EQ(Visible(1895), 1);
    EXPECT_EQ(Visible(1896), 0);
    WorkArchitectFence(1, doc, nullptr);
}

TEST_F(FenceButtons, RefusedValuesKeepTheDialogOpenAndBuildNothing)
{
    struct Case {
        std::vector<std::pair<UINT, const char*>> fields;
        std::vector<std::pair<UINT, int>> combos;
        int gate;
        const char* message;
    };
    const Case cases[] = {
        {{{1299, "420"}}, {}, 0, "Расстояние между столбами должно быть больше 420\n(ширина столба + 120)"},
        {{{1883, "0"}}, {}, 0, "Высота забора<=0"},
        {{}, {{CFenceBox::IDC_TYPE, 0}}, 0, "Для забора \"Деревянный\" построения нет:\nзабор не построен"},
        {{}, {{CFenceBox::IDC_TYPE, 3}, {CFenceBox::IDC_TOP, 0}}, 1,
         "Ворота из штакетника (\"Profile\") не строятся:\nзабор не построен"},
    };
    for (const Case& c : cases) {
        MessageCapture sink;
        const int figures = doc->GetNumFigure(1), steps = Steps();
        Answer(c.fields, c.combos);
        GetFenceBox()->m_Gate = c.gate;
        Page()->Press(CArchitectBox::IDC_FENCE);
        Point(0, 0);
        Point(10000, 0);
        EXPECT_TRUE(sink.Saw(c.message)) << c.message;
        EXPECT_EQ(doc->GetNumFigure(1), figures) << c.message;
        EXPECT_EQ(Steps(), steps) << c.message;
        DropFenceBoxes();
    }
}

TEST_F(FenceButtons, RailingAlongAPolylineIsOneUndoStep)
{
    const CPoint3d pts[] = {{0, 0, 0}, {2000, 0, 0}, {2000, 1500, 0}};
    auto* polyline = new CLineFig(pts, 3);
    ASSERT_EQ(doc->AddFigure(polyline, 1), 0);
    const int polylines = Count("CLineFig"), groups = Count("CGroup"), solids = Count("CSolid");
    const int steps = Steps();
    CRailingBox* box = GetRailingBox();
    Answer({{1299, "500"}});
    ASSERT_EQ(RunModalBox(*box), IDOK);
    CGroup* railing = BuildRailingOn(doc, polyline);
    ASSERT_NE(railing, nullptr);
    EXPECT_EQ(doc->m_UndoCollecting, 0);
    EXPECT_EQ(Steps(), steps + 1);
    // The polyline became a sketch line; 3500 at 500 gets 8 balusters.
    EXPECT_EQ(Count("CLineFig"), polylines - 1);
    EXPECT_EQ(Count("CSolid") - solids, 8 + 2);  // and a handrail piece per side
    doc->GetUndo()->Undo();
    EXPECT_EQ(Count("CLineFig"), polylines);
    EXPECT_EQ(Count("CGroup"), groups);
    EXPECT_EQ(Count("CSolid"), solids);
}

TEST_F(FenceButtons, RailingDialogRefusesAZeroStep)
{
    MessageCapture sink;
    Answer({{1299, "0"}});
    EXPECT_EQ(RunModalBox(*GetRailingBox()), IDCANCEL);
    EXPECT_TRUE(sink.Saw("Шаг между стойками<=0"));
    Answer({});
    RunModalBox(*GetRailingBox());
    EXPECT_EQ(Shown(1299), "0");
}
