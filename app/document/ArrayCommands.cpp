/*
 * Makes arrays of copies in a grid, on a helix, in a line, around an axis and along a vector, and
 * aligns selected figures to one of them. The grid and the helix pick one figure and then run a
 * modal dialog. The other arrays start from the selection or a picked figure and collect their
 * input over several callbacks, with a step number in a static state saying what the next call
 * means. The copying itself goes through CCopyRun, which places each copy, gathers them for one
 * undo step and halts when the document refuses one. The static boxes and states also keep the
 * last values for the next run.
 */
#include "app/document/ArrayCommands.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/LineBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/RotateBox.h"
#include "app/boxes/SelectBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/shell/Views.h"
#include "document/figure.h"
#include "document/group.h"
#include "document/selection.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/selectprim.h"
#include "geometry/textfunc.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// These codes are compared with m_Type. Dimensions are left out of some arrays, and the other two
// types decide what is written to a copy's construction history.
constexpr WORD kDimensionType = 27;
constexpr WORD kSolidType = 17;
constexpr WORD kType11 = 11;

// The texts of the grid and helix boxes are plain decimal numbers.
double Number(const CString& text) { return std::atof(text.GetString()); }
// Reading stops at the first character that is not part of an integer: "3.7" counts as 3 and a
// text without a leading number as 0, for which the loops make no copies.
int Count(const CString& text) { return std::atoi(text.GetString()); }

// Makes the copies one command asks for and keeps them together, so that
// the whole array is one undo step. A copy of a grouped member is a deep
// copy of its top group (already in the document, moved afterwards); any
// other copy is a clone with a new id, placed before it is added.
class CCopyRun {
public:
    explicit CCopyRun(CVexoDoc* doc) : m_pDoc(doc), m_Made(doc) {}
    // One copy of the source placed by place; null when the document refused
    // it, which ends the run.
    CFigure* Copy(CFigure* source, const std::function<void(CFigure*)>& place, bool* wasGroup = nullptr)
    {
        // Once the run has stopped, further calls do nothing, so a caller's loop cannot add copies
        // after a refusal.
        if (m_Stopped || !source) return nullptr;
        CFigure* copy = nullptr;
        if (source->IsKindOf(RUNTIME_CLASS(CGroup)) || source->Grouped()) {
            // A member of a group stands for the whole: its top group is copied, even if just the
            // member was picked.
            CGroup* group = source->IsKindOf(RUNTIME_CLASS(CGroup)) ? static_cast<CGroup*>(source)
                                                                    : source->GetTopGroup();
            copy = m_pDoc->CopyGroup(group);
            if (!copy) return Stop();
            place(copy);
            if (wasGroup) *wasGroup = true;
        } else {
            copy = source->Clone(0);
            if (!copy) return Stop();
            // The copy belongs to no group, whatever its source does.
            copy->m_Flags &= ~static_cast<DWORD>(FIG_GROUPED);
            place(copy);
            if (m_pDoc->AddFigure(copy, 1) != 0) {
                // The document did not take the clone, so it is still owned here and has to be
                // freed. After a successful add the pointers in m_Made and m_Copies do not own the
                // figure.
                delete copy;
                return Stop();
            }
            if (wasGroup) *wasGroup = false;
        }
        m_Made.AddFigure(copy);
        m_Copies.push_back(copy);
        return copy;
    }
    bool Stopped() const { return m_Stopped; }
    // What an interactive array copies: the document's selection, or the
    // one figure picked. A run that took the selection empties it when it
    // ends normally.
    std::vector<CFigure*> TakeSources(bool fromSelection, const CSelectPrim& picked)
    {
        // The sources are put in a list of their own before copying starts, so new copies cannot
        // become sources. The picked figure is kept by identity and looked up now; if it no longer
        // exists, the list stays empty and nothing is copied.
        std::vector<CFigure*> sources;
        m_FromSelection = fromSelection;
        if (fromSelection) m_pDoc->GetSelectedFigures(sources);
        else if (CFigure* f = m_pDoc->GetFigureOfPrim(&picked)) sources.push_back(f);
        return sources;
    }
    // The normal end: the copies are one undo step, the view is redrawn.
    void Finish()
    {
        // After a stop nothing is recorded and the document's selection stays as it is. Otherwise
        // the undo step must be written before m_Made is emptied, because it is made from that
        // list.
        if (m_Stopped) return;
        if (m_FromSelection) m_pDoc->FreeSelected();
        m_pDoc->WriteUndoSelection(&m_Made);
        m_Made.FreeSelected();
        m_pDoc->RedrawActiveView();
    }
    std::vector<CFigure*> m_Copies;

private:
    CFigure* Stop()
    {
        // The copies made so far stay, without an undo step.
        m_Stopped = true;
        m_Made.FreeSelected();
        m_pDoc->end_scan();
        return nullptr;
    }
    CVexoDoc* m_pDoc;
    CSelection m_Made;
    bool m_Stopped = false;
    bool m_FromSelection = false;
};

const CPoint3d kAxisX(1, 0, 0);
const CPoint3d kAxisY(0, 1, 0);
const CPoint3d kAxisZ(0, 0, 1);

}  // namespace

// ----------------------------------------------------------------- CArrayBox

void CArrayBox::DoDataExchange(CDataExchange* dx)
{
    // The exchange runs both ways: it fills the controls on opening and the members on OK. Since
    // the box object is static, the texts typed last are offered again.
    DDX_Text(dx, IDC_SPACING_H, m_SpacingH);
    DDX_Text(dx, IDC_SPACING_V, m_SpacingV);
    DDX_Text(dx, IDC_QTY_H, m_QtyH);
    DDX_Text(dx, IDC_QTY_V, m_QtyV);
}

// The quantities include the original, so 3 by 2 makes 5 copies. With spacings 10 and 20 the first
// loop places (10,0), (20,0), (10,20) and (20,20), and the second adds (0,20).
std::vector<CFigure*> CArrayBox::MakeArray(CFigure* figure, CVexoDoc* doc)
{
    if (!figure || !doc) return {};
    const int nx = Count(m_QtyH);
    const int ny = Count(m_QtyV);
    const double dx = Number(m_SpacingH);
    const double dy = Number(m_SpacingV);
    CCopyRun run(doc);
    for (int r = 0; r < ny && !run.Stopped(); ++r)
        for (int c = 1; c < nx && !run.Stopped(); ++c)
            run.Copy(figure, [&](CFigure* f) {
                f->Move(kAxisX, c * dx);
                f->Move(kAxisY, r * dy);
            });
    // Column 0 is done apart, from row 1 on, because the original already stands at row 0. This
    // loop does not depend on the horizontal quantity, so a column alone is possible.
    for (int r = 1; r < ny && !run.Stopped(); ++r) run.Copy(figure, [&](CFigure* f) { f->Move(kAxisY, r * dy); });
    run.Finish();
    return run.m_Copies;
}

// ---------------------------------------------------------- CArrayRadiusStep

void CArrayRadiusStep::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_ANGLE, m_Angle);
    DDX_Text(dx, IDC_STEP_Z, m_StepZ);
    DDX_Text(dx, IDC_STEPS, m_Steps);
}

std::vector<CFigure*> CArrayRadiusStep::MakeHelix(CFigure* figure, CVexoDoc* doc)
{
    if (!figure || !doc) return {};
    const int n = Count(m_Steps);
    const double angle = DmsTextToRadians(m_Angle.GetString());
    const double step = Number(m_StepZ);
    // Two points on the Z axis through the origin define the rotation axis; the figure turns about
    // that axis and not about its own centre.
    const CPoint3d a(0, 0, 0), b(0, 0, 100);
    CCopyRun run(doc);
    // The count is the number of copies and starts at 0. Four steps of 90 degrees with a rise of
    // 10 give 0 degrees at height 0, 90 at 10, 180 at 20 and 270 at 30, so the first copy lies
    // where the original is.
    for (int i = 0; i < n && !run.Stopped(); ++i)
        run.Copy(figure, [&](CFigure* f) {
            f->Rotate(a, b, i * angle);
            f->Move(kAxisZ, i * step);
        });
    run.Finish();
    return run.m_Copies;
}

// -------------------------------------------------------------- CAligningBox

void CAligningBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_BOTTOM, m_Bottom);
    DDX_Check(dx, IDC_CENTER_H, m_CenterH);
    DDX_Check(dx, IDC_CENTER_V, m_CenterV);
    DDX_Check(dx, IDC_LEFT, m_Left);
    DDX_Check(dx, IDC_RIGHT, m_Right);
    DDX_Check(dx, IDC_TOP, m_Top);
}

void CAligningBox::OnButton(UINT id)
{
    static const UINT kVertical[] = {IDC_TOP, IDC_CENTER_V, IDC_BOTTOM};
    static const UINT kHorizontal[] = {IDC_LEFT, IDC_CENTER_H, IDC_RIGHT};
    // Unchecking a button changes no other, so a row may be left without a choice; the figures
    // then keep their position in that direction.
    if (!IsDlgButtonChecked(id)) return;
    // A checked button clears the other two of its own row, which makes three check boxes act as
    // one choice. The other row is not touched, so left and top can be combined.
    for (const UINT* row : {kVertical, kHorizontal}) {
        bool mine = false;
        for (int i = 0; i < 3; ++i) mine = mine || row[i] == id;
        if (!mine) continue;
        for (int i = 0; i < 3; ++i)
            if (row[i] != id) CheckDlgButton(row[i], 0);
    }
}

// Returns the length of the shift and puts its unit direction in dir. If the reference starts at
// (50,40) and the figure at (20,0), left with bottom gives dx 30 and dy 40, hence length 50 and
// direction (0.6,0.8,0). Z is never changed. For a zero shift dir keeps the caller's value, which
// avoids a division by zero.
double CAligningBox::GetShift(const CBoundBox& ref, const CBoundBox& fig, CPoint3d& dir) const
{
    double dx = 0, dy = 0;
    if (m_Left) dx = ref.XMin - fig.XMin;
    if (m_Right) dx = ref.XMax - fig.XMax;
    if (m_CenterH) dx = (ref.XMin + ref.XMax) / 2 - (fig.XMin + fig.XMax) / 2;
    if (m_Bottom) dy = ref.YMin - fig.YMin;
    if (m_Top) dy = ref.YMax - fig.YMax;
    if (m_CenterV) dy = (ref.YMin + ref.YMax) / 2 - (fig.YMin + fig.YMax) / 2;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length > 0) dir = CPoint3d(dx / length, dy / length, 0);
    return length;
}

void CAligningBox::Align(CVexoDoc* doc)
{
    if (!doc) return;
    std::vector<CFigure*> figures;
    doc->GetSelectedFigures(figures);
    if (figures.size() < 2) return;
    CBoundBox ref;
    // The last figure of the list is the reference: it stays in place, and the loop below stops
    // before it. All boxes are measured along the same fixed axes, so their limits can be
    // subtracted.
    figures.back()->GetBoundBoxCS(kAxisX, kAxisY, kAxisZ, ref);
    CUndoRedo* undo = doc->GetUndo();
    for (size_t i = 0; i + 1 < figures.size(); ++i) {
        CFigure* f = figures[i];
        // Collected before the move, while the figure still has its old position. The single write
        // after the loop makes the whole alignment one undo step.
        undo->UndoCollectMoved(f);
        CBoundBox box;
        f->GetBoundBoxCS(kAxisX, kAxisY, kAxisZ, box);
        CPoint3d dir(1, 0, 0);
        const double t = GetShift(ref, box, dir);
        if (t > 0) f->Move(dir, t);
    }
    undo->WriteUndoMoved();
}

CArrayBox& GetArrayBox()
{
    // A single object for the program's lifetime, which is what carries the typed values from one
    // run to the next.
    static CArrayBox box;
    return box;
}

CArrayRadiusStep& GetArrayRadiusStep()
{
    static CArrayRadiusStep box;
    return box;
}

// ------------------------------------------------------ grid and helix commands

namespace {

// A click ends the input and picks the object; the dialog opens and its OK
// makes the copies. A miss ends the command silently.
template <typename Box, typename Make>
void PickThenArray(int flag, CVexoDoc* doc, void* view, Box& box, Make make)
{
    // Calls that start the input, or that come without a document or view, are ignored; a click
    // with a view does the work. The member pointer lets the same sequence serve both dialogs.
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    CFigure* figure = doc->PickFigure(static_cast<CView3d*>(view), MASK_PICK);
    if (!figure) return;
    if (RunModalBox(box) != IDOK) return;
    (box.*make)(figure, doc);
}

}  // namespace

void WorkGridArray(int flag, CVexoDoc* doc, void* view)
{
    PickThenArray(flag, doc, view, GetArrayBox(), &CArrayBox::MakeArray);
}

void WorkHelixArray(int flag, CVexoDoc* doc, void* view)
{
    PickThenArray(flag, doc, view, GetArrayRadiusStep(), &CArrayRadiusStep::MakeHelix);
}

int CmdGridArray(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdGridArray);
    // The grid copies one picked object; with a selection it does nothing.
    if (doc->GetNumSelection() > 0) return 0;
    return doc->MouseInputById(&WorkGridArray, IDS_PICK_OBJECT, nullptr);
}

int CmdHelixArray(CVexoDoc* doc)
{
    if (!doc) return 1;
    // Stored before the selection is tested, so the command can be repeated even when this call
    // does nothing because figures are selected.
    doc->SetLastCommand(&CmdHelixArray);
    if (doc->GetNumSelection() > 0) return 0;
    return doc->MouseInputById(&WorkHelixArray, IDS_PICK_OBJECT, nullptr);
}

// ------------------------------------------------------------------ alignment

namespace {

void AlignSelection(CVexoDoc* doc)
{
    // Opened afresh each time: nothing is checked.
    CAligningBox box;
    if (RunModalBox(box) == IDOK) box.Align(doc);
    // The selection is emptied on Cancel too, so the command ends in the same state either way.
    doc->FreeSelected();
    doc->RedrawActiveView();
}

// The finishing call of the rubber-band selection.
void WorkAlignSelected(int flag, CVexoDoc* doc, void*)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->end_scan();
    // Alignment needs a reference and at least one figure to move; a smaller selection is dropped
    // without opening the dialog.
    if (doc->GetNumSelection() < 2) {
        doc->FreeSelected();
        return;
    }
    AlignSelection(doc);
}

}  // namespace

int CmdAlign(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdAlign);
    // Two or more selected figures are aligned at once. With fewer, the user is first asked to
    // select, and WorkAlignSelected goes on from there.
    if (doc->GetNumSelection() >= 2) {
        AlignSelection(doc);
        return 0;
    }
    if (CSelectBox* box = GetSelectBox(doc, true)) box->BeginSelection(MASK_PICK, &WorkAlignSelected);
    return 0;
}

// --------------------------------------------------------------- linear array

namespace {

struct LinearState {
    // 0 is idle, 1 waits for the figure to be picked, 2 waits for the direction box.
    int step = 0;
    bool selection = false;
    CVexoDoc* doc = nullptr;
    CSelectPrim source;
    // The direction box gets the addresses of dir and dist and fills them after the command
    // function has returned, so they must live in static state.
    CPoint3d dir{1, 0, 0};
    double dist = 0;
    int count = 1;
};

LinearState& Linear()
{
    static LinearState state;
    return state;
}

void AskDirection(CVexoDoc* doc)
{
    LinearState& s = Linear();
    // Set before the box is shown, so that its answer is handled as the direction and not as a
    // pick.
    s.step = 2;
    CView3d* view = doc->GetView3d();
    if (view && view->m_PlaneMode) ShowDirMoveBox2D(&s.dir, &s.dist, doc, &WorkLinearArray);
    else ShowDirMoveBox(&s.dir, &s.dist, doc, &WorkLinearArray);
}

// The extra record a copy keeps in its construction history.
void RecordLinearStep(CFigure* copy, CFigure* source, bool group, const CPoint3d& dir, double t)
{
    // The copy has already been moved by now; this only adds to its history. Groups and solids
    // record the move, kType11 records its source along with it, and other types record nothing.
    if (group || copy->m_Type == kSolidType) copy->AddMoveFunction(dir, t);
    else if (copy->m_Type == kType11) copy->AddCopyFunctionEx(source, dir, t);
}

void MakeLinear(CVexoDoc* doc)
{
    LinearState& s = Linear();
    CNumberBox count(s.count);
    if (RunModalBox(count) != IDOK) {
        doc->end_scan();
        return;
    }
    s.count = count.m_Number;
    CCopyRun run(doc);
    const std::vector<CFigure*> sources = run.TakeSources(s.selection, s.source);
    for (CFigure* source : sources) {
        // Dimensions are skipped when they come with a selection, but one picked on its own is
        // copied.
        if (s.selection && source->m_Type == kDimensionType) continue;
        for (int i = 1; i <= s.count && !run.Stopped(); ++i) {
            // The distance is counted from the source and not from the previous copy: 50 with
            // count 3 gives 50, 100 and 150. The count does not include the original.
            const double t = i * s.dist;
            bool group = false;
            CFigure* copy = run.Copy(source, [&](CFigure* f) { f->Move(s.dir, t); }, &group);
            // No copy means that the run has stopped; the inner loop then does not start for the
            // remaining sources either.
            if (!copy) break;
            RecordLinearStep(copy, source, group, s.dir, t);
        }
    }
    run.Finish();
}

}  // namespace

void WorkLinearArray(int flag, CVexoDoc* doc, void* view)
{
    LinearState& s = Linear();
    if (flag & 0xFFFF) {
        s.step = 1;
        s.doc = doc;
        return;
    }
    // A callback may come without a document, so the one stored at the start stands in for it.
    CVexoDoc* target = doc ? doc : s.doc;
    if (!target) return;
    if (s.step == 1) {
        if (!view) return;
        CFigure* figure = target->PickFigure(static_cast<CView3d*>(view), MASK_PICK);
        // A miss leaves the step at 1, and the next click is tried as a new pick.
        if (!figure) return;
        s.source.SetFigure(figure);
        AskDirection(target);
        return;
    }
    if (s.step == 2) {
        // Back to idle before the modal count box opens, so a further callback cannot start a
        // second array.
        s.step = 0;
        MakeLinear(target);
    }
}

int CmdLinearArray(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdLinearArray);
    LinearState& s = Linear();
    s.selection = doc->GetNumSelection() > 0;
    s.doc = doc;
    // A selection already supplies the sources, so the pick is skipped and the direction is asked
    // for at once.
    if (s.selection) {
        AskDirection(doc);
        return 0;
    }
    s.selection = false;
    return doc->MouseInputById(&WorkLinearArray, IDS_PICK_OBJECT, nullptr);
}

// ------------------------------------------------------------ circular array

namespace {

constexpr UINT IDS_AXIS_POINT = 177;  // "Введите Ось Вращения, пожалуйста."
constexpr UINT IDS_AXIS_LINE = 173;   // "Введите Ось Вращения, пожалуйста"
constexpr UINT IDS_ENTER_ANGLE = 241; // "Введите, пожалуйста Угол."

struct CircularState {
    // 0 is idle, 1 waits for the pick, 2 for the axis and 3 for the angle.
    int step = 0;
    bool selection = false;
    CVexoDoc* doc = nullptr;
    CSelectPrim source;
    CPoint3d axisPoint;
    // The axis as a whole line from the line box, or the vertical through
    // a point of the 2D point box.
    bool lineAxis = false;
    CPoint3d axisDir{0, 0, 1};
    // The rotate box works on this buffer directly; the extra character leaves room for the
    // terminating zero. The text is turned into radians later, in MakeCircular.
    char angle[CRotateBox::kMaxText + 1] = "90  0  0";
    int count = 1;
};

CircularState& Circular()
{
    static CircularState state;
    return state;
}

void AskAxisPoint(CVexoDoc* doc)
{
    CircularState& s = Circular();
    s.step = 2;
    if (s.lineAxis) {
        ShowLineBox(&s.axisPoint, &s.axisDir, doc, &WorkCircularArray);
        SetStatusTextId(IDS_AXIS_LINE);
        return;
    }
    // Set again on each run, because an earlier run with a line axis may have left another
    // direction in the shared state.
    s.axisDir = kAxisZ;
    ShowPoint2DBox(&s.axisPoint, doc, &WorkCircularArray, 1);
    SetStatusTextId(IDS_AXIS_POINT);
}

void MakeCircular(CVexoDoc* doc)
{
    CircularState& s = Circular();
    CNumberBox count(s.count);
    if (RunModalBox(count) != IDOK) {
        doc->end_scan();
        return;
    }
    s.count = count.m_Number;
    doc->ClearViewTemporaries();
    const double angle = DmsTextToRadians(s.angle);
    const CPoint3d a = s.axisPoint;
    const CPoint3d d = s.axisDir;
    // The rotation takes two points, so a second one is set along the axis. Its distance does not
    // alter the angle.
    const CPoint3d b = a + d * 100.0;
    CCopyRun run(doc);
    const std::vector<CFigure*> sources = run.TakeSources(s.selection, s.source);
    for (CFigure* source : sources) {
        // Applies to a picked dimension as well, unlike the linear array: it is skipped and no
        // copy is made.
        if (source->m_Type == kDimensionType) continue;
        for (int i = 1; i <= s.count && !run.Stopped(); ++i) {
            bool group = false;
            // Each copy turns by a multiple of the angle from the source: 90 degrees with count 3
            // gives 90, 180 and 270, and together with the original fills the circle.
            CFigure* copy = run.Copy(source, [&](CFigure* f) { f->Rotate(a, b, i * angle); }, &group);
            if (!copy) break;
            if (!group && copy->m_Type == kSolidType) copy->AddRotateFunction(a, d, i * angle);
        }
    }
    run.Finish();
}

}  // namespace

void WorkCircularArray(int flag, CVexoDoc* doc, void* view)
{
    CircularState& s = Circular();
    if (flag & 0xFFFF) {
        s.step = 1;
        s.doc = doc;
        return;
    }
    CVexoDoc* target = doc ? doc : s.doc;
    if (!target) return;
    switch (s.step) {
    case 1: {
        if (!view) return;
        CFigure* figure = target->PickFigure(static_cast<CView3d*>(view), MASK_PICK);
        if (!figure) return;
        s.source.SetFigure(figure);
        AskAxisPoint(target);
        return;
    }
    case 2:
        // The point box goes on taking clicks; the angle comes next.
        if (!s.lineAxis) CancelPoint2DBox();
        target->end_scan();
        s.step = 3;
        // The arrow shows the axis while the angle is typed; MakeCircular clears it once the count
        // is confirmed.
        if (CView3d* v = target->GetView3d())
            v->AddRotationArrow(s.axisPoint, s.lineAxis ? s.axisDir : CPoint3d(0, 0, 1));
        ShowRotateBox(s.angle, target, &WorkCircularArray);
        SetStatusTextId(IDS_ENTER_ANGLE);
        return;
    case 3:
        s.step = 0;
        MakeCircular(target);
        return;
    default:
        return;
    }
}

namespace {
int StartCircular(CVexoDoc* doc, bool lineAxis)
{
    CircularState& s = Circular();
    // Must be set before AskAxisPoint, which chooses between the line box and the point box by it.
    // The start call of the work function resets the step but leaves this choice alone.
    s.lineAxis = lineAxis;
    s.doc = doc;
    s.selection = doc->GetNumSelection() > 0;
    if (s.selection) {
        AskAxisPoint(doc);
        return 0;
    }
    return doc->MouseInputById(&WorkCircularArray, IDS_PICK_OBJECT, nullptr);
}
}  // namespace

int CmdCircularArray(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdCircularArray);
    return StartCircular(doc, false);
}

int CmdCircularArrayAxis(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdCircularArrayAxis);
    return StartCircular(doc, true);
}

// --------------------------------------------------- copies along a vector

namespace {

struct VectorState {
    // 0 is idle, 1 waits for the pick, and 2, 3 and 4 wait for points A, B and C.
    int step = 0;
    bool selection = false;
    CVexoDoc* doc = nullptr;
    CSelectPrim source;
    CPoint3d points[3];  // start A, end B, anchor C
};

VectorState& Vector()
{
    static VectorState state;
    return state;
}

CValueBox& StepBox()
{
    static CValueBox box("1000");
    return box;
}

void AskVectorPoint(CVexoDoc* doc, int index)
{
    VectorState& s = Vector();
    // The step encodes the point being asked for. Index 0 sets step 2; the answer asks for index 1
    // and sets 3, the next asks for index 2 and sets 4, and the answer after that makes the
    // copies.
    s.step = 2 + index;
    CView3d* view = doc->GetView3d();
    if (view && view->m_PlaneMode) ShowPoint2DBox(&s.points[index], doc, &WorkCopyAlongVector, 1);
    else ShowPoint3dBox(&s.points[index], doc, &WorkCopyAlongVector);
    if (index == 2) SetStatusText("Укажите, пожалуйста, точку привязки");
}

void MakeAlongVector(CVexoDoc* doc)
{
    VectorState& s = Vector();
    CancelPoint2DBox();
    // The point input is closed before the step box opens, so Cancel below can return without
    // further cleanup.
    doc->end_scan();
    SetStatusText("Укажите шаг");
    CValueBox& box = StepBox();
    if (RunModalBox(box) != IDOK) return;
    const double step = doc->EvalExpression(box.m_Text.GetString());
    const CPoint3d& a = s.points[0];
    const CPoint3d& b = s.points[1];
    const CPoint3d& c = s.points[2];
    CPoint3d dir = b - a;
    const double length = dir.Length();
    // Written as a negated comparison so that a step that is not a number is refused along with
    // zero and negative ones. Equal points A and B are refused too, as they give no direction.
    if (!(step > 0) || length <= 0) return;
    dir = dir * (1.0 / length);
    // The fraction is cut off, so no copy passes B: a length of 3500 with step 1000 gives 3
    // copies, at 1000, 2000 and 3000 from A. A step longer than the vector gives none.
    const int n = static_cast<int>(length / step);
    CCopyRun run(doc);
    const std::vector<CFigure*> sources = run.TakeSources(s.selection, s.source);
    for (CFigure* source : sources)
        for (int i = 1; i <= n && !run.Stopped(); ++i) {
            bool group = false;
            CFigure* copy = run.Copy(
                source,
                [&](CFigure* f) {
                    // First the anchor C is brought onto A, then the copy moves along the vector,
                    // so it is the anchor point of each copy that lands on the multiples of the
                    // step.
                    f->MoveTo(c, a);
                    f->Move(dir, i * step);
                },
                &group);
            if (!copy) break;
            if (group) copy->AddMoveFunction(dir, i * step);
        }
    run.Finish();
}

}  // namespace

void WorkCopyAlongVector(int flag, CVexoDoc* doc, void* view)
{
    VectorState& s = Vector();
    if (flag & 0xFFFF) {
        s.step = 1;
        s.doc = doc;
        return;
    }
    CVexoDoc* target = doc ? doc : s.doc;
    if (!target) return;
    if (s.step == 1) {
        if (!view) return;
        CFigure* figure = target->PickFigure(static_cast<CView3d*>(view), MASK_PICK);
        if (!figure) return;
        s.source.SetFigure(figure);
        AskVectorPoint(target, 0);
    } else if (s.step == 2 || s.step == 3) {
        // The next index is the step less 1: step 2 asks for point 1, and step 3 for point 2.
        AskVectorPoint(target, s.step - 1);
    } else if (s.step == 4) {
        s.step = 0;
        MakeAlongVector(target);
    }
}

int CmdCopyAlongVector(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdCopyAlongVector);
    VectorState& s = Vector();
    s.doc = doc;
    s.selection = doc->GetNumSelection() > 0;
    if (s.selection) {
        AskVectorPoint(doc, 0);
        return 0;
    }
    return doc->MouseInputById(&WorkCopyAlongVector, IDS_PICK_OBJECT, nullptr);
}

void RegisterArrayCommands(CVexoDoc* doc)
{
    // The grid command stands for the whole set: if it is present, nothing is registered again.
    if (!doc || doc->HasCommand(cmd::kGridArray)) return;
    // The array commands share this test and need at least one figure in the document; alignment,
    // registered last, needs two.
    auto any = [doc](CCmdUI* ui) { ui->Enable(doc->GetNumFigure(0) > 0); };
    doc->OnCommand(cmd::kGridArray, [doc] { CmdGridArray(doc); });
    doc->OnUpdateCommand(cmd::kGridArray, any);
    doc->OnCommand(cmd::kHelixArray, [doc] { CmdHelixArray(doc); });
    doc->OnUpdateCommand(cmd::kHelixArray, any);
    doc->OnCommand(cmd::kLinearArray, [doc] { CmdLinearArray(doc); });
    doc->OnUpdateCommand(cmd::kLinearArray, any);
    doc->OnCommand(cmd::kCircularArray, [doc] { CmdCircularArray(doc); });
    doc->OnUpdateCommand(cmd::kCircularArray, any);
    doc->OnCommand(cmd::kCircularArrayAxis, [doc] { CmdCircularArrayAxis(doc); });
    doc->OnUpdateCommand(cmd::kCircularArrayAxis, any);
    doc->OnCommand(cmd::kCopyAlongVector, [doc] { CmdCopyAlongVector(doc); });
    doc->OnUpdateCommand(cmd::kCopyAlongVector, any);
    doc->OnCommand(cmd::kAlign, [doc] { CmdAlign(doc); });
    doc->OnUpdateCommand(cmd::kAlign, [doc](CCmdUI* ui) { ui->Enable(doc->GetNumFigure(0) > 1); });
}
