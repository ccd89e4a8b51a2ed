// The document's views as the shell makes them: the 3D view (OpenGL) of
// the "Modell" tab and the 2D drawing views of the drawing tabs. A 2D view
// shows the document's figures in their XY plane, in millimetres, through
// each figure's 2D drawing, in the metric mapping (0.1 mm, y up).
#pragma once

#include "document/command_protocol.h"
#include "document/view2d_state.h"
#include "drafting/move_frame.h"
#include "drafting/sheet_undo.h"
#include "drafting/view2d_mapping.h"
#include "platform/frame.h"
#include "view3d/window/View3d.h"

#include <functional>
#include <vector>

class CDraft;
class CVexoDoc;
struct CPrintJob;

class CView2d : public CView {
    DECLARE_DYNCREATE(CView2d)
public:
    CView2d();
    ~CView2d() override;

    // What the document file stores of the view.
    CView2dState m_State;
    // Offsets and logical units per model millimetre of the last drawing:
    // a model point (x, y) went to ((x + m_OffsetX)·m_DrawScale,
    // (y + m_OffsetY)·m_DrawScale).
    double m_OffsetX = 0.0, m_OffsetY = 0.0;
    double m_DrawScale = 10.0;
    // Knot markers: the switch and their size in logical units (1.5 mm).
    BYTE m_DrawKnots = 0;
    double m_KnotSize = 15.0;
    // Printing: the origin and scale (paper mm per model mm) the preview
    // set, and the outline-only switch while the preview is dragged.
    double m_PrintOriginX = 0.0, m_PrintOriginY = 0.0;
    double m_PrintScale = 1.0;
    int m_OutlineOnly = 0;

    // The sheet the view shows (borrowed from the document); null: the
    // document's figures in plan.
    void SetDraft(CDraft* sheet);
    CDraft* GetDraft() const { return m_Sheet; }
    // The drawing's extents in paper mm (sheet) or model mm (figures); the
    // values stay when there is neither.
    void GetExtents(double& xmin, double& xmax, double& ymin, double& ymax);
    // The label of this view's tab.
    void SetTabTitle(const char* name);

    // The conversions and zoom steps over the stored state and the screen
    // the view was last painted on.
    CView2dMapping& Mapping() { return m_Mapping; }
    CPoint3d ScreenToModel(int x, int y) const { return m_Mapping.ScreenToModel(x, y, true); }

    void ZoomIn();
    void ZoomOut();
    // Fits the document's figures in XY; nothing without a document or
    // figures.
    void ZoomAll();

    // ---- Commands of the view ----------------------------------------------
    // A command is a callback the view calls with flag 1 when it starts and
    // flag 0 with the keys and the window position of each event.
    using Callback = std::function<void(CView2d* view, int flag, UINT keys, int x, int y)>;
    // What a release finishes (called with flag 0).
    using ReleaseAction = std::function<void(CView2d* view, int flag)>;
    // Modes: 0 idle (selection, the frame, pan and zoom drags), 1 zoom
    // rectangle armed, 2 zoom rectangle being dragged, 3 drag command armed,
    // 4 drag in progress (every move calls the callback), 5 click command
    // (every press calls the callback).
    short m_Mode = 0;
    short m_SavedMode = 0;
    Callback m_Callback;
    // Called once at the next release of the left button, then cleared.
    Callback m_ReleaseCallback;
    ReleaseAction m_ReleaseAction;
    // What "Повторить" runs again: the last drawing command started.
    std::function<void()> m_RepeatHandler;
    // The last two mouse positions the handlers took (window pixels): the
    // anchor and the moving corner of the rubber rectangle; the cursor.
    CPoint m_LastPoint, m_PrevPoint, m_CursorPos;
    int m_ButtonDown = 0;
    // The press that follows a double click's edit (not a press of its own).
    bool m_SkipNextPress = false;
    // Dragging pans (Ctrl or the middle button) or zooms (Shift, or the
    // middle button with Ctrl or Shift).
    short m_Pan = 0, m_ZoomDrag = 0;
    // A line that follows the cursor from a pixel (click-by-click lines).
    int m_RubberLine = 0;
    CPoint m_RubberStart;
    // The snap marker a command shows while the cursor moves: 0 none, 1 the
    // point (a circle of m_KnotSize logical units round it) or else the
    // line a click would take, 3 the circle whose radius it would take.
    BYTE m_MarkerKind = 0;
    // What is on screen: 0 nothing, 1 a point, 2 a line, 3 a circle.
    BYTE m_MarkerShown = 0;
    CPoint3d m_MarkerA, m_MarkerB;
    double m_MarkerRadius = 0.0;
    // Starts showing markers of a kind (a command calls it after its start);
    // the command's end stops them.
    void SetSnapMarker(int kind);
    // The marker for a model point (sheet units with a sheet); true when
    // what is shown changed.
    bool UpdateSnapMarker(const CPoint3d& q);
    // Starts a click command: the prompt, the start call, then mode 5.
    // "No active Doc!" and nothing without a document.
    void StartCommand(Callback fn, UINT promptId);
    // Starts a drag command: the prompt, the start call, then mode 3; the
    // press makes it mode 4 and the moves call it.
    void StartDragCommand(Callback fn, UINT promptId);
    void StartDrag(Callback fn);
    // Select, then run: the user drags a rectangle (or clicks); at the
    // release the figures it touches are framed and fn runs once with flag 0.
    // Modes 6 (armed) and 7 (dragging).
    void StartSelectThenRun(Callback fn);
    void StartRubberLine(int x, int y);
    // Repaints only what lies over the drawing (rubber band, rubber line,
    // markers), inverting the pixels of the drawing painted last, which is
    // not drawn again.
    void RedrawOverlay();
    // A marker (a circle of m_KnotSize) round a model point (sheet units with
    // a sheet) until the command ends or moves it.
    void ShowPointMarker(const CPoint3d& p);
    // The objects of the sheet (figures and views), else the document's
    // figures, parts included.
    int GetObjectCount();
    // Arms the zoom rectangle (command "Масштабировать"); a command running
    // goes on after the zoom.
    void StartZoomRect();
    void EndCommand();
    // The model point of the last handled mouse position (mm; divided by the
    // sheet scale with applySheetScale and a sheet).
    CPoint3d GetCursorModelPoint(bool applySheetScale) const;
    // A new figure to the sheet shown, else to the document with an undo
    // record; 1 when refused (and not taken).
    int AddFigure(CFigure* fig, bool refuseEmpty);
    // The figures added, as one undo step; those refused are destroyed.
    // The count taken.
    int AddFigures(const std::vector<CFigure*>& figures);
    // The figures about to change (moved, scaled), as one undo step.
    void RecordChanging(const std::vector<CFigure*>& figures);
    // The figures of the sheet or the document (own list) that touch the
    // box between two model points (sheet units with a sheet).
    std::vector<CFigure*> FiguresInBox(const CPoint3d& a, const CPoint3d& b);
    // The figures of a click or a rubber rectangle between two pixels: a
    // rectangle smaller than the pick tolerance is a click and takes the
    // nearest figure.
    std::vector<CFigure*> SelectInRect(CPoint a, CPoint b);
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnLButtonUp(UINT flags, CPoint p) override;
    void OnMButtonDown(UINT flags, CPoint p) override;
    void OnMButtonUp(UINT flags, CPoint p) override;
    void OnMouseMove(UINT flags, CPoint p) override;
    // The view's own menu: repeat, undo, zooms, deleting the sheet.
    void OnContextMenu(CPoint screen) override;
    void OnLButtonDblClk(UINT flags, CPoint p) override;
    // The move-and-rotate frame around the figure a click in idle mode
    // picked; dragging it moves or scales the figure.
    CContainer m_Container;
    // Undo of the figures of the sheet shown (added, deleted, changed).
    CSheetUndo m_SheetUndo;
    // Undo with the view focused: the sheet's last step, else the
    // document's undo.
    void OnUndo();
    // Takes the figure off the sheet or out of the document as one undo
    // step; 1 when it is in neither.
    int DeleteFigure(CFigure* fig);
    // Twice the capture radius in model mm (sheet units with a sheet).
    double GetPickTolerance() const;
    // The nearest figure of the sheet or the document within the pick
    // tolerance of a model point (sheet units with a sheet); null when none.
    CFigure* FigureNear(const CPoint3d& p);

    // Printing: the page count for the paper height (hundredths of a mm),
    // page n's offsets, one page drawn into a printer's context.
    CPrintJob MakePrintJob();
    int GetPrintPageCount(int paperHeight);
    void PrintPage(CDC* dc, int page, int paperHeight);
    void OnFilePrint();
    void OnFilePrintPreview();
    // The pages into a PDF file without asking; false with the reason.
    bool PrintToFile(const char* path, CString* why = nullptr);
    // Fits the drawing onto one page of the printer (the preview's "Авто").
    bool FitPrintToPage();
    // Whether the drawing at the print scale runs past the side of the
    // page (what lies there would not be printed).
    bool PrintCutsWidth();

    // The document's preview picture drawn by this view: the drawing at a
    // sixth of its scale, as 24-bit bottom-up rows (blue, green, red).
    bool MakeThumbnail(int width, int height, std::vector<BYTE>& pixels);

    void OnDraw(CDC* dc) override;
    void OnPaint(CDC* dc) override;
    void OnSize(int cx, int cy) override;
    void OnSetFocus() override;
    bool OnMouseWheel(UINT flags, short delta, CPoint p) override;

    // A knot marker of a figure: a circle (shape 0) or filled square
    // (shape 1) of m_KnotSize logical units around the model point; nothing
    // when its radius in model units exceeds the limit.
    void DrawKnot(CDC* dc, const CPoint3d& p, double x0, double y0, double k, double limit, COLORREF colour,
                  int shape);
    // The shown sheet fits the window at the next paint (after a new view).
    void FitSheetOnNextPaint() { m_FitOnPaint = m_Sheet != nullptr; }

private:
    // The printer page's size (mm) and the drawing's extents.
    void PageAndExtents(int& h, int& v, double& xmin, double& xmax, double& ymin, double& ymax);
    // The sheet shown takes the figure (a drawing view among its views);
    // false when it refuses it.
    bool SheetTakes(CFigure* fig);
    CVexoDoc* Doc() const;
    void DrawFigures(CDC* dc);
    // The rubber rectangle and rubber line over the drawing.
    void DrawRubber(CDC* dc);
    void ShowCursorPosition(CPoint p);
    bool m_RubberRect = false;
    // The drawing as last painted, under the overlay; reused while only the
    // overlay changes.
    CBitmap m_Drawing;
    bool m_OverlayOnly = false;
    // Title, paper and orientation of a print job.
    void MakePrintJobBase(CPrintJob& job);
    CView2dMapping m_Mapping;
    CDraft* m_Sheet = nullptr;
    bool m_FitOnPaint = false;
};

// Whether the pointer is a 2D view that still exists (commands hand views
// around as bare pointers).
bool IsLiveView2d(const CView2d* v);
// Before a tool box changes the attributes of figures (their width or
// style): a sheet's figures are copied into the undo of the sheet's 2D view,
// all as one step; the document's are handed to the document's undo
// (CFigure::Accept). Answers whether any document figure was, so that the
// caller writes the document's step only then.
bool AcceptAttributeChange(CVexoDoc* doc, const std::vector<CFigure*>& figures);

// The dialog a double click on a sheet's frame opens; the drawing area
// installs it.
void SetSheetEditor(void (*edit)(CDraft* sheet, CView2d* view));

// Figures that take the mouse themselves in an idle view (tables: their
// grid lines, cell ranges and in-place editing). The filter sees each left
// press (0), move (1), release (2) and context-menu request (3, at a client
// point) first and returns true when it used the event. The production area
// installs it.
using View2dMouseFilter = bool (*)(CView2d* view, int event, UINT flags, CPoint p);
void SetView2dMouseFilter(View2dMouseFilter filter);
// The drawing area's commands of every 2D view, installed on each view as
// it is made.
void SetView2dCommandInstaller(void (*install)(CView2d* view));
// A document command's work function that takes its clicks from a 2D view
// (it is handed the CView2d). Others expect a 3D view and never see a 2D
// view's clicks.
void AcceptView2dClicks(WorkFunction work);
