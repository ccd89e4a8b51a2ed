// Small hand-made pieces for the segment tests: an arc stand-in (records 0
// start, 1 centre, 2 end), constraints with a fixed locus line that act on
// one segment directly, and chains of straight segments in a sketch.
#pragma once

#include "curves/segments/linkgeom.h"
#include "curves/segments/linkline.h"
#include "curves/segments/linkline_hv.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "sketch/constraint.h"
#include "sketch/linksketch.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

namespace segtest {

inline CPoint3d P(double x, double y, double z = 0.0) { return CPoint3d(x, y, z); }

inline void ExpectNear(const CPoint3d& a, const CPoint3d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// An arc segment as the straight segment sees one: its circle (of the radius
// it was made with) crosses lines, its points move where they are told.
class TestArc : public CLinkLine {
public:
    TestArc(const CPoint3d& s, const CPoint3d& c, const CPoint3d& e)
    {
        Init(3);
        AssignPoint(0, s);
        AssignPoint(1, c);
        AssignPoint(2, e);
        m_radius = s.DistanceTo(c);
    }
    TestArc(const TestArc& o) : CLinkLine(o), m_radius(o.m_radius) {}
    double GetRadius() const override { return m_radius; }
    CLinkLine* Clone() const override { return new TestArc(*this); }
    int GetType() const override { return LINK_ARC; }
    int IsStraight() const override { return 0; }
    int IntersectLine2D(const LINE_2P& line, CPoint3d& a, CPoint3d& b) override
    {
        return CircleCrossLine(PointXYZ(1), GetRadius(), line, a, b);
    }
    int SetPoint(int i, const CPoint3d& p, int) override
    {
        if (i < 0 || i >= m_num) return 1;
        AssignPoint(i, p);
        return 0;
    }
    int SetEndPoint(const CPoint3d& p, int) override
    {
        AssignPoint(2, p);
        return 0;
    }
    // Crossings with a bounded segment: the circle's, written as a segment's.
    int CrossLine2D(const LINE_2P& segment, CPoint3d** out) override
    {
        CPoint3d x[2];
        const int n = CircleCrossSegment(PointXYZ(1), GetRadius(), segment, x[0], x[1]);
        if (n == 0) return 0;
        *out = static_cast<CPoint3d*>(std::realloc(*out, sizeof(CPoint3d) * 2));
        (*out)[0] = x[0];
        (*out)[1] = x[1];
        return n;
    }
    int ChangeRadius(double dr) override
    {
        const double r = GetRadius() + dr;
        if (r <= 0) return 1;
        m_radius = r;
        for (int i : {0, 2}) {
            CPoint3d u;
            UnitDirection(PointXYZ(1), PointXYZ(i), u);
            AssignPoint(i, PointXYZ(1) + u * r);
        }
        return 0;
    }
    int ProjectPoint(const CPoint3d& p, CPoint3d& out) const override
    {
        CPoint3d u;
        UnitDirection(PointXYZ(1), p, u);
        out = PointXYZ(1) + u * GetRadius();
        return 0;
    }
    int GetStartDirection(CPoint3d& out) const override
    {
        out = startDirection;
        return 0;
    }
    CPoint3d startDirection{1, 0, 0};
    double m_radius = 0.0;
};

// A straight segment that never lets itself be split.
class RefusingLine : public CLinkLine {
public:
    RefusingLine(const CPoint3d& a, const CPoint3d& b) : CLinkLine(a, b) {}
    CLinkLine* SplitAt(const CPoint3d&) override { return nullptr; }
};

// A constraint holding one node of one segment on a fixed plane line; its
// Enforce puts the node on the line's foot. Kind 1 / 2 for a vertical /
// horizontal line, as constant-x and constant-y dimensions do.
class LocusConstraint : public CConstraint {
public:
    LocusConstraint(short kind, CLinkLine* target, int node, const CPoint3d& a, const CPoint3d& b)
        : m_Target(target)
    {
        m_Kind = kind;
        m_Prim.SubIndex = target->m_id;
        m_Prim.Index = node;
        m_Locus.Set(a, b);
    }
    int GetLocusLine(LINE_2P& out, const CSystemCoord*) override
    {
        out = m_Locus;
        return 0;
    }
    int Enforce(const CSystemCoord*) override
    {
        ++enforced;
        if (failEnforce) return 1;
        CPoint3d f;
        if (m_Locus.Foot(m_Target->PointXYZ(m_Prim.Index), f) != 0) return 1;
        Updated = 1;
        return m_Target->SetPoint(m_Prim.Index, f, propagate);
    }
    int IsSettled() override { return settled; }
    int GetTargetValue(double& v) override
    {
        v = value;
        return 0;
    }
    int Check(const CSystemCoord*) override
    {
        CPoint3d f;
        m_Locus.Foot(m_Target->PointXYZ(m_Prim.Index), f);
        return f.DistanceTo(m_Target->PointXYZ(m_Prim.Index)) < 1e-6 ? 0 : 2;
    }

    static LocusConstraint* X(CLinkLine* t, int node, double x)
    {
        return new LocusConstraint(CONSTR_X_CONST, t, node, P(x, -1000), P(x, 1000));
    }
    static LocusConstraint* Y(CLinkLine* t, int node, double y)
    {
        return new LocusConstraint(CONSTR_Y_CONST, t, node, P(-1000, y), P(1000, y));
    }

    CLinkLine* m_Target;
    LINE_2P m_Locus;
    int settled = 1;
    int failEnforce = 0;
    int propagate = 1;
    int enforced = 0;
    double value = 0.0;
};

// A length constraint on a segment's end: Enforce moves the end along the
// segment to the length.
class LengthConstraint : public LocusConstraint {
public:
    LengthConstraint(CLinkLine* t, double length) : LocusConstraint(CONSTR_LENGTH_CONST, t, 1, P(0, 0), P(1, 0))
    {
        value = length;
    }
    int GetLocusLine(LINE_2P&, const CSystemCoord*) override { return 1; }
    int Enforce(const CSystemCoord*) override
    {
        CPoint3d u;
        m_Target->GetStartDirection(u);
        Updated = 1;
        return m_Target->SetPoint(1, m_Target->PointXYZ(0) + u * value, 1);
    }
    int Check(const CSystemCoord*) override
    {
        return std::fabs(m_Target->PointXYZ(0).DistanceTo(m_Target->PointXYZ(1)) - value) < 1e-6 ? 0 : 2;
    }
};

// A sketch of straight segments through the points.
inline std::unique_ptr<CLinkSketch> Chain(std::initializer_list<CPoint3d> pts, bool closed = false)
{
    auto s = std::make_unique<CLinkSketch>();
    std::vector<CPoint3d> v(pts);
    for (size_t i = 0; i + 1 < v.size(); ++i) s->AddLink(new CLinkLine(v[i], v[i + 1]));
    s->m_Closed = closed;
    return s;
}

}  // namespace segtest
