// Cut-outs through two opposite faces: a closed straight-sided outline is
// carried along its plane normal onto the flat base face and onto the face
// behind it, both faces are opened along the carried chains, and ruled
// reveal faces join the two openings. Walls use it for their windows.
#include "solids/solid.h"

#include "curves/figures/contour.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "platform/messages.h"

#include <memory>
#include <vector>

namespace {

constexpr UINT kStrImpossibleGeometry = 363;  // "Невозможная геометрия"
// Carried ends nearer than this make a segment that stands across the face.
constexpr double kMinCarried = 0.01;

int Impossible()
{
    ErrorBoxId(kStrImpossibleGeometry);
    return 1;
}

using Chain = std::vector<std::unique_ptr<CSpline>>;

std::vector<CSpline*> Raw(const Chain& chain)
{
    std::vector<CSpline*> raw;
    for (const auto& s : chain) raw.push_back(s.get());
    return raw;
}

// The corners carried along n onto the plane, one two-point spline per side.
// 1 after the message when a side shrinks to a point or misses the plane.
int CarrySides(const std::vector<CPoint3d>& corners, const CPoint3d& n, const CPlane& plane, Chain& out)
{
    const size_t m = corners.size();
    for (size_t i = 0; i < m; ++i) {
        CPoint3d p[2];
        if (plane.IntersectLineDir(corners[i], n, p[0]) || plane.IntersectLineDir(corners[(i + 1) % m], n, p[1]))
            return Impossible();
        if (p[0].DistanceTo(p[1]) < kMinCarried) {
            ErrorBox("Bad gener dist knot==0!");
            return 1;
        }
        out.push_back(std::make_unique<CSpline>(p, 2));
    }
    return 0;
}

CPoint3d Start(const CSpline& s) { return s.m_p7[0].Point(); }
CPoint3d End(const CSpline& s) { return s.m_p7[s.m_n7 - 1].Point(); }

}  // namespace

int CSolid::CutOutContour(int faceId, CContour* outline, CSystemCoord* out, int op)
{
    CSurface* A = GetSurfaceById(static_cast<DWORD>(faceId));
    if (!A) {
        ErrorBox("No found Base Surface!");
        return 1;
    }
    if (!outline) return 1;
    std::unique_ptr<CLine> polyline(outline->Approximate(kMinCarried));
    if (!polyline) return Impossible();
    std::vector<CPoint3d> corners;
    for (int i = 0; i < polyline->np(); ++i) {
        const CPoint3d p = *polyline->GetPoint(i);
        if (corners.empty() || corners.back().DistanceTo(p) > 0.001) corners.push_back(p);
    }
    if (corners.size() > 1 && corners.front().DistanceTo(corners.back()) <= 0.001) corners.pop_back();
    if (corners.size() < 3) return Impossible();

    // The outline's plane normal, oriented by its own winding: the opening
    // lies to the left of every side seen along it.
    CPoint3d n;
    for (size_t i = 0; i < corners.size(); ++i) {
        const CPoint3d& p = corners[i];
        const CPoint3d& q = corners[(i + 1) % corners.size()];
        n.x += (p.y - q.y) * (p.z + q.z);
        n.y += (p.z - q.z) * (p.x + q.x);
        n.z += (p.x - q.x) * (p.y + q.y);
    }
    if (n.Normalize()) return Impossible();

    CPlane planeA;
    if (A->GetMainPlane(planeA)) return Impossible();
    Chain onA;
    if (CarrySides(corners, n, planeA, onA)) return 1;
    CPoint3d inner, innerA;
    if (!polyline->GetInnerPoint(inner) || planeA.IntersectLineDir(inner, n, innerA)) return Impossible();
    const CPoint3d G = Start(*onA.front()), H = End(*onA.front()), L = Start(*onA.back());

    SParamRange whole;
    A->GetParamRange(whole, 0);
    SSurfacePoint g;
    if (A->ProjectPoint(G, whole, 0.1, g)) {
        ErrorBox("No Proection to Surface");
        return 1;
    }
    const std::vector<CSpline*> chainA = Raw(onA);
    if (A->AddTrimContour(chainA, &innerA)) return 1;

    CPoint3d back = g.N * -1.0, hit;
    CSurface* B = FindFaceAlongRay(&g.P, &back, &hit);
    if (!B) {
        ErrorBox("Not found 2-d Surface!");
        return 1;
    }
    CPlane planeB;
    if (B->GetMainPlane(planeB)) return Impossible();
    Chain onB;
    if (CarrySides(corners, n, planeB, onB)) return 1;
    CPoint3d innerB;
    if (planeB.IntersectLineDir(inner, n, innerB)) return Impossible();
    const CPoint3d E = Start(*onB.front());
    if (out) {
        out->SetFrom3Points(G, H, L);
        out->m_Origin = (G + E) * 0.5;
    }
    const std::vector<CSpline*> chainB = Raw(onB);
    if (B->AddTrimContour(chainB, &innerB)) return 1;

    if (onA.size() != onB.size()) return Impossible();
    const int number = op ? op : m_NextOperation;
    for (size_t i = 0; i < onA.size(); ++i) {
        auto reveal = std::make_unique<CSurface>(onA[i].get(), onB[i].get());
        if (!reveal->m_Nodes) return Impossible();
        // Out of the material is into the opening, to the left of the side.
        const CPoint3d side = End(*onA[i]) - Start(*onA[i]);
        const CPoint3d into = n.Cross(side);
        double s0, s1, t0, t1, ds, dt;
        reveal->GetGridDomain(s0, s1, t0, t1, ds, dt);
        SSurfacePoint mid;
        if (reveal->EvaluateFull((s0 + s1) / 2.0, (t0 + t1) / 2.0, mid, 3) == 0 && mid.N.Dot(into) < 0.0)
            reveal->FlipNormals();
        if (AddSurface(reveal.get(), number)) return 1;
        reveal.release();
    }
    return 0;
}
