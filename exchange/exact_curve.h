// Exact curves and surfaces of exchange files: rational B-splines as IGES
// and DXF give them (any knot vector that does not decrease, clamped or
// not, interior knots repeated up to the degree, any positive weights),
// affine placements, and the fit of the program's cubic splines to any
// curve given by its evaluator.
#pragma once

#include "geometry/point3d.h"

#include <functional>
#include <memory>
#include <vector>

class CCubSpline;

namespace exact {

// An affine map of the file's Transformation Matrix entity (124): a
// rotation part and a translation.
struct Affine {
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    CPoint3d Point(const CPoint3d& p) const
    {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    CPoint3d Vector(const CPoint3d& v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    // This map after the other.
    Affine After(const Affine& o) const
    {
        Affine r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = j == 3 ? m[i][3] : 0.0;
                for (int k = 0; k < 3; ++k) s += m[i][k] * o.m[k][j];
                r.m[i][j] = s;
            }
        return r;
    }
};


class NurbsCurve {
public:
    // knots: last + degree + 2 values; weights and points: last + 1.
    NurbsCurve(int degree, std::vector<double> knots, std::vector<double> weights, std::vector<CPoint3d> points);
    // False when the data cannot be a curve (counts, decreasing knots, a
    // weight that is not positive, no span of nonzero width).
    bool Valid() const { return m_Valid; }
    int Degree() const { return m_Degree; }
    // The range the curve is defined on: [knot degree, knot last + 1].
    double First() const;
    double Last() const;
    // The knots that begin or end a span inside [a, b], with a and b.
    std::vector<double> Breaks(double a, double b) const;
    // Point and derivative at u (held to the range); fromLeft takes the
    // span that ends at u where a knot stands there.
    bool At(double u, bool fromLeft, CPoint3d& point, CPoint3d& derivative) const;

    int LastIndex() const { return m_Last; }
    const std::vector<double>& Knots() const { return m_Knots; }
    // The span holding u, from the right where a knot stands at u.
    int SpanOf(double u) const { return Span(u, false); }

private:
    int Span(double u, bool fromLeft) const;
    int m_Degree;
    int m_Last;
    std::vector<double> m_Knots, m_Weights;
    std::vector<CPoint3d> m_Points;
    bool m_Valid = false;
};

struct SurfaceDerivatives {
    CPoint3d p, du, dv, duv;
};

class NurbsSurface {
public:
    // Control points with the first direction fastest: (lastU + 1) x (lastV + 1).
    NurbsSurface(int degreeU, int degreeV, std::vector<double> knotsU, std::vector<double> knotsV,
                 std::vector<double> weights, std::vector<CPoint3d> points);
    bool Valid() const { return m_Valid; }
    const NurbsCurve& U() const { return m_U; }  // the first direction's knots (points unused)
    const NurbsCurve& V() const { return m_V; }
    bool At(double u, double v, SurfaceDerivatives& out) const;

private:
    NurbsCurve m_U, m_V;
    int m_Columns;
    std::vector<double> m_Weights;
    std::vector<CPoint3d> m_Points;
    bool m_Valid = false;
};

// A curve by its evaluator: the point and the derivative at u; fromLeft
// takes the piece that ends at u where two pieces meet there.
using CurveAt = std::function<bool(double u, bool fromLeft, CPoint3d& point, CPoint3d& derivative)>;

// Cubic splines that keep to the curve from breaks.front() to breaks.back()
// within 1e-7 where 2000 nodes allow: one a smooth stretch, a break where
// the curve turns a corner ending one. The breaks are where its pieces
// meet (knots, quarter turns). worst gets the largest distance left over.
// Empty when no spline can be made.
std::vector<std::unique_ptr<CCubSpline>> SplinesAlong(const CurveAt& at, const std::vector<double>& breaks, double* worst);

// Basis functions of degree p nonzero in span s at u, and their first
// derivatives: p + 1 values each, for functions s - p .. s.
void BasisWithDerivatives(const std::vector<double>& knots, int span, int p, double u, double* n, double* dn);

}  // namespace exact
