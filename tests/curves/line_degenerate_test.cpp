// Degenerate inputs (no points, one point, coincident and collinear points,
// zero-length closed outlines) must never crash or produce NaN anywhere.
#include "curve_test_util.h"

#include <cstdlib>
#include <memory>

namespace {

// Cases 0 to 3 have too few distinct points for a segment, 4 and 5 close without enclosing any
// area, 6 is a triangle far smaller than usual tolerances, and the default has coordinates whose
// products reach about 1e24.
std::vector<CPoint3d> Case(int k)
{
    switch (k) {
    case 0: return {};
    case 1: return {{1, 2, 3}};
    case 2: return {{1, 1, 0}, {1, 1, 0}};
    case 3: return {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}};
    case 4: return {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}};
    case 5: return {{0, 0, 0}, {0, 0, 5}, {0, 0, 0}};  // vertical: nothing in plan
    case 6: return {{0, 0, 0}, {1e-7, 0, 0}, {1e-7, 1e-7, 0}, {0, 0, 0}};
    case 7: return {{0, 0, 0}, {5, 0, 0}, {0, 0, 0}, {5, 0, 0}};  // doubling back
    default: return {{0, 0, 0}, {1e12, 1e12, 0}, {-1e12, 1e12, 0}, {0, 0, 0}};
    }
}
// Cases 0 to 7 plus the default, which is reached as 8. A new case needs this raised as well;
// otherwise the last index is never run, and an index past the end silently repeats the default.
constexpr int kCases = 9;

bool Finite(const CPoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

CLine Make(int k)
{
    std::vector<CPoint3d> v = Case(k);
    return CLine(v.data(), static_cast<int>(v.size()));
}

}  // namespace

TEST(LineDegenerate, MeasuresStayFinite)
{
    MessageRecorder msg;
    for (int k = 0; k < kCases; ++k) {
        // Adds the case number to a failure message, which would otherwise not tell which input
        // failed.
        SCOPED_TRACE(k);
        CLine l = Make(k);
        EXPECT_TRUE(std::isfinite(l.GetLength()));
        EXPECT_TRUE(std::isfinite(l.GetArea()));
        // The results are dropped on purpose: a line without area has no orientation to compare
        // with, so only returning without a crash counts.
        l.IsClockwise();
        l.IsDegenerate();
        EXPECT_TRUE(Finite(l.GetMidPoint()));
        EXPECT_TRUE(std::isfinite(l.FindFractionOfNearestPoint(CPoint3d(3, 3, 3))));
        int index = 0, kind = 0;
        l.NearestSegmentXYKind(CPoint3d(1, 1, 0), index, kind);
        EXPECT_TRUE(std::isfinite(l.PlanDistance(CPoint3d(1, 1, 0))));
        // The calls below start from vertex 0 or np() - 1, and the empty case 0 has neither.
        if (l.np() > 0) {
            CPoint3d p;
            int seg = 0;
            l.PointAtDistance(0, 2.5, p, &seg);
            EXPECT_TRUE(Finite(p));
            // A negative distance walks back from the last vertex. On cases 2 and 3 the whole
            // length is 0, so the walk runs out of line at once.
            l.PointAtDistance(l.np() - 1, -2.5, p, &seg);
            EXPECT_TRUE(Finite(p));
            EXPECT_TRUE(std::isfinite(l.GetLengthTo(CPoint3d(0, 0, 0))));
        }
        CSystemCoord cs;
        CPoint3d inner;
        // The axis is examined only after success, because points on one line define no plane and
        // the system then has no meaning.
        if (l.GetPlane(cs)) {
            EXPECT_TRUE(Finite(cs.m_AxisZ));
        }
        if (l.GetInnerPoint(inner)) {
            EXPECT_TRUE(Finite(inner));
        }
    }
}

TEST(LineDegenerate, EditsAndTransformsStayFinite)
{
    MessageRecorder msg;
    for (int k = 0; k < kCases; ++k) {
        SCOPED_TRACE(k);
        CLine l = Make(k);
        // The edits run one after another on the same line, so each gets what the previous one
        // left, possibly with fewer points. The order is part of what is tested.
        l.Rotate(CPoint3d(0, 0, 0), CPoint3d(1, 1, 1), 0.7);
        l.MoveTo(CPoint3d(0, 0, 0), CPoint3d(0, 0, 0));
        l.ExtendEnds(1);
        l.RemoveCollinearPoints();
        l.StartAtLongestSegmentMiddle();
        l.RemoveSharpTurns(3.07);
        CLine other = Make(k);
        l.InsertPointsLike(&other);
        l.MakeChamfer(0.5, 0);
        l.RemoveLoops();
        CLine m = Make(k);
        // Works on a fresh copy, so it sees the raw case and not the edited line.
        m.RemoveLoopsClosed();
        EXPECT_TRUE(AllFinite(l));
        EXPECT_TRUE(AllFinite(m));
        if (l.np() >= 3) {
            l.Triangulate();
            // The index array has three entries for each of np() - 1 triangles, 12 for five
            // points. It is read only while m_TriangleValid is set, and each index must name an
            // existing vertex.
            for (int t = 0; l.m_TriangleValid && t < 3 * (l.np() - 1); ++t) {
                EXPECT_GE(l.m_Triangles[t], 0);
                EXPECT_LT(l.m_Triangles[t], l.np());
            }
        }
        std::string dxf;
        l.WriteDXF(dxf, 0, nullptr, 1);
        // A non-finite number would be printed as text such as nan or inf, so searching the output
        // is enough to find one.
        EXPECT_EQ(dxf.find("nan"), std::string::npos);
        EXPECT_EQ(dxf.find("inf"), std::string::npos);
    }
}

TEST(LineDegenerate, OffsetsCrossingsAndSplitsStayFinite)
{
    MessageRecorder msg;
    for (int k = 0; k < kCases; ++k) {
        for (int j = 0; j < kCases; ++j) {
            SCOPED_TRACE(k * 100 + j);
            CLine a = Make(k);
            CLine b = Make(j);
            CPoint3d* pts = nullptr;
            int n = a.Intersect(&b, pts);
            for (int i = 0; i < n; ++i) EXPECT_TRUE(Finite(pts[i]));
            std::free(pts);
            int count = 0;
            // The split shortens a in place, so Subtract and Join below work on the part that is
            // left. Without a crossing the array is null and count is 0; the loop is skipped and
            // free accepts null.
            CLine** pieces = a.SplitBy(&b, count);
            for (int i = 0; i < count; ++i) {
                EXPECT_TRUE(AllFinite(*pieces[i]));
                delete pieces[i];
            }
            std::free(pieces);
            CLineList out;
            a.Subtract(&b, out);
            // The list holds plain pointers, so each line is taken out and deleted here.
            while (!out.IsEmpty()) {
                CLine* p = out.RemoveHead();
                EXPECT_TRUE(AllFinite(*p));
                delete p;
            }
            a.Join(&b, 0.001, 0);
            EXPECT_TRUE(AllFinite(a));
        }
        CLine c = Make(k);
        for (int joined = 0; joined < 2; ++joined) {
            // The result is owned by the caller and may be null when a line has no offset, hence
            // the check before it is read.
            std::unique_ptr<CLine> off(c.Offset(1.5, joined, 1));
            if (off) {
            EXPECT_TRUE(AllFinite(*off));
        }
            std::unique_ptr<CLine> tap(c.MakeTaperedOffset(0, 1));
            if (tap) {
            EXPECT_TRUE(AllFinite(*tap));
        }
        }
        CLine d = Make(k);
        int count = 0;
        CLine** pieces = d.SplitAtSelfCrossings(count, nullptr);
        for (int i = 0; pieces && i < count; ++i) {
            EXPECT_TRUE(AllFinite(*pieces[i]));
            delete pieces[i];
        }
        std::free(pieces);
        CLine e = Make(k);
        // The plane is z = 0.5 with the upper side kept. Only case 5 passes through it; case 1
        // sits above at z = 3 and the other points lie below at z = 0.
        e.CutByPlane(CPlane(0, 0, 1, -0.5), CPoint3d(0, 0, 9), 1);
        EXPECT_TRUE(AllFinite(e));
        CLine f = Make(k);
        // Cases 0 and 1 have no last segment, and in cases 2 and 3 it has zero length, so no arc
        // can be built on it.
        f.BulgeLastSegment(0.5);
        EXPECT_TRUE(AllFinite(f));
    }
}
