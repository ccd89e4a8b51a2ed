/*
 * Keeps one replaceable chooser in a function-local static, built on first use, so that
 * registering it from another file's static initializer works too; asking merely forwards to it.
 */
#include "app/boxes/MaterialChooser.h"

#include <utility>

namespace {
ConstructionMaterialChooser& Chooser()
{
    static ConstructionMaterialChooser chooser;
    return chooser;
}
}  // namespace

ConstructionMaterialChooser SetConstructionMaterialChooser(ConstructionMaterialChooser chooser)
{
    return std::exchange(Chooser(), std::move(chooser));
}

bool HasConstructionMaterialChooser() { return static_cast<bool>(Chooser()); }

MaterialPick ChooseConstructionMaterial(CMaterialSort& chosen)
{
    return Chooser() ? Chooser()(chosen) : MaterialPick::Cancelled;
}
