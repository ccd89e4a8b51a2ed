// Transforms and measures of CLine against hand-computed values, and the plan
// segment record as the engine relies on it.
#include "curve_test_util.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

TEST(LineTransform, RotateIsRightHandedAboutTheAxis)
{
    CLine l = MakeLine({{1, 0, 0}, {1, 0, 5}});
    // A quarter turn about +Z takes +X to +Y and leaves the heights alone. The tolerance is needed
    // because the cosine of the rounded kPi / 2 is not exactly zero.
    l.Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 0, 1), kPi / 2);
    EXPECT_TRUE(SamePoints(l, {{0, 1, 0}, {0, 1, 5}}, 1e-12));

    // About the X axis through (0, 2, 0): (0, 3, 0) goes to (0, 2, 1).
    CLine m = MakeLine({{0, 3, 0}});
    // The second argument is another point on the axis, not a direction: the axis runs from (0, 2,
    // 0) towards +X, and its length of 7 has no effect.
    m.Rotate(CPoint3d(0, 2, 0), CPoint3d(7, 2, 0), kPi / 2);
    EXPECT_TRUE(SamePoints(m, {{0, 2, 1}}, 1e-12));

    CLine same = MakeLine({{1, 2, 3}});
    // Axis points 5e-7 apart are too close to give a direction, so the list must stay as it is
    // instead of turning into NaN.
    same.Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 0, 5e-7), 1.0);  // degenerate axis
    same.Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 0, 1), 0.0);
    EXPECT_TRUE(SamePoints(same, {{1, 2, 3}}));
}

TEST(LineTransform, MoveScaleMirrorAndSystems)
{
    CLine l = MakeLine({{1, 1, 1}, {3, 2, -1}});
    l.MoveTo(CPoint3d(0, 0, 0), CPoint3d(0, 0, 2));
    EXPECT_TRUE(SamePoints(l, {{1, 1, 3}, {3, 2, 1}}));
    // Scaling works on the offsets from the centre (1, 1, 1): (3, 2, 1) becomes x = 1 + 2 * 2 = 5,
    // y = 1 + 1 * 3 = 4 and z = 1.
    l.Scale(CPoint3d(1, 1, 1), 2, 3, 0.5);
    EXPECT_TRUE(SamePoints(l, {{1, 1, 2}, {5, 4, 1}}));
    // The factor -1 negates all three coordinates, and MirrorZ then turns z back, so only x and y
    // end up with changed signs.
    l.ScaleUniform(CPoint3d(0, 0, 0), -1);
    l.MirrorZ();
    EXPECT_TRUE(SamePoints(l, {{-1, -1, 2}, {-5, -4, 1}}));

    // A system at (10, 0, 0) turned 90 degrees about Z.
    CSystemCoord cs(CPoint3d(10, 0, 0), CPoint3d(0, 1, 0), CPoint3d(-1, 0, 0), CPoint3d(0, 0, 1));
    CLine p = MakeLine({{10, 5, 1}});
    // Relative to the origin the point is (0, 5, 1). Its products with the three axes give (5, 0,
    // 1), and FromCS undoes this.
    p.ToCS(cs);
    EXPECT_TRUE(SamePoints(p, {{5, 0, 1}}));
    p.FromCS(cs);
    EXPECT_TRUE(SamePoints(p, {{10, 5, 1}}));

    CBoundBox box;
    CLine b = MakeLine({{1, -2, 3}, {-4, 5, 0}});
    b.GetBoundBox(box);
    EXPECT_DOUBLE_EQ(box.XMin, -4);
    EXPECT_DOUBLE_EQ(box.XMax, 1);
    EXPECT_DOUBLE_EQ(box.YMin, -2);
    EXPECT_DOUBLE_EQ(box.ZMax, 3);
    CPoint3d centre;
    GetBoxCentre(&b, centre);
    EXPECT_TRUE(Near(centre, CPoint3d(-1.5, 1.5, 1.5)));
    CLine empty;
    // An empty list still overwrites the box, leaving it inverted with the minimum above the
    // maximum. Code that uses the box must not take it for a real extent.
    empty.GetBoundBox(box);
    EXPECT_EQ(box.XMin, 1e15);
    EXPECT_EQ(box.XMax, -1e15);
}

TEST(LineMeasure, LengthsAndPointsAlong)
{
    MessageRecorder msg;
    CLine l = MakeLine({{0, 0, 0}, {3, 4, 0}, {3, 4, 2}});  // 5 + 2
    EXPECT_DOUBLE_EQ(l.GetLength(), 7.0);
    EXPECT_DOUBLE_EQ(l.GetLengthBetween(1, 2), 2.0);
    // Indices in the wrong order give a message and zero, not a negative length.
    EXPECT_EQ(l.GetLengthBetween(2, 1), 0.0);
    EXPECT_TRUE(msg.Saw("Number2 must be large number1."));

    CPoint3d p;
    int seg = -1;
    EXPECT_EQ(l.PointAtDistance(0, 2.5, p, &seg), 0);
    EXPECT_TRUE(Near(p, CPoint3d(1.5, 2, 0)));
    EXPECT_EQ(seg, 0);
    // The first segment uses up 5 of the 6 units, and the last one goes up the second segment to z
    // = 1.
    EXPECT_EQ(l.PointAtDistance(0, 6, p, &seg), 0);
    EXPECT_TRUE(Near(p, CPoint3d(3, 4, 1)));
    EXPECT_EQ(seg, 1);
    // Beyond the end: on the extension of the last segment.
    EXPECT_EQ(l.PointAtDistance(0, 10, p, &seg), 0);
    EXPECT_TRUE(Near(p, CPoint3d(3, 4, 5)));
    EXPECT_EQ(seg, 1);
    // Backwards from vertex 0: before the first point.
    EXPECT_EQ(l.PointAtDistance(0, -5, p, &seg), 0);
    EXPECT_TRUE(Near(p, CPoint3d(-3, -4, 0)));
    EXPECT_EQ(seg, 0);
    // Going back 3 from vertex 2 uses the whole last segment (2) and then 1 unit of the first: (3
    // - 0.6, 4 - 0.8).
    EXPECT_EQ(l.PointAtDistance(2, -3, p, &seg), 0);
    EXPECT_TRUE(Near(p, CPoint3d(2.4, 3.2, 0)));
    // Vertex 3 does not exist in a list of three, which is reported by a return value of 1.
    EXPECT_EQ(l.PointAtDistance(3, 1, p), 1);

    // Half of the length 7 is 3.5, or 0.7 of the first segment, so the middle is measured along
    // the line and not by vertex count.
    EXPECT_TRUE(Near(l.GetMidPoint(), CPoint3d(2.1, 2.8, 0)));
    // Length to the plan-nearest segment's start plus the 3D rest.
    CLine corner = MakeLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    EXPECT_DOUBLE_EQ(corner.GetLengthTo(CPoint3d(10, 4, 0)), 14.0);

    const double t = l.FindFractionOfNearestPoint(CPoint3d(1.5, 2, 0));
    EXPECT_NEAR(t, 2.5 / 7, 3e-4);
}

TEST(LineMeasure, AreaOrientationAndPlane)
{
    MessageRecorder msg;
    CLine ccw = UnitSquare();
    CLine cw = UnitSquare();
    cw.Reverse();
    // Reversing changes the direction but not the area, which is positive both ways.
    EXPECT_FALSE(ccw.IsClockwise());
    EXPECT_TRUE(cw.IsClockwise());
    EXPECT_DOUBLE_EQ(ccw.GetArea(), 1.0);
    EXPECT_DOUBLE_EQ(cw.GetArea(), 1.0);
    // An L-shaped outline of area 3.
    CLine ell = MakeLine({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    EXPECT_DOUBLE_EQ(ell.GetArea(), 3.0);
    EXPECT_FALSE(MakeLine({{0, 0, 0}, {1, 0, 0}}).IsClockwise());

    CSystemCoord cs;
    CLine tilted = MakeLine({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}});
    ASSERT_TRUE(tilted.GetPlane(cs));
    EXPECT_TRUE(Near(cs.m_AxisX, CPoint3d(1, 0, 0)));
    // The normal may point either way, so both signs are accepted here and the equation below is
    // compared by absolute value.
    EXPECT_TRUE(Near(cs.m_AxisZ, CPoint3d(0, -1, 0)) || Near(cs.m_AxisZ, CPoint3d(0, 1, 0)));
    CPlane plane;
    ASSERT_TRUE(tilted.GetPlaneEquation(plane));
    EXPECT_NEAR(std::fabs(plane.b), 1.0, 1e-12);
    EXPECT_NEAR(plane.d, 0.0, 1e-12);

    CLine collinear = MakeLine({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // Points on one straight line leave the normal undetermined, so the call fails with a message.
    EXPECT_FALSE(collinear.GetPlane(cs));
    EXPECT_TRUE(msg.Saw("Нельзя определить плоскость!"));

    // The height limit is 0.001 inclusive, on both sides of the plane.
    EXPECT_TRUE(MakeLine({{0, 0, 0.001}, {1, 0, -0.001}}).IsInXYPlane());
    EXPECT_FALSE(MakeLine({{0, 0, 0.0011}}).IsInXYPlane());
    EXPECT_EQ(CLine().IsDegenerate(), 1);
    EXPECT_EQ(MakeLine({{0, 0, 0}, {0.00005, 0, 0}}).IsDegenerate(), 1);
    EXPECT_EQ(MakeLine({{0, 0, 0}, {1, 0, 0}}).IsDegenerate(), 0);
}

TEST(LineMeasure, NearestVerticesAndSegments)
{
    CLine l = MakeLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    int index = -1, kind = 0;
    // The kind tells where the nearest point lies: 2 when the foot falls inside the segment, as
    // here, and 1 when an end vertex is nearest, as for (13, 14), which is 3 and 4 away from (10,
    // 10).
    EXPECT_DOUBLE_EQ(l.NearestSegmentXYKind(CPoint3d(5, 2, 0), index, kind), 2.0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(kind, 2);
    EXPECT_DOUBLE_EQ(l.NearestSegmentXYKind(CPoint3d(13, 14, 0), index, kind), 5.0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(l.NearestSegmentXY(CPoint3d(9, 6, 0)), 1);
    EXPECT_DOUBLE_EQ(l.NearestVertexXY(CPoint3d(9, 9, 0), index), std::sqrt(2.0));
    EXPECT_EQ(index, 2);
    // The point coincides with vertex 2. With that index excluded, vertex 1 at distance 10 beats
    // vertex 0.
    EXPECT_EQ(l.FindNearestPointExcept(CPoint3d(10, 10, 0), 2), 1);
    EXPECT_DOUBLE_EQ(l.PlanDistance(CPoint3d(-3, 4, 99)), 5.0);
    // One point makes no segment, so DistanceXY answers with 1e15, while PlanDistance still
    // measures to the vertex.
    EXPECT_EQ(MakeLine({{1, 1, 0}}).DistanceXY(CPoint3d(0, 0, 0)), 1e15);
    EXPECT_DOUBLE_EQ(MakeLine({{1, 1, 0}}).PlanDistance(CPoint3d(1, 0, 0)), 1.0);

    CPoint3d foot;
    EXPECT_EQ(l.FootOnNearestSegment(CPoint3d(12, 3, 7), foot), 0);
    // The foot takes its height from the segment, not the 7 of the point asked about.
    EXPECT_TRUE(Near(foot, CPoint3d(10, 3, 0)));

    CSelectPrim prim;
    EXPECT_DOUBLE_EQ(l.PickSegmentXY(CPoint3d(11, 5, 0), prim), 1.0);
    EXPECT_EQ(prim.Index, 1);
    CPoint3d a, b;
    EXPECT_EQ(l.GetSegmentOfPrim(prim, a, b), 0);
    EXPECT_TRUE(Near(b, CPoint3d(10, 10, 0)));
    // Index 2 is the last vertex: valid as a point, but no segment starts there. Index 3 is out of
    // range for both questions.
    prim.Index = 2;
    EXPECT_EQ(l.GetSegmentOfPrim(prim, a, b), 1);
    EXPECT_EQ(l.GetPointOfPrim(prim, a), 0);
    prim.Index = 3;
    EXPECT_EQ(l.GetPointOfPrim(prim, a), 1);
}

TEST(PlaneSegmentRecord, ValuesTheEngineReliesOn)
{
    LINE_2P l(CPoint3d(0, 0, 0), CPoint3d(2, 0, 0));
    // The record holds a*x + b*y + c = 0 with a unit normal to the left of the direction from p1
    // to p2; for this segment that is simply y = 0.
    EXPECT_DOUBLE_EQ(l.a, 0.0);
    EXPECT_DOUBLE_EQ(l.b, 1.0);
    EXPECT_DOUBLE_EQ(l.c, 0.0);
    EXPECT_TRUE(Near(l.dir, CPoint3d(1, 0, 0)));
    EXPECT_TRUE(Near(l.mid, CPoint3d(1, 0, 0)));
    EXPECT_DOUBLE_EQ(l.halfLength, 1.0);
    // Side works on the endless line, since x = 5 lies past the segment's end. It gives 1 for
    // left, 0 for right, and 2 for a point on the line within a small tolerance.
    EXPECT_EQ(l.Side(CPoint3d(5, 1, 0)), 1);
    EXPECT_EQ(l.Side(CPoint3d(5, -1, 0)), 0);
    EXPECT_EQ(l.Side(CPoint3d(5, 0.0000005, 0)), 2);

    CPoint3d x;
    LINE_2P v(CPoint3d(1, -1, 0), CPoint3d(1, 1, 0));
    EXPECT_EQ(l.IntersectSegments(v, x), 0);
    EXPECT_TRUE(Near(x, CPoint3d(1, 0, 0)));
    LINE_2P far(CPoint3d(3, -1, 0), CPoint3d(3, 1, 0));
    EXPECT_EQ(l.IntersectSegments(far, x), 1);
    // A crossing 0.0002 past the end still counts as a hit (0), so nearly touching segments meet;
    // one a full unit away does not.
    LINE_2P justBeyond(CPoint3d(2.0002, -1, 0), CPoint3d(2.0002, 1, 0));
    EXPECT_EQ(l.IntersectSegments(justBeyond, x), 0);

    LINE_2P same;
    // Ends that coincide, or nearly so, define no direction, and the return value 1 says so.
    EXPECT_EQ(same.Set(CPoint3d(1, 1, 0), CPoint3d(1, 1, 0)), 1);
    EXPECT_EQ(same.SetLine(CPoint3d(0, 0, 0), CPoint3d(0.0000005, 0, 0)), 1);
    EXPECT_EQ(same.a, 0.0);
}

TEST(PlaneSegmentRecord, Constructions)
{
    LINE_2P axis(CPoint3d(0, 0, 0), CPoint3d(2, 0, 0));
    LINE_2P perp;
    EXPECT_EQ(axis.Perpendicular(CPoint3d(1, 5, 0), perp), 0);
    EXPECT_TRUE(Near(perp.p1, CPoint3d(1, 5, 0), 1e-9));
    EXPECT_TRUE(Near(perp.p2, CPoint3d(1, -1000, 0), 1e-9));
    // The given point is already where p2 went before, so p2 moves on to y = -2000 and the two
    // ends stay apart.
    EXPECT_EQ(axis.Perpendicular(CPoint3d(1, -1000, 0), perp), 0);
    EXPECT_TRUE(Near(perp.p2, CPoint3d(1, -2000, 0), 1e-9));

    LINE_2P at;
    EXPECT_EQ(axis.LineAtAngle(CPoint3d(0, 0, 0), kPi / 4, at), 0);
    EXPECT_TRUE(Near(at.p2, CPoint3d(70.710678, 70.710678, 0), 1e-5));
    // At 135 degrees p2 is not at (-70.7, 70.7) but at the opposite point of the same line, also
    // 100 from the origin.
    EXPECT_EQ(axis.LineAtAngle(CPoint3d(0, 0, 0), 3 * kPi / 4, at), 0);
    EXPECT_TRUE(Near(at.p2, CPoint3d(70.710678, -70.710678, 0), 1e-5));

    LINE_2P moved(CPoint3d(0, 0, 0), CPoint3d(2, 0, 0));
    // A positive distance shifts to the left of the direction. The stored equation must follow the
    // points: y - 1 = 0 gives c = -1.
    moved.Offset(1);
    EXPECT_TRUE(Near(moved.p1, CPoint3d(0, 1, 0)));
    EXPECT_TRUE(Near(moved.p2, CPoint3d(2, 1, 0)));
    EXPECT_DOUBLE_EQ(moved.c, -1.0);
}
