// The node grid: construction, copying, the derivative rebuild and the two
// grid-changing operations.
#include "surfaces/surface.h"

#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <typeinfo>
#include <vector>

namespace {

constexpr UINT kMemoryText = 323;
constexpr UINT kImpossibleGeometryText = 363;

// Nodes live in one zeroed C allocation, because Realloc resizes it with std::realloc and Create
// and FreeAll release it with std::free. The node type must therefore stay plain data that can be
// moved bytewise.
SSurfaceNode* AllocNodes(int np, int nl)
{
    return static_cast<SSurfaceNode*>(
        std::calloc(static_cast<size_t>(np) * static_cast<size_t>(nl), sizeof(SSurfaceNode)));
}

}  // namespace

// Deletes the lines as well as the pointers, so it may be used only on a list that owns them.
void DeleteTrimLineList(CTrimLineList& list)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) delete *it;
    list.clear();
}

// Create frees m_Nodes and empties the owned line lists, so those members must already hold valid
// initial values when this body runs.
CSurface::CSurface() { Create(0, 0); }

CSurface::CSurface(const CSurface& src) : CSurface(src, true) {}

CSurface* CSurface::CloneWithoutCells() const
{
    // A derived object goes through Clone, since building a plain CSurface from it would slice off
    // its own part.
    if (typeid(*this) != typeid(CSurface)) return Clone();
    return new (std::nothrow) CSurface(*this, false);
}

CSurface::CSurface(const CSurface& src, bool withCells)
{
    // Create comes first because it resets the settings copied below. If it fails, the copy stays
    // an empty grid with no nodes.
    if (Create(src.m_np, src.m_nl)) return;
    if (m_Nodes && src.m_Nodes)
        std::memcpy(m_Nodes, src.m_Nodes, sizeof(SSurfaceNode) * static_cast<size_t>(m_np) * m_nl);
    ID = src.ID;
    m_Color = src.m_Color;
    m_Flip = src.m_Flip;
    m_RenderMode = src.m_RenderMode;
    if (withCells) {
        m_Face.CopyFrom(src.m_Face);
    } else {
        m_Face.CopyAllButCells(src.m_Face);
    }
    // The cells come with the tolerance they were made at, so that re-cutting
    // the copy for a new cut-out keeps them as fine as the source's.
    m_Face.m_Step = src.m_Face.m_Step;
    // AddCutoutLine makes its own copy of each line and clears m_Tessellated, which is why that
    // flag is set only further down, after the lines are in.
    for (const CTrimLine* line : src.m_Cutout)
        if (AddCutoutLine(line)) break;
    for (const CTrimLine* edge : src.m_Edge) {
        // The copy belongs to this surface once AddEdge succeeds; until then it has to be deleted
        // here.
        auto* copy = new CTrimLine;
        if (copy->Copy(edge) || AddEdge(copy)) {
            delete copy;
            break;
        }
    }
    m_TrimCounter = src.m_TrimCounter;
    m_Type = src.m_Type;
    // Without cells the flag must be 0, or the copy would claim cells it does not have.
    m_Tessellated = withCells ? src.m_Tessellated : 0;
    m_MapSize = src.m_MapSize;
    m_Cuttable = src.m_Cuttable;
    m_MapOffsetS = src.m_MapOffsetS;
    m_MapOffsetT = src.m_MapOffsetT;
    m_MapRectangle = src.m_MapRectangle;
    CopyKeptCells(src, withCells);
    // Checked against the copy's own cells and input before any use.
    if (withCells) m_Built = src.m_Built;
    // Its answers hold for whatever face has the same grid and cut-outs.
    m_GroupOutside = src.m_GroupOutside;
    m_SettledEdges = src.m_SettledEdges;
}

CSurface::~CSurface()
{
    // FreeAll leaves m_TrimLine alone, so the lines still waiting there are deleted separately.
    FreeAll();
    DeleteTrimLineList(m_TrimLine);
}

// Resets the surface to a zeroed grid of np by nl with default settings. If either count is zero
// or negative the grid becomes empty and the call still succeeds: Create(3, 0) gives 0 by 0. The
// trim counter returns to 0, so a caller that wants its numbering to go on must save and restore
// it. Lines waiting in m_TrimLine are not touched.
int CSurface::Create(int np, int nl)
{
    ID = 0;
    std::free(m_Nodes);
    m_Nodes = nullptr;
    // The counts drop to zero before the allocation, so that a failure leaves them in agreement
    // with the null pointer.
    m_nl = m_np = 0;
    if (np < 0 || nl < 0) np = nl = 0;
    if (np && nl) {
        m_Nodes = AllocNodes(np, nl);
        if (!m_Nodes) {
            ErrorBoxId(kMemoryText);
            return 1;
        }
    } else {
        np = nl = 0;
    }
    m_Type = SURFACE_GENERAL;
    m_nl = nl;
    m_np = np;
    m_Flip = 0;
    m_Tessellated = 0;
    m_Color = 0xAF8FB0;
    m_RenderMode = 7;
    m_TrimCounter = 0;
    // The surface owns these lines: emptying the lists without deleting
    // them would lose them when a builder refills a used surface.
    DeleteTrimLineList(m_Cutout);
    DeleteTrimLineList(m_Edge);
    DeleteTrimLineList(m_Outline);
    m_MapSize = 500.0f;
    m_HalfS = m_HalfT = 0;
    m_MapOffsetS = m_MapOffsetT = 0.0f;
    m_OutlineValid = 0;
    m_WallFace = 0;
    m_EdgeCounter = 0;
    m_MapRectangle = 1;
    m_Selected = 0;
    m_Cuttable = 1;
    m_Face.m_Edges = 1;
    return 0;
}

int CSurface::Realloc(int np, int nl)
{
    if (np <= 0 || nl <= 0) {
        ErrorBox("CSurface::Realloc np==0|| nl==0");
        return 1;
    }
    // The result goes to a separate pointer because a failed realloc leaves the old block alive,
    // and m_Nodes must still own it.
    void* mem = std::realloc(m_Nodes, sizeof(SSurfaceNode) * static_cast<size_t>(np) * nl);
    if (!mem) {
        ErrorBoxId(kMemoryText);
        return 1;
    }
    const size_t oldCount = static_cast<size_t>(m_np) * m_nl;
    const size_t newCount = static_cast<size_t>(np) * nl;
    m_Nodes = static_cast<SSurfaceNode*>(mem);
    // Only the added tail is zeroed, and old nodes keep their linear index, not their column and
    // row. Going from 2 x 2 to 3 x 2, the node at (0, 1) has index 2 and is then found at (2, 0).
    if (newCount > oldCount) std::memset(m_Nodes + oldCount, 0, sizeof(SSurfaceNode) * (newCount - oldCount));
    m_np = np;
    m_nl = nl;
    m_Tessellated = 0;
    return 0;
}

SSurfaceNode* CSurface::GetNode(int k)
{
    // After the message a bad index yields the first node, or null on an empty grid, so a non-null
    // result does not prove that the index was valid.
    if (k < 0 || k >= m_np * m_nl) {
        ErrorBox("Bad Number of Point!");
        return m_Nodes;
    }
    return m_Nodes + k;
}

SSurfaceNode* CSurface::GetNodeAt(int i, int j)
{
    if (i < 0 || i >= m_np) {
        ErrorBox("Bad Number of Point!");
        return m_Nodes;
    }
    if (j < 0 || j >= m_nl) {
        ErrorBox("Bad Number of Line!");
        return m_Nodes;
    }
    // Nodes are stored row by row: with m_np = 3, node (1, 2) has index 1 + 2 * 3 = 7.
    return m_Nodes + i + static_cast<ptrdiff_t>(j) * m_np;
}

void CSurface::FreeAll()
{
    std::free(m_Nodes);
    m_Nodes = nullptr;
    m_np = m_nl = 0;
    m_KeptCells.clear();
    ClearEdges();
    ClearCutouts();
    ClearOutline();
}

void CSurface::ClearCutouts() { DeleteTrimLineList(m_Cutout); }

void CSurface::ClearOutline()
{
    DeleteTrimLineList(m_Outline);
    m_OutlineValid = 0;
}

void CSurface::DeleteTrimLines() { DeleteTrimLineList(m_TrimLine); }

// Stores a copy, so the caller keeps its line and must free it. On failure the cut-outs stay as
// they were.
int CSurface::AddCutoutLine(const CTrimLine* line)
{
    if (!line) {
        ErrorBox("BAD line to add!\n=NULL");
        return 1;
    }
    auto* copy = new CTrimLine;
    if (copy->Copy(line)) {
        delete copy;
        return 1;
    }
    m_Cutout.push_back(copy);
    m_Tessellated = 0;
    return 0;
}

int CSurface::Rebuild(int clearTwist) { return RebuildNodes(0, clearTwist); }

int CSurface::RebuildKeepTangents(int clearTwist) { return RebuildNodes(1, clearTwist); }

// Clears the derivatives that are to be computed anew and lets NumSurfaceBuild fill them from the
// points. With clearTwist 0 the twist slot goes in as it stands, which is how ExtendEdge hands
// over its normals.
int CSurface::RebuildNodes(int keepTangents, int clearTwist)
{
    FixDegenerateBorders();
    m_Tessellated = 0;
    const int count = m_np * m_nl;
    for (int k = 0; k < count; ++k) {
        SSurfaceNode& n = m_Nodes[k];
        if (!keepTangents) {
            n.sx = n.sy = n.sz = 0.0;
            n.tx = n.ty = n.tz = 0.0;
        }
        if (clearTwist) n.wx = n.wy = n.wz = 0.0;
        n.s = n.t = 0.0;
    }
    // A grid outside the size limits fails only here, after its derivatives have been cleared.
    if (m_np < kMinGrid || m_np > kMaxGrid || m_nl < kMinGrid || m_nl > kMaxGrid) return 1;
    // The builder gets the address of the first x and works through the nodes from there, so the
    // member layout of SSurfaceNode is part of this call.
    return NumSurfaceBuild(m_np, m_nl, 0.0, &m_Nodes[0].x);
}

// A border whose neighbouring points coincide (a cone's apex) is pulled a
// little inwards, towards the next row, so that the splines can be fitted.
// "Coincide" and "a little" are a ten-thousandth of the grid's size
// on a grid under 50 mm, where the fixed lengths would take every point of
// a small face for one and pull it past the next row (a block of 1e-3 mm,
// a disc of 5e-3 mm across came out as nonsense).
void CSurface::FixDegenerateBorders()
{
    if (m_np < 2 || m_nl < 2 || !m_Nodes) return;
    CPoint3d lo = m_Nodes[0].Point(), hi = lo;
    for (int k = 1; k < m_np * m_nl; ++k) {
        const CPoint3d p = m_Nodes[k].Point();
        lo = CPoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = CPoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    // A grid with a diagonal of 10 gives same = 0.001 and inwards = 0.002; from 50 upwards they
    // stay at 0.005 and 0.01.
    const double same = std::min(0.005, 1e-4 * lo.DistanceTo(hi)), inwards = 2.0 * same;
    // One coincident pair moves the whole border, each node towards its own inner neighbour, and
    // later pairs are tested on the moved points.
    auto pull = [&](int count, auto nodeAt, auto innerAt) {
        for (int k = 0; k + 1 < count; ++k) {
            if (nodeAt(k)->Point().DistanceTo(nodeAt(k + 1)->Point()) >= same) continue;
            for (int m = 0; m < count; ++m) {
                SSurfaceNode* n = nodeAt(m);
                CPoint3d dir = innerAt(m)->Point() - n->Point();
                // A node lying on its inner neighbour has no direction to move in and stays put.
                if (dir.Normalize()) continue;
                n->SetPoint(n->Point() + dir * inwards);
            }
        }
    };
    SSurfaceNode* N = m_Nodes;
    const int np = m_np, nl = m_nl;
    auto at = [N, np](int i, int j) { return N + i + static_cast<ptrdiff_t>(j) * np; };
    pull(nl, [&](int j) { return at(0, j); }, [&](int j) { return at(1, j); });
    pull(nl, [&](int j) { return at(np - 1, j); }, [&](int j) { return at(np - 2, j); });
    pull(np, [&](int i) { return at(i, 0); }, [&](int i) { return at(i, 1); });
    pull(np, [&](int i) { return at(i, nl - 1); }, [&](int i) { return at(i, nl - 2); });
}

// Sides 0 and 1 are the first and last row in t, sides 2 and 3 the first and last column in s. A
// plane has its border nodes moved outwards; other surfaces gain a new row or column, so that
// their existing nodes keep their place in space.
void CSurface::ExtendEdge(int side, double distance)
{
    if (side < 0 || side > 3 || m_np < 2 || m_nl < 2) return;
    if (m_Type == SURFACE_PLANE) {
        for (int j = 0; j < m_nl; ++j)
            for (int i = 0; i < m_np; ++i) {
                SSurfaceNode* n = GetNodeAt(i, j);
                if (side == 0 && j == 0) n->SetPoint(n->Point() - n->TanT() * distance);
                if (side == 1 && j == m_nl - 1) n->SetPoint(n->Point() + n->TanT() * distance);
                if (side == 2 && i == 0) n->SetPoint(n->Point() - n->TanS() * distance);
                if (side == 3 && i == m_np - 1) n->SetPoint(n->Point() + n->TanS() * distance);
            }
    } else {
        const int oldNp = m_np, oldNl = m_nl;
        // The whole grid is evaluated first: the point and, in the twist
        // slot, the unit normal that the rebuild keeps the tangents square to.
        std::vector<SSurfacePoint> old(static_cast<size_t>(oldNp) * oldNl);
        // Parameters count from 1, so node (0, 0) is evaluated at s = 1, t = 1. A failed
        // evaluation returns before anything has changed.
        for (int j = 0; j < oldNl; ++j)
            for (int i = 0; i < oldNp; ++i)
                if (EvaluateFull(i + 1, j + 1, old[i + static_cast<size_t>(j) * oldNp], 3)) return;
        const bool alongT = side <= 1;
        const int count = alongT ? oldNp : oldNl;
        std::vector<SSurfacePoint> border(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) {
            const int i = alongT ? k : (side == 2 ? 0 : oldNp - 1);
            const int j = alongT ? (side == 0 ? 0 : oldNl - 1) : k;
            const SSurfaceNode* n = GetNodeAt(i, j);
            SSurfacePoint p = old[i + static_cast<size_t>(j) * oldNp];
            const CPoint3d across = alongT ? n->TanT() : n->TanS();
            const double sign = (side == 0 || side == 2) ? -1.0 : 1.0;
            // Only the point moves; the new border node keeps the normal of the old one beside it.
            p.P += across * (sign * distance);
            border[static_cast<size_t>(k)] = p;
        }
        const int np = alongT ? oldNp : oldNp + 1;
        const int nl = alongT ? oldNl + 1 : oldNl;
        if (Realloc(np, nl)) return;
        // Growing at the low end shifts the old nodes by one. For side 2 on a 4 x 3 grid, node (0,
        // 1) moves to (1, 1) and the new column takes i = 0.
        const int di = side == 2 ? 1 : 0;
        const int dj = side == 0 ? 1 : 0;
        // Realloc left the old nodes at indices that no longer match, and write sets only point
        // and twist, so everything is cleared first.
        std::memset(m_Nodes, 0, sizeof(SSurfaceNode) * static_cast<size_t>(np) * nl);
        auto write = [&](int i, int j, const SSurfacePoint& p) {
            SSurfaceNode* n = m_Nodes + i + static_cast<ptrdiff_t>(j) * np;
            n->SetPoint(p.P);
            n->SetTwist(p.N);
        };
        for (int j = 0; j < oldNl; ++j)
            for (int i = 0; i < oldNp; ++i) write(i + di, j + dj, old[i + static_cast<size_t>(j) * oldNp]);
        for (int k = 0; k < count; ++k) {
            const int i = alongT ? k : (side == 2 ? 0 : np - 1);
            const int j = alongT ? (side == 0 ? 0 : nl - 1) : k;
            write(i, j, border[static_cast<size_t>(k)]);
        }
    }
    // The argument must be 0 here, or the normals just written to the twist slot would be wiped.
    Rebuild(0);
    ClearEdges();
    ClearOutline();
}

int CSurface::RotateLine(int which, double angle)
{
    if ((which != 0 && which != 1) || m_nl < 2) {
        ErrorBoxId(kImpossibleGeometryText);
        return 1;
    }
    // Only rows 0 and 1 take part: one supplies the axes while the other turns.
    const int axisLine = which == 0 ? 0 : 1;
    const int moved = which == 0 ? 1 : 0;
    for (int i = 0; i < m_np; ++i) {
        const SSurfaceNode* a = GetNodeAt(i, axisLine);
        const CPoint3d from = a->Point();
        // Each node turns about its own axis, the s tangent at its partner in the other row; the
        // factor 100 just places a second point on that axis.
        const CPoint3d to = from + a->TanS() * 100.0;
        GetNodeAt(i, moved)->Frame().RotateAboutLine(from, to, angle);
    }
    // The edges followed the old shape and are dropped; the rebuild then derives new tangents from
    // the turned points.
    ClearEdges();
    return Rebuild(1);
}
