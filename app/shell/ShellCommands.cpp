#include "app/shell/ShellCommands.h"

#include "app/shell/ImportCommand.h"
#include "app/shell/MacroListing.h"
#include "app/shell/PasswordBox.h"
#include "app/shell/VexoApp.h"
#include "document/vexodoc.h"

void StopDocumentCommand(CVexoDoc* doc, bool dropTemporaries)
{
    if (!doc) return;
    doc->CloseModelessBoxes();
    doc->end_scan();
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
