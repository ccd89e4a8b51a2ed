// Rounding the edges of a solid with a rolling ball: the picked edge and
// every edge that continues it smoothly are paired with the coincident
// edges of the neighbouring faces, one blend face is made per pair and the
// faces it touches are trimmed back to it. The step is recorded and
// replayed with the picked edge's reference and the radius parameter.
#include "solids/solid.h"

#include "document/paramfunc.h"
#include "geometry/quadcell.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/paramdata.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

constexpr const char* kNoSecondEdge = "Не найдена вторая кромка!!!";
constexpr UINT kImpossibleGeometry = 363;
constexpr size_t kMaxChain = 50;
constexpr double kSameEnd = 0.05;
// The spacing of the points along an edge the ball rolls on.
constexpr double kRollStep = 1.0;

CPoint3d At(const CTrimLine& e, int k)
{
    const CTrimPoint* p = e.GetNode(k);
    return CPoint3d(p->x, p->y, p->z);
}

// The edge's direction at its first (last) point: along its first (last)
// span, which does not depend on whether tangents were fitted.
CPoint3d EndTangent(const CTrimLine& e, bool last)
{
    const int n = e.GetCount();
    CPoint3d d = last ? At(e, n - 1) - At(e, n - 2) : At(e, 1) - At(e, 0);
    d.Normalize();
    return d;
}

bool Parallel(const CPoint3d& a, const CPoint3d& b, double tolerance)
{
    const double c = std::clamp(std::fabs(a.Dot(b)), 0.0, 1.0);
    return std::acos(c) < tolerance;
}

// The edge re-sampled at about the step along its chords (the rolling
// projects every point onto both faces, so chords are close enough).
std::unique_ptr<CTrimLine> Resampled(const CTrimLine& edge, double step)
{
    const int n = edge.GetCount();
    std::vector<double> along(static_cast<size_t>(n), 0.0);
    for (int k = 1; k < n; ++k) along[static_cast<size_t>(k)] = along[k - 1] + At(edge, k).DistanceTo(At(edge, k - 1));
    const double length = along.back();
    int count = static_cast<int>(std::ceil(length / step)) + 1;
    count = std::clamp(count, std::max(2, n), CTrimLine::kMaxPoints - 23);
    auto out = std::make_unique<CTrimLine>(count);
    if (out->GetCount() != count) return nullptr;
    int span = 0;
    for (int i = 0; i < count; ++i) {
        const double l = length * i / (count - 1);
        while (span + 2 < n && along[static_cast<size_t>(span + 1)] < l) ++span;
        const double a = along[static_cast<size_t>(span)], b = along[static_cast<size_t>(span + 1)];
        const double f = b > a ? std::clamp((l - a) / (b - a), 0.0, 1.0) : 0.0;
        const CPoint3d p = At(edge, span) + (At(edge, span + 1) - At(edge, span)) * f;
        CTrimPoint* q = out->GetNode(i);
        q->x = p.x, q->y = p.y, q->z = p.z;
    }
    return out;
}

void CellCentreAndNormal(const CQuadCell& c, CPoint3d& centre, CPoint3d& normal)
{
    centre = (c.V0.P + c.V1.P + c.V2.P + c.V3.P) * 0.25;
    normal = c.V0.D + c.V1.D + c.V2.D + c.V3.D;
    normal.Normalize();
}

const CQuadCell* NearestCell(const CFace& face, const CPoint3d& p)
{
    const CQuadCell* best = nullptr;
    double d = 1e300;
    for (const CQuadCell& c : face.m_Cells) {
        CPoint3d centre, normal;
        CellCentreAndNormal(c, centre, normal);
        const double x = centre.DistanceTo(p);
        if (x < d) {
            d = x;
            best = &c;
        }
    }
    return best;
}

// Whether the face closes on itself across its s (t) borders: its first
// and last grid lines coincide.
bool ClosedAlong(const CSurface& f, bool alongS)
{
    const int n = alongS ? f.m_nl : f.m_np;
    if (n < 1 || f.m_np < 2 || f.m_nl < 2) return false;
    for (int k = 0; k < n; ++k) {
        const SSurfaceNode* a = alongS ? f.GetNodeAt(0, k) : f.GetNodeAt(k, 0);
        const SSurfaceNode* b = alongS ? f.GetNodeAt(f.m_np - 1, k) : f.GetNodeAt(k, f.m_nl - 1);
        if (!a || !b || a->Point().DistanceTo(b->Point()) > 1e-6) return false;
    }
    return true;
}

// A curve round a face that closes on itself finds its points near the
// seam on either side of it: each grid coordinate is carried on from its
// neighbour across the seam, within the grid, so that the curve runs on in
// the plane of grid coordinates as it does on the face.
void UnwrapAcrossSeam(const CSurface& f, CTrimLine& line)
{
    for (int axis = 0; axis < 2; ++axis) {
        const bool alongS = axis == 0;
        if (!ClosedAlong(f, alongS)) continue;
        const double hi = alongS ? f.m_np : f.m_nl;
        const double period = hi - 1.0;
        for (int i = 1; i < line.m_n; ++i) {
            double& x = alongS ? line.m_p[i].s : line.m_p[i].t;
            const double prev = alongS ? line.m_p[i - 1].s : line.m_p[i - 1].t;
            if (x - prev > period / 2) x -= period;
            else if (prev - x > period / 2) x += period;
            x = std::clamp(x, 1.0, hi);
        }
    }
}

}  // namespace

// ---- The edge record ----------------------------------------------------------------------

CSolid::BLENDED_EDGE::BLENDED_EDGE(CSolid& solid, int face1, int edge1, int face2, int edge2)
{
    CSurface* f = solid.GetSurface(face1);
    if (!f) return;
    FirstFaceId = static_cast<int>(f->ID);
    const CTrimLine* e = f->GetEdge(edge1);
    if (!e) return;
    FirstEdgeId = e->ID;
    CSurface* g = solid.GetSurface(face2);
    if (!g) return;
    SecondFaceId = static_cast<int>(g->ID);
    const CTrimLine* h = g->GetEdge(edge2);
    if (!h) return;
    SecondEdgeId = h->ID;
}

bool CSolid::BLENDED_EDGE::Contains(int faceId, int edgeId) const
{
    return (FirstFaceId == faceId && FirstEdgeId == edgeId) || (SecondFaceId == faceId && SecondEdgeId == edgeId);
}

// ---- The chain --------------------------------------------------------------------------------

int CSolid::FindNextChainEdge(const std::vector<BLENDED_EDGE>& chain, int* faceIndex, int* edgeIndex,
                              const CPoint3d& point, const CPoint3d& tangent, double angleTolerance,
                              CPoint3d& nextPoint, CPoint3d& nextTangent)
{
    for (int i = 0; i < GetSurfaceCount(); ++i) {
        CSurface* f = m_Surface[static_cast<size_t>(i)];
        for (int k = 0; k < f->GetEdgeCount(); ++k) {
            const CTrimLine* e = f->GetEdge(k);
            if (!e || e->GetCount() < 2) continue;
            const bool taken = std::any_of(chain.begin(), chain.end(), [&](const BLENDED_EDGE& b) {
                return b.Contains(static_cast<int>(f->ID), e->ID);
            });
            if (taken) continue;
            const int last = e->GetCount() - 1;
            if (At(*e, 0).DistanceTo(point) < kSameEnd && Parallel(EndTangent(*e, false), tangent, angleTolerance)) {
                *faceIndex = i, *edgeIndex = k;
                nextPoint = At(*e, last);
                nextTangent = EndTangent(*e, true);
                return 1;
            }
            if (At(*e, last).DistanceTo(point) < kSameEnd && Parallel(EndTangent(*e, true), tangent, angleTolerance)) {
                *faceIndex = i, *edgeIndex = k;
                nextPoint = At(*e, 0);
                nextTangent = EndTangent(*e, false);
                return 2;
            }
        }
    }
    return 0;
}

int CSolid::FindBlendEdges(int faceIndex, int edgeIndex, std::vector<BLENDED_EDGE>* chain)
{
    if (!chain) return 1;
    chain->clear();
    CSurface* face = GetSurface(faceIndex);
    const CTrimLine* picked = face ? face->GetEdge(edgeIndex) : nullptr;
    if (!picked || picked->GetCount() < 2) return 1;
    int other = -1;
    const int partner = FindMatchingEdge(faceIndex, edgeIndex, &other);
    if (partner < 0) {
        ErrorBox(kNoSecondEdge);
        return 1;
    }
    chain->emplace_back(*this, faceIndex, edgeIndex, other, partner);
    const double tolerance = 5.0 * g_ModellTolerance;

    // Follows the chain from one end of the picked edge; a bound on its
    // length is kept only going forwards.
    auto follow = [&](CPoint3d point, CPoint3d tangent, bool bounded) {
        for (;;) {
            int fi = -1, ei = -1;
            CPoint3d nextPoint, nextTangent;
            if (!FindNextChainEdge(*chain, &fi, &ei, point, tangent, tolerance, nextPoint, nextTangent)) return 0;
            int of = -1;
            const int pe = FindMatchingEdge(fi, ei, &of);
            if (pe < 0) {
                ErrorBox(kNoSecondEdge);
                return 1;
            }
            chain->emplace_back(*this, fi, ei, of, pe);
            if (bounded && chain->size() > kMaxChain) return 1;
            point = nextPoint;
            tangent = nextTangent;
        }
    };
    const int last = picked->GetCount() - 1;
    if (follow(At(*picked, last), EndTangent(*picked, true), true)) return 1;
    return follow(At(*picked, 0), EndTangent(*picked, false), false);
}

int CSolid::IsConvexEdge(CSurface* first, CSurface* second, const CTrimLine* edge)
{
    if (!first || !second || !edge || edge->GetCount() < 2) return -1;
    const CPoint3d p = (At(*edge, 0) + At(*edge, 1)) * 0.5;
    const CQuadCell* a = NearestCell(first->GetFace(), p);
    const CQuadCell* b = NearestCell(second->GetFace(), p);
    if (!a || !b) {
        ErrorBox("BAD FACES!\n NO SELL");
        return -1;
    }
    CPoint3d c1, n1, c2, n2;
    CellCentreAndNormal(*a, c1, n1);
    CellCentreAndNormal(*b, c2, n2);
    const double apart = (c1 + n1 * 0.1).DistanceTo(c2 + n2 * 0.1);
    return apart >= c1.DistanceTo(c2) ? 1 : 0;
}

int CSolid::BlendEdge(const std::vector<BLENDED_EDGE>& chain, int* convex)
{
    if (chain.empty() || !convex) return 1;
    const BLENDED_EDGE* chosen = nullptr;
    int fewest = 0;
    for (const BLENDED_EDGE& pair : chain) {
        CSurface* f = GetSurfaceById(static_cast<DWORD>(pair.FirstFaceId));
        if (!f) {
            ErrorBox("NOT found 1-st SURFACE!");
            return 1;
        }
        const CTrimLine* e = f->FindEdgeById(pair.FirstEdgeId);
        if (!e) {
            ErrorBox("NOT found 1-st EDGE blended!");
            return 1;
        }
        if (!chosen || e->GetCount() < fewest) {
            chosen = &pair;
            fewest = e->GetCount();
        }
    }
    CSurface* a = GetSurfaceById(static_cast<DWORD>(chosen->FirstFaceId));
    CSurface* b = GetSurfaceById(static_cast<DWORD>(chosen->SecondFaceId));
    if (!a || !b) {
        ErrorBox("NOT found SURFACE!");
        return 1;
    }
    *convex = IsConvexEdge(a, b, a->FindEdgeById(chosen->FirstEdgeId));
    return *convex < 0 ? 1 : 0;
}

// ---- One blend face -------------------------------------------------------------------------

int CSolid::MakeEdgeFillet(BLENDED_EDGE* pair, double radius, int convex, int op, CSurface** made)
{
    if (made) *made = nullptr;
    if (!pair) return 1;
    CSurface* a = GetSurfaceById(static_cast<DWORD>(pair->FirstFaceId));
    CSurface* b = GetSurfaceById(static_cast<DWORD>(pair->SecondFaceId));
    if (!a || !b) {
        ErrorBox("NOT found SURFACE!");
        return 1;
    }
    SParamRange ra, rb;
    a->GetParamRange(ra, 1);
    b->GetParamRange(rb, 1);
    ra.code = rb.code = 3;
    // The ball rolls inside the material of a convex edge, outside a concave one.
    ra.flip = rb.flip = static_cast<short>(convex == 1 ? 1 : 0);
    CTrimLine* edgeA = a->FindEdgeById(pair->FirstEdgeId);
    if (!edgeA) {
        ErrorBox("ERROR \nNOT found EDGE!");
        return 1;
    }
    std::unique_ptr<CTrimLine> rolled = Resampled(*edgeA, kRollStep);
    if (!rolled) return 1;
    auto fillet = std::make_unique<CSurface>();
    auto contactA = std::make_unique<CTrimLine>();
    auto contactB = std::make_unique<CTrimLine>();
    if (fillet->MakeRollingFillet(a, ra, b, rb, rolled.get(), radius, contactA.get(), contactB.get())) return 1;
    if (convex == 1) fillet->FlipNormals();
    if (AddSurface(fillet.get(), op)) return 1;
    CSurface* blend = fillet.release();
    if (made) *made = blend;

    UnwrapAcrossSeam(*a, *contactA);
    UnwrapAcrossSeam(*b, *contactB);
    // Each face keeps the side away from the edge it loses.
    contactA->UpdateDirTrim(*a, At(*edgeA, 0) - At(*contactA, 0));
    a->AddTrimLine(contactA.release());
    CTrimLine* edgeB = b->FindEdgeById(pair->SecondEdgeId);
    if (!edgeB) {
        ErrorBox("ERROR \nNOT found EDGE!");
        return 1;
    }
    contactB->UpdateDirTrim(*b, At(*edgeB, 0) - At(*contactB, 0));
    b->AddTrimLine(contactB.release());
    return 0;
}

// ---- The operation ------------------------------------------------------------------------------

namespace {

// The end of a blend face across its rolling direction: its first (last)
// arc, from the contact with the first face to the one with the second.
// It is sampled finely: the cut is a polyline through the samples, and
// the chords of a coarse one would take visibly more off the end face.
std::vector<CPoint3d> EndArc(const CSurface& blend, bool last)
{
    constexpr int kSamples = 64;
    std::vector<CPoint3d> points;
    const double t = last ? blend.m_nl : 1.0;
    for (int i = 0; i <= kSamples; ++i) {
        CPoint3d p;
        if (blend.Evaluate(1.0 + (blend.m_np - 1.0) * i / kSamples, t, p, 3) == 0) points.push_back(p);
    }
    return points;
}

// How far a cut's ends reach over the borders they end on.
constexpr double kEndReach = 0.05;

// The centre of the circle through three points; false when they are in a line.
bool ArcCentre(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c, CPoint3d& centre)
{
    const CPoint3d u = b - a, v = c - a;
    const CPoint3d n = u.Cross(v);
    const double nn = n.Dot(n);
    if (!(nn > 1e-18)) return false;
    centre = a + (n.Cross(u) * v.Dot(v) + v.Cross(n) * u.Dot(u)) * (1.0 / (2.0 * nn));
    return true;
}

}  // namespace

int CSolid::CutBlendEnd(const std::vector<CSurface*>& blends, const CSurface* blend, const CPoint3d& corner,
                        bool last)
{
    // The face the chain ends on is the one, besides the blended ones, that
    // has an edge end at the corner the ball cut off.
    std::vector<CPoint3d> arc = EndArc(*blend, last);
    if (arc.size() < 2) return 0;
    for (CSurface* f : m_Surface) {
        if (std::find(blends.begin(), blends.end(), f) != blends.end()) continue;
        if (!f->m_TrimLine.empty()) continue;
        bool atCorner = false;
        for (int k = 0; k < f->GetEdgeCount() && !atCorner; ++k)
            if (const CTrimLine* e = f->GetEdge(k); e && e->GetCount() > 1)
                atCorner = At(*e, 0).DistanceTo(corner) < kSameEnd || At(*e, e->GetCount() - 1).DistanceTo(corner) < kSameEnd;
        if (!atCorner) continue;
        // Only a flat face the arc lies in is cut by it.
        CPlane plane;
        if (!f->IsFlat() || f->GetMainPlane(plane) != 0) continue;
        const double norm = plane.Normal().Length();
        bool on = norm > 1e-12;
        for (const CPoint3d& p : arc)
            if (on && std::fabs(plane.ValueAt(p)) / norm > 10.0 * g_ModellTolerance) on = false;
        if (!on) continue;
        // The arc meets the face's borders tangentially: its ends reach a
        // little over them straight out from its centre, so that it cuts the
        // corner cleanly. The chord's middle lies on the kept side.
        std::vector<CPoint3d> line = arc;
        CPoint3d centre;
        if (ArcCentre(arc.front(), arc[arc.size() / 2], arc.back(), centre)) {
            CPoint3d d0 = arc.front() - centre, d1 = arc.back() - centre;
            if (d0.Normalize() == 0 && d1.Normalize() == 0) {
                line.insert(line.begin(), arc.front() + d0 * kEndReach);
                line.push_back(arc.back() + d1 * kEndReach);
            }
        }
        SParamRange range;
        f->GetParamRange(range, 1);
        SSurfacePoint inner;
        if (f->ProjectPoint((arc.front() + arc.back()) * 0.5, range, 0.001, inner)) return 1;
        CTrimLine* trim = f->MakeTrimLine(line, inner);
        if (!trim) return 1;
        f->AddTrimLine(trim);
    }
    return 0;
}

int CSolid::FilletEdges(CParametr* radius, CSelectPrim* edge, int op)
{
    if (!radius || !edge) return 1;
    const int faceIndex = edge->SubKind, edgeIndex = edge->Index;
    if (!GetSurface(faceIndex)) return 1;
    if (!(radius->m_Value > 0.0)) {
        ErrorBox("R<=0");
        return 1;
    }
    const int number = op ? op : m_NextOperation;
    if (Tessellate(1.0, 1)) return 1;
    for (CSurface* f : m_Surface)
        if (f->GetEdgeCount() == 0) f->BuildEdges();

    std::vector<BLENDED_EDGE> chain;
    if (FindBlendEdges(faceIndex, edgeIndex, &chain)) return 1;
    // A closed edge (round a disc) is refused before anything is made: the
    // face it bounds cannot be trimmed back to a closed contact yet.
    for (const BLENDED_EDGE& pair : chain) {
        CSurface* a = GetSurfaceById(static_cast<DWORD>(pair.FirstFaceId));
        const CTrimLine* e = a ? a->FindEdgeById(pair.FirstEdgeId) : nullptr;
        if (e && e->GetCount() > 2 && At(*e, 0).DistanceTo(At(*e, e->GetCount() - 1)) < kSameEnd) {
            ErrorBoxId(kImpossibleGeometry);
            return 1;
        }
    }
    int convex = -1;
    if (BlendEdge(chain, &convex)) return 1;

    std::vector<CSurface*> blends;
    for (BLENDED_EDGE& pair : chain) {
        CSurface* made = nullptr;
        if (MakeEdgeFillet(&pair, radius->m_Value, convex, number, &made)) return 1;
        blends.push_back(made);
    }
    if (convex == 1) {
        // Where the chain does not run on, the face it ends on keeps no
        // corner beyond the blend: the solid stays closed.
        struct End {
            CSurface* blend;
            bool last;
            CPoint3d corner;
        };
        std::vector<End> ends;
        for (size_t i = 0; i < chain.size(); ++i) {
            CSurface* a = GetSurfaceById(static_cast<DWORD>(chain[i].FirstFaceId));
            const CTrimLine* e = a ? a->FindEdgeById(chain[i].FirstEdgeId) : nullptr;
            const SSurfaceNode* n0 = blends[i]->GetNodeAt(0, 0);
            if (!e || e->GetCount() < 2 || !n0) continue;
            const CPoint3d p0 = At(*e, 0), p1 = At(*e, e->GetCount() - 1);
            // The blend's first arc lies at the end the rolled edge started.
            const bool firstAtP0 = n0->Point().DistanceTo(p0) < n0->Point().DistanceTo(p1);
            ends.push_back({blends[i], false, firstAtP0 ? p0 : p1});
            ends.push_back({blends[i], true, firstAtP0 ? p1 : p0});
        }
        for (const End& end : ends) {
            // An end meeting another (a closed edge meets itself) is no end.
            const bool joint = std::any_of(ends.begin(), ends.end(), [&](const End& other) {
                return &other != &end && other.corner.DistanceTo(end.corner) < kSameEnd;
            });
            if (!joint && CutBlendEnd(blends, end.blend, end.corner, end.last)) return 1;
        }
    }
    for (CSurface* f : m_Surface) {
        if (f->m_TrimLine.empty()) continue;
        if (f->ApplyTrims()) return 1;
        f->DeleteTrimLines();
        f->ClearOutline();
        f->m_Tessellated = 0;
    }
    if (op == 0) {
        auto* record = new (std::nothrow) CParamDataFillet(*edge, radius->m_Id);
        if (!record) {
            ReportParamOutOfMemory();
            return 0;
        }
        record->m_Edge.SetFigure(this);
        record->m_Edge.SubKind = faceIndex;
        record->m_Edge.Index = edgeIndex;
        auto step = std::make_unique<CParamFunction>(static_cast<int>(kStepFillet));
        if (step->SetParamData(record) == 0 && AddParamFunction(step.get()) == 0) step.release();
    }
    return 0;
}

// ---- Replay -----------------------------------------------------------------------------------------

namespace {

int RebuildFillet(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* record = dynamic_cast<CParamDataFillet*>(step->GetParamData());
    if (!solid || !record) return 1;
    CParametr* radius = solid->GetParametr(record->m_IdRadius);
    if (!radius) {
        ErrorBox("Parameter==NULL");
        return 1;
    }
    return solid->FilletEdges(radius, &record->m_Edge, step->m_IdPf);
}

const bool g_Registered = [] {
    RegisterParamRebuild(kStepFillet, &RebuildFillet);
    return true;
}();

}  // namespace
