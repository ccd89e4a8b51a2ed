// The assembly page in the running program without a display: its
// buttons, the generator dialogs against their templates, and each
// generator built from its button as one undo step that takes it back.
#include "view3d_window/app_view_fixture.h"

#include "app/architecture/ArchitectBox.h"
#include "app/boxes/GroupDynamicBox.h"
#include "app/boxes/MaterialChooser.h"
#include "app/boxes/ValueBoxes.h"
#include "app/furniture/AssemblyBoxes.h"
#include "app/furniture/AssemblyPage.h"
#include "app/furniture/BasketBox.h"
#include "document/group.h"
#include "document/undo.h"
#include "furniture/assembled.h"
#include "history/parametr.h"
#include "materials/material_sort.h"
#include "support/message_capture.h"
#include "platform/picture_button.h"
#include "solids/solid.h"
#include "support/dialog_templates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace {

class AssemblyPage : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        DropAssemblyBoxes();
        AppViewTest::TearDown();
    }
    CAssemblyPage* Page() { return dynamic_cast<CAssemblyPage*>(app->GetMainFrame()->m_wndTabBar.GetPage(4)); }
    int Groups()
    {
        int n = 0;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (dynamic_cast<CGroup*>(doc->Get_Figure_by_index(i))) ++n;
        return n;
    }
};

}  // namespace

TEST_F(AssemblyPage, IsTheLastTabWithItsWorkingButtonsEnabled)
{
    ASSERT_NE(Page(), nullptr);
    for (const CAssemblyPage::Button& b : CAssemblyPage::kButtons) {
        CWnd* button = Page()->GetDlgItem(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->IsWindowEnabled(), CAssemblyPage::IsWorking(b.id)) << b.id;
    }
    for (UINT id : {1799u, 1800u, 1796u, 1032u, 1033u, 1034u, 1801u, 1234u, 1827u, 1828u, 1829u, 1496u, 1497u, 1616u})
        EXPECT_TRUE(CAssemblyPage::IsWorking(id)) << id;
}

TEST_F(AssemblyPage, GeneratorButtonsShowPicturesAndKeepTheirNamesAsTips)
{
    ASSERT_NE(Page(), nullptr);
    struct Case {
        UINT id;
        const char* caption;  // "" where a picture stands instead
        const char* tip;
    };
    const Case cases[] = {
        {1799, "", "Assamble1"}, {1800, "", "Karkas"},       {1796, "", "Каркас"},      {1032, "", "Basket"},
        {1033, "", "Kasseta"},   {1034, "", "Otkos"},        {1801, "", "Kolony"},      {1827, "", "Add to Gr"},
        {1234, "Update", "Update"}, {1828, "Gr Dyn", "Gr Dyn"}, {1616, "MSK", "MSK"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(Page()->GetDlgItemText(c.id).GetString()), c.caption) << c.id;
        EXPECT_EQ(std::string(GetWindowToolTip(Page()->GetDlgItem(c.id)).GetString()), c.tip) << c.id;
    }
}

TEST_F(AssemblyPage, DialogsMatchTheirTemplates)
{
    CKarkasBox rack;
    ExpectMatchesTemplate(rack, "Моделирование Стойки",
                          {1547, 1521, 1520, 1549, 1548, 1565, 1515, 1509, 1510, 1080, 1081, 1550, 1551, 1492, 1493});
    CSkeletonBox frame;
    ExpectMatchesTemplate(frame, "Каркас", {1236, 1127, 1797, 1798, 1799, 1800, 1299, 1802, 1427, 1298});
    CBasketBox basket;
    ExpectMatchesTemplate(basket, "Проектирование Корзины",
                          {1180, 1178, 1179, 1348, 1478, 1479, 1480, 1481, 1507, 1508});
    CTechnologyReportBox report;
    ExpectMatchesTemplate(report, "   Отчет по технологии",
                          {1354, 1350, 1501, 1505, 1161, 1349, 1504, 1351, 1352, 1506});
    CKassetaBox cassette;
    ExpectMatchesTemplate(cassette, "Kasseta", {1236, 1127, 1807, 1808, 1803, 1804, 1805, 1806, 1809, 1353});
    COtkosyBox reveal;
    ExpectMatchesTemplate(reveal, "Otkos", {1236, 1818, 1819, 1820, 1800});
}

TEST_F(AssemblyPage, GeneratorsBuildAsOneUndoStepEach)
{
    struct Case {
        UINT button;
        UINT dialog;
        int members;  // of the last group made
        int groupsMade;
    };
    // The flat frame: two rails, two end members, two posts; the cassette:
    // eight dashed lines and the outline; the reveal: three lines.
    const Case cases[] = {
        {CAssemblyPage::IDC_FRAME, CSkeletonBox::IDD, 6, 1},
        // The rack's two tie groups, each a bar and its two brackets.
        {CAssemblyPage::IDC_RACK, CKarkasBox::IDD, 3, 2},
        {CAssemblyPage::IDC_CASSETTE, CKassetaBox::IDD, 9, 1},
        {CAssemblyPage::IDC_REVEAL, COtkosyBox::IDD, 3, 1},
    };
    for (const Case& c : cases) {
        UINT shown = 0;
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            shown = box.GetTemplateId();
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        const int groups = Groups();
        const int steps = doc->GetUndo()->GetNumSteps();
        Page()->Press(c.button);
        EXPECT_EQ(shown, c.dialog) << c.button;
        ASSERT_EQ(Groups(), groups + c.groupsMade) << c.button;
        CGroup* made = nullptr;
        for (int i = doc->GetNumFigure(0) - 1; i >= 0 && !made; --i)
            made = dynamic_cast<CGroup*>(doc->Get_Figure_by_index(i));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetNumElements(), c.members) << c.button;
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1) << c.button;
        doc->GetUndo()->Undo();
        EXPECT_EQ(Groups(), groups) << c.button;
    }
}

// The rack's "..." buttons choose a construction material in the browser
// the program registers; the grade's name, price and size fill the
// uprights' or the ties' fields, a refused choice leaves them.
TEST_F(AssemblyPage, RackMaterialButtonsFillTheirFieldsFromTheChosenGrade)
{
    // The browser is there, so the buttons are on.
    EXPECT_TRUE(HasConstructionMaterialChooser());
    struct Case {
        const char* what;
        UINT button;
        MaterialPick answer;
        const char* size;
        UINT sectionField, wallField, priceField, materialField;
        const char* section;  // what the fields show afterwards
        const char* wall;
        const char* price;
        const char* material;
        const char* message;  // "" when none
    };
    const Case cases[] = {
        {"uprights", CKarkasBox::IDC_PICK_POST, MaterialPick::Chosen, "40x20x2", CKarkasBox::IDC_POST_SECTION,
         CKarkasBox::IDC_POST_WALL, CKarkasBox::IDC_POST_PRICE, CKarkasBox::IDC_POST_MATERIAL, "40 x 20", "2",
         "10.4000", "Труба стальная", ""},
        {"ties", CKarkasBox::IDC_PICK_TIE, MaterialPick::Chosen, "20x20x1.5", CKarkasBox::IDC_TIE_SECTION,
         CKarkasBox::IDC_TIE_WALL, CKarkasBox::IDC_TIE_PRICE, CKarkasBox::IDC_TIE_MATERIAL, "20 x 20", "1.5",
         "10.4000", "Труба стальная", ""},
        {"a size of two numbers", CKarkasBox::IDC_PICK_TIE, MaterialPick::Chosen, "25x2", CKarkasBox::IDC_TIE_SECTION,
         CKarkasBox::IDC_TIE_WALL, CKarkasBox::IDC_TIE_PRICE, CKarkasBox::IDC_TIE_MATERIAL, "25 25", " 2", "",
         "Труба квадратная", "Неверный формат сечения профиля\nДолжно быть 3 числа"},
        {"OK without a grade", CKarkasBox::IDC_PICK_POST, MaterialPick::NoneChosen, "40x20x2",
         CKarkasBox::IDC_POST_SECTION, CKarkasBox::IDC_POST_WALL, CKarkasBox::IDC_POST_PRICE,
         CKarkasBox::IDC_POST_MATERIAL, "40 25", "2", "", "Труба квадратная", "Material Not Foud!"},
        {"cancelled", CKarkasBox::IDC_PICK_POST, MaterialPick::Cancelled, "40x20x2", CKarkasBox::IDC_POST_SECTION,
         CKarkasBox::IDC_POST_WALL, CKarkasBox::IDC_POST_PRICE, CKarkasBox::IDC_POST_MATERIAL, "40 25", "2", "",
         "Труба квадратная", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DropAssemblyBoxes();
        ConstructionMaterialChooser previous =
            SetConstructionMaterialChooser([&](CMaterialSort& chosen) {
                chosen.m_Name = "Труба стальная";
                chosen.m_Size = c.size;
                chosen.m_Price = 10.4f;
                return c.answer;
            });
        MessageCapture said;
        std::string section, wall, price, material;
        bool enabled = false;
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            if (box.GetTemplateId() == CKarkasBox::IDD) {
                CWnd* button = box.GetDlgItem(c.button);
                enabled = button && button->IsWindowEnabled();
                box.ClickDlgButton(c.button);
                section = box.GetDlgItemText(c.sectionField).GetString();
                wall = box.GetDlgItemText(c.wallField).GetString();
                price = box.GetDlgItemText(c.priceField).GetString();
                material = box.GetDlgItemText(c.materialField).GetString();
            }
            box.ClickDlgButton(IDCANCEL);
            return box.m_nModalResult;
        });
        Page()->Press(CAssemblyPage::IDC_RACK);
        SetConstructionMaterialChooser(previous);
        EXPECT_TRUE(enabled);
        EXPECT_EQ(section, c.section);
        EXPECT_EQ(wall, c.wall);
        EXPECT_EQ(price, c.price);
        EXPECT_EQ(material, c.material);
        if (*c.message) {
            ASSERT_EQ(said.texts.size(), 1u);
            EXPECT_EQ(said.texts[0], c.message);
        } else {
            EXPECT_TRUE(said.texts.empty()) << (said.texts.empty() ? "" : said.texts[0]);
        }
    }
}

// "Basket": the dialog's sizes make the basket as one undo step; its
// report opens the technology report dialog with its counts.
TEST_F(AssemblyPage, BasketFromItsDialogAndItsReport)
{
    CString welds;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        if (box.GetTemplateId() == CTechnologyReportBox::IDD)
            welds = box.GetDlgItemText(CTechnologyReportBox::IDC_WELDS);
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    const int groups = Groups();
    const int steps = doc->GetUndo()->GetNumSteps();
    Page()->Press(CAssemblyPage::IDC_BASKET);
    CBasket1* basket = nullptr;
    for (int i = doc->GetNumFigure(0) - 1; i >= 0 && !basket; --i)
        basket = dynamic_cast<CBasket1*>(doc->Get_Figure_by_index(i));
    ASSERT_NE(basket, nullptr);
    EXPECT_EQ(basket->CountWelds(), 120);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    // Its own parameter operation shows the report.
    basket->EditParams();
    EXPECT_EQ(std::string(welds.GetString()), "120");
    doc->GetUndo()->Undo();
    EXPECT_EQ(Groups(), groups);
}

// The report dialog: a coating colour sets its price, the coefficient and
// the counts give the work, the texts the total.
TEST_F(AssemblyPage, TechnologyReportWorksOutPriceWorkAndTotal)
{
    struct Case {
        int colour;
        const char* complexity;
        BasketReport report;
        const char* price;
        const char* work;
        CString total;
    };
    const CString whiteTotal = FormatString("%5.3f", 2 + 0.156 * (16.5 / 5.3) * 2 + 0.352 + 1.5);
    const Case cases[] = {
        // Black: 21.2 / 5.3; one part: 1.2 x 0.004.
        {5, "0.2", {0, 0, 1, 0, 0}, "4.000", "0.005", "0.005"},
        // White: 16.5 / 5.3 = 3.113; (1 + 1) x (10 x 0.004 + 4 x 0.004 + 20
        // x 0.006) = 0.352; area 2 + 0.156 x 3.113 x 2 + 0.352 + 1.5.
        {7, "1", {1.5, 2, 10, 4, 20}, "3.113", "0.352", whiteTotal},
    };
    for (const Case& c : cases) {
        CString price, work, total;
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            auto& report = dynamic_cast<CTechnologyReportBox&>(box);
            if (auto* combo = dynamic_cast<CComboBox*>(box.GetDlgItem(CTechnologyReportBox::IDC_COLOUR)))
                combo->SetCurSel(c.colour);
            report.OnControlChange(CTechnologyReportBox::IDC_COLOUR);
            box.SetDlgItemText(CTechnologyReportBox::IDC_COMPLEXITY, c.complexity);
            report.OnControlChange(CTechnologyReportBox::IDC_COMPLEXITY);
            price = box.GetDlgItemText(CTechnologyReportBox::IDC_COATING_PRICE);
            work = box.GetDlgItemText(CTechnologyReportBox::IDC_WORK);
            total = box.GetDlgItemText(CTechnologyReportBox::IDC_TOTAL);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        ShowBasketReport(c.report);
        EXPECT_EQ(std::string(price.GetString()), c.price) << c.colour;
        EXPECT_EQ(std::string(work.GetString()), c.work) << c.colour;
        EXPECT_EQ(std::string(total.GetString()), c.total) << c.colour;
    }
}

// "Assamble1" (and the palette's "Assembly") in the top view: the master
// and the second block picked, then the top face of each; the second block
// turns over onto the master's top plane in a new assembly group of both.
// One undo step takes the group away and the block back.
TEST_F(AssemblyPage, AssembleTwoDetailsByTheirFirstPlanes)
{
    auto block = [&](double x, double size) {
        auto* solid = new CSolid;
        CPoint3d corner(x, 0, 0);
        EXPECT_EQ(solid->CreateBlock(&corner, doc->AddParamValue(size), doc->AddParamValue(size),
                                     doc->AddParamValue(size), 0),
                  0);
        EXPECT_EQ(doc->AddFigure(solid, 1), 0);
        // Shaded, a click finds the face nearest the eye (the top face in
        // the top view), as the user sees it.
        solid->SetRenderMode(3);
        return solid;
    };
    CSolid* master = block(0, 100);
    CSolid* second = block(300, 50);
    const int groups = Groups();
    const int steps = doc->GetUndo()->GetNumSteps();
    // The palette's hidden "Assembly" starts the same command (the
    // palette's first use moves the view: the test's view is put back).
    auto* palette = dynamic_cast<CArchitectBox*>(app->GetMainFrame()->m_wndTabBar.GetPage(0));
    ASSERT_NE(palette, nullptr);
    palette->Activate();
    view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
    view->SetViewBox(0, 800, 0, 600);
    view->CaptureMatrices(-20000, 200000);
    palette->Press(CArchitectBox::IDC_ASSEMBLY);
    Click(50, 550);
    EXPECT_EQ(Status(), "Укажите деталь");
    doc->end_scan();
    Page()->Press(CAssemblyPage::IDC_ASSEMBLE);
    Click(50, 550);   // the master
    EXPECT_EQ(Status(), "Укажите деталь");
    Click(325, 575);  // the second block
    Click(50, 550);   // the master's top face
    Click(325, 575);  // the second block's top face
    EXPECT_EQ(Status(), "Point Second Base Plane in master detal");
    ASSERT_EQ(Groups(), groups + 1);
    CAssembled* group = nullptr;
    for (int i = doc->GetNumFigure(0) - 1; i >= 0 && !group; --i)
        group = dynamic_cast<CAssembled*>(doc->Get_Figure_by_index(i));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetNumElements(), 2);
    EXPECT_TRUE(group->HasFigure(master));
    EXPECT_TRUE(group->HasFigure(second));
    // The faces end facing each other: the block stands on the plane z = 100.
    CBoundBox moved;
    second->GetBoundBox(moved);
    EXPECT_NEAR(moved.ZMin, 100, 1e-6);
    EXPECT_NEAR(moved.ZMax, 150, 1e-6);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);

    doc->end_scan();
    // Undo puts the saved copy of the block in its place.
    const DWORD secondId = second->m_ID;
    doc->GetUndo()->Undo();
    EXPECT_EQ(Groups(), groups);
    CSolid* back = nullptr;
    for (int i = 0; i < doc->GetNumFigure(0); ++i)
        if (auto* s = dynamic_cast<CSolid*>(doc->Get_Figure_by_index(i)); s && s->m_ID == secondId) back = s;
    ASSERT_NE(back, nullptr);
    CBoundBox restored;
    back->GetBoundBox(restored);
    EXPECT_NEAR(restored.ZMin, 0, 1e-6);
    EXPECT_NEAR(restored.ZMax, 50, 1e-6);
    EXPECT_NEAR(restored.XMin, 300, 1e-6);
}

// "MSK": a picked block takes the system of three typed points as its own
// frame (origin, a point on X, a point in XY), as one undo step.
TEST_F(AssemblyPage, LocalSystemFromThreePoints)
{
    auto* solid = new CSolid;
    CPoint3d corner(0, 0, 0);
    CParametr* size = doc->AddParamValue(100);
    ASSERT_EQ(solid->CreateBlock(&corner, size, size, size, 0), 0);
    ASSERT_EQ(doc->AddFigure(solid, 1), 0);
    solid->SetRenderMode(3);
    const int steps = doc->GetUndo()->GetNumSteps();
    Page()->Press(CAssemblyPage::IDC_LOCAL_CS);
    Click(50, 550);
    TypePoint("10 20 0");
    TypePoint("10 30 0");
    TypePoint("0 20 0");
    // X along +Y, Y along -X: the frame turned a quarter about Z at (10, 20).
    EXPECT_NEAR(solid->m_Origin.x, 10, 1e-9);
    EXPECT_NEAR(solid->m_Origin.y, 20, 1e-9);
    EXPECT_NEAR(solid->m_AxisX.y, 1, 1e-9);
    EXPECT_NEAR(solid->m_AxisY.x, -1, 1e-9);
    EXPECT_NEAR(solid->m_AxisZ.z, 1, 1e-9);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
}

// "Gr Dyn": a grouped block (its outermost group), a line as the axis and
// the block as the driven part make a dynamic group of the same members in
// one undo step; the angle text is degrees, minutes and seconds. The
// rotating one then swings a quarter turn about the line.
TEST_F(AssemblyPage, DynamicGroupFromAPlainOneSwingsAboutItsLine)
{
    struct Case {
        const char* angle;
        UINT radio;
        DWORD kind;
        double value;
        bool nested;  // the block's group sits in another group
    } cases[] = {
        {"90", CGroupDynamicBox::IDC_ROTATE, 0, std::numbers::pi / 2, false},
        {"90 30", CGroupDynamicBox::IDC_ROTATE, 0, 90.5 * std::numbers::pi / 180, true},
        {"", CGroupDynamicBox::IDC_MOVE, 1, 0, false},
    };
    for (const Case& c : cases) {
        // The block stands beside the axis line x = 400 (along Y).
        auto* block = new CSolid;
        CPoint3d corner(450, 250, 0);
        CParametr* size = doc->AddParamValue(100);
        ASSERT_EQ(block->CreateBlock(&corner, size, size, size, 0), 0);
        ASSERT_EQ(doc->AddFigure(block, 1), 0);
        block->SetRenderMode(3);
        CLineFig* axis = AddLine({{400, 100, 0}, {400, 500, 0}});
        auto group = [&](CFigure* member) {
            auto* g = new CGroup;
            g->SetDocument(doc);
            EXPECT_EQ(g->AddFigure(member), 0);
            EXPECT_EQ(doc->AddFigure(g, 1), 0);
            return g;
        };
        CGroup* inner = group(block);
        CGroup* plain = c.nested ? group(inner) : inner;
        const DWORD plainId = plain->m_ID;
        const int steps = doc->GetUndo()->GetNumSteps();

        Page()->Press(CAssemblyPage::IDC_DYNAMIC);
        Click(500, 300);
        EXPECT_EQ(Status(), "Point Line") << c.angle;
        Click(400, 300);
        EXPECT_EQ(Status(), "Point sens part") << c.angle;
        SetModalBoxScript([&c](CDialog& b) -> INT_PTR {
            b.CheckDlgButton(CGroupDynamicBox::IDC_ROTATE, c.radio == CGroupDynamicBox::IDC_ROTATE);
            b.CheckDlgButton(CGroupDynamicBox::IDC_MOVE, c.radio == CGroupDynamicBox::IDC_MOVE);
            b.SetDlgItemText(CGroupDynamicBox::IDC_ANGLE, c.angle);
            b.ClickDlgButton(IDOK);
            return b.m_nModalResult;
        });
        Click(500, 300);
        SetModalBoxScript(nullptr);

        auto* dynamic = dynamic_cast<CGroupDynamic*>(block->GetTopGroup());
        ASSERT_NE(dynamic, nullptr) << c.angle;
        EXPECT_EQ(dynamic->m_MotionKind, c.kind) << c.angle;
        EXPECT_NEAR(dynamic->m_Value, c.value, 1e-12) << c.angle;
        EXPECT_EQ(dynamic->GetDrivenFigure(), block) << c.angle;
        EXPECT_NEAR(dynamic->m_Length, c.kind == 1 ? 400 : 0, 1e-9) << c.angle;
        EXPECT_EQ(dynamic->GetNumElements(), 1) << c.angle;
        EXPECT_EQ(doc->GetFigure(CPartID(), plainId), nullptr) << c.angle;  // the plain group is gone
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1) << c.angle;

        if (c.kind == 0 && !c.nested) {
            // A quarter turn about x = 400, z = 0 takes x 450..550, z 0..100
            // to x 400..500 with z 50..150 on one side of the line.
            ASSERT_EQ(dynamic->Animate(), 0);
            EXPECT_EQ(dynamic->m_Open, 1);
            CBoundBox open;
            block->GetBoundBox(open);
            EXPECT_NEAR(open.XMin, 400, 1e-6);
            EXPECT_NEAR(open.XMax, 500, 1e-6);
            EXPECT_NEAR(std::fabs(open.ZMin + open.ZMax) / 2, 100, 1e-6);
        }

        // Undo brings the plain group back with the block in it as it was.
        const DWORD blockId = block->m_ID;
        doc->GetUndo()->Undo();
        CFigure* back = doc->GetFigure(CPartID(), blockId);
        ASSERT_NE(back, nullptr) << c.angle;
        CGroup* top = back->GetTopGroup();
        ASSERT_NE(top, nullptr) << c.angle;
        EXPECT_EQ(top->m_ID, plainId) << c.angle;
        EXPECT_EQ(dynamic_cast<CGroupDynamic*>(top), nullptr) << c.angle;
        CBoundBox closed;
        back->GetBoundBox(closed);
        EXPECT_NEAR(closed.XMin, 450, 1e-6) << c.angle;
        EXPECT_NEAR(closed.ZMax, 100, 1e-6) << c.angle;
        // The next case starts from an empty scene.
        doc->DeleteFigure(top, 0);
        doc->DeleteFigure(axis, 0);
    }
}
