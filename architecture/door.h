// CDoor: the parametric door. A group whose members are generated from one
// door record (CParamDataDoor) and the named parameters of its width and
// height; every build goes through Create, which is also the rebuild of the
// door's own history step "Door".
//
// The door's own frame, in which every builder works before the door is
// turned into place: X across the opening (the leaf from x = 0 to
// m_Door_W), Y up (from y = 0 to m_Door_H), Z through the leaf (back face
// z = 0, front face z = m_Thickness).
//
// Members, in the order Create adds them: the swinging "Door Group" (the
// leaf "Door Frame", its knobs "Knobs" and for glazed leaves the pane
// "Glass"; for the PVC type 7 instead the sash "Door Sash", the impost,
// two glass packages "Casement" and the two handles), for a door in a wall
// with the frame option the lining "Korob" (type 7: the PVC frame solid),
// and for a double door a mirrored copy of the "Door Group".
#pragma once

#include "document/group.h"
#include "geometry/point3d.h"
#include "geometry/selectprim.h"

#include <vector>

class CDimens3D;
class CGroupDynamic;
class CLine;
class CMaterial;
class CParamDataDoor;
class CParametr;
class CSmartLine;
class CSmartWall;
class CSolid;
class CSystemCoord;
class CView3d;
class CVexoDoc;

class CDoor : public CGroup {
    DECLARE_SERIAL(CDoor)
public:
    static constexpr DWORD kVersion = 2;
    // Door types (the record's m_DoorType).
    enum Type : int {
        kWooden = 0,
        kGlass = 1,
        kGlassBars = 2,
        kPanelGlass = 3,
        kPanelGlassBars = 4,
        kArched = 5,
        kArchedBars = 6,
        kEuro = 7,
    };
    static constexpr int kTypeCount = 8;
    static constexpr int kMaterialCount = 5;

    CDoor();
    ~CDoor() override;

    // The group part, then version, type, glass flag, height, width,
    // thickness, (version 1 on) the option word and (version 2 on) the ids
    // of the parameters the builds generated, so that the first rebuild
    // after loading updates them instead of adding new ones.
    void Serialize(CArchive& ar) override;
    // The group part, type, glass flag and option word; the sizes come back
    // with the next build. Not a door: "Bad src to Copy!" and 1.
    int CopyFrom(const CFigure* src) override;
    // A copy keeping the id (an undo copy) keeps the generated parameters'
    // ids too.
    CFigure* Clone(BOOL keepId) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    // A door is never dropped as empty: its members come from its record.
    BOOL IsEmpty() override { return FALSE; }
    CGroup* CreateNew() override;
    // The door dialog on the record of the door's first step, then a
    // rebuild; 0 when nothing was done or the rebuild succeeded.
    int EditParams() override;
    // The door dialog on a double click (on the door or any member of it),
    // the door built again from it; one undo step takes the edit back.
    void EditProperties() override;
    bool EditsForMembers() const override { return true; }
    void DrawName(CWnd* view) override;
    // The door's own history (its "Door" step), not its members'.
    int AddParamFunction(CObject* step) override { return CFigure::AddParamFunction(step); }
    // A free-standing door whose width or height parameter changed builds
    // again; a door in a wall is built again by the wall's step.
    int UpdateByParams() override;

    void InitDefaults();

    // Builds the door from the record (taken over by the door's first step
    // unless rebuilding). sc is the frame the door stands in (null for a
    // free-standing door); removeOld deletes the old members first and
    // records nothing. 0 built, 1 failed (reported).
    int Create(CParamDataDoor* rec, const CSystemCoord* sc, bool removeOld);
    // The leaf into the group: the sizes from the parameters, then the
    // leaf of the type. True when built.
    bool CreateLeaf(CParamDataDoor* rec, CGroupDynamic* group);
    // The double door's mirrored copy, then (in a wall) the turn and the
    // placement into sc.
    void Orientation(CParamDataDoor* rec, const CSystemCoord* sc);
    // Gives the figure the leaf material of the kind (0-4) as a document
    // material; any other kind a plain default material.
    void ApplyDoorMaterial(int kind, CFigure* figure);
    // A step "Door" with a copy of the record, unless rebuilding. 0 / 1.
    int RecordDoorStep(CParamDataDoor* rec, bool rebuilding);
    // The record of the door's first step, or null.
    CParamDataDoor* GetRecord();

    // ---- Leaves (door_leaves.cpp) ---------------------------------------------------
    int BuildWoodenLeaf(CParamDataDoor* rec, CSolid* leaf);
    int BuildGlassLeaf(CParamDataDoor* rec, CSolid* leaf);
    int BuildPanelGlassLeaf(CParamDataDoor* rec, CSolid* leaf);
    int BuildArchedGlassLeaf(CParamDataDoor* rec, CSolid* leaf);
    // count horizontal bars evenly over h and one vertical bar in the middle
    // of w, 3 to 16 off the plane z = 0 on both sides; a new solid or null.
    CSolid* BuildGlazingBars(double h, double w, int count);
    CSolid* CreateGlassPane(CGroupDynamic* group);
    CSolid* CreateDoorKnobs(CParamDataDoor* rec, CGroupDynamic* group);

    // ---- The PVC door, type 7 (door_euro.cpp) -------------------------------------------
    // The sash frame, impost, two glass packages and the handles into the
    // group, and the group's swing about the sash's hinge edge. True when
    // built.
    bool CreateEuroSash(double W, double H, CGroupDynamic* group, CParamDataDoor* rec);
    // A "Casement" of the bead, steel insert, two seals, the pane "Glass"
    // and its copy 20 behind it, in that order; null on failure.
    CGroup* CreateGlassPackage(CParametr* w, CParametr* h);
    // A bar handle on each face at the height of the knobs; the first one.
    CFigure* CreateBarHandles(CParamDataDoor* rec, double W, CGroupDynamic* group);
    // The PVC frame of a type-7 door in a wall. True when built or not
    // wanted.
    bool CreateKorobSolid(CParamDataDoor* rec);
    // The profile sketches, found by name or made on first use.
    CFigure* GetSashProfile();
    CFigure* GetImpostProfile();
    CFigure* GetBeadProfile();
    CFigure* GetReinforcementProfile();
    CFigure* GetRubberProfile1();
    CFigure* GetRubberProfile2();
    CFigure* GetFrameProfile();

    // ---- Lining and placement (door_wall.cpp) ---------------------------------------
    // The frame lining "Korob" round a door in a wall with the frame option:
    // 1 when done or nothing to do, 0 on failure.
    int CreateKorob(CParamDataDoor* rec);
    // The base point, axis direction, opening outline and distance
    // dimension from the wall the record names. True when placed.
    bool PlaceInWall();
    CLine* GetOpeningOutline();
    bool UpdateDistanceDimension();
    // Slides the door along its wall: the distance parameter becomes the old
    // value plus the distance (minus when dir points against the axis).
    void MoveAlongWall(const CPoint3d& dir, double distance);
    void AddSwingGrip();
    void DrawInWall(CView3d* view);
    void SetGripShown() { m_ShowDimensions = 1; }
    void ClearGripShown() { m_ShowDimensions = 0; }
    CSmartWall* FindWall(CParamDataDoor* rec);

    // The lining's section across a wall of thickness t (closed, 11
    // points) and its guide along the jambs and head (open, 4 points).
    static CLine* MakeKorobSection(double t);
    static CLine* MakeKorobGuide(double a, double b);
    // The closed rectangle guide of the swept mouldings, starting and
    // ending in the middle of its bottom edge. 0 / 1.
    static int MakeCentredRectGuide(CLine* line, double h, double w);

    // The presets of the leaf materials "Door_material0".."4" and the glass.
    static const CMaterial& DoorMaterialPreset(int kind);
    static const CMaterial& GlassPreset();
    static const CMaterial& SteelPreset();
    static const CMaterial& WindowPreset();
    static const CMaterial& RubberPreset();

    WORD m_DoorType = 0;
    WORD m_HasGlass = 0;
    CPoint3d m_GlassOrigin;
    double m_GlassHeight = 0.0;
    double m_GlassWidth = 0.0;
    double m_Door_H = 1900.0;
    double m_Door_W = 900.0;
    double m_Thickness = 60.0;
    double m_KnobHeight = 1000.0;
    double m_FloorGap = 10.0;
    DWORD m_OptionWord = 1;
    CDimens3D* m_DistDimension = nullptr;  // owned
    BYTE m_ShowDimensions = 0;
    CLine* m_OpeningOutline = nullptr;  // owned
    CPoint3d m_BasePoint;
    CPoint3d m_AxisDir{1.0, 0.0, 0.0};
    CSelectPrim m_SwingAxis;
    // The ids of the parameters the type-7 builds generated (sash, impost
    // and pane sizes), in the order a build makes them; stored with the
    // door.
    std::vector<DWORD> m_DerivedParams;

private:
    // EditParams, telling whether the dialog's OK applied anything.
    int RunEdit(bool& applied);
    CFigure* AddGenerated(CFigure* figure);
    CParametr* FindParam(DWORD id);
    CVexoDoc* Doc();
    // Generated parameters of the type-7 members, made at the first build
    // and updated in place afterwards; m_NextDerived counts the ones taken
    // by the build under way.
    CParametr* DerivedParam(const char* expression);
    CSolid* NewMember(CGroup* group, const char* name);
    size_t m_NextDerived = 0;
    // The lining of the last build, taken out of the members while the
    // others are made again, and updated in place (with its sketches and
    // record) so that a rebuild adds nothing to the document.
    class CProfileConstruction* m_KeptKorob = nullptr;
};

// The door dialog, installed by the shell: fills the dialog from the record,
// runs it and writes it back; true on OK.
using DoorDialogRunner = bool (*)(CParamDataDoor& rec, CFigure* owner);
void SetDoorDialogRunner(DoorDialogRunner runner);
DoorDialogRunner GetDoorDialogRunner();

// The grip's callback: moves the door named by the reference along its wall.
bool OnDoorGripMoved(const CSelectPrim& door, const CPoint3d& dir, double distance);

// Installs the rebuild of the "Door" step and the wall's door hooks (done at
// start-up).
void InstallDoorServices();
