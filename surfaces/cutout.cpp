// Cut-outs of a surface: trim lines in its parameter plane that remove the
// side their flag names. A curve projected onto the surface, a group of
// crossing lines from an intersection or from a caller, each becomes one
// cut-out group; the edges are cut where the new lines cross them and the
// new lines' kept portions become edges. A single line that runs right
// across an untrimmed surface regrids it instead (see limit.cpp).
#include "surfaces/surface.h"

#include "curves/figures/contour.h"
#include "curves/segments/spline.h"
#include "curves/segments/splinemath.h"
#include "platform/messages.h"
#include "surfaces/cutout_chain.h"
#include "surfaces/trim_breaks.h"
#include "surfaces/trimline_curves.h"
#include "surfaces/trimregion.h"

#include <cmath>
#include <memory>

namespace {

constexpr int kSamplesPerSpan = 8;

// A line whose ends meet in the parameters bounds a region inside the face
// even where it touches the borders (a cylinder's rim in a slot's end face,
// touching both walls): it never ends the surface.
bool ClosedInParameters(const CTrimLine& line)
{
    return line.m_n > 2 && std::fabs(line.m_p[0].s - line.m_p[line.m_n - 1].s) < 1e-9 &&
           std::fabs(line.m_p[0].t - line.m_p[line.m_n - 1].t) < 1e-9;
}

// A line with no side to keep cannot trim; says so once.
bool AnyWithoutSide(const CTrimLineList& lines)
{
    for (const CTrimLine* line : lines)
        if (line->m_dir == 2) {
            ErrorBox("Bad dir to trim");
            return true;
        }
    return false;
}

}  // namespace

std::vector<CPoint3d> SampleSplinePoints(const CSpline& spline)
{
    std::vector<CPoint3d> pts;
    const int n = spline.m_n7;
    if (n < 1) return pts;
    // A long spline is taken node by node, to stay within the work table.
    const int perSpan = n > 120 ? 1 : kSamplesPerSpan;
    SplineWalk walk(spline.m_p7, n);
    for (int k = 0; k + 1 < n; ++k)
        for (int m = 0; m < perSpan; ++m) {
            CPoint3d p = spline.GetNode(k)->Point();
            if (m > 0 && walk.Point(k + static_cast<double>(m) / perSpan, p)) p = spline.GetNode(k)->Point();
            pts.push_back(p);
        }
    pts.push_back(spline.GetNode(n - 1)->Point());
    return pts;
}

CTrimLine* ProjectSplineKeeping(CSurface& surface, const CSpline& spline, const CPoint3d& inner)
{
    const std::vector<CPoint3d> pts = SampleSplinePoints(spline);
    std::unique_ptr<CTrimLine> line(ProjectSplineOnSurface(&surface, pts.data(), static_cast<int>(pts.size())));
    if (!line) return nullptr;
    SParamRange range;
    surface.GetParamRange(range, 1);
    SSurfacePoint q;
    if (surface.ProjectPointFrom(inner, range, 0.001, line->GetNode(0)->s, line->GetNode(0)->t, q)) {
        ErrorBox("No Normal for PntIn!");
        return nullptr;
    }
    const int side = surface.TrimLineRelation(q.s, q.t, *line);
    if (side == 2) {
        ErrorBoxId(408);
        return nullptr;
    }
    line->m_dir = static_cast<unsigned char>(side == 0 ? 1 : 0);
    return line.release();
}

int CSurface::AddTrimEdges(const CTrimLine& trim)
{
    auto copy = std::make_unique<CTrimLine>();
    if (copy->Copy(&trim)) return 1;
    if (m_Cutout.empty()) {
        if (AddEdge(copy.get())) return 1;
        copy.release();
        return 0;
    }
    // The work list is empty between calls, also after a failure.
    auto fail = [this] {
        DeleteTrimLineList(m_WorkLine);
        return 1;
    };
    if (InsertBreaksOfCutouts(*this, *copy)) return 1;
    if (copy->SplitAtBreaks(m_WorkLine)) return fail();
    m_WorkLine.insert(m_WorkLine.begin(), copy.release());
    const auto groups = CutoutGroups();
    for (const CTrimLineList& group : *groups) DropPartsOutsideTrims(m_WorkLine, group);
    int failed = 0;
    for (CTrimLine* part : m_WorkLine)
        if (failed || AddEdge(part)) {
            delete part;
            failed = 1;
        }
    m_WorkLine.clear();
    return failed;
}

int CSurface::AddTrim(CContour* curve, const CPoint3d* inner, double tolerance)
{
    if (!curve || !inner || !m_Nodes) return 1;
    std::unique_ptr<CTrimLine> line(curve->TrimOnSurface(this, *inner, tolerance));
    if (!line) return 1;
    if (line->m_dir == 2) {
        ErrorBox("Bad dir to trim");
        return 1;
    }
    if (InsertEdgeBreaks(*line) || RemoveCutEdges(*line)) return 1;
    if (AddTrimEdges(*line)) return 1;
    line->m_trimNo = m_TrimCounter++;
    if (AddCutoutLine(line.get())) return 1;
    DropEdgesAwayFromRegion(*this);
    m_OutlineValid = 0;
    return RecutCells();
}

BOOL CSurface::AddCrossingLines(const CTrimLineList& lines, int toggle)
{
    DeleteTrimLines();
    for (const CTrimLine* line : lines) {
        if (!line) continue;
        auto copy = std::make_unique<CTrimLine>();
        if (copy->Copy(line)) {
            DeleteTrimLines();
            return TRUE;
        }
        if (toggle) copy->ToggleDir();
        copy->m_trimNo = m_TrimCounter;
        if (AddTrimLine(copy.release())) {
            DeleteTrimLines();
            return TRUE;
        }
    }
    m_TrimCounter += 1;
    const int failed = ApplyTrims();
    DeleteTrimLines();
    return failed ? TRUE : FALSE;
}

int CSurface::ApplyTrimsLeavingCells()
{
    m_DeferRecut = true;
    const int failed = ApplyTrims();
    m_DeferRecut = false;
    return failed;
}

int CSurface::ApplyTrims()
{
    m_OutlineValid = 0;
    if (m_TrimLine.empty()) return 0;
    if (AnyWithoutSide(m_TrimLine)) return 1;

    if (m_TrimLine.size() == 1) {
        CTrimLine& line = *m_TrimLine.front();
        if (m_Cutout.empty() && !ClosedInParameters(line)) {
            // A line from border to opposite border ends the surface there.
            const int kind = ClassifyCut(line);
            if (kind == 3) return CutAcrossS(&line) ? 1 : 0;
            if (kind == 4) return CutAcrossT(&line) ? 1 : 0;
        }
        if (InsertEdgeBreaks(line) || RemoveCutEdges(line) || AddTrimEdges(line)) return 1;
        line.m_trimNo = m_TrimCounter++;
        if (AddCutoutLine(&line)) return 1;
        DropEdgesAwayFromRegion(*this);
        return RecutCells();
    }

    // Several lines bound one region together.
    if (BreakEdgesByTrims(m_TrimLine)) return 1;
    DropPartsOutsideTrims(m_Edge, m_TrimLine);
    for (const CTrimLine* line : m_TrimLine)
        if (AddTrimEdges(*line)) return 1;
    for (CTrimLine* line : m_TrimLine) {
        line->m_trimNo = m_TrimCounter;
        if (AddCutoutLine(line)) return 1;
    }
    m_TrimCounter += 1;
    DropEdgesAwayFromRegion(*this);
    return RecutCells();
}

CSurface::SDeferredEdges::~SDeferredEdges() { DeleteTrimLineList(lines); }

int CSurface::ApplyTrimsDeferringEdges(SDeferredEdges& deferred)
{
    m_OutlineValid = 0;
    if (m_TrimLine.empty()) return 0;
    if (AnyWithoutSide(m_TrimLine)) return 1;
    if (m_TrimLine.size() == 1 && m_Cutout.empty()) {
        // The way ApplyTrims tells a line that regrids the surface.
        const CTrimLine& line = *m_TrimLine.front();
        if (!ClosedInParameters(line)) {
            const int kind = ClassifyCut(line);
            if (kind == 3 || kind == 4) return -1;
        }
    }
    for (CTrimLine* line : m_TrimLine) deferred.trimNo.push_back(line->m_trimNo);
    deferred.lines.swap(m_TrimLine);
    // One line takes the next number, and so does a group of several.
    for (CTrimLine* line : deferred.lines) {
        line->m_trimNo = m_TrimCounter;
        if (AddCutoutLine(line)) return 1;
    }
    m_TrimCounter += 1;
    return RecutCells();
}

int CSurface::FinishDeferredEdges(const SDeferredEdges& deferred)
{
    const CTrimLineList& lines = deferred.lines;
    if (lines.empty()) return 0;
    if (lines.size() > m_Cutout.size() || deferred.trimNo.size() != lines.size()) return 1;
    // The cut-outs as they were before the lines went in, and the lines with
    // their own numbers, as the edge work in ApplyTrims sees them.
    const CTrimLineList added(m_Cutout.end() - static_cast<std::ptrdiff_t>(lines.size()), m_Cutout.end());
    m_Cutout.resize(m_Cutout.size() - lines.size());
    std::vector<short> numbers;
    for (size_t i = 0; i < lines.size(); ++i) {
        numbers.push_back(lines[i]->m_trimNo);
        lines[i]->m_trimNo = deferred.trimNo[i];
    }
    int failed = 0;
    if (lines.size() == 1) {
        const CTrimLine& line = *lines.front();
        failed = InsertEdgeBreaks(line) || RemoveCutEdges(line) || AddTrimEdges(line);
    } else {
        failed = BreakEdgesByTrims(lines);
        if (!failed) DropPartsOutsideTrims(m_Edge, lines);
        for (const CTrimLine* line : lines)
            if (!failed && AddTrimEdges(*line)) failed = 1;
    }
    for (size_t i = 0; i < lines.size(); ++i) lines[i]->m_trimNo = numbers[i];
    m_Cutout.insert(m_Cutout.end(), added.begin(), added.end());
    if (failed) return 1;
    DropEdgesAwayFromRegion(*this);
    return 0;
}
