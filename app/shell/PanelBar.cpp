/*
 * Makes a docking bar from its class name, or a plain CPanelBar when that fails.
 */
#include "app/shell/PanelBar.h"

#include <memory>

IMPLEMENT_DYNCREATE(CPanelBar, CSizingControlBar)

std::unique_ptr<CPanelBar> MakePanelBar(const char* className)
{
    const CRuntimeClass* cls = CRuntimeClass::FromName(className);
    // The derivation check is what makes the static_cast below valid.
    if (cls && cls->IsDerivedFrom(RUNTIME_CLASS(CPanelBar)))
        if (CObject* made = cls->CreateObject()) return std::unique_ptr<CPanelBar>(static_cast<CPanelBar*>(made));
    return std::make_unique<CPanelBar>();
}
