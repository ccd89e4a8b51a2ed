// Grids filled straight from curves: extrusions, ruled and lofted surfaces,
// strips standing on a surface and regrids through lines lying on the
// surface. The builders set the points and the s-tangents the curves give
// and leave the t-tangents, twists and node parameters to the rebuild.
#include "surfaces/surface.h"

#include "curves/figures/contour.h"
#include "curves/figures/cubspline.h"
#include "curves/segments/spline.h"
#include "platform/messages.h"

#include <memory>

namespace {

// Both lines of a two-line grid from the nodes moved by a dir and b dir.
int FillExtrusion(CSurface& surface, const CPoint7d* nodes, int n, const CPoint3d& dir, double a, double b)
{
    // The checks run left to right, so a null pointer or an empty profile returns 1 before Create
    // touches the surface.
    if (!nodes || n <= 0 || surface.Create(n, 2)) return 1;
    for (int i = 0; i < n; ++i) {
        const CPoint3d p = nodes[i].Point();
        SSurfaceNode* lo = surface.GetNodeAt(i, 0);
        SSurfaceNode* hi = surface.GetNodeAt(i, 1);
        // dir is used at its given length: with dir (0, 0, 2), a = 0 and b = 5 the lines stand at
        // z + 0 and z + 10.
        lo->SetPoint(p + dir * a);
        hi->SetPoint(p + dir * b);
        // A shift changes no direction, so both lines take the profile's tangent as it is.
        lo->SetTanS(nodes[i].Tangent());
        hi->SetTanS(nodes[i].Tangent());
    }
    const int r = surface.RebuildKeepTangents(1);
    // Only two profile nodes give a 2 x 2 grid, the one size that may be called a plane; flatness
    // is asked after the rebuild has succeeded.
    if (n == 2 && r == 0 && surface.IsFlat()) surface.m_Type = SURFACE_PLANE;
    return r;
}

// Kind 7 only for a flat 2 x 2 grid; other grids keep the general kind.
void SetFlatKind(CSurface& surface)
{
    if (surface.IsFlat()) surface.m_Type = SURFACE_PLANE;
    // This test comes second and overrides the first: a flat 5 x 2 grid ends as general, while a 2
    // x 2 grid that is not flat keeps the type it had.
    if (!(surface.m_np == 2 && surface.m_nl == 2)) surface.m_Type = SURFACE_GENERAL;
}

// Re-samples the lines that differ from the longest one onto its count;
// the index of the longest, or -1 on failure.
int EqualiseLines(const CSurface& surface, const CTrimLineList& lines)
{
    if (lines.empty()) return -1;
    int longest = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (!lines[k]) return -1;
        // The strict comparison keeps the first of equals: counts 5, 9, 9 give index 1.
        if (lines[k]->GetCount() > lines[static_cast<size_t>(longest)]->GetCount()) longest = static_cast<int>(k);
    }
    const CTrimLine& ref = *lines[static_cast<size_t>(longest)];
    // Lines that already have the reference's count are left untouched, and the count is checked
    // again after matching because the callers index every line by one common count.
    for (CTrimLine* line : lines)
        if (line != &ref && line->GetCount() != ref.GetCount())
            if (line->MatchPoints(surface, ref) || line->GetCount() != ref.GetCount()) return -1;
    return longest;
}

// Every point's tangent triple becomes the surface's unit normal there.
int StoreNormals(const CSurface& surface, const CTrimLineList& lines)
{
    // The lines' own tangents are overwritten, so after this call tx, ty, tz can no longer be read
    // as directions along the line.
    for (CTrimLine* line : lines)
        for (int i = 0; i < line->GetCount(); ++i) {
            CTrimPoint* p = line->GetNode(i);
            SSurfacePoint sp;
            if (surface.EvaluateFull(p->s, p->t, sp, 3)) return 1;
            p->tx = sp.N.x, p->ty = sp.N.y, p->tz = sp.N.z;
        }
    return 0;
}

}  // namespace

int CSurface::Extrude(const CCubSpline* profile, const CPoint3d* dir, double a, double b)
{
    if (!profile || !dir) return 1;
    return FillExtrusion(*this, profile->Nodes(), profile->NodeCount(), *dir, a, b);
}

int CSurface::ExtrudeSpline(const CSpline* profile, const CPoint3d* dir, double a, double b)
{
    if (!profile || !dir) return 1;
    return FillExtrusion(*this, profile->m_p7, profile->m_n7, *dir, a, b);
}

int CSurface::MakeRuled(const std::vector<CSpline*>& sections, int equalise)
{
    // The old grid is dropped before the input is checked, so a refused call does not keep the
    // previous surface.
    Create(0, 0);
    const int m = static_cast<int>(sections.size());
    if (m <= 1) {
        ErrorBox("Bad Contour !");
        return 1;
    }
    int longest = 0;
    for (int k = 0; k < m; ++k) {
        if (!sections[static_cast<size_t>(k)]) {
            ErrorBox("Bad line==NULL!");
            return 1;
        }
        if (sections[static_cast<size_t>(k)]->m_n7 > sections[static_cast<size_t>(longest)]->m_n7) longest = k;
    }
    const CSpline* ref = sections[static_cast<size_t>(longest)];
    const int n = ref->m_n7;
    // Without equalising, counts such as 4, 4, 5 are refused here, before the new grid is created.
    if (!equalise)
        for (const CSpline* s : sections)
            if (s->m_n7 != n) {
                ErrorBox("Imposible parametrization!");
                return 1;
            }
    if (Create(n, m)) return 1;
    // The sections are changed in place, and those with an equal count are matched too. A failure
    // returns with the grid already created; the loft constructor passes copies and clears the
    // grid itself.
    if (equalise)
        for (CSpline* s : sections)
            if (s != ref && (s->MatchParameters(ref) || s->m_n7 != n)) return 1;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
            const CPoint7d& q = sections[static_cast<size_t>(j)]->m_p7[i];
            SSurfaceNode* node = GetNodeAt(i, j);
            node->SetPoint(q.Point());
            node->SetTanS(q.Tangent());
        }
    const int r = RebuildKeepTangents(1);
    if (r == 0) SetFlatKind(*this);
    return r;
}

int CSurface::MakeStripOnSurface(CSurface* base, CContour* curve, double h)
{
    // The base may not be this surface, because Create below replaces the grid while the base is
    // still being evaluated.
    if (!base || !curve || base == this) return 1;
    SSurfacePoint q;
    // Parameters count from 1 at the first node, so (1.5, 1.5) is the middle of the first cell;
    // its point is handed to the trimming.
    base->EvaluateFull(1.5, 1.5, q, 3);
    std::unique_ptr<CTrimLine> line(curve->TrimOnSurface(base, q.P, 0.01));
    if (!line || line->GetCount() < 1) return 1;
    const int n = line->GetCount();
    if (Create(n, 2)) return 1;
    for (int i = 0; i < n; ++i) {
        const CTrimPoint* p = line->GetNode(i);
        SSurfacePoint sp;
        if (base->EvaluateFull(p->s, p->t, sp, 3)) return 1;
        for (int j = 0; j < 2; ++j) {
            SSurfaceNode* node = GetNodeAt(i, j);
            node->SetPoint(CPoint3d(p->x, p->y, p->z) + sp.N * (j ? h : 0.0));
            node->SetTanS(CPoint3d(p->tx, p->ty, p->tz));
        }
    }
    return RebuildKeepTangents(1);
}

int CSurface::RegridAlongT(const CTrimLineList& lines)
{
    // Both steps evaluate the present grid, so they must finish before Realloc. An empty list or a
    // null line fails here with the surface unchanged.
    if (EqualiseLines(*this, lines) < 0 || StoreNormals(*this, lines)) return 1;
    // The edges' (s, t) belong to the old grid and would mean other places on the new one.
    ClearEdges();
    ClearOutline();
    const int np = lines[0]->GetCount(), nl = static_cast<int>(lines.size());
    if (np < 1 || Realloc(np, nl)) return 1;
    for (int j = 0; j < nl; ++j)
        for (int i = 0; i < np; ++i) {
            const CTrimPoint* p = lines[static_cast<size_t>(j)]->GetNode(i);
            SSurfaceNode* node = GetNodeAt(i, j);
            *node = SSurfaceNode{};
            node->SetPoint(CPoint3d(p->x, p->y, p->z));
            // The twist slot carries the normal saved by StoreNormals into the rebuild; no
            // tangents are set here.
            node->SetTwist(CPoint3d(p->tx, p->ty, p->tz));
        }
    const int r = RebuildKeepTangents(0);
    if (r == 0) SetFlatKind(*this);
    return r;
}

// The transposed twin of RegridAlongT: each line fills a fixed i instead of a fixed j. TRUE means
// failure.
BOOL CSurface::RegridAlongS(const CTrimLineList& lines)
{
    if (EqualiseLines(*this, lines) < 0 || StoreNormals(*this, lines)) return TRUE;
    ClearEdges();
    ClearOutline();
    // Three lines of 8 points make a 3 x 8 grid here, but 8 x 3 in RegridAlongT.
    const int np = static_cast<int>(lines.size()), nl = lines[0]->GetCount();
    if (nl < 1 || Realloc(np, nl)) return TRUE;
    for (int j = 0; j < nl; ++j)
        for (int i = 0; i < np; ++i) {
            const CTrimPoint* p = lines[static_cast<size_t>(i)]->GetNode(j);
            SSurfaceNode* node = GetNodeAt(i, j);
            *node = SSurfaceNode{};
            node->SetPoint(CPoint3d(p->x, p->y, p->z));
            node->SetTwist(CPoint3d(p->tx, p->ty, p->tz));
        }
    const int r = RebuildKeepTangents(0);
    if (r == 0) SetFlatKind(*this);
    return r != 0;
}
