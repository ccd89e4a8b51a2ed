// CView3d's nested input loop, the hover feedback of point input with its
// two timers, the view's cursors, and the input overlays (rubber line and
// rubber rectangles) that repaint over the stored frame.
#include "view3d/window/View3d.h"

#include "architecture/smartline.h"
#include "document/figure.h"
#include "document/group.h"
#include "document/undo.h"
#include "sketch/dimens.h"
#include "document/vexodoc.h"
#include "view3d/core/grid3d.h"
#include "platform/messages.h"

#include <cmath>
#include <set>
#include <utility>

using namespace view3d;

int CView3d::s_RepeatCount = 0;

namespace {

// Masks of the hover picks: every point type; the line types 3, 4, 5, 6, 7,
// 17, 20, 22 and 25.
constexpr DWORD kHoverPointMask = 0x1FEFFFFF;
constexpr DWORD kHoverLineMask = 0x0129007C;
// Double click: every type but 20 and 21.
constexpr DWORD kPropertiesMask = 0x1FE7FFFF;

// The view's cursors, drawn once: white strokes with a black rim on a
// transparent 32 x 32 picture, the hot spot in the middle of the cross.
class CursorPicture {
public:
    static constexpr int kSize = 32;
    static constexpr int kHot = 15;
    void Plot(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) m_Ink.insert({x, y});
    }
    void Line(int x0, int y0, int x1, int y1)
    {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i)
            Plot(x0 + (n ? (x1 - x0) * i / n : 0), y0 + (n ? (y1 - y0) * i / n : 0));
    }
    void Cross(int arm)
    {
        Line(kHot - arm, kHot, kHot - 3, kHot);
        Line(kHot + 3, kHot, kHot + arm, kHot);
        Line(kHot, kHot - arm, kHot, kHot - 3);
        Line(kHot, kHot + 3, kHot, kHot + arm);
    }
    std::vector<BYTE> Rgba() const
    {
        std::vector<BYTE> px(kSize * kSize * 4, 0);
        auto set = [&](int x, int y, BYTE v) {
            BYTE* p = &px[(static_cast<size_t>(y) * kSize + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        };
        for (auto [x, y] : m_Ink)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int u = x + dx, v = y + dy;
                    if (u >= 0 && v >= 0 && u < kSize && v < kSize && !m_Ink.count({u, v})) set(u, v, 0);
                }
        for (auto [x, y] : m_Ink) set(x, y, 255);
        return px;
    }

private:
    std::set<std::pair<int, int>> m_Ink;
};

HCURSOR ViewCursorHandle(UINT id)
{
    if (id == kCursorHand) return LoadStandardCursor(IDC_HAND);
    const HCURSOR handle = static_cast<HCURSOR>(id);
    if (IsCursorRegistered(handle)) return handle;
    CursorPicture pic;
    constexpr int h = CursorPicture::kHot;
    switch (id) {
    case kCursorPoint:  // a cross with a small square
        pic.Cross(9);
        pic.Line(h + 5, h + 5, h + 11, h + 5);
        pic.Line(h + 11, h + 5, h + 11, h + 11);
        pic.Line(h + 11, h + 11, h + 5, h + 11);
        pic.Line(h + 5, h + 11, h + 5, h + 5);
        break;
    case kCursorMidpoint:  // a cross with a small triangle
        pic.Cross(9);
        pic.Line(h + 5, h + 12, h + 13, h + 12);
        pic.Line(h + 13, h + 12, h + 9, h + 5);
        pic.Line(h + 9, h + 5, h + 5, h + 12);
        break;
    case kCursorLine:  // a cross with a slanted stroke
        pic.Cross(9);
        pic.Line(h + 4, h + 13, h + 14, h + 3);
        break;
    case kCursorZoom:  // a magnifier
        for (int a = 0; a < 64; ++a) {
            const double t = a * 2.0 * 3.14159265358979 / 64.0;
            pic.Plot(h + static_cast<int>(std::lround(6 * std::cos(t))), h + static_cast<int>(std::lround(6 * std::sin(t))));
        }
        pic.Line(h + 5, h + 5, h + 12, h + 12);
        pic.Line(h + 6, h + 5, h + 13, h + 12);
        break;
    default:  // the command cursor: a plain cross
        pic.Cross(12);
        break;
    }
    RegisterCursorImage(handle, CursorPicture::kSize, CursorPicture::kSize, pic.Rgba(), h, h);
    return handle;
}

}  // namespace

// ---- Nested input loop ---------------------------------------------------------

bool CView3d::PreTranslateMessage(const MSG& msg)
{
    // The view's table, then the main frame's, as the frame's own key
    // handling would while no loop runs.
    return TranslateAccelerator(kViewAccelerators, msg) || TranslateAccelerator(kFrameAccelerators, msg) ||
           CGLView::PreTranslateMessage(msg);
}

bool CView3d::TrackInput(UINT awaited, int& keyFlags, int& x, int& y)
{
    const CView3d* self = this;
    m_InputClosed = 0;
    for (;;) {
        MSG msg;
        const bool got = WaitForInputMessage(msg);
        // The view itself may have gone while the loop ran.
        if (!IsLive(self)) return true;
        if (!got) {
            m_InputClosed = 1;
            return true;
        }
        // Esc cancels, whatever else is still queued; it is not dispatched.
        if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == VK_ESCAPE) return false;
        bool used = false;
        if (msg.message == WM_KEYDOWN) {
            if (msg.wParam == VK_F2) ++s_RepeatCount;
            used = PreTranslateMessage(msg);
        }
        if (!used) DispatchInputMessage(msg);
        if (!IsLive(self)) return true;
        keyFlags = static_cast<int>(msg.wParam);
        x = msg.pt.x;
        y = msg.pt.y;
        if (msg.message != awaited) return false;
        if (s_RepeatCount > 0) {
            SetStatusText("repeat");
            --s_RepeatCount;
            continue;
        }
        return true;
    }
}

// ---- Hover feedback ---------------------------------------------------------------

void CView3d::SetViewCursor(UINT resourceId)
{
    m_CursorId = resourceId;
    if (GetSafeHwnd()) SetCursorShape(ViewCursorHandle(resourceId));
}

int CView3d::HoverFeedback(int keyFlags)
{
    CVexoDoc* doc = GetDocument();
    if (!doc) return 0;
    if (!m_Snapping || (keyFlags & kKeyShift)) {
        SetViewCursor(kCursorCommand);
        return 0;
    }
    const double t = GetPickTolerance();
    CSelectPrim prim;
    double d = 0.0;
    if (doc->GetDistMinPointView(this, &prim, kHoverPointMask, &d) != 0) return 0;
    if (d < t) {
        SetViewCursor(kCursorPoint);
        CPoint3d p;
        if (doc->GetPointOfPrim(&prim, &p) == 0) ArmPointTimer(p);
        return 1;
    }
    const CPoint3d cursor = ClientToWorld(m_DownPos[0], m_DownPos[1]);
    CPoint3d node;
    if (NearestGridNode(doc, cursor, node) < t) {
        SetViewCursor(kCursorPoint);
        return 1;
    }
    CSelectPrim line;
    if (doc->GetDistMinPointLine(this, m_DownPos[0], m_DownPos[1], &line, kHoverLineMask, &d) == 0) {
        CPoint3d a, b;
        if (doc->GetLine(&line, a, b) == 0 && ((a + b) * 0.5).DistanceTo(cursor) < t) {
            SetViewCursor(kCursorMidpoint);
            return 2;
        }
    }
    LINE_2P nearest;
    if (NearestMarkDistance(cursor, nearest) < t || NearestSegmentDistance(cursor, nearest) < t) {
        SetViewCursor(kCursorLine);
        return 3;
    }
    if (doc->GetDistMinLine(this, &line, kHoverLineMask, &d) == 0 && d < t) {
        ArmSegmentTimer(line);
        SetViewCursor(kCursorLine);
        return 3;
    }
    SetViewCursor(kCursorCommand);
    return 0;
}

void CView3d::ArmPointTimer(const CPoint3d& point)
{
    if (!m_PlaneMode || !m_HoverArmed || m_PointTimerPending) return;
    m_PendingPoint = point;
    m_PointTimerPending = 1;
    SetTimer(kTimerPoint, kPointTimerMs);
}

void CView3d::ArmSegmentTimer(const CSelectPrim& prim)
{
    CVexoDoc* doc = GetDocument();
    if (!m_HoverArmed || !doc) return;
    CPoint3d a, b;
    if (doc->GetLine(&prim, a, b) != 0 || m_PendingSegment.Set(a, b) != 0) return;
    m_SegmentTimerPending = 1;
    SetTimer(kTimerSegment, kSegmentTimerMs);
}

void CView3d::OnTimer(UINT_PTR id)
{
    if (id != kTimerPoint && id != kTimerSegment) {
        CGLView::OnTimer(id);
        return;
    }
    KillTimer(id);
    // Where the cursor (or the snapped rubber end) rests now.
    const CPoint3d rest = ClientToWorld(m_RubberEndPos[0], m_RubberEndPos[1]);
    if (id == kTimerPoint) {
        if (m_PointTimerPending && rest.DistanceTo(m_PendingPoint) < m_PickTol) AddTrackingMark(m_PendingPoint);
        m_PointTimerPending = 0;
        return;
    }
    const LINE_2P& s = m_PendingSegment;
    if (m_SegmentTimerPending && std::fabs(s.a * rest.x + s.b * rest.y + s.c) < m_PickTol) AddTrackingLine(s);
    m_SegmentTimerPending = 0;
}

// ---- Driving dimensions ----------------------------------------------------------

CDimens* PickSketchDimension(CVexoDoc* doc, CView3d* view)
{
    if (!doc || !view) return nullptr;
    const CPoint3d cursor = view->GetCursorViewPoint();
    double best = view->GetPickTolerance();
    CDimens* found = nullptr;
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        auto* line = dynamic_cast<CSmartLine*>(doc->Get_Figure_by_index(i));
        if (!line || line->IsUnselectable()) continue;
        int index = -1;
        const double d = line->PickDimension(cursor, view, index);
        if (index >= 0 && d < best) {
            best = d;
            found = dynamic_cast<CDimens*>(line->m_Dimens[static_cast<size_t>(index)]);
        }
    }
    return found;
}

// ---- Mouse handlers of this file ------------------------------------------------

void CView3d::OnMButtonUp(UINT, CPoint)
{
    m_RotCenterRequest = 0;
    m_HoverArmed = 0;
    m_DragRotate = m_DragPan = m_DragZoom = 0;
    ReleaseCapture();
    if (m_ViewChanged) RefitGrid();
}

void CView3d::OnLButtonDblClk(UINT, CPoint p)
{
    m_DownPos[0] = m_MovePos[0] = p.x;
    m_DownPos[1] = m_MovePos[1] = p.y;
    // The edits below may open a modal dialog, which takes the button's
    // release: the press that began the double click ends here, or the view
    // would keep the mouse (the next click anywhere came back to it) and its
    // camera drag would outlive the dialog.
    ReleaseCapture();
    m_DragRotate = m_DragPan = m_DragZoom = 0;
    CVexoDoc* doc = GetDocument();
    if (!doc) return;
    // A driving dimension under the cursor takes the double click first.
    if (CDimens* d = PickSketchDimension(doc, this)) {
        d->Edit();
        // The knots moved: grips follow them.
        if (CVexoDoc* now = GetDocument()) {
            now->UpdateGrips();
            Redraw();
        }
        return;
    }
    CFigure* f = doc->PickFigure(this, kPropertiesMask);
    // A member of a window is the window to the user: its dialog opens,
    // not the member's own history.
    const int limit = doc->GetNumFigure(0) + 1;
    int climbed = 0;
    for (CGroup* g = f ? f->GetGroup() : nullptr; g && climbed < limit; g = g->GetGroup(), ++climbed)
        if (g->EditsForMembers()) {
            f = g;
            break;
        }
    if (f) EditFigureWithUndo(doc, f);
    Redraw();
}

// ---- Overlays ------------------------------------------------------------------

void CView3d::DrawRubberLine()
{
    if (m_ViewMode == kModeRubberLine) RepaintOverlay();
}

void CView3d::EndRubberLine()
{
    const bool shown = m_ViewMode == kModeRubberLine;
    CView3dPicker::EndRubberLine();
    SetViewCursor(kCursorCommand);
    if (shown) RepaintOverlay();
}

void CView3d::GetOverlayPaths(std::vector<COverlayPath>& paths) const
{
    paths.clear();
    if (m_ViewMode == kModeZoomRect || m_ViewMode == kModeRubberSelect) {
        paths.push_back(RectanglePath(m_DownPos[0], m_DownPos[1], m_RectEnd[0], m_RectEnd[1]));
        return;
    }
    if (m_ViewMode != kModeRubberLine) return;
    COverlayPath line;
    COverlayPoint start{m_DownPos[0], m_DownPos[1]};
    if (m_RubberAnchor) WorldToScreen(*m_RubberAnchor, start.x, start.y);
    line.points.push_back(start);
    line.points.push_back({m_RubberEndPos[0], m_RubberEndPos[1]});
    if (m_RubberSecondOn && m_RubberSecond) {
        COverlayPoint second;
        WorldToScreen(*m_RubberSecond, second.x, second.y);
        line.points.push_back(second);
    }
    paths.push_back(std::move(line));
}

void CView3d::RepaintOverlay()
{
    if (!HasGL() || !GetSafeHwnd()) return;
    m_OverlayOnly = true;
    UpdateWindow();
    m_OverlayOnly = false;
}

void CView3d::CopyFrameToTexture()
{
    m_FrameTexture = view3d::CopyFrameToTexture(m_FrameTexture, m_Width, m_Height);
    m_FrameTextureSize[0] = m_Width;
    m_FrameTextureSize[1] = m_Height;
}

bool CView3d::PaintOverlayOnly()
{
    if (!m_OverlayOnly || !m_FrameTexture || m_FrameTextureSize[0] != m_Width || m_FrameTextureSize[1] != m_Height)
        return false;
    RestoreFrameFromTexture(m_FrameTexture, m_Width, m_Height);
    std::vector<COverlayPath> paths;
    GetOverlayPaths(paths);
    DrawInvertedPaths(paths, m_Width, m_Height);
    return true;
}

void CView3d::FinishFrame()
{
    CopyFrameToTexture();
    std::vector<COverlayPath> paths;
    GetOverlayPaths(paths);
    DrawInvertedPaths(paths, m_Width, m_Height);
}
