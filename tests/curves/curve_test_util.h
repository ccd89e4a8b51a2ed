// Shared helpers of the curve tests: a message sink that records what the
// code shows, a device context that records its lines, and point helpers.
#pragma once

#include "curves/pointlist/line.h"
#include "platform/messages.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Records every message shown (and answers with the safe default).
using MessageRecorder = MessageCapture;

// Stands in for a drawing surface: moves and lines go into ops in call order, while the pen fields
// keep just the latest selection, so a test can check both after drawing.
class RecordingDC : public CDrawDC {
public:
    void MoveTo(int x, int y) override { ops.push_back({'M', x, y}); }
    void LineTo(int x, int y) override { ops.push_back({'L', x, y}); }
    int SelectPen(int style, int width, COLORREF colour) override
    {
        penStyle = style;
        penWidth = width;
        penColour = colour;
        // A fixed nonzero token; since restored starts at 0, finding 7 there shows that RestorePen
        // was called with the value handed out here.
        return 7;
    }
    void RestorePen(int token) override { restored = token; }
    struct Op {
        char kind;
        int x, y;
    };
    std::vector<Op> ops;
    int penStyle = 0, penWidth = 0, restored = 0;
    COLORREF penColour = 0;
};

inline CLine MakeLine(std::initializer_list<CPoint3d> pts)
{
    std::vector<CPoint3d> v(pts);
    return CLine(v.data(), static_cast<int>(v.size()));
}

inline std::vector<CPoint3d> PointsOf(const CLinePoints& l)
{
    std::vector<CPoint3d> v;
    for (int i = 0; i < l.np(); ++i) v.push_back(*l.GetPoint(i));
    return v;
}

// Compares each axis on its own, with the limit itself included, so this is a box and not a
// distance; a NaN coordinate makes the result false.
inline bool Near(const CPoint3d& a, const CPoint3d& b, double tol = 1e-9)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

inline ::testing::AssertionResult SamePoints(const CLinePoints& l, std::initializer_list<CPoint3d> expected,
                                             double tol = 1e-9)
{
    std::vector<CPoint3d> e(expected);
    std::string got;
    // The text of all points is built before any check, so each failure message can show the whole
    // line.
    for (int i = 0; i < l.np(); ++i) {
        const CPoint3d& p = *l.GetPoint(i);
        got += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ") ";
    }
    // The counts must agree first, because the loop below indexes both lists by the size of the
    // expected one.
    if (static_cast<int>(e.size()) != l.np())
        return ::testing::AssertionFailure() << "count " << l.np() << " != " << e.size() << ": " << got;
    for (size_t i = 0; i < e.size(); ++i)
        if (!Near(*l.GetPoint(static_cast<int>(i)), e[i], tol))
            return ::testing::AssertionFailure() << "point " << i << " differs: " << got;
    return ::testing::AssertionSuccess();
}

// A line with no points passes, so check the count separately where points are required.
inline bool AllFinite(const CLinePoints& l)
{
    for (int i = 0; i < l.np(); ++i) {
        const CPoint3d& p = *l.GetPoint(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    }
    return true;
}

// Closed by repeating the first corner, which gives five points for four sides.
inline CLine UnitSquare() { return MakeLine({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}); }
