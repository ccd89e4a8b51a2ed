// The selection box (dialog 156 "Выбор объектов"): the window through which
// the user builds the document's selection (CSelection) by clicks and
// rectangles in the 3D view (Ctrl-click removes), narrows the accepted
// figure types in the filter list, selects whole sets at once (everything
// visible, by colour) and confirms with OK, which calls the command that
// asked. Each document has one box, made on the first interactive
// selection and owned by the document's selection.
//
// The selection commands of a document: 32817 "Выбор..." (the box for every
// type but 20 and 21) and 33023 "Выбрать все" (the box's select-all action).
#pragma once

#include "document/selection.h"
#include "platform/dialog.h"

#include <functional>

class CVexoDoc;

class CSelectBox : public CDialog, public CSelectionWindow {
public:
    static constexpr UINT IDD = 156;
    static constexpr UINT IDC_FILTER = 1028;
    static constexpr UINT IDC_SELECT_ALL = 1030;
    static constexpr UINT IDC_ACTION = 1286;
    // The filter list's rows: name and figure type.
    struct FilterRow {
        const char* name;
        WORD type;
    };
    static const FilterRow kFilterRows[14];

    explicit CSelectBox(CVexoDoc* doc);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;
    void OnControlChange(UINT id) override;

    // CSelectionWindow
    void HideSelectionWindow() override;
    void CloseSelectionWindow() override;

    // The interactive selection: the box shown, the mask and the command to
    // call when OK confirms.
    void BeginSelection(DWORD mask, WorkFunction finish);
    // The filter list from the mask, and the mask from the list; 0, or 1
    // when the list is missing.
    int UpdateFilter();
    int ReadFilter();

    CSelection& Selection();
    CVexoDoc* m_pDoc;

private:
    // Set while the box itself fills its controls: their change
    // notifications are not the user's.
    bool m_Filling = false;
};

// The document's box, made (not yet shown) when asked to.
CSelectBox* GetSelectBox(CVexoDoc* doc, bool make);
// Command 33023 and the box's button 1030: adds to the selection what the
// action asks (every visible figure, or those of a chosen colour).
void ApplySelectAll(CVexoDoc* doc);
// The work functions of the interactive selection: the press hands the
// release to SelectBoxDone, which adds or removes and waits for more.
void SelectBoxWork(int flag, CVexoDoc* doc, void* argument);
void SelectBoxDone(int flag, CVexoDoc* doc, void* argument);

// The colour asked for "by colour" (the colour dialog by default); false
// when the user cancels. Tests answer it themselves.
using SelectColourChooser = std::function<bool(COLORREF& colour)>;
void SetSelectColourChooser(SelectColourChooser chooser);

// Registers 32817, 33023 and 32818 with a document's commands.
void RegisterSelectionCommands(CVexoDoc* doc);
