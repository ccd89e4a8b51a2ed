// Menus that show, before each item, the image of the toolbar button that
// carries the same command. The menu texts, checks and keys stay the
// toolkit's; only the images come from the registered toolbars.
#pragma once

#include "platform/frame.h"

template <class Base>
class BitmapMenu : public Base {
public:
    // Registers a toolbar whose buttons give images (each at most once, in
    // registration order; the frame's own look-up finds them).
    void AddToolbar(CToolBar* toolbar) { this->AddMenuImages(toolbar); }

    int m_nMargin = 3;
};
