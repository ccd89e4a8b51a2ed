// The blank design from the 2D panel's button in the running program
// without a display: the dialog against its template, the frame around the
// model rounded out and widened on the chosen sides, its label, one undo
// step, and its order line in the material log.
#include "view3d_window/app_view_fixture.h"

#include "annotation/text.h"
#include "app/boxes/ValueBoxes.h"
#include "app/production/MaterialPartBox.h"
#include "app/sketch/Modell2DBox.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "production/material_order.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr UINT kCmdMaterialPart = 1703;

class MaterialPartCommand : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        DropMaterialPartBox();
        AppViewTest::TearDown();
    }
    std::vector<CFigure*> Added(int from)
    {
        std::vector<CFigure*> out;
        for (INT_PTR i = from; i < doc->m_Figures.GetSize(); ++i) out.push_back(doc->FigureAt(i));
        return out;
    }
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(MaterialPartCommand, DialogMatchesItsTemplate)
{
    CMaterialPartBox box;
    ExpectMatchesTemplate(box, "Проектирование заготовки", {1124, 1127, 1560, 1336, 1337, 1338, 1340, 1559, 1061});
}

TEST(MaterialOrder, LabelAndOrderLine)
{
    EXPECT_EQ(MaterialPartText("ПВХ", "4"), "Материал ПВХ S= 4мм.");
    // 520 x 340 mm is 0.1768 m2.
    EXPECT_EQ(MaterialOrderLine(7, 3, 2026, "Вывеска", "Акрил", "10", 520, 340),
              "7.3.2026 Заказ Вывеска  Акрил S= 10мм. Габариты:   520 X 340   Площадь=0.177 кв.м\n");
}

// A polyline from (10.4, 20.6) to (110.2, 80.1): the frame is rounded out
// to 10 .. 111 by 20 .. 81, then 5 further out on the left and at the top
// only. With the label: the frame and the label are one undo step; the
// order line reaches the log.
TEST_F(MaterialPartCommand, FrameAroundTheModelWithLabelAndOrder)
{
    AddLine({{10.4, 20.6, 0}, {110.2, 80.1, 0}});
    TestFolder dir;
    const std::string log = dir.File("orders.txt");
    // An order already in the log stays in front of the new one.
    {
        std::ofstream(log, std::ios::binary) << "old\n";
    }
    AfxGetApp()->WriteProfileString("Log book Material", "Name File", log.c_str());
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        if (dynamic_cast<CMaterialPartBox*>(&box)) {
            auto* combo = static_cast<CComboBox*>(box.GetDlgItem(CMaterialPartBox::IDC_MATERIAL));
            EXPECT_EQ(combo->GetCount(), 11);
            combo->SetCurSel(1);  // "ПВХ"
            box.SetDlgItemText(CMaterialPartBox::IDC_THICK, "4");
            box.SetDlgItemText(CMaterialPartBox::IDC_OFFSET, "2+3");
            box.CheckDlgButton(CMaterialPartBox::IDC_RIGHT, 0);
            box.CheckDlgButton(CMaterialPartBox::IDC_BOTTOM, 0);
            box.CheckDlgButton(CMaterialPartBox::IDC_TEXT, 1);
            box.CheckDlgButton(CMaterialPartBox::IDC_SAVE, 1);
        } else if (dynamic_cast<CNameBox*>(&box)) {
            box.SetDlgItemText(CNameBox::IDC_NAME, "Вывеска");
        } else {
            return IDCANCEL;
        }
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    const INT_PTR before = doc->m_Figures.GetSize();
    const int steps = doc->GetUndo()->GetNumSteps();
    app->GetMainFrame()->RunCommand(kCmdMaterialPart);
    const std::vector<CFigure*> added = Added(static_cast<int>(before));
    ASSERT_EQ(added.size(), 2u);
    auto* frame = DynamicDowncast<CLineFig>(added[0]);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_Name, "Preform frame");
    CBoundBox box;
    frame->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    EXPECT_DOUBLE_EQ(box.XMin, 5);
    EXPECT_DOUBLE_EQ(box.XMax, 111);
    EXPECT_DOUBLE_EQ(box.YMin, 20);
    EXPECT_DOUBLE_EQ(box.YMax, 86);
    auto* label = DynamicDowncast<CText>(added[1]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->m_Text, "Материал ПВХ S= 4мм.");
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);

    // 106 x 66 mm.
    const std::tm* now = [] {
        static std::tm t;
        const std::time_t s = std::time(nullptr);
        localtime_r(&s, &t);
        return &t;
    }();
    const std::string line = FormatString("%d.%d.%d Заказ Вывеска  ПВХ S= 4мм. Габариты:   106 X 66    "
                                          "Площадь=0.007 кв.м\n",
                                          now->tm_mday, now->tm_mon + 1, now->tm_year + 1900)
                                 .GetString();
    EXPECT_EQ(ReadFile(log), "old\n" + Utf8ToCp1251(line));

    doc->GetUndo()->Undo();
    EXPECT_EQ(doc->m_Figures.GetSize(), before);
}

// Cancel draws nothing and records nothing.
TEST_F(MaterialPartCommand, CancelDrawsNothing)
{
    int asked = 0;
    SetModalBoxScript([&](CDialog&) -> INT_PTR {
        ++asked;
        return IDCANCEL;
    });
    AddLine({{0, 0, 0}, {50, 50, 0}});
    const INT_PTR before = doc->m_Figures.GetSize();
    const int steps = doc->GetUndo()->GetNumSteps();
    app->GetMainFrame()->RunCommand(kCmdMaterialPart);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(doc->m_Figures.GetSize(), before);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps);
}
