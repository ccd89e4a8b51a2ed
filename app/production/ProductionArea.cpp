#include "app/production/ProductionArea.h"

#include "app/boxes/ValueBoxes.h"
#include "app/production/BoxUnwrapBox.h"
#include "app/production/MaterialPartBox.h"
#include "app/production/MaterialPrepareBox.h"
#include "app/production/ProductBox.h"
#include "app/production/ProductionBox.h"
#include "app/production/TableCommands.h"
#include "document/vexodoc.h"
#include "platform/file.h"
#include "production/technology_report.h"

namespace {

// The document command opens the box blank dialog.
constexpr UINT kCmdBoxUnwrap = 33108;
// The 2D modelling panel's buttons: the box blank and the sheet cutting.
constexpr UINT kCmdPanelBoxUnwrap = 1701;
constexpr UINT kCmdSheetCutting = 1702;
// The 2D modelling panel's blank design: a blank frame around the model.
constexpr UINT kCmdMaterialPart = 1703;
// "Технология...": what the document's parts cost, in the long-text box.
constexpr UINT kCmdTechnology = 33101;
// "Изделие...": the document's product in the product dialog.
constexpr UINT kCmdProduct = 33227;

void ReportTechnology(CVexoDoc* doc)
{
    if (!doc) return;
    const std::string text = TechnologyReportText(doc);
    CMemFile file(reinterpret_cast<const BYTE*>(text.data()), static_cast<UINT>(text.size()));
    CMessageBox box;
    box.ShowFile(&file);
}

void RegisterCommands(CVexoDoc* doc)
{
    if (!doc) return;
    if (!doc->HasCommand(kCmdBoxUnwrap)) doc->OnCommand(kCmdBoxUnwrap, [doc] { CmdBoxUnwrap(doc); });
    if (!doc->HasCommand(kCmdPanelBoxUnwrap)) doc->OnCommand(kCmdPanelBoxUnwrap, [doc] { CmdBoxUnwrap(doc); });
    if (!doc->HasCommand(kCmdSheetCutting)) doc->OnCommand(kCmdSheetCutting, [doc] { CmdSheetCutting(doc); });
    if (!doc->HasCommand(kCmdMaterialPart)) doc->OnCommand(kCmdMaterialPart, [doc] { CmdMaterialPart(doc); });
    if (!doc->HasCommand(kCmdTechnology)) doc->OnCommand(kCmdTechnology, [doc] { ReportTechnology(doc); });
    if (!doc->HasCommand(kCmdProduct)) doc->OnCommand(kCmdProduct, [doc] { CmdProduct(doc); });
    RegisterTableCommands(doc);
}

void Install()
{
    InstallTableHooks();
    InstallProductionEditor();
    InstallProductEditor();
}

void Exit()
{
    DropBoxUnwrapBox();
    DropMaterialPrepareBox();
    DropMaterialPartBox();
    DropTableBoxes();
    DropProductBoxes();
}

}  // namespace

const AppArea kProductionArea = {
    "production", &Install, nullptr, &RegisterCommands, &CancelTableEditing, &ForgetTableEditing, nullptr, &Exit,
};
