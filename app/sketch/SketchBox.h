// The parameter value box CDimensBox (dialog 465 "Значение параметра") that
// binds a driving dimension to a parameter or an expression, and the sketch
// editing toolbox CSketchBox (dialog 337 "   Редактирование Эскиза") that
// opens with a smart line edited as a sketch. Its buttons edit nodes,
// segment kinds and fillets, place, move and remove driving dimensions,
// make segments horizontal or vertical, nodes smooth or sharp, and bind an
// end of the sketch to another figure.
#pragma once

#include "app/shell/ModellForm.h"
#include "geometry/point3d.h"
#include "platform/dialog.h"

#include <functional>

class CDimens;
class CSmartLine;
class CVexoDoc;

class CDimensBox : public CDialog {
public:
    enum { IDD = 465, IDC_NAME = 1080, IDC_VALUE = 1468 };
    // The texts the dimension's owner gives: its parameter's name and
    // expression, or its own expression, or its value.
    explicit CDimensBox(CDimens* dimension, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    INT_PTR DoModal() override;

    CString m_strName;
    CString m_strValue;
};

// Tests stand in for the user: while a script is set, DoModal builds the
// box without showing it and runs the script (Cancel unless it presses OK).
void SetDimensBoxScript(std::function<void(CDimensBox&)> script);

class CSketchBox : public CDialog, public CModellForm {
public:
    enum {
        IDD = 337,
        IDC_INSERT_NODE = 1030,
        IDC_MOVE_NODE = 1108,
        IDC_EDIT_NODE = 1118,
        IDC_TO_BEZIER = 1036,
        IDC_TO_LINE = 1498,
        IDC_TO_ARC = 1037,
        IDC_FILLET = 1132,
        IDC_FILLET_RADIUS = 1031,
        IDC_DELETE_FILLET = 1134,
        IDC_SIMPLIFY = 1129,
        IDC_REVERSE = 1107,
        IDC_JOIN = 1105,
        IDC_ARC_SENSE = 1034,
        IDC_ARC_CURVATURE = 1039,
        IDC_DIM_HOR = 1691,
        IDC_DIM_VERT = 1318,
        IDC_DIM_PAR = 1317,
        IDC_DIM_ANGLE = 1319,
        IDC_DIM_RADIUS = 1320,
        IDC_DIM_DELETE = 1035,
        IDC_DIM_MOVE = 1692,
        IDC_DIM_BASE = 1032,
        IDC_DIM_ALTERNATIVE = 1033,
        IDC_FILLETS_TO_ARCS = 1038,
        IDC_HOR_LINE = 1693,
        IDC_VERT_LINE = 1694,
        IDC_TOUCH = 1042,
        IDC_SMOOTH = 1695,
        IDC_CUSP = 1696,
        IDC_EXTEND = 1130,
    };

    CSketchBox();
    bool OnInitDialog() override;
    void OnButton(UINT id) override;
    // "Close": the sketch is no longer edited and the main frame goes back
    // to the module it showed before.
    void OnCancel() override;
    // The same without going back to a module: the main frame is leaving
    // the sketch module for another one itself.
    void Close();
    // Shows the box for the sketch (made on first use).
    void ShowForSketch(CSmartLine* sketch);
    // Starts the command of a button (what Repeat runs again too).
    void StartCommand(UINT id);
    // Whether the button has a command; the others are disabled.
    static bool IsWorking(UINT id);
    static CString ToolTipText(UINT id);

    CSmartLine* m_Sketch = nullptr;  // borrowed
};

CSketchBox* GetSketchBox();
CSketchBox* MakeSketchBox();

// The dimension commands' work functions.
void SketchDimLinearWork(int flag, CVexoDoc* doc, void* argument);
void SketchDimAngleWork(int flag, CVexoDoc* doc, void* argument);
void SketchDimRadiusWork(int flag, CVexoDoc* doc, void* argument);
// A click on a placed dimension: move it (a drag), make its other point
// the base, take the other solution, delete it.
void SketchDimMoveWork(int flag, CVexoDoc* doc, void* argument);
void SketchDimBaseWork(int flag, CVexoDoc* doc, void* argument);
void SketchDimAlternativeWork(int flag, CVexoDoc* doc, void* argument);
void SketchDimDeleteWork(int flag, CVexoDoc* doc, void* argument);
// A click on a segment of a sketch: it becomes horizontal, vertical,
// straight, a Bezier curve; two clicks make it an arc through the second.
void SketchHorLineWork(int flag, CVexoDoc* doc, void* argument);
void SketchVertLineWork(int flag, CVexoDoc* doc, void* argument);
void SketchToLineWork(int flag, CVexoDoc* doc, void* argument);
void SketchToBezierWork(int flag, CVexoDoc* doc, void* argument);
void SketchToArcWork(int flag, CVexoDoc* doc, void* argument);
// A click on a sketch: its fillets become arc segments.
void SketchFilletsToArcsWork(int flag, CVexoDoc* doc, void* argument);
// A press on a curved segment of a sketch and a drag: the segment bends
// with the drag and the sketch re-solves at every step.
void SketchArcCurvatureWork(int flag, CVexoDoc* doc, void* argument);
// A click on a node of a sketch: it becomes smooth, or sharp again.
void SketchSmoothWork(int flag, CVexoDoc* doc, void* argument);
void SketchCuspWork(int flag, CVexoDoc* doc, void* argument);
// Two clicks: a figure, then an end of a sketch, which from then on stays
// on the figure.
void SketchTouchWork(int flag, CVexoDoc* doc, void* argument);

// Installs the sketch editor and the dimension dialog for the model.
void RegisterSketchBox(CVexoDoc* doc);
