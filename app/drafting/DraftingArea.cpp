#include "app/drafting/DraftingArea.h"

#include "document/vexodoc.h"

namespace {

void RegisterCommands(CVexoDoc* doc)
{
    if (!doc) return;
}

}  // namespace

const AppArea kDraftingArea = {
    "drafting", nullptr, nullptr, &RegisterCommands, nullptr, nullptr, nullptr, nullptr,
};
