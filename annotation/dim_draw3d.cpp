// The 2D dimension kinds over the 3D view: their lines and arrow heads in
// OpenGL with the scene, the value as text on the window after it.
#include "annotation/dim_3d.h"
#include "annotation/dim_angle.h"
#include "annotation/dim_linear.h"
#include "annotation/dim_radial.h"
#include "curves/figures/curveview.h"
#include "document/text_output.h"
#include "geometry/geomfunc.h"

#include <GL/gl.h>

namespace {

// Heads a dozen pixels long at any zoom, like the 3D dimension's.
constexpr double kArrowPixels = 12.0;

}  // namespace

bool CDimension::Lines3D(double, std::vector<std::pair<CPoint3d, CPoint3d>>&, std::vector<Arrow3D>&) { return false; }

void CDimension::Draw3D(CView3d* view)
{
    if (!CurveIsLinePass() || IsHidden()) return;
    std::vector<std::pair<CPoint3d, CPoint3d>> lines;
    std::vector<Arrow3D> arrows;
    const double L = kArrowPixels * CurvePixelSize(view);
    if (!(L > 0.0) || !Lines3D(L, lines, arrows)) return;
    glDisable(GL_LIGHTING);
    const COLORREF colour = (m_Flags & FIG_HIGHLIGHTED) ? g_HighlightColor : m_Color;
    glColor3ub(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    for (const auto& [a, b] : lines) {
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
    }
    glEnd();
    for (const Arrow3D& a : arrows) DrawDimensionArrow3D(a.from, a.to, a.kind, L);
    glEnable(GL_LIGHTING);
}

void CDimension::DrawName(CWnd* window)
{
    // Only a kind that laid itself out for the scene has a place for its text.
    if (IsHidden() || !(m_Value > 0.0)) return;
    std::vector<std::pair<CPoint3d, CPoint3d>> lines;
    std::vector<Arrow3D> arrows;
    if (!Lines3D(1.0, lines, arrows)) return;
    // A free text (mode 1) stands level over its point; otherwise the text
    // runs along the dimension line as it shows on the screen.
    const CPoint3d towards = m_TextMode == 1 ? m_P[6] : m_P[6] + (m_P[1] - m_P[0]);
    DrawNameLabelAlong(window, GetFullText(false), m_P[6], towards, NameColour());
    if (ShowsTextUnderIn3D()) DrawNameLabelAlong(window, m_TextUnder, m_P[6], towards, NameColour(), true);
}

void CDimensionAngle::DrawName(CWnd* window)
{
    if (IsHidden() || !(m_Value > 0.0)) return;
    std::vector<std::pair<CPoint3d, CPoint3d>> lines;
    std::vector<Arrow3D> arrows;
    if (!Lines3D(1.0, lines, arrows)) return;
    // The value stands at the text anchor inside the arc, along the x axis.
    const COLORREF colour = (m_Flags & FIG_HIGHLIGHTED) ? g_HighlightColor : m_Color;
    DrawNameLabelAlong(window, GetFullText(false), m_P[0], m_P[0] + CPoint3d(1.0, 0.0, 0.0), colour);
    if (ShowsTextUnderIn3D())
        DrawNameLabelAlong(window, m_TextUnder, m_P[0], m_P[0] + CPoint3d(1.0, 0.0, 0.0), colour, true);
}

bool CDimensionLinear::Lines3D(double L, std::vector<std::pair<CPoint3d, CPoint3d>>& lines,
                               std::vector<Arrow3D>& arrows)
{
    if (Rebuild(L / 2.0) != 0) return false;
    lines = {{m_P[0], m_P[1]}, {m_P[2], m_P[4]}, {m_P[3], m_P[5]}};
    if (FirstArrowAtEnd()) arrows = {{m_P[0], m_P[1], m_Arrow1}, {m_P[1], m_P[0], m_Arrow2}};
    else arrows = {{m_P[1], m_P[0], m_Arrow1}, {m_P[0], m_P[1], m_Arrow2}};
    return true;
}

bool CDimensionAngle::Lines3D(double, std::vector<std::pair<CPoint3d, CPoint3d>>& lines,
                              std::vector<Arrow3D>& arrows)
{
    std::vector<CPoint3d> arc;
    if (ComputeGeometry(0.05, 15.0, arc) < 2) return false;
    for (size_t i = 0; i + 1 < arc.size(); ++i) lines.emplace_back(arc[i], arc[i + 1]);
    arrows = {{m_TangentApex, m_P[3], m_Arrow1}, {m_TangentApex, m_P[2], m_Arrow2}};
    return true;
}

bool CDimensionRad::Lines3D(double, std::vector<std::pair<CPoint3d, CPoint3d>>& lines, std::vector<Arrow3D>& arrows)
{
    if (Rebuild(0.0) != 0) return false;
    // From the outline out to the text.
    lines = {{m_P[0], m_P[1]}, {m_P[1], m_P[6]}};
    arrows = {{m_P[1], m_P[0], m_Arrow1}};
    if (m_TextSide && m_CentreLine) lines.emplace_back(m_P[0], m_P[2]);
    return true;
}

bool CDimensionDiam::Lines3D(double, std::vector<std::pair<CPoint3d, CPoint3d>>& lines,
                             std::vector<Arrow3D>& arrows)
{
    if (Rebuild(10.0) != 0) return false;
    lines = {{m_P[0], m_P[1]}};
    // A text outside the circle is reached from the nearer end.
    if (m_P[6].DistanceTo(m_P[2]) > 0.5 * m_Value) {
        const bool first = m_P[0].DistanceTo(m_P[6]) < m_P[1].DistanceTo(m_P[6]);
        lines.emplace_back(first ? m_P[0] : m_P[1], m_P[6]);
    }
    arrows = {{m_P[1], m_P[0], m_Arrow1}, {m_P[0], m_P[1], m_Arrow2}};
    return true;
}
