/*
 * Turns clicks, typed lengths, axis buttons or picked points into a unit direction and a distance
 * for the requesting command. A request binds the caller's buffers to one of two long-lived
 * modeless boxes and starts a click work function; whichever way the shift is then defined, it
 * reaches the caller through Deliver. A work function gets a nonzero low word in flag to set
 * itself up and zero when a click or point has come, and it keeps its progress in globals, so
 * constructions of one kind cannot overlap. The modal boxes only exchange their fields, except
 * that two points can extend a recorded move after its dialog has closed.
 */
#include "app/boxes/DirectionBox.h"

#include "app/boxes/BoxInput.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/PointBox.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

namespace {

// Figure n is bit n-1: the byte E7 clears bits 19 and 20, which are figures 20 and 21, while EF in
// the line mask clears bit 20 alone.
constexpr DWORD kPointMask = 0x1FE7FFFF;  // every figure but 20 and 21
constexpr DWORD kLineMask = 0x1FEFFFFF;   // every figure but 21
constexpr COLORREF kArrowColour = 0x00FFFF;

// Made by the first request and reused by later ones, so the typed lengths carry over.
CDirMoveBox* g_MoveBox = nullptr;
CDirMoveBox2D* g_MoveBox2D = nullptr;

// The click constructions of the two boxes: the box whose work function
// runs, its step, and the points taken so far.
CDirMoveBox* g_PickBox = nullptr;
CDirMoveBox2D* g_PickBox2D = nullptr;
// Shared with g_PickFirst by the 3D and the 2D click functions: 1 waits for the first point, 2 for
// the second. The setup of either function puts it back to 1.
int g_PickStep = 1;
CPoint3d g_PickFirst;

// The two-point constructions through the point boxes keep their points
// from use to use, so the boxes offer them again.
CPoint3d g_TwoPoints[2];
int g_TwoPointsStep = 1;
void* g_TwoPointsBox = nullptr;  // CDirMoveBox* or CDirMoveBox2D*
// Tells which type g_TwoPointsBox really points to. The pointer is cast back by this flag alone,
// so the two must be set together.
bool g_TwoPoints2D = false;

// The line-and-distance step of the 2D box.
CString g_LineDistanceText = "10";

// The two-point addition of CDirDistBox.
CPoint3d* g_StepDir = nullptr;
// StepPointsWork writes through these two after the dialog has closed, so the move they point to
// must live until the second point has come.
double* g_StepDist = nullptr;
CPoint3d g_StepPoints[2];
int g_StepPointsStep = 1;

// The shift runs from a to b: (0,0,0) and (3,4,0) give the direction (0.6,0.8,0) and the distance
// 5.
void DeliverTwoPoints(const CPoint3d& a, const CPoint3d& b)
{
    CPoint3d dir;
    const double dist = UnitAndLength(b - a, dir);
    if (g_TwoPoints2D) static_cast<CDirMoveBox2D*>(g_TwoPointsBox)->Deliver(dir, dist);
    else static_cast<CDirMoveBox*>(g_TwoPointsBox)->Deliver(dir, dist);
}

// Button "Ввести 2 Точки" of both boxes: the first and the second point
// through the point box of the box's kind, then the shift between them.
void TwoPointsWork(int flag, CVexoDoc* doc, void* argument)
{
    // The argument is the box on this setup call only. Setup asks for the first point, the next
    // call moves to step 2 and asks for the second, and the one after that delivers.
    if (flag & 0xFFFF) {
        g_TwoPointsBox = argument;
        g_TwoPointsStep = 1;
    } else if (g_TwoPointsStep == 1) {
        g_TwoPointsStep = 2;
    } else {
        DeliverTwoPoints(g_TwoPoints[0], g_TwoPoints[1]);
        return;
    }
    CPoint3d* buffer = &g_TwoPoints[g_TwoPointsStep - 1];
    if (g_TwoPoints2D) ShowPoint2DBox(buffer, doc, &TwoPointsWork, 1);
    else ShowPoint3dBox(buffer, doc, &TwoPointsWork);
    SetStatusTextId(g_TwoPointsStep == 1 ? 167 : 168);
}

// The kind must be set before TwoPointsWork runs, as its setup call already chooses the point box
// by it. The hidden box keeps its bound buffers for Deliver.
void StartTwoPoints(CDialog* box, CVexoDoc* doc, bool twoD)
{
    box->ShowWindow(SW_HIDE);
    g_TwoPoints2D = twoD;
    TwoPointsWork(1, doc, box);
}

// The two points of CDirDistBox: their vector is added to the recorded move.
void StepPointsWork(int flag, CVexoDoc* doc, void*)
{
    if (flag & 0xFFFF) {
        g_StepPointsStep = 1;
    } else if (g_StepPointsStep == 1) {
        g_StepPointsStep = 2;
    } else {
        if (!g_StepDir || !g_StepDist) return;
        // The whole motion is computed before either target is overwritten. A move of 30 along
        // (1,0,0) plus points (0,0,0) and (0,40,0) makes (30,40,0), stored as the direction
        // (0.6,0.8,0) and the distance 50.
        const CPoint3d motion = *g_StepDir * *g_StepDist + (g_StepPoints[1] - g_StepPoints[0]);
        *g_StepDist = UnitAndLength(motion, *g_StepDir);
        return;
    }
    ShowPoint3dBox(&g_StepPoints[g_StepPointsStep - 1], doc, &StepPointsWork);
    SetStatusTextId(g_StepPointsStep == 1 ? 167 : 168);
}

// A picked point primitive's point; false (with the pick's own message)
// when there is none.
bool PickPrimPoint(CVexoDoc* doc, CView3d* view, CPoint3d& p)
{
    // Both document calls report success as 0; p is meaningful only when this returns true.
    CSelectPrim prim;
    if (doc->PickPoint(view, &prim, kPointMask) != 0) return false;
    return doc->GetPointOfPrim(&prim, &p) == 0;
}

// The unit axis of an axis button and the edit whose length goes with it.
bool AxisOfButton(UINT id, CPoint3d& axis, int& lengthIndex)
{
    // The 2D box uses the same id numbers for its X and Y buttons, so one table serves both boxes.
    // For another id the outputs stay untouched.
    switch (id) {
    case CDirMoveBox::IDC_PLUS_X: axis = {1, 0, 0}; lengthIndex = 0; return true;
    case CDirMoveBox::IDC_MINUS_X: axis = {-1, 0, 0}; lengthIndex = 0; return true;
    case CDirMoveBox::IDC_PLUS_Y: axis = {0, 1, 0}; lengthIndex = 1; return true;
    case CDirMoveBox::IDC_MINUS_Y: axis = {0, -1, 0}; lengthIndex = 1; return true;
    case CDirMoveBox::IDC_PLUS_Z: axis = {0, 0, 1}; lengthIndex = 2; return true;
    case CDirMoveBox::IDC_MINUS_Z: axis = {0, 0, -1}; lengthIndex = 2; return true;
    default: return false;
    }
}

}  // namespace

// ---- CDistStepsBox ------------------------------------------------------------

CDistStepsBox::CDistStepsBox(CWnd* parent) : CDialog(IDD, parent) {}

void CDistStepsBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_DISTANCE, m_Distance);
    DDX_Text(dx, IDC_STEPS, m_Steps);
    // Must come right after the exchange of the steps, as it checks the value just read.
    DDV_MinMaxInt(dx, m_Steps, 1, kMaxSteps);
    DDX_Check(dx, IDC_TO_TABLE, m_ToTable);
}

// ---- CDirDistBox ----------------------------------------------------------------

CDirDistBox::CDirDistBox(CWnd* parent) : CDialog(IDD, parent) {}

void CDirDistBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_DIRECTION, m_Direction);
    DDX_Text(dx, IDC_DISTANCE, m_Distance);
}

void CDirDistBox::OnButton(UINT id)
{
    if (id != IDC_TWO_POINTS) return CDialog::OnButton(id);
    // Looked up before anything closes, so without an active document the dialog stays open with
    // its texts.
    CVexoDoc* doc = GetActiveVexoDoc();
    if (!doc) {
        InfoBoxId(IDS_NO_ACTIVE_DOC);
        return;
    }
    // The points come after this dialog has closed: the move is kept
    // outside it, and the dialog's texts are not read back.
    g_StepDir = m_pStepDir;
    g_StepDist = m_pStepDist;
    EndDialog(IDCANCEL);
    StepPointsWork(1, doc, nullptr);
}

// ---- CDirMoveBox ----------------------------------------------------------------

CDirMoveBox* GetDirMoveBox() { return g_MoveBox; }

void ShowDirMoveBox(CPoint3d* dir, double* dist, CVexoDoc* doc, WorkFunction caller)
{
    if (!g_MoveBox) g_MoveBox = new CDirMoveBox;
    // The object can exist without a window, so the window is checked separately. If Create fails
    // the object stays, and the next request tries again.
    if (!g_MoveBox->GetSafeHwnd() && !g_MoveBox->Create(nullptr)) {
        ErrorBox("DirMoveBox==NULL!");
        return;
    }
    g_MoveBox->Begin(dir, dist, doc, caller);
}

CDirMoveBox::CDirMoveBox() : CDialog(IDD, nullptr) {}

void CDirMoveBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_LENGTH_X, m_LengthX);
    DDX_Text(dx, IDC_LENGTH_Y, m_LengthY);
    DDX_Text(dx, IDC_LENGTH_Z, m_LengthZ);
}

// The arguments are checked before anything is stored, so a refused request leaves an earlier
// binding intact. Only the pointers are kept: the buffers must live until Deliver.
void CDirMoveBox::Begin(CPoint3d* dir, double* dist, CVexoDoc* doc, WorkFunction caller)
{
    if (!doc) {
        ErrorBox("pDoc=NULL!\n CDirMoveBox");
        return;
    }
    if (!dir) {
        ErrorBox("dir=NULL!\n CDirMoveBox");
        return;
    }
    if (!dist) {
        ErrorBox("dist=NULL!\n CDirMoveBox");
        return;
    }
    m_pDoc = doc;
    m_pDir = dir;
    m_pDist = dist;
    m_Caller = caller;
    UpdateData(false);
    ShowWindow(SW_SHOW);
    doc->MouseInputById(&DirMovePickWork, 197, this);
}

// The order matters: the input ends first, so that an input started by the caller is not stopped
// here, and the buffers are filled before the caller reads them. With the call last, the caller
// may bind the box to a new request.
void CDirMoveBox::Deliver(const CPoint3d& dir, double dist)
{
    if (m_pDoc) m_pDoc->end_scan();
    ShowWindow(SW_HIDE);
    if (m_pDir) *m_pDir = dir;
    if (m_pDist) *m_pDist = dist;
    if (m_Caller) m_Caller(0, m_pDoc, nullptr);
}

// The three lengths are components of one vector: 100, 100, 100 gives a distance of about 173.2,
// not 100.
void CDirMoveBox::OnOK()
{
    UpdateData(true);
    const CPoint3d v(EvalTypedValue(m_pDoc, m_LengthX), EvalTypedValue(m_pDoc, m_LengthY),
                     EvalTypedValue(m_pDoc, m_LengthZ));
    CPoint3d dir;
    const double dist = UnitAndLength(v, dir);
    Deliver(dir, dist);
}

// Cancel of either direction box: no input stays running and what the
// command had selected is let go; the caller hears nothing.
static void CancelDirectionInput(CDialog* box, CVexoDoc* doc)
{
    if (doc) {
        doc->end_scan();
        doc->FreeSelected();
    }
    box->ShowWindow(SW_HIDE);
}

void CDirMoveBox::OnCancel() { CancelDirectionInput(this, m_pDoc); }

void CDirMoveBox::OnButton(UINT id)
{
    CPoint3d axis;
    int index = 0;
    // An axis button uses its own length and ignores the other two: minus Y with 25 typed delivers
    // (0,-1,0) and 25.
    if (AxisOfButton(id, axis, index)) {
        UpdateData(true);
        const CString* lengths[] = {&m_LengthX, &m_LengthY, &m_LengthZ};
        Deliver(axis, EvalTypedValue(m_pDoc, *lengths[index]));
    } else if (id == IDC_TWO_POINTS) {
        StartTwoPoints(this, m_pDoc, false);
    } else {
        CDialog::OnButton(id);
    }
}

void DirMovePickWork(int flag, CVexoDoc* doc, void* argument)
{
    // The argument is the box at setup and the clicked view afterwards.
    if (flag & 0xFFFF) {
        g_PickBox = static_cast<CDirMoveBox*>(argument);
        g_PickStep = 1;
        return;
    }
    auto* view = static_cast<CView3d*>(argument);
    if (!doc || !g_PickBox) return;
    if (g_PickStep == 1) {
        // A miss leaves the step at 1 and the input running, so the user can click again.
        if (!PickPrimPoint(doc, view, g_PickFirst)) return;
        g_PickBox->ShowWindow(SW_HIDE);
        SetStatusTextId(168);
        g_PickStep = 2;
        return;
    }
    doc->end_scan();
    CPoint3d second;
    if (!PickPrimPoint(doc, view, second)) return;
    CPoint3d dir;
    const double dist = UnitAndLength(second - g_PickFirst, dir);
    g_PickBox->Deliver(dir, dist);
}

// ---- CDirMoveBox2D ----------------------------------------------------------------

CDirMoveBox2D* GetDirMoveBox2D() { return g_MoveBox2D; }

void ShowDirMoveBox2D(CPoint3d* dir, double* dist, CVexoDoc* doc, WorkFunction caller)
{
    if (!g_MoveBox2D) g_MoveBox2D = new CDirMoveBox2D;
    if (!g_MoveBox2D->GetSafeHwnd() && !g_MoveBox2D->Create(nullptr)) {
        ErrorBox("DirMoveBox2D==NULL!");
        return;
    }
    g_MoveBox2D->Begin(dir, dist, doc, caller);
}

CDirMoveBox2D::CDirMoveBox2D() : CDialog(IDD, nullptr) {}

void CDirMoveBox2D::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_LENGTH_X, m_LengthX);
    DDX_Text(dx, IDC_LENGTH_Y, m_LengthY);
}

void CDirMoveBox2D::Begin(CPoint3d* dir, double* dist, CVexoDoc* doc, WorkFunction caller)
{
    if (!doc) {
        ErrorBox("pDoc=NULL!\n CDirMoveBox");
        return;
    }
    if (!dir) {
        ErrorBox("dir=NULL!\n CDirMoveBox");
        return;
    }
    if (!dist) {
        ErrorBox("dist=NULL!\n CDirMoveBox");
        return;
    }
    // The points are snapped in this view. Without a live one the request ends before anything is
    // bound, and the caller is not called.
    CView3d* view = LiveView3d(doc->GetView3d());
    if (!view) return;
    m_pDoc = doc;
    m_pDir = dir;
    m_pDist = dist;
    m_Caller = caller;
    UpdateData(false);
    doc->MouseInputById(&DirMove2DPickWork, 197, this);
    view->SetSnapMode();
    ShowWindow(SW_SHOW);
}

// Keeps the order of CDirMoveBox::Deliver. The direction is not flattened here: typed lengths,
// axis buttons and clicks bring a z of 0 themselves, while a picked line's direction passes as it
// is.
void CDirMoveBox2D::Deliver(const CPoint3d& dir, double dist)
{
    if (m_pDoc) m_pDoc->end_scan();
    ShowWindow(SW_HIDE);
    if (m_pDir) *m_pDir = dir;
    if (m_pDist) *m_pDist = dist;
    if (m_Caller) m_Caller(0, m_pDoc, nullptr);
}

void CDirMoveBox2D::OnOK()
{
    UpdateData(true);
    // Lengths 30 and 40 give the direction (0.6,0.8,0) and the distance 50.
    const CPoint3d v(EvalTypedValue(m_pDoc, m_LengthX), EvalTypedValue(m_pDoc, m_LengthY), 0);
    CPoint3d dir;
    const double dist = UnitAndLength(v, dir);
    Deliver(dir, dist);
}

void CDirMoveBox2D::OnCancel() { CancelDirectionInput(this, m_pDoc); }

void CDirMoveBox2D::OnButton(UINT id)
{
    CPoint3d axis;
    int index = 0;
    // AxisOfButton also knows the Z buttons, which this box lacks; the index test sends their ids
    // on to the base class.
    if (AxisOfButton(id, axis, index) && index < 2) {
        UpdateData(true);
        Deliver(axis, EvalTypedValue(m_pDoc, index == 0 ? m_LengthX : m_LengthY));
    } else if (id == IDC_TWO_POINTS) {
        StartTwoPoints(this, m_pDoc, true);
    } else if (id == IDC_LINE_DISTANCE) {
        // The buffers stay bound while the line is picked, so its result still goes out through
        // Deliver.
        ShowWindow(SW_HIDE);
        if (m_pDoc) m_pDoc->MouseInputById(&DirMove2DLineWork, 197, this);
    } else {
        CDialog::OnButton(id);
    }
}

void DirMove2DPickWork(int flag, CVexoDoc* doc, void* argument)
{
    if (flag & 0xFFFF) {
        g_PickBox2D = static_cast<CDirMoveBox2D*>(argument);
        g_PickStep = 1;
        return;
    }
    auto* view = static_cast<CView3d*>(argument);
    if (!doc || !g_PickBox2D) return;
    if (g_PickStep == 1) {
        // Snapping falls back to the cursor point: it always yields one.
        doc->SnapPoint2(view, &g_PickFirst);
        g_PickBox2D->ShowWindow(SW_HIDE);
        SetStatusTextId(168);
        g_PickStep = 2;
        return;
    }
    doc->end_scan();
    CPoint3d second;
    doc->SnapPoint2(view, &second);
    CPoint3d first = g_PickFirst;
    // Only the shift in the XY plane counts: (0,0,5) and (3,4,9) give 5, where the distance in
    // space would be about 6.4.
    first.z = second.z = 0;
    CPoint3d dir;
    const double dist = UnitAndLength(second - first, dir);
    g_PickBox2D->Deliver(dir, dist);
}

void DirMove2DLineWork(int flag, CVexoDoc* doc, void* argument)
{
    if (flag & 0xFFFF) {
        g_PickBox2D = static_cast<CDirMoveBox2D*>(argument);
        return;
    }
    auto* view = static_cast<CView3d*>(argument);
    if (!doc || !g_PickBox2D) return;
    doc->end_scan();
    CSelectPrim prim;
    CPoint3d a, b;
    if (doc->PickLine(view, &prim, kLineMask) != 0 || doc->GetLine(&prim, a, b) != 0) return;
    CPoint3d dir;
    // Only the direction is taken from the line, from its first end to its second; its length is
    // dropped, as the distance is typed below.
    UnitAndLength(b - a, dir);
    CView3d* live = LiveView3d(view);
    // Shows which way the distance will run while the modal box waits.
    if (live) live->AddDirectionArrow(a, dir, kArrowColour);
    CDistBox box(g_LineDistanceText);
    const INT_PTR result = box.DoModal();
    // Done before the result is tested, so that the arrow goes after Cancel too.
    if (live) live->ClearTemporaries();
    if (result != IDOK) return;
    // Remembered only after OK, and offered at the next use.
    g_LineDistanceText = box.m_Text;
    g_PickBox2D->Deliver(dir, EvalTypedValue(doc, box.m_Text));
}
