// The kept region of a trimmed surface: whether a parameter point lies in
// the region a group of cut-out lines encloses, and the filters that drop
// crossing curves, line parts and cells falling into removed regions.
#include "surfaces/surface.h"

#include "geometry/geomfunc.h"
#include "surfaces/paramline.h"
#include "surfaces/trimline.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kMaxCrossings = 1024;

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

int CSurface::IsKeptByTrims(double s, double t, const CTrimLineList& group) const
{
    double u, v;
    GridToParam(s, t, u, v);

    // The longest segment of the group: the path to its midpoint decides
    // when nothing lies in between.
    const CTrimLine* longLine = nullptr;
    int longSeg = 0;
    double longest = -1.0;
    for (const CTrimLine* line : group)
        for (int k = 0; k + 1 < line->m_n; ++k) {
            const double len = SegmentLength(*line, k);
            if (len > longest) {
                longest = len;
                longLine = line;
                longSeg = k;
            }
        }
    if (!longLine) return 1;
    double ms, mt;
    SegmentMidpoint2d(longLine->m_p[longSeg].s, longLine->m_p[longSeg].t, longLine->m_p[longSeg + 1].s,
                      longLine->m_p[longSeg + 1].t, ms, mt);

    // The boundary crossed first on the way from the point to that midpoint
    // is the one the point sees.
    const CTrimLine* decisiveLine = longLine;
    int decisiveSeg = longSeg;
    std::vector<SCrossST> buffer(kMaxCrossings);
    int held = 0;
    double nearest = 0.0;
    for (const CTrimLine* line : group) {
        if (held >= kMaxCrossings) break;
        const int got = line->CrossSegmentST(*this, s, t, ms, mt, buffer.data(), kMaxCrossings);
        for (int i = 0; i < got && held < kMaxCrossings; ++i, ++held) {
            const double d = Distance2d(s, t, buffer[i].s, buffer[i].t);
            if (held == 0 || d < nearest) {
                nearest = d;
                decisiveLine = line;
                decisiveSeg = buffer[i].index;
            }
        }
    }

    double a1, b1, a2, b2;
    const CTrimPoint& p = decisiveLine->m_p[decisiveSeg];
    const CTrimPoint& q = decisiveLine->m_p[decisiveSeg + 1];
    GridToParam(p.s, p.t, a1, b1);
    GridToParam(q.s, q.t, a2, b2);
    const int side = SideOfLine2d(a1, b1, a2, b2, u, v);
    return side == decisiveLine->m_dir ? 0 : 1;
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

int CSurface::DropLinesOutsideTrims(std::vector<CLineParams*>& lines, const CTrimLineList& group) const
{
    if (group.empty()) return 0;
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        P2_ST m;
        lines[static_cast<size_t>(i)]->MidOfFirstSegment(m);
        if (IsKeptByTrims(m.s2, m.t2, group) == 0) {
            delete lines[static_cast<size_t>(i)];
            lines.erase(lines.begin() + i);
        }
    }
    return 0;
}

void CSurface::DropPartsOutsideTrims(CTrimLineList& parts, const CTrimLineList& group) const
{
    if (group.empty()) return;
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
        if (IsKeptByTrims(s, t, group) == 0) {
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
    for (auto it = m_Cutout.rbegin(); it != m_Cutout.rend(); ++it) {
        int count = 0;
        if (InsertBreaksToLine(line, *it, count)) return fail();
    }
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
    for (const CTrimLineList& group : GetCutoutGroups()) DropPartsOutsideTrims(m_WorkLine, group);
    out.insert(out.end(), m_WorkLine.begin(), m_WorkLine.end());
    m_WorkLine.clear();
    return 0;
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
