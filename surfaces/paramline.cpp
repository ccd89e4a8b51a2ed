/*
 * Works on the crossing curve of two surfaces, a polyline whose points carry parameters on both,
 * and cuts it where trim lines of the second surface meet it. InsertTrimCrossings collects the
 * crossings, InsertBreak turns them into points with mark 2, RemoveDuplicates then thins points
 * that coincide, and SplitAtBreaks divides the line at the marks. The searches read s2 and t2, so
 * SwapSurfaces has to come first when the trims belong to the first surface. The last two
 * functions prepare line equations for a trim stretch and for the edges of a cell.
 */
#include "surfaces/paramline.h"

#include "geometry/geomfunc.h"
#include "platform/messages.h"
#include "surfaces/surface.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr UINT kMemoryText = 323;
// Parameter distance below which two points count as one. InsertBreak uses it to reuse a point
// instead of adding one, RemoveDuplicates to drop one.
constexpr double kSame = 0.00001;

}  // namespace

void DeleteLineParamsList(CLineParamsList& list)
{
    // The list owns its lines through raw pointers, so clear() alone would leak them.
    for (auto it = list.rbegin(); it != list.rend(); ++it) delete *it;
    list.clear();
}

int CLineParams::Init(int n)
{
    m_p.clear();
    if (n <= 0) return 0;
    try {
        m_p.assign(static_cast<size_t>(n), P2_ST());
    } catch (const std::bad_alloc&) {
        m_p.clear();
        ErrorBoxId(kMemoryText);
        return 1;
    }
    return 0;
}

int CLineParams::Resize(int n)
{
    if (n <= 0) {
        // Swapping with an empty vector gives the memory back, which clear() would not do.
        std::vector<P2_ST>().swap(m_p);
        return 0;
    }
    try {
        m_p.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        // A failed resize leaves the old points in place, whereas a failed Init leaves none.
        ErrorBoxId(kMemoryText);
        return 1;
    }
    return 0;
}

P2_ST* CLineParams::GetPoint(int i)
{
    if (i >= GetCount()) {
        ErrorBox("Bad index of Point P2_ST!");
        i = 0;
    } else if (i < 0) {
        ErrorBox("Index of Point P2_ST <0!");
        i = 0;
    }
    // An empty line has no first point to fall back on, so the caller gets null after the report.
    return m_p.empty() ? nullptr : &m_p[static_cast<size_t>(i)];
}

int CLineParams::CopyFrom(const CLineParams& other)
{
    if (&other == this) return 0;
    // Init makes the room and reports a shortage, so the assignment below finds enough capacity.
    // On failure this line has lost its former points.
    if (Init(other.GetCount())) return 1;
    m_p = other.m_p;
    return 0;
}

void CLineParams::SwapSurfaces()
{
    for (P2_ST& p : m_p) {
        std::swap(p.s1, p.s2);
        std::swap(p.t1, p.t2);
    }
}

int CLineParams::DeletePoint(int i)
{
    if (i < 0 || i >= GetCount()) {
        ErrorBox("Bad Number point to delete!");
        return 1;
    }
    m_p.erase(m_p.begin() + i);
    return 0;
}

void CLineParams::MidOfFirstSegment(P2_ST& out) const
{
    if (m_p.empty()) return;
    // The copy also settles the mark, which the averages below don't touch. With no points, out
    // keeps what it held.
    out = m_p[0];
    if (m_p.size() < 2) return;
    const P2_ST& a = m_p[0];
    const P2_ST& b = m_p[1];
    out.s1 = (a.s1 + b.s1) / 2;
    out.t1 = (a.t1 + b.t1) / 2;
    out.s2 = (a.s2 + b.s2) / 2;
    out.t2 = (a.t2 + b.t2) / 2;
}

int CLineParams::FindSegmentAtST(double s, double t) const
{
    for (int j = 0; j + 1 < GetCount(); ++j) {
        const P2_ST& a = m_p[j];
        const P2_ST& b = m_p[j + 1];
        if (DistPointSegment2d(s, t, a.s2, a.t2, b.s2, b.t2) < 1e-6) return j;
    }
    return -1;
}

int CLineParams::NearestSegment(const P2_ST& point) const
{
    int best = 0;
    double bestD = 0.0;
    for (int j = 0; j + 1 < GetCount(); ++j) {
        const P2_ST& a = m_p[j];
        const P2_ST& b = m_p[j + 1];
        const double d = DistPointSegment2d(point.s2, point.t2, a.s2, a.t2, b.s2, b.t2);
        // The strict comparison keeps the earlier segment on a tie: a point exactly on vertex 2
        // fits segments 1 and 2 and gives 1. Callers therefore have to test both ends of the
        // result, which is also 0 when there is no segment.
        if (j == 0 || d < bestD) {
            best = j;
            bestD = d;
        }
    }
    return best;
}

int CLineParams::CountBreaks() const
{
    int n = 0;
    // The ends are left out because a break there divides nothing.
    for (int i = 1; i + 1 < GetCount(); ++i)
        if (m_p[i].mark == 2) ++n;
    return n;
}

int CLineParams::CrossSegmentST(double s1, double t1, double s2, double t2, SCrossST* out, int capacity) const
{
    double la, lb, lc;
    if (!out || LineEquation2d(s1, t1, s2, t2, la, lb, lc)) return 0;
    auto L = [&](double x, double y) { return la * x + lb * y + lc; };
    int count = 0;
    for (int j = 0; j + 1 < GetCount(); ++j) {
        if (count >= capacity) {
            ErrorBox("Too many POINT!");
            break;
        }
        const P2_ST& A = m_p[j];
        const P2_ST& B = m_p[j + 1];
        double ma, mb, mc;
        if (LineEquation2d(A.s2, A.t2, B.s2, B.t2, ma, mb, mc)) continue;
        // The record is filled in before the crossing is accepted. Until count grows, the next
        // candidate overwrites the same slot.
        SCrossST& rec = out[count];
        rec.index = j;
        if (IntersectLines2d(la, lb, lc, ma, mb, mc, rec.s, rec.t)) continue;
        const double dA = L(A.s2, A.t2);
        const double dB = L(B.s2, B.t2);
        // A vertex lying on the segment's line is credited to the polyline segment that ends
        // there, so it isn't counted twice. With vertices at s = 0, 1, 2 and a cut along s = 1,
        // segment 0 has dB = 0 and counts, while segment 1 has dA = 0 and is skipped.
        if (std::fabs(dA) < 1e-6) continue;
        if (std::fabs(dB) < 1e-6) {
            if (ProjectsOntoSegment2d(rec.s, rec.t, s1, t1, s2, t2, 1e-6)) ++count;
            continue;
        }
        if ((dA > 0.0) != (dB > 0.0) && ProjectsOntoSegment2d(rec.s, rec.t, s1, t1, s2, t2, 0.002)) ++count;
    }
    return count;
}

// Reuses an existing point where one is near enough and otherwise inserts a new one. The line's
// own ends are accepted without a mark, as nothing would be cut off there. An inserted point keeps
// the mark of the argument, so the caller sets it to 2 beforehand.
int CLineParams::InsertBreak(const P2_ST& point, const CSurface& surface)
{
    const int n = GetCount();
    if (n == 0) return 1;
    const int a = NearestSegment(point);
    auto near = [&](int i) { return Distance2d(point.s2, point.t2, m_p[i].s2, m_p[i].t2) < kSame; };
    if (near(a) && a == 0) return 0;
    const bool lastSegment = a + 2 >= n;
    if (lastSegment) {
        if (near(n - 1)) return 0;
    } else if (near(a)) {
        m_p[a].mark = 2;
        return 0;
    }
    if (a + 1 < n && near(a + 1)) {
        m_p[a + 1].mark = 2;
        return 0;
    }
    if (a + 1 >= n) return 1;
    P2_ST x = point;
    if (surface.InterpolateOtherParams(x, m_p[a], m_p[a + 1])) return 1;
    try {
        m_p.insert(m_p.begin() + a + 1, x);
    } catch (const std::bad_alloc&) {
        ErrorBoxId(kMemoryText);
        return 1;
    }
    return 0;
}

void CLineParams::RemoveDuplicates()
{
    if (GetCount() < 2) return;
    auto pass = [this](bool first) {
        for (int i = 0; i < GetCount() - 1; ++i) {
            // The same i is tested again after a deletion, so a whole cluster shrinks before the
            // loop moves on.
            while (i < GetCount() - 1) {
                const P2_ST& a = m_p[i];
                const P2_ST& b = m_p[i + 1];
                const double d = first ? Distance2d(a.s1, a.t1, b.s1, b.t1) : Distance2d(a.s2, a.t2, b.s2, b.t2);
                if (!(d < kSame)) break;
                // The line's first point stays where it is: points crowd
                // near an end the line was broken at (a seam), and taking
                // the end away one by one would pull it off that place.
                // The last point stays too.
                const int drop = i == 0 && i + 1 < GetCount() - 1 ? i + 1 : i;
                if (DeletePoint(drop)) return false;
            }
        }
        return true;
    };
    if (pass(true)) pass(false);
}

namespace {

// Whether the trim can put no break into the line: a crossing lies on both
// (within 0.002 of the trim's segments) and the trim's first point breaks
// the line only within 1e-6 of it, so boxes farther apart than that have
// none. A surface with many cut-outs then crosses a new line only with the
// few near it.
struct SLineBox {
    double smin, smax, tmin, tmax;
};

SLineBox LineBoxST(const std::vector<P2_ST>& line)
{
    // Reads line[0], so the line must not be empty.
    SLineBox box{line[0].s2, line[0].s2, line[0].t2, line[0].t2};
    for (const P2_ST& p : line) {
        box.smin = std::min(box.smin, p.s2);
        box.smax = std::max(box.smax, p.s2);
        box.tmin = std::min(box.tmin, p.t2);
        box.tmax = std::max(box.tmax, p.t2);
    }
    return box;
}

bool TrimClearOfBox(const CTrimLine& trim, const SLineBox& box)
{
    // Wider than the 0.002 tolerance of the crossing test, so a near miss still gets the full
    // search. With smax = 2.0, a trim starting at s = 2.005 is searched and one starting at 2.02
    // is skipped.
    constexpr double kMargin = 0.01;
    const double smin = box.smin, smax = box.smax, tmin = box.tmin, tmax = box.tmax;
    double qsmin = trim.m_p[0].s, qsmax = qsmin, qtmin = trim.m_p[0].t, qtmax = qtmin;
    for (int k = 0; k < trim.m_n; ++k) {
        qsmin = std::min(qsmin, trim.m_p[k].s);
        qsmax = std::max(qsmax, trim.m_p[k].s);
        qtmin = std::min(qtmin, trim.m_p[k].t);
        qtmax = std::max(qtmax, trim.m_p[k].t);
    }
    return qsmin > smax + kMargin || qsmax < smin - kMargin || qtmin > tmax + kMargin || qtmax < tmin - kMargin;
}

bool TrimClearOfLine(const CTrimLine& trim, const std::vector<P2_ST>& line)
{
    if (trim.m_n < 1 || line.empty()) return false;
    return TrimClearOfBox(trim, LineBoxST(line));
}

}  // namespace

int CLineParams::InsertTrimCrossings(const CTrimLine& trim, const CSurface& surface)
{
    constexpr int kPerSegment = 100;
    constexpr int kLimit = 1000;
    if (TrimClearOfLine(trim, m_p)) {
        RemoveDuplicates();
        return 0;
    }
    std::vector<SCrossST> found;
    found.reserve(64);
    SCrossST buffer[kPerSegment];
    for (int k = 0; k + 1 < trim.m_n; ++k) {
        const CTrimPoint& a = trim.m_p[k];
        const CTrimPoint& b = trim.m_p[k + 1];
        const int got = CrossSegmentST(a.s, a.t, b.s, b.t, buffer, kPerSegment);
        // Checked before anything is inserted, so too many crossings leave the line as it was.
        if (static_cast<int>(found.size()) + got > kLimit) {
            ErrorBox("Too many POINT!");
            return 1;
        }
        found.insert(found.end(), buffer, buffer + got);
    }
    if (trim.m_n > 0) {
        const int seg = FindSegmentAtST(trim.m_p[0].s, trim.m_p[0].t);
        if (seg != -1) found.push_back(SCrossST{seg, trim.m_p[0].s, trim.m_p[0].t, 0.0});
    }
    // Insertion waits until the search is over, because each new point shifts the indices behind
    // it. For the same reason rec.index is not used here and InsertBreak looks for the segment
    // afresh.
    for (const SCrossST& rec : found) {
        P2_ST p;
        p.s2 = rec.s;
        p.t2 = rec.t;
        p.mark = 2;
        if (InsertBreak(p, surface)) return 1;
    }
    RemoveDuplicates();
    return 0;
}

int CLineParams::InsertTrimCrossings(const std::vector<CTrimLine*>& trims, const CSurface& surface)
{
    // A trim clear of the line only drops its duplicate points; once that
    // drops none, the line stays as it is until a trim near it changes it.
    bool settled = false;
    bool boxed = false;
    SLineBox box{};
    for (const CTrimLine* trim : trims) {
        if (!trim) continue;
        if (trim->m_n >= 1 && !m_p.empty()) {
            if (!boxed) box = LineBoxST(m_p), boxed = true;
            if (TrimClearOfBox(*trim, box)) {
                if (!settled) {
                    const size_t before = m_p.size();
                    RemoveDuplicates();
                    settled = m_p.size() == before;
                    // If points were dropped, both the box and the settled state are stale. When
                    // 10 points become 9, the next clear trim measures the box again and repeats
                    // the removal; if 9 remain, later clear trims skip both.
                    boxed = settled;
                }
                continue;
            }
        }
        if (InsertTrimCrossings(*trim, surface)) return 1;
        settled = false;
        boxed = false;
    }
    return 0;
}

int CLineParams::ExtractRange(CLineParamsList& array, int a, int b) const
{
    // A single point makes no line, so nothing is appended and the call still succeeds.
    if (a == b) return 0;
    if (a > b) std::swap(a, b);
    if (a < 0 || b >= GetCount()) return 1;
    auto* part = new (std::nothrow) CLineParams;
    if (!part || part->Init(b - a + 1)) {
        delete part;
        // Init has already reported its own shortage, so a message is due only when the object
        // itself could not be created.
        if (!part) ErrorBoxId(kMemoryText);
        return 1;
    }
    for (int i = a; i <= b; ++i) {
        part->m_p[i - a] = m_p[i];
        part->m_p[i - a].mark = 0;
    }
    try {
        array.push_back(part);
    } catch (const std::bad_alloc&) {
        // The list has not taken the part over, so it must be freed here.
        delete part;
        ErrorBoxId(kMemoryText);
        return 1;
    }
    return 0;
}

int CLineParams::SplitAtBreaks(CLineParamsList& array)
{
    const int n = GetCount();
    int first = -1;
    for (int i = 0; i < n; ++i)
        if (m_p[i].mark == 2) {
            first = i;
            break;
        }
    if (first < 0 || first >= n - 1) return 0;
    int end = n - 1;
    // Works back from the end, and neighbouring parts share their break point. With 10 points and
    // breaks at 3 and 6 it appends 6..9, then 3..6, and Resize keeps 0..3. Cutting this line last
    // keeps the source points intact while they are copied.
    for (int start = n - 2; start >= first;) {
        int j = first;
        for (int k = start; k >= first; --k)
            if (m_p[k].mark == 2) {
                j = k;
                break;
            }
        if (ExtractRange(array, j, end)) return 1;
        end = j;
        start = j - 1;
    }
    return Resize(first + 1);
}

int CLineSurface::Set(const CSurface& surface, const CTrimPoint& P, const CTrimPoint& Q)
{
    s1 = P.s, t1 = P.t, s2 = Q.s, t2 = Q.t;
    if (LineEquation2d(s1, t1, s2, t2, a, b, c)) {
        // Clears the second equation so that none from an earlier call remains; S1 to T2 keep
        // their old values.
        A = B = C = 0.0;
        return 1;
    }
    surface.GridToParam(s1, t1, S1, T1);
    surface.GridToParam(s2, t2, S2, T2);
    return LineEquation2d(S1, T1, S2, T2, A, B, C);
}

int UpdateCellRectLines(SCellRect& r)
{
    // The first three edges run counter-clockwise round the rectangle, but the left one runs
    // upward like the right one, so the interior lies on its other side. Code that compares signs
    // across the four lines depends on this order.
    const double corners[4][4] = {
        {r.smin, r.tmin, r.smax, r.tmin},
        {r.smax, r.tmin, r.smax, r.tmax},
        {r.smax, r.tmax, r.smin, r.tmax},
        {r.smin, r.tmin, r.smin, r.tmax},
    };
    int result = 0;
    for (int i = 0; i < 4; ++i) {
        const double* e = corners[i];
        result = LineEquation2d(e[0], e[1], e[2], e[3], r.line[i][0], r.line[i][1], r.line[i][2]);
    }
    return result;
}
