// The document's side of interactive commands.
//
// A command is a work function: (flag, document, argument). Flag 1 starts it
// with whatever its starter passed; flag 0 delivers one input event, and for
// a click or a drag step in a 3D view the argument is that view (CView3d*).
// Only the low 16 bits of the flag are meaningful. The document keeps one
// current work function and an input mode (0 clicks deliver points, 3 the
// next press starts a drag whose moves are delivered, 4 rubber-band
// selection); see CVexoDoc::mouse_input and the other installers.
//
// Everything on this road that needs a window (the 3D views' pick geometry
// and cursors, the modeless boxes, grips, the stop request of the
// application) goes through CInteractionHooks, which the view and shell code
// install; the selection itself is the document's (document/selection.h)
// and only its dialog is the shell's. Without them the document runs
// commands as a plain model: tests drive the road with synthetic clicks.
#pragma once

#include "geometry/point3d.h"
#include "geometry/selectprim.h"
#include "platform/types.h"

#include <string>
#include <vector>

class CCommandLast;
class CFigure;
class CFillet;
class CVexoDoc;
class CView2d;
class CView3d;
class CPickView;

// A work function.
using WorkFunction = void (*)(int flag, CVexoDoc* doc, void* argument);
// A document command handler that Repeat runs again.
using DocCommandFn = int (*)(CVexoDoc* doc);

// Input modes (CVexoDoc::m_InputMode).
enum : WORD {
    INPUT_POINTS = 0,
    INPUT_DRAG = 3,
    INPUT_RUBBER_BAND = 4,
};

// String-table ids of the protocol's texts.
enum : UINT {
    IDS_DONE = 166,                 // "Готово."
    IDS_PICK_OBJECT = 105,          // "Укажите объект, пожалуйста."
    IDS_ENTER_POINT = 172,          // "Введите пожалуйста Точку"
    IDS_PICK_OR_RECT = 420,         // "Укажите объект или выберите объекты прямоугольником"
    IDS_NO_ACTIVE_DOC = 296,        // "Нет Активного Документа!"
    IDS_BAD_DOCUMENT = 366,         // "Плохой документ"
    IDS_NULL_DOCUMENT = 367,        // "CVexoDoc==NULL"
    IDS_OBJECT_NOT_FOUND = 32838,   // "Объект не найден"
    IDS_POINT_NOT_FOUND = 194,      // "Точка не найдена!"
    IDS_RADIUS_NOT_FOUND = 292,     // "Радиус не найден!"
    IDS_LINE_NOT_FOUND = 1128,      // "Линия не найдена"
    IDS_NO_INTERSECTION = 360,      // "Нет пересечения"
};

// A new hook also joins the start-up test of the installed hooks
// (tests/view3d_window/hooks_test.cpp).
// What the command road needs of the windows. Every operation has an inert
// default: a document without windows has no 3D view, no boxes and no
// cursor, and its picks report a missing view.
class CInteractionHooks {
public:
    virtual ~CInteractionHooks() = default;

    // ---- 3D views ---------------------------------------------------------
    // The pick geometry of a 3D view (document/pick_view.h); null when the
    // pointer is not a 3D view (the picks then report "BAD pview!=CView3d").
    virtual CPickView* GetPicker(CView3d*) { return nullptr; }
    // The document's first 3D view, null when it has none.
    virtual CView3d* GetView3d(CVexoDoc*) { return nullptr; }
    // Every 3D view of the document (end_scan ends the rubber line in each).
    virtual void GetViews3d(CVexoDoc* doc, std::vector<CView3d*>& out)
    {
        if (CView3d* v = GetView3d(doc)) out.push_back(v);
    }
    // Every 2D view of the document ends its current command.
    virtual void EndViewCommands2d(CVexoDoc*) {}
    // The cursor of a 2D view in model coordinates (the shown sheet's scale
    // applied); false when the pointer is not a 2D view.
    virtual bool GetCursorModelPoint2d(CView2d*, CPoint3d&) { return false; }
    // Invalidates, erases and repaints a 2D view at once.
    virtual void Redraw2d(CView2d*) {}
    // The application's cross cursor in the view.
    virtual void SetCrossCursor(CView3d*) {}
    // The main window takes the keyboard focus.
    virtual void FocusMainWindow() {}
    // A white marker at a point, a white circle, a temporary segment; each
    // re-renders the view.
    virtual void FlashPoint(CView3d*, const CPoint3d&) {}
    virtual void FlashCircle(CView3d*, const CPoint3d& /*centre*/, double /*radius*/) {}
    virtual void AddTempSegment(CView3d*, const CPoint3d&, const CPoint3d&) {}
    // After the local coordinate system changed: the view's rotation centre
    // goes back to the origin and, with fit, the view is fitted to the scene.
    virtual void RecentreView(CView3d*, bool /*fit*/) {}

    // ---- Application ------------------------------------------------------
    // Clears the stop request of long operations (CVexoApp::ClearStop).
    virtual void ClearStop() {}
    // Runs a palette's Repeat action (CCommandLast::Run); 0.
    virtual int RunCommandLast(CCommandLast*) { return 0; }

    // ---- Boxes, selection, grips, frame -------------------------------------
    // Hides the document's open modeless boxes in their fixed order (the
    // selection box, smart-line and polyline boxes, the scan-point box, the
    // 2D and 3D point boxes, the fillet box, the further box, then the
    // material-family and texture boxes through their own cancel).
    virtual void CloseModelessBoxes(CVexoDoc*) {}
    // After the document ended a command: hide the move-and-rotate frame,
    // tell the floor box, clear the grips when the floor box is inactive.
    virtual void AfterEndScan(CVexoDoc*) {}
    // Grips re-read their points after a button release.
    virtual void UpdateGrips(CVexoDoc*) {}
    // True when the move-and-rotate frame takes the release of a drag.
    virtual bool FrameTakesRelease(CVexoDoc*, CView3d*) { return false; }
};

void SetInteractionHooks(CInteractionHooks* hooks);
CInteractionHooks& GetInteractionHooks();

// The wall-flag word of a solid (the solids code installs the reader; until
// then every solid answers 0).
using SolidWallFlagReader = WORD (*)(CFigure* solid);
void SetSolidWallFlagReader(SolidWallFlagReader reader);

// What the picks need of curve figures (the curves code installs them;
// until then a picked fillet shows no circle and no two figures cross).
struct CurvePickServices {
    // The circle of a fillet record (CFigure::GetFillet); false for null.
    bool (*filletCircle)(const CFillet* fillet, CPoint3d& centre, double& radius) = nullptr;
    // The crossing points of two figures that are both curves, in an array
    // the caller frees with std::free; 0 when they are not both curves or
    // do not cross.
    int (*crossings)(CFigure* first, CFigure* second, CPoint3d*& points) = nullptr;
};
void SetCurvePickServices(const CurvePickServices& services);

// A figure remembered from one input event to the next. A command keeps
// this, never a CFigure*: an undo between two clicks may delete the figure,
// and the reference then simply resolves to null.
class CFigureRef {
public:
    CFigureRef() = default;
    explicit CFigureRef(const CFigure* figure) { Set(figure); }
    void Set(const CFigure* figure);
    void Reset() { m_Set = false; m_Prim = CSelectPrim(); }
    bool IsSet() const { return m_Set; }
    // The figure now, looked up in the document; null when it is gone.
    CFigure* Get(CVexoDoc* doc) const;
    const CSelectPrim& Prim() const { return m_Prim; }

private:
    CSelectPrim m_Prim;
    bool m_Set = false;
};

// Installs the document's expression evaluator for typed points and values
// (CPoint3d::ParseParametric): each token is evaluated over the active
// document's named parameters; a decimal comma counts as a decimal point.
// Installed at start-up by the document code itself.
void InstallDocumentParamEvaluator();

// The prompt of a modal edit (a figure's or a dimension's own dialog) for as
// long as the edit runs. When it is over, accepted or not, the prompt goes:
// a command still waiting in the active document gets its own prompt back,
// otherwise the status bar says "Готово.".
class CModalEditPrompt {
public:
    explicit CModalEditPrompt(UINT promptId);
    ~CModalEditPrompt();
    CModalEditPrompt(const CModalEditPrompt&) = delete;
    CModalEditPrompt& operator=(const CModalEditPrompt&) = delete;

private:
    std::string m_Before;
};
