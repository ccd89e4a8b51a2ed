#include "app/sketch/SketchArea.h"

#include "app/sketch/ConstructionLines.h"
#include "app/sketch/CornerBoxes.h"
#include "app/sketch/KnotCommands.h"
#include "app/sketch/PanelCommands.h"
#include "app/sketch/PolylineOps.h"
#include "app/sketch/RectangleSketch.h"
#include "app/sketch/SketchBox.h"
#include "app/sketch/SketchFromCurves.h"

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

void DocumentClosing(CVexoDoc* doc)
{
    if (doc) ForgetFilletBox(doc);
}

}  // namespace

const AppArea kSketchArea = {
    "sketch", nullptr, nullptr, &RegisterSketchCommands, &CloseCornerBoxes, &DocumentClosing, nullptr, nullptr,
};
