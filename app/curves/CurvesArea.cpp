/*
 * Gathers the registration of the curve commands, from points to conversions, into one function
 * and publishes it, together with the installer of the curve dialog runner, as the descriptor of
 * the curves area.
 */
#include "app/curves/CurvesArea.h"

#include "app/curves/ArcCommands.h"
#include "app/curves/CircleCommands.h"
#include "app/curves/CurveConvertCommands.h"
#include "app/curves/Lines3DCommands.h"
#include "app/curves/PointCommands.h"
#include "app/curves/PolylineCommand.h"

namespace {

void RegisterCurveCommands(CVexoDoc* doc)
{
    RegisterPointCommands(doc);
    RegisterCircleCommands(doc);
    RegisterArcCommands(doc);
    RegisterPolylineCommand(doc);
    RegisterLines3DCommands(doc);
    RegisterCurveConvertCommands(doc);
}

}  // namespace

const AppArea kCurvesArea = {
    "curves", &InstallCurveDialogRunner, nullptr, &RegisterCurveCommands, nullptr, nullptr, nullptr, nullptr,
};
