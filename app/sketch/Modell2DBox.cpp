/*
 * Keeps a docked panel of picture buttons in step with the commands they start. A 300 ms timer
 * asks the main frame for the state of each button's command, and a press checks that state again,
 * becomes the Repeat action and is routed through the frame. The bar owns the panel object but
 * makes its window at the first activation. The window must exist before pictures and tips are
 * set, so the bar calls Activate only after MakePanel has succeeded.
 */
#include "app/sketch/Modell2DBox.h"

#include "app/shell/CommandIds.h"
#include "app/shell/MainFrm.h"
#include "document/vexodoc.h"
#include "platform/picture_button.h"
#include "platform/resources.h"
#include "view3d/core/camera.h"
#include "view3d/window/View3d.h"

IMPLEMENT_DYNCREATE(CModell2DBar, CPanelBar)

namespace {

constexpr UINT kUpdateTimer = 1;
constexpr UINT kUpdateMs = 300;

// Tips whose text is no string of the table.
struct LiteralTip {
    UINT id;
    const char* text;
};
const LiteralTip kLiteralTips[] = {{1050, "Объединить 2 контура"}, {1051, "Вырезать контур"}};

// Tips taken from the string table by the control id.
struct TipId {
    UINT control;
    UINT text;
};
const TipId kTipIds[] = {
    {1037, 348}, {1230, 470}, {1042, 336}, {1133, 126}, {1044, 473}, {1309, 473}, {1033, 453}, {1700, 286},
    {1102, 107}, {1043, 125}, {1274, 132}, {1103, 164}, {1105, 114}, {1107, 113}, {1108, 111}, {1118, 116},
    {1305, 112}, {1030, 109}, {1131, 119}, {1101, 108}, {1135, 124}, {1130, 118}, {1132, 1132}, {1117, 1117},
    {1031, 127}, {1134, 551}, {1116, 123}, {1034, 133}, {1032, 121}, {1129, 117}, {1232, 129}, {1161, 1161},
};

}  // namespace

const CModell2DBox::Button CModell2DBox::kButtons[36] = {
    {1102, 180}, {1101, 182}, {1030, 183}, {1108, 186}, {1305, 344}, {1107, 187}, {1105, 188}, {1118, 195},
    {1129, 201}, {1130, 203}, {1131, 204}, {1132, 206}, {1117, 207}, {1032, 225}, {1116, 230}, {1135, 231},
    {1043, 237}, {1031, 254}, {1134, 255}, {1232, 291}, {1274, 314}, {1034, 315}, {1103, 353}, {1033, 416},
    {1133, 243}, {1042, 193}, {1230, 291}, {1309, 661}, {1037, 697}, {1700, 698}, {1044, 699}, {1701, 701},
    {1702, 702}, {1050, 703}, {1051, 704}, {1703, 706},
};

CString CModell2DBox::ToolTipText(UINT id)
{
    // The literal tips win over the string table. Id 1050 gets its text here, 1044 is found in the
    // second table and loads string 473, and 1701 is in neither and falls through to the default.
    for (const LiteralTip& t : kLiteralTips)
        if (t.id == id) return t.text;
    for (const TipId& t : kTipIds)
        if (t.control == id) return LoadResString(t.text);
    return "Modell2D Box ";
}

CModell2DBox::CModell2DBox() : CDialog(IDD, nullptr) {}

CModell2DBox::~CModell2DBox() = default;

bool CModell2DBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTimer(kUpdateTimer, kUpdateMs);
    UpdateButtons();
    return false;
}

void CModell2DBox::OnCancel()
{
    if (CMainFrame* frame = GetMainFrame()) frame->RunCommand(cmd::kStop);
}

void CModell2DBox::OnTimer(UINT_PTR id)
{
    if (id == kUpdateTimer) UpdateButtons();
}

bool CModell2DBox::CanToggleArc()
{
    CVexoDoc* doc = GetActiveVexoDoc(false);
    if (!doc) return false;
    if (doc->CountSketches() > 0) return true;
    // Reached when CountSketches gives zero; the figures themselves are then searched for one of
    // sketch type. A null entry is skipped.
    for (int i = 0; i < doc->GetNumFigure(0); ++i)
        if (CFigure* f = doc->Get_Figure_by_index(i); f && f->m_Type == FIG_TYPE_SKETCH) return true;
    return false;
}

void CModell2DBox::UpdateButtons()
{
    CMainFrame* frame = GetMainFrame();
    if (!GetSafeHwnd()) return;
    for (const Button& b : kButtons) {
        CWnd* w = GetDlgItem(b.id);
        if (!w) continue;
        bool on = frame && frame->IsCommandEnabled(b.id);
        if (b.id == IDC_TOGGLE_ARC) on = on && CanToggleArc();
        // Only a change of state reaches the window; otherwise the timer would set every button
        // again several times a second.
        if (w->IsWindowEnabled() != on) w->EnableWindow(on);
    }
}

void CModell2DBox::Press(UINT id)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame) return;
    CVexoDoc* doc = GetActiveVexoDoc(true);
    if (!doc) return;
    // The state shown on a button can be up to one timer period old, and Repeat comes here without
    // any button, so the command is asked again.
    if (!frame->IsCommandEnabled(id)) return;
    // Stored before the routing because the Repeat action reads this field when it runs, not the
    // id of the press that set it.
    m_LastButton = id;
    // The panel's press is the Repeat action; a command that keeps one of
    // its own replaces it with the same command.
    SetRepeat(this, [](CObject* target) {
        if (auto* panel = dynamic_cast<CModell2DBox*>(target)) panel->Press(panel->m_LastButton);
    });
    frame->RouteCommand(id, nullptr);
}

void CModell2DBox::OnButton(UINT id) { Press(id); }

int CModell2DBox::Activate()
{
    if (CMainFrame* frame = GetMainFrame())
        if (CView3d* v = frame->GetActiveView3d()) {
            v->EnterPlaneMode();
            v->SetStandardView(view3d::kCmdViewTop);
        }
    // The view is turned on each activation, the pictures and tips are put on once.
    if (prepared) return 0;
    prepared = 1;
    for (const Button& b : kButtons) {
        if (!SetDialogButtonImage(this, b.id, b.picture)) return -1;
        SetWindowToolTip(GetDlgItem(b.id), ToolTipText(b.id));
    }
    return 0;
}

// ---------------------------------------------------------------- bar

CModell2DBar::CModell2DBar() : m_Panel(std::make_unique<CModell2DBox>()) { panel = m_Panel.get(); }

CModell2DBar::~CModell2DBar()
{
    // The timer belongs to the panel's window, which exists only after a successful MakePanel.
    if (m_Panel && m_Panel->GetSafeHwnd()) m_Panel->KillTimer(kUpdateTimer);
}

bool CModell2DBar::Create(const char* title, CFrameWnd* frame, CSize defaultSize, UINT id)
{
    return CSizingControlBar::Create(title, frame, defaultSize, id);
}

bool CModell2DBar::MakePanel()
{
    // Repeated calls are harmless: an existing window counts as success, and after a failed
    // creation the next activation tries again.
    if (panel->GetSafeHwnd()) return true;
    if (!GetSafeHwnd() || !panel->CreateAsChild(this)) return false;
    SetChild(panel);
    return true;
}

void CModell2DBar::ActivatePanel()
{
    // The panel's window is made the first time the 2D module opens.
    if (MakePanel()) panel->Activate();
}
