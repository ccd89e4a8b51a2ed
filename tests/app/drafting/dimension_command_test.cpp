// The dimension commands of the drawing tab, clicked on a polyline and a
// circle of the document: the kind each makes and what it measures.
#include "view3d_window/app_view_fixture.h"

#include "annotation/dim_angle.h"
#include "annotation/dim_linear.h"
#include "annotation/dim_radial.h"
#include "curves/figures/circle3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using DimensionCommand = AppViewTest;

}  // namespace

// Runs each table row as one command with its clicks, then checks the figure appended last by
// class name and value. Nothing is undone, so dimensions from earlier rows stay in the document
// while later rows click.
TEST_F(DimensionCommand, EachCommandMeasuresWhatIsClicked)
{
    // The two legs, 100 along x and 50 along y, meet at a right angle at (100, 0); the expected
    // values below come from them.
    AddLine({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}});
    ASSERT_EQ(doc->AddFigure(new CCircle3D(CPoint3d(200, 100, 0), 25.0), 0), 0);
    CChildFrame* child = app->GetMainFrame()->GetActiveChild();
    child->SwitchView(2);
    auto* v = DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveView());
    ASSERT_NE(v, nullptr);
    // CPoint holds whole pixels, so a click lands only near its model point. The 1e-9 comparison
    // below therefore passes only if the command measures the figure's own geometry.
    const auto click = [&](double x, double y) {
        const CPoint at = v->Mapping().ModelToScreen(CPoint3d(x, y, 0));
        v->OnLButtonDown(MK_LBUTTON, at);
        v->OnLButtonUp(0, at);
    };
    struct Case {
        const char* name;
        UINT command;
        std::vector<CPoint3d> clicks;
        const char* kind;
        double value;
    };
    // Aligned is sqrt(100² + 50²) = sqrt(12500); perpendicular is the distance from (100, 50) to
    // the leg on y = 0. The round rows start on the outline, at 200 + 25 and 200 - 25.
    const std::vector<Case> cases = {
        {"horizontal", 32939, {{0, 0, 0}, {100, 50, 0}, {50, 80, 0}}, "CDimensionHor", 100},
        {"vertical", 32940, {{0, 0, 0}, {100, 50, 0}, {130, 25, 0}}, "CDimensionVert", 50},
        {"horizontal over points one above the other", 32939, {{100, 0, 0}, {100, 50, 0}, {130, 25, 0}},
         "CDimensionVert", 50},
        {"aligned", 32944, {{0, 0, 0}, {100, 50, 0}, {40, 40, 0}}, "CDimensionPar", std::sqrt(12500.0)},
        {"perpendicular", 33003, {{100, 50, 0}, {50, 0, 0}, {120, 25, 0}}, "CDimensionOrth", 50},
        {"angular", 32948, {{50, 0, 0}, {100, 25, 0}, {80, 10, 0}}, "CDimensionAngle", std::numbers::pi / 2},
        {"radial", 32984, {{225, 100, 0}, {224, 132, 0}}, "CDimensionRad", 25},
        {"diameter", 33087, {{175, 100, 0}, {176, 68, 0}}, "CDimensionDiam", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const INT_PTR before = doc->m_Figures.GetSize();
        app->GetMainFrame()->RunCommand(c.command);
        for (const CPoint3d& p : c.clicks) click(p.x, p.y);
        ASSERT_EQ(doc->m_Figures.GetSize(), before + 1);
        auto* d = DynamicDowncast<CDimension>(doc->FigureAt(doc->m_Figures.GetSize() - 1));
        ASSERT_NE(d, nullptr);
        // Comparing the exact class name also rejects a derived class, which a downcast would
        // accept.
        EXPECT_EQ(std::string(d->GetRuntimeClass()->m_lpszClassName), c.kind);
        EXPECT_NEAR(d->GetValue(), c.value, 1e-9);
        // The command waits for the next dimension.
        EXPECT_EQ(v->m_Mode, 5);
        v->EndCommand();
    }
}
