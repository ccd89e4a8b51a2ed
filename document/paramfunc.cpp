/*
 * A figure's history is a list of steps, each a code plus a data record that the step owns. The
 * code picks a row in a table, and replaying the history walks the list and calls each row's
 * rebuild function on the figure. Rebuild functions, record dialogs and the contour cast are
 * plugged in from outside through registration calls. During static initialisation a set of
 * callbacks is handed to the figure code, which uses them to make, copy, extend and replay steps.
 * Moves and rotations are recorded in world coordinates and turned into the document's local
 * system only when replayed.
 */
#include "document/paramfunc.h"

#include "document/figure.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/archive.h"
#include "platform/cstring.h"
#include "platform/messages.h"

#include <cmath>
#include <map>
#include <memory>
#include <new>

IMPLEMENT_SERIAL(CParamData, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamFunction, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr UINT kStrNoMemory = 323;
constexpr UINT kStrMaxDepth = 391;
// A CSelectPrim record takes 48 bytes.
constexpr ULONGLONG kReferenceBytes = 48;

std::map<const CRuntimeClass*, ParamDataEditor>& Editors()
{
    // Created on first use, so a dialog can be registered from another file's static
    // initialisation.
    static std::map<const CRuntimeClass*, ParamDataEditor> editors;
    return editors;
}

CSystemCoord SystemOf(const CFigure* figure)
{
    CSystemCoord cs;
    // A figure that is null or has no document gets a default-constructed system, so callers need
    // no check of their own.
    if (figure && figure->GetDocument()) figure->GetDocument()->GetSystemCoord(cs);
    return cs;
}

}  // namespace

void ReportParamOutOfMemory() { ErrorBoxId(kStrNoMemory); }

// ---------------------------------------------------------------------------
// References and frames

void SerializeReference(CArchive& ar, CSelectPrim& prim)
{
    if (ar.IsStoring()) ar << prim;
    else ar >> prim;
}

void SerializeFrame(CArchive& ar, CSystemCoord& cs)
{
    // Both directions share the order origin, X, Y, Z; changing one branch alone would make stored
    // frames unreadable.
    if (ar.IsStoring()) ar << cs.m_Origin << cs.m_AxisX << cs.m_AxisY << cs.m_AxisZ;
    else ar >> cs.m_Origin >> cs.m_AxisX >> cs.m_AxisY >> cs.m_AxisZ;
}

// ---------------------------------------------------------------------------
// CParamData

void CParamData::SerializeBase(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Origin << m_Direction << m_Distance << m_Plane << m_Kind;
        ar << static_cast<DWORD>(m_Sources.GetSize());
        for (INT_PTR i = 0; i < m_Sources.GetSize(); ++i) ar << m_Sources[i];
        return;
    }
    ar >> m_Origin >> m_Direction >> m_Distance >> m_Plane >> m_Kind;
    DWORD n = 0;
    ar >> n;
    // A damaged count must not make the reader allocate more than the file holds.
    ar.CheckAvailable(n, kReferenceBytes);
    for (DWORD i = 0; i < n; ++i) {
        CSelectPrim prim;
        ar >> prim;
        m_Sources.Add(prim);
    }
}

void CParamData::Serialize(CArchive& ar) { SerializeBase(ar); }

CParamData* CParamData::Clone() const { return CloneParamRecord(*this); }

// The step is found through the owner, since the record itself does not know which step holds it.
// The result is 0 in every case, whether or not a dialog exists or is confirmed.
int CParamData::Edit(CFigure* owner)
{
    // Only the direction and distance of a move have a dialog; the other
    // steps that keep the base record have nothing to edit.
    auto* step = owner ? static_cast<CParamFunction*>(owner->FindFunctionByData(this)) : nullptr;
    if (!step || step->m_Code != kStepMove) return 0;
    if (ParamDataEditor editor = FindParamDataEditor(RUNTIME_CLASS(CParamData))) editor(*this, owner);
    return 0;
}

int CParamData::EditWithDialog(CFigure* owner)
{
    if (!owner) {
        ErrorBox("fig==NULL");
        return 1;
    }
    // The lookup uses the record's actual class, so a derived record gets its own dialog and not
    // that of CParamData.
    ParamDataEditor editor = FindParamDataEditor(GetRuntimeClass());
    if (!editor) {
        // The class name is only the fallback; the step's table name replaces it when the owner
        // holds a step with this record and its code has a row.
        CString name = GetRuntimeClass()->m_lpszClassName;
        if (auto* step = static_cast<CParamFunction*>(owner->FindFunctionByData(this)))
            if (const char* stepName = step->GetName()) name = stepName;
        InfoBox(FormatString("Диалог для шага \"%s\" пока не сделан:\nпараметры шага изменить нельзя.",
                             name.GetString()));
        return 1;
    }
    return editor(*this, owner);
}

// Puts the reference one part level deeper. m_Depth is the index of the last level in use, so it
// is raised before the level is written: depth 1 with level 7 becomes depth 2 with m_Level[2] = 7.
// At the maximum depth the reference stays unchanged and the result is 1.
int CParamData::PushReference(CSelectPrim& prim, WORD level)
{
    if (prim.PartID.m_Depth >= CPartID::kMaxDepth) {
        ErrorBoxId(kStrMaxDepth);
        return 1;
    }
    prim.PartID.m_Depth++;
    prim.PartID.m_Level[prim.PartID.m_Depth] = level;
    return 0;
}

// A failure does not stop the loop: the remaining references still get the level, and those
// already changed are not set back. The result 1 therefore means that at least one source was left
// at its old depth.
int CParamData::PushPartLevel(WORD level)
{
    int result = 0;
    for (INT_PTR i = 0; i < m_Sources.GetSize(); ++i)
        if (PushReference(m_Sources[i], level) != 0) result = 1;
    return result;
}

// The base record refers to no figure and binds no parameters, so these answer with nothing found
// and nothing replaced.
CFigure* CParamData::GetReferencedFigure(CVexoDoc*) { return nullptr; }
void CParamData::SetReferencedFigure(CFigure*) {}
int CParamData::ReplaceParamId(DWORD, DWORD) { return 0; }

std::vector<DWORD*> CParamData::BoundParamIds() { return {}; }

int CParamData::AddSource(const CSelectPrim& prim)
{
    // Duplicates are not filtered out; a figure added twice appears twice, and indexes follow the
    // order of adding.
    m_Sources.Add(prim);
    return 0;
}

int CParamData::AddFigure(const CFigure* figure)
{
    if (!figure) {
        ErrorBox("fig to Add ==NULL!");
        return 1;
    }
    return AddSource(CSelectPrim(figure));
}

void CParamData::GetSource(CSelectPrim& out, int index) const
{
    if (index < 0 || index >= GetNumSources()) {
        // A bad index gives a default reference, so out does not keep what the caller had in it.
        out = CSelectPrim();
        return;
    }
    out = m_Sources[index];
}

CFigure* CParamData::GetSourceFigure(CVexoDoc* doc, int index) const
{
    if (!doc || index < 0 || index >= GetNumSources()) return nullptr;
    CSelectPrim prim = m_Sources[index];
    return doc->GetFigureOfPrim(&prim);
}

// Binds an opening's size to a parameter. While the parameter behind id still has the given name,
// only its expression is replaced; a missing parameter or another name leads to a new parameter,
// and id is changed to it. If that fails the result is 1 and id keeps its old value.
int ApplyOpeningParam(CFigure* figure, DWORD& id, const char* name, const char* expression)
{
    CVexoDoc* doc = figure ? figure->GetDocument() : nullptr;
    if (!doc) return 1;
    CParametr* param = doc->GetParamById(figure->GetPartID(), id);
    if (param && param->m_Name == (name ? name : "")) {
        const double old = param->m_Value;
        param->SetExpression(expression, doc->GetParamOwner(param));
        // Only a new value marks the parameter as changed. Replacing "500+100" by "600" changes
        // the text but leaves the flag alone.
        if (param->m_Value != old) param->m_Changed = 1;
        return 0;
    }
    CParametr* made = doc->AddParam(name, expression, figure, 1);
    if (!made) return 1;
    id = made->m_Id;
    return 0;
}

// Proposes names without creating parameters. With no table n is 0 and the names are p1 and p2;
// with three parameters in the table the search starts from 4 and 5.
void NewOpeningParamNames(CFigure* figure, CString& width, CString& height)
{
    CVexoDoc* doc = figure ? figure->GetDocument() : nullptr;
    CTableParams* table = doc ? doc->GetParamTable(figure->GetPartID()) : nullptr;
    const int n = table ? table->GetCount() : 0;
    if (!table) {
        width = FormatString("p%d", n + 1);
        height = FormatString("p%d", n + 2);
        return;
    }
    width = table->FreeGeneratedName(n + 1);
    height = table->FreeGeneratedName(n + 2);
    // The first name is not entered in the table, so the second search can arrive at the same free
    // name. The loop then goes on from n + 3 until the two differ.
    for (int k = n + 3; height == width; ++k) height = table->FreeGeneratedName(k);
}

// ---------------------------------------------------------------------------
// Record dialogs

void RegisterParamDataEditor(const CRuntimeClass* recordClass, ParamDataEditor editor)
{
    if (!recordClass) return;
    // Registering again replaces the earlier dialog, and a null editor removes the entry, so
    // FindParamDataEditor does not meet stored null pointers.
    if (editor) Editors()[recordClass] = editor;
    else Editors().erase(recordClass);
}

ParamDataEditor FindParamDataEditor(const CRuntimeClass* recordClass)
{
    auto it = Editors().find(recordClass);
    return it == Editors().end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// CParamFunction

CParamFunction::CParamFunction(int code) : m_Code(static_cast<DWORD>(code))
{
    // A new step starts with a plain record, so simple steps can be filled in at once; a step that
    // needs a derived record gets it through SetParamData, which frees this one.
    m_Data = new CParamData;
}

// The record is cloned because each step deletes its own. m_Owner is not copied: the copy has to
// be given its figure separately.
CParamFunction::CParamFunction(const CParamFunction& other)
    : CObject(), m_Mark(other.m_Mark), m_Code(other.m_Code), m_Suppressed(other.m_Suppressed), m_IdPf(other.m_IdPf)
{
    if (other.m_Data) m_Data = other.m_Data->Clone();
}

CParamFunction::~CParamFunction() { delete m_Data; }

void CParamFunction::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Mark << m_Code << m_Suppressed << m_IdPf;
        ar.WriteObject(m_Data);
        return;
    }
    ar >> m_Mark >> m_Code >> m_Suppressed >> m_IdPf;
    // The step owns its record: a back reference to another step's record
    // would be freed twice.
    const CRejectSharedObjects owning(ar);
    // The new record is read before the old one is deleted. If the read throws, the step still
    // holds a valid record for its destructor to free.
    CObject* read = ar.ReadObject(RUNTIME_CLASS(CParamData));
    delete m_Data;
    m_Data = static_cast<CParamData*>(read);
}

// Takes ownership of data and frees the previous record, so data must not be the record the step
// already holds. Null is stored too, with a message and the result 1, which leaves the step
// without a record.
int CParamFunction::SetParamData(CParamData* data)
{
    delete m_Data;
    m_Data = data;
    if (!data) {
        ErrorBox("CParamData to Set ==NULL");
        return 1;
    }
    return 0;
}

const char* CParamFunction::GetName() const
{
    // The name comes from the step table, so a code outside the table has none and the caller gets
    // null.
    const SParamStep* row = GetParamStep(m_Code);
    return row ? row->m_Name : nullptr;
}

int CParamFunction::AddSource(const CSelectPrim& prim)
{
    if (!m_Data) return 1;
    return m_Data->AddSource(prim);
}

int CParamFunction::EditData()
{
    if (!m_Data) return 1;
    // The owner goes along because the record finds its step through the figure's list.
    return m_Data->Edit(m_Owner);
}

// A step without a record has no references to change, so this counts as success, unlike AddSource
// and EditData, which answer 1.
int CParamFunction::PushPartLevel(WORD level) { return m_Data ? m_Data->PushPartLevel(level) : 0; }

int CParamFunction::ReplaceParamId(DWORD oldId, DWORD newId) { return m_Data ? m_Data->ReplaceParamId(oldId, newId) : 0; }

// Turns a failed allocation into a message and null, so callers test the result and need not
// catch. A null step gives null without a message.
CParamFunction* CloneParamFunction(const CParamFunction* step)
{
    if (!step) return nullptr;
    try {
        return new CParamFunction(*step);
    } catch (const std::bad_alloc&) {
        ReportParamOutOfMemory();
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// The step table

bool CheckRebuildArguments(CFigure* figure, CParamFunction* step)
{
    if (!figure) {
        ErrorBox("fig==NULL");
        return false;
    }
    if (!step || !step->m_Data) {
        ErrorBox("CParamData==NULL");
        return false;
    }
    return true;
}

namespace {

// Such steps change nothing on replay, yet one without a record still fails and stops the replay.
int RebuildNothing(CFigure* figure, CParamFunction* step) { return CheckRebuildArguments(figure, step) ? 0 : 1; }

// A row whose operation this build does not have yet: the replay stops
// there, saying why, instead of passing the step over as done.
int RebuildNotAvailable(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    const char* name = step->GetName();
    ErrorBox(FormatString("Шаг \"%s\" пока нельзя перестроить:\nэта операция ещё не сделана.", name ? name : "?"));
    return 1;
}

// Move and rotate steps keep world coordinates; the figure's own motions
// take the document's current local system.
int RebuildMove(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    // Works on a copy: the record has to keep its world direction, so that the same step replays
    // correctly after the document's local system has changed.
    CPoint3d dir = step->m_Data->m_Direction;
    dir.DirToLocal(SystemOf(figure));
    figure->Move(dir, step->m_Data->m_Distance);
    return 0;
}

int RebuildRotate(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    const CSystemCoord cs = SystemOf(figure);
    CPoint3d p = step->m_Data->m_Origin;
    p.ToLocal(cs);
    CPoint3d dir = step->m_Data->m_Direction;
    dir.DirToLocal(cs);
    // Rotate takes its axis as two points. The second lies 100 units along the direction: p (0, 0,
    // 0) and dir (0, 0, 1) give q (0, 0, 100). The angle is kept in m_Distance.
    const CPoint3d q = p + dir * 100.0;
    figure->Rotate(p, q, step->m_Data->m_Distance);
    return 0;
}

int RebuildCopy(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    CFigure* source = step->m_Data->GetFirstSourceFigure(figure->GetDocument());
    // A source that is not found, or is the figure itself, is no error: the figure keeps its
    // present shape and the replay goes on.
    if (!source || source == figure) return 0;
    // The copy takes the source's shape, not its history: the steps that
    // CopyFrom appends would make the history grow with every replay and
    // be replayed themselves by the loop that is running this step.
    const INT_PTR own = figure->m_ParamFunctions.GetSize();
    figure->CopyFrom(source);
    // Goes from the end so that the remaining indexes stay valid. With 3 steps before the copy and
    // 5 after it, steps 4 and 3 are deleted and 0 to 2 remain.
    for (INT_PTR i = figure->m_ParamFunctions.GetSize() - 1; i >= own; --i) {
        delete figure->m_ParamFunctions[i];
        figure->m_ParamFunctions.RemoveAt(i);
    }
    return 0;
}

// The mirror is replayed like the other motions of the figure, so that a
// history holding one gives back the mirrored figure.
int RebuildMirror(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    CPlane plane;
    // Mirrors in a unit copy of the plane; the record keeps the plane as it was given. A plane
    // that cannot be made unit fails the step before the figure is touched.
    if (!UnitPlane(step->m_Data->m_Plane, plane)) {
        ErrorBox("Плоскость зеркала не задана");
        return 1;
    }
    figure->Mirror(plane);
    return 0;
}

// The row index is the step code, and codes are written with the steps, so rows must not be
// reordered or removed. Code 3, for example, finds the row "Move". Names repeat ("Extrude",
// "Hole", "Rotate") and cannot identify a step. Each code below kNumParamSteps needs its row here,
// since a row left out would have a null rebuild function, which the replay calls without a check.
SParamStep g_Steps[kNumParamSteps] = {
    {"Add Point TR", &RebuildNothing, kParamStepIcon},
    {"Stop", &RebuildNothing, kParamStepIcon},
    {"Tool off", &RebuildNothing, kParamStepIcon},
    {"Move", &RebuildMove, kParamStepIcon},
    {"Rotate", &RebuildRotate, kParamStepIcon},
    {"Copy", &RebuildCopy, kParamStepIcon},
    {"Block", &RebuildNotAvailable, kParamStepIcon},
    {"Wire", &RebuildNotAvailable, kParamStepIcon},
    {"Extrude", &RebuildNotAvailable, kParamStepIcon},
    {"Sheet", &RebuildNotAvailable, kParamStepIcon},
    {"Extrude", &RebuildNotAvailable, kParamStepIcon},
    {"Cylinder", &RebuildNotAvailable, kParamStepIcon},
    {"Subtract", &RebuildNotAvailable, kParamStepIcon},
    {"Unit", &RebuildNotAvailable, kParamStepIcon},
    {"Hole", &RebuildNotAvailable, kParamStepIcon},
    {"Profile", &RebuildNotAvailable, kParamStepIcon},
    {"Rotate", &RebuildNotAvailable, kParamStepIcon},
    {"Surface Conic 1", &RebuildNotAvailable, kParamStepIcon},
    {"Surface Conic 2", &RebuildNotAvailable, kParamStepIcon},
    {"Wall 1", &RebuildNotAvailable, kParamStepIcon},
    {"Embrasure", &RebuildNotAvailable, kParamStepIcon},
    {"Window", &RebuildNotAvailable, kParamStepIcon},
    {"Window in Wall", &RebuildNotAvailable, kParamStepIcon},
    {"Door", &RebuildNotAvailable, kParamStepIcon},
    {"Door in Wall", &RebuildNotAvailable, kParamStepIcon},
    {"Hole SL", &RebuildNotAvailable, kParamStepIcon},
    {"Quilts", &RebuildNotAvailable, kParamStepIcon},
    {"Swept", &RebuildNotAvailable, kParamStepIcon},
    {"Frame", &RebuildNotAvailable, kParamStepIcon},
    {"Two Profile", &RebuildNotAvailable, kParamStepIcon},
    {"Subtract2", &RebuildNotAvailable, kParamStepIcon},
    {"Fillet", &RebuildNotAvailable, kParamStepIcon},
    {"Wall 2", &RebuildNotAvailable, kParamStepIcon},
    {"Extrude", &RebuildNotAvailable, kParamStepIcon},
    {"Trimming By Face", &RebuildNotAvailable, kParamStepIcon},
    {"Profile Along Line", &RebuildNotAvailable, kParamStepIcon},
    {"Mirror", &RebuildMirror, kParamStepIcon},
    {"Hole", &RebuildNotAvailable, kParamStepIcon},
    {"ProfileEx", &RebuildNotAvailable, kParamStepIcon},
    {"Profile Along Line Ex", &RebuildNotAvailable, kParamStepIcon},
    {"Swept Ex", &RebuildNotAvailable, kParamStepIcon},
};

}  // namespace

// The code is unsigned, so one comparison covers the whole range. The pointer leads into the live
// table and so shows later registrations as well.
const SParamStep* GetParamStep(DWORD code) { return code < kNumParamSteps ? &g_Steps[code] : nullptr; }

int RegisterParamRebuild(DWORD code, ParamRebuildFunction rebuild)
{
    if (code >= kNumParamSteps) return 1;
    // A null function puts the "not available" one back, also for built-in rows such as "Move", so
    // registration cannot leave a null pointer in the table.
    g_Steps[code].m_Rebuild = rebuild ? rebuild : &RebuildNotAvailable;
    return 0;
}

// Compares the function's address, so the rows that deliberately do nothing count as registered.
bool IsParamRebuildRegistered(DWORD code) { return code < kNumParamSteps && g_Steps[code].m_Rebuild != &RebuildNotAvailable; }

// Replays the steps from first to the end; a negative first means the start. The first failing
// step ends the replay, and the changes made by the steps before it remain in the figure.
int RunParamFunctions(CFigure* figure, int first, const char* badCodeMessage, int* failingStep)
{
    if (!figure) return 1;
    // By index: a rebuild may change the list (a copy, a failed operation),
    // so no iterator is kept across a call.
    for (int i = first < 0 ? 0 : first; i < figure->GetNumFunctions(); ++i) {
        auto* step = static_cast<CParamFunction*>(figure->m_ParamFunctions[i]);
        if (!step) return 1;
        // Tested before the code is looked up, so a suppressed step with an unknown code does not
        // stop the replay.
        if (step->m_Suppressed) continue;
        const SParamStep* row = GetParamStep(step->m_Code);
        if (!row) {
            ErrorBox(badCodeMessage ? badCodeMessage : "BAD Index of Params Function!");
            return 1;
        }
        // Only the result 1 counts as failure. failingStep is written in this case alone, not for
        // a null entry or a bad code, so the caller has to give it a starting value.
        if (row->m_Rebuild(figure, step) == 1) {
            if (failingStep) *failingStep = i;
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The figure's history services

namespace {

// The callbacks receive plain CObject pointers; the checked cast gives null for an object of
// another class, and each callback handles that.
CParamFunction* AsStep(CObject* o) { return DynamicDowncast<CParamFunction>(o); }
const CParamFunction* AsStep(const CObject* o) { return DynamicDowncast<CParamFunction>(o); }

CObject* CopyStep(const CObject* step) { return CloneParamFunction(AsStep(step)); }

void SetOwner(CObject* step, CFigure* owner)
{
    if (CParamFunction* s = AsStep(step)) s->m_Owner = owner;
}

BOOL PushStepLevel(CObject* step, WORD level)
{
    CParamFunction* s = AsStep(step);
    // TRUE reports a failure here. An object that is not a step has nothing to push and gives
    // FALSE.
    return s && s->PushPartLevel(level) != 0 ? TRUE : FALSE;
}

const CObject* GetData(const CObject* step)
{
    const CParamFunction* s = AsStep(step);
    return s ? s->m_Data : nullptr;
}

WORD GetOperation(const CObject* step)
{
    const CParamFunction* s = AsStep(step);
    return s ? s->m_IdPf : 0;
}

CParamFunction* NewStep(DWORD code)
{
    try {
        return new CParamFunction(static_cast<int>(code));
    } catch (const std::bad_alloc&) {
        ReportParamOutOfMemory();
        return nullptr;
    }
}

// A move recorded right after a move is merged into it: the two shifts
// added as vectors (world coordinates).
bool ExtendMove(CObject* step, const CPoint3d& dir, double t)
{
    CParamFunction* s = AsStep(step);
    if (!s || s->m_Code != kStepMove || !s->m_Data) return false;
    CPoint3d d = dir;
    // The shift arrives in the figure's local system while the record holds world coordinates, so
    // it is converted before the two are added.
    d.DirToWorld(SystemOf(s->m_Owner));
    // A stored shift of 3 along (1, 0, 0) followed by 4 along (0, 1, 0) gives (3, 4, 0): the
    // direction becomes (0.6, 0.8, 0) and the distance 5.
    const CPoint3d sum = s->m_Data->m_Direction * s->m_Data->m_Distance + d * t;
    const double length = sum.Length();
    // An infinite or NaN length is refused before anything is written, so the recorded step stays
    // as it was.
    if (!std::isfinite(length)) return false;
    if (length > 1e-12) {
        s->m_Data->m_Direction = sum * (1.0 / length);
        s->m_Data->m_Distance = length;
    } else {
        // The two shifts cancel out. A vector this short gives no usable direction, so the old one
        // is kept and only the distance becomes zero.
        s->m_Data->m_Distance = 0.0;
    }
    return true;
}

CObject* MakeMove(const CPoint3d& dir, double t)
{
    CParamFunction* s = NewStep(kStepMove);
    if (s) {
        // Stored without conversion, unlike in ExtendMove. RebuildMove reads it as a world
        // direction, so the caller must pass world coordinates.
        s->m_Data->m_Direction = dir;
        s->m_Data->m_Distance = t;
    }
    return s;
}

CObject* MakeRotate(const CPoint3d& p, const CPoint3d& dir, double angle)
{
    CParamFunction* s = NewStep(kStepRotate);
    if (s) {
        // Point and direction must be in world coordinates too, since RebuildRotate converts both
        // to the local system.
        s->m_Data->m_Origin = p;
        s->m_Data->m_Direction = dir;
        s->m_Data->m_Distance = angle;
    }
    return s;
}

CObject* MakeMirror(const CPlane& plane)
{
    CParamFunction* s = NewStep(kStepMirror);
    // The plane is not checked here; one without a usable normal shows up only when the step is
    // replayed.
    if (s) s->m_Data->m_Plane = plane;
    return s;
}

CObject* MakeCopy(const CSelectPrim& source)
{
    CParamFunction* s = NewStep(kStepCopy);
    // Only a reference is kept. The source's shape is fetched at each replay, so later changes to
    // the source reach the copy.
    if (s) s->m_Data->AddSource(source);
    return s;
}

int Run(CFigure* figure, int* failingStep)
{
    return RunParamFunctions(figure, 0, "BAD Index of Params Function!", failingStep);
}

ContourCast g_ContourCast = nullptr;

// The sketch a step was built from, when it is a contour. The lookup goes
// through the owner's document.
CContour* ReferencedContour(CObject* step, void*)
{
    CParamFunction* s = AsStep(step);
    // Until a contour cast is installed, the answer is null for each step. The owner is needed as
    // well, because the referenced figure is looked up in its document.
    if (!s || !s->m_Data || !s->m_Owner || !g_ContourCast) return nullptr;
    return g_ContourCast(s->m_Data->GetReferencedFigure(s->m_Owner->GetDocument()));
}

}  // namespace

void SetParamContourCast(ContourCast cast) { g_ContourCast = cast; }

void InstallParamFunctionServices()
{
    FigureHistoryServices h;
    h.stepClass = RUNTIME_CLASS(CParamFunction);
    h.CopyStep = &CopyStep;
    h.SetOwner = &SetOwner;
    h.PushPartLevel = &PushStepLevel;
    h.GetData = &GetData;
    h.GetOperation = &GetOperation;
    h.ExtendMove = &ExtendMove;
    h.MakeMove = &MakeMove;
    h.MakeRotate = &MakeRotate;
    h.MakeMirror = &MakeMirror;
    h.MakeCopy = &MakeCopy;
    h.Run = &Run;
    h.GetReferencedFigure = &ReferencedContour;
    SetFigureHistoryServices(h);
}

namespace {
// The comma expression runs the installation while static objects are initialised, so the program
// needs no explicit call. The constant exists only for that effect.
const bool g_ServicesInstalled = (InstallParamFunctionServices(), true);
}

// Takes ownership of record whatever the outcome, so the caller must not delete it, even after the
// result 1.
int AddStepWithRecord(CFigure& figure, DWORD code, CParamData* record)
{
    std::unique_ptr<CParamData> owned(record);
    // A null record is treated as a failed allocation, which lets the caller pass the result of
    // its own allocation unchecked.
    if (!owned) {
        ReportParamOutOfMemory();
        return 1;
    }
    std::unique_ptr<CParamFunction> step(new (std::nothrow) CParamFunction(static_cast<int>(code)));
    if (!step) {
        ReportParamOutOfMemory();
        return 1;
    }
    // Ownership moves into the step, which frees the plain record its constructor made.
    if (step->SetParamData(owned.release())) return 1;
    if (figure.AddParamFunction(step.get())) return 1;
    // The figure holds the step only after AddParamFunction has answered 0. Until then the local
    // pointer keeps it, so a refusal frees the step together with its record.
    step.release();
    return 0;
}
