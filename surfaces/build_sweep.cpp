// Swept surfaces: copies of a generator curve placed along one or two
// guides, one grid line per placed copy. The s direction runs along the
// generator, t along the guide. The copies are carried from guide node to
// guide node and turned with the guide, or stretched towards a second guide,
// or blended from one generator into another along the way.
#include "surfaces/surface.h"
#include "surfaces/build_sweep.h"

#include "curves/figures/contour.h"
#include "curves/figures/cubspline.h"
#include "curves/segments/spline.h"
#include "geometry/systemcoord.h"
#include "platform/messages.h"

#include <cmath>
#include <memory>
#include <new>
#include <numbers>

namespace {

constexpr double kZero = 0.0003;
constexpr UINT kMemoryText = 323;

using SplinePtr = std::unique_ptr<CSpline>;

SplinePtr CloneSpline(const CSpline& s) { return SplinePtr(static_cast<CSpline*>(s.Clone())); }

// Fills the grid with the copies' nodes (point and unit tangent along s)
// and rebuilds the rest keeping those tangents.
int FillFromCopies(CSurface& surface, const std::vector<SplinePtr>& copies)
{
    const int m = static_cast<int>(copies.size());
    if (m == 0 || !copies[0]) return 1;
    const int n = copies[0]->m_n7;
    if (n < 1 || surface.Create(n, m)) return 1;
    for (int j = 0; j < m; ++j) {
        if (copies[static_cast<size_t>(j)]->m_n7 != n) return 1;
        for (int k = 0; k < n; ++k) {
            const CPoint7d& q = copies[static_cast<size_t>(j)]->m_p7[k];
            SSurfaceNode* node = surface.GetNodeAt(k, j);
            node->SetPoint(q.Point());
            CPoint3d t = q.Tangent();
            t.Normalize();
            node->SetTanS(t);
        }
    }
    const int r = surface.RebuildKeepTangents(1);
    if (r == 0) SetSweptKind(surface);
    return r;
}

// Turns g about its start so that the direction from P to `from` becomes the
// direction from P to Q, then scales it about P so that `from` lands on Q.
// 1 when `from` lies on P (nothing to aim with).
int AimAt(CSpline& g, const CPoint3d& P, const CPoint3d& from, const CPoint3d& Q)
{
    const double c = from.DistanceTo(P);
    if (c < kZero) {
        ErrorBox("Imposible geometry!!");
        return 1;
    }
    CPoint3d u, v, axis;
    u.SetUnitDirection(P, from);
    v.SetUnitDirection(P, Q);
    if (axis.SetUnitCross(u, v) == 0) RotateAboutAxis(g, P, P + axis * 100.0, u.AngleTo(v));
    const double k = Q.DistanceTo(P) / c;
    g.Scale(P, k, k, k);
    return 0;
}

std::vector<CSpline*> Raw(const std::vector<SplinePtr>& list)
{
    std::vector<CSpline*> out;
    out.reserve(list.size());
    for (const SplinePtr& p : list) out.push_back(p.get());
    return out;
}

}  // namespace

void SetSweptKind(CSurface& surface)
{
    if (surface.IsFlat()) surface.m_Type = SURFACE_PLANE;
    if (!(surface.m_np == 2 && surface.m_nl == 2)) surface.m_Type = SURFACE_GENERAL;
}

CSpline* CurveToSpline(CContour* curve)
{
    if (!curve) return nullptr;
    // A cubic spline figure gives its own nodes: the generic conversion
    // would go through a coarse polyline and lose them.
    if (auto* cub = dynamic_cast<CCubSpline*>(curve)) {
        if (cub->NodeCount() < 2) return nullptr;
        auto* s = new (std::nothrow) CSpline(*cub);
        if (s && s->m_n7 < 2) {
            delete s;
            return nullptr;
        }
        return s;
    }
    return curve->ToSpline();
}

int CSurface::Sweep(CSpline* generator, const CSpline* guide, int mode)
{
    if (!generator || !guide) {
        ErrorBox("CSpline==NULL");
        return 1;
    }
    const int m = guide->m_n7;
    std::vector<SplinePtr> copies;
    CSpline& G = *generator;
    for (int i = 1; i <= m; ++i) {
        copies.push_back(CloneSpline(G));
        if (!copies.back()) {
            ErrorBoxId(kMemoryText);
            return 1;
        }
        if (i == m) break;
        const CPoint7d& a = guide->m_p7[i - 1];
        const CPoint7d& b = guide->m_p7[i];
        const CPoint3d P = b.Point();
        G.MoveTo(a.Point(), P);
        if (mode == 1) {
            CPoint3d D;
            const double angle = D.SignedAngle(a.Tangent(), b.Tangent());
            RotateAboutAxis(G, P, P + D * 100.0, angle);
        } else if (mode == 0) {
            CPoint3d H;
            double turn = 0.0, tilt = 0.0;
            H.TurnAngles(a.Tangent(), b.Tangent(), turn, tilt);
            // A turn or tilt of more than a right angle between two
            // neighbouring nodes is taken for a fold and left out.
            if (std::fabs(turn) <= std::numbers::pi / 2) RotateAboutAxis(G, P, P + CPoint3d(0, 0, 100), turn);
            if (std::fabs(tilt) <= std::numbers::pi / 2) RotateAboutAxis(G, P, P + H * 100.0, tilt);
        }
    }
    if (m < 1) return 1;
    return FillFromCopies(*this, copies);
}

int CSurface::SweepProfile(CContour* profile, const CCubSpline* guide)
{
    if (!profile) {
        ErrorBox("gener==NULL");
        return 1;
    }
    if (!guide) {
        ErrorBox("guide==NULL");
        return 1;
    }
    SplinePtr G(CurveToSpline(profile));
    if (!G || guide->NodeCount() < 1) return 1;
    // A profile drawn about the origin in the XY plane is stood across the
    // guide at its start.
    const CPoint7d& start = guide->Nodes()[0];
    const CSystemCoord frame(start.Point(), start.Tangent());
    G->FromCS(frame);
    const CSpline C(*guide);
    if (C.m_n7 < 1) return 1;
    return Sweep(G.get(), &C, 1) ? 1 : 0;
}

int CSurface::SweepTwoGuides(const CCubSpline* generator, const CCubSpline* guide1, const CCubSpline* guide2)
{
    if (!generator) return ErrorBox("gener==NULL!!"), 1;
    if (!guide1) return ErrorBox("guide1==NULL!!"), 1;
    if (!guide2) return ErrorBox("guide2==NULL!!"), 1;
    if (generator->NodeCount() < 2) return 1;
    CSpline C1(*guide1), C2(*guide2);
    if (!(C1.GetLength() > 0.0) || !(C2.GetLength() > 0.0)) {
        ErrorBox("Bad guide!!");
        return 1;
    }
    const CPoint3d g0 = generator->Nodes()[0].Point();
    CSpline* first = &C1;
    CSpline* second = &C2;
    if (g0.DistanceTo(C2.m_p7[0].Point()) < g0.DistanceTo(C1.m_p7[0].Point())) std::swap(first, second);
    if (first->ResampleLike(second)) return 1;
    const double k = second->GetLength() / first->GetLength();

    std::vector<SplinePtr> sections;
    for (int i = 0; i < first->m_n7; ++i) {
        const CPoint7d& node = first->m_p7[i];
        const CPoint3d P = node.Point();
        sections.push_back(SplinePtr(new (std::nothrow) CSpline(*generator)));
        CSpline* g = sections.back().get();
        if (!g || g->m_n7 < 2) return 1;
        g->MoveTo(g->m_p7[0].Point(), P);
        CPoint3d M;
        if (g->GetMidPoint(M)) return 1;
        CPoint7d Q;
        if (second->EvaluateAtLength(node.s * k, Q, 3)) return 1;
        if (AimAt(*g, P, M, Q.Point())) return 1;
    }
    return MakeRuled(Raw(sections), 0);
}

int CSurface::SweepTwoGuidesBlend(CContour* generator1, CContour* generator2, CContour* guide1, CContour* guide2)
{
    if (!generator1 || !generator2 || !guide1 || !guide2) {
        ErrorBox("CSpline==NULL");
        return 1;
    }
    SplinePtr A(CurveToSpline(generator1));
    if (!A) return ErrorBox("gener1=NULL!"), 1;
    SplinePtr B(CurveToSpline(generator2));
    if (!B) return ErrorBox("gener2=NULL!"), 1;
    SplinePtr C1(CurveToSpline(guide1));
    if (!C1) return ErrorBox("guide1=NULL!"), 1;
    SplinePtr C2(CurveToSpline(guide2));
    if (!C2) return ErrorBox("guide2=NULL!"), 1;

    const CPoint3d a0 = A->m_p7[0].Point();
    if (a0.DistanceTo(C2->m_p7[0].Point()) < a0.DistanceTo(C1->m_p7[0].Point())) std::swap(C1, C2);
    if (C1->ResampleLike(C2.get())) return 1;
    {
        CSpline trial;
        if (trial.InterpolateBetween(A.get(), B.get(), 0.0)) return 1;
    }
    const double L1 = C1->GetLength();
    if (!(L1 > 0.0)) return 1;
    const double k = C2->GetLength() / L1;

    std::vector<SplinePtr> blends;
    try {
        blends.reserve(static_cast<size_t>(C1->m_n7));
    } catch (const std::bad_alloc&) {
        ErrorBoxId(kMemoryText);
        return 1;
    }
    for (int i = 0; i < C1->m_n7; ++i) {
        const CPoint7d& node = C1->m_p7[i];
        const CPoint3d P = node.Point();
        blends.push_back(SplinePtr(new (std::nothrow) CSpline));
        CSpline* g = blends.back().get();
        if (!g || g->InterpolateBetween(A.get(), B.get(), node.s / L1) || g->m_n7 < 2) return 1;
        g->MoveTo(g->m_p7[0].Point(), P);
        CPoint7d Q;
        if (C2->EvaluateAtLength(node.s * k, Q, 3)) return 1;
        if (AimAt(*g, P, g->m_p7[g->m_n7 - 1].Point(), Q.Point())) return 1;
        if (g->RebuildFromPoints()) return 1;
    }

    size_t ref = 0;
    for (size_t j = 1; j < blends.size(); ++j)
        if (blends[j]->m_n7 > blends[ref]->m_n7) ref = j;
    const int n = blends[ref]->m_n7;
    for (const SplinePtr& g : blends)
        if (g->m_n7 != n) {
            ErrorBox("Imposible parametrization!");
            return 1;
        }
    for (size_t j = 0; j < blends.size(); ++j)
        if (j != ref && blends[j]->MatchParameters(blends[ref].get())) return 1;
    return FillFromCopies(*this, blends);
}

int CSurface::SweepBlend(CContour* generator1, CContour* generator2, CContour* guide, int mode)
{
    if (!generator1 || !generator2 || !guide) {
        ErrorBox("CContour==NULL");
        return 1;
    }
    SplinePtr A(CurveToSpline(generator1)), B(CurveToSpline(generator2)), C(CurveToSpline(guide));
    if (!A || !B || !C) {
        ErrorBox("CContour==NULL");
        return 1;
    }
    const int m = C->m_n7;
    const double L = C->GetLength();
    if (m < 2 || !(L > 0.0)) return 1;
    const CPoint3d T0 = C->m_p7[0].Tangent(), Tlast = C->m_p7[m - 1].Tangent();

    std::vector<SplinePtr> blends;
    for (int i = 0; i < m; ++i) {
        const CPoint7d& node = C->m_p7[i];
        const CPoint3d P = node.Point();
        // Fresh copies at every station: the first generator stands as it
        // must at the guide's start, the second as it must at its end; each
        // is carried to the station and turned from its own end's tangent.
        SplinePtr a = CloneSpline(*A), b = CloneSpline(*B);
        if (!a || !b) return 1;
        a->MoveTo(a->m_p7[0].Point(), P);
        b->MoveTo(b->m_p7[0].Point(), P);
        if (mode != 2) {
            CPoint3d Da, Db;
            const double angleA = Da.SignedAngle(T0, node.Tangent());
            RotateAboutAxis(*a, P, P + Da * 100.0, angleA);
            const double angleB = Db.SignedAngle(Tlast, node.Tangent());
            RotateAboutAxis(*b, P, P + Db * 100.0, angleB);
        }
        blends.push_back(SplinePtr(new (std::nothrow) CSpline));
        if (!blends.back() || blends.back()->InterpolateBetween(a.get(), b.get(), node.s / L)) return 1;
    }
    return MakeRuled(Raw(blends), 1);
}
