/*
 * Turns three size texts into document parameters and has the inherited CreatePanel make a board
 * driven by them; the undo record and the redraw follow only once the board exists.
 */
#include "furniture/board.h"

#include "document/vexodoc.h"
#include "history/parametr.h"
#include "solids/solid.h"

CSolid* CBoard::Build(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    CreateDefaultMaterials();
    CParametr* width = doc->AddParamAutoName(m_Width, nullptr);
    CParametr* length = doc->AddParamAutoName(m_Length, nullptr);
    CParametr* thickness = doc->AddParamAutoName(m_BoardThickness, nullptr);
    CSolid* board = CreatePanel(CPoint3d(0, 0, 0), length, width, thickness, "Боковина", "Desc", 0);
    if (!board) return nullptr;
    doc->WriteUndo(board, 2);
    doc->RedrawActiveView();
    return board;
}
