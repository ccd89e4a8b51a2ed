/*
 * Plugs the solids area into the program through one table entry: its editor's install hook and
 * the registration of both command groups.
 */
#include "app/solids/SolidsArea.h"

#include "app/solids/SolidEditBox.h"
#include "app/solids/SolidPage.h"
#include "app/solids/SolidSectionCommands.h"

namespace {

void RegisterSolidAreaCommands(CVexoDoc* doc)
{
    RegisterSolidCommands(doc);
    RegisterSolidSectionCommands(doc);
}

}  // namespace

const AppArea kSolidsArea = {
    "solids", &InstallSolidEditor, nullptr, &RegisterSolidAreaCommands, nullptr, nullptr, nullptr, nullptr,
};
