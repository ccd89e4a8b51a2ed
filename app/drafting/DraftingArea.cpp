#include "app/drafting/DraftingArea.h"

#include "app/drafting/ViewCommands.h"

const AppArea kDraftingArea = {
    "drafting", &InstallViewHooks, nullptr, &RegisterViewCommands, nullptr, nullptr, nullptr, nullptr,
};
