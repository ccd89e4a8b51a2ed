/*
 * Drives the page of curve buttons from one table that pairs a button id with its picture, tip and
 * document command. A click travels from the box window to Press, which checks the active document
 * and the button's state, stores the id for Repeat and then either routes the document command or
 * starts the page's own one. The box object exists from construction, but its window is made when
 * the page first gets an area, so code that touches it tests the handle first. While that window
 * lives, a timer keeps the enabled states in step with the document.
 */
#include "app/curves/Lines3DPage.h"

#include "app/curves/ArcCommands.h"
#include "app/curves/CircleCommands.h"
#include "app/curves/Lines3DCommands.h"
#include "app/curves/PointCommands.h"
#include "app/curves/PolylineCommand.h"
#include "app/shell/CommandIds.h"
#include "app/shell/MainFrm.h"
#include "app/shell/OptionSystem.h"
#include "document/vexodoc.h"
#include "platform/picture_button.h"
#include "platform/resources.h"
#include "surfaces/mesh.h"
#include "view3d/window/View3d.h"

IMPLEMENT_DYNCREATE(CLine3DModellPage, CWnd)

namespace {

constexpr UINT kUpdateTimer = 1;
// The interval is in milliseconds, so a button may lag up to about a third of a second behind a
// change in the document.
constexpr UINT kUpdateMs = 300;

CLine3DModellPage* g_Page = nullptr;

}  // namespace

// The document commands some buttons run: the same jobs as the menu's and
// the 2D modelling panel's, and the curves from surfaces and solids that the
// surfaces and solids areas register.
const CLine3DModellPage::Button CLine3DModellPage::kButtons[] = {
    {1007, 0, 542, 0},
    {1641, 223, 413, cmd::kPointFree},
    {1193, 657, 460, 0},
    {1627, 658, 464, 0},
    {1224, 659, 461, cmd::LinesSurfaceCommand(1224)},
    {1513, 660, 463, cmd::LinesSurfaceCommand(1513)},
    {1042, 193, 336, cmd::kPolyline3d},
    {1360, 395, 475, 0},
    {1230, 291, 470, cmd::kSplineByPoints},
    {1133, 243, 126, cmd::kConicBy3Points},
    {1309, 661, 473, cmd::kArcBy3Points},
    {1359, 387, 474, 0},
    {1216, 328, 465, cmd::LinesSurfaceCommand(1216)},
    {1217, 329, 466, cmd::LinesSurfaceCommand(1217)},
    {1622, 573, 1033, cmd::LinesSurfaceCommand(1622)},
    {1203, 662, 469, cmd::LinesSurfaceCommand(1203)},
    {1033, 331, 479, cmd::kEqualParamLines},
    {1218, 330, 467, cmd::LinesSurfaceCommand(1218)},
    {1477, 571, 476, 0},
    {1542, 572, 477, 0},
    {1219, 569, 468, 0},
    {1197, 332, 472, cmd::LinesSurfaceCommand(1197)},
    {1196, 679, 471, cmd::LinesSurfaceCommand(1196)},
    {1646, 680, 478, 0},
    {1105, 188, 114, cmd::kPanelJoin},
    {1129, 201, 117, cmd::kPanelSplit},
    {1032, 184, 0, 0},
    {1130, 203, 118, 0},
    {1030, 183, 109, cmd::kPanelInsertNode},
    {1101, 182, 108, cmd::kPanelDeleteNode},
    {1108, 186, 111, cmd::kPanelMoveNode},
    {1118, 195, 116, 0},
    {1424, 206, 1132, cmd::kFilletTool},
    {1134, 255, 551, cmd::kPanelDeleteFillet},
    {1031, 254, 127, cmd::kPanelEditFillet},
    {1117, 207, 1117, cmd::kChamferTool},
    {1034, 0, 543, 0},
    {1107, 187, 113, 0},
    {1035, 0, 0, 0},
    {1036, 0, 0, 0},
};
const int CLine3DModellPage::kButtonCount = static_cast<int>(sizeof(kButtons) / sizeof(kButtons[0]));

// Each id here needs a row in kButtons, or Activate stops loading at that entry and returns -1.
// Rows with picture 0, such as 1007 and 1035, are left out on purpose, because they show their
// caption.
const UINT CLine3DModellPage::kPictureOrder[] = {
    1105, 1129, 1216, 1217, 1218, 1033, 1197, 1230, 1107, 1130, 1359, 1118, 1360, 1030, 1424, 1134, 1032, 1108,
    1101, 1219, 1542, 1477, 1622, 1042, 1193, 1627, 1224, 1513, 1133, 1309, 1203, 1031, 1117, 1196, 1646, 1641,
};
const int CLine3DModellPage::kPictureCount = static_cast<int>(sizeof(kPictureOrder) / sizeof(kPictureOrder[0]));

namespace {

// Linear search by id; an id without a row gives null, which callers must test unless an earlier
// check has already found the row.
const CLine3DModellPage::Button* FindButton(UINT id)
{
    for (int i = 0; i < CLine3DModellPage::kButtonCount; ++i)
        if (CLine3DModellPage::kButtons[i].id == id) return &CLine3DModellPage::kButtons[i];
    return nullptr;
}

}  // namespace

CLine3DModellPage* GetLine3DModellPage() { return g_Page; }

CLine3DModellPage::CLine3DModellPage() : m_Box(std::make_unique<CLine3DPageBox>(this))
{
    g_Page = this;
}

CLine3DModellPage::~CLine3DModellPage()
{
    if (m_Box && m_Box->GetSafeHwnd()) m_Box->KillTimer(kUpdateTimer);
    // Cleared only while it still points here, so destroying an older page does not hide a newer
    // one that has taken its place.
    if (g_Page == this) g_Page = nullptr;
}

CString CLine3DModellPage::ToolTipText(UINT id)
{
    const Button* b = FindButton(id);
    if (!b || !b->tip) return "Surface Modell Page";
    return LoadResString(b->tip);
}

void CLine3DModellPage::OnSize(int cx, int cy)
{
    CWnd::OnSize(cx, cy);
    // The buttons come the first time the page gets a size (its tab shown).
    if (cx > 0 && cy > 0) Activate();
    if (m_Box->GetSafeHwnd()) m_Box->MoveWindow(CRect(0, 0, cx, cy));
}

// Works in two stages. The window is tried again on a later call if it could not be made, whereas
// pictures and tips get a single pass: prepared is set before the loading starts, so a failure
// there is reported by that call and later calls return 0.
int CLine3DModellPage::Activate()
{
    if (!m_Box->GetSafeHwnd()) {
        if (!GetSafeHwnd() || !m_Box->CreateAsChild(this)) return -1;
        const CRect r = GetClientRect();
        m_Box->MoveWindow(r);
        m_Box->ShowWindow(SW_SHOW);
    }
    if (prepared) return 0;
    prepared = 1;
    int result = 0;
    for (int i = 0; i < kPictureCount; ++i) {
        const Button* b = FindButton(kPictureOrder[i]);
        if (!b || !SetDialogButtonImage(m_Box.get(), b->id, b->picture)) {
            // A failed picture ends the picture loop but not the method: tips and enabled states
            // are still set, so the page stays usable with captions.
            result = -1;
            break;
        }
    }
    for (int i = 0; i < kButtonCount; ++i)
        if (CWnd* w = m_Box->GetDlgItem(kButtons[i].id)) SetWindowToolTip(w, ToolTipText(kButtons[i].id));
    UpdateButtons();
    return result;
}

// Without a main frame or an active document the answer is false. Otherwise the command column
// decides who is asked: 1641 carries cmd::kPointFree, so the frame answers for that command, while
// 1193 has 0 and is looked up among the page's own commands.
bool CLine3DModellPage::IsButtonEnabled(UINT id)
{
    const Button* b = FindButton(id);
    if (!b) return false;
    CMainFrame* frame = GetMainFrame();
    if (!frame || !GetActiveVexoDoc(false)) return false;
    if (b->command) return frame->IsCommandEnabled(b->command);
    return IsLines3DCommand(id);
}

void CLine3DModellPage::UpdateButtons()
{
    if (!m_Box->GetSafeHwnd()) return;
    for (int i = 0; i < kButtonCount; ++i) {
        CWnd* w = m_Box->GetDlgItem(kButtons[i].id);
        if (!w) continue;
        const bool on = IsButtonEnabled(kButtons[i].id);
        // The state is compared first because this runs on each timer tick; enabling a window
        // again without need could make it flicker.
        if (w->IsWindowEnabled() != on) w->EnableWindow(on);
    }
}

void CLine3DModellPage::Press(UINT id)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame) return;
    CVexoDoc* doc = GetActiveVexoDoc(true);
    if (!doc || !IsButtonEnabled(id)) return;
    const Button* b = FindButton(id);
    // Stored after the checks, so a refused press leaves the previous Repeat in place. The lambda
    // captures nothing and reads this field when Repeat runs, and it goes through Press again, so
    // the document and the enabled state are tested afresh.
    m_LastButton = id;
    SetRepeat(this, [](CObject* target) {
        if (auto* page = dynamic_cast<CLine3DModellPage*>(target)) page->Press(page->m_LastButton);
    });
    if (b->command) frame->RouteCommand(b->command, nullptr);
    else StartLines3DCommand(id, doc);
}

// ---------------------------------------------------------------- the buttons' window

bool CLine3DPageBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTimer(kUpdateTimer, kUpdateMs);
    // By the dialog convention, false tells the caller not to move the focus to the first control.
    return false;
}

void CLine3DPageBox::OnCancel()
{
    // Esc on the page ends the running command as it does in the view.
    if (CMainFrame* frame = GetMainFrame()) frame->RunCommand(cmd::kStop);
}

void CLine3DPageBox::OnButton(UINT id) { m_Page->Press(id); }

void CLine3DPageBox::OnTimer(UINT_PTR id)
{
    if (id == kUpdateTimer) m_Page->UpdateButtons();
}

// ---------------------------------------------------------------- registration

void RegisterLines3DCommands(CVexoDoc* doc)
{
    // The hooks are installed before doc is tested, so a call with null still sets them. They read
    // the option and the view's mark size when called, which lets later changes take effect
    // without a new registration.
    MeshDrawHooks hooks;
    hooks.drawNormals = [] { return g_OptionSystem.m_DrawingPage.m_bDrawNormals != 0; };
    hooks.markerSize = [](const CView3d* view) { return view ? view->m_MarkSize : 0.0; };
    SetMeshDrawHooks(hooks);
    if (!doc || doc->HasCommand(cmd::kMeshFace)) return;
    doc->OnCommand(cmd::kMeshFace, [doc] { CmdMeshFace(doc); });
}
