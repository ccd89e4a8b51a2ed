#include "architecture/column.h"

#include "document/vexodoc.h"
#include "history/parametr.h"
#include "solids/solid.h"

#include <memory>

CSolid* BuildColumn(CVexoDoc* doc, const char* thickness, const char* height, int section)
{
    if (!doc || !thickness || !height) return nullptr;
    auto solid = std::make_unique<CSolid>();
    CParametr* across = doc->AddParamAutoName(thickness, solid.get());
    CParametr* tall = doc->AddParamAutoName(height, solid.get());
    if (!across || !tall) return nullptr;
    CPoint3d origin(0, 0, 0);
    const int failed = section == kColumnRound ? solid->CreateCylinder(&origin, across, tall, 0)
                                               : solid->CreateBlock(&origin, across, across, tall, 0);
    if (failed != 0) return nullptr;
    // The undo step names the column by its id, which adding gives it.
    if (doc->AddFigure(solid.get(), 1) != 0) return nullptr;
    CSolid* column = solid.release();
    doc->WriteUndo(column, 2);
    return column;
}
