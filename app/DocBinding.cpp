/*
 * Finds the document class at run time, an override first and then the class registered by name,
 * so this code needs no header of the concrete document.
 */
#include "app/DocBinding.h"

#include "platform/document.h"

namespace {
const CRuntimeClass* g_Override = nullptr;
}

namespace docbinding {

const CRuntimeClass* DocumentClass()
{
    if (g_Override) return g_Override;
    const CRuntimeClass* cls = CRuntimeClass::FromName("CVexoDoc");
    // A class of that name not derived from CDocument gives null, as a missing one does.
    return cls && cls->IsDerivedFrom(RUNTIME_CLASS(CDocument)) ? cls : nullptr;
}

void SetDocumentClass(const CRuntimeClass* cls) { g_Override = cls; }

bool GetLayers(CDocument*, std::vector<LayerEntry>& layers, unsigned& current)
{
    layers.clear();
    current = 0;
    return true;
}

void SetCurrentLayer(CDocument*, unsigned) {}
int CountFigures(CDocument*) { return 0; }
void RecordMacroLine(CDocument*, const char*) {}

void RedrawActiveView(CDocument* doc)
{
    if (doc) doc->UpdateAllViews(nullptr);
}

}  // namespace docbinding
