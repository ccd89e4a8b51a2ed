// Point records and the section segment list.
#include "geometry/pointrecords.h"
#include "geometry/report.h"
#include "geometry/selectprim.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Capture has no object to write into, so the texts land in this shared vector. GeoMessageCapture
// empties it when constructed, which keeps messages of an earlier test out of the comparison.
std::vector<std::string> g_Messages;
// A null text is kept as an empty string, because building a std::string from a null pointer is
// undefined.
void Capture(const char* text) { g_Messages.emplace_back(text ? text : ""); }

// Scope guard: Capture is installed for the life of the object, and the destructor puts the former
// handler back, also when an ASSERT leaves the test early.
struct GeoMessageCapture {
    GeoMessageCapture()
    {
        g_Messages.clear();
        old = SetGeoMessageHandler(Capture);
    }
    ~GeoMessageCapture() { SetGeoMessageHandler(old); }
    GeoMessageHandler old;
};

// The tolerance holds for each coordinate separately, not for the distance. The default absorbs
// the rounding that sine and cosine leave after a rotation.
void ExpectPoint(const CPoint3d& p, double x, double y, double z, double eps = 1e-9)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}

CQuadVertex V(double x, double y, double z = 0, double s = 0, double t = 0)
{
    return CQuadVertex({x, y, z}, {0, 0, 1}, s, t);
}

// Stand-ins for the polyline and the trim curve.
struct FakeLine {
    // ChainIntoLine accepts this local type, so its target only has to offer the members it calls.
    // AddPoint returns 0, the value that means success throughout these tests.
    std::vector<CPoint3d> pts;
    int AddPoint(const CPoint3d& p)
    {
        pts.push_back(p);
        return 0;
    }
    void Reverse() { std::reverse(pts.begin(), pts.end()); }
};
struct FakeTrim {
    std::vector<CQuadVertex> pts;
    int AddVertex(const CQuadVertex& v, int)
    {
        pts.push_back(v);
        return 0;
    }
    void Reverse() { std::reverse(pts.begin(), pts.end()); }
};

}  // namespace

TEST(Records, Point2fAndPoint5d)
{
    CPoint2f p(1, 2);
    // The offset is scaled by 2: 1+3*2 = 7 and 2+4*2 = 10. The 99 in z has no place in a flat
    // point and drops out.
    p.Offset({3, 4, 99}, 2);
    EXPECT_FLOAT_EQ(p.x, 7);
    EXPECT_FLOAT_EQ(p.y, 10);
    // From (7,10) to (4,6) the legs are 3 and 4, so the distance is exactly 5.
    EXPECT_DOUBLE_EQ(p.DistanceTo(CPoint2f(4, 6)), 5.0);
    EXPECT_EQ(p.DistanceTo(nullptr), 0.0);

    CPoint5d q;
    q.x = 0.5;
    // The line runs along x, so an offset of 1 moves the point to its left: x stays 0.5 and y
    // becomes 1. The result is written to s and t as well.
    EXPECT_EQ(q.OffsetFromLine2d(1, {0, 0, 0}, {1, 0, 0}), 0);
    EXPECT_DOUBLE_EQ(q.y, 1);
    EXPECT_DOUBLE_EQ(q.s, 0.5);
    EXPECT_DOUBLE_EQ(q.t, 1);
    // Two equal points give the line no direction, which is answered with 1.
    EXPECT_EQ(q.OffsetFromLine2d(1, {2, 2, 0}, {2, 2, 0}), 1);

    CPoint5d r;
    r.x = 2;
    r.s = 2;
    r.t = 4;
    // Each coordinate scales about 1 with its own factor: x = 1+(2-1)*3 = 4, y = 1+(0-1)*0.5 =
    // 0.5. The pair s, t uses the factors of x and y, so t = 1+(4-1)*0.5 = 2.5.
    r.ScaleAbout({1, 1, 1}, 3, 0.5, 1);
    EXPECT_DOUBLE_EQ(r.x, 4);
    EXPECT_DOUBLE_EQ(r.s, 4);
    EXPECT_DOUBLE_EQ(r.t, 2.5);

    CMemFile file;
    r.WriteText(&file);
    std::string got(file.Data().begin(), file.Data().end());
    EXPECT_EQ(got, "     4.0000,     0.5000,     0.0000,  s=  4.00 t=  2.50\r\n");
}

TEST(Records, PointDirTransforms)
{
    CPointDir pd{{1, 0, 0}, {1, 0, 0}};
    pd.RotateAboutLine({0, 0, 0}, {0, 0, 1}, M_PI);
    ExpectPoint(pd.P, -1, 0, 0);
    ExpectPoint(pd.D, -1, 0, 0);

    CPointDir w{{1, 2, 3}, {0, 0, 2}};
    const CPoint3d o(10, 0, 0), X(0, 1, 0), Y(-1, 0, 0), Z(0, 0, 1);
    // The position is o + 1*X + 2*Y + 3*Z = (10-2, 1, 3). The direction is turned without adding
    // the origin, and ToLocalAxes undoes both.
    w.ToWorldAxes(o, X, Y, Z);
    ExpectPoint(w.P, 8, 1, 3);
    ExpectPoint(w.D, 0, 0, 2);  // not normalised
    w.ToLocalAxes(o, X, Y, Z);
    ExpectPoint(w.P, 1, 2, 3);

    CPointFrame f{{0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The axis has length 5, yet the result is a plain quarter turn, so its length must not enter
    // the rotation.
    f.RotateAboutLine({0, 0, 0}, {0, 0, 5}, M_PI / 2);
    ExpectPoint(f.P, -1, 0, 0);
    ExpectPoint(f.D1, 0, 1, 0);
    ExpectPoint(f.D2, -1, 0, 0);
    ExpectPoint(f.D3, 0, 0, 1);
    f.MirrorZ();
    ExpectPoint(f.D3, 0, 0, -1);

    CQuadVertex v({1, 2, 3}, {0, 1, 0}, 0.25, 0.75);
    CTrimPoint tp = CTrimPoint::FromVertex(v);
    EXPECT_EQ(tp.y, 2);
    EXPECT_EQ(tp.ty, 1);
    EXPECT_EQ(tp.t, 0.75);
    EXPECT_EQ(tp.iz, 0);
}

TEST(PointList, AppendRemoveAndBadIndices)
{
    GeoMessageCapture capture;
    CPointList list;
    EXPECT_EQ(list.Append(V(0, 0), V(1, 0)), 0);
    EXPECT_EQ(list.Append(V(2, 0), V(3, 0)), 0);
    CPoint3d a, b;
    EXPECT_EQ(list.GetPair(1, a, b), 0);
    ExpectPoint(b, 3, 0, 0);
    EXPECT_EQ(list.GetPair(2, a, b), 1);
    EXPECT_EQ(list.RemoveAt(-1), 1);
    EXPECT_EQ(list.RemoveAt(0), 0);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetPair(0, a, b), 0);
    // Removing pair 0 moves the later pairs down by one, so indices held from before are no longer
    // valid.
    ExpectPoint(a, 2, 0, 0);
    EXPECT_EQ(g_Messages, (std::vector<std::string>{"BAD Index!", "Bad number to delete!!"}));

    double box[6];
    list.GetBoundBox(box);
    EXPECT_EQ(box[0], 2);
    EXPECT_EQ(box[1], 3);
    list.Free();
    list.GetBoundBox(box);
    // An empty list leaves the box inside out, with the minimum above the maximum. Callers can
    // recognise emptiness by that.
    EXPECT_EQ(box[0], 1e15);
    EXPECT_EQ(box[1], -1e15);
}

TEST(PointList, RemoveNearDuplicatesCatchesReversedPairs)
{
    CPointList list;
    list.Append(V(0, 0), V(1, 0));
    list.Append(V(5, 5), V(6, 5));
    // This is the first pair reversed and shifted by 0.001 at each end. It matches within 0.003
    // only if start is compared with end; the earlier pair of the two is kept.
    list.Append(V(1.001, 0), V(0, 0.001));
    list.RemoveNearDuplicates(0.003f);
    EXPECT_EQ(list.GetCount(), 2);
    CPoint3d a, b;
    list.GetPair(1, a, b);
    ExpectPoint(a, 5, 5, 0);
}

TEST(PointList, ChainIntoLine)
{
    const CQuadVertex A = V(0, 0), B = V(10, 0), C = V(10, 10), D = V(0, 10);
    CPointList list;
    list.Append(A, B);
    // Stored against the direction of the walk: pairs join at whichever end fits.
    list.Append(C, B);
    list.Append(C, D);
    list.Append(V(50, 50), V(50, 50.001));  // too short to be a segment
    FakeLine line;
    EXPECT_EQ(list.ChainIntoLine(line), 0);
    ASSERT_EQ(line.pts.size(), 4u);
    // The finished line may run either way round. Here the start of the first pair, A, comes out
    // last.
    EXPECT_EQ(line.pts[0], D.P);
    EXPECT_EQ(line.pts[1], C.P);
    EXPECT_EQ(line.pts[2], B.P);
    EXPECT_EQ(line.pts[3], A.P);
    // Pairs that went into the line are taken out of the list, and so is the one that was too
    // short.
    EXPECT_EQ(list.GetCount(), 0);

    // Two chains: only the one with the first pair is taken.
    list.Append(A, B);
    list.Append(V(100, 0), V(200, 0));
    list.Append(B, C);
    FakeLine second;
    EXPECT_EQ(list.ChainIntoLine(second), 0);
    EXPECT_EQ(second.pts.size(), 3u);
    EXPECT_EQ(list.GetCount(), 1);

    CPointList empty;
    EXPECT_EQ(empty.ChainIntoLine(second), 1);
}

TEST(PointList, SplitIntoTrimLinesChainsByParameters)
{
    CPointList list;
    // Far apart in space, joined in the surface's parameter plane.
    list.Append(V(0, 0, 0, 0, 0), V(100, 0, 0, 1, 0));
    // Starts at (1, 0.01) while the first pair ends at (1, 0). The gap of 0.01 in s and t still
    // counts as joined, although the points lie 400 apart in space.
    list.Append(V(500, 0, 0, 1, 0.01), V(900, 0, 0, 1, 1));
    list.Append(V(0, 0, 0, 5, 5), V(0, 0, 0, 6, 5));
    CArray<FakeTrim*, FakeTrim*> trims;
    EXPECT_EQ(list.SplitIntoTrimLines(trims), 0);
    ASSERT_EQ(trims.GetSize(), 2);
    // Two joined pairs share a vertex that is stored once, hence three and not four.
    EXPECT_EQ(trims[0]->pts.size(), 3u);
    EXPECT_EQ(trims[1]->pts.size(), 2u);
    EXPECT_EQ(list.GetCount(), 0);
    // The array holds plain pointers, so the caller has to delete the trims.
    for (int i = 0; i < trims.GetSize(); ++i) delete trims[i];
}
