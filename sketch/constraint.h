// CConstraint: one condition on one node of one segment of a sketch, and the
// base of every constraint kind and driving dimension. The first reference
// names the node: the sketch (figure id and part), the segment by its id
// (SubIndex) and the node (Index: 0 start, 1 end of a straight segment; for
// an arc 1 its centre and 2 its end).
//
// Results: 0 success, 1 failure (a reference that cannot be resolved
// changes nothing); Check adds 2 for a violated condition that another pass
// can repair.
#pragma once

#include "curves/segments/linkowner.h"
#include "geometry/partid.h"
#include "geometry/selectprim.h"
#include "platform/object.h"
#include "platform/types.h"

class CArchive;
class CFigure;
class CSketchSystem;
class CFile;
class CLinkLine;
class CSystemCoord;
struct LINE_2P;

class CConstraint : public CObject, public CLinkConstraint {
    DECLARE_SERIAL(CConstraint)

public:
    short m_Kind = 0;
    BYTE m_Side = 0;
    CSelectPrim m_Prim;
    int Updated = 0;  // within one solve only; never stored

    CConstraint() = default;
    CConstraint(const CConstraint& other) : CObject(), CLinkConstraint(), m_Kind(other.m_Kind),
        m_Side(other.m_Side), m_Prim(other.m_Prim) {}
    CConstraint& operator=(const CConstraint&) = delete;
    ~CConstraint() override = default;

    // WORD kind, BYTE side, the first reference; kinds append their fields.
    void Serialize(CArchive& ar) override;

    // ---- The protocol every kind answers, in this order -----------------------
    // A copy of the same class with Updated 0; null (message 323) when memory
    // runs out.
    virtual CConstraint* Clone() const;
    virtual void CopyFrom(const CConstraint& other);
    short GetKind() override;
    virtual int IsValid();
    virtual int GetTargetX(double& value, const CSystemCoord* frame);
    virtual int GetTargetY(double& value, const CSystemCoord* frame);
    virtual int GetTargetOther(double& value);
    int GetTargetValue(double& value) override;
    virtual void ReplaceFigure(DWORD oldId, const CPartID& oldPart, const CFigure* figure);
    virtual int RelinkElement();
    int GetLocusLine(LINE_2P& out, const CSystemCoord* frame) override;
    int IsUpdated() override;
    int IsSettled() override;
    virtual CSelectPrim GetBasePrim();
    virtual CSelectPrim GetPrim();
    // Equal in every field (SameReference). The sketch's solve relies on it:
    // it asks only the constraints on the node's segment id.
    virtual int RefersTo(const CSelectPrim& prim);
    int Enforce(const CSystemCoord* frame) override;
    int GetPointIndex() override;
    virtual int Check(const CSystemCoord* frame);
    virtual void SetPartID(const CPartID& id);
    virtual int PushPartLevel(WORD level);
    void WriteText(CFile* file) override;
    // Writes the condition as equations over the nodes of the sketch the
    // system is built for (CSketchSystem), so that the sketch can be solved
    // at once. 0 when written (or when the condition asks nothing, kind 0);
    // 1 when this kind cannot be written so, which keeps the sketch to
    // solving one segment after another. The base answers by its kind.
    virtual int AddEquations(CSketchSystem& system);

    // ---- What segments use besides ------------------------------------------
    void SetUpdated(int updated) override { Updated = updated; }
    BYTE GetSide() override { return m_Side; }
    void SetSide(BYTE side) override { m_Side = side; }

    // ---- Not virtual -----------------------------------------------------------
    // The figure the first reference names in the active document.
    CFigure* GetFigure() const;
    void SetFigure(const CFigure* figure);
    // The sketch behind GetFigure (null when the figure is no sketch).
    CLinkOwner* GetSketch() const;
    // The constrained segment, found by its id.
    CLinkLine* GetElement() const;
    // The name the text line prints for a kind ("" for 0, 10, 11 and others).
    static const char* KindName(short kind);
    // The user's name of a kind, for messages ("условие" for an unknown one).
    static const char* KindTitle(short kind);
};

// Every field of two references equal, the part path by its ten levels (its
// depth is not compared).
bool SameReference(const CSelectPrim& a, const CSelectPrim& b);
