/*
 * Turns guide curves into heap-allocated splines and gives the solid builders small helpers for
 * face normals, nearest nodes and handing faces over. A builder splits its guide, makes one face
 * per spline, passes each face to the solid, then frees the splines. Failure comes back as a
 * return value, and no message is shown here.
 */
#include "solids/wire_faces.h"

#include "curves/figures/contour.h"
#include "curves/pointlist/line.h"
#include "curves/segments/linkline.h"
#include "curves/segments/spline.h"
#include "sketch/linksketch.h"
#include "solids/solid.h"
#include "surfaces/surface.h"

#include <memory>

namespace {

constexpr double kSegmentChord = 0.1;

CSpline* SplineThrough(const CLine& line)
{
    if (line.np() < 2) return nullptr;
    return new CSpline(line.GetPoint(0), line.np());
}

}  // namespace

int SplitIntoSplines(CContour* curve, std::vector<CSpline*>& out)
{
    if (!curve) return 1;
    // Success is judged by growth, since the caller's list may already hold splines: with 3 on
    // entry and none added, 3 > 3 fails and the result is 1.
    const size_t before = out.size();
    if (auto* sketch = dynamic_cast<CLinkSketch*>(curve)) {
        for (CLinkLine* link : sketch->m_Links) {
            std::unique_ptr<CLine> part(link->Approximate(kSegmentChord));
            // The end points are overwritten below, so a part needs two; a shorter one is skipped
            // without failing the whole sketch.
            if (!part || part->np() < 2) continue;
            // The segment's own points run to its untrimmed corners; a
            // rounded corner takes its ends back to the fillet's.
            *part->GetPoint(0) = sketch->GetLinkStartPoint(link);
            *part->GetPoint(part->np() - 1) = sketch->GetLinkEndPoint(link);
            if (CSpline* s = SplineThrough(*part)) out.push_back(s);
        }
        for (const CFillet& f : sketch->m_Fillets) {
            std::unique_ptr<CLine> arc(f.ToPolyline(kSegmentChord));
            if (arc)
                if (CSpline* s = SplineThrough(*arc)) out.push_back(s);
        }
        return out.size() > before ? 0 : 1;
    }
    CPtrArray pieces;
    if (curve->AppendLinkLines(&pieces)) return 1;
    // The array holds untyped pointers, so this cast relies on AppendLinkLines storing CSpline
    // objects; ownership moves to out.
    for (INT_PTR i = 0; i < pieces.GetSize(); ++i) out.push_back(static_cast<CSpline*>(pieces[i]));
    return out.size() > before ? 0 : 1;
}

void DeleteSplines(std::vector<CSpline*>& splines)
{
    for (CSpline* s : splines) delete s;
    // Clearing leaves no dangling pointers, so a repeated call does nothing.
    splines.clear();
}

CPoint3d FaceNormalAt(const CSurface& face, double s, double t)
{
    SSurfaceFrame frame;
    if (face.EvaluateFrame(s, t, frame, 3)) return CPoint3d();
    return frame.N;
}

CPoint3d NearestFaceNode(const CSurface& face, const CPoint3d& p)
{
    CPoint3d best;
    double bestDistance = 1e300;
    for (int j = 0; j < face.m_nl; ++j)
        for (int i = 0; i < face.m_np; ++i) {
            const SSurfaceNode* n = face.GetNodeAt(i, j);
            if (!n) continue;
            const double d = n->Point().DistanceTo(p);
            // Strict comparison keeps the first of equally near nodes, scanning i within j.
            if (d < bestDistance) {
                bestDistance = d;
                best = n->Point();
            }
        }
    return best;
}

int AddOwnedFace(CSolid& solid, CSurface* face, int operation)
{
    if (!face) return 1;
    if (solid.AddSurface(face, operation)) {
        // The caller's pointer is dangling after this, so it must not be used once 1 is returned.
        delete face;
        return 1;
    }
    return 0;
}

bool InnerPointOf(CContour* curve, CPoint3d& out)
{
    if (!curve) return false;
    std::unique_ptr<CLine> line(curve->Approximate(kSegmentChord));
    return line && line->GetInnerPoint(out);
}
