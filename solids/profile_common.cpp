/*
 * Geometry helpers that turn contours into splines, planar caps and projected polylines, find the
 * orientation of contours and faces, and read a slope angle from text. The functions keep no state
 * between calls; results go back through return values, output arguments or changes to the face or
 * figure passed in. Contours are either split into splines segment by segment or approximated by a
 * polyline, from which the winding and the single-outline cap are worked out. The int status
 * functions return 0 for success and 1 for failure, while ContourWinding returns a sign.
 */
#include "solids/profile_common.h"

#include "curves/figures/contour.h"
#include "curves/figures/fillet.h"
#include "curves/pointlist/line.h"
#include "curves/segments/linkline.h"
#include "curves/segments/spline.h"
#include "document/figure.h"
#include "solids/paramdata.h"
#include "surfaces/surface.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

constexpr double kShortSegment = 0.02;

// Takes ownership of link. A link that is not a CSpline is deleted on return, and null gives null.
std::unique_ptr<CSpline> AsSpline(CLinkLine* link)
{
    std::unique_ptr<CLinkLine> owned(link);
    auto* spline = dynamic_cast<CSpline*>(owned.get());
    if (!spline) return nullptr;
    // Released only after the cast succeeded, so exactly one pointer owns the object at any time.
    owned.release();
    return std::unique_ptr<CSpline>(spline);
}

}  // namespace

int ContourSegmentSplines(CContour* contour, std::vector<std::unique_ptr<CSpline>>& out, std::vector<int>* ids)
{
    if (!contour) return 1;
    // Splines are appended to what out already holds, so the result is judged by growth, not by
    // out being non-empty.
    const size_t before = out.size();
    if (auto* owner = dynamic_cast<CLinkOwner*>(contour)) {
        for (int i = 0; i < owner->GetLinkCount(); ++i) {
            CLinkLine* link = owner->GetLink(i);
            if (!link) continue;
            std::unique_ptr<CSpline> s;
            if (link->IsStraight()) {
                // The ends trimmed by the corner fillets.
                const CPoint3d pts[2] = {owner->GetLinkStartPoint(link), owner->GetLinkEndPoint(link)};
                if (pts[0].DistanceTo(pts[1]) < kShortSegment) continue;
                s = std::make_unique<CSpline>(pts, 2);
            } else {
                s = AsSpline(link->ToSpline());
            }
            if (!s || s->m_n7 < 2 || s->GetLength() < kShortSegment) continue;
            out.push_back(std::move(s));
            if (ids) ids->push_back(link->m_id);
        }
        for (int f = 0; f < owner->GetFilletCount(); ++f) {
            CFillet* fillet = owner->GetFillet(f);
            if (!fillet) continue;
            std::unique_ptr<CSpline> s = AsSpline(fillet->MakeSpline());
            if (!s || s->m_n7 < 2) continue;
            out.push_back(std::move(s));
            // Fillet 0 gives -1 and fillet 2 gives -3, so a fillet id is always negative.
            if (ids) ids->push_back(-1 - f);
        }
    } else {
        CPtrArray segments;
        contour->AppendLinkLines(&segments);
        int index = 0;
        for (void* p : segments) {
            std::unique_ptr<CSpline> s(static_cast<CSpline*>(p));
            if (!s || s->m_n7 < 2 || s->GetLength() < kShortSegment) continue;
            out.push_back(std::move(s));
            // The index advances only for kept segments: if the second of three is dropped, the
            // ids are 0 and 1.
            if (ids) ids->push_back(index++);
        }
    }
    return out.size() > before ? 0 : 1;
}

int ContourWinding(CFigure* contour, const CPoint3d& dir)
{
    auto* c = dynamic_cast<CContour*>(contour);
    if (!c || !c->IsClosed()) return 0;
    std::unique_ptr<CLine> line(c->Approximate(0.1));
    if (!line || line->np() < 3) return 0;
    CPoint3d sum;
    const CPoint3d o = *line->GetPoint(0);
    // Sums the cross products of a triangle fan from the first point, which gives twice the area
    // vector, even for concave outlines. A unit square in XY run counter-clockwise gives (0,0,2),
    // so dir +Z returns 1.
    for (int i = 1; i + 1 < line->np(); ++i)
        sum = sum + (*line->GetPoint(i) - o).Cross(*line->GetPoint(i + 1) - o);
    const double a = sum.Dot(dir);
    if (std::fabs(a) < 1e-9) return 0;
    return a > 0 ? 1 : -1;
}

int FaceNormal(const CSurface& face, CPoint3d& normal)
{
    double s0, s1, t0, t1, ss, ts;
    face.GetGridDomain(s0, s1, t0, t1, ss, ts);
    SSurfacePoint p;
    if (face.EvaluateFull((s0 + s1) / 2, (t0 + t1) / 2, p, 3)) return 1;
    normal = p.N;
    return normal.Normalize() ? 1 : 0;
}

void OrientFace(CSurface& face, const CPoint3d& outward)
{
    CPoint3d n;
    if (FaceNormal(face, n)) return;
    // A normal at right angles to outward leaves the face as it is.
    if (n.Dot(outward) < 0) face.FlipNormals();
}

double SlopeAngleOfText(const char* text)
{
    if (!text) return 0.0;
    std::istringstream in(text);
    std::string first;
    if (!(in >> first)) return 0.0;
    char* end = nullptr;
    const double degrees = std::strtod(first.c_str(), &end);
    if (end == first.c_str()) return 0.0;
    int minutes = 0, seconds = 0;
    std::string token;
    if (in >> token) minutes = std::atoi(token.c_str());
    if (in >> token) seconds = std::atoi(token.c_str());
    // The sign is also taken from the text, because "-0 30" reads as -0.0, which is not below
    // zero, yet means minus 30 minutes.
    const bool negative = degrees < 0 || (first.size() > 1 && first[0] == '-');
    return DmsToRadians(std::fabs(degrees), minutes, seconds, negative);
}

CLine* ProjectPolylineOnPlane(const CLine& line, const CPoint3d& dir, const CPoint3d& on, const CPoint3d& normal)
{
    const double dn = dir.Dot(normal);
    if (std::fabs(dn) < 1e-9 || line.np() < 2) return nullptr;
    std::vector<CPoint3d> pts;
    for (int i = 0; i < line.np(); ++i) {
        const CPoint3d p = *line.GetPoint(i);
        // Solves (p + dir * k - on) · normal = 0, so dir need not be a unit vector. With p at z =
        // 5, the plane z = 0 and dir (0,0,-2), k is -5 / -2 = 2.5.
        const double k = (on - p).Dot(normal) / dn;
        pts.push_back(p + dir * k);
    }
    return new CLine(pts.data(), static_cast<int>(pts.size()));
}

int MakeSectionCap(CSurface& face, const std::vector<CContour*>& lines)
{
    if (lines.empty() || !lines.front()) return 1;
    if (lines.size() > 1) return face.MakeFromGenerators(&lines);
    std::unique_ptr<CLine> outline(lines.front()->Approximate(0.02));
    if (!outline || outline->np() < 3) return 1;
    std::vector<CPoint3d> pts;
    for (int i = 0; i < outline->np(); ++i) {
        const CPoint3d p = *outline->GetPoint(i);
        // Drops consecutive coincident points, so the outline has no zero-length edges.
        if (pts.empty() || pts.back().DistanceTo(p) > 1e-6) pts.push_back(p);
    }
    if (pts.size() < 3) return 1;
    if (pts.front().DistanceTo(pts.back()) > 1e-6) pts.push_back(pts.front());
    CLine closed(pts.data(), static_cast<int>(pts.size()));
    return face.MakePlanarFromPolyline(&closed);
}

void MoveFigure(CFigure& figure, const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d dir;
    const double len = dir.SetUnitDirectionLen(from, to);
    // A zero step has no direction, so the figure stays put.
    if (len > 1e-12) figure.Move(dir, len);
}
