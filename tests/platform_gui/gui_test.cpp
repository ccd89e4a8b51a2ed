// The window half of the platform layer without a display: resources,
// command routing, dialogs from templates with data exchange, the command
// line and the recent-file list.
#include "platform/dialog.h"
#include "platform/frame.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/winapp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

namespace {

class CaptureSink : public CMessageSink {
public:
    std::vector<std::string> texts;
    int ShowMessage(const char* text, const char*, UINT flags) override
    {
        texts.push_back(text);
        return DefaultAnswer(flags);
    }
    void ShowStatus(const char*) override {}
};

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

TEST(GuiDialogs, ValidationKeepsTheDialogOpen)
{
    AfxEnsureToolkit();
    CaptureSink sink;
    CMessageSink* old = SetMessageSink(&sink);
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
    SetMessageSink(old);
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
