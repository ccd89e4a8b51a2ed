#include "app/shell/ShellCommands.h"

#include "app/shell/ImportCommand.h"
#include "app/shell/MacroListing.h"
#include "app/shell/PasswordBox.h"
#include "app/shell/VexoApp.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "view3d/window/View3d.h"

void StopDocumentCommand(CVexoDoc* doc, bool dropTemporaries)
{
    if (!doc) return;
    doc->CloseModelessBoxes();
    doc->end_scan();
    // The selection goes with its highlight: a selection the user no longer
    // sees must not be what the next command works on.
    doc->FreeSelected();
    if (dropTemporaries) doc->ClearViewTemporaries();
    if (CVexoApp* app = GetVexoApp()) app->RequestStop();
    doc->RedrawActiveView();
}

namespace {

void RegisterShellCommands(CVexoDoc* doc)
{
    RegisterPasswordCommands(doc);
    RegisterImportCommand(doc);
    if (!doc->HasCommand(cmd::kStop)) {
        doc->OnCommand(cmd::kStop, [doc] { StopDocumentCommand(doc, false); });
        doc->OnCommand(cmd::kStopMultiStep, [doc] { StopDocumentCommand(doc, true); });
    }
    // Undo (Ctrl+Z, Alt+Backspace) takes back the document's last step;
    // there is no redo, an applied step is gone.
    if (!doc->HasCommand(view3d::kCmdUndo)) {
        doc->OnCommand(view3d::kCmdUndo, [doc] {
            if (!doc->GetUndo()) return;
            // Grips name figures the step may replace or remove.
            doc->ClearGrips();
            doc->GetUndo()->Undo();
        });
        doc->OnUpdateCommand(view3d::kCmdUndo,
                             [doc](CCmdUI* ui) { ui->Enable(doc->GetUndo() && doc->GetUndo()->GetNumSteps() > 0); });
    }
    if (!doc->HasCommand(cmd::kRepeat)) {
        doc->OnCommand(cmd::kRepeat, [doc] { doc->RunRepeat(); });
        doc->OnUpdateCommand(cmd::kRepeat, [doc](CCmdUI* ui) { ui->Enable(doc->CanRepeat()); });
    }
    RegisterMacroCommands(doc);
}

}  // namespace

const AppArea kShellArea = {
    "shell", nullptr, nullptr, &RegisterShellCommands, nullptr, nullptr, nullptr, nullptr,
};
