/*
 * Runs the point, line and curve-editing commands as small state machines. The same work function
 * is entered again for a click, which brings a view, and for the answer of an input box, which
 * brings none; a step kept outside the function tells it how far it has got. StartLines3DCommand
 * either arms the mouse or calls the function with flag 1 to show its first box. The boxes receive
 * addresses of the remembered inputs, so these have to outlive the call. Results usually reach the
 * document through AddRecorded, AddedGroup or ChangeRecorded, which tie them to undo.
 */
#include "app/curves/Lines3DCommands.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/PlaneBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/curves/PointCommands.h"
#include "architecture/sketch_edits.h"
#include "architecture/smartline.h"
#include "curves/figures/apoint3d.h"
#include "curves/figures/contour.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/lineenv.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/textfunc.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "surfaces/mesh.h"
#include "view3d/window/View3d.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr UINT IDS_PICK_LINE = 176;       // "Укажите Линию, пожалуйста"
constexpr UINT IDS_PICK_STRAIGHT = 187;   // "Укажите Прямую, пожалуйста"
constexpr UINT IDS_PICK_FILLET = 188;     // "Укажите Радиус, пожалуйста."
constexpr UINT IDS_PICK_POLYLINE = 209;   // "Укажите Ломаную, пожалуйста."
constexpr UINT IDS_PICK_SECOND = 211;     // "Укажите 2-ю линию, пожалуйста."
constexpr UINT IDS_PICK_FIRST = 213;      // "Укажите 1-ю линию, пожалуйста."
constexpr UINT IDS_PICK_POINT = 240;      // "Укажите точку курсором мыши, пожалуйста."
constexpr UINT IDS_PICK_SPLINE = 446;     // "Укажите Сплайн, пожалуйста."

// Figure-type masks (bit type - 1).
constexpr DWORD kPolylines = 0x4;
constexpr DWORD kSplines = 0x10;
constexpr DWORD kPolylinesSplines = 0x14;
// The wider masks are sums of type bits: 0x54 is 0x4 + 0x10 + 0x40, types 3, 5 and 7; adding 0x20
// for type 6 gives 0x74, and 0x8 for type 4 gives 0x7C.
constexpr DWORD kLines = 0x54;          // polylines, cubic splines, sketches
constexpr DWORD kLinesConics = 0x74;    // and conics
constexpr DWORD kCurves = 0x7C;         // and circles
constexpr DWORD kPickAny = 0x1FE7FFFF;  // every type but 20 and 21

CView3d* ViewOf(void* view) { return static_cast<CView3d*>(view); }

// The view unit: a thirteenth of the width of the view's rectangle.
double ViewUnit(CView3d* view)
{
    if (!view) return 100.0;
    // A rectangle 1300 wide gives a unit of 100. The same 100 stands in when there is no view or
    // the width is not positive, so callers can scale by the result without testing it.
    const double w = (view->m_ViewBox[1] - view->m_ViewBox[0]) / 13.0;
    return w > 0 ? w : 100.0;
}

void Redraw(CVexoDoc* doc, void* view)
{
    if (view) ViewOf(view)->Redraw();
    else doc->RedrawActiveView();
}

// A new figure added and recorded as one undo step; false (the figure
// deleted) when the document refused it.
bool AddRecorded(CVexoDoc* doc, CFigure* figure)
{
    if (!figure) {
        ErrorBoxId(323);
        return false;
    }
    // A non-zero answer means the document did not take the figure, so it is still ours to delete.
    // The undo step is written only after the addition succeeds, and a refused figure therefore
    // leaves no step behind.
    if (doc->AddFigure(figure) != 0) {
        delete figure;
        return false;
    }
    doc->WriteUndo(figure, UNDO_ADDED);
    return true;
}

// New figures of one step, recorded together (no step when none was added).
class AddedGroup {
public:
    // Write has to be called on every way out, early failures included: no destructor does it, and
    // the figures collected by Add would be left without their step. A failed Add keeps the
    // earlier figures of the group in place.
    explicit AddedGroup(CVexoDoc* doc) : m_Doc(doc) {}
    bool Add(CFigure* figure)
    {
        if (!figure) {
            ErrorBoxId(323);
            return false;
        }
        if (m_Doc->AddFigure(figure) != 0) {
            delete figure;
            return false;
        }
        m_Doc->UndoCollectAdded(figure);
        ++m_Count;
        return true;
    }
    bool AddPoint(const CPoint3d& p) { return Add(new (std::nothrow) CAPoint3d(p)); }
    int Write()
    {
        if (m_Count > 0) m_Doc->WriteUndoCollected();
        const int n = m_Count;
        m_Count = 0;
        return n;
    }

private:
    CVexoDoc* m_Doc;
    int m_Count = 0;
};

CLineFig* NewSegment(const CPoint3d& a, const CPoint3d& b) { return new (std::nothrow) CLineFig(a, b); }

// Records the figure for undo, runs the change and keeps the step only when
// the change was made (the answer 0).
template <class Change>
int ChangeRecorded(CVexoDoc* doc, CFigure* f, Change change)
{
    // The order matters: the figure is handed to undo while it still has its old shape, and only
    // then changed. A non-zero answer takes the step off again, so Undo does not stop at an
    // operation that was not made. Callers whose operation reports no result answer 0 and so keep
    // the step.
    doc->WriteUndo(f, UNDO_CHANGED);
    const int r = change();
    if (r != 0) doc->DropLastUndo();
    return r;
}

}  // namespace

Lines3DMemory& GetLines3DMemory()
{
    static Lines3DMemory memory;
    return memory;
}

// ---- Points ----------------------------------------------------------------------

namespace {
CFigureRef g_LinePlaneCurve;
}

void WorkLinePlanePoints(int flag, CVexoDoc* doc, void* view)
{
    if (!doc || (flag & 0xFFFF)) return;
    Lines3DMemory& m = GetLines3DMemory();
    // A click brings the view and only chooses the curve; the plane box later enters the same
    // function without a view, and the section is made then. The curve is held by reference across
    // that wait and looked up in the document again.
    if (view) {
        doc->end_scan();
        CFigure* f = doc->PickFigure(ViewOf(view), kCurves);
        if (!f) return;
        g_LinePlaneCurve.Set(f);
        ShowPlaneBox(&m.linePlane, doc, &WorkLinePlanePoints);
        return;
    }
    // The plane box gave the plane.
    auto* curve = dynamic_cast<CContour*>(g_LinePlaneCurve.Get(doc));
    g_LinePlaneCurve.Reset();
    if (!curve) return;
    CPoint3d* points = nullptr;
    const int n = curve->PlaneSection(m.linePlane, points);
    // The array from PlaneSection is released with std::free, so the owner is given that deleter
    // instead of the default delete[]. Taking ownership before the loop means that breaking out of
    // it still releases the array.
    std::unique_ptr<CPoint3d[], void (*)(void*)> owned(points, std::free);
    AddedGroup group(doc);
    for (int i = 0; i < n && points; ++i)
        if (!group.AddPoint(points[i])) break;
    group.Write();
    doc->RedrawActiveView();
}

namespace {
struct CrossSplinesState {
    int step = 1;
    CFigureRef first;
};
CrossSplinesState g_Cross;
}  // namespace

void WorkCrossSplines(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    CrossSplinesState& s = g_Cross;
    if (flag & 0xFFFF) {
        s.step = 1;
        s.first.Reset();
        return;
    }
    if (!view) return;
    if (s.step == 1) {
        CFigure* f = doc->PickFigure(ViewOf(view), kSplines);
        s.step = 2;
        s.first.Reset();
        if (f) s.first.Set(f);
        return;
    }
    doc->end_scan();
    s.step = 1;
    auto* a = dynamic_cast<CCubSpline*>(s.first.Get(doc));
    if (!a) return;
    auto* b = dynamic_cast<CCubSpline*>(doc->FindFigure2(a, ViewOf(view), kSplines));
    if (!b) return;
    double t1 = 0, t2 = 0;
    if (a->IntersectSpline(b, t1, t2) != 0) return;
    CPoint3d p1, p2;
    // IntersectSpline counts its parameters one higher than EvaluateAt does, hence the
    // subtraction: t1 = 2.5 is evaluated at 1.5.
    if (a->EvaluateAt(t1 - 1, p1) != 0 || b->EvaluateAt(t2 - 1, p2) != 0) return;
    AddedGroup group(doc);
    // The two evaluated points need not coincide. Within 0.01 of each other one point figure
    // stands for both; 0.5 apart, both are added in the same undo step.
    if (group.AddPoint(p1) && p1.DistanceTo(p2) > 0.01) group.AddPoint(p2);
    group.Write();
    doc->RedrawActiveView();
}

// ---- Lines --------------------------------------------------------------------------

namespace {
int g_TwoPointStep = 1;
}

void WorkTwoPointLines(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    Lines3DMemory& m = GetLines3DMemory();
    // Flag 1 at the start shows the first box. Its answer arrives with flag 0 at step 1 and opens
    // the second box; the answer to that one draws the segment.
    if (flag & 0xFFFF) {
        g_TwoPointStep = 1;
        ShowPoint3dBox(&m.twoPoints[0], doc, &WorkTwoPointLines);
        return;
    }
    if (g_TwoPointStep == 1) {
        g_TwoPointStep = 2;
        ShowPoint3dBox(&m.twoPoints[1], doc, &WorkTwoPointLines);
        return;
    }
    // The step goes back to 1 and the first box is shown again whether or not the segment was
    // accepted, so the command keeps running and offers the last points.
    g_TwoPointStep = 1;
    if (AddRecorded(doc, NewSegment(m.twoPoints[0], m.twoPoints[1]))) doc->RedrawActiveView();
    ShowPoint3dBox(&m.twoPoints[0], doc, &WorkTwoPointLines);
}

namespace {
int g_TwoPlanesStep = 1;
}

void WorkTwoPlanes(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    Lines3DMemory& m = GetLines3DMemory();
    if (flag & 0xFFFF) {
        g_TwoPlanesStep = 1;
        ShowPlaneBox(&m.twoPlanes[0], doc, &WorkTwoPlanes);
        return;
    }
    if (g_TwoPlanesStep == 1) {
        g_TwoPlanesStep = 2;
        ShowPlaneBox(&m.twoPlanes[1], doc, &WorkTwoPlanes);
        return;
    }
    g_TwoPlanesStep = 1;
    doc->end_scan();
    CView3d* view = doc->GetView3d();
    if (!view) return;
    const double w = ViewUnit(view);
    // The line is drawn about the point of it nearest the middle of the
    // view's rectangle.
    const CPoint3d q((view->m_ViewBox[0] + view->m_ViewBox[1]) / 2, (view->m_ViewBox[2] + view->m_ViewBox[3]) / 2, 0);
    CPoint3d d;
    // The common line of two planes runs along the cross product of their normals: normals along x
    // and y give z. Parallel planes, such as the two equal defaults, have no such direction, and
    // the command ends without a figure.
    if (d.SetUnitCross(m.twoPlanes[0].Normal(), m.twoPlanes[1].Normal()) != 0) return;
    // The third plane passes through q at right angles to the line, so the point shared by the
    // three planes is the point of the line nearest q. The segment reaches 3 view units each way:
    // with a unit of 100 it is 600 long.
    const CPlane third(q, d);
    CPoint3d p;
    if (IntersectPlanes3(m.twoPlanes[0], m.twoPlanes[1], third, p) != 0) return;
    if (AddRecorded(doc, NewSegment(p - d * (3 * w), p + d * (3 * w)))) doc->RedrawActiveView();
}

void WorkPolarLine(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    Lines3DMemory& m = GetLines3DMemory();
    if (flag & 0xFFFF) {
        ShowPoint3dBox(&m.polarPoint, doc, &WorkPolarLine);
        return;
    }
    // Mouse input ends before the modal box opens, so Cancel there finishes the command. An
    // accepted text is stored before it is parsed and is offered next time as it was typed.
    doc->end_scan();
    CValueBox box(m.polarText.GetString());
    if (RunModalBox(box) != IDOK) return;
    m.polarText = box.m_Text;
    double a = 0, b = 0, unused = 0;
    ParseThreeNumbers(m.polarText.GetString(), a, b, unused);
    CPoint3d dir;
    // The first two numbers are degrees and the third is ignored: the default "30 45" becomes
    // about 0.524 and 0.785 radians.
    dir.SetAngles(a * M_PI / 180.0, b * M_PI / 180.0);
    if (AddRecorded(doc, NewSegment(m.polarPoint, m.polarPoint + dir * 100.0))) Redraw(doc, view);
}

namespace {
int g_TangentStep = 1;
}

void WorkSplineTangent(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    Lines3DMemory& m = GetLines3DMemory();
    if (flag & 0xFFFF) {
        g_TangentStep = 1;
        ShowPoint3dBox(&m.tangentPoint, doc, &WorkSplineTangent);
        return;
    }
    if (g_TangentStep == 1) {
        // The point is given: a spline is picked next.
        g_TangentStep = 2;
        doc->SetMouseInputById(&WorkSplineTangent, IDS_PICK_LINE);
        return;
    }
    // Reset before the checks below, because a missed pick or a failed evaluation returns early
    // and would otherwise leave the next run at step 2.
    g_TangentStep = 1;
    doc->end_scan();
    if (!view) return;
    auto* spline = dynamic_cast<CCubSpline*>(doc->PickFigure(ViewOf(view), kSplines));
    if (!spline) return;
    // The typed point only selects where the spline is touched, at its nearest point; the tangent
    // drawn there need not pass through the typed point. The direction is normalized so that the
    // segment extends exactly one view unit to each side.
    const double t = spline->ParamOfNearestPoint(m.tangentPoint);
    CPoint3d s, tangent;
    if (spline->EvaluateWithTangent(t, s, tangent) != 0 || tangent.Normalize() != 0) return;
    const double l = ViewUnit(ViewOf(view));
    if (AddRecorded(doc, NewSegment(s + tangent * l, s - tangent * l))) Redraw(doc, view);
}

namespace {
int g_PerpendicularStep = 1;
}

void WorkPerpendicular(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    Lines3DMemory& m = GetLines3DMemory();
    if (flag & 0xFFFF) {
        g_PerpendicularStep = 1;
        ShowPoint3dBox(&m.perpendicularPoint, doc, &WorkPerpendicular);
        return;
    }
    if (g_PerpendicularStep == 1) {
        g_PerpendicularStep = 2;
        ShowPlaneBox(&m.perpendicularPlane, doc, &WorkPerpendicular);
        return;
    }
    g_PerpendicularStep = 1;
    doc->end_scan();
    CPoint3d n = m.perpendicularPlane.Normal();
    if (n.Normalize() != 0) return;
    CPoint3d foot;
    if (m.perpendicularPlane.IntersectLineDir(m.perpendicularPoint, n, foot) != 0) return;
    const double w = ViewUnit(doc->GetView3d());
    // The segment is centred on the foot in the plane, not on the given point. With a view unit of
    // 100 it reaches 300 each way, so a point 500 from the plane lies beyond its end.
    if (AddRecorded(doc, NewSegment(foot + n * (3 * w), foot - n * (3 * w)))) doc->RedrawActiveView();
}

// ---- Editing ----------------------------------------------------------------------------

void WorkStraighten(int flag, CVexoDoc* doc, void* view)
{
    if (!doc || (flag & 0xFFFF) || !view) return;
    doc->end_scan();
    int index = -1;
    // The pick takes nearly every figure type on purpose: a fillet hit on something other than a
    // polyline then gets the message below instead of passing silently. The straightened line is
    // added as a new figure, and the picked one is not replaced here.
    CFigure* f = doc->PickFillet(ViewOf(view), &index, kPickAny);
    if (!f || index < 0) return;
    auto* line = dynamic_cast<CLineFig*>(f);
    if (!line) {
        ErrorBox("Polyline Only!");
        return;
    }
    if (AddRecorded(doc, line->Straighten(index))) Redraw(doc, view);
}

namespace {
struct CutState {
    int step = 1;
    CFigureRef figure;
};
CutState g_Cut;
}  // namespace

void WorkCutByPlane(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    CutState& s = g_Cut;
    Lines3DMemory& m = GetLines3DMemory();
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    // Three entries carry the cut: a click chooses the curve, the plane box answers without a
    // view, and a second click marks the part to keep. A miss in the first step returns without
    // ending input, so the user can click again.
    if (s.step == 1) {
        if (!view) return;
        CFigure* f = doc->PickFigure(ViewOf(view), kPolylinesSplines);
        if (!f) return;
        s.figure.Set(f);
        s.step = 2;
        ShowPlaneBox(&m.cutPlane, doc, &WorkCutByPlane);
        return;
    }
    if (s.step == 2) {
        // The plane is given: the click says which part stays.
        s.step = 3;
        doc->SetMouseInput(&WorkCutByPlane, "Point part to keep");
        return;
    }
    s.step = 1;
    doc->end_scan();
    CFigure* f = s.figure.Get(doc);
    if (!f || !view) return;
    CView3d* v = ViewOf(view);
    if (auto* line = dynamic_cast<CLineFig*>(f)) {
        CSelectPrim prim;
        CPoint3d keep;
        // The side to keep is given by a point of the polyline itself, read from the element under
        // the cursor. A click that hits nothing leaves the polyline unchanged and records no step.
        if (line->PickPointInView(v->GetCursorViewPoint(), v, &prim) >= NO_HIT || line->GetPoint(&prim, keep) != 0)
            return;
        if (ChangeRecorded(doc, line, [&] { return line->SectionByPlane(m.cutPlane, keep); }) == 0) v->Redraw();
    } else if (auto* spline = dynamic_cast<CCubSpline*>(f)) {
        double distance = 0;
        // Here the distance is received but not tested, so the parameter found decides the kept
        // part even when the click is away from the spline.
        const double t = spline->PickParamInView(v, v->GetCursorViewPoint(), distance);
        CPoint3d keep;
        if (spline->EvaluateAt(t, keep) != 0) return;
        if (ChangeRecorded(doc, spline, [&] { return spline->SolveControlPointOnPlane(m.cutPlane, keep); }) == 0)
            v->Redraw();
    }
}

namespace {

// The length typed into the distance box; false on Cancel.
bool AskLength(CVexoDoc* doc, CString& text, double& length)
{
    CDistBox box(text.GetString());
    if (RunModalBox(box) != IDOK) return false;
    // The text is remembered rather than its value, so an expression is offered again as typed and
    // evaluated anew against the document on the next run.
    text = box.m_Text;
    length = doc->EvalExpression(text.GetString());
    return true;
}

int ExtendSelected(CVexoDoc* doc)
{
    Lines3DMemory& m = GetLines3DMemory();
    double length = 0;
    if (!AskLength(doc, m.extendSelectedText, length)) return 0;
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    int changed = 0;
    for (CFigure* f : selected) {
        auto* line = dynamic_cast<CLineFig*>(f);
        if (!line || line->np() < 2) continue;
        // The clone preserves the old shape for undo and has to be made before ExtendEnds alters
        // the line. If cloning fails the line is skipped, since its change could not be undone.
        // The clones form one group, closed only when at least one line was changed; other
        // selected figures are passed over.
        CFigure* copy = line->Clone(TRUE);
        if (!copy) continue;
        doc->UndoCollectChanged(copy);
        line->ExtendEnds(length);
        ++changed;
    }
    if (changed > 0) doc->EndUndoGroup();
    doc->FreeSelected();
    doc->RedrawActiveView();
    return changed;
}

}  // namespace

void WorkExtendPicked(int flag, CVexoDoc* doc, void* view)
{
    if (!doc || (flag & 0xFFFF) || !view) return;
    doc->end_scan();
    CView3d* v = ViewOf(view);
    CFigure* f = doc->PickFigure(v, kLines);
    if (!f) return;
    Lines3DMemory& m = GetLines3DMemory();
    double length = 0;
    if (!AskLength(doc, m.extendPickedText, length)) return;
    if (auto* line = dynamic_cast<CLineFig*>(f)) {
        ChangeRecorded(doc, line, [&] {
            line->ExtendEndNearCursor(length, v->GetCursorPoint(), CViewProjection::OfView(v));
            return 0;
        });
    } else if (auto* curve = dynamic_cast<CContour*>(f)) {
        CPoint3d* first = curve->GetPoint(0);
        CPoint3d* last = curve->GetLastPoint();
        if (!first || !last) {
            ErrorBox("Imposibly!");
            return;
        }
        int atEnd = 0;
        // atEnd is 0 for the first point and 1 for the last. Splines compare distances in space
        // from the cursor point: 3 to the last and 8 to the first gives 1. A tie gives 0.
        if (dynamic_cast<CCubSpline*>(f)) {
            const CPoint3d c = v->GetCursorPoint();
            atEnd = c.DistanceTo(*last) < c.DistanceTo(*first) ? 1 : 0;
        } else {
            CPoint3d a, b;
            const CPoint3d c(v->m_DownPos[0], v->m_DownPos[1], 0);
            // The other curves are compared in the view, with z cleared so that depth does not
            // count. If either end cannot be projected, atEnd stays 0 and the first end is
            // extended.
            if (v->Project(*first, a) && v->Project(*last, b)) {
                a.z = b.z = 0;
                atEnd = c.DistanceTo(b) < c.DistanceTo(a) ? 1 : 0;
            }
        }
        ChangeRecorded(doc, curve, [&] {
            curve->ExtendBy(length, atEnd);
            return 0;
        });
    }
    v->Redraw();
}

namespace {
struct EditNodeState {
    int step = 1;
    CFigureRef figure;
    CSelectPrim knot;
    CPoint3d point;
};
EditNodeState g_EditNode;
}  // namespace

void WorkEditNode3D(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    EditNodeState& s = g_EditNode;
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    if (s.step == 1) {
        doc->end_scan();
        if (!view) return;
        CView3d* v = ViewOf(view);
        CFigure* f = doc->PickFigure(v, kLinesConics);
        if (!f) return;
        // The knot is cleared first so that nothing from an earlier pick remains in it. The box
        // then opens on the knot's present coordinates and is given the address of s.point, which
        // is why the point belongs to the lasting state and not to this call.
        s.knot = CSelectPrim();
        if (f->PickPointInView(v->GetCursorViewPoint(), v, &s.knot) >= NO_HIT) return;
        if (f->GetPoint(&s.knot, s.point) != 0) return;
        s.figure.Set(f);
        s.step = 2;
        ShowPoint3dBox(&s.point, doc, &WorkEditNode3D);
        return;
    }
    s.step = 1;
    CFigure* f = s.figure.Get(doc);
    if (!f) return;
    // The typed point is applied to the knot remembered from the click, provided the figure can
    // still be found. A refused move loses its undo step and ends the command; a successful one
    // asks for the next node.
    const int r = ChangeRecorded(doc, f, [&] { return f->MoveKnot(&s.knot, s.point, doc->GetView3d()); });
    doc->RedrawActiveView();
    if (r != 0) {
        doc->end_scan();
        return;
    }
    doc->MouseInputById(&WorkEditNode3D, IDS_PICK_POINT, nullptr);
}

void WorkFlattenPolylineZ(int flag, CVexoDoc* doc, void* view)
{
    if (!doc || (flag & 0xFFFF) || !view) return;
    auto* line = dynamic_cast<CLineFig*>(doc->PickFigure(ViewOf(view), kPolylines));
    // A click beside every polyline keeps the command waiting.
    if (!line) return;
    doc->end_scan();
    ChangeRecorded(doc, line, [&] {
        line->FlattenZ();
        return 0;
    });
    doc->RedrawActiveView();
}

void WorkReverse3D(int flag, CVexoDoc* doc, void* view)
{
    if (!doc || (flag & 0xFFFF) || !view) return;
    doc->end_scan();
    CFigure* f = doc->PickFigure(ViewOf(view), kLines);
    if (!f) return;
    // ReverseCurve answers true on success while ChangeRecorded expects 0, so the result is turned
    // round. The command is armed again whether or not the reversal succeeded; only a click that
    // finds no curve ends it.
    ChangeRecorded(doc, f, [&] { return ReverseCurve(f) ? 0 : 1; });
    doc->MouseInputById(&WorkReverse3D, IDS_PICK_LINE, nullptr);
    Redraw(doc, view);
}

namespace {
struct MatchState {
    int step = 1;
    CFigureRef first;
};
MatchState g_Match;
}  // namespace

void WorkMatchVertices(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    MatchState& s = g_Match;
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    if (!view) return;
    if (s.step == 1) {
        CFigure* f = doc->PickFigure(ViewOf(view), kPolylines);
        if (!f) {
            doc->end_scan();
            return;
        }
        s.first.Set(f);
        s.step = 2;
        SetStatusTextId(IDS_PICK_SECOND);
        return;
    }
    s.step = 1;
    doc->end_scan();
    auto* a = dynamic_cast<CLineFig*>(s.first.Get(doc));
    if (!a) return;
    auto* b = dynamic_cast<CLineFig*>(doc->FindFigure2(a, ViewOf(view), kPolylines));
    if (!b) return;
    // The first picked polyline is the one changed and recorded; the second serves as the pattern
    // and gets no undo record.
    ChangeRecorded(doc, a, [&] { return a->InsertPointsLike(b); });
    Redraw(doc, view);
}

// ---- Point by coordinates -------------------------------------------------------------------

int AddTypedPoint(CVexoDoc* doc)
{
    if (!doc) return 1;
    Lines3DMemory& m = GetLines3DMemory();
    SetStatusText("Input Please X, Y, Z");
    CValueBox box(m.typedPoint.GetString());
    // Cancel answers 0 like a successful addition; 1 is kept for a missing document, an unreadable
    // text or a point that could not be added.
    if (RunModalBox(box) != IDOK) return 0;
    CPoint3d p;
    // A text that does not read as a point adds nothing and is not kept.
    if (p.ParseParametric(box.m_Text.GetString()) != 0) {
        ErrorBox("Неверная точка");
        return 1;
    }
    m.typedPoint = box.m_Text;
    return AddPointFigure(doc, p) ? 0 : 1;
}

// ---- Test commands -------------------------------------------------------------------------

int MakeTestRays(CVexoDoc* doc)
{
    CView3d* view = doc ? doc->GetView3d() : nullptr;
    if (!view) return 1;
    const CPoint3d e = view->m_Eye, t = view->m_Target;
    CPoint3d q = e;
    // q lies to the side of the sight line and gives the second turning axis through the eye. When
    // the offset cannot be computed, a point 100 along x takes its place.
    if (q.OffsetFromLine2d(100, e, t) != 0) q = e + CPoint3d(100, 0, 0);
    const CPoint3d up = e + CPoint3d(0, 0, 1);
    CPoint3d p = t;
    p.RotateAboutLine(e, up, 0.2618);
    p.RotateAboutLine(e, q, -0.2618);
    AddedGroup group(doc);
    for (const CPoint3d& c : {e, t, q, p})
        if (!group.AddPoint(c)) return group.Write(), 1;
    // The turns are in radians: 0.2618 is 15 degrees and 0.02618 is 1.5. The fan starts 15 degrees
    // off the sight line about both axes. Twenty column turns add up to 0.5236, which is taken
    // back after each row before the next turn about the upright axis; without that the rows would
    // drift apart.
    for (int row = 0; row < 20; ++row) {
        for (int col = 0; col < 20; ++col) {
            if (!group.Add(NewSegment(e, p))) return group.Write(), 1;
            p.RotateAboutLine(e, q, 0.02618);
        }
        p.RotateAboutLine(e, q, -0.5236);
        p.RotateAboutLine(e, up, -0.02618);
    }
    group.Write();
    doc->RedrawActiveView();
    return 0;
}

int MakeTestPoints(CVexoDoc* doc)
{
    CView3d* view = doc ? doc->GetView3d() : nullptr;
    if (!view) return 1;
    const int w = view->m_Width, h = view->m_Height;
    AddedGroup group(doc);
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            CPoint3d p;
            // The spacing is an integer division, so the last points can fall short of the edge: a
            // width of 1010 gives steps of 50 and a last column at 1000. Positions that cannot be
            // carried back into space are skipped, and the grid then has fewer than 441 points.
            if (!view->UnProject(i * (w / 20), j * (h / 20), p)) continue;
            if (!group.AddPoint(p)) return group.Write(), 1;
        }
    group.Write();
    doc->RedrawActiveView();
    return 0;
}

// ---- Starting ---------------------------------------------------------------------------------

namespace {

struct Start {
    UINT id;
    WorkFunction fn;
    UINT prompt;  // 0: the work function is called with flag 1 at once
};

const Start kStarts[] = {
    {cmd::kLinesLinePlanePoints, &WorkLinePlanePoints, IDS_PICK_STRAIGHT},
    {cmd::kLinesCrossSplines, &WorkCrossSplines, IDS_PICK_SPLINE},
    {cmd::kLinesTwoPointLines, &WorkTwoPointLines, 0},
    {cmd::kLinesTwoPlanes, &WorkTwoPlanes, 0},
    {cmd::kLinesStraighten, &WorkStraighten, IDS_PICK_FILLET},
    {cmd::kLinesSplineTangent, &WorkSplineTangent, 0},
    {cmd::kLinesPerpendicular, &WorkPerpendicular, 0},
    {cmd::kLinesPolarLine, &WorkPolarLine, 0},
    {cmd::kLinesCutByPlane, &WorkCutByPlane, IDS_PICK_LINE},
    {cmd::kLinesEditNode, &WorkEditNode3D, IDS_PICK_LINE},
    {cmd::kLinesFlattenZ, &WorkFlattenPolylineZ, IDS_PICK_POLYLINE},
    {cmd::kLinesReverse, &WorkReverse3D, IDS_PICK_LINE},
    {cmd::kLinesMatchVertices, &WorkMatchVertices, IDS_PICK_FIRST},
};

}  // namespace

bool IsLines3DCommand(UINT id)
{
    // These four ids are handled by the switch in StartLines3DCommand and have no entry in
    // kStarts. A new command started that way must be added here too, or it will not be
    // recognised.
    if (id == cmd::kLinesExtend || id == cmd::kLinesRays || id == cmd::kLinesPoints || id == cmd::kLinesPointXYZ)
        return true;
    for (const Start& s : kStarts)
        if (s.id == id) return true;
    return false;
}

int StartLines3DCommand(UINT id, CVexoDoc* doc)
{
    if (!doc) return 1;
    switch (id) {
    case cmd::kLinesExtend:
        // With a selection, lengthening applies to the selected polylines at once, after the
        // selection's window is closed. Without one, a curve is picked by mouse. Cancel in the
        // length box also answers 0.
        if (doc->GetNumSelection() > 0) {
            doc->m_Selection.CloseWindow();
            ExtendSelected(doc);
            return 0;
        }
        return doc->MouseInputById(&WorkExtendPicked, IDS_PICK_LINE, nullptr);
    case cmd::kLinesPointXYZ: return AddTypedPoint(doc);
    case cmd::kLinesRays: return MakeTestRays(doc);
    case cmd::kLinesPoints: return MakeTestPoints(doc);
    default: break;
    }
    for (const Start& s : kStarts) {
        if (s.id != id) continue;
        // A prompt means the command begins with a click. With prompt 0 the input in progress is
        // ended first, then flag 1 makes the work function reset its step and show its first box.
        if (s.prompt) return doc->MouseInputById(s.fn, s.prompt, nullptr);
        doc->end_scan();
        s.fn(1, doc, nullptr);
        return 0;
    }
    return 1;
}

// ---- A mesh face swept from a line ----------------------------------------------------------

namespace {
struct MeshFaceState {
    int step = 1;
    CFigureRef line;
    CPoint3d start, end;
};
MeshFaceState g_MeshFace;
constexpr UINT IDS_PICK_GENERATOR = 251;  // "Укажите образующую линию, пожалуйста."
constexpr UINT IDS_START_POINT = 247;     // "Введите начальную точку, please."
constexpr UINT IDS_END_POINT = 248;       // "Введите конечную точку, please."
constexpr DWORD kGeneratorLines = 0x6C;   // polylines, circles, conics, sketches
}  // namespace

void WorkMeshFace(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    MeshFaceState& s = g_MeshFace;
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    if (s.step == 1) {
        if (!view) return;
        // A click beside every line keeps the command waiting.
        CFigure* f = doc->PickFigure(ViewOf(view), kGeneratorLines);
        // The picked line is remembered and the two boxes follow in turn, start point first. Both
        // write into the lasting state, so the points of the last run are offered again.
        if (!f) return;
        s.line.Set(f);
        s.step = 2;
        ShowPoint3dBox(&s.start, doc, &WorkMeshFace);
        SetStatusTextId(IDS_START_POINT);
        return;
    }
    if (s.step == 2) {
        s.step = 3;
        ShowPoint3dBox(&s.end, doc, &WorkMeshFace);
        SetStatusTextId(IDS_END_POINT);
        return;
    }
    s.step = 1;
    doc->end_scan();
    CFigure* f = s.line.Get(doc);
    if (!f) return;
    // The curve is reduced to a chain of points and only its first two are used, so a circle
    // contributes one short chord and not its whole outline. Fewer than two points make no face.
    std::unique_ptr<CLine> approx(f->Approximate(CurveModelTolerance()));
    if (!approx || approx->np() < 2) return;
    CPoint3d dir;
    // The sweep is split into a unit direction and a length: from (0, 0, 0) to (0, 0, 50) is z and
    // 50. Equal start and end points give no length, and nothing is built.
    const double distance = dir.SetUnitDirectionLen(s.start, s.end);
    if (distance <= 0) return;
    auto* mesh = new (std::nothrow) CMesh3D;
    // A mesh that fails to build is not yet in the document and is deleted here. If the allocation
    // itself failed, the null passes on to AddRecorded, which reports the error.
    if (mesh && !mesh->BuildExtrudedSegment(*approx->GetPoint(0), *approx->GetPoint(1), dir, distance)) {
        delete mesh;
        return;
    }
    if (AddRecorded(doc, mesh)) doc->RedrawActiveView();
}

int CmdMeshFace(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdMeshFace);
    return doc->MouseInputById(&WorkMeshFace, IDS_PICK_GENERATOR, nullptr);
}
