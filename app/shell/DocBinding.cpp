/*
 * Connects the frames to the document class, so that they can work with a plain CDocument pointer.
 * Each service downcasts to CVexoDoc and falls back to a harmless result or a plain redraw when
 * the document is null or of another class.
 */
#include "app/shell/DocBinding.h"

#include "app/shell/MacroListing.h"
#include "document/figure.h"
#include "document/layer.h"
#include "document/vexodoc.h"

namespace {
const CRuntimeClass* g_Override = nullptr;
}

namespace docbinding {

const CRuntimeClass* DocumentClass() { return g_Override ? g_Override : RUNTIME_CLASS(CVexoDoc); }

void SetDocumentClass(const CRuntimeClass* cls) { g_Override = cls; }

bool GetLayers(CDocument* d, std::vector<LayerEntry>& layers, unsigned& current)
{
    layers.clear();
    current = 0;
    auto* doc = DynamicDowncast<CVexoDoc>(d);
    // No such document counts as success with an empty list and layer 0; only a missing layer
    // gives false, with the entries before it already in the list.
    if (!doc) return true;
    current = doc->m_CurrentLayer;
    int count = doc->GetNumLayer(1);
    for (int i = 0; i < count; ++i) {
        CLayer* layer = doc->GetLayerByIndex(i);
        if (!layer) return false;
        layers.push_back({layer->m_Name, layer->m_Number, layer->m_Visible != 0});
    }
    return true;
}

void SetCurrentLayer(CDocument* d, unsigned number)
{
    auto* doc = DynamicDowncast<CVexoDoc>(d);
    if (!doc) return;
    doc->m_CurrentLayer = number;
    for (int i = 0; i < doc->GetNumSelection(); ++i)
        if (CFigure* f = doc->GetSelectedFigure(i)) f->SetLayer(number);
}

int CountFigures(CDocument* d)
{
    auto* doc = DynamicDowncast<CVexoDoc>(d);
    return doc ? doc->GetNumFigure(0) : 0;
}

// The leading :: picks the global function; without it this one would be meant.
void RecordMacroLine(CDocument* d, const char* line) { ::RecordMacroLine(DynamicDowncast<CVexoDoc>(d), line); }

void RedrawActiveView(CDocument* d)
{
    if (auto* doc = DynamicDowncast<CVexoDoc>(d)) doc->RedrawActiveView();
    else if (d) d->UpdateAllViews(nullptr);
}

}  // namespace docbinding
