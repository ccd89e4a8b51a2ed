// A docking bar that stands beside the view while a module of the main
// window is open, holding an area's panel (the 2D modelling panel of the 2D
// module). The main frame makes it from its class name, as it makes the
// pages of its tab bar, so that it names no area's panel; a bar whose class
// is missing stays empty.
#pragma once

#include "platform/frame.h"

#include <memory>

class CPanelBar : public CSizingControlBar {
    DECLARE_DYNCREATE(CPanelBar)
public:
    // The bar's module opened: its panel shows, made the first time.
    virtual void ActivatePanel() {}
};

// The bar of the named class, or an empty one.
std::unique_ptr<CPanelBar> MakePanelBar(const char* className);
