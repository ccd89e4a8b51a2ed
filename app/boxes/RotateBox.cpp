/*
 * Two boxes take a typed angle. The shared CRotateBox copies its text into a buffer that the
 * calling command owns, then calls that command's work function, so parsing is left to the caller.
 * CRotateMSKBox, one per document, parses the text itself and turns the document's coordinate
 * system: three points are turned in local coordinates, taken to world coordinates and made into
 * the new system. Both boxes are hidden rather than destroyed on OK and Esc, so their last text
 * stays for the next showing.
 */
#include "app/boxes/RotateBox.h"

#include "app/boxes/BoxInput.h"
#include "curves/pointlist/line.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/textfunc.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr UINT kCmdRotateSystem = 32878;

CRotateBox* g_RotateBox = nullptr;

// One box per document, kept while the program runs.
std::map<const CVexoDoc*, std::unique_ptr<CRotateMSKBox>>& SystemBoxes()
{
    // The map is allocated and not deleted, so no box destructor runs during static destruction at
    // exit. An entry goes only through ForgetRotateMSKBox.
    static auto* boxes = new std::map<const CVexoDoc*, std::unique_ptr<CRotateMSKBox>>;
    return *boxes;
}

double TokenValue(const char* token)
{
    double v = 0.0;
    return token && ParseNumber(token, v) ? v : 0.0;
}

}  // namespace

// ---- CRotateBox -----------------------------------------------------------------

CRotateBox* GetRotateBox() { return g_RotateBox; }

// All callers share one box, so a second call before OK replaces the text, document and caller of
// the first. Status text 241 is set last and takes the place of the 244 set in Begin.
void ShowRotateBox(char* text, CVexoDoc* doc, WorkFunction caller)
{
    if (!g_RotateBox) g_RotateBox = new CRotateBox;
    if (!g_RotateBox->GetSafeHwnd() && !g_RotateBox->Create(nullptr)) {
        ErrorBox("RotateBox==NULL!");
        return;
    }
    g_RotateBox->Begin(text, doc, caller);
    SetStatusTextId(241);
}

CRotateBox::CRotateBox() : CDialog(IDD, nullptr) {}

void CRotateBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_TEXT, m_Text);
    DDV_MaxChars(dx, m_Text, kMaxText);
}

// Keeps the pointer to the caller's buffer, not a copy, so the buffer must stay alive until
// Deliver has written to it.
void CRotateBox::Begin(char* text, CVexoDoc* doc, WorkFunction caller)
{
    if (!doc) {
        ErrorBox("pDoc=NULL!\nCRotateBox");
        return;
    }
    if (!text) {
        ErrorBox("p0=NULL!\nCRotateBox");
        return;
    }
    m_pDoc = doc;
    m_Caller = caller;
    m_pText = text;
    m_Text = text;
    UpdateData(false);
    ShowWindow(SW_SHOW);
    FocusEditSelectAll(this, IDC_TEXT);
    SetStatusTextId(244);
}

int CRotateBox::Deliver()
{
    if (m_pText) {
        // A text of kMaxText characters gets no zero from strncpy, hence the next line. Shorter
        // texts are padded with zeros, so all 41 bytes of the buffer are written each time.
        std::strncpy(m_pText, m_Text.GetString(), kMaxText);
        m_pText[kMaxText] = '\0';
    }
    if (!m_Caller) return 0;
    m_Caller(0, m_pDoc, nullptr);
    return 0;
}

void CRotateBox::OnOK()
{
    // The edit refuses a longer text, so the exchange cannot fail here.
    if (!UpdateData(true)) return;
    // Hidden before the caller runs: a caller that shows the box again for another angle would
    // otherwise have it hidden on return.
    ShowWindow(SW_HIDE);
    Deliver();
}

// The caller is not called and its buffer keeps the previous angle.
void CRotateBox::OnCancel() { ShowWindow(SW_HIDE); }

// The three fixed angles work as an immediate OK. What stands in the edit is not read, so a
// half-typed text is dropped.
void CRotateBox::OnButton(UINT id)
{
    const char* angle = id == IDC_PLUS_90 ? "90" : id == IDC_MINUS_90 ? "-90" : id == IDC_180 ? "180" : nullptr;
    if (!angle) return CDialog::OnButton(id);
    ShowWindow(SW_HIDE);
    m_Text = angle;
    Deliver();
}

// ---- CRotateMSKBox --------------------------------------------------------------

double RotateMSKAngle(const char* text)
{
    // Tokens after the third are ignored. Minutes and seconds are cut to whole numbers, so "90
    // 30.9" counts as 90 degrees 30 minutes; "90 0 0" gives about -1.5708.
    char* tokens[256] = {};
    const int n = text ? SplitTokens(text, tokens, " \t", 256) : 0;
    const double degrees = n > 0 ? TokenValue(tokens[0]) : 0.0;
    const int minutes = n > 1 ? static_cast<int>(TokenValue(tokens[1])) : 0;
    const int seconds = n > 2 ? static_cast<int>(TokenValue(tokens[2])) : 0;
    return -DmsToRadians(degrees, minutes, seconds);
}

CRotateMSKBox* GetRotateMSKBox(CVexoDoc* doc)
{
    // find, unlike operator[], does not leave an empty slot behind for a document that has no box
    // yet.
    auto it = SystemBoxes().find(doc);
    return it == SystemBoxes().end() ? nullptr : it->second.get();
}

// Destroys the box, so a pointer got earlier from GetRotateMSKBox must not be used afterwards.
void ForgetRotateMSKBox(CVexoDoc* doc) { SystemBoxes().erase(doc); }

int CmdRotateSystemAboutAxis(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdRotateSystemAboutAxis);
    auto& slot = SystemBoxes()[doc];
    if (!slot) slot = std::make_unique<CRotateMSKBox>();
    // If the window cannot be made, the box object stays in its slot and the next run of the
    // command tries again.
    if (!slot->GetSafeHwnd() && !slot->Create(nullptr)) {
        ErrorBox("RotateMSKBox==NULL!");
        return 1;
    }
    slot->ShowFor(doc);
    return 0;
}

void RegisterRotateSystemCommand(CVexoDoc* doc)
{
    if (!doc || doc->HasCommand(kCmdRotateSystem)) return;
    doc->OnCommand(kCmdRotateSystem, [doc] { CmdRotateSystemAboutAxis(doc); });
}

CRotateMSKBox::CRotateMSKBox() : CDialog(IDD, nullptr) {}

void CRotateMSKBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_TEXT, m_Text);
    DDV_MaxChars(dx, m_Text, kMaxText);
    DDX_Radio(dx, IDC_AXIS_X, m_Axis);
}

void CRotateMSKBox::ShowFor(CVexoDoc* doc)
{
    if (!doc) {
        ErrorBox("pDoc=NULL!\nCRotateBox");
        return;
    }
    // Without a live 3D view the box is not shown and keeps its former view and document. The
    // stored view may close later, so each use passes it through LiveView3d again.
    CView3d* view = LiveView3d(doc->GetView3d());
    if (!view) return;
    m_pView = view;
    m_pDoc = doc;
    UpdateData(false);
    ShowWindow(SW_SHOW);
    FocusEditSelectAll(this, IDC_TEXT);
    SetStatusTextId(244);
    ShowAxisArrow();
}

void CRotateMSKBox::ShowAxisArrow()
{
    CView3d* view = LiveView3d(m_pView);
    if (!view) return;
    view->ClearTemporaries();
    // The turn about the chosen axis through the origin.
    static const CPoint3d kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // An index outside 0 to 2, such as -1 for no radio button set, shows the X axis.
    const int axis = m_Axis >= 0 && m_Axis < 3 ? m_Axis : 0;
    view->AddRotationArrow(CPoint3d(0, 0, 0), kAxes[axis]);
}

void CRotateMSKBox::OnButton(UINT id)
{
    if (id < IDC_AXIS_X || id > IDC_AXIS_Z) return CDialog::OnButton(id);
    // Relies on the three ids being consecutive: 1077 - 1076 gives 1, the Y axis.
    m_Axis = static_cast<int>(id - IDC_AXIS_X);
    ShowAxisArrow();
}

void CRotateMSKBox::OnOK()
{
    if (!UpdateData(true)) return;
    m_Angle = RotateMSKAngle(m_Text);
    CVexoDoc* doc = m_pDoc;
    if (doc) {
        const CPoint3d O(0, 0, 0), X(100, 0, 0), Y(0, 100, 0), Z(0, 0, 100);
        CPoint3d p[3] = {O, X, Y};
        // A point on the turning axis does not move, so only the others are turned: Y about the X
        // axis, X about the Y axis, both about Z.
        if (m_Axis == 0) {
            p[2].RotateAboutLine(O, X, m_Angle);
        } else if (m_Axis == 1) {
            p[1].RotateAboutLine(O, Y, m_Angle);
        } else {
            p[1].RotateAboutLine(O, Z, m_Angle);
            p[2].RotateAboutLine(O, Z, m_Angle);
        }
        CPoint3d o, ax, ay, az;
        doc->GetSystemCoordAxes(o, ax, ay, az);
        // The points were turned in local coordinates; the current axes take them to the world, so
        // each OK turns the system further from where it stands now.
        for (CPoint3d& q : p) q.ToWorldAxes(o, ax, ay, az);
        if (m_System.SetFrom3Points(p[0], p[1], p[2]) == 0) {
            // The undo step gets the axes read before the turn. If the three points give no
            // system, neither undo nor document is touched and the box just hides.
            doc->WriteUndoView(o, ax, ay, az);
            if (CView3d* view = LiveView3d(m_pView)) view->ClearTemporaries();
            doc->SetSystemCoord(m_System.m_Origin, m_System.m_AxisX, m_System.m_AxisY, m_System.m_AxisZ, 1);
            doc->RedrawActiveView();
        }
    }
    ShowWindow(SW_HIDE);
}

void CRotateMSKBox::OnCancel()
{
    // No Cancel button: Esc only hides the box, its arrow goes with it.
    if (CView3d* view = LiveView3d(m_pView)) {
        view->ClearTemporaries();
        view->Redraw();
    }
    ShowWindow(SW_HIDE);
}
