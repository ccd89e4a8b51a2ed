// The size range of the Boolean kernel, and the scale it works at.
//
// The kernel's cutting, merging and side tests hold a few fixed lengths (a
// chord of half a millimetre for the cells it tests against, gaps of a
// hundredth, lines a fiftieth apart taken for one). They fit solids from
// about a millimetre to some metres across; far below, every feature falls
// inside them, and far above, a crossing curve sampled at those steps
// outgrows its point list. So the two solids are brought to a working size
// first, by a power of two about the origin (which changes no bit of any
// coordinate's mantissa, so the way back is exact), cut there, and brought
// back. Outside the range the kernel answers for, the operation is refused
// and nothing changes.
#include "solids/solid.h"

#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The range a solid's size may have, in mm: its box's diagonal, so that a
// block of 1e-3 and one of 1e6 on a side both fit, turned any way.
constexpr double kSmallestSolid = 1e-3;
constexpr double kLargestSolid = 2e6;
// Where the kernel's own lengths suit a scene: a scene whose larger solid
// is under kNativeLow or over kNativeHigh across (its box's diagonal) is
// brought to about kWorkSize by a power of two; the scenes between are cut
// as they are. Holes in 0.1 mm plates came out open and in 1e5 mm plates
// outgrew their point lists, while the same scenes at about a metre are
// exact.
constexpr double kNativeLow = 20.0;
constexpr double kNativeHigh = 6000.0;
constexpr double kWorkSize = 1000.0;

const char* const kOutOfRangeText =
    "Размер тела вне допустимого диапазона (от 0.001 до 1000000 мм)!\n Тело оставлено без изменений.";

// The box of a solid's face grids (a face lies within its grid's hull up to
// the bulge of its splines, which the scale does not need).
bool GridBox(const CSolid& solid, double lo[3], double hi[3])
{
    bool any = false;
    for (const CSurface* f : solid.m_Surface)
        for (int j = 0; j < f->m_nl; ++j)
            for (int i = 0; i < f->m_np; ++i) {
                const SSurfaceNode* n = f->GetNodeAt(i, j);
                if (!n) continue;
                const double p[3] = {n->x, n->y, n->z};
                for (int k = 0; k < 3; ++k) {
                    lo[k] = any ? std::min(lo[k], p[k]) : p[k];
                    hi[k] = any ? std::max(hi[k], p[k]) : p[k];
                }
                any = true;
            }
    return any;
}

double Diagonal(const double lo[3], const double hi[3])
{
    return std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                     (hi[2] - lo[2]) * (hi[2] - lo[2]));
}

// A face scaled by a power of two about the origin without fitting its
// grid again: the points and the chord parameters s and t grow by k, the
// tangents dP/ds and dP/dt stay, the twist shrinks by k; the trim lines'
// points and tangents grow by k (their s and t count grid lines). Each
// product is exact, so the way back gives every bit as it was; a fit
// again would pull a disc's centre row further in at every pass.
void ScaleFaceExactly(CSurface& f, double k)
{
    for (int n = 0; n < f.m_np * f.m_nl; ++n) {
        SSurfaceNode& node = f.m_Nodes[n];
        node.x *= k, node.y *= k, node.z *= k;
        node.wx /= k, node.wy /= k, node.wz /= k;
        node.s *= k, node.t *= k;
    }
    const CPoint3d origin(0, 0, 0);
    for (CTrimLineList* list : {&f.m_Edge, &f.m_Cutout, &f.m_Outline, &f.m_TrimLine, &f.m_WorkLine})
        for (CTrimLine* line : *list)
            if (line) line->Scale(origin, k, k, k);
    // Cells and the sample net are cut again at the size they are wanted.
    f.DropCells();
}

// The whole solid: its faces as above, the rest (frame, contours,
// dimensions, cells) by its own scale, which is exact for a power of two.
void ScaleExactly(CSolid& solid, double k)
{
    std::vector<CSurface*> faces;
    faces.swap(solid.m_Surface);
    solid.Scale(CPoint3d(0, 0, 0), k, k, k);
    faces.swap(solid.m_Surface);
    for (CSurface* f : solid.m_Surface) ScaleFaceExactly(*f, k);
}

}  // namespace

bool CSolid::SizeWithinKernelRange(double diagonal)
{
    return diagonal >= kSmallestSolid && diagonal <= kLargestSolid;
}

bool CSolid::WorkingSizeExponent(int& exponent, bool tell) const
{
    exponent = 0;
    double lo[3], hi[3];
    // A solid without faces is the operation's own to refuse.
    if (!GridBox(*this, lo, hi)) return true;
    const double size = Diagonal(lo, hi);
    double reach = 0.0;
    for (int k = 0; k < 3; ++k) reach = std::max({reach, std::fabs(lo[k]), std::fabs(hi[k])});
    if (!SizeWithinKernelRange(size) || !(reach <= 5 * kLargestSolid)) {
        if (tell) ErrorBox(kOutOfRangeText);
        return false;
    }
    if (size < kNativeLow || size > kNativeHigh) exponent = static_cast<int>(std::lround(std::log2(kWorkSize / size)));
    return true;
}

void CSolid::ScaleByPowerOfTwo(int exponent)
{
    if (exponent == 0) return;
    ScaleExactly(*this, std::ldexp(1.0, exponent));
    m_Tessellated = 0;
}

int CSolid::BooleanAtWorkingSize(CSolid* tool, int subtract, int op)
{
    double lo[3], hi[3], toolLo[3], toolHi[3];
    // Missing tools and solids without faces are the kernel's to refuse.
    if (!tool || !GridBox(*this, lo, hi) || !GridBox(*tool, toolLo, toolHi)) return BooleanWith(tool, subtract, op);
    const double own = Diagonal(lo, hi), other = Diagonal(toolLo, toolHi);
    double all[2][3];
    for (int k = 0; k < 3; ++k) all[0][k] = std::min(lo[k], toolLo[k]), all[1][k] = std::max(hi[k], toolHi[k]);
    double reach = 0.0;
    for (int k = 0; k < 3; ++k) reach = std::max({reach, std::fabs(all[0][k]), std::fabs(all[1][k])});
    if (!SizeWithinKernelRange(own) || !SizeWithinKernelRange(other) || !(reach <= 5 * kLargestSolid)) {
        ErrorBox(kOutOfRangeText);
        return 1;
    }
    // The scene is scaled by its larger solid: the smaller one's features
    // keep their share of it.
    const double size = std::max(own, other);
    int exponent = 0;
    if (size < kNativeLow || size > kNativeHigh) exponent = static_cast<int>(std::lround(std::log2(kWorkSize / size)));
    if (exponent == 0) return BooleanWith(tool, subtract, op);
    const double there = std::ldexp(1.0, exponent), back = std::ldexp(1.0, -exponent);
    ScaleExactly(*this, there);
    ScaleExactly(*tool, there);
    const int result = BooleanWith(tool, subtract, op);
    ScaleExactly(*this, back);
    ScaleExactly(*tool, back);
    m_Tessellated = 0;
    tool->m_Tessellated = 0;
    return result;
}
