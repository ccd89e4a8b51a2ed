// The house's figures found from one another in a document: the wall a
// solid or an axis line belongs to, the roof that holds a figure, and what
// follows from them (the walls on an edited line rebuilt, moved dormers
// seated on their roofs again, a storey regenerated once its grips go).
#pragma once

class CFigure;
class CFloor;
class CSmartRoof;
class CSmartWall;
class CVexoDoc;

// The wall whose solid the figure is; null for a null figure or none. A
// solid that came back through undo is a copy its wall has not told yet:
// found by the wall's first member, it is told again.
CSmartWall* GetWallOfSolid(CVexoDoc* doc, CFigure* figure);
// The first wall, other than the figure itself, whose axis line is the
// figure; null for none.
CSmartWall* GetWallOfSketch(CVexoDoc* doc, CFigure* figure);
// The first roof that has the figure as a member; null for a null figure
// or none.
CSmartRoof* GetRoofOfFigure(CVexoDoc* doc, CFigure* figure);
// Every wall whose axis line is the figure rebuilds with its storey, so
// the walls follow an edit of the line. The number of walls rebuilt.
int RebuildWallsOfSketch(CVexoDoc* doc, CFigure* figure);
// Every selected dormer goes back onto its roof facet after a move, and
// the roof's opening follows it. The number of dormers seated.
int SelectedDormersToRoof(CVexoDoc* doc);
// The document's grips go; a storey (when given) regenerates its walls.
void ClearGripsAndUpdateFloor(CVexoDoc* doc, CFloor* floor);
