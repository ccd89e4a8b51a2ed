// The geometric constraint kinds of a sketch. Each delegates the geometry to
// the segment it binds or to the document.
#pragma once

#include "sketch/constraint.h"

// Symmetry about an axis line: the sketch keeps a mirrored copy; driving
// dimensions into the copy measure from the axis (the second reference).
class CConstraintMirror : public CConstraint {
    DECLARE_SERIAL(CConstraintMirror)

public:
    CSelectPrim m_Prim2;

    CConstraintMirror() { m_Kind = CONSTR_MIRROR; }
    CConstraintMirror(const CConstraintMirror& o) : CConstraint(o), m_Prim2(o.m_Prim2) {}

    void Serialize(CArchive& ar) override;
    CConstraint* Clone() const override;
    int GetTargetX(double& value, const CSystemCoord* frame) override;
    int GetTargetY(double& value, const CSystemCoord* frame) override;
    void ReplaceFigure(DWORD oldId, const CPartID& oldPart, const CFigure* figure) override;

    // The two points of the axis in the document's current system.
    int GetAxisLine(CPoint3d& a, CPoint3d& b) const;
};

// A segment end tangent to the neighbouring arc.
class CConstraintTantoCr : public CConstraint {
    DECLARE_SERIAL(CConstraintTantoCr)

public:
    CConstraintTantoCr() { m_Kind = CONSTR_TANTO_CR; }
    explicit CConstraintTantoCr(const CSelectPrim& prim);
    CConstraintTantoCr(const CConstraintTantoCr& o) : CConstraint(o) {}

    CConstraint* Clone() const override;
    int GetLocusLine(LINE_2P& out, const CSystemCoord* frame) override;
    CSelectPrim GetBasePrim() override;
    int Enforce(const CSystemCoord* frame) override;
    int Check(const CSystemCoord* frame) override;
};

// A segment tangent to both neighbouring arcs.
class CConstraintTanto2 : public CConstraint {
    DECLARE_SERIAL(CConstraintTanto2)

public:
    BYTE m_Option1 = 0;
    BYTE m_Option2 = 0;

    CConstraintTanto2() { m_Kind = CONSTR_TANTO2; }
    explicit CConstraintTanto2(const CSelectPrim& prim);
    CConstraintTanto2(const CConstraintTanto2& o) : CConstraint(o), m_Option1(o.m_Option1), m_Option2(o.m_Option2) {}

    void Serialize(CArchive& ar) override;
    CConstraint* Clone() const override;
    int Enforce(const CSystemCoord* frame) override;
    int Check(const CSystemCoord* frame) override;
    void SetOptions(BYTE option1, BYTE option2) override
    {
        m_Option1 = option1;
        m_Option2 = option2;
    }
};

// A smooth node: the segment end tangent to the neighbour.
class CConstraintNodeSmooth : public CConstraint {
    DECLARE_SERIAL(CConstraintNodeSmooth)

public:
    CConstraintNodeSmooth() { m_Kind = CONSTR_SMOOTH; }
    explicit CConstraintNodeSmooth(const CSelectPrim& prim);
    CConstraintNodeSmooth(const CConstraintNodeSmooth& o) : CConstraint(o) {}

    CConstraint* Clone() const override;
    int Enforce(const CSystemCoord* frame) override;
    int Check(const CSystemCoord* frame) override;
};

// A sketch end touching another figure (the second reference).
class CConstraintTouch : public CConstraint {
    DECLARE_SERIAL(CConstraintTouch)

public:
    CSelectPrim m_Prim2;

    CConstraintTouch() { m_Kind = CONSTR_TOUCH; }
    CConstraintTouch(const CSelectPrim& node, const CSelectPrim& touched);
    CConstraintTouch(const CConstraintTouch& o) : CConstraint(o), m_Prim2(o.m_Prim2) {}

    void Serialize(CArchive& ar) override;
    CConstraint* Clone() const override;
    int Enforce(const CSystemCoord* frame) override;
    int Check(const CSystemCoord* frame) override;

    // Whether the figure is the one the second reference names.
    bool IsTouchedFigure(const CFigure* figure) const;
};

// A node of another sketch (the second reference) that follows the node of
// the first reference.
class CConstraintNodeLinked : public CConstraint {
    DECLARE_SERIAL(CConstraintNodeLinked)

public:
    CSelectPrim m_Prim2;

    CConstraintNodeLinked() { m_Kind = CONSTR_NODE_LINKED; }
    CConstraintNodeLinked(const CConstraintNodeLinked& o) : CConstraint(o), m_Prim2(o.m_Prim2) {}

    void Serialize(CArchive& ar) override;
    CConstraint* Clone() const override;
    int Enforce(const CSystemCoord* frame) override;
    int Check(const CSystemCoord* frame) override;
};
