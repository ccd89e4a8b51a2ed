// CFloor: a storey of a house, a part with a Z level, a height, slab
// thicknesses and references to its slabs. Its walls and slab building come
// with the architecture; here is the part, its visibility and its record.
#pragma once

#include "document/part.h"
#include "geometry/selectprim.h"

#include <vector>

class CVexoDoc;

class CFloor : public CPart {
    DECLARE_SERIAL(CFloor)
public:
    CFloor();
    CFloor(const char* name, WORD number);
    ~CFloor() override;

    void Serialize(CArchive& ar) override;
    int AddFigure(CFigure* figure, BYTE assignId) override;
    BOOL IsHidden() override;
    BOOL IsFigureHidden(CFigure* figure) override;

    void RestoreVisibility();
    // Wall mode brackets the editing of the storey in the floor panel: only
    // its walls count as visible, drawn in plan. Leaving it hides the part;
    // the panel gives it its earlier visibility back when it closes.
    void BeginWallMode(BYTE joinWalls);
    void EndWallMode();
    void ShowWallPlans() { m_PlanShown = 1; }
    void HideWallPlans() { m_PlanShown = 0; }
    // The ceiling slab shown or hidden; nothing without one.
    void SetCeilingVisible(bool visible);
    // The hidden flag of the ceiling slab; false without one.
    bool IsCeilingHidden();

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

    // A figure the storey took out of its list (a wall whose axis lost every
    // segment) lives on until the storey goes: other walls may point at it
    // until their joins are found again.
    void KeepDropped(CFigure* figure);

    // A figure of the storey left the document (deleted, taken into the
    // undo list, or undone): when it is a wall, no other wall of the storey
    // may stay joined to it, and the walls, their solids and the slabs are
    // made to fit what is left (see SetFloorWallGoneHook).
    void ForgetWall(CFigure* wall);
    // While an undo step's storey hook runs: the figures the step put back
    // (not stored), and those it took away, which the step had made.
    std::vector<CSelectPrim> m_PutBack;
    // Whether the figure, or the figure the reference names, is one of
    // m_PutBack; false for null.
    bool IsPutBack(const CFigure* figure) const;
    bool IsPutBack(const CSelectPrim& ref) const;

private:
    std::vector<CFigure*> m_Dropped;  // owned
};

// What each storey needs once its document has been read: its walls relink
// and regenerate. The wall model installs it; without it nothing happens.
using FloorLoadedHook = void (*)(CFloor& floor, CVexoDoc* doc);
void SetFloorLoadedHook(FloorLoadedHook hook);
void RunFloorLoadedHook(CFloor& floor, CVexoDoc* doc);

// What a storey needs after an undo step put some of its figures back (its
// walls are new objects then): the walls relink and regenerate, their
// solids and the storey's slabs follow. The wall model installs it.
void SetFloorUndoneHook(FloorLoadedHook hook);
void RunFloorUndoneHook(CFloor& floor, CVexoDoc* doc);

// What a storey does when one of its figures has left the document: the
// wall model installs it; without it nothing happens.
using FloorWallGoneHook = void (*)(CFloor& floor, CVexoDoc* doc, CFigure* figure);
void SetFloorWallGoneHook(FloorWallGoneHook hook);
