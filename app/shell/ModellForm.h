// The mix-in of the modelling pages and palettes: starts a command on the
// active document and makes the palette's command the document's Repeat
// action. Classes derive from their window or dialog base first and from
// CModellForm second.
#pragma once

#include "app/shell/VexoApp.h"
#include "document/command_protocol.h"

class CView3d;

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
