/*
 * Adds the export and photorealistic rendering commands to a document's command map, through the
 * one callback that kExchangeArea fills in.
 */
#include "app/exchange/ExchangeArea.h"

#include "app/exchange/ExportCommand.h"
#include "app/exchange/RayTracingBox.h"
#include "document/vexodoc.h"

namespace {

void RegisterCommands(CVexoDoc* doc)
{
    if (!doc) return;
    // An id that already has a handler keeps it, so a second call adds nothing.
    if (!doc->HasCommand(cmd::kExport)) doc->OnCommand(cmd::kExport, [doc] { CmdExport(doc); });
    if (!doc->HasCommand(cmd::kPhotorealistic))
        doc->OnCommand(cmd::kPhotorealistic, [doc] { CmdPhotorealistic(doc); });
}

}  // namespace

const AppArea kExchangeArea = {
    "exchange", nullptr, nullptr, &RegisterCommands, nullptr, nullptr, nullptr, nullptr,
};
