// The palette's "Шкаф" and "Шкаф 2" and the facade manager in the running
// program without a display: the dialogs against their templates, the wall
// cabinet's forced values, a cabinet as one undo step, and the manager
// turning every facade into a screen, with Cancel giving the kinds back.
#include "view3d_window/app_view_fixture.h"

#include "app/architecture/ArchitectBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/document/ParamBoxes.h"
#include "app/furniture/FacadeManagerBox.h"
#include "app/furniture/KitchenBox.h"
#include "document/undo.h"
#include "furniture/assembled.h"
#include "furniture/facade.h"
#include "solids/solid.h"
#include "support/dialog_templates.h"
#include "view3d/window/View3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class KitchenButtons : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        SetParametrBoxScript(nullptr);
        SetParametrsBoxScript(nullptr);
        DropKitchenBoxes();
        DropFacadeManagerBox();
        AppViewTest::TearDown();
    }
    CArchitectBox* Page() { return dynamic_cast<CArchitectBox*>(app->GetMainFrame()->m_wndTabBar.GetPage(0)); }
    std::vector<CFacadeFurniture*> Facades()
    {
        std::vector<CFacadeFurniture*> out;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (auto* f = dynamic_cast<CFacadeFurniture*>(doc->Get_Figure_by_index(i))) out.push_back(f);
        return out;
    }
    int Assemblies()
    {
        int n = 0;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (dynamic_cast<CAssembled*>(doc->Get_Figure_by_index(i))) ++n;
        return n;
    }
};

}  // namespace

TEST_F(KitchenButtons, DialogsMatchTheirTemplates)
{
    CKitchenBox box;
    ExpectMatchesTemplate(box, "Kitchen Box",
                          {1427, 1483, 1238, 1632, 1127, 1635, 1505, 1298, 1708, 1784, 1785, 1787, 1826, 1832, 1898,
                           1900, 1901});
    CFacadeManagerBox manager;
    ExpectMatchesTemplate(manager, "Менеджер фасадов", {1897, 1898, 1899});
}

TEST_F(KitchenButtons, TheWallCabinetAlwaysOpensHangingAndShallow)
{
    struct Seen {
        int hanging;
        std::string depth;
        std::string widthName;
    };
    std::vector<Seen> seen;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        seen.push_back({box.IsDlgButtonChecked(CKitchenBox::IDC_HANGING),
                        box.GetDlgItemText(CKitchenBox::IDC_DEPTH).GetString(),
                        box.GetDlgItemText(CKitchenBox::IDC_WIDTH_NAME).GetString()});
        // The user asks for a standing, deep cabinet; the next showing of
        // "Шкаф 2" forgets it.
        box.CheckDlgButton(CKitchenBox::IDC_HANGING, 0);
        box.SetDlgItemText(CKitchenBox::IDC_DEPTH, "550");
        box.ClickDlgButton(IDCANCEL);
        return box.m_nModalResult;
    });
    Page()->Press(CArchitectBox::IDC_WALL_CABINET);
    Page()->Press(CArchitectBox::IDC_WALL_CABINET);
    Page()->Press(CArchitectBox::IDC_CABINET);
    ASSERT_EQ(seen.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i].hanging, 1) << i;
        EXPECT_EQ(seen[i].depth, "300") << i;
    }
    // "Шкаф" keeps a dialog of its own, standing and 500 deep.
    EXPECT_EQ(seen[2].hanging, 0);
    EXPECT_EQ(seen[2].depth, "500");
    const int n = doc->GetNumParam(nullptr);
    EXPECT_EQ(seen[2].widthName, "p" + std::to_string(n + 3));
}

TEST_F(KitchenButtons, ACabinetIsOneUndoStep)
{
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    const int solids = doc->CountSolids();
    const int steps = doc->GetUndo()->GetNumSteps();
    Page()->Press(CArchitectBox::IDC_CABINET);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    EXPECT_EQ(Assemblies(), 2);  // the kitchen box and its carcass
    EXPECT_EQ(Facades().size(), 1u);
    EXPECT_GT(doc->CountSolids(), solids + 6);
    doc->GetUndo()->Undo();
    EXPECT_EQ(doc->CountSolids(), solids);
    EXPECT_EQ(Assemblies(), 0);
    EXPECT_TRUE(Facades().empty());
    EXPECT_TRUE(GetFacadeManager()->Facades().empty());
}

TEST_F(KitchenButtons, TheManagerTurnsEveryFacadeIntoAScreenAndCancelGivesKindsBack)
{
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CKitchenBox::IDC_WIDTH, "1200");
        if (auto* type = dynamic_cast<CComboBox*>(box.GetDlgItem(CKitchenBox::IDC_TYPE))) type->SetCurSel(2);
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    Page()->Press(CArchitectBox::IDC_CABINET);
    ASSERT_EQ(Facades().size(), 2u);
    // Two doors of 599 x 800.
    CFacadeManager* manager = GetFacadeManager();
    EXPECT_NEAR(manager->GetTotalArea(), 2 * 599.0 * 800.0, 1e-6);

    CFacadeManagerBox* box = GetFacadeManagerBox();
    app->GetMainFrame()->RunCommand(33292);
    ASSERT_NE(box->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(box->IsWindowVisible());
    auto* kinds = dynamic_cast<CComboBox*>(box->GetDlgItem(CFacadeManagerBox::IDC_KIND));
    ASSERT_NE(kinds, nullptr);
    ASSERT_EQ(kinds->GetCount(), 15);
    // "Экран" chosen, then cancelled: the kinds come back.
    kinds->SetCurSel(6);
    box->OnControlChange(CFacadeManagerBox::IDC_KIND);
    for (CFacadeFurniture* f : Facades()) EXPECT_EQ(f->GetKind(), 6);
    box->ClickDlgButton(IDCANCEL);
    EXPECT_FALSE(box->IsWindowVisible());
    for (CFacadeFurniture* f : Facades()) EXPECT_EQ(f->GetKind(), 1);

    // Chosen and applied: every facade is four bars around a panel.
    app->GetMainFrame()->RunCommand(33292);
    kinds->SetCurSel(6);
    box->OnControlChange(CFacadeManagerBox::IDC_KIND);
    box->ClickDlgButton(CFacadeManagerBox::IDC_APPLY);
    EXPECT_TRUE(box->IsWindowVisible());
    for (CFacadeFurniture* f : Facades()) {
        EXPECT_EQ(f->GetKind(), 6);
        EXPECT_EQ(f->GetNumElements(), 5);
    }
    box->ClickDlgButton(IDOK);
    EXPECT_FALSE(box->IsWindowVisible());
}

TEST_F(KitchenButtons, TheManagerListsEveryFacadeWithItsSizeAndKindAndSumsTheirArea)
{
    struct Front {
        double w, h;
        unsigned kind;
        const char* line;
    };
    struct Case {
        std::vector<Front> fronts;
        const char* area;  // 1e-6 of the sum of w * h, two decimals
    };
    const Case cases[] = {
        {{}, "Площадь фасадов: 0.00 м²"},
        {{{600, 800, 0, "600 x 800        Просто панель ДСП"}, {600, 800, 6, "600 x 800        Экран"}},
         "Площадь фасадов: 0.96 м²"},
        // 0.48 + 0.3222 + 0.04 = 0.8422
        {{{600, 800, 0, "600 x 800        Просто панель ДСП"},
          {450, 716, 14, "450 x 716        Фасад Фрезерованный"},
          {200, 200, 5, "200 x 200        Рама"}},
         "Площадь фасадов: 0.84 м²"},
    };
    CFacadeManagerBox* box = GetFacadeManagerBox();
    for (const Case& c : cases) {
        std::vector<CFacadeFurniture*> made;
        for (const Front& f : c.fronts) {
            auto* facade = new CFacadeFurniture;
            facade->Generate(doc->AddParamValue(f.w), doc->AddParamValue(f.h), f.kind, 0);
            ASSERT_EQ(doc->AddFigure(facade, 1), 0);
            made.push_back(facade);
        }
        app->GetMainFrame()->RunCommand(33292);
        auto* list = dynamic_cast<CListBox*>(box->GetDlgItem(CFacadeManagerBox::IDC_LIST));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetCount(), static_cast<int>(c.fronts.size()));
        for (size_t i = 0; i < c.fronts.size(); ++i) EXPECT_EQ(list->GetText(static_cast<int>(i)), c.fronts[i].line);
        EXPECT_EQ(box->GetDlgItemText(CFacadeManagerBox::IDC_AREA), c.area);
        auto* kinds = dynamic_cast<CComboBox*>(box->GetDlgItem(CFacadeManagerBox::IDC_KIND));
        ASSERT_NE(kinds, nullptr);
        // The combo opens at the first facade's kind.
        if (!c.fronts.empty()) {
            EXPECT_EQ(kinds->GetCurSel(), static_cast<int>(c.fronts[0].kind));
        }

        // A kind chosen shows in every line at once; Cancel shows the
        // kinds given back.
        kinds->SetCurSel(6);
        box->OnControlChange(CFacadeManagerBox::IDC_KIND);
        for (int i = 0; i < list->GetCount(); ++i)
            EXPECT_NE(std::string(list->GetText(i).GetString()).find("Экран"), std::string::npos) << i;
        box->ClickDlgButton(IDCANCEL);
        for (size_t i = 0; i < c.fronts.size(); ++i) EXPECT_EQ(list->GetText(static_cast<int>(i)), c.fronts[i].line);

        for (CFacadeFurniture* f : made) doc->DeleteGroup(f);
    }
    // Every facade gone: the area is back to nothing.
    app->GetMainFrame()->RunCommand(33292);
    EXPECT_EQ(box->GetDlgItemText(CFacadeManagerBox::IDC_AREA), "Площадь фасадов: 0.00 м²");
}

// A cabinet with two doors, a mirrored copy of it, and its width changed in
// "Параметры": the copy's doors are re-made with positive volumes, the total
// is that of the two cabinets side by side, and one Ctrl+Z gives back the
// width and exactly the figures and volume there were.
TEST_F(KitchenButtons, AMirroredCopyWidenedInTheParameterListUndoesInOneStep)
{
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        if (auto* type = dynamic_cast<CComboBox*>(box.GetDlgItem(CKitchenBox::IDC_TYPE))) type->SetCurSel(2);
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    Page()->Press(CArchitectBox::IDC_CABINET);
    CAssembled* source = nullptr;
    for (int i = 0; i < doc->GetNumFigure(0) && !source; ++i)
        if (auto* a = dynamic_cast<CAssembled*>(doc->Get_Figure_by_index(i)); a && !(a->m_Flags & FIG_GROUPED))
            source = a;
    ASSERT_NE(source, nullptr);
    auto* copy = dynamic_cast<CAssembled*>(doc->CopyGroup(source));
    ASSERT_NE(copy, nullptr);
    copy->Mirror(CPlane(1, 0, 0, -1500));

    auto total = [&] {
        double v = 0;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (auto* s = dynamic_cast<CSolid*>(doc->Get_Figure_by_index(i))) v += s->GetVolume(0.1);
        return v;
    };
    auto figures = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (CFigure* f = doc->Get_Figure_by_index(i))
                out.push_back(std::string(f->GetRuntimeClass()->m_lpszClassName) + " " + std::to_string(f->m_ID));
        std::sort(out.begin(), out.end());
        return out;
    };
    const double before = total();
    const std::vector<std::string> had = figures();
    const int steps = doc->GetUndo()->GetNumSteps();

    // The width is the parameter the dialog named first ("p3" in a new
    // document); the list's first line.
    SetParametrBoxScript([](CParametrBox& box) {
        box.SetDlgItemText(CParametrBox::IDC_VALUE, "700");
        box.ClickDlgButton(IDOK);
    });
    SetParametrsBoxScript([](CParametrsBox& box) {
        static_cast<CListBox*>(box.GetDlgItem(CParametrsBox::IDC_LIST))->SetCurSel(0);
        box.OnListDblClk(CParametrsBox::IDC_LIST);
        box.ClickDlgButton(IDOK);
    });
    app->GetMainFrame()->SendCommand(cmd::kEditParams);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    // Both cabinets at 700: every solid is positive and the copy measures
    // as much as the source.
    double sourceVolume = 0, copyVolume = 0;
    for (int i = 0; i < doc->GetNumFigure(0); ++i) {
        auto* s = dynamic_cast<CSolid*>(doc->Get_Figure_by_index(i));
        if (!s) continue;
        const double v = s->GetVolume(0.1);
        EXPECT_GT(v, 0.0) << s->m_Name.GetString() << " " << s->m_ID;
        CBoundBox box;
        s->GetBoundBox(box);
        // The copy stands beyond the mirror plane x = 1500.
        (box.XMin > 1500 ? copyVolume : sourceVolume) += v;
    }
    EXPECT_NEAR(copyVolume, sourceVolume, 1e-4 * sourceVolume);
    EXPECT_GT(total(), before);  // from 600 wide

    app->GetMainFrame()->SendCommand(view3d::kCmdUndo);
    EXPECT_EQ(figures(), had);
    EXPECT_NEAR(total(), before, 1e-6 * before);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps);
}

// The manager works on the documents open in the program: a second
// window's facades join the list, a document read without a window does
// not, and a closed window's facades leave the list (and the dialog's
// lines) at once, so that "Apply" rebuilds only what is open.
TEST_F(KitchenButtons, TheManagerKeepsToTheOpenDocuments)
{
    int doors = 2;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        if (auto* type = dynamic_cast<CComboBox*>(box.GetDlgItem(CKitchenBox::IDC_TYPE))) type->SetCurSel(doors);
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    Page()->Press(CArchitectBox::IDC_CABINET);
    ASSERT_EQ(Facades().size(), 2u);
    const std::string path = (dir / "two_doors.wrk").string();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    CFacadeManager* manager = GetFacadeManager();
    EXPECT_EQ(manager->Facades().size(), 2u);

    app->OnFileNew();
    PumpWaitingMessages();
    auto* second = DynamicDowncast<CVexoDoc>(app->GetMainFrame()->GetActiveDocument());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, doc);
    doors = 1;
    Page()->Press(CArchitectBox::IDC_CABINET);
    EXPECT_EQ(manager->Facades().size(), 3u);

    {
        CVexoDoc looked;
        ASSERT_TRUE(looked.OnOpenDocument(path.c_str()));
        EXPECT_EQ(manager->Facades().size(), 3u);
    }

    CFacadeManagerBox* box = GetFacadeManagerBox();
    app->GetMainFrame()->RunCommand(33292);
    auto* lines = dynamic_cast<CListBox*>(box->GetDlgItem(CFacadeManagerBox::IDC_LIST));
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetCount(), 3);
    app->GetDocTemplate()->RemoveDocument(second);
    PumpWaitingMessages();
    const std::vector<CFacadeFurniture*> left = manager->Facades();
    ASSERT_EQ(left.size(), 2u);
    for (CFacadeFurniture* f : left) EXPECT_EQ(f->m_pDoc, doc);
    EXPECT_EQ(lines->GetCount(), 2);
    box->ClickDlgButton(CFacadeManagerBox::IDC_APPLY);
    EXPECT_EQ(manager->Facades().size(), 2u);
    box->ClickDlgButton(IDCANCEL);
}
