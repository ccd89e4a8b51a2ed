// CSmartWall: joins at the axis ends, face lines, corner mitres, touches
// and trims, and the storey's pass-by-pass regeneration.
#include "architecture/smartwall.h"

#include "architecture/paramdata.h"
#include "architecture/smartline.h"
#include "architecture/storey.h"
#include "architecture/wall_solid.h"
#include "curves/segments/linkline.h"
#include "document/floor.h"
#include "document/layer.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Yields a default-constructed point when the line holds no points. Callers that act on the result
// should test GetLinkCount first, as the join methods do.
CPoint3d StartOf(CSmartLine& line)
{
    const CPoint3d* p = line.GetPoints();
    return p ? *p : CPoint3d();
}

CPoint3d EndOf(CSmartLine& line)
{
    const CPoint3d* p = line.GetLastPoint();
    return p ? *p : CPoint3d();
}

// Height is ignored, so ends that lie above one another count as coincident. The DistanceTo calls
// elsewhere are separate tests and may not agree with this one.
double PlanDistance(const CPoint3d& a, const CPoint3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Null for a missing or empty line, so a result can go straight into the mitre step, which skips
// null links.
CLinkLine* FirstLink(CSmartLine* line) { return line && line->GetLinkCount() ? line->GetLink(0, 0) : nullptr; }
CLinkLine* LastLink(CSmartLine* line)
{
    return line && line->GetLinkCount() ? line->GetLink(line->GetLinkCount() - 1, 0) : nullptr;
}

// A knot reference of a wall's axis end: Kind 10, the segment's id and
// the point index.
CSelectPrim AxisKnot(CSmartWall& wall, CSmartLine& axis, bool atEnd, BYTE subFigure)
{
    CSelectPrim ref;
    ref.SetFigure(static_cast<const CFigure*>(&wall));
    ref.Kind = 10;
    ref.IsSubFigure = subFigure;
    ref.SubKind = kWallAxis;
    // With an empty axis no link is found, and SubIndex and Index keep the defaults of
    // CSelectPrim. For the end of a link of 5 points the index is 4, for the start it is 0.
    CLinkLine* link = atEnd ? LastLink(&axis) : FirstLink(&axis);
    if (link) {
        ref.SubIndex = link->m_id;
        ref.Index = atEnd ? link->m_num - 1 : 0;
    }
    return ref;
}

// The crossings of two lines in plan (a C-heap array freed here): the count.
int CountCrossings(CSmartLine* a, CSmartLine* b, CPoint3d* first = nullptr)
{
    // A missing line counts as not crossing, which lets callers pass faces that were not built.
    // The point behind first is written only when there is a crossing, so it may be read only
    // after a count above 0.
    if (!a || !b) return 0;
    CPoint3d* pts = nullptr;
    const int n = a->CrossSmartLine(b, pts);
    if (n > 0 && first) *first = pts[0];
    // Released whatever the count was; free accepts the null left when no array was handed out.
    std::free(pts);
    return n;
}

}  // namespace

// Walls come out in the floor's figure order, and the passes follow that order. A null floor gives
// an empty list.
std::vector<CSmartWall*> CSmartWall::WallsOf(CFloor* floor)
{
    std::vector<CSmartWall*> walls;
    if (!floor) return walls;
    for (int i = 0; i < floor->GetNumFigure(1); ++i)
        if (auto* w = dynamic_cast<CSmartWall*>(floor->Get_Figure_by_index(i))) walls.push_back(w);
    return walls;
}

namespace {

// The storey's walls while a regeneration runs its passes: every wall asks
// for the others in every pass, and the storey's list does not change
// meanwhile.
thread_local const std::vector<CSmartWall*>* t_PassWalls = nullptr;

}  // namespace

// The passes' shared state: the wall list and each wall's solid.
class WallPassScope {
public:
    // Keeps a pointer to the list, not a copy, so the vector must outlive the scope and must not
    // be replaced meanwhile. The previous list is saved, which lets scopes nest.
    explicit WallPassScope(const std::vector<CSmartWall*>& walls) : m_Saved(t_PassWalls)
    {
        t_PassWalls = &walls;
        for (CSmartWall* w : walls) {
            if (w->m_SolidCached) continue;
            // The flag goes up after the lookup and covers a null result too. A wall without a
            // solid is therefore cached as having none, and solids should be created only once the
            // scope has ended.
            w->m_CachedSolid = w->GetSolid();
            w->m_SolidCached = true;
            m_Cached.push_back(w);
        }
    }
    ~WallPassScope()
    {
        t_PassWalls = m_Saved;
        // Only the walls this scope cached itself are released. A nested scope thus leaves the
        // outer scope's cached solids in place.
        for (CSmartWall* w : m_Cached) {
            w->m_SolidCached = false;
            w->m_CachedSolid = nullptr;
        }
    }
    WallPassScope(const WallPassScope&) = delete;
    WallPassScope& operator=(const WallPassScope&) = delete;

private:
    const std::vector<CSmartWall*>* m_Saved;
    std::vector<CSmartWall*> m_Cached;
};

// The ends of every wall's two faces before the passes. A wall whose faces
// end elsewhere after them is built again: an end that another wall's face
// came to meet (that wall drawn or moved later) is cut back to that face,
// and one left free again reaches its axis end.
class FaceEndsWatch {
public:
    // Must be constructed before CreateOffsets, which deletes the old face lines. The end points
    // are stored by value so that they survive that.
    explicit FaceEndsWatch(const std::vector<CSmartWall*>& walls)
    {
        for (CSmartWall* w : walls) {
            w->m_FacesMoved = 0;
            m_Before.emplace_back(w, Ends(*w));
        }
    }
    FaceEndsWatch(const FaceEndsWatch&) = delete;
    FaceEndsWatch& operator=(const FaceEndsWatch&) = delete;

    void MarkMoved()
    {
        for (const auto& [w, before] : m_Before) {
            // A wall that had no faces yet is built anyway.
            if (before.empty()) continue;
            const std::vector<CPoint3d> now = Ends(*w);
            // A wall that had faces and lost them goes from 4 points to 0 and counts as moved.
            // With equal sizes the points are compared pair by pair, and the first one beyond the
            // tolerance settles it.
            bool moved = now.size() != before.size();
            for (size_t i = 0; !moved && i < now.size(); ++i)
                moved = now[i].DistanceTo(before[i]) > CSmartLine::kTolerance;
            if (!moved) continue;
            w->m_FacesMoved = 1;
            // This only marks the wall. The solid follows when RebuildMarkedWalls or
            // RebuildIfDirty runs.
            w->m_NeedsRebuild = 1;
        }
    }

private:
    static std::vector<CPoint3d> Ends(CSmartWall& w)
    {
        std::vector<CPoint3d> ends;
        for (CSmartLine* face : {w.m_OffsetRight, w.m_OffsetLeft}) {
            // Both faces or nothing: the result has either 4 points or none, which makes the size
            // comparison in MarkMoved meaningful.
            if (!face || face->GetLinkCount() == 0) return {};
            ends.push_back(*face->GetPoints());
            ends.push_back(*face->GetLastPoint());
        }
        return ends;
    }

    std::vector<std::pair<CSmartWall*, std::vector<CPoint3d>>> m_Before;
};

std::vector<CSmartWall*> CSmartWall::OtherWalls()
{
    std::vector<CSmartWall*> walls;
    // The pass list serves only walls that are in it. A wall outside it, for instance one on
    // another storey, falls back to reading its own floor.
    if (t_PassWalls && std::find(t_PassWalls->begin(), t_PassWalls->end(), this) != t_PassWalls->end()) {
        walls.reserve(t_PassWalls->size());
        for (CSmartWall* w : *t_PassWalls)
            if (w != this) walls.push_back(w);
        return walls;
    }
    walls = WallsOf(GetFloor());
    std::erase(walls, this);
    return walls;
}

// Works from the axis and whichever faces exist, so it has to run after the faces are made.
// CreateOffsets calls it last for that reason.
void CSmartWall::RefreshPlanBox()
{
    m_HasPlanBox = false;
    CBoundBox box;
    const CPoint3d X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    for (CSmartLine* line : {m_Gener, m_OffsetRight, m_OffsetLeft})
        if (line && line->GetLinkCount() > 0) line->GetBoundBoxCS(X, Y, Z, box);
    // An inverted box means that no line contributed. The flag stays false, and MayMeet then rules
    // nothing out.
    if (box.XMin > box.XMax || box.YMin > box.YMax) return;
    // The margin leaves room for faces that still have to be extended to reach a neighbour. Two
    // walls of thickness 20 grow by 21 each, so they remain candidates up to a gap of 42 along an
    // axis.
    const double grow = std::fabs(m_Thickness) + 1.0;
    m_PlanBox[0] = box.XMin - grow;
    m_PlanBox[1] = box.YMin - grow;
    m_PlanBox[2] = box.XMax + grow;
    m_PlanBox[3] = box.YMax + grow;
    m_HasPlanBox = true;
}

// A cheap filter that may err only towards true: an unknown box gives true, and boxes that just
// touch count as meeting. A true result still needs the exact geometric test.
bool CSmartWall::MayMeet(const CSmartWall* other) const
{
    if (!other || !m_HasPlanBox || !other->m_HasPlanBox) return true;
    const double* a = m_PlanBox;
    const double* b = other->m_PlanBox;
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

// ---- Joins --------------------------------------------------------------------------------------------

bool CSmartWall::JoinBeg(CSmartWall* other, bool strict)
{
    if (!other || other == this) return false;
    // A strict join refuses to replace an existing join, here and below at the other wall's chosen
    // end. A join that is not strict overwrites both records.
    if (strict && m_JoinKindBeg != 0) return false;
    CSmartLine* axis = GetGener();
    CSmartLine* oaxis = other->GetGener();
    if (!axis || !oaxis || axis->GetLinkCount() == 0 || oaxis->GetLinkCount() == 0) return false;
    const CPoint3d p = StartOf(*axis);
    const CSelectPrim mine = AxisKnot(*this, *axis, false, 1);
    // The nearer end of the other axis is the one joined, and a tie goes to its end. With this
    // start at (0,0) and the other axis running from (0,0) to (500,0), the distances are 0 and
    // 500, so start meets start and both walls record 3.
    if (p.DistanceTo(StartOf(*oaxis)) < p.DistanceTo(EndOf(*oaxis))) {
        if (strict && other->m_JoinKindBeg != 0) return false;
        m_JoinedWallBeg = other;
        other->m_JoinedWallBeg = this;
        m_JoinRefBeg = AxisKnot(*other, *oaxis, false, 0);
        other->m_JoinRefBeg = AxisKnot(*this, *axis, false, 0);
        m_JoinKindBeg = other->m_JoinKindBeg = 3;
    } else {
        if (strict && other->m_JoinKindEnd != 0) return false;
        // Start meets end: this wall records 4 and the other records 1. Both sides must be written
        // together, since each wall picks its mitre from its own kind.
        m_JoinedWallBeg = other;
        m_JoinRefBeg = AxisKnot(*other, *oaxis, true, 0);
        m_JoinKindBeg = 4;
        other->m_JoinedWallEnd = this;
        other->m_JoinRefEnd = AxisKnot(*this, *axis, false, 0);
        other->m_JoinKindEnd = 1;
    }
    (void)mine;
    return true;
}

// The mirror of JoinBeg for the axis end. End to start records 1 here and 4 there, end to end
// records 2 on both, and the strict rule and the tie rule are the same.
bool CSmartWall::JoinEnd(CSmartWall* other, bool strict)
{
    if (!other || other == this) return false;
    if (strict && m_JoinKindEnd != 0) return false;
    CSmartLine* axis = GetGener();
    CSmartLine* oaxis = other->GetGener();
    if (!axis || !oaxis || axis->GetLinkCount() == 0 || oaxis->GetLinkCount() == 0) return false;
    const CPoint3d p = EndOf(*axis);
    if (p.DistanceTo(StartOf(*oaxis)) < p.DistanceTo(EndOf(*oaxis))) {
        if (strict && other->m_JoinKindBeg != 0) return false;
        m_JoinedWallEnd = other;
        m_JoinRefEnd = AxisKnot(*other, *oaxis, false, 0);
        m_JoinKindEnd = 1;
        other->m_JoinedWallBeg = this;
        other->m_JoinRefBeg = AxisKnot(*this, *axis, true, 0);
        other->m_JoinKindBeg = 4;
    } else {
        if (strict && other->m_JoinKindEnd != 0) return false;
        m_JoinedWallEnd = other;
        other->m_JoinedWallEnd = this;
        m_JoinRefEnd = AxisKnot(*other, *oaxis, true, 0);
        other->m_JoinRefEnd = AxisKnot(*this, *axis, true, 0);
        m_JoinKindEnd = other->m_JoinKindEnd = 2;
    }
    return true;
}

// A knot reference holds a link id and a point index, which can go stale when the other axis is
// edited. The wall pointer and the kind are enough to build it again; a join without a pointer
// keeps the reference it has.
void CSmartWall::RefreshJoinRefs()
{
    // Start kinds: 3 meets the other's start, 4 its end; end kinds: 1 the
    // other's start, 2 its end.
    if (m_JoinedWallBeg && m_JoinKindBeg != 0)
        if (CSmartLine* other = m_JoinedWallBeg->GetGener(); other && other->GetLinkCount() > 0)
            m_JoinRefBeg = AxisKnot(*m_JoinedWallBeg, *other, m_JoinKindBeg == 4, 0);
    if (m_JoinedWallEnd && m_JoinKindEnd != 0)
        if (CSmartLine* other = m_JoinedWallEnd->GetGener(); other && other->GetLinkCount() > 0)
            m_JoinRefEnd = AxisKnot(*m_JoinedWallEnd, *other, m_JoinKindEnd == 2, 0);
}

// Clears this wall's side only; the other wall keeps its record until it is asked as well. Both
// ends are checked because two walls can meet at both, as in a loop of two.
void CSmartWall::Unjoin(CSmartWall* other)
{
    if (!other || other == this) return;
    if (other == m_JoinedWallEnd) {
        m_JoinedWallEnd = nullptr;
        m_JoinRefEnd = CSelectPrim();
        m_JoinKindEnd = 0;
    }
    if (other == m_JoinedWallBeg) {
        m_JoinedWallBeg = nullptr;
        m_JoinRefBeg = CSelectPrim();
        m_JoinKindBeg = 0;
    }
}

bool CSmartWall::ForgetWall(const CSmartWall* gone)
{
    if (!gone || gone == this) return false;
    // A join matches by pointer or by the figure id and part id in its reference, so one whose
    // pointer is not set is still found. Id 0 names no figure and must not match.
    const auto names = [gone](const CSmartWall* joined, const CSelectPrim& ref) {
        return joined == gone || (ref.ID != 0 && ref.ID == gone->m_ID && CPartID::IsEqual(ref.PartID, gone->m_PartID));
    };
    bool dropped = false;
    if (m_JoinKindBeg != 0 && names(m_JoinedWallBeg, m_JoinRefBeg)) {
        m_JoinedWallBeg = nullptr;
        m_JoinRefBeg = CSelectPrim();
        m_JoinKindBeg = 0;
        dropped = true;
    }
    if (m_JoinKindEnd != 0 && names(m_JoinedWallEnd, m_JoinRefEnd)) {
        m_JoinedWallEnd = nullptr;
        m_JoinRefEnd = CSelectPrim();
        m_JoinKindEnd = 0;
        dropped = true;
    }
    // A join the kind no longer names holds no pointer either.
    if (m_JoinKindBeg == 0 && m_JoinedWallBeg == gone) m_JoinedWallBeg = nullptr;
    if (m_JoinKindEnd == 0 && m_JoinedWallEnd == gone) m_JoinedWallEnd = nullptr;
    // Even without a join the wall that goes may have cut or stopped these faces, so a wall whose
    // plan box meets it is rebuilt too. The return value speaks of dropped joins only.
    if (dropped || MayMeet(gone)) m_NeedsRebuild = 1;
    return dropped;
}

// Makes joins mutual again, starting from this wall's records. The other wall's matching end is
// filled in if it is free; if it belongs to a third wall, this wall gives up its own claim.
void CSmartWall::RestoreJoinsBack()
{
    CSmartLine* axis = GetGener();
    if (!axis || axis->GetLinkCount() == 0) return;
    struct End {
        // The members are references, so although the loop copies each End, clearing a field
        // through it changes the wall itself.
        CSmartWall*& joined;
        CSelectPrim& ref;
        int& kind;
        bool atEnd;
    };
    for (End mine : {End{m_JoinedWallBeg, m_JoinRefBeg, m_JoinKindBeg, false},
                     End{m_JoinedWallEnd, m_JoinRefEnd, m_JoinKindEnd, true}}) {
        CSmartWall* w = mine.joined;
        if (!w || mine.kind == 0) continue;
        // Which end of w meets this end, and the kind it records there:
        // start to start 3/3, start to end 4/1, end to start 1/4, end to
        // end 2/2.
        const bool theirEnd = mine.kind == 4 || mine.kind == 2;
        const int theirKind = mine.kind == 3 ? 3 : mine.kind == 4 ? 1 : mine.kind == 1 ? 4 : 2;
        CSmartWall*& back = theirEnd ? w->m_JoinedWallEnd : w->m_JoinedWallBeg;
        CSelectPrim& backRef = theirEnd ? w->m_JoinRefEnd : w->m_JoinRefBeg;
        int& backKind = theirEnd ? w->m_JoinKindEnd : w->m_JoinKindBeg;
        // The join is already mutual, so neither wall is marked for rebuilding.
        if (back == this) continue;
        if (backKind == 0) {
            back = this;
            backRef = AxisKnot(*this, *axis, mine.atEnd, 0);
            backKind = theirKind;
            w->m_NeedsRebuild = 1;
        } else {
            // That end was joined to another wall since: this end is free.
            mine.joined = nullptr;
            mine.ref = CSelectPrim();
            mine.kind = 0;
        }
        m_NeedsRebuild = 1;
    }
}

// True when the axis start touches the other wall's axis or, failing that, one of its two faces.
// It sets the touch flag but does not clear it; a miss leaves an earlier hit standing until
// ClearTouches. This wall needs its own faces, otherwise the answer is false.
bool CSmartWall::TestTouchBeg(CSmartWall* other)
{
    CSmartLine* axis = GetGener();
    if (!other || !axis || !other->GetGener() || !m_OffsetRight || !m_OffsetLeft || axis->GetLinkCount() == 0)
        return false;
    bool touch = axis->TouchesAtStart(other->GetGener());
    if (!touch && other->m_OffsetRight && other->m_OffsetLeft)
        touch = axis->TouchesAtStart(other->m_OffsetRight) || axis->TouchesAtStart(other->m_OffsetLeft);
    if (touch) m_IsTouchBeg = 1;
    return touch;
}

// The same test for the axis end, with its own flag. A wall can touch one neighbour at its start
// and another at its end.
bool CSmartWall::TestTouchEnd(CSmartWall* other)
{
    CSmartLine* axis = GetGener();
    if (!other || !axis || !other->GetGener() || !m_OffsetRight || !m_OffsetLeft || axis->GetLinkCount() == 0)
        return false;
    bool touch = axis->TouchesAtEnd(other->GetGener());
    if (!touch && other->m_OffsetRight && other->m_OffsetLeft)
        touch = axis->TouchesAtEnd(other->m_OffsetRight) || axis->TouchesAtEnd(other->m_OffsetLeft);
    if (touch) m_IsTouchEnd = 1;
    return touch;
}

int CSmartWall::FindJoins()
{
    CSmartLine* axis = GetGener();
    if (!axis || axis->GetLinkCount() == 0) return 0;
    m_NeedsRebuild = 1;
    const double t = GetThickness();
    // An axis that nearly returns to its start is closed. At thickness 20 a gap below 10 does it,
    // provided there are more than two links, since two straight links cannot enclose an area.
    if (axis->GetLinkCount() > 2 && !axis->IsClosedGeometry() &&
        PlanDistance(StartOf(*axis), EndOf(*axis)) < t * 0.5)
        axis->Close(0);
    std::vector<CSmartWall*> others = OtherWalls();
    if (others.empty()) return 0;

    // The touch target: the other wall's face line by selector.
    auto touchRef = [](CSmartWall* w, int selector) {
        CSelectPrim ref;
        ref.SetFigure(static_cast<const CFigure*>(w));
        ref.IsSubFigure = 1;
        ref.SubKind = selector;
        return ref;
    };
    // Looks for a partner for one end. The first wall within tolerance settles the matter: a hit
    // on an end knot makes a join, a hit on a face makes a touch constraint, and the scan stops
    // even when that attempt fails.
    auto scan = [&](bool atEnd) {
        CSmartLine* line = GetGener();
        if (!line || line->GetLinkCount() == 0 || line->IsClosedGeometry()) return false;
        const CPoint3d p = atEnd ? EndOf(*line) : StartOf(*line);
        const bool joined = atEnd ? m_JoinKindEnd != 0 : m_JoinKindBeg != 0;
        for (CSmartWall* w : others) {
            CSmartLine* waxis = w->GetGener();
            if (!waxis || waxis->GetLinkCount() == 0) continue;
            const double tw = w->GetThickness();
            // The start reaches further than the end. With both walls 20 thick the start tolerance
            // is 1.2 times the root of 100 + 100, about 17, while the end tolerance is 20 / 5 = 4.
            const double tol = atEnd ? tw / 5.0 : 1.2 * std::sqrt((tw / 2) * (tw / 2) + (t / 2) * (t / 2));
            CSelectPrim knot;
            const double d = waxis->NearestKnot(p, knot);
            // Only an end knot of the other axis can take a join. A hit on an inner knot falls
            // through to the face test below, where the walls may meet as a touch.
            if (d < tol && waxis->IsLineEndNode(knot)) {
                const bool done = atEnd ? JoinEnd(w, true) : JoinBeg(w, true);
                w->m_NeedsRebuild = 1;
                return done;
            }
            // An end that already has a join gets no touch constraint as well, since the two would
            // both try to place the same knot.
            if (joined) continue;
            for (int selector : {kWallLeftFace, kWallRightFace}) {
                CSmartLine* face = selector == kWallLeftFace ? w->m_OffsetLeft : w->m_OffsetRight;
                if (!face || face->GetLinkCount() == 0 || face->DistanceXY(p) >= tol) continue;
                const CSelectPrim node = AxisKnot(*this, *line, atEnd, 1);
                // A return of 0 from AddTouchConstraint means success. The other wall is marked in
                // either case.
                const bool added = line->AddTouchConstraint(touchRef(w, selector), node) == 0;
                w->m_NeedsRebuild = 1;
                return added;
            }
        }
        return false;
    };
    scan(false);
    // The start is scanned first and its outcome shows only in the wall's records; the return
    // value reports the end.
    const int result = scan(true) ? 1 : 0;
    for (CSmartWall* w : others)
        if (TestTouchBeg(w) || TestTouchEnd(w)) w->ShowSpanDimensions();
    // The reverse question: walls whose own ends run into this one must have their solids built
    // again.
    for (CSmartWall* w : others)
        if (w->TestTouchBeg(this) || w->TestTouchEnd(this)) w->m_NeedsRebuild = 1;
    return result;
}

bool CSmartWall::ContinueFrom(CSmartWall* previous)
{
    if (!previous) return false;
    CSmartLine* axis = GetGener();
    CSmartLine* paxis = previous->GetGener();
    if (!axis || !paxis || axis->GetLinkCount() == 0 || paxis->GetLinkCount() == 0) return false;
    // The ends do not meet yet. Both knots move to the point where this wall's first link meets
    // the line through the previous axis's two end points. Without exactly one such point the
    // method stops before either axis is changed.
    if (StartOf(*axis).DistanceTo(EndOf(*paxis)) > kPointTolerance) {
        CPoint3d x, x2;
        const LINE_2P prevLine(StartOf(*paxis), EndOf(*paxis));
        if (FirstLink(axis)->IntersectLine2D(prevLine, x, x2) != 1) return false;
        CSelectPrim mine = AxisKnot(*this, *axis, false, 1);
        CSelectPrim theirs = AxisKnot(*previous, *paxis, true, 1);
        axis->MoveKnot(&mine, x, nullptr);
        paxis->MoveKnot(&theirs, x, nullptr);
    }
    if (m_OffsetRight && m_OffsetLeft && previous->m_OffsetRight && previous->m_OffsetLeft) {
        // The corner is described by hand because the join is not recorded until the last line.
        // Kind 4 says that this start meets the previous wall's end.
        CCornerParameter corner;
        corner.wall = previous;
        corner.kind = 4;
        JoinOffsetsAtCorner(corner);
    }
    // Not strict, so drawing on from a wall replaces whatever either end was joined to before.
    return JoinBeg(previous, false);
}

// ---- Passes ---------------------------------------------------------------------------------------------

void CSmartWall::UpdateAxisAndOpenings()
{
    if (CSmartLine* axis = GetGener()) {
        // A wall's own axis re-solves without telling the document's
        // sketches: walls follow each other through these passes, and the
        // document-wide notice for every wall made each regeneration grow
        // with the square of the storey. A generator line of the document
        // (a wall made around a solid) still tells them.
        CVexoDoc* doc = axis->m_pDoc;
        if (axis == m_Gener) axis->m_pDoc = nullptr;
        axis->UpdateByParams();
        axis->m_pDoc = doc;
    }
    CollectDoors();
    CollectWindows();
}

// Has to run for all walls before the first UpdateOffsets. FindCoincidentJoins also sets flags on
// the neighbour, and clearing wall by wall in that pass would wipe flags just set.
void CSmartWall::ClearTouches() { m_IsTouchBeg = m_IsTouchEnd = 0; }

// The face lines are owned here and are destroyed, so pointers to them taken before this call are
// dead afterwards. The pointers are reset to null because the other methods use that as the sign
// that no faces exist.
void CSmartWall::ClearDerived()
{
    delete m_OffsetRight;
    delete m_OffsetLeft;
    m_OffsetRight = m_OffsetLeft = nullptr;
    DeleteSpans();
    m_ButtsLeft.clear();
    m_ButtsRight.clear();
    DeleteOutlines();
}

// Returns 0 with both faces made, or 1 with none. The old faces are gone in either case, so a
// failure does not leave outdated ones behind.
int CSmartWall::CreateOffsets()
{
    ClearDerived();
    // From here until the new box is made, MayMeet answers true for this wall.
    m_HasPlanBox = false;
    // Once the wall has elements, the solid's parameter record decides thickness and side. Before
    // that the wall's own members are used as they stand.
    if (GetNumElements() > 0) {
        CParamDataWall* rec = WallRecord();
        CSolid* solid = GetSolid();
        CParametr* p = rec && solid ? solid->GetParametr(rec->m_IdThick) : nullptr;
        if (!p) return 1;
        m_Thickness = p->m_Value;
        m_AxisSide = static_cast<int>(rec->m_Alignment);
    }
    CSmartLine* axis = GetGener();
    if (!axis || axis->GetLinkCount() == 0) return 1;
    const double t = m_Thickness;
    // Signed distances from the axis. For thickness 20 the faces lie at -10 and 10 by default, at
    // 0 and 20 for side 0, and at -20 and 0 for side 1. They are 20 apart in each case.
    double right = -t / 2.0, left = t / 2.0;
    if (m_AxisSide == 0) right = 0.0, left = t;
    else if (m_AxisSide == 1) right = -t, left = 0.0;
    m_OffsetRight = axis->MakeOffset(right, 1);
    m_OffsetLeft = axis->MakeOffset(left, 1);
    // If one offset fails, the other is discarded too, because the later passes expect a pair.
    // Deleting the null one does nothing.
    if (!m_OffsetRight || !m_OffsetLeft) {
        delete m_OffsetRight;
        delete m_OffsetLeft;
        m_OffsetRight = m_OffsetLeft = nullptr;
        return 1;
    }
    // The face lines are the wall's own, never document figures: their
    // edits tell no document sketch (walls follow walls through the passes).
    m_OffsetRight->m_ID = m_OffsetLeft->m_ID = 0;
    m_OffsetRight->m_pDoc = m_OffsetLeft->m_pDoc = nullptr;
    m_OffsetRight->m_PartID = m_OffsetLeft->m_PartID = m_PartID;
    RefreshPlanBox();
    return 0;
}

// Joins free ends that already lie on another wall's free end in plan. Existing joins are left
// alone, and a closed axis has no ends to offer.
void CSmartWall::FindCoincidentJoins()
{
    std::vector<CSmartWall*> others = OtherWalls();
    if (others.empty()) return;
    CSmartLine* axis = GetGener();
    if (!axis || axis->GetLinkCount() == 0 || axis->IsClosedGeometry()) return;
    auto near = [](const CPoint3d& a, const CPoint3d& b) { return PlanDistance(a, b) < kPointTolerance; };
    for (CSmartWall* w : others) {
        if (m_JoinKindBeg != 0) break;
        if (!MayMeet(w)) continue;
        CSmartLine* o = w->GetGener();
        if (!o || o->GetLinkCount() == 0) continue;
        const CPoint3d s = StartOf(*axis);
        // The other wall's end must be free as well. The JoinBeg call below is not strict, so this
        // test is what protects a join made earlier.
        const bool atStart = near(s, StartOf(*o)) && w->m_JoinKindBeg == 0;
        const bool atEnd = near(s, EndOf(*o)) && w->m_JoinKindEnd == 0;
        if (atStart || atEnd) {
            JoinBeg(w, false);
            // Both walls get their flags here because the touches were cleared before this pass.
            m_IsTouchBeg = 1;
            if (atStart) w->m_IsTouchBeg = 1;
            else w->m_IsTouchEnd = 1;
            break;
        }
    }
    // The kinds are read afresh, so a join just made at the start counts. If the start took a
    // wall's end, this loop can still take the same wall's start and close a loop of two.
    for (CSmartWall* w : others) {
        if (m_JoinKindEnd != 0) break;
        if (!MayMeet(w)) continue;
        CSmartLine* o = w->GetGener();
        if (!o || o->GetLinkCount() == 0) continue;
        const CPoint3d e = EndOf(*axis);
        const bool atStart = near(e, StartOf(*o)) && w->m_JoinKindBeg == 0;
        const bool atEnd = near(e, EndOf(*o)) && w->m_JoinKindEnd == 0;
        if (atStart || atEnd) {
            JoinEnd(w, false);
            m_IsTouchEnd = 1;
            if (atStart) w->m_IsTouchBeg = 1;
            else w->m_IsTouchEnd = 1;
            break;
        }
    }
}

// Mitres the two pairs of faces that meet at a corner. The kind is seen from this wall, and all
// four faces must exist. When both walls record the join, the corner comes up once from each side,
// so the second call works on faces that are already mitred.
void CSmartWall::JoinOffsetsAtCorner(const CCornerParameter& corner)
{
    CSmartWall* w = corner.wall;
    if (corner.kind == 0 || !w || !m_OffsetLeft || !m_OffsetRight || !w->m_OffsetLeft || !w->m_OffsetRight) return;
    // One mitre: a's end moved to where b starts (b reversed first when asked).
    auto mitre = [&](CLinkLine* a, bool reverseA, CLinkLine* b, bool reverseB) {
        if (!a || !b) return;
        // JoinTo works on the end of a and the start of b. Links that run the other way are turned
        // for the call and turned back afterwards, so each face keeps its direction.
        if (reverseA) a->Reverse();
        if (reverseB) b->Reverse();
        const int r = a->JoinTo(b);
        // The join takes ends within 0.01 as met; a curved face (the offset
        // of an arc or Bezier axis) can leave them that far apart, which
        // would keep the storey's outline from closing: a's end goes
        // exactly onto b's start.
        if (r == 0) {
            // Measured while the links are still turned, so the last point of a and the first
            // point of b are the two that meet.
            const CPoint3d end = a->PointXYZ(a->m_num - 1), start = b->PointXYZ(0);
            if (end.DistanceTo(start) > 0.0 && end.DistanceTo(start) < kMitreTolerance)
                a->SetPoint(a->m_num - 1, start, 0);
        }
        if (reverseA) a->Reverse();
        if (reverseB) b->Reverse();
        // Only this wall is marked. During a regeneration FaceEndsWatch marks the neighbour if its
        // face ends have moved.
        if (r == 0) m_NeedsRebuild = 1;
    };
    switch (corner.kind) {
    case 1:
        // End to start: both walls run the same way, so left meets left and right meets right.
        mitre(LastLink(m_OffsetLeft), false, FirstLink(w->m_OffsetLeft), false);
        mitre(LastLink(m_OffsetRight), false, FirstLink(w->m_OffsetRight), false);
        break;
    case 2:
        // End to end: the walls run against each other, so this wall's left side continues as the
        // other's right side.
        mitre(LastLink(m_OffsetLeft), false, LastLink(w->m_OffsetRight), true);
        mitre(LastLink(m_OffsetRight), false, LastLink(w->m_OffsetLeft), true);
        break;
    case 3:
        // Start to start: the other wall is read backwards and flows into this one, so its right
        // face leads into this left face.
        mitre(FirstLink(w->m_OffsetRight), true, FirstLink(m_OffsetLeft), false);
        mitre(FirstLink(w->m_OffsetLeft), true, FirstLink(m_OffsetRight), false);
        break;
    case 4:
        // End to start as seen from the second wall. The other wall comes first here and supplies
        // the link whose end is moved.
        mitre(LastLink(w->m_OffsetLeft), false, FirstLink(m_OffsetLeft), false);
        mitre(LastLink(w->m_OffsetRight), false, FirstLink(m_OffsetRight), false);
        break;
    default:
        return;
    }
    for (CSmartLine* line : {m_OffsetLeft, m_OffsetRight, w->m_OffsetLeft, w->m_OffsetRight}) line->RefreshClosed();
}

void CSmartWall::JoinCorners()
{
    // Comes first so that joins found now are mitred in the same pass.
    FindCoincidentJoins();
    std::vector<CCornerParameter> corners;
    if (m_JoinKindBeg != 0) corners.push_back({{0, 0, 0}, m_JoinedWallBeg, m_JoinKindBeg});
    if (m_JoinKindEnd != 0) corners.push_back({{0, 0, 0}, m_JoinedWallEnd, m_JoinKindEnd});
    // A join without a wall pointer gets this far too; JoinOffsetsAtCorner ignores it.
    for (const CCornerParameter& c : corners) JoinOffsetsAtCorner(c);
}

// Lengthens or shortens the faces of an end that runs into another wall's side. Joined ends are
// left out, since the mitres have already placed them. A closed axis returns 0 and a wall without
// a floor returns 1.
int CSmartWall::ExtendToTouchedWalls()
{
    if (IsAxisClosed()) return 0;
    CFloor* floor = GetFloor();
    if (!floor) return 1;
    CSmartLine* axis = GetGener();
    if (!axis || !m_OffsetRight || !m_OffsetLeft) return 0;
    auto extend = [&](bool atEnd) {
        // The first touched wall settles this end, and the others are not tried, even if the axis
        // turns out to cross neither of its faces.
        for (CSmartWall* w : OtherWalls()) {
            if (!MayMeet(w) || !(atEnd ? TestTouchEnd(w) : TestTouchBeg(w))) continue;
            CSmartLine* face = nullptr;
            // The face to stop at is one that the axis itself crosses. The left one is asked first
            // and wins if both are crossed.
            if (CountCrossings(axis, w->m_OffsetLeft) > 0) face = w->m_OffsetLeft;
            else if (CountCrossings(axis, w->m_OffsetRight) > 0) face = w->m_OffsetRight;
            if (!face) return 0;
            (atEnd ? m_IsTouchEnd : m_IsTouchBeg) = 1;
            const CPoint3d toward = atEnd ? EndOf(*axis) : StartOf(*axis);
            for (CSmartLine* line : {m_OffsetRight, m_OffsetLeft}) {
                const int r = atEnd ? line->ExtendEndToBoundary(face, toward)
                                    : line->ExtendStartToBoundary(face, toward);
                if (r != 0) return 1;
            }
            return 0;
        }
        return 0;
    };
    if (m_JoinKindBeg == 0 && extend(false)) return 1;
    if (m_JoinKindEnd == 0 && extend(true)) return 1;
    return 0;
}

// Cuts both faces back to another wall's face. The crossing count on the left and right faces must
// be equal and not zero; if the other face crosses one side only, nothing is cut.
void CSmartWall::TrimOffsetsTo(CSmartLine* face)
{
    CSmartLine* axis = GetGener();
    if (!face || !axis || !m_OffsetLeft || !m_OffsetRight) return;
    CPoint3d leftCross;
    const int nl = CountCrossings(m_OffsetLeft, face, &leftCross);
    const int nr = CountCrossings(m_OffsetRight, face);
    if (nl == 0 || nl != nr) return;
    auto trimStart = [&] {
        // A joined end belongs to its mitre, and trimming it would open the corner again.
        if (m_JoinKindBeg != 0) return;
        for (CSmartLine* line : {m_OffsetRight, m_OffsetLeft}) line->ExtendStartToBoundary(face, StartOf(*axis));
    };
    auto trimEnd = [&] {
        if (m_JoinKindEnd != 0) return;
        for (CSmartLine* line : {m_OffsetRight, m_OffsetLeft}) line->ExtendEndToBoundary(face, EndOf(*axis));
    };
    // A single crossing trims the nearer end. On a straight left face from 0 to 400 crossed at
    // 390, the distances are 390 and 10, so the end is cut. Equal distances also cut the end.
    if (nl == 1) {
        const double toStart = leftCross.DistanceTo(StartOf(*m_OffsetLeft));
        const double toEnd = leftCross.DistanceTo(EndOf(*m_OffsetLeft));
        if (toStart < toEnd) trimStart();
        else trimEnd();
        return;
    }
    // With two or more crossings both ends are trimmed, each towards its own axis end.
    trimStart();
    trimEnd();
}

void CSmartWall::TrimByCrossingWalls()
{
    CSmartLine* axis = GetGener();
    if (!axis) return;
    for (CSmartWall* w : OtherWalls()) {
        if (!w->m_OffsetRight || !w->m_OffsetLeft) break;
        if (!MayMeet(w)) continue;
        // The other face must cross this wall's axis before it may trim. One that merely clips a
        // face line is passed over.
        if (CountCrossings(w->m_OffsetRight, axis) > 0) TrimOffsetsTo(w->m_OffsetRight);
        if (CountCrossings(w->m_OffsetLeft, axis) > 0) TrimOffsetsTo(w->m_OffsetLeft);
    }
}

// The order matters: corners come first because they can create joins, and the two steps after
// them skip joined ends.
void CSmartWall::UpdateOffsets()
{
    JoinCorners();
    ExtendToTouchedWalls();
    TrimByCrossingWalls();
    if (m_OffsetRight && m_OffsetLeft) {
        // The span lists start as one whole copy of each face, taken after this wall's own joins,
        // extensions and trims. Cutting the copies leaves the face lines themselves whole.
        for (auto [face, spans] : {std::pair{m_OffsetRight, &m_RightSpans}, std::pair{m_OffsetLeft, &m_LeftSpans}})
            if (auto* copy = static_cast<CSmartLine*>(face->Clone(FALSE))) {
                copy->m_pDoc = nullptr;
                spans->push_back(copy);
            }
    }
    UpdatePlanOutline();
}

// Finds new joins and runs the passes, which updates faces and marks walls. The solids are not
// rebuilt here; that is left to RebuildMarkedWalls.
void CSmartWall::RebuildWithFloor()
{
    FindJoins();
    if (CFloor* floor = GetFloor()) RegenerateWalls(floor);
    if (m_pDoc) m_pDoc->UpdateGrips();
}

// ---- The storey's regeneration ------------------------------------------------------------------------------

void CSmartWall::RemoveDeletedWalls(CFloor* floor)
{
    if (!floor) return;
    // The index advances only past figures that stay, because a removal brings the next figure to
    // the same index.
    for (int i = 0; i < floor->GetNumFigure(1);) {
        auto* w = dynamic_cast<CSmartWall*>(floor->Get_Figure_by_index(i));
        if (w && w->HasNoAxis()) {
            // A refused removal ends the loop, since trying the same index again would never
            // finish.
            if (floor->RemoveFigureAt(i) != 0) break;
            // The wall is handed to the floor instead of being deleted here.
            floor->KeepDropped(w);
            continue;
        }
        ++i;
    }
}

// Each pass finishes for all walls before the next begins, because a wall's later steps read its
// neighbours' faces. Those must come from this run, as CreateOffsets deletes the earlier ones.
int CSmartWall::RegenerateWalls(CFloor* floor)
{
    // Has to precede the listing below, since the list is fixed for the whole run.
    RemoveDeletedWalls(floor);
    std::vector<CSmartWall*> walls = WallsOf(floor);
    WallPassScope pass(walls);
    FaceEndsWatch ends(walls);
    for (CSmartWall* w : walls) w->UpdateAxisAndOpenings();
    for (CSmartWall* w : walls) w->ClearTouches();
    // A failure is not fatal here. The wall goes on without faces, and the join, extend and trim
    // steps test for that.
    for (CSmartWall* w : walls) w->CreateOffsets();
    for (CSmartWall* w : walls) w->UpdateOffsets();
    for (CSmartWall* w : walls) w->RecordButtJoints();
    for (CSmartWall* w : walls) w->SortButts();
    for (CSmartWall* w : walls) w->CutFaceSpans();
    for (CSmartWall* w : walls) w->AddSpanDimensions();
    // Last, when the face ends have settled, so that the comparison sees the outcome of all
    // passes.
    ends.MarkMoved();
    return 0;
}

// Leaves walls without an axis in place and gives up at the first wall whose faces cannot be made.
// On false the later walls still have their former faces and no moved ends have been marked.
bool CSmartWall::RegenerateWallsShort(CFloor* floor, bool faceDetail)
{
    std::vector<CSmartWall*> walls = WallsOf(floor);
    WallPassScope pass(walls);
    FaceEndsWatch ends(walls);
    for (CSmartWall* w : walls) w->UpdateAxisAndOpenings();
    for (CSmartWall* w : walls) w->ClearTouches();
    for (CSmartWall* w : walls)
        if (w->CreateOffsets() != 0) return false;
    for (CSmartWall* w : walls) w->UpdateOffsets();
    // Ahead of the early return, so walls with moved ends are marked whether or not face detail is
    // wanted.
    ends.MarkMoved();
    if (!faceDetail) return true;
    for (CSmartWall* w : walls) w->RecordButtJoints();
    for (CSmartWall* w : walls) w->SortButts();
    for (CSmartWall* w : walls) w->CutFaceSpans();
    for (CSmartWall* w : walls) w->AddSpanDimensions();
    return true;
}

// Carries on after a failure so that one bad wall does not hold up the rest. The result is 1 if at
// least one failed, otherwise 0.
int CSmartWall::RebuildMarkedWalls(CFloor* floor)
{
    int failed = 0;
    for (CSmartWall* w : WallsOf(floor))
        if (w->RebuildIfDirty(floor) != 0) failed = 1;
    return failed;
}

// ---- The solid ------------------------------------------------------------------------------------------------

namespace {
// The parameter reserved for the solid, given the wall's value as it is now,
// or a new one when none was reserved.
CParametr* SolidParam(CVexoDoc* doc, CFigure* owner, DWORD& reserved, double value)
{
    // The value is compared below as text, so this format has to match the one in
    // ReserveSolidParams. A value of 250 becomes "250.00 " in both, and the expression is then
    // left untouched.
    const CString text = FormatString("%6.2f ", value);
    CTableParams* table = doc->GetParamTable(owner->m_PartID);
    CParametr* p = reserved && table ? table->FindById(reserved) : nullptr;
    // The reservation is used up whether or not the parameter was found, so a later solid cannot
    // take over the same one.
    reserved = 0;
    if (!p) return doc->AddParamAutoName(text, owner);
    if (p->m_Expression != text) p->SetExpression(text, table);
    return p;
}
}  // namespace

// Sets aside the thickness and height parameters before there is a solid. Ids already reserved are
// kept, and 0 means none. Slot 0 is thickness and slot 1 is height, the order CreateSolid reads
// them in.
void CSmartWall::ReserveSolidParams()
{
    if (!m_pDoc || GetSolid()) return;
    const double values[2] = {m_Thickness, m_Height};
    for (int i = 0; i < 2; ++i)
        if (!m_SolidParams[i])
            if (CParametr* p = m_pDoc->AddParamAutoName(FormatString("%6.2f ", values[i]), this))
                m_SolidParams[i] = p->m_Id;
}

int CSmartWall::CreateSolid(CFloor* floor)
{
    if (!floor) return 1;
    auto* solid = new CSolid;
    // Until the floor accepts the solid it belongs to this method, which must delete it when
    // refused.
    if (floor->AddFigure(solid, 1) != 0) {
        delete solid;
        return 1;
    }
    // A floor without a layer of this name is no error; the solid keeps the layer it was created
    // with.
    if (CLayer* layer = floor->Get_Layer_by_Name("Wall")) solid->m_Layer = layer->m_Number;
    AddFigure(solid);
    CVexoDoc* doc = m_pDoc ? m_pDoc : solid->m_pDoc;
    CParametr* thick = nullptr;
    CParametr* height = nullptr;
    // Without a document the wall is still built, with null passed for both parameters.
    if (doc) {
        thick = SolidParam(doc, solid, m_SolidParams[0], m_Thickness);
        height = SolidParam(doc, solid, m_SolidParams[1], m_Height);
    }
    const int r = CreateWall(solid, this, m_BaseLevel, thick, height, m_AxisSide, 0, 0);
    if (r != 0) return r;
    solid->Tessellate(2.0, 0);
    return 0;
}

// Does nothing for an unmarked wall. Otherwise it creates the solid the first time and reruns the
// existing solid's function after that, so the solid object itself is kept.
int CSmartWall::RebuildIfDirty(CFloor* floor)
{
    if (!m_NeedsRebuild) return 0;
    // Cleared before the work, so a failed rebuild is not tried again until something marks the
    // wall anew.
    m_NeedsRebuild = 0;
    if (GetNumElements() == 0) return CreateSolid(floor);
    CSolid* solid = GetSolid();
    if (!solid) return 1;
    int failing = 0;
    const int r = solid->UpdateFunction(&failing);
    if (r != 0) return r;
    solid->Tessellate(2.0, 0);
    return 0;
}

// Compares the solid's record with the wall's members. If nothing changed, the group's own update
// is enough; a change in thickness, height, side or base level sets off the storey's regeneration.
int CSmartWall::UpdateByParams()
{
    CSolid* solid = GetSolid();
    CParamDataWall* rec = WallRecord();
    if (!solid || !rec) return CGroup::UpdateByParams();
    CParametr* thick = solid->GetParametr(rec->m_IdThick);
    CParametr* height = solid->GetParametr(rec->m_IdHeight);
    const double t = thick ? thick->m_Value : m_Thickness;
    const double h = height ? height->m_Value : m_Height;
    const int side = static_cast<int>(rec->m_Alignment);
    // Exact comparison is right here because the members are plain copies of these same values,
    // not results of arithmetic.
    if (t == m_Thickness && h == m_Height && side == m_AxisSide && rec->m_BaseLevel == m_BaseLevel)
        return CGroup::UpdateByParams();
    // Stored before the passes run, so a repeated call finds nothing changed and takes the short
    // way out.
    m_Thickness = t;
    m_Height = h;
    m_AxisSide = side;
    m_BaseLevel = rec->m_BaseLevel;
    CFloor* floor = GetFloor();
    // Without a storey there are no neighbours to trim and no slabs, so only this wall's solid is
    // updated.
    if (!floor) {
        int failing = 0;
        const int r = solid->UpdateFunction(&failing);
        solid->Tessellate(2.0, 0);
        return r;
    }
    // The faces moved: every wall joined to this one is trimmed again.
    for (CSmartWall* w : WallsOf(floor)) w->m_NeedsRebuild = 1;
    RegenerateWalls(floor);
    // The faces are settled first and the solids follow. The passes' cached solids have been
    // released by now.
    const int rebuilt = RebuildMarkedWalls(floor);
    // The faces moved the storey's outline: the slabs and the ceiling are
    // derived from it again.
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    const int slabs = UpdateSlabs(*floor, doc);
    // The slabs are updated even when a wall failed, but the wall's failure is the one reported.
    return rebuilt != 0 ? rebuilt : slabs;
}

// Connects the wall code to the rebuild steps, the solid's report hook and the parameter record's
// axis lookup. The lambdas capture nothing and work only from the pointer they are given.
void CSmartWall::InstallServices()
{
    RegisterParamRebuild(kStepWallByLine, &RebuildWallByLineStep);
    RegisterParamRebuild(kStepWall, &RebuildWallStep);
    RegisterParamRebuild(kStepEmbrasure, &RebuildEmbrasureStep);
    CSolid::SetWallReportHook([](CSolid* solid) {
        if (CSmartWall* wall = solid ? solid->GetSmartWall() : nullptr) wall->DumpToLog();
    });
    CParamDataWall::SetAxisOfWall([](CFigure* f) -> CFigure* {
        // The cast also turns a null figure into null, so figures that are not walls and missing
        // ones get the same answer.
        auto* wall = dynamic_cast<CSmartWall*>(f);
        return wall ? wall->GetGener() : nullptr;
    });
}

namespace {
// Runs during static initialisation; the comma expression just gives the constant a value. C++
// does not fix the order between source files, so what the services write to must be usable
// without waiting for another file's initialiser.
const bool g_WallServices = (CSmartWall::InstallServices(), true);
}
