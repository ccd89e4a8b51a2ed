// The status bar's progress bar for a long read that runs between window
// messages (a DXF file of many megabytes). Without a window the calls do
// nothing; the window half installs what draws the bar.
#pragma once

// Shows the bar at 0-100 percent, painted at once; below 0 removes it.
void SetStatusProgress(int percent);

// Who draws it (null: nothing). Returns the previous one, so that a test can
// watch the values and put the old one back.
using StatusProgressFn = void (*)(int percent);
StatusProgressFn SetStatusProgressHook(StatusProgressFn fn);
