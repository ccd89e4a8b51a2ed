// Crossings of a smart line with other curves.
#include "architecture/smartline.h"

#include "curves/figures/fillet.h"
#include "curves/pointlist/line.h"
#include "curves/segments/linkline.h"
#include "platform/messages.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Crossings closer than this are one.
constexpr double kSameCrossing = 0.001;

void AddUnique(std::vector<CPoint3d>& found, const CPoint3d& p)
{
    for (const CPoint3d& q : found)
        if (q.DistanceTo(p) < kSameCrossing) return;
    found.push_back(p);
}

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
    if (other->m_Type == kFigureType) return CrossSmartLine(other, points);
    std::unique_ptr<CLine> mine(Approximate(0.003));
    std::unique_ptr<CLine> theirs(other->Approximate(0.003));
    if (!mine || !theirs) {
        ErrorBox("CSmartLine::Crossing\nBad Type of CContour.");
        return 0;
    }
    return mine->Intersect(theirs.get(), points);
}

int CSmartLine::CrossSmartLine(CFigure* other, CPoint3d*& points)
{
    // The sketch figure shares the type code; only a smart line has the
    // segments and fillets this walks, so anything else is refused.
    auto* line = dynamic_cast<CSmartLine*>(other);
    if (!line || line == this) return 0;
    std::vector<CPoint3d> found;
    CPoint3d* work = nullptr;
    for (CLinkLine* l : m_Links) {
        const int n = l->CrossSmartLine(line, &work);
        for (int k = 0; k < n; ++k) AddUnique(found, work[k]);
    }
    for (CLinkLine* l : line->m_Links)
        for (const CFillet& f : m_Fillets) {
            const int n = l->CrossFillet(f, &work);
            for (int k = 0; k < n; ++k) AddUnique(found, work[k]);
        }
    std::free(work);
    for (const CFillet& a : m_Fillets)
        for (const CFillet& b : line->m_Fillets) {
            CPoint3d x[2];
            const int n = a.IntersectFillet(b, x);
            for (int k = 0; k < n && k < 2; ++k) AddUnique(found, x[k]);
        }
    return GiveOut(found, points);
}
