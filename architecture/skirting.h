// Skirting boards: one of two fixed profile sketches swept along a contour
// (a sketch line, a polyline or a cubic spline) as a profile construction.
//
// The profiles are ordinary sketches of the document, found by their names
// ("Skirting Board Profile 0" and "... 1"): a profile built once is reused,
// and a user who edits it changes every later board of that section.
#pragma once

class CFigure;
class CProfileConstruction;
class CSmartLine;
class CVexoDoc;

class CSkirtingBoard {
public:
    enum Section { kType1 = 0, kType2 = 1 };

    // The name the section's profile sketch carries; null for another index.
    static const char* ProfileName(int section);
    // A new profile sketch of the section in the XY plane (in no document);
    // null for an unknown section.
    static CSmartLine* MakeProfile(int section);

    // The document's sketch named after the chosen section's profile, or a
    // new one added on the layer "Sketch". Null (reported) for an unknown
    // section.
    CSmartLine* CreateProfile(CVexoDoc* doc);

    // The picked figure as a guide sketch: a sketch as it is; a polyline or
    // a cubic spline is replaced by a new sketch on its layer (both changes
    // go to the document's open undo group). Null for anything else or a
    // line that gives no segment (reported).
    static CSmartLine* GuideSketch(CVexoDoc* doc, CFigure* picked);

    // The board along the guide: a profile construction added to the
    // document, or null when the profile or the sweep failed. The board's
    // back runs on the guide and its face looks to the right of the
    // guide's direction: a room's contour walked clockwise gets it inside.
    CProfileConstruction* Build(CVexoDoc* doc, CFigure* guide);

    int m_Section = kType1;
};
