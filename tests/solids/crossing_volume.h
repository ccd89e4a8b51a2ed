// The common volume of two finite cylinders whose axes cross at their
// middles, at any angle: the reference the crossing tests read their
// results against.
#pragma once

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

// The common volume of two cylinders of their lengths, both centred on the
// origin: A of radius R and length La along x, B of radius r and length Lb
// along x turned about z by the angle. At shallow angles each one's end
// discs cut into the other, and the endless cylinders' volume does not
// hold. At a height z the line through (., y, z) along x lies in A over
// |x| <= La / 2 (where y^2 + z^2 <= R^2) and in B over |x cos + y sin| <=
// Lb / 2 and |x sin - y cos| <= sqrt(r^2 - z^2): the length of the common
// stretch is piecewise linear in y, integrated exactly between its kinks;
// over z = r sin(u) Simpson's rule, the integrand smooth but for the kinks'
// births, to about 1e-10 at 2000 steps.
inline double FiniteCrossingCommon(double R, double r, double La, double Lb, double degrees)
{
    const double c = std::cos(degrees * std::numbers::pi / 180.0), s = std::sin(degrees * std::numbers::pi / 180.0);
    // Lines a y + b: the stretch's lower ends, then its upper ends.
    struct SLine {
        double a, b;
    };
    auto section = [&](double z) {
        const double w2 = r * r - z * z, Y2 = R * R - z * z;
        if (!(w2 > 0.0) || !(Y2 > 0.0)) return 0.0;
        const double w = std::sqrt(w2), Y = std::sqrt(Y2);
        const SLine lows[3] = {{0.0, -La / 2}, {c / s, -w / s}, {-s / c, -Lb / (2 * c)}};
        const SLine highs[3] = {{0.0, La / 2}, {c / s, w / s}, {-s / c, Lb / (2 * c)}};
        auto length = [&](double y) {
            double lo = -1e300, hi = 1e300;
            for (const SLine& l : lows) lo = std::max(lo, l.a * y + l.b);
            for (const SLine& l : highs) hi = std::min(hi, l.a * y + l.b);
            return hi - lo;
        };
        // Kinks where two ends cross, and where the stretch closes.
        std::vector<double> at{-Y, Y};
        std::vector<SLine> all(std::begin(lows), std::end(lows));
        all.insert(all.end(), std::begin(highs), std::end(highs));
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j)
                if (all[i].a != all[j].a) {
                    const double y = (all[j].b - all[i].b) / (all[i].a - all[j].a);
                    if (y > -Y && y < Y) at.push_back(y);
                }
        std::sort(at.begin(), at.end());
        double sum = 0.0;
        for (size_t k = 0; k + 1 < at.size(); ++k) {
            const double y0 = at[k], y1 = at[k + 1];
            const double f0 = length(y0), f1 = length(y1);
            // Between kinks the length is linear; where it changes sign
            // only its positive part counts.
            if (f0 >= 0.0 && f1 >= 0.0) sum += 0.5 * (f0 + f1) * (y1 - y0);
            else if (f0 > 0.0 || f1 > 0.0) {
                const double pos = std::max(f0, f1), neg = std::min(f0, f1);
                sum += 0.5 * pos * (y1 - y0) * pos / (pos - neg);
            }
        }
        return sum;
    };
    const int n = 2000;
    const double h = std::numbers::pi / n;
    double sum = 0.0;
    for (int k = 0; k <= n; ++k) {
        const double u = -std::numbers::pi / 2 + k * h;
        const double weight = k == 0 || k == n ? 1.0 : k % 2 ? 4.0 : 2.0;
        sum += weight * section(r * std::sin(u)) * r * std::cos(u);
    }
    return sum * h / 3.0;
}

