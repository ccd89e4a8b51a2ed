/*
 * Makes points and curves out of surfaces: normals, crossings, sections, projections, edges and
 * unwrapped lines. The table kStarts ties a command id to a Work callback and a prompt, and
 * StartLines3DSurfaceCommand begins mouse input with them. Callbacks that need more than one input
 * are called again for the next click or when a box is done, and keep their progress in a
 * PickThenBoxState of their own. Box values live in GetLines3DSurfaceMemory, and results enter the
 * document through AddOne or AddedGroup, which make each result set one undo step.
 */
#include "app/surfaces/Lines3DSurfaceCommands.h"

#include "app/boxes/LineBox.h"
#include "app/boxes/PlaneBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/surfaces/SurfacePageBoxes.h"
#include "curves/figures/apoint3d.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "surfaces/face.h"
#include "surfaces/freesurf.h"
#include "surfaces/net.h"
#include "view3d/window/View3d.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr UINT IDS_PICK_LINE = 176;         // "Укажите Линию, пожалуйста"
constexpr UINT IDS_SECOND_SURFACE = 207;    // "Укажите 2-ю Поверхность, пожалуйста."
constexpr UINT IDS_NO_CROSSING = 208;       // "Линия пересечения не найдена."
constexpr UINT IDS_PICK_POLYLINE = 209;     // "Укажите Ломаную, пожалуйста."
constexpr UINT IDS_PICK_BODY = 265;         // "Укажите, пожалуйста Тело."
constexpr UINT IDS_FIRST_SURFACE = 271;     // "Укажите 1-ю Поверхность, пожалуйста."
constexpr UINT IDS_PICK_SURFACE = 272;      // "Укажите  пожалуйста, Поверхность."
constexpr UINT IDS_PICK_EDGE = 273;         // "Укажите Кромку Поверхности, пожалуйста."
constexpr UINT IDS_NO_NORMAL = 315;         // "Нормали из этой точки не найдена!"

constexpr DWORD kFreeSurfaces = 0x800;
constexpr DWORD kSplines = 0x10;
// These masks are sums of kind bits: 0x14 is the spline bit 0x10 plus 0x4 for polylines. Likewise
// kProjectionTargets is kSurfacesAndSolids plus 0x4000 for nets.
constexpr DWORD kPolylinesSplines = 0x14;
constexpr DWORD kSurfacesAndSolids = 0x10800;  // free surfaces, solids and meshes
constexpr DWORD kCurves = 0x7C;  // polylines, circles, cubic splines, conics, sketches
constexpr DWORD kProjectionTargets = 0x14800;  // free surfaces, nets, solids and meshes

constexpr double kQueryTolerance = 0.001;
// Chord tolerance of the curve a crossing search walks along, and of the
// curve unwrapped.
constexpr double kCrossingCurveTolerance = 0.02;
// Crossings closer than this are one.
constexpr double kSameCrossing = 0.01;

CView3d* ViewOf(void* view) { return static_cast<CView3d*>(view); }

SParamRange Whole(const CSurface& s)
{
    SParamRange r;
    s.GetParamRange(r, 0);
    return r;
}

// New figures of one run, one undo step for all; a figure the document
// refuses is freed and not recorded.
class AddedGroup {
public:
    explicit AddedGroup(CVexoDoc* doc) : m_Doc(doc) {}
    // Takes over the figure in every case: the document owns it on success, and it is deleted on
    // refusal. Null just returns false, so the result of a maker or a nothrow new can be passed
    // straight in.
    bool Add(CFigure* figure)
    {
        if (!figure) return false;
        if (m_Doc->AddFigure(figure) != 0) {
            delete figure;
            return false;
        }
        m_Doc->UndoCollectAdded(figure);
        ++m_Count;
        return true;
    }
    // Must be called after the last Add, since no destructor does it. It writes no undo step for
    // an empty group, and the returned count tells the caller whether anything was added.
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

// One figure as one undo step.
bool AddOne(CVexoDoc* doc, CFigure* figure)
{
    // Null counts as a failure, so callers can pass in the result of MakeCubSpline or NewPoint
    // unchecked.
    if (!figure) return false;
    if (doc->AddFigure(figure) != 0) {
        delete figure;
        return false;
    }
    doc->WriteUndo(figure, UNDO_ADDED);
    return true;
}

CFigure* NewPoint(const CPoint3d& p) { return new (std::nothrow) CAPoint3d(p); }

CFreeSurface* PickSurface(CVexoDoc* doc, void* view)
{
    return view ? dynamic_cast<CFreeSurface*>(doc->PickFigure(ViewOf(view), kFreeSurfaces)) : nullptr;
}

// The figure a command picked first, looked up again (it may be gone).
template <class T>
T* Picked(CVexoDoc* doc, const CFigureRef& ref)
{
    return ref.IsSet() ? dynamic_cast<T*>(ref.Get(doc)) : nullptr;
}

}  // namespace

Lines3DSurfaceMemory& GetLines3DSurfaceMemory()
{
    // A static, because boxes are given pointers to its members and fill them after the function
    // that opened them has returned.
    static Lines3DSurfaceMemory memory;
    return memory;
}

// ---- Normal from a point ------------------------------------------------------------------

namespace {
// Step 1 waits for the first pick and step 2 for what follows; WorkProjectLines also uses 3. The
// first figure is kept as a reference to look up later, not as a pointer, since it may be deleted
// between the calls.
struct PickThenBoxState {
    int step = 1;
    CFigureRef surface;
};
PickThenBoxState g_Normal;

// The surface step of the two-step commands here: the first click picks a
// free surface (a miss keeps waiting) and `next` asks for the rest, a box
// (which takes over the input, so the scan ends first) or a prompt for a
// second pick; the second call ends the input and gives the surface back,
// null when it has gone. Null too while the command is on its first step.
template <class Next>
CFreeSurface* SurfaceStep(PickThenBoxState& s, int flag, CVexoDoc* doc, void* view, bool boxFollows, Next next)
{
    if (flag & 0xFFFF) {
        s.step = 1;
        s.surface.Reset();
        return nullptr;
    }
    if (s.step == 1) {
        if (!view) return nullptr;
        // With a box to follow, the scan is already over when the pick is made, so a miss ends the
        // command. Only without a box does a miss leave the scan waiting.
        if (boxFollows) doc->end_scan();
        CFreeSurface* surface = PickSurface(doc, view);
        if (!surface) return nullptr;
        s.surface.Set(surface);
        // The step moves on before next() runs, so a box that calls the command back finds it at
        // step 2.
        s.step = 2;
        next();
        return nullptr;
    }
    s.step = 1;
    doc->end_scan();
    auto* surface = Picked<CFreeSurface>(doc, s.surface);
    s.surface.Reset();
    return surface;
}
}  // namespace

void WorkSurfaceNormal(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    Lines3DSurfaceMemory& m = GetLines3DSurfaceMemory();
    // Runs twice per command: the first call picks the surface and opens the point box, the second
    // comes from that box with m.normalPoint filled in and gets the surface back.
    auto* surface = SurfaceStep(g_Normal, flag, doc, view, true,
                                [&] { ShowPoint3dBox(&m.normalPoint, doc, &WorkSurfaceNormal); });
    if (!surface) return;
    SSurfacePoint foot;
    if (surface->ProjectPoint(m.normalPoint, Whole(*surface), kQueryTolerance, foot) != 0) {
        InfoBoxId(IDS_NO_NORMAL);
        return;
    }
    if (AddOne(doc, NewPoint(foot.P))) doc->RedrawActiveView();
}

// ---- Spline and surface -----------------------------------------------------------------------

std::vector<CPoint3d> CurveSurfaceCrossings(CFreeSurface& surface, CFigure& curve, double tolerance)
{
    // Replaces the curve by straight stretches and crosses each with the surface's cells, then
    // refines each cell hit on the surface itself. Points come out in the order of the stretches;
    // within one stretch they follow the order of the face's hits.
    std::vector<CPoint3d> found;
    std::unique_ptr<CLine> polyline(curve.Approximate(tolerance));
    if (!polyline || polyline->np() < 2) return found;
    const SParamRange whole = Whole(surface);
    const CFace& face = surface.GetFace();
    std::vector<CFaceHit> hits;
    for (int i = 0; i + 1 < polyline->np(); ++i) {
        const CPoint3d a = *polyline->GetPoint(i);
        const CPoint3d b = *polyline->GetPoint(i + 1);
        const CPoint3d d = b - a;
        const double len2 = d.Dot(d);
        // Skips stretches of zero length, which would divide by zero below. Written as a negated
        // comparison, it rejects NaN as well.
        if (!(len2 > 0)) continue;
        // The cells give where to look; the surface itself gives the point.
        face.RayHitsWithTex(a, b, hits);
        for (const CFaceHit& hit : hits) {
            // Position of the hit along the stretch, 0 at a and 1 at b. For a = (0,0,0), b =
            // (10,0,0) and a hit at x = 4 it is 40 / 100 = 0.4; a hit at x = 12 gives 1.2 and is
            // dropped, as it lies beyond b.
            const double u = (hit.P - a).Dot(d) / len2;
            if (u < -1e-9 || u > 1 + 1e-9) continue;
            CPoint3d p = hit.P;
            SSurfacePoint exact;
            // The cell's s and t serve as the starting guess. If the refinement fails, the hit is
            // not lost: the cell's own point is kept.
            if (surface.IntersectLineFrom(a, d, whole, kQueryTolerance, hit.s, hit.t, exact) == 0) {
                const double v = (exact.P - a).Dot(d) / len2;
                // A refined point beyond the stretch belongs to a neighbour.
                if (v < -1e-6 || v > 1 + 1e-6) continue;
                p = exact.P;
            }
            // A crossing at the joint of two stretches passes the range test of both and would be
            // reported twice. Points 0.004 apart, for example, become one, and the first found
            // stays.
            bool known = false;
            for (const CPoint3d& q : found) known = known || q.DistanceTo(p) < kSameCrossing;
            if (!known) found.push_back(p);
        }
    }
    return found;
}

namespace {
PickThenBoxState g_CurveSurface;
}

void WorkCurveSurface(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    // Both steps pick in the view, so a call without one is useless, except a cancelling call,
    // which must still get through to SurfaceStep to reset the state.
    if (!view && !(flag & 0xFFFF)) return;
    auto* surface = SurfaceStep(g_CurveSurface, flag, doc, view, false, [] { SetStatusTextId(IDS_PICK_LINE); });
    if (!surface) return;
    auto* spline = dynamic_cast<CCubSpline*>(doc->PickFigure(ViewOf(view), kSplines));
    if (!spline) return;
    const std::vector<CPoint3d> points = CurveSurfaceCrossings(*surface, *spline, kCrossingCurveTolerance);
    if (points.empty()) {
        InfoBox("Сплайн не пересекает поверхность.");
        return;
    }
    AddedGroup group(doc);
    // Stops at the first point the document refuses. Those already added stay, and Write makes
    // them one undo step.
    for (const CPoint3d& p : points)
        if (!group.Add(NewPoint(p))) break;
    group.Write();
    doc->RedrawActiveView();
}

// ---- Section by a plane -----------------------------------------------------------------------

namespace {
PickThenBoxState g_Section;
}

void WorkSurfaceSection(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    Lines3DSurfaceMemory& m = GetLines3DSurfaceMemory();
    auto* surface = SurfaceStep(g_Section, flag, doc, view, true,
                                [&] { ShowPlaneBox(&m.sectionPlane, doc, &WorkSurfaceSection); });
    if (!surface) return;
    CTrimLineList lines;
    const int failed = surface->IntersectPlane(lines, m.sectionPlane);
    AddedGroup group(doc);
    if (!failed)
        for (CTrimLine* line : lines)
            if (line && !group.Add(line->MakeCubSpline())) break;
    // The splines were made from the trim lines above, so the list can go now. This also runs when
    // IntersectPlane failed, so lines it may have left behind are freed.
    DeleteTrimLineList(lines);
    // A count of 0 covers a failed section, a plane that misses the surface, and curves that could
    // not be made or added.
    if (group.Write() == 0) {
        InfoBoxId(IDS_NO_CROSSING);
        return;
    }
    doc->RedrawActiveView();
}

// ---- Crossing of two surfaces ------------------------------------------------------------------

namespace {
PickThenBoxState g_Crossing;

// The window typed for the surface; false on Cancel.
bool AskWindow(CFreeSurface* surface, CView3d* view, SParamRange& out)
{
    // On Cancel the window passed in stays as it was, since out is written only after OK.
    CSurfaceBox box(surface);
    box.m_View = view;
    if (RunModalBox(box) != IDOK) return false;
    box.GetParams(out);
    return true;
}
}  // namespace

void WorkSurfaceCrossing(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    // Handles its steps itself instead of using SurfaceStep, because a window box stands between
    // the first pick and its acceptance: the step moves on only after OK.
    PickThenBoxState& s = g_Crossing;
    Lines3DSurfaceMemory& m = GetLines3DSurfaceMemory();
    if (flag & 0xFFFF) {
        s.step = 1;
        s.surface.Reset();
        return;
    }
    if (!view) return;
    if (s.step == 1) {
        CFreeSurface* first = PickSurface(doc, view);
        if (!first) {
            doc->end_scan();
            return;
        }
        // Cancel keeps the command at its first pick.
        if (!AskWindow(first, ViewOf(view), m.firstWindow)) return;
        // The first window was stored in the memory and not in a local, because it is used only in
        // the later call that handles the second click.
        s.surface.Set(first);
        s.step = 2;
        SetStatusTextId(IDS_SECOND_SURFACE);
        return;
    }
    s.step = 1;
    // The scan ends before the second window is asked for, so clicks no longer reach the command.
    // A missed second pick or a Cancel therefore ends the run.
    doc->end_scan();
    auto* first = Picked<CFreeSurface>(doc, s.surface);
    s.surface.Reset();
    if (!first) return;
    auto* second = dynamic_cast<CFreeSurface*>(doc->FindFigure2(first, ViewOf(view), kFreeSurfaces));
    if (!second) return;
    SParamRange window;
    if (!AskWindow(second, ViewOf(view), window)) return;
    CCubSpline* curve = first->CrossingSpline(m.firstWindow, *second, window, kQueryTolerance);
    if (!curve) {
        InfoBoxId(IDS_NO_CROSSING);
        return;
    }
    if (AddOne(doc, curve)) doc->RedrawActiveView();
}

// ---- Projection of lines ----------------------------------------------------------------------

namespace {
PickThenBoxState g_Project;

void ProjectSelection(CVexoDoc* doc, CFigure* target)
{
    // Projects the selected lines onto the target and adds the results as one undo step. A free
    // surface takes polylines and cubic splines along m.projectionDir; a net takes polylines only.
    // Selected figures of other kinds give no result.
    Lines3DSurfaceMemory& m = GetLines3DSurfaceMemory();
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    AddedGroup group(doc);
    if (auto* surface = dynamic_cast<CFreeSurface*>(target)) {
        const SParamRange whole = Whole(*surface);
        SParamRange widened;
        // Cubic splines are projected with this second range, taken with argument 1, while
        // polylines use the one from Whole, taken with 0.
        surface->GetParamRange(widened, 1);
        for (CFigure* f : selected) {
            CFigure* result = nullptr;
            if (auto* line = dynamic_cast<CLineFig*>(f)) {
                std::unique_ptr<CLine> projected(surface->ProjectPolylineAlongDir(whole, *line, m.projectionDir));
                if (projected) result = new (std::nothrow) CLineFig(projected.get());
            } else if (auto* spline = dynamic_cast<CCubSpline*>(f)) {
                result = surface->ProjectCubicAlongDir(widened, *spline, m.projectionDir);
            }
            // Done for each selected figure, with or without a result, so that none stays
            // highlighted once the selection is released.
            f->Unhighlight();
            if (result) group.Add(result);
        }
    } else if (auto* net = dynamic_cast<CNet*>(target)) {
        // Lines drop onto the net's cells straight down.
        CFace face;
        if (net->MakeFace(face) == 0)
            for (CFigure* f : selected) {
                auto* line = dynamic_cast<CLineFig*>(f);
                if (!line) continue;
                std::unique_ptr<CLine> projected(face.ProjectLine(*line));
                line->Unhighlight();
                if (projected) group.Add(new (std::nothrow) CLineFig(projected.get()));
            }
    }
    // The selection is released only after the loops, which still work with the selected figures.
    doc->FreeSelected();
    if (group.Write() == 0) SetStatusText("Линия не проецируется на поверхность.");
    doc->RedrawActiveView();
}
}  // namespace

void WorkProjectLines(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    // Three steps: pick the target, settle which lines to project, then project when the line box
    // calls back with the direction. Lines selected beforehand make the second click unnecessary.
    PickThenBoxState& s = g_Project;
    Lines3DSurfaceMemory& m = GetLines3DSurfaceMemory();
    if (flag & 0xFFFF) {
        s.step = 1;
        s.surface.Reset();
        return;
    }
    if (s.step == 1) {
        if (!view) return;
        CFigure* target = doc->PickFigure(ViewOf(view), kProjectionTargets);
        if (!target) {
            doc->end_scan();
            return;
        }
        s.surface.Set(target);
        s.step = 2;
        if (doc->GetNumSelection() == 0) {
            SetStatusTextId(IDS_PICK_POLYLINE);
            return;
        }
        view = nullptr;  // the selection is the lines: on at once
    }
    // Not an else branch: when lines were already selected, step 1 runs on into this one within
    // the same call.
    if (s.step == 2) {
        doc->end_scan();
        if (doc->GetNumSelection() == 0 && view) doc->SelectFigure(ViewOf(view), kPolylinesSplines);
        // Still nothing selected means the click missed, so the command goes back to step 1 with
        // its scan already ended.
        if (doc->GetNumSelection() == 0) {
            s.step = 1;
            return;
        }
        s.step = 3;
        ShowLineBox(&m.projectionPoint, &m.projectionDir, doc, &WorkProjectLines);
        return;
    }
    // The line box gave the direction.
    s.step = 1;
    CFigure* target = s.surface.IsSet() ? s.surface.Get(doc) : nullptr;
    s.surface.Reset();
    if (!target) return;
    // The pick mask also lets solids and meshes through, but only free surfaces and nets can be
    // projected on, so other targets are turned down here with a message.
    if (!dynamic_cast<CFreeSurface*>(target) && !dynamic_cast<CNet*>(target)) {
        InfoBox("Проектировать только на поверхность");
        return;
    }
    ProjectSelection(doc, target);
    // Starts the input again, so the user can go on with another target without choosing the
    // command anew.
    doc->MouseInputById(&WorkProjectLines, IDS_PICK_BODY, nullptr);
}

// ---- Edge as a spline -----------------------------------------------------------------------

void WorkSurfaceEdge(int flag, CVexoDoc* doc, void* view)
{
    if (!doc || (flag & 0xFFFF) || !view) return;
    doc->end_scan();
    CView3d* v = ViewOf(view);
    CFigure* f = doc->PickFigure(v, kSurfacesAndSolids);
    CTrimLine* edge = nullptr;
    if (auto* surface = dynamic_cast<CFreeSurface*>(f)) {
        double distance = 0;
        edge = surface->GetEdge(surface->NearestEdge(v->GetCursorViewPoint(), v, distance));
    } else if (auto* solid = dynamic_cast<CSolid*>(f)) {
        // The face and its edge nearest to the click.
        CSelectPrim prim;
        // -1 stands for no face found. It is set before the search, so an index of 0 or more
        // afterwards can be taken as a real face.
        prim.SubKind = -1;
        solid->FindNearestOnFaces(v->GetCursorViewPoint(), v, prim);
        if (CSurface* face = prim.SubKind >= 0 ? solid->GetSurface(prim.SubKind) : nullptr)
            edge = face->GetEdge(prim.Index);
    }
    if (!edge) return;
    if (AddOne(doc, edge->MakeCubSpline())) doc->RedrawActiveView();
}

// ---- Unwrapping a line on a surface ------------------------------------------------------------

CLine* UnwrapLineOnSurface(const CSurface& surface, const CLine& line, const SParamRange& range, double tol)
{
    auto out = std::make_unique<CLine>();
    // The start of the range is the first guess, used only if the free search for the first point
    // fails. After that s and t follow the last point that landed.
    double s = range.sFrom, t = range.tFrom;
    bool placed = false;
    for (int i = 0; i < line.np(); ++i) {
        const CPoint3d& p = *line.GetPoint(i);
        SSurfacePoint foot;
        // Once one point is placed, each next search starts from its foot, which keeps the line on
        // the same part of the surface where a point has several feet. Until then the whole range
        // is searched, with a guided try as fallback.
        int failed = placed ? surface.ProjectPointFrom(p, range, tol, s, t, foot)
                            : surface.ProjectPoint(p, range, tol, foot);
        if (failed && !placed) failed = surface.ProjectPointFrom(p, range, tol, s, t, foot);
        // A point that lands nowhere is left out rather than written at a
        // made-up place.
        if (failed) continue;
        s = foot.s;
        t = foot.t;
        placed = true;
        double ps = 0, pt = 0;
        // Grid coordinates are turned into surface parameters, which become x and y of the result
        // with z = 0. The line comes out flat in parameter space, not in true lengths.
        surface.GridToParam(s, t, ps, pt);
        if (out->AddPoint(CPoint3d(ps, pt, 0)) != 0) return nullptr;
    }
    if (out->np() < 2) return nullptr;
    return out.release();
}

namespace {
PickThenBoxState g_Unwrap;
}

void WorkUnwrapLine(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    if (!view && !(flag & 0xFFFF)) return;
    auto* surface = SurfaceStep(g_Unwrap, flag, doc, view, false, [] { SetStatusTextId(IDS_PICK_LINE); });
    if (!surface) return;
    CFigure* curve = doc->PickFigure(ViewOf(view), kCurves);
    if (!curve) return;
    // Only the vertices of this approximation are projected, so the unwrapped line is straight
    // between them and the tolerance decides how closely it follows the curve.
    std::unique_ptr<CLine> points(curve->Approximate(kCrossingCurveTolerance));
    if (!points) return;
    std::unique_ptr<CLine> flat(UnwrapLineOnSurface(*surface, *points, Whole(*surface), kQueryTolerance));
    if (!flat) {
        InfoBox("Линия не лежит на поверхности.");
        return;
    }
    if (AddOne(doc, new (std::nothrow) CLineFig(flat.get()))) doc->RedrawActiveView();
}

// ---- Straight line and surface ---------------------------------------------------------------

namespace {
PickThenBoxState g_StraightSurface;
}

void WorkStraightSurface(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    PickThenBoxState& s = g_StraightSurface;
    Lines3DSurfaceMemory& m = GetLines3DSurfaceMemory();
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    if (s.step == 1) {
        if (!view) return;
        // The scan is over before the line box opens, as the box takes over the input. The next
        // call then comes from the box, at step 2.
        doc->end_scan();
        CFreeSurface* surface = PickSurface(doc, view);
        if (!surface) return;
        s.surface.Set(surface);
        s.step = 2;
        ShowLineBox(&m.linePoint, &m.lineDir, doc, &WorkStraightSurface);
        return;
    }
    s.step = 1;
    auto* surface = Picked<CFreeSurface>(doc, s.surface);
    s.surface.Reset();
    if (surface) {
        SSurfacePoint hit;
        if (surface->IntersectLine(m.linePoint, m.lineDir, Whole(*surface), kQueryTolerance, hit) == 0)
            AddOne(doc, NewPoint(hit.P));
        else
            InfoBoxId(IDS_NO_CROSSING);
    }
    doc->RedrawActiveView();
}

// ---- Surface point at parameters ----------------------------------------------------------------

void WorkSurfacePoint(int flag, CVexoDoc* doc, void* view)
{
    if (!doc || (flag & 0xFFFF) || !view) return;
    doc->end_scan();
    CFreeSurface* surface = PickSurface(doc, view);
    if (!surface) return;
    Lines3DSurfaceMemory& m = GetLines3DSurfaceMemory();
    CParameterST box;
    // The box works on copies, so Cancel leaves the remembered parameters as they were.
    box.m_S = m.paramS;
    box.m_T = m.paramT;
    if (RunModalBox(box) != IDOK) return;
    m.paramS = box.m_S;
    m.paramT = box.m_T;
    CPoint3d p;
    // Text that does not start with a number counts as 0. A point is added only when Evaluate
    // returns 0.
    if (surface->Evaluate(std::atof(m.paramS.GetString()), std::atof(m.paramT.GetString()), p, 3) == 0)
        AddOne(doc, NewPoint(p));
    doc->RedrawActiveView();
}

// ---- Starting ---------------------------------------------------------------------------------

namespace {

struct Start {
    UINT id;
    WorkFunction fn;
    UINT prompt;
};

// Both starting and registering run through this table, so a command added as a row gets both.
const Start kStarts[] = {
    {cmd::kLinesSurfaceNormal, &WorkSurfaceNormal, IDS_PICK_SURFACE},
    {cmd::kLinesCurveSurface, &WorkCurveSurface, IDS_PICK_SURFACE},
    {cmd::kLinesSurfaceSection, &WorkSurfaceSection, IDS_PICK_SURFACE},
    {cmd::kLinesSurfaceCrossing, &WorkSurfaceCrossing, IDS_FIRST_SURFACE},
    {cmd::kLinesProjection, &WorkProjectLines, IDS_PICK_SURFACE},
    {cmd::kLinesSurfaceEdge, &WorkSurfaceEdge, IDS_PICK_EDGE},
    {cmd::kLinesUnwrap, &WorkUnwrapLine, IDS_PICK_SURFACE},
    {cmd::kLinesStraightSurface, &WorkStraightSurface, IDS_PICK_SURFACE},
    {cmd::kLinesSurfacePoint, &WorkSurfacePoint, IDS_PICK_SURFACE},
};

}  // namespace

int StartLines3DSurfaceCommand(UINT id, CVexoDoc* doc)
{
    if (!doc) return 1;
    for (const Start& s : kStarts)
        if (s.id == id) return doc->MouseInputById(s.fn, s.prompt, nullptr);
    // An id that is not in the table starts nothing and returns 1, the same as a null document.
    return 1;
}

void RegisterLines3DSurfaceCommands(CVexoDoc* doc)
{
    if (!doc) return;
    for (const Start& s : kStarts) {
        const UINT id = s.id;
        // Commands already present are skipped, so a second call for the same document registers
        // nothing twice. The check and the registration must use the same mapped id, while the
        // handler passes on the table's own id.
        if (doc->HasCommand(cmd::LinesSurfaceCommand(id))) continue;
        doc->OnCommand(cmd::LinesSurfaceCommand(id), [doc, id] { StartLines3DSurfaceCommand(id, doc); });
    }
}
