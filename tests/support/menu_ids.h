// The command ids of a menu resource, submenus flattened, in menu order.
#pragma once

#include "platform/frame.h"

#include <vector>

inline void CollectMenuCommandIds(const std::vector<CMenu::Item>& items, std::vector<UINT>& ids)
{
    for (const CMenu::Item& item : items) {
        if (item.popup)
            CollectMenuCommandIds(item.items, ids);
        else
            ids.push_back(item.id);
    }
}

// Empty when there is no such menu.
inline std::vector<UINT> MenuCommandIds(UINT menuId)
{
    std::vector<UINT> ids;
    if (const std::vector<CMenu::Item>* menu = FindMenuResource(menuId)) CollectMenuCommandIds(*menu, ids);
    return ids;
}
