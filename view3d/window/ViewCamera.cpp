/*
 * Draws another view's camera as an arrow on a plan and turns clicks on the plan into moves of
 * that camera. Both clicks change the source's eye or target, redraw the source and then replace
 * the arrow. The arrow is a temporary line, so clearing the temporaries makes the next rendered
 * frame build it again from the source's current camera. The source is borrowed and is looked up
 * through GetSourceView at each use.
 */
#include "view3d/window/ViewCamera.h"

#include "curves/pointlist/line.h"
#include "document/vexodoc.h"

#include <cmath>

IMPLEMENT_DYNCREATE(CViewCamera, CView3d)

CViewCamera::~CViewCamera() { m_pDocument = nullptr; }

void CViewCamera::SetSourceView(CView3d* view) { m_SourceView = view; }

CView3d* CViewCamera::GetSourceView() const { return CView3d::IsLive(m_SourceView) ? m_SourceView : nullptr; }

int CViewCamera::AddCameraArrow(const CPoint3d& eye, const CPoint3d& direction)
{
    const double length = 2 * m_MarkSize;
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(length >= 0.1) || length > 1e6) return 1;
    const CPoint3d tip = eye + direction * length;
    auto* arrow = new CLine;
    // The head covers the last 40 percent: a mark size of 5 gives a length of 10, with the cone
    // from 6 to 10. Adding the eye afterwards supplies the shaft.
    if (arrow->MakeArrowCone(eye + direction * (0.6 * length), tip) != 0) {
        delete arrow;
        return 1;
    }
    arrow->AddPoint(eye);
    arrow->m_Color = view3d::kArrowYellow;
    AddTempLine(arrow);
    // RenderScene sets the flag around its own call, as a redraw from there would start a frame
    // inside a frame.
    if (!m_InRender) Redraw();
    return 0;
}

void CViewCamera::FollowSource()
{
    ClearTemporaries();
    if (CView3d* source = GetSourceView()) {
        CPoint3d u = source->m_Target - source->m_Eye;
        if (u.Normalize() == 0) AddCameraArrow(source->m_Eye, u);
    }
    // Needed even when no arrow was added, so that the plan is drawn again without a live source.
    Redraw();
}

void CViewCamera::RenderScene()
{
    CView3d* source = GetSourceView();
    if (source && m_TempLines.empty() && GetDocument()) {
        // The frame's scale first: the arrow's length follows the plan's zoom.
        UpdateFrameScale();
        CPoint3d u = source->m_Target - source->m_Eye;
        m_InRender = true;
        if (u.Normalize() == 0) AddCameraArrow(source->m_Eye, u);
        m_InRender = false;
    }
    CView3d::RenderScene();
}

void CViewCamera::MoveEyeTo(const CPoint3d& world)
{
    CView3d* source = GetSourceView();
    if (!source) return;
    CPoint3d u = source->m_Target - source->m_Eye;
    // The distance must be read before Normalize changes u in place. With the eye at (0, 0, 5) and
    // the target at (3, 4, 5), d is 5; a click at (10, 20) gives the eye (10, 20, 5) and the
    // target (13, 24, 5).
    const double d = u.Length();
    if (u.Normalize() != 0) return;
    source->m_Eye = CPoint3d(world.x, world.y, source->m_Eye.z);
    source->m_Target = source->m_Eye + u * d;
    source->Redraw();
    ClearTemporaries();
    AddCameraArrow(source->m_Eye, u);
}

void CViewCamera::AimAt(const CPoint3d& world)
{
    CView3d* source = GetSourceView();
    if (!source) return;
    // Taking the eye's height makes the line of sight level, whatever its tilt was before.
    source->m_Target = CPoint3d(world.x, world.y, source->m_Eye.z);
    source->Redraw();
    ClearTemporaries();
    CPoint3d u = source->m_Target - source->m_Eye;
    if (u.Normalize() == 0) AddCameraArrow(source->m_Eye, u);
    Redraw();
}

void CViewCamera::OnLButtonDown(UINT flags, CPoint p)
{
    ClearTemporaries();
    CView3d::OnLButtonDown(flags, p);
    MoveEyeTo(GetCursorPoint());
}

void CViewCamera::OnRButtonDown(UINT flags, CPoint p)
{
    // The position of the click that opens the context menu.
    m_DownPos[0] = p.x;
    m_DownPos[1] = p.y;
    CView3d::OnRButtonDown(flags, p);
}

void CViewCamera::OnContextMenu(CPoint)
{
    // No menu: the right click aims the camera.
    ReleaseCapture();
    ClearTemporaries();
    AimAt(GetCursorPoint());
}

CView3dFrame::~CView3dFrame()
{
    if (m_pView) {
        m_pView->SetSourceView(nullptr);
        m_pView->AttachDocument(nullptr);
    }
}

bool CView3dFrame::Create(CWnd* parent, const CRect& rect)
{
    // A repeated call keeps the existing view and ignores the new parent and rectangle.
    if (m_pView) return true;
    auto* view = new CViewCamera;
    if (!view->CreateView(parent, nullptr)) {
        delete view;
        return false;
    }
    // Stored only after creation succeeded, so a failed call can be tried again.
    m_pView = view;
    view->MoveWindow(rect);
    view->ShowWindow(SW_SHOW);
    return true;
}
