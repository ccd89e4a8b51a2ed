// The knot box CMoveKnotsBox (dialog 345 "Выбор точек"): the user gathers
// knots (vertices of polylines, nodes of splines and conics, points of
// sketch segments, centres of circles) with rubber-band rectangles in the
// 3D view, a Ctrl rectangle taking them out again, and then moves them by a
// typed vector, scales or turns them with the mouse about an entered point,
// or drags them with the mouse. Each gathered knot shows a marker in the
// view; each move is one undo step.
//
// Each user of the box keeps its own instance for the program's life: the
// 2D modelling panel's (command 1305) works in the plan with the plane
// input boxes and moves by a vector.
#pragma once

#include "document/command_protocol.h"
#include "platform/collections.h"
#include "platform/dialog.h"

#include <functional>
#include <vector>

class CFigure;
class CVexoDoc;
class CView3d;

namespace cmd {
inline constexpr UINT kMoveKnots = 1305;
}  // namespace cmd

class CMoveKnotsBox : public CDialog {
public:
    static constexpr UINT IDD = 345;
    static constexpr UINT IDC_MOUSE = 1441;
    enum { MODE_MOVE = 1, MODE_SCALE = 2, MODE_ROTATE = 3 };

    CMoveKnotsBox() : CDialog(IDD, nullptr) {}
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;

    // Shows the box for the figures whose types pass the mask (bit type - 1)
    // and starts gathering knots in the active document.
    void ShowForMode(DWORD mask);

    // True when the knot is listed already; otherwise it is appended.
    bool AddKnot(const CSelectPrim& prim);
    // 0 when the knot was listed and is taken out, 1 when it was not.
    int RemoveKnot(const CSelectPrim& prim);
    // The knot at the index and its figure (null, with a message, for a bad
    // index or without a document; null when the figure is gone).
    CFigure* GetKnotFigure(int index, CSelectPrim& prim);
    CFigure* GetFigure(int index);
    int AddFigureOnce(CFigure* figure);
    void ClearLists();
    int KnotCount() const { return static_cast<int>(m_Knots.GetSize()); }

    // The figures of the knots, their copies handed to the document's undo
    // as one step.
    void SnapshotForUndo();
    void MoveKnotsBy(const CPoint3d& dir, double distance);
    void ScaleKnots(const CPoint3d& centre, double sx, double sy, double sz);
    void RotateKnots(const CPoint3d& a, const CPoint3d& b, double angle);
    // The whole move by a vector: one undo step, sketches re-solved, the
    // lists emptied and the view's markers cleared.
    void MoveKnotsWithUndo(const CPoint3d& dir, double distance);

    // The knots of the figures inside the view's rubber band join the list
    // (with markers); RemoveKnotsInRect takes them out (with their markers).
    void CollectKnotsInRect(CView3d* view);
    void RemoveKnotsInRect(CView3d* view);
    // The end of a drag: lists emptied, the view's temporaries cleared.
    void EndDrag(CView3d* view);

    BYTE m_3D = 0;
    int m_Mode = MODE_MOVE;
    CVexoDoc* m_pDoc = nullptr;
    CArray<CSelectPrim> m_Knots;
    DWORD m_Mask = 0;
    std::vector<CFigure*> m_Figures;

    // The buffers of the move by a vector: direction (1, 0, 0) and distance
    // 0 at first, then what was entered last.
    CPoint3d m_Dir{1, 0, 0};
    double m_Distance = 0.0;

private:
    // Applies the transform to every knot, then refreshes the figures
    // (solve: sketches re-solve their constraints).
    void TransformKnots(const std::function<void(CPoint3d&)>& transform, bool solve);
    void RefreshFigures(bool solve);
    void RefreshMarkers();
    template <class Fn>
    void ForEachFigureInRect(CView3d* view, bool testRect, Fn fn);
};

// The panel's box (made on first use; null before).
CMoveKnotsBox* GetPanelKnotsBox();
// Shows the panel's box for polylines, circles, splines, conics and
// sketches (types 3 to 7), moving by a vector.
void ShowPanelKnotsBox();
// Lets the stop command and a closing document reach a box made elsewhere
// (each box is listed once).
void KeepKnotsBox(CMoveKnotsBox* box);
// The stop command closes the document's boxes: a shown box lets go of
// its knots (a hidden one is busy with a move and keeps them).
void CloseKnotBoxes(CVexoDoc* doc);
// A document is closing: the boxes let go of it.
void KnotBoxesDocumentClosing(CVexoDoc* doc);

// The work functions of gathering and moving knots.
void WorkKnotSelection(int flag, CVexoDoc* doc, void* argument);
void WorkKnotRectangle(int flag, CVexoDoc* doc, void* argument);
void WorkMoveKnotsByVector(int flag, CVexoDoc* doc, void* argument);
void WorkScaleKnots(int flag, CVexoDoc* doc, void* argument);
void WorkRotateKnots(int flag, CVexoDoc* doc, void* argument);
void WorkMouseMoveKnots(int flag, CVexoDoc* doc, void* argument);

void RegisterMoveKnotsCommand(CVexoDoc* doc);
