// CDimens: a driving dimension of a sketch. While it is bound to a name (a
// document parameter or an expression) it constrains the node of its first
// reference; unbound it only measures. The linear kinds:
//   CONSTR_X_CONST       the node's plane x is the base's x plus the value;
//   CONSTR_Y_CONST       the same in y;
//   CONSTR_LENGTH_CONST  the segment's length is the value (node 1 moves).
// The base (the second reference) is a node of the sketch; without one the
// base is the origin of the sketch's plane.
#pragma once

#include "platform/cstring.h"
#include "sketch/constraint.h"

class CDimens : public CConstraint {
    DECLARE_SERIAL(CDimens)

public:
    double m_Value = 0.0;  // the last measured value, or the value while unbound
    CString m_Name;        // bound parameter name or expression; empty: unbound
    CSelectPrim m_BasePrim;

    CDimens() = default;
    CDimens(short kind, const CSelectPrim& node, const char* name);
    CDimens(const CDimens& o)
        : CConstraint(o), m_Value(o.m_Value), m_Name(o.m_Name), m_BasePrim(o.m_BasePrim) {}

    void Serialize(CArchive& ar) override;
    CConstraint* Clone() const override;
    short GetKind() override;
    int IsUpdated() override;
    int IsSettled() override;
    CSelectPrim GetBasePrim() override;
    int GetTargetValue(double& value) override;
    int GetLocusLine(LINE_2P& out, const CSystemCoord* frame) override;
    int Enforce(const CSystemCoord* frame) override;
    int Check(const CSystemCoord* frame) override;
    void ReplaceFigure(DWORD oldId, const CPartID& oldPart, const CFigure* figure) override;
    void SetPartID(const CPartID& id) override;

    // The required value: the name evaluated in the sketch's part, or the
    // stored value while unbound or outside a document.
    double GetValue() const;
    // The measured value of the current geometry; 1 when a reference is gone.
    int Measure(double& value) const;

private:
    // The plane point of a reference of this sketch (the base: the origin
    // when it names nothing).
    bool NodePoint(const CSelectPrim& prim, CPoint3d& out) const;
};
