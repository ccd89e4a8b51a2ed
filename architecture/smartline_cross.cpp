// Crossings of a smart line with other curves and with a plane.
#include "architecture/smartline.h"

#include "curves/figures/circle3d.h"
#include "curves/figures/fillet.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "curves/segments/linkline.h"
#include "geometry/line2p.h"
#include "platform/messages.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Crossings closer than this are one.
constexpr double kSameCrossing = 0.001;
// How finely curves without exact crossings are followed.
constexpr double kCrossChord = 0.003;

// A scratch C-heap block the segment and fillet routines grow.
struct Scratch {
    CPoint3d* p = nullptr;
    ~Scratch() { std::free(p); }
};

// The crossing points gathered by one operation; plan points (z = 0),
// nearly equal ones kept once.
struct Crossings {
    std::vector<CPoint3d> found;
    void Add(const CPoint3d& p)
    {
        const CPoint3d q(p.x, p.y, 0.0);
        for (const CPoint3d& held : found)
            if (held.DistanceTo(q) < kSameCrossing) return;
        found.push_back(q);
    }
    void Add(const CPoint3d* points, int n)
    {
        for (int k = 0; points && k < n; ++k) Add(points[k]);
    }
    // The count comes from a routine that may move the block; the block is
    // read here, once that routine has returned (an argument `work.p` beside
    // the call could be read before it, and then be freed memory).
    void Add(const Scratch& work, int n) { Add(work.p, n); }
};

// Hands the points over as the C-heap array the curve operations answer.
int GiveOut(const std::vector<CPoint3d>& found, CPoint3d*& points)
{
    if (found.empty()) return 0;
    auto* grown = static_cast<CPoint3d*>(std::realloc(points, found.size() * sizeof(CPoint3d)));
    if (!grown) {
        ErrorBoxId(323);
        return 0;
    }
    points = grown;
    for (size_t k = 0; k < found.size(); ++k) new (&points[k]) CPoint3d(found[k]);
    return static_cast<int>(found.size());
}

}  // namespace

int CSmartLine::Crossing(CContour* other, CPoint3d*& points)
{
    if (!other) return 0;
    switch (other->m_Type) {
    case FIG_TYPE_POLYLINE:
        if (auto* polyline = dynamic_cast<CLineFig*>(other)) return CrossPolyline(polyline, points);
        break;
    case FIG_TYPE_CIRCLE:
        if (auto* circle = dynamic_cast<CCircle3D*>(other)) return CrossCircle(circle, points);
        break;
    case FIG_TYPE_SPLINE:
    case FIG_TYPE_CONIC: {
        std::unique_ptr<CLine> line(other->Approximate(kCrossChord));
        return line ? IntersectLine(line.get(), points) : 0;
    }
    case FIG_TYPE_SKETCH:
        return CrossSmartLine(other, points);
    case FIG_TYPE_SYSTEM_COORD:
        // A smart line whose record lies about its kind would hand the
        // question straight back here, and so on without end.
        if (dynamic_cast<CSmartLine*>(other)) break;
        return other->Crossing(this, points);
    default:
        break;
    }
    ErrorBox("CSmartLine::Crossing\nBad Type of CContour.");
    return 0;
}

int CSmartLine::CrossPolyline(CLineFig* figure, CPoint3d*& points)
{
    if (!figure || figure->np() < 2) return 0;
    Crossings x;
    Scratch work;
    // Each edge as the figure's own fillets trim it.
    for (int i = 0; i + 1 < figure->np(); ++i) {
        const CPoint3d a = figure->SegmentStart(i), b = figure->SegmentEnd(i);
        const LINE_2P edge(a, b);
        if (edge.halfLength <= 0.0) continue;
        const int n = CrossPointsXY(edge, &work.p);
        for (int k = 0; k < n; ++k)
            if (edge.ContainsFoot(work.p[k].x, work.p[k].y)) x.Add(work.p[k]);
    }
    for (const CFillet& f : m_Fillets) x.Add(work, f.IntersectPolyline(*figure, &work.p));
    for (CLinkLine* l : m_Links)
        for (INT_PTR k = 0; k < figure->m_Fillets.GetSize(); ++k)
            x.Add(work, l->CrossFillet(figure->m_Fillets[k], &work.p));
    for (const CFillet& mine : m_Fillets)
        for (INT_PTR k = 0; k < figure->m_Fillets.GetSize(); ++k) {
            CPoint3d two[2];
            x.Add(two, mine.IntersectFillet(figure->m_Fillets[k], two));
        }
    return GiveOut(x.found, points);
}

int CSmartLine::IntersectLine(const CLine* line, CPoint3d*& points)
{
    if (!line || line->np() < 2) return 0;
    Crossings x;
    Scratch work;
    for (int i = 0; i + 1 < line->np(); ++i) {
        const LINE_2P edge(*line->GetPoint(i), *line->GetPoint(i + 1));
        if (edge.halfLength <= 0.0) continue;
        for (CLinkLine* l : m_Links) {
            const int n = l->CrossLine2D(edge, &work.p);
            for (int k = 0; k < n; ++k)
                if (edge.ContainsFoot(work.p[k].x, work.p[k].y)) x.Add(work.p[k]);
        }
    }
    for (const CFillet& f : m_Fillets) x.Add(work, f.IntersectPolyline(*line, &work.p));
    return GiveOut(x.found, points);
}

int CSmartLine::CrossPointsXY(const LINE_2P& segment, CPoint3d** points)
{
    if (!points) return 0;
    Crossings x;
    Scratch work;
    for (CLinkLine* l : m_Links) x.Add(work, l->CrossLine2D(segment, &work.p));
    for (const CFillet& f : m_Fillets) x.Add(work, f.IntersectSegment2D(segment, &work.p));
    return GiveOut(x.found, *points);
}

int CSmartLine::CrossPointsLine(const LINE_2P& line, CPoint3d** points)
{
    if (!points) return 0;
    Crossings x;
    Scratch work;
    for (CLinkLine* l : m_Links) x.Add(work, l->CrossLineRecord(line, &work.p));
    for (const CFillet& f : m_Fillets) x.Add(work, f.IntersectSegment(line.p1, line.p2, &work.p));
    return GiveOut(x.found, *points);
}

int CSmartLine::CrossCircle(CCircle3D* circle, CPoint3d*& points)
{
    if (!circle) return 0;
    Crossings x;
    Scratch work;
    for (CLinkLine* l : m_Links) x.Add(work, l->CrossCircle(circle->Center(), circle->Radius(), &work.p));
    for (const CFillet& f : m_Fillets) {
        CPoint3d two[2];
        x.Add(two, f.IntersectCircle(circle->Center(), circle->Radius(), two));
    }
    return GiveOut(x.found, points);
}

int CSmartLine::CrossSmartLine(CFigure* other, CPoint3d*& points)
{
    // The sketch figure shares the type code; only a smart line has the
    // segments and fillets this walks, so anything else is refused.
    auto* line = dynamic_cast<CSmartLine*>(other);
    if (!line || line == this) return 0;
    Crossings x;
    Scratch work;
    for (CLinkLine* l : m_Links) x.Add(work, l->CrossSmartLine(line, &work.p));
    for (CLinkLine* l : line->m_Links)
        for (const CFillet& f : m_Fillets) x.Add(work, l->CrossFillet(f, &work.p));
    for (const CFillet& a : m_Fillets)
        for (const CFillet& b : line->m_Fillets) {
            CPoint3d two[2];
            x.Add(two, a.IntersectFillet(b, two));
        }
    return GiveOut(x.found, points);
}

int CSmartLine::PlaneSection(const CPlane& plane, CPoint3d*& points)
{
    // The sections of the segments in their order, nothing merged; the
    // rounded corners are not cut.
    std::vector<CPoint3d> found;
    Scratch work;
    for (CLinkLine* l : m_Links) {
        const int n = l->PlaneSection(plane, &work.p);
        for (int k = 0; k < n; ++k) found.push_back(work.p[k]);
    }
    return GiveOut(found, points);
}
