// How a dimension draws itself on 2D views and sheets: arrow heads, the text
// along the dimension line with its symbol and second line, the leader of a
// free text and the shelf of a text slid beyond the line.
#include "annotation/dim_draw.h"

#include "annotation/dimension.h"
#include "document/draw_options.h"
#include "document/plan_canvas.h"
#include "geometry/geomfunc.h"
#include "geometry/textfunc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

CPoint Dev(const CPoint3d& p, double x0, double y0, double k)
{
    return CPoint(PlanDeviceCoord((x0 + p.x) * k), PlanDeviceCoord((y0 + p.y) * k));
}

void Line(CPlanCanvas& c, const CPoint3d& a, const CPoint3d& b, double x0, double y0, double k)
{
    const CPoint pts[2] = {Dev(a, x0, y0, k), Dev(b, x0, y0, k)};
    c.Polyline(pts, 2);
}

void Filled(CPlanCanvas& c, const CPoint3d* p, int n, double x0, double y0, double k)
{
    std::vector<CPoint> pts;
    for (int i = 0; i < n; ++i) pts.push_back(Dev(p[i], x0, y0, k));
    c.SelectBrush(RGB(0, 0, 0), -1);
    c.Polygon(pts.data(), n);
    // The null brush goes back so that shapes drawn later are not filled.
    c.SelectNullBrush();
}

// The left normal of a unit direction.
CPoint3d LeftNormal(const CPoint3d& d) { return CPoint3d(-d.y, d.x, 0.0); }

}  // namespace

DimensionTextAngle GetDimensionTextAngle(double dx, double dy, bool printFlip)
{
    DimensionTextAngle r;
    if (dx < 0 && dy >= 0) r.quadrant = 2;
    else if (dx <= 0 && dy < 0) r.quadrant = 3;
    else if (dx > 0 && dy < 0) r.quadrant = 4;
    // c is the size of dx, so acos gives the acute angle to the horizontal and the quadrant
    // supplies the sign. Only whole degrees are kept. Direction (0.866, 0.5) is in quadrant 1 and
    // gives an escapement of -300; (-0.866, 0.5) is in quadrant 2 and gives 300. Straight up, with
    // dx = 0, stays in quadrant 1.
    const double c = std::clamp(r.quadrant == 1 || r.quadrant == 4 ? dx : -dx, -1.0, 1.0);
    short d = 0, m = 0, s = 0;
    RadiansToDms(std::acos(c), d, m, s);
    int tenths = 10 * d;
    if (r.quadrant == 2 || r.quadrant == 4) tenths = -tenths;
    if (printFlip) tenths = -tenths;
    r.escapement = -tenths;
    return r;
}

int DimensionFontHeight(unsigned ownHeight, double k2)
{
    const CDraftOptions& o = GetDraftOptions();
    const double h = o.heightTextDimensAuto == 1 ? o.sizeDimensText * 10.0 : k2 * ownHeight * 2.0;
    // The negated form makes a NaN height return 0 as well. The result is truncated: own height 7
    // at k2 = 1.3 makes 18.2 and returns 18.
    if (!(h >= 2.0 && h <= 800.0)) return 0;
    return static_cast<int>(h);
}

double CDimension::GetArrowLength2D(double k)
{
    if (!(k > 0.0)) return 0.0;
    // The option is held as text, and atof yields 0 when it does not start with a number. "3" at k
    // = 2 gives 15 model units.
    return std::atof(GetDraftOptions().arrowLength.GetString()) / k * 10.0;
}

void CDimension::DrawArrow2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k, const CPoint3d& from,
                             const CPoint3d& to, int kind, bool outside)
{
    if (kind < 1 || kind > 4 || !(k > 0.0)) return;
    double L = std::atof(GetDraftOptions().arrowLength.GetString());
    if (!c.IsPrinting() && !view) L /= 5.0;
    L = L * 10.0 / k;
    CPoint3d s;
    const double d = UnitDirection(from, to, s);
    if (d == 0.0) return;
    if (outside && d < 2.0 * L + L / 3.0) {
        // Too short for two heads inside: the heads point in from outside,
        // each with a tail of the dimension line.
        Line(c, to + s * (L + L / 3.0), to, x0, y0, k);
        L = -L;
    }
    const CPoint3d n = LeftNormal(s);
    switch (kind) {
    case 1: {
        const CPoint3d tri[3] = {to - s * L + n * (0.12 * L), to, to - s * L - n * (0.12 * L)};
        Filled(c, tri, 3, x0, y0, k);
        break;
    }
    case 2: {
        CPoint3d dot[16];
        for (int i = 0; i < 16; ++i) {
            const double a = i * std::numbers::pi / 8.0;
            dot[i] = to + CPoint3d(std::cos(a), std::sin(a), 0.0);
        }
        Filled(c, dot, 16, x0, y0, k);
        break;
    }
    case 3: {
        // L may be negative from the outside case, and the tick needs only its size. Each half
        // goes t along the line and t across it, so the tick stands at 45 degrees.
        const double t = 0.36 * std::fabs(L);
        CPoint3d u = s;
        if (to.x < from.x) u = -s;
        if (std::fabs(to.x - from.x) <= 0.0003 && to.y < from.y) u = -s;
        const CPoint3d nu = LeftNormal(u);
        Line(c, to + u * t + nu * t, to - u * t - nu * t, x0, y0, k);
        break;
    }
    case 4: {
        const double t = 0.6 * L;
        const CPoint3d tri[3] = {to - n * t, to + n * t, to - s * L};
        Filled(c, tri, 3, x0, y0, k);
        break;
    }
    default: break;
    }
}

namespace {

// The pieces of the main line as they are written one after the other:
// prefix, symbol, value, suffix.
std::vector<CString> MainPieces(const CDimension& d)
{
    std::vector<CString> out;
    if (!d.m_Prefix.IsEmpty()) out.push_back(d.m_Prefix + " ");
    // The diameter sign is written as the character itself, which every
    // face the canvas can reach has.
    if (d.m_ValueKind == 1) out.push_back("\xC3\x98");
    else if (d.m_ValueKind >= 2 && d.m_ValueKind <= 4) out.push_back(d.GetKindSymbol());
    // The value is asked for without its symbol, which is already a piece of its own above. This
    // piece is added even when the others are missing.
    out.push_back(d.FormatValue(d.m_Value, false));
    if (!d.m_Suffix.IsEmpty()) out.push_back(" " + d.m_Suffix);
    return out;
}

}  // namespace

void CDimension::DrawText2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k, double k2,
                            const CPoint3d& dir, COLORREF colour)
{
    if (m_TextMode == 1) {
        DrawFreeText2D(c, view, x0, y0, k, k2, colour);
        return;
    }
    const int h = DimensionFontHeight(m_TextHeight, k2);
    // Leaving here skips the leader too, so m_TextWidth, P7 and P8 keep the values of the last
    // drawing that wrote text.
    if (h == 0 || !(k > 0.0)) return;
    const bool flip = c.IsPrinting() && !c.IsPreview() && GetPrintOptions().rotateText == 1;
    const DimensionTextAngle angle = GetDimensionTextAngle(dir.x, dir.y, flip);
    // The frame the text is written in: X reads along the line from the end
    // the text is read from, Y is its left normal (up on the page).
    CPoint3d X = (angle.quadrant == 2 || angle.quadrant == 3) ? -dir : dir;
    X.z = 0.0;
    if (X.Normalize() != 0) X = CPoint3d(1, 0, 0);
    const CPoint3d Y = LeftNormal(X);
    c.SetTextColor(colour);
    // The plan canvas turns counter-clockwise with y up.
    c.SelectFont(kDimensionFace, h, -angle.escapement);
    // Measured only after the font is selected, as the widths depend on it. m_TextWidth is kept
    // for the leader and shelf, while ext centres the text. Device sizes divided by k become model
    // lengths: with ext 40 by 10 and k = 2 the text starts 10 units back from P6 and 1 above it,
    // and the second line stands 5.5 below.
    m_TextWidth = static_cast<float>(c.GetTextExtent(GetFullText(true).GetString()).cx);
    const CSize ext = c.GetTextExtent(GetFullText(false).GetString());
    m_ExtentX = ext.cx;
    m_ExtentY = ext.cy;
    // The baseline a fifth of the height above the line, centred on P6.
    const CPoint3d start = m_P[6] + X * (-ext.cx / 2.0 / k) + Y * (0.2 * ext.cy / k);
    const CPoint3d under = m_P[6] - Y * (1.1 * ext.cy / k);
    CPoint3d pos = start;
    for (const CString& piece : MainPieces(*this)) {
        const CPoint at = Dev(pos, x0, y0, k);
        c.TextOutBaseline(at.x, at.y, piece.GetString());
        // Each piece starts where the one before it ended, measured along X so that a sloping text
        // stays on its line.
        pos += X * (c.GetTextExtent(piece.GetString()).cx / k);
    }
    if (!m_TextUnder.IsEmpty()) {
        const double u = c.GetTextExtent(m_TextUnder.GetString()).cx;
        const CPoint at = Dev(under + X * (-u / 2.0 / k), x0, y0, k);
        c.TextOutBaseline(at.x, at.y, m_TextUnder.GetString());
    }
    // This comes last because it needs the m_TextWidth set above. The call is virtual: an angle
    // draws its own shelf and leader here.
    DrawLeader2D(c, view, x0, y0, k);
}

void CDimension::DrawFreeText2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k, double k2,
                                COLORREF colour)
{
    const int h = DimensionFontHeight(m_TextHeight, k2);
    if (h == 0 || !(k > 0.0)) return;
    c.SetTextColor(colour);
    c.SelectFont(kDimensionFace, h, 0);
    m_TextWidth = static_cast<float>(c.GetTextExtent(GetFullText(true).GetString()).cx);
    const CSize ext = c.GetTextExtent(GetFullText(false).GetString());
    m_ExtentX = ext.cx;
    m_ExtentY = ext.cy;
    // The same layout as in DrawText2D with its frame fixed to the axes: the text is level
    // whatever the slope of the dimension line, and the pieces advance in x alone.
    CPoint3d pos = m_P[6] + CPoint3d(-ext.cx / 2.0 / k, 0.2 * ext.cy / k, 0.0);
    for (const CString& piece : MainPieces(*this)) {
        const CPoint at = Dev(pos, x0, y0, k);
        c.TextOutBaseline(at.x, at.y, piece.GetString());
        pos.x += c.GetTextExtent(piece.GetString()).cx / k;
    }
    if (!m_TextUnder.IsEmpty()) {
        const double u = c.GetTextExtent(m_TextUnder.GetString()).cx;
        const CPoint at = Dev(m_P[6] + CPoint3d(-u / 2.0 / k, -1.1 * ext.cy / k, 0.0), x0, y0, k);
        c.TextOutBaseline(at.x, at.y, m_TextUnder.GetString());
    }
    DrawLeader2D(c, view, x0, y0, k);
}

void CDimension::DrawLeader2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k)
{
    if (m_TextMode != 1) {
        DrawShelf2D(c, view, x0, y0, k);
        return;
    }
    const double w = m_TextWidth;
    const CPoint g = Dev(m_P[6], x0, y0, k);
    const CPoint shelf[2] = {CPoint(PlanDeviceCoord(g.x - w), g.y), CPoint(PlanDeviceCoord(g.x + w), g.y)};
    c.Polyline(shelf, 2);
    const CPoint3d m = (m_P[0] + m_P[1]) * 0.5;
    // At w = 40 and k = 2 the drawn shelf reaches 40 device units to each side, while P7 and P8
    // lie 13 model units from P6, P7 on the side of the dimension line.
    const double f = (w / k + 6.0) / 2.0;
    const bool right = m.x > m_P[6].x;
    m_P[7] = m_P[6] + CPoint3d(right ? f : -f, 0, 0);
    m_P[8] = m_P[6] + CPoint3d(right ? -f : f, 0, 0);
    const CPoint leader[2] = {Dev(m, x0, y0, k), right ? shelf[1] : shelf[0]};
    c.Polyline(leader, 2);
}

void CDimension::DrawShelf2D(CPlanCanvas& c, CView2d*, double x0, double y0, double k)
{
    const double h = m_P[0].DistanceTo(m_P[1]) / 2.0;
    const CPoint3d m = (m_P[0] + m_P[1]) * 0.5;
    // A text within half the line's length of its middle needs no shelf, and P7 and P8 stay as
    // they were. Take a line from (0,0) to (10,0) with value 10: a text at (9,0) is 4 from the
    // middle and gets none. At (14,0) it is 9 away; with m_TextWidth 12 and k = 2 the width is 8,
    // and the shelf runs from (10,0) to (18,0).
    if (m_P[6].DistanceTo(m) <= h || !(k > 0.0)) return;
    const double width = m_TextWidth / k + 2.0;
    CPoint3d q;
    UnitDirection(m, m_P[6], q);
    m_P[7] = m + q * (m_Value / 2.0);
    m_P[8] = m_P[6] + q * (width / 2.0);
    Line(c, m_P[7], m_P[8], x0, y0, k);
}

// Gives the other dimension kinds the same mapping and rounding as the text and arrows here, so
// that their arcs and leaders meet them on the device.
CPoint DimensionDevicePoint(const CPoint3d& p, double x0, double y0, double k) { return Dev(p, x0, y0, k); }

void DrawDimensionLine(CPlanCanvas& c, const CPoint3d& a, const CPoint3d& b, double x0, double y0, double k)
{
    Line(c, a, b, x0, y0, k);
}
