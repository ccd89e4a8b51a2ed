// The rolling-ball blend between two faces: a ball of the radius rolled
// along the faces' crossing line, touching both; the blend is lofted
// through the arcs from one contact point to the other about each centre.
#include "surfaces/surface.h"

#include "curves/figures/fillet.h"
#include "curves/segments/spline.h"
#include "geometry/quadcell.h"
#include "platform/messages.h"

#include <memory>
#include <vector>

namespace {

constexpr UINT kNoConvergenceText = 407;

// Passes of the two-sided projection a point may take to settle; a point
// that needs more ends the trace.
constexpr int kMaxRefinements = 19;

void PutContact(CTrimLine& line, int i, const SSurfacePoint& p)
{
    CTrimPoint& q = line.m_p[i];
    q.x = p.P.x, q.y = p.P.y, q.z = p.P.z;
    // The normal rides in the tangent slot until the spline is rebuilt.
    q.tx = p.N.x, q.ty = p.N.y, q.tz = p.N.z;
    q.s = p.s;
    q.t = p.t;
}

struct SArcs {
    std::vector<CSpline*> list;
    ~SArcs()
    {
        for (CSpline* s : list) delete s;
    }
};

}  // namespace

int CSurface::MakeRollingFillet(const CSurface* a, const SParamRange& rangeA, const CSurface* b,
                                const SParamRange& rangeB, const CTrimLine* x, double r, CTrimLine* contactA,
                                CTrimLine* contactB)
{
    if (!a || !b || !x || !contactA || !contactB || !(r > 0.0)) return 1;
    const int n = x->m_n;
    if (n < 1) {
        ErrorBoxId(kNoConvergenceText);
        return 1;
    }
    if (contactA->Init(n) || contactB->Init(n)) return 1;
    std::vector<CPoint3d> centres(static_cast<size_t>(n));
    const double tol = g_ModellTolerance;
    const double dA = rangeA.flip == 1 ? -r : r;
    const double dB = rangeB.flip == 1 ? -r : r;

    auto project = [tol](const CSurface& f, const SParamRange& range, const CPoint3d& p, bool first,
                         const SSurfacePoint& from, SSurfacePoint& out) {
        if (first) return f.ProjectPoint(p, range, tol / 10, out);
        return f.ProjectPointFrom(p, range, tol / 10, from.s, from.t, out);
    };

    int accepted = 0;
    SSurfacePoint pA, pB;
    bool haveA = false, haveB = false;
    bool ended = false;
    for (int k = 0; k < n && !ended; ++k) {
        const CTrimPoint& xp = x->m_p[k];
        SSurfacePoint qA, qB;
        if (project(*a, rangeA, CPoint3d(xp.x, xp.y, xp.z), !haveA, pA, qA)) continue;
        CPoint3d OA = qA.P + qA.N * dA;
        if (project(*b, rangeB, OA, !haveB, pB, qB)) continue;
        CPoint3d OB = qB.P + qB.N * dB;
        int passes = 0;
        bool skip = false;
        while (OB.DistanceTo(OA) > tol / 2) {
            if (passes == kMaxRefinements) {
                ended = true;
                break;
            }
            ++passes;
            SSurfacePoint nA, nB;
            if (a->ProjectPointFrom(OB, rangeA, tol / 10, qA.s, qA.t, nA)) {
                skip = true;
                break;
            }
            qA = nA;
            OA = qA.P + qA.N * dA;
            if (b->ProjectPointFrom(OA, rangeB, tol / 10, qB.s, qB.t, nB)) {
                skip = true;
                break;
            }
            qB = nB;
            OB = qB.P + qB.N * dB;
        }
        if (ended) break;
        // The next search starts where this one ended, accepted or not.
        pA = qA, pB = qB;
        haveA = haveB = true;
        if (skip) continue;
        PutContact(*contactA, accepted, qA);
        PutContact(*contactB, accepted, qB);
        centres[static_cast<size_t>(accepted)] = OB;
        ++accepted;
    }
    if (accepted <= 1) {
        ErrorBoxId(kNoConvergenceText);
        return 1;
    }
    if (contactA->Resize(accepted, 1) || contactB->Resize(accepted, 1)) return 1;
    contactA->ResetSpline();
    contactB->ResetSpline();

    SArcs arcs;
    for (int k = 0; k < accepted; ++k) {
        const CPoint3d onA(contactA->m_p[k].x, contactA->m_p[k].y, contactA->m_p[k].z);
        const CPoint3d onB(contactB->m_p[k].x, contactB->m_p[k].y, contactB->m_p[k].z);
        const CPoint3d& c = centres[static_cast<size_t>(k)];
        std::unique_ptr<CLinkLine> made(CFillet(c, onA, onB).MakeSpline());
        auto* arc = dynamic_cast<CSpline*>(made.get());
        if (!arc || arc->m_n7 < 2) return 1;
        made.release();
        arcs.list.push_back(arc);
        // Each arc runs from the contact on the first face to the one on
        // the second.
        if (arc->GetNode(0)->Point().DistanceTo(onA) > arc->GetNode(arc->m_n7 - 1)->Point().DistanceTo(onA))
            arc->Reverse();
    }
    if (MakeRuled(arcs.list, 1)) return 1;

    SSurfacePoint p;
    if (EvaluateFull(1.0, 1.0, p, 3)) return 1;
    const CPoint3d& c0 = centres[0];
    if (c0.DistanceTo(p.P - p.N * (r / 2)) < c0.DistanceTo(p.P + p.N * (r / 2))) FlipNormals();
    return 0;
}
