// Printing a drawing: the printer dialog (whose "print to file" writes a PDF
// file), a PDF file without asking, and the print preview. The caller hands
// over the pages to draw; each page gets a drawing context of the page
// (device metrics of the paper at the printer's resolution).
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <algorithm>
#include <functional>

class CDC;
class CWnd;

struct CPrintJob {
    CString title;
    int pageCount = 1;
    // The count as it stands now, when it is given: the preview's buttons
    // and drags change the scale, and with it how many pages there are.
    std::function<int()> countPages;
    int PageCount() const { return countPages ? std::max(1, countPages()) : pageCount; }
    bool landscape = false;
    // Paper in hundredths of a millimetre (portrait).
    int paperWidth = 21000;
    int paperHeight = 29700;
    int resolution = 600;
    // Draws page 1..pageCount; preview is set while the preview shows it.
    std::function<void(CDC& dc, int page, bool preview)> drawPage;
    // Buttons of the preview's tool bar beside its own: the text and what
    // the button does; true when the preview is to be drawn again.
    struct Button {
        CString text;
        std::function<bool()> action;
    };
    std::vector<Button> previewButtons;
    // The preview's page under the mouse: a press, a move with the button
    // held (dx, dy in pixels of the page view, flags MK_...), a release, a
    // wheel notch; true when the preview is to be drawn again.
    std::function<void(UINT flags)> previewPress;
    std::function<bool(int dx, int dy, int clientWidth, int clientHeight)> previewDrag;
    std::function<void()> previewRelease;
    std::function<bool(int delta)> previewWheel;
};

// The printer dialog, then the pages. IDOK when printed, IDCANCEL.
INT_PTR PrintWithDialog(const CPrintJob& job, CWnd* parent = nullptr);
// The pages into a PDF file (written beside it, then moved in place).
bool PrintToPdfFile(const CPrintJob& job, const char* path, CString* why = nullptr);
// The print preview window (modal): its print button prints through the
// printer dialog.
INT_PTR PrintPreview(const CPrintJob& job, CWnd* parent = nullptr);
// The printer's page in millimetres and dots per inch for the job (what the
// pages' contexts report), without printing.
void PrintJobPage(const CPrintJob& job, int& horzSizeMm, int& vertSizeMm, int& dpi);
