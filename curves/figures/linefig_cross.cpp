// Crossings of a polyline figure with other curves, in plan. Trimmed
// segments (cut short by the fillets) and the fillet arcs both count.
#include "curves/figures/linefig.h"
#include "curves/pointlist/lineenv.h"
#include "curves/pointlist/lineutil.h"
#include "geometry/line2p.h"
#include "platform/messages.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Chord of arcs and of partners approximated for a crossing.
constexpr double kTolCrossing = 0.003;

// Plan crossings of two point lists appended to the buffer with z 0; false
// when memory ran out.
bool AppendCrossings(const CLine* a, const CLine* b, lineutil::HitBuffer& hits)
{
    if (!a || !b || a->np() < 2 || b->np() < 2) return true;
    CPoint3d* pts = nullptr;
    const int k = a->Intersect(b, pts);
    bool ok = true;
    for (int i = 0; i < k && ok; ++i) ok = hits.Add(CPoint3d(pts[i].x, pts[i].y, 0.0));
    std::free(pts);
    return ok;
}

}  // namespace

int CLineFig::CrossLineFig(CLineFig* other, CPoint3d*& points)
{
    if (m_n < 2) {
        CurveErrorId(362, "Вырожденная прямая.");
        return 0;
    }
    if (!other || other->m_n < 2) return 0;
    lineutil::HitBuffer hits(points);
    bool ok = true;
    // Trimmed segments against trimmed segments; a crossing takes the z of
    // this polyline's segment at its place along it.
    for (int i = 0; ok && i + 1 < m_n; ++i) {
        const CPoint3d a = SegmentStart(i), e = SegmentEnd(i);
        LINE_2P A;
        if (A.SetLine(a, e)) continue;
        const double length = std::hypot(e.x - a.x, e.y - a.y);
        for (int j = 0; ok && j + 1 < other->m_n; ++j) {
            LINE_2P B;
            if (B.SetLine(other->SegmentStart(j), other->SegmentEnd(j))) continue;
            CPoint3d x;
            if (A.IntersectSegments(B, x) != 0) continue;
            const double t = length > 0 ? std::hypot(x.x - a.x, x.y - a.y) / length : 0.0;
            ok = hits.Add(CPoint3d(x.x, x.y, a.z + (e.z - a.z) * t));
        }
    }
    // The arcs of each against the other's vertices, then arc against arc.
    const CLine* ownVertices = this;
    const CLine* otherVertices = other;
    for (INT_PTR i = 0; ok && i < m_Fillets.GetSize(); ++i) {
        std::unique_ptr<CLine> arc(m_Fillets[i].ToPolyline(kTolCrossing));
        ok = AppendCrossings(arc.get(), otherVertices, hits);
    }
    for (INT_PTR j = 0; ok && j < other->m_Fillets.GetSize(); ++j) {
        std::unique_ptr<CLine> arc(other->m_Fillets[j].ToPolyline(kTolCrossing));
        ok = AppendCrossings(arc.get(), ownVertices, hits);
    }
    for (INT_PTR i = 0; ok && i < m_Fillets.GetSize(); ++i) {
        std::unique_ptr<CLine> arc(m_Fillets[i].ToPolyline(kTolCrossing));
        for (INT_PTR j = 0; ok && j < other->m_Fillets.GetSize(); ++j) {
            std::unique_ptr<CLine> arcB(other->m_Fillets[j].ToPolyline(kTolCrossing));
            ok = AppendCrossings(arc.get(), arcB.get(), hits);
        }
    }
    if (!ok) {
        CurveErrorId(323, "Проблемма с памятью!");
        return 0;
    }
    return hits.Count();
}

int CLineFig::Crossing(CContour* other, CPoint3d*& points)
{
    if (!other) return 0;
    switch (other->m_Type) {
    case FIG_TYPE_POLYLINE:
        if (auto* polyline = dynamic_cast<CLineFig*>(other)) return CrossLineFig(polyline, points);
        break;
    case FIG_TYPE_CIRCLE:
    case FIG_TYPE_SKETCH: {
        // Circles and sketch lines cross a point list themselves.
        std::unique_ptr<CLine> own(Approximate(kTolCrossing));
        return own ? other->IntersectLine(own.get(), points) : 0;
    }
    case FIG_TYPE_SPLINE:
    case FIG_TYPE_CONIC: {
        std::unique_ptr<CLine> partner(other->Approximate(kTolCrossing));
        return partner ? IntersectLine(partner.get(), points) : 0;
    }
    case FIG_TYPE_SYSTEM_COORD:
        return other->Crossing(this, points);
    default:
        break;
    }
    ErrorBox("CLineFig::Crossing\nBad Type of CContour.");
    return 0;
}
