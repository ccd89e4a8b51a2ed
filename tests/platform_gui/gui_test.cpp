// The window half of the platform layer without a display: resources,
// command routing, dialogs from templates with data exchange, the command
// line and the recent-file list.
#include "platform/dialog.h"
#include "platform/frame.h"
#include "platform/image.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/winapp.h"
#include "platform/wnd.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QApplication>
#include <QBuffer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QSlider>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QEventLoop>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

std::set<UINT> MenuIds(const std::vector<CMenu::Item>& items)
{
    std::set<UINT> ids;
    for (const auto& i : items) {
        if (i.popup) {
            auto sub = MenuIds(i.items);
            ids.insert(sub.begin(), sub.end());
        } else if (i.id) {
            ids.insert(i.id);
        }
    }
    return ids;
}

// A dialog over the name template with a text and a number.
class NameBox : public CDialog {
public:
    NameBox() : CDialog(169) {}
    CString m_strName = "Слой 1";
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 1080, m_strName); }
};

class NumberBox : public CDialog {
public:
    NumberBox() : CDialog(169) {}
    int m_nValue = 5;
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, 1080, m_nValue);
        DDV_MinMaxInt(dx, m_nValue, 1, 10);
    }
};

}  // namespace

TEST(GuiResources, MenusToolbarsAndAcceleratorsAreComplete)
{
    const auto* menu = FindMenuResource(128);
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->empty());
    EXPECT_EQ((*menu)[0].text, "&Файл");
    std::set<UINT> ids = MenuIds(*menu);
    for (UINT id : {57600u, 57601u, 57603u, 57604u, 57616u, 57665u, 32774u, 32903u, 32776u, 32914u, 32814u})
        EXPECT_TRUE(ids.count(id)) << id;

    const auto* standard = FindToolbarResource(128);
    ASSERT_NE(standard, nullptr);
    ASSERT_EQ(standard->size(), 34u);
    EXPECT_EQ((*standard)[8], 32975u);
    EXPECT_EQ((*standard)[3], 0u);
    for (UINT bar : {135u, 136u, 369u, 644u, 646u, 648u, 650u, 652u, 654u, 709u, 711u, 713u, 715u, 717u, 719u, 723u,
                     725u, 727u, 814u})
        EXPECT_NE(FindToolbarResource(bar), nullptr) << bar;
    EXPECT_EQ(FindToolbarResource(135)->size(), 31u);
    EXPECT_EQ(FindToolbarResource(369)->size(), 37u);

    // Every command of a menu, toolbar or accelerator has its texts.
    std::set<UINT> all = ids;
    for (UINT bar : {128u, 135u, 136u, 369u})
        for (UINT id : *FindToolbarResource(bar))
            if (id) all.insert(id);
    const auto* accels = FindAcceleratorResource(128);
    ASSERT_NE(accels, nullptr);
    for (const auto& a : *accels) all.insert(a.command);
    for (UINT id : all) EXPECT_FALSE(CommandTip(id).IsEmpty()) << id;

    EXPECT_EQ(CommandPrompt(32772), "Моделировать 3D Ломаную по точкам");
    EXPECT_EQ(CommandTip(32772), "3D Ломаная");
    EXPECT_EQ(CommandTip(32913), "Информация");
}

TEST(GuiResources, DialogTemplatesParse)
{
    const CDialogTemplate* t = FindDialogTemplate(306);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, "Picture");
    const CDialogControl* spin = t->Find(1277);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->kind, "number");
    EXPECT_EQ(spin->spinId, 1278u);
    EXPECT_EQ(spin->rangeMin, 1);
    EXPECT_EQ(spin->rangeMax, 500);
    const CDialogTemplate* modell = FindDialogTemplate(302);
    ASSERT_NE(modell, nullptr);
    // The first radio of each group stands for the group.
    auto data = modell->DataControlIds();
    EXPECT_TRUE(data.count(1266));
    EXPECT_FALSE(data.count(1267));
    EXPECT_TRUE(data.count(1355));
    EXPECT_FALSE(data.count(0xFFFF));
}

// Every box shows a caption of its own; the plain word "Dialog" stays only
// on the three boxes whose templates were drawn with it (the password box,
// the punch box and the macro listing). Pages of the tab bar and the 2D
// panel (and the assembly page) have none.
TEST(GuiResources, DialogCaptionsAreTheBoxesOwn)
{
    const std::set<UINT> plainWord = {293, 404, 732};
    const std::set<UINT> pages = {177, 280, 281, 372, 480, 580};
    for (UINT id : AllDialogTemplateIds()) {
        const CDialogTemplate* t = FindDialogTemplate(id);
        ASSERT_NE(t, nullptr) << id;
        std::string trimmed = t->caption;
        trimmed.erase(0, trimmed.find_first_not_of(' '));
        if (pages.count(id)) {
            EXPECT_EQ(trimmed, "") << "page " << id;
        } else if (plainWord.count(id)) {
            EXPECT_EQ(trimmed, "Dialog") << "dialog " << id;
        } else {
            EXPECT_NE(trimmed, "") << "dialog " << id;
            EXPECT_NE(trimmed, "Dialog") << "dialog " << id;
        }
    }
}

// Every picture a template names (picture buttons and bitmaps) is among the
// program's images: a missing one leaves a bare or captionless button.
TEST(GuiResources, EveryPictureATemplateNamesLoads)
{
    AfxEnsureToolkit();
    for (UINT id : AllDialogTemplateIds()) {
        const CDialogTemplate* t = FindDialogTemplate(id);
        ASSERT_NE(t, nullptr) << id;
        for (const CDialogControl& c : t->controls) {
            if (!c.image) continue;
            CBitmap picture;
            EXPECT_TRUE(picture.LoadBitmap(c.image))
                << "dialog " << id << " control " << c.id << " names picture " << c.image;
        }
    }
    // The material chooser's "..." on the sheet-cutting and rack dialogs.
    for (auto [dialog, button] : {std::pair<UINT, UINT>{473, 1492}, {518, 1492}, {518, 1493}}) {
        const CDialogControl* c = FindDialogTemplate(dialog)->Find(button);
        ASSERT_NE(c, nullptr) << dialog << " " << button;
        EXPECT_EQ(c->image, 527u) << dialog << " " << button;
    }
}

// Every box built from a template goes on Esc, as its Cancel (or close
// box) would; the number box keeps its close box for cancelling and has no
// Cancel button of its own.
TEST(GuiDialogs, EveryBoxClosesOnEsc)
{
    AfxEnsureToolkit();
    const std::set<UINT> pages = {177, 280, 281, 372, 480, 580};
    for (UINT id : AllDialogTemplateIds()) {
        if (pages.count(id)) continue;
        const CDialogTemplate* t = FindDialogTemplate(id);
        ASSERT_NE(t, nullptr) << id;
        if (id == 271) {
            EXPECT_EQ(t->Find(IDCANCEL), nullptr);
        }
        CDialog box(id);
        ASSERT_TRUE(box.Create()) << id;
        box.ShowWindow(SW_SHOW);
        auto* w = reinterpret_cast<QWidget*>(box.m_hWnd);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &esc);
        EXPECT_FALSE(box.IsWindowVisible()) << "dialog " << id << " stays after Esc";
    }
}

// After a modal box the keyboard is back where it was: the window that had
// it is the active one again and the same widget has the focus, even when
// the activation went to another window while the box was open (without a
// window manager nothing gives it back, and shortcuts went nowhere).
TEST(GuiDialogs, TheKeyboardComesBackAfterAModalBox)
{
    AfxEnsureToolkit();
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    frame.ShowWindow(SW_SHOW);
    CWnd view;
    ASSERT_TRUE(view.CreateChild(&frame, 5, CRect(0, 0, 50, 50)));
    auto* viewWidget = reinterpret_cast<QWidget*>(view.GetSafeHwnd());
    auto* frameWidget = reinterpret_cast<QWidget*>(frame.GetSafeHwnd());
    viewWidget->setFocusPolicy(Qt::StrongFocus);
    frameWidget->activateWindow();
    viewWidget->setFocus();
    for (int i = 0; i < 20 && QApplication::focusWidget() != viewWidget; ++i) PumpWaitingMessages();
    ASSERT_EQ(QApplication::focusWidget(), viewWidget);

    CDialog box(162);
    QTimer::singleShot(0, [&box] {
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        for (int i = 0; i < 20 && QApplication::activeWindow() != &elsewhere; ++i) PumpWaitingMessages();
        box.EndDialog(IDOK);
    });
    EXPECT_EQ(box.DoModal(), IDOK);
    for (int i = 0; i < 20 && QApplication::focusWidget() != viewWidget; ++i) PumpWaitingMessages();
    EXPECT_EQ(QApplication::activeWindow(), frameWidget);
    EXPECT_EQ(QApplication::focusWidget(), viewWidget);
}

// A label that stands in a row beside other controls shows its whole text
// on one line, however narrow the row leaves it.
TEST(GuiDialogs, LabelsInARowAreShownWhole)
{
    AfxEnsureToolkit();
    for (UINT id : AllDialogTemplateIds()) {
        CDialog box(id);
        ASSERT_TRUE(box.Create()) << id;
        auto* w = reinterpret_cast<QWidget*>(box.m_hWnd);
        w->adjustSize();
        if (QLayout* top = w->layout()) top->activate();
        for (QHBoxLayout* row : w->findChildren<QHBoxLayout*>()) {
            for (int i = 0; i < row->count(); ++i) {
                auto* label = qobject_cast<QLabel*>(row->itemAt(i)->widget());
                if (!label || label->isHidden() || label->text().isEmpty()) continue;
                const int needed = label->fontMetrics().horizontalAdvance(label->text());
                const std::string what =
                    "dialog " + std::to_string(id) + " label \"" + label->text().toStdString() + "\"";
                EXPECT_GE(label->contentsRect().width(), needed) << what;
                EXPECT_FALSE(label->wordWrap()) << what;
            }
        }
    }
}

TEST(GuiRouting, HandlersEnableAndRun)
{
    CCmdTarget target;
    int runs = 0;
    target.OnCommand(10, [&] { ++runs; });
    target.OnUpdateCommand(11, [](CCmdUI* ui) {
        ui->Enable(false);
        ui->SetCheck(1);
    });
    target.OnCommandRange(20, 29, [&](UINT id) { runs += static_cast<int>(id); });

    CCmdUI ui;
    ui.m_bEnabled = false;
    EXPECT_TRUE(target.OnCmdMsg(10, &ui));
    EXPECT_TRUE(ui.m_bEnabled);
    CCmdUI ui11;
    EXPECT_TRUE(target.OnCmdMsg(11, &ui11));
    EXPECT_FALSE(ui11.m_bEnabled);
    EXPECT_EQ(ui11.m_nCheck, 1);
    CCmdUI none;
    EXPECT_FALSE(target.OnCmdMsg(12, &none));

    EXPECT_TRUE(target.OnCmdMsg(10, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(25, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(30, nullptr));
    EXPECT_EQ(runs, 26);
}

TEST(GuiDialogs, TemplateControlsDrivenById)
{
    AfxEnsureToolkit();
    NameBox box;
    ASSERT_TRUE(box.Create());
    EXPECT_EQ(box.GetWindowText(), "Ввод Имени");
    EXPECT_TRUE(box.HasControl(1080));
    EXPECT_TRUE(box.HasControl(IDOK));
    EXPECT_EQ(box.GetDlgItemText(1080), "Слой 1");
    box.SetDlgItemText(1080, "Стены");
    box.ClickDlgButton(IDOK);
    EXPECT_EQ(box.m_strName, "Стены");
    EXPECT_EQ(box.m_nModalResult, IDOK);
    auto* edit = DynamicDowncast<CEdit>(box.GetDlgItem(1080));
    EXPECT_NE(edit, nullptr);
    EXPECT_EQ(box.GetDlgItem(4242), nullptr);
}

// Sliders and colour pickers report only what the user does: the program
// setting their values reports nothing (a shown value must never come back
// as an edit), a user's move or chosen colour reports once, a cancelled
// colour dialog not at all.
TEST(GuiDialogs, SlidersAndColourPickersReportOnlyTheUsersChanges)
{
    AfxEnsureToolkit();
    struct Recorder : CDialog {
        Recorder() : CDialog(750) {}
        std::vector<UINT> changes;
        void OnControlChange(UINT id) override { changes.push_back(id); }
    } box;
    ASSERT_TRUE(box.Create());
    auto* slider = dynamic_cast<CSliderCtrl*>(box.GetDlgItem(1628));
    auto* picker = dynamic_cast<CColourPicker*>(box.GetDlgItem(1725));
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(slider->GetRangeMax(), 255);
    slider->SetPos(100);
    picker->SetColour(RGB(1, 2, 3));
    EXPECT_TRUE(box.changes.empty());
    EXPECT_EQ(slider->GetPos(), 100);
    EXPECT_EQ(picker->GetColour(), RGB(1, 2, 3));

    auto* widget = reinterpret_cast<QSlider*>(slider->GetSafeHwnd());
    widget->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(box.changes, std::vector<UINT>{1628});
    EXPECT_EQ(slider->GetPos(), 101);

    COLORREF offered = 0;
    SetColorDialogScript([&](COLORREF& c) {
        offered = c;
        c = RGB(200, 10, 20);
        return static_cast<INT_PTR>(IDOK);
    });
    box.ClickDlgButton(1725);
    EXPECT_EQ(offered, RGB(1, 2, 3));
    EXPECT_EQ(picker->GetColour(), RGB(200, 10, 20));
    EXPECT_EQ(box.changes, (std::vector<UINT>{1628, 1725}));
    SetColorDialogScript([](COLORREF& c) {
        c = RGB(9, 9, 9);
        return static_cast<INT_PTR>(IDCANCEL);
    });
    box.ClickDlgButton(1725);
    EXPECT_EQ(picker->GetColour(), RGB(200, 10, 20));
    EXPECT_EQ(box.changes.size(), 2u);
    SetColorDialogScript(nullptr);
}

// A password edit hides what is typed, and hands back the plain text; an
// ordinary edit shows it.
TEST(GuiDialogs, PasswordEditHidesItsText)
{
    AfxEnsureToolkit();
    CDialog box(404);
    ASSERT_TRUE(box.Create());
    ASSERT_NE(box.GetTemplate(), nullptr);
    ASSERT_TRUE(box.GetTemplate()->Find(1019)->password);
    auto* edit = qobject_cast<QLineEdit*>(reinterpret_cast<QWidget*>(box.GetDlgItem(1019)->GetSafeHwnd()));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    box.SetDlgItemText(1019, "Abc 1");
    EXPECT_NE(edit->displayText(), "Abc 1");
    EXPECT_EQ(box.GetDlgItemText(1019), "Abc 1");

    NameBox plain;
    ASSERT_TRUE(plain.Create());
    auto* shown = qobject_cast<QLineEdit*>(reinterpret_cast<QWidget*>(plain.GetDlgItem(1080)->GetSafeHwnd()));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->echoMode(), QLineEdit::Normal);
}

// Selecting in an edit works on multi-line edits too: all of it, or a
// range, so that typing replaces what was there.
TEST(GuiDialogs, SelectionInSingleAndMultiLineEdits)
{
    AfxEnsureToolkit();
    CDialog box(30724);
    ASSERT_TRUE(box.Create());
    box.SetDlgItemText(1172, "first\nsecond");
    auto* edit = static_cast<CEdit*>(box.GetDlgItem(1172));
    auto* text = qobject_cast<QPlainTextEdit*>(reinterpret_cast<QWidget*>(edit->GetSafeHwnd()));
    ASSERT_NE(text, nullptr);
    struct Case {
        int start, end;
        const char* selected;
    };
    const Case cases[] = {{0, -1, "first\u2029second"}, {1, 3, "ir"}, {6, 100, "second"}, {-5, 2, "fi"}};
    for (const Case& c : cases) {
        edit->SetSel(c.start, c.end);
        EXPECT_EQ(text->textCursor().selectedText(), QString::fromUtf8(c.selected)) << c.start << "," << c.end;
    }
    NameBox line;
    ASSERT_TRUE(line.Create());
    static_cast<CEdit*>(line.GetDlgItem(1080))->SetSel(0, -1);
    auto* single = qobject_cast<QLineEdit*>(reinterpret_cast<QWidget*>(line.GetDlgItem(1080)->GetSafeHwnd()));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->selectedText(), "Слой 1");
}

// A control's own context menu: the right button or the menu key shows the
// first popup of its menu resource, greyed where the dialog says; a chosen
// item reaches the dialog once the menu has closed, a greyed one never.
TEST(GuiDialogs, ControlContextMenuReportsToItsDialog)
{
    AfxEnsureToolkit();
    struct Box : CDialog {
        Box() : CDialog(343) {}
        bool IsMenuCommandEnabled(UINT id) override { return id != 33083; }
        void OnButton(UINT id) override { chosen.push_back(id); }
        std::vector<UINT> chosen;
    };
    Box box;
    ASSERT_TRUE(box.Create());
    box.ShowWindow(SW_SHOW);
    EXPECT_FALSE(box.SetControlMenu(1080, 9999));
    EXPECT_FALSE(box.SetControlMenu(4242, 436));
    ASSERT_TRUE(box.SetControlMenu(1080, 436));
    auto* edit = reinterpret_cast<QWidget*>(box.GetDlgItem(1080)->GetSafeHwnd());
    ASSERT_NE(edit, nullptr);

    struct Seen {
        QStringList texts;
        QList<bool> enabled;
        QPoint at;
    };
    struct Case {
        const char* name;
        QContextMenuEvent::Reason reason;
        const char* pick;  // the item taken with Enter; null: the menu is closed
        std::vector<UINT> chosen;
    };
    const Case cases[] = {
        {"copy by the mouse", QContextMenuEvent::Mouse, "&Copy", {57634}},
        {"paste from the keyboard", QContextMenuEvent::Keyboard, "&Paste", {57637}},
        {"a greyed item does nothing", QContextMenuEvent::Mouse, "D", {}},
        {"closed without a choice", QContextMenuEvent::Mouse, nullptr, {}},
    };
    const QPoint click(7, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.chosen.clear();
        Seen seen;
        QTimer::singleShot(0, [&seen, pick = c.pick] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            seen.at = menu->pos();
            QAction* take = nullptr;
            for (QAction* a : menu->actions()) {
                seen.texts << a->text();
                seen.enabled << a->isEnabled();
                if (pick && a->text() == QString::fromUtf8(pick)) take = a;
            }
            if (take && take->isEnabled()) {
                menu->setActiveAction(take);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &enter);
            }
            if (menu->isVisible()) menu->close();
        });
        QContextMenuEvent ev(c.reason, click, edit->mapToGlobal(click));
        QApplication::sendEvent(edit, &ev);
        EXPECT_EQ(seen.texts, QStringList({"Cu&t", "&Copy", "&Paste", "D"}));
        EXPECT_EQ(seen.enabled, QList<bool>({true, true, true, false}));
        EXPECT_EQ(seen.at, edit->mapToGlobal(c.reason == QContextMenuEvent::Keyboard ? QPoint(5, 5) : click));
        EXPECT_EQ(box.chosen, c.chosen);
    }
}

// The clipboard's commands on a single-line edit; a read-only one keeps its
// text.
TEST(GuiDialogs, EditCutCopyPaste)
{
    AfxEnsureToolkit();
    CDialog box(343);
    ASSERT_TRUE(box.Create());
    box.SetDlgItemText(1080, "R25");
    auto* edit = static_cast<CEdit*>(box.GetDlgItem(1080));
    EXPECT_FALSE(edit->HasSelection());
    edit->SetSel(1, 3);
    EXPECT_TRUE(edit->HasSelection());
    edit->Cut();
    EXPECT_EQ(std::string(box.GetDlgItemText(1080).GetString()), "R");
    EXPECT_TRUE(edit->CanPaste());
    edit->Paste();
    edit->Paste();
    EXPECT_EQ(std::string(box.GetDlgItemText(1080).GetString()), "R2525");
    edit->SetSel(0, 1);
    edit->Copy();
    edit->SetReadOnly(true);
    EXPECT_FALSE(edit->CanPaste());
    edit->SetSel(0, -1);
    edit->Cut();
    edit->Paste();
    EXPECT_EQ(std::string(box.GetDlgItemText(1080).GetString()), "R2525");
    edit->SetReadOnly(false);
    edit->SetSel(5, 5);
    edit->Paste();
    EXPECT_EQ(std::string(box.GetDlgItemText(1080).GetString()), "R2525R");
}

TEST(GuiDialogs, ValidationKeepsTheDialogOpen)
{
    AfxEnsureToolkit();
    MessageCapture sink;
    NumberBox box;
    ASSERT_TRUE(box.Create());
    box.ShowWindow(SW_SHOW);
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"7", true, 7}, {"0", false, 0}, {"11", false, 11}, {"x", false, 11}, {"10", true, 10}};
    for (const auto& c : cases) {
        sink.texts.clear();
        box.SetDlgItemText(1080, c.text);
        EXPECT_EQ(box.UpdateData(true), c.ok) << c.text;
        EXPECT_EQ(box.m_nValue, c.value) << c.text;
        EXPECT_EQ(sink.texts.empty(), c.ok) << c.text;
    }
    box.SetDlgItemText(1080, "0");
    box.ClickDlgButton(IDOK);
    EXPECT_TRUE(box.IsWindowVisible());
}

TEST(GuiApp, CommandLine)
{
    struct Case {
        std::vector<std::string> args;
        int command;
        const char* file;
        bool splash;
    } cases[] = {
        {{}, CCommandLineInfo::FileNew, "", true},
        {{"house.wrk"}, CCommandLineInfo::FileOpen, "house.wrk", true},
        {{"-p", "house.wrk"}, CCommandLineInfo::FilePrint, "house.wrk", true},
        {{"/pt", "house.wrk", "Printer"}, CCommandLineInfo::FilePrintTo, "house.wrk", true},
        {{"-Embedding"}, CCommandLineInfo::FileNew, "", false},
        {{"--nosplash", "--", "-odd name.wrk"}, CCommandLineInfo::FileOpen, "-odd name.wrk", false},
    };
    for (const auto& c : cases) {
        CCommandLineInfo info;
        info.Parse(c.args);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName, c.file);
        EXPECT_EQ(info.m_bShowSplash, c.splash);
    }
    CCommandLineInfo shot;
    shot.Parse({"--screenshot", "/tmp/x.png"});
    EXPECT_EQ(shot.m_strScreenshot, "/tmp/x.png");
    EXPECT_EQ(shot.m_nShellCommand, CCommandLineInfo::FileNew);
}

TEST(GuiApp, RecentFilesKeepSevenNewestFirst)
{
    auto dir = std::filesystem::temp_directory_path() / ("vexo_mru_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    AfxSetProfilePath((dir / "Vexo.ini").string());
    CRecentFileList list(7);
    for (int i = 1; i <= 9; ++i) list.Add(FormatString("/f%d.wrk", i));
    list.Add("/f5.wrk");
    ASSERT_EQ(list.GetSize(), 7);
    EXPECT_EQ(list[0], "/f5.wrk");
    EXPECT_EQ(list[1], "/f9.wrk");
    EXPECT_EQ(list[6], "/f3.wrk");
    list.WriteList();
    CRecentFileList again(7);
    again.ReadList();
    ASSERT_EQ(again.GetSize(), 7);
    EXPECT_EQ(again[0], "/f5.wrk");
    std::filesystem::remove_all(dir);
}

TEST(GuiShell, DesktopHelpersNeverUseAShell)
{
    // A name with shell syntax is looked up literally and not found.
    EXPECT_TRUE(FindOnPath("definitely-not-a-program; rm -rf /").empty());
    EXPECT_FALSE(StartProgram("definitely-not-a-program-vexo", {}));
    EXPECT_FALSE(ShellOpen(""));
}

namespace {

// PATH replaced for one test: a folder that holds only a stand-in for the
// desktop's opener, which logs its arguments and folder and ends with the
// given status (xdg-open ends with 3 when it finds no browser).
class FakeOpener {
public:
    explicit FakeOpener(const char* name)
        : dir(std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "work");
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        ::setenv("PATH", (dir / "bin").c_str(), 1);
    }
    ~FakeOpener()
    {
        ::setenv("PATH", savedPath.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    void Install(int status)
    {
        std::filesystem::create_directories(dir / "bin");
        std::filesystem::remove(log());
        std::ofstream(dir / "bin" / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$PWD\" > " << log()
                                                 << ".tmp\n/bin/mv " << log() << ".tmp " << log() << "\nexit " << status
                                                 << "\n";
        std::filesystem::permissions(dir / "bin" / "xdg-open", std::filesystem::perms::owner_all);
    }
    std::filesystem::path log() const { return dir / "opener.log"; }
    std::vector<std::string> Logged() const
    {
        std::vector<std::string> lines;
        std::ifstream in(log());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    std::filesystem::path dir;
    std::string savedPath;
};

// Runs the event loop until the condition holds; false if it never does
// within the number of rounds (the bound only stops a hung test).
bool PumpUntil(const std::function<bool()>& done, int rounds = 3000)
{
    for (int i = 0; i < rounds && !done(); ++i) {
        PumpWaitingMessages();
        QThread::msleep(10);
    }
    return done();
}

}  // namespace

// The opener runs as one argument vector; its failure (no browser, no
// program for the file) reaches the caller, its success does not.
TEST(GuiShell, OpenerFailureReachesTheCaller)
{
    AfxEnsureToolkit();
    FakeOpener opener("vexo_opener");
    // No opener at all: nothing ran.
    bool failed = false;
    EXPECT_FALSE(ShellOpen("https://example.org/", nullptr, [&] { failed = true; }));

    const char* target = "https://example.org/a b;$(touch x)";
    for (int status : {3, 4, 0}) {
        opener.Install(status);
        failed = false;
        ASSERT_TRUE(ShellOpen(target, (opener.dir / "work").c_str(), [&] { failed = true; })) << status;
        ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(opener.log()); })) << status;
        EXPECT_EQ(opener.Logged(), (std::vector<std::string>{"1", target, (opener.dir / "work").string()})) << status;
        if (status != 0) {
            EXPECT_TRUE(PumpUntil([&] { return failed; })) << status;
        } else {
            // The opener's end is seen within a few rounds of its log.
            PumpUntil([&] { return failed; }, 100);
            EXPECT_FALSE(failed);
        }
    }
}

// The failure handler of the opener may run a modal box (its own event
// loop): the handler and what it holds stay alive for the whole of its run,
// and nothing of it is kept once it has ended.
TEST(GuiShell, OpenerFailureHandlerOutlivesItsOwnEventLoop)
{
    AfxEnsureToolkit();
    FakeOpener opener("vexo_opener_loop");
    for (int status : {3, 4}) {
        opener.Install(status);
        bool gone = false, ran = false, goneDuringRun = true;
        {
            // `gone` is set when the last copy of the handler's state is destroyed.
            std::shared_ptr<int> sentinel(new int(0), [&gone](int* p) {
                gone = true;
                delete p;
            });
            ASSERT_TRUE(ShellOpen("https://example.org/", nullptr, [sentinel, &ran, &goneDuringRun, &gone] {
                // A nested loop such as a modal box's, closed after a few rounds
                // (the bound only ends the loop, nothing is timed).
                QEventLoop loop;
                QTimer::singleShot(50, &loop, &QEventLoop::quit);
                loop.exec();
                goneDuringRun = gone;
                ran = true;
            })) << status;
        }
        ASSERT_TRUE(PumpUntil([&] { return ran; })) << status;
        EXPECT_FALSE(goneDuringRun) << status;
        // Once the handler has run, nothing of it is kept.
        EXPECT_TRUE(PumpUntil([&] { return gone; })) << status;
    }
}

// Cascading leaves every document window big enough to work in, each one
// stepped from the last so that every title bar shows.
TEST(GuiFrame, CascadeKeepsWindowsUsable)
{
    AfxEnsureToolkit();
    CMDIFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    frame.SetNormalRect(CRect(0, 0, 1000, 800));
    frame.ShowWindow(SW_SHOW);
    std::vector<std::unique_ptr<CMDIChildWnd>> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(std::make_unique<CMDIChildWnd>());
        ASSERT_TRUE(children.back()->LoadFrame(128, &frame));
        children.back()->ShowWindow(SW_SHOW);
    }
    children.front()->MDIMaximize();
    PumpWaitingMessages();
    frame.MDICascade();
    PumpWaitingMessages();
    auto* area = qobject_cast<QMdiArea*>(qobject_cast<QMainWindow*>(reinterpret_cast<QWidget*>(frame.GetSafeHwnd()))->centralWidget());
    ASSERT_NE(area, nullptr);
    QSize room = area->viewport()->size();
    std::set<std::pair<int, int>> corners;
    for (const auto& c : children) {
        QRect r = reinterpret_cast<QWidget*>(c->GetSafeHwnd())->geometry();
        EXPECT_GE(r.width(), room.width() / 2);
        EXPECT_GE(r.height(), room.height() / 2);
        EXPECT_LE(r.right(), room.width());
        EXPECT_LE(r.bottom(), room.height());
        corners.insert({r.x(), r.y()});
    }
    EXPECT_EQ(corners.size(), children.size());
}

namespace {

// Status texts go to the frame's message pane, as in the program.
class PaneSink : public CMessageSink {
public:
    explicit PaneSink(CFrameWnd* f) : frame(f) {}
    int ShowMessage(const char*, const char*, UINT flags) override { return DefaultAnswer(flags); }
    void ShowStatus(const char* text) override { frame->SetMessageText(text); }
    CFrameWnd* frame;
};

}  // namespace

TEST(GuiToolbar, LeavingAButtonBringsBackTheStatusText)
{
    AfxEnsureToolkit();
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    CStatusBar status;
    ASSERT_TRUE(status.Create(&frame));
    static const UINT panes[] = {0};
    status.SetIndicators(panes, 1);
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(&frame));
    ASSERT_TRUE(bar.LoadToolBar(128));
    frame.ShowWindow(SW_SHOW);
    PaneSink sink(&frame);
    CMessageSink* old = SetMessageSink(&sink);
    SetStatusReady(true);

    auto* qbar = qobject_cast<QToolBar*>(reinterpret_cast<QWidget*>(bar.GetSafeHwnd()));
    ASSERT_NE(qbar, nullptr);
    auto button = [&](int index) { return qbar->actions()[index]; };
    auto leave = [&](int index) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(qbar->widgetForAction(button(index)), &e);
    };
    const CString open = CommandPrompt(57601), save = CommandPrompt(57603);
    ASSERT_NE(open, save);

    frame.SetMessageText("Готово.");
    button(1)->hover();
    EXPECT_EQ(status.GetPaneText(0), open);
    leave(1);
    EXPECT_EQ(status.GetPaneText(0), "Готово.");

    // From one button straight to the next, then off the bar.
    button(1)->hover();
    leave(1);
    button(2)->hover();
    EXPECT_EQ(status.GetPaneText(0), save);
    leave(2);
    EXPECT_EQ(status.GetPaneText(0), "Готово.");

    // A prompt that a command put up meanwhile stays.
    button(1)->hover();
    frame.SetMessageText("Укажите точку");
    leave(1);
    EXPECT_EQ(status.GetPaneText(0), "Укажите точку");

    // The mouse entering a button makes the toolkit announce the button's
    // prompt as well: it reaches the same pane, never a second text painted
    // across it, and leaving gives back what was there.
    auto* qstatus = qobject_cast<QStatusBar*>(reinterpret_cast<QWidget*>(status.GetSafeHwnd()));
    ASSERT_NE(qstatus, nullptr);
    frame.SetMessageText("Готово.");
    QWidget* first = qbar->widgetForAction(button(1));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), first->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(first, &enter);
    EXPECT_EQ(status.GetPaneText(0), open);
    EXPECT_EQ(qstatus->currentMessage(), QString());
    leave(1);
    EXPECT_EQ(status.GetPaneText(0), "Готово.");
    EXPECT_EQ(qstatus->currentMessage(), QString());

    SetStatusReady(false);
    SetMessageSink(old);
}

// Two buttons a row: the bar's buttons stand in a grid. The bar keeps its
// own actions (hidden, so at their indices); an action Qt hides is also a
// disabled one, so the grid's buttons show stand-ins that name the bar's
// action, follow the enabling update and run the command.
TEST(GuiToolbar, TwoColumnsShowTheBarsOwnActions)
{
    AfxEnsureToolkit();
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(&frame));
    ASSERT_TRUE(bar.LoadToolBar(369));
    auto* qbar = qobject_cast<QToolBar*>(reinterpret_cast<QWidget*>(bar.GetSafeHwnd()));
    ASSERT_NE(qbar, nullptr);
    const QList<QAction*> own = qbar->actions();
    bar.SetColumns(2);
    // The indices of the bar's buttons stay.
    for (int i = 0; i < own.size(); ++i) EXPECT_EQ(qbar->actions()[i], own[i]) << i;
    const auto sourceOf = [](const QToolButton* b) {
        QAction* shown = b->defaultAction();
        return shown ? qobject_cast<QAction*>(shown->property("vexo_source").value<QObject*>()) : nullptr;
    };
    QList<QToolButton*> buttons;
    for (QToolButton* b : qbar->findChildren<QToolButton*>())
        if (own.contains(sourceOf(b)) && b->parentWidget() != qbar) buttons.push_back(b);
    int commands = 0;
    for (QAction* a : own) commands += a->isSeparator() ? 0 : 1;
    ASSERT_EQ(buttons.size(), commands);
    auto* grid = qobject_cast<QGridLayout*>(buttons[0]->parentWidget()->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columnCount(), 2);
    // The first two commands share a row.
    int r0, c0, r1, c1, span;
    grid->getItemPosition(grid->indexOf(buttons[0]), &r0, &c0, &span, &span);
    grid->getItemPosition(grid->indexOf(buttons[1]), &r1, &c1, &span, &span);
    EXPECT_EQ(r0, r1);
    EXPECT_NE(c0, c1);
    // A command with a handler gets an enabled button that runs it; one
    // without stays grey.
    const UINT first = own[0]->data().toUInt(), second = own[1]->data().toUInt();
    int ran = 0;
    frame.OnCommand(first, [&ran] { ++ran; });
    qbar->setVisible(true);
    bar.UpdateButtons();
    for (QToolButton* b : buttons) {
        const UINT id = sourceOf(b)->data().toUInt();
        if (id == first) {
            EXPECT_TRUE(b->isEnabled());
            b->click();
        } else if (id == second) {
            EXPECT_FALSE(b->isEnabled());
        }
    }
    EXPECT_EQ(ran, 1);
}

// No two buttons of one toolbar or flyout show the same picture: a command
// without a drawn icon gets an abbreviation of its tip, and two tips that
// start alike would otherwise give two buttons a user cannot tell apart.
// Tips differ too, but for the few pairs of commands whose texts name them
// alike (the texture flyout and loading a texture, the scalings, the parallel
// lines): there the picture alone tells them apart.
TEST(GuiToolbar, ButtonsOfEveryBarAreTellableApart)
{
    AfxEnsureToolkit();
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    const std::set<std::pair<UINT, UINT>> sharedTips = {
        {32857, 32860}, {32885, 32987}, {33039, 32987}, {33180, 33176}};
    int bars = 0;
    for (UINT barId = 1; barId < 0x10000; ++barId) {
        if (!FindToolbarResource(barId)) continue;
        ++bars;
        CToolBar bar;
        ASSERT_TRUE(bar.CreateEx(&frame));
        ASSERT_TRUE(bar.LoadToolBar(barId)) << barId;
        auto* qbar = qobject_cast<QToolBar*>(reinterpret_cast<QWidget*>(bar.GetSafeHwnd()));
        ASSERT_NE(qbar, nullptr);
        std::vector<QAction*> acts;
        for (QAction* a : qbar->actions())
            if (!a->isSeparator()) acts.push_back(a);
        ASSERT_GE(acts.size(), 2u) << barId;
        for (size_t i = 0; i < acts.size(); ++i) {
            const QImage pi = acts[i]->icon().pixmap(24, 24).toImage();
            EXPECT_FALSE(pi.isNull()) << barId << " " << acts[i]->toolTip().toStdString();
            for (size_t j = i + 1; j < acts.size(); ++j) {
                EXPECT_NE(pi, acts[j]->icon().pixmap(24, 24).toImage())
                    << "bar " << barId << ": " << acts[i]->toolTip().toStdString() << " / "
                    << acts[j]->toolTip().toStdString();
                const UINT a = acts[i]->data().toUInt(), b = acts[j]->data().toUInt();
                if (!sharedTips.count({a, b}) && !sharedTips.count({b, a})) {
                    EXPECT_NE(acts[i]->toolTip(), acts[j]->toolTip())
                        << "bar " << barId << ": " << acts[i]->toolTip().toStdString();
                }
            }
        }
    }
    // The main toolbar, the three modelling toolbars and the sixteen flyouts.
    EXPECT_GE(bars, 20);
}

namespace {

// A window that logs what reaches its handlers and can destroy another
// window from its timer.
class LoggingWnd : public CWnd {
public:
    std::vector<std::string> log;
    CWnd* destroyOnTimer = nullptr;
    std::function<void()> onTimer;
    void OnClose() override
    {
        log.push_back("close");
        CWnd::OnClose();
    }
    void OnMouseMove(UINT, CPoint p) override { log.push_back("move " + std::to_string(p.x)); }
    void OnLButtonUp(UINT flags, CPoint p) override
    {
        log.push_back("up " + std::to_string(p.x) + " " + std::to_string(flags));
    }
    void OnKeyDown(UINT key, UINT, UINT) override { log.push_back("key " + std::to_string(key)); }
    void OnTimer(UINT_PTR id) override
    {
        KillTimer(id);
        if (destroyOnTimer) destroyOnTimer->DestroyWindow();
        if (onTimer) onTimer();
    }
};

MSG Input(UINT message, int x, UINT wParam = 0)
{
    MSG m;
    m.message = message;
    m.wParam = wParam;
    m.pt = CPoint(x, 7);
    return m;
}

}  // namespace

TEST(GuiInput, WaitTakesThisWindowsInputInOrderAndLetsTheRestRun)
{
    AfxEnsureToolkit();
    LoggingWnd a, b;
    ASSERT_TRUE(a.CreateChild(nullptr, 1, CRect(0, 0, 50, 50)));
    ASSERT_TRUE(b.CreateChild(nullptr, 2, CRect(60, 0, 110, 50)));
    PostInputMessage(&a, Input(WM_MOUSEMOVE, 1));
    PostInputMessage(&a, Input(WM_KEYDOWN, 0, VK_ESCAPE));
    PostInputMessage(&b, Input(WM_MOUSEMOVE, 9));
    PostInputMessage(&a, Input(WM_LBUTTONUP, 3, MK_SHIFT));
    PostInputMessage(&a, Input(WM_MOUSEMOVE, 4));

    MSG m;
    ASSERT_TRUE(a.WaitForInputMessage(m));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(m.pt, CPoint(1, 7));
    ASSERT_TRUE(a.WaitForInputMessage(m));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(m.wParam, static_cast<UINT>(VK_ESCAPE));
    ASSERT_TRUE(a.WaitForInputMessage(m));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(m.pt, CPoint(3, 7));
    EXPECT_EQ(m.wParam, static_cast<UINT>(MK_SHIFT));
    // Nothing was delivered to the waiting window; the other one ran.
    EXPECT_TRUE(a.log.empty());
    EXPECT_EQ(b.log, std::vector<std::string>{"move 9"});
    a.DispatchInputMessage(m);
    EXPECT_EQ(a.log, std::vector<std::string>{"up 3 4"});

    // Input held back after the last wait reaches the window as usual.
    PumpWaitingMessages();
    EXPECT_EQ(a.log, (std::vector<std::string>{"up 3 4", "move 4"}));

    // A window destroyed while it waits ends the wait without a message.
    b.destroyOnTimer = &a;
    b.SetTimer(1, 1);
    EXPECT_FALSE(a.WaitForInputMessage(m));
    EXPECT_EQ(a.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(a.WaitForInputMessage(m));
}

// A window asked to close while a drag waits for input stays open; the
// same request afterwards closes it.
TEST(GuiInput, NothingClosesWhileADragWaits)
{
    AfxEnsureToolkit();
    LoggingWnd a, b, c;
    ASSERT_TRUE(a.CreateChild(nullptr, 1, CRect(0, 0, 50, 50)));
    ASSERT_TRUE(b.CreateChild(nullptr, 2, CRect(60, 0, 110, 50)));
    ASSERT_TRUE(c.CreateChild(nullptr, 3, CRect(120, 0, 170, 50)));
    auto* cWidget = reinterpret_cast<QWidget*>(c.GetSafeHwnd());
    b.onTimer = [&] {
        cWidget->close();
        PostInputMessage(&a, Input(WM_LBUTTONUP, 5));
    };
    b.SetTimer(1, 1);
    MSG m;
    ASSERT_TRUE(a.WaitForInputMessage(m));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_TRUE(c.log.empty());
    EXPECT_NE(c.GetSafeHwnd(), nullptr);
    cWidget->close();
    EXPECT_EQ(c.log, std::vector<std::string>{"close"});
}

namespace {
// A BMP file in memory: bottom-up rows padded to four bytes.
std::vector<BYTE> Bmp(int width, int height, int bits, const std::vector<uint32_t>& palette,
                      const std::vector<BYTE>& pixels)
{
    std::vector<BYTE> v;
    auto u16 = [&](uint32_t x) { v.push_back(BYTE(x)); v.push_back(BYTE(x >> 8)); };
    auto u32 = [&](uint32_t x) { u16(x & 0xFFFF); u16(x >> 16); };
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;
    v.push_back('B');
    v.push_back('M');
    u32(offset + static_cast<uint32_t>(pixels.size()));
    u32(0);
    u32(offset);
    u32(40);
    u32(static_cast<uint32_t>(width));
    u32(static_cast<uint32_t>(height));
    u16(1);
    u16(static_cast<uint32_t>(bits));
    u32(0);
    u32(static_cast<uint32_t>(pixels.size()));
    u32(2835);
    u32(2835);
    u32(static_cast<uint32_t>(palette.size()));
    u32(0);
    for (uint32_t c : palette) u32(c);
    v.insert(v.end(), pixels.begin(), pixels.end());
    return v;
}
}  // namespace

// Pictures come from files anyone may have made: a palette picture whose
// pixels name entries the palette lacks reads them as black without a
// complaint per pixel read (a large one would flood the terminal), and the
// same bytes load the same way from memory and from a file.
TEST(GuiBitmap, PicturesFromHostileFilesReadEveryPixel)
{
    static int complaints;
    complaints = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { ++complaints; });
    // 3 x 1, 8 bits: entries 0 and 1 exist (red, green), 190 does not.
    const std::vector<BYTE> bytes = Bmp(3, 1, 8, {0x00FF0000, 0x0000FF00}, {0, 190, 1, 0});
    const TestFolder folder;
    const std::string path = folder.File("vexo_gui_palette.bmp");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    CBitmap fromMemory, fromFile;
    ASSERT_TRUE(fromMemory.LoadBmpData(bytes.data(), bytes.size()));
    ASSERT_TRUE(fromFile.LoadFile(path.c_str()));
    std::filesystem::remove(path);
    for (const CBitmap* b : {&fromMemory, &fromFile}) {
        ASSERT_EQ(b->GetSize().cx, 3);
        ASSERT_EQ(b->GetSize().cy, 1);
        EXPECT_EQ(b->GetPixel(0, 0), RGB(255, 0, 0));
        EXPECT_EQ(b->GetPixel(1, 0), RGB(0, 0, 0));
        EXPECT_EQ(b->GetPixel(2, 0), RGB(0, 255, 0));
        EXPECT_EQ(b->GetPixel(3, 0), 0u);
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(complaints, 0);

    // What is no picture leaves the bitmap empty, whatever it held before.
    const std::vector<BYTE> truncated(bytes.begin(), bytes.begin() + 20);
    const BYTE notBmp[] = "GIF89a not a bitmap";
    EXPECT_FALSE(fromMemory.LoadBmpData(truncated.data(), truncated.size()));
    EXPECT_TRUE(fromMemory.IsNull());
    EXPECT_FALSE(fromFile.LoadBmpData(notBmp, sizeof notBmp));
    EXPECT_TRUE(fromFile.IsNull());
    CBitmap missing;
    EXPECT_FALSE(missing.LoadFile("/nonexistent/picture.png"));
    EXPECT_TRUE(missing.IsNull());
}

// Edits that force capitals or take digits only, as the user types.
TEST(GuiDialogs, EditStylesApplyToTyping)
{
    AfxEnsureToolkit();
    struct Case {
        UINT dialog, edit;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {233, 1170, "10 ab", "10 AB"},  // upper case
        {224, 1163, "1a2-3", "123"},    // digits only
        {390, 1363, "z-1", "z-1"},      // neither
    };
    for (const Case& c : cases) {
        CDialog box(c.dialog);
        ASSERT_TRUE(box.Create());
        box.SetDlgItemText(c.edit, "");
        CWnd* edit = box.GetDlgItem(c.edit);
        ASSERT_NE(edit, nullptr);
        // The control's handle is its widget.
        auto* w = reinterpret_cast<QWidget*>(edit->m_hWnd);
        for (const char* p = c.typed; *p; ++p) {
            const QString text = QString(QChar(*p));
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
            QApplication::sendEvent(w, &press);
        }
        EXPECT_EQ(box.GetDlgItemText(c.edit), c.shown) << c.dialog;
    }
}

// A picture's header may claim any size. Sizes past what the program shows
// are refused before a pixel is read, whichever way the rows run (a
// negative height stores them top down), from memory and from a file alike.
TEST(GuiBitmap, PicturesClaimingHugeSizesAreRefused)
{
    AfxInstallImageCodec();
    struct Case {
        int width, height;
        bool read;
    } cases[] = {
        {2, 1, true},        {2, -1, true},        {4, 33553920, false},  {4, -33553920, false},
        {9000, 9000, false}, {9000, -9000, false}, {-9000, 9000, false}, {1, 67108865, false},
        // Within what the program shows, but far past what 62 bytes hold:
        // the toolkit would make the whole picture before finding it short.
        {2048, 2048, false}, {8192, -8192, false},
        // Within the million pixels any picture may claim, but a bitmap
        // packs a few hundred pixels a byte at most (a fuzz input of this
        // kind cost a quarter million pixels' work for 152 bytes).
        {512, 512, false}, {512, -512, false},
        // A fuzz input of 92 bytes: four pixels wide, four million rows.
        {4, 4194307, false},
    };
    const TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Two pixels of data (red, blue) whatever the header claims.
        const std::vector<BYTE> bytes = Bmp(c.width, c.height, 24, {}, {0, 0, 255, 255, 0, 0, 0, 0});
        const std::string path = folder.File("vexo_gui_claims.bmp");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        CImagePixels fromMemory, fromFile;
        EXPECT_EQ(DecodeImageData(bytes.data(), bytes.size(), nullptr, fromMemory), c.read);
        EXPECT_EQ(DecodeImageFile(path.c_str(), fromFile), c.read);
        // The window's bitmaps (the Open box's preview, a view's background
        // picture) read the same bounds.
        CBitmap bitmapFromMemory, bitmapFromFile;
        EXPECT_EQ(bitmapFromMemory.LoadBmpData(bytes.data(), bytes.size()), c.read);
        EXPECT_EQ(bitmapFromFile.LoadFile(path.c_str()), c.read);
        if (c.read) {
            EXPECT_EQ(bitmapFromMemory.GetSize().cx, 2);
            EXPECT_EQ(bitmapFromFile.GetPixel(1, 0), RGB(0, 0, 255));
        }
        std::filesystem::remove(path);
        for (const CImagePixels* p : {&fromMemory, &fromFile}) {
            if (!c.read) {
                EXPECT_TRUE(p->IsEmpty());
                continue;
            }
            ASSERT_EQ(p->width, 2);
            ASSERT_EQ(p->height, 1);
            EXPECT_EQ(p->rgba[0], 255);  // the first pixel red
            EXPECT_EQ(p->rgba[6], 255);  // the second blue
        }
    }
    // A large picture of one colour packs into few bytes and still reads.
    QImage plain(4000, 3000, QImage::Format_Mono);
    plain.fill(1);
    QByteArray packed;
    QBuffer buffer(&packed);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(plain.save(&buffer, "PNG"));
    ASSERT_LT(packed.size(), 4000 * 3000 / 1000);
    CImagePixels pixels;
    ASSERT_TRUE(DecodeImageData(reinterpret_cast<const BYTE*>(packed.constData()), static_cast<size_t>(packed.size()),
                                nullptr, pixels));
    EXPECT_EQ(pixels.width, 4000);
    EXPECT_EQ(pixels.height, 3000);
}

namespace {
// A window that tracks a drag from its button press until the release, as
// the drawing commands do: what the tracking took is logged, and a window
// still tracking after two seconds is destroyed (which ends its wait).
class TrackingWnd : public CWnd {
public:
    std::vector<std::string> log;
    bool tracking = false;
    void OnLButtonDown(UINT, CPoint) override
    {
        tracking = true;
        QTimer::singleShot(2000, [this] {
            if (!tracking) return;
            log.push_back("stuck");
            DestroyWindow();
        });
        MSG m;
        while (WaitForInputMessage(m)) {
            const bool up = m.message == WM_LBUTTONUP;
            log.push_back((up ? "up " : "move ") + std::to_string(m.pt.x));
            if (up) break;
        }
        tracking = false;
    }
    void OnMouseMove(UINT, CPoint p) override { log.push_back("after " + std::to_string(p.x)); }
};
}  // namespace

// Input posted as one batch, the press first: the drag that the press
// starts takes the rest, and its end, however the batch is handed out. A
// release that never came (the button shows up on the next move) ends the
// drag where that move is.
TEST(GuiInput, ADragStartedByAQueuedPressGetsItsRelease)
{
    AfxEnsureToolkit();
    struct Case {
        const char* name;
        std::vector<MSG> input;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"release queued with the press",
         {Input(WM_LBUTTONDOWN, 1, MK_LBUTTON), Input(WM_MOUSEMOVE, 2, MK_LBUTTON), Input(WM_MOUSEMOVE, 3, MK_LBUTTON),
          Input(WM_LBUTTONUP, 3)},
         {"move 2", "move 3", "up 3"}},
        {"press and release only", {Input(WM_LBUTTONDOWN, 1, MK_LBUTTON), Input(WM_LBUTTONUP, 4)}, {"up 4"}},
        {"release lost outside",
         {Input(WM_LBUTTONDOWN, 1, MK_LBUTTON), Input(WM_MOUSEMOVE, 2, MK_LBUTTON), Input(WM_MOUSEMOVE, 5),
          Input(WM_MOUSEMOVE, 6)},
         {"move 2", "up 5", "after 5", "after 6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackingWnd a;
        ASSERT_TRUE(a.CreateChild(nullptr, 1, CRect(0, 0, 50, 50)));
        for (const MSG& m : c.input) PostInputMessage(&a, m);
        PumpWaitingMessages();
        PumpWaitingMessages();
        EXPECT_EQ(a.log, c.log);
        EXPECT_FALSE(a.tracking);
    }
}

// The window system's own entry for mouse input (exported by the toolkit's
// GUI library): events go the way real ones do, past a modal box's block.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace {
// A window that takes the mouse on a press and lets it go on the release,
// as the 3D view does, and opens a modal box on a double click.
class CapturingWnd : public CWnd {
public:
    std::vector<std::string> log;
    std::function<void()> onDoubleClick;
    void OnLButtonDown(UINT, CPoint p) override
    {
        log.push_back("down " + std::to_string(p.x));
        SetCapture();
    }
    void OnLButtonUp(UINT, CPoint p) override
    {
        log.push_back("up " + std::to_string(p.x));
        ReleaseCapture();
    }
    void OnLButtonDblClk(UINT, CPoint) override
    {
        log.push_back("double");
        if (onDoubleClick) onDoubleClick();
    }
};
}  // namespace

// A double click opens a modal box, and the button comes up over the box.
// Once the box is closed, a click elsewhere goes where it is aimed: not to
// the window of the double click, which never saw its button come up.
TEST(GuiInput, AClickAfterABoxADoubleClickOpenedGoesWhereItIsAimed)
{
    AfxEnsureToolkit();
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    frame.ShowWindow(SW_SHOW);
    auto* top = reinterpret_cast<QWidget*>(frame.GetSafeHwnd());
    top->resize(400, 300);
    CapturingWnd view, other;
    ASSERT_TRUE(view.CreateChild(&frame, 5, CRect(0, 0, 100, 100)));
    ASSERT_TRUE(other.CreateChild(&frame, 6, CRect(150, 0, 250, 100)));
    PumpWaitingMessages();
    QWindow* window = top->windowHandle();
    ASSERT_NE(window, nullptr);
    auto* viewWidget = reinterpret_cast<QWidget*>(view.GetSafeHwnd());
    auto* otherWidget = reinterpret_cast<QWidget*>(other.GetSafeHwnd());
    const QPointF onView = viewWidget->mapTo(top, QPointF(20, 20));
    const QPointF onOther = otherWidget->mapTo(top, QPointF(30, 20));
    auto send = [&](QPointF at, Qt::MouseButtons state, QEvent::Type type, int time) {
        qt_handleMouseEvent(window, at, window->mapToGlobal(at), state, Qt::LeftButton, type, Qt::NoModifier, time);
    };
    CDialog box(162);
    view.onDoubleClick = [&] {
        QTimer::singleShot(0, [&] {
            // The button comes up while the box is open.
            send(onView, Qt::NoButton, QEvent::MouseButtonRelease, 1030);
            box.EndDialog(IDOK);
        });
        box.DoModal();
    };
    send(onView, Qt::LeftButton, QEvent::MouseButtonPress, 1000);
    send(onView, Qt::NoButton, QEvent::MouseButtonRelease, 1010);
    send(onView, Qt::LeftButton, QEvent::MouseButtonPress, 1020);
    PumpWaitingMessages();
    ASSERT_NE(std::find(view.log.begin(), view.log.end(), "double"), view.log.end());
    EXPECT_FALSE(view.HasCapture());
    view.log.clear();
    send(onOther, Qt::LeftButton, QEvent::MouseButtonPress, 5000);
    send(onOther, Qt::NoButton, QEvent::MouseButtonRelease, 5010);
    PumpWaitingMessages();
    EXPECT_EQ(other.log, (std::vector<std::string>{"down 30", "up 30"}));
    EXPECT_EQ(view.log, std::vector<std::string>{});
}
