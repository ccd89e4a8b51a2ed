// CTrimLine: a curve lying on a surface, as an ordered list of fewer than
// 1024 points, each with its position, unit tangent, arc-length parameter and
// the surface's grid coordinates (s, t). Surfaces keep their border edges and
// their trim contours as trim lines; they own the lines they list.
#pragma once

#include "geometry/pointrecords.h"
#include "platform/object.h"

#include <cstdio>

class CSurface;

// Every trim line's spline build and evaluation runs through one shared
// node table. Whoever fills and reads it holds this guard for the length of
// that use; finding the table in use already (re-entry, or a second thread)
// is a programming error and ends the program with a message, as the
// numeric routines do.
class CSplineTableGuard {
public:
    CSplineTableGuard();
    ~CSplineTableGuard();
    CSplineTableGuard(const CSplineTableGuard&) = delete;
    CSplineTableGuard& operator=(const CSplineTableGuard&) = delete;
};

class CTrimLine : public CObject {
    DECLARE_SERIAL(CTrimLine)
public:
    static constexpr int kMaxPoints = 1023;

    CTrimLine();
    explicit CTrimLine(int n);
    CTrimLine(const CTrimLine&) = delete;
    CTrimLine& operator=(const CTrimLine&) = delete;
    ~CTrimLine() override;

    // n zeroed points and every attribute 0; 1 (reported) when n is beyond
    // the limit or memory runs out, and the line is left without points.
    int Init(int n);
    // Keeps the first min(old, n) points; new points are zero records. With
    // check, a count beyond the limit is refused (reported, 1).
    int Resize(int n, int check);
    // Copies the points and the attributes (not the drawing outline).
    int Copy(const CTrimLine* src);

    int GetCount() const { return m_n; }
    // Point i; the first point for an index outside the line.
    CTrimPoint* GetNode(int i);
    const CTrimPoint* GetNode(int i) const;

    // Tangents and arc-length parameters through the points (a spline trim
    // line); a polyline trim line keeps its zeros. 0, or the build's status.
    int UpdateSpline();
    // Zeroes tangents and parameters, then UpdateSpline.
    int ResetSpline();
    // The p of the last point for a spline line, the sum of chords otherwise.
    double GetLength() const;
    // Arc length at node parameter x (0 at the first point, m_n - 1 at the
    // last): linear between the points' p, the last p beyond the end.
    double ParamToLength(double x) const;

    void Move(const CPoint3d& dir, double dist);
    void MirrorZ();
    void Scale(const CPoint3d& centre, double kx, double ky, double kz);
    void ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);

    void Serialize(CArchive& ar) override;
    // Writes the listing to file, or appends it to the debug dump file.
    int Dump(std::FILE* file) const;

    CTrimPoint* m_p = nullptr;
    int m_n = 0;
    short m_type = 0;      // 0 spline through the points, 1 polyline
    int ID = 0;
    short izl = 0;         // builders' mark word
    unsigned char m_dir = 0;  // side trimming removes: 0 right, 1 left, 2 unknown
    short m_trimNo = 0;
    short m_reserved1 = 0;
    short m_reserved2 = 0;
    unsigned char m_outlineValid = 0;
};
