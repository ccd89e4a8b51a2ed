// Helpers the fence and railing builders share: groups, parts joining
// them, and arcs through three points.
#pragma once

#include "geometry/point3d.h"

class CArc;
class CFigure;
class CGroup;
class CSmartLine;
class CVexoDoc;

// A new empty group added to the document; null when refused.
CGroup* NewFenceGroup(CVexoDoc* doc);
// The figure joins the group (when given), added to the document first
// when it is in no list yet. False for a null figure or one the document
// refused (the caller still owns it then).
bool AddFencePart(CVexoDoc* doc, CFigure* figure, CGroup* group);
// The arc from a through m to e (in the plane z = 0); null when the three
// points lie on one line.
CArc* MakeArcBy3Points(const CPoint3d& a, const CPoint3d& m, const CPoint3d& e);
// The rectangle section w by h from the origin, shared by its name
// ("Rect w X h"); null without a document.
CSmartLine* FenceSharedRect(double w, double h);
