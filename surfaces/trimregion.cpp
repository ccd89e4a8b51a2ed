// The kept region of a trimmed surface: whether a parameter point lies in
// the region a group of cut-out lines encloses, and the filters that drop
// crossing curves, line parts and cells falling into removed regions.
#include "surfaces/surface.h"

#include "geometry/geomfunc.h"
#include "surfaces/key_hash.h"
#include "surfaces/paramline.h"
#include "surfaces/trimline.h"
#include "surfaces/trim_farside.h"
#include "surfaces/trimregion.h"
#include "surfaces/trim_breaks.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr int kMaxCrossings = 1024;

// Points of trim lines this near one another (natural parameters) are one,
// as segments this short are no segments to the crossing search.
constexpr double kSamePoint = 1e-6;
// A crossing this near a segment's end (natural parameters, and within a
// tenth of the segment) is taken for a crossing at the corner there: the
// crossing search takes a line's start within this of the path as met.
constexpr double kNearCorner = 1e-3;

// The crossings found along one path, read before the next path is
// followed. One table per thread serves every test: a test of its own was
// cleared for each group cut into a face (a cylinder's wall has two), which
// cost more than the few points asked of it.
SCrossST* CrossingTable()
{
    thread_local std::vector<SCrossST> table(kMaxCrossings);
    return table.data();
}

double SegmentLength(const CTrimLine& line, int k)
{
    return Distance2d(line.m_p[k].s, line.m_p[k].t, line.m_p[k + 1].s, line.m_p[k + 1].t);
}

}  // namespace

std::vector<CTrimLineList> CSurface::GetCutoutGroups() const
{
    std::vector<CTrimLineList> groups;
    for (CTrimLine* line : m_Cutout) {
        if (groups.empty() || groups.back().back()->m_trimNo != line->m_trimNo) groups.emplace_back();
        groups.back().push_back(line);
    }
    return groups;
}

std::shared_ptr<const std::vector<CTrimLineList>> CSurface::CutoutGroups() const
{
    SCutoutGroups& c = m_CutoutGroups;
    bool same = c.groups && c.lines.size() == m_Cutout.size();
    for (size_t i = 0; same && i < m_Cutout.size(); ++i)
        same = c.lines[i] == m_Cutout[i] && c.numbers[i] == m_Cutout[i]->m_trimNo;
    if (same) return c.groups;
    c.lines.assign(m_Cutout.begin(), m_Cutout.end());
    c.numbers.resize(m_Cutout.size());
    for (size_t i = 0; i < m_Cutout.size(); ++i) c.numbers[i] = m_Cutout[i]->m_trimNo;
    c.groups = std::make_shared<const std::vector<CTrimLineList>>(GetCutoutGroups());
    return c.groups;
}

CTrimRegionTest::CTrimRegionTest(const CSurface& surface, const CTrimLineList& group)
    : m_Surface(surface)
{
    // The longest segment of the group: the path to its midpoint decides
    // when nothing lies in between.
    double longest = -1.0;
    for (const CTrimLine* line : group)
        for (int k = 0; k + 1 < line->m_n; ++k) {
            const double len = SegmentLength(*line, k);
            if (len > longest) {
                longest = len;
                m_LongLine = line;
                m_LongSeg = k;
            }
        }
    if (!m_LongLine) return;
    SegmentMidpoint2d(m_LongLine->m_p[m_LongSeg].s, m_LongLine->m_p[m_LongSeg].t, m_LongLine->m_p[m_LongSeg + 1].s,
                      m_LongLine->m_p[m_LongSeg + 1].t, m_MidS, m_MidT);
    surface.GridToParam(m_MidS, m_MidT, m_MidX, m_MidY);
    // Crossings are compared in the natural parameters, so that unequal
    // grid spacing does not bend the comparison.
    m_Lines.resize(group.size());
    for (size_t i = 0; i < group.size(); ++i) {
        Line& l = m_Lines[i];
        const CTrimLine* line = group[i];
        l.line = line;
        const size_t n = line->m_n > 0 ? static_cast<size_t>(line->m_n) : 0;
        l.x.resize(n);
        l.y.resize(n);
        l.along.resize(n);
        for (size_t k = 0; k < n; ++k) surface.GridToParam(line->m_p[k].s, line->m_p[k].t, l.x[k], l.y[k]);
        const size_t segs = n > 0 ? n - 1 : 0;
        l.a.assign(segs, 0.0);
        l.b.assign(segs, 0.0);
        l.c.assign(segs, 0.0);
        l.usable.assign(segs, 0);
        for (size_t k = 0; k < segs; ++k)
            l.usable[k] = !(Distance2d(l.x[k], l.y[k], l.x[k + 1], l.y[k + 1]) < 1e-6 ||
                            LineEquation2d(l.x[k], l.y[k], l.x[k + 1], l.y[k + 1], l.a[k], l.b[k], l.c[k]));
        for (size_t from = 0; from < segs; from += kRun) {
            const size_t to = std::min(segs, from + kRun);
            std::array<double, 4> box{l.x[from], l.x[from], l.y[from], l.y[from]};
            for (size_t k = from + 1; k <= to; ++k) {
                box[0] = std::min(box[0], l.x[k]), box[1] = std::max(box[1], l.x[k]);
                box[2] = std::min(box[2], l.y[k]), box[3] = std::max(box[3], l.y[k]);
            }
            l.runs.push_back(box);
        }
        for (size_t from = 0; from < l.runs.size(); from += kSpan) {
            const size_t to = std::min(l.runs.size(), from + kSpan);
            std::array<double, 4> box = l.runs[from];
            bool number = true;
            for (size_t r = from; r < to; ++r) {
                const std::array<double, 4>& run = l.runs[r];
                for (const double v : run) number = number && !std::isnan(v);
                box[0] = std::min(box[0], run[0]), box[1] = std::max(box[1], run[1]);
                box[2] = std::min(box[2], run[2]), box[3] = std::max(box[3], run[3]);
            }
            // A run whose box is not a number is never passed over: neither
            // is its span.
            if (!number) box[0] = std::numeric_limits<double>::quiet_NaN();
            l.spans.push_back(box);
        }
    }
}

int CTrimRegionTest::Cross(Line& l, double S1, double T1, double midX, double midY, double a, double b, double c,
                           SCrossST* out, int capacity) const
{
    const int n = l.line->m_n;
    if (capacity <= 0 || n < 1) return 0;
    auto value = [&](size_t k) { return a * l.x[k] + b * l.y[k] + c; };
    int count = 0;
    if (std::fabs(value(0)) < 0.001 && ProjectsOntoSegment2d(l.x[0], l.y[0], S1, T1, midX, midY, 0.001)) {
        out[0].index = 0;
        out[0].s = l.x[0];
        out[0].t = l.y[0];
        count = 1;
    }
    // A segment can cross the path only if its ends lie on both sides of
    // the path's line or it ends on it (within 1e-6): a run whose box has
    // all four corners beyond twice that on one side holds no such segment.
    // A closed line meets the path's line in a few places, and its runs
    // elsewhere are passed over whole.
    constexpr double kAway = 2e-6;
    const int segs = n - 1;
    // Whether the box lies wholly to one side, beyond kAway. The value at
    // a corner, rounded as it is, bounds the values at every point of the
    // box on that side: a span passed over so holds only runs that would
    // each be passed over.
    auto aside = [&](const std::array<double, 4>& box) {
        const double c00 = a * box[0] + b * box[2] + c, c10 = a * box[1] + b * box[2] + c;
        const double c01 = a * box[0] + b * box[3] + c, c11 = a * box[1] + b * box[3] + c;
        const bool above = c00 > kAway && c10 > kAway && c01 > kAway && c11 > kAway;
        const bool below = c00 < -kAway && c10 < -kAway && c01 < -kAway && c11 < -kAway;
        return above || below;
    };
    // A crossing counts only where it lies on the path (to 0.002 along
    // it): a run whose box lies clear of the path's box holds none. The
    // box is widened by far more than that, as a crossing with a segment
    // nearly along the path's line is worked out less closely.
    const double reach = 0.002 + 1e-2 * (1.0 + Distance2d(S1, T1, midX, midY));
    const double pathBox[4] = {std::min(S1, midX) - reach, std::max(S1, midX) + reach, std::min(T1, midY) - reach,
                               std::max(T1, midY) + reach};
    auto offPath = [&](const std::array<double, 4>& box) {
        return box[0] > pathBox[1] || box[1] < pathBox[0] || box[2] > pathBox[3] || box[3] < pathBox[2];
    };
    constexpr int kSpanSegs = kRun * kSpan;
    for (int from = 0; from < segs; from += kRun) {
        if (from % kSpanSegs == 0 && aside(l.spans[static_cast<size_t>(from / kSpanSegs)])) {
            if (count >= capacity) {
                ErrorBox("Too many POINT!");
                break;
            }
            from += kSpanSegs - kRun;
            continue;
        }
        const std::array<double, 4>& box = l.runs[static_cast<size_t>(from / kRun)];
        if (aside(box) || offPath(box)) {
            if (count >= capacity) {
                ErrorBox("Too many POINT!");
                break;
            }
            continue;
        }
        const int to = std::min(segs, from + kRun);
        for (int k = from; k <= to; ++k) l.along[static_cast<size_t>(k)] = value(static_cast<size_t>(k));
        bool full = false;
        for (int k = from; k < to; ++k) {
            if (count >= capacity) {
                ErrorBox("Too many POINT!");
                full = true;
                break;
            }
            const size_t K = static_cast<size_t>(k);
            if (!l.usable[K]) continue;
            // Only a segment whose ends lie on both sides of the path's line
            // (or that ends on it) can cross the path.
            const double dA = l.along[K];
            if (std::fabs(dA) < 1e-6) continue;
            const double dB = l.along[K + 1];
            const bool endOn = std::fabs(dB) < 1e-6;
            if (!endOn && !((dA > 0.0 && dB < 0.0) || (dA < 0.0 && dB > 0.0))) continue;
            double x = 0, y = 0;
            if (IntersectLines2d(a, b, c, l.a[K], l.b[K], l.c[K], x, y)) continue;
            if (SegmentCrossesPath(dA, dB, k + 2 < n, [&] { return value(K + 2); }, x, y, S1, T1, midX, midY)) {
                out[count].index = k;
                out[count].s = x;
                out[count].t = y;
                ++count;
            }
        }
        if (full) break;
    }
    for (int i = 0; i < count; ++i) {
        out[i].s = m_Surface.ParamToGridS(out[i].s);
        out[i].t = m_Surface.ParamToGridT(out[i].t);
    }
    return count;
}

int CTrimRegionTest::IsKept(double s, double t)
{
    if (!m_LongLine) return 1;
    double u, v;
    m_Surface.GridToParam(s, t, u, v);
    const int side = SideVia(s, t, u, v, m_LongLine, m_LongSeg, m_MidX, m_MidY);
    if (side != 2) return side;
    // The point lies on the line of the segment that decided, away from
    // the segment: the path ran along the lines (a cell's centre on the
    // run of a straight crossing line), which says nothing. Other
    // segments, not in line with the point, decide instead; a few of them
    // at most, the first ones that are.
    constexpr int kMostTries = 8;
    int tries = 0;
    for (const Line& l : m_Lines)
        for (size_t k = 0; k + 1 < l.x.size() && tries < kMostTries; ++k)
            if (l.usable[k] && std::fabs(l.a[k] * u + l.b[k] * v + l.c[k]) > 1e-6 && ++tries &&
                Distance2d(l.x[k], l.y[k], l.x[k + 1], l.y[k + 1]) > 1e-3) {
                const int k2 = static_cast<int>(k);
                double ms, mt, mx, my;
                SegmentMidpoint2d(l.line->m_p[k2].s, l.line->m_p[k2].t, l.line->m_p[k2 + 1].s, l.line->m_p[k2 + 1].t, ms,
                                  mt);
                m_Surface.GridToParam(ms, mt, mx, my);
                const int other = SideVia(s, t, u, v, l.line, k2, mx, my);
                if (other != 2) return other;
            }
    return 1;
}

int CTrimRegionTest::SideVia(double s, double t, double u, double v, const CTrimLine* refLine, int refSeg, double midX,
                             double midY)
{
    // The boundary crossed first on the way from the point to the midpoint
    // is the one the point sees.
    const CTrimLine* decisiveLine = refLine;
    int decisiveSeg = refSeg;
    const Line* decisive = nullptr;
    double nearestS = 0.0, nearestT = 0.0;
    double a = 0, b = 0, c = 0;
    const bool path = !(Distance2d(u, v, midX, midY) < 1e-6 || LineEquation2d(u, v, midX, midY, a, b, c));
    int held = 0;
    double nearest = 0.0;
    SCrossST* crossings = CrossingTable();
    for (Line& line : m_Lines) {
        if (held >= kMaxCrossings) break;
        const int got = path ? Cross(line, u, v, midX, midY, a, b, c, crossings, kMaxCrossings) : 0;
        for (int i = 0; i < got && held < kMaxCrossings; ++i, ++held) {
            const double d = Distance2d(s, t, crossings[i].s, crossings[i].t);
            if (held == 0 || d < nearest) {
                nearest = d;
                decisiveLine = line.line;
                decisiveSeg = crossings[i].index;
                decisive = &line;
                nearestS = crossings[i].s, nearestT = crossings[i].t;
            }
        }
    }
    // A path through a corner of the boundary, or past it nearer than the
    // crossing search tells apart (a star's tip it only touches, one it cuts
    // a hair's breadth from its point, or a line's start it takes as met),
    // meets two segments there in either order, and the side of either
    // one's line says nothing of the point beyond the corner: the corner's
    // wedge does.
    if (decisive) {
        const size_t k = static_cast<size_t>(decisiveSeg);
        double x = 0, y = 0;
        m_Surface.GridToParam(nearestS, nearestT, x, y);
        const double length = Distance2d(decisive->x[k], decisive->y[k], decisive->x[k + 1], decisive->y[k + 1]);
        const double near = std::min(kNearCorner, 0.1 * length);
        const double toStart = Distance2d(x, y, decisive->x[k], decisive->y[k]);
        const double toEnd = Distance2d(x, y, decisive->x[k + 1], decisive->y[k + 1]);
        if (std::min(toStart, toEnd) < near) {
            const int corner = SideAtCorner(*decisive, decisiveSeg + (toStart <= toEnd ? 0 : 1), u, v);
            if (corner >= 0) return corner;
        }
    }

    double a1, b1, a2, b2;
    const CTrimPoint& p = decisiveLine->m_p[decisiveSeg];
    const CTrimPoint& q = decisiveLine->m_p[decisiveSeg + 1];
    m_Surface.GridToParam(p.s, p.t, a1, b1);
    m_Surface.GridToParam(q.s, q.t, a2, b2);
    const int side = SideOfLine2d(a1, b1, a2, b2, u, v);
    // A point on the segment itself stays, as the side test has it; only
    // one in line with it but beyond its ends is left undecided.
    if (side == 2 && !ProjectsOntoSegment2d(u, v, a1, b1, a2, b2, 1e-9)) return 2;
    return side == decisiveLine->m_dir ? 0 : 1;
}

int CTrimRegionTest::SideAtCorner(const Line& l, int j, double u, double v) const
{
    const size_t J = static_cast<size_t>(j);
    const double vx = l.x[J], vy = l.y[J];
    if (Distance2d(u, v, vx, vy) < kSamePoint) return -1;
    auto away = [&](const Line& m, size_t i) { return Distance2d(m.x[i], m.y[i], vx, vy) >= kSamePoint; };
    auto atCorner = [&](const Line& m, size_t i) { return !away(m, i); };
    // The nearest point of the boundary before the corner and after it, on
    // this line or, past its ends, on the line of the group that ends
    // (starts) at the corner.
    auto before = [&](double& px, double& py, int& dir) {
        const Line* m = &l;
        size_t i = J;
        for (int pass = 0; pass < 2; ++pass) {
            while (i > 0) {
                --i;
                if (away(*m, i)) {
                    px = m->x[i], py = m->y[i], dir = m->line->m_dir;
                    return true;
                }
            }
            if (pass == 1) break;
            const Line* prior = nullptr;
            for (const Line& o : m_Lines)
                if (o.x.size() >= 2 && atCorner(o, o.x.size() - 1) && (&o != &l || J + 1 < o.x.size())) prior = &o;
            if (!prior) return false;
            m = prior;
            i = m->x.size() - 1;
        }
        return false;
    };
    auto after = [&](double& nx, double& ny, int& dir) {
        const Line* m = &l;
        size_t i = J;
        for (int pass = 0; pass < 2; ++pass) {
            while (i + 1 < m->x.size()) {
                ++i;
                if (away(*m, i)) {
                    nx = m->x[i], ny = m->y[i], dir = m->line->m_dir;
                    return true;
                }
            }
            if (pass == 1) break;
            const Line* next = nullptr;
            for (const Line& o : m_Lines)
                if (o.x.size() >= 2 && atCorner(o, 0) && (&o != &l || J > 0)) next = &o;
            if (!next) return false;
            m = next;
            i = 0;
        }
        return false;
    };
    double px = 0, py = 0, nx = 0, ny = 0;
    int dirBefore = 0, dirAfter = 0;
    if (!before(px, py, dirBefore) || !after(nx, ny, dirAfter) || dirBefore != dirAfter) return -1;
    const double d1x = vx - px, d1y = vy - py, d2x = nx - vx, d2y = ny - vy, wx = u - vx, wy = v - vy;
    const double w = std::hypot(wx, wy);
    const double c1 = (d1x * wy - d1y * wx) / (std::hypot(d1x, d1y) * w);
    const double c2 = (d2x * wy - d2y * wx) / (std::hypot(d2x, d2y) * w);
    if (std::fabs(c1) < 1e-12 || std::fabs(c2) < 1e-12) return 2;
    // Left of a corner that turns left is left of both its sides; left of
    // one that turns right, left of either.
    const bool turnsLeft = d1x * d2y - d1y * d2x >= 0.0;
    const bool left = turnsLeft ? (c1 > 0.0 && c2 > 0.0) : (c1 > 0.0 || c2 > 0.0);
    const int side = left ? 1 : 0;
    return side == dirBefore ? 0 : 1;
}

int CSurface::DropLinesOnCutSide(std::vector<CLineParams*>& lines, const CTrimLine& trim) const
{
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        P2_ST m;
        lines[static_cast<size_t>(i)]->MidOfFirstSegment(m);
        if (TrimLineRelation(m.s2, m.t2, trim) == trim.m_dir) {
            delete lines[static_cast<size_t>(i)];
            lines.erase(lines.begin() + i);
        }
    }
    return 0;
}

// The answers of the face's closed cut-out groups beyond their boxes. A new
// line on a face with many holes is tested against every group, and it lies
// beyond the boxes of nearly all of them: with the answer kept, such a group
// costs a pass over its points instead of a region test. An answer is kept
// with everything it depends on (the grid's parameter values along its
// first row and column, and the group's lines: their points, sides and
// numbers) and used only where all of that is equal, so the copies of a
// face made for a Boolean operation share the answers of their cut-outs.
struct SGroupOutsideCache {
    struct Entry {
        std::vector<double> content;
        STrimFarSide far;
    };
    std::unordered_map<uint64_t, Entry> entries;
};

namespace {

// Hands what a group's answer depends on to `take`, number by number.
template <class Take>
void VisitGroupContent(const CSurface& surface, const CTrimLineList& group, Take&& take)
{
    const int np = surface.m_np, nl = surface.m_nl;
    take(np), take(nl);
    if (surface.m_Nodes && np > 0 && nl > 0) {
        for (int i = 0; i < np; ++i) take(surface.m_Nodes[i].s);
        for (int j = 0; j < nl; ++j) take(surface.m_Nodes[static_cast<ptrdiff_t>(j) * np].t);
    }
    take(static_cast<double>(group.size()));
    for (const CTrimLine* line : group) {
        take(line->m_n), take(line->m_dir), take(line->m_trimNo);
        for (int k = 0; k < line->m_n; ++k) take(line->m_p[k].s), take(line->m_p[k].t);
    }
}

uint64_t Bits(double v)
{
    uint64_t w = 0;
    std::memcpy(&w, &v, sizeof v);
    return w;
}

// The key an answer is filed under, read from a few of the group's numbers
// (the grid's size, each line's count, side and number, its first, middle
// and last points): a face with many holes asks for the answers of all of
// them at every new line, and hashing every point cost more than the
// comparison that follows. Groups sharing a key only take turns in the
// cache; the comparison decides.
uint64_t ContentKey(const CSurface& surface, const CTrimLineList& group)
{
    CKeyHash hash;
    auto take = [&](double v) { hash.Value(v); };
    take(surface.m_np), take(surface.m_nl), take(static_cast<double>(group.size()));
    for (const CTrimLine* line : group) {
        take(line->m_n), take(line->m_dir), take(line->m_trimNo);
        for (const int k : {0, line->m_n / 2, line->m_n - 1})
            if (k >= 0 && k < line->m_n) take(line->m_p[k].s), take(line->m_p[k].t);
    }
    return hash.Get();
}

// Bitwise equal, so that a kept answer is used only for the very same input.
// The numbers are read in the order VisitGroupContent hands them over, each
// line's points in one run without a test per number: a face with many holes
// compares every earlier group at each new line.
bool SameContent(const std::vector<double>& kept, const CSurface& surface, const CTrimLineList& group)
{
    const double* at = kept.data();
    const double* const end = at + kept.size();
    auto same = [&](double v) {
        if (at == end || Bits(*at) != Bits(v)) return false;
        ++at;
        return true;
    };
    const int np = surface.m_np, nl = surface.m_nl;
    if (!same(np) || !same(nl)) return false;
    if (surface.m_Nodes && np > 0 && nl > 0) {
        if (end - at < static_cast<ptrdiff_t>(np) + nl) return false;
        uint64_t differ = 0;
        for (int i = 0; i < np; ++i) differ |= Bits(*at++) ^ Bits(surface.m_Nodes[i].s);
        for (int j = 0; j < nl; ++j) differ |= Bits(*at++) ^ Bits(surface.m_Nodes[static_cast<ptrdiff_t>(j) * np].t);
        if (differ) return false;
    }
    if (!same(static_cast<double>(group.size()))) return false;
    for (const CTrimLine* line : group) {
        if (!same(line->m_n) || !same(line->m_dir) || !same(line->m_trimNo)) return false;
        if (line->m_n <= 0) continue;
        if (end - at < 2 * static_cast<ptrdiff_t>(line->m_n)) return false;
        uint64_t differ = 0;
        for (int k = 0; k < line->m_n; ++k, at += 2)
            differ |= (Bits(at[0]) ^ Bits(line->m_p[k].s)) | (Bits(at[1]) ^ Bits(line->m_p[k].t));
        if (differ) return false;
    }
    return at == end;
}

// The group's answer beyond its box (not known for open groups).
STrimFarSide GroupOutside(const CSurface& surface, const CTrimLineList& group)
{
    if (group.empty() || !group.front()) return {};
    if (!surface.m_GroupOutside) surface.m_GroupOutside = std::make_shared<SGroupOutsideCache>();
    auto& entries = surface.m_GroupOutside->entries;
    const uint64_t key = ContentKey(surface, group);
    auto it = entries.find(key);
    if (it != entries.end() && SameContent(it->second.content, surface, group)) return it->second.far;
    // Entries of groups gone since are dropped now and then.
    if (entries.size() > 4 * surface.m_Cutout.size() + 64) entries.clear();
    std::unique_ptr<CTrimRegionTest> region;
    const STrimFarSide far = TrimFarSideOf(group, [&](double s, double t) {
        if (!region) region = std::make_unique<CTrimRegionTest>(surface, group);
        return region->IsKept(s, t);
    });
    std::vector<double> content;
    VisitGroupContent(surface, group, [&](double v) { content.push_back(v); });
    entries[key] = {std::move(content), far};
    return far;
}

// The hash and the box of an edge's points, and whether they equal the
// points kept: what the pass over the edges makes of an edge depends on
// its points alone, besides the cut-out groups.
uint64_t EdgeHash(const CTrimLine& edge, double& smin, double& smax, double& tmin, double& tmax)
{
    CKeyHash hash;
    auto take = [&](double v) { hash.Value(v); };
    take(edge.m_n);
    smin = tmin = HUGE_VAL;
    smax = tmax = -HUGE_VAL;
    for (int k = 0; k < edge.m_n; ++k) {
        const CTrimPoint& p = edge.m_p[k];
        take(p.s), take(p.t);
        smin = std::min(smin, p.s), smax = std::max(smax, p.s);
        tmin = std::min(tmin, p.t), tmax = std::max(tmax, p.t);
    }
    return hash.Get();
}

std::vector<double> EdgeContent(const CTrimLine& edge)
{
    std::vector<double> content;
    content.reserve(1 + 2 * static_cast<size_t>(std::max(edge.m_n, 0)));
    content.push_back(edge.m_n);
    for (int k = 0; k < edge.m_n; ++k) content.push_back(edge.m_p[k].s), content.push_back(edge.m_p[k].t);
    return content;
}

bool SameEdge(const std::vector<double>& kept, const CTrimLine& edge)
{
    if (kept.size() != 1 + 2 * static_cast<size_t>(std::max(edge.m_n, 0)) || Bits(kept[0]) != Bits(edge.m_n))
        return false;
    for (int k = 0; k < edge.m_n; ++k)
        if (Bits(kept[1 + 2 * static_cast<size_t>(k)]) != Bits(edge.m_p[k].s) ||
            Bits(kept[2 + 2 * static_cast<size_t>(k)]) != Bits(edge.m_p[k].t))
            return false;
    return true;
}

}  // namespace

// A face cut by many holes is passed over after every cut, and nearly all of
// its edges lie far from the newest hole: an edge found bordering the kept
// region all along stays so while the groups it was judged against stay
// and every group added since keeps all beyond its box, the edge lying
// beyond it. Such an edge is not sampled again.
struct SSettledEdges {
    std::vector<std::shared_ptr<const std::vector<double>>> groups;  // what each group's answers depend on, in order
    std::unordered_map<uint64_t, std::shared_ptr<const std::vector<double>>> edges;  // by hash, the points
    // Each group's answer beyond its box, where the pass asked for it.
    std::vector<STrimFarSide> far;
    std::vector<char> known;
};

STrimFarSide CSurface::KeptBeyondBox(const CTrimLineList& group) const { return GroupOutside(*this, group); }

int CSurface::IsKeptByTrims(double s, double t, const CTrimLineList& group) const
{
    // A point beyond the group's box (a face with many holes is asked about
    // every hole at once) takes the group's kept answer there.
    const STrimFarSide far = GroupOutside(*this, group);
    if (far.Holds(s, t)) return far.answer;
    CTrimRegionTest test(*this, group);
    return test.IsKept(s, t);
}

int CSurface::DropLinesOutsideTrims(std::vector<CLineParams*>& lines, const CTrimLineList& group) const
{
    // Nothing to ask about: the group's answer is not looked up either (a
    // face with many holes is passed over group by group for every line).
    if (group.empty() || lines.empty()) return 0;
    const STrimFarSide far = GroupOutside(*this, group);
    std::unique_ptr<CTrimRegionTest> region;
    auto kept = [&](double s, double t) {
        if (far.Holds(s, t)) return far.answer;
        if (!region) region = std::make_unique<CTrimRegionTest>(*this, group);
        return region->IsKept(s, t);
    };
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        P2_ST m;
        lines[static_cast<size_t>(i)]->MidOfFirstSegment(m);
        if (kept(m.s2, m.t2) == 0) {
            delete lines[static_cast<size_t>(i)];
            lines.erase(lines.begin() + i);
        }
    }
    return 0;
}

void CSurface::DropPartsOutsideTrims(CTrimLineList& parts, const CTrimLineList& group) const
{
    if (group.empty() || parts.empty()) return;
    const STrimFarSide far = GroupOutside(*this, group);
    std::unique_ptr<CTrimRegionTest> region;
    auto kept = [&](double s, double t) {
        if (far.Holds(s, t)) return far.answer;
        if (!region) region = std::make_unique<CTrimRegionTest>(*this, group);
        return region->IsKept(s, t);
    };
    for (int i = static_cast<int>(parts.size()) - 1; i >= 0; --i) {
        const CTrimLine* part = parts[static_cast<size_t>(i)];
        double s = 0.0, t = 0.0;
        if (part->m_n >= 2) {
            s = (part->m_p[0].s + part->m_p[1].s) / 2;
            t = (part->m_p[0].t + part->m_p[1].t) / 2;
        } else if (part->m_n == 1) {
            s = part->m_p[0].s;
            t = part->m_p[0].t;
        }
        if (kept(s, t) == 0) {
            delete part;
            parts.erase(parts.begin() + i);
        }
    }
}

int CSurface::ClipLineByTrims(CTrimLine* line, CTrimLineList& out)
{
    if (!line || m_Cutout.empty()) return 0;
    // The work list is empty between calls, also after a failure.
    auto fail = [this]() {
        DeleteTrimLineList(m_WorkLine);
        return 1;
    };
    if (InsertBreaksOfCutouts(*this, *line)) return fail();
    if (line->SplitAtBreaks(m_WorkLine)) return fail();
    // The line keeps its first part; a copy of it joins the parts, so that
    // the caller's line is never deleted by the filters.
    if (line->GetLength() > 0.01) {
        auto* first = new CTrimLine;
        if (first->Copy(line)) {
            delete first;
            return fail();
        }
        m_WorkLine.push_back(first);
    }
    const auto groups = CutoutGroups();
    for (const CTrimLineList& group : *groups) DropPartsOutsideTrims(m_WorkLine, group);
    out.insert(out.end(), m_WorkLine.begin(), m_WorkLine.end());
    m_WorkLine.clear();
    return 0;
}

void DropEdgesAwayFromRegion(CSurface& surface)
{
    if (surface.m_Cutout.empty()) return;
    const std::vector<CTrimLineList> groups = surface.GetCutoutGroups();
    // Two points beside every edge are asked of every group: each group's
    // answer beyond its box is looked up once, not once a point (a face
    // with many holes has as many edges as groups), and its region test is
    // built once, when a point first lies within the box. The answers are
    // those of CSurface::IsKeptByTrims.
    std::vector<STrimFarSide> far(groups.size());
    std::vector<char> known(groups.size(), 0);
    std::vector<std::unique_ptr<CTrimRegionTest>> regions(groups.size());
    // A step across the edge, in grid units, well above the trims' own
    // tolerance and well below any cell.
    constexpr double kAcross = 1e-3;
    // Every point an edge's pass asks lies within this of the edge's box.
    constexpr double kReach = 2 * kAcross;
    // The groups whose box the edge being passed over comes near, and
    // whether one it stays beyond removes all round it: a group beyond
    // whose box the edge lies answers every point of the pass alike, and
    // a face with many holes has as many groups as edges.
    std::vector<size_t> near;
    bool awayRemoved = false;
    auto nearGroups = [&](double smin, double smax, double tmin, double tmax) {
        near.clear();
        awayRemoved = false;
        for (size_t g = 0; g < groups.size(); ++g) {
            if (groups[g].empty()) continue;
            if (!known[g]) far[g] = GroupOutside(surface, groups[g]), known[g] = 1;
            const STrimFarSide& f = far[g];
            if (f.known && (smax + kReach < f.smin || smin - kReach > f.smax || tmax + kReach < f.tmin ||
                            tmin - kReach > f.tmax)) {
                awayRemoved = awayRemoved || !f.answer;
                continue;
            }
            near.push_back(g);
        }
    };
    auto kept = [&](double s, double t) {
        if (awayRemoved) return false;
        for (const size_t g : near) {
            if (far[g].Holds(s, t)) {
                if (!far[g].answer) return false;
                continue;
            }
            if (!regions[g]) regions[g] = std::make_unique<CTrimRegionTest>(surface, groups[g]);
            if (!regions[g]->IsKept(s, t)) return false;
        }
        return true;
    };
    // An edge is looked at along its whole length: a later cut may take
    // away what only a part of it bounded (a crossing line that stops a
    // chord's sag short of the face's border leaves that border whole), and
    // that part must go while the rest stays. Samples this far apart in
    // grid units along the edge, and no more than this many.
    constexpr double kSampleStep = 0.02;
    constexpr int kMostSamples = 64;
    // An edge's points by their distance along it in grid units.
    struct Walk {
        const CTrimLine* edge = nullptr;
        std::vector<double> at;  // the distance at each point
        void Reset(const CTrimLine* e)
        {
            edge = e;
            at.assign(1, 0.0);
            for (int k = 0; k + 1 < e->m_n; ++k)
                at.push_back(at.back() + std::hypot(e->m_p[k + 1].s - e->m_p[k].s, e->m_p[k + 1].t - e->m_p[k].t));
        }
        double Length() const { return at.back(); }
        void Point(double u, double& s, double& t) const
        {
            u = std::clamp(u, 0.0, Length());
            const auto it = std::upper_bound(at.begin(), at.end(), u);
            const int k = std::clamp(static_cast<int>(it - at.begin()) - 1, 0, edge->m_n - 2);
            const double span = at[k + 1] - at[k], f = span > 0.0 ? (u - at[k]) / span : 0.0;
            s = edge->m_p[k].s + f * (edge->m_p[k + 1].s - edge->m_p[k].s);
            t = edge->m_p[k].t + f * (edge->m_p[k + 1].t - edge->m_p[k].t);
        }
    };
    // Whether the edge at distance u along it has the kept region on one
    // side at least; the way across is taken over a short stretch, so that
    // the jitter of a traced line's points does not turn it.
    auto borders = [&](const Walk& walk, double u) {
        const double reach = std::min(2 * kAcross, 0.5 * walk.Length());
        double s0, t0, s1, t1, s, t;
        walk.Point(u - reach, s0, t0);
        walk.Point(u + reach, s1, t1);
        walk.Point(u, s, t);
        const double ds = s1 - s0, dt = t1 - t0, length = std::hypot(ds, dt);
        if (!(length > 0.0)) return true;
        const double ns = -dt / length * kAcross, nt = ds / length * kAcross;
        return kept(s + ns, t + nt) || kept(s - ns, t - nt);
    };
    struct Sample {
        double u;
        bool on;
    };
    // The groups added since the last pass, when the earlier ones are all
    // still there in order and each new one keeps all beyond its box.
    auto settled = std::make_shared<SSettledEdges>();
    settled->groups.reserve(groups.size());
    const SSettledEdges* before = surface.m_SettledEdges.get();
    bool reuse = before && before->groups.size() <= groups.size();
    for (size_t g = 0; g < groups.size(); ++g) {
        if (reuse && g < before->groups.size() && SameContent(*before->groups[g], surface, groups[g])) {
            settled->groups.push_back(before->groups[g]);
            if (before->known[g]) far[g] = before->far[g], known[g] = 1;
            continue;
        }
        reuse = reuse && g >= before->groups.size();
        auto content = std::make_shared<std::vector<double>>();
        VisitGroupContent(surface, groups[g], [&](double v) { content->push_back(v); });
        settled->groups.push_back(std::move(content));
    }
    std::vector<size_t> added;
    for (size_t g = reuse ? before->groups.size() : groups.size(); g < groups.size(); ++g) {
        far[g] = GroupOutside(surface, groups[g]), known[g] = 1;
        if (!far[g].known || !far[g].answer) reuse = false;
        added.push_back(g);
    }
    double smin, smax, tmin, tmax;  // the box of the edge passed over
    auto unchanged = [&](const CTrimLine& edge, uint64_t& hash) {
        hash = EdgeHash(edge, smin, smax, tmin, tmax);
        if (!reuse) return false;
        const auto it = before->edges.find(hash);
        if (it == before->edges.end() || !SameEdge(*it->second, edge)) return false;
        for (const size_t g : added) {
            const STrimFarSide& f = far[g];
            if (!(smax + kReach < f.smin || smin - kReach > f.smax || tmax + kReach < f.tmin || tmin - kReach > f.tmax))
                return false;
        }
        settled->edges.emplace(hash, it->second);
        return true;
    };
    std::vector<Sample> samples;
    Walk walk;
    for (int i = surface.GetEdgeCount() - 1; i >= 0; --i) {
        CTrimLine* edge = surface.GetEdge(i);
        if (edge->m_n < 2) continue;
        uint64_t hash = 0;
        if (unchanged(*edge, hash)) continue;
        nearGroups(smin, smax, tmin, tmax);
        walk.Reset(edge);
        const double length = walk.Length();
        // A stub no longer than a few steps across is not broken, only kept
        // or dropped whole: where a plane meets a side along a line that
        // only grazes the face's rim, the line is clipped to a stub of the
        // trims' tolerance, which runs over a part the face does not keep.
        // It is asked at a few points along it, since one at its middle can
        // fall on the very point where it touches the kept region.
        const bool stub = length < 10 * kAcross;
        if (stub && !(length > kAcross)) continue;
        constexpr int kStubSamples = 4;
        const int m = stub ? kStubSamples
                           : std::clamp(static_cast<int>(std::ceil(length / kSampleStep)), 1, kMostSamples);
        samples.clear();
        for (int j = 0; j < m; ++j) {
            const double u = length * (j + 0.5) / m;
            samples.push_back({u, borders(walk, u)});
        }
        const size_t on = static_cast<size_t>(
            std::count_if(samples.begin(), samples.end(), [](const Sample& q) { return q.on; }));
        auto keep = [&]() { settled->edges.emplace(hash, std::make_shared<const std::vector<double>>(EdgeContent(*edge))); };
        if (stub) {
            if (on == 0) surface.RemoveEdge(i);
            else keep();
            continue;
        }
        if (on == samples.size()) {
            keep();
            continue;
        }
        if (on == 0) {
            surface.RemoveEdge(i);
            continue;
        }
        // Part of the edge borders nothing: it is broken where the samples
        // change, and the parts away from the region go. A lone sample off
        // the region is taken for the trims' own tolerance and left.
        std::vector<double> changes;
        for (size_t q = 0; q + 1 < samples.size(); ++q) {
            if (samples[q].on == samples[q + 1].on) continue;
            const size_t offAt = samples[q].on ? q + 1 : q;
            const bool lone = (offAt == 0 || samples[offAt - 1].on) && (offAt + 1 == samples.size() || samples[offAt + 1].on);
            if (lone) continue;
            double lo = samples[q].u, hi = samples[q + 1].u;
            for (int it = 0; it < 40 && hi - lo > 1e-9; ++it) {
                const double mid = 0.5 * (lo + hi);
                (borders(walk, mid) == samples[q].on ? lo : hi) = mid;
            }
            changes.push_back(0.5 * (lo + hi));
        }
        if (changes.empty()) {
            keep();
            continue;
        }
        bool failed = false;
        // The places of all the breaks are found before the first goes in:
        // a break adds a point to the edge, and the walk's distances, taken
        // before, would then put the next break in the wrong place.
        std::vector<std::pair<double, double>> at(changes.size());
        for (size_t c = 0; c < changes.size(); ++c) walk.Point(changes[c], at[c].first, at[c].second);
        for (const auto& [s, t] : at) {
            SSurfacePoint p;
            if (surface.EvaluateFull(s, t, p, 3) != 0) {
                failed = true;
                break;
            }
            p.s = s, p.t = t;
            if (edge->InsertBreak(p) != 0) {
                failed = true;
                break;
            }
        }
        std::vector<CTrimLine*> parts;
        if (failed || edge->SplitAtBreaks(parts) != 0) {
            for (CTrimLine* part : parts) delete part;
            continue;
        }
        const int firstNew = surface.GetEdgeCount();
        for (CTrimLine* part : parts)
            if (surface.AddEdge(part) != 0) delete part;
        // The parts (the new ones at the end, this edge keeping the first)
        // each judged at their middle.
        for (int j = surface.GetEdgeCount() - 1; j >= i; --j) {
            if (j > i && j < firstNew) continue;
            const CTrimLine* part = surface.GetEdge(j);
            if (part->m_n < 2) continue;
            Walk partWalk;
            partWalk.Reset(part);
            if (!borders(partWalk, 0.5 * partWalk.Length())) surface.RemoveEdge(j);
        }
    }
    settled->far = std::move(far);
    settled->known = std::move(known);
    surface.m_SettledEdges = std::move(settled);
}

int CSurface::BreakEdgesByTrims(const CTrimLineList& lines)
{
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!*it || InsertEdgeBreaks(**it)) return 1;
    return 0;
}

int CSurface::AddIntersectionLines(const CSurface& other, std::vector<CLineParams*>& lines, int invert)
{
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        CLineParams* line = lines[static_cast<size_t>(i)];
        line->RemoveDuplicates();
        if (line->GetCount() < 2) {
            delete line;
            lines.erase(lines.begin() + i);
        }
    }
    for (const CLineParams* line : lines)
        if (IsOffBorder(*line) && AddLineCrossing(other, *line, invert)) return 1;
    return 0;
}

int CSurface::InterpolateOtherParams(P2_ST& X, const P2_ST& A, const P2_ST& B) const
{
    CPoint3d PX, PA, PB;
    if (Evaluate(X.s2, X.t2, PX, 3) || Evaluate(A.s2, A.t2, PA, 3) || Evaluate(B.s2, B.t2, PB, 3)) return 1;
    const double span = PA.DistanceTo(PB);
    // Neighbours at one place give no proportion: X takes A's parameters.
    const double k = span > 1e-12 ? PA.DistanceTo(PX) / span : 0.0;
    X.s1 = A.s1 + k * (B.s1 - A.s1);
    X.t1 = A.t1 + k * (B.t1 - A.t1);
    return 0;
}

CKeptByGroups::CKeptByGroups(const CSurface& surface, std::shared_ptr<const std::vector<CTrimLineList>> groups)
    : m_Surface(surface), m_Groups(std::move(groups))
{
    if (!m_Groups) return;
    const size_t n = m_Groups->size();
    m_Far.resize(n);
    m_Regions.resize(n);
    for (size_t g = 0; g < n; ++g) {
        m_Far[g] = GroupOutside(surface, (*m_Groups)[g]);
        if (m_Far[g].known && m_Far[g].answer) m_Filed.push_back(g);
        else m_Always.push_back(g);
    }
    // A few groups are asked directly; a bucket per group or so otherwise.
    constexpr size_t kFewGroups = 8;
    if (m_Filed.size() <= kFewGroups) {
        m_Always.insert(m_Always.end(), m_Filed.begin(), m_Filed.end());
        std::sort(m_Always.begin(), m_Always.end());
        m_Filed.clear();
        return;
    }
    const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(m_Filed.size()))), 1, 64);
    m_Boxes.Reset(1.0, surface.m_np, 1.0, surface.m_nl, side);
    for (const size_t g : m_Filed) {
        const STrimFarSide& f = m_Far[g];
        const double box[4] = {f.smin, f.smax, f.tmin, f.tmax};
        m_Boxes.Add(box);
    }
}

CKeptByGroups::~CKeptByGroups() = default;

bool CKeptByGroups::KeptByGroup(size_t g, double s, double t)
{
    const STrimFarSide& f = m_Far[g];
    if (f.Holds(s, t)) return f.answer != 0;
    if (!m_Regions[g]) m_Regions[g] = std::make_unique<CTrimRegionTest>(m_Surface, (*m_Groups)[g]);
    return m_Regions[g]->IsKept(s, t) != 0;
}

bool CKeptByGroups::IsKept(double s, double t)
{
    if (!m_Groups) return true;
    for (const size_t g : m_Always)
        if (!KeptByGroup(g, s, t)) return false;
    if (m_Filed.empty()) return true;
    const double at[4] = {s, s, t, t};
    if (m_Boxes.Gather(at, m_Met)) {
        for (const int place : m_Met)
            if (!KeptByGroup(m_Filed[static_cast<size_t>(place)], s, t)) return false;
        return true;
    }
    for (const size_t g : m_Filed)
        if (!KeptByGroup(g, s, t)) return false;
    return true;
}
