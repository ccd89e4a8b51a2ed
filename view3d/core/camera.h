// The camera of a 3D view: the parallel camera (view matrix and view
// rectangle) and the perspective camera (eye, target, up, field of view),
// the standard and axonometric views, zooming and fitting, the drags that
// rotate, pan, zoom and walk, and the projection handed to OpenGL.
//
// CView3d derives from this class (through CView3dPicker), so the members
// and operations below are CView3d's own: `m_ViewMatrix`, `m_ViewBox`,
// `m_Eye`, ... come from the stored view state CView3dState, and
// CView3d::GetViewAxes, CView3d::FitViewBox, CView3d::RotateByDrag,
// CView3d::SetProjection and the rest are the functions of the same names
// here. Everything is computed in software; only SetProjection and
// ResizeViewport touch OpenGL (the caller makes the context current).
//
// What the camera needs of the window and the document comes through the
// virtual hooks at the end (redraw, grid refit, the scene's extent); CView3d
// overrides them, a bare camera (tests, a substitute view) leaves them
// doing nothing. The camera is the base of the view's CPickView, the
// document's side of a 3D view; CView3dPicker supplies the pick geometry.
#pragma once

#include "geometry/point3d.h"
#include "geometry/selectprim.h"
#include "platform/types.h"
#include "view3d/core/view_transform.h"
#include "document/pick_view.h"
#include "document/view3d_state.h"

// Command ids of the standard views (the view's message map).
namespace view3d {
inline constexpr UINT kCmdViewTop = 32792;
inline constexpr UINT kCmdViewYX = 32915;
inline constexpr UINT kCmdViewZX = 32793;
inline constexpr UINT kCmdViewFront = 32823;
inline constexpr UINT kCmdViewRight = 32830;
inline constexpr UINT kCmdViewBottom = 32845;
inline constexpr UINT kCmdViewBack = 32846;
inline constexpr UINT kCmdViewLeft = 32848;
inline constexpr UINT kCmdViewSide = 33117;
inline constexpr UINT kCmdViewSideAnimated = 33115;
inline constexpr UINT kCmdAxonometry1 = 32828;
inline constexpr UINT kCmdAxonometry2 = 32834;
inline constexpr UINT kCmdAxonometry3 = 32835;
inline constexpr UINT kCmdAxonometry4 = 32844;
inline constexpr UINT kCmdAxonometryB1 = 33104;
inline constexpr UINT kCmdAxonometryB2 = 33105;
inline constexpr UINT kCmdAxonometryB3 = 33106;
inline constexpr UINT kCmdAxonometryB4 = 33107;

// Near and far planes of the perspective projection.
inline constexpr double kPerspectiveNear = 30.1;
inline constexpr double kPerspectiveFar = 100000.0;
// Number of frames of an animated turn to a new view.
inline constexpr int kAnimationFrames = 20;
// String 400 "Размеры сцены слишком большие".
inline constexpr UINT kStrSceneTooLarge = 400;
}  // namespace view3d

class CView3dCamera : public CView3dState, public CPickView {
public:
    CView3dCamera();
    virtual ~CView3dCamera() = default;
    CView3dCamera(const CView3dCamera&) = default;
    CView3dCamera& operator=(const CView3dCamera&) = default;

    // ---- Window size (CView3d::OnSize, CView3d::ResizeViewport) ----------
    int m_Width = 0;
    int m_Height = 0;
    double m_Aspect = 1.0;
    // Stores the client size; ignored when both are 0 or less (a minimised
    // window keeps its last viewport).
    void SetClientSize(int cx, int cy);
    // OpenGL viewport covering the client area, then SetProjection with
    // -20000 and 200000. Needs a current context.
    void ResizeViewport(int width, int height);

    // ---- Camera state beyond the stored record ---------------------------
    double m_SavedMatrix[16];
    double m_SavedBox[4] = {0, 0, 0, 0};
    int m_ViewSaved = 0;
    float m_PerspectiveScale = 0.05f;  // camera angle / larger scene extent
    BYTE m_PerspectiveInitialised = 0;
    double m_ResetAngle = 40.0;        // angle at every later perspective switch
    float m_WalkSpeed = 500.0f;
    short m_Walking = 0;
    int m_LookAround = 0;
    CPoint3d m_RotCenter;
    BYTE m_RotCenterFixed = 0;         // the user placed the rotation centre
    BYTE m_RotCenterRequest = 0;       // recompute it from the scene at the next render
    BYTE m_ViewChanged = 0;            // the rectangle changed: refit the grid
    short m_RefreshFigures = 0;
    short m_ViewTurned = 0;
    short m_PlaneMode = 0;             // work-plane mode
    int m_DragRotate = 0, m_DragZoom = 0, m_DragPan = 0;
    // Viewport, model-view and projection of the last SetProjection.
    CViewTransform m_Viewport;

    // CView3d::ResetView: the stored state's reset, interaction state
    // cleared, rotation centre at the origin, temporaries cleared, FitAspect.
    void ResetView();
    // CView3d::CopyViewState: background, view matrix, rectangle, render
    // mode, perspective, eye, target, camera angle and the placed flag.
    void CopyViewState(const CView3dState& other);

    // ---- Axes and rectangle -----------------------------------------------
    void GetViewAxes(CPoint3d& X, CPoint3d& Y, CPoint3d& Z) const;
    // Z = unit(X x Y), Y = unit(Z x X); the Z given is ignored.
    void SetViewAxes(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z = CPoint3d());
    void SetViewBox(double xmin, double xmax, double ymin, double ymax);
    void SetViewBoxAndRedraw(double xmin, double xmax, double ymin, double ymax);
    int ShiftViewBox(double dx, double dy);
    void FitAspect();
    // After the window changed size (or a stored rectangle arrived): the
    // largest square centred in the rectangle, widened to the window's
    // proportions as FitAspect widens a square. A rectangle that already has
    // the window's proportions stays as it is, so repeated resizes neither
    // stretch the picture nor drift its zoom.
    void KeepProportions();
    void WidenToWindow(double& xmin, double& xmax, double& ymin, double& ymax) const;
    // A square rectangle with a 1/50 margin around the box, then FitAspect,
    // grid refit and a redraw when asked; nothing for a point box or a side
    // over 1e10.
    void FitViewBox(double xmin, double xmax, double ymin, double ymax, bool redraw);
    // The same square rectangle widened to the window; 1 (outputs unset)
    // for a point box or a side over 1e10 (the latter with string 400).
    int MakeViewBox(const CBoundBox& box, double* rect) const;
    // The box is given in view coordinates (x and y along the view axes).
    void ZoomToBox(const CBoundBox& box);
    void ZoomBy(double factor);
    void ZoomIn();   // command 32815: 2/3 of the rectangle about its centre
    void ZoomOut();  // command 32816: ZoomBy(0.75)
    void SaveView();
    void RestoreView();
    bool CanRestoreView() const { return m_ViewSaved && !m_Perspective; }
    void AnimateToView(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, const CBoundBox& box);
    void ZoomToPoints(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void SetPlanView();
    // Command 33148 once its line is picked: a plan view turned so that the
    // line through a and b runs across the screen (ZoomToPoints).
    void ViewAlongLine(const CPoint3d& a, const CPoint3d& b);

    // The standard and axonometric view commands (ids above); false for an
    // id that is not one of them.
    bool SetStandardView(UINT commandId);
    // The axes of a standard view; false for another id.
    static bool StandardViewAxes(UINT commandId, CPoint3d& X, CPoint3d& Y, CPoint3d& Z, bool& axonometric);
    // Rotations by 10 degrees about the screen X and Y axes applied in
    // front of the view matrix: R_x(10) * R_y(10) * M.
    void ApplyAxonometricTurn();
    // The first frame of the program: the right view turned axonometric.
    void SetInitialView();

    // ---- Drags (dx, dy: cursor step in pixels, current minus previous) ---
    // Parallel rotation about the screen axes keeping the rotation centre
    // in place; speed is the option "Rotate View Speed" (30 when not
    // positive), in hundredths of a degree per pixel.
    void RotateByDrag(int dx, int dy, int speed);
    void PanByDrag(int dx, int dy);
    void ZoomByDrag(int dy);
    void OrbitCamera(int dx, int dy);
    void PanCamera(int dx, int dy);
    // a = previous x − x, b = previous y − y.
    void WalkByDrag(int a, int b);

    // ---- Perspective camera -------------------------------------------------
    void MoveAlongSight(double distance);
    void WalkLeft(float distance, bool redraw);
    void WalkRight(float distance, bool redraw);
    void WalkForward(float distance, bool redraw);
    void WalkBack(float distance, bool redraw);
    // Commands 33158 / 33159: the target turns about the vertical through
    // the eye (positive: counter-clockwise seen from above).
    void TurnTarget(double angle);
    // Commands 33160 / 33161: eye and target raised (lowered) by the walk speed.
    void RaiseCamera(double distance);
    // NumPad arrows: parallel moves the rectangle by a tenth, perspective walks.
    void MoveSceneLeft();
    void MoveSceneRight();
    void MoveSceneUp();
    void MoveSceneDown();
    // 1 when the scene's extent cannot be measured (nothing changed).
    int PlacePerspectiveCamera(CPoint3d& eye, CPoint3d& target);
    void SetCameraAngle(int degrees);
    // The camera side of the perspective switch; returns the new flag.
    // The perspective dialog is the window's business.
    short SwitchPerspective();

    // ---- Projection -------------------------------------------------------
    // CView3d::GetDepthRange.
    void GetDepthRange(double& zNear, double& zFar);
    // The three matrices of the current camera, computed in software.
    void ComputeProjection(double zNear, double zFar, CViewTransform& out) const;
    // ComputeProjection into m_Viewport (what SetProjection captures) with
    // no OpenGL call; CView3d::CaptureMatrices in tests and the substitute view.
    void CaptureMatrices(double zNear, double zFar);
    // CView3d::SetProjection: CaptureMatrices, then the matrices loaded into
    // the current OpenGL context (model-view left current).
    void SetProjection(double zNear, double zFar);
    // Loads m_Viewport's matrices and viewport into the current context.
    void LoadMatricesToGL() const;

    // ---- Hooks CView3d provides -------------------------------------------
    virtual void Redraw() {}
    // CView3d::RefitGrid: the document's construction grid to the rectangle.
    virtual void RefitGrid() { m_ViewChanged = 0; }
    virtual void ClearTemporaries() {}
    // The scene's extent along the given axes (CVexoDoc::GetSizeScene, all
    // types but 20 and 21); false when there is nothing to measure.
    virtual bool GetSceneExtent(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box);
    // The scene's height range in world axes (CVexoDoc::GetZMinMax).
    virtual bool GetSceneZRange(double& zmin, double& zmax);
    // Centre of the box of the visible figures (CVexoDoc::GetSceneCenter).
    virtual bool GetSceneCenter(CPoint3d& centre);
    // CVexoDoc::FitViewToScene: ZoomToBox with the extent along the view axes.
    virtual void FitToScene();
};
