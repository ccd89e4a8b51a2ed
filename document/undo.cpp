/*
 * Keeps the document's list of undo steps and applies the last one on request. Commands either
 * write a step directly from a figure or selection, or gather added, deleted and changed figures
 * and parameter records in collectors that a later call packs into one step. Undo takes the last
 * step, notes what it restores, runs the handler for its kind, updates the affected storeys and
 * drops the step. Steps own their figure copies until a handler passes them to the document. The
 * rest of the code records whole-document parameter changes and property edits through the same
 * collectors.
 */
#include "document/undo.h"

#include "document/floor.h"
#include "document/group.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Undo() uses the step's kind as the index into the table below and does not search by this field,
// so the entries must stand in the order of the kind values.
struct StepHandler {
    WORD kind;
    int (*handler)(CUndoRedo& undo, CRestoreData* step);
};

// One entry per step kind, fixed at program start.
const StepHandler kHandlers[UNDO_KIND_COUNT] = {
    {UNDO_COMMAND, [](CUndoRedo& u, CRestoreData* s) { return u.UndoCommand(s); }},
    {UNDO_FIGURE, [](CUndoRedo& u, CRestoreData* s) { return u.UndoFigure(s); }},
    {UNDO_TRANSFORM, [](CUndoRedo& u, CRestoreData* s) { return u.UndoTransform(s); }},
    {UNDO_SCALE, [](CUndoRedo& u, CRestoreData* s) { return u.UndoScale(s); }},
    {UNDO_PAIR, [](CUndoRedo& u, CRestoreData* s) { return u.UndoPair(s); }},
    {UNDO_FIGURE_LINE, [](CUndoRedo& u, CRestoreData* s) { return u.UndoFigureLine(s); }},
    {UNDO_DELETED, [](CUndoRedo& u, CRestoreData* s) { return u.UndoDeleted(s); }},
    {UNDO_COLLECTED, [](CUndoRedo& u, CRestoreData* s) { return u.UndoCollected(s); }},
    {UNDO_VIEW, [](CUndoRedo& u, CRestoreData* s) { return u.UndoView(s); }},
    {UNDO_GROUP_STEP, [](CUndoRedo& u, CRestoreData* s) { return u.UndoGroupStep(s); }},
    {UNDO_GROUP, [](CUndoRedo& u, CRestoreData* s) { return u.UndoGroup(s); }},
    {UNDO_MOVED, [](CUndoRedo& u, CRestoreData* s) { return u.UndoMoved(s); }},
    {UNDO_ATTRIBUTES, [](CUndoRedo& u, CRestoreData* s) { return u.UndoAttributes(s); }},
};

// Steps keep IDs and not pointers, because the figure object may be replaced or deleted before the
// step is undone.
CSelectPrim RefOf(const CFigure* f)
{
    CSelectPrim r;
    r.ID = f->m_ID;
    r.PartID = f->m_PartID;
    return r;
}
}  // namespace

CParamsRecord RecordParams(CVexoDoc* doc, const CPartID& part)
{
    // Taken before a change. A part without a table gives a record that holds just the part, which
    // the functions below treat as nothing recorded.
    CParamsRecord record;
    record.m_Part = part;
    CTableParams* table = doc ? doc->GetParamTable(part) : nullptr;
    if (!table) return record;
    for (int i = 0; i < table->GetCount(); ++i)
        if (const CParametr* p = table->GetParam(i))
            record.m_Params.push_back({p->m_Id, p->m_Name, p->m_Expression, p->m_Value});
    record.m_NextId = table->GetNextId();
    return record;
}

void NoteAddedParams(CVexoDoc* doc, CParamsRecord& record)
{
    // Called after the change: whatever ID is in the table now but not in the record was made in
    // between. With 1, 2, 3 recorded and 1, 2, 3, 4 present, 4 is noted.
    CTableParams* table = doc ? doc->GetParamTable(record.m_Part) : nullptr;
    if (!table) return;
    std::set<DWORD> had;
    for (const CParamState& state : record.m_Params) had.insert(state.m_Id);
    for (int i = 0; i < table->GetCount(); ++i)
        if (const CParametr* p = table->GetParam(i); p && !had.count(p->m_Id)) record.m_Added.push_back(p->m_Id);
}

int RestoreParams(CVexoDoc* doc, const CParamsRecord& record)
{
    // Both halves in one go. UndoGroupStep calls them apart, because there the figures have to be
    // put back between them.
    if (RestoreParamValues(doc, record) != 0) return 1;
    return DropAddedParams(doc, record);
}

int RestoreParamValues(CVexoDoc* doc, const CParamsRecord& record)
{
    CTableParams* table = doc ? doc->GetParamTable(record.m_Part) : nullptr;
    if (!table) return 1;
    // The values are put back as they were, not evaluated again: they are
    // what the recorded figures were built with.
    for (const CParamState& state : record.m_Params) {
        CParametr* p = table->FindById(state.m_Id);
        // A recorded parameter that is no longer in the table is skipped; it is not created again.
        if (!p) continue;
        p->m_Name = state.m_Name;
        p->m_Expression = state.m_Expression;
        p->m_Value = state.m_Value;
        p->m_Changed = 0;
    }
    return 0;
}

int DropAddedParams(CVexoDoc* doc, const CParamsRecord& record)
{
    CTableParams* table = doc ? doc->GetParamTable(record.m_Part) : nullptr;
    if (!table) return 1;
    // The parameters the undone step made (a re-made front's derived sizes)
    // go with the figures that used them, so the table is the one there was.
    if (!record.m_Added.empty()) {
        const std::set<DWORD> added(record.m_Added.begin(), record.m_Added.end());
        // Runs from the end, so that removing an entry does not shift those still to be looked at.
        for (int i = table->GetCount() - 1; i >= 0; --i) {
            CParametr* p = table->GetParam(i);
            if (!p || !added.count(p->m_Id)) continue;
            table->m_Params.RemoveAt(i);
            delete p;
        }
        DWORD highest = 0;
        for (int i = 0; i < table->GetCount(); ++i)
            if (const CParametr* p = table->GetParam(i)) highest = std::max(highest, p->m_Id);
        // The ID counter goes back only when no remaining parameter would collide. With 8 recorded
        // as the next ID and 8 and 9 now removed, the highest left is 7 and the counter returns to
        // 8. If a parameter 8 had stayed, the counter would be left alone.
        if (record.m_NextId > highest) table->m_NextId = record.m_NextId;
    }
    return 0;
}

namespace {
// Whether the table gained a parameter since the record (noted) or has one
// whose name, expression or value is not the recorded one.
bool ParamsChanged(CVexoDoc* doc, const CParamsRecord& record)
{
    // Relies on NoteAddedParams having filled m_Added. Values are compared exactly, and a recorded
    // parameter that is gone does not count as a change.
    if (!record.m_Added.empty()) return true;
    CTableParams* table = doc ? doc->GetParamTable(record.m_Part) : nullptr;
    if (!table) return false;
    for (const CParamState& state : record.m_Params) {
        const CParametr* p = table->FindById(state.m_Id);
        if (p && (p->m_Name != state.m_Name || p->m_Expression != state.m_Expression || p->m_Value != state.m_Value))
            return true;
    }
    return false;
}

// The records of the part's table and of its sub-parts' tables.
void RecordPartParams(CVexoDoc* doc, CPart* part, std::vector<CParamsRecord>& out)
{
    // Parts without a table of their own add no record, but their sub-parts are still visited.
    if (!part) return;
    if (part->m_ParamTable) out.push_back(RecordParams(doc, part->GetPartID()));
    for (INT_PTR i = 0; i < part->m_SubParts.GetSize(); ++i) RecordPartParams(doc, part->SubPartAt(i), out);
}
}  // namespace

CCommandParams::CCommandParams(CVexoDoc* doc) : m_Doc(doc)
{
    // The snapshot has to be taken before the command runs. The table found under a default part
    // ID comes first, followed by those of the parts and their sub-parts.
    if (!doc) return;
    m_Records.push_back(RecordParams(doc, CPartID()));
    for (INT_PTR i = 0; i < doc->m_Parts.GetSize(); ++i) RecordPartParams(doc, doc->PartAt(i), m_Records);
}

void CCommandParams::PutBack()
{
    // For a command that is abandoned: what was added since is noted first, so that RestoreParams
    // can remove it. Clearing the records makes a second call do nothing.
    for (CParamsRecord& record : m_Records) {
        NoteAddedParams(m_Doc, record);
        RestoreParams(m_Doc, record);
    }
    m_Records.clear();
}

void CCommandParams::ToUndoGroup()
{
    // For a command that is kept: just the tables that changed go to the undo collector, where the
    // next EndUndoGroup or JoinLastGroupStep picks them up. The records are moved out and cannot
    // be used again.
    for (CParamsRecord& record : m_Records) {
        NoteAddedParams(m_Doc, record);
        if (ParamsChanged(m_Doc, record)) m_Doc->GetUndo()->UndoCollectParams(std::move(record));
    }
    m_Records.clear();
}

CRestoreList::~CRestoreList()
{
    // Deletes whatever the handlers have not handed over. Handlers set an entry to null or clear
    // the list when the document takes a figure, so nothing is deleted twice.
    for (auto it = m_Figures.rbegin(); it != m_Figures.rend(); ++it) delete *it;
    for (CFigure* f : m_ChangedCopies) delete f;
    for (CSystemCoord* c : m_Frames) delete c;
    for (CFigureAttributes* a : m_Attributes) delete a;
}

CRestoreData::~CRestoreData()
{
    // A copy that ApplyOne passed on has been set to null by then, and deleting null does nothing.
    delete m_pFig;
    delete m_pFig2;
    delete m_pRef;
    delete m_pRef2;
    delete m_pRef3;
    delete m_pData;
}

CUndoRedo::CUndoRedo(CVexoDoc* doc) : m_pDoc(doc) {}

CUndoRedo::~CUndoRedo()
{
    // Figures still waiting in the collectors belong to this object as well, so a group that was
    // begun but not ended is released here.
    for (auto it = m_Steps.rbegin(); it != m_Steps.rend(); ++it) delete *it;
    for (CFigure* f : m_Deleted) delete f;
    for (CFigure* f : m_Changed) delete f;
    ClearExtra();
}

void CUndoRedo::ClearExtra()
{
    // Deletes the objects and not just the entries. Whoever passes these pointers to a step must
    // therefore empty the list before calling this.
    for (CSystemCoord* c : m_ExtraFrames) delete c;
    for (CFigureAttributes* a : m_ExtraAttributes) delete a;
    m_ExtraFrames.clear();
    m_ExtraAttributes.clear();
}

// The list owns the step from here on. The length is not limited here; TrimToLimit does that
// separately.
void CUndoRedo::Append(CRestoreData* step) { m_Steps.push_back(step); }

// The list lost a step that lay below the saved point: that state cannot be
// reached again.
void CUndoRedo::Dropped()
{
    // Saved with 5 steps and undone to 4: the list is now shorter than the saved point, and -1 can
    // match no list size, so the document will not be reported as unmodified by a later count of
    // 5.
    if (static_cast<int>(m_Steps.size()) < m_StepsAtSave) m_StepsAtSave = -1;
}

bool CUndoRedo::Record(CFigure* figure, int mode, CFigure*& copy, CSelectPrim*& ref)
{
    // An added figure is undone by deleting it, so a reference is enough. Any other mode needs the
    // figure's state, cloned with its ID kept so that the copy can take the original's place.
    if (mode == UNDO_ADDED) {
        ref = new CSelectPrim(RefOf(figure));
        return true;
    }
    copy = figure->Clone(TRUE);
    if (!copy) {
        ErrorBoxId(323);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Writers

void CUndoRedo::WriteUndoCommand(const char* name)
{
    // Marks a command that cannot be undone. The step holds just the name; undoing it shows a
    // message and takes it off the list, after which the earlier steps can be reached.
    if (m_pDoc) m_pDoc->SetModifiedFlag(true);
    auto* step = new CRestoreData;
    step->m_Kind = UNDO_COMMAND;
    step->m_strCommand = name ? name : "";
    Append(step);
    SetStatusText(CString("Для команды  ") + step->m_strCommand + "  Отмена не доступна. Советуем сохранить файл.");
}

void CUndoRedo::WriteUndo(CFigure* figure, int mode)
{
    // For a changed or removed figure this must run before the change, because the clone captures
    // the state at the moment of the call. For an added one it must run once the figure has its
    // ID.
    if (!figure) {
        ErrorBox("fig==NULL!\nWriteUndo");
        return;
    }
    if (m_pDoc) m_pDoc->SetModifiedFlag(true);
    auto* step = new CRestoreData;
    step->m_Kind = UNDO_FIGURE;
    step->m_Mode = static_cast<WORD>(mode);
    if (!Record(figure, mode, step->m_pFig, step->m_pRef)) {
        delete step;
        return;
    }
    Append(step);
}

void CUndoRedo::WriteUndoPair(CFigure* a, int modeA, CFigure* b, int modeB)
{
    // Two figures in one step, so that a single Undo takes back both.
    if (!a || !b) {
        ErrorBox("fig==NULL!\nWriteUndo");
        return;
    }
    if (m_pDoc) m_pDoc->SetModifiedFlag(true);
    auto* step = new CRestoreData;
    step->m_Kind = UNDO_PAIR;
    step->m_Mode = static_cast<WORD>(modeA);
    step->m_Mode2 = static_cast<WORD>(modeB);
    // The second figure is not recorded when the first fails. Deleting the step also frees a copy
    // already made for the first.
    if (!Record(a, modeA, step->m_pFig, step->m_pRef) || !Record(b, modeB, step->m_pFig2, step->m_pRef2)) {
        delete step;
        return;
    }
    Append(step);
}

void CUndoRedo::WriteUndoFigureLine(CFigure* a, int modeA, CFigure* b, int modeB, CFigure* line)
{
    if (!a || !b || !line) {
        ErrorBox("fig==NULL!\nWriteUndo");
        return;
    }
    if (m_pDoc) m_pDoc->SetModifiedFlag(true);
    auto* step = new CRestoreData;
    step->m_Kind = UNDO_FIGURE_LINE;
    step->m_Mode = static_cast<WORD>(modeA);
    step->m_Mode2 = static_cast<WORD>(modeB);
    if (!Record(a, modeA, step->m_pFig, step->m_pRef) || !Record(b, modeB, step->m_pFig2, step->m_pRef2)) {
        delete step;
        return;
    }
    // The line is kept by reference, so undoing can do just one thing with it: delete it.
    step->m_pRef3 = new CSelectPrim(RefOf(line));
    Append(step);
}

void CUndoRedo::WriteUndoTransform(const CArray<CSelectPrim>* selection, const CSystemCoord& frame)
{
    // Stores references and one frame instead of copies. UndoTransform measures the way back from
    // the present frame of the first selected figure, so the frame passed here has to be that
    // figure's frame before the move.
    if (m_pDoc) m_pDoc->SetModifiedFlag(true);
    if (!selection) {
        ErrorBox("CSelectBox* box==NULL!");
        return;
    }
    auto* step = new CRestoreData;
    step->m_Kind = UNDO_TRANSFORM;
    step->m_pData = new CRestoreList;
    step->m_pData->m_Refs.assign(selection->begin(), selection->end());
    step->m_pData->m_Origin = frame.m_Origin;
    step->m_pData->m_AxisX = frame.m_AxisX;
    step->m_pData->m_AxisY = frame.m_AxisY;
    step->m_pData->m_AxisZ = frame.m_AxisZ;
    Append(step);
}

void CUndoRedo::WriteUndoScale(const CArray<CSelectPrim>* selection, const CPoint3d& centre, double kx, double ky,
                               double kz)
{
    if (m_pDoc) m_pDoc->SetModifiedFlag(true);
    // Refused because the step stores the reciprocals of the factors.
    if (kx == 0 || ky == 0 || kz == 0) {
        ErrorBox("kx==0 || ky==0 || kz==0!");
        return;
    }
    if (!selection) {
        ErrorBox("CSelectBox* box==NULL!");
        return;
    }
    auto* step = new CRestoreData;
    step->m_Kind = UNDO_SCALE;
    step->m_pData = new CRestoreList;
    step->m_pData->m_Refs.assign(selection->begin(), selection->end());
    step->m_pData->m_Origin = centre;
    // The axis field carries the inverse factors for UndoScale: kx = 2, ky = 4, kz = 1 is stored
    // as (0.5, 0.25, 1).
    step->m_pData->m_AxisX = CPoint3d(1.0 / kx, 1.0 / ky, 1.0 / kz);
    Append(step);
}

void CUndoRedo::WriteUndoSelection(const CArray<CSelectPrim>* selection)
{
    // Records an existing selection as added figures, without using the collector. Undoing the
    // step deletes them.
    if (m_pDoc) m_pDoc->SetModifiedFlag(true);
    if (!selection) {
        ErrorBox("CSelectBox* box==NULL!");
        return;
    }
    auto* step = new CRestoreData;
    step->m_Kind = UNDO_COLLECTED;
    step->m_Mode = UNDO_ADDED;
    step->m_pData = new CRestoreList;
    step->m_pData->m_Refs.assign(selection->begin(), selection->end());
    Append(step);
}

void CUndoRedo::WriteUndoView(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    if (!m_pDoc) return;
    m_pDoc->SetModifiedFlag(true);
    CView3dState* view = GetDocumentHooks().GetView3dState(m_pDoc);
    // Without a 3D view state there is no matrix to record and no step is written, although the
    // modified flag has been set.
    if (!view) return;
    auto* step = new CRestoreData;
    step->m_Kind = UNDO_VIEW;
    step->m_pData = new CRestoreList;
    step->m_pData->m_Origin = o;
    step->m_pData->m_AxisX = X;
    step->m_pData->m_AxisY = Y;
    step->m_pData->m_AxisZ = Z;
    // The matrix and the box are read from the view at this moment, while the coordinate system
    // comes from the caller, so the call belongs before the view changes.
    for (int i = 0; i < 16; ++i) step->m_pData->m_ViewMatrix[i] = view->m_ViewMatrix[i];
    for (int i = 0; i < 4; ++i) step->m_pData->m_ViewBox[i] = view->m_ViewBox[i];
    Append(step);
}

void CUndoRedo::WriteUndoDeleted(bool withAdded)
{
    std::vector<CSelectPrim> added;
    // The references are taken out of the collector before the test for deleted figures, so with
    // withAdded they are gone from it even when no step is written. Without withAdded they stay
    // there for a later step.
    if (withAdded) added.swap(m_Added);
    if (m_Deleted.empty()) return;
    if (m_pDoc) m_pDoc->SetModifiedFlag(true);
    auto* step = new CRestoreData;
    step->m_Kind = UNDO_DELETED;
    step->m_pData = new CRestoreList;
    for (CFigure* f : m_Deleted) {
        if (!f) {
            ErrorBox("fig==NULL!");
            break;
        }
        step->m_pData->m_Figures.push_back(f);
    }
    step->m_pData->m_Refs = std::move(added);
    // Empties the list without deleting, because the step owns the figures now.
    m_Deleted.clear();
    Append(step);
}

void CUndoRedo::WriteUndoCollected()
{
    if (m_pDoc) m_pDoc->SetModifiedFlag(true);
    auto* step = new CRestoreData;
    step->m_Kind = UNDO_COLLECTED;
    step->m_Mode = UNDO_ADDED;
    step->m_pData = new CRestoreList;
    // The step takes the collected references, and its handler deletes those figures. Clearing the
    // collector keeps them out of the next step.
    step->m_pData->m_Refs = m_Added;
    m_Added.clear();
    ClearExtra();
    Append(step);
}

void CUndoRedo::EndUndoGroup()
{
    // Packs all the collectors into one step, so that a single Undo reverses the whole command.
    // The step is written even when nothing was collected.
    if (m_pDoc) m_pDoc->SetModifiedFlag(true);
    auto* step = new CRestoreData;
    step->m_Kind = UNDO_GROUP_STEP;
    step->m_pData = new CRestoreList;
    step->m_pData->m_Refs = m_Added;
    // The pointers are copied here and the collectors cleared below, so each figure ends with one
    // owner, the step.
    step->m_pData->m_Figures = m_Deleted;
    step->m_pData->m_ChangedCopies = m_Changed;
    step->m_pData->m_ParamTables = std::move(m_ParamTables);
    m_ParamTables.clear();
    m_Added.clear();
    m_Deleted.clear();
    m_Changed.clear();
    ClearExtra();
    Append(step);
}

bool CUndoRedo::JoinLastGroupStep()
{
    // On false the collectors are left as they are, so the caller can still end the group as a
    // step of its own.
    if (m_Steps.empty() || m_Steps.back()->m_Kind != UNDO_GROUP_STEP || !m_Steps.back()->m_pData) return false;
    if (m_pDoc) m_pDoc->SetModifiedFlag(true);
    CRestoreList* data = m_Steps.back()->m_pData;
    // Appending behind the earlier entries keeps the order of collection, which UndoGroupStep
    // depends on when it restores the deleted figures in reverse.
    data->m_Refs.insert(data->m_Refs.end(), m_Added.begin(), m_Added.end());
    data->m_Figures.insert(data->m_Figures.end(), m_Deleted.begin(), m_Deleted.end());
    data->m_ChangedCopies.insert(data->m_ChangedCopies.end(), m_Changed.begin(), m_Changed.end());
    for (CParamsRecord& r : m_ParamTables) data->m_ParamTables.push_back(std::move(r));
    m_ParamTables.clear();
    m_Added.clear();
    m_Deleted.clear();
    m_Changed.clear();
    ClearExtra();
    return true;
}

void CUndoRedo::WriteUndoGroup(CGroup* group)
{
    if (!group) {
        ErrorBox("fig==NULL!\nWriteUndo");
        return;
    }
    if (m_pDoc) m_pDoc->SetModifiedFlag(true);
    auto* step = new CRestoreData;
    step->m_Kind = UNDO_GROUP;
    // The members are not recorded: undoing a grouping empties the group and deletes just the
    // group figure.
    step->m_pRef = new CSelectPrim(RefOf(group));
    Append(step);
}

void CUndoRedo::WriteUndoMoved()
{
    if (m_pDoc) m_pDoc->SetModifiedFlag(true);
    auto* step = new CRestoreData;
    step->m_Kind = UNDO_MOVED;
    step->m_pData = new CRestoreList;
    // References and frames are parallel lists: entry i of one belongs to entry i of the other, as
    // UndoCollectMoved pushed them together.
    step->m_pData->m_Refs = m_Added;
    step->m_pData->m_Frames = m_ExtraFrames;
    // Must come before ClearExtra, which would otherwise delete the frames the step now owns.
    m_ExtraFrames.clear();
    m_Added.clear();
    ClearExtra();
    Append(step);
}

void CUndoRedo::WriteUndoAttributes()
{
    if (m_pDoc) m_pDoc->SetModifiedFlag(true);
    auto* step = new CRestoreData;
    step->m_Kind = UNDO_ATTRIBUTES;
    step->m_pData = new CRestoreList;
    step->m_pData->m_Refs = m_Added;
    step->m_pData->m_Attributes = m_ExtraAttributes;
    // As with the frames, the list is emptied first so that ClearExtra does not delete what the
    // step took.
    m_ExtraAttributes.clear();
    m_Added.clear();
    ClearExtra();
    Append(step);
}

// ---------------------------------------------------------------------------
// Collectors

int CUndoRedo::UndoCollectAdded(CFigure* figure)
{
    if (!figure) {
        ErrorBox("fig to Add==NULL!");
        return 1;
    }
    // The reference copies the ID now, so the figure must already have its final one.
    m_Added.push_back(RefOf(figure));
    return 0;
}

int CUndoRedo::UndoCollectDeleted(CFigure* figure)
{
    // The members go in before their group, nested groups included. A group G of A and B is listed
    // as A, B, G, and UndoGroupStep, which runs backwards, restores G first. The collector takes
    // over the figures.
    if (auto* group = DynamicDowncast<CGroup>(figure)) {
        for (int i = 0; i < group->GetNumElements(); ++i)
            if (CFigure* member = group->GetElementFigure(group->m_Elements[i]); member && member != group)
                UndoCollectDeleted(member);
        m_Deleted.push_back(group);
        return 0;
    }
    if (!figure) {
        ErrorBox("fig to Add==NULL!");
        return 1;
    }
    m_Deleted.push_back(figure);
    return 0;
}

int CUndoRedo::UndoCollectChanged(CFigure* copy)
{
    if (!copy) {
        ErrorBox("fig to Add==NULL!");
        return 1;
    }
    // Otherwise undoing would bring the figure back highlighted, as it was when the command copied
    // it.
    copy->Unhighlight();
    m_Changed.push_back(copy);
    return 0;
}

void CUndoRedo::UndoCollectParams(CParamsRecord record) { m_ParamTables.push_back(std::move(record)); }

int CUndoRedo::UndoCollectMoved(CFigure* figure)
{
    if (!figure) {
        ErrorBox("fig to Moved==NULL!");
        return 1;
    }
    // Reads the figure's present frame, so it must be called before the move. Frame and reference
    // are pushed together to keep both lists in step.
    auto* cs = new CSystemCoord;
    figure->GetSystemCoord(*cs);
    m_ExtraFrames.push_back(cs);
    m_Added.push_back(RefOf(figure));
    return 0;
}

int CUndoRedo::UndoCollectAttributes(CFigure* figure)
{
    if (!figure) {
        ErrorBox("fig to Moved==NULL!");
        return 1;
    }
    // Called before the attributes change; the pair is read back by index in UndoAttributes.
    auto* a = new CFigureAttributes;
    figure->GetAttributes(*a);
    m_ExtraAttributes.push_back(a);
    m_Added.push_back(RefOf(figure));
    return 0;
}

// ---------------------------------------------------------------------------
// List operations

void CUndoRedo::Undo()
{
    if (!m_pDoc) return;
    if (m_Steps.empty()) {
        ErrorBoxId(260);
        return;
    }
    m_pDoc->end_scan();
    CRestoreData* step = m_Steps.back();
    // Tested before the kind is used as an index into the handler table. The step stays on the
    // list in this case.
    if (step->m_Kind >= UNDO_KIND_COUNT) {
        ErrorBox("Неправильный Индех функциии Undo!!!");
        return;
    }
    // What the step puts back is a change too: figures that follow it
    // follow it back.
    std::vector<CSelectPrim> restored;
    // Gathered before the handler runs, because handlers set the copies to null and clear the
    // reference lists as they go.
    for (const CSelectPrim* r : {step->m_pRef, step->m_pRef2, step->m_pRef3})
        if (r) restored.push_back(*r);
    for (const CFigure* copy : {step->m_pFig, step->m_pFig2})
        if (copy) restored.push_back(RefOf(copy));
    if (step->m_pData) {
        restored.insert(restored.end(), step->m_pData->m_Refs.begin(), step->m_pData->m_Refs.end());
        for (const CFigure* copy : step->m_pData->m_ChangedCopies)
            if (copy) restored.push_back(RefOf(copy));
        // Deleted figures put back (a wall among them rejoins its storey).
        for (const CFigure* f : step->m_pData->m_Figures)
            if (f) restored.push_back(RefOf(f));
    }
    // A storey whose figures come back knows it while the step is taken: a
    // wall the step takes away refits the storey, which then leaves the
    // slabs the step puts back as they are.
    auto floorsOf = [&] {
        // Storeys are found through the part IDs and each is listed once. The search is repeated
        // after the handler, since the step itself may bring storeys back or take them away, which
        // would make earlier pointers stale.
        std::vector<CFloor*> floors;
        for (const CSelectPrim& r : restored) {
            auto* floor = DynamicDowncast<CFloor>(m_pDoc->GetPartById(r.PartID));
            if (floor && std::find(floors.begin(), floors.end(), floor) == floors.end()) floors.push_back(floor);
        }
        return floors;
    };
    for (CFloor* floor : floorsOf()) floor->m_PutBack = restored;
    const int result = kHandlers[step->m_Kind].handler(*this, step);
    for (const CSelectPrim& r : restored) m_pDoc->NotifySketches(m_pDoc->GetFigureOfPrim(&r));
    // Then it brings its walls' links, solids and slabs up to date with
    // them, once per storey.
    for (CFloor* floor : floorsOf()) {
        // Set again because this second list can hold storeys that were not there for the first
        // pass. It is cleared after the hook so that later edits do not see it.
        floor->m_PutBack = restored;
        RunFloorUndoneHook(*floor, m_pDoc);
        floor->m_PutBack.clear();
    }
    if (result == 0)
        SetStatusTextId(258);
    else
        ErrorBoxId(259);
    // The step is dropped even when its handler failed, so the next Undo goes on with the one
    // before it.
    m_Steps.pop_back();
    delete step;
    Dropped();
    // Unmodified only when the list is back at the state that was saved.
    if (static_cast<int>(m_Steps.size()) == m_StepsAtSave) {
        // The qualified call goes straight to the base class's flag and passes by any override in
        // the document class.
        m_pDoc->CDocument::SetModifiedFlag(false);
    } else {
        m_pDoc->CDocument::SetModifiedFlag(true);
    }
    if (m_Steps.empty()) SetStatusTextId(260);
    m_pDoc->UpdateAllViews(nullptr);
}

void CUndoRedo::DropLast()
{
    // Discards the last step without applying it: the document keeps its present state.
    if (m_Steps.empty()) return;
    delete m_Steps.back();
    m_Steps.pop_back();
    Dropped();
}

void CUndoRedo::Clear()
{
    for (auto it = m_Steps.rbegin(); it != m_Steps.rend(); ++it) delete *it;
    m_Steps.clear();
    // The saved state can no longer be reached by counting steps. The collectors are not touched
    // here.
    m_StepsAtSave = -1;
}

void CUndoRedo::TrimToLimit()
{
    // A limit of 0 or less keeps no steps at all. The oldest steps stand at the front and are the
    // ones dropped.
    const size_t limit = m_nMaxSteps > 0 ? static_cast<size_t>(m_nMaxSteps) : 0;
    if (m_Steps.size() <= limit) return;
    const size_t drop = m_Steps.size() - limit;
    for (size_t i = 0; i < drop; ++i) delete m_Steps[i];
    m_Steps.erase(m_Steps.begin(), m_Steps.begin() + static_cast<std::ptrdiff_t>(drop));
    // The saved point counts from the front, so it moves with it: 12 steps with a limit of 10 drop
    // 2, and a save made at 5 is now at 3.
    if (m_StepsAtSave >= 0) m_StepsAtSave = std::max(0, m_StepsAtSave - static_cast<int>(drop));
}

// ---------------------------------------------------------------------------
// Handlers

int CUndoRedo::UndoCommand(CRestoreData* step)
{
    // Nothing is restored; returning 0 lets Undo treat the step as done.
    InfoBox(CString("Для команды\n") + step->m_strCommand + "\nОтмена не доступна");
    return 0;
}

int CUndoRedo::ApplyOne(WORD mode, CFigure*& copy, CSelectPrim* ref)
{
    // The copy is passed by reference so that it can be set to null in the step once the figure is
    // handed on; otherwise the step's destructor would delete a figure the document holds. A
    // missing copy or figure gives 1.
    switch (mode) {
    case UNDO_CHANGED: {
        if (!copy) return 1;
        CFigure* f = copy;
        copy = nullptr;  // the document owns it now
        return m_pDoc->ReplaceFigure(f);
    }
    case UNDO_REMOVED: {
        if (!copy) return 1;
        CFigure* f = copy;
        copy = nullptr;
        // The figure comes back on its own, so its mark as a group member is removed.
        f->m_Flags &= ~FIG_GROUPED;
        if (m_pDoc->RestoreFigure(f) != 0) {
            // The document did not take the figure, and the step no longer points to it, so it has
            // to be deleted here.
            delete f;
            return 1;
        }
        return 0;
    }
    case UNDO_ADDED: {
        CFigure* f = m_pDoc->GetFigureOfPrim(ref);
        if (!f) return 1;
        return m_pDoc->DeleteFigure(f, 0);
    }
    default: return 1;
    }
}

int CUndoRedo::UndoFigure(CRestoreData* step) { return ApplyOne(step->m_Mode, step->m_pFig, step->m_pRef); }

int CUndoRedo::UndoPair(CRestoreData* step)
{
    // When the first half fails the second is not tried; a copy it still holds is freed with the
    // step.
    if (ApplyOne(step->m_Mode, step->m_pFig, step->m_pRef) != 0) return 1;
    return ApplyOne(step->m_Mode2, step->m_pFig2, step->m_pRef2);
}

int CUndoRedo::UndoFigureLine(CRestoreData* step)
{
    if (ApplyOne(step->m_Mode, step->m_pFig, step->m_pRef) != 0) return 1;
    if (ApplyOne(step->m_Mode2, step->m_pFig2, step->m_pRef2) != 0) return 1;
    CFigure* line = m_pDoc->GetFigureOfPrim(step->m_pRef3);
    // A line that has already gone is no failure, since it would have been deleted anyway.
    if (line) m_pDoc->DeleteFigure(line, 0);
    return 0;
}

int CUndoRedo::UndoTransform(CRestoreData* step)
{
    // Each figure is expressed in the first figure's present frame and then placed by the recorded
    // one. If that frame moved from x = 10 to x = 60, a point now at 75 has 15 in it and returns
    // to 25.
    CRestoreList* data = step->m_pData;
    if (!data || data->m_Refs.empty()) return 1;
    CFigure* first = m_pDoc->GetFigureOfPrim(&data->m_Refs[0]);
    if (!first) {
        InfoBoxId(320);
        return 1;
    }
    CSystemCoord local;
    m_pDoc->GetSystemCoord(local);
    CSystemCoord current;
    // Read once before the loop, because the loop moves the first figure too and the others still
    // need its frame from before that.
    first->GetSystemCoord(current);
    const CSystemCoord recorded(data->m_Origin, data->m_AxisX, data->m_AxisY, data->m_AxisZ);
    CSystemCoord recordedLocal = recorded;
    // The calls on the geometry take frames relative to the document's local system, while the
    // calls on the figure's own frame take them unconverted. Both forms are therefore kept.
    current.ToLocal(local);
    recordedLocal.ToLocal(local);
    for (const CSelectPrim& ref : data->m_Refs) {
        CFigure* f = m_pDoc->GetFigureOfPrim(&ref);
        // Figures that no longer exist are passed over; the others are still moved back.
        if (!f) continue;
        CSystemCoord own;
        f->GetSystemCoord(own);
        f->FrameToCS(own.m_Origin, own.m_AxisX, own.m_AxisY, own.m_AxisZ);
        f->ToCS(current);
        f->FromCS(recordedLocal);
        f->FrameFromCS(recorded.m_Origin, recorded.m_AxisX, recorded.m_AxisY, recorded.m_AxisZ);
    }
    data->m_Refs.clear();
    return 0;
}

int CUndoRedo::UndoScale(CRestoreData* step)
{
    CRestoreList* data = step->m_pData;
    if (!data) return 1;
    // The step holds the inverse factors in m_AxisX and the centre in m_Origin, so scaling by them
    // undoes the scaling: a length of 30 made from 15 with kx = 2 is multiplied by 0.5.
    for (const CSelectPrim& ref : data->m_Refs)
        if (CFigure* f = m_pDoc->GetFigureOfPrim(&ref))
            f->Scale(data->m_Origin, data->m_AxisX.x, data->m_AxisX.y, data->m_AxisX.z);
    return 0;
}

int CUndoRedo::UndoDeleted(CRestoreData* step)
{
    CRestoreList* data = step->m_pData;
    if (!data) return 1;
    int result = 0;
    // What the delete added goes before what it took comes back.
    for (const CSelectPrim& ref : data->m_Refs)
        if (CFigure* f = m_pDoc->GetFigureOfPrim(&ref)) m_pDoc->DeleteFigure(f, 0);
    data->m_Refs.clear();
    for (CFigure*& f : data->m_Figures) {
        CFigure* fig = f;
        // The list gives up the figure first, so that neither success nor the delete below leaves
        // a pointer for the step's destructor.
        f = nullptr;
        if (m_pDoc->RestoreFigure(fig) != 0) {
            delete fig;
            // One failure does not stop the rest; it is reported when all the figures have been
            // tried.
            result = 1;
        }
    }
    data->m_Figures.clear();
    return result;
}

int CUndoRedo::UndoCollected(CRestoreData* step)
{
    CRestoreList* data = step->m_pData;
    if (!data) return 1;
    // References whose figure has gone are skipped, so the step succeeds even when nothing is left
    // to delete.
    for (const CSelectPrim& ref : data->m_Refs)
        if (CFigure* f = m_pDoc->GetFigureOfPrim(&ref)) m_pDoc->DeleteFigure(f, 0);
    data->m_Refs.clear();
    return 0;
}

int CUndoRedo::UndoView(CRestoreData* step)
{
    CRestoreList* data = step->m_pData;
    if (!data) return 1;
    m_pDoc->SetSystemCoord(data->m_Origin, data->m_AxisX, data->m_AxisY, data->m_AxisZ);
    // The coordinate system is restored in any case; the matrix and the box need an existing view
    // state.
    if (CView3dState* view = GetDocumentHooks().GetView3dState(m_pDoc)) {
        for (int i = 0; i < 16; ++i) view->m_ViewMatrix[i] = data->m_ViewMatrix[i];
        for (int i = 0; i < 4; ++i) view->m_ViewBox[i] = data->m_ViewBox[i];
    }
    return 0;
}

int CUndoRedo::UndoGroupStep(CRestoreData* step)
{
    // The order matters: parameter values first, so that anything rebuilt on the way reads the old
    // ones, then the deleted figures, the removal of added ones, the changed copies, and last the
    // added parameters.
    CRestoreList* data = step->m_pData;
    if (!data) return 1;
    int result = 0;
    for (const CParamsRecord& record : data->m_ParamTables)
        if (RestoreParamValues(m_pDoc, record) != 0) result = 1;
    // Runs backwards through the order of collection, which puts a group back before its members.
    for (auto it = data->m_Figures.rbegin(); it != data->m_Figures.rend(); ++it) {
        CFigure* f = *it;
        *it = nullptr;
        if (f && m_pDoc->RestoreFigure(f) != 0) delete f;
    }
    data->m_Figures.clear();
    for (const CSelectPrim& ref : data->m_Refs)
        if (CFigure* f = m_pDoc->GetFigureOfPrim(&ref)) m_pDoc->DeleteFigure(f, 0);
    data->m_Refs.clear();
    for (CFigure*& copy : data->m_ChangedCopies) {
        CFigure* f = copy;
        copy = nullptr;
        // The copy carries the original's ID and replaces the present figure under it. The list
        // entry is already null, so the step will not delete it.
        if (f) m_pDoc->ReplaceFigure(f);
    }
    data->m_ChangedCopies.clear();
    // The parameters the step made go last: the figures built with them are
    // gone, and nothing left (a wall the removed ones met, rebuilt as they
    // leave) looks for them any more.
    for (const CParamsRecord& record : data->m_ParamTables)
        if (DropAddedParams(m_pDoc, record) != 0) result = 1;
    return result;
}

int CUndoRedo::UndoGroup(CRestoreData* step)
{
    if (!step->m_pRef) return 1;
    auto* group = DynamicDowncast<CGroup>(m_pDoc->GetFigureOfPrim(step->m_pRef));
    if (!group) return 1;
    // The group is emptied first, so that DeleteFigure receives a group without members and they
    // stay in the document.
    group->RemoveAllElements();
    return m_pDoc->DeleteFigure(group, 0);
}

int CUndoRedo::UndoMoved(CRestoreData* step)
{
    // Unlike UndoTransform, every figure here has a recorded frame of its own, so figures that
    // moved by different amounts each find their way back.
    CRestoreList* data = step->m_pData;
    if (!data) return 1;
    CSystemCoord local;
    m_pDoc->GetSystemCoord(local);
    for (size_t i = 0; i < data->m_Refs.size(); ++i) {
        CFigure* f = m_pDoc->GetFigureOfPrim(&data->m_Refs[i]);
        // The lists are matched by index; a reference without a frame ends the step with a message
        // instead of reading past the end.
        CSystemCoord* saved = i < data->m_Frames.size() ? data->m_Frames[i] : nullptr;
        if (!f || !saved) {
            InfoBoxId(320);
            return 1;
        }
        CSystemCoord current;
        f->GetSystemCoord(current);
        f->FrameToCS(current.m_Origin, current.m_AxisX, current.m_AxisY, current.m_AxisZ);
        f->FrameFromCS(saved->m_Origin, saved->m_AxisX, saved->m_AxisY, saved->m_AxisZ);
        // Copies are converted to the local system for the geometry calls, while the frame calls
        // above have used the unconverted ones.
        CSystemCoord currentLocal = current, savedLocal = *saved;
        currentLocal.ToLocal(local);
        savedLocal.ToLocal(local);
        f->ToCS(currentLocal);
        f->FromCS(savedLocal);
    }
    data->m_Refs.clear();
    return 0;
}

int CUndoRedo::UndoAttributes(CRestoreData* step)
{
    CRestoreList* data = step->m_pData;
    if (!data) return 1;
    for (size_t i = 0; i < data->m_Refs.size(); ++i) {
        CFigure* f = m_pDoc->GetFigureOfPrim(&data->m_Refs[i]);
        // Same pairing by index as for moved figures, with the length of the second list checked
        // before it is read.
        CFigureAttributes* a = i < data->m_Attributes.size() ? data->m_Attributes[i] : nullptr;
        if (!f || !a) {
            ErrorBoxId(320);
            return 1;
        }
        f->SetAttributes(*a);
    }
    return 0;
}

CParamChangeUndo::CParamChangeUndo(CVexoDoc* doc, const CPartID& part) : m_Doc(doc)
{
    // Must be built before the parameters change and written after it. Without a document nothing
    // is recorded, and Write does nothing because m_Doc is null.
    if (!doc) return;
    m_Params = RecordParams(doc, part);
    // Any figure may be rebuilt from a parameter (a sketch's dimension, a
    // construction step); groups own no geometry, their members are listed
    // on their own. The groups of furniture change too (a facade re-makes
    // its parts under new ids, a door moves its frame, a door group its
    // hinge): those are kept as shallow copies, their members untouched.
    const char* const sharedGroups[] = {"CGroup", "CGroupDynamic", "CAssembled", "CFacadeFurniture"};
    for (int i = 0; i < doc->GetNumFigure(0); ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (!f) continue;
        // The key is noted even for a figure that gets no copy below; otherwise Write would take
        // it for one the change had made, and undoing would delete it.
        m_Before.insert(FigureKey(f));
        if (auto* g = DynamicDowncast<CGroup>(f)) {
            bool shallow = false;
            for (const char* name : sharedGroups)
                if (g->GetRuntimeClass() == CRuntimeClass::FromName(name)) shallow = true;
            // The class must match one of the names exactly, so a group of any other class, even a
            // derived one, is noted by key but not copied.
            if (shallow)
                if (CGroup* copy = g->ShallowCopy()) m_Copies.emplace_back(copy);
            continue;
        }
        if (CFigure* copy = f->Clone(TRUE)) m_Copies.emplace_back(copy);
    }
}

std::string CParamChangeUndo::FigureKey(const CFigure* f)
{
    // The key is made of the raw bytes of the part levels, the depth and the ID. The lengths are
    // given explicitly, so zero bytes stay in the key and do not end it early.
    std::string key(reinterpret_cast<const char*>(f->m_PartID.m_Level), sizeof f->m_PartID.m_Level);
    key += static_cast<char>(f->m_PartID.m_Depth);
    key.append(reinterpret_cast<const char*>(&f->m_ID), sizeof f->m_ID);
    return key;
}

void CParamChangeUndo::Write()
{
    // Does nothing on a second call, because m_Doc is set to null at the end.
    if (!m_Doc) return;
    m_Doc->BeginUndoGroup();
    // A figure the change took away comes back on undo, one it made goes.
    for (auto& copy : m_Copies) {
        // A figure still found under its ID goes in as changed, without a test for a real
        // difference. One that is gone goes in as deleted. The collectors take over the released
        // copies.
        if (m_Doc->GetFigure(copy->m_PartID, copy->m_ID)) {
            m_Doc->UndoCollectChanged(copy.release());
        } else if (auto* group = DynamicDowncast<CGroup>(copy.get())) {
            // A group the rebuild made anew (a window's casement) comes back
            // with the member list it had; its members come back by their
            // own copies, so it is put back alone.
            group->m_ShallowCopy = false;
            // Pushed directly, because UndoCollectDeleted would collect the members too, and they
            // already have copies of their own.
            m_Doc->GetUndo()->m_Deleted.push_back(copy.release());
        } else {
            m_Doc->GetUndo()->UndoCollectDeleted(copy.release());
        }
    }
    m_Copies.clear();
    // Any figure whose key was not there before was made by the change and is deleted on undo.
    for (int i = 0; i < m_Doc->GetNumFigure(0); ++i)
        if (CFigure* f = m_Doc->Get_Figure_by_index(i); f && !m_Before.count(FigureKey(f)))
            m_Doc->UndoCollectAdded(f);
    // Has to run after the change and before the record is moved into the collector.
    NoteAddedParams(m_Doc, m_Params);
    m_Doc->GetUndo()->UndoCollectParams(std::move(m_Params));
    m_Doc->EndUndoGroup();
    m_Doc = nullptr;
}

namespace {

std::vector<BYTE> StoredRecord(CFigure* figure)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        figure->Serialize(ar);
        // The archive is closed before the data is read, so that everything it buffers has reached
        // the file.
        ar.Close();
    }
    return file.Data();
}

}  // namespace

std::unique_ptr<CFigure> EditPropertiesKeepingBefore(CFigure* figure)
{
    // Whether the edit changed anything is decided by comparing the stored bytes before and after,
    // so a change that Serialize does not write goes unnoticed. Null means no change, or that no
    // copy could be made.
    if (!figure) return nullptr;
    std::unique_ptr<CFigure> before(figure->Clone(TRUE));
    // Without a copy there is nothing to return, so the first record is not taken.
    const std::vector<BYTE> was = before ? StoredRecord(figure) : std::vector<BYTE>();
    figure->EditProperties();
    if (!before || StoredRecord(figure) == was) return nullptr;
    return before;
}

void EditFigureWithUndo(CVexoDoc* doc, CFigure* figure)
{
    if (!figure) return;
    const WORD type = figure->m_Type;
    // For other types, or without a document, the dialog runs but no step is written here.
    if (!doc || (type != FIG_TYPE_TEXT && type != FIG_TYPE_DIMENSION && type != FIG_TYPE_TABLE)) {
        figure->EditProperties();
        return;
    }
    std::unique_ptr<CFigure> before = EditPropertiesKeepingBefore(figure);
    if (!before) return;
    doc->BeginUndoGroup();
    // The collector takes over the copy, and ending the group turns it into a step that replaces
    // the edited figure on undo.
    doc->UndoCollectChanged(before.release());
    doc->EndUndoGroup();
    doc->SetModifiedFlag(TRUE);
}
