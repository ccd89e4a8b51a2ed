#include "app/drafting/DraftingArea.h"

#include "app/drafting/DraftBox.h"
#include "document/vexodoc.h"

namespace {

constexpr UINT kCmdNewDraft = 33060;  // "Чертеж"

void RegisterCommands(CVexoDoc* doc)
{
    if (!doc) return;
    if (!doc->HasCommand(kCmdNewDraft)) doc->OnCommand(kCmdNewDraft, [doc] { CmdNewDraft(doc); });
}

}  // namespace

const AppArea kDraftingArea = {
    "drafting", nullptr, nullptr, &RegisterCommands, nullptr, nullptr, nullptr, nullptr,
};
