// Placing a surface (moves, scales, mirrors, frame changes that keep the
// nodes, the cells, the sample net and the trim lines together), its
// material, its normal side and its texture placement and mapping size.
#include "surfaces/surface.h"

#include "geometry/systemcoord.h"
#include "platform/messages.h"

namespace {

template <class Fn>
void EachBackwards(CTrimLineList& list, Fn fn)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) fn(**it);
}

}  // namespace

void CSurface::Move(const CPoint3d& dir, double dist)
{
    const CPoint3d d = dir * dist;
    for (int k = 0; k < m_np * m_nl; ++k) m_Nodes[k].SetPoint(m_Nodes[k].Point() + d);
    // The cells and the net move with the nodes and stay valid.
    m_Face.Move(dir, dist);
    if (m_Net.HasGrid()) m_Net.Move(dir, dist);
    auto move = [&](CTrimLine& line) { line.Move(dir, dist); };
    EachBackwards(m_Edge, move);
    EachBackwards(m_Cutout, move);
    EachBackwards(m_Outline, move);
}

void CSurface::Scale(const CPoint3d& base, double sx, double sy, double sz)
{
    if (!m_Nodes) return;
    for (int k = 0; k < m_np * m_nl; ++k) {
        SSurfaceNode& n = m_Nodes[k];
        n.SetPoint(CPoint3d(base.x + sx * (n.x - base.x), base.y + sy * (n.y - base.y), base.z + sz * (n.z - base.z)));
    }
    // Tangents follow the new points; the cells are made again on next use,
    // and so is the sample net, which they are cut from (left as it was, it
    // put a scaled plate's hole where the old net had it).
    Rebuild(1);
    m_Tessellated = 0;
    m_Net.Clear();
    auto scale = [&](CTrimLine& line) { line.Scale(base, sx, sy, sz); };
    EachBackwards(m_Edge, scale);
    EachBackwards(m_Cutout, scale);
    EachBackwards(m_Outline, scale);
}

void CSurface::MirrorZ()
{
    for (int k = 0; k < m_np * m_nl; ++k) m_Nodes[k].Frame().MirrorZ();
    auto mirror = [](CTrimLine& line) { line.MirrorZ(); };
    EachBackwards(m_Edge, mirror);
    EachBackwards(m_Cutout, mirror);
    // The mirror reverses the grid's handedness, so the normal the grid
    // gives turns inside out: the flag brings it back to the side the
    // mirrored normal lies on. The cells' normals are mirrored as vectors,
    // which already puts them on that side (a cell of a closed body keeps
    // pointing out of it), so they are not turned.
    m_Flip = m_Flip ? 0 : 1;
    if (m_Net.HasGrid()) m_Net.MirrorLocalZ();
    m_Face.MirrorZ();
}

void CSurface::ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    if (!m_Nodes) return;
    for (int k = 0; k < m_np * m_nl; ++k) m_Nodes[k].Frame().ToLocalAxes(o, X, Y, Z);
    m_Face.ToCS(o, X, Y, Z);
    if (m_Net.HasGrid()) m_Net.GeometryToCS(o, X, Y, Z);
    auto to = [&](CTrimLine& line) { line.ToLocalAxes(o, X, Y, Z); };
    EachBackwards(m_Edge, to);
    EachBackwards(m_Cutout, to);
    for (CTrimLine* line : m_Outline) to(*line);
}

void CSurface::ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    if (!m_Nodes) return;
    for (int k = 0; k < m_np * m_nl; ++k) m_Nodes[k].Frame().ToWorldAxes(o, X, Y, Z);
    m_Face.FromCS(o, X, Y, Z);
    if (m_Net.HasGrid()) m_Net.GeometryFromCS(o, X, Y, Z);
    auto from = [&](CTrimLine& line) { line.ToWorldAxes(o, X, Y, Z); };
    EachBackwards(m_Edge, from);
    EachBackwards(m_Cutout, from);
    for (CTrimLine* line : m_Outline) from(*line);
}

void CSurface::ToLocal(const CSystemCoord& cs) { ToLocalAxes(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }

void CSurface::FromLocal(const CSystemCoord& cs) { ToWorldAxes(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }

void CSurface::GetFirstNormal(CPoint3d& out) { out = GetFace().GetFirstNormal(); }

void CSurface::SetMaterial(const CMaterial* material)
{
    if (material) m_Face.SetMaterial(material);
}

void CSurface::FlipNormals()
{
    // The flag turns every normal the surface gives, and nothing else a
    // tessellation reads: cells just made turned over are those it makes
    // with the flag turned, and they stay noted as such.
    const bool built = m_Built.valid && m_Tessellated && CellsDigest() == m_Built.digest &&
                       CutCellsKey(m_Built.tolerance, m_Cutout.size()) == m_Built.input;
    m_Flip = m_Flip ? 0 : 1;
    m_Face.FlipNormals();
    m_Built.valid = built;
    if (built) {
        m_Built.input = CutCellsKey(m_Built.tolerance, m_Cutout.size());
        m_Built.digest = CellsDigest();
    }
}

int CSurface::EditTextureMatrix(double offsetX, double offsetY, double kx, double ky, double angle)
{
    if (!m_Nodes) return 0;
    if (kx == 0.0 || ky == 0.0) return ErrorBox("kx==0 || ky==0\nCSurface::EditTextureMatrix");
    m_Face.EditTextureMatrix(static_cast<float>(offsetX), static_cast<float>(offsetY), static_cast<float>(kx),
                             static_cast<float>(ky), static_cast<float>(angle), 1);
    return 0;
}

void CSurface::ResetTextureMatrix() { m_Face.ResetTextureMatrix(); }

short CSurface::SetMapSize(float size, short mode)
{
    if (size == 0.0f) {
        m_MapRectangle = 0;
        return 0;
    }
    if (!(size > 0.0f)) return static_cast<short>(ErrorBox("MapSize must to be>0"));
    short result = mode;
    if (mode == 3) {
        result = static_cast<short>(IsFlat());
        m_MapRectangle = result ? 3 : 255;
    } else {
        m_MapRectangle = mode;
    }
    m_MapSize = size;
    return result;
}
