// Picture buttons and tool tips of the windows of panels.
#pragma once

#include "platform/dialog.h"

// Shows the image resource on a push button of the dialog in place of its
// caption. False when the dialog has no such button (a missing picture
// leaves the caption and still answers true).
bool SetDialogButtonImage(CDialog* dlg, UINT id, UINT imageId);
// The text shown while the mouse rests over the window.
void SetWindowToolTip(CWnd* wnd, const char* text);
CString GetWindowToolTip(const CWnd* wnd);
