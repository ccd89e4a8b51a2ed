/*
 * Lays out, drags and draws a dimension whose line is the picked segment moved sideways in plan.
 * Layout reads the two points from the document and hands them to LayOut, which fills the shared
 * m_P array: P2 and P3 are the points, P0 and P1 the shifted line. Draw3D rebuilds before drawing,
 * while DrawName uses the m_P and m_Value that the last layout left. LayOut and Drag share
 * ShiftDirection, so a drag is measured along the same normal the offset is applied to.
 */
#include "annotation/dim_3d.h"

#include "curves/figures/curveview.h"
#include "document/text_output.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "platform/messages.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <numbers>

IMPLEMENT_SERIAL(CDimension3D, CDimension, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr UINT kNoBasePoint = 371;  // "Нет базовой точки!"
constexpr UINT kZeroSize = 372;     // "Размер =0?!"
constexpr double kSmallest = 0.0003;

void Vertex(const CPoint3d& p) { glVertex3d(p.x, p.y, p.z); }

void Segment(const CPoint3d& a, const CPoint3d& b)
{
    glBegin(GL_LINES);
    Vertex(a);
    Vertex(b);
    glEnd();
}

}  // namespace

void DrawDimensionArrow3D(const CPoint3d& from, const CPoint3d& to, int kind, double L)
{
    CPoint3d s;
    // Nothing is drawn without a direction or a size: from and to coinciding, or L zero, negative
    // or NaN.
    if (kind < 1 || kind > 4 || UnitDirection(from, to, s) == 0.0 || !(L > 0.0)) return;
    CPoint3d q1, q2;
    s.GetPerpendicular(q1);
    q2.MakeUnitCross(s, q1);
    const CPoint3d back = to - s * L;
    switch (kind) {
    case 1:
        for (const CPoint3d& q : {q1, q2}) {
            glBegin(GL_LINE_STRIP);
            Vertex(back + q * (0.1 * L));
            Vertex(to);
            Vertex(back - q * (0.1 * L));
            glEnd();
        }
        break;
    case 2: {
        glBegin(GL_LINE_LOOP);
        for (int i = 0; i < 16; ++i) {
            const double a = i * std::numbers::pi / 8.0;
            Vertex(to + (q1 * std::cos(a) + q2 * std::sin(a)) * (0.1 * L));
        }
        glEnd();
        break;
    }
    case 3: Segment(to + (s + q1) * (0.3 * L), to - (s + q1) * (0.3 * L)); break;
    case 4:
        glBegin(GL_TRIANGLES);
        Vertex(to - q1 * (0.4 * L));
        Vertex(to + q1 * (0.4 * L));
        Vertex(back);
        glEnd();
        break;
    }
}

CDimension3D::CDimension3D(const CSelectPrim& r1, const CSelectPrim& r2)
{
    CVexoDoc* doc = GetDocument();
    if (!doc) return;
    CPoint3d p2, p3;
    // The points are read here only to tell a missing point from a zero size; Place works from the
    // picks themselves.
    if (doc->GetPointOfPrim(&r1, &p2) != 0 || doc->GetPointOfPrim(&r2, &p3) != 0) {
        ErrorBoxId(kNoBasePoint);
        return;
    }
    if (Place(r1, r2, 2.0) != 0) {
        m_Value = 0.0;
        ErrorBoxId(kZeroSize);
    }
}

int CDimension3D::CopyFrom(const CFigure* src)
{
    if (!src) return 1;
    if (!dynamic_cast<const CDimension3D*>(src)) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    return 0;
}

void CDimension3D::WriteHeader(std::FILE* file)
{
    std::fprintf(file, "Dimension 3D\n");
    CFigure::WriteHeader(file);
}

CPoint3d CDimension3D::ShiftDirection(const CPoint3d& p2, const CPoint3d& p3) const
{
    double a = 0.70710678118655, b = 0.70710678118655, c = 0.0;
    // Points one above the other have no plan line: the shift goes along
    // the plan's diagonal.
    if (LineEquation2d(p2.x, p2.y, p3.x, p3.y, a, b, c) != 0) a = b = 0.70710678118655;
    // The normal turns round when the second point lies left of the first; equal x leaves it as it
    // is.
    const double sign = p3.x < p2.x ? -1.0 : 1.0;
    return CPoint3d(sign * a, sign * b, 0.0);
}

int CDimension3D::LayOut(const CPoint3d& p2, const CPoint3d& p3, double overshoot)
{
    // Leaving before anything is written keeps the previous m_P. The two KeepTextPosition calls
    // must enclose the change of points: the first runs on the old layout, the second on the new
    // one. The shift has no z, so (0,0,0) and (3,0,4) with offset 2 give a line moved 2 along y
    // and still 5 long.
    if (p2.DistanceTo(p3) < kSmallest) return 1;
    KeepTextPosition(1);
    const CPoint3d n = ShiftDirection(p2, p3) * m_Offset;
    m_P[2] = p2;
    m_P[3] = p3;
    m_P[0] = p2 + n;
    m_P[1] = p3 + n;
    FinishLayout(overshoot);
    KeepTextPosition(0);
    return 0;
}

void CDimension3D::Drag(const CPoint3d& from, const CPoint3d& to, int slide)
{
    if (slide == 1) {
        DragText(from, to);
        return;
    }
    CPoint3d u;
    // u and t hold the text's place relative to P0 before the rebuild moves P0, and the last line
    // restores it. Only motion along the plan normal counts: with n = (0,1,0) a motion of (5,2,0)
    // adds 2 to the offset.
    const double t = UnitDirection(m_P[0], m_P[6], u);
    const CPoint3d n = ShiftDirection(m_P[2], m_P[3]);
    m_Offset += (to.x - from.x) * n.x + (to.y - from.y) * n.y;
    if (Rebuild(2.0) != 0) return;
    m_P[6] = m_P[0] + u * t;
}

int CDimension3D::Layout(double overshoot)
{
    CVexoDoc* doc = GetDocument();
    if (!doc) return 1;
    CPoint3d p2, p3;
    if (doc->GetPointOfPrim(&m_Ref1, &p2) != 0 || doc->GetPointOfPrim(&m_Ref2, &p3) != 0) return 1;
    return LayOut(p2, p3, overshoot);
}

void CDimension3D::Draw3D(CView3d* view)
{
    if (!CurveIsLinePass() || IsHidden()) return;
    if (Rebuild(2.0) != 0) return;
    // Lighting goes off so that the lines show their plain colour. The early returns stand above
    // this, so they leave the lighting state untouched.
    glDisable(GL_LIGHTING);
    const COLORREF colour = (m_Flags & FIG_HIGHLIGHTED) ? g_HighlightColor : m_Color;
    glColor3ub(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    glLineWidth(1.0f);
    Segment(m_P[0], m_P[1]);
    Segment(m_P[2], m_P[4]);
    Segment(m_P[3], m_P[5]);
    // Heads a dozen pixels long, whatever the zoom.
    const double L = 12.0 * CurvePixelSize(view);
    DrawDimensionArrow3D(m_P[1], m_P[0], m_Arrow1, L);
    DrawDimensionArrow3D(m_P[0], m_P[1], m_Arrow2, L);
    glEnable(GL_LIGHTING);
}

void CDimension3D::DrawName(CWnd* window)
{
    if (IsHidden() || m_Value < kSmallest) return;
    // Level, its top-left corner at the middle of the dimension line.
    // The text under the line goes on a second line under the value.
    CString text = GetFullText(false);
    if (ShowsTextUnderIn3D()) text += "\n" + m_TextUnder;
    DrawNameLabel(window, text, (m_P[0] + m_P[1]) * 0.5, NameColour());
}
