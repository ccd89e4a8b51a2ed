// Small pieces the modelling input boxes share: reading a typed value,
// putting the caret into a box's edit, and the views a box draws into.
#pragma once

#include "geometry/point3d.h"
#include "platform/dialog.h"

class CVexoDoc;
class CView3d;

// A typed value: a plain number (a decimal point or comma) when the text is
// one, else an expression over the document's named parameters. Without a
// document a text that is not a number reads as 0.
double EvalTypedValue(CVexoDoc* doc, const char* text);
// The edit takes the keyboard focus with its whole text selected, so that
// typing replaces it.
void FocusEditSelectAll(CDialog* box, UINT editId);
// The view when it is a live 3D view, else null.
CView3d* LiveView3d(CView3d* view);
// The unit vector of v and its length; the zero vector below 1e-6.
double UnitAndLength(const CPoint3d& v, CPoint3d& unit);
// A small cross marking a taken point among the view's temporary lines;
// the caller redraws.
void AddKnotMarker(CView3d* view, const CPoint3d& p);
