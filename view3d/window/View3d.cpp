#include "view3d/window/View3d.h"

#include "document/command_protocol.h"
#include "curves/figures/curveview.h"
#include "curves/pointlist/line.h"
#include "document/figure.h"
#include "document/group.h"
#include "document/lightsrc.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/selectprim.h"
#include "materials/texture.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "view3d/core/glcolor.h"
#include "view3d/core/grid3d.h"
#include "view3d/core/material_gl.h"
#include "view3d/core/render.h"
#include "view3d/core/view_hooks.h"
#include "view3d/window/frame_hooks.h"
#include "view3d/window/view_shell.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <set>

IMPLEMENT_DYNCREATE(CView3d, CGLView)

namespace {

// Each step of a dynamic group's motion is drawn at once, so the click shows
// the door or drawer swinging rather than only its end position.
void DrawGroupAnimationFrame(CGroupDynamic* group, int, int)
{
    CVexoDoc* doc = group ? group->GetDocument() : nullptr;
    if (CView3d* view = doc ? doc->GetView3d() : nullptr) view->RenderForAnimation();
}

// Every live 3D view: the command road hands views around as bare
// pointers, and only these may be treated as views.
std::set<const CView3d*>& LiveViews()
{
    static std::set<const CView3d*> views;
    return views;
}

bool IsLiveView(const CView3d* v) { return v && LiveViews().count(v) != 0; }

CView3dPicker* PickerOf(const CView3d* v) { return IsLiveView(v) ? CView3d::FromHandle(v) : nullptr; }

CView2dAccess g_View2d;

class ViewInteraction : public CInteractionHooks {
public:
    bool GetCursorModelPoint2d(CView2d* v, CPoint3d& p) override { return g_View2d.cursor && g_View2d.cursor(v, p); }
    void Redraw2d(CView2d* v) override
    {
        if (g_View2d.redraw) g_View2d.redraw(v);
    }
    void EndViewCommands2d(CVexoDoc* doc) override
    {
        if (g_View2d.endCommands) g_View2d.endCommands(doc);
    }
    CView3dPicker* GetPicker(CView3d* v) override { return PickerOf(v); }
    CView3d* GetView3d(CVexoDoc* doc) override { return FindView3d(doc); }
    void GetViews3d(CVexoDoc* doc, std::vector<CView3d*>& out) override
    {
        if (!doc) return;
        for (CView* v : doc->Views())
            if (auto* v3 = DynamicDowncast<CView3d>(v)) out.push_back(v3);
    }
    void SetCrossCursor(CView3d* v) override
    {
        if (IsLiveView(v)) v->SetCursorShape(LoadStandardCursor(IDC_CROSS));
    }
    void FocusMainWindow() override { GetView3dShell().FocusMainWindow(); }
    void FlashPoint(CView3d* v, const CPoint3d& p) override
    {
        if (IsLiveView(v)) v->FlashPoint(p);
    }
    void FlashCircle(CView3d* v, const CPoint3d& centre, double radius) override
    {
        if (IsLiveView(v)) v->FlashCircle(centre, radius);
    }
    void AddTempSegment(CView3d* v, const CPoint3d& a, const CPoint3d& b) override
    {
        if (IsLiveView(v)) v->AddTempSegment(a, b);
    }
    void RecentreView(CView3d* v, bool fit) override
    {
        if (!IsLiveView(v)) return;
        v->m_RotCenter = CPoint3d(0, 0, 0);
        if (fit) v->FitToScene();
    }
    void CloseModelessBoxes(CVexoDoc* doc) override { GetView3dShell().CloseInputBoxes(doc); }
    void ClearStop() override { GetView3dShell().ClearStop(); }
    void AfterEndScan(CVexoDoc* doc) override
    {
        if (GetMoveFrameHooks().afterEndScan) GetMoveFrameHooks().afterEndScan(doc);
    }
    bool FrameTakesRelease(CVexoDoc* doc, CView3d* v) override
    {
        return IsLiveView(v) && GetMoveFrameHooks().takesRelease && GetMoveFrameHooks().takesRelease(doc);
    }
    int RunCommandLast(CCommandLast* last) override
    {
        GetView3dShell().RunCommandLast(last);
        return 0;
    }
};

const CView3dOptions* g_Options = nullptr;
CMoveFrameHooks g_MoveFrame;
CView3dShell* g_Shell = nullptr;

}  // namespace

void SetView2dAccess(const CView2dAccess& access) { g_View2d = access; }

void SetMoveFrameHooks(const CMoveFrameHooks& hooks) { g_MoveFrame = hooks; }

const CMoveFrameHooks& GetMoveFrameHooks() { return g_MoveFrame; }

void SetView3dOptions(const CView3dOptions* options) { g_Options = options; }

const CView3dOptions& GetView3dOptions()
{
    static const CView3dOptions none;
    return g_Options ? *g_Options : none;
}

void SetView3dShell(CView3dShell* shell) { g_Shell = shell; }

CView3dShell& GetView3dShell()
{
    static CView3dShell none;
    return g_Shell ? *g_Shell : none;
}

CView3d* FindView3d(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    for (CView* v : doc->Views())
        if (auto* v3 = DynamicDowncast<CView3d>(v)) return v3;
    return nullptr;
}

void CView3d::InstallViewHooks()
{
    static bool done = false;
    if (done) return;
    done = true;
    InstallViewProjectionHooks<CView3d>([](const CView3d* v) { return IsLiveView(v); });
    InstallRenderHooks(
        [](const CView3d* v) { return PickerOf(v); },
        [](const CView3d* v) { return IsLiveView(v) && v->m_ShowKnots != 0; },
        [](const CView3d* v, const CPoint3d& p, COLORREF colour, float size) {
            if (IsLiveView(v)) {
                CView3d::FromHandle(v)->DrawPoint(p, colour, size);
                return;
            }
            // A figure drawn without a window view (offscreen pictures).
            glPointSize(size);
            glColor3ub(GetRValue(colour), GetGValue(colour), GetBValue(colour));
            glBegin(GL_POINTS);
            glVertex3d(p.x, p.y, p.z);
            glEnd();
            glPointSize(1.0f);
        });
    static ViewInteraction interaction;
    SetInteractionHooks(&interaction);
    SetCurveArrowHook([](CView3d* v, const CPoint3d& base, const CPoint3d& dir, COLORREF colour, bool shortArrow) {
        if (!IsLiveView(v)) return 1;
        return shortArrow ? v->AddShortArrow(base, dir, colour) : v->AddDirectionArrow(base, dir, colour);
    });
    InstallTextOutputHooks();
    // Materials draw their textures through the texture loader (a texture
    // whose image cannot be read draws in the material's colours alone).
    SetMaterialTextureBinder([](CTexture& texture, bool preview) {
        if (texture.IsEmpty()) return false;
        if (preview) texture.BindPreview();
        else texture.Bind();
        if (!texture.LoadFailed()) return true;
        glDisable(GL_TEXTURE_2D);
        return false;
    });
}

bool CView3d::IsLive(const CView3d* v) { return IsLiveView(v); }

CView3d::CView3d()
{
    InstallViewHooks();
    LiveViews().insert(this);
    m_BackColor = RGB(0, 0, 0);
    g_bLightDisplayOff = m_ShowLights == 0;
}

const CView3d* CView3d::s_LastActive = nullptr;

CView3d::~CView3d()
{
    if (s_LastActive == this) s_LastActive = nullptr;
    if (s_ViewClosing) s_ViewClosing(this);
    LiveViews().erase(this);
    for (CFigure* f : m_TempFigures) delete f;
    for (CLine* l : m_TempLines) delete l;
    ClearTempKnots();
}

CVexoDoc* CView3d::GetDocument() const { return DynamicDowncast<CVexoDoc>(CView::GetDocument()); }

// ---- Frame ------------------------------------------------------------------

void CView3d::Redraw()
{
    if (!GetDocument() || !GetSafeHwnd()) return;
    // A command's changes are shown with what follows them.
    GetDocument()->FlushFigureChanges();
    // A shown grid not yet fitted to this view is built now, where it may
    // still ask for a larger step, not in the middle of the frame.
    if (CGrid3D* grid = GetDocumentGrid(GetDocument()); grid && grid->IsVisible() && !grid->IsBuilt()) RefitGrid();
    if (s_PerspectiveObserver) s_PerspectiveObserver(this, false);
    RedrawWindow();
}

void CView3d::RenderScene()
{
    CVexoDoc* doc = GetDocument();
    if (!doc) return;
    // The first frame of the program turns its view axonometric, unless
    // that view shows a camera read from a file.
    // A paint before the window has its size (while the start-up picture
    // shows) is not that frame: the new document resets the view after it.
    static bool s_InitialViewDone = false;
    if (!s_InitialViewDone && m_Width > 0 && m_Height > 0) {
        s_InitialViewDone = true;
        // A file's camera counts even when it is the plain top view, whose
        // matrix is the fresh one.
        const CView3dState fresh;
        if (doc->GetPathName().IsEmpty() && std::equal(m_ViewMatrix, m_ViewMatrix + 16, fresh.m_ViewMatrix))
            SetInitialView();
    }
    // A rectangle read from a file or an undo step keeps the proportions
    // of the window it was saved in; the picture must not stretch.
    KeepProportions();
    // The light figures read the light display of the view being drawn.
    g_bLightDisplayOff = m_ShowLights == 0;
    CTextOutputScope text(&m_Font, this);
    CRenderOptions options;
    options.axisFollowsView = GetView3dOptions().AxesLengthVariable();
    options.background = &m_BackImage;
    // Temporaries draw once the projection is set, before the document.
    options.drawTemporaries = [](CView3d* handle) {
        if (IsLiveView(handle)) handle->DrawTemporaries();
    };
    options.drawOverlay = [](CView3d* handle) {
        if (IsLiveView(handle) && GetMoveFrameHooks().draw) GetMoveFrameHooks().draw(handle->GetDocument(), handle);
    };
    glViewport(0, 0, std::max(m_Width, 1), std::max(m_Height, 1));
    RenderDocumentFrame(*this, this, doc, options);
}

void CView3d::DrawTemporaries()
{
    // Temporary figures in both passes, then the temporary lines; the
    // document draws next with the lighting the frame set up.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    for (CFigure* f : m_TempFigures) {
        for (int pass : {0, 1}) {
            g_TransparentPass = pass;
            f->Draw3D(this);
        }
    }
    g_TransparentPass = 0;
    DrawTempLines();
    DrawTempKnots();
    glPopAttrib();
}

void CView3d::OnInitGL()
{
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    CreateFontLists();
}

void CView3d::OnResizeGL(int cx, int cy)
{
    SetClientSize(cx, cy);
    KeepProportions();
}

void CView3d::OnSize(int cx, int cy)
{
    CGLView::OnSize(cx, cy);
    // Without GL the window's size is still the camera's.
    if (!HasGL()) {
        SetClientSize(cx, cy);
        KeepProportions();
    }
}

void CView3d::OnDrawGL()
{
    CVexoDoc* doc = GetDocument();
    if (!doc) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    // Input overlays alone repaint over the stored frame.
    if (PaintOverlayOnly()) return;
    RenderScene();
    DrawTrackingOverlays();
    DrawFlashes();
    DrawNames();
    m_FirstFrameDone = true;
    FinishFrame();
}

void CView3d::OnDraw(CDC* dc)
{
    // Without GL (offscreen platforms) the frame's matrices are still
    // captured, so picking works exactly as after a rendered frame.
    CRect r = GetClientRect();
    dc->FillSolidRect(r, RGB(m_Background[0], m_Background[1], m_Background[2]));
    if (GetDocument()) {
        KeepProportions();
        UpdateFrameScale();
        double zNear = -20000, zFar = 200000;
        GetDepthRange(zNear, zFar);
        CaptureMatrices(zNear, zFar);
        m_FirstFrameDone = true;
    }
}

void CView3d::OnInitialUpdate()
{
    CGLView::OnInitialUpdate();
    CVexoDoc* doc = GetDocument();
    if (!doc) return;
    // A file opened into this view has read its view state straight into
    // it (the shell's document hooks hand the view's state to the loader).
    RegisterCommands();
    // The view's keys come before the main window's while it has the focus.
    if (GetSafeHwnd()) UseAccelerators(view3d::kViewAccelerators);
    // Picking before the first paint uses the current camera.
    CaptureMatrices(-20000, 200000);
}

void CView3d::OnActivateView(bool) {}

void CView3d::OnFrameActivate(bool activate)
{
    m_bFrameActive = activate;
    if (!activate) return;
    if (s_LastActive == this) return;
    const CView3d* previous = s_LastActive;
    s_LastActive = this;
    if (IsLiveView(previous))
        if (CVexoDoc* before = previous->GetDocument()) before->CloseModelessBoxes();
    // The run's first frame has nothing running yet.
    static bool s_Started = false;
    const bool first = !s_Started;
    s_Started = true;
    CVexoDoc* doc = GetDocument();
    if (!doc || first) return;
    if (doc->work_function) doc->end_scan();
    doc->CloseModelessBoxes();
}

void CView3d::SetRenderMode(short mode)
{
    m_RenderMode = mode;
    Redraw();
}

void CView3d::ResetView()
{
    CView3dCamera::ResetView();
    Redraw();
}

void CView3d::ResetCamera()
{
    const CView3dState defaults;
    m_Eye = defaults.m_Eye;
    m_Target = defaults.m_Target;
    m_Up = defaults.m_Up;
    m_CameraAngle = defaults.m_CameraAngle;
    m_CameraPlaced = 0;
}

void CView3d::ClearTemporaries()
{
    for (auto it = m_TempFigures.rbegin(); it != m_TempFigures.rend(); ++it) delete *it;
    m_TempFigures.clear();
    for (auto it = m_TempLines.rbegin(); it != m_TempLines.rend(); ++it) delete *it;
    m_TempLines.clear();
    ClearTempKnots();
    ClearTrackingMarks();
}

// ---- Camera hooks --------------------------------------------------------------

bool CView3d::GetSceneExtent(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    CVexoDoc* doc = GetDocument();
    if (!doc) return false;
    double x0, x1, y0, y1;
    // Every type but the coordinate system and type 21.
    if (doc->GetSizeScene(X, Y, Z, 0x1FE7FFFF, &x0, &x1, &y0, &y1) != 0) return false;
    box.XMin = x0, box.XMax = x1, box.YMin = y0, box.YMax = y1;
    return true;
}

void CView3d::FitToScene()
{
    CView3dCamera::FitToScene();
    Redraw();
}

int CView3d::ReadCatchDistOption()
{
    const int d = GetView3dOptions().CatchDist();
    return d > 0 ? d : m_CatchDist;
}

bool CView3d::FindNearestFigurePoint(const CPoint3d& p, CPoint3d& out)
{
    CVexoDoc* doc = GetDocument();
    if (!doc) return false;
    CSelectPrim prim;
    double d = 0;
    if (doc->GetDistMinPoint(&p, &prim, 0x1FEFFFFF, &d) != 0) return false;
    return doc->GetPointOfPrim(&prim, &out) == 0;
}

bool CView3d::GetSceneZRange(double& zmin, double& zmax)
{
    CVexoDoc* doc = GetDocument();
    if (!doc) return false;
    zmin = -200000;
    zmax = 200000;
    return doc->GetZMinMax(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), &zmin, &zmax) == 0;
}

bool CView3d::GetSceneCenter(CPoint3d& centre)
{
    // The middle of the world box of the visible figures (the coordinate
    // system and type 21 left out, as the fit to the scene does).
    CVexoDoc* doc = GetDocument();
    if (!doc) return false;
    const CPoint3d X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    double x0, x1, y0, y1;
    if (doc->GetSizeScene(X, Y, Z, 0x1FE7FFFF, &x0, &x1, &y0, &y1) != 0) return false;
    double z0 = 0, z1 = 0;
    if (!GetSceneZRange(z0, z1) || z0 > z1) z0 = z1 = 0;
    centre = CPoint3d((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
    return true;
}

void CView3d::ZoomToFigure(CFigure* figure)
{
    if (!figure) return;
    CPoint3d X, Y, Z;
    GetViewAxes(X, Y, Z);
    CBoundBox box;
    figure->GetBoundBoxCS(X, Y, Z, box);
    if (box.XMin > box.XMax || box.YMin > box.YMax) return;
    FitViewBox(box.XMin, box.XMax, box.YMin, box.YMax, true);
}

void CView3d::ZoomToSmartLine(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CFigure* line)
{
    if (!line || X.Length() < 1e-12 || Y.Length() < 1e-12) return;
    CBoundBox box;
    line->GetBoundBoxCS(X, Y, Z, box);
    if (box.XMin > box.XMax || box.YMin > box.YMax) return;
    SetViewAxes(X, Y, Z);
    m_RefreshFigures = m_ViewTurned = 1;
    FitViewBox(box.XMin, box.XMax, box.YMin, box.YMax, true);
}

// ---- Camera commands -------------------------------------------------------------

namespace {

// The point box has filled the rotation centre of the document's view.
void RotationCentreTaken(int flag, CVexoDoc* doc, void*)
{
    if (flag != 0 || !doc) return;
    if (CView3d* v = FindView3d(doc)) {
        v->m_RotCenterFixed = 1;
        v->Redraw();
    }
}

// The click of "look along a line": the line under the cursor turns the view.
void ViewAlongLineWork(int flag, CVexoDoc* doc, void* argument)
{
    if (flag != 0 || !doc) return;
    auto* view = static_cast<CView3d*>(argument);
    if (!IsLiveView(view)) view = FindView3d(doc);
    if (!view) return;
    doc->end_scan();
    CSelectPrim prim;
    CPoint3d a, b;
    if (doc->PickLine(view, &prim, 0x1FEFFFFF) != 0 || doc->GetLine(&prim, a, b) != 0) return;
    view->ViewAlongLine(a, b);
    view->m_RefreshFigures = view->m_ViewTurned = 1;
    view->Redraw();
}

}  // namespace

void CView3d::ToggleRotationCentre()
{
    CVexoDoc* doc = GetDocument();
    if (m_RotCenterFixed) {
        m_RotCenterFixed = 0;
        m_RotCenter = CPoint3d();
        return;
    }
    if (doc) GetView3dShell().ShowPointBox(&m_RotCenter, doc, &RotationCentreTaken);
}

void CView3d::LeavePlaneMode()
{
    m_PlaneMode = 0;
    HideDocumentGrid(GetDocument());
}

void CView3d::RefitGrid()
{
    m_ViewChanged = 0;
    CGrid3D* grid = GetDocumentGrid(GetDocument());
    if (!grid) return;
    grid->FitToViewBox(m_ViewBox[0], m_ViewBox[1], m_ViewBox[3], m_ViewBox[2]);
}

void CView3d::ToggleViewAlongLine()
{
    CVexoDoc* doc = GetDocument();
    if (m_ViewAlongLine) {
        m_ViewAlongLine = 0;
        SetStandardView(view3d::kCmdViewTop);
        Redraw();
        return;
    }
    if (!doc) return;
    m_ViewAlongLine = 1;
    doc->SetMouseInputById(&ViewAlongLineWork, 187);
}

void CView3d::OnRefresh()
{
    // Figures with view-dependent data rebuild it; the first that answers
    // stops the command. Otherwise highlights and temporaries go.
    CVexoDoc* doc = GetDocument();
    if (!doc) return;
    for (int i = 0; i < doc->GetNumFigure(0); ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (!f) continue;
        if (f->RefreshForView(this) != 0) return;
        f->Unhighlight();
    }
    ClearTemporaries();
    Redraw();
}

void CView3d::ToggleLightDisplay()
{
    m_ShowLights = m_ShowLights ? 0 : 1;
    g_bLightDisplayOff = m_ShowLights == 0;
    Redraw();
}

void (*CView3d::s_PerspectiveObserver)(CView3d*, bool) = nullptr;
void (*CView3d::s_ViewClosing)(CView3d*) = nullptr;

void CView3d::TogglePerspective()
{
    SwitchPerspective();
    if (s_PerspectiveObserver) s_PerspectiveObserver(this, true);
    Redraw();
}

// ---- Input -----------------------------------------------------------------

void CView3d::StartCameraDrag(UINT flags)
{
    const bool ctrl = flags & MK_CONTROL, shift = flags & MK_SHIFT;
    m_DragRotate = m_DragPan = m_DragZoom = 0;
    if (m_PlaneMode) {
        if (ctrl || shift) m_DragPan = 1;
        else m_DragZoom = 1;
    } else if (ctrl && shift) {
        m_DragPan = m_DragZoom = 1;
    } else if (ctrl) {
        m_DragPan = 1;
    } else if (shift) {
        m_DragZoom = 1;
    } else {
        m_DragRotate = 1;
        if (!m_RotCenterFixed) m_RotCenterRequest = 1;
    }
}

void CView3d::OnLButtonDown(UINT flags, CPoint p)
{
    m_DownPos[0] = m_MovePos[0] = m_LastMouse[0] = p.x;
    m_DownPos[1] = m_MovePos[1] = m_LastMouse[1] = p.y;
    m_RubberEndPos[0] = m_RubberSecondPos[0] = m_RectEnd[0] = p.x;
    m_RubberEndPos[1] = m_RubberSecondPos[1] = m_RectEnd[1] = p.y;
    m_DownFlags = static_cast<int>(flags);
    m_ClickPoint = GetCursorPoint();
    m_HoverArmed = 0;
    SetCapture();
    CVexoDoc* doc = GetDocument();
    if (!doc) return;
    if (m_ViewMode == view3d::kModeZoomArmed) {
        m_ViewMode = view3d::kModeZoomRect;
        return;
    }
    // The running command (or the rubber band) takes the press first.
    if (doc->DeliverButtonDown(this, p.x, p.y, static_cast<int>(flags))) return;
    // Without a command the grips come before the camera.
    if (!doc->work_function && doc->TryGrips(this, static_cast<int>(flags), p.x, p.y)) return;
    // A click on a dynamic group's driven figure opens or closes it.
    if (!doc->work_function)
        if (auto* group = DynamicDowncast<CGroupDynamic>(doc->PickDynamicGroup(this))) {
            SetGroupAnimationFrameHook(&DrawGroupAnimationFrame);
            group->Animate();
            Redraw();
            return;
        }
    StartCameraDrag(flags);
}

void CView3d::OnLButtonUp(UINT flags, CPoint p)
{
    m_RotCenterRequest = 0;
    m_HoverArmed = 0;
    ReleaseCapture();
    const bool dragged = m_DragRotate || m_DragPan || m_DragZoom;
    m_DragRotate = m_DragPan = m_DragZoom = 0;
    if (m_ViewChanged) RefitGrid();
    if (m_ViewMode == view3d::kModeZoomRect) {
        m_ViewMode = m_SavedViewMode;
        ZoomToRect(m_DownPos[0], m_DownPos[1], p.x, p.y);
        SetStatusTextId(166);
        Redraw();
        return;
    }
    CVexoDoc* doc = GetDocument();
    if (!doc) return;
    const bool selecting = m_ViewMode == view3d::kModeRubberSelect;
    doc->DeliverButtonUp(this, p.x, p.y, static_cast<int>(flags));
    // The selection rectangle goes with its mode.
    if (selecting && m_ViewMode != view3d::kModeRubberSelect) RepaintOverlay();
    if (dragged && m_RenderMode == 0) {
        m_RefreshFigures = 1;
        Redraw();
    }
}

void CView3d::OnMouseMove(UINT flags, CPoint p)
{
    m_LastMouse[0] = p.x;
    m_LastMouse[1] = p.y;
    if (!m_FirstFrameDone) return;
    const CPoint3d w = ClientToWorld(p.x, p.y);
    GetView3dShell().ShowCursorPos(w.x, w.y, w.z);
    const int keys = static_cast<int>(flags);
    switch (m_ViewMode) {
    case view3d::kModeZoomArmed:
        SetViewCursor(view3d::kCursorZoom);
        return;
    case view3d::kModeZoomRect:
    case view3d::kModeRubberSelect:
        // The rectangle from the press to the cursor.
        m_RectEnd[0] = p.x;
        m_RectEnd[1] = p.y;
        RepaintOverlay();
        return;
    case view3d::kModeRubberLine: {
        const int dx = p.x - m_DownPos[0], dy = p.y - m_DownPos[1];
        m_HoverArmed = 1;
        m_MovePos[0] = m_DownPos[0];
        m_MovePos[1] = m_DownPos[1];
        m_DownPos[0] = p.x;
        m_DownPos[1] = p.y;
        HoverFeedback(keys);
        SnapRubberEnd(p.x, p.y, keys);
        // The line ends at the snapped end, not at the cursor.
        WorldToScreen(m_RubberEnd, m_RubberEndPos[0], m_RubberEndPos[1]);
        if (m_RubberSecondOn && m_RubberSecond)
            WorldToScreen(*m_RubberSecond, m_RubberSecondPos[0], m_RubberSecondPos[1]);
        if (m_DragPan && (dx || dy)) {
            PanByDrag(dx, dy);
            Redraw();
        } else {
            RepaintOverlay();
        }
        return;
    }
    case view3d::kModeSnapOnly:
        m_HoverArmed = 1;
        m_MovePos[0] = m_DownPos[0];
        m_MovePos[1] = m_DownPos[1];
        m_DownPos[0] = m_RubberEndPos[0] = p.x;
        m_DownPos[1] = m_RubberEndPos[1] = p.y;
        HoverFeedback(keys);
        return;
    default: break;
    }
    CVexoDoc* doc = GetDocument();
    if (!doc) return;
    if (m_ViewMode == view3d::kModeCommandDrag) {
        m_DownPos[0] = p.x;
        m_DownPos[1] = p.y;
        doc->DeliverMouseMove(this, p.x, p.y, keys);
        return;
    }
    m_MovePos[0] = m_DownPos[0];
    m_MovePos[1] = m_DownPos[1];
    m_DownPos[0] = p.x;
    m_DownPos[1] = p.y;
    if (m_Snapping == 1 && doc->HitGrip(this, keys, p.x, p.y)) {
        // Over a grip: the arrow says a press will drag it.
        m_CursorId = 0;
        SetCursorShape(LoadStandardCursor(IDC_ARROW));
        return;
    }
    if (m_Perspective && m_Walking && (flags & MK_RBUTTON)) {
        // The right button held walks the perspective camera.
        WalkByDrag(m_MovePos[0] - p.x, m_MovePos[1] - p.y);
        Redraw();
        return;
    }
    // A release the view never saw (outside the window) ends the drag.
    if (!(flags & (MK_LBUTTON | MK_MBUTTON))) m_DragRotate = m_DragPan = m_DragZoom = 0;
    if (!m_DragRotate && !m_DragPan && !m_DragZoom) {
        if (doc->work_function) SetViewCursor(view3d::kCursorCommand);
        else if (doc->PickDynamicGroup(this)) SetViewCursor(view3d::kCursorHand);
        else if (m_CursorId) {
            m_CursorId = 0;
            SetCursorShape(LoadStandardCursor(IDC_ARROW));
        }
        return;
    }
    const int dx = p.x - m_MovePos[0], dy = p.y - m_MovePos[1];
    if (dx == 0 && dy == 0) return;
    if (m_DragRotate && m_DragPan) {
        ZoomByDrag(dy);
    } else if (m_DragRotate) {
        int speed = GetView3dOptions().RotateViewSpeed();
        RotateByDrag(dx, dy, speed > 0 ? speed : 30);
    } else {
        if (m_DragPan) PanByDrag(dx, dy);
        if (m_DragZoom) ZoomByDrag(dy);
    }
    // The frame is painted before the next move is looked at; the toolkit
    // folds queued moves into one, so a slow frame never lags behind.
    Redraw();
}

void CView3d::OnMButtonDown(UINT flags, CPoint p)
{
    m_DownPos[0] = m_MovePos[0] = m_LastMouse[0] = p.x;
    m_DownPos[1] = m_MovePos[1] = m_LastMouse[1] = p.y;
    m_HoverArmed = 0;
    SetCapture();
    const bool ctrl = flags & MK_CONTROL, shift = flags & MK_SHIFT;
    m_DragRotate = m_DragPan = m_DragZoom = 0;
    if (m_PlaneMode && (ctrl || shift)) m_DragZoom = 1;
    else if (!m_PlaneMode && ctrl) {
        m_DragRotate = 1;
        if (!m_RotCenterFixed) m_RotCenterRequest = 1;
    } else if (!m_PlaneMode && shift) m_DragZoom = 1;
    else m_DragPan = 1;
}

void CView3d::OnRButtonDown(UINT, CPoint p)
{
    SetCapture();
    if (m_Perspective) {
        m_DownPos[0] = p.x;
        m_DownPos[1] = p.y;
        m_Walking = 1;
    }
}

void CView3d::OnRButtonUp(UINT, CPoint)
{
    ReleaseCapture();
    m_Walking = 0;
}

bool CView3d::OnMouseWheel(UINT flags, short delta, CPoint)
{
    if (delta == 0) return true;
    ZoomByWheel(delta, static_cast<int>(flags), GetView3dOptions().WheelSpeed(),
                GetView3dOptions().WheelReverse() ? 1 : 0);
    Redraw();
    return true;
}

void CView3d::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    CVexoDoc* doc = GetDocument();
    if (doc && key == VK_SPACE) {
        if (doc->CanRepeat()) doc->RunRepeat();
        return;
    }
    if (doc && key == VK_ESCAPE && doc->work_function) {
        if (!GetView3dShell().CancelPointInput(doc)) doc->end_scan();
        return;
    }
    CGLView::OnKeyDown(key, repeat, flags);
}

void CView3d::OnContextMenu(CPoint screen)
{
    if (m_Perspective) return;
    CMenu menu;
    if (!menu.LoadMenu(view3d::kMenuContext)) return;
    if (CMenu* sub = menu.GetSubMenu(0)) TrackPopupMenu(*sub, screen);
}

// ---- Commands ------------------------------------------------------------------

namespace {
std::vector<CView3d::CommandRegistrar>& CommandRegistrars()
{
    static std::vector<CView3d::CommandRegistrar> registrars;
    return registrars;
}
}  // namespace

void CView3d::RegisterCommands()
{
    if (m_bCommandsRegistered) return;
    m_bCommandsRegistered = true;
    using namespace view3d;
    const std::pair<UINT, short> modes[] = {{kCmdModeWire, 0},    {kCmdModeShaded, 1}, {kCmdModeColoured, 3},
                                            {kCmdModeTextured, 5}, {kCmdModeHidden, 10}, {kCmdModeHiddenDashed, 11}};
    for (auto [id, mode] : modes) {
        const short m = mode;
        OnCommand(id, [this, m] { SetRenderMode(m); });
        OnUpdateCommand(id, [this, m](CCmdUI* ui) { ui->SetRadio(m_RenderMode == m); });
    }
    OnCommand(kCmdShowKnots, [this] {
        m_ShowKnots = !m_ShowKnots;
        Redraw();
    });
    OnUpdateCommand(kCmdShowKnots, [this](CCmdUI* ui) { ui->SetCheck(m_ShowKnots ? 1 : 0); });
    OnCommand(kCmdFitAll, [this] { FitToScene(); });
    OnCommand(kCmdZoomIn, [this] { ZoomIn(); Redraw(); });
    OnCommand(kCmdZoomOut, [this] { ZoomOut(); Redraw(); });
    OnCommand(kCmdZoomRect, [this] {
        m_SavedViewMode = m_ViewMode;
        m_ViewMode = kModeZoomArmed;
        SetStatusTextId(261);
    });
    // The zoom commands work on the parallel rectangle only.
    for (UINT id : {kCmdZoomRect, kCmdZoomIn, kCmdZoomOut})
        OnUpdateCommand(id, [this](CCmdUI* ui) { ui->Enable(!m_Perspective); });
    OnCommand(kCmdRestoreView, [this] {
        RestoreView();
        Redraw();
    });
    OnUpdateCommand(kCmdRestoreView, [this](CCmdUI* ui) { ui->Enable(CanRestoreView()); });
    OnCommand(kCmdRotationCentre, [this] { ToggleRotationCentre(); });
    OnUpdateCommand(kCmdRotationCentre, [this](CCmdUI* ui) { ui->SetCheck(m_RotCenterFixed ? 1 : 0); });
    OnCommand(kCmdViewAlongLine, [this] { ToggleViewAlongLine(); });
    OnUpdateCommand(kCmdViewAlongLine, [this](CCmdUI* ui) { ui->SetCheck(m_ViewAlongLine ? 1 : 0); });
    OnCommand(kCmdShowLights, [this] { ToggleLightDisplay(); });
    OnUpdateCommand(kCmdShowLights, [this](CCmdUI* ui) { ui->SetCheck(m_ShowLights ? 1 : 0); });
    OnCommand(kCmdPerspective, [this] { TogglePerspective(); });
    OnUpdateCommand(kCmdPerspective, [this](CCmdUI* ui) { ui->SetCheck(m_Perspective ? 1 : 0); });
    const double tenDegrees = 3.14159265358979323846 / 18;
    OnCommand(kCmdTurnLeft, [this, tenDegrees] {
        TurnTarget(tenDegrees);
        Redraw();
    });
    OnCommand(kCmdTurnRight, [this, tenDegrees] {
        TurnTarget(-tenDegrees);
        Redraw();
    });
    OnCommand(kCmdCameraUp, [this] {
        RaiseCamera(m_WalkSpeed);
        Redraw();
    });
    OnCommand(kCmdCameraDown, [this] {
        RaiseCamera(-m_WalkSpeed);
        Redraw();
    });
    OnCommand(kCmdMoveSceneLeft, [this] { MoveSceneLeft(); });
    OnCommand(kCmdMoveSceneRight, [this] { MoveSceneRight(); });
    OnCommand(kCmdMoveSceneUp, [this] { MoveSceneUp(); });
    OnCommand(kCmdMoveSceneDown, [this] { MoveSceneDown(); });
    OnCommand(kCmdRefresh, [this] { OnRefresh(); });
    OnUpdateCommand(kCmdRefresh, [this](CCmdUI* ui) {
        CVexoDoc* doc = GetDocument();
        ui->Enable(doc && doc->GetNumFigure(0) > 0);
    });
    for (UINT id : {kCmdViewTop, kCmdViewYX, kCmdViewZX, kCmdViewFront, kCmdViewRight, kCmdViewBottom, kCmdViewBack,
                    kCmdViewLeft, kCmdViewSide, kCmdViewSideAnimated, kCmdAxonometry1, kCmdAxonometry2, kCmdAxonometry3, kCmdAxonometry4,
                    kCmdAxonometryB1, kCmdAxonometryB2, kCmdAxonometryB3, kCmdAxonometryB4})
        OnCommand(id, [this, id] {
            SetStandardView(id);
            Redraw();
        });
    // The view's picture on the clipboard; Copy does the same in the 3D
    // view, which has no figures of its own to copy.
    for (UINT id : {kCmdCopyView, kCmdEditCopy}) {
        OnCommand(id, [this] { CopyViewToClipboard(); });
        OnUpdateCommand(id, [this](CCmdUI* ui) { ui->Enable(GetDocument() != nullptr); });
    }
    OnCommand(kCmdBackgroundColour, [this] {
        static CColorDialog* box = nullptr;  // one for the program, as chosen last
        if (!box) box = new CColorDialog(RGB(m_Background[0], m_Background[1], m_Background[2]));
        if (box->DoModal() == IDOK) SetBackgroundColour(box->GetColor());
    });
    OnCommand(kCmdSceneParameters, [this] {
        if (CVexoDoc* doc = GetDocument())
            for (const CString& line : SceneParameterLines()) GetView3dShell().RecordMacroLine(doc, line.GetString());
    });
    RegisterTextCommands();
    GetView3dShell().RegisterDocumentCommands(GetDocument());
    for (CommandRegistrar registrar : CommandRegistrars()) registrar(this);
}

void CView3d::AddCommandRegistrar(CommandRegistrar registrar)
{
    std::vector<CommandRegistrar>& all = CommandRegistrars();
    if (registrar && std::find(all.begin(), all.end(), registrar) == all.end()) all.push_back(registrar);
}
