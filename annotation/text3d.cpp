// Texts in the 3D view. A text shows there as a label over the scene, its
// top-left corner at the anchor's place on the screen, in the view's own
// font whatever the text's height; so it is found where that label stands.
// A multi-line text is its rectangle, which the user laid out in the model.
#include "annotation/text_multi.h"
#include "curves/figures/curveview.h"
#include "document/text_output.h"
#include "geometry/geomfunc.h"
#include "geometry/viewbridge.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// A label's size before the view has drawn it: its font runs about seven
// pixels a character and fourteen a line.
constexpr int kGuessCharPixels = 7;
constexpr int kGuessLinePixels = 14;

bool IsPerspective(const CView3d* view)
{
    const ViewProjectionHooks& h = GetViewProjectionHooks();
    return h.isPerspective && h.isPerspective(view);
}

bool InView(const CView3d* view, const CPoint3d& p, CPoint3d& out)
{
    out = CPoint3d(NO_HIT, NO_HIT, 0.0);
    p.ProjectToView(view, out);
    return std::isfinite(out.x) && std::isfinite(out.y) && out.x != NO_HIT;
}

void GlColour(COLORREF c) { glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

bool CText::CornersInView(CView3d* view, CPoint3d c[4])
{
    CPoint3d a;
    if (!view || !InView(view, m_Point, a)) return false;
    int w = m_LabelWidth, h = m_LabelHeight;
    if (w <= 0 || h <= 0) {
        int lines = 1, longest = 0, run = 0;
        for (const char* s = m_Text.GetString(); s && *s; ++s) {
            if (*s == '\n') {
                ++lines;
                run = 0;
            } else if ((static_cast<unsigned char>(*s) & 0xC0) != 0x80) {
                longest = std::max(longest, ++run);
            }
        }
        w = longest * kGuessCharPixels;
        h = lines * kGuessLinePixels;
    }
    // Pixels in perspective (y down the window), view units in parallel
    // projection (y up).
    const double px = IsPerspective(view) ? 1.0 : CurvePixelSize(view);
    const double down = IsPerspective(view) ? h * px : -h * px;
    c[0] = a;
    c[1] = CPoint3d(a.x + w * px, a.y, a.z);
    c[2] = CPoint3d(a.x + w * px, a.y + down, a.z);
    c[3] = CPoint3d(a.x, a.y + down, a.z);
    return true;
}

bool CTextMulti::CornersInView(CView3d* view, CPoint3d c[4])
{
    CPoint3d world[4];
    FrameCorners(world);
    for (int i = 0; i < 4; ++i)
        if (!view || !InView(view, world[i], c[i])) return false;
    return true;
}

void CText::Draw3D(CView3d* view)
{
    if (!CurveIsLinePass() || IsHidden() || m_Text.IsEmpty()) return;
    int w = 0, h = 0;
    if (MeasureNameLabel(m_Text.GetString(), w, h)) {
        m_LabelWidth = w;
        m_LabelHeight = h;
    }
    // The frame of the label, drawn in the model at the anchor's depth;
    // only a parallel view has one plane to draw it in.
    if (!view || !CurveShowKnots(view) || IsPerspective(view)) return;
    CPoint3d c[4];
    if (!CornersInView(view, c)) return;
    glDisable(GL_LIGHTING);
    GlColour((m_Flags & FIG_HIGHLIGHTED) ? g_HighlightColor : m_Color);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i <= 4; ++i) {
        CPoint3d p;
        c[i % 4].GetFromViewAxes(view, p);
        glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
    glEnable(GL_LIGHTING);
}

void CTextMulti::Draw3D(CView3d* view)
{
    if (!CurveIsLinePass() || IsHidden() || !view || !CurveShowKnots(view)) return;
    CPoint3d c[4];
    FrameCorners(c);
    for (const CPoint3d& p : c) CurveDrawPoint(view, p, RGB(255, 0, 0), 2.0f);
}

double CText::DistanceInView(const CPoint3d& p, CView3d* view)
{
    if (m_Text.IsEmpty()) return NO_HIT;
    CPoint3d c[4];
    if (!CornersInView(view, c)) return NO_HIT;
    return DistanceToQuad(p, c);
}

BOOL CText::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    const double ra[2] = {a.x, a.y}, rb[2] = {b.x, b.y};
    return view && m_Point.IsInViewRect(ra, rb, view) ? TRUE : FALSE;
}

double CText::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    CPoint3d a;
    if (!view || !prim || !InView(view, m_Point, a)) return NO_HIT;
    prim->SetFigure(this);
    prim->Index = 0;
    return std::hypot(p.x - a.x, p.y - a.y);
}

double CTextMulti::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!view || !prim || !CurveShowKnots(view)) return NO_HIT;
    CPoint3d c[4];
    if (!CornersInView(view, c)) return NO_HIT;
    double best = NO_HIT;
    for (int i = 0; i < 4; ++i) {
        const double d = std::hypot(p.x - c[i].x, p.y - c[i].y);
        if (d < best) {
            best = d;
            prim->SetFigure(this);
            prim->Index = i;
        }
    }
    return best;
}
