// Cut-outs through two opposite faces: a closed straight-sided outline is
// carried along its plane normal onto the flat base face and onto the face
// behind it, both faces are opened along the carried chains, and ruled
// reveal faces join the two openings. Walls use it for their windows.
#include "solids/solid.h"

#include "curves/figures/contour.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "platform/messages.h"

#include <algorithm>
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

// The corners carried along n onto the plane, one two-point spline per side
// (the closing side too when closed). 1 after the message when a side
// shrinks to a point or misses the plane.
int CarrySides(const std::vector<CPoint3d>& corners, const CPoint3d& n, const CPlane& plane, Chain& out,
               bool closed = true, const char* shrunk = "Bad gener dist knot==0!")
{
    const size_t m = corners.size();
    for (size_t i = 0; i < (closed ? m : m - 1); ++i) {
        CPoint3d p[2];
        if (plane.IntersectLineDir(corners[i], n, p[0]) || plane.IntersectLineDir(corners[(i + 1) % m], n, p[1]))
            return Impossible();
        if (p[0].DistanceTo(p[1]) < kMinCarried) {
            ErrorBox(shrunk);
            return 1;
        }
        out.push_back(std::make_unique<CSpline>(p, 2));
    }
    return 0;
}

CPoint3d Start(const CSpline& s) { return s.m_p7[0].Point(); }
CPoint3d End(const CSpline& s) { return s.m_p7[s.m_n7 - 1].Point(); }

// The outline's corners (a closing point that repeats the first dropped).
std::vector<CPoint3d> Corners(const CLine& polyline)
{
    std::vector<CPoint3d> corners;
    for (int i = 0; i < polyline.np(); ++i) {
        const CPoint3d p = *polyline.GetPoint(i);
        if (corners.empty() || corners.back().DistanceTo(p) > 0.001) corners.push_back(p);
    }
    if (corners.size() > 1 && corners.front().DistanceTo(corners.back()) <= 0.001) corners.pop_back();
    return corners;
}

// The plane normal of the outline closed by its last side, oriented by its
// winding: the opening lies to the left of every side seen along it.
int OutlineNormal(const std::vector<CPoint3d>& corners, CPoint3d& n)
{
    n = CPoint3d();
    for (size_t i = 0; i < corners.size(); ++i) {
        const CPoint3d& p = corners[i];
        const CPoint3d& q = corners[(i + 1) % corners.size()];
        n.x += (p.y - q.y) * (p.z + q.z);
        n.y += (p.z - q.z) * (p.x + q.x);
        n.z += (p.x - q.x) * (p.y + q.y);
    }
    return n.Normalize();
}

// The face a cut-out starts from; null after the message when it is gone.
CSurface* BaseFace(CSolid& solid, int faceId)
{
    CSurface* face = solid.GetSurfaceById(static_cast<DWORD>(faceId));
    if (!face) ErrorBox("No found Base Surface!");
    return face;
}

// The outline as a polyline, its corners (at least minCorners) and its
// normal; 1 after the message when it has too few of them or no normal.
int OutlineCorners(CContour& outline, size_t minCorners, std::unique_ptr<CLine>& polyline,
                   std::vector<CPoint3d>& corners, CPoint3d& n)
{
    polyline.reset(outline.Approximate(kMinCarried));
    if (!polyline) return Impossible();
    corners = Corners(*polyline);
    if (corners.size() < minCorners) return Impossible();
    return OutlineNormal(corners, n) ? Impossible() : 0;
}

// A ruled reveal between each pair of carried sides, its normals into the
// opening (out of the material).
int AddReveals(CSolid& solid, const Chain& onA, const Chain& onB, const CPoint3d& n, int number,
               std::vector<CSurface*>* added = nullptr)
{
    if (onA.size() != onB.size()) return Impossible();
    for (size_t i = 0; i < onA.size(); ++i) {
        auto reveal = std::make_unique<CSurface>(onA[i].get(), onB[i].get());
        if (!reveal->m_Nodes) return Impossible();
        const CPoint3d into = n.Cross(End(*onA[i]) - Start(*onA[i]));
        double s0, s1, t0, t1, ds, dt;
        reveal->GetGridDomain(s0, s1, t0, t1, ds, dt);
        SSurfacePoint mid;
        if (reveal->EvaluateFull((s0 + s1) / 2.0, (t0 + t1) / 2.0, mid, 3) == 0 && mid.N.Dot(into) < 0.0)
            reveal->FlipNormals();
        if (solid.AddSurface(reveal.get(), number)) return 1;
        if (added) added->push_back(reveal.get());
        reveal.release();
    }
    return 0;
}

// Whether the curve is made of straight sides only: a finer approximation
// finds no corners a coarse one does not.
bool IsPolygonal(CContour& outline)
{
    std::unique_ptr<CLine> coarse(outline.Approximate(0.1));
    std::unique_ptr<CLine> fine(outline.Approximate(0.001));
    return coarse && fine && Corners(*coarse).size() == Corners(*fine).size();
}


// The floor under an opening is opened between the jambs: a ray straight
// down from the outline's middle finds it, and the two lines across the
// wall's thickness at the outline's two ends cut the strip between them
// away. 1 without a message when there is no floor.
// The reveals the ray may graze where it starts (their cells lie within the
// tessellation's chord of the outline) are passed through.
int OpenFloor(CSolid& solid, CContour& outline, const Chain& onA, const Chain& onB,
              const std::vector<CSurface*>& reveals)
{
    // The point at half the outline's length.
    std::unique_ptr<CLine> polyline(outline.Approximate(kMinCarried));
    if (!polyline || polyline->np() < 2) return 1;
    double length = 0.0;
    for (int i = 1; i < polyline->np(); ++i) length += polyline->GetPoint(i - 1)->DistanceTo(*polyline->GetPoint(i));
    const double half = length / 2.0;
    double walked = 0.0;
    CPoint3d from = *polyline->GetPoint(0);
    for (int i = 1; i < polyline->np(); ++i) {
        const CPoint3d& p = *polyline->GetPoint(i - 1);
        const CPoint3d& q = *polyline->GetPoint(i);
        const double d = p.DistanceTo(q);
        from = q;
        if (d > 0.0 && walked + d >= half) {
            from = p + (q - p) * ((half - walked) / d);
            break;
        }
        walked += d;
    }
    CPoint3d down(0.0, 0.0, -1.0), under;
    CSurface* F = nullptr;
    for (int tries = 0; tries <= static_cast<int>(reveals.size()); ++tries) {
        F = solid.FindFaceAlongRay(&from, &down, &under);
        if (!F || std::find(reveals.begin(), reveals.end(), F) == reveals.end()) break;
        from = under;
        F = nullptr;
    }
    if (!F) return 1;
    if (F->EnsureTessellated(CSurface::kFaceTolerance)) return 1;
    const CPoint3d a1 = Start(*onA.front()), b1 = Start(*onB.front());
    const CPoint3d a2 = End(*onA.back()), b2 = End(*onB.back());
    SParamRange range;
    F->GetParamRange(range, 0);
    SSurfacePoint centre;
    if (F->ProjectPoint(((a1 + b1) * 0.5 + (a2 + b2) * 0.5) * 0.5, range, 0.01, centre)) return 1;
    std::unique_ptr<CTrimLine> jamb1(F->MakeTrimLine({a1, b1}, centre));
    std::unique_ptr<CTrimLine> jamb2(F->MakeTrimLine({a2, b2}, centre));
    if (!jamb1 || !jamb2) return 1;
    const CTrimLineList lines{jamb1.get(), jamb2.get()};
    return F->AddCrossingLines(lines, 1) ? 1 : 0;
}

// Each curve projected along dir onto the face over its whole domain.
int ProjectChain(CSurface& face, const Chain& curves, const CPoint3d& dir, Chain& out)
{
    for (const auto& c : curves) {
        std::unique_ptr<CSpline> p(face.ProjectSplineAlongDir(*c, dir));
        if (!p || p->m_n7 < 2) return 1;
        out.push_back(std::move(p));
    }
    return 0;
}

}  // namespace

int CSolid::CutOutContour(int faceId, CContour* outline, CSystemCoord* out, int op)
{
    CSurface* A = BaseFace(*this, faceId);
    if (!A) return 1;
    if (!outline) return 1;
    std::unique_ptr<CLine> polyline;
    std::vector<CPoint3d> corners;
    CPoint3d n;
    if (OutlineCorners(*outline, 3, polyline, corners, n)) return 1;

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

    return AddReveals(*this, onA, onB, n, op ? op : m_NextOperation);
}

int CSolid::CutOutGenerator(int faceId, CContour* outline, CSystemCoord* out, int op)
{
    for (CSurface* f : m_Surface)
        if (f->GetEdgeCount() == 0) f->BuildEdges();
    if (!outline) {
        ErrorBox("gener==NULL!");
        return 1;
    }
    CSurface* A = BaseFace(*this, faceId);
    if (!A) return 1;
    // Arcs in the outline, or a curved face: the curves are projected.
    if (!IsPolygonal(*outline) || !A->IsFlat()) return CutOutContour2(faceId, outline, out, op);
    std::unique_ptr<CLine> polyline;
    std::vector<CPoint3d> corners;
    CPoint3d n;
    if (OutlineCorners(*outline, 2, polyline, corners, n)) return 1;
    // The outline closed by its missing side, for its inner point.
    std::vector<CPoint3d> closed(corners);
    closed.push_back(corners.front());
    CPoint3d inner;
    if (!CLine(closed.data(), static_cast<int>(closed.size())).GetInnerPoint(inner)) return Impossible();

    const char* const kShrunk = "Bad Gener Line!\n Dist Knot ==0";
    CPlane planeA;
    if (A->GetMainPlane(planeA)) return Impossible();
    Chain onA;
    if (CarrySides(corners, n, planeA, onA, false, kShrunk)) return 1;
    const CPoint3d G = Start(*onA.front()), H = End(*onA.back()), L = Start(*onA.back());
    CPoint3d innerA;
    if (planeA.IntersectLineDir(inner, n, innerA)) return Impossible();
    if (A->AddCutout(Raw(onA), &innerA)) return 1;

    SParamRange whole;
    A->GetParamRange(whole, 0);
    SSurfacePoint g;
    if (A->ProjectPoint(corners.front(), whole, 0.1, g)) {
        ErrorBox("No Proection to Surface");
        return 1;
    }
    CPoint3d back = g.N * -1.0, hit;
    CSurface* B = FindFaceAlongRay(&g.P, &back, &hit);
    if (!B) {
        ErrorBox("Not found 2-d Surface!");
        return 1;
    }
    CPlane planeB;
    if (B->GetMainPlane(planeB)) return Impossible();
    Chain onB;
    if (CarrySides(corners, n, planeB, onB, false, kShrunk)) return 1;
    const CPoint3d E = End(*onB.back());
    if (out) {
        out->SetFrom3Points(H, G, L);
        out->m_Origin = (H + E) * 0.5;
    }
    CPoint3d innerB;
    if (planeB.IntersectLineDir(inner, n, innerB)) return Impossible();
    if (B->AddCutout(Raw(onB), &innerB)) return 1;
    std::vector<CSurface*> reveals;
    if (AddReveals(*this, onA, onB, n, op ? op : m_NextOperation, &reveals)) return 1;
    return OpenFloor(*this, *outline, onA, onB, reveals);
}

int CSolid::CutOutContour2(int faceId, CContour* outline, CSystemCoord* out, int op)
{
    CSurface* A = BaseFace(*this, faceId);
    if (!A) return 1;
    if (!outline) return 1;
    std::unique_ptr<CLine> polyline;
    std::vector<CPoint3d> corners;
    CPoint3d n;
    if (OutlineCorners(*outline, 2, polyline, corners, n)) return 1;
    // The outline's segments as curves, the caller's to delete.
    CPtrArray segments;
    if (outline->AppendLinkLines(&segments)) return 1;
    Chain curves;
    for (INT_PTR i = 0; i < segments.GetSize(); ++i) curves.emplace_back(static_cast<CSpline*>(segments[i]));
    if (curves.empty()) return Impossible();
    CPoint3d label;
    outline->GetLabelPoint(label);

    Chain onA;
    if (ProjectChain(*A, curves, n, onA)) {
        ErrorBox("No proection contour on Base Surface!");
        return 1;
    }
    if (A->AddCutout(Raw(onA), &label)) return 1;
    const CPoint3d G = Start(*onA.front()), H = End(*onA.back()), L = Start(*onA.back());

    SParamRange whole;
    A->GetParamRange(whole, 0);
    SSurfacePoint g;
    if (A->ProjectPoint(corners.front(), whole, 0.1, g)) {
        ErrorBox("No Proection to Surface");
        return 1;
    }
    CPoint3d back = g.N * -1.0, hit;
    CSurface* B = FindFaceAlongRay(&g.P, &back, &hit);
    if (!B) {
        ErrorBox("Not found 2-d Surface!");
        return 1;
    }
    Chain onB;
    if (ProjectChain(*B, curves, n, onB)) {
        ErrorBox("No proection contour on 2-d Base Surface!");
        return 1;
    }
    if (B->AddCutout(Raw(onB), &label)) return 1;
    if (out) {
        out->SetFrom3Points(H, G, L);
        out->m_Origin = (H + End(*onB.back())) * 0.5;
    }
    std::vector<CSurface*> reveals;
    if (AddReveals(*this, onA, onB, n, op ? op : m_NextOperation, &reveals)) return 1;
    return OpenFloor(*this, *outline, onA, onB, reveals);
}
