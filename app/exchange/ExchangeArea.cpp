#include "app/exchange/ExchangeArea.h"

#include "app/exchange/ExportCommand.h"
#include "document/vexodoc.h"

namespace {

void RegisterCommands(CVexoDoc* doc)
{
    if (!doc) return;
    if (!doc->HasCommand(cmd::kExport)) doc->OnCommand(cmd::kExport, [doc] { CmdExport(doc); });
}

}  // namespace

const AppArea kExchangeArea = {
    "exchange", nullptr, nullptr, &RegisterCommands, nullptr, nullptr, nullptr, nullptr,
};
