// Menus that show, before each item, the image of the toolbar button that
// carries the same command. The menu texts, checks and keys stay the
// toolkit's; only the images come from the registered toolbars.
#pragma once

#include "platform/frame.h"

#include <algorithm>
#include <vector>

template <class Base>
class BitmapMenu : public Base {
public:
    // Registers a toolbar whose buttons give images (each at most once).
    void AddToolbar(CToolBar* toolbar)
    {
        if (toolbar && std::find(m_Toolbars.begin(), m_Toolbars.end(), toolbar) == m_Toolbars.end())
            m_Toolbars.push_back(toolbar);
    }
    // The first registered toolbar, in registration order, that has a
    // button for the command; null (index -1) when none has.
    CToolBar* FindButtonImage(UINT id, int* index) const override
    {
        for (CToolBar* t : m_Toolbars) {
            int i = t->CommandToIndex(id);
            if (i >= 0) {
                if (index) *index = i;
                return t;
            }
        }
        if (index) *index = -1;
        return nullptr;
    }

    std::vector<CToolBar*> m_Toolbars;
    int m_nMargin = 3;
};
