/*
 * Builds, stores, draws, picks and reshapes a text laid out in a rectangle. The shared state is
 * the pair of opposite corners, m_Point and m_PointEnd, which the corner constructor and
 * MoveCorner keep ordered, as the drawing and hit tests expect. PickPoint leaves a corner index in
 * the selection; GetPoint turns it back into a point and MoveKnot hands it to MoveCorner, so all
 * of them depend on the corner order of FrameCorners. Draw2D breaks the text into lines afresh at
 * each drawing, while DrawName skips the word wrap and passes on one label.
 */
#include "annotation/text_multi.h"

#include "curves/figures/curveview.h"
#include "document/draw_options.h"
#include "document/plan_canvas.h"
#include "document/text_output.h"
#include "geometry/geomfunc.h"
#include "geometry/selectprim.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

IMPLEMENT_SERIAL(CTextMulti, CText, VERSIONABLE_SCHEMA | 1)

namespace {

// One editor serves all multi-line texts; while it is null, EditProperties only sets the status
// text.
TextMultiEditor g_Editor = nullptr;

}  // namespace

void SetTextMultiEditor(TextMultiEditor editor) { g_Editor = editor; }

// Sets no layout flags itself, unlike the constructor below; a loaded text gets its values from
// Serialize.
CTextMulti::CTextMulti() = default;

CTextMulti::CTextMulti(const CString& text, const CPoint3d& corner1, const CPoint3d& corner2, int height)
    : CText(text, CPoint3d(), height, 0)
{
    // Sorting x and y separately accepts any two opposite corners: (10,0) and (0,5) give (0,0) and
    // (10,5). The z of both is dropped.
    m_Point = CPoint3d(std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y), 0.0);
    m_PointEnd = CPoint3d(std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y), 0.0);
    // Or-ing leaves the low four bits alone, so the horizontal alignment is not disturbed.
    m_nFlags |= kWordBreak | kExpandTabs;
}

// Returns null for a null text and also when memory runs out, so callers must check; an empty text
// still gives a figure.
CFigure* MakeMultiTextFigure(const char* text, const CPoint3d& corner1, const CPoint3d& corner2, int height)
{
    if (!text) return nullptr;
    return new (std::nothrow) CTextMulti(CString(text), corner1, corner2, height);
}

CTextMulti::CTextMulti(const CTextMulti& src) : CText(src)
{
    m_bReserved1 = src.m_bReserved1;
    m_bReserved2 = src.m_bReserved2;
    m_fReserved = src.m_fReserved;
    m_bFrame = src.m_bFrame;
    m_nVAlign = src.m_nVAlign;
}

void CTextMulti::SetFrom(const CString& text, int height, const CString& face, int hAlign, int vAlign, bool frame)
{
    m_Text = text;
    m_fHeight = static_cast<float>(height);
    m_FontName = face;
    // Only the low four bits are replaced, so word break and tab expansion survive: flags 0x50
    // with hAlign 2 become 0x52. The clamp keeps a wrong value from spilling into those bits.
    m_nFlags = (m_nFlags & ~0xF) | (std::clamp(hAlign, 0, 2));
    m_nVAlign = static_cast<BYTE>(std::clamp(vAlign, 0, 2));
    m_bFrame = frame ? 1 : 0;
}

void CTextMulti::Serialize(CArchive& ar)
{
    // The figure part leads the record and the text's own record repeats it.
    CFigure::Serialize(ar);
    CText::Serialize(ar);
    // These two bytes close the record, and both branches must keep the same order or stored texts
    // would load with the values swapped.
    if (ar.IsStoring()) ar << m_bFrame << m_nVAlign;
    else ar >> m_bFrame >> m_nVAlign;
}

CFigure* CTextMulti::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CTextMulti(*this);
    if (!copy) {
        ErrorBoxId(323);
        return nullptr;
    }
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

int CTextMulti::CopyFrom(const CFigure* src)
{
    if (CText::CopyFrom(src) != 0) return 1;
    // A source that is a text but not a multi-line one is accepted too; frame and vertical
    // alignment then keep their present values.
    if (const auto* t = dynamic_cast<const CTextMulti*>(src)) {
        m_bFrame = t->m_bFrame;
        m_nVAlign = t->m_nVAlign;
    }
    return 0;
}

void CTextMulti::Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2)
{
    std::unique_ptr<CPlanCanvas> canvas = OpenPlanCanvas(dc);
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones.
    if (!canvas || !(k > 0.0)) return;
    const CPrintOptions& print = GetPrintOptions();
    const CDraftOptions& draft = GetDraftOptions();
    const COLORREF own = print.colorVar == 0 ? RGB(0, 0, 0) : m_Color;
    const COLORREF colour = (m_Flags & FIG_HIGHLIGHTED) ? RGB(255, 0, 0) : own;
    const int left = PlanDeviceCoord((m_Point.x + x0) * k), bottom = PlanDeviceCoord((m_Point.y + y0) * k);
    const int right = PlanDeviceCoord((m_PointEnd.x + x0) * k), top = PlanDeviceCoord((m_PointEnd.y + y0) * k);
    m_nExtentX = right - left;
    m_nExtentY = top - bottom;
    const double h = draft.heightTextDimensAuto == 1 ? draft.sizeDimensText * 10.0 : m_fHeight * k2 * 2.0;
    // Outside this range only the lettering is skipped; the extents are already set and the frame
    // is still drawn below.
    if (h >= 1.0 && h <= 1800.0) {
        canvas->SetTextColor(colour);
        canvas->SelectFont(m_FontName, static_cast<int>(h), 0);
        // Measures with the font selected just above, in the same device units as right - left;
        // breaking the lines before SelectFont would wrap them by another font's widths.
        const auto measure = [&](const std::string& s) { return static_cast<double>(canvas->GetTextExtent(s.c_str()).cx); };
        const std::vector<std::string> lines = BreakTextLines(m_Text.GetString(), m_nFlags, right - left, measure);
        const int lineHeight = std::max<int>(1, canvas->GetTextExtent("Hg").cy);
        const int used = lineHeight * static_cast<int>(lines.size());
        // The top line's top edge: the rectangle's top, moved down by the
        // free height (bottom) or half of it (centre).
        int lineTop = top;
        // Negative when the lines need more than the rectangle's height: three lines of 20 in a
        // height of 50 give -10, so centring raises the top line by 5 and the text overhangs
        // equally at both ends.
        const int free = (top - bottom) - used;
        if (m_nVAlign == 1) lineTop -= free / 2;
        else if (m_nVAlign == 2) lineTop -= free;
        // The baseline stands a fifth of the line above the line's bottom.
        const int descent = lineHeight / 5;
        for (size_t i = 0; i < lines.size(); ++i) {
            // Device y grows upwards here, so lines go down by subtraction. With lineTop 100 and
            // lineHeight 20 the descent is 4 and the baselines fall at 84, 64 and so on.
            const int baseline = lineTop - lineHeight * static_cast<int>(i + 1) + descent;
            int x = left;
            const int w = static_cast<int>(measure(lines[i]));
            if (GetHAlign() == 1) x = left + ((right - left) - w) / 2;
            else if (GetHAlign() == 2) x = right - w;
            if (!lines[i].empty()) canvas->TextOutBaseline(x, baseline, lines[i].c_str());
        }
    }
    const bool knots = view && CurveDrawKnots2D(view);
    if (m_bFrame == 1 || knots) {
        const CPoint pts[5] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}, {left, bottom}};
        // The text's own frame takes precedence; the red outline appears only for an unframed text
        // while knots are shown.
        if (m_bFrame == 1) canvas->SelectPen(0, 0, colour, false);
        else canvas->SelectPen(1, 1, RGB(255, 0, 0), false);
        canvas->Polyline(pts, 5);
    }
}

void CTextMulti::DrawName(CWnd* window)
{
    if (IsHidden() || m_Text.IsEmpty()) return;
    const COLORREF colour = (m_Flags & FIG_HIGHLIGHTED) ? g_HighlightColor : m_Color;
    // With word break masked out the width and the measure are not used, so dummies will do; tabs
    // are still expanded if the flag is set.
    const std::vector<std::string> lines = BreakTextLines(m_Text.GetString(), m_nFlags & ~kWordBreak, 0.0,
                                                          [](const std::string&) { return 0.0; });
    // One label from the rectangle's top-left corner: the view sets the
    // lines at its font's spacing, whatever the zoom (spaced in model units
    // they ran into one another when zoomed out).
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    DrawNameLabel(window, text.c_str(), CPoint3d(m_Point.x, m_PointEnd.y, m_Point.z), colour);
}

// One frame corner inside the box is enough. The box corners may come in any order, and z is not
// compared.
BOOL CTextMulti::IntersectsBox(const CPoint3d& a, const CPoint3d& b)
{
    CPoint3d c[4];
    FrameCorners(c);
    for (const CPoint3d& p : c)
        if (p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
            p.y <= std::max(a.y, b.y))
            return TRUE;
    return FALSE;
}

double CTextMulti::DistanceXY(const CPoint3d& p)
{
    // Inside the rectangle the text is at hand; outside, its frame's
    // distance.
    if (p.x >= m_Point.x && p.x <= m_PointEnd.x && p.y >= m_Point.y && p.y <= m_PointEnd.y) return 0.0;
    CPoint3d c[4];
    FrameCorners(c);
    double d = NO_HIT;
    for (int i = 0; i < 4; ++i)
        d = std::min(d, DistPointSegment2d(p.x, p.y, c[i].x, c[i].y, c[(i + 1) % 4].x, c[(i + 1) % 4].y));
    return d;
}

double CTextMulti::PickPoint(const CPoint3d& p, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    CPoint3d c[4];
    FrameCorners(c);
    double best = NO_HIT;
    int index = 0;
    for (int i = 0; i < 4; ++i) {
        const double d = Distance3d(p, c[i]);
        // The strict comparison lets the lowest index win a tie, and index 0 stands if no corner
        // is nearer than NO_HIT.
        if (d < best) {
            best = d;
            index = i;
        }
    }
    prim->SetFigure(this);
    prim->Index = index;
    return best;
}

int CTextMulti::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim) return 1;
    if (prim->ID != m_ID) {
        ErrorBox("prim->ID!=m_ID!");
        return 1;
    }
    if (prim->Index < 0 || prim->Index > 3) return 1;
    CPoint3d c[4];
    FrameCorners(c);
    out = c[prim->Index];
    return 0;
}

int CTextMulti::MoveCorner(int index, const CPoint3d& p)
{
    if (index < 0 || index > 3) return 1;
    CPoint3d c[4];
    FrameCorners(c);
    // Corners 0 and 2 alone define the rectangle, so dragging 1 or 3 changes one coordinate of
    // each. With (0,0) to (10,5), corner 1 dragged to (12,-1) gives (0,-1) to (12,5).
    switch (index) {
    case 0: c[0] = p; break;
    case 2: c[2] = p; break;
    case 1:
        c[2].x = p.x;
        c[0].y = p.y;
        break;
    case 3:
        c[2].y = p.y;
        c[0].x = p.x;
        break;
    }
    // Kept ordered, so that a corner dragged past its opposite one still
    // leaves the lower-left corner in m_Point.
    m_Point = CPoint3d(std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), 0.0);
    m_PointEnd = CPoint3d(std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y), 0.0);
    return 0;
}

int CTextMulti::MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d*)
{
    if (!prim) return 1;
    return MoveCorner(prim->Index, p);
}

void CTextMulti::EditProperties()
{
    SetStatusTextId(183);
    // The editor's result is not used here, so applying the changes is up to the callback.
    if (g_Editor) g_Editor(this);
}
