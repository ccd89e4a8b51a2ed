// CProfileConstruction: one profile sketch swept along a guide line segment
// by segment. Every segment of the guide gets its own member solid, bound to
// the segment's id by the construction's record (its first step), and
// neighbouring members meet in mitre joints. The construction itself stores
// only its group part; its members are rebuilt from the record.
#pragma once

#include "document/group.h"

class CParamDataProfileConstruction;
class CPlane;

class CProfileConstruction : public CGroup {
    DECLARE_SERIAL(CProfileConstruction)
public:
    CProfileConstruction();

    // The group part only.
    void Serialize(CArchive& ar) override;
    // Another construction copies through the group; anything else is
    // refused with "Bad src to Copy!" (1).
    int CopyFrom(const CFigure* src) override;
    // After a named parameter changed: the members rebuilt in place, then
    // their own histories, then the construction's steps after the first.
    int UpdateByParams() override;
    // The construction's own steps, from the second (the first is the
    // record the members are built from).
    int UpdateFunction(int* failingStep) override;
    // Steps and moves are the construction's own, not its members'.
    int AddParamFunction(CObject* step) override { return CFigure::AddParamFunction(step); }
    void AddMoveFunction(const CPoint3d& dir, double t) override { CFigure::AddMoveFunction(dir, t); }
    CGroup* CreateNew() override;
    // The record's editor, then the rebuild as after a parameter change.
    int EditParams() override;
    // Points the record's primitives at the members again (after copying
    // or loading): member i is bound to the guide's segment i.
    int Relink() override;
    bool IsAssemblyKind() override { return true; }

    // Builds (rebuild 0: and records the record as the first step, a copy
    // of it) or rebuilds the members from the record. 0 / 1.
    int Build(CParamDataProfileConstruction* rec, int rebuild);
    int EditParameter() { return UpdateByParams(); }
    // The record of the first step, or null.
    CParamDataProfileConstruction* GetRecord() const;

    // The setback of a joint of a section of the half-width turning at the
    // corner from dirIn to dirOut, and the plane halving the joint; 0 (the
    // plane untouched) for a straight continuation or a reversal.
    static double MitrePlane(double halfWidth, CPoint3d* corner, CPlane* plane, CPoint3d* dirIn, CPoint3d* dirOut);
};
