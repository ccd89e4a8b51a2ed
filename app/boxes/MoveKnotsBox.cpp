/*
 * Gathers knots of a document's figures by rubber band and moves them together by a vector, a
 * scaling, a turn or the mouse. Rectangles fill the box's knot list; OK or the mouse button then
 * starts a work function, which finds its box through g_Moving and checks that it still serves the
 * document. The moves pass through TransformKnots, which shifts the points and refreshes the
 * figures and markers. Undo copies must be taken before the first change: a drag takes them at its
 * press, a typed vector just before moving. A finished move empties both lists.
 */
#include "app/boxes/MoveKnotsBox.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/LineBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/PointBox.h"
#include "architecture/smartline.h"
#include "curves/segments/linkline.h"
#include "document/figure.h"
#include "document/pick_view.h"
#include "document/vexodoc.h"
#include "geometry/plane.h"
#include "platform/messages.h"
#include "view3d/window/Knot.h"
#include "view3d/window/View3d.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr UINT IDS_MOVE_KNOT = 111;       // "Двигайте узловую точку пожалуйста."
constexpr UINT IDS_ANCHOR = 178;          // "Введите пожалуйста Точку привязки."
constexpr UINT IDS_SCALE = 202;           // "Масштабируйте объект, пожалуйста."
constexpr UINT IDS_PICK_OBJECTS = 289;    // "Выбирайте объекты (Ctrl удалить из списка)."
constexpr UINT IDS_PICK_KNOTS = 290;      // "Выделите Узлы прямоугольником (Ctrl удалить из списка).."
constexpr int kControlKey = 0x0008;
// Polylines, circles, cubic splines, conics and sketches (types 3 to 7).
constexpr DWORD kPanelMask = 0x7C;

CMoveKnotsBox* g_PanelBox = nullptr;  // kept for the program's life

// Every box made so far (the panel's and the space pages'), each kept for
// the program's life.
std::vector<CMoveKnotsBox*>& AllBoxes()
{
    static std::vector<CMoveKnotsBox*> boxes;
    return boxes;
}

// The box whose knots the running work functions move.
CMoveKnotsBox* g_Selecting = nullptr;
// Set by the start call of a move, read by its later calls and by the end of the drag.
CMoveKnotsBox* g_Moving = nullptr;

CPickView* Picker(void* view) { return GetInteractionHooks().GetPicker(static_cast<CView3d*>(view)); }

// The world points of the press and of the latest mouse position.
CPoint3d DownPoint(void* view)
{
    CPickView* p = Picker(view);
    return p ? p->GetCursorPoint() : CPoint3d();
}
CPoint3d MovePoint(void* view)
{
    CPickView* p = Picker(view);
    return p ? p->ClientToWorld(p->m_MovePos[0], p->m_MovePos[1]) : CPoint3d();
}

// The corners of the rubber band in view coordinates (pixels in
// perspective): the press and the release.
bool RubberCorners(CView3d* view, CPoint3d& a, CPoint3d& b)
{
    CPickView* picker = Picker(view);
    if (!picker) return false;
    a = picker->GetCursorViewPoint();
    a.z = 0.0;
    const double x = picker->m_LastMouse[0], y = picker->m_LastMouse[1];
    // The press comes in view coordinates, so outside perspective the release is converted to
    // match; in perspective the mouse pixels are used as they are.
    if (picker->IsPerspective()) {
        b = CPoint3d(x, y, 0.0);
    } else {
        b = picker->ScreenToViewPoint(x, y);
        b.z = 0.0;
    }
    return true;
}

CView3d* ViewOf(CVexoDoc* doc) { return doc ? doc->GetView3d() : nullptr; }

}  // namespace

// ---- Lists ------------------------------------------------------------------------------

bool CMoveKnotsBox::AddKnot(const CSelectPrim& prim)
{
    // True means the knot was already listed, so a caller adds a marker only on false. The kind
    // must match here as well, while RemoveKnot does not compare it.
    for (INT_PTR i = 0; i < m_Knots.GetSize(); ++i)
        if (IsSameKnot(m_Knots[i], prim) && m_Knots[i].Kind == prim.Kind) return true;
    m_Knots.Add(prim);
    return false;
}

// Takes out the first match. 0 means removed and 1 means not listed, which lets RemoveKnotsInRect
// drop a marker only together with its knot.
int CMoveKnotsBox::RemoveKnot(const CSelectPrim& prim)
{
    for (INT_PTR i = 0; i < m_Knots.GetSize(); ++i)
        if (IsSameKnot(m_Knots[i], prim)) {
            m_Knots.RemoveAt(i);
            return 0;
        }
    return 1;
}

// Copies the listed knot into prim and looks its figure up in the document anew; callers must
// expect null and skip that knot.
CFigure* CMoveKnotsBox::GetKnotFigure(int index, CSelectPrim& prim)
{
    if (!m_pDoc) {
        ErrorBox("m_pDoc==NULL!");
        return nullptr;
    }
    if (index < 0 || index >= m_Knots.GetSize()) {
        ErrorBox("BAD Index!");
        return nullptr;
    }
    prim = m_Knots[index];
    return m_pDoc->GetFigureOfPrim(&prim);
}

CFigure* CMoveKnotsBox::GetFigure(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Figures.size())) {
        ErrorBox("BAD Index Figure!");
        return nullptr;
    }
    return m_Figures[static_cast<size_t>(index)];
}

// A figure is listed once however many of its knots are picked: a polyline with three picked knots
// gets one undo copy and one refresh.
int CMoveKnotsBox::AddFigureOnce(CFigure* figure)
{
    if (!figure) {
        ErrorBox("fig_new==NULL!");
        return 1;
    }
    if (std::find(m_Figures.begin(), m_Figures.end(), figure) == m_Figures.end()) m_Figures.push_back(figure);
    return 0;
}

void CMoveKnotsBox::ClearLists()
{
    m_Knots.RemoveAll();
    m_Figures.clear();
}

// ---- Moving -----------------------------------------------------------------------------

void CMoveKnotsBox::SnapshotForUndo()
{
    // Must run before anything moves, since the copies hold the shape the figures have at this
    // moment.
    if (!m_pDoc) return;
    for (int i = 0; i < KnotCount(); ++i) {
        CSelectPrim prim;
        if (CFigure* f = GetKnotFigure(i, prim)) AddFigureOnce(f);
    }
    for (CFigure* f : m_Figures)
        if (CFigure* copy = f->Clone(TRUE)) m_pDoc->UndoCollectChanged(copy);
    // Closed before the drag moves anything: the copies are taken once per drag, so its many mouse
    // steps add no further undo steps.
    m_pDoc->EndUndoGroup();
}

// Reads each listed knot's point, transforms it and writes it back; a knot whose figure or point
// cannot be had is skipped. The solve flag goes on to RefreshFigures: true for a finished move,
// false for the steps of a drag.
void CMoveKnotsBox::TransformKnots(const std::function<void(CPoint3d&)>& transform, bool solve)
{
    for (int i = 0; i < KnotCount(); ++i) {
        CSelectPrim prim;
        CFigure* f = GetKnotFigure(i, prim);
        if (!f) continue;
        CPoint3d p;
        if (f->GetPoint(&prim, p) != 0) continue;
        transform(p);
        // Needed even without a snapshot, because RefreshFigures works only through m_Figures.
        AddFigureOnce(f);
        if (auto* sketch = dynamic_cast<CSmartLine*>(f)) {
            // The segment's own record moves; the sketch is refreshed from
            // its segments afterwards. A segment that is gone moves nothing.
            CLinkLine* link = sketch->GetLinkById(prim.SubIndex);
            // SubIndex names the segment and Index the point in it: with three points, indices 0
            // to 2 pass.
            if (!link || prim.Index < 0 || prim.Index >= link->GetPointCount()) continue;
            CPoint5d* record = link->GetPoint(prim.Index);
            if (!record) continue;
            // Starts from the record's own coordinates instead of p, and only x, y and z are
            // written back.
            CPoint3d q(record->x, record->y, record->z);
            transform(q);
            record->x = q.x;
            record->y = q.y;
            record->z = q.z;
        } else {
            f->MoveKnot(&prim, p, nullptr);
        }
    }
    // The sketches are rebuilt from their segments first, so the markers are refreshed against the
    // final figures.
    RefreshFigures(solve);
    RefreshMarkers();
}

void CMoveKnotsBox::RefreshFigures(bool solve)
{
    for (CFigure* f : m_Figures) {
        if (auto* sketch = dynamic_cast<CSmartLine*>(f)) {
            sketch->AfterTransform();
            // Solving by the parameters is left to a finished move; a drag step only applies the
            // fillets again.
            if (solve) sketch->UpdateByParams();
            else sketch->ApplyAllFillets();
        }
        // A polyline keeps its fillets up to date as each vertex moves.
    }
    if (m_pDoc && !m_Figures.empty()) m_pDoc->SetModifiedFlag();
}

void CMoveKnotsBox::RefreshMarkers()
{
    // The markers follow their knots while a drag runs.
    if (CView3d* view = ViewOf(m_pDoc))
        for (CKnot* k : view->m_TempKnots) k->Refresh();
}

// The distance adds to where the knots are now, so a drag passes only the way since the last mouse
// position: from 10 to 15 and then to 18 gives steps of 5 and 3, 8 in all.
void CMoveKnotsBox::MoveKnotsBy(const CPoint3d& dir, double distance)
{
    TransformKnots([&](CPoint3d& p) { p.AddScaled(dir, distance); }, false);
}

// The factors also act on the current points, so successive calls multiply: 2 and then 1.5 leave a
// knot three times as far from the centre.
void CMoveKnotsBox::ScaleKnots(const CPoint3d& centre, double sx, double sy, double sz)
{
    TransformKnots([&](CPoint3d& p) { p.ScaleAbout(centre, sx, sy, sz); }, false);
}

void CMoveKnotsBox::RotateKnots(const CPoint3d& a, const CPoint3d& b, double angle)
{
    TransformKnots([&](CPoint3d& p) { p.RotateAboutLine(a, b, angle); }, false);
}

// The move in one go: copies, change and end of the undo group all happen in this call, with solve
// on because no further step follows.
void CMoveKnotsBox::MoveKnotsWithUndo(const CPoint3d& dir, double distance)
{
    if (!m_pDoc) return;
    CVexoDoc* doc = m_pDoc;
    for (int i = 0; i < KnotCount(); ++i) {
        CSelectPrim prim;
        if (CFigure* f = GetKnotFigure(i, prim)) AddFigureOnce(f);
    }
    // Cloned before TransformKnots touches the figures; afterwards the copies would hold the moved
    // shape and undo would bring nothing back.
    for (CFigure* f : m_Figures)
        if (CFigure* copy = f->Clone(TRUE)) doc->UndoCollectChanged(copy);
    TransformKnots([&](CPoint3d& p) { p.AddScaled(dir, distance); }, true);
    doc->EndUndoGroup();
    ClearLists();
    if (CView3d* view = ViewOf(doc)) {
        view->ClearTemporaries();
        view->Redraw();
    }
}

// Does no undo work, because the copies were taken when the drag began. Without a view the
// document's own 3D view is cleared and redrawn.
void CMoveKnotsBox::EndDrag(CView3d* view)
{
    ClearLists();
    CView3d* live = view ? view : ViewOf(m_pDoc);
    if (live) {
        live->ClearTemporaries();
        live->Redraw();
    }
}

// ---- Gathering ------------------------------------------------------------------------------

template <class Fn>
void CMoveKnotsBox::ForEachFigureInRect(CView3d* view, bool testRect, Fn fn)
{
    // Calls fn with the band's corners for the selectable figures of the mask. With testRect on, a
    // figure must also pass its own rectangle test first.
    CPoint3d a, b;
    if (!m_pDoc || !RubberCorners(view, a, b)) return;
    // The count is read once, so fn must not add or remove figures of the document.
    const int n = m_pDoc->GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        CFigure* f = m_pDoc->Get_Figure_by_index(i);
        if (!f || f->IsUnselectable() || !f->IsInMask(m_Mask)) continue;
        if (testRect && !f->IsInsideRect(a, b, view)) continue;
        fn(f, a, b);
    }
}

namespace {
// A sketch hands its knots straight to the box: each new one is listed and
// marked in the view.
class BoxKnotSink : public CLinkKnotSink {
public:
    BoxKnotSink(CMoveKnotsBox& box, CView3d* view) : m_Box(box), m_View(view) {}
    bool AddKnot(const CSelectPrim& prim, const CPoint3d&) override
    {
        // The two results run opposite ways: the box returns true for a known knot, the sink
        // returns true for a new one.
        if (m_Box.AddKnot(prim)) return false;
        if (m_View) m_View->AddTempKnot(new (std::nothrow) CKnot(prim, 0, CKnot::kMarkerColour));
        return true;
    }
    bool RemoveKnot(const CSelectPrim& prim) override { return m_Box.RemoveKnot(prim) == 0; }

private:
    CMoveKnotsBox& m_Box;
    CView3d* m_View;
};
}  // namespace

void CMoveKnotsBox::CollectKnotsInRect(CView3d* view)
{
    ForEachFigureInRect(view, true, [&](CFigure* f, const CPoint3d& a, const CPoint3d& b) {
        // A sketch reports its knots through the sink; other figures fill an array that is gone
        // through below.
        if (auto* sketch = dynamic_cast<CSmartLine*>(f)) {
            BoxKnotSink sink(*this, view);
            sketch->CollectKnots(a, b, view, &sink);
            return;
        }
        CArray<CSelectPrim> found;
        f->CollectKnotsInRect(a, b, view, &found);
        for (INT_PTR k = 0; k < found.GetSize(); ++k) {
            // A listed knot already has its marker, so overlapping rectangles do not mark it
            // twice.
            if (AddKnot(found[k])) continue;
            if (view) view->AddTempKnot(new (std::nothrow) CKnot(found[k], 0, CKnot::kMarkerColour));
        }
    });
}

void CMoveKnotsBox::RemoveKnotsInRect(CView3d* view)
{
    // Figures are not tested against the rectangle as a whole here; the search for knots inside it
    // decides alone.
    ForEachFigureInRect(view, false, [&](CFigure* f, const CPoint3d& a, const CPoint3d& b) {
        CArray<CSelectPrim> found;
        f->CollectKnotsInRect(a, b, view, &found);
        for (INT_PTR k = 0; k < found.GetSize(); ++k)
            if (RemoveKnot(found[k]) == 0 && view) view->RemoveTempKnot(found[k]);
    });
}

// ---- The box ------------------------------------------------------------------------------------

void CMoveKnotsBox::ShowForMode(DWORD mask)
{
    m_Mask = mask;
    if (!GetSafeHwnd() && !Create(nullptr)) return;
    ShowWindow(SW_SHOW);
    CVexoDoc* doc = GetActiveVexoDoc();
    if (!doc) {
        InfoBoxId(IDS_NO_ACTIVE_DOC);
        return;
    }
    // Knots of the same document are kept, so gathering can go on. Those of another document must
    // go, as they would be looked up in the wrong one.
    if (m_pDoc != doc) ClearLists();
    m_pDoc = doc;
    // The box passes itself as the argument, which the start call stores in g_Selecting.
    doc->SelectRectById(&WorkKnotSelection, IDS_PICK_KNOTS, this);
}

void CMoveKnotsBox::OnOK()
{
    // Hidden first: the input boxes the action opens close the shown ones.
    ShowWindow(SW_HIDE);
    CVexoDoc* doc = m_pDoc;
    if (doc) {
        // Flag 1 is the start call: the work function stores this box in g_Moving, ends the knot
        // selection and opens the input for its values.
        switch (m_Mode) {
        case MODE_SCALE: WorkScaleKnots(1, doc, this); break;
        case MODE_ROTATE: WorkRotateKnots(1, doc, this); break;
        default: WorkMoveKnotsByVector(1, doc, this); break;
        }
    }
}

void CMoveKnotsBox::OnButton(UINT id)
{
    if (id != IDC_MOUSE) return CDialog::OnButton(id);
    ShowWindow(SW_HIDE);
    // The mouse gives the whole movement, so no input box opens and the next press starts the
    // drag.
    if (m_pDoc) m_pDoc->mouse_move(&WorkMouseMoveKnots, "Move points, please...", this);
}

void CMoveKnotsBox::OnCancel()
{
    CVexoDoc* doc = m_pDoc;
    if (doc) doc->end_scan();
    ClearLists();
    if (CView3d* view = ViewOf(doc)) {
        view->ClearTemporaries();
        view->Redraw();
    }
    if (GetSafeHwnd()) ShowWindow(SW_HIDE);
}

CMoveKnotsBox* GetPanelKnotsBox() { return g_PanelBox; }

void ShowPanelKnotsBox()
{
    if (!g_PanelBox) {
        g_PanelBox = new CMoveKnotsBox;
        // Listed with the other boxes so that closing a document reaches this one too.
        KeepKnotsBox(g_PanelBox);
    }
    g_PanelBox->ShowForMode(kPanelMask);
}

void KeepKnotsBox(CMoveKnotsBox* box)
{
    // Null and repeated boxes are ignored, so the loops over the list meet each box once.
    if (box && std::find(AllBoxes().begin(), AllBoxes().end(), box) == AllBoxes().end()) AllBoxes().push_back(box);
}

void CloseKnotBoxes(CVexoDoc* doc)
{
    if (!doc) return;
    for (CMoveKnotsBox* box : AllBoxes()) {
        // A hidden box is left alone: OnOK hides its box before the action runs, and clearing it
        // here would lose the knots about to be moved.
        if (box->m_pDoc != doc || !box->GetSafeHwnd() || !box->IsWindowVisible()) continue;
        box->ClearLists();
        box->ShowWindow(SW_HIDE);
        if (CView3d* view = ViewOf(doc)) view->ClearTemporaries();
    }
}

void KnotBoxesDocumentClosing(CVexoDoc* doc)
{
    if (!doc) return;
    for (CMoveKnotsBox* box : AllBoxes()) {
        // Unlike CloseKnotBoxes, this takes hidden boxes too, since neither m_pDoc nor a running
        // work function may keep pointing at a closed document.
        if (box->m_pDoc != doc) continue;
        box->ClearLists();
        box->m_pDoc = nullptr;
        if (box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        if (g_Selecting == box) g_Selecting = nullptr;
        if (g_Moving == box) g_Moving = nullptr;
    }
}

// ---- Work functions -----------------------------------------------------------------------------

void WorkKnotSelection(int flag, CVexoDoc* doc, void* argument)
{
    if (flag & 0xFFFF) {
        g_Selecting = static_cast<CMoveKnotsBox*>(argument);
        return;
    }
    if (!doc) return;
    // Flag 1 hands the box to the rectangle's function, which is then set to run when the drag
    // ends, with the view as its argument.
    WorkKnotRectangle(1, doc, g_Selecting);
    doc->m_DragEndCallback = &WorkKnotRectangle;
}

void WorkKnotRectangle(int flag, CVexoDoc* doc, void* argument)
{
    if (flag & 0xFFFF) {
        g_Selecting = static_cast<CMoveKnotsBox*>(argument);
        return;
    }
    CMoveKnotsBox* box = g_Selecting;
    if (!doc || !box || box->m_pDoc != doc) return;
    auto* view = static_cast<CView3d*>(argument);
    CPickView* picker = Picker(view);
    // Ctrl is taken from the flags of the press, so letting it go during the drag changes nothing.
    if (picker && (picker->m_DownFlags & kControlKey)) box->RemoveKnotsInRect(view);
    else box->CollectKnotsInRect(view);
    if (picker) picker->Redraw();
    // Asks for the next rectangle at once, so knots can be gathered in several rounds.
    doc->SelectRectById(&WorkKnotSelection, IDS_PICK_OBJECTS, box);
}

// Runs twice: a non-zero flag opens the vector box, which calls back with flag 0 when the
// direction and distance are in the knot box's members.
void WorkMoveKnotsByVector(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Moving = static_cast<CMoveKnotsBox*>(argument);
        doc->end_scan();
        if (!g_Moving) return;
        // The input box writes to these members later, which works because knot boxes are kept for
        // the program's life.
        if (g_Moving->m_3D) ShowDirMoveBox(&g_Moving->m_Dir, &g_Moving->m_Distance, doc, &WorkMoveKnotsByVector);
        else ShowDirMoveBox2D(&g_Moving->m_Dir, &g_Moving->m_Distance, doc, &WorkMoveKnotsByVector);
        return;
    }
    CMoveKnotsBox* box = g_Moving;
    if (!box || box->m_pDoc != doc) return;
    box->MoveKnotsWithUndo(box->m_Dir, box->m_Distance);
}

namespace {

// The scaling and turning drags: 1 asking for the point, 2 waiting for the
// press that starts the drag, 3 dragging.
struct KnotDrag {
    int state = 1;
    CPoint3d base;   // the centre of scaling, the axis point of turning
    // Used only for turning in 3D, where the line box fills it with the unit direction of the
    // axis.
    CPoint3d dir{1, 0, 0};
    // The mouse's world point at the previous step, from which the next change is measured.
    CPoint3d last;
};
KnotDrag g_Scale;
KnotDrag g_Rotate;

void EndKnotDrag(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc) return;
    CMoveKnotsBox* box = g_Moving;
    if (box && box->m_pDoc == doc) box->EndDrag(static_cast<CView3d*>(view));
}

// The press that starts a drag: the undo copies are taken now.
void StartKnotDrag(KnotDrag& s, CVexoDoc* doc, void* view, WorkFunction self, UINT prompt)
{
    // The press only records where the drag starts; the following call makes the first change.
    s.last = DownPoint(view);
    s.state = 3;
    doc->m_PickPoint = s.base;
    doc->m_DragEndCallback = &EndKnotDrag;
    SetStatusTextId(prompt);
    (void)self;
    if (g_Moving) g_Moving->SnapshotForUndo();
}

}  // namespace

// One function takes the scaling through all its stages. The start call asks for the centre, the
// point box's callback goes from state 1 to 2, the press from 2 to 3, and later calls scale by the
// change since the last mouse position.
void WorkScaleKnots(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    KnotDrag& s = g_Scale;
    if (flag & 0xFFFF) {
        g_Moving = static_cast<CMoveKnotsBox*>(argument);
        doc->end_scan();
        s.state = 1;
        if (g_Moving && g_Moving->m_3D) ShowPoint3dBox(&s.base, doc, &WorkScaleKnots);
        else ShowPoint2DBox(&s.base, doc, &WorkScaleKnots, 1);
        SetStatusTextId(IDS_ANCHOR);
        return;
    }
    CMoveKnotsBox* box = g_Moving;
    if (!box || box->m_pDoc != doc) return;
    switch (s.state) {
    case 1:
        // The next press drags: no click is needed before it.
        CancelPoint2DBox();
        s.state = 2;
        doc->SetMouseMoveById(&WorkScaleKnots, IDS_SCALE);
        return;
    case 2: StartKnotDrag(s, doc, argument, &WorkScaleKnots, IDS_SCALE); return;
    default: {
        auto* view = static_cast<CView3d*>(argument);
        if (!view) return;
        const CPoint3d c = MovePoint(argument);
        const double k = view->DragScaleFactor(s.base, s.last, c);
        box->ScaleKnots(s.base, k, k, k);
        // Must advance with each step, or a change already applied to the knots would be applied
        // again.
        s.last = c;
        if (CPickView* picker = Picker(argument)) picker->Redraw();
    }
    }
}

// Goes through the same stages as WorkScaleKnots. In 3D the line box gives the axis as point and
// direction; otherwise only a point is asked for and the axis runs along z.
void WorkRotateKnots(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    KnotDrag& s = g_Rotate;
    if (flag & 0xFFFF) {
        g_Moving = static_cast<CMoveKnotsBox*>(argument);
        doc->end_scan();
        s.state = 1;
        if (g_Moving && g_Moving->m_3D) ShowLineBox(&s.base, &s.dir, doc, &WorkRotateKnots);
        else ShowPoint3dBox(&s.base, doc, &WorkRotateKnots);
        SetStatusTextId(IDS_ANCHOR);
        return;
    }
    CMoveKnotsBox* box = g_Moving;
    if (!box || box->m_pDoc != doc) return;
    switch (s.state) {
    case 1:
        s.state = 2;
        doc->SetMouseMoveById(&WorkRotateKnots, IDS_SCALE);
        return;
    case 2: StartKnotDrag(s, doc, argument, &WorkRotateKnots, IDS_SCALE); return;
    default: {
        const CPoint3d a = s.base;
        // A second point 100 units along the axis: base (5, 5, 0) without 3D gives (5, 5, 100), so
        // n becomes (0, 0, 1).
        const CPoint3d e = box->m_3D ? a + s.dir * 100.0 : a + CPoint3d(0, 0, 100);
        const CPoint3d c = MovePoint(argument);
        CPoint3d n;
        n.SetUnitDirection(a, e);
        // Where the axis meets the plane of the turn through the last point.
        CPoint3d f;
        // Finds the centre of the turn level with the last mouse point: an axis through (5, 5, 0)
        // along z and a last point (8, 5, 2) give f = (5, 5, 2). Without an intersection this step
        // is skipped.
        if (CPlane(s.last, n).IntersectLine(a, e, f) != 0) return;
        CPoint3d u, v;
        if (f.DistanceTo(s.last) >= 1e-6) u.SetUnitDirection(f, s.last);
        if (f.DistanceTo(c) >= 1e-6) v.SetUnitDirection(f, c);
        // Rounding can bring the product of two unit vectors slightly above 1, where acos gives
        // NaN, hence the clamp.
        double angle = std::acos(std::clamp(u.Dot(v), -1.0, 1.0));
        CPoint3d w = u.Cross(v);
        // acos gives an angle without a side, so the cross product decides the sign: with n along
        // z, going from x to y is +90 degrees, and from y to x, where w points along -z, it is
        // -90.
        if (!w.IsSameDirection(n)) angle = -angle;
        box->RotateKnots(a, e, angle);
        s.last = c;
        if (CPickView* picker = Picker(argument)) picker->Redraw();
    }
    }
}

void WorkMouseMoveKnots(int flag, CVexoDoc* doc, void* argument)
{
    // Both values last between calls. The start call resets only dragging, as last is set at the
    // press before it is read.
    static CPoint3d last;
    static bool dragging = false;
    if (flag & 0xFFFF) {
        g_Moving = static_cast<CMoveKnotsBox*>(argument);
        dragging = false;
        return;
    }
    CMoveKnotsBox* box = g_Moving;
    if (!doc || !box || box->m_pDoc != doc) return;
    // The first call after the start is the press: it notes the point and takes the undo copies,
    // but moves nothing.
    if (!dragging) {
        dragging = true;
        last = DownPoint(argument);
        box->SnapshotForUndo();
        SetStatusTextId(IDS_MOVE_KNOT);
        doc->m_DragEndCallback = &EndKnotDrag;
        return;
    }
    const CPoint3d q = MovePoint(argument);
    CPoint3d dir;
    // Splits the way into unit direction and length: from (1, 0, 0) to (4, 4, 0) dir is (0.6, 0.8,
    // 0) and d is 5.
    const double d = dir.SetUnitDirectionLen(last, q);
    // A zero length has no direction, so a mouse that stayed in place moves no knot.
    if (d > 0) box->MoveKnotsBy(dir, d);
    last = q;
    doc->RedrawActiveView();
}

void RegisterMoveKnotsCommand(CVexoDoc* doc)
{
    if (!doc || doc->HasCommand(cmd::kMoveKnots)) return;
    // The handler does not use doc: ShowForMode binds the panel's box to the document that is
    // active when the command runs.
    doc->OnCommand(cmd::kMoveKnots, [] { ShowPanelKnotsBox(); });
}
