// The surface's trim lists: pending and applied trim lines, the side of a
// parameter point against a trim line, breaking edges where trim lines cross
// them, and trim lines made from polylines, crossings, plane sections and
// the silhouette of a grid line.
#include "surfaces/surface.h"

#include "geometry/geomfunc.h"
#include "geometry/plane.h"
#include "platform/messages.h"
#include "surfaces/paramline.h"
#include "surfaces/trim_breaks.h"
#include "surfaces/trim_farside.h"
#include "surfaces/trimline.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr UINT kNoTrimSideText = 408;
constexpr int kCrossCapacity = 1024;

// The crossings found along one segment, read before the next segment is
// followed. One table per thread: a fresh cleared one per question cost
// more than the question itself, asked for every edge of a face at every
// cut.
SCrossST* CrossTable()
{
    thread_local std::vector<SCrossST> table(kCrossCapacity);
    return table.data();
}

struct SBox2d {
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    void Add(double x, double y)
    {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    bool Reaches(double x, double y, double margin) const
    {
        return x >= xmin - margin && x <= xmax + margin && y >= ymin - margin && y <= ymax + margin;
    }
    bool Meets(const SBox2d& o, double margin) const
    {
        return xmin <= o.xmax + margin && o.xmin <= xmax + margin && ymin <= o.ymax + margin && o.ymin <= ymax + margin;
    }
};

// Whether no break can come of the trim on the line: their crossings lie
// on both (within 0.002 of the trim's segments, in natural parameters) and
// the trim's ends break the line only within 0.0003 of it (in grid
// coordinates), so lines whose boxes stay apart by more than that have
// none. A face with many cut-outs then breaks a new line only at the few
// near it instead of crossing every segment of every one.
// Bounds of the natural parameters over a box of grid coordinates: the map
// is linear between whole grid coordinates along each direction, so the
// box's sides and the whole coordinates between them bound it. False where
// that would take many steps (the caller then maps every point).
bool NaturalBoundsOfGridBox(const CSurface& surface, const SBox2d& grid, SBox2d& out)
{
    constexpr double kMaxSteps = 64.0;
    if (!std::isfinite(grid.xmin) || !std::isfinite(grid.xmax) || !std::isfinite(grid.ymin) ||
        !std::isfinite(grid.ymax) || grid.xmax - grid.xmin > kMaxSteps || grid.ymax - grid.ymin > kMaxSteps)
        return false;
    auto along = [&](double lo, double hi, bool s) {
        auto at = [&](double g) {
            double x = 0.0, y = 0.0;
            surface.GridToParam(s ? g : 1.0, s ? 1.0 : g, x, y);
            return s ? x : y;
        };
        double a = at(lo), b = a;
        auto add = [&](double g) {
            const double v = at(g);
            a = std::min(a, v), b = std::max(b, v);
        };
        add(hi);
        for (double k = std::ceil(lo); k < hi; k += 1.0) add(k);
        // Room for the rounding of points mapped one by one.
        const double room = 1e-9 * (1.0 + std::fabs(a) + std::fabs(b));
        return std::pair(a - room, b + room);
    };
    const auto [xmin, xmax] = along(grid.xmin, grid.xmax, true);
    const auto [ymin, ymax] = along(grid.ymin, grid.ymax, false);
    out.xmin = xmin, out.xmax = xmax, out.ymin = ymin, out.ymax = ymax;
    return true;
}

// A line's boxes for LinesApart, each found when first asked for: a trim
// tested against every edge of a face keeps its own boxes for all of them.
class CLineBoxes {
public:
    CLineBoxes(const CSurface& surface, const CTrimLine& line) : m_Surface(surface), m_Line(line)
    {
        for (int i = 0; i < line.m_n; ++i) m_Grid.Add(line.m_p[i].s, line.m_p[i].t);
    }
    const CTrimLine& Line() const { return m_Line; }
    const SBox2d& Grid() const { return m_Grid; }
    // Natural bounds of the grid box; null where they cannot be had cheaply.
    const SBox2d* Bounds()
    {
        if (!m_BoundsDone) {
            m_HasBounds = NaturalBoundsOfGridBox(m_Surface, m_Grid, m_Bounds);
            m_BoundsDone = true;
        }
        return m_HasBounds ? &m_Bounds : nullptr;
    }
    // The box of the points mapped one by one to natural parameters.
    const SBox2d& Natural()
    {
        if (!m_NaturalDone) {
            for (int i = 0; i < m_Line.m_n; ++i) {
                double x, y;
                m_Surface.GridToParam(m_Line.m_p[i].s, m_Line.m_p[i].t, x, y);
                m_Natural.Add(x, y);
            }
            m_NaturalDone = true;
        }
        return m_Natural;
    }

private:
    const CSurface& m_Surface;
    const CTrimLine& m_Line;
    SBox2d m_Grid, m_Bounds, m_Natural;
    bool m_BoundsDone = false, m_HasBounds = false, m_NaturalDone = false;
};

bool LinesApart(CLineBoxes& line, CLineBoxes& trim)
{
    const CTrimLine& t = trim.Line();
    if (line.Line().m_n < 1 || t.m_n < 1) return false;
    constexpr double kCrossMargin = 0.01, kEndMargin = 0.001;
    for (int end : {0, t.m_n - 1})
        if (line.Grid().Reaches(t.m_p[end].s, t.m_p[end].t, kEndMargin)) return false;
    // First from the grid boxes alone: natural bounds of each box hold the
    // natural box of its points, so bounds apart mean boxes apart.
    if (const SBox2d* lineBounds = line.Bounds())
        if (const SBox2d* trimBounds = trim.Bounds())
            if (!lineBounds->Meets(*trimBounds, kCrossMargin)) return true;
    return !line.Natural().Meets(trim.Natural(), kCrossMargin);
}

// The breaks of the trim on the line inserted into it; their count.
// lineBoxes, when given, are the line's own boxes as it is now.
int InsertBreaks(const CSurface& surface, CTrimLine* line, CLineBoxes& trimBoxes, int& count,
                 CLineBoxes* lineBoxes = nullptr)
{
    const CTrimLine* trim = &trimBoxes.Line();
    count = 0;
    {
        std::optional<CLineBoxes> own;
        if (!lineBoxes) lineBoxes = &own.emplace(surface, *line);
        if (LinesApart(*lineBoxes, trimBoxes)) return 0;
    }
    std::vector<SCrossST> breaks;
    SCrossST* buffer = CrossTable();
    for (int k = 0; k + 1 < trim->m_n; ++k) {
        const CTrimPoint& a = trim->m_p[k];
        const CTrimPoint& b = trim->m_p[k + 1];
        const int got = line->CrossSegmentST(surface, a.s, a.t, b.s, b.t, buffer, kCrossCapacity);
        breaks.insert(breaks.end(), buffer, buffer + got);
        if (breaks.size() > 1000) {
            ErrorBox("Too many POINT!");
            return 1;
        }
    }
    for (int end : {0, trim->m_n - 1}) {
        if (end < 0 || trim->m_n == 0) continue;
        const CTrimPoint& p = trim->m_p[end];
        const int seg = line->FindSegmentAtST(p.s, p.t);
        if (seg >= 0) breaks.push_back(SCrossST{seg, p.s, p.t, 0.0});
    }
    count = static_cast<int>(breaks.size());
    if (breaks.empty()) return 0;
    for (const SCrossST& b : breaks) {
        SSurfacePoint p;
        if (surface.EvaluateFull(b.s, b.t, p, 3)) return 1;
        p.s = b.s;
        p.t = b.t;
        if (line->InsertBreak(p)) return 1;
    }
    line->RemoveClosePoints(0.0003);
    return 0;
}

}  // namespace

void SegmentMidpoint2d(double s1, double t1, double s2, double t2, double& s, double& t)
{
    if (Distance2d(s1, t1, s2, t2) < 1e-6) {
        s = s1;
        t = t1;
        return;
    }
    s = (s1 + s2) / 2;
    t = (t1 + t2) / 2;
}

int CSurface::AddTrimLine(CTrimLine* line)
{
    if (!line) {
        ErrorBox("BAD line to add!\n=NULL");
        return 1;
    }
    // A line that cannot be cleaned or is too short to trim anything is not
    // kept; the surface owns it either way, so it is deleted here.
    if (line->RemoveClosePoints(0.0001) == 0 && line->GetLength() >= 0.0001) m_TrimLine.push_back(line);
    else delete line;
    return 0;
}

void CSurface::UnTrim()
{
    ClearCutouts();
    ClearEdges();
    m_Tessellated = 0;
}

CTrimLine* CSurface::GetOutlineLine(int i)
{
    if (i < 0 || i >= static_cast<int>(m_Outline.size())) return nullptr;
    return m_Outline[static_cast<size_t>(i)];
}

int CSurface::TrimLineRelation(double s, double t, const CTrimLine& line) const
{
    if (line.m_n < 2) return 2;
    double u, v;
    GridToParam(s, t, u, v);
    auto sideOf = [&](int k) {
        double a1, b1, a2, b2;
        GridToParam(line.m_p[k].s, line.m_p[k].t, a1, b1);
        GridToParam(line.m_p[k + 1].s, line.m_p[k + 1].t, a2, b2);
        return SideOfLine2d(a1, b1, a2, b2, u, v);
    };
    if (line.m_n == 2) return sideOf(0);
    const int far = line.FarthestSegmentST(s, t);
    double ms, mt;
    SegmentMidpoint2d(line.m_p[far].s, line.m_p[far].t, line.m_p[far + 1].s, line.m_p[far + 1].t, ms, mt);
    SCrossST* cross = CrossTable();
    const int n = line.CrossSegmentST(*this, s, t, ms, mt, cross, kCrossCapacity);
    int reference = far;
    double best = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = Distance2d(s, t, cross[i].s, cross[i].t);
        if (i == 0 || d < best) {
            best = d;
            reference = cross[i].index;
        }
    }
    return sideOf(reference);
}

int CSurface::InsertBreaksToLine(CTrimLine* line, const CTrimLine* trim, int& count)
{
    if (!line) {
        ErrorBox("line==NULL\nCSurface::InsertBreaksToLine");
        return 1;
    }
    if (!trim) {
        ErrorBox("trim==NULL\nCSurface::InsertBreaksToLine");
        return 1;
    }
    CLineBoxes trimBoxes(*this, *trim);
    return InsertBreaks(*this, line, trimBoxes, count);
}

int InsertBreaksOfCutouts(const CSurface& surface, CTrimLine& line)
{
    // The line's boxes serve every cut-out it lies apart from, and are made
    // again only after breaks went into it: a new hole's line is tried
    // against every hole of the face before it.
    std::optional<CLineBoxes> boxes;
    for (auto it = surface.m_Cutout.rbegin(); it != surface.m_Cutout.rend(); ++it) {
        if (!*it) {
            ErrorBox("trim==NULL\nCSurface::InsertBreaksToLine");
            return 1;
        }
        if (!boxes) boxes.emplace(surface, line);
        CLineBoxes trimBoxes(surface, **it);
        int count = 0;
        if (InsertBreaks(surface, &line, trimBoxes, count, &*boxes)) return 1;
        if (count > 0) boxes.reset();
    }
    return 0;
}

int CSurface::InsertEdgeBreaks(const CTrimLine& trim)
{
    if (m_Edge.empty() && BuildEdges()) return 1;
    CLineBoxes trimBoxes(*this, trim);
    for (int i = GetEdgeCount() - 1; i >= 0; --i) {
        CTrimLine* edge = m_Edge[static_cast<size_t>(i)];
        int breaks = 0;
        if (!edge) {
            ErrorBox("line==NULL\nCSurface::InsertBreaksToLine");
            return 1;
        }
        if (InsertBreaks(*this, edge, trimBoxes, breaks)) return 1;
        if (!breaks) continue;
        const int status = edge->SplitAtBreaks(m_WorkLine);
        // The parts become edges even when the split reports a failure, so
        // that none is left in the work list.
        int failed = status;
        for (CTrimLine* part : m_WorkLine)
            if (AddEdge(part)) {
                delete part;
                failed = 1;
            }
        m_WorkLine.clear();
        if (failed) return 1;
    }
    return 0;
}

int CSurface::RemoveCutEdges(const CTrimLine& trim)
{
    const CTrimLine* const lines[1] = {&trim};
    const STrimFarSide far = TrimFarSideOf(lines, [&](double s, double t) { return TrimLineRelation(s, t, trim); });
    for (int i = GetEdgeCount() - 1; i >= 0; --i) {
        const CTrimLine* edge = m_Edge[static_cast<size_t>(i)];
        if (edge->m_n < 1) continue;
        double s, t;
        if (edge->m_n >= 2) {
            s = (edge->m_p[0].s + edge->m_p[1].s) / 2;
            t = (edge->m_p[0].t + edge->m_p[1].t) / 2;
        } else {
            s = edge->m_p[0].s;
            t = edge->m_p[0].t;
        }
        const int side = far.Holds(s, t) ? far.answer : TrimLineRelation(s, t, trim);
        if (side == trim.m_dir && RemoveEdge(i)) return 1;
    }
    return 0;
}

CTrimLine* CSurface::MakeTrimLine(const std::vector<CPoint3d>& points, const SSurfacePoint& inner)
{
    const int n = static_cast<int>(points.size());
    auto line = std::make_unique<CTrimLine>(n);
    if (n == 0 || line->m_n != n) return nullptr;
    line->m_type = 1;
    SParamRange range;
    GetParamRange(range, 1);
    range.code = 3;
    SSurfacePoint at;
    if (ProjectPoint(points[0], range, 0.001, at)) {
        ErrorBox("No Normal for 1-st Point!");
        return nullptr;
    }
    for (int i = 0; i < n; ++i) {
        SSurfacePoint next;
        if (ProjectPointFrom(points[static_cast<size_t>(i)], range, 0.001, at.s, at.t, next)) {
            ErrorBox("No Normal ");
            return nullptr;
        }
        at = next;
        CTrimPoint& p = line->m_p[i];
        p.x = at.P.x, p.y = at.P.y, p.z = at.P.z;
        p.s = at.s;
        p.t = at.t;
    }
    const int side = TrimLineRelation(inner.s, inner.t, *line);
    if (side == 2) {
        ErrorBoxId(kNoTrimSideText);
        return nullptr;
    }
    line->m_dir = side == 0 ? 1 : 0;
    line->ResetSpline();
    return line.release();
}

int CSurface::AddLineCrossing(const CSurface& other, const CLineParams& params, int invert)
{
    if (params.GetCount() < 2) return 0;
    auto line = std::make_unique<CTrimLine>();
    for (const P2_ST& q : params.m_p) {
        SSurfacePoint p;
        if (EvaluateFull(q.s1, q.t1, p, 3) || line->AppendPoint(p, 0)) return 1;
    }
    // The side is read where the two surfaces cross most clearly: at a
    // point where they touch (a line's end where two cylinders of equal
    // radius meet) their normals are parallel and tell nothing.
    size_t at = 0;
    double clearest = -1.0;
    SSurfacePoint o, first;
    for (size_t k = 0; k + 1 < params.m_p.size(); ++k) {
        SSurfacePoint ok, fk;
        if (other.EvaluateFull(params.m_p[k].s2, params.m_p[k].t2, ok, 3)) return 1;
        if (EvaluateFull(params.m_p[k].s1, params.m_p[k].t1, fk, 3)) return 1;
        const CPoint3d cross = ok.N.Cross(fk.N);
        const double sine = std::sqrt(cross.Dot(cross) / std::max(ok.N.Dot(ok.N) * fk.N.Dot(fk.N), 1e-300));
        if (sine > clearest) clearest = sine, at = k, o = ok, first = fk;
        // Clear enough: the first such point decides.
        if (sine > 0.2) break;
    }
    CPoint3d next;
    if (Evaluate(params.m_p[at + 1].s1, params.m_p[at + 1].t1, next, 3)) return 1;
    CPoint3d D;
    D.SetUnitDirection(first.P, next);
    const int side = o.N.SideOfPlaneOf(D, first.N);
    if (side == 2) {
        ErrorBox("Не определено направление обрезки!\n AddLineCrossing");
        return 1;
    }
    int dir = side;
    if (invert) dir = 1 - dir;
    if (m_Flip) dir = 1 - dir;
    line->m_dir = static_cast<unsigned char>(dir);
    if (line->ResetSpline()) return 1;
    return AddTrimLine(line.release());
}

int CSurface::OffsetTrimLine(CTrimLine& line, double dist) const
{
    for (int i = 0; i < line.m_n; ++i) {
        CTrimPoint& p = line.m_p[i];
        SSurfacePoint e;
        if (EvaluateFull(p.s, p.t, e, 3)) return 1;
        p.x += e.N.x * dist;
        p.y += e.N.y * dist;
        p.z += e.N.z * dist;
    }
    return line.UpdateSpline();
}

int CSurface::IsOffBorder(const CLineParams& params) const
{
    if (params.GetCount() == 0) return 0;
    auto all = [&](auto value, double border) {
        return std::all_of(params.m_p.begin(), params.m_p.end(),
                           [&](const P2_ST& p) { return std::fabs(value(p) - border) < 0.0003; });
    };
    auto s = [](const P2_ST& p) { return p.s1; };
    auto t = [](const P2_ST& p) { return p.t1; };
    if (all(s, 1.0) || all(t, 1.0) || all(s, m_np) || all(t, m_nl)) return 0;
    return 1;
}

CTrimLine* CSurface::SectionTrimLine(double s1, double s2, double t1, double t2, const CPlane& plane) const
{
    CPoint3d onPlane;
    if (plane.Project(CPoint3d(0.0, 0.0, 0.0), onPlane)) return nullptr;
    const CPoint3d normal(plane.a, plane.b, plane.c);
    SParamRange range;
    range.sFrom = s1;
    range.sTo = s2;
    range.tFrom = t1;
    range.tTo = t2;
    range.code = 3;
    std::vector<CPoint7d> nodes;
    std::vector<double> st;
    if (SectionNodes(range, onPlane, normal, 0.001, nodes, &st)) return nullptr;
    const int n = static_cast<int>(nodes.size());
    if (n == 0 || n > CTrimLine::kMaxPoints || st.size() < 2 * nodes.size()) return nullptr;
    auto line = std::make_unique<CTrimLine>(n);
    if (line->m_n != n) return nullptr;
    for (int k = 0; k < n; ++k) {
        CTrimPoint& p = line->m_p[k];
        const CPoint7d& q = nodes[static_cast<size_t>(k)];
        p.x = q.x, p.y = q.y, p.z = q.z;
        p.tx = q.tx, p.ty = q.ty, p.tz = q.tz;
        p.s = st[2 * static_cast<size_t>(k)];
        p.t = st[2 * static_cast<size_t>(k) + 1];
    }
    line->UpdateSpline();
    return line.release();
}

int CSurface::IntersectPlane(CTrimLineList& out, const CPlane& plane)
{
    if (EnsureNet(0.1)) return 1;
    // The net's cells cut by the plane, with the (s, t) of the section ends.
    struct Piece {
        CQuadVertex a, b;
        bool used = false;
    };
    std::vector<Piece> pieces;
    for (int i = 0; i + 1 < m_Net.m_nl; ++i)
        for (int j = 0; j + 1 < m_Net.m_np; ++j) {
            auto v = [this](int jj, int ii) {
                const SSurfacePoint* n = m_Net.P(jj, ii);
                return CQuadVertex(n->P, n->N, n->s, n->t);
            };
            CQuadCell cell;
            cell.SetVertices(v(j, i), v(j + 1, i), v(j + 1, i + 1), v(j, i + 1));
            cell.Update(0);
            Piece piece;
            if (cell.SectionByPlane(plane, piece.a, piece.b) == 0) pieces.push_back(piece);
        }
    if (pieces.empty()) return 0;
    // Pieces chained by their ends (0.02 apart at most) make one coarse line;
    // its (s, t) box bounds the traced section.
    for (size_t start = 0; start < pieces.size(); ++start) {
        if (pieces[start].used) continue;
        pieces[start].used = true;
        double smin = std::min(pieces[start].a.s, pieces[start].b.s);
        double smax = std::max(pieces[start].a.s, pieces[start].b.s);
        double tmin = std::min(pieces[start].a.t, pieces[start].b.t);
        double tmax = std::max(pieces[start].a.t, pieces[start].b.t);
        CPoint3d ends[2] = {pieces[start].a.P, pieces[start].b.P};
        for (bool grew = true; grew;) {
            grew = false;
            for (Piece& p : pieces) {
                if (p.used) continue;
                bool joins = false;
                for (CPoint3d& e : ends) {
                    if (e.DistanceTo(p.a.P) < 0.02) {
                        e = p.b.P;
                        joins = true;
                        break;
                    }
                    if (e.DistanceTo(p.b.P) < 0.02) {
                        e = p.a.P;
                        joins = true;
                        break;
                    }
                }
                if (!joins) continue;
                p.used = true;
                grew = true;
                smin = std::min({smin, p.a.s, p.b.s});
                smax = std::max({smax, p.a.s, p.b.s});
                tmin = std::min({tmin, p.a.t, p.b.t});
                tmax = std::max({tmax, p.a.t, p.b.t});
            }
        }
        smin = std::max(smin - 0.1, 1.0);
        smax = std::min(smax + 0.1, static_cast<double>(m_np));
        tmin = std::max(tmin - 0.1, 1.0);
        tmax = std::min(tmax + 0.1, static_cast<double>(m_nl));
        if (CTrimLine* line = SectionTrimLine(smin, smax, tmin, tmax, plane)) out.push_back(line);
    }
    return 0;
}

CTrimLine* CSurface::SilhouettePointsOnLine(int j) const
{
    if (m_np < 3 || j < 0 || j >= m_nl) return nullptr;
    auto line = std::make_unique<CTrimLine>();
    const double t = j + 1.0;
    auto normalZ = [&](double s, SSurfacePoint& p) { return EvaluateFull(s, t, p, 3) == 0; };
    for (int i = 0; i + 1 < m_np; ++i) {
        SSurfacePoint a, b;
        if (!normalZ(i + 1.0, a) || !normalZ(i + 2.0, b)) continue;
        const bool change = (a.N.z >= 0.0 && b.N.z < 0.0) || (a.N.z <= 0.0 && b.N.z > 0.0);
        if (!change) continue;
        // Bisection: step while both ends keep one strict sign.
        double x = i, h = 1.0;
        SSurfacePoint last = a;
        for (int k = 0; k < 100 && h > 0.00001; ++k) {
            h /= 2;
            SSurfacePoint p, q;
            if (!normalZ(x + 1.0, p) || !normalZ(x + 1.0 + h, q)) break;
            last = p;
            if ((p.N.z > 0.0 && q.N.z > 0.0) || (p.N.z < 0.0 && q.N.z < 0.0)) x += h;
        }
        normalZ(x + 1.0, last);
        if (line->AppendPoint(last, 0)) return nullptr;
    }
    std::stable_sort(line->m_p, line->m_p + line->m_n,
                     [](const CTrimPoint& a, const CTrimPoint& b) { return a.s > b.s; });
    if (line->m_n > 1) line->ResetSpline();
    return line.release();
}
