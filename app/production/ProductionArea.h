// The production area: the workshop's calculators and costing dialogs.
#pragma once

#include "app/shell/AppArea.h"

extern const AppArea kProductionArea;
