// A document with a 3D view and no window: the view is the pick geometry of
// CView3dPicker standing in for CView3d, the hooks record what the windows
// would have shown, and a small segment figure answers every pick.
//
// The view looks straight down the Z axis with the view rectangle equal to
// the client area (800 x 600), so the client pixel (x, y) is the world point
// (x, 600 - y, 0) and the view point (x, 600 - y).
#pragma once

#include "document/command_protocol.h"
#include "document/figure.h"
#include "document/radiusdata.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "geometry/viewbridge.h"
#include "view3d/core/picker.h"

#include <cstdlib>
#include <set>
#include <vector>

namespace protocoltest {

// Stands in for a window by counting: both overrides only add to a counter that starts at 0 and is
// never reset here, so a test can tell how often a redraw was asked for although nothing is drawn.
class PickView : public CView3dPicker {
public:
    PickView(int w = 800, int h = 600)
    {
        // The view box has the same width and height as the client area, so one view unit is one
        // pixel. The 5 unit reach of SegmentFigure is therefore 5 pixels on the screen.
        SetClientSize(w, h);
        ResetView();
        SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        SetViewBox(0, w, 0, h);
        CaptureMatrices(-20000, 200000);
    }
    void Redraw() override { ++redraws; }
    void ClearTemporaries() override { ++temporariesCleared; }
    int redraws = 0;
    int temporariesCleared = 0;
};

// The view handle figures and work functions receive.
inline CView3d* AsView(PickView* v) { return reinterpret_cast<CView3d*>(v); }
// Undoes AsView. There is no CView3d object behind the handle, so it must be turned back here
// before any member is used; calling CView3d methods on it directly would be undefined.
inline PickView* FromView(const CView3d* v) { return reinterpret_cast<PickView*>(const_cast<CView3d*>(v)); }

// Must run before a figure projects its points through a view. The lambdas capture nothing and
// find the picker from the handle they are given, so one installation serves several PickViews.
inline void InstallProjection()
{
    ViewProjectionHooks h;
    // Any non-null handle counts as a 3D view, and the hooks below cast it unchecked, so only
    // handles made by AsView may reach them.
    h.isView3d = [](const CView3d* v) { return v != nullptr; };
    h.isPerspective = [](const CView3d* v) { return v && FromView(v)->m_Perspective != 0; };
    h.project = [](const CView3d* v, const CPoint3d& p, CPoint3d& out) {
        if (v) FromView(v)->Project(p, out);
    };
    h.viewMatrix = [](const CView3d* v) -> const double* { return v ? FromView(v)->m_ViewMatrix : nullptr; };
    SetViewProjectionHooks(h);
}

// Counters and lists grow over the life of the object; a test that wants a fresh count must note
// the old value or use a new object. The stored views and commands are bare pointers that this
// class never deletes.
class RecordingInteraction : public CInteractionHooks {
public:
    PickView* view = nullptr;
    std::set<const CView3d*> views;  // what counts as a 3D view
    int crossCursors = 0, focus = 0, stopCleared = 0, boxesClosed = 0, afterEnd = 0, gripsUpdated = 0;
    bool frameTakesRelease = false;
    std::vector<CPoint3d> flashedPoints;
    std::vector<std::pair<CPoint3d, double>> flashedCircles;
    std::vector<std::pair<CPoint3d, CPoint3d>> segments;
    std::vector<CCommandLast*> commandLastRuns;

    // A 2D view: any non-null token, with its cursor in model coordinates.
    const CView2d* view2d = nullptr;
    CPoint3d cursor2d;
    int redraws2d = 0;
    // The null test matters because view2d itself starts as null: without it a null view would
    // match and get a cursor. On failure out keeps its value.
    bool GetCursorModelPoint2d(CView2d* v, CPoint3d& out) override
    {
        if (!v || v != view2d) return false;
        out = cursor2d;
        return true;
    }
    void Redraw2d(CView2d*) override { ++redraws2d; }

    // The latest view attached becomes the answer of GetView3d, while earlier ones stay in the set
    // and still get a picker.
    void Attach(PickView* v)
    {
        view = v;
        views.insert(AsView(v));
    }
    // Membership is looked up before the cast, so a handle that was never attached answers null
    // and is not treated as a PickView.
    CView3dPicker* GetPicker(CView3d* v) override { return views.count(v) ? FromView(v) : nullptr; }
    CView3d* GetView3d(CVexoDoc*) override { return view ? AsView(view) : nullptr; }
    void SetCrossCursor(CView3d*) override { ++crossCursors; }
    void FocusMainWindow() override { ++focus; }
    void FlashPoint(CView3d*, const CPoint3d& p) override { flashedPoints.push_back(p); }
    void FlashCircle(CView3d*, const CPoint3d& c, double r) override { flashedCircles.push_back({c, r}); }
    void AddTempSegment(CView3d*, const CPoint3d& a, const CPoint3d& b) override { segments.push_back({a, b}); }
    void ClearStop() override { ++stopCleared; }
    // The command is only noted, not run, and the answer is the same fixed number for any command.
    int RunCommandLast(CCommandLast* c) override
    {
        commandLastRuns.push_back(c);
        return 7;
    }
    void CloseModelessBoxes(CVexoDoc*) override { ++boxesClosed; }
    void AfterEndScan(CVexoDoc*) override { ++afterEnd; }
    void UpdateGrips(CVexoDoc*) override { ++gripsUpdated; }
    bool FrameTakesRelease(CVexoDoc*, CView3d*) override { return frameTakesRelease; }
};

// A straight segment from a to b. Drawn filled (IsShadedInView) it stands
// for a surface: under the cursor (within 5 view units of the segment in
// plan) it answers its depth, the z of a, elsewhere a miss.
class SegmentFigure : public CFigure {
public:
    SegmentFigure(const CPoint3d& a, const CPoint3d& b, WORD type = FIG_TYPE_POLYLINE) : A(a), B(b)
    {
        m_Type = type;
    }
    CPoint3d A, B;
    bool shaded = false;
    int highlightCount = 0;

    // The Pick methods write one of these into the reference and the Get methods refuse a
    // reference with another kind, so a line pick cannot be read back as a point or a radius.
    static constexpr WORD kKindSegment = 1;
    static constexpr WORD kKindKnot = 10;
    static constexpr WORD kKindRadius = 5;

    BOOL IsEmpty() override { return FALSE; }
    BOOL IsShadedInView(CView3d*) override { return shaded; }
    void Highlight() override
    {
        ++highlightCount;
        CFigure::Highlight();
    }

    // Here p is a view point, not a world point. Both ends are projected first and depth plays no
    // part in the result.
    double ScreenDistance(const CPoint3d& p, CView3d* view)
    {
        CPoint3d a, b;
        A.ProjectToView(view, a);
        B.ProjectToView(view, b);
        return DistPointSegment2d(p.x, p.y, a.x, a.y, b.x, b.y);
    }
    // The result changes meaning with shaded: a distance in view units for a wire figure, a depth
    // for a filled one.
    double DistanceInView(const CPoint3d& p, CView3d* view) override
    {
        const double d = ScreenDistance(p, view);
        if (!shaded) return d;
        const bool perspective = FromView(view)->m_Perspective != 0;
        // With A.z = 30 a hit answers 30 in a parallel view and -30 in perspective. The miss value
        // changes sign with the projection too, so the caller must compare accordingly. A distance
        // of exactly 5 is a miss.
        if (d < 5.0) return perspective ? -A.z : A.z;
        return perspective ? NO_HIT : -NO_HIT;
    }
    double DistanceXY(const CPoint3d& p) override { return DistPointSegment2d(p.x, p.y, A.x, A.y, B.x, B.y); }
    double DistanceToSurface(const CPoint3d& p, CView3d* view) override { return ScreenDistance(p, view); }
    // The reference is filled however far the cursor is; judging the returned distance is left to
    // the caller. A null prim asks for the distance alone.
    double PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override
    {
        if (prim) {
            prim->SetFigure(this);
            prim->Kind = kKindSegment;
        }
        return ScreenDistance(p, view);
    }
    int GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b) override
    {
        if (!prim || prim->Kind != kKindSegment) return 1;
        a = A;
        b = B;
        return 0;
    }
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override
    {
        CPoint3d a, b;
        A.ProjectToView(view, a);
        B.ProjectToView(view, b);
        const double da = Distance2d(p.x, p.y, a.x, a.y);
        const double db = Distance2d(p.x, p.y, b.x, b.y);
        if (prim) {
            prim->SetFigure(this);
            prim->Kind = kKindKnot;
            // Index 0 means A and 1 means B. The comparison is strict, so a cursor equally far
            // from both ends picks A.
            prim->Index = db < da ? 1 : 0;
        }
        return db < da ? db : da;
    }
    // Unlike PickPointInView this measures in model space, so a difference in z counts.
    double PickPoint(const CPoint3d& p, CSelectPrim* prim) override
    {
        const double da = p.DistanceTo(A), db = p.DistanceTo(B);
        if (prim) {
            prim->SetFigure(this);
            prim->Kind = kKindKnot;
            prim->Index = db < da ? 1 : 0;
        }
        return db < da ? db : da;
    }
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override
    {
        if (!prim || prim->Kind != kKindKnot) return 1;
        out = prim->Index ? B : A;
        return 0;
    }
    // The pick spot is the middle of the segment, which is also the centre GetRadius reports. For
    // (0, 0, 0) to (10, 0, 0) that is (5, 0, 0) with radius 5.
    double PickRadiusInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override
    {
        CPoint3d m;
        ((A + B) * 0.5).ProjectToView(view, m);
        if (prim) {
            prim->SetFigure(this);
            prim->Kind = kKindRadius;
        }
        return Distance2d(p.x, p.y, m.x, m.y);
    }
    int GetRadius(const CSelectPrim* prim, CRadiusData* data) override
    {
        if (!prim || prim->Kind != kKindRadius || !data) return 1;
        data->m_Center = (A + B) * 0.5;
        data->m_Radius = A.DistanceTo(B) * 0.5;
        return 0;
    }
    // The array comes from malloc, so the caller must release it with free and not delete. When 0
    // is returned, *points is left untouched.
    int CrossPointsLine(const LINE_2P& line, CPoint3d** points) override
    {
        LINE_2P self(A, B);
        CPoint3d x;
        if (self.IntersectLines(line, x) != 0) return 0;
        *points = static_cast<CPoint3d*>(std::malloc(sizeof(CPoint3d)));
        (*points)[0] = x;
        return 1;
    }
    void NearestPoint(const CPoint3d& p, CPoint3d& out) override
    {
        CPoint3d d = B - A;
        const double len2 = d.Dot(d);
        // A segment of zero length would divide by zero, so it takes t = 0 and answers A.
        // Otherwise t is clamped to the ends: for A (0, 0), B (10, 0) and p (15, 3), t = 150 / 100
        // = 1.5 becomes 1 and the answer is B.
        double t = len2 > 0 ? (p - A).Dot(d) / len2 : 0.0;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        out = A + d * t;
    }
};

}  // namespace protocoltest
