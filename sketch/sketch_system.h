// CSketchSystem: a sketch's conditions written as equations in the plane
// coordinates of its nodes, solved all at once.
//
// Placing one segment after another meets conditions that follow from the
// segments already placed; it cannot place a node that only several
// conditions together fix (the last corner of a closed polygon given its
// lengths and angles, a four-bar linkage, a rectangle sized by its
// diagonal). Here every condition is an equation f(x) = 0 over the node
// coordinates x and the whole set is solved by damped Gauss-Newton steps of
// least norm: dx = -J^T (J J^T + lambda I)^-1 f. The least-norm step moves an
// under-determined sketch as little as the equations allow. J J^T is sparse
// (an equation touches two or three nodes); its rows are ordered by reverse
// Cuthill-McKee, so that it is banded apart from a few rows a closed chain
// brings, and factored in envelope form: the work grows about linearly with
// the number of segments.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

class CLinkOwner;

// A point an equation reads: a node of the sketch or a fixed point of the
// plane (a point of another figure, the origin).
struct SketchPoint {
    int node = -1;  // index of the node; -1 for a fixed point
    double x = 0.0, y = 0.0;

    static SketchPoint Node(int index)
    {
        SketchPoint p;
        p.node = index;
        return p;
    }
    static SketchPoint Fixed(double px, double py)
    {
        SketchPoint p;
        p.x = px;
        p.y = py;
        return p;
    }
};

class CSketchSystem {
public:
    // ---- The nodes ------------------------------------------------------------
    int AddNode(double x, double y);
    int NodeCount() const { return static_cast<int>(m_X.size() / 2); }
    double NodeX(int i) const { return m_X[2 * static_cast<size_t>(i)]; }
    double NodeY(int i) const { return m_X[2 * static_cast<size_t>(i) + 1]; }
    void SetNode(int i, double x, double y)
    {
        m_X[2 * static_cast<size_t>(i)] = x;
        m_X[2 * static_cast<size_t>(i) + 1] = y;
    }

    // ---- What the conditions ask while they write their equations ------------
    // The sketch whose nodes these are.
    const CLinkOwner* m_Owner = nullptr;
    // The nodes at the ends of a segment (by its id).
    void SetSegmentNodes(int id, int start, int end) { m_Ends[id] = {start, end}; }
    // The node of a segment's point (0 its start, 1 its end); -1 when the
    // segment is not known or the point is neither.
    int NodeOf(int segmentId, int point) const;

    // ---- The equations -----------------------------------------------------------
    // |b - a| = value.
    void AddDistance(const SketchPoint& a, const SketchPoint& b, double value);
    // node.x - base.x = value (axis 0) or the same along y (axis 1).
    void AddOffset(int axis, const SketchPoint& base, const SketchPoint& node, double value);
    // The direction from pivot to moving is the direction from b0 to b1
    // turned left by the angle (radians).
    void AddTurn(const SketchPoint& b0, const SketchPoint& b1, const SketchPoint& pivot, const SketchPoint& moving,
                 double angle);
    int EquationCount() const { return static_cast<int>(m_Eqs.size()); }

    // ---- Solving ----------------------------------------------------------------------
    // From the present node coordinates until every equation holds within
    // the tolerance (lengths; an angle counts as its sideways displacement
    // along the moved segment). 0 when it does; 1 when the steps stop short
    // of it (the nodes then hold the best point reached): after maxSteps
    // steps or the time limit, whichever comes first. A node or a value
    // that is not a finite number is no answer at once (no step is taken).
    int Solve(double tolerance, int maxSteps = 100);
    // The longest a Solve steps on, in seconds (the first step is always
    // taken).
    void SetTimeLimit(double seconds) { m_TimeLimit = seconds; }
    // The largest error of an equation at the present nodes, in the units
    // Solve judges by.
    double Residual() const;
    // Steps taken by the last Solve.
    int Steps() const { return m_Steps; }

private:
    enum class Kind { Distance, Offset, Turn };
    struct Equation {
        Kind kind = Kind::Distance;
        int axis = 0;
        SketchPoint p[4];
        int points = 0;
        double value = 0.0;
        double weight = 1.0;  // Turn: the moved segment's length at the start
    };
    // One row of the Jacobian: up to eight (variable, derivative) pairs.
    struct Row {
        int var[8];
        double d[8];
        int count = 0;
        void Add(int v, double value);
    };

    std::vector<double> m_X;  // x0, y0, x1, y1, ...
    struct Ends {
        int start, end;
    };
    std::unordered_map<int, Ends> m_Ends;
    std::vector<Equation> m_Eqs;
    int m_Steps = 0;
    double m_TimeLimit = 5.0;

    double Value(const Equation& e, const std::vector<double>& x, Row* row) const;
    double Norm2(const std::vector<double>& x, double& worst) const;
};
