/*
 * Maps runtime classes to editor functions and finds an object's editor by walking from its own
 * class up through its bases.
 */
#include "app/shell/ObjectEditors.h"

#include "platform/object.h"

#include <map>

namespace {

std::map<const CRuntimeClass*, ObjectEditor>& Editors()
{
    // Built on the first call, so static initialisers elsewhere may register in any order.
    static std::map<const CRuntimeClass*, ObjectEditor> editors;
    return editors;
}

}  // namespace

void SetObjectEditor(const CRuntimeClass* cls, ObjectEditor editor)
{
    if (cls) Editors()[cls] = editor;
}

ObjectEditor FindObjectEditor(const CObject* object)
{
    if (!object) return nullptr;
    for (const CRuntimeClass* cls = object->GetRuntimeClass(); cls; cls = cls->BaseClass()) {
        auto it = Editors().find(cls);
        // An entry holding null counts as none, and the walk goes on.
        if (it != Editors().end() && it->second) return it->second;
    }
    return nullptr;
}
