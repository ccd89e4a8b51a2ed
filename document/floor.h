// CFloor: a storey of a house, a part with a Z level, a height, slab
// thicknesses and references to its slabs. Its walls and slab building come
// with the architecture; here is the part, its visibility and its record.
#pragma once

#include "document/part.h"
#include "geometry/selectprim.h"

class CFloor : public CPart {
    DECLARE_SERIAL(CFloor)
public:
    CFloor();
    CFloor(const char* name, WORD number);

    void Serialize(CArchive& ar) override;
    int AddFigure(CFigure* figure, BYTE assignId) override;
    BOOL IsHidden() override;
    BOOL IsFigureHidden(CFigure* figure) override;

    void RestoreVisibility();

    double m_Level = 0.0;
    BYTE m_WallsOnly = 0;
    int m_WasHidden = 1;
    BYTE m_JoinWalls = 0;
    double m_Height = 2700.0;
    double m_FloorThick = 100.0;
    double m_CeilingThick = 50.0;
    CArray<CSelectPrim> m_Slabs;
    CSelectPrim m_Ceiling;
    BYTE m_CeilingVisible = 1;
    BYTE m_PlanShown = 0;
};
