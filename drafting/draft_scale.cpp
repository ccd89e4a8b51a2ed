/*
 * Holds the fixed table of sheet scales, looks values up in it, formats a scale as text and
 * repositions a view when its scale changes.
 */
#include "drafting/draft_scale.h"

#include <cmath>
#include <cstdio>

namespace {

const CDraftScaleItem kItems[] = {
    {"1:1000", 0.001}, {"1:800", 0.00125}, {"1:500", 0.002}, {"1:400", 0.0025},   {"1:200", 0.005},
    {"1:100", 0.01},   {"1:75", 1.0 / 75}, {"1:50", 0.02},   {"1:40", 0.025},     {"1:25", 0.04},
    {"1:20", 0.05},    {"1:15", 1.0 / 15}, {"1:10", 0.1},    {"1:5", 0.2},        {"1:4", 0.25},
    {"1:2.5", 0.4},    {"1:2", 0.5},       {"1:1", 1.0},     {"2:1", 2.0},        {"2.5:1", 2.5},
    {"4:1", 4.0},      {"5:1", 5.0},       {"10:1", 10.0},   {"20:1", 20.0},      {"40:1", 40.0},
    {"50:1", 50.0},    {"100:1", 100.0},
};

}  // namespace

const CDraftScaleItem* DraftScaleItems(int& count)
{
    count = static_cast<int>(sizeof(kItems) / sizeof(kItems[0]));
    return kItems;
}

// The comparison is exact: 0.0133 does not find 1:75, whose value is 1.0 / 75.
int FindDraftScaleItem(double s)
{
    int n = 0;
    const CDraftScaleItem* items = DraftScaleItems(n);
    for (int i = 0; i < n; ++i)
        if (items[i].value == s) return i;
    return -1;
}

CString FormatDraftScale(double s)
{
    char buf[64];
    // The field widths are minimums, so 2.0 comes out with three leading spaces.
    if (s < 0.01) std::snprintf(buf, sizeof buf, "%7.6f", s);
    else if (s < 1.0) std::snprintf(buf, sizeof buf, "%6.5f", s);
    else std::snprintf(buf, sizeof buf, "%6.1f", s);
    return CString(buf);
}

bool RescaleKeepingCentre(double oldScale, double newScale, double cx, double cy, double& x, double& y)
{
    if (newScale == 0.0 || !std::isfinite(newScale)) return false;
    // Keeps scale * (cx + x) constant: going from scale 1 to 2 with cx 10 and x 30 gives 40 / 2 -
    // 10 = 10, and 2 * (10 + 10) is still 40.
    x = oldScale * (cx + x) / newScale - cx;
    y = oldScale * (cy + y) / newScale - cy;
    return true;
}
