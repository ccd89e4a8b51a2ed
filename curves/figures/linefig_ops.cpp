// Polyline operations on vertices and fillets: plan crossings with segments
// and lines, extension to a boundary, cutting and splitting at crossings,
// joining, chamfers, straightening at a fillet, the corner shapes of the
// joined offset and the spline conversions (through the conversion hooks).
#include "curves/figures/linefig.h"

#include "curves/pointlist/lineenv.h"
#include "curves/pointlist/lineutil.h"
#include "document/vexodoc.h"
#include "geometry/line2p.h"
#include "geometry/textfunc.h"
#include "platform/messages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

// Band around zero in CrossSegment2D's line equation inside which a segment end counts as lying on
// the cutting line.
constexpr double kTolSegment = 0.00001;
constexpr double kTolDuplicate = 0.001;
// Crossings this close to an end of the polyline are ignored when cutting, because they would
// split off an empty piece. The same distance merges coincident cut records and accepts a new
// corner start on the first leg.
constexpr double kTolEnd = 0.0003;
// Trimmed segments shorter than this get no spline of their own. CutPieceAt also uses it as the
// tolerance for flattening fillets.
constexpr double kShortSpline = 0.02;
// Plan length added beyond an end when ExtendEnd looks for the boundary; a boundary farther away
// is reported as no crossing.
constexpr double kReach = 100000.0;

void NoMemory() { CurveErrorId(323, "Проблемма с памятью!"); }
void Degenerate() { CurveErrorId(362, "Вырожденная прямая."); }

// Merges consecutive points closer than the duplicate tolerance; the count.
int MergeDuplicates(CPoint3d* pts, int n)
{
    if (!pts || n < 2) return n;
    int k = 1;
    for (int i = 1; i < n; ++i) {
        // The comparison is with the last point kept, not the previous input point, so a row of
        // close points cannot collapse entirely. For x = 0, 0.0006, 0.0012 the second is dropped
        // and the third stays, being 0.0012 from the first. Equal points that are not neighbours
        // in the list both survive.
        if (Distance3d(pts[i], pts[k - 1]) < kTolDuplicate) continue;
        pts[k++] = pts[i];
    }
    return k;
}

// The foot of p on the segment's line lies between its ends, with play.
bool WithinSegment(const LINE_2P& s, const CPoint3d& p)
{
    const double dx = s.p2.x - s.p1.x, dy = s.p2.y - s.p1.y;
    const double len = std::hypot(dx, dy);
    if (len <= 0) return false;
    // t is the distance of the foot from p1 along the segment, so a segment of length 10 accepts
    // -0.001 to 10.001. How far p lies off the line is not tested; callers pass points already on
    // it.
    const double t = ((p.x - s.p1.x) * dx + (p.y - s.p1.y) * dy) / len;
    return t >= -0.001 && t <= len + 0.001;
}

// A polyline figure of the contour's approximation (fillets flattened).
std::unique_ptr<CLine> Outline(CContour* c, double tol)
{
    if (!c) return nullptr;
    return std::unique_ptr<CLine>(c->Approximate(tol));
}

// The spline conversions wait for the spline segments; without their hooks
// they say so instead of failing silently.
bool SplinesAvailable()
{
    // Only splineThrough is required here. deleteSpline is optional, so code that discards a
    // spline tests for it separately.
    if (GetCurveConversionHooks().splineThrough) return true;
    InfoBox("Преобразование в сплайн недоступно.");
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Crossings

int CLineFig::IntersectLine(const CLine* line, CPoint3d*& points)
{
    // Crosses the trimmed segments first, then the fillet arcs, and gives the hits z 0. The hits
    // are therefore grouped by segment and arc, not ordered along the polyline. The buffer fills
    // the caller's array, which is then compacted in place, so the returned count can be smaller
    // than the number of hits stored.
    if (m_n < 2) {
        Degenerate();
        return 0;
    }
    if (!line || line->np() < 2) return 0;
    lineutil::HitBuffer hits(points);
    bool ok = true;
    for (int i = 0; ok && i + 1 < m_n; ++i) {
        LINE_2P A;
        // A nonzero result means the ends give no line, as when two fillets use up the whole
        // segment between them; such a segment is skipped.
        if (A.SetLine(SegmentStart(i), SegmentEnd(i))) continue;
        for (int j = 0; ok && j + 1 < line->np(); ++j) {
            LINE_2P B;
            if (B.SetLine(*line->GetPoint(j), *line->GetPoint(j + 1))) continue;
            CPoint3d x;
            if (A.IntersectSegments(B, x) == 0) ok = hits.Add(CPoint3d(x.x, x.y, 0.0));
        }
    }
    for (INT_PTR f = 0; ok && f < m_Fillets.GetSize(); ++f) {
        CPoint3d* arc = nullptr;
        const int k = m_Fillets[f].IntersectPolyline(*line, &arc);
        for (int q = 0; ok && q < k; ++q) ok = hits.Add(CPoint3d(arc[q].x, arc[q].y, 0.0));
        // The arc's array is released before the loop tests ok again, so a failed Add does not
        // leak it.
        std::free(arc);
    }
    if (!ok) {
        NoMemory();
        return 0;
    }
    return MergeDuplicates(points, hits.Count());
}

// Walks the trimmed segments and decides from the signs of the segment's line equation at both
// ends whether there is a crossing. A vertex touched by the line is credited to the segment ending
// there, so it is not reported again by the one starting there. Fillet arcs are left to
// CrossPointsXY.
int CLineFig::CrossSegment2D(const LINE_2P& S, CPoint3d*& points)
{
    if (m_n < 2) {
        Degenerate();
        return 0;
    }
    LINE_2P s;
    // The line is rebuilt from the end points so that its coefficients belong to them; a segment
    // without a direction has no crossings.
    if (s.SetLine(S.p1, S.p2)) return 0;
    lineutil::HitBuffer hits(points);
    bool ok = true;
    for (int k = 0; ok && k + 1 < m_n; ++k) {
        const CPoint3d A = SegmentStart(k), E = SegmentEnd(k);
        LINE_2P K;
        if (K.SetLine(A, E)) continue;
        const double dA = s.a * A.x + s.b * A.y + s.c;
        const double dE = s.a * E.x + s.b * E.y + s.c;
        // Hits take the z of the segment's first vertex; it is not interpolated along the segment.
        const double z = m_Points[k].z;
        auto addCrossing = [&] {
            // The lines are intersected as unbounded, so the hit must still be checked against the
            // extent of s. Its place on K already follows from the sign test.
            CPoint3d x;
            if (s.IntersectLines(K, x) != 0) return;
            if (WithinSegment(s, x)) ok = hits.Add(CPoint3d(x.x, x.y, z));
        };
        // A zero cross product means parallel directions, where no single crossing exists. If the
        // two overlap, the far end of the polyline's segment stands for the overlap, provided it
        // lies within s.
        if (std::fabs(s.a * K.b - s.b * K.a) < 1e-12) {
            if (std::fabs(dE) <= kTolSegment && WithinSegment(s, E)) ok = hits.Add(CPoint3d(E.x, E.y, z));
            continue;
        }
        // Take the vertices (0,0), (5,0), (10,0) and a cut along x = 5. Segment 0 ends on the line
        // and reports (5,0); segment 1 starts on it and is skipped here. The first segment has no
        // predecessor to report its start, so it does so itself.
        if (std::fabs(dA) <= kTolSegment) {
            if (k == 0) addCrossing();
            continue;
        }
        if (std::fabs(dE) <= kTolSegment || (dA < 0) != (dE < 0)) addCrossing();
    }
    if (!ok) {
        NoMemory();
        return 0;
    }
    return MergeDuplicates(points, hits.Count());
}

int CLineFig::CrossPointsXY(const LINE_2P& segment, CPoint3d** points)
{
    if (!points) return 0;
    // Segment hits are gathered in a separate array and copied, so that one buffer can then take
    // the arc hits as well. Segment hits keep their vertex z, while arc hits get z 0.
    CPoint3d* own = nullptr;
    const int k = CrossSegment2D(segment, own);
    lineutil::HitBuffer hits(*points);
    bool ok = true;
    for (int i = 0; ok && i < k; ++i) ok = hits.Add(own[i]);
    std::free(own);
    for (INT_PTR f = 0; ok && f < m_Fillets.GetSize(); ++f) {
        CPoint3d* arc = nullptr;
        const int m = m_Fillets[f].IntersectSegment2D(segment, &arc);
        for (int q = 0; ok && q < m; ++q) ok = hits.Add(CPoint3d(arc[q].x, arc[q].y, 0.0));
        std::free(arc);
    }
    if (!ok) {
        NoMemory();
        return 0;
    }
    return MergeDuplicates(*points, hits.Count());
}

int CLineFig::CrossPointsLine(const LINE_2P& line, CPoint3d** points)
{
    if (!points) return 0;
    // Unlike CrossPointsXY, this adds no fillet arcs and merges no duplicates; the hits keep the
    // coordinates the segment test gives them.
    lineutil::HitBuffer hits(*points);
    bool ok = true;
    for (int i = 0; ok && i + 1 < m_n; ++i) {
        LINE_2P seg;
        if (seg.SetLine(SegmentStart(i), SegmentStart(i + 1))) continue;
        CPoint3d x;
        if (seg.CrossLineOnSegment(line, x) == 0) ok = hits.Add(x);
    }
    if (!ok) {
        NoMemory();
        return 0;
    }
    return hits.Count();
}

// ---------------------------------------------------------------------------
// Extension to a boundary

namespace {

// Moves one end vertex along its own segment to the boundary crossing nearest p. Returns 0 when
// moved and 1 otherwise; only a missing crossing is reported to the user.
int ExtendEnd(CLineFig& line, int end, int neighbour, CContour* boundary, const CPoint3d& p)
{
    if (!boundary || line.np() < 2) return 1;
    CPoint3d* e = line.CLinePoints::GetPoint(end);
    const CPoint3d* nb = line.CLinePoints::GetPoint(neighbour);
    CPoint3d dir;
    // An end lying on its neighbour has no direction to extend along.
    if (dir.SetUnitDirectionLen(*nb, *e) <= 0) return 1;
    const CPoint3d far(e->x + dir.x * kReach, e->y + dir.y * kReach, 0.0);
    // The search starts at the neighbour, not at the end itself, so a boundary crossing the
    // existing segment is found too and the end can be pulled back as well as extended.
    const LINE_2P seg(CPoint3d(nb->x, nb->y, 0.0), far);
    CPoint3d* pts = nullptr;
    const int k = boundary->CrossPointsXY(seg, &pts);
    if (k <= 0) {
        std::free(pts);
        CurveErrorId(364, "Нет пересечения с граничной линией!");
        return 1;
    }
    int best = 0;
    for (int i = 1; i < k; ++i)
        if (Distance3d(pts[i], p) < Distance3d(pts[best], p)) best = i;
    *e = pts[best];
    std::free(pts);
    // The end vertex has just moved, so fillets that depend on its segment must be recomputed.
    line.UpdateFillets();
    return 0;
}

}  // namespace

int CLineFig::ExtendStartToBoundary(CContour* boundary, const CPoint3d& p)
{
    return ExtendEnd(*this, 0, 1, boundary, p);
}

int CLineFig::ExtendEndToBoundary(CContour* boundary, const CPoint3d& p)
{
    // With fewer than two vertices these indices are out of range; ExtendEnd tests the vertex
    // count before using them.
    return ExtendEnd(*this, m_n - 1, m_n - 2, boundary, p);
}

// ---------------------------------------------------------------------------
// Cutting and splitting

CLineFig* CLineFig::SplitAtPoint(int a)
{
    // Cuts at vertex a: this polyline keeps the part before it and the returned figure, owned by
    // the caller, takes the rest. Vertex a becomes an end of both parts, so a fillet on it is
    // dropped from both.
    std::unique_ptr<CLine> tail(CLine::SplitAt(a));
    if (!tail) return nullptr;
    auto* fig = new (std::nothrow) CLineFig(tail.get());
    // A vertex count that differs from the tail's shows that the copy failed, so the figure is
    // discarded.
    if (!fig || fig->np() != tail->np()) {
        delete fig;
        NoMemory();
        return nullptr;
    }
    fig->m_Name = m_Name;
    fig->m_Layer = m_Layer;
    // A fillet on vertex 0 rounds the closing corner of a closed polyline; after the cut that
    // vertex is a free end. The loop runs backwards because RemoveAt shifts the later entries
    // down.
    for (INT_PTR i = m_Fillets.GetSize() - 1; i >= 0; --i)
        if (m_Fillets[i].m_Point == 0) m_Fillets.RemoveAt(i);
    for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i) {
        CFillet f = m_Fillets[i];
        if (f.m_Point > a && f.m_Point - a < fig->np()) {
            // The tail counts its vertices from the cut: with a = 3, a fillet on vertex 5 moves to
            // vertex 2 of the new figure.
            f.m_Point -= a;
            fig->AddFillet(f);
        }
    }
    // This has to follow the copying above, which still reads the fillets removed here.
    for (INT_PTR i = m_Fillets.GetSize() - 1; i >= 0; --i)
        if (m_Fillets[i].m_Point >= a) m_Fillets.RemoveAt(i);
    return fig;
}

namespace {

// Inserts the point as a vertex on the polyline's plan-nearest segment; the
// vertex index it now has, or -1.
int InsertCrossing(CLineFig& line, const CPoint3d& x)
{
    const int seg = line.NearestSegmentXY(x);
    if (seg < 0) return -1;
    if (line.InsertPointShiftFillets(seg, x)) return -1;
    // The index is looked up by position instead of being assumed to be seg + 1.
    return line.FindNearestPoint(x);
}

}  // namespace

// Splits at the crossing nearest p. This polyline keeps the part before the crossing and the part
// after it is returned; null means there was no crossing or the split failed.
CFigure* CLineFig::CutAtNearestCrossing(CContour* other, const CPoint3d& p)
{
    CPoint3d* pts = nullptr;
    const int k = other ? Crossing(other, pts) : 0;
    if (k <= 0) {
        std::free(pts);
        CurveErrorId(360, "Нет пересечения");
        return nullptr;
    }
    int best = 0;
    for (int i = 1; i < k; ++i)
        if (Distance3d(pts[i], p) < Distance3d(pts[best], p)) best = i;
    const CPoint3d x = pts[best];
    std::free(pts);
    const int v = InsertCrossing(*this, x);
    if (v < 0) return nullptr;
    return SplitAtPoint(v);
}

// Splits at the crossings with the given contours. This polyline keeps its first piece; the others
// are returned from the last to the second. The array comes from calloc and must be released with
// free, the figures with delete.
CFigure** CLineFig::SplitByContours(CContour* const* contours, int count, int& outCount)
{
    outCount = 0;
    // Flattening comes first so that lengths and vertex indices refer to plain segments. The
    // fillets stay flattened even when no crossing is found and null is returned.
    if (FlattenFillets(CurveModelTolerance())) return nullptr;
    const double L = CLine::GetLength();
    std::vector<CPoint3d> kept;
    for (int i = 0; contours && i < count; ++i) {
        CContour* c = contours[i];
        if (!c || c == this) continue;
        CPoint3d* pts = nullptr;
        const int k = Crossing(c, pts);
        for (int q = 0; q < k; ++q) {
            const double d = GetLengthTo(pts[q]);
            if (std::fabs(d) <= kTolEnd || std::fabs(d - L) <= kTolEnd) continue;
            kept.push_back(pts[q]);
        }
        std::free(pts);
    }
    if (kept.empty()) return nullptr;
    for (const CPoint3d& x : kept)
        if (InsertCrossing(*this, x) < 0) return nullptr;
    std::vector<int> index;
    // Indices are looked up only after the last insertion, since an inserted vertex shifts the
    // indices of those behind it.
    for (const CPoint3d& x : kept) index.push_back(FindNearestPoint(x));
    // Cutting from the highest index down keeps the lower ones valid. With vertices 0 to 6 and
    // cuts at 2 and 4, the cut at 4 takes off 4 to 6, then the cut at 2 takes off 2 to 4, and 0 to
    // 2 remain here.
    std::sort(index.begin(), index.end(), std::greater<int>());
    index.erase(std::unique(index.begin(), index.end()), index.end());
    // There are at most as many cuts as kept crossings, so this size is enough even after equal
    // indices have been merged.
    auto** result = static_cast<CFigure**>(std::calloc(kept.size(), sizeof(CFigure*)));
    if (!result) {
        NoMemory();
        return nullptr;
    }
    for (int v : index) {
        // A cut at the first or the current last vertex would leave a part without a segment.
        if (v <= 0 || v >= m_n - 1) continue;
        CLineFig* tail = SplitAtPoint(v);
        if (!tail) break;
        result[outCount++] = tail;
    }
    if (outCount == 0) {
        std::free(result);
        return nullptr;
    }
    return result;
}

int RemoveCoincidentRecords(double (*records)[5], int n)
{
    if (!records || n < 2) return n;
    // Going backwards, the rows shifted down have already been compared with each other.
    for (int i = n - 2; i >= 0; --i) {
        const CPoint3d a(records[i][0], records[i][1], records[i][2]);
        const CPoint3d b(records[i + 1][0], records[i + 1][1], records[i + 1][2]);
        if (Distance3d(a, b) >= kTolEnd) continue;
        for (int j = i; j + 1 < n; ++j)
            for (int q = 0; q < 5; ++q) records[j][q] = records[j + 1][q];
        --n;
    }
    return n;
}

// Deletes the piece under p between the neighbouring crossings with the document's cutting
// figures. This polyline keeps one remaining part, and a second one, if there is one, is returned.
// Null therefore covers both an untouched polyline and one that was cut on one side only.
CFigure* CLineFig::CutPieceAt(const CSelectPrim*, const CPoint3d& p)
{
    if (m_n < 2) return nullptr;
    const double L = CLine::GetLength();
    std::vector<CPoint3d> hits;
    std::vector<CFigure*> figures;
    CCuttingSet::Collect(m_pDoc, figures);
    for (CFigure* f : figures) {
        if (!f) continue;
        // Highlighting is cleared on figures that are not contours too, before they are skipped.
        f->m_Flags &= ~FIG_HIGHLIGHTED;
        auto* c = DynamicDowncast<CContour>(f);
        if (!c || c == this) continue;
        CPoint3d* pts = nullptr;
        const int k = Crossing(c, pts);
        for (int q = 0; q < k; ++q) {
            const double d = GetLengthTo(pts[q]);
            if (std::fabs(d) <= kTolEnd || std::fabs(d - L) <= kTolEnd) continue;
            hits.push_back(pts[q]);
        }
        std::free(pts);
    }
    if (hits.empty()) return nullptr;
    // (point, distance along the polyline), sorted by distance.
    std::vector<std::array<double, 5>> rec;
    // Columns are x, y, z and the distance along the polyline; the fifth is not used here but
    // fills the row width RemoveCoincidentRecords expects.
    for (const CPoint3d& x : hits) rec.push_back({x.x, x.y, x.z, GetLengthTo(x), 0.0});
    std::sort(rec.begin(), rec.end(), [](const auto& a, const auto& b) { return a[3] < b[3]; });
    const int n = RemoveCoincidentRecords(reinterpret_cast<double(*)[5]>(rec.data()), static_cast<int>(rec.size()));
    // Drops the stale rows left behind by the merging.
    rec.resize(static_cast<size_t>(n));
    FlattenFillets(kShortSpline);
    const double s = GetLengthTo(p);
    if (m_pDoc) m_pDoc->UndoCollectChanged(Clone(TRUE));
    auto at = [&](int i) { return CPoint3d(rec[i][0], rec[i][1], rec[i][2]); };
    // Cuts at x and deletes everything after it.
    auto cutTail = [&](const CPoint3d& x) {
        const int v = InsertCrossing(*this, x);
        // Deleting the returned tail is what removes the piece; at an end vertex there is nothing
        // to remove.
        if (v > 0 && v < m_n - 1) delete SplitAtPoint(v);
    };
    // With a single crossing, or p beyond the outermost ones, one cut is enough. For crossings at
    // 3 and 7, a pick at 1 removes the start up to 3, and a pick at 9 removes everything after 7.
    if (n == 1 || s < rec[0][3] || s > rec[n - 1][3]) {
        const bool before = n == 1 ? rec[0][3] > s : s < rec[0][3];
        const CPoint3d x = n == 1 || before ? at(0) : at(n - 1);
        // cutTail can only remove the end, so the polyline is turned round to bring the unwanted
        // start there, then turned back to restore its direction.
        if (before) Reverse();
        cutTail(x);
        if (before) Reverse();
        UpdateFillets();
        return nullptr;
    }
    int k = 0;
    while (k < n && rec[k][3] < s) ++k;
    CFigure* after = nullptr;
    // The far crossing is cut first to save the part behind it. With crossings at 3 and 7 and a
    // pick at 5, the part after 7 becomes the returned figure and cutTail then deletes 3 to 7. In
    // the opposite order the far part would be deleted as well.
    int v = InsertCrossing(*this, at(k));
    if (v > 0 && v < m_n - 1) after = SplitAtPoint(v);
    cutTail(at(k - 1));
    UpdateFillets();
    return after;
}

// ---------------------------------------------------------------------------
// Joining

int CLineFig::JoinWith(CContour* other, double tolerance)
{
    auto* line = DynamicDowncast<CLineFig>(other);
    if (!line) {
        ErrorBox("Imposibly!");
        return 1;
    }
    return Join(line, tolerance);
}

// Turns one or both polylines so that this one's end meets B's start, then appends B. Returns 2
// when no pair of ends is close enough and 1 for other failures. B itself may be left reversed.
int CLineFig::Join(CLineFig* B, double t)
{
    if (B == this) {
        CurveErrorId(363, "Невозможная геометрия");
        return 1;
    }
    if (!B || B->np() == 0) return 1;
    // An empty polyline has no end to match and takes B as it is. Otherwise, if this runs from
    // (0,0) to (5,0) and B from (9,0) to (5,0), the two last points meet and B is reversed.
    if (m_n > 0 && Distance3d(*B->CLinePoints::GetPoint(0), m_Points[m_n - 1]) >= t) {
        const CPoint3d bFirst = *B->CLinePoints::GetPoint(0);
        const CPoint3d bLast = *B->CLinePoints::GetPoint(B->np() - 1);
        if (Distance3d(bLast, m_Points[m_n - 1]) < t) {
            B->Reverse();
        } else if (Distance3d(m_Points[0], bFirst) < t) {
            Reverse();
        } else if (Distance3d(m_Points[0], bLast) > t) {
            return 2;
        } else {
            Reverse();
            B->Reverse();
        }
    }
    return AppendPolyline(B);
}

int CLineFig::AppendPolyline(CLineFig* B)
{
    if (!B) return 1;
    const int before = m_n;
    if (Concat(B)) return 1;
    for (INT_PTR i = 0; i < B->m_Fillets.GetSize(); ++i) {
        CFillet f = B->m_Fillets[i];
        // The joint vertex is shared, hence the offset of one less than the old count: with 4
        // vertices before, B's fillet on vertex 1 lands on vertex 4.
        f.m_Point += before > 0 ? before - 1 : 0;
        AddFillet(f);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Conversions to spline segments

int CLineFig::AppendSplineSegments(CPtrArray* segments)
{
    if (!SplinesAvailable()) return 1;
    const CurveConversionHooks& hooks = GetCurveConversionHooks();
    auto add = [&](const std::vector<CPoint3d>& pts) {
        CSpline* s = hooks.splineThrough(pts.data(), static_cast<int>(pts.size()));
        if (!s) return;
        if (segments) segments->Add(s);
        else if (hooks.deleteSpline) hooks.deleteSpline(s);
    };
    const bool fillets = m_Fillets.GetSize() > 0;
    for (int i = 0; i + 1 < m_n; ++i) {
        const CPoint3d a = fillets ? SegmentStart(i) : m_Points[i];
        const CPoint3d e = fillets ? SegmentEnd(i) : m_Points[i + 1];
        if (fillets && Distance3d(a, e) < kShortSpline) continue;
        // Beside fillets, a straight segment also gets its midpoint, giving three points instead
        // of two.
        if (fillets) add({a, (a + e) * 0.5, e});
        else add({a, e});
    }
    for (INT_PTR f = 0; f < m_Fillets.GetSize(); ++f) {
        std::unique_ptr<CLine> arc(m_Fillets[f].ToPolyline(CurveModelTolerance()));
        if (arc && arc->np() >= 2) add(std::vector<CPoint3d>(arc->GetPoint(0), arc->GetPoint(0) + arc->np()));
    }
    return 0;
}

// Differs from AppendSplineSegments in passing straight segments as two points even when there are
// fillets.
int CLineFig::AppendLinkLines(CPtrArray* segments)
{
    if (!SplinesAvailable()) return 1;
    const CurveConversionHooks& hooks = GetCurveConversionHooks();
    const bool fillets = m_Fillets.GetSize() > 0;
    for (int i = 0; i + 1 < m_n; ++i) {
        const CPoint3d a = fillets ? SegmentStart(i) : m_Points[i];
        const CPoint3d e = fillets ? SegmentEnd(i) : m_Points[i + 1];
        if (fillets && Distance3d(a, e) < kShortSpline) continue;
        const CPoint3d pts[2] = {a, e};
        if (CSpline* s = hooks.splineThrough(pts, 2)) {
            if (segments) segments->Add(s);
            else if (hooks.deleteSpline) hooks.deleteSpline(s);
        }
    }
    for (INT_PTR f = 0; f < m_Fillets.GetSize(); ++f) {
        std::unique_ptr<CLine> arc(m_Fillets[f].ToPolyline(CurveModelTolerance()));
        if (!arc || arc->np() < 2) continue;
        if (CSpline* s = hooks.splineThrough(arc->GetPoint(0), arc->np())) {
            if (segments) segments->Add(s);
            else if (hooks.deleteSpline) hooks.deleteSpline(s);
        }
    }
    return 0;
}

CSpline* CLineFig::ToSpline()
{
    // Joining segments needs the spline segment's own join; until that is
    // reachable the polyline converts as one spline through its outline.
    if (!SplinesAvailable()) return nullptr;
    // A single segment needs no approximation; its two ends define the spline.
    if (m_n == 2) {
        const CPoint3d pts[2] = {SegmentStart(0), SegmentEnd(0)};
        return GetCurveConversionHooks().splineThrough(pts, 2);
    }
    std::unique_ptr<CLine> line(Approximate(CurveModelTolerance()));
    if (!line || line->np() < 2) return nullptr;
    return GetCurveConversionHooks().splineThrough(line->GetPoint(0), line->np());
}

CCubSpline* CLineFig::ToCubSpline()
{
    const CurveConversionHooks& hooks = GetCurveConversionHooks();
    if (!hooks.cubSplineFromSpline) {
        InfoBox("Преобразование в кубический сплайн недоступно.");
        return nullptr;
    }
    // This changes the polyline itself, so the missing hook is checked first and a refused
    // conversion leaves the vertices alone.
    RemoveShortSegments(kShortSpline);
    return CContour::ToCubSpline();
}

// ---------------------------------------------------------------------------
// Combination of outlines

namespace {

const CPoint3d kFar(1000000, 1000000, 0);

// Even-odd test: a segment is drawn from the piece's midpoint to a far point and its crossings
// with the outline are counted. One crossing means inside, none or two mean outside. This needs a
// closed outline that does not reach the far point. The midpoint can speak for the whole piece
// because the piece was already cut at that outline.
bool Outside(const CLine& piece, const CLine& of)
{
    const LINE_2P r(kFar, piece.GetMidPoint());
    return piece.CountCrossings(r, &of) % 2 == 0;
}

// Pieces of a cut at the other outline (the whole when it is not cut) that
// lie outside (or inside) it. The cut leaves the first piece in the line.
void KeepPieces(CLine& line, const CLine& by, bool outside, std::vector<std::unique_ptr<CLine>>& kept)
{
    int count = 0;
    CLine** pieces = line.SplitBy(&by, count);
    // The line stays with the caller, so its first piece is copied; the other pieces are taken
    // over below, and rejected ones are deleted with their pointer.
    if (line.np() >= 2 && Outside(line, by) == outside) kept.emplace_back(new CLine(line));
    for (int i = 0; pieces && i < count; ++i) {
        std::unique_ptr<CLine> p(pieces[i]);
        if (p && p->np() >= 2 && Outside(*p, by) == outside) kept.push_back(std::move(p));
    }
    std::free(pieces);
}

// The kept pieces of both outlines chained onto the last one, which becomes
// this polyline's vertices; the pieces that would not attach are handed back.
int CombinePieces(CLineFig& self, CContour* other, bool partnerInside, std::vector<std::unique_ptr<CLine>>& rest)
{
    const double tol = CurveModelTolerance();
    std::unique_ptr<CLine> own(self.Approximate(tol));
    std::unique_ptr<CLine> partner = Outline(other, tol);
    if (!own || !partner) return 1;
    // KeepPieces cuts the lines it is given, so uncut copies are taken first: each outline must be
    // tested against the whole of the other.
    const CLine ownWhole(*own);
    const CLine partnerWhole(*partner);
    std::vector<std::unique_ptr<CLine>> kept;
    KeepPieces(*own, partnerWhole, true, kept);
    // The flag selects the operation. Keeping the partner's outside pieces gives the union of both
    // outlines, keeping its inside pieces gives this outline with the partner cut out.
    KeepPieces(*partner, ownWhole, !partnerInside, kept);
    // With nothing kept, the polyline stays as it was and this still counts as success.
    if (kept.empty()) return 0;
    std::unique_ptr<CLine> result = std::move(kept.back());
    kept.pop_back();
    // After a successful join the scan starts again, because the chain has a new end that may fit
    // a piece refused earlier.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (result->Join(kept[i].get(), tol, 0) == 0) {
                kept.erase(kept.begin() + static_cast<long>(i));
                joined = true;
                break;
            }
        }
    }
    if (self.CopyPointsFrom(result.get())) return 1;
    rest = std::move(kept);
    return 0;
}

}  // namespace

int CLineFig::CombineWith(CContour* other)
{
    std::vector<std::unique_ptr<CLine>> rest;
    // Pieces that could not be chained on are discarded together with rest.
    return CombinePieces(*this, other, false, rest);
}

int CLineFig::CutByContour(CContour* other, CLineArray& out)
{
    std::vector<std::unique_ptr<CLine>> rest;
    if (CombinePieces(*this, other, true, rest)) return 1;
    if (rest.empty()) return 0;
    // The chaining moves lines into the output and drops the ones it joins
    // on: whatever did not reach the output is deleted here.
    CLineArray input;
    // The array holds plain pointers while rest still owns the lines, until it is known which ones
    // were moved.
    for (auto& p : rest) input.Add(p.get());
    // Only entries added by this call are searched; lines already in the output are not from rest.
    const INT_PTR before = out.GetSize();
    const int result = CLine::ChainLines(input, out);
    for (auto& p : rest) {
        bool moved = false;
        for (INT_PTR i = before; i < out.GetSize() && !moved; ++i) moved = out[i] == p.get();
        // The output now holds this line, so ownership is given up; otherwise the line would be
        // deleted when rest goes out of scope.
        if (moved) p.release();
    }
    return result;
}

// ---------------------------------------------------------------------------
// Vertex edits with fillet guards

int CLineFig::SetStartPoint(const CPoint3d& p)
{
    if (m_Fillets.GetSize() > 0) {
        CurveErrorId(376, "Низзя!\nЕсть скругления.");
        return 1;
    }
    return CLine::SetStartPoint(p);
}

int CLineFig::SectionByPlane(const CPlane& plane, const CPoint3d& control)
{
    if (m_Fillets.GetSize() > 0) {
        CurveErrorId(376, "Низзя!\nЕсть скругления.");
        return 1;
    }
    return CutByPlane(plane, control, 1);
}

// Replaces a vertex by two points set back by the given length along its two segments. For a
// corner (10,0) between (0,0) and (10,10) with length 2, the vertex moves to (8,0) and (10,2) is
// inserted after it.
int CLineFig::MakeChamfer(const CString& length, int c)
{
    if (c < 0 || c >= m_n) {
        ErrorBox("Bad number point!!!");
        return 1;
    }
    if (c == 0 || c == m_n - 1) {
        if (!CLine::IsClosed()) {
            CurveErrorId(378, "Линия не замкнута!");
            return 1;
        }
        // In a closed polyline the first and last vertex are the same corner, so both are handled
        // as vertex 0.
        c = 0;
    }
    // With a document, the text is evaluated as a parameter of this part; without one it is read
    // as a plain number. Text that is no number gives 0 from atof and is refused below.
    const double D = m_pDoc ? m_pDoc->GetValueParam(m_PartID, length.GetString()) : std::atof(length.GetString());
    if (!std::isfinite(D) || D == 0.0) {
        ErrorBox("faska==0");
        return 1;
    }
    const CPoint3d corner = m_Points[c];
    CPoint3d toNext, toPrev;
    toNext.SetUnitDirectionLen(corner, m_Points[c + 1]);
    // For vertex 0 the previous distinct vertex is m_n - 2, since m_n - 1 repeats vertex 0.
    toPrev.SetUnitDirectionLen(corner, m_Points[c == 0 ? m_n - 2 : c - 1]);
    const CPoint3d moved = corner + toPrev * D;
    const CPoint3d inserted = corner + toNext * D;
    if (c > 0) {
        m_Points[c] = moved;
        return InsertPointShiftFillets(c, inserted);
    }
    m_Points[0] = moved;
    if (InsertPointShiftFillets(0, inserted)) {
        m_Points[0] = corner;
        return 1;
    }
    // The last vertex has to follow the moved first one to keep the polyline closed. It is
    // addressed after the insertion, when m_n already counts the new vertex.
    m_Points[m_n - 1] = m_Points[0];
    return UpdateFillets();
}

// Returns a copy in which one fillet is unrolled: the part behind the corner is turned into line
// with the segment before it and moved so that the arc's length is preserved. This polyline is not
// changed; the caller owns the copy.
CLineFig* CLineFig::Straighten(int index)
{
    if (index < 0 || index >= m_Fillets.GetSize()) {
        ErrorBox("Bad index of Fillet\nCLineFig::Straighten");
        return nullptr;
    }
    auto* copy = static_cast<CLineFig*>(Clone(FALSE));
    if (!copy) return nullptr;
    // Taken by value, because the entry is removed on the next line.
    const CFillet f = copy->m_Fillets[index];
    copy->m_Fillets.RemoveAt(index);
    const int v = f.m_Point;
    const CPoint3d C = f.m_Center, K = f.m_Start, J = f.m_End;
    const CPoint3d V = copy->m_Points[v];
    const CPoint3d ck = K - C, cj = J - C;
    const double angle = ck.AngleTo(cj);
    CPoint3d axis;
    CPoint3d ucj, uck;
    ucj.SetUnitDirectionLen(C, J);
    uck.SetUnitDirectionLen(C, K);
    // Crossing the end radius with the start radius, in this order, gives the axis about which a
    // positive angle turns the outgoing leg back into line with the incoming one.
    axis.MakeUnitCross(ucj, uck);
    for (int i = v + 1; i < copy->m_n; ++i) copy->m_Points[i].RotateAboutLine(V, V + axis, angle);
    const double R = f.GetRadius();
    // The two tangent lengths at the corner are replaced by the arc length. For radius 10 and a
    // right angle the tangents add up to 20 and the arc measures 15.708, so the rest moves 4.292
    // back towards the arc's start.
    const double shift = 2 * Distance3d(K, V) - R * angle;
    CPoint3d dir;
    dir.SetUnitDirectionLen(V, K);
    // Starts at v, not v + 1: the corner vertex was the pivot of the turn but has to take part in
    // the shift.
    for (int i = v; i < copy->m_n; ++i) copy->m_Points[i] = copy->m_Points[i] + dir * shift;
    copy->UpdateFillets();
    return copy;
}

// ---------------------------------------------------------------------------
// Corners of the joined offset

int CLineFig::MakeCornerFillet(const CPoint3d& centre, const LINE_2P& L1, const LINE_2P& L2, CPoint3d& mitre,
                               int arcs)
{
    // Room for three vertices is reserved at once, since the mitred shape needs one more than the
    // second leg alone.
    if (Init(3)) return 1;
    CLine::Resize(2);
    m_Points[0] = L2.p1;
    m_Points[1] = L2.p2;
    const double angle = L1.AngleTo(L2);
    // Written as a negation so that an angle that is not a number also ends here, leaving just the
    // second leg.
    if (!(angle >= 1e-6)) return 0;
    if (arcs && angle >= 0.5235987755982988) {
        // The corner is the second leg rounded in at its start: the arc
        // about the corner vertex from the first leg's end.
        CFillet fillet(centre, L1.p2, L2.p1);
        fillet.m_Point = 0;
        m_Fillets.Add(fillet);
        return 0;
    }
    // Without an arc, the legs are extended to their common point. A first leg ending at (10,1)
    // and a second from (11,0) to (11,-10) give (10,1), (11,1), (11,-10). Parallel legs keep the
    // two-vertex form, and mitre is then left unset.
    CPoint3d x;
    if (L1.IntersectLines(L2, x) != 0) return 0;
    mitre = x;
    CLine::Resize(3);
    m_Points[0] = L1.p2;
    m_Points[1] = x;
    m_Points[2] = L2.p2;
    return 0;
}

// Moves the start of a corner built by MakeCornerFillet to P. The result is null unless P falls on
// the arc form, in which case it points to the stored fillet and is valid only until the fillet
// array changes.
CFillet* CLineFig::SetCornerStart(const CPoint3d& P)
{
    if (m_n >= 2) {
        LINE_2P first;
        if (first.SetLine(m_Points[0], m_Points[1]) == 0 && std::fabs(first.a * P.x + first.b * P.y + first.c) < kTolEnd &&
            first.ContainsFoot(P.x, P.y)) {
            // P lies on the first segment, so the arc in front of it is cut away.
            if (m_Fillets.GetSize() > 0) m_Fillets.RemoveAt(0);
            m_Points[0] = P;
            return nullptr;
        }
    }
    if (m_n == 3) {
        // In the mitred form the old start goes and P takes the place of the mitre point, leaving
        // one segment from P to the end of the second leg.
        CLine::DeletePoint(0, 1);
        m_Points[0] = P;
        return nullptr;
    }
    if (m_Fillets.GetSize() > 0) {
        m_Fillets[0].m_Start = P;
        return &m_Fillets[0];
    }
    return nullptr;
}

// Splits an approximation and returns its pieces as polyline figures. The split leaves one piece
// in the approximation itself, which is copied into the last slot, so the approximation stays with
// the caller. Null with a count of 0 means no split or no memory.
CFigure** SplitApproximationByContours(CLine& approximation, CContour* const* contours, int count, int& outCount)
{
    outCount = 0;
    int n = 0;
    CLineFig** pieces = approximation.SplitByContours(contours, count, n);
    if (!pieces) return nullptr;
    auto** grown = static_cast<CLineFig**>(std::realloc(pieces, sizeof(CLineFig*) * static_cast<size_t>(n + 1)));
    if (!grown) {
        // A failed realloc leaves the old block in place, so the pieces are still reached, and
        // freed, through the old pointer.
        for (int i = 0; i < n; ++i) delete pieces[i];
        std::free(pieces);
        NoMemory();
        return nullptr;
    }
    grown[n] = new (std::nothrow) CLineFig(&approximation);
    if (!grown[n]) {
        for (int i = 0; i < n; ++i) delete grown[i];
        std::free(grown);
        NoMemory();
        return nullptr;
    }
    outCount = n + 1;
    return reinterpret_cast<CFigure**>(grown);
}
