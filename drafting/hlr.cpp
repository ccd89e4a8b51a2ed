#include "drafting/hlr.h"

#include "curves/pointlist/hiddenline.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/line2d.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

constexpr UINT kNoMemoryText = 323;

// What the grid needs of a face beyond its record: its plan box and the
// highest depth its plane reaches over its corners (a face lower than a
// segment by the depth tolerance everywhere cannot hide any of it).
struct FaceBox {
    double xmin, xmax, ymin, ymax, ztop;
};

FaceBox BoxOf(const CFaceRect& f)
{
    FaceBox b{};
    double zmax = 0.0;
    f.Bounds(b.xmin, b.xmax, b.ymin, b.ymax, zmax);
    b.ztop = zmax;
    if (std::fabs(f.plane[2]) >= 1e-12) {
        for (const CPoint3d& c : f.corner) {
            const double z = -(f.plane[0] * c.x + f.plane[1] * c.y + f.plane[3]) / f.plane[2];
            if (std::isfinite(z)) b.ztop = std::max(b.ztop, z);
        }
    } else {
        b.ztop = -HUGE_VAL;  // seen edge-on: hides nothing
    }
    return b;
}

class Grid {
public:
    Grid(int columns, int rows, double xmin, double xmax, double ymin, double ymax)
        : m_Cols(std::max(columns, 1)), m_Rows(std::max(rows, 1)), m_X0(xmin), m_Y0(ymin)
    {
        m_W = (xmax - xmin) / m_Cols;
        m_H = (ymax - ymin) / m_Rows;
        if (!(m_W > 0.0) || !std::isfinite(m_W)) m_W = 1.0;
        if (!(m_H > 0.0) || !std::isfinite(m_H)) m_H = 1.0;
        m_Cells.resize(static_cast<size_t>(m_Cols) * m_Rows);
    }

    int Column(double x) const { return Clamp((x - m_X0) / m_W, m_Cols); }
    int Row(double y) const { return Clamp((y - m_Y0) / m_H, m_Rows); }
    double ColumnLeft(int c) const { return m_X0 + c * m_W; }
    int Columns() const { return m_Cols; }
    std::vector<int>& Cell(int row, int col) { return m_Cells[static_cast<size_t>(row) * m_Cols + col]; }
    const std::vector<int>& Cell(int index) const { return m_Cells[static_cast<size_t>(index)]; }

    // Every face goes into each cell its plan box (widened by the tolerance)
    // reaches: never fewer cells than the face really touches.
    void AddFace(int index, const FaceBox& b, double tol)
    {
        const int c0 = Column(b.xmin - tol), c1 = Column(b.xmax + tol);
        const int r0 = Row(b.ymin - tol), r1 = Row(b.ymax + tol);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) Cell(r, c).push_back(index);
    }

    // The cells a segment (widened by the tolerance) passes through, in
    // cell-number order: column by column, the rows its stretch over that
    // column spans.
    void CellsOfSegment(const CPoint3d& p, const CPoint3d& q, double tol, std::vector<int>& out) const
    {
        out.clear();
        const int c0 = Column(std::min(p.x, q.x) - tol), c1 = Column(std::max(p.x, q.x) + tol);
        const double dx = q.x - p.x;
        for (int c = c0; c <= c1; ++c) {
            double ylo, yhi;
            if (c0 == c1 || std::fabs(dx) < 1e-12) {
                ylo = std::min(p.y, q.y);
                yhi = std::max(p.y, q.y);
            } else {
                const double xa = std::max(std::min(p.x, q.x), ColumnLeft(c) - tol);
                const double xb = std::min(std::max(p.x, q.x), ColumnLeft(c + 1) + tol);
                const double ya = p.y + (q.y - p.y) * (xa - p.x) / dx;
                const double yb = p.y + (q.y - p.y) * (xb - p.x) / dx;
                ylo = std::min(ya, yb);
                yhi = std::max(ya, yb);
            }
            const int r0 = Row(ylo - tol), r1 = Row(yhi + tol);
            for (int r = r0; r <= r1; ++r) out.push_back(r * m_Cols + c);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    static int Clamp(double v, int n)
    {
        if (!(v > 0.0)) return 0;  // NaN too
        if (v >= n) return n - 1;
        return static_cast<int>(v);
    }

    int m_Cols, m_Rows;
    double m_X0, m_Y0, m_W = 1.0, m_H = 1.0;
    std::vector<std::vector<int>> m_Cells;
};

struct Fragment {
    CPoint3d p1, p2;
};

// Cuts one segment against the candidate faces in order; what stays visible
// is left in frags. A visible remnant no longer in the plan than the depth
// tolerance is dropped, as the single-face test does: an edge seen end-on
// that dips under a face leaves no dot.
void CutSegment(const std::vector<CFaceRect>& faces, const std::vector<FaceBox>& boxes,
                const std::vector<int>& candidates, std::vector<Fragment>& frags)
{
    for (int f : candidates) {
        if (frags.empty()) return;
        const FaceBox& b = boxes[static_cast<size_t>(f)];
        const CFaceRect& face = faces[static_cast<size_t>(f)];
        for (size_t i = 0; i < frags.size();) {
            const Fragment fr = frags[i];
            // Cheap refusals that the full test would reach too: no plan
            // overlap, or the face nowhere high enough above the fragment.
            const double zlow = std::min(fr.p1.z, fr.p2.z);
            const double r = kHlrPlanTolerance;
            if (b.ztop < zlow + kHlrDepthTolerance || std::max(fr.p1.x, fr.p2.x) < b.xmin - r ||
                std::min(fr.p1.x, fr.p2.x) > b.xmax + r || std::max(fr.p1.y, fr.p2.y) < b.ymin - r ||
                std::min(fr.p1.y, fr.p2.y) > b.ymax + r) {
                ++i;
                continue;
            }
            hiddenline::Span hidden[2];
            const int n = hiddenline::FaceHiddenSpans(face, fr.p1, fr.p2, kHlrDepthTolerance, hidden,
                                                      kHlrPlanTolerance);
            if (n == 0) {
                ++i;
                continue;
            }
            // What the hidden spans leave, in order along the fragment.
            const CPoint3d d = fr.p2 - fr.p1;
            const double length = std::hypot(d.x, d.y);
            Fragment left[3];
            int kept = 0;
            double from = 0.0;
            for (int h = 0; h <= n; ++h) {
                const double to = h < n ? hidden[h].t0 : 1.0;
                if ((to - from) * length > kHlrDepthTolerance)
                    left[kept++] = {from == 0.0 ? fr.p1 : fr.p1 + d * from, to == 1.0 ? fr.p2 : fr.p1 + d * to};
                if (h < n) from = hidden[h].t1;
            }
            // The first remnant takes the fragment's place; the others go
            // to the end, where they meet this face again in turn.
            if (kept == 0) {
                frags.erase(frags.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            frags[i] = left[0];
            for (int k = 1; k < kept; ++k) frags.push_back(left[k]);
            ++i;
        }
    }
}

}  // namespace

int HlrGridSize(size_t faceCount)
{
    // About four faces a cell, never coarser than 15 x 15, at most 1024 a side.
    const double side = std::ceil(std::sqrt(static_cast<double>(faceCount) / 4.0));
    return static_cast<int>(std::clamp(side, 15.0, 1024.0));
}

int RemoveHiddenSegments(const CHlrInput& input, std::vector<CLine2D*>& out)
{
    out.clear();
    static const std::vector<CFaceRect> kNoFaces;
    static const std::vector<const CLine*> kNoLines;
    const std::vector<CFaceRect>& faces = input.faces ? *input.faces : kNoFaces;
    const std::vector<const CLine*>& polylines = input.polylines ? *input.polylines : kNoLines;
    std::vector<std::unique_ptr<CLine2D>> result;
    try {
        const int n = HlrGridSize(faces.size());
        Grid grid(input.columns > 0 ? input.columns : n, input.rows > 0 ? input.rows : n, input.xmin, input.xmax,
                  input.ymin, input.ymax);
        std::vector<FaceBox> boxes;
        boxes.reserve(faces.size());
        for (size_t i = 0; i < faces.size(); ++i) {
            boxes.push_back(BoxOf(faces[i]));
            // Widened by the reach of a face beside its border too.
            grid.AddFace(static_cast<int>(i), boxes.back(), kHlrCellTolerance + kHlrPlanTolerance);
        }

        std::vector<int> seen(faces.size(), -1);
        std::vector<int> cells, candidates;
        std::vector<Fragment> frags;
        int stamp = 0;
        const int total = static_cast<int>(polylines.size());
        for (int li = 0; li < total; ++li) {
            const CLine* line = polylines[static_cast<size_t>(li)];
            const int np = line ? line->np() : 0;
            for (int si = 0; si + 1 < np; ++si) {
                const CPoint3d p = *line->GetPoint(si);
                const CPoint3d q = *line->GetPoint(si + 1);
                grid.CellsOfSegment(p, q, kHlrCellTolerance, cells);
                candidates.clear();
                ++stamp;
                for (int c : cells)
                    for (int f : grid.Cell(c))
                        if (seen[static_cast<size_t>(f)] != stamp) {
                            seen[static_cast<size_t>(f)] = stamp;
                            candidates.push_back(f);
                        }
                // Face order, not the order the cells bring them in: the
                // visible parts then do not depend on the grid.
                std::sort(candidates.begin(), candidates.end());
                frags.assign(1, Fragment{p, q});
                CutSegment(faces, boxes, candidates, frags);
                for (const Fragment& fr : frags) {
                    const double a[2] = {fr.p1.x, fr.p1.y}, b[2] = {fr.p2.x, fr.p2.y};
                    auto visible = std::make_unique<CLine2D>(a, b);
                    if (visible->np() != 2) throw std::bad_alloc();
                    visible->m_Tag1 = li;
                    visible->m_Tag2 = si;
                    result.push_back(std::move(visible));
                }
            }
            if (input.progress) input.progress(li + 1, total);
        }
        out.reserve(result.size());
    } catch (const std::bad_alloc&) {
        ErrorBoxId(kNoMemoryText);
        return 1;
    } catch (const std::length_error&) {  // a grid larger than memory can address
        ErrorBoxId(kNoMemoryText);
        return 1;
    }
    for (auto& l : result) out.push_back(l.release());
    return 0;
}

int JoinVisibleLines(std::vector<CLine2D*>& lines)
{
    for (CLine2D* l : lines)
        if (!l) return 1;
    // Lines of one source polyline, in list order: only they may join.
    std::map<int, std::vector<size_t>> groups;
    for (size_t i = 0; i < lines.size(); ++i) groups[lines[i]->m_Tag1].push_back(i);
    std::vector<bool> gone(lines.size(), false);
    int failed = 0;
    for (auto& [tag, members] : groups) {
        (void)tag;
        for (size_t mi = 0; mi < members.size() && !failed; ++mi) {
            if (gone[members[mi]]) continue;
            CLine2D* L = lines[members[mi]];
            bool joined = true;
            while (joined && !failed) {
                joined = false;
                for (size_t mk = members.size(); mk-- > 0;) {
                    if (mk == mi || gone[members[mk]]) continue;
                    CLine2D* K = lines[members[mk]];
                    if (L->np() == 0 || K->np() == 0) continue;
                    const CLine2DPoint& lf = L->m_Points[0];
                    const CLine2DPoint& ll = L->m_Points[L->np() - 1];
                    const CLine2DPoint& kf = K->m_Points[0];
                    const CLine2DPoint& kl = K->m_Points[K->np() - 1];
                    auto near = [](const CLine2DPoint& a, const CLine2DPoint& b) {
                        return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y) <
                               kHlrJoinTolerance;
                    };
                    if (!(near(lf, kf) || near(lf, kl) || near(ll, kf) || near(ll, kl))) continue;
                    if (L->Join(K, kHlrJoinTolerance, 0) != 0) {
                        failed = 1;
                        break;
                    }
                    gone[members[mk]] = true;
                    joined = true;
                    break;
                }
            }
        }
    }
    std::vector<CLine2D*> kept;
    kept.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (gone[i]) delete lines[i];
        else kept.push_back(lines[i]);
    }
    lines.swap(kept);
    for (size_t i = lines.size(); i-- > 0;) lines[i]->RemoveCollinearPoints();
    return failed;
}
