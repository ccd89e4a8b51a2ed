// Construction steps and their parameter records.
//
// Every figure keeps an ordered list of steps, its history. A step
// (CParamFunction) names one row of the step table by its code, may be
// suppressed, carries the operation number its faces and dimensions were
// given (IdPf) and owns a parameter record (CParamData or a subclass). A
// record keeps what the operation needs to run again: references to figures
// as CSelectPrim, never as pointers, ids of named parameters and plain values.
//
// Replaying a history calls each unsuppressed step's rebuild function from
// the step table in list order. The table's rows are fixed (name and icon);
// the modelling folders that own an operation register its rebuild function,
// and a row nobody registered yet says so and fails. Record editors are
// dialogs: the shell registers one per record class, so the model never
// reaches a window itself.
#pragma once

#include "geometry/plane.h"
#include "geometry/point3d.h"
#include "geometry/selectprim.h"
#include "geometry/systemcoord.h"
#include "platform/collections.h"
#include "platform/object.h"
#include "platform/types.h"

#include <new>
#include <vector>

class CArchive;
class CFigure;
class CParamFunction;
class CParametr;
class CPartManager;
class CTreeCtrl;
class CVexoDoc;

using HTREEITEM = void*;

// ---------------------------------------------------------------------------
// Step codes: the rows of the step table.
enum ParamStepCode : DWORD {
    kStepAddPointTR = 0,
    kStepStop = 1,
    kStepToolOff = 2,
    kStepMove = 3,
    kStepRotate = 4,
    kStepCopy = 5,
    kStepBlock = 6,
    kStepWire = 7,
    kStepExtrude = 8,
    kStepSheet = 9,
    kStepExtrudeLines = 10,
    kStepCylinder = 11,
    kStepSubtract = 12,
    kStepUnite = 13,
    kStepHole = 14,
    kStepProfile = 15,
    kStepRevolve = 16,
    kStepConic1 = 17,
    kStepConic2 = 18,
    kStepWallByLine = 19,
    kStepEmbrasure = 20,
    kStepWindow = 21,
    kStepWindowInWall = 22,
    kStepDoor = 23,
    kStepDoorInWall = 24,
    kStepHoleByContour = 25,
    kStepQuilts = 26,
    kStepSwept = 27,
    kStepFrame = 28,
    kStepTwoSections = 29,
    kStepCutBySketch = 30,
    kStepFillet = 31,
    kStepWall = 32,
    kStepExtrudeContour = 33,
    kStepTrimByFace = 34,
    kStepProfileByLine = 35,
    kStepMirror = 36,
    kStepDoorOpening = 37,
    kStepProfileEx = 38,
    kStepProfileByLineEx = 39,
    kStepSweptEx = 40,
};
inline constexpr int kNumParamSteps = 41;
// The icon every row of the table shows in the project tree.
inline constexpr UINT kParamStepIcon = 349;

// ---------------------------------------------------------------------------
// The base parameter record. Steps without a record class of their own
// (move, rotate, copy, Boolean tools, revolution, sweeps...) keep their
// values here.
class CParamData : public CObject {
    DECLARE_SERIAL(CParamData)
public:
    CParamData() = default;
    CParamData(const CParamData&) = default;
    CParamData& operator=(const CParamData&) = default;
    ~CParamData() override = default;

    // Origin, direction, distance, plane, kind, then the source count and
    // the sources.
    void Serialize(CArchive& ar) override;

    // A new copy of the record, of its own class; null for null and when
    // memory runs out (reported).
    virtual CParamData* Clone() const;
    // Opens the record's dialog on it and on the owner's parameters. 0 when
    // new values were applied (the caller rebuilds the owner), 1 when not.
    // The base record edits the direction and distance of a "Move" step and
    // answers 0 for every other step.
    virtual int Edit(CFigure* owner);
    // Every figure reference gets one more part level; 1 when a reference
    // was already at the deepest level (reported).
    virtual int PushPartLevel(WORD level);
    // The figure the step was built from (the sketch of an extrusion, the
    // axis of a wall); null here.
    virtual CFigure* GetReferencedFigure(CVexoDoc* doc);
    // Door and window records point at their figure; nothing here.
    virtual void SetReferencedFigure(CFigure* figure);
    // Puts newId in place of the first bound parameter id equal to oldId: 0
    // when one was replaced, 1 when none matched. Records without parameter
    // ids answer 0.
    virtual int ReplaceParamId(DWORD oldId, DWORD newId);
    // Where the record keeps the ids of the parameters it is bound to, in
    // the order ReplaceParamId tests them (an id 0 is bound to none). None
    // here.
    virtual std::vector<DWORD*> BoundParamIds();

    int AddSource(const CSelectPrim& prim);
    // A reference to the whole figure; null reports and answers 1.
    int AddFigure(const CFigure* figure);
    // The reference at the index; an empty one past the end.
    void GetSource(CSelectPrim& out, int index) const;
    int GetNumSources() const { return static_cast<int>(m_Sources.GetSize()); }
    // The document figure a source names; null when it does not resolve.
    CFigure* GetSourceFigure(CVexoDoc* doc, int index) const;
    CFigure* GetFirstSourceFigure(CVexoDoc* doc) const { return GetSourceFigure(doc, 0); }
    CFigure* GetSecondSourceFigure(CVexoDoc* doc) const { return GetSourceFigure(doc, 1); }

    CPoint3d m_Origin;
    CPoint3d m_Direction{1.0, 0.0, 0.0};
    double m_Distance = 0.0;
    CPlane m_Plane{1.0, 0.0, 0.0, 0.0};
    DWORD m_Kind = 0;
    CArray<CSelectPrim> m_Sources;

protected:
    // The base fields only (a subclass that stores them as part of its own
    // record calls this).
    void SerializeBase(CArchive& ar);
    // Runs the dialog registered for the record's class: "fig==NULL" and 1
    // without owner, a message and 1 when no dialog is registered yet.
    int EditWithDialog(CFigure* owner);
    // Pushes one reference's part path (string 391 and 1 at the deepest level).
    static int PushReference(CSelectPrim& prim, WORD level);
};

// String 323, for a record or a step that could not be allocated.
void ReportParamOutOfMemory();
// Adds a step of the code to the figure with its record (taken over, also
// on failure); 0, or 1 when the step could not be made or added.
int AddStepWithRecord(CFigure& figure, DWORD code, CParamData* record);

// A copy of a record through its copy constructor; null and string 323 when
// memory runs out.
template <class Record>
Record* CloneParamRecord(const Record& record)
{
    try {
        return new Record(record);
    } catch (const std::bad_alloc&) {
        ReportParamOutOfMemory();
        return nullptr;
    }
}

// Reads a reference record in place.
void SerializeReference(CArchive& ar, CSelectPrim& prim);
// Stores or loads a frame as four points: origin, X, Y, Z.
void SerializeFrame(CArchive& ar, CSystemCoord& cs);

// The rule by which the opening dialogs (doors, windows, embrasures) apply
// one bound parameter: a name other than the parameter's makes or updates a
// parameter of that name in the figure's table (asking on a clash) and the
// id follows it; the parameter's own name gives it the expression (its
// changed flag set when the value moves). 0 applied; 1 when no parameter
// came of it, the id unchanged.
int ApplyOpeningParam(CFigure* figure, DWORD& id, const char* name, const char* expression);
// The names the opening dialogs offer for a new opening's width and height:
// the first two generated names, from the count of the figure's table plus
// one, that no parameter of the table has (a name offered as new would
// otherwise ask about the parameter that has it).
void NewOpeningParamNames(CFigure* figure, CString& width, CString& height);

// ---------------------------------------------------------------------------
// Record dialogs, installed by the shell per record class.
//
// The editor runs the record's dialog and applies the result; it answers 0
// when values were applied and 1 when not.
using ParamDataEditor = int (*)(CParamData& record, CFigure* owner);
void RegisterParamDataEditor(const CRuntimeClass* recordClass, ParamDataEditor editor);
// The editor registered for exactly that class, or null.
ParamDataEditor FindParamDataEditor(const CRuntimeClass* recordClass);

// ---------------------------------------------------------------------------
// A construction step.
class CParamFunction : public CObject {
    DECLARE_SERIAL(CParamFunction)
public:
    // Code 0, no record, operation 1 (used when loading).
    CParamFunction() = default;
    // A step of the code with a fresh base record.
    explicit CParamFunction(int code);
    // Same mark, code, flag and operation; the record cloned; no owner.
    CParamFunction(const CParamFunction& other);
    CParamFunction& operator=(const CParamFunction&) = delete;
    ~CParamFunction() override;

    // Mark, code, suppressed flag, operation number, then the record as a
    // polymorphic object (the null object when there is none).
    void Serialize(CArchive& ar) override;

    // Takes the record and deletes the one held; null reports and answers 1
    // (the step is then without record).
    int SetParamData(CParamData* data);
    CParamData* GetParamData() const { return m_Data; }
    // The step table's name of the code; null for a code past the table.
    const char* GetName() const;
    int AddSource(const CSelectPrim& prim);
    // The record's Edit with the owner; 0 when the owner should be rebuilt.
    int EditData();
    int PushPartLevel(WORD level);
    int ReplaceParamId(DWORD oldId, DWORD newId);

    BYTE m_Mark = 0;
    DWORD m_Code = 0;
    BYTE m_Suppressed = 0;
    WORD m_IdPf = 1;
    CParamData* m_Data = nullptr;  // owned
    CFigure* m_Owner = nullptr;    // not owned, not stored
};

// A new copy of the step; null for null and when memory runs out (reported).
CParamFunction* CloneParamFunction(const CParamFunction* step);

// ---------------------------------------------------------------------------
// The step table.

// Rebuilds one step of the figure: 0 done, 1 failed (already reported).
using ParamRebuildFunction = int (*)(CFigure* figure, CParamFunction* step);

struct SParamStep {
    const char* m_Name;
    ParamRebuildFunction m_Rebuild;
    UINT m_Icon;
};

// The row of a code; null past the table.
const SParamStep* GetParamStep(DWORD code);
// Installs the rebuild function of a row (the folder owning the operation
// does it once at start-up). Null puts the "not available yet" function back.
// Answers 1 for a code past the table.
int RegisterParamRebuild(DWORD code, ParamRebuildFunction rebuild);
// Whether a row has a real rebuild function.
bool IsParamRebuildRegistered(DWORD code);

// The checks every rebuild function starts with: "fig==NULL" without
// figure, "CParamData==NULL" without step or record; true when both hold.
bool CheckRebuildArguments(CFigure* figure, CParamFunction* step);

// The replay loop shared by every figure class: from index `first` to the
// end, unsuppressed steps through the table; a null entry or a code past the
// table stops with 1 (the latter shows badCodeMessage); a rebuild answering
// exactly 1 writes its index into *failingStep (when given) and stops with 1.
// 0 when the history ran to its end. Does not look at the frozen flag.
int RunParamFunctions(CFigure* figure, int first, const char* badCodeMessage, int* failingStep);

// The contour a figure is, or null: the curves know the class, this layer
// does not. Installed by a folder that may use the curves.
class CContour;
using ContourCast = CContour* (*)(CFigure* figure);
void SetParamContourCast(ContourCast cast);

// Installs the figure's history services (done at start-up; a test that
// builds figures before main() runs may call it again harmlessly).
void InstallParamFunctionServices();
