// Free geometry functions: 2D lines and segments (points as separate doubles,
// results through out references), 3D distances and frames, triangles hit by
// a line, angles in degrees, minutes and seconds, and the edge rectangle.
// Status results are int: 0 success, 1 failure, unless a comment says
// otherwise. The degenerate-length tolerance is 1e-6 throughout.
#pragma once

#include "geometry/line2p.h"
#include "geometry/point3d.h"

// ---- 2D lines and segments ----------------------------------------------

// Normalised line through two points; 1 (and zeros) when they are closer
// than 1e-6, so far apart that their distance overflows, or not finite.
int LineEquation2d(double x1, double y1, double x2, double y2, double& a, double& b, double& c);
// Line through (x, y) with direction (A, B), not normalised.
void LineThroughPoint2d(double A, double B, double x, double y, double& a, double& b, double& c);
// Crossing of two lines; 1 for a null line (all coefficients below 0.0003)
// or parallel lines.
int IntersectLines2d(double a1, double b1, double c1, double a2, double b2, double c2,
                     double& x, double& y);
// 0 right of the directed line, 1 left, 2 on it (or a degenerate line).
int SideOfLine2d(double x1, double y1, double x2, double y2, double px, double py);
// Crossing of a segment with a line; 0 only when the ends lie strictly on
// opposite sides (touching is no crossing).
int IntersectSegmentLine2d(double x1, double y1, double x2, double y2, double a, double b,
                           double c, double& x, double& y);
// 1 when the foot of the point lies on the segment widened by tol.
int ProjectsOntoSegment2d(double px, double py, double x1, double y1, double x2, double y2,
                          double tol);
double DistPointSegment2d(double px, double py, double x1, double y1, double x2, double y2);
double Distance2d(double x1, double y1, double x2, double y2);
void PointAlong2d(double x0, double y0, double dx, double dy, double t, double& x, double& y);
void PointTowards2d(double x1, double y1, double x2, double y2, double d, double& x, double& y);
// Point at `along` from (x1, y1) towards (x2, y2) and `right` to its right.
int PointFromSegmentCoords2d(double x1, double y1, double x2, double y2, double along,
                             double right, double& x, double& y);
// 2D points are pairs of doubles. 0 inside or on the border, 1 outside.
int IsOutsideTriangle2d(const double* p, const double* a, const double* b, const double* c,
                        double tol);
int IsOutsideQuad2d(const double* p, const double* a, const double* b, const double* c,
                    const double* d);

// ---- 3D -----------------------------------------------------------------

// Distance of a and b; u the unit vector from a to b (zero below 1e-6).
// A distance that overflows or is NaN comes back as 0 with u zero.
double UnitDirection(const CPoint3d& a, const CPoint3d& b, CPoint3d& u);
double DistPointLine3d(const CPoint3d& p, const CPoint3d& q, const CPoint3d& dir);
double DistLineLine3d(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c, const CPoint3d& d);
// X towards p2, Z normal to the three points, Y = Z x X; 1 (outputs
// untouched) for coinciding or collinear points.
int FrameFrom3Points(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3, CPoint3d& X,
                     CPoint3d& Y, CPoint3d& Z);
double TriangleArea(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c);

struct CTriangleRay;

// Where a line met a prepared triangle.
struct RAY_HIT {
    double t = 0.0;                       // line parameter
    const CTriangleRay* triangle = nullptr;
    CPoint3d point;                       // hit point
    double u = 0.0;                       // coordinate along edge 1
    double v = 0.0;                       // coordinate along edge 2
};

// The ray-test data of a triangle: the mesh triangle carries one, and the
// line-triangle test fills a temporary one.
struct CTriangleRay {
    CPoint3d T0, T1, T2;  // vertex positions
    CPoint3d e1, e2;      // T1 - T0, T2 - T0
    CPoint3d n{1.0, 0.0, 0.0};  // unit normal
    double planeConst = 0.0;    // n . T0
    int axis = 0;               // projection: 1 XY, 2 YZ, 3 ZX
    double k[4] = {0.0, 0.0, 0.0, 0.0};  // inverse of the projected edges

    // Fills the ray-test fields from T0, T1, T2; false for a degenerate normal.
    bool PreparePlane();
    // Crossing of the line through p along dir with the prepared triangle
    // (border included, either side of p).
    bool HitRay(const CPoint3d& p, const CPoint3d& dir, RAY_HIT& hit) const;
};

// 1 with the hit point when the line through p along dir crosses the
// triangle (border included, points behind p count), else 0.
int RayHitsTriangle(const CPoint3d& p, const CPoint3d& dir, const CPoint3d& T0,
                    const CPoint3d& T1, const CPoint3d& T2, CPoint3d& hit);

// ---- Angles and integers --------------------------------------------------

// (deg + min/60 + sec/3600) in radians; a negative deg subtracts min and sec.
double DmsToRadians(double degrees, int minutes, int seconds);
void SwapInt(int& a, int& b);
int IsEven(int n);

// ---- Edge rectangle --------------------------------------------------------

// A plane rectangle [0, width] x [0, height] in its own frame; the segment
// code converts its points into the frame and fills the four edges.
class CEdgeRect {
public:
    CPoint3d m_Origin;
    CPoint3d m_AxisX{1.0, 0.0, 0.0};
    CPoint3d m_AxisY{0.0, 1.0, 0.0};
    CPoint3d m_AxisZ{0.0, 0.0, 1.0};
    double m_Width = 0.0;
    double m_Height = 0.0;
    LINE_2P m_Edge[4];

    // Sets the size and the four edges (0,0)-(w,0)-(w,h)-(0,h).
    void SetSize(double width, double height);
    // 1 when the plane point lies in the rectangle, margin 1e-6.
    int Contains(const double* p) const;
    // Crossings of the segment with the four edges, duplicates merged; the
    // count (may exceed 2), the first two in first and second.
    int IntersectLine(const LINE_2P& line, CPoint3d& first, CPoint3d& second) const;
};
