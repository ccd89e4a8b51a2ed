// Where the document class plugs into the shell: the template's document
// class and the few document services the frames use (layers for the
// layer combo box, figure count for the Layers command, the macro line of
// File Open). Everything else reaches the document through command routing.
#pragma once

#include "platform/cstring.h"
#include "platform/object.h"

#include <vector>

class CDocument;

namespace docbinding {

// The document class of the template.
const CRuntimeClass* DocumentClass();
// Tests bind a stand-in document class.
void SetDocumentClass(const CRuntimeClass* cls);

struct LayerEntry {
    CString name;
    unsigned number = 0;
    bool visible = true;
};
// The document's own layers in order, and its current layer number.
// false when the document has a hole in its layer list.
bool GetLayers(CDocument* doc, std::vector<LayerEntry>& layers, unsigned& current);
// Makes a layer current and moves the selected figures onto it.
void SetCurrentLayer(CDocument* doc, unsigned number);
// Figures of the document, parts included.
int CountFigures(CDocument* doc);
void RecordMacroLine(CDocument* doc, const char* line);
void RedrawActiveView(CDocument* doc);

}  // namespace docbinding
