// The cell face of a surface: sampling it at a chord tolerance, mapping
// its texture coordinates, and the measures read from the cells (boxes,
// area, sections, the plan-facing test, the lines of drawing views).
#include "surfaces/surface.h"

#include "curves/pointlist/line.h"
#include "geometry/selectprim.h"
#include "surfaces/cell_coords.h"
#include "surfaces/trim_groupcut.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// Faces of at most this many cells note what they were made of: for them
// the note costs little beside the cutting it saves (a hole's wall is cut
// afresh for every tessellation of a solid), while a big face's cut cells
// are kept by KeepCutCells anyway.
constexpr size_t kMostBuiltCells = 256;
// The most cells a face gets noted with when an operation asks for every
// face's: the faces of a crossing are kept whole, but a plate that has
// taken many cuts would be copied again at every one of them.
constexpr size_t kMostNotedCells = 1024;

// How many CNoteEveryBuild live on this thread.
thread_local int t_NoteEveryBuild = 0;

}  // namespace

CSurface::CNoteEveryBuild::CNoteEveryBuild() { ++t_NoteEveryBuild; }

CSurface::CNoteEveryBuild::~CNoteEveryBuild() { --t_NoteEveryBuild; }

int CSurface::SampleNetForCells(double tolerance)
{
    m_Net.Clear();
    if (m_Net.Sample(*this, tolerance)) return 1;
    if (!m_Cutout.empty() && (m_Net.m_np == 2 || m_Net.m_nl == 2) && RefineNetForCutouts(m_Net)) return 1;
    return 0;
}

int CSurface::BuildNet(double tolerance, int texture)
{
    if (KeepBuiltCells(tolerance, texture)) return 0;
    // Whatever happens below, the old cells no longer describe the grid.
    m_Tessellated = 0;
    m_Built = {};
    auto fail = [this] {
        EndMapCarry();
        // Half-built cells are never drawn nor measured: the face is emptied
        // and the surface stays untessellated, so the next use tries again.
        m_Face.Clear();
        m_Net.Clear();
        return 1;
    };
    if (!m_Nodes || m_np < 2 || m_nl < 2) return fail();
    if (SampleNetForCells(tolerance)) return fail();
    // The old cells' block may hold the cut cells kept below.
    std::vector<CQuadCell> spare;
    m_Face.m_Cells.swap(spare);
    if (m_Net.MakeFace(m_Face) || m_Face.GetCellCount() == 0) return fail();
    m_Face.InvalidateList();
    // Cells cut by the leading cut-outs already, kept from an earlier
    // tessellation of the same grid, save cutting those again.
    std::unique_ptr<CGroupCut> last;
    const size_t done = TakeKeptCutCells(tolerance, last, spare);
    if (done == 0)
        for (CQuadCell& cell : m_Face.m_Cells) cell.UpdateFromSurface(*this);
    // While the vertices still hold grid coordinates: mapping the texture
    // writes its own coordinates into the same slots.
    if (ApplyTrimsToCellsFrom(done, tolerance, last.get())) return fail();
    uint64_t input = 0;
    SKeptCutCells* kept = KeepCutCells(tolerance, std::move(spare), &input);
    // Faces without cut-outs cost little to make again (unless an
    // operation asks for every face's cells to be noted).
    const bool note = typeid(*this) == typeid(CSurface) &&
                      ((t_NoteEveryBuild > 0 && m_Face.m_Cells.size() <= kMostNotedCells) ||
                       (!m_Cutout.empty() && m_Face.m_Cells.size() <= kMostBuiltCells));
    // The grid coordinates the texture is mapped over, where the mapping
    // writes nothing else: a tessellation without the texture gives them.
    std::shared_ptr<std::vector<double>> grid;
    if (note && texture && m_MapRectangle != 3 && m_MapRectangle != 4) {
        grid = std::make_shared<std::vector<double>>(8 * m_Face.m_Cells.size());
        for (size_t j = 0; j < m_Face.m_Cells.size(); ++j) ReadCellCoords(m_Face.m_Cells[j], grid->data() + 8 * j);
    }
    if (texture) NoteMappedCells(kept);
    EndMapCarry();
    m_Tessellated = 1;
    if (note) NoteBuiltCells(tolerance, texture, std::move(grid), input);
    return 0;
}

void CSurface::NoteBuiltCells(double tolerance, int texture, std::shared_ptr<const std::vector<double>> grid,
                              uint64_t input)
{
    m_Built.valid = true;
    m_Built.tolerance = tolerance;
    m_Built.texture = texture ? 1 : 0;
    m_Built.map = texture ? MapKey() : 0;
    m_Built.input = input ? input : CutCellsKey(tolerance, m_Cutout.size());
    m_Built.count = m_Face.m_Cells.size();
    m_Built.digest = CellsDigest();
    m_Built.grid = std::move(grid);
}

bool CSurface::KeepBuiltCells(double tolerance, int texture)
{
    SBuiltCells& b = m_Built;
    if (!b.valid || !m_Tessellated || typeid(*this) != typeid(CSurface) || !m_Nodes || m_np < 2 || m_nl < 2)
        return false;
    // A face that took over an imported mesh loses it to a rebuild.
    if (b.tolerance != tolerance || m_Face.m_Step != tolerance || m_Face.m_Mesh || b.count == 0 ||
        m_Face.m_Cells.size() != b.count)
        return false;
    // Cells with texture coordinates where grid ones are asked for are
    // brought back to the grid ones; cells with grid coordinates are mapped
    // as a tessellation maps them.
    const bool toGrid = b.texture && !texture, toTexture = !b.texture && texture;
    if (texture && b.texture && b.map != MapKey()) return false;
    if (toGrid && (!b.grid || b.grid->size() != 8 * b.count)) return false;
    if (CellsDigest() != b.digest || CutCellsKey(tolerance, m_Cutout.size()) != b.input) return false;
    // The net as a rebuild leaves it: a copy of the surface comes without,
    // and a turned one holds the normals of before (the samplings of a
    // grid are kept, so this costs little).
    if (SampleNetForCells(tolerance)) {
        m_Net.Clear();
        return false;
    }
    if (toGrid) {
        const double* rows = b.grid->data();
        for (size_t j = 0; j < b.count; ++j) WriteCellCoords(m_Face.m_Cells[j], rows + 8 * j);
        b.texture = 0;
        b.map = 0;
        b.grid.reset();
        b.digest = CellsDigest();
    }
    if (toTexture) {
        std::shared_ptr<std::vector<double>> grid;
        if (m_MapRectangle != 3 && m_MapRectangle != 4) {
            grid = std::make_shared<std::vector<double>>(8 * b.count);
            for (size_t j = 0; j < b.count; ++j) ReadCellCoords(m_Face.m_Cells[j], grid->data() + 8 * j);
        }
        MapTexture();
        b.texture = 1;
        b.map = MapKey();
        b.grid = std::move(grid);
        b.digest = CellsDigest();
    }
    m_Face.InvalidateList();
    return true;
}

int CSurface::EnsureTessellated(double tolerance)
{
    if (m_Tessellated && m_Face.GetCellCount() > 0) return 0;
    return BuildNet(tolerance, 1);
}

void CSurface::DropCells()
{
    m_Face.Clear();
    std::vector<SCellParams>().swap(m_Face.m_CellParams);
    m_Net.Clear();
    std::vector<SSurfacePoint>().swap(m_Net.m_Nodes);
    m_KeptCells.clear();
    m_SpareGrid.reset();
    m_SpareTex.reset();
    m_Tessellated = 0;
}

CFace& CSurface::GetFace()
{
    EnsureTessellated(kFaceTolerance);
    return m_Face;
}

void CSurface::GetBoundBoxCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z,
                             CBoundBox& box)
{
    if (!m_Tessellated) {
        EnsureTessellated(kFaceTolerance);
        if (m_Edge.empty()) BuildEdges();
    }
    box = CBoundBox();
    m_Face.GetBoundBoxCS(o, X, Y, Z, box);
    // An edge's box is made of the axes' columns (x X + y Y + z Z), so the
    // rows are passed to get the dot products; the origin is taken out here.
    const CPoint3d Xt(X.x, Y.x, Z.x), Yt(X.y, Y.y, Z.y), Zt(X.z, Y.z, Z.z);
    const CPoint3d shift(o.Dot(X), o.Dot(Y), o.Dot(Z));
    for (auto it = m_Edge.rbegin(); it != m_Edge.rend(); ++it) {
        CBoundBox edgeBox;
        if ((*it)->GetBoundBoxCS(Xt, Yt, Zt, edgeBox) == 0 && !edgeBox.IsEmpty()) {
            box.AddPoint(CPoint3d(edgeBox.XMin, edgeBox.YMin, edgeBox.ZMin) - shift);
            box.AddPoint(CPoint3d(edgeBox.XMax, edgeBox.YMax, edgeBox.ZMax) - shift);
        }
    }
    box.UpdateCorners();
}

void CSurface::GetBoundBox(CBoundBox& box)
{
    box = CBoundBox();
    if (!m_Tessellated) {
        if (EnsureTessellated(kFaceTolerance)) return;
        if (m_Edge.empty()) BuildEdges();
    }
    m_Face.GetBoundBox(box);
}

double CSurface::GetArea()
{
    if (EnsureTessellated(kAreaTolerance)) return 0.0;
    return m_Face.GetArea();
}

int CSurface::SectionByPlane(const CPlane& plane, std::vector<CLine*>& out, double tolerance)
{
    if (EnsureTessellated(tolerance)) return 1;
    return m_Face.SectionLines(plane, out);
}

int CSurface::FacesUpInPlan()
{
    if (EnsureTessellated(kPlanTolerance)) return 1;
    if (m_Type != SURFACE_PLANE) return 1;
    const CQuadCell* first = m_Face.GetCell(0);
    return first && first->FacesUp() ? 1 : 0;
}

int CSurface::CollectOutlineLines(CTrimLineList& out)
{
    if (EnsureTessellated(kFaceTolerance)) return 1;
    if (m_Edge.empty()) BuildEdges();
    for (CTrimLine* edge : m_Edge) {
        bool known = false;
        for (const CTrimLine* have : out)
            if (have->HasSameEnds(edge)) {
                known = true;
                break;
            }
        if (!known) out.push_back(edge);
    }
    for (CTrimLine* line : m_Outline) out.push_back(line);
    return 0;
}

// ---- Texture coordinates ---------------------------------------------------------

void CSurface::MapTextureByParams()
{
    if (m_np == 2 && m_nl == 2) return;
    double S = 0.0, T = 0.0;
    GridToParam(m_np, m_nl, S, T);
    if (!(S > 0.0) || !(T > 0.0)) return;
    for (CQuadCell& cell : m_Face.m_Cells)
        for (int k = 0; k < 4; ++k) {
            CQuadVertex& v = cell.GetVertex(k);
            double u = 0.0, w = 0.0;
            GridToParam(v.s, v.t, u, w);
            v.s = u / S;
            v.t = w / T;
        }
    m_Face.InvalidateList();
}

int CSurface::MapTextureByPlane()
{
    if (!m_Nodes || m_np < 2 || m_nl < 2 || !(m_MapSize > 0.0f)) return 1;
    const CPoint3d o = GetNodeAt(0, 0)->Point();
    const bool alongLine = m_MapRectangle == 3;
    CPoint3d X = (alongLine ? GetNodeAt(1, 0) : GetNodeAt(0, 1))->Point() - o;
    const CPoint3d inPlane = (alongLine ? GetNodeAt(0, 1) : GetNodeAt(1, 0))->Point() - o;
    if (X.Normalize()) return 1;
    CPoint3d Z = X.Cross(inPlane);
    if (Z.Normalize()) return 1;
    const CPoint3d Y = Z.Cross(X);
    m_Face.ToCS(o, X, Y, Z);
    const double size = m_MapSize;
    for (CQuadCell& cell : m_Face.m_Cells)
        for (int k = 0; k < 4; ++k) {
            CQuadVertex& v = cell.GetVertex(k);
            v.s = v.P.x / size;
            v.t = v.P.y / size;
        }
    m_Face.FromCS(o, X, Y, Z);
    m_Face.InvalidateList();
    return 0;
}

namespace {

// One axis of GridToParam on a grid of two nodes that way (a plane's), the
// same sums spelt out here: mapping the texture of a face with many holes
// asks it for every corner of every cell, and the call cost more than them.
struct STwoNodeAxis {
    double first, second;  // the two nodes' parameter values
    double At(double g) const
    {
        const double d = second - first;
        if (g < 1.0) return d * (g - 1.0);
        if (g < 2.0) return first + (g - 1.0) * d;
        return second + (g - 2.0) * d;
    }
};

}  // namespace

void CSurface::MapTexture() { MapTextureNoting(nullptr); }

void CSurface::MapTextureNoting(double* rows)
{
    if (m_MapRectangle == 0) {
        MapTextureByParams();
        return;
    }
    if (m_MapRectangle == 3 || m_MapRectangle == 4) {
        MapTextureByPlane();
        return;
    }
    double S = 0.0, T = 0.0;
    GridToParam(m_np, m_nl, S, T);
    if (!(S > 0.0) || !(T > 0.0)) {
        // Nothing mapped: the cells keep what they hold.
        if (rows)
            for (const CQuadCell& cell : m_Face.m_Cells) ReadCellCoords(cell, rows), rows += 8;
        return;
    }
    double ks = 1.0, kt = 1.0;
    if (m_MapRectangle == 1) {
        if (T < S)
            kt = T / S;
        else
            ks = S / T;
    } else {
        const double size = m_MapSize > 0.0f ? m_MapSize : 500.0;
        ks = S / size;
        kt = T / size;
    }
    // The nodes are there: without them the grid has no length.
    const bool twoByTwo = m_np == 2 && m_nl == 2;
    const STwoNodeAxis alongS{m_Nodes[0].s, m_Nodes[1].s}, alongT{m_Nodes[0].t, m_Nodes[m_np].t};
    // Within a tessellation that cut cells kept from the last one, a vertex
    // whose grid (s, t) are those it had before the cut takes the texture
    // coordinates the last mapping gave it: each vertex's come from its own
    // (s, t) and the settings alone, and the carry holds them only when
    // both are unchanged. So a face with many holes maps only the cells
    // the new one changed.
    const bool carry = m_MapCarry.active && m_MapCarry.cuts <= 1 && m_MapRectangle != 255;
    const double* carriedGrid = carry ? m_MapCarry.grid->data() : nullptr;
    const double* carriedTex = carry ? m_MapCarry.tex->data() : nullptr;
    const uint32_t* origin = carry && m_MapCarry.cuts == 1 ? m_MapCarry.origin.data() : nullptr;
    const size_t origins = m_MapCarry.origin.size(), carried = carry ? m_MapCarry.count : 0;
    const size_t cellCount = m_Face.m_Cells.size();
    for (size_t j = 0; j < cellCount; ++j) {
        CQuadCell& cell = m_Face.m_Cells[j];
        const double *oldGrid = nullptr, *oldTex = nullptr;
        if (carriedGrid) {
            const size_t i = !origin ? j : j < origins ? origin[j] : carried;
            if (i < carried) {
                oldGrid = carriedGrid + 8 * i, oldTex = carriedTex + 8 * i;
                // Most cells are as they were, all four vertices.
                if (CellHoldsCoords(cell, oldGrid)) {
                    WriteCellCoords(cell, oldTex);
                    if (rows) std::memcpy(rows + 8 * j, oldTex, 8 * sizeof(double));
                    continue;
                }
            }
        }
        CQuadVertex* const vertices[4] = {&cell.V0, &cell.V1, &cell.V2, &cell.V3};
        for (int k = 0; k < 4; ++k) {
            CQuadVertex& v = *vertices[k];
            if (oldGrid && std::bit_cast<uint64_t>(v.s) == std::bit_cast<uint64_t>(oldGrid[2 * k]) &&
                std::bit_cast<uint64_t>(v.t) == std::bit_cast<uint64_t>(oldGrid[2 * k + 1])) {
                v.s = oldTex[2 * k];
                v.t = oldTex[2 * k + 1];
                continue;
            }
            double u = 0.0, w = 0.0;
            if (m_MapRectangle == 255) {
                // True lengths along the vertex's own grid lines, each over
                // its own line's length.
                double wholeS = 0.0, wholeT = 0.0;
                u = ArcLengthAlongS(v.s, v.t, wholeS);
                w = ArcLengthAlongT(v.s, v.t, wholeT);
                if (wholeS > 0.0) S = wholeS;
                if (wholeT > 0.0) T = wholeT;
            } else if (twoByTwo) {
                u = alongS.At(v.s);
                w = alongT.At(v.t);
            } else {
                GridToParam(v.s, v.t, u, w);
            }
            v.s = u / S * ks + m_MapOffsetS;
            v.t = w / T * kt + m_MapOffsetT;
        }
        if (rows) ReadCellCoords(cell, rows + 8 * j);
    }
    m_Face.InvalidateList();
}
