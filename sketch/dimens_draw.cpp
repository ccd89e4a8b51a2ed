/*
 * Draws the marks of driving dimensions in OpenGL and supplies the operations of CDimens that do
 * not depend on its kind: number text, label and picking distance. Arrow sizes derive from the
 * view unit, so heads keep their size on screen as the zoom changes. Label and picking both start
 * from GetDimensionLine and give up when it returns non-zero. The label is centred by m_Value,
 * which must therefore already hold the length of the current line.
 */
#include "sketch/dimens_draw.h"

#include "curves/figures/curveview.h"
#include "curves/pointlist/lineenv.h"
#include "document/text_output.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/quadcell.h"
#include "geometry/textfunc.h"
#include "platform/cstring.h"
#include "sketch/dimens.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

double DimensViewUnit(CView3d* view)
{
    const CViewProjection proj = CViewProjection::OfView(view);
    // A viewport width of 1 or less counts as 780 pixels, so the unit is then 60 pixels; at 1300
    // pixels it is 100, which makes an arrow head 10 long.
    const double width = proj.viewport[2] > 1 ? proj.viewport[2] : 780.0;
    return CurvePixelSize(view) * width / 13.0;
}

double DimensChordTolerance(CView3d* view)
{
    return std::max(CurvePixelSize(view), g_ModellTolerance);
}

void SetDimensColour(COLORREF colour)
{
    glColor3ub(static_cast<GLubyte>(colour & 0xFF), static_cast<GLubyte>((colour >> 8) & 0xFF),
               static_cast<GLubyte>((colour >> 16) & 0xFF));
}

void DrawDimensSegment(const CPoint3d& a, const CPoint3d& b)
{
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
}

void DrawDimensArrow(CView3d* view, const CPoint3d& from, const CPoint3d& to, COLORREF colour)
{
    double L = DimensViewUnit(view) * 0.1;
    CPoint3d r;
    const double length = UnitDirection(from, to, r);
    // A unit direction has length 1; a shorter one means the two ends give no direction, so no
    // head is drawn.
    if (r.Length() < 0.5) return;
    SetDimensColour(colour);
    // On a short line the head sits outside, pointing back at it, with a
    // tail beyond the tip.
    if (length < 2.0 * L + 3.0) {
        DrawDimensSegment(to + r * (L + 3.0), to);
        // With L negative, H falls beyond the tip and the head opens outwards; the sign of w does
        // not matter because both +w and -w are drawn.
        L = -L;
    }
    CPoint3d s;
    if (r.GetPerpendicular(s) != 0) return;
    CPoint3d p;
    p.MakeUnitCross(r, s);
    const CPoint3d H = to - r * L;
    const double w = 0.1 * L;
    // Two V strokes in planes at right angles, along s and p, so that the head still shows when
    // one of them is seen edge-on.
    glBegin(GL_LINE_STRIP);
    glVertex3d(H.x + w * s.x, H.y + w * s.y, H.z + w * s.z);
    glVertex3d(to.x, to.y, to.z);
    glVertex3d(H.x - w * s.x, H.y - w * s.y, H.z - w * s.z);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glVertex3d(H.x + w * p.x, H.y + w * p.y, H.z + w * p.z);
    glVertex3d(to.x, to.y, to.z);
    glVertex3d(H.x - w * p.x, H.y - w * p.y, H.z - w * p.z);
    glEnd();
}

double DimensSegmentDistance(CView3d* view, const CPoint3d& cursor, const CPoint3d& a, const CPoint3d& b)
{
    const CViewProjection proj = CViewProjection::OfView(view);
    CPoint3d pa, pb;
    if (!proj.Project(a, pa) || !proj.Project(b, pb)) return 1e15;
    return DistPointSegment2d(cursor.x, cursor.y, pa.x, pa.y, pb.x, pb.y);
}

// ---- The shared drawing operations of CDimens ---------------------------------------------------

double CDimens::GetArrowSize(CView3d* view) { return DimensViewUnit(view) * 0.15; }

CString CDimens::FormatValue(double value, int flag) const
{
    const int n = RoundToInt(value);
    // 12.0 gives 12, while 12.5 gives 12.50 padded on the right to eight characters.
    CString number = g_ModellTolerance > std::fabs(value - n) ? FormatString("%d", n) : FormatString("%-8.2f", value);
    // The diameter sign.
    if (m_Diameter != 0 && flag == 1) return CString("\xC3\x98") + number;
    return number;
}

namespace {

CString Cut(const CString& text)
{
    // Dimension texts live in buffers of 180 characters.
    if (std::strlen(text.GetString()) <= 179) return text;
    return CString(std::string(text.GetString(), 179).c_str());
}

}  // namespace

void CDimens::DrawTextGDI(CWnd* window, const CPoint3d& point, const CPoint3d& dir, double value, COLORREF colour)
{
    const CPoint3d at = point + dir * (m_Value / 2.0);
    const CString number = FormatValue(value, 1);
    CString text = number;
    // The measured length joins the text only while it differs from the wanted value: d1 set to 50
    // but measuring 48.2 reads d1=50 (48.20).
    if (!m_Name.IsEmpty() && g_ModellTolerance < std::fabs(std::fabs(value) - m_Value))
        text = FormatString("%s=%s (%5.2f)", m_Name.GetString(), number.GetString(), m_Value);
    DrawNameLabel(window, Cut(text).GetString(), at, colour);
}

void CDimens::DrawLabel(CWnd* window, COLORREF colour, CVexoDoc* doc, const CPartID& part)
{
    CPoint3d e1, e2;
    if (GetDimensionLine(e1, e2, 2.0) != 0 || !doc) return;
    double value = m_Value;
    if (!m_Name.IsEmpty()) {
        value = doc->GetValueParam(part, m_Name.GetString());
        colour = MatchColour(value, colour);
    }
    CPoint3d dir;
    UnitDirection(e1, e2, dir);
    DrawTextGDI(window, e1, dir, value, colour);
}

double CDimens::DistanceInView(const CPoint3d& cursor, CView3d* view)
{
    CPoint3d e1, e2;
    if (GetDimensionLine(e1, e2, 2.0) != 0) return 1e15;
    return DimensSegmentDistance(view, cursor, e1, e2);
}
