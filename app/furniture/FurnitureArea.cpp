#include "app/furniture/FurnitureArea.h"

#include "app/furniture/DescBox.h"
#include "app/shell/CommandIds.h"
#include "document/vexodoc.h"

namespace {

// The palette's "Доска" arrives as the command of its button.
void RegisterCommands(CVexoDoc* doc)
{
    const UINT board = cmd::ArchitectPageCommand(1830);
    if (!doc || doc->HasCommand(board)) return;
    doc->OnCommand(board, [doc] { CmdFurnitureBoard(doc); });
}

// The dialog lives for the program's run.
void Exit() { DropDescBox(); }

}  // namespace

const AppArea kFurnitureArea = {
    "furniture", nullptr, nullptr, &RegisterCommands, nullptr, nullptr, nullptr, &Exit,
};
