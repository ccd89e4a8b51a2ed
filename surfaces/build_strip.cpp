// Small flat faces that bodies are assembled from: strips swept by a
// segment, discs (a square trimmed back to a circle) and section faces
// covering a plane section; with the services flat faces offer: their
// frame, the side of a line the cursor is on, and turning about an axis.
#include "surfaces/surface.h"

#include "curves/figures/curveview.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "geometry/line2p.h"
#include "geometry/plane.h"
#include "geometry/systemcoord.h"
#include "platform/messages.h"
#include "surfaces/surfview.h"
#include "surfaces/trimline_curves.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kZero = 0.0003;
constexpr COLORREF kArrowColor = 0xFFFF;
// The nine-node disc has no tolerance of its own: its circle is followed to
// a thousandth of the radius.
constexpr double kDiscChord = 0.001;
constexpr double kMinChord = 1e-4;

// The 2 x 2 flat grid over the rectangle (x0, y0)-(x1, y1) at z = 0.
int MakeLocalSquare(CSurface& surface, double x0, double y0, double x1, double y1)
{
    if (surface.Create(2, 2)) return 1;
    surface.GetNodeAt(0, 0)->SetPoint(CPoint3d(x0, y0, 0));
    surface.GetNodeAt(1, 0)->SetPoint(CPoint3d(x1, y0, 0));
    surface.GetNodeAt(0, 1)->SetPoint(CPoint3d(x0, y1, 0));
    surface.GetNodeAt(1, 1)->SetPoint(CPoint3d(x1, y1, 0));
    if (surface.Rebuild(1)) return 1;
    surface.m_Type = SURFACE_PLANE;
    return 0;
}

// A disc in its local frame: the square of half-size r trimmed by the circle,
// whose trim line removes the side `side` (the circle's outside for the
// circle's running direction), then carried to C normal to D. The trim line
// follows the circle within the chord tolerance: what the cut keeps is
// decided along its points, so the circle's nodes alone would leave a
// polygon.
int MakeDiscWith(CSurface& surface, const CPoint3d& C, const CPoint3d& D, double r, const CSpline& circle,
                 int side, double tolerance)
{
    if (!(r > 0.0) || circle.m_n7 < 3) return 1;
    if (MakeLocalSquare(surface, -r, -r, r, r)) return 1;
    std::unique_ptr<CLine> outline(circle.Approximate(tolerance));
    if (!outline || outline->np() < 3 || outline->np() > CTrimLine::kMaxPoints) return 1;
    std::unique_ptr<CTrimLine> trim(ProjectSplineOnSurface(&surface, outline->GetPoint(0), outline->np()));
    if (!trim) return 1;
    trim->m_dir = static_cast<unsigned char>(side);
    trim->m_trimNo = surface.m_TrimCounter;
    auto edge = std::make_unique<CTrimLine>();
    if (edge->Copy(trim.get()) || surface.AddEdge(edge.get())) return 1;
    edge.release();
    if (surface.AddCutoutLine(trim.get())) return 1;
    ++surface.m_TrimCounter;
    surface.FromLocal(CSystemCoord(C, D));
    surface.m_Tessellated = 0;
    return 0;
}

}  // namespace

int CSurface::MakeStrip(const LINE_2P* segment, const CPoint3d* dir, double a)
{
    if (!segment || !dir || Create(2, 2)) return 1;
    const CPoint3d shift = *dir * a;
    GetNodeAt(0, 0)->SetPoint(segment->p1);
    GetNodeAt(1, 0)->SetPoint(segment->p2);
    GetNodeAt(0, 1)->SetPoint(segment->p1 + shift);
    GetNodeAt(1, 1)->SetPoint(segment->p2 + shift);
    m_Type = SURFACE_PLANE;
    return Rebuild(1);
}

int CSurface::MakeDisc(const CPoint3d* centre, const CPoint3d* dir, double radius)
{
    if (!centre || !dir) return 1;
    // The nine-node circle runs clockwise seen from the frame's +Z: the side
    // on its left, the outside, goes.
    const CSpline circle(CPoint7d(CPoint3d(), CPoint3d(0, 0, 1), 0.0), radius);
    return MakeDiscWith(*this, *centre, *dir, radius, circle, 1, std::max(kMinChord, kDiscChord * radius));
}

int CSurface::MakeCircleCap(const CPoint3d* centre, const CPoint3d* dir, double radius, double tolerance)
{
    if (!centre || !dir) return 1;
    // Counter-clockwise: the outside is on its right.
    const CSpline circle(CPoint3d(), radius, tolerance);
    return MakeDiscWith(*this, *centre, *dir, radius, circle, 0, std::max(kMinChord, tolerance));
}

int CSurface::MakeSectionFaceFromSegments(const CPlane& plane,
                                          const std::vector<std::pair<CPoint3d, CPoint3d>>& segments,
                                          const CPoint3d& away, double margin)
{
    if (segments.empty()) {
        ErrorBox("No Crossing Solid & Plane");
        return 1;
    }
    const CPoint3d normal = plane.Normal();
    CPoint3d F;
    if (plane.IntersectLineDir(away, normal, F)) return 1;
    const CSystemCoord frame(F, normal);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& seg : segments)
        for (CPoint3d p : {seg.first, seg.second}) {
            p.ToLocal(frame);
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    if (Create(2, 2)) return 1;
    GetNodeAt(0, 0)->SetPoint(CPoint3d(x0 - margin, y0 - margin, 0));
    GetNodeAt(1, 0)->SetPoint(CPoint3d(x1 + margin, y0 - margin, 0));
    GetNodeAt(0, 1)->SetPoint(CPoint3d(x0 - margin, y1 + margin, 0));
    GetNodeAt(1, 1)->SetPoint(CPoint3d(x1 + margin, y1 + margin, 0));
    FromLocal(frame);
    m_Type = SURFACE_PLANE;
    if (Rebuild(1)) return 1;
    CPoint3d u;
    u.SetUnitDirection(F, away);
    SSurfacePoint at;
    if (EvaluateFull(1, 1, at, 3)) return 1;
    // The face turns its normal away from the given point.
    if (u.IsSameDirection(at.N)) FlipNormals();
    return BuildEdges();
}

int CSurface::MakeSectionFaceOfFace(const CPlane* plane, const CFace* face, const CPoint3d* away, double margin)
{
    if (!plane || !face || !away) return 1;
    std::vector<std::pair<CPoint3d, CPoint3d>> segments;
    if (face->SectionByPlane(*plane, segments)) segments.clear();
    return MakeSectionFaceFromSegments(*plane, segments, *away, margin);
}

int CSurface::GetPlaneCS(CSystemCoord* out) const
{
    if (!out || !m_Nodes || m_np * m_nl < 4) return 1;
    const CPoint3d P0 = m_Nodes[0].Point(), N3 = m_Nodes[3].Point();
    CPoint3d P1 = m_Nodes[1].Point(), P2 = m_Nodes[2].Point();
    if (P1.DistanceTo(P0) < kZero) P1 = N3;
    if (P2.DistanceTo(P0) < kZero) P2 = N3;
    return out->SetFrom3Points(P0, P1, P2);
}

int CSurface::SideWithFace(const CPoint3d& A, const CPoint3d& B, const CSystemCoord& frame)
{
    const double length = std::hypot(B.x - A.x, B.y - A.y);
    if (!(length > kZero) || EnsureTessellated(kFaceTolerance)) return 2;
    // Points a hair to the left and to the right of the middle of the line.
    const double hair = std::min(1.0, 0.01 * length);
    const CPoint3d left(-(B.y - A.y) / length, (B.x - A.x) / length, 0.0);
    CPoint3d mid((A.x + B.x) / 2, (A.y + B.y) / 2, 0.0);
    CPoint3d up(0.0, 0.0, 1.0);
    if (up.DirToWorld(frame)) return 2;
    std::vector<CPoint3d> hits;
    auto onFace = [&](double sign) {
        CPoint3d q = mid + left * (sign * hair);
        q.ToWorld(frame);
        return m_Face.RayHits(q - up, q + up, hits) > 0;
    };
    const bool toLeft = onFace(1.0), toRight = onFace(-1.0);
    if (toLeft == toRight) return 2;
    return toLeft ? 1 : 0;
}

void CSurface::ShowOffsetSide(CView3d* view, const CPoint3d* a, const CPoint3d* b, double* dist)
{
    if (!view) {
        ErrorBox("CView3d==NULL");
        return;
    }
    if (!a || !b || !dist) return;
    CPoint3d p0, p1, H;
    CPlane main;
    if (!SurfacePickRay(view, CurveCursorViewPoint(view), p0, p1) || GetMainPlane(main) ||
        main.IntersectLine(p0, p1, H))
        return;
    CSystemCoord frame;
    if (GetPlaneCS(&frame)) return;
    CPoint3d A = *a, B = *b, h = H;
    A.ToLocal(frame);
    B.ToLocal(frame);
    h.ToLocal(frame);
    const LINE_2P line(A, B);
    int side = line.Side(h, 0.0);
    // A line along the face's border has the face on one side only: the
    // offset goes there, whichever side of the line the cursor (which has
    // to be near the line to pick it) happens to be on.
    const int faceSide = SideWithFace(A, B, frame);
    if (faceSide != 2) side = faceSide;
    if (side == 1) *dist = std::fabs(*dist);
    if (side == 0) *dist = -std::fabs(*dist);
    // The arrow stands on the face where the line of sight through the
    // cursor meets it, pointing towards the side the offset goes.
    CPoint3d O = h;
    if (O.OffsetFromLine2d(*dist, A, B)) return;
    CPoint3d dir = O - h;
    if (dir.DirToWorld(frame)) return;
    CurveAddArrow(view, H, dir, kArrowColor, false);
}

void CSurface::Rotate(const CPoint3d* a, const CPoint3d* b, double angle)
{
    if (!a || !b || angle == 0.0 || a->DistanceTo(*b) < 1e-6) return;
    CPoint3d axis;
    axis.SetUnitDirection(*a, *b);
    const CSystemCoord frame(*a, axis);
    ToLocal(frame);
    // The frame's Z runs against the axis, so turning by -angle about it is
    // turning by angle about the axis from a towards b.
    const double c = std::cos(angle), s = std::sin(angle);
    ToLocalAxes(CPoint3d(), CPoint3d(c, s, 0), CPoint3d(-s, c, 0), CPoint3d(0, 0, 1));
    FromLocal(frame);
}
