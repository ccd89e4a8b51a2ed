/*
 * Works out two flat patterns for a caller to draw: the unfolded blank of a box, and a grid of
 * equal blanks cut from a sheet together with its cost. The functions keep no state between calls.
 * For cutting, ComputeCutLayout turns a CCutInput into a layout for one orientation, and
 * CutReportLines words its cost. The report needs the same input that made the layout, because it
 * compares the two counts again.
 */
#include "production/calculators.h"

#include "platform/cstring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CBoxUnwrapResult ComputeBoxUnwrap(const CBoxUnwrapInput& in)
{
    const double L = in.length, B = in.width, Hb = in.height, t = in.thickness, s = in.jointStrip;
    CBoxUnwrapResult r;
    // The flap depth is cut to whole units: with t = 2 and B = 285 it is 2 + 143.5 = 145.5, so
    // 145.
    r.flap = std::trunc(t + (t + B) * 0.5);
    r.length = in.half ? s + B + L + 2 * t : s + 2 * B + 2 * L + 4 * t;
    r.height = 2 * r.flap + Hb;
    // Each fold adds one thickness to the panel before it. With the defaults the folds lie at 30,
    // 412, 699 and 1081, and the 287 left up to the length of 1368 is the last side, t + B.
    r.foldsX = {s, s + t + L};
    if (!in.half) {
        r.foldsX.push_back(r.foldsX.back() + t + B);
        r.foldsX.push_back(r.foldsX.back() + t + L);
    }
    r.foldsY = {r.flap, r.flap + Hb};
    r.area = r.height * r.length / 1000000.0;
    r.layerName = FormatString("Коробка %d X %d X %d", static_cast<int>(L), static_cast<int>(B),
                               static_cast<int>(Hb)).GetString();
    r.areaText = FormatString("Площадь Заготовки S=%6.3f м2.", r.area).GetString();
    return r;
}

bool ParseSheetSize(const std::string& text, double& width, double& height)
{
    // x, X, the Cyrillic х and Х (two bytes each in UTF-8) and blanks separate.
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xD1 &&
            static_cast<unsigned char>(text[i + 1]) == 0x85) {
            // One blank replaces both bytes, so the second must be skipped or it would end up in
            // the next word.
            plain += ' ';
            ++i;
        } else if (i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xD0 &&
                   static_cast<unsigned char>(text[i + 1]) == 0xA5) {
            plain += ' ';
            ++i;
        } else if (text[i] == 'x' || text[i] == 'X' || text[i] == '\t') {
            plain += ' ';
        } else {
            plain += text[i];
        }
    }
    std::vector<double> numbers;
    size_t at = 0;
    while (numbers.size() < 2) {
        at = plain.find_first_not_of(' ', at);
        if (at == std::string::npos) break;
        const size_t end = plain.find(' ', at);
        const std::string word = plain.substr(at, end == std::string::npos ? std::string::npos : end - at);
        numbers.push_back(std::atof(word.c_str()));
        if (end == std::string::npos) break;
        at = end;
    }
    // The outputs are written only on success; words after the second are ignored.
    if (numbers.size() < 2) return false;
    width = numbers[0];
    height = numbers[1];
    return true;
}

std::string CutCountLabel(int count)
{
    if (count <= 1) return {};
    return FormatString(count >= 2 && count <= 4 ? "%d раза" : "%d раз", count).GetString();
}

namespace {

// Whole steps of `step` in `room`, plus one more blank of `size` without its
// allowance when it still fits. 0 for a step or size that is not positive.
int Fit(double room, double step, double size)
{
    if (!(step > 0) || !(size > 0) || !(room >= size)) return 0;
    // The last blank needs no allowance after it: room 95, step 25 and size 20 give 3 steps, and
    // 75 + 20 still fits, so 4.
    int n = static_cast<int>(std::floor(room / step));
    if (n * step + size <= room) ++n;
    return n;
}

}  // namespace

CCutLayout ComputeCutLayout(const CCutInput& in, bool turned)
{
    CCutLayout lay;
    const double W = in.sheetWidth, H = in.sheetHeight, o = in.allowance;
    const double bw = std::ceil(in.blankWidth), bh = std::ceil(in.blankHeight);
    // The block's blank: as picked, or turned.
    const double w = turned ? bh : bw, h = turned ? bw : bh;
    const double sx = w + o, sy = h + o;
    // The negated comparisons also turn away NaN, which a plain <= 0 would let through.
    if (!(w > 0) || !(h > 0) || !(W > 0) || !(H > 0) || !(sx > 0) || !(sy > 0)) return lay;
    const int ny = Fit(H, sy, h);
    int nx = Fit(W, sx, w);
    // A blank that fits only the other way round leaves the block empty.
    if (ny == 0 || nx == 0) return lay;
    // Takes only the columns the order needs. Rounding up means a capped block already covers the
    // count, so the strips below are tried only when the block is as wide as the sheet allows.
    if (in.count > 0) nx = std::min(nx, static_cast<int>(std::ceil(static_cast<double>(in.count) / ny)));
    const double usedW = nx * sx - o, usedH = ny * sy - o;
    const bool wantMore = in.allowTurn && nx * ny < in.count;

    // The strips take the other orientation: width h, height w.
    if (wantMore && H - usedH >= w) {
        // Counted across the block's width, not the sheet's, as the strip to the right takes the
        // full sheet height.
        int k = static_cast<int>(std::floor(usedW / sy));
        if (k == 0 && h <= W) k = 1;
        const int r = std::max(1, static_cast<int>(std::floor((H - usedH) / sx)));
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < r; ++j) lay.blanks.push_back({i * sy, usedH + o + j * sx, h, w});
        lay.countAbove = k * r;
    }
    // For 800 x 300 blanks on the default sheet the block is 3 x 6 and 2410 wide. The 640 left
    // holds 2 turned columns of 2, so the total is 22.
    if (wantMore && W - usedW >= h) {
        const int k = std::max(1, static_cast<int>(std::floor((W - usedW) / sy)));
        int r = static_cast<int>(std::floor(H / sx));
        if (r == 0 && w <= H) r = 1;
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < r; ++j) lay.blanks.push_back({usedW + o + i * sy, j * sx, h, w});
        lay.countRight = k * r;
    }
    for (int c = 0; c < nx; ++c)
        for (int r = 0; r < ny; ++r) lay.blanks.push_back({c * sx, r * sy, w, h});
    lay.columns = nx;
    lay.rows = ny;
    lay.drawn = true;
    lay.total = nx * ny + lay.countAbove + lay.countRight;
    // The block is appended after the strips, so back() is the blank in its last column; another
    // order would change the length and the cost.
    lay.usedLength = lay.blanks.back().x + lay.blanks.back().width;

    const double p = in.pricePerM2;
    lay.sheetCost = W * H * p / 1000000.0;
    // When the sheet cannot cover the order, its whole cost is shared by the blanks it yields;
    // total is at least 1 here. Otherwise only the used length is charged, over the full sheet
    // height, and divided by the blanks ordered, not those cut: 12 cut for an order of 10 divides
    // by 10.
    if (lay.total < in.count) {
        lay.materialCost = lay.sheetCost / lay.total;
    } else {
        lay.pieceCost = lay.usedLength * H / 1000000.0 * p;
        lay.materialCost = in.count > 0 ? lay.pieceCost / in.count : 0.0;
    }
    return lay;
}

std::string CutReportLines(const CCutInput& in, const CCutLayout& lay, bool turned)
{
    std::string out = FormatString("\nСтоимость 1м2=%7.4f\n", in.pricePerM2).GetString();
    out += FormatString("Стоимость всего листа=%7.4f\n", lay.sheetCost).GetString();
    // Same test as in ComputeCutLayout, since pieceCost is set only when the layout covers the
    // count.
    if (lay.total < in.count)
        out += FormatString(" %d деталей из листа\n", lay.total).GetString();
    else
        out += FormatString("Стоимость куска %4.0fx%4.0f=%7.4f\n", in.sheetHeight, lay.usedLength, lay.pieceCost)
                   .GetString();
    out += FormatString(turned ? "Стоимость Материала для одной детали M=%7.4f\n"
                               : "Стоимость Материала для одной детали  M=%7.4f\n",
                        lay.materialCost)
               .GetString();
    return out;
}
