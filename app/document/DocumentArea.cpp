/*
 * Ties the document commands to the program through one table of function pointers, kDocumentArea.
 * Its entries install the hooks used by the views, add the main window's commands, register the
 * commands of one document and let the boxes go when that document closes. The code keeps no state
 * of its own: it looks the point box and the layers box up at each call and passes over one that
 * is not there.
 */
#include "app/document/DocumentArea.h"

#include "app/document/ArrayCommands.h"
#include "app/document/AttributeCommands.h"
#include "app/document/EditCommands.h"
#include "app/document/GroupCommands.h"
#include "app/document/LayerChangeBox.h"
#include "app/document/LayersBox.h"
#include "app/document/LocalSystemCommands.h"
#include "app/document/MeasureCommands.h"
#include "app/document/MoveFrame3d.h"
#include "app/document/ParamBoxes.h"
#include "app/document/ProjectManager.h"
#include "app/document/ToolBoxes.h"
#include "app/document/TransformCommands.h"
#include "app/document/WidthBox.h"
#include "app/boxes/PointReadout.h"
#include "app/shell/MainFrm.h"
#include "document/vexodoc.h"
#include "view3d/window/frame_hooks.h"

#include <utility>

namespace {

// A 2D view's point scan shows its points in the document's coordinates box.
void Install()
{
    PointReadout readout;
    // The hooks capture nothing and fetch the box from the document they are given, so one set
    // serves every document. False here means no box was shown, and onClose has then not been
    // passed on.
    readout.show = [](CVexoDoc* doc, std::function<void()> onClose) {
        CScanPointBox* box = GetScanPointBox(doc);
        if (!box) return false;
        box->ShowForView(doc, std::move(onClose));
        return true;
    };
    readout.showPoint = [](CVexoDoc* doc, const CPoint3d& p, int index) {
        if (CScanPointBox* box = GetScanPointBox(doc)) box->ShowPoint(p, index);
    };
    readout.close = [](CVexoDoc* doc) {
        if (CScanPointBox* box = GetScanPointBox(doc)) box->OnCancel();
    };
    SetPointReadout(std::move(readout));
    // The 3D views hide, release and draw the move-and-rotate frame.
    CMoveFrameHooks frame;
    frame.afterEndScan = &HideMoveFrame;
    frame.takesRelease = &EndContainerDrag;
    frame.draw = &DrawMoveFrame3d;
    SetMoveFrameHooks(frame);
}

void RegisterDocumentAreaCommands(CVexoDoc* doc)
{
    RegisterParamCommands(doc);
    RegisterLayerChangeCommand(doc);
    RegisterLocalSystemCommands(doc);
    RegisterTransformCommands(doc);
    RegisterArrayCommands(doc);
    RegisterGroupCommands(doc);
    RegisterMeasureCommands(doc);
    RegisterEditCommands(doc);
    RegisterToolBoxCommands(doc);
    RegisterAttributeCommands(doc);
    RegisterProjectCommands(doc);
}

// The layers box and the trigonometry box belong to the main window.
void FrameReady(CMainFrame*)
{
    InstallLayerCommands();
    InstallToolBoxCommands();
}

void CloseBoxes(CVexoDoc* doc)
{
    HideScanPointBox(doc);
    CloseWidthBox(doc);
}

void DocumentClosing(CVexoDoc* doc)
{
    ProjectBoxesDocumentClosing(doc);
    if (CMainFrame* f = GetMainFrame())
        if (auto* box = dynamic_cast<CLayersBox*>(f->m_pLayersBox); box && box->m_pDoc == doc) {
            // The pointer is cleared before Refill, so that the refill does not read the closing
            // document. A box showing another document is left alone.
            box->m_pDoc = nullptr;
            box->Refill();
            box->ShowWindow(SW_HIDE);
        }
}

}  // namespace

// The values are matched by position, so their order must follow the fields of AppArea.
const AppArea kDocumentArea = {
    "document", &Install, &FrameReady, &RegisterDocumentAreaCommands, &CloseBoxes, &DocumentClosing,
    &RefillProjectTreeOf, nullptr,
};
