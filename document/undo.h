// The undo list of a document: a stack of steps that commands write before
// or after they change the document, applied newest first. Each of the 13
// step kinds has its own handler, found through a fixed table. There is no
// redo: an applied step is deleted. While a command runs, the list can also
// collect added, removed, changed, moved and re-attributed figures and write
// them as one step at the end.
//
// Figures are remembered by (CPartID, id) and looked up again when a step is
// applied, so a step survives the deletion and re-creation of objects as
// long as ids are kept; a copy keeps the id of the figure it was taken from.
#pragma once

#include "document/figure.h"
#include "geometry/selectprim.h"
#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/object.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class CVexoDoc;
class CGroup;

// A figure's own dialog, opened so that its edit can be undone: a copy of
// the figure is taken first, and returned when the dialog changed the
// figure's stored record; null when nothing changed (Cancel, or OK with the
// same values).
std::unique_ptr<CFigure> EditPropertiesKeepingBefore(CFigure* figure);
// A double click's edit of a document figure. Texts, dimensions and tables
// change only themselves in their dialogs and write no undo of their own:
// their edit becomes one undo step of the document. Every other figure's
// dialog keeps its own undo.
void EditFigureWithUndo(CVexoDoc* doc, CFigure* figure);

enum UndoKind : WORD {
    UNDO_COMMAND = 0,
    UNDO_FIGURE = 1,
    UNDO_TRANSFORM = 2,
    UNDO_SCALE = 3,
    UNDO_PAIR = 4,
    UNDO_FIGURE_LINE = 5,
    UNDO_DELETED = 6,
    UNDO_COLLECTED = 7,
    UNDO_VIEW = 8,
    UNDO_GROUP_STEP = 9,
    UNDO_GROUP = 10,
    UNDO_MOVED = 11,
    UNDO_ATTRIBUTES = 12,
    UNDO_KIND_COUNT = 13,
};

// The parameters of one table (the document's, or a part's) as they stood
// before a change, put back by id when the step is undone. A parameter
// added since stays; one deleted since is not brought back.
struct CParamState {
    DWORD m_Id = 0;
    CString m_Name;
    CString m_Expression;
    double m_Value = 0.0;
};
struct CParamsRecord {
    CPartID m_Part;
    std::vector<CParamState> m_Params;
    // Parameters made after the record was taken, which putting it back
    // takes away again, and the id the table was to give next.
    std::vector<DWORD> m_Added;
    DWORD m_NextId = 0;
};
// The parameters of the table of the part (the document's own for an empty
// part id) as they stand now.
CParamsRecord RecordParams(CVexoDoc* doc, const CPartID& part);
// Notes in the record the parameters the table gained since it was taken.
void NoteAddedParams(CVexoDoc* doc, CParamsRecord& record);
// Puts the recorded values back and takes away the parameters noted as
// added; 0, or 1 when the table is gone.
int RestoreParams(CVexoDoc* doc, const CParamsRecord& record);
// The two halves of RestoreParams, for an undo that must take away the
// figures built with the added parameters before the parameters go.
int RestoreParamValues(CVexoDoc* doc, const CParamsRecord& record);
int DropAddedParams(CVexoDoc* doc, const CParamsRecord& record);

// The parameter tables of the document, its own and every part's, as a
// command found them before it made or changed any parameter. A command
// that ends with nothing made puts them back; one that makes its figures
// hands them to its open undo group, so that undoing the group takes the
// command's parameters away with its figures and gives back any value it
// changed: the next command finds the same free names and asks about no
// name the undone one took. Each of the two ends the record's use.
class CCommandParams {
public:
    explicit CCommandParams(CVexoDoc* doc);
    CCommandParams(const CCommandParams&) = delete;
    CCommandParams& operator=(const CCommandParams&) = delete;
    void PutBack();
    // Into the document's open undo group: the tables the command touched.
    void ToUndoGroup();

private:
    CVexoDoc* m_Doc;
    std::vector<CParamsRecord> m_Records;
};

// A parameter change as one undo step: made before the change, it keeps the
// table's parameters and a copy of every figure a rebuild from them can
// touch; Write puts them into the document's undo list as one step (undoing
// it restores the parameters and the figures as they were). Copies not
// written are dropped with the record.
class CParamChangeUndo {
public:
    CParamChangeUndo(CVexoDoc* doc, const CPartID& part);
    CParamChangeUndo(const CParamChangeUndo&) = delete;
    CParamChangeUndo& operator=(const CParamChangeUndo&) = delete;
    void Write();

private:
    CVexoDoc* m_Doc;
    static std::string FigureKey(const CFigure* f);

    CParamsRecord m_Params;
    std::vector<std::unique_ptr<CFigure>> m_Copies;
    std::set<std::string> m_Before;  // the figures there were
};

// What happened to a figure of a one- or two-figure step.
enum UndoMode : WORD { UNDO_CHANGED = 0, UNDO_REMOVED = 1, UNDO_ADDED = 2 };

// The list record of steps that concern many figures.
class CRestoreList {
public:
    CRestoreList() = default;
    ~CRestoreList();
    CRestoreList(const CRestoreList&) = delete;
    CRestoreList& operator=(const CRestoreList&) = delete;

    std::vector<CFigure*> m_Figures;        // removed objects to re-insert, owned
    std::vector<CFigure*> m_ChangedCopies;  // copies to put back, owned
    std::vector<CSelectPrim> m_Refs;
    std::vector<CSystemCoord*> m_Frames;            // kind 11, owned
    std::vector<CFigureAttributes*> m_Attributes;  // kind 12, owned
    CPoint3d m_Origin, m_AxisX, m_AxisY, m_AxisZ;
    double m_ViewMatrix[16] = {};
    double m_ViewBox[4] = {};
    std::vector<CParamsRecord> m_ParamTables;  // group steps: put back first
};

class CRestoreData : public CObject {
public:
    CRestoreData() = default;
    ~CRestoreData() override;
    CRestoreData(const CRestoreData&) = delete;
    CRestoreData& operator=(const CRestoreData&) = delete;

    WORD m_Kind = 0;
    WORD m_Mode = 0;
    WORD m_Mode2 = 0;
    CFigure* m_pFig = nullptr;
    CFigure* m_pFig2 = nullptr;
    CSelectPrim* m_pRef = nullptr;
    CSelectPrim* m_pRef2 = nullptr;
    CSelectPrim* m_pRef3 = nullptr;
    CString m_strCommand;
    CRestoreList* m_pData = nullptr;
};

class CUndoRedo {
public:
    explicit CUndoRedo(CVexoDoc* doc);
    virtual ~CUndoRedo();
    CUndoRedo(const CUndoRedo&) = delete;
    CUndoRedo& operator=(const CUndoRedo&) = delete;

    // Writers (each marks the document modified).
    void WriteUndoCommand(const char* name);
    void WriteUndo(CFigure* figure, int mode);
    void WriteUndoPair(CFigure* a, int modeA, CFigure* b, int modeB);
    void WriteUndoFigureLine(CFigure* a, int modeA, CFigure* b, int modeB, CFigure* line);
    void WriteUndoTransform(const CArray<CSelectPrim>* selection, const CSystemCoord& frame);
    void WriteUndoScale(const CArray<CSelectPrim>* selection, const CPoint3d& centre, double kx, double ky, double kz);
    void WriteUndoSelection(const CArray<CSelectPrim>* selection);
    void WriteUndoView(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    // The collected deleted figures as one step; with withAdded the figures
    // collected as added meanwhile go with it, and its undo deletes them.
    void WriteUndoDeleted(bool withAdded = false);
    void WriteUndoCollected();
    void EndUndoGroup();
    // What the open group collected joins the newest step when that is a
    // group step (its undo then takes both back at once); false, and nothing
    // joined, otherwise.
    bool JoinLastGroupStep();
    // Whether anything was collected since the last step was written.
    bool HasCollected() const { return !m_Added.empty() || !m_Deleted.empty() || !m_Changed.empty(); }
    void WriteUndoGroup(CGroup* group);
    void WriteUndoMoved();
    void WriteUndoAttributes();

    // Collectors.
    int UndoCollectAdded(CFigure* figure);
    int UndoCollectDeleted(CFigure* figure);
    int UndoCollectChanged(CFigure* copy);
    int UndoCollectMoved(CFigure* figure);
    int UndoCollectAttributes(CFigure* figure);
    // The parameters a change of the open group edits, recorded before it:
    // undoing the group step puts them back before its figure copies.
    void UndoCollectParams(CParamsRecord record);

    // List operations.
    void Undo();
    void DropLast();
    void Clear();
    void TrimToLimit();

    int GetNumSteps() const { return static_cast<int>(m_Steps.size()); }
    const CRestoreData* GetStep(int i) const { return m_Steps.at(static_cast<size_t>(i)); }
    // Names the newest step (a collected step is written without a name).
    void NameLastStep(const char* name)
    {
        if (!m_Steps.empty()) m_Steps.back()->m_strCommand = name ? name : "";
    }
    // The document was saved (or loaded, or made new) with the list as it
    // stands: undoing back to exactly this point leaves it unmodified.
    void MarkSaved() { m_StepsAtSave = static_cast<int>(m_Steps.size()); }

    // The step handlers, one per kind; 0 done, non-zero failed.
    int UndoCommand(CRestoreData* step);
    int UndoFigure(CRestoreData* step);
    int UndoTransform(CRestoreData* step);
    int UndoScale(CRestoreData* step);
    int UndoPair(CRestoreData* step);
    int UndoFigureLine(CRestoreData* step);
    int UndoDeleted(CRestoreData* step);
    int UndoCollected(CRestoreData* step);
    int UndoView(CRestoreData* step);
    int UndoGroupStep(CRestoreData* step);
    int UndoGroup(CRestoreData* step);
    int UndoMoved(CRestoreData* step);
    int UndoAttributes(CRestoreData* step);

    CVexoDoc* m_pDoc;
    std::vector<CFigure*> m_Deleted;
    std::vector<CFigure*> m_Changed;
    std::vector<CSelectPrim> m_Added;
    std::vector<CRestoreData*> m_Steps;
    int m_nMaxSteps = 33;
    // Parallel to m_Added: saved frames (moves) or attribute records.
    std::vector<CSystemCoord*> m_ExtraFrames;
    std::vector<CFigureAttributes*> m_ExtraAttributes;
    std::vector<CParamsRecord> m_ParamTables;

private:
    void Append(CRestoreData* step);
    // Fills one figure of a one- or two-figure step; false (reported) when
    // no copy could be made.
    bool Record(CFigure* figure, int mode, CFigure*& copy, CSelectPrim*& ref);
    int ApplyOne(WORD mode, CFigure*& copy, CSelectPrim* ref);
    void ClearExtra();
    void Dropped();
    int m_StepsAtSave = 0;
};
