// Holes cut along closed chains of spline segments lying on a surface.
#include "surfaces/surface.h"

#include "curves/segments/spline.h"
#include "document/vexodoc.h"
#include "geometry/plane.h"
#include "geometry/systemcoord.h"
#include "platform/messages.h"
#include "surfaces/cutout_chain.h"
#include "surfaces/trimline_curves.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A chain's consecutive ends farther apart than this mean the segment runs
// the other way.
constexpr double kChainGap = 0.02;

std::vector<CPoint3d> SamplePoints(const CSpline& spline) { return SampleSplinePoints(spline); }

}  // namespace

// Projects an oriented chain onto the surface as trim lines, every one
// removing the side of the first on which inner lies. The lines go to out
// (the caller's); 1 when a segment cannot be projected or the side cannot
// be told. With addEdges an edge copy of each line is added as it is made.
static int ProjectChainRemovingInner(CSurface& surface, const std::vector<CSpline*>& chain, const CPoint3d& inner,
                                     bool addEdges, CTrimLineList& out)
{
    for (size_t i = 1; i < chain.size(); ++i) {
        const CPoint3d end = chain[i - 1]->GetNode(chain[i - 1]->m_n7 - 1)->Point();
        if (end.DistanceTo(chain[i]->GetNode(0)->Point()) > kChainGap) chain[i]->Reverse();
    }
    BYTE removed = 0;
    for (size_t j = 0; j < chain.size(); ++j) {
        const std::vector<CPoint3d> pts = SamplePoints(*chain[j]);
        std::unique_ptr<CTrimLine> line(ProjectSplineOnSurface(&surface, pts.data(), static_cast<int>(pts.size())));
        if (!line) return 1;
        if (j == 0) {
            // The side of the inner point relative to the first segment is
            // the side every line of the chain removes.
            SParamRange range;
            surface.GetParamRange(range, 1);
            SSurfacePoint q;
            if (surface.ProjectPointFrom(inner, range, 0.001, line->GetNode(0)->s, line->GetNode(0)->t, q)) {
                ErrorBox("No Normal for PntIn!");
                return 1;
            }
            const int side = surface.TrimLineRelation(q.s, q.t, *line);
            if (side == 2) {
                ErrorBoxId(408);
                return 1;
            }
            removed = static_cast<BYTE>(side);
        }
        if (addEdges) {
            auto* edge = new CTrimLine;
            if (edge->Copy(line.get()) || surface.AddEdge(edge)) {
                delete edge;
                return 1;
            }
        }
        line->m_dir = removed;
        line->m_trimNo = surface.m_TrimCounter;
        out.push_back(line.release());
    }
    return 0;
}

static bool IsUsableChain(const std::vector<CSpline*>& chain)
{
    if (chain.empty()) return false;
    for (const CSpline* s : chain)
        if (!s || s->m_n7 < 2) return false;
    return true;
}

int CSurface::AddTrimContour(const std::vector<CSpline*>& chain, const CPoint3d* inner)
{
    if (!IsUsableChain(chain) || !inner || !m_Nodes) return 1;
    // The borders become edges first, so that the face keeps its outline
    // beside the hole's.
    if (m_Edge.empty() && BuildEdges()) return 1;
    CTrimLineList lines;
    const int failed = ProjectChainRemovingInner(*this, chain, *inner, true, lines);
    // The lines made before a failure stay, as they were added one by one.
    for (CTrimLine* line : lines)
        if (AddCutoutLine(line)) {
            DeleteTrimLineList(lines);
            return 1;
        }
    DeleteTrimLineList(lines);
    if (failed) return 1;
    m_TrimCounter += 1;
    m_Tessellated = 0;
    m_OutlineValid = 0;
    return 0;
}

BOOL CSurface::AddCutout(const std::vector<CSpline*>& chain, const CPoint3d* inner)
{
    if (!IsUsableChain(chain) || !inner || !m_Nodes) return TRUE;
    if (m_Edge.empty() && BuildEdges()) return TRUE;
    CTrimLineList lines;
    // The lines' edges are made when they are applied, cut where they
    // cross the edges already there.
    if (ProjectChainRemovingInner(*this, chain, *inner, false, lines)) {
        DeleteTrimLineList(lines);
        return TRUE;
    }
    DeleteTrimLines();
    for (CTrimLine* line : lines) AddTrimLine(line);
    m_TrimCounter += 1;
    // The cells are left stale, as they would be anyway: they are cut when
    // next asked for, once for however many openings came in the meantime.
    const int failed = ApplyTrimsLeavingCells();
    DeleteTrimLines();
    m_Tessellated = 0;
    return failed ? TRUE : FALSE;
}

int CSurface::MakePlanarFromSplines(const std::vector<CSpline*>& chain, const CPlane* plane, const CPoint3d* hint,
                                    const CPoint3d* cut)
{
    if (chain.empty()) {
        ErrorBox("splines1.GetSize()==0");
        return 1;
    }
    if (!plane || !hint || !cut) return 1;
    for (const CSpline* s : chain)
        if (!s || s->m_n7 < 2) return 1;
    CPoint3d N(plane->a, plane->b, plane->c);
    if (N.Normalize()) return 1;
    if (!N.IsSameDirection(*hint)) N = N * -1.0;
    CPoint3d X;
    if (N.GetPerpendicular(X) || X.Normalize()) return 1;
    CPoint3d Y = N.Cross(X);
    if (Y.Normalize()) return 1;
    CPoint3d O;
    if (plane->IntersectLineDir(chain.front()->GetNode(0)->Point(), N, O)) return 1;

    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc) {
        InfoBoxId(296);
        return 1;
    }
    CSystemCoord docCS;
    doc->GetSystemCoord(docCS);
    O.ToWorld(docCS);
    X.DirToWorld(docCS);
    Y.DirToWorld(docCS);
    N.DirToWorld(docCS);
    const CSystemCoord frame(O, X, Y, N);

    // The plan extent of the chain in the frame, from the spline samples.
    double xmin = 1e15, xmax = -1e15, ymin = 1e15, ymax = -1e15;
    for (const CSpline* s : chain)
        for (CPoint3d p : SamplePoints(*s)) {
            p.ToWorld(docCS);
            p.ToLocal(frame);
            xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
        }
    const double w = std::fabs(xmax - xmin), h = std::fabs(ymax - ymin);
    if (!(w > 1e-12) || !(h > 1e-12)) {
        ErrorBox("Size of Surface Zerro!");
        return 1;
    }
    const short counter = m_TrimCounter;
    if (Create(2, 2)) return 1;
    m_TrimCounter = counter;
    const double x0 = xmin - 0.05 * w, x1 = xmax + 0.05 * w, y0 = ymin - 0.05 * h, y1 = ymax + 0.05 * h;
    const CPoint3d corners[4] = {{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}};
    for (int k = 0; k < 4; ++k) {
        CPoint3d p = corners[k];
        p.ToWorld(frame);
        p.ToLocal(docCS);
        GetNodeAt(k % 2, k / 2)->SetPoint(p);
    }
    if (Rebuild(1)) return 1;
    m_Type = SURFACE_PLANE;

    BYTE removed = 0;
    for (size_t j = 0; j < chain.size(); ++j) {
        const std::vector<CPoint3d> pts = SamplePoints(*chain[j]);
        std::unique_ptr<CTrimLine> line(ProjectSplineOnSurface(this, pts.data(), static_cast<int>(pts.size())));
        if (!line) return 1;
        if (j == 0) removed = static_cast<BYTE>(line->UpdateDirTrim(*this, *cut));
        line->m_dir = removed;
        line->m_trimNo = m_TrimCounter;
        auto* edge = new CTrimLine;
        if (edge->Copy(line.get()) || AddEdge(edge)) {
            delete edge;
            return 1;
        }
        if (AddCutoutLine(line.get())) return 1;
    }
    m_TrimCounter += 1;
    m_Tessellated = 0;
    m_OutlineValid = 0;
    return 0;
}
