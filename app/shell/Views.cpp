#include "app/shell/Views.h"

#include "curves/figures/curveview.h"
#include "curves/pointlist/lineenv.h"
#include "document/figure.h"
#include "document/part.h"
#include "document/vexodoc.h"
#include "view3d/window/view_shell.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

IMPLEMENT_DYNCREATE(CView2d, CView)

namespace {

// The background of the drawing being made: a figure of that very colour
// (white figures, as the dark 3D view shows them) is drawn in its inverse
// so that it stays visible.
COLORREF g_DrawBack = RGB(255, 255, 255);

// The plan device context of curve figures over a window's, bitmap's or
// printer's drawing context.
class CPlanDC : public CDrawDC {
public:
    explicit CPlanDC(CDC* dc) : m_DC(dc) {}
    void MoveTo(int x, int y) override { m_DC->MoveTo(x, y); }
    void LineTo(int x, int y) override { m_DC->LineTo(x, y); }
    int SelectPen(int /*style*/, int /*width*/, COLORREF colour) override
    {
        // Thin solid lines until the line types of the drawing options come.
        if (colour == g_DrawBack) colour = ~colour & 0xFFFFFF;
        m_Pens.push_back(m_DC->SelectPen(CPen(PS_SOLID, 0, colour)));
        return static_cast<int>(m_Pens.size());
    }
    void RestorePen(int token) override
    {
        if (token < 1 || token > static_cast<int>(m_Pens.size())) return;
        m_DC->SelectPen(m_Pens[static_cast<size_t>(token - 1)]);
        m_Pens.resize(static_cast<size_t>(token - 1));
    }
    int SelectBrush(COLORREF colour) override
    {
        if (colour == g_DrawBack) colour = ~colour & 0xFFFFFF;
        m_DC->SelectBrush(colour);
        return 0;
    }
    void RestoreBrush(int) override { m_DC->SelectNullBrush(); }
    void Polyline(const CPoint* pts, int count) override { m_DC->Polyline(pts, count); }
    void Polygon(const CPoint* pts, int count) override { m_DC->Polygon(pts, count); }

private:
    CDC* m_DC;
    std::vector<CPen> m_Pens;
};

void InstallCurveHooks()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    CurveView2dHooks hooks;
    hooks.openDC = [](CDC* dc) -> std::unique_ptr<CDrawDC> {
        if (!dc) return nullptr;
        return std::make_unique<CPlanDC>(dc);
    };
    hooks.drawKnots = [](const CView2d* view) { return view && view->m_DrawKnots != 0; };
    hooks.drawKnot = [](CView2d* view, CDrawDC* dc, const CPoint3d& p, double x0, double y0, double k, double limit,
                        COLORREF colour, int shape) {
        if (!view || !dc || !(k > 0.0)) return;
        const double r = view->m_KnotSize / k;
        if (r > limit) return;
        const int cx = TruncToDevice((p.x + x0) * k), cy = TruncToDevice((p.y + y0) * k);
        const int half = shape == 1 ? static_cast<int>(std::lround(2.0 * r * k)) : static_cast<int>(std::lround(r * k));
        const int pen = dc->SelectPen(0, 0, colour);
        if (shape == 1) {
            const int brush = dc->SelectBrush(RGB(0, 0, 0));
            const CPoint square[4] = {{cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half},
                                      {cx - half, cy + half}};
            dc->Polygon(square, 4);
            dc->RestoreBrush(brush);
        } else {
            // A circle as a closed polyline of 24 sides.
            CPoint ring[25];
            for (int i = 0; i <= 24; ++i) {
                const double a = 2.0 * std::numbers::pi * i / 24.0;
                ring[i] = CPoint(cx + static_cast<int>(std::lround(half * std::cos(a))),
                                 cy + static_cast<int>(std::lround(half * std::sin(a))));
            }
            dc->Polyline(ring, 25);
        }
        dc->RestorePen(pen);
    };
    SetCurveView2dHooks(hooks);
}

}  // namespace

CView2d::CView2d() : m_Mapping(m_State, CView2dScreen())
{
    InstallCurveHooks();
    OnCommand(view3d::kCmdZoomIn, [this] { ZoomIn(); });
    OnCommand(view3d::kCmdZoomOut, [this] { ZoomOut(); });
    OnCommand(view3d::kCmdFitAll, [this] { ZoomAll(); });
}

CView2d::~CView2d() = default;

CVexoDoc* CView2d::Doc() const { return DynamicDowncast<CVexoDoc>(GetDocument()); }

void CView2d::ZoomIn()
{
    if (m_Mapping.ZoomIn()) RedrawWindow();
}

void CView2d::ZoomOut()
{
    if (m_Mapping.ZoomOut()) RedrawWindow();
}

void CView2d::ZoomAll()
{
    CVexoDoc* doc = Doc();
    if (!doc) return;
    double x0 = 0, x1 = 100, y0 = 0, y1 = 100;
    if (doc->GetSizeScene(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), 0x1FE7FFFF, &x0, &x1, &y0, &y1) != 0)
        return;
    m_Mapping.ZoomToBox(x0, x1, y0, y1);
    RedrawWindow();
}

void CView2d::OnSize(int cx, int cy)
{
    CView::OnSize(cx, cy);
    CView2dScreen s = m_Mapping.Screen();
    s.clientWidth = cx;
    s.clientHeight = cy;
    m_Mapping.SetScreen(s);
}

void CView2d::OnPaint(CDC* dc)
{
    if (!dc) return;
    // Drawn off screen in one piece and copied at once, so that a repaint
    // never shows a half-drawn picture.
    const CRect client = GetClientRect();
    if (client.IsRectEmpty()) return;
    const CDeviceMetrics screen = dc->GetDeviceMetrics();
    m_Mapping.SetScreen(CView2dScreen::FromDevice(screen, client.Width(), client.Height()));
    CBitmap buffer;
    buffer.CreateBitmap(client.Width(), client.Height(), m_State.m_BackColor);
    {
        CDC memory(buffer);
        memory.SetDeviceMetrics(screen);
        memory.SetMapMode(MM_LOMETRIC);
        OnDraw(&memory);
    }
    dc->BitBlt(0, 0, buffer);
}

void CView2d::OnDraw(CDC* dc)
{
    if (!dc) return;
    if (dc->GetMapMode() != MM_LOMETRIC) dc->SetMapMode(MM_LOMETRIC);
    dc->FillSolidRect(dc->GetClipBox(), m_State.m_BackColor);
    g_DrawBack = m_State.m_BackColor;
    m_OffsetX = m_State.m_OriginX;
    m_OffsetY = m_State.m_OriginY - dc->GetDeviceCaps(VERTSIZE);
    m_DrawScale = m_State.m_ScaleY * 10.0;
    CVexoDoc* doc = Doc();
    if (!doc) return;
    const auto drawList = [&](auto figureAt, INT_PTR count) {
        for (INT_PTR i = 0; i < count; ++i) {
            CFigure* f = figureAt(i);
            if (f && !f->IsHidden()) f->Draw2D(this, dc, m_OffsetX, m_OffsetY, m_DrawScale, m_DrawScale);
        }
    };
    drawList([doc](INT_PTR i) { return doc->FigureAt(i); }, doc->m_Figures.GetSize());
    for (INT_PTR k = 0; k < doc->m_Parts.GetSize(); ++k) {
        CPart* part = doc->PartAt(k);
        if (part) drawList([part](INT_PTR i) { return part->FigureAt(i); }, part->m_Figures.GetSize());
    }
}

bool CView2d::OnMouseWheel(UINT flags, short delta, CPoint p)
{
    if (delta == 0) return true;
    const CView3dOptions& options = GetView3dOptions();
    if (m_Mapping.Wheel(delta, (flags & MK_CONTROL) != 0, (flags & MK_SHIFT) != 0, options.WheelReverse() != 0,
                        static_cast<int>(options.WheelSpeed()), p))
        RedrawWindow();
    return true;
}

void CView2d::DrawKnot(CDC* dc, const CPoint3d& p, double x0, double y0, double k, double limit, COLORREF colour,
                       int shape)
{
    const auto plan = CurveOpenDC(dc);
    CurveDrawKnot2D(this, plan.get(), p, x0, y0, k, limit, colour, shape);
}
