/*
 * Draws a sheet in a fixed order: frame lines, then views, then the sheet's figures, so later ones
 * lie over earlier ones. The frame uses a plan canvas opened on the dc, while views and figures
 * get the dc itself. Views are reached through a function pointer that one setter replaces for the
 * whole program, so nothing here depends on a view class. With extentsOnly a single rectangle
 * replaces all three passes.
 */
#include "drafting/sheet_draw.h"

#include "document/draft.h"
#include "document/figure.h"
#include "document/plan_canvas.h"

#include <vector>

namespace {

void DrawViewAsFigure(CObject* view, CView2d* view2d, CDC* dc, double x0, double y0, double kx, double ky, int,
                      double)
{
    if (auto* fig = DynamicDowncast<CFigure>(view)) fig->Draw2D(view2d, dc, x0, y0, kx, ky);
}

SheetViewDrawer g_ViewDrawer = &DrawViewAsFigure;

// The pen style of a frame line's type: the thin type draws a hairline.
int FramePenStyle(const std::string& lineType) { return lineType == "THINK" ? -1 : 0; }

constexpr int kLogPixelsY = 90;
constexpr int kHatchForwardDiagonal = 2;

}  // namespace

// A null drawer brings back the default, so DrawSheet can call the pointer without a test.
void SetSheetViewDrawer(SheetViewDrawer drawer) { g_ViewDrawer = drawer ? drawer : &DrawViewAsFigure; }

void SelectLinePen(CPlanCanvas& canvas, CLinePenRequest request)
{
    request.printing = canvas.IsPrinting();
    if (request.printing) request.printerDpiY = canvas.GetDeviceCaps(kLogPixelsY);
    const CLinePen pen = ChooseLinePen(request, GetPrintOptions());
    canvas.SelectPen(pen.style, pen.width, pen.colour, pen.deviceWidth);
}

void DrawSheetFrame(const CDraftFrame& frame, CPlanCanvas& canvas, double x0, double y0, double k,
                    COLORREF background)
{
    std::vector<CPoint> pts;
    for (const CDraftFrameLine& line : frame.m_Lines) {
        CLinePenRequest request;
        request.style = FramePenStyle(line.m_LineType);
        request.colour = line.m_Color;
        request.background = background;
        SelectLinePen(canvas, request);
        pts.clear();
        // The offset is added before scaling: x = 10, x0 = 5 and k = 2 give PlanDeviceCoord(30).
        for (const auto& [x, y] : line.m_Points)
            pts.emplace_back(PlanDeviceCoord((x + x0) * k), PlanDeviceCoord((y + y0) * k));
        canvas.Polyline(pts.data(), static_cast<int>(pts.size()));
    }
}

void DrawExtentsOutline(CPlanCanvas& canvas, double xmin, double xmax, double ymin, double ymax, double x0,
                        double y0, double kx, double ky)
{
    canvas.SelectPen(1, 1, RGB(255, 0, 0), false);
    canvas.SelectBrush(RGB(255, 0, 0), kHatchForwardDiagonal);
    const int l = PlanDeviceCoord((xmin + x0) * kx), r = PlanDeviceCoord((xmax + x0) * kx);
    const int b = PlanDeviceCoord((ymin + y0) * ky), t = PlanDeviceCoord((ymax + y0) * ky);
    const CPoint box[4] = {{l, b}, {r, b}, {r, t}, {l, t}};
    canvas.Polygon(box, 4);
    canvas.SelectNullBrush();
}

void DrawSheet(CDraft& sheet, CView2d* view, CDC* dc, double x0, double y0, double kx, double ky, bool extentsOnly,
               COLORREF background)
{
    std::unique_ptr<CPlanCanvas> canvas = OpenPlanCanvas(dc);
    if (!canvas) return;
    if (extentsOnly) {
        double xmin, xmax, ymin, ymax;
        sheet.GetExtents(xmin, xmax, ymin, ymax);
        DrawExtentsOutline(*canvas, xmin, xmax, ymin, ymax, x0, y0, kx, ky);
        return;
    }
    const int showOutline = canvas->IsPrinting() ? 0 : sheet.m_ShowOutlines;
    if (sheet.m_Frame && sheet.m_ShowStamp == 1) DrawSheetFrame(*sheet.m_Frame, *canvas, x0, y0, kx, background);
    // The canvas is closed first, because what follows draws through the same dc and a view may
    // open its own context on it.
    canvas.reset();
    for (CObject* v : sheet.m_Views)
        if (v) g_ViewDrawer(v, view, dc, x0, y0, kx, ky, showOutline, sheet.m_Scale);
    // Figures are stored in sheet model units, so the offsets are divided by the scale that the
    // factor brings in: with s = 0.1, x0 = 20 and x = 300, (300 + 200)·0.1·kx equals the paper
    // position 20 + 30 times kx.
    const double s = sheet.m_Scale;
    for (CObject* o : sheet.m_Figures)
        if (auto* fig = DynamicDowncast<CFigure>(o); fig && !fig->IsHiddenFlag())
            fig->Draw2D(view, dc, x0 / s, y0 / s, s * kx, ky);
}
