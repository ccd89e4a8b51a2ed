// Parameter records of the wall steps and of the openings cut into walls.
//
// Opening records tie together a wall solid, the wall, the segment of the
// wall's axis the opening lies on and the window or door figure, all as
// references that are looked up in the document when used. The wall, window
// and door records carry a version number so that later fields can be told
// apart from older files; a version 0 record loads with those fields at
// their defaults.
#pragma once

#include "document/paramfunc.h"

// Opening shapes.
enum : DWORD { kOpeningRectangle = 0, kOpeningRoundArch = 1, kOpeningFlatArch = 2 };

// Steps 19 "Wall 1" (on a line) and 32 "Wall 2" (on a smart wall).
class CParamDataWall : public CParamData {
    DECLARE_SERIAL(CParamDataWall)
public:
    static constexpr DWORD kVersion = 1;

    CParamDataWall() = default;
    CParamDataWall(const CSelectPrim& generator, DWORD idThick, DWORD idHeight, DWORD alignment, DWORD material,
                   double baseLevel);
    CParamDataWall(const CParamDataWall&) = default;

    // Generator, thickness id, height id, alignment, material, base level,
    // the version, then (version 1 on) the smart-wall flag.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }
    int ReplaceParamId(DWORD oldId, DWORD newId) override;
    std::vector<DWORD*> BoundParamIds() override;
    int PushPartLevel(WORD level) override { return PushReference(m_Gener, level); }
    // The wall's axis line: through the smart wall the generator names when
    // the flag is set, otherwise the generator itself.
    CFigure* GetReferencedFigure(CVexoDoc* doc) override;

    // The walls' code tells the record how to reach a smart wall's axis.
    using AxisOfWall = CFigure* (*)(CFigure* wall);
    static void SetAxisOfWall(AxisOfWall resolver);

    CSelectPrim m_Gener;
    DWORD m_IdThick = 0;
    DWORD m_IdHeight = 0;
    DWORD m_Alignment = 0;
    DWORD m_Material = 0;
    double m_BaseLevel = 0.0;
    DWORD m_SmartWall = 1;
};

// Steps 21 "Window" and 22 "Window in Wall".
class CParamDataWindow : public CParamData {
    DECLARE_SERIAL(CParamDataWindow)
public:
    static constexpr DWORD kVersion = 1;
    // A frame section this thick fits a wall thinner than kThinWall.
    static constexpr float kThinWallFrame = 50.0f;
    static constexpr double kThinWall = 200.0;

    CParamDataWindow() = default;
    // A window in the wall of the given thickness: a thin wall gets the
    // thinner frame section.
    CParamDataWindow(const CFigure* wall, double wallThickness, DWORD idWidth, DWORD idHeight, WORD windowType);
    CParamDataWindow(const CParamDataWindow&) = default;
    CParamDataWindow& operator=(const CParamDataWindow&) = default;

    // Version, width id, height id, type, nine values, five counts, distance
    // id, axis segment, wall, window figure, the kept word, sill level, then
    // (version 1 on) the flip flag.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }
    int ReplaceParamId(DWORD oldId, DWORD newId) override;
    std::vector<DWORD*> BoundParamIds() override;
    void SetReferencedFigure(CFigure* figure) override;

    WORD m_WindowType = 1;
    DWORD m_IdWidth = 0;
    DWORD m_IdHeight = 0;
    DWORD m_IdDist = 0;
    float m_WinValues[9] = {0.5f, 0.66f, 60.0f, 60.0f, 15.0f, 10.0f, 20.0f, 4.0f, 1.5f};
    WORD m_WinCounts[5] = {3, 0, 1, 0, 0};
    CSelectPrim m_AxisSegment;
    CSelectPrim m_Wall;
    CSelectPrim m_WindowFigure;
    WORD m_WinWord = 0;
    double m_SillLevel = 900.0;
    DWORD m_Flip = 0;
};

// Steps 23 "Door", 24 "Door in Wall" and 37 "Hole" (a bare door opening).
class CParamDataDoor : public CParamData {
    DECLARE_SERIAL(CParamDataDoor)
public:
    static constexpr DWORD kVersion = 1;

    CParamDataDoor() = default;
    CParamDataDoor(const CParamDataDoor&) = default;
    CParamDataDoor& operator=(const CParamDataDoor&) = default;

    // Version, type, width id, height id, size A, material, distance id, sill
    // level, axis segment, wall, door figure, the kept word, flip, handle
    // side, double door, ratio, handle type, then (version 1 on) the opening
    // flag and shape, two kept values, the frame flag and size B.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }
    int ReplaceParamId(DWORD oldId, DWORD newId) override;
    std::vector<DWORD*> BoundParamIds() override;
    void SetReferencedFigure(CFigure* figure) override;

    DWORD m_DoorType = 0;
    DWORD m_IdWidth = 0;
    DWORD m_IdHeight = 0;
    DWORD m_IdDist = 1000;
    double m_DoorSizeA = 60.0;
    DWORD m_Material = 0;
    double m_SillLevel = 95.0;
    CSelectPrim m_AxisSegment;
    CSelectPrim m_Wall;
    CSelectPrim m_DoorFigure;
    WORD m_DoorFlag = 0;
    DWORD m_Flip = 0;
    DWORD m_HandleSide = 0;
    DWORD m_DoubleDoor = 0;
    double m_DoorRatio = 0.4;
    DWORD m_HandleType = 0;
    DWORD m_OpeningOnly = 0;
    DWORD m_OpeningShape = 0;
    DWORD m_DoorExtra1 = 0;
    DWORD m_DoorExtra2 = 0;
    DWORD m_WithFrame = 0;
    double m_DoorSizeB = 0.0;
};

// Step 20 "Embrasure": an opening without window or door.
class CParamEmbrasure : public CParamData {
    DECLARE_SERIAL(CParamEmbrasure)
public:
    CParamEmbrasure() = default;
    CParamEmbrasure(const CSelectPrim& axisSegment, DWORD idWidth, DWORD idHeight, DWORD idDist, double sillLevel);
    CParamEmbrasure(const CParamEmbrasure&) = default;

    // Shape (WORD), axis segment, width, height and distance ids, sill level.
    void Serialize(CArchive& ar) override;
    CParamData* Clone() const override { return CloneParamRecord(*this); }
    int Edit(CFigure* owner) override { return EditWithDialog(owner); }
    int ReplaceParamId(DWORD oldId, DWORD newId) override;
    std::vector<DWORD*> BoundParamIds() override;
    int PushPartLevel(WORD level) override { return PushReference(m_AxisSegment, level); }

    WORD m_OpeningShape = 0;
    CSelectPrim m_AxisSegment;
    DWORD m_IdWidth = 0;
    DWORD m_IdHeight = 0;
    DWORD m_IdDist = 0;
    double m_SillLevel = 0.0;
};
