// A column: a square block or a cylinder standing on the origin, its
// thickness (side or diameter) and height two parameters of the document
// with generated names, so the column follows when they are edited.
#pragma once

class CSolid;
class CVexoDoc;

enum ColumnSection : int { kColumnSquare = 0, kColumnRound = 1 };

// Makes the two parameters (thickness first, then height, from their
// expressions) and the column solid; the solid is added to the document as
// one undo step. The new column, or null when the solid cannot be built
// (the parameters stay).
CSolid* BuildColumn(CVexoDoc* doc, const char* thickness, const char* height, int section);
