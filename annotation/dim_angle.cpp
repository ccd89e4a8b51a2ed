/*
 * Measures the angle between two lines in plan and keeps an arc, arrows and text in step with
 * them. Drawing, distance tests and Layout go through ComputeGeometry, which reads the lines from
 * the document, finds the vertex and the arc's ends and lets ArcPoints make the polyline.
 * m_Bisector carries state between calls: it picks the sector to measure, and ArcPoints then
 * renews it. Drag changes only m_Radius and MoveText only P6; the next ComputeGeometry brings the
 * rest into line. With m_LostLink set, the stored points stand in for the lines.
 */
#include "annotation/dim_angle.h"

#include "annotation/dim_draw.h"
#include "document/plan_canvas.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/textfunc.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

IMPLEMENT_SERIAL(CDimensionAngle, CDimension, VERSIONABLE_SCHEMA | 1)

namespace {

// The crossing of the lines a1-a2 and b1-b2 in plan; 1 when parallel.
int Crossing(const CPoint3d& a1, const CPoint3d& a2, const CPoint3d& b1, const CPoint3d& b2, CPoint3d& out)
{
    const double dax = a2.x - a1.x, day = a2.y - a1.y, dbx = b2.x - b1.x, dby = b2.y - b1.y;
    // den is both lengths times the sine of the angle between the lines, so comparing it with la *
    // lb makes the parallel limit independent of length. For a from (0,0) to (2,0) and b from
    // (1,-1) to (1,1), den is 4 and t is 0.5, which gives (1,0). The height comes from a1.
    const double den = dax * dby - day * dbx;
    const double la = std::hypot(dax, day), lb = std::hypot(dbx, dby);
    if (!(la > 0.0) || !(lb > 0.0) || std::fabs(den) <= 1e-12 * la * lb) return 1;
    const double t = ((b1.x - a1.x) * dby - (b1.y - a1.y) * dbx) / den;
    out = CPoint3d(a1.x + dax * t, a1.y + day * t, a1.z);
    return 0;
}

// The foot of p on the line a-b in plan (a itself for a null line).
CPoint3d Foot(const CPoint3d& p, const CPoint3d& a, const CPoint3d& b)
{
    CPoint3d d;
    if (UnitDirection(CPoint3d(a.x, a.y, 0), CPoint3d(b.x, b.y, 0), d) == 0.0) return a;
    // t is not limited to the segment, so the foot may lie beyond either end.
    const double t = (p.x - a.x) * d.x + (p.y - a.y) * d.y;
    return CPoint3d(a.x + d.x * t, a.y + d.y * t, a.z);
}

CPoint3d Perp(const CPoint3d& d) { return CPoint3d(-d.y, d.x, 0.0); }

double SegDist(const CPoint3d& p, const CPoint3d& a, const CPoint3d& b)
{
    return DistPointSegment2d(p.x, p.y, a.x, a.y, b.x, b.y);
}

}  // namespace

CDimensionAngle::CDimensionAngle(const CSelectPrim& line1, const CSelectPrim& line2, const CPoint3d& first,
                                 const CPoint3d& second)
{
    CVexoDoc* doc = GetDocument();
    if (!doc) return;
    m_Value = 0.0;
    CPoint3d a1, a2, b1, b2;
    if (doc->GetLine(&line1, a1, a2) != 0 || doc->GetLine(&line2, b1, b2) != 0) {
        ErrorBoxId(369);
        return;
    }
    CPoint3d v;
    if (Crossing(a1, a2, b1, b2, v) != 0) {
        InfoBoxId(370);
        return;
    }
    m_Radius = m_Offset = v.DistanceTo(second);
    CPoint3d u;
    // Each click is dropped onto its own line, and its foot tells which of the two rays from the
    // vertex is meant.
    UnitDirection(v, Foot(first, a1, a2), u);
    m_P[2] = v + u * m_Radius;
    UnitDirection(v, Foot(second, b1, b2), u);
    m_P[3] = v + u * m_Radius;
    if (UnitDirection(v, (m_P[2] + m_P[3]) * 0.5, m_Bisector) == 0.0) m_Bisector = CPoint3d(1, 0, 0);
    m_BuildBisector = m_Bisector;
    // ComputeGeometry reads the lines through these references and keeps the step from P5 to P6,
    // so all four must be set before the call below.
    m_Ref1 = line1;
    m_Ref2 = line2;
    m_P[4] = v;
    m_P[6] = second;
    m_P[5] = m_P[2];
    std::vector<CPoint3d> arc;
    ComputeGeometry(0.1, 10.0, arc);
}

int CDimensionAngle::ArcPoints(double tolerance, std::vector<CPoint3d>& arc)
{
    arc.clear();
    const CPoint3d& v = m_P[4];
    const double r = m_Radius;
    CPoint3d X, Y, Z;
    if (UnitDirection(v, m_P[2], X) == 0.0 || !(r > 0.0)) return 0;
    if (FrameFrom3Points(v, m_P[2], m_P[3], X, Y, Z) != 0) Y = Perp(X);
    // A chord spanning the angle step bulges by less than b, so the polyline stays within the
    // tolerance. With r = 10, tolerance 0.1 and a right angle, step is acos(0.99) = 0.1415, n is
    // 11 and 12 points come out. A step of zero takes the upper limit, and the cap of 1e6 keeps
    // the cast to int in range.
    const double b = tolerance > r ? r / 2.0 : tolerance;
    const double step = std::acos(std::clamp((r - b) / r, -1.0, 1.0));
    int n = step > 0.0 ? static_cast<int>(std::min(std::fabs(m_Value / step), 1e6)) : 999;
    n = std::clamp(n, 4, kMaxArcPoints - 1);
    const auto at = [&](double a) { return v + X * (r * std::cos(a)) + Y * (r * std::sin(a)); };
    for (int i = 0; i <= n; ++i) arc.push_back(at(i * m_Value / n));
    m_P[5] = at(m_Value / 2.0);
    UnitDirection(v, m_P[5], m_Bisector);
    return n + 1;
}

int CDimensionAngle::ComputeGeometry(double tolerance, double gap, std::vector<CPoint3d>& arc)
{
    arc.clear();
    // As stored: the arc round its vertex P4 from P2 to P3.
    if (m_LostLink) return ArcPoints(tolerance, arc);
    CVexoDoc* doc = GetDocument();
    CPoint3d a1, a2, b1, b2;
    if (!doc || doc->GetLine(&m_Ref1, a1, a2) != 0 || doc->GetLine(&m_Ref2, b1, b2) != 0) return 1;
    CPoint3d keep;
    // The text's place relative to the arc's middle is taken before ArcPoints moves P5 and put
    // back at the end, so a moved text follows the arc.
    const double d = UnitDirection(m_P[5], m_P[6], keep);
    CPoint3d v;
    if (Crossing(a1, a2, b1, b2, v) != 0) return 1;
    m_P[4] = v;
    // A point on the bisector has its feet on the two rays that enclose it, because half a sector
    // is under 90 degrees; this selects one of the four sectors. In a sector of 120 degrees each
    // foot lies half a radius from the vertex.
    const CPoint3d apex = v + m_Bisector * m_Radius;
    CPoint3d u2, u3;
    UnitDirection(v, Foot(apex, a1, a2), u2);
    UnitDirection(v, Foot(apex, b1, b2), u3);
    // Rounding can carry the product of two unit vectors just past 1.
    m_Value = std::acos(std::clamp(u2.Dot(u3), -1.0, 1.0));
    m_P[2] = v + u2 * m_Radius;
    m_P[3] = v + u3 * m_Radius;
    // ArcPoints works from m_Value and P2 to P4, so they are set first; P5 is valid only after it.
    const int n = ArcPoints(tolerance, arc);
    // The arrows point along the arc's tangents from where they meet.
    if (Crossing(m_P[2], m_P[2] + Perp(u2), m_P[3], m_P[3] + Perp(u3), m_TangentApex) != 0) m_TangentApex = m_P[5];
    // The anchor hangs on the construction bisector and m_Offset, so dragging the radius does not
    // move it. P1 steps to the side away from the arc's middle.
    m_P[0] = v + m_BuildBisector * m_Offset;
    m_P[1] = m_P[0];
    m_P[1].x += m_P[5].x <= m_P[0].x ? gap : -gap;
    m_P[6] = m_P[5] + keep * d;
    return n;
}

void CDimensionAngle::Serialize(CArchive& ar)
{
    CDimension::Serialize(ar);
    if (ar.IsStoring()) {
        // The reading below must keep exactly this order, after the base's record; a change on one
        // side alone would misread stored documents.
        ar << m_Bisector.x << m_Bisector.y << m_Bisector.z << m_BuildBisector.x << m_BuildBisector.y
           << m_BuildBisector.z << m_Radius << m_TangentApex.x << m_TangentApex.y << m_TangentApex.z;
        return;
    }
    ar >> m_Bisector.x >> m_Bisector.y >> m_Bisector.z >> m_BuildBisector.x >> m_BuildBisector.y >>
        m_BuildBisector.z >> m_Radius >> m_TangentApex.x >> m_TangentApex.y >> m_TangentApex.z;
}

CFigure* CDimensionAngle::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CDimensionAngle(*this);
    if (!copy) {
        ErrorBoxId(323);
        return nullptr;
    }
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

int CDimensionAngle::CopyFrom(const CFigure* src)
{
    if (!src) return 1;
    if (!dynamic_cast<const CDimensionAngle*>(src)) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    return 0;
}

CString CDimensionAngle::FormatValue(double value, bool withSymbol) const
{
    if (!m_UserText.IsEmpty()) return CDimension::FormatValue(value, withSymbol);
    short d = 0, m = 0, s = 0;
    RadiansToDms(value / m_ScaleDivisor, d, m, s);
    // Zero parts are dropped only from the end: 45 degrees flat shows no minutes, 45 degrees 30
    // minutes no seconds, but 45 degrees 20 seconds keeps its 0 minutes.
    if (m <= 0 && s <= 0) return FormatString("%d\xC2\xB0", d);
    if (m > 0 && s == 0) return FormatString("%d\xC2\xB0 %d'", d, m);
    return FormatString("%d\xC2\xB0 %d' %d\"", d, m, s);
}

void CDimensionAngle::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CDimension::GeometryToCS(o, X, Y, Z);
    // The bisectors are directions and turn without the origin; the tangent apex is a point and
    // needs it.
    m_Bisector.DirToLocalAxes(X, Y, Z);
    m_BuildBisector.DirToLocalAxes(X, Y, Z);
    m_TangentApex.ToLocalAxes(o, X, Y, Z);
}

void CDimensionAngle::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CDimension::GeometryFromCS(o, X, Y, Z);
    m_Bisector.DirToWorldAxes(X, Y, Z);
    m_BuildBisector.DirToWorldAxes(X, Y, Z);
    m_TangentApex.ToWorldAxes(o, X, Y, Z);
}

double CDimensionAngle::DistanceXY(const CPoint3d& p)
{
    std::vector<CPoint3d> arc;
    // Below 2 covers both failures, 1 from ComputeGeometry and 0 from ArcPoints; a real arc has at
    // least 5 points. P7 and P8 are the shelf ends left by the last DrawLeader2D.
    if (ComputeGeometry(0.1, 10.0, arc) < 2) return 1e15;
    double d = std::min(SegDist(p, m_P[7], m_P[8]), SegDist(p, m_P[7], m_P[5]));
    for (size_t i = 1; i < arc.size(); ++i) d = std::min(d, SegDist(p, arc[i - 1], arc[i]));
    return d;
}

void CDimensionAngle::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    if (kx == 0.0 || ky == 0.0 || kz == 0.0) return;
    CFigure::Scale(c, kx, ky, kz);
    // P0 and P1 are left out because ComputeGeometry derives them again from the vertex and
    // m_Offset when it reads the lines.
    for (int i = 2; i <= 6; ++i) m_P[i].ScaleAbout(c, kx, ky, kz);
    m_TangentApex.ScaleAbout(c, kx, ky, kz);
    m_Offset *= kx;
    m_Radius *= kx;
}

void CDimensionAngle::WriteHeader(std::FILE* file)
{
    std::fprintf(file, "Угловой Размер\n");
    CFigure::WriteHeader(file);
}

double CDimensionAngle::LayoutValue() const
{
    CPoint3d u2, u3;
    if (UnitDirection(m_P[4], m_P[2], u2) == 0.0 || UnitDirection(m_P[4], m_P[3], u3) == 0.0) return 0.0;
    return std::acos(std::clamp(u2.Dot(u3), -1.0, 1.0));
}

int CDimensionAngle::Layout(double)
{
    std::vector<CPoint3d> arc;
    return ComputeGeometry(0.1, 10.0, arc) < 2 ? 1 : 0;
}

BOOL CDimensionAngle::MeasuresNothing()
{
    CVexoDoc* doc = GetDocument();
    CPoint3d a, b;
    if (!doc || doc->GetLine(&m_Ref1, a, b) != 0 || doc->GetLine(&m_Ref2, a, b) != 0) return TRUE;
    // Read from a file the value is not laid out yet: the stored arc tells.
    const double value = m_Value != 0.0 ? m_Value : LayoutValue();
    return value == 0.0 ? TRUE : FALSE;
}

void CDimensionAngle::Drag(const CPoint3d&, const CPoint3d& to, int) { m_Radius = m_P[4].DistanceTo(to); }

void CDimensionAngle::MoveText(const CPoint3d& from, const CPoint3d& to) { m_P[6] += to - from; }

void CDimensionAngle::Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2)
{
    std::unique_ptr<CPlanCanvas> canvas = OpenPlanCanvas(dc);
    if (!canvas || !(k > 0.0)) return;
    std::vector<CPoint3d> arc;
    if (ComputeGeometry(0.05, 15.0, arc) < 2) return;
    const COLORREF colour = (m_Flags & FIG_HIGHLIGHTED) ? RGB(255, 0, 0) : RGB(0, 0, 0);
    canvas->SelectPen(0, 0, colour, false);
    std::vector<CPoint> pts;
    for (const CPoint3d& p : arc) pts.push_back(DimensionDevicePoint(p, x0, y0, k));
    canvas->Polyline(pts.data(), static_cast<int>(pts.size()));
    DrawArrow2D(*canvas, view, x0, y0, k, m_TangentApex, m_P[3], m_Arrow1, false);
    DrawArrow2D(*canvas, view, x0, y0, k, m_TangentApex, m_P[2], m_Arrow2, false);
    // P7 and P8 still hold the previous drawing's shelf, since DrawText2D renews them through
    // DrawLeader2D; while they coincide the x axis serves.
    CPoint3d dir;
    if (UnitDirection(m_P[7], m_P[8], dir) == 0.0) dir = CPoint3d(1, 0, 0);
    // The shelf reads left to right whichever side of the arc it stands on.
    if (dir.x < 0.0) dir = -dir;
    DrawText2D(*canvas, view, x0, y0, k, k2, dir, colour);
}

void CDimensionAngle::DrawLeader2D(CPlanCanvas& c, CView2d*, double x0, double y0, double k)
{
    if (!(k > 0.0)) return;
    const double L = m_TextWidth;
    const CPoint g = DimensionDevicePoint(m_P[6], x0, y0, k);
    const CPoint shelf[2] = {CPoint(PlanDeviceCoord(g.x - 0.75 * L), g.y),
                             CPoint(PlanDeviceCoord(g.x + 0.75 * L), g.y)};
    c.Polyline(shelf, 2);
    // For a text 40 device units wide at k = 2, f is (20 + 6) / 2 = 13 model units. P7 is the end
    // on the arc's side, where DistanceXY takes the leader to start.
    const double f = (L / k + 6.0) / 2.0;
    const bool right = m_P[5].x > m_P[6].x;
    m_P[7] = m_P[6] + CPoint3d(right ? f : -f, 0, 0);
    m_P[8] = m_P[6] + CPoint3d(right ? -f : f, 0, 0);
    const CPoint leader[2] = {DimensionDevicePoint(m_P[5], x0, y0, k), right ? shelf[1] : shelf[0]};
    c.Polyline(leader, 2);
}
