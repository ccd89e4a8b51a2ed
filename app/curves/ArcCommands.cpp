/*
 * Runs interactive drawing commands as small state machines: each work function returns after
 * asking for input and is called again when the input is there. A non-zero flag starts a command
 * afresh and a zero flag moves it one step on, with progress kept in globals between calls. The
 * arc and Bezier commands collect points through NextPoint, build a one-segment sketch and restart
 * themselves. The circle row picks a curve, takes two points, a count and a radius, and leaves the
 * geometry to PlaceCirclesAlongLine. RegisterArcCommands ties command ids to the handlers that
 * start all this.
 */
#include "app/curves/ArcCommands.h"

#include "app/boxes/BoxInput.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/curves/CircleCommands.h"
#include "architecture/sketch_edits.h"
#include "architecture/smartline.h"
#include "curves/figures/circle3d.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "curves/segments/arc.h"
#include "curves/segments/bezier.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/cstring.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr UINT IDS_ARC_CENTRE = 169;     // "Введите Центр Дуги"
constexpr UINT IDS_ARC_START = 170;      // "Введите P1-Начало Дуги"
constexpr UINT IDS_ARC_END = 171;        // "Введите P2-Конец Дуги"
constexpr UINT IDS_POINT = 172;          // "Введите пожалуйста Точку"
constexpr UINT IDS_BEZIER_P0 = 230;      // "Введите P0-Начало сегмента."
constexpr UINT IDS_BEZIER_P1 = 231;      // "Введите P1-Касательная к P0."
constexpr UINT IDS_BEZIER_P2 = 232;      // "Введите P2-Касательная к P3."
constexpr UINT IDS_BEZIER_P3 = 233;      // "Введите P3-Конец сегмента."
constexpr UINT IDS_ROW_START = 225;      // "Введите начальную точку массива."
constexpr UINT IDS_ROW_END = 226;        // "Введите конечную точку  массива."
constexpr UINT IDS_PICK_LINE = 176;      // "Укажите Линию, пожалуйста"
constexpr UINT IDS_PICK_POLYLINE = 209;  // "Укажите Ломаную, пожалуйста."
constexpr UINT IDS_FEW_STEPS = 387;      // "Число шагов < 1!"
constexpr DWORD kCurves = 254;

// Points given one after another through the 2D point box. Flag 1 starts
// again at the first point; the points stay for the next run.
template <int N>
struct PointSteps {
    int step = 0;
    CPoint3d points[N];
};

// Returns true once all N points are given, otherwise asks for the next one and returns false.
// With N = 3, flag 1 asks for point 0, two calls with flag 0 ask for points 1 and 2, and the third
// finds step 3 and returns true.
template <int N>
bool NextPoint(PointSteps<N>& s, int flag, CVexoDoc* doc, WorkFunction self, const UINT (&prompts)[N])
{
    if (flag & 0xFFFF) s.step = 0;
    else ++s.step;
    if (s.step >= N) return true;
    // The box is handed the address of the stored point and the function to continue with, so s
    // must outlive this call; a local variable would not do.
    ShowPoint2DBox(&s.points[s.step], doc, self, 1);
    SetStatusTextId(prompts[s.step]);
    return false;
}

// Adds a finished sketch as one undo step and redraws; false (the sketch
// deleted) when the document refuses it.
bool AddSketch(CVexoDoc* doc, CSmartLine* sketch)
{
    // Accepting null lets callers pass the result of NewSketchOfLink straight in.
    if (!sketch) return false;
    if (!AddBuiltFigure(doc, sketch)) return false;
    doc->ClearViewTemporaries();
    return true;
}

// Each command has its own points, so starting one does not disturb those of another. They are
// globals, shared by all documents.
PointSteps<3> g_ArcByCentre;
PointSteps<3> g_ArcBy3Points;
PointSteps<4> g_Bezier;

}  // namespace

void DrawArcByCentre(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    static constexpr UINT kPrompts[3] = {IDS_ARC_CENTRE, IDS_ARC_START, IDS_ARC_END};
    PointSteps<3>& s = g_ArcByCentre;
    if (!NextPoint(s, flag, doc, &DrawArcByCentre, kPrompts)) return;
    doc->end_scan();
    auto* arc = new (std::nothrow) CArc(s.points[0], s.points[1], s.points[2]);
    // A start point on the centre would give a radius of zero. Deleting is harmless when the
    // allocation itself failed. The command ends here instead of starting again.
    if (!arc || Distance3d(s.points[0], s.points[1]) < 1e-6) {
        delete arc;
        CurveErrorId(363, "Невозможная геометрия");
        return;
    }
    if (!AddSketch(doc, NewSketchOfLink(arc))) return;
    // Starts the next arc. The nested call goes only as far as asking for the centre and returns,
    // so the calls do not pile up.
    DrawArcByCentre(1, doc, nullptr);
}

void DrawArcBy3Points(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    // Both ends are asked for before the point between them, and the points are passed on in that
    // same order.
    static constexpr UINT kPrompts[3] = {IDS_ARC_START, IDS_ARC_END, IDS_POINT};
    PointSteps<3>& s = g_ArcBy3Points;
    if (!NextPoint(s, flag, doc, &DrawArcBy3Points, kPrompts)) return;
    doc->end_scan();
    auto* sketch = new (std::nothrow) CSmartLine();
    if (!sketch) return;
    if (!SketchAddArcBy3Points(sketch, s.points[0], s.points[1], s.points[2])) {
        // The sketch has not reached the document yet, so it is still this function's to delete.
        delete sketch;
        return;
    }
    if (!AddSketch(doc, sketch)) return;
    DrawArcBy3Points(1, doc, nullptr);
}

void DrawBezierBy4Points(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    static constexpr UINT kPrompts[4] = {IDS_BEZIER_P0, IDS_BEZIER_P1, IDS_BEZIER_P2, IDS_BEZIER_P3};
    PointSteps<4>& s = g_Bezier;
    if (!NextPoint(s, flag, doc, &DrawBezierBy4Points, kPrompts)) return;
    doc->end_scan();
    auto* segment = new (std::nothrow) CBezierSpline(s.points[0], s.points[1], s.points[2], s.points[3]);
    if (!segment) return;
    if (!AddSketch(doc, NewSketchOfLink(segment))) return;
    DrawBezierBy4Points(1, doc, nullptr);
}

// ---- Circles along a curve ---------------------------------------------------------

int PlaceCirclesAlongLine(CVexoDoc* doc, CFigure* figure, const CPoint3d& P0, const CPoint3d& A, const CPoint3d& B,
                          double r, int n)
{
    if (!doc || !figure) return 1;
    if (n <= 0) {
        ErrorBoxId(IDS_FEW_STEPS);
        return 1;
    }
    std::unique_ptr<CLine> L(figure->Approximate(CurveModelTolerance()));
    if (!L) {
        ErrorBoxId(323);
        return 1;
    }
    L->RemoveShortSegments(0.02);
    if (L->np() < 2) return 1;
    // A and B themselves become vertices first, each at its foot on the
    // segment nearest to it in plan, so that the part kept below ends
    // exactly at them and not at the vertices next to them.
    CPoint3d ends[2] = {A, B};
    // The second pass searches the line that already holds the first foot, so its segment number
    // is up to date.
    for (CPoint3d& P : ends) {
        const int s = L->NearestSegmentXY(P);
        if (s < 0 || s + 1 >= L->np()) return 1;
        const CPoint3d a = *L->GetPoint(s), b = *L->GetPoint(s + 1);
        const CPoint3d d = b - a;
        const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
        // A segment without length has no direction to project on, and len2 is the divisor below.
        if (len2 <= 1e-18) return 1;
        // The foot, kept on the segment (a point past an open end goes to
        // that end).
        const CPoint3d q = P - a;
        // The projection uses all three coordinates. On a segment from (0, 0, 0) to (10, 0, 0),
        // the point (4, 3, 0) gives 40 / 100 = 0.4 and the foot (4, 0, 0); the point (-2, 1, 0)
        // gives -0.2, which is raised to 0, the segment's start.
        const double k = std::fmax(0.0, std::fmin(1.0, (q.x * d.x + q.y * d.y + q.z * d.z) / len2));
        const CPoint3d foot = a + d * k;
        if (L->InsertPoint(s, foot, 0) != 0) return 1;
        // From here on ends holds the feet, so the searches below look for the inserted vertices
        // and not for the points as given.
        P = foot;
    }
    // On a closed curve the part that holds the click is kept.
    const double h = L->GetLengthTo(P0);
    if (L->KeepPartBetween(h, ends[0], ends[1]) != 0) return 1;
    // Looked up only now, since cutting the line can change the vertex numbers. Equal numbers mean
    // that both ends fell on one vertex, which leaves no length to divide.
    const int t = L->FindNearestPoint(ends[0]), u = L->FindNearestPoint(ends[1]);
    if (t == u || t < 0 || u < 0 || t >= L->np() || u >= L->np()) return 1;
    if (L->KeepRange(std::min(t, u), std::max(t, u)) != 0) return 1;
    // The row runs from A to B. With A at vertex 7 and B at 3, the range 3 to 7 is kept and then
    // reversed so that A comes first.
    if (t > u) L->Reverse();
    // n counts the gaps: a length of 12 with n = 4 gives a step of 3 and five circles, at 0, 3, 6,
    // 9 and 12.
    const double step = L->GetLength() / n;
    int added = 0;
    for (int i = 0; i <= n; ++i) {
        CPoint3d centre;
        if (L->PointAtDistance(0, i * step, centre) != 0) break;
        auto* circle = new (std::nothrow) CCircle3D(centre, r);
        // A refused circle still belongs to this function and is deleted; an accepted one is left
        // to the document.
        if (!circle || doc->AddFigure(circle, 1) != 0) {
            delete circle;
            break;
        }
        doc->UndoCollectAdded(circle);
        ++added;
    }
    // Leaves before the undo record is written, so that a row without circles makes no undo step.
    if (added == 0) return 1;
    // One record for everything collected in the loop, which lets a row cut short be undone as a
    // whole too.
    doc->WriteUndoCollected();
    return added == n + 1 ? 0 : 1;
}

namespace {
// The step tells what the next call receives: 1 the click on the curve, 2 the first end, 3 the
// second end. Count and radius keep the last accepted values as the next run's defaults.
struct CirclesAlongState {
    int step = 1;
    CFigureRef figure;
    CPoint3d click;
    CPoint3d A, B;
    int count = 2;
    CString radius = " 3";
};
CirclesAlongState g_Along;
}  // namespace

void WorkCirclesAlongLine(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    CirclesAlongState& s = g_Along;
    // Only resets; asking for the click on a curve is left to the caller, unlike in the
    // point-by-point commands.
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    switch (s.step) {
    case 1: {
        doc->end_scan();
        s.click = doc->m_PickPoint;
        CFigure* f = view ? doc->PickFigure(static_cast<CView3d*>(view), kCurves) : nullptr;
        // A click that hits no curve leaves the step at 1, so the next call tries to pick again.
        if (!f) return;
        s.figure.Set(f);
        // Advanced before the point box opens, so that the box's call back finds the right step.
        s.step = 2;
        ShowPoint2DBox(&s.A, doc, &WorkCirclesAlongLine, 1);
        SetStatusTextId(IDS_ROW_START);
        return;
    }
    case 2:
        s.step = 3;
        ShowPoint2DBox(&s.B, doc, &WorkCirclesAlongLine, 1);
        SetStatusTextId(IDS_ROW_END);
        return;
    default:
        break;
    }
    // Reset before anything below can fail or be cancelled, so the next call begins with a curve
    // again.
    s.step = 1;
    doc->end_scan();
    // The curve was picked several calls ago, so it is looked up in the document again, and the
    // command ends quietly if it is not found.
    CFigure* f = s.figure.Get(doc);
    if (!f) return;
    CNumberBox count(s.count);
    if (RunModalBox(count) != IDOK) return;
    // Stored at once, so the count is remembered even when the radius box is cancelled.
    s.count = count.m_Number;
    CRadiusBox radius(s.radius.GetString());
    if (RunModalBox(radius) != IDOK) return;
    s.radius = radius.m_Text;
    const double r = EvalTypedValue(doc, s.radius.GetString());
    if (PlaceCirclesAlongLine(doc, f, s.click, s.A, s.B, r, s.count) != 0) return;
    doc->ClearViewTemporaries();
    doc->RedrawActiveView();
    doc->MouseInputById(&WorkCirclesAlongLine, IDS_PICK_LINE, nullptr);
}

// ---- Handlers ---------------------------------------------------------------------------

namespace {

int CmdArcByCentre(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdArcByCentre);
    DrawArcByCentre(1, doc, nullptr);
    return 0;
}
int CmdArcBy3Points(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdArcBy3Points);
    DrawArcBy3Points(1, doc, nullptr);
    return 0;
}
int CmdBezier(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdBezier);
    DrawBezierBy4Points(1, doc, nullptr);
    return 0;
}
int CmdCirclesAlongLine(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdCirclesAlongLine);
    // The reset has to come before the mouse request, or the click could be taken for a later step
    // of an unfinished run.
    WorkCirclesAlongLine(1, doc, nullptr);
    return doc->MouseInputById(&WorkCirclesAlongLine, IDS_PICK_LINE, nullptr);
}
int CmdPanelConic(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdPanelConic);
    DrawConicBy3Points(1, doc, nullptr);
    return 0;
}
int CmdPanelCircleOrEllipse(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdPanelCircleOrEllipse);
    DrawCircleOrEllipse(1, doc, nullptr);
    return 0;
}
int CmdPanelToSpline(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdPanelToSpline);
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    // With none or one selected the user is asked to pick a polyline; two or more are converted at
    // once.
    if (selected.size() <= 1) return doc->MouseInputById(&WorkToSpline, IDS_PICK_POLYLINE, nullptr);
    doc->m_Selection.CloseWindow();
    PolylinesToSplines(doc, selected);
    doc->FreeSelected();
    doc->RedrawActiveView();
    return 0;
}

}  // namespace

void RegisterArcCommands(CVexoDoc* doc)
{
    // One known id stands for the whole set, so a second call for the same document does nothing.
    if (!doc || doc->HasCommand(cmd::kPanelArcByCentre)) return;
    const struct {
        UINT id;
        int (*handler)(CVexoDoc*);
    } commands[] = {
        {cmd::kArcByCentre, &CmdArcByCentre},
        {cmd::kPanelArcByCentre, &CmdArcByCentre},
        {cmd::kArcBy3Points, &CmdArcBy3Points},
        {cmd::kPanelArcBy3Points, &CmdArcBy3Points},
        {cmd::kBezierBy4Points, &CmdBezier},
        {cmd::kPanelBezier, &CmdBezier},
        {cmd::kPanelCirclesAlongLine, &CmdCirclesAlongLine},
        {cmd::kPanelConic, &CmdPanelConic},
        {cmd::kPanelCircleOrEllipse, &CmdPanelCircleOrEllipse},
        {cmd::kPanelToSpline, &CmdPanelToSpline},
    };
    for (const auto& c : commands) {
        // An id that already has a handler keeps it.
        if (doc->HasCommand(c.id)) continue;
        // Copied out of the table, which is local to this function, so the stored lambda does not
        // refer to it after the return.
        auto handler = c.handler;
        doc->OnCommand(c.id, [doc, handler] { handler(doc); });
    }
}
