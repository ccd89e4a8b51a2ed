#include "app/document/ParamBoxes.h"

#include "app/boxes/BoxInput.h"
#include "app/document/ParamDataBoxes.h"
#include "app/shell/VexoApp.h"
#include "document/group.h"
#include "document/param_ask.h"
#include "document/vexodoc.h"
#include "geometry/partid.h"
#include "history/parametr.h"
#include "platform/messages.h"

namespace {

std::function<void(CParametrBox&)> g_ParamBoxScript;
std::function<void(CParametrsBox&)> g_ParamsBoxScript;

// The scripted stand-in for a modal run: the window exists but is not
// shown; the script's button presses decide the result.
template <class Box, class Script>
INT_PTR RunScripted(Box& box, const Script& script)
{
    box.m_nModalResult = IDCANCEL;
    box.Create(nullptr);
    script(box);
    return box.m_nModalResult;
}

// Another name for a parameter whose name is taken: the parameter box with
// the texts, modal.
bool AskAnotherName(CString& name, CString& expression)
{
    CParametrBox box(name, expression);
    if (box.DoModal() != IDOK) return false;
    name = box.m_strName;
    expression = box.m_strValue;
    return true;
}

const bool g_RenameAskerInstalled = (SetParamRenameAsker(&AskAnotherName), true);

CVexoDoc* ActiveVexoDoc()
{
    CVexoApp* app = GetVexoApp();
    return app ? DynamicDowncast<CVexoDoc>(app->GetActiveDocument()) : nullptr;
}

}  // namespace

void SetParametrBoxScript(std::function<void(CParametrBox&)> script) { g_ParamBoxScript = std::move(script); }
void SetParametrsBoxScript(std::function<void(CParametrsBox&)> script) { g_ParamsBoxScript = std::move(script); }

// ---------------------------------------------------------------- one parameter

CParametrBox::CParametrBox(CWnd* parent) : CDialog(IDD, parent) {}

CParametrBox::CParametrBox(const char* name, const char* value, CWnd* parent)
    : CDialog(IDD, parent), m_strName(name ? name : ""), m_strValue(value ? value : "")
{
}

void CParametrBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NAME, m_strName);
    DDX_Text(dx, IDC_VALUE, m_strValue);
}

bool CParametrBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    FocusEditSelectAll(this, IDC_NAME);
    return false;
}

INT_PTR CParametrBox::DoModal()
{
    if (g_ParamBoxScript) return RunScripted(*this, g_ParamBoxScript);
    return CDialog::DoModal();
}

// ---------------------------------------------------------------- the table's list

CParametrsBox::CParametrsBox(CTableParams* table, CWnd* parent) : CDialog(IDD, parent), m_TableParams(table) {}

void CParametrsBox::DoDataExchange(CDataExchange* dx) { DDX_LBIndex(dx, IDC_LIST, m_nSelected); }

bool CParametrsBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillList();
    return true;
}

INT_PTR CParametrsBox::DoModal()
{
    if (g_ParamsBoxScript) return RunScripted(*this, g_ParamsBoxScript);
    return CDialog::DoModal();
}

CString CParametrsBox::FormatLine(const CParametr& param)
{
    return FormatString("%-20s |  %10.2f    |      %s ", param.m_Name.GetString(), param.m_Value,
                        param.m_Expression.GetString());
}

int CParametrsBox::FillList()
{
    if (!m_TableParams) {
        ErrorBox("m_TableParams==NULL!");
        return 1;
    }
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
    if (!list) return 1;
    list->ResetContent();
    for (int i = 0; i < m_TableParams->GetCount(); ++i) {
        CParametr* param = m_TableParams->GetParam(i);
        if (!param) {
            ErrorBox("param==NULL!");
            return 1;
        }
        const int line = list->AddString(FormatLine(*param));
        if (line < 0) {
            ErrorBox("rez==LB_ERR!");
            return 1;
        }
        list->SetItemData(line, reinterpret_cast<DWORD_PTR>(param));
    }
    return 0;
}

void CParametrsBox::EditSelected()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
    if (!list || !m_TableParams) return;
    const int line = list->GetCurSel();
    if (line < 0) return;
    auto* param = reinterpret_cast<CParametr*>(list->GetItemData(line));
    // The line must still name a parameter of this table.
    if (!param || !m_TableParams->Contains(param)) return;
    CParametrBox box(param->m_Name, param->m_Expression, this);
    for (;;) {
        if (box.DoModal() != IDOK) return;
        const CParametr* holder = m_TableParams->FindParam(box.m_strName);
        if (!holder || holder == param) break;
        // Two parameters of one name: the second could never be found by
        // its name again. The typed texts stay in the box.
        ErrorBox(FormatString("Параметр с именем \"%s\" уже есть в таблице.\nВведите другое имя.",
                              box.m_strName.GetString()));
    }
    param->SetName(box.m_strName);
    param->SetExpression(box.m_strValue, m_TableParams);
    param->m_Changed = 1;
    m_TableParams->Recalculate();
    m_bEdited = true;
    FillList();
    list->SetCurSel(line);
}

void CParametrsBox::OnListDblClk(UINT id)
{
    if (id == IDC_LIST) EditSelected();
}

void CParametrsBox::OnApply()
{
    if (CVexoDoc* doc = ActiveVexoDoc()) {
        doc->UpdateByParams();
        // The knots moved: the grips of an edited sketch follow them.
        doc->UpdateGrips();
        doc->RedrawActiveView();
    }
}

void CParametrsBox::OnOK()
{
    CDialog::OnOK();
    OnApply();
}

void CParametrsBox::OnButton(UINT id)
{
    if (id == IDC_APPLY) OnApply();
}

// ---------------------------------------------------------------- undo

// ---------------------------------------------------------------- the commands

int CmdAddParam(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdAddParam);
    // One box for the program's run: it offers the last name and expression
    // again.
    static CParametrBox* box = nullptr;
    if (!box) box = new CParametrBox;
    if (box->DoModal() != IDOK) return 0;
    CTableParams* table = doc->m_ParamTable;
    if (!table) return 1;
    const double value = doc->GetValueParam(CPartID(), box->m_strValue);
    auto* param = new CParametr(0, box->m_strName, value, box->m_strValue);
    const int before = table->GetCount();
    if (table->AddParam(param) != 0 || table->GetCount() == before) {
        // The name is taken: the table keeps its parameter unchanged.
        delete param;
        return 0;
    }
    doc->SetModifiedFlag();
    return 0;
}

int CmdEditParams(CVexoDoc* doc)
{
    if (!doc || !doc->m_ParamTable) return 1;
    if (doc->m_ParamTable->GetCount() <= 0) {
        InfoBoxId(291);
        return 0;
    }
    CParamChangeUndo undo(doc, CPartID());
    CParametrsBox box(doc->m_ParamTable);
    box.DoModal();
    // Edits stay in the table even when the list was cancelled; either way
    // they are one step to undo.
    if (box.m_bEdited) {
        undo.Write();
        doc->SetModifiedFlag();
    }
    return 0;
}

void RegisterParamCommands(CVexoDoc* doc)
{
    (void)g_RenameAskerInstalled;
    RegisterParamDataEditors();
    if (!doc || doc->HasCommand(cmd::kAddParam)) return;
    doc->OnCommand(cmd::kAddParam, [doc] { CmdAddParam(doc); });
    doc->OnCommand(cmd::kEditParams, [doc] { CmdEditParams(doc); });
}
