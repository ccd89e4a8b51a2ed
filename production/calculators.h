// The two workshop calculators: the flat blank of a folding box with a glued
// joint strip, and the cutting of equal blanks from a sheet with its cost.
// Both only compute here; drawing the result is the caller's.
#pragma once

#include <string>
#include <vector>

// ---- Box blank -------------------------------------------------------------------------

struct CBoxUnwrapInput {
    double length = 380;     // L
    double width = 285;      // B
    double height = 190;     // Hb
    double thickness = 2;    // t
    double jointStrip = 30;  // s
    bool half = false;       // only one long and one short side
};

struct CBoxUnwrapResult {
    double flap = 0;                // e: depth of the top and bottom flaps
    double length = 0;              // F
    double height = 0;              // G
    std::vector<double> foldsX;     // vertical fold lines
    std::vector<double> foldsY;     // horizontal fold lines
    double area = 0;                // m2
    std::string layerName;          // "Коробка L X B X Hb"
    std::string areaText;           // "Площадь Заготовки S=... м2."
};

CBoxUnwrapResult ComputeBoxUnwrap(const CBoxUnwrapInput& in);

// ---- Sheet cutting ---------------------------------------------------------------------

// Sheet width and height from a text such as "3050 2030", "3050x2030" or
// with the Cyrillic х between; false with fewer than two numbers.
bool ParseSheetSize(const std::string& text, double& width, double& height);

// "%d раза" for 2, 3 and 4, "%d раз" otherwise; empty for a count of 1 or less.
std::string CutCountLabel(int count);

struct CCutRect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct CCutLayout {
    bool drawn = false;               // at least one blank of the main block
    int columns = 0, rows = 0;        // main block
    int countAbove = 0, countRight = 0;  // turned blanks in the two strips
    std::vector<CCutRect> blanks;     // strips first, then the block column by column
    int total = 0;                    // T
    double usedLength = 0;            // Q: right edge of the last blank drawn
    double sheetCost = 0;             // P
    double pieceCost = 0;             // cost of the used piece when T >= N
    double materialCost = 0;          // M, per blank
};

struct CCutInput {
    double blankWidth = 0, blankHeight = 0;  // rounded up before use
    double sheetWidth = 3050, sheetHeight = 2030;
    double allowance = 5;
    int count = 100;                         // N
    bool allowTurn = true;
    double pricePerM2 = 0;
};

// The upright layout (turned = false) or the turned one. A blank that does
// not fit gives an empty layout; nothing divides by zero.
CCutLayout ComputeCutLayout(const CCutInput& in, bool turned);
// The report lines after the material name (the layout's cost part).
std::string CutReportLines(const CCutInput& in, const CCutLayout& layout, bool turned);
