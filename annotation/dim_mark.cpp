/*
 * Draws a text note with a leader: an arrow at P2, a knee at P3 and a shelf P0-P1 that carries the
 * text. Dragging moves the knee while the arrow tip stays. The shelf's length depends on the text
 * width in the current view, so both drawing routines lay it anew with LayShelf, after Rebuild and
 * before drawing the shelf. Hit testing, the bounding box and the 3D label then read the shelf as
 * the last drawing left it.
 */
#include "annotation/dim_mark.h"

#include "annotation/dim_3d.h"
#include "annotation/dim_draw.h"
#include "curves/figures/curveview.h"
#include "document/draw_options.h"
#include "document/plan_canvas.h"
#include "document/text_output.h"
#include "geometry/geomfunc.h"
#include "geometry/quadcell.h"
#include "platform/messages.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

IMPLEMENT_SERIAL(CDimensionMark, CDimension, VERSIONABLE_SCHEMA | 1)

namespace {

// One editor serves every mark; while it is null, EditProperties does nothing.
MarkTextEditor g_Editor = nullptr;

}  // namespace

void SetMarkTextEditor(MarkTextEditor editor) { g_Editor = editor; }

CDimensionMark::CDimensionMark() { m_Name = kName; }

CDimensionMark::CDimensionMark(const CPoint3d& arrow, const CPoint3d& knee, const CString& text)
{
    m_Name = kName;
    m_P[2] = arrow;
    m_P[3] = knee;
    // The shelf has no length until the first drawing measures the text.
    m_P[0] = m_P[1] = m_P[6] = knee;
    m_UserText = text;
    m_TextWidth = 10.0f;
}

CFigure* CDimensionMark::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CDimensionMark(*this);
    if (!copy) {
        ErrorBoxId(323);
        return nullptr;
    }
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

int CDimensionMark::CopyFrom(const CFigure* src)
{
    if (!src) return 1;
    if (!dynamic_cast<const CDimensionMark*>(src)) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    return 0;
}

// Only two modes exist here: 1 stays 1, and any other number, 0 included, becomes 2.
void CDimensionMark::SetTextMode(int mode) { m_TextMode = mode == 1 ? 1 : 2; }

// The overshoot is ignored, as a mark has no extension lines. The shelf is not laid here because
// its length needs the view's scale.
int CDimensionMark::Layout(double)
{
    m_P[6] = m_P[3];
    return 0;
}

void CDimensionMark::Drag(const CPoint3d& from, const CPoint3d& to, int) { m_P[3] += to - from; }

void CDimensionMark::MoveText(const CPoint3d& from, const CPoint3d& to)
{
    m_TextMode = 1;
    m_P[3] += to - from;
    // Set at once, since no layout runs here to bring the text point to the knee.
    m_P[6] = m_P[3];
}

void CDimensionMark::LayShelf(double length)
{
    m_P[0] = m_P[1] = m_P[3];
    if (m_UserText.IsEmpty()) return;
    // The shelf runs away from the arrow, and P0 is its left end either way, so text can start
    // there. With the tip at x 0 and a length of 15, a knee at 20 gives 20 to 35, and a knee at
    // -20 gives -35 to -20. Equal x goes left.
    if (m_P[3].x > m_P[2].x) m_P[1].x = m_P[3].x + length;
    else m_P[0].x = m_P[3].x - length;
}

int CDimensionMark::FontHeight2D(double k2) const { return DimensionFontHeight(m_TextHeight, k2); }

void CDimensionMark::DrawText2D(CPlanCanvas& c, CView2d*, double x0, double y0, double k, double k2, const CPoint3d&,
                                COLORREF colour)
{
    const int h = FontHeight2D(k2);
    if (h == 0 || m_UserText.IsEmpty()) return;
    c.SelectFont(kDimensionFace, h, 0);
    const CSize extent = c.GetTextExtent(m_UserText);
    m_ExtentX = extent.cx;
    m_ExtentY = extent.cy;
    m_TextWidth = static_cast<float>(extent.cx);
    c.SetTextColor(colour);
    const CPoint at = DimensionDevicePoint(m_P[0], x0, y0, k);
    c.TextOutBaseline(at.x, at.y, m_UserText);
}

void CDimensionMark::Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2)
{
    std::unique_ptr<CPlanCanvas> canvas = OpenPlanCanvas(dc);
    if (!canvas || !(k > 0.0)) return;
    const COLORREF colour = (m_Flags & FIG_HIGHLIGHTED) ? RGB(255, 0, 0) : RGB(0, 0, 0);
    canvas->SelectPen(0, 0, colour, false);
    Rebuild(0.0);
    // The shelf is laid before the text is written, so that a text left of
    // the knee starts at the shelf's left end from the first drawing on.
    const int h = FontHeight2D(k2);
    if (h != 0 && !m_UserText.IsEmpty()) {
        canvas->SelectFont(kDimensionFace, h, 0);
        m_TextWidth = static_cast<float>(canvas->GetTextExtent(m_UserText).cx);
    }
    // The width is in device units and the shelf in drawing units: 60 at a scale of 2 gives 30.
    LayShelf(m_TextWidth / k);
    DrawText2D(*canvas, view, x0, y0, k, k2, CPoint3d(1, 0, 0), colour);
    DrawDimensionLine(*canvas, m_P[2], m_P[3], x0, y0, k);
    DrawArrow2D(*canvas, view, x0, y0, k, m_P[3], m_P[2], m_Arrow1, false);
    if (!m_UserText.IsEmpty()) DrawDimensionLine(*canvas, m_P[0], m_P[1], x0, y0, k);
}

double CDimensionMark::DistanceXY(const CPoint3d& p)
{
    const double shelf = DistPointSegment2d(p.x, p.y, m_P[0].x, m_P[0].y, m_P[1].x, m_P[1].y);
    const double leader = DistPointSegment2d(p.x, p.y, m_P[2].x, m_P[2].y, m_P[3].x, m_P[3].y);
    return std::min(shelf, leader);
}

void CDimensionMark::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    // Takes the shelf ends, the tip and the knee. P4 and P5 are not laid for a mark and would pull
    // stray points into the box.
    for (int i = 0; i < 4; ++i) {
        CPoint3d q = m_P[i];
        q.ToLocalAxes(CPoint3d(0, 0, 0), X, Y, Z);
        box.AddPoint(q);
    }
}

void CDimensionMark::WriteHeader(std::FILE* file)
{
    std::fprintf(file, "Ссылка\n");
    CFigure::WriteHeader(file);
}

void CDimensionMark::EditProperties()
{
    if (!g_Editor) return;
    // The editor gets a copy, so a refused edit leaves m_UserText as it was.
    CString text = m_UserText;
    if (g_Editor(text)) m_UserText = text;
}

void CDimensionMark::Draw3D(CView3d* view)
{
    if (!CurveIsLinePass() || IsHidden()) return;
    Rebuild(0.0);
    const COLORREF colour = (m_Flags & FIG_HIGHLIGHTED) ? g_HighlightColor : m_Color;
    glDisable(GL_LIGHTING);
    glColor3ub(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    glVertex3d(m_P[2].x, m_P[2].y, m_P[2].z);
    glVertex3d(m_P[3].x, m_P[3].y, m_P[3].z);
    glEnd();
    const double pixel = CurvePixelSize(view);
    // Sizing by the pixel keeps the head about 12 pixels long at any zoom.
    DrawDimensionArrow3D(m_P[3], m_P[2], m_Arrow1, 12.0 * pixel);
    // The label's font runs about seven pixels a character.
    LayShelf(7.0 * pixel * static_cast<double>(m_UserText.GetLength()));
    if (!m_UserText.IsEmpty()) {
        glBegin(GL_LINES);
        glVertex3d(m_P[0].x, m_P[0].y, m_P[0].z);
        glVertex3d(m_P[1].x, m_P[1].y, m_P[1].z);
        glEnd();
    }
    // Lighting was switched off so that the plain colour shows; it is switched on again for
    // whatever is drawn next.
    glEnable(GL_LIGHTING);
}

void CDimensionMark::DrawName(CWnd* window)
{
    if (IsHidden() || m_UserText.IsEmpty()) return;
    const COLORREF colour = (m_Flags & FIG_HIGHLIGHTED) ? g_HighlightColor : m_Color;
    // Starts at the shelf's left end, which LayShelf must already have set for this view.
    DrawNameLabel(window, m_UserText, m_P[0], colour);
}
