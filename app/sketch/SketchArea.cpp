#include "app/sketch/SketchArea.h"

#include "app/sketch/ConstructionLines.h"
#include "app/sketch/CornerBoxes.h"
#include "app/sketch/KnotCommands.h"
#include "app/sketch/PanelCommands.h"
#include "app/sketch/PolylineOps.h"
#include "app/sketch/RectangleSketch.h"
#include "app/sketch/SketchBox.h"
#include "app/sketch/SketchFromCurves.h"
#include "app/shell/MainFrm.h"
#include "architecture/smartline.h"

namespace {

void RegisterSketchCommands(CVexoDoc* doc)
{
    RegisterConstructionLineCommands(doc);
    RegisterKnotCommands(doc);
    RegisterPolylineOpCommands(doc);
    RegisterCornerBoxCommands(doc);
    RegisterSketchBox(doc);
    RegisterPanelCommands(doc);
    RegisterRectangleSketch(doc);
    RegisterSketchFromCurves(doc);
}

// The sketch module shows the sketch box for the sketch; another module
// chosen while a sketch is edited ends the editing: the box closes and the
// whole scene is drawn again.
void FrameReady(CMainFrame* frame)
{
    if (!frame) return;
    frame->m_OnShowSketch = [](CObject* sketch) {
        if (CSketchBox* box = MakeSketchBox()) box->ShowForSketch(dynamic_cast<CSmartLine*>(sketch));
    };
    frame->m_OnFrameClosing = [] { ConfirmChamferBox(); };
    frame->m_OnCancelSketch = [] {
        if (CSketchBox* box = GetSketchBox(); box && box->GetSafeHwnd()) box->Close();
    };
}

void DocumentClosing(CVexoDoc* doc)
{
    if (doc) ForgetFilletBox(doc);
}

}  // namespace

const AppArea kSketchArea = {
    "sketch", nullptr, &FrameReady, &RegisterSketchCommands, &CloseCornerBoxes, &DocumentClosing, nullptr, nullptr,
};
