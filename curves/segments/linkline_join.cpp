// CLinkLine: how a straight segment meets its neighbours: joins, fillets,
// tangency to neighbouring arcs, and the checks and snaps the sketch
// constraints call.
#include "curves/segments/linkline.h"

#include "curves/figures/fillet.h"
#include "curves/segments/bezier.h"
#include "curves/segments/curve_fillet.h"
#include "curves/segments/spline.h"
#include "curves/segments/linkgeom.h"
#include "document/figure.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "platform/messages.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

bool IsArc(const CLinkLine* link) { return link && link->GetType() == LINK_ARC; }

CPoint3d ArcCentre(const CLinkLine* arc) { return arc->PointXYZ(1); }

// The infinite plan line through records 0 and 1 of a segment.
LINE_2P LineOf(const CLinkLine* link)
{
    LINE_2P line;
    line.Set(link->PointXYZ(0), link->PointXYZ(1));
    return line;
}

// Both records of a segment, kept to undo a move that is refused later on.
struct SavedPoints {
    CLinkLine* link = nullptr;
    std::vector<CPoint5d> points;
    explicit SavedPoints(CLinkLine* l) : link(l)
    {
        if (link)
            for (int i = 0; i < link->m_num; ++i) points.push_back(*link->GetPoint(i));
    }
    void Restore() const
    {
        if (!link || link->m_num != static_cast<int>(points.size())) return;
        for (int i = 0; i < link->m_num; ++i) *link->GetPoint(i) = points[static_cast<size_t>(i)];
    }
};

CFigure* ResolveReference(const CSelectPrim& prim)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    return doc ? doc->GetFigureOfPrim(&prim) : nullptr;
}

}  // namespace

// ---- Joins -------------------------------------------------------------------------

int CLinkLine::JoinTo(CLinkLine* next)
{
    if (!next || m_num < 2 || next->m_num < 1) return 1;
    if (next->PointXYZ(0).DistanceTo(PointXYZ(m_num - 1)) < 0.01) return 0;
    switch (next->GetType()) {
    case LINK_ARC:
        return JoinToArc(next);
    case LINK_SPLINE:
        return next->JoinPrevious(this);
    case LINK_BEZIER:
        return next->SetPoint(0, PointXYZ(1), 0);
    default:
        break;
    }
    CPoint3d x, x2;
    if (IntersectLine2D(LineOf(next), x, x2) == 1) {
        const SavedPoints mine(this);
        if (SetPoint(1, x, 0) != 0) return 1;
        if (next->SetPoint(0, x, 0) != 0) {
            mine.Restore();
            return 1;
        }
        return 0;
    }
    return SetPoint(1, next->PointXYZ(0), 0);
}

int CLinkLine::JoinToLast()
{
    if (!m_owner || m_owner->GetLinkCount() <= 0) return 1;
    CLinkLine* last = m_owner->GetLastLink();
    if (!last) return 1;
    if (last == this) return 0;
    switch (last->GetType()) {
    case LINK_ARC:
        return JoinToArcStart(last);
    case LINK_BEZIER:
        return last->SetPoint(3, PointXYZ(0), 0);
    default:
        break;
    }
    // A join that cannot be completed leaves both segments as they were.
    const SavedPoints mine(this), theirs(last);
    CPoint3d x, x2;
    LINE_2P lastLine;
    lastLine.Set(last->PointXYZ(last->m_num - 2), last->PointXYZ(last->m_num - 1));
    if (IntersectLine2D(lastLine, x, x2) == 1) {
        if (SetPoint(0, x, 0) == 0 && last->SetEndPoint(x, 0) == 0) return 0;
    } else {
        // Parallel: there is no corner to meet at.
        last->SetEndPoint(PointXYZ(0), 0);
    }
    mine.Restore();
    theirs.Restore();
    return 1;
}

int CLinkLine::JoinToArc(CLinkLine* arc)
{
    if (!arc || m_num < 2) return 1;
    CPoint3d x1, x2;
    const int n = arc->IntersectLine2D(LineOf(this), x1, x2);
    if (n <= 0) {
        ErrorBoxId(363);
        return 1;
    }
    if (n == 1) {
        // Touching: only the plan position moves.
        CPoint5d* a = arc->GetPoint(0);
        CPoint5d* e = GetPoint(1);
        a->x = e->x = x1.x;
        a->y = e->y = x1.y;
        return 0;
    }
    const CPoint3d end = PointXYZ(1);
    const CPoint3d x = x2.DistanceTo(end) < x1.DistanceTo(end) ? x2 : x1;
    if (SetPoint(1, x, 0) != 0) return 1;
    return arc->SetPoint(0, x, 0);
}

int CLinkLine::JoinToArcStart(CLinkLine* arc)
{
    if (!arc || m_num < 2) return 1;
    CPoint3d x1, x2;
    const int n = arc->IntersectLine2D(LineOf(this), x1, x2);
    if (n <= 0) {
        ErrorBoxId(363);
        return 1;
    }
    CPoint3d x = x1;
    if (n >= 2 && x2.DistanceTo(PointXYZ(0)) < x1.DistanceTo(PointXYZ(0))) x = x2;
    const SavedPoints mine(this);
    if (SetPoint(0, x, 0) != 0) return 1;
    if (arc->SetPoint(2, x, 0) != 0) {
        mine.Restore();
        return 1;
    }
    return 0;
}

int CLinkLine::ConnectNext(CLinkLine* next)
{
    if (!next || m_num < 1) return 1;
    if (IsArc(next)) return JoinToArc(next);
    return next->SetPoint(0, PointXYZ(m_num - 1), 1);
}

// ---- Fillets ------------------------------------------------------------------------

namespace {

void MarkFillet(CLinkLine* link, CLinkLine* next, CFillet& fillet)
{
    fillet.m_Segment = static_cast<short>(link->m_id);
    link->m_fillet2 = 1;
    next->m_fillet1 = 1;
}

// Puts a found fillet arc between the two segments.
void PlaceFillet(CLinkLine* link, CLinkLine* next, CFillet& fillet, const CPoint3d& centre, const CPoint3d& start,
                 const CPoint3d& end)
{
    fillet.m_Center = centre;
    fillet.m_Start = start;
    fillet.m_End = end;
    fillet.m_NormalColor = 1;
    MarkFillet(link, next, fillet);
}

// Takes the answer of a corner search between this straight and a curve:
// 1 is "no corner here", any other failure is a radius that does not fit.
int TakeCornerFillet(int rc, CLinkLine* link, CLinkLine* next, CFillet& fillet, const CPoint3d& centre,
                     const CPoint3d& start, const CPoint3d& end)
{
    if (rc == 1) return 1;
    if (rc != 0) {
        ErrorBoxId(377);
        fillet.m_NormalColor = 0;
        return 1;
    }
    PlaceFillet(link, next, fillet, centre, start, end);
    return 0;
}

}  // namespace

int CLinkLine::MakeFillet(CLinkLine* next, CFillet& fillet, double r)
{
    if (!next || m_num < 2) return 1;
    switch (next->GetType()) {
    case LINK_ARC:
        return MakeFilletWithArc(next, fillet, r);
    case LINK_BEZIER:
        return MakeFilletWithBezier(next, fillet, r);
    case LINK_SPLINE:
        return MakeFilletWithSpline(next, fillet, r);
    default:
        break;
    }
    const CPoint3d V = PointXYZ(m_num - 1), S = PointXYZ(0), E = next->PointXYZ(next->m_num - 1);
    CPoint3d X, Y, Z;
    // X towards E, S on the positive y side.
    if (FrameFrom3Points(V, E, S, X, Y, Z) != 0) return 1;
    CPoint3d s = S;
    s.ToLocalAxes(V, X, Y, Z);
    const double len = std::hypot(s.x, s.y);
    if (len < 1e-6) return 1;
    const double cx = s.x / len, sy = s.y / len;  // direction of V-S in the frame
    // The line V-E offset by r towards S is y = r; the line V-S offset by r
    // towards E is the set of points p with p . n = r, n its normal on E's side.
    const double nx = sy, ny = -cx;
    if (std::fabs(nx) < 1e-9) {
        ErrorBoxId(370);
        return 1;
    }
    const double centreX = (r - ny * r) / nx;
    CPoint3d centre(centreX, r, 0.0);
    CPoint3d start(centre.x - nx * r, centre.y - ny * r, 0.0);
    CPoint3d end(centre.x, 0.0, 0.0);
    centre.ToWorldAxes(V, X, Y, Z);
    start.ToWorldAxes(V, X, Y, Z);
    end.ToWorldAxes(V, X, Y, Z);
    fillet.m_Center = centre;
    fillet.m_Start = start;
    fillet.m_End = end;
    MarkFillet(this, next, fillet);
    return 0;
}

int CLinkLine::MakeFilletWithArc(CLinkLine* arc, CFillet& fillet, double r)
{
    if (!arc || m_num < 2) return 1;
    const CPoint3d V = PointXYZ(m_num - 1), S = PointXYZ(0);
    CPoint3d u;
    arc->GetStartDirection(u);
    const CPoint3d A = V - u * 10.0;
    CPoint3d X, Y, Z;
    if (FrameFrom3Points(V, S, A, X, Y, Z) != 0) return 1;
    std::unique_ptr<CLinkLine> copy(arc->Clone());
    if (!copy) return 1;
    copy->PointsToCS(V, X, Y, Z);
    const double dr = copy->PointXYZ(1).x < 0.0 ? r : -r;
    if (copy->ChangeRadius(dr) != 0) {
        ErrorBoxId(377);
        fillet.m_NormalColor = 0;
        return 1;
    }
    CPoint3d a = PointXYZ(0), b = PointXYZ(1);
    a.ToLocalAxes(V, X, Y, Z);
    b.ToLocalAxes(V, X, Y, Z);
    // Towards the side into which the arc leaves V (negative local y).
    LINE_2P offset;
    offset.Set(CPoint3d(a.x, a.y - r, 0.0), CPoint3d(b.x, b.y - r, 0.0));
    CPoint3d* pts = nullptr;
    const int n = copy->CrossLine2D(offset, &pts);
    if (n <= 0) {
        std::free(pts);
        ErrorBoxId(377);
        fillet.m_NormalColor = 0;
        return 1;
    }
    CPoint3d centre = pts[0];
    if (n >= 2 && pts[1].Length() < pts[0].Length()) centre = pts[1];
    std::free(pts);
    centre.ToWorldAxes(V, X, Y, Z);
    CPoint3d start, end;
    ProjectPoint(centre, start);
    arc->ProjectPoint(centre, end);
    PlaceFillet(this, arc, fillet, centre, start, end);
    return 0;
}

// Worked on the Bezier's own controls: a spline approximation of the curve
// and of its offset missed the crossing (the curve trimmed by the fillet
// already made starts at the old touching point, where the offset only
// grazes the line), and the search reached only 5 r from the corner
// whatever the segment's length.
int CLinkLine::MakeFilletWithBezier(CLinkLine* next, CFillet& fillet, double r)
{
    auto* bezier = dynamic_cast<CBezierSpline*>(next);
    if (!bezier || m_num < 2 || next->m_num < 4) return 1;
    CPoint3d P[4];
    bezier->Controls(P);
    CPoint3d centre, start, end;
    const int rc = LineBezierFillet(P, true, PointXYZ(0), r, centre, start, end);
    return TakeCornerFillet(rc, this, next, fillet, centre, start, end);
}

// Worked on the spline's own nodes, like the Bezier's: the offset of a
// spline copy reached only 5 r from the corner and its crossing lay off the
// curve by the copy's error.
int CLinkLine::MakeFilletWithSpline(CLinkLine* next, CFillet& fillet, double r)
{
    auto* spline = dynamic_cast<CSpline*>(next);
    if (!spline || m_num < 2 || spline->m_n7 < 2) return 1;
    CPoint3d centre, start, end;
    const int rc = LineSplineFillet(*spline, true, PointXYZ(0), r, centre, start, end);
    return TakeCornerFillet(rc, this, next, fillet, centre, start, end);
}

int CLinkLine::RemoveEndFillet(CLinkOwner* owner)
{
    m_fillet2 = 0;
    if (!owner) return 1;
    const int index = owner->GetLinkIndex(this);
    if (index < 0) return 1;
    const int count = owner->GetLinkCount();
    CLinkLine* next = owner->GetLink(index + 1 < count ? index + 1 : 0);
    if (next) {
        next->m_fillet1 = 0;
        if (next->GetType() == LINK_SPLINE) next->Rebuild();
    }
    return 0;
}

// ---- Tangency to arcs ------------------------------------------------------------------

int CLinkLine::MakeTangentToPrev(int end, int side)
{
    if (end == 1) return MakeTangentToNext(side);
    CLinkLine* arc = GetPrevLink();
    if (!IsArc(arc) || m_num < 2) return 1;
    CPoint3d t1, t2;
    if (CircleTangentPoints(ArcCentre(arc), arc->GetRadius(), PointXYZ(1), t1, t2) != 2) {
        ErrorBoxId(363);
        return 1;
    }
    if (SetPoint(0, side == 1 ? t2 : t1, 1) != 0) return 1;
    return arc->SetEndPoint(PointXYZ(0), 1);
}

int CLinkLine::MakeTangentToNext(int side)
{
    CLinkLine* arc = GetNextLink();
    if (!IsArc(arc) || m_num < 2) return 1;
    CPoint3d t1, t2;
    if (CircleTangentPoints(ArcCentre(arc), arc->GetRadius(), PointXYZ(0), t1, t2) != 2) {
        ErrorBoxId(363);
        return 1;
    }
    if (SetPoint(1, side == 1 ? t2 : t1, 1) != 0) return 1;
    return arc->SetPoint(0, PointXYZ(m_num - 1), 1);
}

CLinkConstraint* CLinkLine::MakeTangentToPrevArc(const CSelectPrim& prim)
{
    if (prim.Index == 1) return MakeTangentToNextArc(prim);
    CLinkLine* arc = GetPrevLink();
    CPoint3d t1, t2;
    if (!IsArc(arc) || m_num < 2 ||
        CircleTangentPoints(ArcCentre(arc), arc->GetRadius(), PointXYZ(1), t1, t2) != 2) {
        ErrorBoxId(363);
        return nullptr;
    }
    std::unique_ptr<CLinkConstraint> c(MakeLinkConstraint(CONSTR_TANTO_CR, prim));
    if (!c) return nullptr;
    const CPoint3d start = PointXYZ(0);
    const bool second = t2.DistanceTo(start) < t1.DistanceTo(start);
    c->SetSide(second ? 1 : 0);
    if (SetPoint(0, second ? t2 : t1, 1) != 0) return nullptr;
    if (arc->SetEndPoint(PointXYZ(0), 1) != 0) return nullptr;
    return c.release();
}

CLinkConstraint* CLinkLine::MakeTangentToNextArc(const CSelectPrim& prim)
{
    CLinkLine* arc = GetNextLink();
    CPoint3d t1, t2;
    if (!IsArc(arc) || m_num < 2 ||
        CircleTangentPoints(ArcCentre(arc), arc->GetRadius(), PointXYZ(0), t1, t2) != 2) {
        ErrorBoxId(363);
        return nullptr;
    }
    std::unique_ptr<CLinkConstraint> c(MakeLinkConstraint(CONSTR_TANTO_CR, prim));
    if (!c) return nullptr;
    const CPoint3d end = PointXYZ(1);
    const bool second = t2.DistanceTo(end) < t1.DistanceTo(end);
    c->SetSide(second ? 1 : 0);
    if (SetPoint(1, second ? t2 : t1, 1) != 0) return nullptr;
    if (arc->SetPoint(0, PointXYZ(m_num - 1), 1) != 0) return nullptr;
    return c.release();
}

namespace {

// Puts the segment on the common tangent of its two neighbouring arcs chosen
// by the sides and joins both arcs to it; false when there is none.
bool PlaceOnDoubleTangent(CLinkLine* self, CLinkLine* prev, CLinkLine* next, int side1, int side2)
{
    CPoint3d a, b;
    if (CircleTangentLine(ArcCentre(prev), prev->GetRadius(), ArcCentre(next), next->GetRadius(), side1, side2, a,
                          b) != 0)
        return false;
    self->AssignPoint(0, a);
    self->AssignPoint(1, b);
    prev->SetEndPoint(self->PointXYZ(0), 1);
    next->SetPoint(0, self->PointXYZ(1), 1);
    return true;
}

}  // namespace

CLinkConstraint* CLinkLine::AddTangentConstraint()
{
    CLinkLine* prev = GetPrevLink();
    CLinkLine* next = GetNextLink();
    if (!IsArc(prev) || !IsArc(next) || m_num < 2) return nullptr;
    LINE_2P centres;
    centres.Set(ArcCentre(prev), ArcCentre(next));
    const int a = centres.Side(PointXYZ(0), 1e-6);
    const int b = centres.Side(PointXYZ(1), 1e-6);
    CSelectPrim prim;
    if (m_owner && m_owner->GetOwnerFigure()) prim.SetFigure(m_owner->GetOwnerFigure());
    prim.SubIndex = m_id;
    std::unique_ptr<CLinkConstraint> c(MakeLinkConstraint(CONSTR_TANTO2, prim));
    if (!c) return nullptr;
    if (!PlaceOnDoubleTangent(this, prev, next, a, b)) return nullptr;
    c->SetSide(static_cast<BYTE>(a));
    c->SetOptions(static_cast<BYTE>(b), 0);
    return c.release();
}

int CLinkLine::ApplyDoubleTangency(int side1, int side2, int /*unused*/)
{
    CLinkLine* prev = GetPrevLink();
    CLinkLine* next = GetNextLink();
    if (IsArc(prev) && IsArc(next) && m_num >= 2) PlaceOnDoubleTangent(this, prev, next, side1, side2);
    return 0;
}

int CLinkLine::CheckTangency(int side) const
{
    if (side != 0 && side != 1) return 1;
    const CLinkLine* arc = side == 0 ? GetPrevLink() : GetNextLink();
    if (!arc) return 1;
    if (!IsArc(arc)) return 0;
    const double d = ArcCentre(arc).DistToLine(PointXYZ(0), PointXYZ(1));
    return std::fabs(d - arc->GetRadius()) < kLinkMinLength ? 0 : 2;
}

int CLinkLine::CheckDoubleTangency() const
{
    const CLinkLine* prev = GetPrevLink();
    const CLinkLine* next = GetNextLink();
    if (!IsArc(prev) || !IsArc(next)) return 1;
    for (const CLinkLine* arc : {prev, next}) {
        const double d = ArcCentre(arc).DistToLine(PointXYZ(0), PointXYZ(1));
        if (std::fabs(d - arc->GetRadius()) > kLinkMinLength) return 2;
    }
    return 0;
}

int CLinkLine::CheckDoubleTangencyAs(int side1, int side2) const
{
    const int r = CheckDoubleTangency();
    if (r != 0 || !IsStraight()) return r;
    // An outer tangent has both centres on one side of the segment's line, an
    // inner one has them on opposite sides.
    const LINE_2P own = LineOf(this);
    const int s1 = own.Side(ArcCentre(GetPrevLink()), 1e-6);
    const int s2 = own.Side(ArcCentre(GetNextLink()), 1e-6);
    const bool inner = side1 != side2;
    return (s1 != s2) == inner ? 0 : 2;
}

// ---- References to other figures ---------------------------------------------------------

int CLinkLine::CheckPointOnRef(int i, const CSelectPrim& prim) const
{
    CFigure* figure = ResolveReference(prim);
    if (!figure) return 1;
    const CPoint3d p = PointXYZ(i);
    CPoint3d q = p;
    figure->NearestPoint(p, q);
    return q.DistanceTo(p) <= kLinkMinLength ? 0 : 1;
}

int CLinkLine::SnapToRef(int atEnd, const CSelectPrim& prim)
{
    CFigure* figure = ResolveReference(prim);
    if (!figure || m_num < 2) return 1;
    const int r = atEnd ? ExtendEndToBoundary(figure, PointXYZ(m_num - 1)) : ExtendStartToBoundary(figure, PointXYZ(0));
    To2D();
    return r;
}

int CLinkLine::IsAnchorRef(const CSelectPrim& prim) const { return prim.Index == 0 ? 1 : 0; }
