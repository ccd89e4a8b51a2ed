/*
 * Shows a document's plan or one drawing sheet in a window, on paper, in a PDF file and as a
 * thumbnail, and lets the mouse edit it. Commands store a callback and a value in m_Mode; the
 * mouse handlers move the mode on, run the callback and pass finished rectangles to the selection
 * in m_Container. OnDraw and PrintPage derive m_OffsetX, m_OffsetY and m_DrawScale, which the
 * drawing routines share. While m_Sheet is set, added and deleted figures and their undo records
 * go to the sheet, otherwise to the document.
 */
#include "app/shell/Views.h"

#include "app/boxes/ColorBoxes.h"
#include "app/boxes/ValueBoxes.h"
#include "annotation/dimension.h"
#include "curves/figures/curveview.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/lineenv.h"
#include "document/figure.h"
#include "document/part.h"
#include "document/draft.h"
#include "document/draw_options.h"
#include "document/plan_canvas.h"
#include "document/radiusdata.h"
#include "document/undo.h"
#include "geometry/selectprim.h"
#include "document/vexodoc.h"
#include "drafting/print_layout.h"
#include "drafting/sheet_draw.h"
#include "app/boxes/ZoomBox.h"
#include "app/shell/MainFrm.h"
#include "app/shell/VexoApp.h"
#include "platform/frame.h"
#include "platform/messages.h"
#include "platform/printing.h"
#include "view3d/window/View3d.h"
#include "view3d/window/view_shell.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <vector>

IMPLEMENT_DYNCREATE(CView2d, CView)

namespace {

// The sheet's own dialog, which the drawing area installs.
void (*g_EditSheet)(CDraft* sheet, CView2d* view) = nullptr;
// The view's context menu and keys.
constexpr UINT kContextMenu2d = 104;
constexpr UINT kAccelerators2d = 131;

// The drawing area's commands of the view.
void (*g_InstallCommands)(CView2d* view) = nullptr;
// Called with 0 for a left press, 1 for a move, 2 for a release and 3 for the context menu. A true
// result means the filter took the event, and the view does nothing more with it.
View2dMouseFilter g_MouseFilter = nullptr;

// The document's work functions that are given a 2D view's clicks.
std::set<WorkFunction>& View2dWork()
{
    // Built at first use, so AcceptView2dClicks works even when called while other statics are
    // still being initialised.
    static std::set<WorkFunction> accepted;
    return accepted;
}

// The background of the drawing being made: a figure of that very colour
// (white figures, as the dark 3D view shows them) is drawn in its inverse
// so that it stays visible.
COLORREF g_DrawBack = RGB(255, 255, 255);

// The plan device context of curve figures over a window's, bitmap's or
// printer's drawing context.
class CPlanDC : public CDrawDC {
public:
    // The context is borrowed and must outlive this object.
    explicit CPlanDC(CDC* dc) : m_DC(dc) {}
    void MoveTo(int x, int y) override { m_DC->MoveTo(x, y); }
    void LineTo(int x, int y) override { m_DC->LineTo(x, y); }
    int SelectPen(int style, int width, COLORREF colour) override
    {
        // The figure's line type: dashed types dash, dotted ones dot (the
        // dash-dot types draw as dashes). Solid lines take the figure's
        // width: 0.4 mm a unit on screen, the print options' rule on paper;
        // the others stay thin.
        if (colour == g_DrawBack) colour = ~colour & 0xFFFFFF;
        CLinePenRequest request;
        request.style = LineTypePenStyle(static_cast<WORD>(style));
        request.width = static_cast<short>(width);
        request.colour = colour;
        request.background = g_DrawBack;
        request.printing = m_DC->IsPrinting();
        if (request.printing) request.printerDpiY = m_DC->GetDeviceCaps(LOGPIXELSY);
        const CLinePen chosen = ChooseLinePen(request, GetPrintOptions());
        CPen pen(chosen.style, chosen.width, colour);
        pen.deviceWidth = chosen.deviceWidth;
        // The pen that was selected before goes on the stack, and the new stack size is the token:
        // the first selection returns 1, the second 2.
        m_Pens.push_back(m_DC->SelectPen(pen));
        return static_cast<int>(m_Pens.size());
    }
    void RestorePen(int token) override
    {
        // Tokens count from 1, so 0 and tokens already restored are ignored. With three pens
        // stacked, RestorePen(2) selects entry 1, the pen in use before the second selection, and
        // drops entries 1 and 2, so an outer token also ends the inner ones.
        if (token < 1 || token > static_cast<int>(m_Pens.size())) return;
        m_DC->SelectPen(m_Pens[static_cast<size_t>(token - 1)]);
        m_Pens.resize(static_cast<size_t>(token - 1));
    }
    int SelectBrush(COLORREF colour) override
    {
        // On a white background 0xFFFFFF becomes 0x000000; the mask keeps the inversion out of the
        // top byte of the COLORREF.
        if (colour == g_DrawBack) colour = ~colour & 0xFFFFFF;
        m_DC->SelectBrush(colour);
        // Brushes are not stacked as pens are: the token is a dummy, and RestoreBrush selects the
        // null brush whatever was set before.
        return 0;
    }
    int SelectHatchBrush(int style, COLORREF colour) override
    {
        if (colour == g_DrawBack) colour = ~colour & 0xFFFFFF;
        m_DC->SelectHatchBrush(style, colour);
        return 0;
    }
    void RestoreBrush(int) override { m_DC->SelectNullBrush(); }
    int SelectNullPen() override
    {
        // The null pen goes on the same stack, so RestorePen brings the earlier pen back from it
        // too.
        m_Pens.push_back(m_DC->SelectPen(CPen(PS_NULL, 0, 0)));
        return static_cast<int>(m_Pens.size());
    }
    void Polyline(const CPoint* pts, int count) override { m_DC->Polyline(pts, count); }
    void Polygon(const CPoint* pts, int count) override { m_DC->Polygon(pts, count); }

private:
    CDC* m_DC;
    std::vector<CPen> m_Pens;
};

// The plan canvas of annotation figures and sheets over a drawing context.
class CCanvasDC : public CPlanCanvas {
public:
    explicit CCanvasDC(CDC* dc) : m_DC(dc) {}
    void SelectPen(int style, int width, COLORREF colour, bool deviceWidth) override
    {
        // Style 1 is dashed, 2 dotted and other values solid. No earlier pen is kept here, so a
        // caller selects the pen it needs again.
        CPen pen(style == 1 ? PS_DASH : (style == 2 ? PS_DOT : PS_SOLID), width, colour);
        pen.deviceWidth = deviceWidth;
        m_DC->SelectPen(pen);
    }
    void SelectBrush(COLORREF colour, int hatch) override
    {
        // A negative hatch asks for a solid brush; 0 is already a hatch style.
        if (hatch >= 0) m_DC->SelectHatchBrush(hatch, colour);
        else m_DC->SelectBrush(colour);
    }
    void SelectNullBrush() override { m_DC->SelectNullBrush(); }
    void Polyline(const CPoint* pts, int count) override { m_DC->Polyline(pts, count); }
    void Polygon(const CPoint* pts, int count) override { m_DC->Polygon(pts, count); }
    void SelectFont(const char* face, int height, int escapement) override
    {
        m_DC->SelectFont(face, height, escapement);
        m_DC->SetBkMode(TRANSPARENT);
    }
    void SetTextColor(COLORREF colour) override { m_DC->SetTextColor(colour); }
    CSize GetTextExtent(const char* text) override { return m_DC->GetTextExtent(text); }
    void TextOutBaseline(int x, int y, const char* text) override { m_DC->TextOutBaseline(x, y, text); }
    bool IsPrinting() const override { return m_DC->IsPrinting(); }
    // The flag is raised by the drawPage function of MakePrintJob around its PrintPage call, so
    // the answer holds just while a preview page is drawn.
    bool IsPreview() const override { return m_DC->IsPrinting() && IsPrintingPreview(); }
    int GetDeviceCaps(int index) const override { return m_DC->GetDeviceCaps(index); }
    // Rebuilds the flat list of path elements as contours: 'M' opens one, 'L' adds a line piece,
    // and three 'C' elements in a row add one cubic piece, as two control points and an end point.
    // The list M L C C C thus gives one contour with two pieces.
    bool GlyphOutline(const char* face, int height, const char* ch, std::vector<CGlyphContour>& contours) override
    {
        contours.clear();
        std::vector<CDC::PathElement> path;
        if (!CDC::TextPath(face, height, ch, path)) return false;
        for (size_t i = 0; i < path.size(); ++i) {
            const CDC::PathElement& e = path[i];
            if (e.kind == 'M') {
                contours.emplace_back();
                contours.back().startX = e.x;
                contours.back().startY = e.y;
                continue;
            }
            // A piece needs a contour to go into, so elements ahead of the first 'M' are skipped.
            if (contours.empty()) continue;
            CGlyphContour::Piece piece;
            // A curve with fewer than two elements after it is incomplete; it falls through to the
            // last branch and is skipped, so the reads at i + 1 and i + 2 stay inside the list.
            if (e.kind == 'C' && i + 2 < path.size()) {
                piece.degree = 3;
                piece.c1x = e.x;
                piece.c1y = e.y;
                piece.c2x = path[i + 1].x;
                piece.c2y = path[i + 1].y;
                piece.x = path[i + 2].x;
                piece.y = path[i + 2].y;
                // Together with the loop's own step this passes the three elements of the curve.
                i += 2;
            } else if (e.kind == 'L') {
                piece.x = e.x;
                piece.y = e.y;
            } else {
                continue;
            }
            contours.back().pieces.push_back(piece);
        }
        // A character with no outline, such as one whose path has no 'M', gives false just as a
        // failed TextPath does.
        return !contours.empty();
    }

private:
    CDC* m_DC;
};

// Every live 2D view: the command road hands views around as bare pointers,
// and only these may be treated as 2D views.
std::set<const CView2d*>& LiveViews2d()
{
    // Filled by the constructor of CView2d and emptied by its destructor; IsLiveView2d looks
    // pointers up here.
    static std::set<const CView2d*> views;
    return views;
}


void InstallCurveHooks()
{
    // The first view made installs the hooks for the whole program. They capture no view, as each
    // is given its view, document or context when called.
    static bool installed = false;
    if (installed) return;
    installed = true;
    CView2dAccess access;
    access.cursor = [](CView2d* v, CPoint3d& p) {
        // The pointer is looked up as a bare value and not followed, so one left over from a
        // destroyed view answers false instead of being read.
        if (!IsLiveView2d(v)) return false;
        p = v->GetCursorModelPoint(true);
        return true;
    };
    access.redraw = [](CView2d* v) {
        if (IsLiveView2d(v)) v->RedrawWindow();
    };
    access.endCommands = [](CVexoDoc* doc) {
        if (!doc) return;
        // Views in mode 0 are left alone, because EndCommand would also clear the selection frame
        // they show.
        for (CView* v : doc->Views())
            if (auto* v2 = DynamicDowncast<CView2d>(v); v2 && IsLiveView2d(v2) && v2->m_Mode != 0) v2->EndCommand();
    };
    SetView2dAccess(access);
    CurveView2dHooks hooks;
    hooks.openDC = [](CDC* dc) -> std::unique_ptr<CDrawDC> {
        if (!dc) return nullptr;
        return std::make_unique<CPlanDC>(dc);
    };
    hooks.drawKnots = [](const CView2d* view) { return view && view->m_DrawKnots != 0; };
    hooks.drawKnot = [](CView2d* view, CDrawDC* dc, const CPoint3d& p, double x0, double y0, double k, double limit,
                        COLORREF colour, int shape) {
        if (!view || !dc || !(k > 0.0)) return;
        // The knot keeps its size on the drawing, so its size in model units shrinks as k grows.
        // With m_KnotSize 20 and k 10, r is 2 model units, and a limit of 1.5 leaves the knot out.
        const double r = view->m_KnotSize / k;
        if (r > limit) return;
        const int cx = TruncToDevice((p.x + x0) * k), cy = TruncToDevice((p.y + y0) * k);
        // Multiplying by k leads back to logical units: the circle gets m_KnotSize as its radius,
        // the square twice that as its half side.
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
            // The loop includes 24, where the angle is a full turn, so the last of the 25 points
            // falls on the first and closes the ring.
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
    SetPlanCanvasOpener([](CDC* dc) -> std::unique_ptr<CPlanCanvas> {
        if (!dc) return nullptr;
        return std::make_unique<CCanvasDC>(dc);
    });
}

int PaperHeight()
{
    CVexoApp* app = GetVexoApp();
    // Without an application object this equals the starting value of m_nPaperHeight.
    return app ? app->m_nPaperHeight : 29700;
}

}  // namespace

CView2d::CView2d() : m_Mapping(m_State, CView2dScreen())
{
    LiveViews2d().insert(this);
    InstallCurveHooks();
    OnCommand(view3d::kCmdZoomIn, [this] { ZoomIn(); });
    OnCommand(view3d::kCmdZoomOut, [this] { ZoomOut(); });
    OnCommand(view3d::kCmdFitAll, [this] { ZoomAll(); });
    OnCommand(57607, [this] { OnFilePrint(); });
    OnCommand(57608, [this] { OnFilePrint(); });
    OnCommand(57609, [this] { OnFilePrintPreview(); });
    OnCommand(57643, [this] { OnUndo(); });
    // "Удалить": one object a click, the command staying on.
    OnCommand(32841, [this] {
        // Set before the command starts, so repeating sends the same command through the normal
        // route and arms it again.
        m_RepeatHandler = [this] { OnCmdMsg(32841, nullptr); };
        StartCommand(
            [](CView2d* v, int flag, UINT, int, int) {
                // StartCommand calls once with flag 1 when the command begins; there is no click
                // to work on yet. Clicks come with flag 0.
                if (flag == 1) return;
                if (CFigure* f = v->FigureNear(v->GetCursorModelPoint(true)); f && v->DeleteFigure(f) == 0)
                    v->RedrawWindow();
                SetStatusTextId(105);
            },
            105);
    });
    OnUpdateCommand(57643, [this](CCmdUI* ui) {
        // The sheet's own steps are taken back first, in the order OnUndo uses. With none left the
        // item is disabled, and the document's handler may enable it again.
        if (m_Sheet && m_SheetUndo.CanUndo()) return ui->Enable(true);
        CVexoDoc* doc = Doc();
        ui->Enable(false);
        if (doc) doc->OnCmdMsg(57643, ui);
    });
    // "Цвет фона...": the paper's colour of this view, from a colour dialog
    // kept for the 2D views (it opens with the colour chosen last).
    OnCommand(32852, [this] {
        static CColorBox* box = nullptr;
        if (!box) box = new CColorBox(m_State.m_BackColor);
        if (box->DoModal() != IDOK) return;
        m_State.m_BackColor = box->GetColor();
        RedrawWindow();
    });
    OnUpdateCommand(32852, [](CCmdUI* ui) { ui->Enable(true); });
    // "Масштабировать": a rectangle dragged with the left button fills the view.
    OnCommand(32791, [this] { StartZoomRect(); });
    // "Повторить" runs the view's last drawing command again, else the
    // document's.
    OnCommand(32778, [this] {
        if (m_RepeatHandler) {
            // Runs a copy, because the command stores a new m_RepeatHandler while it starts and
            // would otherwise destroy the function being executed.
            std::function<void()> run = m_RepeatHandler;
            run();
        } else if (CVexoDoc* doc = Doc()) {
            doc->OnCmdMsg(32778, nullptr);
        }
    });
    OnUpdateCommand(32778, [this](CCmdUI* ui) {
        if (m_RepeatHandler) return ui->Enable(true);
        ui->Enable(false);
        if (CVexoDoc* doc = Doc()) doc->OnCmdMsg(32778, ui);
    });
    // Runs after the view's own handlers are in place. An installer set later reaches just the
    // views made from then on.
    if (g_InstallCommands) g_InstallCommands(this);
}

void CView2d::OnUndo()
{
    // A command running may hold a figure the undo takes away.
    if (m_Mode != 0 || m_Callback) EndCommand();
    if (m_Sheet && m_SheetUndo.CanUndo()) {
        // The selection frame holds bare figure pointers, and the undo may remove those figures,
        // so it is emptied first.
        m_Container.Clear();
        m_SheetUndo.Undo(*m_Sheet);
        RedrawWindow();
        return;
    }
    if (CVexoDoc* doc = Doc()) {
        m_Container.Clear();
        doc->OnCmdMsg(57643, nullptr);
        RedrawWindow();
    }
}

// Returns 0 when the figure is gone from the drawing and 1 when nothing could be removed. The
// frame is cleared first, since it may hold the figure.
int CView2d::DeleteFigure(CFigure* fig)
{
    if (!fig) return 1;
    if (m_Container.IsShown()) m_Container.Clear();
    if (m_Sheet) {
        if (!m_Sheet->DetachFigure(fig)) return 1;
        // The sheet has let go of the figure without deleting it, and the undo record receives it
        // for a later undo.
        m_SheetUndo.RecordDeleted(fig);
        return 0;
    }
    CVexoDoc* doc = Doc();
    if (!doc) return 1;
    // The highlight is taken off before the figure goes to the undo, so that bringing it back does
    // not show it highlighted.
    fig->Unhighlight();
    // The undo is told before the removal, while the document still holds the figure.
    doc->UndoCollectDeleted(fig);
    if (doc->RemoveFigure(fig) != 0) return 1;
    doc->EndUndoGroup();
    return 0;
}

CView2d::~CView2d() { LiveViews2d().erase(this); }

CVexoDoc* CView2d::Doc() const { return DynamicDowncast<CVexoDoc>(GetDocument()); }

void CView2d::ZoomIn()
{
    if (m_Mapping.ZoomIn()) RedrawWindow();
}

void CView2d::ZoomOut()
{
    if (m_Mapping.ZoomOut()) RedrawWindow();
}

void CView2d::SetDraft(CDraft* sheet)
{
    m_Container.Clear();
    // The steps refer to figures of the sheet they were made on, so they are dropped when another
    // sheet comes in; setting the same sheet again keeps them.
    if (sheet != m_Sheet) m_SheetUndo.Clear();
    // Fitting needs the window's size, so it is left to the next paint.
    m_FitOnPaint = sheet != nullptr;
    m_Sheet = sheet;
    m_Mapping.SetSheetScale(sheet ? sheet->m_Scale : 0.0);
    // AcceptAttributeChange finds the undo list for a sheet's figures through this back pointer.
    if (sheet) sheet->m_View2d = this;
}

void CView2d::SetTabTitle(const char* name)
{
    // Climbs to the nearest tab window and stops there, whether or not this view is one of its
    // tabs.
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (auto* tabs = DynamicDowncast<CTabWnd>(p)) {
            const int index = tabs->FindTab(this);
            if (index >= 0) tabs->SetTabLabel(index, name);
            return;
        }
}

void CView2d::GetExtents(double& xmin, double& xmax, double& ymin, double& ymax)
{
    if (m_Sheet) {
        m_Sheet->GetExtents(xmin, xmax, ymin, ymax);
        return;
    }
    CVexoDoc* doc = Doc();
    if (!doc) return;
    // The query works on copies, so when it fails the caller keeps the values it passed in.
    // Callers use this by presetting a box of 0 to 100.
    double x0 = xmin, x1 = xmax, y0 = ymin, y1 = ymax;
    if (doc->GetSizeScene(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), 0x1FE7FFFF, &x0, &x1, &y0, &y1) != 0)
        return;
    xmin = x0;
    xmax = x1;
    ymin = y0;
    ymax = y1;
}

void CView2d::ZoomAll()
{
    if (m_Sheet) {
        // The fit is done right here, so a pending one is cancelled; the next paint would
        // otherwise repeat it.
        m_FitOnPaint = false;
        // The scale is read again, because an edit of the sheet may have changed it since
        // SetDraft.
        m_Mapping.SetSheetScale(m_Sheet->m_Scale);
        double x0 = 0, x1 = 100, y0 = 0, y1 = 100;
        m_Sheet->GetExtents(x0, x1, y0, y1);
        m_Mapping.ZoomToBox(x0, x1, y0, y1);
        RedrawWindow();
        return;
    }
    CVexoDoc* doc = Doc();
    if (!doc) return;
    double x0 = 0, x1 = 100, y0 = 0, y1 = 100;
    // When the document cannot give its extents, the present zoom stays.
    if (doc->GetSizeScene(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), 0x1FE7FFFF, &x0, &x1, &y0, &y1) != 0)
        return;
    m_Mapping.ZoomToBox(x0, x1, y0, y1);
    RedrawWindow();
}

void CView2d::OnSetFocus()
{
    CView::OnSetFocus();
    // The view's keys (Ctrl+Y repeats, Del deletes, F2 zooms to a
    // rectangle) come before the main window's while it has the focus.
    if (GetSafeHwnd()) UseAccelerators(kAccelerators2d);
}

void CView2d::OnSize(int cx, int cy)
{
    CView::OnSize(cx, cy);
    if (GetSafeHwnd()) UseAccelerators(kAccelerators2d);
    // Takes the present description and replaces the client size alone, so the device's resolution
    // and physical size are kept.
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
    // Set ahead of the fit and the drawing, so both work with the size and resolution of the
    // device being painted.
    m_Mapping.SetScreen(CView2dScreen::FromDevice(screen, client.Width(), client.Height()));
    // A sheet given to the view before it had a size is fitted now.
    if (m_FitOnPaint && m_Sheet) {
        double x0 = 0, x1 = 100, y0 = 0, y1 = 100;
        m_Sheet->GetExtents(x0, x1, y0, y1);
        m_Mapping.ZoomToBox(x0, x1, y0, y1);
    }
    m_FitOnPaint = false;
    // Only the overlay changed: the drawing painted last serves again.
    const bool reuse = m_OverlayOnly && !m_Drawing.IsNull() && m_Drawing.GetSize() == CSize(client.Width(), client.Height());
    // A full redraw also happens in an overlay repaint when there is no picture yet or the
    // window's size differs from the picture's.
    if (!reuse) {
        m_Drawing.CreateBitmap(client.Width(), client.Height(), m_State.m_BackColor);
        CDC memory(m_Drawing);
        // The bitmap's context takes the window's metrics, so a tenth of a millimetre covers the
        // same number of pixels in both. The overlay, drawn straight into the window, then lies
        // exactly on the drawing.
        memory.SetDeviceMetrics(screen);
        memory.SetMapMode(MM_LOMETRIC);
        OnDraw(&memory);
    }
    // Copied before the window's context changes to MM_LOMETRIC, so the position 0, 0 is not
    // affected by that mode.
    dc->BitBlt(0, 0, m_Drawing);
    // Rubber band, rubber line and markers invert the pixels they cover, so
    // they show on any drawing and background.
    const int oldMode = dc->SetMapMode(MM_LOMETRIC);
    const int oldRop = dc->SetROP2(R2_NOT);
    DrawRubber(dc);
    dc->SetROP2(oldRop);
    dc->SetMapMode(oldMode);
}

void CView2d::RedrawOverlay()
{
    if (!GetSafeHwnd()) return;
    // The flag is up just during this call. A paint that comes for another reason later finds it
    // down and draws the figures afresh.
    m_OverlayOnly = true;
    UpdateWindow();
    m_OverlayOnly = false;
}

void CView2d::ShowPointMarker(const CPoint3d& p)
{
    m_MarkerA = p;
    m_MarkerShown = 1;
    RedrawOverlay();
}

int CView2d::GetObjectCount()
{
    // A sheet counts its own objects; without a sheet the document's figures are counted, and
    // without a document the answer is 0.
    if (m_Sheet) return m_Sheet->GetObjectCount();
    CVexoDoc* doc = Doc();
    return doc ? doc->GetNumFigure(0) : 0;
}

void CView2d::OnDraw(CDC* dc)
{
    if (!dc) return;
    if (dc->GetMapMode() != MM_LOMETRIC) dc->SetMapMode(MM_LOMETRIC);
    dc->FillSolidRect(dc->GetClipBox(), m_State.m_BackColor);
    // CPlanDC compares figure colours with this global, so it has to be set before the first
    // figure is drawn.
    g_DrawBack = m_State.m_BackColor;
    // A model point lands at (x + offset) * m_DrawScale in tenths of a millimetre, with y growing
    // upwards from the top edge. With scale 1, origin 0 and VERTSIZE 300, the point (50, 200)
    // gives 500 and (200 - 300) * 10 = -1000, which is 50 mm from the left and 100 mm down.
    m_OffsetX = m_State.m_OriginX;
    m_OffsetY = m_State.m_OriginY - dc->GetDeviceCaps(VERTSIZE);
    m_DrawScale = m_State.m_ScaleY * 10.0;
    if (m_Sheet) {
        DrawSheet(*m_Sheet, this, dc, m_OffsetX, m_OffsetY, m_DrawScale, m_DrawScale, m_OutlineOnly != 0,
                  m_State.m_BackColor);
        const double s = m_Sheet->m_Scale;
        // Selected figures are in the sheet's units, while the offsets are not. Dividing the
        // offsets by s and multiplying the scale by s gives the same place as (x * s + offset) *
        // scale: with s 2, offset 10, scale 10 and x 5, both ways give 200.
        m_Container.Draw2D(dc, m_OffsetX / s, m_OffsetY / s, m_DrawScale * s, true);
        return;
    }
    DrawFigures(dc);
    m_Container.Draw2D(dc, m_OffsetX, m_OffsetY, m_DrawScale, true);
}

void CView2d::DrawFigures(CDC* dc)
{
    CVexoDoc* doc = Doc();
    if (!doc) return;
    // One routine serves the document's list and the list of each part; figures that are missing
    // or hidden are passed over.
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

// ---------------------------------------------------------------- printing

int CView2d::GetPrintPageCount(int paperHeight)
{
    double xmin = 0, xmax = 100, ymin = 0, ymax = 100;
    GetExtents(xmin, xmax, ymin, ymax);
    // Counts with the present m_PrintScale, so the result is out of date once the scale changes.
    return PrintPageCount(ymin, ymax, m_PrintScale, paperHeight);
}

void CView2d::PrintPage(CDC* dc, int page, int paperHeight)
{
    if (!dc || !Doc()) return;
    dc->SetMapMode(MM_LOMETRIC);
    dc->FillSolidRect(dc->GetClipBox(), m_State.m_BackColor);
    g_DrawBack = m_State.m_BackColor;
    PrintPageOffsets(m_PrintOriginX, m_PrintOriginY, dc->GetDeviceCaps(VERTSIZE), paperHeight, page, m_OffsetX,
                     m_OffsetY);
    // The same factor of 10 as in OnDraw, from millimetres to the tenths of MM_LOMETRIC, here with
    // the print scale.
    m_DrawScale = m_PrintScale * 10.0;
    if (m_Sheet) {
        DrawSheet(*m_Sheet, this, dc, m_OffsetX, m_OffsetY, m_DrawScale, m_DrawScale, m_OutlineOnly != 0,
                  m_State.m_BackColor);
        return;
    }
    // This flag is up while the mouse drags the preview. A plan then shows just the rectangle of
    // its extents; for a sheet the flag is passed on to DrawSheet above.
    if (m_OutlineOnly) {
        double xmin = 0, xmax = 100, ymin = 0, ymax = 100;
        GetExtents(xmin, xmax, ymin, ymax);
        if (auto canvas = OpenPlanCanvas(dc))
            DrawExtentsOutline(*canvas, xmin, xmax, ymin, ymax, m_OffsetX, m_OffsetY, m_DrawScale, m_DrawScale);
        return;
    }
    DrawFigures(dc);
}

CPrintJob CView2d::MakePrintJob()
{
    CPrintJob job;
    MakePrintJobBase(job);
    const int paperHeight = job.paperHeight;
    // Landscape turns the paper, so the shorter side becomes the height of a page: 21000 by 29700
    // gives 21000 in landscape and 29700 upright.
    const int stripHeight = job.landscape ? std::min(job.paperWidth, paperHeight) : paperHeight;
    job.pageCount = GetPrintPageCount(stripHeight);
    // The preview's "Масштаб", "Авто", drags and wheel change the scale:
    // the pages are counted again each time they are drawn.
    job.countPages = [this, stripHeight] { return GetPrintPageCount(stripHeight); };
    // This function and the ones below capture the view by its pointer, so the job may not be used
    // after the view is gone.
    job.drawPage = [this, stripHeight](CDC& dc, int page, bool preview) {
        SetPrintingPreview(preview);
        PrintPage(&dc, page, stripHeight);
        SetPrintingPreview(false);
    };
    job.previewButtons.push_back({"Масштаб", [this] {
                                      CZoomBox box(FormatString("%5.2f", m_PrintScale));
                                      if (RunModalBox(box) != IDOK) return false;
                                      // Text that is no number gives 0 here, and the next test
                                      // refuses it, leaving the scale as it was.
                                      const double s = std::atof(box.m_Text);
                                      // The page cannot show a drawing at a scale of 0 or below.
                                      if (!(s > 0.0) || !std::isfinite(s)) return false;
                                      m_PrintScale = s;
                                      return true;
                                  }});
    job.previewButtons.push_back({"Авто", [this] { return FitPrintToPage(); }});
    int h = 210, v = 297, dpi = 600;
    PrintJobPage(job, h, v, dpi);
    // Press and drag are separate function objects, each with its own captures, so the choice made
    // at the press is shared through this pointer.
    auto zoom = std::make_shared<bool>(false);
    job.previewPress = [this, zoom](UINT flags) {
        m_OutlineOnly = 1;
        *zoom = (flags & (MK_CONTROL | MK_SHIFT)) != 0;
    };
    job.previewDrag = [this, zoom, h, v](int dx, int dy, int cw, int ch) {
        // Ctrl or Shift held at the press makes the whole drag a zoom, even if the key is let go
        // on the way; otherwise the drag moves the drawing.
        if (*zoom) return PreviewZoomDrag(m_PrintScale, m_PrintOriginX, m_PrintOriginY, dy);
        PreviewPan(m_PrintOriginX, m_PrintOriginY, m_PrintScale, dx, dy, h, v, cw, ch);
        return true;
    };
    job.previewRelease = [this] { m_OutlineOnly = 0; };
    // A notch toward the user shows the drawing larger.
    job.previewWheel = [this](int delta) {
        // The two factors are inverse, so a notch forward and one back return to the starting
        // scale, apart from rounding.
        m_PrintScale *= delta > 0 ? 1.1 : 1.0 / 1.1;
        return true;
    };
    return job;
}

void CView2d::MakePrintJobBase(CPrintJob& job)
{
    CVexoApp* app = GetVexoApp();
    const int paperHeight = PaperHeight();
    // Fills in the title and the paper without the callbacks, which lets PageAndExtents ask for
    // the page size without building a whole job.
    job.title = m_Sheet ? m_Sheet->m_Name : CString("Vexo");
    job.paperWidth = app ? app->m_nPaperWidth : 21000;
    job.paperHeight = paperHeight;
    // The orientation of the printer set-up (2 landscape); a sheet wider
    // than high asks for landscape paper itself.
    job.landscape = (app && app->m_nOrientation == 2) || (m_Sheet && m_Sheet->m_Width > m_Sheet->m_Height);
}

void CView2d::PageAndExtents(int& h, int& v, double& xmin, double& xmax, double& ymin, double& ymax)
{
    CPrintJob job;
    MakePrintJobBase(job);
    h = 210;
    v = 297;
    int dpi = 600;
    PrintJobPage(job, h, v, dpi);
    xmin = 0;
    xmax = 100;
    ymin = 0;
    ymax = 100;
    GetExtents(xmin, xmax, ymin, ymax);
}

bool CView2d::FitPrintToPage()
{
    int h = 0, v = 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    PageAndExtents(h, v, xmin, xmax, ymin, ymax);
    // The extents are the figures'; texts written beside the outermost
    // ones (a dimension's value over its line, a vertical one's left of it)
    // lie outside them and were cut off at the paper's edge. A plan is
    // fitted inside a margin of the paper; a sheet fits exactly, its frame
    // holds everything.
    const int margin = m_Sheet ? 0 : std::min(h, v) / 20;
    CPrintFit fit;
    // For a plan on a page of 210 by 297 the margin is 210 / 20 = 10, which leaves 190 by 277 to
    // fit into. When no fit is found, scale and origin stay unchanged.
    if (!FitDrawingToPage(xmin, xmax, ymin, ymax, h - 2 * margin, v - 2 * margin, fit)) return false;
    m_PrintScale = fit.scale;
    // The margin is in paper millimetres and the origin in model units, hence the division. With
    // xmin 0, margin 10 and scale 0.5 the origin is 20, and the left edge is printed at (0 + 20) *
    // 0.5 = 10 mm.
    m_PrintOriginX = -xmin + margin / fit.scale;
    m_PrintOriginY = v - ymax - margin / fit.scale;
    return true;
}

bool CView2d::PrintCutsWidth()
{
    int h = 0, v = 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    PageAndExtents(h, v, xmin, xmax, ymin, ymax);
    return !DrawingFitsPageWidth(xmin, xmax, m_PrintScale, m_PrintOriginX, h);
}

void CView2d::OnFilePrint()
{
    if (!Doc()) return;
    // Pages follow one another down the drawing only: a drawing wider than
    // the paper would lose its right part without a word.
    if (PrintCutsWidth()) {
        const int answer = InfoBox("Чертеж шире листа бумаги: его правая часть не будет напечатана.\n"
                                   "Уменьшить чертеж до ширины листа?",
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
        // Cancel prints nothing, and "no" goes on with the present scale and loses the right part.
        // "Yes" changes the view's scale and origin for good, so a later print starts from them.
        if (answer == IDCANCEL) return;
        if (answer == IDYES) FitPrintToPage();
    }
    PrintWithDialog(MakePrintJob(), this);
}

void CView2d::OnFilePrintPreview()
{
    if (!Doc()) return;
    PrintPreview(MakePrintJob(), this);
    // OnDraw reads this flag for sheets too. It is cleared here in case the preview closed during
    // a drag, before the release function could do it.
    m_OutlineOnly = 0;
    RedrawWindow();
}

bool CView2d::PrintToFile(const char* path, CString* why)
{
    if (!Doc()) {
        if (why) *why = "no document";
        return false;
    }
    return PrintToPdfFile(MakePrintJob(), path, why);
}

// ---------------------------------------------------------------- commands

void CView2d::StartCommand(Callback fn, UINT promptId)
{
    if (!Doc()) {
        ErrorBox("No active Doc!");
        return;
    }
    if (promptId) SetStatusTextId(promptId);
    m_Callback = std::move(fn);
    // The start call may change the prompt; the mode is the command's after it.
    if (m_Callback) {
        // Runs a copy, since the start call may end the command, which clears m_Callback while it
        // would still be executing.
        Callback run = m_Callback;
        run(this, 1, 0, 0, 0);
    }
    // Mode 0 is idle and 5 takes clicks until the command ends. 1 and 2 are the zoom rectangle
    // armed and being dragged, 3 and 4 a drag command, 6 and 7 a selection rectangle; a left press
    // turns the first of each pair into the second.
    m_Mode = 5;
    SetCursorShape(LoadStandardCursor(IDC_CROSS));
}

void CView2d::StartDrag(Callback fn)
{
    if (fn) fn(this, 1, 0, 0, 0);
    m_Callback = std::move(fn);
    // The next press makes this 4, and from then on each move calls the stored function with flag
    // 0 until the button is released.
    m_Mode = 3;
    SetCursorShape(LoadStandardCursor(IDC_CROSS));
}

void CView2d::StartSelectThenRun(Callback fn)
{
    if (fn) fn(this, 1, 0, 0, 0);
    m_ReleaseCallback = std::move(fn);
    m_Mode = 6;
    // OnLButtonUp runs this action before m_ReleaseCallback, so fn's second call, with flag 0,
    // finds the new selection already in m_Container. An empty rectangle leaves fn with an empty
    // selection.
    m_ReleaseAction = [](CView2d* v, int) {
        const std::vector<CFigure*> picked = v->SelectInRect(v->m_LastPoint, v->m_PrevPoint);
        if (picked.empty()) v->m_Container.Clear();
        else v->m_Container.SetFigures(picked);
        v->RedrawWindow();
    };
    SetCursorShape(LoadStandardCursor(IDC_CROSS));
}

void CView2d::StartDragCommand(Callback fn, UINT promptId)
{
    if (!Doc()) {
        ErrorBox("No active Doc!");
        return;
    }
    if (promptId) SetStatusTextId(promptId);
    StartDrag(std::move(fn));
}

void CView2d::SetSnapMarker(int kind)
{
    // Kind 1 looks for points and lines, kind 3 for circles; another value switches the search
    // off.
    m_MarkerKind = static_cast<BYTE>(kind == 1 || kind == 3 ? kind : 0);
    m_MarkerShown = 0;
}

// Finds the marker for the cursor and returns whether the overlay must be drawn again, so a move
// that stays on the same point, line or circle costs no repaint.
bool CView2d::UpdateSnapMarker(const CPoint3d& q)
{
    const BYTE wasShown = m_MarkerShown;
    const CPoint3d wasA = m_MarkerA, wasB = m_MarkerB;
    const double wasR = m_MarkerRadius;
    m_MarkerShown = 0;
    if (m_MarkerKind != 0) {
        // The nearest point, line or circle within the pick tolerance.
        const double t = GetPickTolerance();
        // Starting at the tolerance means a figure has to be strictly nearer than t to be taken at
        // all.
        double bestPoint = t, bestLine = t, bestRadius = t;
        CFigure *pointFig = nullptr, *lineFig = nullptr, *radiusFig = nullptr;
        CSelectPrim pointPrim, linePrim, radiusPrim;
        const auto consider = [&](CObject* o) {
            auto* f = DynamicDowncast<CFigure>(o);
            if (!f || (m_Sheet ? f->IsHiddenFlag() : f->IsHidden())) return;
            CSelectPrim prim;
            if (m_MarkerKind == 1) {
                if (const double d = f->PickPoint(q, &prim); d < bestPoint) {
                    // Each pick call may overwrite prim, so the winner's description is copied at
                    // once and read back after the search.
                    bestPoint = d;
                    pointFig = f;
                    pointPrim = prim;
                }
                if (const double d = f->PickLine(q, &prim); d < bestLine) {
                    bestLine = d;
                    lineFig = f;
                    linePrim = prim;
                }
            } else if (const double d = f->PickRadius(q, &prim); d < bestRadius) {
                bestRadius = d;
                radiusFig = f;
                radiusPrim = prim;
            }
        };
        if (m_Sheet) {
            for (CObject* o : m_Sheet->m_Figures) consider(o);
        } else if (CVexoDoc* doc = Doc()) {
            for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i) consider(doc->FigureAt(i));
        }
        // A point near the cursor wins over the line it ends.
        if (pointFig && pointFig->GetPoint(&pointPrim, m_MarkerA) == 0) {
            // 1 draws a small ring on m_MarkerA, 2 a line from m_MarkerA to m_MarkerB and 3 a
            // circle round m_MarkerA; see DrawRubber.
            m_MarkerShown = 1;
        } else if (lineFig && lineFig->GetLine(&linePrim, m_MarkerA, m_MarkerB) == 0) {
            m_MarkerShown = 2;
        } else if (radiusFig) {
            CRadiusData data;
            if (radiusFig->GetRadius(&radiusPrim, &data) == 0 && data.m_Radius > 0.0) {
                m_MarkerA = data.m_Center;
                m_MarkerRadius = data.m_Radius;
                m_MarkerShown = 3;
            }
        }
    }
    // A change of kind always counts. For the same kind just the values that kind uses are
    // compared, so a leftover m_MarkerB does not cause a repaint for a point.
    if (m_MarkerShown != wasShown) return true;
    switch (m_MarkerShown) {
    case 1: return !(m_MarkerA == wasA);
    case 2: return !(m_MarkerA == wasA) || !(m_MarkerB == wasB);
    case 3: return !(m_MarkerA == wasA) || m_MarkerRadius != wasR;
    default: return false;
    }
}

void CView2d::StartRubberLine(int x, int y)
{
    m_RubberStart = CPoint(x, y);
    // From now on OnMouseMove redraws the overlay with a line from this pixel to the cursor, until
    // EndCommand clears the flag.
    m_RubberLine = 1;
}

void CView2d::StartZoomRect()
{
    SetStatusTextId(261);
    // A rectangle armed while another one is dragged keeps the first's mode.
    if (m_Mode != 1 && m_Mode != 2) m_SavedMode = m_Mode;
    // A zoom started during a click command goes through 5, 1, 2 and back to 5, because
    // OnLButtonUp restores m_SavedMode.
    m_Mode = 1;
    SetCursorShape(LoadStandardCursor(IDC_CROSS));
}

// Returns the view to idle and also drops the selection frame. m_RepeatHandler stays, so the ended
// command can still be repeated. The callbacks are destroyed here, which is why code that runs
// m_Callback works on a copy.
void CView2d::EndCommand()
{
    m_Mode = 0;
    m_Callback = nullptr;
    m_ReleaseCallback = nullptr;
    m_ReleaseAction = nullptr;
    m_RubberLine = 0;
    m_RubberRect = false;
    m_MarkerKind = 0;
    m_MarkerShown = 0;
    m_Container.Clear();
    SetCursorShape(LoadStandardCursor(IDC_ARROW));
}

CPoint3d CView2d::GetCursorModelPoint(bool applySheetScale) const
{
    // Uses m_LastPoint and not m_CursorPos; while a rubber rectangle is dragged that is still the
    // place of the press.
    return m_Mapping.ScreenToModel(m_LastPoint.x, m_LastPoint.y, applySheetScale);
}

// The two calls answer in opposite ways: AddView gives non-zero for success and AddFigure gives 0.
// Both are turned into true when the sheet has taken the figure.
bool CView2d::SheetTakes(CFigure* fig)
{
    // A drawing view (a copy of one) joins the sheet's views.
    if (fig->m_Type == FIG_TYPE_VIEW_DRAFT) return m_Sheet->AddView(fig) != 0;
    return m_Sheet->AddFigure(fig) == 0;
}

// Returns 0 when the figure was taken and an undo step written. On 1 the figure is not deleted
// here, unlike in AddFigures, so the caller still has to deal with it.
int CView2d::AddFigure(CFigure* fig, bool refuseEmpty)
{
    if (!fig) return 1;
    if (refuseEmpty && fig->IsEmpty()) return 1;
    if (m_Sheet) {
        if (!SheetTakes(fig)) return 1;
        m_SheetUndo.RecordAdded(fig);
        return 0;
    }
    CVexoDoc* doc = Doc();
    if (!doc || doc->AddFigure(fig, refuseEmpty ? 1 : 0) != 0) return 1;
    doc->WriteUndo(fig, 2);
    return 0;
}

int CView2d::AddFigures(const std::vector<CFigure*>& figures)
{
    CVexoDoc* doc = Doc();
    int taken = 0;
    for (CFigure* f : figures) {
        if (!f) continue;
        bool ok = false;
        if (!f->IsEmpty()) {
            if (m_Sheet) {
                ok = SheetTakes(f);
                // From the second taken figure on, the record joins the one before: three figures
                // give false, true, true and so a single undo step.
                if (ok) m_SheetUndo.RecordAdded(f, taken > 0);
            } else if (doc) {
                ok = doc->AddFigure(f, 1) == 0;
                if (ok) doc->UndoCollectAdded(f);
            }
        }
        // A refused or empty figure is deleted by the lines below, so after the call the caller
        // may not use its pointers without knowing which were taken.
        if (ok) ++taken;
        else delete f;
    }
    // The document collects the figures one by one, and this closes them into one step; with none
    // taken there is no step to close.
    if (!m_Sheet && doc && taken > 0) doc->EndUndoGroup();
    return taken;
}

// Must be called before the figures change, since the undo copies are made from their present
// state.
void CView2d::RecordChanging(const std::vector<CFigure*>& figures)
{
    if (figures.empty()) return;
    if (m_Sheet) {
        bool joined = false;
        for (CFigure* f : figures) {
            // The first record starts a step and the others join it, so one undo takes the change
            // back for the whole selection.
            m_SheetUndo.RecordChanged(f, joined);
            joined = true;
        }
        return;
    }
    CVexoDoc* doc = Doc();
    if (!doc) return;
    // A single figure is written as a step of its own; several are collected as copies and closed
    // as a group.
    if (figures.size() == 1) {
        doc->WriteUndo(figures.front(), 0);
        return;
    }
    for (CFigure* f : figures)
        if (CFigure* copy = f->Clone(TRUE)) doc->UndoCollectChanged(copy);
    doc->EndUndoGroup();
}

std::vector<CFigure*> CView2d::FiguresInBox(const CPoint3d& a, const CPoint3d& b)
{
    std::vector<CFigure*> found;
    // Sorting the corners lets the rectangle be dragged in any direction, and the wide z range
    // lets figures match at whatever height they lie.
    const CPoint3d lo(std::min(a.x, b.x), std::min(a.y, b.y), -1e15), hi(std::max(a.x, b.x), std::max(a.y, b.y), 1e15);
    const auto consider = [&](CObject* o) {
        auto* f = DynamicDowncast<CFigure>(o);
        if (!f || (m_Sheet ? f->IsHiddenFlag() : f->IsHidden())) return;
        // A figure need not lie wholly inside the box; meeting it is enough.
        if (f->IntersectsBox(lo, hi)) found.push_back(f);
    };
    if (m_Sheet) {
        for (CObject* o : m_Sheet->m_Figures) consider(o);
        for (CObject* o : m_Sheet->m_Views) consider(o);
    } else if (CVexoDoc* doc = Doc()) {
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i) consider(doc->FigureAt(i));
    }
    return found;
}

std::vector<CFigure*> CView2d::SelectInRect(CPoint a, CPoint b)
{
    const CPoint3d q = m_Mapping.ScreenToModel(a.x, a.y, true), p = m_Mapping.ScreenToModel(b.x, b.y, true);
    const double t = GetPickTolerance();
    // Both sides must be below the tolerance to count as a click. With t 2, a drag of 1.5 by 1
    // picks the nearest figure, while 1.5 by 3 selects with a rectangle.
    if (std::fabs(p.x - q.x) < t && std::fabs(p.y - q.y) < t) {
        // A click: the figure nearest to it.
        if (CFigure* f = FigureNear(p)) return {f};
        return {};
    }
    return FiguresInBox(q, p);
}

double CView2d::GetPickTolerance() const
{
    // Dividing by the view's scale keeps the catching distance the same on screen at each zoom.
    // With CatchDist 5 and scale 0.5 it is 2 * 5 / (0.5 * 10) = 2 model units.
    double t = 2.0 * GetView3dOptions().CatchDist() / (m_State.m_ScaleX * 10.0);
    // Figures on a sheet are drawn times its scale, so the distance in their units grows as the
    // scale falls: 2 becomes 4 on a sheet of scale 0.5.
    if (m_Sheet && m_Sheet->m_Scale > 0.0) t /= m_Sheet->m_Scale;
    return t;
}

CFigure* CView2d::FigureNear(const CPoint3d& p)
{
    const double t = GetPickTolerance();
    double best = t;
    CFigure* found = nullptr;
    const auto consider = [&](CObject* o) {
        auto* f = DynamicDowncast<CFigure>(o);
        if (!f || (m_Sheet ? f->IsHiddenFlag() : f->IsHidden())) return;
        const double d = f->DistanceXY(p);
        // Strictly nearer wins, so of two figures at the same distance the earlier in the list is
        // found, and one exactly at the tolerance is not.
        if (d < best) {
            best = d;
            found = f;
        }
    };
    if (m_Sheet) {
        // The sheet's own figures first; a view when none is near (a click
        // inside a view is on it).
        for (CObject* o : m_Sheet->m_Figures) consider(o);
        if (!found)
            for (CObject* o : m_Sheet->m_Views) consider(o);
    } else if (CVexoDoc* doc = Doc()) {
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i) consider(doc->FigureAt(i));
    }
    return found;
}

void CView2d::OnLButtonDown(UINT flags, CPoint p)
{
    CView::OnLButtonDown(flags, p);
    const bool skip = m_SkipNextPress && IsDoubleClickPress();
    // Cleared by the next press in either case, so a flag left from an old double click swallows
    // at most one press.
    m_SkipNextPress = false;
    if (skip) {
        m_ButtonDown = 0;
        return;
    }
    // Only a press in idle mode makes a rubber rectangle or a selection: a
    // click a command took (and perhaps ended the command with) does not.
    m_ButtonDown = 0;
    m_Pan = m_ZoomDrag = 0;
    m_LastPoint = m_PrevPoint = m_CursorPos = p;
    // A document command waiting for a click (a drawing view's anchor, a
    // detail circle) takes it with this view.
    if (CVexoDoc* doc = Doc(); m_Mode == 0 && doc && doc->work_function) {
        // Only a command that knows 2D views: the others read their
        // argument as a 3D view.
        if (View2dWork().count(doc->work_function) != 0) doc->work_function(0, doc, this);
        // The press ends here even when the waiting command does not take 2D views, so no
        // selection starts while the document waits for a click.
        return;
    }
    if (m_Mode == 0 && g_MouseFilter && g_MouseFilter(this, 0, flags, p)) return;
    // The frame takes a press on its edges and handles first.
    if (m_Mode == 0 && m_Container.IsShown() &&
        m_Container.HitTest(GetCursorModelPoint(true), GetPickTolerance()) != CContainer::kNone) {
        // One undo record for the whole drag.
        m_Container.m_Dragging = 1;
        // Recorded at the press, before OnMouseMove moves anything, so the undo holds the figures
        // at their starting place.
        RecordChanging(m_Container.m_Figures);
        return;
    }
    // Modes 1, 3 and 6 are armed and become 2, 4 and 7 with this press; the moves and the release
    // then work on those.
    switch (m_Mode) {
    case 1:
        m_Mode = 2;
        break;
    case 3:
        m_Mode = 4;
        break;
    case 6:
        m_Mode = 7;
        break;
    case 5:
        if (m_Callback) {
            // The callback may end the command and start another one.
            Callback run = m_Callback;
            run(this, 0, flags, p.x, p.y);
        }
        break;
    case 0:
        // m_ButtonDown marks a press that began in idle mode. OnMouseMove and OnLButtonUp need it
        // to tell a selection from the end of a command's click.
        m_ButtonDown = 1;
        // Shift wins over Ctrl: both held zoom.
        if (flags & MK_SHIFT) m_ZoomDrag = 1;
        else if (flags & MK_CONTROL) m_Pan = 1;
        break;
    default:
        break;
    }
}

void CView2d::OnMButtonDown(UINT flags, CPoint p)
{
    CView::OnMButtonDown(flags, p);
    m_LastPoint = m_PrevPoint = m_CursorPos = p;
    m_Pan = m_ZoomDrag = 0;
    // The middle button pans by itself and zooms with Ctrl or Shift; unlike the left button it
    // does so in the middle of a command too.
    if (flags & (MK_CONTROL | MK_SHIFT)) m_ZoomDrag = 1;
    else m_Pan = 1;
}

void CView2d::OnContextMenu(CPoint screen)
{
    // A table under the cursor offers its own menu.
    if (m_Mode == 0 && g_MouseFilter && g_MouseFilter(this, 3, 0, ScreenToClient(screen))) return;
    CMenu menu;
    if (!menu.LoadMenu(kContextMenu2d)) return;
    if (CMenu* sub = menu.GetSubMenu(0)) TrackPopupMenu(*sub, screen);
}

void CView2d::OnMButtonUp(UINT flags, CPoint p)
{
    CView::OnMButtonUp(flags, p);
    m_Pan = m_ZoomDrag = 0;
}

void CView2d::OnLButtonDblClk(UINT flags, CPoint p)
{
    CView::OnLButtonDblClk(flags, p);
    m_LastPoint = p;
    // During a command a double click edits nothing.
    if (m_Mode != 0) return;
    // The window system hands the double click's second press on as a
    // press too: it would take the edited figure for a drag.
    m_SkipNextPress = true;
    if (!m_Sheet) {
        // The document's figure under the cursor edits its properties.
        if (CFigure* f = FigureNear(GetCursorModelPoint(true))) {
            m_Container.Clear();
            EditFigureWithUndo(Doc(), f);
            RedrawWindow();
        }
        return;
    }
    // The sheet's own dialog when the frame is nearer than any figure.
    const CPoint3d q = GetCursorModelPoint(false);
    int which = 0;
    const double frame = m_Sheet->HitFrame(q.x, q.y, which);
    double nearest = 1e15;
    CFigure* best = nullptr;
    const CPoint3d qs = GetCursorModelPoint(true);
    for (CObject* o : m_Sheet->m_Figures)
        if (auto* f = DynamicDowncast<CFigure>(o)) {
            // Multiplied by the scale to be comparable with the frame's distance. On a sheet of
            // scale 0.5 a figure 4 units away counts as 2 and wins over a frame at 3.
            const double d = f->DistanceXY(qs) * m_Sheet->m_Scale;
            if (d < nearest) {
                nearest = d;
                best = f;
            }
        }
    // A view under the cursor when no sheet figure is near: its scale.
    if (!best || nearest > GetPickTolerance() * m_Sheet->m_Scale)
        if (CFigure* view = m_Sheet->FindNearestView(qs); view && view->DistanceXY(qs) == 0.0) {
            best = view;
            // A view that contains the point counts as distance 0, so it comes before the frame in
            // the test below.
            nearest = 0.0;
        }
    if (best && nearest <= frame) {
        // A sheet figure's edit is one step of the sheet's undo.
        if (std::unique_ptr<CFigure> before = EditPropertiesKeepingBefore(best)) {
            // The undo list is given the copy from before the edit, and release hands over its
            // ownership. When the edit returns no copy, nothing is recorded.
            m_SheetUndo.RecordChangedFrom(best, before.release());
            if (CVexoDoc* doc = Doc()) doc->SetModifiedFlag(TRUE);
            // A view's new scale: the dimensions measured on it write the
            // model's size again.
            if (best->m_Type == FIG_TYPE_VIEW_DRAFT)
                for (CObject* o : m_Sheet->m_Figures)
                    if (auto* d = DynamicDowncast<CDimension>(o)) d->UpdateScale();
        }
    }
    else if (g_EditSheet) g_EditSheet(m_Sheet, this);
    RedrawWindow();
}

void SetSheetEditor(void (*edit)(CDraft* sheet, CView2d* view)) { g_EditSheet = edit; }

bool IsLiveView2d(const CView2d* v) { return v && LiveViews2d().count(v) != 0; }

void SetView2dCommandInstaller(void (*install)(CView2d* view)) { g_InstallCommands = install; }

void SetView2dMouseFilter(View2dMouseFilter filter) { g_MouseFilter = filter; }

void AcceptView2dClicks(WorkFunction work)
{
    // A null function is left out, as null in work_function means that no command is waiting.
    if (work) View2dWork().insert(work);
}

void CView2d::ShowCursorPosition(CPoint p)
{
    CVexoApp* app = GetVexoApp();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    if (!frame) return;
    const CPoint3d q = m_Mapping.ScreenToModel(p.x, p.y, true);
    frame->ShowCursorPos(q.x, q.y, q.z);
}

void CView2d::OnMouseMove(UINT flags, CPoint p)
{
    CView::OnMouseMove(flags, p);
    m_CursorPos = p;
    // Drawn after m_CursorPos is set, because the rubber line ends there.
    if (m_RubberLine) RedrawOverlay();
    ShowCursorPosition(p);
    if (m_Mode == 0 && !m_ButtonDown && !m_Container.m_Dragging && g_MouseFilter && g_MouseFilter(this, 1, flags, p))
        return;
    if (m_Container.m_Dragging) {
        // Taken before m_LastPoint changes, while the other end is taken after it, so Drag gets
        // the step from the previous position to this one.
        const CPoint3d from = GetCursorModelPoint(true);
        m_LastPoint = m_PrevPoint = p;
        const CPoint3d to = GetCursorModelPoint(true);
        m_Container.Drag(from, to);
        if (CVexoDoc* doc = Doc()) doc->SetModifiedFlag(TRUE);
        RedrawWindow();
        return;
    }
    if (m_Mode >= 1 && m_Mode <= 6) SetCursorShape(LoadStandardCursor(IDC_CROSS));
    else if (!m_Container.IsShown()) SetCursorShape(LoadStandardCursor(IDC_ARROW));
    // The rubber rectangle: the press point stays the anchor.
    if ((m_ButtonDown && m_Mode == 0 && !m_Pan && !m_ZoomDrag) || m_Mode == 2 || m_Mode == 7) {
        // Here m_LastPoint stays at the press and m_PrevPoint is the moving corner. Outside a
        // rectangle the two mean the present and the previous position, as set below.
        m_PrevPoint = p;
        m_RubberRect = true;
        RedrawOverlay();
        return;
    }
    m_PrevPoint = m_LastPoint;
    m_LastPoint = p;
    if (m_MarkerKind != 0 && UpdateSnapMarker(m_Mapping.ScreenToModel(p.x, p.y, true))) RedrawOverlay();
    if (m_Pan) {
        // Both points move on with each event, so each pan covers just the distance since the last
        // move and the steps add up.
        m_Mapping.PanBy(m_LastPoint, m_PrevPoint);
        RedrawWindow();
    }
    if (m_ZoomDrag && m_Mapping.ZoomByDrag(m_LastPoint, m_PrevPoint)) RedrawWindow();
    if (m_Mode == 4 && m_Callback) {
        // A copy again, as the callback may end its command and so clear m_Callback.
        Callback run = m_Callback;
        run(this, 0, flags, p.x, p.y);
    }
}

void CView2d::OnLButtonUp(UINT flags, CPoint p)
{
    CView::OnLButtonUp(flags, p);
    // A press a table took ends there too.
    if (m_Mode == 0 && !m_ButtonDown && !m_Container.m_Dragging && g_MouseFilter && g_MouseFilter(this, 2, flags, p))
        return;
    if (m_Mode == 7) {
        // The rectangle's moving corner is where the button came up; the
        // release action selects in it.
        m_RubberRect = false;
        // The release action reads its rectangle from m_LastPoint and m_PrevPoint, so the corner
        // must be stored before the action runs.
        m_PrevPoint = p;
    } else if (m_Container.m_Dragging) {
        m_Container.m_Dragging = 0;
    } else if ((m_ButtonDown && m_Mode == 0) || m_Mode == 2) {
        m_RubberRect = false;
        if (m_Mode == 2) {
            // Back to the mode from before the zoom. A click command in mode 5 goes on with its
            // cross cursor and prompt; idle gets the arrow back.
            m_Mode = m_SavedMode;
            m_SavedMode = 0;
            m_Mapping.ZoomToPixelRect(m_LastPoint, p);
            if (m_Mode == 0) {
                SetCursorShape(LoadStandardCursor(IDC_ARROW));
                SetStatusTextId(166);
            }
            RedrawWindow();
        } else if (!m_Pan && !m_ZoomDrag) {
            // A click frames the figure under it, a rubber rectangle the
            // figures it touches; nothing under it hides the frame.
            const std::vector<CFigure*> picked = SelectInRect(m_LastPoint, p);
            if (picked.empty()) m_Container.Clear();
            else m_Container.SetFigures(picked);
            RedrawWindow();
        }
    }
    // A click command lasts over many clicks and keeps mode 5; other modes end with the release.
    if (m_Mode != 5) m_Mode = 0;
    m_ButtonDown = 0;
    m_ZoomDrag = 0;
    m_Pan = 0;
    // A release may install the next ones: take them first.
    if (ReleaseAction action = std::move(m_ReleaseAction)) {
        // A moved-from function object has no specified content, so it is emptied explicitly, and
        // before the call, so that a new action installed by the running one is not wiped out.
        m_ReleaseAction = nullptr;
        action(this, 0);
    }
    // Taken after the action has run, so the callback finds the selection that the action has just
    // made.
    if (Callback callback = std::move(m_ReleaseCallback)) {
        m_ReleaseCallback = nullptr;
        callback(this, 0, flags, p.x, p.y);
    }
}

void CView2d::DrawRubber(CDC* dc)
{
    if (m_MarkerShown != 0) {
        // Marker points are in the sheet's units, as its figures are.
        const double s = m_Sheet && m_Sheet->m_Scale > 0.0 ? m_Sheet->m_Scale : 1.0;
        const auto logical = [&](const CPoint3d& q) {
            // The mapping of OnDraw with the sheet's scale put in first, so the marker falls on
            // the figure it belongs to.
            return CPoint(static_cast<int>(std::lround((q.x * s + m_OffsetX) * m_DrawScale)),
                          static_cast<int>(std::lround((q.y * s + m_OffsetY) * m_DrawScale)));
        };
        const CPen old = dc->SelectPen(CPen(PS_SOLID, 0, RGB(255, 0, 0)));
        if (m_MarkerShown == 2) {
            const CPoint line[2] = {logical(m_MarkerA), logical(m_MarkerB)};
            dc->Polyline(line, 2);
        } else {
            const CPoint c = logical(m_MarkerA);
            // A circle marker follows the zoom like the circle itself; the ring round a point has
            // m_KnotSize as its radius at each zoom.
            const double r = m_MarkerShown == 3 ? m_MarkerRadius * s * m_DrawScale : m_KnotSize;
            CPoint ring[49];
            for (int i = 0; i <= 48; ++i) {
                const double a = 2.0 * std::numbers::pi * i / 48.0;
                ring[i] = CPoint(c.x + static_cast<int>(std::lround(r * std::cos(a))),
                                 c.y + static_cast<int>(std::lround(r * std::sin(a))));
            }
            dc->Polyline(ring, 49);
        }
        dc->SelectPen(old);
    }
    if (!m_RubberRect && !m_RubberLine) return;
    // Pixels into the logical units of this drawing.
    const auto logical = [&](CPoint px) {
        // Goes from pixels back to the model without the sheet's scale and then through the
        // offsets, which gives the logical units the context works in.
        const CPoint3d q = m_Mapping.ScreenToModel(px.x, px.y, false);
        return CPoint(static_cast<int>(std::lround((q.x + m_OffsetX) * m_DrawScale)),
                      static_cast<int>(std::lround((q.y + m_OffsetY) * m_DrawScale)));
    };
    const COLORREF ink = m_State.m_BackColor == RGB(0, 0, 0) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    const CPen old = dc->SelectPen(CPen(PS_DASH, 0, ink));
    if (m_RubberRect) {
        const CPoint a = logical(m_LastPoint), b = logical(m_PrevPoint);
        // The first corner is repeated as the fifth point to close the outline.
        const CPoint box[5] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}, {a.x, a.y}};
        dc->Polyline(box, 5);
    }
    if (m_RubberLine) {
        const CPoint line[2] = {logical(m_RubberStart), logical(m_CursorPos)};
        dc->Polyline(line, 2);
    }
    dc->SelectPen(old);
}

// ---------------------------------------------------------------- thumbnail

bool CView2d::MakeThumbnail(int width, int height, std::vector<BYTE>& pixels)
{
    if (!Doc() || width <= 0 || height <= 0) return false;
    CBitmap picture;
    picture.CreateBitmap(width, height, m_State.m_BackColor);
    // OnDraw works with the members of the live view and overwrites the offsets and the drawing
    // scale, so they are kept here and put back after the drawing.
    const CView2dState saved = m_State;
    const double offX = m_OffsetX, offY = m_OffsetY, drawScale = m_DrawScale;
    {
        // The block ends the life of this context before the pixels of the bitmap are read.
        CDC dc(picture);
        // The drawing as this window's screen maps it, a sixth as large.
        const CView2dScreen& screen = m_Mapping.Screen();
        CDeviceMetrics metrics;
        metrics.widthPx = screen.screenPixelsX;
        metrics.heightPx = screen.screenPixelsY;
        // A screen 1920 pixels and 508 mm wide gives 1920 * 25.4 / 508 = 96 dots per inch. Without
        // a physical size the default of CDeviceMetrics stays.
        if (screen.horzSize > 0) metrics.dpiX = screen.screenPixelsX * 25.4 / screen.horzSize;
        if (screen.vertSize > 0) metrics.dpiY = screen.screenPixelsY * 25.4 / screen.vertSize;
        dc.SetDeviceMetrics(metrics);
        dc.SetMapMode(MM_LOMETRIC);
        // OnDraw takes its scale from m_ScaleY alone, so changing this one value shrinks the
        // picture in both directions.
        m_State.m_ScaleY /= 6.0;
        OnDraw(&dc);
    }
    m_State = saved;
    m_OffsetX = offX;
    m_OffsetY = offY;
    m_DrawScale = drawScale;
    const size_t row = static_cast<size_t>(width) * 3;
    // Rows are padded to a multiple of 4 bytes: a width of 50 needs 150 and takes 152.
    const size_t stride = (row + 3) & ~size_t{3};
    pixels.assign(stride * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        // The rows are stored from the bottom up, so the top row of the picture goes to the end of
        // the buffer; within a row the order is blue, green, red.
        BYTE* out = pixels.data() + stride * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const COLORREF c = picture.GetPixel(x, y);
            out[3 * x] = GetBValue(c);
            out[3 * x + 1] = GetGValue(c);
            out[3 * x + 2] = GetRValue(c);
        }
    }
    return true;
}

// Records changed attributes where each figure belongs: with the document's undo, or with the undo
// of the view showing the sheet that holds it. The result is true when at least one figure was the
// document's own; sheet figures alone give false.
bool AcceptAttributeChange(CVexoDoc* doc, const std::vector<CFigure*>& figures)
{
    if (!doc) return false;
    bool sheetFigures = false, documentFigures = false;
    for (CFigure* f : figures) {
        CDraft* sheet = doc->SheetHolding(f);
        if (!sheet) {
            f->Accept(doc->GetUndo());
            documentFigures = true;
            continue;
        }
        // The copy kept for undo is the figure as the user left it, not as
        // the box highlights it.
        const DWORD flags = f->m_Flags;
        f->m_Flags &= ~FIG_HIGHLIGHTED;
        // sheetFigures is still false for the first sheet figure and true afterwards, so the later
        // records join the first one's step. A sheet without a view has no undo list to write to.
        if (sheet->m_View2d) sheet->m_View2d->m_SheetUndo.RecordChanged(f, sheetFigures);
        // The highlight comes back after the copy is made, since the box may still be showing the
        // figure.
        f->m_Flags = flags;
        sheetFigures = true;
    }
    return documentFigures;
}
