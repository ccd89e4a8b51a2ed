// The solid command page CSolidPage (dialog 372), a page of the docked tab
// bar: two columns of buttons, each starting one solid command on the
// active document. Block and Cylinder ask their sizes as named parameters
// in their dialogs and add the solid with one undo step; a button whose
// command is not built yet is disabled.
#pragma once

#include "app/shell/ModellForm.h"
#include "app/solids/SolidAdding.h"
#include "platform/dialog.h"

#include <memory>
#include <vector>

class CBlockBox;
class CCylinderBox;
class CSolid;
class CVexoDoc;

class CSolidPage : public CDialog, public CModellForm {
    DECLARE_DYNCREATE(CSolidPage)
public:
    static constexpr UINT IDD = 372;
    static constexpr UINT IDC_BLOCK = 1341;
    static constexpr UINT IDC_CYLINDER = 1133;
    static constexpr UINT IDC_UPDATE = 1491;

    using Button = PageButton;
    static const Button kButtons[32];
    // The tool tip of a control ("Solid Page" for one without its own).
    static CString ToolTipText(UINT id);
    // Whether the button's command works in this program.
    static bool IsWorking(UINT id);

    // The page builds its window at once, so the tab bar takes it as it is.
    CSolidPage();
    ~CSolidPage() override;

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnButton(UINT id) override;
    // Presses a button as the user would; the press becomes Repeat.
    void Press(UINT id);

    BYTE m_Initialised = 0;
    UINT m_LastButton = 0;

private:
    void InitButtons();
};

// The page's commands on a document (the buttons call them; each asks its
// dialog, made on first use and kept, and adds the solid with one undo
// step). 0 when a solid was added.

int CmdSolidBlock(CVexoDoc* doc);
int CmdSolidCylinder(CVexoDoc* doc);
// Update: the selected solids re-run their construction history; without a
// selection each click re-runs the history of the solid under it.
int CmdSolidUpdate(CVexoDoc* doc);
void WorkSolidUpdate(int flag, CVexoDoc* doc, void* argument);
// Edit Sk: a click on a solid opens the sketch its first step was built from.
int CmdSolidEditSketch(CVexoDoc* doc);
void WorkSolidEditSketch(int flag, CVexoDoc* doc, void* argument);
// The dialogs the two commands keep between runs (made on first use).
CBlockBox& SolidBlockBox();
CCylinderBox& SolidCylinderBox();

// Installs what the solids need of the shell for a document.
void RegisterSolidCommands(CVexoDoc* doc);

// The page's button table: the command a button runs. A button with none is
// disabled. Each area attaches its own commands from its own file through
// one call in RegisterSolidPageCommands (the last attachment of an id wins).
using SolidPageCommand = int (*)(CVexoDoc* doc);
void AttachSolidPageCommand(UINT id, SolidPageCommand command);
SolidPageCommand FindSolidPageCommand(UINT id);
void RegisterSolidPageCommands();
