// The history editor hook of solids and giving a Boolean step's tool back.
#include "solids/solid_edit.h"

#include "architecture/smartline.h"
#include "document/layer.h"
#include "document/group.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <algorithm>

namespace {
SolidEditFn g_Editor = nullptr;
}

void SetSolidEditor(SolidEditFn editor) { g_Editor = editor; }

bool SolidEditFigure(CFigure* figure)
{
    if (!g_Editor || !figure) return false;
    g_Editor(figure);
    return true;
}

void CSolid::EditProperties()
{
    // A wall's solid is edited through its wall, which shows this same
    // history with its own prompt.
    if (HasSmartWall()) {
        if (CGroup* wall = GetGroup()) wall->EditParams();
        return;
    }
    SolidEditFigure(this);
}

int CSolid::ReleaseTool(const CParamData* record, CVexoDoc* doc, CSolid** released)
{
    if (released) *released = nullptr;
    if (!record) {
        ErrorBox("CParamData==NULL!");
        return 1;
    }
    if (!doc) doc = GetDocument() ? GetDocument() : GetActiveVexoDoc(false);
    if (!doc || record->GetNumSources() < 1) return 1;
    CSelectPrim ref;
    record->GetSource(ref, 0);
    CSolid* tool = FindToolSolid(ref);
    if (!tool) return 1;
    // The tool goes back under its own id (a new one should the document
    // hold that id by now); the list forgets it only once the document
    // holds it.
    const DWORD id = tool->m_ID;
    const bool idFree = id != 0 && !doc->GetFigure(tool->m_PartID, id);
    if ((idFree ? doc->RestoreFigure(tool) : doc->AddFigure(tool, 0)) != 0) return 1;
    m_Tools.erase(std::remove_if(m_Tools.begin(), m_Tools.end(), [&](CSolid* t) { return t == tool || t->m_ID == id; }),
                  m_Tools.end());
    if (released) *released = tool;
    return 0;
}

CContour* CSolid::EditSketch()
{
    CVexoDoc* doc = GetDocument() ? GetDocument() : GetActiveVexoDoc(false);
    CContour* sketch = GetSourceSketch(doc);
    if (!sketch) return nullptr;
    // The sketch and its layer come into sight, hidden or not before.
    sketch->Show();
    if (doc)
        if (CLayer* layer = doc->GetLayerOfPart(sketch->m_PartID, sketch->m_Layer)) layer->m_Visible = 1;
    if (dynamic_cast<CSmartLine*>(sketch)) sketch->EditProperties();
    return sketch;
}
