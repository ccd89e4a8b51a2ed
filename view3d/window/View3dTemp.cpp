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
