#include "app/production/ProductionArea.h"

#include "app/production/BoxUnwrapBox.h"
#include "document/vexodoc.h"

namespace {

// The document command and the 2D modelling panel's button open one box.
constexpr UINT kCmdBoxUnwrap = 33108;
constexpr UINT kPanelBoxUnwrap = 1701;

void RegisterCommands(CVexoDoc* doc)
{
    if (!doc) return;
    for (UINT id : {kCmdBoxUnwrap, kPanelBoxUnwrap})
        if (!doc->HasCommand(id)) doc->OnCommand(id, [doc] { CmdBoxUnwrap(doc); });
}

void Exit() { DropBoxUnwrapBox(); }

}  // namespace

const AppArea kProductionArea = {
    "production", nullptr, nullptr, &RegisterCommands, nullptr, nullptr, nullptr, &Exit,
};
