/*
 * Puts a finished solid into the document before recording its undo step, and finds unused
 * parameter names.
 */
#include "app/solids/SolidAdding.h"

#include "document/undo.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "solids/solid.h"

int AddSolidWithUndo(CVexoDoc* doc, std::unique_ptr<CSolid> solid)
{
    CSolid* s = solid.release();
    if (doc->AddFigure(s, 1) != 0) {
        // The unique_ptr gave up ownership at release(), so a refused solid must be freed here.
        delete s;
        return 1;
    }
    doc->WriteUndo(s, UNDO_ADDED);
    doc->RedrawActiveView();
    return 0;
}

std::vector<CString> NextParamNames(CVexoDoc* doc, int count)
{
    std::vector<CString> names;
    CTableParams* table = doc ? doc->GetParamTable(CPartID()) : nullptr;
    int n = doc ? doc->GetNumParam(nullptr) : 0;
    while (static_cast<int>(names.size()) < count) {
        // With n starting at 2 and p4 taken, two names come out as p3 and p5.
        const CString name = FormatString("p%d", ++n);
        if (!table || !table->FindParam(name.GetString())) names.push_back(name);
    }
    return names;
}
