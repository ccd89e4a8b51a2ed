// The cabinet with drawers: a board carcass without shelves, filled from
// the bottom with a list of drawers, optionally standing on legs.
#pragma once

#include "furniture/fabric.h"
#include "platform/cstring.h"

#include <vector>

class CAssembled;
class CFigure;
class CVexoDoc;

struct DRAWER_ITEM {
    int m_Kind = 0;             // 0 sliding; 1 a door (not built)
    double m_Height = 200.0;    // the only value the build uses
    int m_HorizontalAxis = 0;
    int m_AxisOnTop = 0;
};

class CTumba : public CFurnitureFabric {
public:
    // Builds the cabinet in the document: the carcass of the width, height
    // and depth texts and 18 mm boards, each drawer stacked 1 above the one
    // below it from the bottom board up, then the legs under it lifted by
    // 100. Stops at the first refusal (what was made stays); the carcass,
    // or null when it was refused.
    CAssembled* Generate(CVexoDoc* doc);
    // How high the drawers stand stacked: their heights and the 1 between
    // each two.
    double StackHeight() const;
    // Room for the drawers in a carcass of the height: between the bottom
    // and the top board.
    static double InnerHeight(double height) { return height - 2 * kBoard; }

    // Takes the sizes, the drawers (bottom first, by their fronts' heights),
    // the legs and the front kind of a cabinet with drawers as it stands now
    // (after any change of its sizes); false, nothing changed, when the
    // group is no such cabinet.
    bool ReadFrom(CFigure* cabinet);
    // The cabinet with drawers the figure belongs to (the figure itself,
    // the group holding it or one it holds), or null.
    static CAssembled* CabinetOf(CFigure* figure);

    static constexpr double kBoard = 18.0;  // board thickness

    std::vector<DRAWER_ITEM> m_Drawers;  // bottom first
    CString m_WidthText = "600";
    CString m_DepthText = "500";
    CString m_HeightText = "800";
    int m_FacadeKind = 1;
    int m_HandleKind = 0;
    int m_MakeLegs = 1;
};
