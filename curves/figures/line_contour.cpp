// The point list against curve figures: crossings with a figure by its type,
// cutting at those crossings into new polyline figures, and the projection
// onto a surface as a trim line. They live beside the figures because they
// dispatch to them.
#include "curves/figures/contour.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "platform/messages.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {
// Chord of the approximation of figures that do not cross lines themselves.
constexpr double kTolCrossing = 0.003;
}  // namespace

int CLine::IntersectContour(CContour* figure, CPoint3d*& pts) const
{
    if (!figure) return 0;
    switch (figure->m_Type) {
    case FIG_TYPE_POLYLINE:
    case FIG_TYPE_CIRCLE:
    case FIG_TYPE_SKETCH:
        return figure->IntersectLine(this, pts);
    case FIG_TYPE_SPLINE:
    case FIG_TYPE_SYSTEM_COORD:
    case FIG_TYPE_CONIC: {
        std::unique_ptr<CLine> approx(figure->Approximate(kTolCrossing));
        return approx ? Intersect(approx.get(), pts) : 0;
    }
    default:
        ErrorBox("Bad Type of CContour.");
        return 0;
    }
}

CLineFig** CLine::SplitByContours(CContour* const* figures, int count, int& outCount)
{
    outCount = 0;
    if (!figures || count <= 0) return nullptr;
    std::vector<CPoint3d> all;
    for (int i = 0; i < count; ++i) {
        CPoint3d* pts = nullptr;
        const int k = IntersectContour(figures[i], pts);
        if (k > 0) all.insert(all.end(), pts, pts + k);
        std::free(pts);
    }
    if (all.empty()) return nullptr;
    int n = 0;
    CLine** pieces = CutAtCrossings(all.data(), static_cast<int>(all.size()), n);
    if (!pieces) return nullptr;
    auto** result = static_cast<CLineFig**>(std::calloc(static_cast<size_t>(all.size()), sizeof(CLineFig*)));
    if (!result) {
        for (int i = 0; i < n; ++i) delete pieces[i];
        std::free(pieces);
        CurveErrorId(323, "Проблемма с памятью!");
        return nullptr;
    }
    bool failed = false;
    for (int i = 0; i < n; ++i) {
        CLineFig* fig = failed ? nullptr : new (std::nothrow) CLineFig(pieces[i]);
        if (!failed && (!fig || fig->np() != pieces[i]->np())) {
            delete fig;
            fig = nullptr;
            failed = true;
        }
        delete pieces[i];
        if (fig) result[outCount++] = fig;
    }
    std::free(pieces);
    if (failed) {
        for (int i = 0; i < outCount; ++i) delete result[i];
        std::free(result);
        outCount = 0;
        CurveErrorId(323, "Проблемма с памятью!");
        return nullptr;
    }
    return result;
}

CTrimLine* CLine::MakeTrimLine(CSurface* surface, const CPoint3d& control) const
{
    // Projection onto a surface belongs to the surfaces, which install it.
    const CurveConversionHooks& hooks = GetCurveConversionHooks();
    if (!surface || m_n == 0 || !hooks.trimLineOnSurface) return nullptr;
    return hooks.trimLineOnSurface(surface, m_Points, m_n, control);
}
