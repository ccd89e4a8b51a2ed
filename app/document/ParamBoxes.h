// The parameter dialogs and the document's two parameter commands: the box
// that edits one parameter's name and expression, the list of a parameter
// table, "Параметр" (add a parameter to the document's table) and
// "Параметры" (edit the document's table).
#pragma once

#include "document/undo.h"
#include "platform/dialog.h"

#include <functional>
#include <memory>
#include <vector>

class CParametr;
class CTableParams;
class CVexoDoc;

namespace cmd {
inline constexpr UINT kAddParam = 32970;
inline constexpr UINT kEditParams = 32971;
}  // namespace cmd

// One parameter: its name and its value text, which is an expression over
// the other parameters. OK hands the two texts back; the box changes
// nothing itself.
class CParametrBox : public CDialog {
public:
    enum { IDD = 256, IDC_NAME = 1080, IDC_VALUE = 1191 };
    explicit CParametrBox(CWnd* parent = nullptr);
    CParametrBox(const char* name, const char* value, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    INT_PTR DoModal() override;

    CString m_strName;
    CString m_strValue;
};

// The list of one parameter table (not owned): a line per parameter, a
// double click edits the parameter, "Apply" and OK rebuild the active
// document's figures from the parameters.
class CParametrsBox : public CDialog {
public:
    enum { IDD = 257, IDC_LIST = 1020, IDC_APPLY = 1030 };
    explicit CParametrsBox(CTableParams* table, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    INT_PTR DoModal() override;
    void OnOK() override;
    void OnButton(UINT id) override;
    void OnListDblClk(UINT id) override;

    // Refills the list from the table; 0 when every line was added.
    int FillList();
    // Opens the parameter of the selected line in the parameter box; on OK
    // the parameter takes the new name and expression and the table is
    // recalculated. A name that another parameter of the table already has
    // is refused and the box opens again with the typed texts.
    void EditSelected();
    // The active document rebuilds its figures from the parameters and
    // redraws.
    void OnApply();

    // The text of one line of the list.
    static CString FormatLine(const CParametr& param);

    CTableParams* m_TableParams;
    int m_nSelected = -1;
    // A parameter was changed while the box was open (also before Cancel).
    bool m_bEdited = false;
};

// Tests stand in for the user: while a script is set, DoModal builds the
// box's window without showing it, runs the script (which types and
// presses buttons) and returns the result the buttons gave (Cancel when
// none was pressed).
void SetParametrBoxScript(std::function<void(CParametrBox&)> script);
void SetParametrsBoxScript(std::function<void(CParametrsBox&)> script);

// "Параметр": the kept parameter box; on OK a parameter with the typed name
// and expression is appended to the document's table (a name already there
// adds nothing).
int CmdAddParam(CVexoDoc* doc);
// "Параметры": the list of the document's table, or string 291 when the
// table is empty.
int CmdEditParams(CVexoDoc* doc);
// The two commands in a document's command map, and the parameter box as
// the document's way of asking for another name.
void RegisterParamCommands(CVexoDoc* doc);
