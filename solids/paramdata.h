// Parameter records of the steps that build and modify solids.
//
// Each record keeps its own fields in its own record layout: the base
// fields of CParamData are stored only by the profile construction's record,
// so the others come back with the base defaults. Parameter ids are the ids
// of CParametr objects in the table of the owner's part, else the
// document's; ReplaceParamId tests them in the order each class lists.
#pragma once

#include "document/paramfunc.h"
#include "platform/cstring.h"

#include <vector>

// Step 6 "Block".
class CParamDataBlock : public CParamData {
    DECLARE_SERIAL(CParamDataBlock)
public:
    CParamDataBlock() = default;
    CParamDataBlock(const CPoint3d& corner, DWORD idDx, DWORD idDy, DWORD idDz);
    CParamDataBlock(const CParamDataBlock&) = default;

    // Corner, the three ids, the frame.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }
    int ReplaceParamId(DWORD oldId, DWORD newId) override;
    std::vector<DWORD*> BoundParamIds() override;

    DWORD m_IdDx = 0;
    DWORD m_IdDy = 0;
    DWORD m_IdDz = 0;
    CSystemCoord m_Frame;
};

// Step 11 "Cylinder".
class CParamDataCylinder : public CParamData {
    DECLARE_SERIAL(CParamDataCylinder)
public:
    CParamDataCylinder() = default;
    CParamDataCylinder(const CPoint3d& base, DWORD idDiameter, DWORD idHeight);
    CParamDataCylinder(const CParamDataCylinder&) = default;

    // Base point, diameter id, height id, the frame.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }
    int ReplaceParamId(DWORD oldId, DWORD newId) override;
    std::vector<DWORD*> BoundParamIds() override;

    DWORD m_IdDiameter = 0;
    DWORD m_IdHeight = 0;
    CSystemCoord m_Frame;
};

// Steps 17 and 18, conic surfaces: the sources are the generator and the
// guides.
class CParamDataConic : public CParamData {
    DECLARE_SERIAL(CParamDataConic)
public:
    CParamDataConic() = default;
    CParamDataConic(const CFigure* generator, const CFigure* guideA, const CFigure* guideB, double shape1,
                    double shape2);
    CParamDataConic(const CParamDataConic&) = default;

    // Shape 1, shape 2, the source count and the sources.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }

    // The dialog's text ("%6.3f %6.3f") and what OK makes of a typed text:
    // the first number is shape 1, the second shape 2; one number gives
    // both; none changes nothing.
    CString ShapeText() const;
    void ApplyShapeText(const char* text);

    double m_Shape1 = 0.0;
    double m_Shape2 = 0.0;
};

// Steps 8 and 33, extrusion of a sketch.
class CParamDataExtrude : public CParamData {
    DECLARE_SERIAL(CParamDataExtrude)
public:
    CParamDataExtrude() = default;
    CParamDataExtrude(const CSelectPrim& sketch, DWORD idDist1, DWORD idDist2, DWORD idSlopeAngle, BYTE reverse);
    // Every field, the base plane included: it is stored with the record,
    // so a copied figure must not lose it.
    CParamDataExtrude(const CParamDataExtrude&) = default;

    // Sketch, first and second distance ids, reverse flag, slope-angle id, plane.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }
    int ReplaceParamId(DWORD oldId, DWORD newId) override;
    std::vector<DWORD*> BoundParamIds() override;
    int PushPartLevel(WORD level) override { return PushReference(m_Sketch, level); }
    CFigure* GetReferencedFigure(CVexoDoc* doc) override;

    CSelectPrim m_Sketch;
    DWORD m_IdDist1 = 0;
    DWORD m_IdDist2 = 0;
    BYTE m_Reverse = 0;
    DWORD m_IdSlopeAngle = 0;
};

// Step 10, extrusion of generator lines (the sources, in order).
class CParamDataExtrude2 : public CParamData {
    DECLARE_SERIAL(CParamDataExtrude2)
public:
    CParamDataExtrude2() = default;
    CParamDataExtrude2(const CArray<CFigure*>& lines, DWORD idDist1, DWORD idDist2, DWORD idSlopeAngle, BYTE reverse);
    CParamDataExtrude2(const CParamDataExtrude2&) = default;

    // The two distance ids, reverse flag, slope-angle id, plane, sources.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }
    int ReplaceParamId(DWORD oldId, DWORD newId) override;
    std::vector<DWORD*> BoundParamIds() override;

    DWORD m_IdDist1 = 0;
    DWORD m_IdDist2 = 0;
    DWORD m_IdSlopeAngle = 0;
    BYTE m_Reverse = 0;
};

// Step 31 "Fillet": the radius parameter and the picked edge.
class CParamDataFillet : public CParamData {
    DECLARE_SERIAL(CParamDataFillet)
public:
    CParamDataFillet() = default;
    CParamDataFillet(const CSelectPrim& edge, DWORD idRadius);
    CParamDataFillet(const CParamDataFillet&) = default;

    // The radius id, then the edge.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }
    int ReplaceParamId(DWORD oldId, DWORD newId) override;
    std::vector<DWORD*> BoundParamIds() override;
    int PushPartLevel(WORD level) override { return PushReference(m_Edge, level); }

    DWORD m_IdRadius = 0;
    CSelectPrim m_Edge;
};

// Step 7 "Wire": the diameter parameter and the guide curve.
class CParamDataWire : public CParamData {
    DECLARE_SERIAL(CParamDataWire)
public:
    CParamDataWire() = default;
    CParamDataWire(const CSelectPrim& guide, DWORD idDiameter);
    CParamDataWire(const CParamDataWire&) = default;

    // The diameter id, then the guide.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }
    int ReplaceParamId(DWORD oldId, DWORD newId) override;
    std::vector<DWORD*> BoundParamIds() override;
    int PushPartLevel(WORD level) override { return PushReference(m_Guide, level); }

    DWORD m_IdDiameter = 0;
    CSelectPrim m_Guide;
};

// Step 28 "Frame".
class CParamDataFrame : public CParamData {
    DECLARE_SERIAL(CParamDataFrame)
public:
    CParamDataFrame() = default;
    CParamDataFrame(const CSelectPrim& generator, DWORD idWidth, DWORD idHeight, DWORD material);
    CParamDataFrame(const CParamDataFrame&) = default;

    // Generator, width id, height id, material.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }
    int ReplaceParamId(DWORD oldId, DWORD newId) override;
    std::vector<DWORD*> BoundParamIds() override;
    int PushPartLevel(WORD level) override { return PushReference(m_Gener, level); }

    CSelectPrim m_Gener;
    DWORD m_IdWidth = 0;
    DWORD m_IdHeight = 0;
    DWORD m_Material = 0;
};

// Step 14 "Hole": the hole description with parameter ids in place of the
// parameters.
class CParamDataHole : public CParamData {
    DECLARE_SERIAL(CParamDataHole)
public:
    CParamDataHole() = default;
    CParamDataHole(const CParamDataHole&) = default;

    // Lead byte, face id, the two edges, then eleven DWORDs from the first
    // distance id to the second step id.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }
    // The two distances, the diameter and the depth; the thread length and
    // the steps are not rebound.
    int ReplaceParamId(DWORD oldId, DWORD newId) override;
    std::vector<DWORD*> BoundParamIds() override;

    BYTE m_HoleLead = 0;
    DWORD m_FaceId = 0;
    CSelectPrim m_Edge1;
    CSelectPrim m_Edge2;
    DWORD m_IdDist1 = 0;
    DWORD m_IdDist2 = 0;
    DWORD m_IdDiameter = 0;
    DWORD m_IdDepth = 0;
    DWORD m_HoleKind = 0;
    DWORD m_Threaded = 0;
    DWORD m_IdThreadLength = 0;
    DWORD m_Count1 = 0;
    DWORD m_Count2 = 0;
    DWORD m_IdStep1 = 0;
    DWORD m_IdStep2 = 0;
};

// Step 15 "Profile": a rolled section placed from its frame.
class CParamDataProfile : public CParamData {
    DECLARE_SERIAL(CParamDataProfile)
public:
    CParamDataProfile() = default;
    CParamDataProfile(DWORD kind, DWORD idA, DWORD idB, DWORD idLen, DWORD idT);
    CParamDataProfile(const CParamDataProfile&) = default;

    // Kind, a, b, Len, t ids, the frame.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }
    int ReplaceParamId(DWORD oldId, DWORD newId) override;
    std::vector<DWORD*> BoundParamIds() override;

    DWORD m_ProfileKind = 0;
    DWORD m_IdParamA = 0;
    DWORD m_IdParamB = 0;
    DWORD m_IdParamLen = 0;
    DWORD m_IdParamT = 0;
    CSystemCoord m_Frame;
};

// Step 38 "ProfileEx": the profile with a placement.
class CParamDataProfileEx : public CParamDataProfile {
    DECLARE_SERIAL(CParamDataProfileEx)
public:
    CParamDataProfileEx() = default;
    CParamDataProfileEx(DWORD kind, DWORD idA, DWORD idB, DWORD idLen, DWORD idT, BYTE placement);
    CParamDataProfileEx(const CParamDataProfileEx&) = default;

    // The profile record, a DWORD 0, the placement, two reserved DWORDs.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    // The same dialog as the plain profile.
    int Edit(CFigure* owner) override;

    DWORD m_Placement = 0;
    DWORD m_Reserved1 = 0;
    DWORD m_Reserved2 = 0;
};

// Step 40 "Swept Ex" and the first step of a profile construction.
class CParamDataProfileConstruction : public CParamData {
    DECLARE_SERIAL(CParamDataProfileConstruction)
public:
    struct SProfilePrim {
        CSelectPrim m_Ref;
        DWORD m_Number = 0;
        WORD m_PrimKind = 0;
        bool operator==(const SProfilePrim&) const = default;
    };

    CParamDataProfileConstruction() = default;
    CParamDataProfileConstruction(const CParamDataProfileConstruction&) = default;

    // The base record, delta X, delta Y, angle, the primitive count and each
    // primitive as reference, DWORD number, WORD kind.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }

    // Appends a primitive naming the whole figure; its index.
    int AddPrim(const CFigure* figure, DWORD number, WORD kind);
    // The document figure of the first primitive of that number and kind.
    CFigure* FindPrimFigure(CVexoDoc* doc, DWORD number, WORD kind) const;
    // The first primitive of that number names the figure (kind kept);
    // 1 when none has the number.
    int SetPrimFigure(const CFigure* figure, DWORD number);

    // The angle as the dialog shows it (degrees, minutes, seconds) and the
    // angle a typed text gives, minutes and seconds it leaves out keeping
    // the shown ones.
    CString AngleText() const;
    void ApplyAngleText(const char* text);

    std::vector<SProfilePrim> m_Prims;
    double m_DeltaX = 0.0;
    double m_DeltaY = 0.0;
    double m_Angle = 0.0;
};

// Step 35 "Profile Along Line".
class CParamDataProfileLine : public CParamData {
    DECLARE_SERIAL(CParamDataProfileLine)
public:
    CParamDataProfileLine() = default;
    CParamDataProfileLine(const CSelectPrim& line, WORD kind, DWORD idSize1, DWORD idSize2, DWORD idSize3);
    CParamDataProfileLine(const CParamDataProfileLine&) = default;

    // Line, kind (WORD), the three ids, the three values.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    // No dialog: nothing to apply.
    int Edit(CFigure*) override { return 0; }
    int ReplaceParamId(DWORD oldId, DWORD newId) override;
    std::vector<DWORD*> BoundParamIds() override;
    int PushPartLevel(WORD level) override { return PushReference(m_Line, level); }

    CSelectPrim m_Line;
    WORD m_ProfileKind = 0;
    DWORD m_IdSize1 = 0;
    DWORD m_IdSize2 = 0;
    DWORD m_IdSize3 = 0;
    double m_LineValues[3] = {0.0, 0.0, 0.0};
};

// Step 39 "Profile Along Line Ex".
class CParamDataProfileLineEx : public CParamDataProfileLine {
    DECLARE_SERIAL(CParamDataProfileLineEx)
public:
    CParamDataProfileLineEx() = default;
    CParamDataProfileLineEx(const CSelectPrim& line, WORD kind, DWORD idSize1, DWORD idSize2, DWORD idSize3,
                            BYTE placement);
    CParamDataProfileLineEx(const CParamDataProfileLineEx&) = default;

    // The profile-along-a-line record, a DWORD 0, the placement, two
    // reserved DWORDs.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }

    DWORD m_Placement = 0;
    DWORD m_Reserved1 = 0;
    DWORD m_Reserved2 = 0;
};

// Step 9 "Sheet".
class CParamDataSheet : public CParamData {
    DECLARE_SERIAL(CParamDataSheet)
public:
    CParamDataSheet() = default;
    CParamDataSheet(const CSelectPrim& generator, DWORD idThick, DWORD idDepth, BYTE side);
    CParamDataSheet(const CParamDataSheet&) = default;

    // Generator, thickness id, depth id, side (BYTE).
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }
    int ReplaceParamId(DWORD oldId, DWORD newId) override;
    std::vector<DWORD*> BoundParamIds() override;
    int PushPartLevel(WORD level) override { return PushReference(m_Gener, level); }

    CSelectPrim m_Gener;
    DWORD m_IdThick = 0;
    DWORD m_IdDepth = 0;
    BYTE m_Side = 0;
};

// An angle in radians as whole degrees, minutes and seconds (rounded to the
// second, carries taken up; the sign on the degrees), and back.
void RadiansToDms(double radians, int& degrees, int& minutes, int& seconds, bool& negative);
double DmsToRadians(double degrees, int minutes, int seconds, bool negative);
