/*
 * Keeps one program-wide copy of the view callbacks, null until set.
 */
#include "geometry/viewbridge.h"

namespace {
ViewProjectionHooks g_Hooks;
}

void SetViewProjectionHooks(const ViewProjectionHooks& hooks) { g_Hooks = hooks; }

const ViewProjectionHooks& GetViewProjectionHooks() { return g_Hooks; }
