#include "app/furniture/FurnitureArea.h"

#include "app/furniture/AssemblyBoxes.h"
#include "app/furniture/AssemblyPage.h"
#include "app/furniture/BasketBox.h"
#include "app/furniture/DescBox.h"
#include "app/furniture/TableBox.h"
#include "app/furniture/FacadeManagerBox.h"
#include "app/furniture/KitchenBox.h"
#include "app/furniture/TumbaBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/shell/CommandIds.h"
#include "furniture/facade.h"
#include "document/vexodoc.h"

namespace {

// The facade manager lists and rebuilds the facades of the documents open
// in the program only; without a program (no windows) every document counts.
bool OpenInProgram(const CVexoDoc* doc) { return !AfxGetApp() || IsOpenDocument(doc); }

// A basket's report opens the technology report dialog.
void Install()
{
    SetBasketReportHook(&ShowBasketReport);
    if (CFacadeManager* manager = GetFacadeManager()) manager->SetOpenTest(&OpenInProgram);
}

// A closing document's facades are forgotten at once.
void DocumentClosing(CVexoDoc* doc)
{
    if (CFacadeManager* manager = GetFacadeManager()) manager->ForgetDocument(doc);
    GetFacadeManagerBox()->Refresh();
}

// The palette's "Доска", "Tumba", "Стол", "Assembly", "Шкаф" and "Шкаф 2"
// arrive as the commands of their buttons.
void RegisterCommands(CVexoDoc* doc)
{
    if (!doc) return;
    const UINT board = cmd::ArchitectPageCommand(1830);
    if (!doc->HasCommand(board)) doc->OnCommand(board, [doc] { CmdFurnitureBoard(doc); });
    const UINT tumba = cmd::ArchitectPageCommand(1896);
    if (!doc->HasCommand(tumba)) doc->OnCommand(tumba, [doc] { CmdFurnitureTumba(doc); });
    const UINT table = cmd::ArchitectPageCommand(1715);
    if (!doc->HasCommand(table)) doc->OnCommand(table, [doc] { CmdFurnitureTable(doc); });
    const UINT assembly = cmd::ArchitectPageCommand(1714);
    if (!doc->HasCommand(assembly)) doc->OnCommand(assembly, [doc] { CmdFurnitureAssemble(doc); });
    const UINT cabinet = cmd::ArchitectPageCommand(1704);
    if (!doc->HasCommand(cabinet)) doc->OnCommand(cabinet, [doc] { CmdFurnitureKitchen(doc, false); });
    const UINT wallCabinet = cmd::ArchitectPageCommand(1786);
    if (!doc->HasCommand(wallCabinet)) doc->OnCommand(wallCabinet, [doc] { CmdFurnitureKitchen(doc, true); });
    // "Менеджер фасадов..." of the menu "Прочее".
    constexpr UINT kFacadeManager = 33292;
    if (!doc->HasCommand(kFacadeManager)) doc->OnCommand(kFacadeManager, [doc] { CmdFacadeManager(doc); });
}

// The dialogs live for the program's run.
void Exit()
{
    DropDescBox();
    DropTumbaBox();
    DropTableBox();
    DropAssemblyBoxes();
    DropBasketBox();
    DropKitchenBoxes();
    DropFacadeManagerBox();
}

}  // namespace

const AppArea kFurnitureArea = {
    "furniture", &Install, nullptr, &RegisterCommands, nullptr, &DocumentClosing, nullptr, &Exit,
};
