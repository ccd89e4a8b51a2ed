// The scales a drawing sheet offers, the text its dialog shows for a scale,
// and moving a drawing view so that a new scale keeps its centre in place.
#pragma once

#include "platform/cstring.h"

struct CDraftScaleItem {
    const char* text;  // as the list shows it
    double value;      // paper millimetres per model millimetre
};

// The list in order, from 1:1000 to 100:1.
const CDraftScaleItem* DraftScaleItems(int& count);
// The item whose value equals s (as choosing it stored it), or -1.
int FindDraftScaleItem(double s);
// The scale as the scale text shows it: six decimals below 0.01,
// five from 0.01 below 1, one from 1 on.
CString FormatDraftScale(double s);

// A drawing view at position (x, y) on its sheet whose extents have the
// centre (cx, cy) in view units, shown at the old scale, gets the position
// at which the new scale leaves that centre where it was on the sheet.
// Nothing changes for a scale of 0 (false).
bool RescaleKeepingCentre(double oldScale, double newScale, double cx, double cy, double& x, double& y);
