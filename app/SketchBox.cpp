/*
 * Places dimensions on a sketch with the mouse, from a toolbox that stays open meanwhile, and
 * supplies the box for a dimension's name and value. A button starts one of three work functions,
 * which share g_Dim: its step goes from 1 and 2, the clicks that define the dimension, to 4, where
 * the new dimension follows the cursor. PlaceDimension hands the dimension over to its sketch, and
 * from then on it is looked up through that sketch. Closing the toolbox ends the command and the
 * editing of the document's sketches.
 */
#include "app/SketchBox.h"

#include "app/BoxInput.h"
#include "app/MainFrm.h"
#include "architecture/smartline.h"
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "document/vexodoc.h"
#include "geometry/systemcoord.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "view3d/window/View3d.h"

#include <new>

namespace {

std::function<void(CDimensBox&)> g_DimensBoxScript;
CSketchBox* g_SketchBox = nullptr;

constexpr DWORD kAnyFigure = 0x1FEFFFFF;
constexpr DWORD kSketches = 0x40;

// ---- The parameter dialog as the model asks for it -----------------------------------------

bool RunDimensBox(CDimens* dimension, CString& name, CString& value)
{
    // The constructor fetches texts from the dimension, but the caller's texts replace them. Name
    // and value are written back only after OK, so a cancelled box leaves both unchanged.
    CDimensBox box(dimension);
    box.m_strName = name;
    box.m_strValue = value;
    if (box.DoModal() != IDOK) return false;
    name = box.m_strName;
    value = box.m_strValue;
    return true;
}

void OpenSketchEditor(CSmartLine* line)
{
    // SetSketchModule is paired with RestoreModule in CSketchBox::OnCancel, which switches the
    // frame back when the toolbox closes. A missing frame does not keep the toolbox from opening.
    if (CMainFrame* frame = GetMainFrame()) frame->SetSketchModule(line);
    if (CSketchBox* box = MakeSketchBox()) box->ShowForSketch(line);
}

// The comma expression installs both hooks as a side effect of initialising this constant, so no
// explicit call is needed; the value itself is just true.
const bool g_HooksInstalled = (SetDimensEditDialog(&RunDimensBox), SetSketchEditorHook(&OpenSketchEditor), true);

// ---- What a dimension command keeps between its clicks ----------------------------------------

struct DimCommand {
    // 0 before a command has started, 1 waiting for the first click, 2 for the second, 4 dragging
    // the placed dimension. The work functions ignore other values.
    int step = 0;
    short kind = CONSTR_X_CONST;  // of the linear command
    CSelectPrim first;
    CSelectPrim second;
    CPoint3d firstPoint;
    CPoint3d last;
    bool haveLast = false;
    // The dimension being placed, found again through its sketch.
    DWORD sketchId = 0;
    CPartID sketchPart;
    CDimens* placed = nullptr;
};
DimCommand g_Dim;

// Gives the dimension being placed only while its sketch still exists and still lists it,
// otherwise null. The stored pointer is merely compared until it is found in m_Dimens, so a
// dimension deleted in the meantime, by an undo for instance, is not followed.
CDimens* PlacedDimension(CVexoDoc* doc)
{
    if (!doc || !g_Dim.placed) return nullptr;
    auto* line = dynamic_cast<CSmartLine*>(doc->GetFigure(g_Dim.sketchPart, g_Dim.sketchId));
    if (!line) return nullptr;
    for (CConstraint* c : line->m_Dimens)
        if (c == g_Dim.placed) return g_Dim.placed;
    return nullptr;
}

// The cursor of the view's last press or move as a point of the
// document's current system.
CPoint3d CursorInDocument(CVexoDoc* doc, CView3d* view)
{
    CPoint3d p = view->ClientToWorld(view->m_MovePos[0], view->m_MovePos[1]);
    CSystemCoord cs;
    doc->GetSystemCoord(cs);
    p.ToLocal(cs);
    return p;
}

// The restart functions are stored as the document's m_DragEndCallback and ask for the same
// command's input again, so that one dimension can follow another without a new button press.
void RestartLinear(int, CVexoDoc* doc, void*) { doc->MouseInputById(&SketchDimLinearWork, 185, nullptr); }
void RestartAngle(int, CVexoDoc* doc, void*) { doc->MouseInputById(&SketchDimAngleWork, 174, nullptr); }
void RestartRadius(int, CVexoDoc* doc, void*) { doc->MouseInputById(&SketchDimRadiusWork, 188, nullptr); }

// Adds a new dimension to the sketch of its first reference: the sketch
// shows its dimensions, the change is one undo step, and the command goes
// on dragging the new dimension into place. False when the dimension was
// refused (it is then destroyed).
bool PlaceDimension(CVexoDoc* doc, CView3d* view, CDimens* d, WorkFunction work, WorkFunction restart)
{
    // This function takes over d: it ends up in the sketch or is deleted here, and the caller must
    // not use it after a false result. A null d, or one whose figure is not a CSmartLine, leaves
    // line null and is refused.
    auto* line = d ? dynamic_cast<CSmartLine*>(d->GetFigure()) : nullptr;
    if (!line || d->CheckMirrorSymmetry() != 0) {
        delete d;
        doc->end_scan();
        return false;
    }
    line->m_Marked = 1;
    // Must come before AddDimension, so that the undo step holds the sketch without the new
    // dimension.
    doc->WriteUndo(line, 0);
    if (line->AddDimension(d) != 0) {
        delete d;
        doc->end_scan();
        return false;
    }
    g_Dim.placed = d;
    // The sketch is kept by id and part rather than by pointer, so PlacedDimension can look it up
    // afresh on each move.
    g_Dim.sketchId = line->m_ID;
    g_Dim.sketchPart = line->m_PartID;
    // Cleared so that the first move only sets the starting point; a cursor point left from the
    // preceding dimension would make this one jump.
    g_Dim.haveLast = false;
    // Set before moves are routed to the work function, which would otherwise take a move for the
    // second click.
    g_Dim.step = 4;
    view->Redraw();
    doc->SetMouseMoveById(work, 184);
    doc->m_DragEndCallback = restart;
    return true;
}

// The drag that places the dimension line: each move drags it from the last
// cursor point to the new one.
void DragPlaced(CVexoDoc* doc, CView3d* view)
{
    // With the cursor at x = 10, 14 and 15 on successive moves, the first call only stores 10; the
    // next two drag the dimension from 10 to 14 and from 14 to 15.
    const CPoint3d p = CursorInDocument(doc, view);
    if (!g_Dim.haveLast) {
        g_Dim.last = p;
        g_Dim.haveLast = true;
        return;
    }
    if (CDimens* d = PlacedDimension(doc)) {
        d->DragTo(g_Dim.last, p);
        view->Redraw();
    }
    g_Dim.last = p;
}

}  // namespace

void SetDimensBoxScript(std::function<void(CDimensBox&)> script) { g_DimensBoxScript = std::move(script); }

// ---- The parameter value box ------------------------------------------------------------------

CDimensBox::CDimensBox(CDimens* dimension, CWnd* parent) : CDialog(IDD, parent)
{
    if (dimension) dimension->GetDialogTexts(m_strName, m_strValue);
}

void CDimensBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NAME, m_strName);
    DDX_Text(dx, IDC_VALUE, m_strValue);
}

bool CDimensBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    FocusEditSelectAll(this, IDC_VALUE);
    // False by the usual dialog convention: the focus has been set here and must not be moved to
    // the first control.
    return false;
}

INT_PTR CDimensBox::DoModal()
{
    if (!g_DimensBoxScript) return CDialog::DoModal();
    // With a script installed the box is created without a modal loop and the script drives it.
    // The result is preset to IDCANCEL, so a script that returns without ending the box counts as
    // a cancel.
    m_nModalResult = IDCANCEL;
    Create(nullptr);
    g_DimensBoxScript(*this);
    return m_nModalResult;
}

// ---- The toolbox -----------------------------------------------------------------------------------

CSketchBox* GetSketchBox() { return g_SketchBox; }

CSketchBox* MakeSketchBox()
{
    // One toolbox serves all sketches: it is made on the first call and kept, since closing it
    // only hides it. The result is null when the allocation fails, so callers test it.
    if (!g_SketchBox) g_SketchBox = new (std::nothrow) CSketchBox;
    return g_SketchBox;
}

CSketchBox::CSketchBox() : CDialog(IDD, nullptr) {}

bool CSketchBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Only the dimension commands are offered so far.
    const UINT waiting[] = {IDC_INSERT_NODE, IDC_MOVE_NODE,    IDC_EDIT_NODE,   IDC_TO_BEZIER,    IDC_TO_LINE,
                            IDC_TO_ARC,      IDC_FILLET,       IDC_FILLET_RADIUS, IDC_DELETE_FILLET, IDC_SIMPLIFY,
                            IDC_REVERSE,     IDC_JOIN,         IDC_ARC_SENSE,   IDC_ARC_CURVATURE, IDC_DIM_DELETE,
                            IDC_DIM_MOVE,    IDC_DIM_BASE,     IDC_DIM_ALTERNATIVE, IDC_HOR_LINE,  IDC_VERT_LINE,
                            IDC_TOUCH,       IDC_SMOOTH,       IDC_CUSP};
    for (UINT id : waiting)
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow(false);
    return true;
}

void CSketchBox::ShowForSketch(CSmartLine* sketch)
{
    m_Sketch = sketch;
    // Taken before Create, because afterwards the window exists in both cases. Only a newly made
    // window is positioned, so a reopened one stays where the user left it.
    const bool made = GetSafeHwnd() != nullptr;
    if (!made && !Create(nullptr)) return;
    // The first time at the left edge, below the toolbars, off the sketch.
    if (!made) {
        const CRect r = GetWindowRect();
        // The rectangle takes edges, not sizes: a box 180 wide and 300 high gets right edge 180
        // and bottom edge 200 + 300 = 500.
        MoveWindow(CRect(0, 200, r.Width(), 200 + r.Height()));
    }
    ShowWindow(SW_SHOW);
    SetStatusTextId(246);
}

namespace {

// A repeat does not set the kind again; it uses g_Dim.kind as the last linear button left it.
void RunLinear(CObject* target)
{
    auto* box = static_cast<CSketchBox*>(static_cast<CWnd*>(target));
    box->MouseInputById(&SketchDimLinearWork, 185, nullptr);
}
void RunAngle(CObject* target)
{
    static_cast<CSketchBox*>(static_cast<CWnd*>(target))->MouseInputById(&SketchDimAngleWork, 174, nullptr);
}
void RunRadius(CObject* target)
{
    static_cast<CSketchBox*>(static_cast<CWnd*>(target))->MouseInputById(&SketchDimRadiusWork, 188, nullptr);
}

}  // namespace

void CSketchBox::OnButton(UINT id)
{
    switch (id) {
    case IDC_DIM_HOR:
    case IDC_DIM_VERT:
    case IDC_DIM_PAR:
        // The three linear buttons share one work function and differ only in this kind, which
        // step 2 reads when it creates the dimension.
        g_Dim.kind = id == IDC_DIM_HOR ? CONSTR_X_CONST : id == IDC_DIM_VERT ? CONSTR_Y_CONST : CONSTR_LENGTH_CONST;
        SetRepeat(this, &RunLinear);
        RunLinear(this);
        return;
    case IDC_DIM_ANGLE:
        SetRepeat(this, &RunAngle);
        RunAngle(this);
        return;
    case IDC_DIM_RADIUS:
        SetRepeat(this, &RunRadius);
        RunRadius(this);
        return;
    default:
        CDialog::OnButton(id);
        return;
    }
}

// Hides the window instead of destroying it, so ShowForSketch can bring it back. Each sketch of
// the active document gets EndEdit, not just m_Sketch; without an active document only the hiding,
// the reset of m_Sketch and the return of the frame's module take place.
void CSketchBox::OnCancel()
{
    ShowWindow(SW_HIDE);
    if (CVexoDoc* doc = GetActiveVexoDoc(false)) {
        doc->end_scan();
        doc->ClearGrips();
        // No sketch stays marked or edited.
        const int n = doc->GetNumFigure(0);
        for (int i = 0; i < n; ++i)
            if (auto* line = dynamic_cast<CSmartLine*>(doc->Get_Figure_by_index(i))) line->EndEdit();
        doc->RedrawActiveView();
    }
    m_Sketch = nullptr;
    if (CMainFrame* frame = GetMainFrame()) frame->RestoreModule();
}

// ---- The dimension commands --------------------------------------------------------------------------

void SketchDimLinearWork(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    // A nonzero low word of flag starts the command, and argument is not read then. Otherwise
    // argument is the view that sent the click or move, and the step decides what it means. The
    // angle and radius commands follow the same protocol.
    if (flag & 0xFFFF) {
        g_Dim.step = 1;
        g_Dim.placed = nullptr;
        SetStatusTextId(185);
        return;
    }
    auto* view = static_cast<CView3d*>(argument);
    if (!view) return;
    switch (g_Dim.step) {
    case 1:
        if (doc->PickPoint(view, &g_Dim.first, kAnyFigure) != 0) {
            doc->end_scan();
            return;
        }
        g_Dim.step = 2;
        SetStatusTextId(186);
        return;
    case 2: {
        if (doc->PickPoint(view, &g_Dim.second, kSketches) != 0) {
            doc->end_scan();
            return;
        }
        CDimens* d = nullptr;
        // Allocated with nothrow, so a lack of memory appears as the null tested below and ends
        // the command just as a zero value does.
        if (g_Dim.kind == CONSTR_X_CONST) d = new (std::nothrow) CDimensHor(g_Dim.first, g_Dim.second);
        else if (g_Dim.kind == CONSTR_Y_CONST) d = new (std::nothrow) CDimensVert(g_Dim.first, g_Dim.second);
        else d = new (std::nothrow) CDimensPar(g_Dim.first, g_Dim.second);
        // Nothing to measure (two points on one line across): no dimension.
        if (!d || d->GetValue() == 0.0) {
            delete d;
            doc->end_scan();
            return;
        }
        PlaceDimension(doc, view, d, &SketchDimLinearWork, &RestartLinear);
        return;
    }
    case 4:
        DragPlaced(doc, view);
        return;
    default:
        return;
    }
}

void SketchDimAngleWork(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Dim.step = 1;
        g_Dim.placed = nullptr;
        SetStatusTextId(174);
        return;
    }
    auto* view = static_cast<CView3d*>(argument);
    if (!view) return;
    switch (g_Dim.step) {
    case 1:
        // Stored now because the view's cursor position will have changed by the second click. Two
        // crossing lines form several angles, so the lines alone would not tell which one is
        // meant; both click points go to CDimensAngle with them.
        g_Dim.firstPoint = CursorInDocument(doc, view);
        if (doc->PickLine(view, &g_Dim.first, kAnyFigure) != 0) {
            doc->end_scan();
            return;
        }
        g_Dim.step = 2;
        SetStatusTextId(175);
        return;
    case 2: {
        const CPoint3d second = CursorInDocument(doc, view);
        if (doc->PickLine(view, &g_Dim.second, kSketches) != 0) {
            doc->end_scan();
            return;
        }
        auto* d = new (std::nothrow) CDimensAngle(g_Dim.first, g_Dim.second, g_Dim.firstPoint, second);
        // Written as "not greater than zero" so that a NaN radius is refused as well; a test for
        // <= 0.0 would let it through.
        if (!d || !(d->m_Radius > 0.0)) {
            delete d;
            doc->end_scan();
            return;
        }
        // Only after a true result: on a refusal PlaceDimension has already deleted d, and this
        // call would use freed memory.
        if (PlaceDimension(doc, view, d, &SketchDimAngleWork, &RestartAngle)) d->ReverseIfAxisSegment();
        return;
    }
    case 4:
        DragPlaced(doc, view);
        return;
    default:
        return;
    }
}

void SketchDimRadiusWork(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Dim.step = 1;
        g_Dim.placed = nullptr;
        SetStatusTextId(188);
        return;
    }
    auto* view = static_cast<CView3d*>(argument);
    if (!view) return;
    switch (g_Dim.step) {
    case 1: {
        // Only this click picks something. The second one merely supplies the cursor point from
        // which CDimensRad is built.
        if (doc->PickLine(view, &g_Dim.first, kSketches) != 0) {
            doc->end_scan();
            return;
        }
        auto* line = dynamic_cast<CSmartLine*>(doc->GetFigureOfPrim(&g_Dim.first));
        // SubIndex names the picked segment within the sketch. A segment that is not a CArc has no
        // radius to measure, so the command ends.
        if (!line || !dynamic_cast<CArc*>(line->GetLinkById(g_Dim.first.SubIndex))) {
            doc->end_scan();
            return;
        }
        g_Dim.step = 2;
        SetStatusTextId(186);
        return;
    }
    case 2: {
        auto* d = new (std::nothrow) CDimensRad(g_Dim.first, CursorInDocument(doc, view));
        // Like the angle's test, this form also refuses a NaN value.
        if (!d || !(d->m_Value > 0.0)) {
            delete d;
            doc->end_scan();
            return;
        }
        PlaceDimension(doc, view, d, &SketchDimRadiusWork, &RestartRadius);
        return;
    }
    case 4:
        DragPlaced(doc, view);
        return;
    default:
        return;
    }
}

void RegisterSketchBox(CVexoDoc* /*doc*/)
{
    // The hooks are installed with the program; this keeps the box's file
    // linked into it.
    (void)g_HooksInstalled;
}
