// The construction-material chooser that dialogs outside the materials'
// own area offer behind their "..." buttons. The area that owns the
// browser registers it at start-up; until then nothing can be chosen.
#pragma once

#include "platform/types.h"

#include <functional>

class CMaterialSort;

enum class MaterialPick {
    Cancelled,   // the user closed the chooser without OK
    Chosen,      // OK with a grade, copied into the caller's record
    NoneChosen,  // OK without a grade
};

// The picture the "..." buttons that open the chooser show.
inline constexpr UINT IDB_MATERIAL_CHOOSER = 527;

using ConstructionMaterialChooser = std::function<MaterialPick(CMaterialSort& chosen)>;

// Replaces the chooser (an empty one withdraws it); the one it replaced.
ConstructionMaterialChooser SetConstructionMaterialChooser(ConstructionMaterialChooser chooser);
bool HasConstructionMaterialChooser();
// Asks the registered chooser; Cancelled when there is none.
MaterialPick ChooseConstructionMaterial(CMaterialSort& chosen);
