// The OpenGL 3D view of a document: the first tab of every child frame.
//
// The window half (CGLView) owns the GL context and the toolkit widget; the
// camera, the view-state record and the pick geometry come from
// CView3dPicker, which needs no window, so that input and picking run the
// same way on the offscreen platform where the GL widget cannot exist.
// A frame renders through RenderDocumentFrame (view3d/core/render.h).
#pragma once

#include "platform/frame.h"
#include "view3d/core/back_image.h"
#include "view3d/core/frame_overlay.h"
#include "view3d/core/gl_text.h"
#include "view3d/core/picker.h"
#include "view3d/window/view_shell.h"

#include <vector>

class CVexoDoc;
class CView2d;
class CFigure;
class CLine;
struct CFlashMark;
class CKnot;

// The render-mode commands of the view's menus.
namespace view3d {
inline constexpr UINT kCmdModeWire = 32843;
inline constexpr UINT kCmdModeShaded = 32842;
inline constexpr UINT kCmdModeColoured = 32856;
inline constexpr UINT kCmdModeTextured = 32857;
inline constexpr UINT kCmdModeHidden = 33252;
inline constexpr UINT kCmdModeHiddenDashed = 33253;
inline constexpr UINT kCmdShowKnots = 32905;
inline constexpr UINT kCmdRefresh = 32861;
inline constexpr UINT kCmdUndo = 57643;
inline constexpr UINT kCmdFitAll = 32785;
inline constexpr UINT kCmdZoomIn = 32815;
inline constexpr UINT kCmdZoomOut = 32816;
inline constexpr UINT kCmdZoomRect = 32791;
inline constexpr UINT kCmdRestoreView = 32999;
inline constexpr UINT kCmdRotationCentre = 32850;
inline constexpr UINT kCmdViewAlongLine = 33148;
inline constexpr UINT kCmdPerspective = 33157;
inline constexpr UINT kCmdTurnLeft = 33158;
inline constexpr UINT kCmdTurnRight = 33159;
inline constexpr UINT kCmdCameraUp = 33160;
inline constexpr UINT kCmdCameraDown = 33161;
inline constexpr UINT kCmdMoveSceneLeft = 32965;
inline constexpr UINT kCmdMoveSceneRight = 32966;
inline constexpr UINT kCmdMoveSceneUp = 32967;
inline constexpr UINT kCmdMoveSceneDown = 32968;
inline constexpr UINT kCmdBackImage = 33273;
// Shows or hides the chosen background picture without choosing it again.
inline constexpr UINT kCmdBackImageShown = 33228;
inline constexpr UINT kCmdShowLights = 33214;
inline constexpr UINT kCmdCopyView = 33140;
inline constexpr UINT kCmdEditCopy = 57634;
inline constexpr UINT kCmdEditPaste = 57637;
inline constexpr UINT kCmdBackgroundColour = 32852;
inline constexpr UINT kCmdSceneParameters = 33225;
// Colour of the camera arrow and of the rotation arrow (yellow).
inline constexpr COLORREF kArrowYellow = 0x00FFFF;
// The thumbnail: the central part of the window, grabbed after the scene is
// shown smaller (parallel: the rectangle grows 5.4 times; perspective: a
// camera angle of 140 degrees).
inline constexpr int kThumbWidth = 180;
inline constexpr int kThumbHeight = 150;
inline constexpr double kThumbZoom = 2.7;
inline constexpr int kThumbCameraAngle = 140;
// Cursors of the view (resource ids).
inline constexpr UINT kCursorPoint = 252;
inline constexpr UINT kCursorLine = 253;
inline constexpr UINT kCursorMidpoint = 314;
inline constexpr UINT kCursorZoom = 313;
inline constexpr UINT kCursorCommand = 752;
inline constexpr UINT kCursorHand = 101;
// The view's context menu (resource id).
inline constexpr UINT kMenuContext = 103;
// Hover timers: a resting snapped point, a resting segment.
inline constexpr UINT_PTR kTimerPoint = 1;
inline constexpr UINT_PTR kTimerSegment = 2;
inline constexpr UINT kPointTimerMs = 500;
inline constexpr UINT kSegmentTimerMs = 1000;
// The view's accelerator table and the main frame's.
inline constexpr UINT kViewAccelerators = 130;
inline constexpr UINT kFrameAccelerators = 128;
}  // namespace view3d

class CView3d : public CGLView, public CView3dPicker {
    DECLARE_DYNCREATE(CView3d)
public:
    CView3d();
    ~CView3d() override;

    CVexoDoc* GetDocument() const;

    // ---- Frame ----------------------------------------------------------------
    // Renders and shows the frame at once (no frame without a document).
    void Redraw() override;
    // The scene into the current context (the frame without the swap).
    virtual void RenderScene();
    void OnInitGL() override;
    void OnResizeGL(int cx, int cy) override;
    void OnDrawGL() override;
    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    void OnActivateView(bool activate) override;
    void OnSize(int cx, int cy) override;

    // ---- Input ------------------------------------------------------------------
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnLButtonUp(UINT flags, CPoint p) override;
    void OnMouseMove(UINT flags, CPoint p) override;
    void OnMButtonDown(UINT flags, CPoint p) override;
    void OnRButtonDown(UINT flags, CPoint p) override;
    void OnRButtonUp(UINT flags, CPoint p) override;
    bool OnMouseWheel(UINT flags, short delta, CPoint p) override;
    // Space repeats the last command; Esc ends the running one.
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnContextMenu(CPoint screen) override;

    // ---- Text, name labels and the background image (View3dText.cpp) ---------
    // Text at the current raster position in the view's bitmap font
    // (nothing when the font lists could not be made).
    void DrawText(const char* text);
    // A text height in pixels at the view's zoom (option "Text Size").
    int ScaleTextHeight(int height) const;
    void DrawBackgroundImage();
    // Command 33273: asks for a picture and shows it behind the scene.
    void OnBackImage();
    // Loads the picture and switches the background image on; false, with a
    // message and the background off, when the file cannot be read.
    bool SetBackgroundImage(const char* path);
    void DestroyWindow() override;
    CGLBitmapFont m_Font;
    CBackImage m_BackImage;

    // ---- Camera hooks -----------------------------------------------------------
    bool GetSceneExtent(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    void FitToScene() override;
    void ClearTemporaries() override;
    int ReadCatchDistOption() override;
    double ReadAngleAlignmentOption() override { return GetView3dOptions().AngleAlignment(); }
    bool FindNearestFigurePoint(const CPoint3d& p, CPoint3d& out) override;
    bool GetSceneZRange(double& zmin, double& zmax) override;
    bool GetSceneCenter(CPoint3d& centre) override;
    // The document's construction grid, when there is one, over the view
    // rectangle.
    void RefitGrid() override;

    // ---- Camera commands ----------------------------------------------------------
    // 32850: a user rotation centre returns to the origin; otherwise the
    // point box asks for one.
    void ToggleRotationCentre();
    // 33148: off turns the plan view back; on asks for a line to look along.
    void ToggleViewAlongLine();
    // 33157: perspective on or off.
    void TogglePerspective();
    // Told of every perspective switch (switched true) and of every redraw
    // (false), so that the application's perspective box follows the camera.
    static void (*s_PerspectiveObserver)(CView3d* view, bool switched);
    // Told when a view goes away, so that nothing keeps showing its camera.
    static void (*s_ViewClosing)(CView3d* view);
    int m_ViewAlongLine = 0;

    // Called by the frame when its child window is (de)activated. Another
    // document's frame taking over ends this document's running command and
    // closes the input boxes of both; the main window coming back to the
    // same frame (after a box or another program had the focus) changes
    // nothing.
    void OnFrameActivate(bool activate);
    // The view of the frame activated last (null once it is gone).
    static const CView3d* s_LastActive;
    void EnterPlaneMode() { m_PlaneMode = 1; }
    // Leaving work-plane mode also hides the document's construction grid.
    void LeavePlaneMode();
    void SetLookAroundMode(int on) { m_LookAround = on; }
    // The figure's box along the view axes fills the view.
    void ZoomToFigure(CFigure* figure);
    // Looks along Z at the sketch with X to the right and Y up, its box in
    // that frame filling the view (a sketch opened for editing is seen
    // flat and whole).
    void ZoomToSmartLine(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CFigure* line);
    // The whole view's reset: the stored state, interaction and temporaries.
    void ResetView();
    // The perspective camera back to its defaults.
    void ResetCamera();
    void SetRenderMode(short mode);
    // ---- Temporaries and flashes (View3dTemp.cpp) ------------------------------
    // A white marker at a point, a white circle in the view plane, or a
    // segment in the highlight colour, shown by one frame (the next frame
    // drops it).
    void FlashPoint(const CPoint3d& p);
    void FlashCircle(const CPoint3d& centre, double radius);
    void AddTempSegment(const CPoint3d& a, const CPoint3d& b);
    // Temporary polylines (arrows, segments) owned by the view until
    // ClearTemporaries; 0 added, 1 refused (null).
    int AddTempLine(CLine* line);
    void RemoveLastTempLine();
    // A direction arrow at p: a wire cone from 0.6 of the mark size to the
    // tip p + dir x mark size, then back to p; 1 when the length is under
    // 0.1 or over 1e6. Redraws.
    int AddDirectionArrow(const CPoint3d& p, const CPoint3d& dir, COLORREF colour);
    // A short cone from p to p + dir x mark size / 4. Redraws.
    int AddShortArrow(const CPoint3d& p, const CPoint3d& dir, COLORREF colour);
    std::vector<CLine*> m_TempLines;  // owned
    // Temporary figures drawn with the scene until ClearTemporaries; 0
    // added, 1 refused (null, with a message, or empty, which the caller
    // keeps).
    int AddTempFigure(CFigure* figure);
    CFigure* GetLastTempFigure() const { return m_TempFigures.empty() ? nullptr : m_TempFigures.back(); }
    void RemoveLastTempFigure();
    // Yellow temporary lines showing a turn about an axis through the
    // centre: a quarter arc of radius view width / 7, a cone at its end and a
    // cone on the axis. 1 when the axis has no direction. Redraws.
    int AddRotationArrow(const CPoint3d& centre, const CPoint3d& axis);
    // One unlit GL point (nothing in quiet mode); a marker is a point of
    // size 4 (1 in quiet mode).
    void DrawPoint(const CPoint3d& p, COLORREF colour, float size);
    void DrawMarker(const CPoint3d& p, COLORREF colour);
    // Knot markers (window/Knot.cpp), owned by the view until its
    // temporaries are cleared; drawn after the scene. Adding answers 1 for
    // null; removing takes away the marker of the same knot (1: none).
    int AddTempKnot(CKnot* knot);
    int RemoveTempKnot(const CSelectPrim& prim);
    void ClearTempKnots();
    void DrawTempKnots();
    std::vector<CKnot*> m_TempKnots;  // owned
    // The scene once more with the animation flag set (a dynamic group
    // calls it before its frames); answers whether a frame was drawn.
    bool RenderForAnimation();
    bool m_Animating = false;

    // ---- Clipboard, background colour, thumbnail (View3dCommands.cpp) ------
    // The view's picture as the clipboard takes it: the last frame, its
    // width cut down to a multiple of 4. Null without a document.
    CBitmap GetViewPicture();
    // Command 33140: the picture on the clipboard; false when there is none.
    bool CopyViewToClipboard();
    // Command 32852 after the colour is chosen: the background and the
    // highlight colour (its complement; near-white for black).
    void SetBackgroundColour(COLORREF colour);
    static COLORREF HighlightForBackground(COLORREF background);
    // Command 33225 of the macro editor: the camera as the five lines a
    // macro records (projection, camera angle, eye, target, rectangle).
    std::vector<CString> SceneParameterLines() const;
    // The document's thumbnail: the scene shown smaller in quiet mode, its
    // central width x height pixels (white outside the window) as a packed
    // 24-bit bottom-up DIB body; the view looks the same afterwards. false
    // when no picture can be had.
    bool MakeThumbnail(int width, int height, std::vector<BYTE>& pixels);
    // The view shows a document without being one of its views (the
    // perspective box's camera plan); null detaches it.
    void AttachDocument(CVexoDoc* doc);

    bool m_bFrameActive = false;
    int m_ShowKnots = 0;
    // Light display (command 33214): light figures show and shine only while on.
    int m_ShowLights = 0;
    void ToggleLightDisplay();
    // Command 32861 "Обновить".
    void OnRefresh();
    int m_QuietMode = 0;
    bool m_FirstFrameDone = false;
    std::vector<CFigure*> m_TempFigures;  // owned

    // ---- Input loop, hover tracking and overlays (View3dInput.cpp) --------
    void OnLButtonDblClk(UINT flags, CPoint p) override;
    void OnMButtonUp(UINT flags, CPoint p) override;
    void OnTimer(UINT_PTR id) override;
    // Key messages of the nested loop: the view's accelerators first.
    bool PreTranslateMessage(const MSG& msg) override;
    // The nested message loop of drags and waits: takes the view's next
    // input message, dispatches it (Esc excepted) and answers whether it was
    // of the awaited kind, with its key flags and client position. Esc
    // answers false at once. F2 asks for a repeat: the next awaited message
    // is let through as many times as F2 was pressed. When no input can come
    // any more (window destroyed, program quitting) it answers true so that
    // every wait ends, and sets m_InputClosed.
    bool TrackInput(UINT awaited, int& keyFlags, int& x, int& y) override;
    // Shows the current rubber line over the last frame at once.
    void DrawRubberLine() override;
    void EndRubberLine() override;
    // Cursor feedback of point input: 0 nothing, 1 point, 2 midpoint,
    // 3 tracking line or segment. Arms the hover timers.
    int HoverFeedback(int keyFlags);
    void ArmPointTimer(const CPoint3d& point);
    void ArmSegmentTimer(const CSelectPrim& prim);
    // Shows one of the view's cursors (kCursor...).
    void SetViewCursor(UINT resourceId);
    // The finished frame into m_FrameTexture (needs the context current).
    void CopyFrameToTexture();
    // What the overlay-only repaint draws over the frame: the rubber
    // rectangle of modes 2 and 5, the rubber line of mode 7.
    void GetOverlayPaths(std::vector<view3d::COverlayPath>& paths) const;
    // Repaints only the overlays over the stored frame.
    void RepaintOverlay();

    // F2 presses not yet used by TrackInput (all views share it).
    static int s_RepeatCount;
    BYTE m_HoverArmed = 0;
    BYTE m_PointTimerPending = 0;
    CPoint3d m_PendingPoint;
    BYTE m_SegmentTimerPending = 0;
    LINE_2P m_PendingSegment;
    int m_RubberEndPos[2] = {0, 0};
    int m_RubberSecondPos[2] = {0, 0};
    int m_RectEnd[2] = {0, 0};
    unsigned m_FrameTexture = 0;
    int m_FrameTextureSize[2] = {0, 0};
    UINT m_CursorId = 0;
    BYTE m_InputClosed = 0;

    // The view a figure's drawing or a pick hands around.
    static CView3d* FromHandle(const CView3d* v) { return const_cast<CView3d*>(v); }
    // Connects the geometry, curve and command hooks to 3D views (once).
    static void InstallViewHooks();
    // Commands an area of the application answers in the 3D view itself,
    // ahead of the document's (which a 2D view may answer otherwise): each
    // view runs every registrar when it registers its own commands.
    using CommandRegistrar = void (*)(CView3d* view);
    static void AddCommandRegistrar(CommandRegistrar registrar);
    // Command 57637: a text on the clipboard becomes a text figure at the
    // origin (height 10, angle 0); false when nothing was pasted.
    bool PasteText();
    // True while the pointer is a 3D view that has not been destroyed.
    static bool IsLive(const CView3d* v);

private:
    // The bitmap font's lists in the view's context (at GL set-up).
    void CreateFontLists();
    // The font lists and the background texture of the view's context.
    void ReleaseGLObjects();
    // Name labels over the finished scene, in the same frame.
    void DrawNames();
    // Temporary figures and lines with the scene, flashes over it.
    void DrawTemporaries();
    void DrawTempLines();
    void DrawFlashes();
    // Shows the marks by one full frame.
    void ShowFlash(CFlashMark mark);
    std::vector<CFlashMark> m_Flashes;
    void RegisterTextCommands();
    void RegisterCommands();
    // The camera drag of a press that no command took.
    void StartCameraDrag(UINT flags);
    // The overlay-only paint of OnDrawGL; false when a full frame is needed.
    bool PaintOverlayOnly();
    // The end of a full frame: copied for the overlays, which are drawn on it.
    void FinishFrame();
    bool m_OverlayOnly = false;
    bool m_bCommandsRegistered = false;
    int m_DragStart[2] = {0, 0};
};

// The central width x height pixels of a picture (white where the picture
// is smaller) as a packed 24-bit bottom-up DIB body.
// What the command road asks of a 2D view, answered by the window that
// owns 2D views: its cursor in model coordinates (false when the pointer is
// not a live 2D view), a repaint and the end of its commands.
struct CView2dAccess {
    bool (*cursor)(CView2d* view, CPoint3d& p) = nullptr;
    void (*redraw)(CView2d* view) = nullptr;
    // Every 2D view of the document ends its own command.
    void (*endCommands)(CVexoDoc* doc) = nullptr;
};
void SetView2dAccess(const CView2dAccess& access);

void CropCentreOfPicture(const CBitmap& picture, int width, int height, std::vector<BYTE>& pixels);

// The first 3D view of a document (null when it has none).
CView3d* FindView3d(CVexoDoc* doc);

class CDimens;
// The driving dimension of a shown sketch nearest to the cursor of the
// view's last press, within the pick tolerance; null when none.
CDimens* PickSketchDimension(CVexoDoc* doc, CView3d* view);
