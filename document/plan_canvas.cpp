/*
 * Opens plan canvases through the installed opener and rounds model coordinates to int.
 */
#include "document/plan_canvas.h"

#include <cmath>

namespace {
PlanCanvasOpener g_Opener = nullptr;
}

void SetPlanCanvasOpener(PlanCanvasOpener opener) { g_Opener = opener; }

std::unique_ptr<CPlanCanvas> OpenPlanCanvas(CDC* dc) { return g_Opener ? g_Opener(dc) : nullptr; }

int PlanDeviceCoord(double v)
{
    // Tested first because NaN would pass both range checks and reach lround.
    if (!std::isfinite(v)) return 0;
    if (v > 2e9) return 2000000000;
    if (v < -2e9) return -2000000000;
    return static_cast<int>(std::lround(v));
}
