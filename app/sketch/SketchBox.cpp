/*
 * Runs the sketch toolbox and the mouse commands behind its buttons. A press is stored as the
 * Repeat action and passed to StartCommand, which starts a work function or one of the line
 * commands. A work function called with a nonzero low word in flag resets its steps or does
 * nothing; called with zero it handles one press or move in the view given as argument. State
 * between clicks lives in file-wide structs, and a sketch needed again later is looked up by part
 * and id. Edits write their undo step before they touch the sketch.
 */
#include "app/sketch/SketchBox.h"

#include "app/boxes/BoxInput.h"
#include "app/shell/MainFrm.h"
#include "app/sketch/CornerBoxes.h"
#include "app/sketch/KnotCommands.h"
#include "app/sketch/PolylineOps.h"
#include "architecture/sketch_edits.h"
#include "architecture/smartline.h"
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "document/pick_view.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/systemcoord.h"
#include "platform/messages.h"
#include "platform/picture_button.h"
#include "platform/resources.h"
#include "sketch/dimens.h"
#include "view3d/window/View3d.h"

#include <new>

namespace {

// While this is set, CDimensBox::DoModal runs it in place of the modal loop.
std::function<void(CDimensBox&)> g_DimensBoxScript;
// Made on first demand by MakeSketchBox. Closing only hides its window, so the next sketch finds
// the same box.
CSketchBox* g_SketchBox = nullptr;

// The first click of a linear or angle dimension picks with this wide mask, the second with
// kSketches. The sketch bit 0x40 is part of it, so a sketch can be the first reference as well.
constexpr DWORD kAnyFigure = 0x1FEFFFFF;
constexpr DWORD kSketches = 0x40;

// ---- The parameter dialog as the model asks for it -----------------------------------------

bool RunDimensBox(CDimens* dimension, CString& name, CString& value)
{
    // The constructor fills both texts from the dimension, and the caller's texts then replace
    // them. On anything but OK the caller's strings stay as they were.
    CDimensBox box(dimension);
    box.m_strName = name;
    box.m_strValue = value;
    if (box.DoModal() != IDOK) return false;
    name = box.m_strName;
    value = box.m_strValue;
    return true;
}

// Runs when the model asks for a sketch to be edited. A null line still reaches the frame or the
// box, but the zoom needs a frame with an active 3D view and a line.
void OpenSketchEditor(CSmartLine* line)
{
    if (CVexoDoc* doc = GetActiveVexoDoc(false)) {
        // Only the sketch opened shows its dimensions: those another sketch
        // showed would crowd it and take its dimension picks.
        doc->HideSketchDimensions();
        doc->SetActiveSketch(line);
    }
    // The frame's sketch module shows the box (through its hook); without
    // a frame the box is shown here.
    CMainFrame* frame = GetMainFrame();
    if (frame && frame->m_OnShowSketch) {
        frame->SetSketchModule(line);
    } else {
        if (frame) frame->SetSketchModule(line);
        if (CSketchBox* box = MakeSketchBox()) box->ShowForSketch(line);
    }
    // The sketch is seen flat and whole, in its own plane.
    CView3d* view = frame ? frame->GetActiveView3d() : nullptr;
    if (view && line) {
        CSystemCoord cs;
        line->GetSystemCoord(cs);
        view->ZoomToSmartLine(cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ, line);
    }
}

// The comma expression calls both installers for their effect while this file's globals are
// initialised; the value true only gives the constant something to hold.
const bool g_HooksInstalled = (SetDimensEditDialog(&RunDimensBox), SetSketchEditorHook(&OpenSketchEditor), true);

// ---- What a dimension command keeps between its clicks ----------------------------------------

struct DimCommand {
    // 0 is idle, 1 waits for the first reference, 2 for the second (for a radius, the position of
    // the dimension), and 4 drags the placed dimension. Step 3 is not used here.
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
// Shared by the linear, angle and radius commands, so each of them resets step and placed when it
// starts. The kind is not reset, which lets a restarted linear command go on with the same kind.
DimCommand g_Dim;

// Returns the dimension being dragged only while its sketch exists and still lists it. The stored
// pointer is compared with the list and not dereferenced here, so a dimension removed between two
// moves gives null.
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

// PlaceDimension stores one of these as the drag-end callback. It starts the same command again
// with the same status text, so several dimensions can be placed in a row.
void RestartLinear(int, CVexoDoc* doc, void*) { doc->MouseInputById(&SketchDimLinearWork, 185, nullptr); }
void RestartAngle(int, CVexoDoc* doc, void*) { doc->MouseInputById(&SketchDimAngleWork, 174, nullptr); }
void RestartRadius(int, CVexoDoc* doc, void*) { doc->MouseInputById(&SketchDimRadiusWork, 188, nullptr); }

// Adds a new dimension to the sketch of its first reference: the sketch
// shows its dimensions, the change is one undo step, and the command goes
// on dragging the new dimension into place. False when the dimension was
// refused (it is then destroyed).
bool PlaceDimension(CVexoDoc* doc, CView3d* view, CDimens* d, WorkFunction work, WorkFunction restart)
{
    auto* line = d ? dynamic_cast<CSmartLine*>(d->GetFigure()) : nullptr;
    // A null d also gives a null line, so CheckMirrorSymmetry is not called on it and the delete
    // does nothing.
    if (!line || d->CheckMirrorSymmetry() != 0) {
        delete d;
        doc->end_scan();
        return false;
    }
    line->m_Marked = 1;
    doc->WriteUndo(line, 0);
    // Until this returns 0 the function owns d and must delete it on refusal. Afterwards the
    // sketch holds it, and nothing here may delete it.
    if (line->AddDimension(d) != 0) {
        delete d;
        doc->end_scan();
        return false;
    }
    g_Dim.placed = d;
    g_Dim.sketchId = line->m_ID;
    g_Dim.sketchPart = line->m_PartID;
    // The clicks that chose the references must not count as a drag, so the first move only
    // records where the cursor stands.
    g_Dim.haveLast = false;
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
    // With cursor positions 10, 12 and 15 along one axis, the first call only stores 10, the
    // second drags from 10 to 12 and the third from 12 to 15. Each call therefore passes just the
    // newest stretch.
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

// Setting an empty function brings the modal dialog back.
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
    // False tells the dialog manager that the focus has been set here; true would let it move the
    // focus to the first control and undo the selection of the value.
    return false;
}

// With a script the window is created modeless first, so that the script has controls to work on.
// The result starts as IDCANCEL: a script that never changes it counts as a cancelled box, and
// RunDimensBox then leaves the caller's texts alone.
INT_PTR CDimensBox::DoModal()
{
    if (!g_DimensBoxScript) return CDialog::DoModal();
    m_nModalResult = IDCANCEL;
    Create(nullptr);
    g_DimensBoxScript(*this);
    return m_nModalResult;
}

// ---- The toolbox -----------------------------------------------------------------------------------

namespace {

// One row per button. To do anything, a button's id must also stand in ButtonIds, which supplies
// its Repeat handler, and in the switch of StartCommand; adding a row here alone is not enough.
struct SketchButton {
    UINT id;
    UINT tip;     // string id; 0 for the box's own text
    UINT bitmap;  // picture id; 0 keeps the caption
    bool working;
};

constexpr SketchButton kSketchButtons[] = {
    {CSketchBox::IDC_INSERT_NODE, 109, 183, true},
    {CSketchBox::IDC_MOVE_NODE, 111, 186, true},
    {CSketchBox::IDC_EDIT_NODE, 116, 195, true},
    {CSketchBox::IDC_TO_BEZIER, 529, 434, true},
    {CSketchBox::IDC_TO_LINE, 531, 670, true},
    {CSketchBox::IDC_TO_ARC, 530, 671, true},
    {CSketchBox::IDC_FILLET, 1132, 206, true},
    {CSketchBox::IDC_FILLET_RADIUS, 127, 254, true},
    {CSketchBox::IDC_DELETE_FILLET, 551, 255, true},
    {CSketchBox::IDC_SIMPLIFY, 117, 201, true},
    {CSketchBox::IDC_REVERSE, 113, 187, true},
    {CSketchBox::IDC_JOIN, 114, 188, true},
    {CSketchBox::IDC_ARC_SENSE, 133, 315, true},
    {CSketchBox::IDC_ARC_CURVATURE, 532, 598, true},
    {CSketchBox::IDC_DIM_HOR, 533, 664, true},
    {CSketchBox::IDC_DIM_VERT, 534, 665, true},
    {CSketchBox::IDC_DIM_PAR, 535, 669, true},
    {CSketchBox::IDC_DIM_ANGLE, 536, 667, true},
    {CSketchBox::IDC_DIM_RADIUS, 354, 668, true},
    {CSketchBox::IDC_DIM_DELETE, 528, 666, true},
    {CSketchBox::IDC_DIM_MOVE, 537, 674, true},
    {CSketchBox::IDC_DIM_BASE, 526, 672, true},
    {CSketchBox::IDC_DIM_ALTERNATIVE, 527, 673, true},
    {CSketchBox::IDC_FILLETS_TO_ARCS, 0, 0, true},
    {CSketchBox::IDC_HOR_LINE, 538, 675, true},
    {CSketchBox::IDC_VERT_LINE, 539, 676, true},
    {CSketchBox::IDC_TOUCH, 0, 0, true},
    {CSketchBox::IDC_SMOOTH, 540, 1695, true},
    {CSketchBox::IDC_CUSP, 541, 678, true},
    {CSketchBox::IDC_EXTEND, 0, 203, true},
};

}  // namespace

CSketchBox* GetSketchBox() { return g_SketchBox; }

// Unlike GetSketchBox, this makes the object when there is none. The allocation does not throw, so
// the result can still be null and callers test it. The window itself comes later, in
// ShowForSketch.
CSketchBox* MakeSketchBox()
{
    if (!g_SketchBox) g_SketchBox = new (std::nothrow) CSketchBox;
    return g_SketchBox;
}

CSketchBox::CSketchBox() : CDialog(IDD, nullptr) {}

bool CSketchBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const SketchButton& b : kSketchButtons) {
        CWnd* w = GetDlgItem(b.id);
        // A row whose control is not in the dialog is skipped.
        if (!w) continue;
        if (b.bitmap) SetDialogButtonImage(this, b.id, b.bitmap);
        SetWindowToolTip(w, ToolTipText(b.id));
        // A button without a working command is disabled, never silent.
        w->EnableWindow(IsWorking(b.id));
    }
    return true;
}

// An unknown id and a row with tip 0 both end at the box's general text.
CString CSketchBox::ToolTipText(UINT id)
{
    for (const SketchButton& b : kSketchButtons)
        if (b.id == id && b.tip) return LoadResString(b.tip);
    return "Sketch Box ";
}

// An id outside the table counts as not working, which is how OnButton recognises the presses it
// has to leave to the base class.
bool CSketchBox::IsWorking(UINT id)
{
    for (const SketchButton& b : kSketchButtons)
        if (b.id == id) return b.working;
    return false;
}

void CSketchBox::ShowForSketch(CSmartLine* sketch)
{
    m_Sketch = sketch;
    // Taken before Create, because afterwards a handle exists in both cases. Only a window made
    // just now is moved, so a place the user has given the box survives hiding and showing.
    const bool made = GetSafeHwnd() != nullptr;
    if (!made && !Create(nullptr)) return;
    // The first time at the left edge, below the toolbars, off the sketch.
    if (!made) {
        const CRect r = GetWindowRect();
        // CRect takes edges, not sizes, so the height is added to the top: a box 180 wide and 300
        // high gets the edges 0, 200, 180 and 500.
        MoveWindow(CRect(0, 200, r.Width(), 200 + r.Height()));
    }
    ShowWindow(SW_SHOW);
    SetStatusTextId(246);
}

namespace {

// Each button is its own Repeat action.
template <UINT Id>
void RunButton(CObject* target)
{
    // Goes to StartCommand and not to OnButton, so repeating a command does not store the Repeat
    // action anew.
    static_cast<CSketchBox*>(static_cast<CWnd*>(target))->StartCommand(Id);
}

// A Handler is a plain function pointer and cannot carry a button id, so every id has its own
// RunButton instance. The fold compares id with each entry of the list in turn: for IDC_JOIN only
// that entry matches and found becomes RunButton<IDC_JOIN>. An id not in the list leaves it null.
template <UINT... Ids>
constexpr CCommandLast::Handler HandlerOf(UINT id, std::integer_sequence<UINT, Ids...>)
{
    CCommandLast::Handler found = nullptr;
    ((found = id == Ids ? &RunButton<Ids> : found), ...);
    return found;
}

using ButtonIds = std::integer_sequence<UINT, CSketchBox::IDC_INSERT_NODE, CSketchBox::IDC_MOVE_NODE,
    CSketchBox::IDC_EDIT_NODE, CSketchBox::IDC_TO_BEZIER, CSketchBox::IDC_TO_LINE, CSketchBox::IDC_TO_ARC,
    CSketchBox::IDC_FILLET, CSketchBox::IDC_FILLET_RADIUS, CSketchBox::IDC_DELETE_FILLET, CSketchBox::IDC_SIMPLIFY,
    CSketchBox::IDC_REVERSE, CSketchBox::IDC_JOIN, CSketchBox::IDC_ARC_SENSE, CSketchBox::IDC_ARC_CURVATURE,
    CSketchBox::IDC_DIM_HOR,
    CSketchBox::IDC_DIM_VERT, CSketchBox::IDC_DIM_PAR, CSketchBox::IDC_DIM_ANGLE, CSketchBox::IDC_DIM_RADIUS,
    CSketchBox::IDC_DIM_DELETE, CSketchBox::IDC_DIM_MOVE, CSketchBox::IDC_DIM_BASE,
    CSketchBox::IDC_DIM_ALTERNATIVE, CSketchBox::IDC_FILLETS_TO_ARCS, CSketchBox::IDC_HOR_LINE,
    CSketchBox::IDC_VERT_LINE, CSketchBox::IDC_TOUCH, CSketchBox::IDC_SMOOTH, CSketchBox::IDC_CUSP,
    CSketchBox::IDC_EXTEND>;

}  // namespace

void CSketchBox::OnButton(UINT id)
{
    // Without a working row or a handler the press goes to the base class, and SetRepeat is not
    // reached.
    CCommandLast::Handler handler = IsWorking(id) ? HandlerOf(id, ButtonIds{}) : nullptr;
    if (!handler) {
        CDialog::OnButton(id);
        return;
    }
    SetRepeat(this, handler);
    StartCommand(id);
}

// Entered from a press and from Repeat alike, so it works on the document active at that moment,
// which may differ from the one of the first press. Without an active document nothing happens.
void CSketchBox::StartCommand(UINT id)
{
    CVexoDoc* doc = GetActiveVexoDoc(false);
    if (!doc) return;
    switch (id) {
    case IDC_INSERT_NODE: MouseInputById(&WorkInsertNode, 276, nullptr); return;
    case IDC_MOVE_NODE: doc->MouseMoveById(&WorkMoveNode, 111, nullptr); return;
    case IDC_EDIT_NODE: MouseInputById(&WorkEditNode, 240, nullptr); return;
    case IDC_TO_BEZIER: MouseInputById(&SketchToBezierWork, 187, nullptr); return;
    case IDC_TO_LINE: MouseInputById(&SketchToLineWork, 187, nullptr); return;
    case IDC_TO_ARC: MouseInputById(&SketchToArcWork, 187, nullptr); return;
    case IDC_FILLET: GetFilletBox(doc, true)->ShowForDocument(doc); return;
    case IDC_FILLET_RADIUS: MouseInputById(&WorkEditFilletRadius, 188, nullptr); return;
    case IDC_DELETE_FILLET: MouseInputById(&WorkDeleteFillet, 188, nullptr); return;
    // Despite the name of its id, this button starts the split command.
    case IDC_SIMPLIFY: CmdSplitLine(doc); return;
    case IDC_REVERSE: MouseInputById(&WorkReverse, 176, nullptr); return;
    case IDC_JOIN: CmdJoinLines(doc); return;
    case IDC_ARC_SENSE: MouseInputById(&WorkToggleArc, 278, nullptr); return;
    case IDC_ARC_CURVATURE: MouseInputById(&SketchArcCurvatureWork, 278, nullptr); return;
    case IDC_DIM_HOR:
    case IDC_DIM_VERT:
    case IDC_DIM_PAR:
        // The kind has to be set before the work function starts, because neither its start call
        // nor RestartLinear carries one. IDC_DIM_PAR falls through both tests and gives
        // CONSTR_LENGTH_CONST.
        g_Dim.kind = id == IDC_DIM_HOR ? CONSTR_X_CONST : id == IDC_DIM_VERT ? CONSTR_Y_CONST : CONSTR_LENGTH_CONST;
        MouseInputById(&SketchDimLinearWork, 185, nullptr);
        return;
    case IDC_DIM_ANGLE: MouseInputById(&SketchDimAngleWork, 174, nullptr); return;
    case IDC_DIM_RADIUS: MouseInputById(&SketchDimRadiusWork, 188, nullptr); return;
    case IDC_DIM_DELETE: doc->MouseMoveById(&SketchDimDeleteWork, 411, nullptr); return;
    case IDC_DIM_MOVE: doc->MouseMoveById(&SketchDimMoveWork, 284, nullptr); return;
    case IDC_DIM_BASE: doc->MouseMoveById(&SketchDimBaseWork, 411, nullptr); return;
    case IDC_DIM_ALTERNATIVE: doc->MouseMoveById(&SketchDimAlternativeWork, 411, nullptr); return;
    case IDC_FILLETS_TO_ARCS: MouseInputById(&SketchFilletsToArcsWork, 187, nullptr); return;
    case IDC_HOR_LINE: MouseInputById(&SketchHorLineWork, 187, nullptr); return;
    case IDC_VERT_LINE: MouseInputById(&SketchVertLineWork, 187, nullptr); return;
    case IDC_SMOOTH: MouseInputById(&SketchSmoothWork, 268, nullptr); return;
    case IDC_CUSP: MouseInputById(&SketchCuspWork, 268, nullptr); return;
    case IDC_TOUCH: MouseInputById(&SketchTouchWork, 176, nullptr); return;
    case IDC_EXTEND: CmdExtendLine(doc); return;
    default: return;
    }
}

// Restoring the module is kept out of Close, because the frame's cancel hook also calls Close, at
// a time when another module has been chosen already.
void CSketchBox::OnCancel()
{
    Close();
    if (CMainFrame* frame = GetMainFrame()) frame->RestoreModule();
}

void CSketchBox::Close()
{
    ShowWindow(SW_HIDE);
    if (CVexoDoc* doc = GetActiveVexoDoc(false)) {
        doc->end_scan();
        doc->ClearGrips();
        doc->ClearActiveSketch();
        // No sketch stays marked or edited.
        const int n = doc->GetNumFigure(0);
        // Goes over all figures and not just m_Sketch, so a sketch left in editing by another
        // route is ended too. Figures that are not sketches fail the cast and are passed over.
        for (int i = 0; i < n; ++i)
            if (auto* line = dynamic_cast<CSmartLine*>(doc->Get_Figure_by_index(i))) line->EndEdit();
        doc->RedrawActiveView();
    }
    m_Sketch = nullptr;
}

// ---- The dimension commands --------------------------------------------------------------------------

namespace {

// Only a distance of exactly zero counts as the same point; two points 0.001 apart can still be
// measured. If either point cannot be found the answer is false, and the caller goes on to build
// the dimension.
bool SamePoint(CVexoDoc* doc, const CSelectPrim& a, const CSelectPrim& b)
{
    CPoint3d pa, pb;
    if (doc->GetPointOfPrim(&a, &pa) != 0 || doc->GetPointOfPrim(&b, &pb) != 0) return false;
    return pa.DistanceTo(pb) == 0.0;
}

}  // namespace

// Two clicks choose the points and the following moves drag the result. Any failed pick ends the
// scan, so the user never stays in a half-finished step.
void SketchDimLinearWork(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Dim.step = 1;
        g_Dim.placed = nullptr;
        SetStatusTextId(185);
        return;
    }
    // The view is only needed past the start call, which may come with a null argument.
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
        // The same point again is the second press of a double click (which
        // edits the dimension under it) or a repeated click: nothing is
        // measured and the command waits for a first point again.
        if (SamePoint(doc, g_Dim.first, g_Dim.second)) {
            g_Dim.step = 1;
            SetStatusTextId(185);
            return;
        }
        CDimens* d = nullptr;
        // The kind chosen by the button picks the class. For CONSTR_X_CONST the points (3, 0) and
        // (3, 5) have no distance along X, so the test below refuses the dimension.
        if (g_Dim.kind == CONSTR_X_CONST) d = new (std::nothrow) CDimensHor(g_Dim.first, g_Dim.second);
        else if (g_Dim.kind == CONSTR_Y_CONST) d = new (std::nothrow) CDimensVert(g_Dim.first, g_Dim.second);
        else d = new (std::nothrow) CDimensPar(g_Dim.first, g_Dim.second);
        // Nothing to measure (two points on one line across): no dimension.
        if (!d || d->GetValue() == 0.0) {
            delete d;
            doc->end_scan();
            return;
        }
        // On success step is now 4 and later calls land in the drag case. On refusal d has been
        // deleted already, so it must not be used after this call.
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
        // Two lines alone leave open which of their angles is meant, so the place of each click is
        // kept and handed to CDimensAngle together with the lines.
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
        // Written as a negated comparison so that a radius that is not a number is refused along
        // with zero and negative ones.
        if (!d || !(d->m_Radius > 0.0)) {
            delete d;
            doc->end_scan();
            return;
        }
        // d may be touched only when it was placed; after false it no longer exists.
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
        if (doc->PickLine(view, &g_Dim.first, kSketches) != 0) {
            doc->end_scan();
            return;
        }
        auto* line = dynamic_cast<CSmartLine*>(doc->GetFigureOfPrim(&g_Dim.first));
        // SubIndex holds the id of the picked segment. A missing segment and one that is not an
        // arc both fail the cast, which ends the command.
        if (!line || !dynamic_cast<CArc*>(line->GetLinkById(g_Dim.first.SubIndex))) {
            doc->end_scan();
            return;
        }
        g_Dim.step = 2;
        SetStatusTextId(186);
        return;
    }
    case 2: {
        // The second click picks nothing: the cursor position itself goes into the dimension. A
        // value that is not above zero is refused below.
        auto* d = new (std::nothrow) CDimensRad(g_Dim.first, CursorInDocument(doc, view));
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

// ---- Segments of a sketch ------------------------------------------------------------------------

namespace {

// The result can be null, so callers test it before they ask for the cursor.
CPickView* Picker(void* view) { return GetInteractionHooks().GetPicker(static_cast<CView3d*>(view)); }

// Records the sketch for undo and runs the edit; a refused edit (non-zero)
// leaves no step behind.
template <class Edit>
int EditRecorded(CVexoDoc* doc, CSmartLine* sketch, Edit edit)
{
    // Dropping the step restores nothing, so an edit that returns nonzero must have left the
    // sketch as it was. The edit must not write an undo step of its own either, or DropLastUndo
    // would remove that one and leave this one standing.
    doc->WriteUndo(sketch, UNDO_CHANGED);
    const int r = edit();
    if (r != 0) doc->DropLastUndo();
    return r;
}

enum class LinkKind { Horizontal, Vertical, Straight, Bezier };

// One click: the sketch under the cursor and its segment there change kind.
void ChangeLinkKind(int flag, CVexoDoc* doc, void* argument, LinkKind kind)
{
    if ((flag & 0xFFFF) || !doc || !argument) return;
    auto* view = static_cast<CView3d*>(argument);
    // Ended before the pick, so a click that hits nothing finishes the command too.
    doc->end_scan();
    auto* sketch = dynamic_cast<CSmartLine*>(doc->PickFigure(view, kSketches));
    CPickView* picker = Picker(view);
    if (!sketch || !picker) return;
    const CPoint3d cursor = picker->GetCursorViewPoint();
    if (kind == LinkKind::Horizontal || kind == LinkKind::Vertical) {
        // Only a straight segment can lie along an axis.
        CSelectPrim prim;
        // The pick distance has to be below NO_HIT; the segment's id is then read from prim.
        if (!(sketch->PickLineInView(cursor, view, &prim) < NO_HIT)) return;
        const int id = prim.SubIndex;
        EditRecorded(doc, sketch, [&] {
            return kind == LinkKind::Horizontal ? sketch->MakeLinkHorizontal(id) : sketch->MakeLinkVertical(id);
        });
    } else {
        // Mind the two kinds of number here: the pick returns an index into the segments,
        // MakeLinkStraight takes the segment's id, and LinkToBezier takes the index.
        const int index = SketchPickLink(sketch, cursor, view);
        CLinkLine* link = index >= 0 ? sketch->GetLink(index, 0) : nullptr;
        if (!link) return;
        const int id = link->m_id;
        EditRecorded(doc, sketch, [&] {
            return kind == LinkKind::Straight ? sketch->MakeLinkStraight(id) : sketch->LinkToBezier(index);
        });
    }
    view->Redraw();
}

// The arc command's first click: the sketch and the segment to bend.
struct ArcCommand {
    // 0 is idle, 1 waits for the segment and 2 for the point the arc goes through.
    int step = 0;
    DWORD sketchId = 0;
    CPartID sketchPart;
    int linkId = -1;
};
ArcCommand g_Arc;

// Null when the figure is no longer there or is not a sketch; callers test for both at once.
CSmartLine* FindSketch(CVexoDoc* doc, const CPartID& part, DWORD id)
{
    return dynamic_cast<CSmartLine*>(doc->GetFigure(part, id));
}

// The placed dimension under the cursor of the view's press.
CDimens* DimensionUnderCursor(CVexoDoc* doc, void* view, CSmartLine*& sketch)
{
    // Sketch and dimension come back together or not at all. A dimension whose figure is not a
    // sketch is reported as null, so callers need to test only the result.
    sketch = nullptr;
    CDimens* d = PickSketchDimension(doc, static_cast<CView3d*>(view));
    if (d) sketch = dynamic_cast<CSmartLine*>(d->GetFigure());
    return sketch ? d : nullptr;
}

struct MoveDimCommand {
    // Compared with the sketch's own list before each drag, since the dimension can go while the
    // command is still active.
    CDimens* dimension = nullptr;
    DWORD sketchId = 0;
    CPartID sketchPart;
    CPoint3d last;
};
MoveDimCommand g_MoveDim;

// Starts the move command again after each drag, so the next press can take another dimension.
void RestartDimMove(int, CVexoDoc* doc, void*) { doc->MouseMoveById(&SketchDimMoveWork, 284, nullptr); }

}  // namespace

void SketchHorLineWork(int flag, CVexoDoc* doc, void* argument)
{
    ChangeLinkKind(flag, doc, argument, LinkKind::Horizontal);
}
void SketchVertLineWork(int flag, CVexoDoc* doc, void* argument)
{
    ChangeLinkKind(flag, doc, argument, LinkKind::Vertical);
}
void SketchToLineWork(int flag, CVexoDoc* doc, void* argument)
{
    ChangeLinkKind(flag, doc, argument, LinkKind::Straight);
}
void SketchToBezierWork(int flag, CVexoDoc* doc, void* argument)
{
    ChangeLinkKind(flag, doc, argument, LinkKind::Bezier);
}

void SketchToArcWork(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Arc.step = 1;
        return;
    }
    auto* view = static_cast<CView3d*>(argument);
    CPickView* picker = Picker(view);
    if (!view || !picker) return;
    if (g_Arc.step == 1) {
        auto* sketch = dynamic_cast<CSmartLine*>(doc->PickFigure(view, kSketches));
        const int index = sketch ? SketchPickLink(sketch, picker->GetCursorViewPoint(), view) : -1;
        CLinkLine* link = index >= 0 ? sketch->GetLink(index, 0) : nullptr;
        if (!link) {
            doc->end_scan();
            return;
        }
        g_Arc.sketchId = sketch->m_ID;
        g_Arc.sketchPart = sketch->m_PartID;
        g_Arc.linkId = link->m_id;
        g_Arc.step = 2;
        SetStatusText("Insert, please midle point of Arc");
        return;
    }
    // The scan and the step are closed before the lookup, so the command is over even if the
    // sketch or the segment has gone since the first click.
    doc->end_scan();
    g_Arc.step = 0;
    CSmartLine* sketch = FindSketch(doc, g_Arc.sketchPart, g_Arc.sketchId);
    CLinkLine* link = sketch ? sketch->GetLinkById(g_Arc.linkId) : nullptr;
    if (!link) return;
    // The id was kept because an index can shift when segments are added or removed; LinkToArc
    // wants the index as it is now.
    const int index = sketch->GetLinkIndex(link);
    const CPoint3d through = picker->GetCursorPoint();
    EditRecorded(doc, sketch, [&] { return sketch->LinkToArc(index, through); });
    view->Redraw();
}

void SketchFilletsToArcsWork(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc || !argument) return;
    auto* view = static_cast<CView3d*>(argument);
    doc->end_scan();
    auto* sketch = dynamic_cast<CSmartLine*>(doc->PickFigure(view, kSketches));
    // Leaving before EditRecorded keeps a sketch without fillets from getting an undo step for
    // nothing.
    if (!sketch || sketch->GetFilletCount() == 0) return;
    EditRecorded(doc, sketch, [&] { return sketch->FilletsToArcs(); });
    view->Redraw();
}

// ---- Placed dimensions --------------------------------------------------------------------------

void SketchDimMoveWork(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_MoveDim.dimension = nullptr;
        return;
    }
    auto* view = static_cast<CView3d*>(argument);
    if (!view) return;
    // The same function serves the press and the moves. Outside drag mode a call is the press that
    // chooses the dimension; in drag mode it is a move.
    if (view->m_ViewMode != view3d::kModeCommandDrag) {
        // The press: the dimension to move.
        CSmartLine* sketch = nullptr;
        g_MoveDim.dimension = DimensionUnderCursor(doc, view, sketch);
        if (!g_MoveDim.dimension) {
            doc->end_scan();
            return;
        }
        g_MoveDim.sketchId = sketch->m_ID;
        g_MoveDim.sketchPart = sketch->m_PartID;
        g_MoveDim.last = CursorInDocument(doc, view);
        // Written once at the press, so the whole drag is one undo step however many moves it has.
        doc->WriteUndo(sketch, UNDO_CHANGED);
        doc->m_DragEndCallback = &RestartDimMove;
        return;
    }
    // The dimension is found again through its sketch: a move never works
    // on one that has gone.
    CSmartLine* sketch = FindSketch(doc, g_MoveDim.sketchPart, g_MoveDim.sketchId);
    if (!sketch || !g_MoveDim.dimension) return;
    bool held = false;
    for (CConstraint* c : sketch->m_Dimens) held = held || c == g_MoveDim.dimension;
    if (!held) return;
    const CPoint3d p = CursorInDocument(doc, view);
    g_MoveDim.dimension->DragTo(g_MoveDim.last, p);
    g_MoveDim.last = p;
    view->Redraw();
}

namespace {

enum class DimEdit { Base, Alternative, Delete };

void EditPickedDimension(int flag, CVexoDoc* doc, void* argument, DimEdit edit)
{
    if ((flag & 0xFFFF) || !doc || !argument) return;
    doc->end_scan();
    CSmartLine* sketch = nullptr;
    // sketch is set whenever d is, so the edit below can use both.
    CDimens* d = DimensionUnderCursor(doc, argument, sketch);
    if (!d) return;
    EditRecorded(doc, sketch, [&] {
        switch (edit) {
        case DimEdit::Base: return d->Reverse();
        // ToggleSide gives no result to pass on, so the edit counts as done and its undo step
        // stays.
        case DimEdit::Alternative: d->ToggleSide(); return 0;
        case DimEdit::Delete: return sketch->DeleteDimension(d);
        }
        // Reached only by a value outside the three above; the nonzero result then drops the undo
        // step.
        return 1;
    });
    static_cast<CView3d*>(argument)->Redraw();
}

}  // namespace

void SketchDimBaseWork(int flag, CVexoDoc* doc, void* argument)
{
    EditPickedDimension(flag, doc, argument, DimEdit::Base);
}
void SketchDimAlternativeWork(int flag, CVexoDoc* doc, void* argument)
{
    EditPickedDimension(flag, doc, argument, DimEdit::Alternative);
}
void SketchDimDeleteWork(int flag, CVexoDoc* doc, void* argument)
{
    EditPickedDimension(flag, doc, argument, DimEdit::Delete);
}

// ---- Nodes, bends and touches ------------------------------------------------------------

namespace {

// The mask includes the sketch bit 0x40, so the touched figure can itself be a sketch.
constexpr DWORD kCurves = 0x7C;

// Records the sketch, runs the edit and re-solves the sketch with it. A
// refused edit leaves no step; an edit the sketch cannot be solved with is
// taken back whole. 0 when the edit stands.
template <class Edit>
int EditAndResolve(CVexoDoc* doc, CSmartLine* sketch, Edit edit)
{
    doc->WriteUndo(sketch, UNDO_CHANGED);
    if (edit() != 0) {
        doc->DropLastUndo();
        return 1;
    }
    // By now the sketch has been changed, so merely dropping the step would leave the unsolved
    // edit in place. Undo brings back the recorded state, and sketch is not used after it.
    if (sketch->UpdateByParams() != 0) {
        doc->GetUndo()->Undo();
        return 1;
    }
    // The grips of the edited sketch stand on its nodes again.
    if (sketch->m_Editing) sketch->PlaceGrips();
    return 0;
}

enum class NodeEdit { Smooth, Cusp };

void EditPickedNode(int flag, CVexoDoc* doc, void* argument, NodeEdit edit)
{
    if ((flag & 0xFFFF) || !doc || !argument) return;
    auto* view = static_cast<CView3d*>(argument);
    doc->end_scan();
    CSelectPrim node;
    // A miss returns before anything is recorded, and the scan is already over.
    if (doc->PickPoint(view, &node, kSketches) != 0) return;
    auto* sketch = dynamic_cast<CSmartLine*>(doc->GetFigureOfPrim(&node));
    if (!sketch) return;
    EditAndResolve(doc, sketch, [&] {
        return edit == NodeEdit::Smooth ? sketch->AddTangencyAtNode(node) : sketch->RemoveSmoothAt(node);
    });
    view->Redraw();
}

// The figure the touch command's first click took.
struct TouchCommand {
    int step = 0;
    // Kept as a reference and not as a pointer, so the second click can ask the document whether
    // the figure still exists.
    CSelectPrim figure;
};
TouchCommand g_Touch;

// The segment the curvature command bends, found again through its sketch
// at every step of the drag.
struct CurvatureCommand {
    // 0 is idle, 1 waits for the segment, 2 for the press that starts the drag, and 3 means the
    // drag is running and its undo step is written.
    int step = 0;
    DWORD sketchId = 0;
    CPartID sketchPart;
    int linkId = -1;
    CPoint3d last;
    // Set once LinkHook106 has accepted a move; it decides whether the undo step is kept.
    bool moved = false;
};
CurvatureCommand g_Curve;

void RestartCurvature(int, CVexoDoc* doc, void*)
{
    // A press without a drag changed nothing: its step goes.
    if (g_Curve.step == 3 && !g_Curve.moved) doc->DropLastUndo();
    // Grips are placed here and not during the drag, and only if the sketch still exists and is
    // being edited.
    if (CSmartLine* sketch = FindSketch(doc, g_Curve.sketchPart, g_Curve.sketchId); sketch && sketch->m_Editing)
        sketch->PlaceGrips();
    g_Curve.step = 0;
    doc->MouseInputById(&SketchArcCurvatureWork, 278, nullptr);
}

}  // namespace

void SketchSmoothWork(int flag, CVexoDoc* doc, void* argument) { EditPickedNode(flag, doc, argument, NodeEdit::Smooth); }
void SketchCuspWork(int flag, CVexoDoc* doc, void* argument) { EditPickedNode(flag, doc, argument, NodeEdit::Cusp); }

void SketchTouchWork(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Touch.step = 1;
        return;
    }
    auto* view = static_cast<CView3d*>(argument);
    if (!view) return;
    if (g_Touch.step == 1) {
        CFigure* touched = doc->PickFigure(view, kCurves);
        if (!touched) {
            doc->end_scan();
            return;
        }
        g_Touch.figure = CSelectPrim();
        g_Touch.figure.SetFigure(touched);
        g_Touch.step = 2;
        SetStatusTextId(187);
        return;
    }
    doc->end_scan();
    g_Touch.step = 0;
    CSelectPrim node;
    if (doc->PickPoint(view, &node, kSketches) != 0) return;
    auto* sketch = dynamic_cast<CSmartLine*>(doc->GetFigureOfPrim(&node));
    // Both ends are checked before the edit: the node must lie on a sketch, and the figure from
    // the first click must still be found.
    if (!sketch || !doc->GetFigureOfPrim(&g_Touch.figure)) return;
    EditAndResolve(doc, sketch, [&] { return sketch->AddTouchConstraint(g_Touch.figure, node); });
    view->Redraw();
}

void SketchArcCurvatureWork(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Curve.step = 1;
        return;
    }
    auto* view = static_cast<CView3d*>(argument);
    if (!view) return;
    const CPoint3d p = CursorInDocument(doc, view);
    if (g_Curve.step == 1) {
        auto* sketch = dynamic_cast<CSmartLine*>(doc->PickFigure(view, kSketches));
        // The empty test comes first, because the nearest segment is only asked for when there is
        // one.
        CLinkLine* link = sketch && !sketch->m_Links.empty() ? sketch->GetLink(sketch->NearestLinkXY(p), 0) : nullptr;
        // Only an arc or a Bezier segment has a curvature to change.
        if (!link || (link->GetType() != LINK_ARC && link->GetType() != LINK_BEZIER)) {
            doc->end_scan();
            return;
        }
        g_Curve.sketchId = sketch->m_ID;
        g_Curve.sketchPart = sketch->m_PartID;
        g_Curve.linkId = link->m_id;
        g_Curve.moved = false;
        // The next press drags the bend.
        doc->SetMouseMove(&SketchArcCurvatureWork, "Move point");
        doc->m_DragEndCallback = &RestartCurvature;
        g_Curve.step = 2;
        return;
    }
    // Moves that arrive while the command is idle are ignored.
    if (g_Curve.step < 2) return;
    CSmartLine* sketch = FindSketch(doc, g_Curve.sketchPart, g_Curve.sketchId);
    CLinkLine* link = sketch ? sketch->GetLinkById(g_Curve.linkId) : nullptr;
    if (!link) return;
    if (view->m_ViewMode != view3d::kModeCommandDrag) {
        // The press: the drag starts here, and so does its undo step.
        doc->WriteUndo(sketch, UNDO_CHANGED);
        g_Curve.last = p;
        g_Curve.step = 3;
        return;
    }
    // Only an accepted bend marks the drag as moved and has the sketch updated and solved again.
    if (link->LinkHook106(g_Curve.last, p) == 0) {
        g_Curve.moved = true;
        sketch->AfterTransform();
        sketch->UpdateByParams();
    }
    // Moves on even after a refused bend. With the cursor at 5, 6 and 8 and the stretch to 6
    // refused, the next call gets 6 to 8 and not 5 to 8.
    g_Curve.last = p;
    view->Redraw();
}

// Registers no command with the document: the toolbox buttons reach their work functions through
// StartCommand.
void RegisterSketchBox(CVexoDoc* /*doc*/)
{
    // The hooks are installed with the program; this keeps the box's file
    // linked into it.
    (void)g_HooksInstalled;
}
