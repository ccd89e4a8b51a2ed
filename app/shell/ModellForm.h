// The mix-in of the modelling pages and palettes: starts a command on the
// active document and makes the palette's command the document's Repeat
// action. Classes derive from their window or dialog base first and from
// CModellForm second.
#pragma once

#include "app/shell/VexoApp.h"
#include "document/command_protocol.h"

class CDialog;
class CView3d;

// A button of a command page: its control, its tool tip (a string-table id,
// else a literal) and its picture.
struct PageButton {
    UINT id;
    UINT tip;             // string-table id of the tool tip, 0: literal
    const char* literal;  // tool tip when tip is 0
    UINT bitmap;          // 0: the caption shows
};

// The tool tip of control id among the page's buttons; fallback for a
// control without its own.
CString PageButtonTip(const PageButton* buttons, size_t count, UINT id, const char* fallback);
// Gives every button of the page its picture and tool tip, and enables only
// those whose command works (a button without one is disabled, never
// silent).
void InitPageButtons(CDialog* page, const PageButton* buttons, size_t count, CString (*tip)(UINT),
                     bool (*working)(UINT));

class CModellForm {
public:
    virtual ~CModellForm() = default;

    // Starts a command on the active document (CVexoDoc::mouse_input);
    // without one, "Нет Активного Документа!" and nothing starts. 0 started.
    int MouseInput(WorkFunction fn, const char* prompt, void* argument);
    // The same with the prompt from the string table.
    int MouseInputById(WorkFunction fn, UINT promptId, void* argument);
    // The palette's command becomes the active document's Repeat action.
    void SetRepeat(CObject* target, CCommandLast::Handler handler);
    // Entries in the active document's selection (0 without one).
    int GetNumSelection();
    // The main frame's active 3D view.
    CView3d* GetActiveView3d();

    CCommandLast m_Last;
};
