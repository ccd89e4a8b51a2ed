// The settings the plan drawings of figures read at every drawing: the
// "Print" options page (how lines and texts look on paper) and the "Draft"
// options page (texts, dimensions, grid). The options window keeps them up
// to date; the defaults are those of a fresh profile.
#pragma once

#include "platform/cstring.h"

struct CPrintOptions {
    int colorVar = 0;      // 0 every line black (white on black), 1 the figure's own colour
    int thicknessVar = 0;  // 0 constant width, 1 the line's own, 2 the own one where it has one
    int thickness = 60;    // the constant width in hundredths of the unit below
    int rotateText = 0;    // 1: texts turn the other way on paper (not in preview)
};

struct CDraftOptions {
    CString arrowLength = "4";
    CString fontName = "isocpeur";
    int layerDimension = 1;
    CString stepGrid = "100";
    unsigned sizeTextDefault = 5;
    unsigned sizeDimensText = 5;
    int heightTextDimensAuto = 1;
};

const CPrintOptions& GetPrintOptions();
void SetPrintOptions(const CPrintOptions& options);
const CDraftOptions& GetDraftOptions();
void SetDraftOptions(const CDraftOptions& options);

// Set while the pages being printed are a preview, not paper: texts keep
// their angle in a preview whatever rotateText says.
void SetPrintingPreview(bool preview);
bool IsPrintingPreview();
