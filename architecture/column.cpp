/*
 * Builds a column solid driven by two document parameters and adds it to the document, undoing the
 * parameter changes when any step fails.
 */
#include "architecture/column.h"

#include "document/undo.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "solids/solid.h"

#include <memory>

CSolid* BuildColumn(CVexoDoc* doc, const char* thickness, const char* height, int section)
{
    if (!doc || !thickness || !height) return nullptr;
    // The column and its two parameters are one undo step; a column not
    // made leaves the table as it was.
    CCommandParams params(doc);
    auto solid = std::make_unique<CSolid>();
    CParametr* across = doc->AddParamAutoName(thickness, solid.get());
    CParametr* tall = doc->AddParamAutoName(height, solid.get());
    CPoint3d origin(0, 0, 0);
    // A missing parameter counts as failure before the solid is touched. Any section other than
    // kColumnRound makes a block, with the thickness used for both sides of its base.
    const int failed = !across || !tall ? 1
                       : section == kColumnRound ? solid->CreateCylinder(&origin, across, tall, 0)
                                                 : solid->CreateBlock(&origin, across, across, tall, 0);
    if (failed != 0) {
        params.PutBack();
        return nullptr;
    }
    doc->BeginUndoGroup();
    if (doc->AddFigure(solid.get(), 1) != 0) {
        params.PutBack();
        doc->EndUndoGroup();
        doc->DropLastUndo();
        return nullptr;
    }
    params.ToUndoGroup();
    doc->EndUndoGroup();
    // The document holds the solid from here on, so the unique_ptr must let go; on the failure
    // paths above it still deletes it.
    return solid.release();
}
