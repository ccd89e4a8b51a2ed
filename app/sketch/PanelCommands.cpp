/*
 * Edits the plane curves of a document: offsets, joins, outline Booleans, cuts, extensions, splits
 * and hatching. A command handler either works on the selection at once or gives the document a
 * work function that receives the clicks. A work function takes a non-zero low word of its flag as
 * the start of a run, where it resets its state, and zero as a click. Commands of several clicks
 * keep their step and picks in file-level variables between calls. Results enter the document
 * together with undo records, and most commands then start themselves again for the next line.
 * RegisterPanelCommands binds the handlers to command ids.
 */
#include "app/sketch/PanelCommands.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/SelectBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/sketch/CornerBoxes.h"
#include "app/sketch/CurveDrawCommands.h"
#include "app/sketch/HatchingBox.h"
#include "architecture/sketch_edits.h"
#include "architecture/smartline.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/lineenv.h"
#include "curves/segments/arc.h"
#include "document/group.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "view3d/window/View3d.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr UINT IDS_PICK_LINE = 176;       // "Укажите Линию, пожалуйста"
constexpr UINT IDS_PICK_SECOND = 211;     // "Укажите 2-ю линию, пожалуйста."
constexpr UINT IDS_PICK_NEXT = 212;       // "Укажите следующую линию, пожалуйста."
constexpr UINT IDS_PICK_FIRST = 213;      // "Укажите 1-ю линию, пожалуйста."
constexpr UINT IDS_HATCH_SELECT = 220;    // "Укажите, пожалуйста границы штриховки."
constexpr UINT IDS_PICK_CUT_LINE = 221;   // "Укажите чем отрезать, пожалуйста."
constexpr UINT IDS_PICK_KEEP = 222;       // "Укажите что оставить, пожалуйста."
constexpr UINT IDS_PICK_CUTTER = 224;     // "Укажите чем  разрезать, пожалуйста."
constexpr UINT IDS_PICK_BOUNDARY = 234;   // "Укажите Границу, пожалуйста."
constexpr UINT IDS_PICK_SPLIT = 277;      // "Укажите точку разреза, пожалуйста (Ctrl-вставить точку)."
constexpr UINT IDS_HATCH_CLICK = 288;     // "Укажите границы штриховки, пожалуйста."
constexpr UINT IDS_NO_OFFSET = 311;       // "Эквидистанта не построена."
constexpr UINT IDS_REPEAT = 312;          // "Повторить!"
constexpr UINT IDS_NO_MEMORY = 323;
constexpr UINT IDS_SPLIT_AT_END = 368;    // "Нельзя разъединить по крайней точке!"

CView3d* ViewOf(void* argument) { return static_cast<CView3d*>(argument); }
// Without a view no key counts as held, so Ctrl variants fall back to the plain command.
int KeysOf(const CView3d* view) { return view ? view->m_DownFlags : 0; }
// The view point of the last press, as the figures' view picks take it.
CPoint3d CursorOf(const CView3d* view) { return view ? view->GetCursorViewPoint() : CPoint3d(); }
double Tolerance() { return CurveModelTolerance(); }

// The projection the cursor's view point is compared in: in a parallel
// view the live projection answers points in the view's axes, whose y runs
// up the screen.
CViewProjection ProjectionOf(const CView3d* view)
{
    CViewProjection proj = CViewProjection::OfView(view);
    if (view && !view->IsPerspective()) proj.flipY = false;
    return proj;
}

// A figure remembered between clicks by its identity (an undo meanwhile may
// have deleted it).
struct FigureRef {
    CPartID part;
    DWORD id = 0;
    bool set = false;
    void Take(const CFigure* f)
    {
        part = f->m_PartID;
        id = f->m_ID;
        set = true;
    }
    // Null when nothing was taken or the document no longer finds the figure, so callers test the
    // result at each click instead of keeping a pointer.
    CFigure* Get(CVexoDoc* doc) const { return set ? doc->GetFigure(part, id) : nullptr; }
};

// Changes gathered into one undo step; no step when nothing was gathered.
struct UndoGather {
    // Nothing is closed on destruction: a path that has gathered records must end with Finish or
    // with the document's WriteUndoCollected.
    CVexoDoc* doc;
    int count = 0;
    explicit UndoGather(CVexoDoc* d) : doc(d) {}
    // A new figure goes into the document; only an accepted one is
    // recorded, a refused one is freed.
    bool Add(CFigure* f)
    {
        if (!f) return false;
        // Ownership passes in at the call whatever the result; after false the pointer is dead and
        // must not be touched.
        if (doc->AddFigure(f, 1) != 0) {
            delete f;
            return false;
        }
        doc->UndoCollectAdded(f);
        ++count;
        return true;
    }
    // The figure leaves the document and is owned by the undo step.
    void Remove(CFigure* f)
    {
        // The highlight comes off first, because the same object waits in the undo step and would
        // otherwise come back highlighted.
        f->Unhighlight();
        doc->UndoCollectDeleted(f);
        doc->RemoveFigure(f);
        ++count;
    }
    void Changed(CFigure* copy)
    {
        // The argument is the figure as it was before the edit, so callers clone with Clone(TRUE)
        // first, change the figure next and hand the clone over last or drop it when the edit
        // fails. A null clone leaves no record.
        if (!copy) return;
        doc->UndoCollectChanged(copy);
        ++count;
    }
    bool Finish()
    {
        if (count == 0) return false;
        doc->EndUndoGroup();
        return true;
    }
};

// Starts a whole new run of a work function. Between the clicks of one run SetMouseInputById is
// used instead, which leaves the step and the picks in place.
void Restart(CVexoDoc* doc, WorkFunction fn, UINT prompt) { doc->MouseInputById(fn, prompt, nullptr); }

// A new polyline figure of a point list (the list is consumed), on the
// document's current layer, named after the offset distance.
CLineFig* OffsetFigure(CVexoDoc* doc, CLine* piece, double d)
{
    // The figure takes its points from the list without taking the list over, hence the delete
    // right after. With d = 10 the name is "Offset 10.00"; with d = -10 it is "Offset -10.00".
    auto* fig = new CLineFig(piece);
    delete piece;
    fig->SetLayer(doc->m_CurrentLayer);
    fig->m_Name = FormatString("Offset %5.2f", d);
    return fig;
}

void ClearTemporaries(CView3d* view)
{
    if (view) view->ClearTemporaries();
}

// The typed distance of the distance box, or false on Cancel.
bool AskDistance(CVexoDoc* doc, CString& text, double& value)
{
    CDistBox box(text.GetString());
    if (box.DoModal() != IDOK) return false;
    // The accepted text is kept as typed and offered the next time, while the value is evaluated
    // from it, so an expression survives as an expression. On Cancel both outputs stay as they
    // were.
    text = box.m_Text;
    value = doc->EvalExpression(text.GetString());
    return true;
}

// ---------------------------------------------------------------- offsets

CString g_OffsetText = "10";
// Each offset command remembers its own last input, so a distance typed for the selection does not
// change the one offered for a single pick.
CString g_OffsetSelectedText = "10";
CString g_DoubleOffsetText = "10";
double g_QuasiStart = 5.0;
double g_QuasiEnd = 10.0;

// A copy of the spline moved sideways in its plane to the side the
// polyline offset of its approximation L at d goes; null when it cannot be
// made. The spline's own offset turns to the left of its direction for a
// positive distance, so the distance takes the sign that matches.
CFigure* OffsetSplineCopy(CCubSpline* spline, CLine* L, double d)
{
    // The side is found by a trial on the first segment of the approximation, which therefore
    // needs two points.
    if (!L || L->np() < 2) return nullptr;
    const CPoint3d a = *L->GetPoint(0), b = *L->GetPoint(1);
    CPoint3d moved = a;
    moved.OffsetFromLine2d(d, a, b);
    // Dot product of the trial shift with the left normal of the segment. For a = (0,0), b =
    // (10,0) and a moved point (0,-2) it is -2 * 10 = -20, so the shift went right and the spline
    // gets -|d|. A zero product counts as left.
    const double leftward = (moved.x - a.x) * -(b.y - a.y) + (moved.y - a.y) * (b.x - a.x);
    const double along = leftward >= 0 ? std::fabs(d) : -std::fabs(d);
    auto* copy = DynamicDowncast<CCubSpline>(spline->Clone(FALSE));
    if (!copy) return nullptr;
    if (copy->OffsetInPlane(along) != 0) {
        delete copy;
        return nullptr;
    }
    copy->m_Name = FormatString("Offset %5.2f", d);
    return copy;
}

void WorkOffset(int flag, CVexoDoc* doc, void* argument)
{
    // There is no state to reset, so the start call is simply ignored.
    if ((flag & 0xFFFF) || !doc) return;
    CView3d* view = ViewOf(argument);
    // Input ends before anything else, so each early return below also ends the command; only the
    // Restart at the bottom asks for another line.
    doc->end_scan();
    const bool ctrl = (KeysOf(view) & MK_CONTROL) != 0;
    CFigure* f = doc->PickFigure(view, kMaskCurves);
    if (!f) return;
    std::unique_ptr<CLine> L(f->Approximate(Tolerance()));
    if (!L) return;
    // Only the sign is used later. Without a view it stays positive and the distance is taken as
    // typed.
    double side = 5.0;
    CPoint3d base, dir;
    if (view && L->ChooseOffsetSide(CursorOf(view), ProjectionOf(view), side, &base, &dir) == 0) {
        view->AddDirectionArrow(base, dir, view3d::kArrowYellow);
        doc->RedrawActiveView();
    }
    double d = 0;
    const bool ok = AskDistance(doc, g_OffsetText, d);
    // Cleared before the answer is tested, so the direction arrow goes away on Cancel too.
    ClearTemporaries(view);
    if (!ok) return;
    // The typed sign is relative to the side of the cursor: with the cursor on the negative side
    // 10 becomes -10, and a typed -10 becomes 10.
    if (side < 0) d = -d;
    auto* sketch = DynamicDowncast<CSmartLine>(f);
    CFigure* made = nullptr;
    // Set when the figure's own class makes the offset. A null result then ends the command rather
    // than falling back to polylines. Sketches of several lines and splines take this way only
    // with Ctrl, circles without it.
    bool classResult = false;
    if (sketch && (sketch->GetNumLines() == 1 || ctrl)) {
        classResult = true;
        made = sketch->MakeOffset(d, 0);
    } else if (auto* circle = DynamicDowncast<CCircle3D>(f)) {
        classResult = true;
        made = circle->MakeOffset(d);
    } else if (auto* spline = DynamicDowncast<CCubSpline>(f); spline && ctrl) {
        classResult = true;
        made = OffsetSplineCopy(spline, L.get(), d);
    }
    if (classResult) {
        if (!made) return;
        if (doc->AddFigure(made, 1) == 0) doc->WriteUndo(made, 2);
        else delete made;
    } else {
        int count = 0;
        // An offset may fall apart into several pieces. They are added as separate figures in one
        // undo step; OffsetFigure consumes each list, and the array itself comes from calloc and
        // goes back with free.
        CLine** pieces = OffsetPieces(L.get(), d, count);
        UndoGather undo(doc);
        for (int i = 0; pieces && i < count; ++i) undo.Add(OffsetFigure(doc, pieces[i], d));
        std::free(pieces);
        if (undo.count) doc->WriteUndoCollected();
    }
    doc->RedrawActiveView();
    Restart(doc, &WorkOffset, IDS_PICK_LINE);
}

void OffsetSelected(CVexoDoc* doc)
{
    double d = 0;
    // No cursor chooses a side here, so the sign of the typed distance decides it for all selected
    // figures. Cancel leaves the selection untouched.
    if (!AskDistance(doc, g_OffsetSelectedText, d)) return;
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    UndoGather undo(doc);
    for (CFigure* f : selected) {
        std::unique_ptr<CLine> L(f->Approximate(Tolerance()));
        // A figure without an approximation is skipped and the others go on.
        if (!L) continue;
        int count = 0;
        CLine** pieces = OffsetPieces(L.get(), d, count);
        for (int i = 0; pieces && i < count; ++i) undo.Add(OffsetFigure(doc, pieces[i], d));
        std::free(pieces);
    }
    if (undo.count) doc->WriteUndoCollected();
    doc->FreeSelected();
    doc->RedrawActiveView();
}

void WorkDoubleOffset(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    CView3d* view = ViewOf(argument);
    doc->end_scan();
    CFigure* f = doc->PickFigure(view, kMaskCurves);
    if (!f) return;
    std::unique_ptr<CLine> L(f->Approximate(Tolerance()));
    if (!L) return;
    double d = 0;
    const bool ok = AskDistance(doc, g_DoubleOffsetText, d);
    ClearTemporaries(view);
    if (!ok) return;
    // Both sides are taken from the same line, which OffsetLongest turns round while it works and
    // turns back before it returns.
    std::unique_ptr<CLine> R1(OffsetLongest(L.get(), d));
    std::unique_ptr<CLine> R2(OffsetLongest(L.get(), -d));
    if (!R1 || !R2) {
        InfoBoxId(IDS_NO_OFFSET);
        return;
    }
    // Along the +d offset, across to the end of the -d one and back along it.
    R2->AddPoint(*R1->GetPoint(R1->np() - 1));
    // With R1 from (0,10) to (100,10) and R2 from (0,-10) to (100,-10), R2 first gains (100,10)
    // and then reads (100,10), (100,-10), (0,-10). Joined to R1 the outline goes out at 10,
    // crosses over and comes back at -10; no closing segment is added at the start.
    R2->Reverse();
    R1->Concat(R2.get());
    CLineFig* fig = OffsetFigure(doc, R1.release(), d);
    if (doc->AddFigure(fig, 1) == 0) doc->WriteUndo(fig, 2);
    else delete fig;
    doc->RedrawActiveView();
    Restart(doc, &WorkDoubleOffset, IDS_PICK_LINE);
}

void WorkQuasiOffset(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    CView3d* view = ViewOf(argument);
    doc->end_scan();
    CFigure* f = doc->PickFigure(view, kMaskCurves);
    if (!f) return;
    std::unique_ptr<CLine> L(f->Approximate(Tolerance()));
    if (!L) return;
    double side = 5.0;
    CPoint3d base, dir;
    if (view && L->ChooseOffsetSide(CursorOf(view), ProjectionOf(view), side, &base, &dir) == 0) {
        view->AddDirectionArrow(base, dir, view3d::kArrowYellow);
        doc->RedrawActiveView();
    }
    CKvaziOffsetBox box(g_QuasiStart, g_QuasiEnd);
    const INT_PTR result = RunModalBox(box);
    ClearTemporaries(view);
    if (result != IDOK) return;
    // The stored distances change only after OK, so a cancelled box leaves the old pair for the
    // next run.
    box.GetDistances(g_QuasiStart, g_QuasiEnd);
    // One sign for both ends keeps the taper on the cursor's side: 5 and 10 become -5 and -10 when
    // the side is negative.
    const double k = side < 0 ? -1.0 : 1.0;
    CLine* R = L->MakeTaperedOffset(k * g_QuasiStart, k * g_QuasiEnd);
    if (!R) return;
    auto* fig = new CLineFig(R);
    delete R;
    fig->SetLayer(doc->m_CurrentLayer);
    if (doc->AddFigure(fig, 1) == 0) doc->WriteUndo(fig, 2);
    else delete fig;
    doc->RedrawActiveView();
    Restart(doc, &WorkQuasiOffset, IDS_PICK_LINE);
}

// ---------------------------------------------------------------- joins

struct TwoStep {
    // Step 1 waits for the first figure, step 2 for the second. Each two-pick command has its own
    // variable of this type, so an abandoned run of one does not disturb another.
    int step = 1;
    FigureRef first;
    CPoint3d firstPoint;
};

TwoStep g_Join;

// A new run: a first pick an earlier run left highlighted (the user ended
// that run before its second pick) is shown plain again.
void Restart(CVexoDoc* doc, TwoStep& state)
{
    // The highlight must go before the state is cleared, since the reference is the only way back
    // to the figure.
    if (CFigure* old = state.first.Get(doc)) old->Unhighlight();
    state = TwoStep();
}

// The first pick of a two-pick command: the picked figure is highlighted and
// kept with the picked point, and the next click goes to the same work
// function with the second prompt; nothing picked ends the input.
void TakeFirstPick(CVexoDoc* doc, TwoStep& state, CView3d* view, DWORD mask, WorkFunction self, UINT prompt)
{
    CFigure* f = doc->PickFigure(view, mask);
    if (!f) {
        doc->end_scan();
        return;
    }
    // The highlight outlives this call; the step that handles the second click, or the next start,
    // has to remove it.
    f->Highlight();
    state.first.Take(f);
    // Copied now because the second pick puts its own point into m_PickPoint.
    state.firstPoint = doc->m_PickPoint;
    state.step = 2;
    doc->SetMouseInputById(self, prompt);
    doc->RedrawActiveView();
}

void WorkJoin(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        Restart(doc, g_Join);
        return;
    }
    CView3d* view = ViewOf(argument);
    if (g_Join.step == 1) {
        TakeFirstPick(doc, g_Join, view, kMaskLines, &WorkJoin, IDS_PICK_SECOND);
        return;
    }
    // The first figure is looked up again and may be gone. Then no second pick is made and the
    // input ends.
    auto* f = DynamicDowncast<CContour>(g_Join.first.Get(doc));
    CFigure* picked = f ? doc->FindFigure2(f, view, kMaskLines) : nullptr;
    auto* g = DynamicDowncast<CContour>(picked);
    if (!f || !g) {
        if (f) f->Unhighlight();
        doc->end_scan();
        doc->RedrawActiveView();
        return;
    }
    const double t = Tolerance();
    CContour* kept = f;
    CContour* removed = g;
    // Stays non-zero unless a join reports success, and zero is the only value that removes a
    // figure below.
    int result = 1;
    auto* line = DynamicDowncast<CLineFig>(f);
    if (line && !DynamicDowncast<CLineFig>(g) && !DynamicDowncast<CSmartLine>(g)) {
        // Step and first pick are left as they are, so the next click is again a choice of the
        // second line.
        ErrorBox("Ломаную можно объединить только\n с ломаной и эскизом!");
        return;
    }
    if (line && DynamicDowncast<CLineFig>(g)) {
        // The undo pair is written before the join, while the figure still has its old shape. In
        // these calls 0 goes with the figure that stays and 1 with the one to be removed. A failed
        // join withdraws the record further down.
        doc->WriteUndoPair(f, 0, g, 1);
        result = line->Join(static_cast<CLineFig*>(g), t);
        if (result == 2) InfoBox("Нет общих точек");
    } else if (line) {
        // A polyline joins onto a sketch: the sketch is the line that stays.
        doc->WriteUndoPair(g, 0, f, 1);
        kept = g;
        removed = f;
        result = g->JoinWith(f, t);
    } else if (auto* spline = DynamicDowncast<CCubSpline>(f)) {
        doc->WriteUndoPair(f, 0, g, 1);
        result = spline->JoinSpline(g, t);
    } else {
        doc->WriteUndoPair(f, 0, g, 1);
        result = f->JoinWith(g, t);
    }
    if (result == 0) {
        f->Unhighlight();
        removed->Unhighlight();
        doc->DeleteFigure(removed);
        // The joined figure becomes the first pick and the step stays 2, so each further click
        // joins one more line to it without a new start.
        g_Join.first.Take(kept);
        doc->SetMouseInputById(&WorkJoin, IDS_PICK_NEXT);
        doc->RedrawActiveView();
        return;
    }
    // Each branch that leads here has written an undo pair before trying, so exactly that record
    // is dropped.
    doc->DropLastUndo();
    f->Unhighlight();
    doc->RedrawActiveView();
    // Yes starts again from the first line within the same input; any other answer ends it.
    if (InfoBoxId(IDS_REPEAT, MB_YESNO) == IDYES) {
        Restart(doc, g_Join);
        doc->SetMouseInputById(&WorkJoin, IDS_PICK_FIRST);
    } else {
        doc->end_scan();
    }
}

bool EndsTouch(CContour* a, CContour* b, double t)
{
    CPoint3d* as = a->GetPoint(0);
    CPoint3d* ae = a->GetLastPoint();
    CPoint3d* bs = b->GetPoint(0);
    CPoint3d* be = b->GetLastPoint();
    // A contour without end points touches nothing.
    if (!as || !ae || !bs || !be) return false;
    // Any of the four pairings of ends will do, so the directions of the contours do not matter. A
    // contour from (0,0) to (10,0) touches one from (10,5) to (10,0) by their last points. An end
    // lying on the middle of the other contour does not count, nor does a gap of exactly t.
    return Distance3d(*bs, *as) < t || Distance3d(*be, *as) < t || Distance3d(*bs, *ae) < t ||
           Distance3d(*be, *ae) < t;
}

// ---------------------------------------------------------------- Booleans

TwoStep g_Unite;
TwoStep g_Subtract;

// The second click of the outline Booleans: the first outline (found again),
// the second under the cursor, and the first's approximation as a polyline.
bool TakeOutlines(CVexoDoc* doc, TwoStep& state, void* argument, CFigure*& f, CContour*& g,
                  std::unique_ptr<CLineFig>& P)
{
    // Input and step are finished up front, so whichever way this returns the next run begins with
    // a first pick.
    doc->end_scan();
    f = state.first.Get(doc);
    state.step = 1;
    if (!f) return false;
    f->Unhighlight();
    g = DynamicDowncast<CContour>(doc->FindFigure2(f, ViewOf(argument), kMaskCurves));
    if (!g) {
        doc->RedrawActiveView();
        return false;
    }
    std::unique_ptr<CLine> L(f->Approximate(Tolerance()));
    if (!L) return false;
    // The Boolean works on this separate polyline, so the first outline stays whole until the
    // result has been accepted.
    P = std::make_unique<CLineFig>(L.get());
    P->SetLayer(f->m_Layer);
    return true;
}

void WorkUnite(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        Restart(doc, g_Unite);
        return;
    }
    if (g_Unite.step == 1) {
        TakeFirstPick(doc, g_Unite, ViewOf(argument), kMaskCurves, &WorkUnite, IDS_PICK_SECOND);
        return;
    }
    CFigure* f = nullptr;
    CContour* g = nullptr;
    std::unique_ptr<CLineFig> P;
    if (!TakeOutlines(doc, g_Unite, argument, f, g, P)) return;
    // On failure the polyline is freed with P and both outlines remain in the document.
    if (P->CombineWith(g) != 0) {
        doc->RedrawActiveView();
        return;
    }
    CLineFig* made = P.release();
    if (doc->AddFigure(made, 1) != 0) {
        delete made;
        doc->RedrawActiveView();
        return;
    }
    // The record is written while both outlines are still in the document; the deletions follow
    // it.
    doc->WriteUndoFigureLine(f, 1, g, 1, made);
    doc->DeleteFigure(f);
    doc->DeleteFigure(g);
    doc->RedrawActiveView();
}

void WorkSubtract(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        Restart(doc, g_Subtract);
        return;
    }
    if (g_Subtract.step == 1) {
        TakeFirstPick(doc, g_Subtract, ViewOf(argument), kMaskBoundary, &WorkSubtract, IDS_PICK_SECOND);
        return;
    }
    CFigure* f = nullptr;
    CContour* g = nullptr;
    std::unique_ptr<CLineFig> P;
    if (!TakeOutlines(doc, g_Subtract, argument, f, g, P)) return;
    CLineArray pieces;
    if (P->CutByContour(g, pieces) != 0) {
        // The array does not free its lists, and a failed cut may have left some in it.
        for (INT_PTR i = 0; i < pieces.GetSize(); ++i) delete pieces[i];
        doc->RedrawActiveView();
        return;
    }
    UndoGather undo(doc);
    // Read before the figure is handed to the undo step.
    const DWORD layer = f->m_Layer;
    // P carries one part of the result and the array the rest. The two originals leave only when
    // the document has accepted P.
    if (undo.Add(P.release())) {
        undo.Remove(f);
        undo.Remove(g);
    }
    for (INT_PTR i = 0; i < pieces.GetSize(); ++i) {
        auto* piece = new CLineFig(pieces[i]);
        delete pieces[i];
        piece->SetLayer(layer);
        undo.Add(piece);
    }
    undo.Finish();
    doc->RedrawActiveView();
}

// ---------------------------------------------------------------- cuts

struct CutState {
    // Shared by three commands: the cutout uses the list of figures, the cut of one figure uses
    // the figure and the line, and the cut of the selection uses the line alone.
    int step = 1;
    std::vector<FigureRef> toCut;
    FigureRef figure;
    CSelectPrim line;
};

CutState g_Cutout;

void CutoutFinish(CVexoDoc* doc, const CPoint3d& C)
{
    // The cutters are whatever is selected now; the figures to cut were remembered earlier by
    // identity, and those that no longer exist drop out of the list.
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    std::vector<CContour*> cutters;
    for (CFigure* s : selected)
        if (IsFigureTypeInMask(s->m_Type, kMaskCurves))
            if (auto* c = DynamicDowncast<CContour>(s)) cutters.push_back(c);
    std::vector<CContour*> listed;
    for (const FigureRef& r : g_Cutout.toCut)
        if (auto* c = DynamicDowncast<CContour>(r.Get(doc))) listed.push_back(c);
    g_Cutout.toCut.clear();
    const int k = static_cast<int>(cutters.size());
    std::vector<std::unique_ptr<CFigure>> copies;
    std::vector<CFigure*> gathered;
    for (CContour* f : listed) {
        // Cloned before the split, since splitting may leave the figure itself with only a part of
        // its points. The copies run parallel to the listed figures, copies[i] belonging to
        // listed[i].
        copies.emplace_back(f->Clone(TRUE));
        int count = 0;
        CFigure** pieces = f->SplitByContours(cutters.data(), k, count);
        for (int i = 0; pieces && i < count; ++i) gathered.push_back(pieces[i]);
        std::free(pieces);
    }
    UndoGather undo(doc);
    for (size_t i = 0; i < listed.size(); ++i) {
        CContour* f = listed[i];
        // Parity decides what is kept: an even count of crossings seen from the picked point, such
        // as 0 or 2, keeps the part, and an odd one, such as 1, drops it. A figure left empty by
        // the split goes as well.
        const bool stays = !f->IsEmpty() && IsEven(f->CountCrossingsFrom(C, cutters.data(), k));
        if (stays) {
            // Unchanged figures need no copy in the step.
            if (copies[i]) undo.Changed(copies[i].release());
        } else {
            copies[i].reset();
            undo.Remove(f);
        }
    }
    for (CFigure* piece : gathered) {
        auto* c = DynamicDowncast<CContour>(piece);
        // The split-off pieces are judged by the same parity. They are not in the document yet, so
        // a dropped one is just deleted.
        if (c && IsEven(c->CountCrossingsFrom(C, cutters.data(), k))) undo.Add(piece);
        else delete piece;
    }
    undo.Finish();
    doc->FreeSelected();
    doc->RedrawActiveView();
}

void WorkCutout(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    // Step 2 belongs to the selection box, which is given this same work function to call when the
    // cutters are chosen.
    auto askCutters = [doc] {
        g_Cutout.step = 2;
        if (CSelectBox* box = GetSelectBox(doc, true)) box->BeginSelection(kMaskCurves, &WorkCutout);
        SetStatusTextId(IDS_PICK_CUTTER);
    };
    if (flag & 0xFFFF) {
        g_Cutout = CutState();
        // Curves selected before the command are the ones to cut. The selection must be emptied
        // after they are noted, because from now on it collects the cutters.
        if (doc->GetNumSelection() > 0) {
            std::vector<CFigure*> selected;
            doc->GetSelectedFigures(selected);
            for (CFigure* f : selected)
                if (IsFigureTypeInMask(f->m_Type, kMaskCurves)) {
                    FigureRef r;
                    r.Take(f);
                    g_Cutout.toCut.push_back(r);
                }
            doc->FreeSelected();
            askCutters();
        }
        return;
    }
    if (g_Cutout.step == 1) {
        CFigure* f = doc->PickFigure(ViewOf(argument), kMaskCurves);
        if (!f) return;
        FigureRef r;
        r.Take(f);
        // Replaces the whole list, so nothing of an earlier run is cut along.
        g_Cutout.toCut = {r};
        askCutters();
        return;
    }
    if (g_Cutout.step == 2) {
        // The selection box has its cutters.
        g_Cutout.step = 3;
        doc->SetMouseInputById(&WorkCutout, IDS_PICK_KEEP);
        return;
    }
    doc->end_scan();
    g_Cutout.step = 1;
    // The third click marks the part to keep; its point is the origin of the crossing counts.
    CutoutFinish(doc, doc->m_PickPoint);
}

// The picked line: its two points and the vertical plane through them;
// false when it has none.
struct CuttingLine {
    CPoint3d a, b;
    CPlane plane;
};

bool PlaneOfLine(CVexoDoc* doc, const CSelectPrim& prim, CuttingLine& line)
{
    if (doc->GetLine(&prim, line.a, line.b) != 0) return false;
    // The third point lies 100 above b, which makes the plane vertical. For a = (0,0,0) and b =
    // (10,0,0) it is (10,0,100) and the plane is y = 0. The height has no other meaning.
    line.plane.SetFrom3Points(line.a, line.b, line.b + CPoint3d(0, 0, 100));
    return true;
}

// One figure cut by the line, keeping K's side, with its undo records: a
// polyline is cut at the plane, a spline gets its end on the plane, a
// circle becomes a sketch of the arc on K's side. False when the cut of a
// spline is refused.
bool CutFigureByPlane(UndoGather& undo, CFigure* f, const CuttingLine& cut, const CPoint3d& K, bool splines)
{
    if (auto* line = DynamicDowncast<CLineFig>(f)) {
        // The clone is taken before the cut and becomes an undo record only on success; otherwise
        // the smart pointer frees it.
        std::unique_ptr<CFigure> copy(line->Clone(TRUE));
        if (line->SectionByPlane(cut.plane, K) == 0) undo.Changed(copy.release());
    } else if (auto* spline = DynamicDowncast<CCubSpline>(f); spline && splines) {
        std::unique_ptr<CFigure> copy(spline->Clone(TRUE));
        // The only way to a false result, and it needs the splines flag; the clone is freed on the
        // way out.
        if (spline->SolveControlPointOnPlane(cut.plane, K) != 0) return false;
        undo.Changed(copy.release());
    } else if (auto* circle = DynamicDowncast<CCircle3D>(f)) {
        CArc* arc = circle->MakeArc(cut.a, cut.b, K);
        // No arc on that side leaves the circle as it was, and this is not reported as a refusal.
        if (!arc) return true;
        CSmartLine* sketch = NewSketchOfLink(arc);
        if (!sketch) return true;
        sketch->SetColor(circle->m_Color);
        // The sketch must be accepted before the circle is taken away; when it is refused, Add has
        // freed it and the circle stays.
        if (!undo.Add(sketch)) return true;
        sketch->SetLayer(circle->m_Layer);
        // A selected circle leaves the selection with the document.
        undo.doc->m_Selection.RemoveFigure(circle);
        undo.Remove(circle);
    }
    return true;
}

CutState g_CutByLine;
CutState g_CutSelected;

// Declared ahead because the cut of the selection goes over to this function once nothing is
// selected any more.
void WorkCutByLine(int flag, CVexoDoc* doc, void* argument);

void WorkCutSelectedByLine(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_CutSelected = CutState();
        return;
    }
    CView3d* view = ViewOf(argument);
    if (g_CutSelected.step == 1) {
        if (doc->PickLine(view, &g_CutSelected.line, MASK_ALL_BUT_21) != 0) {
            doc->end_scan();
            return;
        }
        g_CutSelected.step = 2;
        doc->SetMouseInputById(&WorkCutSelectedByLine, IDS_PICK_KEEP);
        return;
    }
    doc->end_scan();
    g_CutSelected.step = 1;
    CuttingLine cut;
    if (!PlaneOfLine(doc, g_CutSelected.line, cut)) return;
    const CPoint3d K = doc->m_PickPoint;
    std::vector<CFigure*> selected;
    // The loop runs over a copy of the selection, since a circle turned into a sketch is taken out
    // of the selection on the way.
    doc->GetSelectedFigures(selected);
    UndoGather undo(doc);
    // Splines are passed over here, so the result cannot be false and is not looked at.
    for (CFigure* f : selected) CutFigureByPlane(undo, f, cut, K, false);
    undo.Finish();
    doc->RedrawActiveView();
    // What is still selected can be cut again by another line; with an empty selection the command
    // goes on with single figures.
    if (doc->GetNumSelection() > 0) Restart(doc, &WorkCutSelectedByLine, IDS_PICK_CUTTER);
    else Restart(doc, &WorkCutByLine, IDS_PICK_LINE);
}

void WorkCutByLine(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_CutByLine = CutState();
        return;
    }
    CView3d* view = ViewOf(argument);
    // Three clicks: the figure, the cutting line, the side to keep. A miss on either of the first
    // two ends the input.
    if (g_CutByLine.step == 1) {
        CFigure* f = doc->PickFigure(view, kMaskCuttable);
        if (!f) {
            doc->end_scan();
            return;
        }
        g_CutByLine.figure.Take(f);
        g_CutByLine.step = 2;
        doc->SetMouseInputById(&WorkCutByLine, IDS_PICK_CUT_LINE);
        return;
    }
    if (g_CutByLine.step == 2) {
        if (doc->PickLine(view, &g_CutByLine.line, MASK_ALL_BUT_21) != 0) {
            doc->end_scan();
            return;
        }
        g_CutByLine.step = 3;
        doc->SetMouseInputById(&WorkCutByLine, IDS_PICK_KEEP);
        return;
    }
    g_CutByLine.step = 1;
    CuttingLine cut;
    CFigure* f = g_CutByLine.figure.Get(doc);
    // A figure deleted meanwhile or a pick that gives no line changes nothing, and the command
    // simply starts over.
    if (f && PlaneOfLine(doc, g_CutByLine.line, cut)) {
        UndoGather undo(doc);
        const bool done = CutFigureByPlane(undo, f, cut, doc->m_PickPoint, true);
        undo.Finish();
        doc->RedrawActiveView();
        // A refused spline ends the command instead of asking for the next line.
        if (!done) {
            doc->end_scan();
            return;
        }
    }
    Restart(doc, &WorkCutByLine, IDS_PICK_LINE);
}

// ---------------------------------------------------------------- extend

CString g_ExtendText = "10";
CString g_ExtendSelectedText = "10";

void WorkExtend(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    CView3d* view = ViewOf(argument);
    doc->end_scan();
    auto* f = DynamicDowncast<CContour>(doc->PickFigure(view, kMaskLines));
    if (!f) return;
    const CPoint3d cursor = doc->m_PickPoint;
    double d = 0;
    if (!AskDistance(doc, g_ExtendText, d)) return;
    // The old shape is taken before the line grows, as it becomes the undo record.
    std::unique_ptr<CFigure> copy(f->Clone(TRUE));
    if (auto* line = DynamicDowncast<CLineFig>(f)) {
        // For a polyline the end is chosen as seen in the view, for the other curves by distance
        // in space.
        line->ExtendEndNearCursor(d, cursor, ProjectionOf(view));
    } else {
        CPoint3d* first = f->GetPoint(0);
        CPoint3d* last = f->GetLastPoint();
        if (!first || !last) {
            ErrorBox("Imposibly!");
            return;
        }
        // With ends at x = 0 and x = 100 and a click at x = 80 the last point is nearer, 20
        // against 80, and 1 is passed. A tie goes to the first point.
        f->ExtendBy(d, Distance3d(cursor, *last) < Distance3d(cursor, *first) ? 1 : 0);
    }
    if (copy) {
        UndoGather undo(doc);
        undo.Changed(copy.release());
        undo.Finish();
    }
    doc->RedrawActiveView();
    Restart(doc, &WorkExtend, IDS_PICK_LINE);
}

void ExtendSelected(CVexoDoc* doc)
{
    double d = 0;
    if (!AskDistance(doc, g_ExtendSelectedText, d)) return;
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    UndoGather undo(doc);
    for (CFigure* f : selected)
        if (auto* line = DynamicDowncast<CLineFig>(f)) {
            // Only polylines are extended, and the clone has to be made before the next line
            // changes the figure. No click tells one end from the other here, so a single call
            // handles the ends.
            undo.Changed(line->Clone(TRUE));
            line->ExtendEnds(d);
        }
    undo.Finish();
    doc->FreeSelected();
    doc->RedrawActiveView();
}

TwoStep g_ExtendTo;

void WorkExtendToBoundary(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        Restart(doc, g_ExtendTo);
        return;
    }
    CView3d* view = ViewOf(argument);
    if (g_ExtendTo.step == 1) {
        TakeFirstPick(doc, g_ExtendTo, view, kMaskCurves, &WorkExtendToBoundary, IDS_PICK_BOUNDARY);
        return;
    }
    doc->end_scan();
    g_ExtendTo.step = 1;
    auto* f = DynamicDowncast<CContour>(g_ExtendTo.first.Get(doc));
    if (!f) return;
    f->Unhighlight();
    // The boundary may also be a system figure, which the first pick does not allow.
    auto* g = DynamicDowncast<CContour>(doc->FindFigure2(f, view, kMaskCurvesAndSystem));
    if (g) {
        std::unique_ptr<CFigure> copy(f->Clone(TRUE));
        // Both picked points go in, the one on the line and the one on the boundary. The clone is
        // recorded on success and freed otherwise; in either case the command asks for the next
        // line.
        if (copy && f->ExtendToBoundary(g_ExtendTo.firstPoint, doc->m_PickPoint, g) == 0) {
            UndoGather undo(doc);
            undo.Changed(copy.release());
            undo.Finish();
        }
    }
    doc->RedrawActiveView();
    Restart(doc, &WorkExtendToBoundary, IDS_PICK_LINE);
}

void WorkExtendSelectedToBoundary(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->end_scan();
    auto* g = DynamicDowncast<CContour>(doc->PickFigure(ViewOf(argument), kMaskCurvesAndSystem));
    if (!g) return;
    const CPoint3d P = doc->m_PickPoint;
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    UndoGather undo(doc);
    for (CFigure* f : selected) {
        auto* c = DynamicDowncast<CContour>(f);
        // The boundary itself may be among the selected figures and must not be extended to
        // itself. Apart from it, only polylines and sketches take part.
        if (!c || c == g || !(DynamicDowncast<CLineFig>(c) || DynamicDowncast<CSmartLine>(c))) continue;
        std::unique_ptr<CFigure> copy(c->Clone(TRUE));
        // The selected figures have no picked point of their own, so the point on the boundary
        // serves for both arguments.
        if (copy && c->ExtendToBoundary(P, P, g) == 0) undo.Changed(copy.release());
    }
    undo.Finish();
    doc->RedrawActiveView();
    if (doc->GetNumSelection() > 0) Restart(doc, &WorkExtendSelectedToBoundary, IDS_PICK_BOUNDARY);
    else Restart(doc, &WorkExtendToBoundary, IDS_PICK_LINE);
}

// ---------------------------------------------------------------- split

void WorkSplit(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    CView3d* view = ViewOf(argument);
    doc->end_scan();
    CFigure* f = doc->PickFigure(view, kMaskLines);
    if (!f) return;
    // The split changes the figure in place. This copy serves twice: as the undo record on success
    // and as the source for putting the figure back on failure.
    std::unique_ptr<CFigure> copy(f->Clone(TRUE));
    if (!copy) return;
    CFigure* tail = nullptr;
    if (auto* line = DynamicDowncast<CLineFig>(f)) {
        const CViewProjection proj = ProjectionOf(view);
        // With Ctrl a vertex is inserted at the cursor first, so the search for the nearest vertex
        // that follows can find the new one.
        if (KeysOf(view) & MK_CONTROL) line->InsertPointAtCursor(doc->m_PickPoint, proj);
        const int i = line->NearestVertexIndexInView(proj, CursorOf(view));
        tail = i >= 0 ? line->SplitAtPoint(i) : nullptr;
    } else if (auto* sketch = DynamicDowncast<CSmartLine>(f)) {
        // The sketch parts after the segment whose knot is under the cursor.
        CSelectPrim prim;
        if (sketch->PickPointInView(CursorOf(view), view, &prim) < 1e15 && prim.Kind == 10)
            if (CLinkLine* link = sketch->GetLinkById(prim.SubIndex))
                tail = sketch->CutAfterLink(sketch->GetLinkIndex(link));
    } else if (auto* spline = DynamicDowncast<CCubSpline>(f)) {
        const int i = spline->NearestNodeIndex(doc->m_PickPoint);
        // An end node would leave nothing on one side. With a point count of 5 the indices 1 to 3
        // split and 0 and 4 are refused.
        if (i <= 0 || i >= spline->GetPointCount() - 1) {
            InfoBoxId(IDS_SPLIT_AT_END);
        } else {
            tail = spline->SplitAtNode(i);
        }
    }
    if (tail) {
        tail->SetColor(f->m_Color);
        tail->SetLayer(f->m_Layer);
        // The tail is added directly and not through UndoGather::Add, since a refusal here must
        // also restore the original figure.
        if (doc->AddFigure(tail, 1) == 0) {
            UndoGather undo(doc);
            undo.Changed(copy.release());
            doc->UndoCollectAdded(tail);
            undo.Finish();
        } else {
            // The split is taken back: the figure is what it was.
            delete tail;
            f->CopyFrom(copy.get());
        }
    } else if (DynamicDowncast<CLineFig>(f) || DynamicDowncast<CSmartLine>(f)) {
        // A Ctrl insertion of a refused split is taken back too, and so are
        // a sketch's fillets turned into arcs before its refusal.
        f->CopyFrom(copy.get());
    }
    doc->RedrawActiveView();
    Restart(doc, &WorkSplit, IDS_PICK_SPLIT);
}

// ---------------------------------------------------------------- hatching

std::unique_ptr<CHatchingBox> g_HatchingBox;
// At step 1 the call comes from the selection box with the boundaries chosen; at step 2 it is the
// click that gives the hatching its point.
int g_HatchStep = 1;

void WorkHatching(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_HatchStep = 1;
        return;
    }
    if (g_HatchStep == 1) {
        g_HatchStep = 2;
        doc->SetMouseInputById(&WorkHatching, IDS_HATCH_CLICK);
        return;
    }
    g_HatchStep = 1;
    const CPoint3d K = doc->m_PickPoint;
    doc->end_scan();
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    // These lists own the approximations; the plain pointers gathered later only lend them to the
    // hatching box and must not outlive them.
    std::vector<std::unique_ptr<CLine>> contours;
    for (CFigure* f : selected) {
        std::unique_ptr<CLine> L(f->Approximate(Tolerance()));
        // One boundary that cannot be approximated cancels the whole hatching, before anything is
        // added.
        if (!L) {
            doc->FreeSelected();
            doc->RedrawActiveView();
            return;
        }
        contours.push_back(std::move(L));
    }
    doc->FreeSelected();
    CHatchingBox* box = GetPanelHatchingBox();
    if (RunModalBox(*box) != IDOK) {
        doc->RedrawActiveView();
        return;
    }
    std::vector<CLine*> raw;
    for (auto& c : contours) raw.push_back(c.get());
    int count = 0;
    CLine** lines = box->CreateHatching(raw.data(), static_cast<int>(raw.size()), K, count);
    if (!lines) {
        doc->RedrawActiveView();
        return;
    }
    // A group is prepared only for two lines or more; a single line stays a plain figure.
    std::unique_ptr<CGroup> group(count >= 2 ? new CGroup : nullptr);
    int added = 0;
    for (int i = 0; i < count; ++i) {
        auto* fig = new CLineFig(lines[i]);
        delete lines[i];
        fig->m_Flags |= FIG_THIN_LINE;
        if (doc->AddFigure(fig, 1) != 0) {
            delete fig;
            continue;
        }
        doc->UndoCollectAdded(fig);
        ++added;
        if (group) {
            CElementGroup ref;
            // The group refers to its lines by identity, which is read after the document has
            // accepted the line.
            ref.PartID = fig->m_PartID;
            ref.ID = fig->m_ID;
            group->AddElement(ref, 1);
        }
    }
    std::free(lines);
    // Refused lines are not counted, so of three lines with two refused one remains and the group
    // is dropped unused.
    if (group && added >= 2) {
        CGroup* g = group.release();
        if (doc->AddFigure(g, 0) == 0) doc->UndoCollectAdded(g);
        else delete g;
    }
    // The lines and their group form one undo step.
    if (added) doc->WriteUndoCollected();
    doc->RedrawActiveView();
}

// ---------------------------------------------------------------- aliases

// The panel's buttons for the document's own drawing commands.
const std::pair<UINT, UINT> kAliases[] = {
    {1042, 32929},  // the 2D polyline box
    {1360, 32930},  // its second entry: separate segments
    {1230, 32862},  // a spline through points
};

}  // namespace

// ---------------------------------------------------------------- shared routines

CLine** OffsetPieces(CLine* line, double d, int& count)
{
    // The caller gets either null with a count of 0 or a calloc array with at least one piece. It
    // must delete the pieces and release the array with free.
    count = 0;
    if (!line) return nullptr;
    CLine* R = line->Offset(d, 1, 0);
    if (!R) return nullptr;
    int n = 0;
    CLine** pieces = R->SplitAtSelfCrossings(n, line);
    // A null array with n = 0 means there is nothing to keep. A null array with another n means
    // the offset was not divided, and R itself is the one candidate further on.
    if (!pieces && n == 0) {
        delete R;
        return nullptr;
    }
    // At least one slot is reserved, so an undivided offset has its place.
    auto* out = static_cast<CLine**>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(CLine*)));
    if (!out) {
        for (int i = 0; pieces && i < n; ++i) delete pieces[i];
        std::free(pieces);
        delete R;
        ErrorBoxId(IDS_NO_MEMORY);
        return nullptr;
    }
    // A piece that comes closer to the line than the distance is what is
    // left of a part that collapsed (an inward offset past half the width
    // turns inside out without crossing itself): it goes too.
    auto atFullDistance = [line, d](const CLine* piece) {
        // One percent is allowed for rounding: at d = 10 a vertex 9.95 away passes, since the
        // limit is 9.9. A 10 by 10 square offset inward by 8 puts corner (0,0) at (8,8), only 2
        // from the far sides and under 7.92, so that piece is rejected. Distances are measured at
        // the vertices, not along the segments.
        const double least = 0.99 * std::fabs(d);
        for (int i = 0; i < piece->np(); ++i)
            if (line->DistanceXY(*piece->GetPoint(i)) < least) return false;
        return true;
    };
    if (pieces) {
        for (int i = 0; i < n; ++i) {
            // A piece must carry mark 2 and keep its distance. It then moves to the result, and
            // the others are freed on the spot.
            if (pieces[i] && pieces[i]->m_Mark == 2 && atFullDistance(pieces[i])) out[count++] = pieces[i];
            else delete pieces[i];
        }
        std::free(pieces);
        delete R;
    } else if (atFullDistance(R)) {
        out[count++] = R;
    } else {
        delete R;
    }
    // An empty result is turned into null, so callers need not tell the two apart.
    if (count == 0) {
        std::free(out);
        return nullptr;
    }
    return out;
}

CLine* OffsetLongest(CLine* line, double d)
{
    if (!line) return nullptr;
    // A null array sums to zero, so a failed attempt loses against one that gave some length.
    auto sum = [](CLine** p, int n) {
        double s = 0;
        for (int i = 0; p && i < n; ++i) s += p[i]->GetLength();
        return s;
    };
    int na = 0;
    CLine** A = OffsetPieces(line, d, na);
    const double lenA = sum(A, na);
    // The same side is tried a second time with the line reversed and the sign of d changed,
    // because the two runs may yield different pieces. The second reversal below gives the caller
    // its line back.
    line->Reverse();
    int nb = 0;
    CLine** B = OffsetPieces(line, -d, nb);
    // Turned back so that the pieces run in the direction of the original line, whichever attempt
    // wins.
    for (int i = 0; B && i < nb; ++i) B[i]->Reverse();
    const double lenB = sum(B, nb);
    line->Reverse();
    CLine** kept = B;
    int nk = nb;
    CLine** dropped = A;
    int nd = na;
    // With totals of 120 and 150 the reversed attempt stays, as it does on a tie. The losing
    // pieces and their array are freed.
    if (lenB < lenA) {
        std::swap(kept, dropped);
        std::swap(nk, nd);
    }
    for (int i = 0; dropped && i < nd; ++i) delete dropped[i];
    std::free(dropped);
    if (!kept) return nullptr;
    CLine* best = nullptr;
    double bestLength = 0;
    for (int i = 0; i < nk; ++i) {
        const double L = kept[i]->GetLength();
        // Lengths 30, 80, 50 leave the 80: it replaces the 30, which is deleted, and the 50 is
        // deleted in its turn. A lone piece is taken without comparing, even at length zero.
        if (nk == 1 || L > bestLength) {
            delete best;
            best = kept[i];
            bestLength = L;
        } else {
            delete kept[i];
        }
    }
    std::free(kept);
    return best;
}

CHatchingBox* GetPanelHatchingBox()
{
    // Made at the first use and kept, so its settings can serve the next hatching. The pointer is
    // lent; callers do not delete it.
    if (!g_HatchingBox) g_HatchingBox = std::make_unique<CHatchingBox>();
    return g_HatchingBox.get();
}

void JoinSelected(CVexoDoc* doc)
{
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    doc->FreeSelected();
    std::vector<CContour*> list;
    for (CFigure* f : selected)
        if (DynamicDowncast<CLineFig>(f) || DynamicDowncast<CSmartLine>(f)) list.push_back(static_cast<CContour*>(f));
    // The first sketch goes to the front to become the base, as a polyline joins onto a sketch and
    // the sketch is the figure that stays.
    for (size_t i = 0; i < list.size(); ++i)
        if (DynamicDowncast<CSmartLine>(list[i])) {
            CContour* sketch = list[i];
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            list.insert(list.begin(), sketch);
            break;
        }
    const double t = Tolerance();
    UndoGather undo(doc);
    bool failed = false;
    while (!list.empty() && !failed) {
        CContour* base = list.front();
        list.erase(list.begin());
        std::unique_ptr<CFigure> copy(base->Clone(TRUE));
        bool changed = false;
        // The base grows until no remaining contour touches its ends. With A from 0 to 10, B from
        // 20 to 30 and C from 10 to 20, the first scan passes B and joins C, and the next scan
        // joins B. The search starts over after each join because the ends have moved.
        for (bool found = true; found && !failed;) {
            found = false;
            for (size_t i = 0; i < list.size(); ++i) {
                CContour* e = list[i];
                if (!EndsTouch(e, base, t)) continue;
                found = true;
                if (base->JoinWith(e, t) != 0) {
                    // A failed join stops the whole run; the joins made before it stay and are
                    // still recorded.
                    failed = true;
                    break;
                }
                changed = true;
                undo.Remove(e);
                // The erase shifts the list, so the scan is left at once and not continued with
                // the old index.
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        // One copy per base covers all its joins; a base that found no partner leaves no record.
        if (changed && copy) undo.Changed(copy.release());
    }
    undo.Finish();
    doc->RedrawActiveView();
}

// ---------------------------------------------------------------- handlers

int CmdPanelOffset(CVexoDoc* doc)
{
    // The handlers share their results: 1 without a document, 0 when the work is done or under
    // way, and otherwise what the document answers to the request for input.
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPanelOffset);
    if (doc->GetNumSelection() > 0) {
        OffsetSelected(doc);
        return 0;
    }
    return doc->MouseInputById(&WorkOffset, IDS_PICK_LINE, nullptr);
}

int CmdPanelQuasiOffset(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPanelQuasiOffset);
    return doc->MouseInputById(&WorkQuasiOffset, IDS_PICK_LINE, nullptr);
}

int CmdPanelDoubleOffset(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPanelDoubleOffset);
    return doc->MouseInputById(&WorkDoubleOffset, IDS_PICK_LINE, nullptr);
}

int CmdPanelHatching(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPanelHatching);
    // This call comes first so that the hatching step is back at 1 before the selection box can
    // report its boundaries.
    doc->MouseInputById(&WorkHatching, IDS_HATCH_SELECT, nullptr);
    if (CSelectBox* box = GetSelectBox(doc, true)) box->BeginSelection(kMaskBoundary, &WorkHatching);
    SetStatusTextId(IDS_HATCH_SELECT);
    return 0;
}

int CmdPanelJoin(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPanelJoin);
    // Joining at once needs two selected figures; with one the command asks for both lines by
    // clicks.
    if (doc->GetNumSelection() > 1) {
        JoinSelected(doc);
        return 0;
    }
    return doc->MouseInputById(&WorkJoin, IDS_PICK_FIRST, nullptr);
}

int CmdPanelExtendTo(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPanelExtendTo);
    // With a selection one click on the boundary is enough, without it the line is picked first.
    if (doc->GetNumSelection() > 0) return doc->MouseInputById(&WorkExtendSelectedToBoundary, IDS_PICK_BOUNDARY, nullptr);
    return doc->MouseInputById(&WorkExtendToBoundary, IDS_PICK_LINE, nullptr);
}

int CmdPanelExtend(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPanelExtend);
    if (doc->GetNumSelection() > 0) {
        ExtendSelected(doc);
        return 0;
    }
    return doc->MouseInputById(&WorkExtend, IDS_PICK_LINE, nullptr);
}

int CmdPanelUnite(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPanelUnite);
    return doc->MouseInputById(&WorkUnite, IDS_PICK_FIRST, nullptr);
}

int CmdPanelSubtract(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPanelSubtract);
    return doc->MouseInputById(&WorkSubtract, IDS_PICK_FIRST, nullptr);
}

int CmdPanelSplit(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPanelSplit);
    return doc->MouseInputById(&WorkSplit, IDS_PICK_SPLIT, nullptr);
}

int CmdPanelCutByLine(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPanelCutByLine);
    if (doc->GetNumSelection() > 0) return doc->MouseInputById(&WorkCutSelectedByLine, IDS_PICK_CUTTER, nullptr);
    return doc->MouseInputById(&WorkCutByLine, IDS_PICK_LINE, nullptr);
}

int CmdPanelCutout(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPanelCutout);
    // A selection is not looked at here: the start call of the work function turns it into the
    // figures to cut.
    return doc->MouseInputById(&WorkCutout, IDS_PICK_LINE, nullptr);
}

void RegisterPanelCommands(CVexoDoc* doc)
{
    RegisterCurveDrawCommands(doc);
    // The offset command serves as the mark that the document has been through here, so a second
    // call adds nothing.
    if (!doc || doc->HasCommand(cmd::kPanelOffset)) return;
    const std::pair<UINT, DocCommandFn> commands[] = {
        {cmd::kPanelOffset, &CmdPanelOffset},
        {cmd::kPanelQuasiOffset, &CmdPanelQuasiOffset},
        {cmd::kPanelDoubleOffset, &CmdPanelDoubleOffset},
        {cmd::kPanelHatching, &CmdPanelHatching},
        {cmd::kPanelJoin, &CmdPanelJoin},
        {cmd::kPanelExtendTo, &CmdPanelExtendTo},
        {cmd::kPanelExtend, &CmdPanelExtend},
        {cmd::kPanelUnite, &CmdPanelUnite},
        {cmd::kPanelSubtract, &CmdPanelSubtract},
        {cmd::kPanelSplit, &CmdPanelSplit},
        {cmd::kPanelCutByLine, &CmdPanelCutByLine},
        {cmd::kPanelCutout, &CmdPanelCutout},
        {cmd::kUniteOutlines, &CmdPanelUnite},
        {cmd::kSubtractOutlines, &CmdPanelSubtract},
    };
    // An id that already has a command keeps it. The handler is copied by an init capture, since
    // C++17 does not let a structured binding be captured by name. The Boolean handlers are
    // entered under two ids each.
    for (const auto& [id, handler] : commands)
        if (!doc->HasCommand(id)) doc->OnCommand(id, [doc, handler = handler] { handler(doc); });
    // The aliased command may be registered by an area that comes later, so
    // the button asks for it when pressed and shows enabled only while it is there.
    for (const auto& [button, command] : kAliases) {
        // A button id that has its own command is not redirected.
        if (doc->HasCommand(button)) continue;
        doc->OnCommand(button, [doc, command = command] { doc->OnCmdMsg(command, nullptr); });
        doc->OnUpdateCommand(button, [doc, command = command](CCmdUI* ui) { ui->Enable(doc->HasCommand(command)); });
    }
}
