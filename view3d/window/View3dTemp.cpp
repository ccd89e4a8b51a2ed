// The 3D view's temporary lines (arrows, segments) and the marks it flashes
// for one frame.
#include "view3d/window/View3d.h"

#include "curves/pointlist/line.h"
#include "document/figure.h"
#include "platform/messages.h"
#include "view3d/core/render.h"

#include <GL/gl.h>

#include <cmath>

void CView3d::ShowFlash(CFlashMark mark)
{
    if (mark.points.empty()) return;
    // The mark goes into one full frame; it stays on screen until the next
    // frame is rendered (overlay repaints restore the frame with it).
    m_Flashes.push_back(std::move(mark));
    Redraw();
    m_Flashes.clear();
}

void CView3d::FlashPoint(const CPoint3d& p)
{
    CFlashMark mark;
    mark.points.push_back(p);
    mark.pointSize = m_QuietMode ? 1.0f : 4.0f;
    ShowFlash(std::move(mark));
}

void CView3d::FlashCircle(const CPoint3d& centre, double radius)
{
    CPoint3d X, Y, Z;
    GetViewAxes(X, Y, Z);
    ShowFlash(FlashCircleMark(centre, radius, X, Y));
}

void CView3d::AddTempSegment(const CPoint3d& a, const CPoint3d& b)
{
    CFlashMark mark;
    mark.points = {a, b};
    mark.colour = g_HighlightColor;
    ShowFlash(std::move(mark));
}

int CView3d::AddTempLine(CLine* line)
{
    if (!line) {
        ErrorBox("BAD Figure to Add Document!");
        return 1;
    }
    m_TempLines.push_back(line);
    return 0;
}

void CView3d::RemoveLastTempLine()
{
    if (m_TempLines.empty()) return;
    delete m_TempLines.back();
    m_TempLines.pop_back();
}

int CView3d::AddDirectionArrow(const CPoint3d& p, const CPoint3d& dir, COLORREF colour)
{
    const CPoint3d tip = p + dir * m_MarkSize;
    const double length = p.DistanceTo(tip);
    if (length < 0.1 || length > 1e6) return 1;
    auto* arrow = new CLine;
    if (arrow->MakeArrowCone(p + dir * (0.6 * m_MarkSize), tip) != 0) {
        delete arrow;
        return 1;
    }
    arrow->AddPoint(p);
    arrow->m_Color = colour;
    AddTempLine(arrow);
    Redraw();
    return 0;
}

int CView3d::AddShortArrow(const CPoint3d& p, const CPoint3d& dir, COLORREF colour)
{
    auto* arrow = new CLine;
    if (arrow->MakeArrowCone(p, p + dir * (m_MarkSize / 4)) != 0) {
        delete arrow;
        return 1;
    }
    arrow->m_Color = colour;
    AddTempLine(arrow);
    Redraw();
    return 0;
}

void CView3d::DrawTempLines()
{
    for (CLine* l : m_TempLines) l->Draw3D(this);
}

void CView3d::DrawFlashes()
{
    if (m_Flashes.empty()) return;
    LoadMatricesToGL();
    DrawFlashMarks(m_Flashes);
}

int CView3d::AddTempFigure(CFigure* figure)
{
    if (!figure) {
        ErrorBox("BAD Figure to Add Document!");
        return 1;
    }
    if (figure->IsEmpty()) return 1;
    m_TempFigures.push_back(figure);
    return 0;
}

void CView3d::RemoveLastTempFigure()
{
    if (m_TempFigures.empty()) return;
    delete m_TempFigures.back();
    m_TempFigures.pop_back();
}

int CView3d::AddRotationArrow(const CPoint3d& centre, const CPoint3d& axis)
{
    CPoint3d a = axis;
    if (a.Normalize() != 0) return 1;
    CPoint3d u;
    if (a.GetPerpendicular(u) != 0) return 1;
    u.Normalize();
    CPoint3d v = a.Cross(u);
    v.Normalize();
    const double r = (m_ViewBox[1] - m_ViewBox[0]) / 7;
    if (!(r > 0) || !std::isfinite(r)) return 1;
    // The quarter arc the turn runs along.
    auto* arc = new CLine;
    const double quarter = 3.14159265358979323846 / 2;
    for (double t = 0; t < quarter; t += 0.03) arc->AddPoint(centre + u * (r * std::cos(t)) + v * (r * std::sin(t)));
    const CPoint3d end = centre + v * r;
    arc->AddPoint(end);
    arc->m_Color = view3d::kArrowYellow;
    AddTempLine(arc);
    // Its head points along the turn, which at the end runs toward -u.
    auto* head = new CLine;
    if (head->MakeArrowCone(end + u * (r / 5), end) == 0) {
        head->m_Color = view3d::kArrowYellow;
        AddTempLine(head);
    } else {
        delete head;
    }
    // The axis: a shaft from the centre and a head at the radius.
    auto* shaft = new CLine;
    if (shaft->MakeArrowCone(centre + a * (r * 0.8), centre + a * r) == 0) {
        shaft->AddPoint(centre);
        shaft->m_Color = view3d::kArrowYellow;
        AddTempLine(shaft);
    } else {
        delete shaft;
    }
    Redraw();
    return 0;
}

void CView3d::DrawPoint(const CPoint3d& p, COLORREF colour, float size)
{
    if (m_QuietMode) return;
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glColor3ub(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    glPointSize(size);
    glBegin(GL_POINTS);
    glVertex3d(p.x, p.y, p.z);
    glEnd();
    glPointSize(1.0f);
    glPopAttrib();
}

void CView3d::DrawMarker(const CPoint3d& p, COLORREF colour) { DrawPoint(p, colour, m_QuietMode ? 1.0f : 4.0f); }

bool CView3d::RenderForAnimation()
{
    // The frame goes straight to the window: the animation's steps follow
    // each other faster than a queued repaint would show them.
    if (!GetDocument() || !GetSafeHwnd()) return false;
    m_Animating = true;
    Redraw();
    m_Animating = false;
    return true;
}
