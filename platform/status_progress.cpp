/*
 * Passes progress values to one replaceable hook, and drops them while none is set.
 */
#include "platform/status_progress.h"

namespace {
StatusProgressFn g_Hook = nullptr;
}

void SetStatusProgress(int percent)
{
    if (g_Hook) g_Hook(percent);
}

StatusProgressFn SetStatusProgressHook(StatusProgressFn fn)
{
    StatusProgressFn previous = g_Hook;
    g_Hook = fn;
    return previous;
}
