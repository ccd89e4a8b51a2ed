/*
 * Describes the input boxes to the program as one area: their commands are registered, open boxes
 * closed, and boxes unbound from a closing document. Unbinding goes by document, so it can run
 * while other documents stay open.
 */
#include "app/boxes/BoxesArea.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/Line2DBox.h"
#include "app/boxes/LineBox.h"
#include "app/boxes/LineStyleBox.h"
#include "app/boxes/MoveKnotsBox.h"
#include "app/boxes/PlaneBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/PolylineBox.h"
#include "app/boxes/RotateBox.h"
#include "app/boxes/SelectBox.h"

namespace {

void RegisterBoxCommands(CVexoDoc* doc)
{
    RegisterRotateSystemCommand(doc);
    RegisterSelectionCommands(doc);
    RegisterLineStyleCommand(doc);
    RegisterPolylineBoxCommands(doc);
    RegisterMoveKnotsCommand(doc);
}

// The point boxes, then the polyline and knot boxes.
void CloseBoxes(CVexoDoc* doc)
{
    CancelPoint2DBox();
    HidePoint3dBox();
    CancelPolylineBox(doc);
    CloseKnotBoxes(doc);
}

template <typename Box>
void Release(Box* box, CVexoDoc* doc)
{
    // A box bound to another document stays as it is, so closing one document does not hide a box
    // serving another.
    if (!box || box->m_pDoc != doc) return;
    // Only hiding needs a window; the pointers below are cleared without one too.
    if (box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
    box->m_pDoc = nullptr;
    box->m_Caller = nullptr;
}

// Every input box bound to the closing document hides and lets go of it
// and of its caller.
void BoxesDocumentClosing(CVexoDoc* doc)
{
    // Runs ahead of the null test, so it is called for a null document too.
    KnotBoxesDocumentClosing(doc);
    if (!doc) return;
    Release(GetPlaneBox(), doc);
    Release(GetLineBox(), doc);
    Release(GetPlaneBox2(), doc);
    Release(GetPoint2DBox(), doc);
    Release(GetDirMoveBox(), doc);
    Release(GetDirMoveBox2D(), doc);
    Release(GetRotateBox(), doc);
    ForgetRotateMSKBox(doc);
    ForgetLineStyleBox(doc);
    CancelPolylineBox(doc);
    CancelLine2DBox(doc);
}

}  // namespace

// The entries are positional and must follow the field order of AppArea.
const AppArea kBoxesArea = {
    "boxes", nullptr, nullptr, &RegisterBoxCommands, &CloseBoxes, &BoxesDocumentClosing, nullptr, nullptr,
};
