// The cell face's geometry: derived data, queries, builders, transforms,
// and the operations that reshape or cut the cells.
#include "surfaces/face.h"

#include "curves/pointlist/line.h"
#include "geometry/geomfunc.h"
#include "geometry/selectprim.h"
#include "platform/messages.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr UINT kStrNoMemory = 323;  // "Проблемма с памятью!"
constexpr UINT kStrNoCommonEdge = 382;  // "Клетки не имеют общих границ!"
// Two corners closer than this count as the same point when smoothing and unfolding; Unfold also
// uses the number as an angle tolerance, in radians.
constexpr double kZeroDistance = 0.0003;

// Barycentric containment of (s, t) in the parameter triangle a, b, c.
bool InParamTriangle(const CQuadVertex& a, const CQuadVertex& b, const CQuadVertex& c, double s, double t)
{
    // The tolerance is in barycentric units, so it scales with the triangle. A point on the edge
    // between two cells is inside both, and a search then settles on the first it meets.
    constexpr double tol = 0.00001;
    const double det = (b.s - a.s) * (c.t - a.t) - (c.s - a.s) * (b.t - a.t);
    // A collapsed triangle contains nothing. This is the normal case for a three-cornered cell,
    // whose V3 repeats V2: its second half V0, V2, V3 has a determinant of zero and only the first
    // half counts.
    if (std::fabs(det) < 1e-300) return false;
    // Dividing by the signed determinant makes the winding irrelevant. With a = (0,0), b = (2,0),
    // c = (0,2) and the point (0.5, 1), det is 4, u is 0.25 and v is 0.5; their sum 0.75 is below
    // 1, so the point is inside.
    const double u = ((s - a.s) * (c.t - a.t) - (c.s - a.s) * (t - a.t)) / det;
    const double v = ((b.s - a.s) * (t - a.t) - (s - a.s) * (b.t - a.t)) / det;
    return u >= -tol && v >= -tol && u + v <= 1.0 + tol;
}

// Four corners at exactly (0, 0) stand for "no parameter corners"; a single coordinate other than
// zero is enough to count as having them.
bool HasParamCorners(const CQuadCell& c)
{
    for (const auto& corner : c.m_Corner2d)
        if (corner[0] != 0.0 || corner[1] != 0.0) return true;
    return false;
}

CPoint3d MeanNormal(const CQuadCell& c)
{
    CPoint3d n;
    c.GetMeanNormal(n);
    return n;
}

}  // namespace

// ---- Derived data and queries ----------------------------------------------

void CFace::UpdateCells()
{
    CPoint3d sum;
    for (CQuadCell& c : m_Cells) {
        // Edge lines come from the corners in the surface's parameter
        // plane; a cell that has none (made from positions, or loaded) keeps
        // its areas from the positions alone.
        c.Update(m_Edges && HasParamCorners(c) ? 1 : 0);
        sum += c.m_Center;
    }
    UpdateBounds(sum);
}

// The cheaper form of UpdateCells: cells with edge lines are taken as they are, so they must have
// been updated since their last change, or the face's centre is summed from stale values.
void CFace::UpdateCellsAfterCut()
{
    CPoint3d sum;
    for (CQuadCell& c : m_Cells) {
        UpdateCellAfterCut(c);
        sum += c.m_Center;
    }
    UpdateBounds(sum);
}

void CFace::UpdateCellAfterCut(CQuadCell& cell) const
{
    // Updating with edge lines again gives what the cell holds.
    if (!(m_Edges && HasParamCorners(cell))) cell.Update(0);
}

// The argument must be the sum of the m_Center of the cells. Their plain mean becomes the face's
// centre, a large cell weighing no more than a small one, and the radius then reaches the farthest
// corner. RayHits rejects lines by this sphere, so it has to be refreshed after corners move or
// cells are added.
void CFace::UpdateBounds(const CPoint3d& sum)
{
    m_Center = m_Cells.empty() ? CPoint3d() : sum * (1.0 / static_cast<double>(m_Cells.size()));
    // The largest square of a distance, rooted once: the root keeps the
    // order of the squares, so this is the largest distance as each vertex's
    // own would give it (those whose square leaves the normal range are
    // measured on their own, as the distance does).
    double radius = 0.0, most = -1.0;
    const CPoint3d o = m_Center;
    const CCellList& cells = m_Cells;
    for (const CQuadCell& c : cells)
        for (const CQuadVertex* v : {&c.V0, &c.V1, &c.V2, &c.V3}) {
            const double dx = o.x - v->P.x, dy = o.y - v->P.y, dz = o.z - v->P.z;
            const double sq = dx * dx + dy * dy + dz * dz;
            // A corner exactly at the centre has a square of zero and so also takes the second
            // branch, where it adds nothing to the radius.
            if (sq >= DBL_MIN && sq <= DBL_MAX) most = std::max(most, sq);
            else radius = std::max(radius, VectorLength(dx, dy, dz));
        }
    // A negative "most" means that no square fell in the normal range, so there is no root to
    // take.
    m_Radius = most >= 0.0 ? std::max(radius, std::sqrt(most)) : radius;
    m_ListDirty = 1;
}

// Lets a caller that already knows the bounds of the cells spare GetBoundBox the gathering. The
// bounds belong to one version of the list: if the cells have changed since, they are dropped
// without a word and the next query gathers afresh.
void CFace::NoteBoundBox(uint64_t version, const double lo[3], const double hi[3]) const
{
    if (version != m_Cells.Version()) return;
    std::copy(lo, lo + 3, m_BoxLo);
    std::copy(hi, hi + 3, m_BoxHi);
    m_BoxOf = version;
}

// Brings the cells up to date before comparing areas, which is why it is not const. Of equal areas
// the first wins. The pointer leads into m_Cells, so don't keep it across calls that add or remove
// cells.
CQuadCell* CFace::GetLargestCell()
{
    if (m_Cells.empty()) return nullptr;
    UpdateCells();
    CQuadCell* best = &m_Cells[0];
    for (CQuadCell& c : m_Cells)
        if (c.Area() > best->Area()) best = &c;
    return best;
}

// Returns 1 and leaves the output alone when the face has no cells. Like GetLargestCell, it
// updates the whole face on the way.
int CFace::GetMainPlane(CPlane& out)
{
    const CQuadCell* c = GetLargestCell();
    if (!c) return 1;
    out = c->m_Plane;
    return 0;
}

// Sums the areas as the cells give them now; unlike GetLargestCell, it does not update them first.
double CFace::GetArea() const
{
    double sum = 0.0;
    for (const CQuadCell& c : m_Cells) sum += c.Area();
    return sum;
}

// This is the normal stored at one corner, not the cell's plane normal: after SmoothNormals it may
// be a mean with its neighbours and shorter than one. An empty face answers with +Z.
CPoint3d CFace::GetFirstNormal() const { return m_Cells.empty() ? CPoint3d(0, 0, 1) : m_Cells[0].V0.D; }

// Centre and radius are not recomputed. The old sphere still encloses the cells that remain, so
// ray queries lose no hits, but it may be larger than needed until the next UpdateCells.
int CFace::DeleteCell(int i)
{
    if (i < 0 || i >= GetCellCount()) {
        ErrorBox("Bad Number cell to delete!");
        return 1;
    }
    m_Cells.erase(m_Cells.begin() + i);
    m_ListDirty = 1;
    return 0;
}

// Does not touch the face's centre and radius, so that many cells can be added in a row; call
// UpdateCells or UpdateCellsAfterCut once at the end, since RayHits would otherwise reject lines
// by the old sphere.
int CFace::AddCellCopy(const CQuadCell* cell)
{
    if (!cell) return 1;
    // Copied straight into place: a cell is about a kilobyte, and a face
    // cut by many holes gets thousands of them one by one.
    try {
        m_Cells.push_back(*cell);
    } catch (const std::bad_alloc&) {
        ErrorBoxId(kStrNoMemory);
        return 1;
    }
    m_ListDirty = 1;
    m_Cells.back().m_Index = GetCellCount() - 1;
    return 0;
}

int CFace::Append(const CFace& other)
{
    // Appending a face to itself does nothing: the resize below would change the very list being
    // copied from.
    if (other.m_Cells.empty() || &other == this) return 0;
    // The old count has to be taken before the resize, as it is where the copies start: 3 cells
    // plus 2 gives a size of 5, with the new ones at 3 and 4.
    const int n = GetCellCount();
    if (Resize(n + other.GetCellCount())) return 1;
    std::copy(other.m_Cells.begin(), other.m_Cells.end(), m_Cells.begin() + n);
    UpdateCells();
    return 0;
}

int CFace::FindCellByST(double s, double t) const
{
    static const std::vector<uint8_t> none;
    return FindCellByST(s, t, none);
}

// Returns the first cell, in list order, whose vertex s and t enclose the point, or -1. Each
// quadrilateral is tested as two triangles along the V0-V2 diagonal. A nonzero entry in skip
// passes over that cell; skip may be shorter than the list, and the cells beyond its end are all
// tested.
int CFace::FindCellByST(double s, double t, const std::vector<uint8_t>& skip) const
{
    for (int i = 0; i < GetCellCount(); ++i) {
        if (static_cast<size_t>(i) < skip.size() && skip[static_cast<size_t>(i)]) continue;
        const CQuadCell& c = m_Cells[static_cast<size_t>(i)];
        if (InParamTriangle(c.V0, c.V1, c.V2, s, t) || InParamTriangle(c.V0, c.V2, c.V3, s, t)) return i;
    }
    return -1;
}

// Nearness is measured to corners, not to the surface. At the middle of a square cell 20 wide the
// cell's own corners are 14.1 away, so a small neighbour with a corner 12 away is chosen instead.
// The first cell wins a tie, and an empty face gives -1.
int CFace::GetNearestCell(const CPoint3d& p) const
{
    int best = -1;
    double bestDist = 0.0;
    for (int i = 0; i < GetCellCount(); ++i)
        for (int k = 0; k < 4; ++k) {
            const double d = m_Cells[static_cast<size_t>(i)].GetVertex(k).P.DistanceTo(p);
            if (best < 0 || d < bestDist) {
                best = i;
                bestDist = d;
            }
        }
    return best;
}

// Extends the box passed in rather than replacing it, so one box can gather several faces.
void CFace::GetBoundBox(CBoundBox& box) const
{
    // The cells' own box is taken once for each version of them: a face
    // with many holes has thousands of cells, and its box is asked for at
    // every operation on its solid. Each bound then goes into the box as
    // the cells' corners would, the box's own first: a corner replaces it
    // only when strictly beyond it.
    const uint64_t version = m_Cells.Version();
    if (m_BoxOf != version) {
        CBoundBox own;
        GatherBoundBox(own);
        m_BoxLo[0] = own.XMin, m_BoxLo[1] = own.YMin, m_BoxLo[2] = own.ZMin;
        m_BoxHi[0] = own.XMax, m_BoxHi[1] = own.YMax, m_BoxHi[2] = own.ZMax;
        m_BoxOf = version;
    }
    double lo[3] = {box.XMin, box.YMin, box.ZMin}, hi[3] = {box.XMax, box.YMax, box.ZMax};
    for (int k = 0; k < 3; ++k) {
        lo[k] = m_BoxLo[k] < lo[k] ? m_BoxLo[k] : lo[k];
        hi[k] = m_BoxHi[k] > hi[k] ? m_BoxHi[k] : hi[k];
    }
    box.XMin = lo[0], box.YMin = lo[1], box.ZMin = lo[2];
    box.XMax = hi[0], box.YMax = hi[1], box.ZMax = hi[2];
    box.UpdateCorners();
}

void CFace::GatherBoundBox(CBoundBox& box) const
{
    // The bounds gathered in locals (the same comparisons as adding each
    // vertex to the box): a face with many holes has thousands of cells.
    double lo[3] = {box.XMin, box.YMin, box.ZMin}, hi[3] = {box.XMax, box.YMax, box.ZMax};
#if defined(__SSE2__)
    // x and y side by side: the packed minimum of (p, lo) is p < lo ? p :
    // lo, as std::min(lo, p), and the packed maximum likewise.
    __m128d loXY = _mm_set_pd(lo[1], lo[0]), hiXY = _mm_set_pd(hi[1], hi[0]);
    for (const CQuadCell& c : m_Cells)
        for (const CQuadVertex* v : {&c.V0, &c.V1, &c.V2, &c.V3}) {
            // Loads x and y in one go, so the two must stay adjacent doubles in the point type; z
            // is handled on its own below.
            const __m128d p = _mm_loadu_pd(&v->P.x);
            loXY = _mm_min_pd(p, loXY);
            hiXY = _mm_max_pd(p, hiXY);
            lo[2] = std::min(lo[2], v->P.z), hi[2] = std::max(hi[2], v->P.z);
        }
    // Stores only the first two elements; lo[2] and hi[2] already hold the z bounds from the loop.
    _mm_storeu_pd(lo, loXY);
    _mm_storeu_pd(hi, hiXY);
#else
    for (const CQuadCell& c : m_Cells)
        for (const CQuadVertex* v : {&c.V0, &c.V1, &c.V2, &c.V3}) {
            const double p[3] = {v->P.x, v->P.y, v->P.z};
            for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
        }
#endif
    box.XMin = lo[0], box.YMin = lo[1], box.ZMin = lo[2];
    box.XMax = hi[0], box.YMax = hi[1], box.ZMax = hi[2];
    box.UpdateCorners();
}

// Extends the box with the corners expressed in the given axes, so the box must belong to that
// same frame. The corners are copied first and the cells stay in world coordinates. This result is
// not cached.
void CFace::GetBoundBoxCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z,
                          CBoundBox& box) const
{
    for (const CQuadCell& c : m_Cells)
        for (int k = 0; k < 4; ++k) {
            CPoint3d p = c.GetVertex(k).P;
            p.ToLocalAxes(o, X, Y, Z);
            box.AddPoint(p);
        }
    box.UpdateCorners();
}

bool CFace::IsInViewRect(const double* a, const double* b, const CView3d* view) const
{
    return std::any_of(m_Cells.begin(), m_Cells.end(), [&](const CQuadCell& c) { return c.IsInViewRect3d(a, b, view); });
}

bool CFace::IntersectsBox(const CPoint3d& a, const CPoint3d& b) const
{
    return std::any_of(m_Cells.begin(), m_Cells.end(), [&](const CQuadCell& c) { return c.IsInRect2d(a, b); });
}

// Each cell becomes its own closed outline: four corners and then V0 again, five points in all.
// The first failure stops the work, and the cells written before it stay in the file.
int CFace::WriteDXF(CStdioFile* file, int layer) const
{
    for (const CQuadCell& c : m_Cells) {
        CLine line;
        for (int k = 0; k < 4; ++k)
            if (line.AddPoint(c.GetVertex(k).P)) return 1;
        if (line.AddPoint(c.V0.P)) return 1;
        if (line.WriteDXF(file, layer, "CONTINUOUS", 0.0)) return 1;
    }
    return 0;
}

void CFace::Draw2D(CDrawDC* dc, COLORREF colour, double dx, double dy, double kx, double ky) const
{
    if (!dc) return;
    const int token = dc->SelectPen(0, 0, colour);
    for (const CQuadCell& c : m_Cells) c.Draw2d(dc, dx, dy, kx, ky);
    dc->RestorePen(token);
}

// ---- Builders ------------------------------------------------------------------

int CFace::MakeBetweenPolylines(const CLine* line1, const CLine* line2)
{
    if (!line1 || !line2) {
        ErrorBox("BAD gener==NULL");
        return 1;
    }
    // The matching works on copies, so the caller's lines keep their own vertices.
    CLine a(*line1), b(*line2);
    a.MatchVertices(&b);
    if (a.np() != b.np()) {
        ErrorBox("gener1->np!= gener2->np!");
        return 1;
    }
    if (a.np() < 2) {
        ErrorBox("Too litle point!");
        return 1;
    }
    // Lines of n points give n - 1 cells. Each cell's V1-V2 edge is the next one's V0-V3 edge,
    // which is one of the two arrangements Unfold can follow.
    if (Init(a.np() - 1)) return 1;
    for (int i = 0; i + 1 < a.np(); ++i)
        m_Cells[static_cast<size_t>(i)].SetCorners(*a.GetPoint(i), *a.GetPoint(i + 1), *b.GetPoint(i + 1),
                                                   *b.GetPoint(i));
    UpdateCells();
    return 0;
}

int CFace::MakeStripFromPolyline(const CLine* line, const CPoint3d& dir, double d1, double d2)
{
    if (!line) {
        ErrorBox("gener==NULL");
        return 1;
    }
    // An empty line would otherwise ask for -1 cells. Lines of no points or one point both ask for
    // zero, and the loop below then does nothing.
    if (Init(std::max(line->np() - 1, 0))) return 1;
    for (int i = 0; i + 1 < line->np(); ++i) {
        const CPoint3d& p = *line->GetPoint(i);
        const CPoint3d& q = *line->GetPoint(i + 1);
        // Both distances are multiples of dir, so they are true lengths only when dir is a unit
        // vector. The strip runs from d1 to d2, and either may be negative.
        m_Cells[static_cast<size_t>(i)].SetCorners(p + dir * d1, q + dir * d1, q + dir * d2, p + dir * d2);
    }
    UpdateCells();
    return 0;
}

void CFace::AddCell(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& dir, double d)
{
    // Sets the face up as this single cell; AddCellCopy is the one that extends the list.
    if (Init(1)) return;
    m_Cells[0].SetCorners(p1, p2, p2 + dir * d, p1 + dir * d);
    UpdateCells();
}

void CFace::MakeBox(double dx, double dy, double dz)
{
    const CPoint3d r[4] = {{0, 0, 0}, {dx, 0, 0}, {dx, dy, 0}, {0, dy, 0}};
    const CPoint3d up(0, 0, dz);
    if (Init(6)) return;
    // The modulus closes the ring: side 3 runs from r[3] back to r[0]. The sides take cells 0 to
    // 3, the bottom 4 and the top 5.
    for (int i = 0; i < 4; ++i) m_Cells[i].SetCorners(r[i], r[(i + 1) % 4], r[(i + 1) % 4] + up, r[i] + up);
    m_Cells[4].SetCorners(r[0], r[1], r[2], r[3]);
    // Bottom and top go round in the same order, so their normals would point the same way;
    // flipping the bottom makes the two face apart.
    m_Cells[4].FlipNormals();
    m_Cells[5].SetCorners(r[0] + up, r[1] + up, r[2] + up, r[3] + up);
    UpdateCells();
}

void CFace::MakeFrustum(double a, double b, double c)
{
    const CPoint3d lo[4] = {{0, 0, 0}, {a, 0, 0}, {a, b, 0}, {0, b, 0}};
    // The third size is both the height and the total inset, half of it on each side. Sizes 10, 8
    // and 2 give a 10 by 8 base and, at z = 2, an 8 by 6 top from (1, 1) to (9, 7). Here the top
    // is cell 0, the bottom 1 and the sides 2 to 5, unlike in MakeBox.
    const CPoint3d hi[4] = {{c / 2, c / 2, c}, {a - c / 2, c / 2, c}, {a - c / 2, b - c / 2, c}, {c / 2, b - c / 2, c}};
    if (Init(6)) return;
    m_Cells[0].SetCorners(hi[0], hi[1], hi[2], hi[3]);
    // The top shows the part of the texture above it: its corners are pulled
    // in by the slope in both directions.
    const double ks = a != 0.0 ? c / a : 0.0;
    const double kt = b != 0.0 ? c / b : 0.0;
    for (int k = 0; k < 4; ++k) {
        CQuadVertex& v = m_Cells[0].GetVertex(k);
        // Corners at exactly 0 move up and the others move down. With a width of 10 and a height
        // of 2 the shift is 0.2, so 0 becomes 0.2 and 1 becomes 0.8.
        v.s = v.s == 0.0 ? ks : v.s - ks;
        v.t = v.t == 0.0 ? kt : v.t - kt;
    }
    m_Cells[1].SetCorners(lo[0], lo[1], lo[2], lo[3]);
    m_Cells[1].FlipNormals();
    for (int k = 0; k < 4; ++k) m_Cells[1].GetVertex(k).s = m_Cells[1].GetVertex(k).t = 0.0;
    for (int i = 0; i < 4; ++i) {
        CQuadCell& side = m_Cells[static_cast<size_t>(2 + i)];
        side.SetCorners(lo[i], lo[(i + 1) % 4], hi[(i + 1) % 4], hi[i]);
        // V2 and V3 are the corners on the top's rim. With a straight-up normal there, the normals
        // change across the side from its own at the foot to +Z at the rim.
        side.V2.D = CPoint3d(0, 0, 1);
        side.V3.D = CPoint3d(0, 0, 1);
    }
    UpdateCells();
}

// ---- Transforms --------------------------------------------------------------------

void CFace::Move(const CPoint3d& dir, double t)
{
    for (CQuadCell& c : m_Cells) c.Translate(dir, t);
    UpdateCells();
}

void CFace::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d dir = to - from;
    const double len = dir.Length();
    // Without this a zero move would divide by zero below; written this way round, the test also
    // stops a length that is not a number.
    if (!(len > 0.0)) return;
    Move(dir * (1.0 / len), len);
}

// The inverse of FromCS for the same frame. FitTextureToBox relies on the pair to bring the cells
// back to where they were.
void CFace::ToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    for (CQuadCell& c : m_Cells) c.ToLocalAxes(o, X, Y, Z, 0);
    UpdateCells();
}

void CFace::FromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    for (CQuadCell& c : m_Cells) c.ToWorldAxes(o, X, Y, Z, 0);
    UpdateCells();
}

void CFace::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    for (CQuadCell& cell : m_Cells) cell.ScaleAbout(c, kx, ky, kz);
    UpdateCells();
}

void CFace::MirrorZ()
{
    for (CQuadCell& c : m_Cells) c.MirrorZ();
    UpdateCells();
}

// No corner moves, so centre and radius stay valid and only the list needs marking.
void CFace::FlipNormals()
{
    for (CQuadCell& c : m_Cells) c.FlipNormals();
    m_ListDirty = 1;
}

// Each corner moves along its own normal, times that normal's length. Cells that share a corner
// stay joined only if their normals there agree: two cells meeting at a right angle and offset by
// 1 come apart by 1.41 at the shared corner.
void CFace::OffsetAlongNormals(double d)
{
    for (CQuadCell& c : m_Cells)
        for (int k = 0; k < 4; ++k) {
            CQuadVertex& v = c.GetVertex(k);
            v.P += v.D * d;
        }
    UpdateCells();
}

// Moves corner k of cell i alone. Cells hold their own copies of shared corners, so neighbours
// keep the old position until they are set too.
int CFace::SetVertex(int k, int i, const CPoint3d& p)
{
    CQuadCell* c = GetCell(i);
    if (!c) {
        ErrorBox("BAD index of cell!");
        return 1;
    }
    if (k < 0 || k > 3) return 1;
    c->GetVertex(k).P = p;
    UpdateCells();
    return 0;
}

int CFace::GetVertexOfPrim(const CSelectPrim& prim, CPoint3d& out) const
{
    const CQuadCell* c = GetCell(prim.Index);
    if (!c) {
        ErrorBox("BAD index of cell!");
        return 1;
    }
    if (prim.SubIndex < 0 || prim.SubIndex > 3) return 1;
    out = c->GetVertex(prim.SubIndex).P;
    return 0;
}

int CFace::GetEdgeOfPrim(const CSelectPrim& prim, CPoint3d& p1, CPoint3d& p2) const
{
    const CQuadCell* c = GetCell(prim.Index);
    if (!c) {
        ErrorBox("BAD index of cell!");
        return 1;
    }
    // Edge k runs from corner k to the next one, and edge 3 closes the outline from V3 back to V0.
    const int k = prim.SubIndex;
    if (k < 0 || k > 3) return 1;
    p1 = c->GetVertex(k).P;
    p2 = c->GetVertex((k + 1) % 4).P;
    return 0;
}

// Projects along z: s grows by one for every a in x, and t for every b in y, so x = 5 with a = 2
// gives 2.5. Neither size may be zero.
void CFace::SetPlanarTexCoords(double a, double b)
{
    for (CQuadCell& c : m_Cells)
        for (int k = 0; k < 4; ++k) {
            CQuadVertex& v = c.GetVertex(k);
            v.s = v.P.x / a;
            v.t = v.P.y / b;
        }
    m_ListDirty = 1;
}

void CFace::FitTextureToBox(const CPoint3d& dir)
{
    CPoint3d Z = dir;
    if (Z.Normalize() || m_Cells.empty()) return;
    // An X square to the direction (the world X when looking along Z); Y
    // completes the right-handed frame.
    CPoint3d X = std::fabs(Z.y) < 0.9 ? CPoint3d(0, 1, 0).Cross(Z) : CPoint3d(0, 0, 1).Cross(Z);
    // The cross product is shorter than one whenever the helper axis is not square to Z.
    X.Normalize();
    CPoint3d Y = Z.Cross(X);
    const CPoint3d O;
    ToCS(O, X, Y, Z);
    CBoundBox box;
    // The box has to be taken after ToCS, so that its x and y extents are those seen along the
    // direction.
    GetBoundBox(box);
    const CPoint3d a(box.XMin, box.YMin, 0), b(box.XMax, box.YMin, 0);
    const double w = box.XMax - box.XMin;
    // The second frame: origin at the box's first corner, X towards the
    // second (the box is axis-aligned here, so it is the first frame moved).
    CPoint3d X2 = b - a;
    // With no width there is nothing to divide by, so the texture is left as it was; the cells
    // must still be taken back by the last call below.
    if (w > 0.0 && X2.Normalize() == 0) {
        const CPoint3d Z2(0, 0, 1);
        const CPoint3d Y2 = Z2.Cross(X2);
        ToCS(a, X2, Y2, Z2);
        for (CQuadCell& c : m_Cells)
            for (int k = 0; k < 4; ++k) {
                CQuadVertex& v = c.GetVertex(k);
                v.s = v.P.x / w;
                // Both coordinates are divided by the width, which keeps the texture's
                // proportions: a box 4 wide and 2 high gets s from 0 to 1 and t from 0 to 0.5.
                v.t = v.P.y / w;
            }
        // The frames are undone in the reverse of the order they were applied, the inner one
        // first.
        FromCS(a, X2, Y2, Z2);
    }
    FromCS(O, X, Y, Z);
}

// ---- Reshaping ---------------------------------------------------------------------------

void CFace::SmoothNormals(int limit)
{
    // Every pair of cells is compared, so the work grows with the square of the count; faces above
    // the limit are left unsmoothed.
    if (GetCellCount() > limit) return;
    // Normals more than 30 degrees apart are kept as they are, so sharper edges stay sharp.
    const double cosLimit = std::cos(std::numbers::pi / 6.0);
    const size_t n = m_Cells.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            if (i == j) continue;
            CQuadCell& a = m_Cells[i];
            CQuadCell& b = m_Cells[j];
            // Cells whose bounding spheres stand apart have no corners to join, which spares the
            // sixteen comparisons. It depends on up-to-date cell centres and radii.
            if (a.m_Center.DistanceTo(b.m_Center) > a.m_Radius + b.m_Radius) continue;
            for (int ka = 0; ka < 4; ++ka)
                for (int kb = 0; kb < 4; ++kb) {
                    CQuadVertex& va = a.GetVertex(ka);
                    CQuadVertex& vb = b.GetVertex(kb);
                    if (va.P.DistanceTo(vb.P) >= kZeroDistance) continue;
                    const double la = va.D.Length(), lb = vb.D.Length();
                    if (!(la > 0.0 && lb > 0.0)) continue;
                    // A smaller cosine is a larger angle; the slight slack keeps a pair at exactly
                    // 30 degrees from being lost to rounding.
                    if (va.D.Dot(vb.D) / (la * lb) < cosLimit - 1e-12) continue;
                    const CPoint3d mean = (va.D + vb.D) * 0.5;
                    // The mean is not normalised: two unit normals 30 degrees apart leave one
                    // about 0.966 long, which is why the test above divides by both lengths. It is
                    // written in place and later pairs start from it, so the result depends on the
                    // order of the cells.
                    vb.D = mean;
                    va.D = mean;
                }
        }
    m_ListDirty = 1;
}

// Lays a strip flat into the plane of its first cell, which stays put. The cells must be in strip
// order, each sharing an edge with the next. If one does not, the call returns 1 with the cells
// before the break already turned.
int CFace::Unfold()
{
    for (int i = 0; i + 1 < GetCellCount(); ++i) {
        const CQuadCell& c = m_Cells[static_cast<size_t>(i)];
        const CQuadCell& next = m_Cells[static_cast<size_t>(i + 1)];
        CPoint3d a, b;
        // The shared edge becomes the hinge. The next cell may adjoin with its V3-V2 on this
        // V0-V1, or with its V0-V3 on this V1-V2; other arrangements are refused.
        if (next.V3.P.DistanceTo(c.V0.P) < kZeroDistance && next.V2.P.DistanceTo(c.V1.P) < kZeroDistance) {
            a = c.V0.P;
            b = c.V1.P;
        } else if (next.V0.P.DistanceTo(c.V1.P) < kZeroDistance && next.V3.P.DistanceTo(c.V2.P) < kZeroDistance) {
            a = c.V1.P;
            b = c.V2.P;
        } else {
            ErrorBoxId(kStrNoCommonEdge);
            UpdateCells();
            return 1;
        }
        CPoint3d n1 = MeanNormal(c), n2 = MeanNormal(next);
        n1.Normalize();
        n2.Normalize();
        // Rounding can push the product of two unit vectors just past 1, where acos would return
        // no number.
        double angle = std::acos(std::clamp(n1.Dot(n2), -1.0, 1.0));
        // The two cells already lie in one plane, so there is nothing to turn.
        if (!(angle > 0.0)) continue;
        // The later cells turn so that the successor's normal comes onto
        // this cell's: that lays the successor into this cell's plane. (The
        // turn taking the first normal onto the second would fold the strip
        // further instead.)
        CPoint3d turned = n2 + a;
        turned.RotateAboutLine(a, b, angle);
        turned -= a;
        // The trial turn shows which sense is right. With normals 90 degrees apart, the wrong
        // sense leaves them 180 degrees apart, and the angle changes sign.
        if (std::acos(std::clamp(turned.Dot(n1), -1.0, 1.0)) > kZeroDistance) angle = -angle;
        // The whole rest of the strip turns along, so that it stays attached to the cell being
        // laid flat.
        for (int j = i + 1; j < GetCellCount(); ++j) m_Cells[static_cast<size_t>(j)].RotateAboutLine(a, b, angle);
    }
    UpdateCells();
    return 0;
}

int CFace::CutByPlane(const CPlane& plane, const CPoint3d& keep, std::vector<CLine*>* caps)
{
    // The section must be taken before the cut, while the cells still cross the plane.
    // SectionLines deletes the lines already in caps; if it fails, the cells have not been
    // touched.
    if (caps && SectionLines(plane, *caps)) return 1;
    // Only the sign matters. If the point lies on the plane the value is zero, no product below is
    // negative, and the whole face is kept.
    const double side = plane.ValueAt(keep);
    auto kept = [&](const CQuadVertex& v) {
        const double e = plane.ValueAt(v.P);
        // Corners on the plane itself have a product of zero and count as kept.
        return !(e * side < 0.0);
    };
    auto crossing = [&](const CQuadVertex& p, const CQuadVertex& q, CQuadVertex& out) {
        if (p.P.DistanceTo(q.P) < 0.001) return false;
        // A kept corner lying on the plane is its own crossing: adding it
        // again would leave a degenerate cell.
        if (std::fabs(plane.ValueAt(p.P)) == 0.0 || std::fabs(plane.ValueAt(q.P)) == 0.0) return false;
        const double ep = plane.ValueAt(p.P), eq = plane.ValueAt(q.P);
        if (ep == eq) return false;
        // The fraction of the way from p to q at which the plane is met: values of 3 and -1 give
        // 0.75. Normal and texture coordinates are blended by the same fraction, so the texture
        // does not slide along the cut.
        const double u = ep / (ep - eq);
        out.P = p.P + (q.P - p.P) * u;
        out.D = p.D + (q.D - p.D) * u;
        out.s = p.s + (q.s - p.s) * u;
        out.t = p.t + (q.t - p.t) * u;
        return true;
    };
    // Going backwards keeps the indices good: erasing cell i shifts only cells already dealt with,
    // and the pieces appended at the end are not visited again.
    for (int i = GetCellCount() - 1; i >= 0; --i) {
        CQuadCell& c = m_Cells[static_cast<size_t>(i)];
        CQuadVertex v[4] = {c.V0, c.V1, c.V2, c.V3};
        bool in[4];
        int count = 0;
        for (int k = 0; k < 4; ++k) count += (in[k] = kept(v[k])) ? 1 : 0;
        if (count == 4) continue;
        if (count == 0) {
            m_Cells.erase(m_Cells.begin() + i);
            continue;
        }
        // Walk the outline: kept vertices stay, each edge crossing the plane
        // adds its crossing.
        std::vector<CQuadVertex> poly;
        for (int k = 0; k < 4; ++k) {
            const CQuadVertex& p = v[k];
            const CQuadVertex& q = v[(k + 1) % 4];
            if (in[k]) poly.push_back(p);
            if (in[k] != in[(k + 1) % 4]) {
                CQuadVertex x;
                if (crossing(p, q, x)) poly.push_back(x);
            }
        }
        if (poly.size() < 3) {
            m_Cells.erase(m_Cells.begin() + i);
            continue;
        }
        // A triangle is stored as a quadrilateral whose last corner is repeated.
        if (poly.size() == 3) poly.push_back(poly[2]);
        if (poly.size() == 4) {
            c.SetVertices(poly[0], poly[1], poly[2], poly[3]);
            continue;
        }
        // Five corners (three kept): a quadrilateral and a triangle.
        CQuadCell second = c;
        // The reference c must be finished with before the push_back below, which may move the
        // cells. With V3 cut off, the outline is V0, V1, V2 and two crossings: the quadrilateral
        // takes the first four, and the triangle takes V0 and both crossings.
        c.SetVertices(poly[0], poly[1], poly[2], poly[3]);
        second.SetVertices(poly[0], poly[3], poly[4], poly[4]);
        try {
            m_Cells.push_back(second);
        } catch (const std::bad_alloc&) {
            UpdateCells();
            return 1;
        }
    }
    UpdateCells();
    return 0;
}

void CFace::Bend(const CLine& curve)
{
    if (curve.np() < 2) return;
    const CPoint3d s0 = *curve.GetPoint(0);
    // The height only gives the turning axis its direction, vertical through the start of the
    // curve.
    const CPoint3d top = s0 + CPoint3d(0, 0, 100);
    for (CQuadCell& c : m_Cells)
        for (int k = 0; k < 4; ++k) {
            CQuadVertex& v = c.GetVertex(k);
            CPoint3d q;
            // Looks for the curve's point at the same x as the vertex; where the curve does not
            // reach that x, the vertex stays.
            if (curve.CrossPlane(CPlane(1.0, 0.0, 0.0, -v.P.x), q) == 0) continue;
            // So near the start the direction to the point is poorly defined, and the vertex is
            // left alone.
            if (q.DistanceTo(s0) <= 0.05) continue;
            // The angle is that of the chord from the curve's start, not of the curve's tangent.
            // For a start at the origin and a curve point at (10, 10) it is 45 degrees, and the
            // vertex turns by -45.
            const double angle = std::atan2(q.y - s0.y, q.x - s0.x);
            v.RotateAboutLine(s0, top, -angle);
        }
    UpdateCells();
}

void CFace::Bulge(const CFace& other)
{
    std::vector<CPoint3d> hits;
    for (CQuadCell& c : m_Cells)
        for (int k = 0; k < 4; ++k) {
            CQuadVertex& v = c.GetVertex(k);
            // The other face's height is added, not assigned: a vertex at z = 2 below a surface at
            // z = 5 ends at 7. If there are several hits, the first in the other face's cell order
            // is used; with none the vertex stays.
            if (other.RayHits(v.P, v.P + CPoint3d(0, 0, 100), hits) > 0) v.P.z += hits[0].z;
        }
    UpdateCells();
}

// ---- Sections ---------------------------------------------------------------------------

int CFace::SectionByPlane(const CPlane& plane, std::vector<std::pair<CPoint3d, CPoint3d>>& out) const
{
    // Adds its segments to whatever the output already holds, unlike SectionLines, which clears it
    // first.
    CPointList list;
    for (const CQuadCell& c : m_Cells) {
        CQuadVertex a, b;
        if (c.SectionByPlane(plane, a, b)) continue;
        if (list.Append(a, b)) return 1;
    }
    // A plane running along an edge shared by two cells can yield the same segment from both.
    list.RemoveNearDuplicates(static_cast<float>(kSameSegment));
    for (int i = 0; i < list.GetCount(); ++i) out.emplace_back(list.PairAt(i).first.P, list.PairAt(i).second.P);
    return 0;
}

int CFace::SectionLines(const CPlane& plane, std::vector<CLine*>& out) const
{
    // The vector owns its lines: the old ones are deleted here, so they must come from new or be
    // null, and the caller has to delete those put in their place.
    for (CLine* l : out) delete l;
    out.clear();
    CPointList list;
    for (const CQuadCell& c : m_Cells) {
        CQuadVertex a, b;
        if (c.SectionByPlane(plane, a, b)) continue;
        if (list.Append(a, b)) return 1;
    }
    list.RemoveNearDuplicates(static_cast<float>(kSameSegment));
    while (list.GetCount() > 0) {
        auto line = std::make_unique<CLine>();
        const int before = list.GetCount();
        // Each pass has to use up segments; if the count does not fall, stopping here prevents an
        // endless loop. The lines gathered so far are kept and the call still succeeds.
        if (list.ChainIntoLine(*line) || list.GetCount() >= before) break;
        // Ownership passes to the vector only here; a chain of fewer than two points is freed with
        // its pointer.
        if (line->np() >= 2) out.push_back(line.release());
    }
    return 0;
}

CLine* CFace::ProjectLine(const CLine& line) const
{
    auto result = std::make_unique<CLine>();
    std::vector<CPoint3d> hits;
    for (int i = 0; i < line.np(); ++i) {
        const CPoint3d& p = *line.GetPoint(i);
        // A vertex whose vertical line misses the face is left out, so the result joins its
        // neighbours straight across the gap.
        if (RayHits(p, p + CPoint3d(0, 0, 100), hits) > 0 && result->AddPoint(hits[0])) return nullptr;
    }
    // A single point makes no line. The caller gets null for this as well as for a failed
    // addition, and otherwise owns the result.
    if (result->np() <= 1) return nullptr;
    return result.release();
}

// ---- Crossings ------------------------------------------------------------------------------

namespace {

// Whether the line through p along dir passes well clear of the cell's
// bounding sphere: a cheap square-distance test, with a margin far above
// its rounding, in front of the cell's own test (which it leaves to decide
// every line that comes near). dirLength2 is dir's squared length.
bool ClearlyMissesCell(const CQuadCell& c, const CPoint3d& p, const CPoint3d& dir, double dirLength2)
{
    if (!(dirLength2 < 1e200)) return false;  // squares that could overflow: the cell's test decides
    const CPoint3d v = p - c.m_Center;
    // The length of this cross product is the line's distance from the centre times the length of
    // dir, so comparing squares needs neither a root nor a division. With a distance of 3, a dir
    // of length 100 and a radius of 2, 90000 exceeds 40000 and the cell is passed over.
    const double cx = v.y * dir.z - v.z * dir.y, cy = v.z * dir.x - v.x * dir.z, cz = v.x * dir.y - v.y * dir.x;
    // The relative part of the margin covers large cells, the absolute part those with a radius
    // near zero.
    const double reach = c.m_Radius * (1.0 + 1e-6) + 1e-9;
    return cx * cx + cy * cy + cz * cz > reach * reach * dirLength2;
}

}  // namespace

// Hits come out in cell order, not sorted along the line, so the first is not necessarily the
// nearest. The output is cleared even when nothing is hit.
int CFace::RayHits(const CPoint3d& p1, const CPoint3d& p2, std::vector<CPoint3d>& out) const
{
    out.clear();
    const CPoint3d dir = p2 - p1;
    if (!(dir.Length() > 0.0) || m_Cells.empty()) return 0;
    // Rejects the whole face by its sphere, which is only as good as the last UpdateBounds.
    // Written this way round, a distance that is not a number also ends the search.
    if (!(DistPointLine3d(m_Center, p1, dir) <= m_Radius)) return 0;
    const double dirLength2 = dir.Dot(dir);
    for (const CQuadCell& c : m_Cells) {
        if (ClearlyMissesCell(c, p1, dir, dirLength2)) continue;
        CPoint3d hit;
        if (!c.HitRay(p1, dir, hit)) continue;
        // A line through an edge or corner shared by several cells can hit each of them; points
        // within kSameHit are reported once.
        const bool known =
            std::any_of(out.begin(), out.end(), [&](const CPoint3d& q) { return q.DistanceTo(hit) < kSameHit; });
        if (!known) out.push_back(hit);
    }
    return static_cast<int>(out.size());
}

// The same search as RayHits with the texture position added, so a change to the rejection tests
// or the merging belongs in both.
int CFace::RayHitsWithTex(const CPoint3d& p1, const CPoint3d& p2, std::vector<CFaceHit>& out) const
{
    out.clear();
    const CPoint3d dir = p2 - p1;
    if (!(dir.Length() > 0.0) || m_Cells.empty()) return 0;
    if (!(DistPointLine3d(m_Center, p1, dir) <= m_Radius)) return 0;
    const double dirLength2 = dir.Dot(dir);
    for (const CQuadCell& c : m_Cells) {
        if (ClearlyMissesCell(c, p1, dir, dirLength2)) continue;
        CFaceHit hit;
        if (!c.HitRayWithTex(p1, dir, hit)) continue;
        // Only positions are compared: where cells with different texture coordinates meet, the
        // hit from the earlier cell is the one kept.
        const bool known =
            std::any_of(out.begin(), out.end(), [&](const CFaceHit& q) { return q.P.DistanceTo(hit.P) < kSameHit; });
        if (!known) out.push_back(hit);
    }
    return static_cast<int>(out.size());
}
