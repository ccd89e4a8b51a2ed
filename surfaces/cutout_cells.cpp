// Cutting the cell face of a trimmed surface by its cut-outs: the trim
// points become cell vertices, the cells are split along every straight
// stretch of the trim line, and the cells whose centre lies on a removed
// side are deleted.
//
// The cells are cut while they still carry grid coordinates in their
// vertices' (s, t), that is while the net is being turned into cells and
// before texture coordinates are mapped into the same slots. Operations
// that add a cut-out to a surface whose cells are already built therefore
// rebuild them at the tolerance they had, every cut-out applied in order,
// instead of cutting the mapped cells; the result is the same either way.
#include "surfaces/surface.h"

#include "platform/messages.h"
#include "surfaces/paramline.h"

#include <memory>

int CSurface::InsertTrimPoints(const CTrimLine& trim)
{
    // A closed line repeats its first point last: that point is one vertex.
    const int count = trim.IsClosed() ? trim.m_n - 1 : trim.m_n;
    for (int k = 0; k < count; ++k) {
        const CTrimPoint& p = trim.m_p[k];
        const int cell = m_Face.FindCellByST(p.s, p.t);
        if (cell < 0) continue;
        if (get_POINTNS_SURFACE(cell, p)) return 1;
    }
    return 0;
}

int CSurface::SplitCellsByTrim(const CTrimLine& trim)
{
    if (m_Face.GetCellCount() == 0) return 0;
    // On grids one cell wide the trim points go in along grid lines, which
    // keeps the cells long and few; elsewhere each point becomes a vertex.
    const bool twoLines = m_nl == 2, twoPoints = m_np == 2;
    if (twoLines || twoPoints) {
        if (twoLines && SplitCellsAlongTrimT(trim)) return 1;
        if (twoPoints && SplitCellsAlongTrimS(trim)) return 1;
    } else if (InsertTrimPoints(trim)) {
        return 1;
    }
    for (int k = 0; k + 1 < trim.m_n; ++k) {
        CLineSurface seg;
        if (seg.Set(*this, trim.m_p[k], trim.m_p[k + 1])) continue;
        // Last first: cells appended for this stretch lie beyond the ones
        // still to visit, so each is cut by the next stretch only.
        for (int i = m_Face.GetCellCount() - 1; i >= 0; --i) {
            CQuadCell parts[2];
            const int made = m_Face.m_Cells[static_cast<size_t>(i)].SplitByTrimLine(*this, &seg, parts);
            for (int m = 0; m < made; ++m)
                if (m_Face.AddCellCopy(&parts[m])) return 1;
        }
    }
    return 0;
}

int CSurface::TrimCellsByTrim(const CTrimLine* trim, double tolerance)
{
    if (!trim) return 1;
    if (trim->m_dir == 2) {
        ErrorBox("Bad dir to trim");
        return 1;
    }
    // Without cells only the cut-out is recorded: the cells are cut when
    // they are next built.
    if (m_Face.GetCellCount() == 0) return 0;
    CTrimLine work;
    if (work.ProjectCopy(*this, trim, tolerance)) return 1;
    if (SplitCellsByTrim(work)) return 1;
    for (int i = m_Face.GetCellCount() - 1; i >= 0; --i) {
        CQuadVertex centre;
        m_Face.m_Cells[static_cast<size_t>(i)].GetCenterVertex(centre);
        if (TrimLineRelation(centre.s, centre.t, work) == trim->m_dir && m_Face.DeleteCell(i)) return 1;
    }
    m_Face.UpdateCells();
    return 0;
}

int CSurface::TrimCellsByGroup(const CTrimLineList& group, double tolerance)
{
    if (group.empty() || m_Face.GetCellCount() == 0) return 0;
    for (const CTrimLine* line : group)
        if (!line) return 1;
    CTrimLineList work;
    auto fail = [&work] {
        DeleteTrimLineList(work);
        return 1;
    };
    for (const CTrimLine* line : group) {
        auto copy = std::make_unique<CTrimLine>();
        if (copy->ProjectCopy(*this, line, tolerance)) return fail();
        work.push_back(copy.release());
        if (SplitCellsByTrim(*work.back())) return fail();
    }
    for (int i = m_Face.GetCellCount() - 1; i >= 0; --i) {
        CQuadVertex centre;
        m_Face.m_Cells[static_cast<size_t>(i)].GetCenterVertex(centre);
        if (IsKeptByTrims(centre.s, centre.t, work) == 0 && m_Face.DeleteCell(i)) return fail();
    }
    DeleteTrimLineList(work);
    m_Face.UpdateCells();
    return 0;
}

int CSurface::ApplyTrimsToCells(double tolerance)
{
    if (m_Cutout.empty()) return 0;
    if (m_Cutout.size() == 1) return TrimCellsByTrim(m_Cutout.front(), tolerance);
    for (const CTrimLineList& group : GetCutoutGroups())
        if (TrimCellsByGroup(group, tolerance)) return 1;
    return 0;
}

int CSurface::RecutCells()
{
    // Recording a cut-out marks the cells stale already: whether there are
    // cells to keep up to date is told by the face itself.
    if (m_Face.GetCellCount() == 0 || !(m_Face.m_Step > 0.0)) {
        m_Tessellated = 0;
        return 0;
    }
    return BuildNet(m_Face.m_Step, 1);
}
