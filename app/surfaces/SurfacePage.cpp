/*
 * Keeps a column of buttons in step with the commands the main frame will accept. Opening the page
 * puts tips and pictures on the buttons and starts a timer, whose ticks ask the frame about the
 * table's buttons and enable or disable them. A press asks the frame again, remembers the button
 * for Repeat and then routes the command.
 */
#include "app/surfaces/SurfacePage.h"

#include "app/shell/CommandIds.h"
#include "app/shell/MainFrm.h"
#include "app/surfaces/SurfaceCommands.h"
#include "document/vexodoc.h"
#include "platform/picture_button.h"
#include "platform/resources.h"

IMPLEMENT_DYNCREATE(CSurfaceModellPage, CDialog)

namespace {

constexpr UINT kUpdateTimer = 1;
constexpr UINT kUpdateMs = 300;

}  // namespace

// Rows hold control id, picture and tip. Row 1529 has picture 508 but tip 0, so it gets the
// default text; row 1403 has tip 490 but no picture.
const CSurfaceModellPage::Button CSurfaceModellPage::kButtons[34] = {
    {1220, 285, 480}, {1109, 287, 481}, {1222, 288, 483}, {1233, 333, 485}, {1626, 579, 497}, {1221, 286, 482},
    {1529, 508, 0},   {1541, 516, 0},   {1743, 0, 0},     {1840, 799, 0},   {1409, 510, 491}, {1130, 511, 488},
    {1400, 486, 489}, {1624, 577, 496}, {1737, 186, 0},   {1762, 0, 0},     {1228, 290, 0},   {1235, 295, 486},
    {1411, 490, 492}, {1432, 519, 493}, {1531, 513, 495}, {1512, 512, 0},   {1563, 555, 0},   {1823, 0, 0},
    {1265, 0, 0},     {1444, 484, 494}, {1226, 289, 484}, {1291, 334, 487}, {1403, 0, 490},   {1305, 344, 0},
    {1763, 0, 0},     {1129, 201, 0},   {1196, 0, 0},     {1402, 0, 0},
};

// An id added here needs a kButtons row with a nonzero picture, since the loader passes picture 0
// for an id it cannot find there.
const UINT CSurfaceModellPage::kPictureOrder[26] = {1220, 1221, 1109, 1222, 1129, 1226, 1228, 1235, 1233,
                                                    1291, 1444, 1400, 1411, 1432, 1409, 1130, 1531, 1624,
                                                    1626, 1529, 1512, 1541, 1563, 1737, 1305, 1840};

CString CSurfaceModellPage::ToolTipText(UINT id)
{
    for (const Button& b : kButtons)
        if (b.id == id && b.tip) return LoadResString(b.tip);
    return kDefaultTip;
}

CSurfaceModellPage::CSurfaceModellPage() : CDialog(IDD, nullptr) {}

CSurfaceModellPage::~CSurfaceModellPage()
{
    if (GetSafeHwnd()) KillTimer(kUpdateTimer);
}

bool CSurfaceModellPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadButtonImages();
    SetTimer(kUpdateTimer, kUpdateMs);
    UpdateButtons();
    return false;
}

int CSurfaceModellPage::LoadButtonImages()
{
    if (m_ImagesLoaded) return 0;
    for (const Button& b : kButtons)
        if (CWnd* w = GetDlgItem(b.id)) SetWindowToolTip(w, ToolTipText(b.id));
    for (UINT id : kPictureOrder) {
        UINT picture = 0;
        for (const Button& b : kButtons)
            if (b.id == id) picture = b.picture;
        if (!SetDialogButtonImage(this, id, picture)) return -1;
    }
    // Set only after the whole list succeeded, so a call after a failure starts again from the
    // first button.
    m_ImagesLoaded = 1;
    return 0;
}

void CSurfaceModellPage::OnCancel()
{
    if (CMainFrame* frame = GetMainFrame()) frame->RunCommand(cmd::kStop);
}

void CSurfaceModellPage::OnTimer(UINT_PTR id)
{
    if (id == kUpdateTimer) UpdateButtons();
}

void CSurfaceModellPage::UpdateButtons()
{
    if (!GetSafeHwnd()) return;
    CMainFrame* frame = GetMainFrame();
    for (const Button& b : kButtons) {
        CWnd* w = GetDlgItem(b.id);
        if (!w) continue;
        const bool on = frame && frame->IsCommandEnabled(cmd::SurfacePageCommand(b.id));
        // Only a changed state is written, which spares the window needless calls on every 300 ms
        // tick. Without a main frame the buttons go disabled.
        if (w->IsWindowEnabled() != on) w->EnableWindow(on);
    }
}

void CSurfaceModellPage::Press(UINT id)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame) return;
    CVexoDoc* doc = GetActiveVexoDoc(true);
    if (!doc) return;
    const UINT command = cmd::SurfacePageCommand(id);
    // The button's look may be a timer tick old, and Repeat arrives without a click, so the rule
    // is asked again. A refused press leaves m_LastButton as it was.
    if (!frame->IsCommandEnabled(command)) return;
    m_LastButton = id;
    // The page's press is the Repeat action; a command that keeps one of its
    // own replaces it with the same command.
    SetRepeat(this, [](CObject* target) {
        if (auto* page = dynamic_cast<CSurfaceModellPage*>(target)) page->Press(page->m_LastButton);
    });
    frame->RouteCommand(command, nullptr);
}

void CSurfaceModellPage::OnButton(UINT id) { Press(id); }
