// Lights and the construction grid in the running program: placing a light
// through its command and dialog, the dialog's values and colour buttons,
// the shading that follows what the dialog sets, and the grid command with
// its hover feedback and node snapping in work-plane mode.
#include "app_view_fixture.h"

#include "app/appearance/LightCommands.h"
#include "app/boxes/ValueBoxes.h"
#include "app/shell/resource.h"
#include "document/layer.h"
#include "document/lightsrc.h"
#include "platform/shell.h"
#include "support/dialog_templates.h"
#include "view3d/core/grid3d.h"
#include "view3d/core/offscreen_gl.h"
#include "view3d/core/render.h"
#include "view3d/window/View3d.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using LightGridWindow = AppViewTest;

std::vector<CLightSrc*> Lights(CVexoDoc* doc)
{
    CArray<CFigure*> all;
    doc->GetLightSources(all);
    std::vector<CLightSrc*> out;
    for (INT_PTR i = 0; i < all.GetSize(); ++i) out.push_back(static_cast<CLightSrc*>(all[i]));
    return out;
}

// A white plane z = 0 under the whole 800 x 600 view, in small cells so
// that the vertex lighting follows the lights.
void DrawLitPlane(CView3d*)
{
    glEnable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    const GLfloat white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glNormal3f(0, 0, 1);
    constexpr int kCell = 10;
    glBegin(GL_QUADS);
    for (int x = 0; x < 800; x += kCell)
        for (int y = 0; y < 600; y += kCell) {
            glVertex2i(x, y);
            glVertex2i(x + kCell, y);
            glVertex2i(x + kCell, y + kCell);
            glVertex2i(x, y + kCell);
        }
    glEnd();
}

}  // namespace

// 33213: the point box asks for the place, the dialog opens on the new
// light, OK adds it on the layer "Light Src" as one undo step, and the
// view's lights are shown.
TEST_F(LightGridWindow, NewLightIsPlacedThroughItsCommandAndDialog)
{
    const size_t before = Lights(doc).size();
    EXPECT_EQ(view->m_ShowLights, 0);
    std::vector<UINT> dialogs;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        dialogs.push_back(box.GetTemplateId());
        box.CheckRadioButton(CLightSrcBox::IDC_OMNI, CLightSrcBox::IDC_DIR, CLightSrcBox::IDC_SPOT);
        box.SetDlgItemText(CLightSrcBox::IDC_CONE, "30");
        box.SetDlgItemText(CLightSrcBox::IDC_RANGE, "2500");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    ASSERT_TRUE(app->GetMainFrame()->IsCommandEnabled(cmd::kAddLight));
    app->GetMainFrame()->SendCommand(cmd::kAddLight);
    EXPECT_NE(Status().find("Точку привязки"), std::string::npos) << Status();
    TypePoint("100 200 300");
    SetModalBoxScript(nullptr);
    EXPECT_EQ(dialogs, std::vector<UINT>{CLightSrcBox::IDD});
    const auto lights = Lights(doc);
    ASSERT_EQ(lights.size(), before + 1);
    CLightSrc* light = lights.back();
    EXPECT_EQ(light->m_Position, CPoint3d(100, 200, 300));
    EXPECT_EQ(light->m_Kind, CLightSrc::kSpot);
    EXPECT_EQ(light->m_ConeAngle, 30);
    EXPECT_EQ(light->m_Range, 2500.0f);
    DWORD layer = 0;
    ASSERT_EQ(doc->FindLayer("Light Src", layer), 0);
    EXPECT_EQ(light->m_Layer, layer);
    EXPECT_EQ(view->m_ShowLights, 1);
    EXPECT_TRUE(light->IsOn());

    // One undo step takes it away again.
    app->GetMainFrame()->SendCommand(view3d::kCmdUndo);
    EXPECT_EQ(Lights(doc).size(), before);
}

// The dialog shows the light's values in their formats; OK gives them back
// (colours through 0..255), a colour button changes only R, G and B, text
// that is no number reads as 0, Cancel changes nothing.
TEST_F(LightGridWindow, LightDialogExchangesEveryField)
{
    CLightSrcBox probe;
    ExpectMatchesTemplate(probe, "Light Source",
                          {CLightSrcBox::IDC_SPECULAR, CLightSrcBox::IDC_DIFFUSE, CLightSrcBox::IDC_AMBIENT});

    CLightSrc light(CPoint3d(1, 2, 3));
    light.m_Diffuse[3] = 0.3f;
    CString range, linear, size, shadow;
    SetColorDialogScript([](COLORREF& c) {
        c = RGB(255, 0, 51);
        return static_cast<INT_PTR>(IDOK);
    });
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        range = box.GetDlgItemText(CLightSrcBox::IDC_RANGE);
        linear = box.GetDlgItemText(CLightSrcBox::IDC_LINEAR);
        size = box.GetDlgItemText(CLightSrcBox::IDC_SIZE);
        shadow = box.GetDlgItemText(CLightSrcBox::IDC_SHADOW);
        box.ClickDlgButton(CLightSrcBox::IDC_DIFFUSE);
        box.CheckRadioButton(CLightSrcBox::IDC_OMNI, CLightSrcBox::IDC_DIR, CLightSrcBox::IDC_DIR);
        box.SetDlgItemText(CLightSrcBox::IDC_QUADRATIC, "abc");
        box.SetDlgItemText(CLightSrcBox::IDC_SHADOW, "75");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    light.EditProperties();
    EXPECT_EQ(range, "100000.0");
    EXPECT_EQ(linear, "0.000000");
    EXPECT_EQ(size, "   0.0");
    EXPECT_EQ(shadow, "50");
    EXPECT_EQ(light.m_Kind, CLightSrc::kDirectional);
    EXPECT_FLOAT_EQ(light.m_Diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(light.m_Diffuse[1], 0.0f);
    EXPECT_FLOAT_EQ(light.m_Diffuse[2], 0.2f);
    EXPECT_FLOAT_EQ(light.m_Diffuse[3], 0.3f);
    // 0.7 x 255 = 178.5, kept as 178.
    EXPECT_FLOAT_EQ(light.m_Ambient[0], 178 / 255.0f);
    EXPECT_EQ(light.m_QuadraticAttenuation, 0.0f);
    EXPECT_EQ(light.m_Range, 100000.0f);
    EXPECT_FLOAT_EQ(light.m_ShadowDensity, 0.75f);

    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CLightSrcBox::IDC_RANGE, "5");
        box.ClickDlgButton(CLightSrcBox::IDC_SPECULAR);
        box.ClickDlgButton(IDCANCEL);
        return box.m_nModalResult;
    });
    light.EditProperties();
    EXPECT_EQ(light.m_Range, 100000.0f);
    EXPECT_FLOAT_EQ(light.m_Specular[1], 204 / 255.0f);
    SetModalBoxScript(nullptr);
    SetColorDialogScript(nullptr);
}

// What the dialog sets is what the view's frame shows: a light made red in
// its dialog shades the plane under it red; moved, it lights another place.
TEST_F(LightGridWindow, ShadingFollowsTheLightDialog)
{
    std::string why;
    if (!COffscreenGL::IsAvailable(&why)) GTEST_SKIP() << "no offscreen OpenGL context: " << why;
    COffscreenGL gl;
    ASSERT_TRUE(gl.Create(800, 600)) << gl.GetError();
    glViewport(0, 0, 800, 600);
    // Only the light of this test.
    for (CLightSrc* l : Lights(doc)) doc->DeleteFigure(l);
    auto* light = new CLightSrc(CPoint3d(200, 300, 40));
    ASSERT_EQ(doc->AddFigure(light, 0), 0);
    app->GetMainFrame()->SendCommand(view3d::kCmdShowLights);
    ASSERT_TRUE(light->IsOn());
    const auto frame = [&] {
        CRenderOptions options;
        options.drawTemporaries = &DrawLitPlane;
        RenderDocumentFrame(*view, view, doc, options);
        glFinish();
    };
    const auto pixel = [&](int x, int y) {
        BYTE px[4] = {0, 0, 0, 0};
        EXPECT_TRUE(gl.ReadPixel(x, y, px));
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    // Beside the light (away from its marker) and far from it.
    const int nearX = 200, farX = 700, y = 280;
    frame();
    auto under = pixel(nearX, y);
    EXPECT_GT(under[1], 150);
    EXPECT_GT(under[1], 3 * pixel(farX, y)[1]);

    SetColorDialogScript([](COLORREF& c) {
        c = RGB(255, 0, 0);
        return static_cast<INT_PTR>(IDOK);
    });
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.ClickDlgButton(CLightSrcBox::IDC_DIFFUSE);
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    light->EditProperties();
    SetModalBoxScript(nullptr);
    SetColorDialogScript(nullptr);
    frame();
    under = pixel(nearX, y);
    EXPECT_GT(under[0], 150);
    EXPECT_LT(under[1], 40);

    light->Move(CPoint3d(1, 0, 0), 500);
    frame();
    EXPECT_GT(pixel(farX, y)[0], 150);
    EXPECT_LT(pixel(nearX, y)[0], 60);
}

// 33062 is offered in work-plane mode: it makes the grid first in the
// document and shows it; the cursor marks its nodes and a click of point
// input near one takes the node; 3D modelling hides it.
TEST_F(LightGridWindow, GridCommandShowsSnappingNodesInWorkPlaneMode)
{
    CMainFrame* frame = app->GetMainFrame();
    EXPECT_FALSE(frame->IsCommandEnabled(cmd::kShowGrid));
    frame->SendCommand(ID_MODULE_2D);
    ASSERT_TRUE(frame->IsCommandEnabled(cmd::kShowGrid));
    EXPECT_EQ(frame->GetCommandCheck(cmd::kShowGrid), 0);
    frame->SendCommand(cmd::kShowGrid);
    CGrid3D* grid = GetDocumentGrid(doc);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(doc->FigureAt(0), grid);
    EXPECT_EQ(frame->GetCommandCheck(cmd::kShowGrid), 1);

    // The view as the fixture has it: client pixel (x, y) is (x, 600 - y);
    // a change of the rectangle refits the grid on the options' step 100.
    // The 2D bars took some of the client area; the fixture's view again.
    view->SetClientSize(800, 600);
    view->SetViewBox(0, 800, 0, 600);
    view->CaptureMatrices(-20000, 200000);
    view->UpdateFrameScale();
    view->RefitGrid();
    ASSERT_TRUE(grid->IsBuilt());
    EXPECT_EQ(grid->GetStep(), 100.0f);

    view->SetSnapMode();
    view->OnMouseMove(0, CPoint(303, 398));  // (303, 202): 3.6 from a node
    EXPECT_EQ(view->m_CursorId, view3d::kCursorPoint);
    view->OnMouseMove(0, CPoint(350, 350));  // the middle of a cell
    EXPECT_EQ(view->m_CursorId, view3d::kCursorCommand);
    view->EndRubberLine();

    CPoint3d taken(-1, -1, -1);
    ShowPoint3dBox(&taken, doc, [](int, CVexoDoc*, void*) {});
    Click(497, 104);  // (497, 496)
    EXPECT_EQ(taken, CPoint3d(500, 500, 0));

    frame->SendCommand(ID_MODULE_3D);
    EXPECT_FALSE(grid->IsVisible());
    EXPECT_EQ(grid->HorizontalCount(), 0);
}

// A document with a shown grid and a spot light saves and loads them: the
// grid first, shown, its lines built again only when drawn; the file saved
// again from the loaded document is the same file.
TEST_F(LightGridWindow, GridAndLightComeBackFromTheFileByteExact)
{
    auto* light = new CLightSrc(CPoint3d(10, 20, 30));
    light->m_Kind = CLightSrc::kSpot;
    light->m_FalloffAngle = 70;
    light->m_Diffuse[2] = 0.25f;
    ASSERT_EQ(doc->AddFigure(light, 0), 0);
    CGrid3D* grid = ToggleDocumentGrid(doc);
    ASSERT_NE(grid, nullptr);
    view->RefitGrid();
    ASSERT_TRUE(grid->IsBuilt());
    doc->SetAxisLength(100);
    const auto first = dir / "first.wrk", second = dir / "second.wrk";
    ASSERT_TRUE(doc->OnSaveDocument(first.string().c_str()));
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(first.string().c_str()));
    auto* back = DynamicDowncast<CGrid3D>(loaded.FigureAt(0));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsVisible());
    EXPECT_FALSE(back->IsBuilt());
    EXPECT_EQ(back->VerticalCount(), 0);
    const auto lights = Lights(&loaded);
    ASSERT_FALSE(lights.empty());
    EXPECT_EQ(lights.back()->m_Kind, CLightSrc::kSpot);
    EXPECT_EQ(lights.back()->m_FalloffAngle, 70);
    EXPECT_EQ(lights.back()->m_Diffuse[2], 0.25f);
    ASSERT_TRUE(loaded.OnSaveDocument(second.string().c_str()));
    const auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    // The thumbnail's pixels come from the window for a document shown in a
    // view and from an offscreen frame for one that is not; its header and
    // everything after it come back exactly.
    constexpr size_t kBmpHeader = 54, kThumbnail = kBmpHeader + 180 * 3 * 150;
    const auto a = read(first), b = read(second);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), kThumbnail);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + kBmpHeader, b.begin()));
    EXPECT_TRUE(std::equal(a.begin() + kThumbnail, a.end(), b.begin() + kThumbnail));
}

// The running program answers what lights and the grid ask of it.
TEST_F(LightGridWindow, ProgramInstallsTheLightAndGridHooks)
{
    EXPECT_NE(GetLightSrcHooks().drawMarker, nullptr);
    EXPECT_NE(GetLightSrcHooks().editProperties, nullptr);
    EXPECT_NE(GetGridHooks().stepText, nullptr);
    EXPECT_NE(GetGridHooks().setStepText, nullptr);
    EXPECT_NE(GetGridHooks().askStep, nullptr);
    EXPECT_TRUE(g_bLightMarkersDrawn);
    // The grid's step is the options' text.
    g_OptionSystem.m_DraftPage.m_strStepGrid = "250";
    EXPECT_EQ(GetGridHooks().stepText(), "250");
}

// 33220: the first selected light's dialog sets every selected light, one
// undo step brings them back; Cancel changes none; a selection without a
// light leaves the entry disabled.
TEST_F(LightGridWindow, SelectedLightsAreEditedTogether)
{
    const auto lights = Lights(doc);
    ASSERT_GE(lights.size(), 2u);
    const int cone = lights[1]->m_ConeAngle;
    EXPECT_FALSE(app->GetMainFrame()->IsCommandEnabled(cmd::kEditLights));
    for (CLightSrc* l : {lights[0], lights[1]}) doc->m_Selection.AddFigure(l);
    ASSERT_TRUE(app->GetMainFrame()->IsCommandEnabled(cmd::kEditLights));
    UINT answer = IDCANCEL;
    int opened = 0;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        ++opened;
        box.SetDlgItemText(CLightSrcBox::IDC_CONE, "44");
        box.ClickDlgButton(answer);
        return box.m_nModalResult;
    });
    app->GetMainFrame()->SendCommand(cmd::kEditLights);
    EXPECT_EQ(lights[1]->m_ConeAngle, cone) << "Cancel";
    answer = IDOK;
    app->GetMainFrame()->SendCommand(cmd::kEditLights);
    SetModalBoxScript(nullptr);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(lights[0]->m_ConeAngle, 44);
    EXPECT_EQ(lights[1]->m_ConeAngle, 44);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    app->GetMainFrame()->SendCommand(view3d::kCmdUndo);
    for (CLightSrc* l : Lights(doc)) EXPECT_NE(l->m_ConeAngle, 44);
}
