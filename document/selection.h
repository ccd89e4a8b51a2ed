// CSelection: the document's current selection of figures.
//
// Entries are figure references (CSelectPrim) in the order they were added,
// never pointers: a figure deleted meanwhile simply resolves to null. A
// selected figure is shown highlighted. The figure-type mask says what may
// be added (bit type-1 accepts that type code).
//
// The selection is built two ways: in one rubber-band step
// (BeginRectSelection, used by CVexoDoc::SelectThenRun), or interactively
// with the selection dialog shown, which the shell makes (app/boxes/SelectBox).
// The dialog is the selection's window: the selection owns it and hides it
// through CSelectionWindow, so the model never sees a window class.
#pragma once

#include "document/command_protocol.h"
#include "geometry/selectprim.h"
#include "platform/collections.h"
#include "platform/types.h"

#include <functional>
#include <memory>

class CFigure;
class CGroup;
class CVexoDoc;
class CView3d;

// What the selection needs of its dialog.
class CSelectionWindow {
public:
    virtual ~CSelectionWindow() = default;
    // Hides the window when it exists; nothing else.
    virtual void HideSelectionWindow() = 0;
    // A new command starts: the window, when it exists, takes its control
    // values and hides without running its own OK (no finishing call).
    virtual void CloseSelectionWindow() = 0;
};

class CSelection {
public:
    // Every type but 20 (coordinate systems) and 21.
    static constexpr DWORD kDefaultMask = 0x1FE7FFFF;
    // Bit 21 (type 22, the 3D grid): inverted by each selection start and by
    // each "select all".
    static constexpr DWORD kGridBit = 0x200000;
    // Groups (type 25) are always accepted by the filter list.
    static constexpr DWORD kGroupBit = 0x1000000;
    // A release closer than this (pixels) to its press is a click.
    static constexpr int kRectMinPixels = 5;
    // What "select all" adds (the action combo of the dialog).
    enum { ACTION_VISIBLE = 0, ACTION_COLOUR = 1, ACTION_LINE_STYLE = 2 };

    explicit CSelection(CVexoDoc* doc) : m_pDoc(doc) {}
    ~CSelection();
    CSelection(const CSelection&) = delete;
    CSelection& operator=(const CSelection&) = delete;

    int GetCount() const { return static_cast<int>(m_Selection.GetSize()); }
    bool Accepts(WORD type) const;

    // Highlights the figure and appends a reference to it (value goes to
    // the reference's ViaView) unless the same entry is there; a grouped
    // member while groups are accepted selects its top group instead.
    // 0, or 1 for a null figure ("figa to Add==NULL!").
    int AddFigure(CFigure* figure, int value = 0);
    int AddGroup(CGroup* group);
    // Removes the first entry of the figure (its highlight stays).
    void RemoveFigure(CFigure* figure);
    // Hides the window, clears the highlight of every figure still there
    // (newest first) and empties the selection.
    void FreeSelected();

    // The figure of an entry; null with a message for a bad index.
    CFigure* GetFigure(int index);
    // The figure of an entry resolved through the given document; records
    // of kind 8 and 30 name no whole figure and give null.
    CFigure* GetSelectedFigure(CVexoDoc* doc, int index);
    // A copy of an entry; an index outside the selection throws
    // std::out_of_range.
    CSelectPrim GetSelectPrim(int index) const { return m_Selection.GetAt(index); }
    const CArray<CSelectPrim>& Entries() const { return m_Selection; }

    // What a button release in a 3D view does to the selection: a release
    // 5 or more pixels from its press adds the figures inside the rectangle;
    // a click with Ctrl held at the press removes the picked figure; any
    // other click adds it.
    void TakeRelease(CView3d* view);
    int AddPicked(CView3d* view);
    void RemovePicked(CView3d* view);
    void AddInRect(CView3d* view);
    // Every selectable figure of the mask that is not a group; then the
    // active view is redrawn.
    void AddVisible();
    // The same restricted to one colour.
    void AddByColour(COLORREF colour);
    // Adds every selectable curve (types 4 to 7, and polylines when the mask
    // takes them) whose line style is the code.
    void AddByLineStyle(WORD code);
    // Every selectable figure, in global index order, that the caller's
    // test accepts and the mask passes; groups are skipped.
    void AddEach(const std::function<bool(CFigure*)>& test);

    // One rubber-band step without the dialog: the next press and release
    // in a 3D view select, then Finish calls the finishing function.
    void BeginRectSelection(DWORD mask, WorkFunction finish);
    // The status line reports the count, the mask returns to the default
    // and the finishing function, when set, is called with (0, document,
    // no view).
    void Finish();
    // Hides the window as a new command starts (see CSelectionWindow).
    void CloseWindow();

    CSelectionWindow* Window() const { return m_Window.get(); }
    void SetWindow(std::unique_ptr<CSelectionWindow> window) { m_Window = std::move(window); }

    int m_Action = ACTION_VISIBLE;
    CVexoDoc* m_pDoc;
    WorkFunction m_Finish = nullptr;
    CArray<CSelectPrim> m_Selection;
    DWORD m_Mask = kDefaultMask;

private:
    std::unique_ptr<CSelectionWindow> m_Window;
};

// The one-step selection's work function (installed with input mode 4) and
// its release function (the drag-end callback).
void SelectOnceWork(int flag, CVexoDoc* doc, void* argument);
void SelectOnceDone(int flag, CVexoDoc* doc, void* argument);

// The plan extent (x and y in world axes) of the selected figures, which are
// then deselected, or, with none selected, of the whole visible scene; false
// when there is nothing with an extent.
bool PlanExtentOfSelectionOrScene(CVexoDoc* doc, double& x0, double& x1, double& y0, double& y1);
