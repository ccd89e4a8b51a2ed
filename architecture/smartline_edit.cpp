// Cutting, joining, reversing and extending a smart line, and the edits that
// turn one segment into another kind; each ends with a re-solve where the
// line's constraints have something to say.
#include "architecture/smartline.h"

#include "curves/figures/cubspline.h"
#include "curves/figures/fillet.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "curves/segments/arc.h"
#include "curves/segments/arcmath.h"
#include "curves/segments/linkline.h"
#include "curves/segments/linkline_hv.h"
#include "curves/segments/spline.h"
#include "document/vexodoc.h"
#include "geometry/selectprim.h"
#include "platform/cstring.h"
#include "platform/messages.h"
#include "sketch/constraint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

// Start value of the nearest-something searches, larger than distances they are expected to meet.
// A result still equal to it means nothing was found, which is why callers of NearestKnot test for
// less than kNothing.
constexpr double kNothing = 1e15;
// Crossings this near an end of the line cut nothing off.
constexpr double kEndZone = 0.0003;
// Consecutive crossings closer than this are one cut.
constexpr double kSameCut = 0.001;
// How finely lengths along the line are measured.
constexpr double kLengthChord = 0.001;
constexpr double kPi = 3.14159265358979323846;

struct CutRecord {
    CPoint3d at;
    double length;
};

// Takes the segment out of the line's list at its index.
void Unlink(std::vector<CLinkLine*>& links, size_t index) { links.erase(links.begin() + static_cast<long>(index)); }

}  // namespace

// ---- Lengths and knots -------------------------------------------------------------------------

double CSmartLine::GetLengthTo(const CPoint3d& p)
{
    // A new polyline is built on each call and the length is measured along it, so an answer holds
    // only for the shape of that moment. Positions taken before an edit have to be measured again
    // after it.
    if (m_Links.empty()) return 0.0;
    std::unique_ptr<CLine> line(Approximate(kLengthChord));
    return line ? line->GetLengthTo(p) : 0.0;
}

// Fills prim with the segment's id, not its place in the list, and with the point index inside
// that segment. On a line without segments prim stays untouched and kNothing comes back.
double CSmartLine::NearestKnot(const CPoint3d& p, CSelectPrim& prim) const
{
    double best = kNothing;
    for (const CLinkLine* l : m_Links) {
        int index = 0;
        const double d = l->NearestEnd(p, index);
        // The margin settles ties at a knot two segments share: with both at distance 0.5, 0.5 +
        // 1e-6 < 0.5 is false, so the earlier segment keeps the knot.
        if (d + 1e-6 < best) {
            best = d;
            prim.SetFigure(static_cast<const CFigure*>(this));
            prim.SubIndex = l->m_id;
            prim.Index = index;
        }
    }
    return best;
}

// An empty line answers 0 as well, so callers check for segments before using the index. On equal
// distances the earlier segment wins, for instance at the knot between two neighbours.
int CSmartLine::NearestLinkInPlan(double x, double y) const
{
    int best = 0;
    double d = kNothing;
    for (size_t i = 0; i < m_Links.size(); ++i) {
        const double e = m_Links[i]->DistanceToXY(x, y);
        if (e < d) {
            d = e;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// The same search as NearestLinkInPlan, with the same answer of 0 for an empty line, but each
// segment gets the whole point and measures with its own DistanceXY.
int CSmartLine::NearestLinkXY(const CPoint3d& p) const
{
    int best = 0;
    double d = kNothing;
    for (size_t i = 0; i < m_Links.size(); ++i) {
        const double e = m_Links[i]->DistanceXY(p);
        if (e < d) {
            d = e;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Run after segments have left the list: it removes fillets that lost their corner and deletes
// conditions whose segment id no longer resolves. Both lists are walked from the back, so erasing
// an entry does not shift those still to be visited.
void CSmartLine::DropDanglingReferences()
{
    // A fillet needs its segment and one after it; the last segment has one
    // only while the line is closed.
    const bool closed = IsClosedGeometry();
    for (size_t k = m_Fillets.size(); k-- > 0;) {
        CLinkLine* link = GetLinkById(m_Fillets[k].m_Segment);
        const bool keep = link && (link != GetLastLink() ? true : closed && m_Links.size() > 1);
        if (keep) continue;
        // The segment outlives its fillet here, so its mark for a rounding at its end has to be
        // cleared along with it.
        if (link) link->m_fillet2 = 0;
        m_Fillets.erase(m_Fillets.begin() + static_cast<long>(k));
    }
    // An open line has no corner where its last segment would meet the first, so neither outer end
    // may carry a fillet mark.
    if (!m_Links.empty() && !IsClosedGeometry()) {
        m_Links.front()->m_fillet1 = 0;
        m_Links.back()->m_fillet2 = 0;
    }
    // Constraints and dimensions of segments that are gone would bind nothing.
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (size_t k = list->size(); k-- > 0;) {
            CConstraint* c = (*list)[k];
            // Mirror conditions stay whatever their m_Prim says; the rest live only as long as the
            // segment they name.
            if (c->GetKind() == CONSTR_MIRROR || GetLinkById(c->m_Prim.SubIndex)) continue;
            // m_Unmet points at a condition held in one of these lists, without owning it; it must
            // be cleared before the delete or it would dangle.
            if (m_Unmet == c) m_Unmet = nullptr;
            delete c;
            list->erase(list->begin() + static_cast<long>(k));
        }
}

bool CSmartLine::HasConditions() const { return !m_Constraints.empty() || !m_Dimens.empty(); }

// The common ending of edits that moved geometry. Without conditions there is nothing to solve and
// only the fillets are applied again; otherwise UpdateByParams does the work and its result is
// passed on.
int CSmartLine::Resolve()
{
    AfterTransform();
    RefreshClosed();
    if (!HasConditions()) return ApplyAllFillets();
    return UpdateByParams();
}

// ---- Cutting -----------------------------------------------------------------------------------

CSmartLine* CSmartLine::NewPart() const
{
    // The new line takes over this line's contour settings but is neither highlighted nor grouped.
    // The cutting methods then fill its segment list themselves, and the caller owns the result.
    auto* part = new (std::nothrow) CSmartLine();
    if (!part) {
        ErrorBoxId(323);
        return nullptr;
    }
    part->CopyContour(this);
    part->m_Flags &= ~(FIG_HIGHLIGHTED | FIG_GROUPED);
    part->CFigure::m_Color = kColor;
    return part;
}

// This line keeps the stretch from its start to p, and the returned line, owned by the caller,
// holds the rest. With five segments and p on segment 2, the part gets copies of 2, 3 and 4 while
// this line keeps 0, 1 and 2; the two halves of segment 2 are then trimmed to the cut. Null also
// comes back when nothing lies beyond the cut.
CSmartLine* CSmartLine::SplitAt(const CPoint3d& p)
{
    if (m_Links.empty()) return nullptr;
    const size_t a = static_cast<size_t>(NearestLinkInPlan(p.x, p.y));
    std::unique_ptr<CSmartLine> part(NewPart());
    if (!part) return nullptr;
    // The copies are complete before this line loses anything, so a failed clone leaves it as it
    // was and unique_ptr disposes of the half-built part.
    for (size_t i = a; i < m_Links.size(); ++i) {
        CLinkLine* copy = m_Links[i]->Clone();
        if (!copy) return nullptr;
        copy->m_fillet1 = copy->m_fillet2 = 0;
        copy->m_color = kColor;
        copy->m_owner = part.get();
        part->m_Links.push_back(copy);
        copy->m_id = part->TakeNextId();
    }
    // The cut point on the segment itself (crossings come as plan points).
    CPoint3d q = p;
    if (m_Links[a]->ProjectPoint(p, q) != 0) q = p;
    CLinkLine* first = part->m_Links.front();
    // A cut at the very end of the segment would leave the part a first segment without length, so
    // that copy is dropped. The same happens when its start cannot be moved to the cut.
    if (first->PointXYZ(first->m_num - 1).DistanceTo(q) < 1e-6 || first->SetPoint(0, q) != 0) {
        delete first;
        Unlink(part->m_Links, 0);
    } else {
        first->To2D();
    }
    while (m_Links.size() > a + 1) {
        delete m_Links.back();
        m_Links.pop_back();
    }
    // A cut at the segment's start leaves nothing of it here.
    if (m_Links[a]->SetEndPoint(q) != 0 && a > 0) {
        delete m_Links[a];
        m_Links.pop_back();
    } else {
        m_Links[a]->To2D();
    }
    RefreshClosed();
    // Waits until the list has its final shape, since fillets and conditions are judged by the
    // segments still present.
    DropDanglingReferences();
    part->RefreshClosed();
    if (part->m_Links.empty()) return nullptr;
    return part.release();
}

// Collects where the cutters cross this line, each crossing with its length from the start in s,
// sorted from start to end. Null cutters and the line itself are passed over. The lengths describe
// the line as it is now, so callers ask again after FilletsToArcs.
std::vector<CPoint5d> CSmartLine::CutRecords(CContour* const* cutters, int count)
{
    std::vector<CPoint5d> records;
    const double L = GetLength();
    for (int i = 0; cutters && i < count; ++i) {
        CContour* c = cutters[i];
        if (!c || c == this) continue;
        CPoint3d* points = nullptr;
        const int n = Crossing(c, points);
        for (int k = 0; k < n; ++k) {
            const double at = GetLengthTo(points[k]);
            // A crossing at either end would split off a piece of practically no length.
            if (at < kEndZone || std::fabs(at - L) < kEndZone) continue;
            CPoint5d r;
            r.x = points[k].x;
            r.y = points[k].y;
            r.z = points[k].z;
            r.s = at;
            records.push_back(r);
        }
        // Crossing hands out a C-heap block that belongs to the caller; free also accepts the null
        // left when there was no crossing.
        std::free(points);
    }
    std::stable_sort(records.begin(), records.end(), [](const CPoint5d& a, const CPoint5d& b) { return a.s < b.s; });
    std::vector<CPoint5d> kept;
    // Sorting has put neighbours side by side, so comparing with the last kept record is enough.
    // On a straight stretch, crossings at 2.0, 2.0004 and 5.0 leave cuts at 2.0 and 5.0.
    for (const CPoint5d& r : records)
        if (kept.empty() || CPoint3d(r.x, r.y, r.z).DistanceTo(CPoint3d(kept.back().x, kept.back().y, kept.back().z)) >=
                                kSameCut)
            kept.push_back(r);
    return kept;
}

// The line is cut at the crossing closest to p; it keeps the side of its start and the caller owns
// the returned rest. With no crossing a message is shown and the line stays unchanged.
CFigure* CSmartLine::CutAtNearestCrossing(CContour* other, const CPoint3d& p)
{
    CPoint3d* points = nullptr;
    const int n = other ? Crossing(other, points) : 0;
    if (n <= 0) {
        std::free(points);
        ErrorBoxId(360);
        return nullptr;
    }
    int best = 0;
    for (int k = 1; k < n; ++k)
        if (points[k].DistanceTo(p) < points[best].DistanceTo(p)) best = k;
    const CPoint3d x = points[best];
    std::free(points);
    // The crossing is kept as a position and SplitAt looks its segment up by that position, so x
    // stays usable although this call may change the segment list.
    FilletsToArcs();
    return SplitAt(x);
}

namespace {

CPoint3d At(const CPoint5d& r) { return CPoint3d(r.x, r.y, r.z); }

}  // namespace

// SplitAt leaves the start side in this line, so removing the start means turning the line,
// cutting and turning it back. For a line of length 10 cut at 3, the turned line is cut at 7 and
// keeps its first 7 units, which are the original stretch from 3 to 10.
void CSmartLine::CutOffTail(const CPoint3d& at, bool startSide)
{
    if (startSide) Recalc();
    delete SplitAt(at);
    if (startSide) Recalc();
}

// Removes the piece p lies on, bounded by the nearest crossings on either side or by an end of the
// line. Only a piece from the middle yields a second line, which the caller owns; null therefore
// also comes back when an end piece was cut off successfully.
CFigure* CSmartLine::CutPieceAt(const CSelectPrim* /*prim*/, const CPoint3d& p)
{
    if (m_Links.empty()) return nullptr;
    // The cutters are the figures selected in the document.
    std::vector<CFigure*> selected;
    if (CVexoDoc* doc = GetDocument()) doc->GetSelectedFigures(selected);
    std::vector<CContour*> cutters;
    for (CFigure* f : selected) {
        if (!f) continue;
        f->Unhighlight();
        if (auto* c = dynamic_cast<CContour*>(f); c && c != this) cutters.push_back(c);
    }
    // Crossings first: a line nothing crosses stays as it was, rounded
    // corners and all.
    if (CutRecords(cutters.data(), static_cast<int>(cutters.size())).empty()) return nullptr;
    // The undo copy is taken once a cut is certain but before FilletsToArcs, so it still holds the
    // line with its rounded corners.
    if (CVexoDoc* doc = GetDocument()) doc->UndoCollectChanged(Clone(TRUE));
    FilletsToArcs();
    const std::vector<CPoint5d> rec = CutRecords(cutters.data(), static_cast<int>(cutters.size()));
    if (rec.empty()) return nullptr;
    const double q = GetLengthTo(p);
    const size_t n = rec.size();
    if (n == 1) {
        // With a single crossing, p lies on the start side exactly when the crossing comes later
        // along the line than p.
        CutOffTail(At(rec[0]), rec[0].s > q);
        return nullptr;
    }
    if (q < rec.front().s) {
        CutOffTail(At(rec.front()), true);
        return nullptr;
    }
    if (q > rec.back().s) {
        CutOffTail(At(rec.back()), false);
        return nullptr;
    }
    // Finds the first crossing at or beyond p, so that rec[k - 1] and rec[k] enclose it. With
    // crossings at 2, 5 and 9 and p at 6, k becomes 2: the stretch from 9 on is returned, 5 to 9
    // is deleted, and this line keeps 0 to 5.
    size_t k = 1;
    while (k < n && rec[k].s < q) ++k;
    if (k >= n) k = n - 1;
    // The later cut goes first, because SplitAt leaves everything before it in this line and the
    // earlier crossing can still be found there.
    CSmartLine* tail = SplitAt(At(rec[k]));
    if (!tail) return nullptr;
    delete SplitAt(At(rec[k - 1]));
    return tail;
}

// Cuts the line at each crossing with the contours. This line keeps the first piece; the others
// come back in a C-heap array the caller releases with free, the lines in it being the caller's
// too. Null with outCount 0 means no piece was split off.
CFigure** CSmartLine::SplitByContours(CContour* const* contours, int count, int& outCount)
{
    outCount = 0;
    if (m_Links.empty() || CutRecords(contours, count).empty()) return nullptr;
    FilletsToArcs();
    const std::vector<CPoint5d> rec = CutRecords(contours, count);
    if (rec.empty()) return nullptr;
    auto** parts = static_cast<CFigure**>(std::calloc(rec.size(), sizeof(CFigure*)));
    if (!parts) {
        ErrorBoxId(323);
        return nullptr;
    }
    // Going from the last cut to the first keeps the remaining cuts on this line. For length 12
    // and cuts at 2, 5 and 9 the array holds 9 to 12, then 5 to 9, then 2 to 5, and this line
    // keeps 0 to 2.
    for (size_t k = rec.size(); k-- > 0;)
        if (CSmartLine* part = SplitAt(At(rec[k]))) parts[outCount++] = part;
    if (outCount == 0) {
        std::free(parts);
        return nullptr;
    }
    return parts;
}

CSmartLine* CSmartLine::CutAfterLink(int index)
{
    // Comes before the range check, so index counts the segments as they stand after this call.
    // The last segment is refused because nothing follows it.
    FilletsToArcs();
    if (index < 0 || index >= GetLinkCount() - 1) {
        ErrorBoxId(368);
        return nullptr;
    }
    std::unique_ptr<CSmartLine> part(NewPart());
    if (!part) return nullptr;
    // Unlike SplitAt, the copies here are not renumbered; the part continues this line's id
    // sequence so that segments added to it later do not collide with those it received.
    part->m_NextLinkId = m_NextLinkId;
    for (size_t i = static_cast<size_t>(index) + 1; i < m_Links.size(); ++i) {
        CLinkLine* copy = m_Links[i]->Clone();
        if (!copy) return nullptr;
        copy->m_fillet1 = copy->m_fillet2 = 0;
        copy->m_color = kColor;
        copy->m_owner = part.get();
        part->m_Links.push_back(copy);
        part->KeepNextIdPast(copy->m_id);
    }
    while (m_Links.size() > static_cast<size_t>(index) + 1) {
        delete m_Links.back();
        m_Links.pop_back();
    }
    RefreshClosed();
    part->RefreshClosed();
    // The cut ends bind nothing any more: the conditions on the new end and
    // on the start (which closed the loop) go with the removed segments'.
    const CLinkLine* last = m_Links.back();
    const CLinkLine* first = m_Links.front();
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (size_t k = list->size(); k-- > 0;) {
            CConstraint* c = (*list)[k];
            if (c->GetKind() == CONSTR_MIRROR) continue;
            const CSelectPrim& r = c->m_Prim;
            const bool gone = !GetLinkById(r.SubIndex);
            // A condition is bound to a point by segment id and point index; m_num - 1 is the
            // segment's last point, which is now the open end of the line.
            const bool atEnd = r.SubIndex == last->m_id && r.Index == last->m_num - 1;
            const bool atStart = r.SubIndex == first->m_id && r.Index == 0;
            if (!gone && !atEnd && !atStart) continue;
            if (m_Unmet == c) m_Unmet = nullptr;
            delete c;
            list->erase(list->begin() + static_cast<long>(k));
        }
    DropDanglingReferences();
    return part.release();
}

// Removes the stretch between the two points, given in either order. For a line of length 10 with
// a at 7 and b at 3, this line keeps 0 to 3 and the stretch from 7 to 10 is returned to the
// caller, who owns it. Null means no separate tail remains.
CSmartLine* CSmartLine::CutBetween(const CPoint3d& a, const CPoint3d& b)
{
    if (m_Links.empty()) return nullptr;
    CPoint3d n = a, f = b;
    if (GetLengthTo(n) > GetLengthTo(f)) std::swap(n, f);
    const CPoint3d start = GetLinkStartPoint(m_Links.front());
    // When the stretch begins at the line's start, nothing remains before it, so this line itself
    // becomes the part after f instead of handing out a tail.
    if (start.DistanceTo(n) < kEndZone) {
        // Everything before f goes: the segments before the one f lies on,
        // and that one's part before f.
        const size_t at = static_cast<size_t>(NearestLinkInPlan(f.x, f.y));
        for (size_t i = 0; i < at; ++i) delete m_Links[i];
        m_Links.erase(m_Links.begin(), m_Links.begin() + static_cast<long>(at));
        CLinkLine* first = m_Links.front();
        // If f is the end of its segment, nothing of that segment remains and it goes too, unless
        // it is the only one left.
        if (first->PointXYZ(first->m_num - 1).DistanceTo(f) < 1e-6 && m_Links.size() > 1) {
            delete first;
            Unlink(m_Links, 0);
        } else {
            first->SetPoint(0, f);
            first->To2D();
        }
        RefreshClosed();
        DropDanglingReferences();
        return nullptr;
    }
    CSmartLine* tail = nullptr;
    // If the stretch reaches the line's end there is no tail to split off, and the single cut at n
    // removes everything behind it.
    if (GetLinkEndPoint(m_Links.back()).DistanceTo(f) > kEndZone) tail = SplitAt(f);
    delete SplitAt(n);
    return tail;
}

int CSmartLine::SplitLinkAt(int index, const CPoint3d& p)
{
    const int r = CLinkSketch::SplitLinkAt(index, p);
    if (r != 0) return 1;
    // The new part takes a fresh id of the line's own sequence.
    if (CLinkLine* part = GetLink(index + 1, 0)) {
        const int id = TakeNextId();
        // Conditions and fillets naming the part's present id are moved to the new one before m_id
        // is overwritten, as that old id is what they are matched by.
        for (auto* list : {&m_Constraints, &m_Dimens})
            for (CConstraint* c : *list)
                if (c->m_Prim.SubIndex == part->m_id) c->m_Prim.SubIndex = id;
        for (CFillet& f : m_Fillets)
            if (f.m_Segment == part->m_id) f.m_Segment = static_cast<short>(id);
        part->m_id = id;
        part->m_color = CFigure::m_Color;
    }
    AfterTransform();
    return 0;
}

// ---- Joining -----------------------------------------------------------------------------------

int CSmartLine::JoinLine(CSmartLine* other, double tolerance)
{
    if (!other || other->m_Links.empty() || m_Links.empty()) return 1;
    if (other == this) {
        ErrorBoxId(375);
        return 1;
    }
    // Both lines are brought head to tail, so that the other's start meets this line's end, and
    // the first pair of ends within tolerance decides. If its end touches this line's start, for
    // example, both are turned. Callers must expect either direction to change; if no ends are
    // close enough, nothing is touched.
    const CPoint3d myStart = GetLinkStartPoint(m_Links.front());
    const CPoint3d myEnd = GetLinkEndPoint(m_Links.back());
    const CPoint3d itsStart = other->GetLinkStartPoint(other->m_Links.front());
    const CPoint3d itsEnd = other->GetLinkEndPoint(other->m_Links.back());
    if (itsStart.DistanceTo(myEnd) <= tolerance) {
    } else if (itsEnd.DistanceTo(myEnd) <= tolerance) {
        other->Recalc();
    } else if (itsStart.DistanceTo(myStart) <= tolerance) {
        Recalc();
    } else if (itsEnd.DistanceTo(myStart) <= tolerance) {
        Recalc();
        other->Recalc();
    } else {
        return 1;
    }
    return AppendLine(other);
}

int CSmartLine::AppendLine(CSmartLine* other)
{
    if (!other || other == this) return 1;
    // The other line's segments come over as they are: a gap within the
    // join's tolerance stays for the next solve to close, and nothing of
    // the other line is moved.
    for (const CLinkLine* l : other->m_Links) {
        CLinkLine* copy = l->Clone();
        if (!copy) return 1;
        copy->m_fillet1 = copy->m_fillet2 = 0;
        copy->m_owner = this;
        m_Links.push_back(copy);
        copy->m_id = TakeNextId();
    }
    for (CLinkLine* l : m_Links) l->m_color = CFigure::m_Color;
    AfterTransform();
    RefreshClosed();
    // A fillet names its segment by an id of the other line, which means nothing here. Its corner
    // is therefore found again by position among the joined knots and rounded anew with the same
    // radius text.
    for (const CFillet& f : other->m_Fillets) {
        const CLinkLine* rounded = other->GetLinkById(f.m_Segment);
        if (!rounded) continue;
        const CPoint3d vertex = rounded->PointXYZ(std::clamp(f.m_Point, 0, rounded->m_num - 1));
        CSelectPrim knot;
        if (NearestKnot(vertex, knot) < kNothing) MakeFillet(f.m_RadiusText, &knot);
    }
    return 0;
}

// Accepts polylines and smart lines only, while JoinFigure also takes cubic splines. A null figure
// fails the casts and ends in the message like an unsuitable one.
int CSmartLine::JoinWith(CContour* other, double tolerance)
{
    if (auto* polyline = dynamic_cast<CLineFig*>(other)) return JoinPolyline(polyline, tolerance);
    if (auto* line = dynamic_cast<CSmartLine*>(other)) return JoinLine(line, tolerance);
    ErrorBox("Imposibly to Join!");
    return 1;
}

int CSmartLine::JoinFigure(CContour* other, double tolerance)
{
    if (auto* polyline = dynamic_cast<CLineFig*>(other)) return JoinPolyline(polyline, tolerance);
    if (auto* line = dynamic_cast<CSmartLine*>(other)) return JoinLine(line, tolerance);
    if (auto* spline = dynamic_cast<CCubSpline*>(other)) return JoinCubSpline(spline, tolerance);
    InfoBoxId(316);
    return 1;
}

int CSmartLine::JoinPolyline(CLineFig* figure, double tolerance)
{
    if (!figure) return 1;
    // The temporary line works on a copy: building it may drop the
    // figure's short edges, and the figure stays as it is.
    CLine points(static_cast<const CLine&>(*figure));
    // A line on the stack is enough, because AppendLine clones its segments; turning it for the
    // join does not reach the figure either.
    CSmartLine temporary(&points);
    return JoinLine(&temporary, tolerance) != 0 ? 1 : 0;
}

int CSmartLine::JoinCubSpline(CCubSpline* figure, double tolerance)
{
    if (!figure) return 1;
    auto* segment = new (std::nothrow) CSpline(*figure);
    if (!segment) {
        ErrorBoxId(323);
        return 1;
    }
    CSmartLine temporary;
    // Once added, the segment belongs to the temporary line and goes with it; only when AddLink
    // refuses it is it still to be deleted here.
    if (temporary.AddLink(segment) != 0) {
        delete segment;
        return 1;
    }
    return JoinLine(&temporary, tolerance) != 0 ? 1 : 0;
}

// ---- Direction ---------------------------------------------------------------------------------

void CSmartLine::Recalc()
{
    // Turns the line round: its end becomes its start. Fillets are remembered as radius text and
    // corner position, removed, and made again at the nearest knots afterwards, since the segment
    // and point they refer to change with the direction.
    if (m_Links.empty()) return;
    struct KeptFillet {
        CString radius;
        CPoint3d vertex;
    };
    std::vector<KeptFillet> fillets;
    for (const CFillet& f : m_Fillets) {
        const CLinkLine* rounded = GetLinkById(f.m_Segment);
        if (!rounded) continue;
        const CPoint3d vertex = f.m_Point == 0 ? m_Links.front()->PointXYZ(0)
                                               : rounded->PointXYZ(std::clamp(f.m_Point, 0, rounded->m_num - 1));
        fillets.push_back({f.m_RadiusText, vertex});
    }
    RemoveAllFillets();
    // A condition keeps its node: the node that was a segment's point i is
    // now its point (count - 1 - i).
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (CConstraint* c : *list) {
            if (c->GetKind() == CONSTR_MIRROR) continue;
            // In a segment of two points 0 and 1 swap; in one of four points, 1 becomes 2. Indices
            // outside the segment's points are left alone.
            if (const CLinkLine* l = GetLinkById(c->m_Prim.SubIndex);
                l && c->m_Prim.Index >= 0 && c->m_Prim.Index < l->m_num)
                c->m_Prim.Index = l->m_num - 1 - c->m_Prim.Index;
        }
    // Both steps are needed: each segment swaps its own ends, and the list order is turned so that
    // neighbours still meet.
    for (CLinkLine* l : m_Links) l->Reverse();
    std::reverse(m_Links.begin(), m_Links.end());
    AfterTransform();
    for (const KeptFillet& k : fillets) {
        CSelectPrim knot;
        if (NearestKnot(k.vertex, knot) < kNothing) MakeFillet(k.radius, &knot);
    }
    ApplyAllFillets();
}

// ---- Extension ---------------------------------------------------------------------------------

void CSmartLine::ExtendBy(double distance, int end)
{
    if (m_Links.empty()) return;
    // Zero for end picks the first segment, any other value the last; the same value tells the
    // segment which of its ends to lengthen.
    CLinkLine* link = end ? m_Links.back() : m_Links.front();
    link->ExtendBy(distance, end);
    Resolve();
}

int CSmartLine::ExtendStartToBoundary(CContour* boundary, const CPoint3d& p)
{
    if (m_Links.empty()) return 1;
    // On failure the segment's code is passed on after the message, without a re-solve.
    const int r = m_Links.front()->ExtendStartToBoundary(boundary, p);
    if (r != 0) {
        ErrorBoxId(364);
        return r;
    }
    Resolve();
    return 0;
}

int CSmartLine::ExtendEndToBoundary(CContour* boundary, const CPoint3d& p)
{
    if (m_Links.empty()) return 1;
    const int r = m_Links.back()->ExtendEndToBoundary(boundary, p);
    if (r != 0) {
        ErrorBoxId(364);
        return r;
    }
    Resolve();
    return 0;
}

// ---- Segment kinds -----------------------------------------------------------------------------

int CSmartLine::ReplaceLinkKeepingId(size_t index, CLinkLine* replacement)
{
    // Swaps the segment in place. Keeping the id lets conditions and fillets that name it go on
    // finding it. The line takes ownership of the replacement and the old segment is deleted, so
    // callers read what they need from it beforehand.
    CLinkLine* old = m_Links[index];
    replacement->m_id = old->m_id;
    replacement->m_owner = this;
    replacement->m_fillet1 = old->m_fillet1;
    replacement->m_fillet2 = old->m_fillet2;
    replacement->m_color = old->m_color;
    m_Links[index] = replacement;
    delete old;
    return 0;
}

void CSmartLine::TakeOutConstraintsOf(int linkId)
{
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (size_t k = list->size(); k-- > 0;) {
            CConstraint* c = (*list)[k];
            if (c->GetKind() == CONSTR_MIRROR || c->m_Prim.SubIndex != linkId) continue;
            if (m_Unmet == c) m_Unmet = nullptr;
            delete c;
            list->erase(list->begin() + static_cast<long>(k));
        }
}

// Replaces the segment by one bound to an axis of the line's plane, with its start fixed. Plane
// mode has to be left on each way out, including the refusals.
int CSmartLine::MakeLinkAxis(int id, bool vertical)
{
    CLinkLine* link = GetLinkById(id);
    if (!link) return 1;
    const size_t index = static_cast<size_t>(GetLinkIndex(link));
    CSystemCoord frame;
    EnterPlaneMode(frame);
    const CPoint3d a = link->PointXYZ(0), b = link->PointXYZ(link->m_num - 1);
    // A segment standing across the wanted direction cannot lie along it.
    if ((vertical ? std::fabs(a.y - b.y) : std::fabs(a.x - b.x)) < 1e-6) {
        ErrorBoxId(363);
        LeavePlaneMode();
        return 1;
    }
    CLinkLine* axis = vertical ? static_cast<CLinkLine*>(new (std::nothrow) CLinkLineVert(*link))
                               : static_cast<CLinkLine*>(new (std::nothrow) CLinkLineHor(*link));
    if (!axis) {
        ErrorBoxId(323);
        LeavePlaneMode();
        return 1;
    }
    ReplaceLinkKeepingId(index, axis);
    // The segment turns about its start; the next segment keeps the knot.
    CPoint3d e = b;
    // Only one coordinate of the end changes: from (0, 0) to (4, 3), a horizontal segment ends at
    // (4, 0) and a vertical one at (0, 3).
    if (vertical) e.x = a.x;
    else e.y = a.y;
    MoveEndKeepingKnot(index, e);
    LeavePlaneMode();
    axis->To2D();
    return UpdateByParams();
}

void CSmartLine::MoveEndKeepingKnot(size_t index, const CPoint3d& e)
{
    CLinkLine* l = m_Links[index];
    l->AssignPoint(l->m_num - 1, e);
    // The last segment's neighbour is the first one only in a closed line. A closed line of a
    // single segment is its own neighbour, and without the test below its start would be pulled
    // onto its end.
    CLinkLine* next = index + 1 < m_Links.size() ? m_Links[index + 1] : (m_Closed ? m_Links.front() : nullptr);
    if (next && next != l) next->AssignPoint(0, e);
}

int CSmartLine::MakeLinkHorizontal(int id) { return MakeLinkAxis(id, false); }

int CSmartLine::MakeLinkVertical(int id) { return MakeLinkAxis(id, true); }

int CSmartLine::MakeLinkStraight(int id)
{
    CLinkLine* link = GetLinkById(id);
    if (!link) return 1;
    auto* straight = new (std::nothrow) CLinkLine(link->PointXYZ(0), link->PointXYZ(link->m_num - 1));
    if (!straight) {
        ErrorBoxId(323);
        return 1;
    }
    ReplaceLinkKeepingId(static_cast<size_t>(GetLinkIndex(link)), straight);
    straight->To2D();
    return UpdateByParams();
}

int CSmartLine::LinkToBezier(int index)
{
    CLinkLine* link = GetLink(index, 0);
    if (!link) return 1;
    // The conditions go first, even if the segment is already a Bezier and nothing else happens.
    TakeOutConstraintsOf(link->m_id);
    if (link->GetType() == LINK_BEZIER) return 0;
    CLinkLine* bezier = link->ToBezier();
    if (!bezier) return 1;
    ReplaceLinkKeepingId(static_cast<size_t>(index), bezier);
    bezier->To2D();
    return UpdateByParams();
}

int CSmartLine::LinkToArc(int index, const CPoint3d& through)
{
    CLinkLine* link = GetLink(index, 0);
    if (!link) return 1;
    ClearDimensions();
    TakeOutConstraintsOf(link->m_id);
    double s = 0.0, t = 0.0;
    // The given point is turned into plane coordinates so that it can be combined with the
    // segment's ends, read in plane mode below.
    PointTo2D(through, s, t);
    CSystemCoord frame;
    EnterPlaneMode(frame);
    const CPoint3d a = link->PointXYZ(0), b = link->PointXYZ(link->m_num - 1), m(s, t, 0.0);
    CPoint3d centre;
    const double r = CircleThrough3Points(CPoint3d(a.x, a.y, 0.0), CPoint3d(b.x, b.y, 0.0), m, centre);
    // Written as a negation so that a radius that is not a number is refused along with zero and
    // negative ones.
    if (!(r > 0.0)) {
        LeavePlaneMode();
        ErrorBoxId(363);
        return 1;
    }
    auto* arc = new (std::nothrow) CArc(centre, CPoint3d(a.x, a.y, 0.0), CPoint3d(b.x, b.y, 0.0));
    if (!arc) {
        LeavePlaneMode();
        ErrorBoxId(323);
        return 1;
    }
    arc->m_owner = this;
    // The arc runs through the given point, whichever way round that is.
    if (!arc->IsAngleInSpan(m)) arc->ToggleDirection();
    ReplaceLinkKeepingId(static_cast<size_t>(index), arc);
    arc->m_id = TakeNextId();
    LeavePlaneMode();
    arc->To2D();
    return UpdateByParams();
}

int CSmartLine::FlipArc(CLinkLine* arc)
{
    auto* a = dynamic_cast<CArc*>(arc);
    if (!a) return 1;
    a->ToggleDirection();
    return UpdateByParams();
}

// Makes straight segments that lie within snapDegrees of an axis horizontal or vertical. They are
// handled in order, so each is measured from the start its predecessor may just have moved, and
// one solve at the end covers all of them.
int CSmartLine::StraightenNearAxis(double snapDegrees)
{
    const double snap = snapDegrees * kPi / 180.0;
    CSystemCoord frame;
    EnterPlaneMode(frame);
    for (size_t i = 0; i < m_Links.size(); ++i) {
        CLinkLine* l = m_Links[i];
        if (!l->IsStraight() || l->GetType() == LINK_HOR || l->GetType() == LINK_VERT || l->m_num < 2) continue;
        const CPoint3d a = l->PointXYZ(0), b = l->PointXYZ(1);
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len < 1e-9) continue;
        const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
        // Angles to +x, +y, -x and -y in turn, so odd places mean vertical. From (0, 0) to (10,
        // 0.1) the angle to +x is about 0.57 degrees: a snap of 1 puts the end at (10, 0), a snap
        // of 0.5 leaves it. The clamp keeps rounding from pushing a value outside the range of
        // acos.
        const double angles[4] = {std::acos(std::clamp(ux, -1.0, 1.0)), std::acos(std::clamp(uy, -1.0, 1.0)),
                                  std::acos(std::clamp(-ux, -1.0, 1.0)), std::acos(std::clamp(-uy, -1.0, 1.0))};
        int best = 0;
        for (int k = 1; k < 4; ++k)
            if (angles[k] < angles[best]) best = k;
        if (angles[best] > snap) continue;
        const bool vertical = best == 1 || best == 3;
        CPoint3d e = b;
        if (vertical) e.x = a.x;
        else e.y = a.y;
        // The end is moved before the axis segment is built from this one, so that it is built
        // from points already in line.
        MoveEndKeepingKnot(i, e);
        CLinkLine* axis = vertical ? static_cast<CLinkLine*>(new (std::nothrow) CLinkLineVert(*l))
                                   : static_cast<CLinkLine*>(new (std::nothrow) CLinkLineHor(*l));
        if (!axis) continue;
        ReplaceLinkKeepingId(i, axis);
    }
    LeavePlaneMode();
    return UpdateByParams();
}

void CSmartLine::RemoveShortLinks()
{
    // Runs from the back, so a deletion does not shift the segments still to be checked.
    for (int i = GetLinkCount(); i-- > 0;)
        if (m_Links[static_cast<size_t>(i)]->GetLength() < 0.001) DeleteLink(i);
}

int CSmartLine::SetEndsFromNext(int mode)
{
    // With four segments, i runs 3, 2, 1 and sets the ends of segments 2, 1 and 0. The knot
    // between the last segment and the first is not handled, and a refusal stops the walk with the
    // earlier segments unchanged.
    for (size_t i = m_Links.size(); i-- > 1;) {
        CLinkLine* prev = m_Links[i - 1];
        if (prev->SetEndPoint(m_Links[i]->PointXYZ(0), mode) != 0) return 1;
    }
    return 0;
}
