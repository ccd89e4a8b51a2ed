// The plan of the scene that the perspective box shows: a 3D view that draws
// the camera of another (perspective) view as a yellow arrow and moves that
// camera where the user clicks. A left click puts the eye under the cursor,
// keeping its height, its distance to the target and its direction; a right
// click aims the camera horizontally at the point under the cursor.
//
// The plan belongs to no child frame and is not one of its document's
// views: it is attached to the document (CView3d::AttachDocument) while the
// box shows, and detached when the box goes away.
#pragma once

#include "view3d/window/View3d.h"

class CViewCamera : public CView3d {
    DECLARE_DYNCREATE(CViewCamera)
public:
    CViewCamera() = default;
    ~CViewCamera() override;

    // The perspective view whose camera the plan shows (borrowed; null
    // detaches it).
    void SetSourceView(CView3d* view);
    CView3d* GetSourceView() const;
    // A temporary arrow from the eye along the unit direction, twice the
    // mark size long; nothing when that length is under 0.1 or over 1e6.
    // 0 when added (and redrawn unless drawing is under way).
    int AddCameraArrow(const CPoint3d& eye, const CPoint3d& direction);
    // The arrow again for the source's current camera.
    void FollowSource();
    // The arrow is added before the first frame that has none.
    void RenderScene() override;

    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnRButtonDown(UINT flags, CPoint p) override;
    void OnContextMenu(CPoint screen) override;

    // The camera moves of the two clicks, at a world point of the plan.
    void MoveEyeTo(const CPoint3d& world);
    void AimAt(const CPoint3d& world);

    CView3d* m_SourceView = nullptr;

private:
    bool m_InRender = false;
};

// The frame the perspective box embeds: it makes the plan view as a child
// window of the given parent window and keeps it.
class CView3dFrame {
public:
    CView3dFrame() = default;
    ~CView3dFrame();
    CView3dFrame(const CView3dFrame&) = delete;
    CView3dFrame& operator=(const CView3dFrame&) = delete;
    // Makes the view in the parent at the rectangle (client coordinates).
    bool Create(CWnd* parent, const CRect& rect);
    CViewCamera* GetView() const { return m_pView; }

private:
    CViewCamera* m_pView = nullptr;
};
