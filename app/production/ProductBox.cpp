#include "app/production/ProductBox.h"

#include "app/boxes/ValueBoxes.h"
#include "document/vexodoc.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "production/operation_cost.h"
#include "production/product.h"
#include "production/spreadsheet_export.h"
#include "production/technology_lists.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

std::unique_ptr<CProductBox> g_CommandBox;
// A product opened by its own property command (a double click) has a
// dialog of its own, so that it never rebinds the command's open one.
std::unique_ptr<CProductBox> g_EditBox;
std::unique_ptr<CValueBox> g_BatchBox;

const char* const kBlankKinds[] = {"Профиль", "Лист", "Пруток", "Проволока"};

CListBox* List(const CDialog& box, UINT id) { return static_cast<CListBox*>(box.GetDlgItem(id)); }

// The tree as rows: each node, then its sub-nodes and details one step in.
void AddRows(CListBox* list, std::vector<CObject*>& rows, CNode* node, int depth)
{
    const std::string indent(static_cast<size_t>(depth) * 4, ' ');
    list->AddString((indent + "[+] " + node->TreeRowText().str()).c_str());
    rows.push_back(node);
    for (CNode* n : node->m_Nodes) AddRows(list, rows, n, depth + 1);
    for (CDetail* d : node->m_Details) {
        list->AddString((std::string(static_cast<size_t>(depth + 1) * 4, ' ') + d->TreeRowText().str()).c_str());
        rows.push_back(d);
    }
}

// A written report: opened with the desktop's opener; where none can open
// it, its text is shown in the program.
std::function<void(const std::string&)> g_ReportOpener;

void OpenReport(const std::string& path)
{
    if (g_ReportOpener) return g_ReportOpener(path);
    // A spreadsheet cannot be shown as text: where nothing opens it, where
    // it lies is said.
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".txt") != 0) {
        const auto tell = [path] { InfoBox(FormatString("Файл записан: %s", path.c_str())); };
        if (!ShellOpen(path.c_str(), nullptr, tell)) tell();
        return;
    }
    const auto show = [path] {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        // Reports are Windows-1251 on disk.
        const std::string text = Cp1251ToUtf8(s.str());
        CMemFile file(reinterpret_cast<const BYTE*>(text.data()), static_cast<UINT>(text.size()));
        CMessageBox box;
        box.ShowFile(&file);
    };
    if (!ShellOpen(path.c_str(), nullptr, show)) show();
}

// The save dialog of the reports; empty when cancelled.
std::string AskReportPath(bool withSpreadsheet)
{
    CFileDialog dlg(false, "txt", "", CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT,
                    withSpreadsheet ? "Файлы Text(*.txt)|*.txt|Файлы CSV (*.xls)|*.xls|" : "Файлы Text(*.txt)|*.txt|");
    dlg.m_strTitle = "Экспорт в файл";
    if (dlg.DoModal() != IDOK) return {};
    return dlg.GetPathName().str();
}

bool EndsWith(const std::string& s, const char* ext)
{
    const std::string e = std::string(".") + ext;
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// The labour report as a text file or as a spreadsheet of the product's
// rows, opened when written; another type is not written and says so.
void ExportLabourReport(CProduct& p)
{
    const std::string path = AskReportPath(true);
    if (path.empty()) return;
    if (EndsWith(path, "xls")) {
        CWaitCursor wait;
        if (WriteSpreadsheet(path, ProductSheet(p), SpreadsheetDriver()) == 0) OpenReport(path);
        return;
    }
    if (!EndsWith(path, "txt")) {
        ErrorBox("Отчет пишется только в текстовый файл (*.txt).");
        return;
    }
    CWaitCursor wait;
    if (p.WriteTextReport(path.c_str()) == 0) OpenReport(path);
}

void ExportMaterials(CProduct& p, int batch)
{
    const std::string path = AskReportPath(true);
    if (path.empty()) return;
    if (!EndsWith(path, "txt")) {
        ErrorBox("Отчет пишется только в текстовый файл (*.txt).");
        return;
    }
    CWaitCursor wait;
    if (p.WriteMaterialsReport(path.c_str(), batch) == 0) OpenReport(path);
}

// The steps as list lines ("name | profession | cost"), each line's item
// data its own step; `listed` receives them in line order.
void ListOperations(CListBox* list, const std::vector<COperation*>& ops, std::vector<COperation*>* listed)
{
    if (listed) listed->clear();
    if (!list) return;
    list->ResetContent();
    std::vector<std::string> professions;
    GetProfessionList(professions);
    for (COperation* op : ops) {
        const std::string prof = op->m_Profession >= 0 && op->m_Profession < static_cast<int>(professions.size())
                                     ? professions[static_cast<size_t>(op->m_Profession)]
                                     : std::string();
        const int row = list->AddString(FormatString("%s | %s  | %7.2f", op->m_Name.GetString(), prof.c_str(),
                                                     static_cast<double>(op->m_Cost)));
        list->SetItemData(row, reinterpret_cast<DWORD_PTR>(op));
        if (listed) listed->push_back(op);
    }
}

// The step the selected line shows, or null.
COperation* SelectedOperation(const CDialog& box, UINT id)
{
    CListBox* list = List(box, id);
    const int i = list ? list->GetCurSel() : -1;
    return i >= 0 ? reinterpret_cast<COperation*>(list->GetItemData(i)) : nullptr;
}

// The line's own step edited in its dialog and costed for a batch of 10 at
// 30 an hour; false when the dialog was cancelled.
bool EditOperation(COperation* op)
{
    if (!op) return false;
    if (auto* typical = DynamicDowncast<COperationTemplate>(op)) {
        COperationTemplateBox box(typical);
        if (RunModalBox(box) != IDOK) return false;
    } else {
        COperationBox box(op);
        if (RunModalBox(box) != IDOK) return false;
    }
    ComputeOperationCost(*op, 10, 30.0);
    return true;
}

// A new plain step (cost 5, norm 15) or typical step (costed for a batch of
// 10 at 30 an hour) from its dialog; null when cancelled.
COperation* NewOperation(bool typical)
{
    if (typical) {
        auto op = std::make_unique<COperationTemplate>();
        COperationTemplateBox box(op.get());
        if (RunModalBox(box) != IDOK) return nullptr;
        ComputeOperationCost(*op, 10, 30.0);
        return op.release();
    }
    auto op = std::make_unique<COperation>();
    op->m_Cost = 5.0f;
    op->m_Norm = 15.0f;
    COperationBox box(op.get());
    if (RunModalBox(box) != IDOK) return nullptr;
    return op.release();
}

// An entry of a tree removed (and freed) wherever it sits under the lists.
bool RemoveFromTree(std::vector<CNode*>& nodes, std::vector<CDetail*>& details, const CObject* o)
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] == o) {
            delete nodes[i];
            nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    for (size_t i = 0; i < details.size(); ++i)
        if (details[i] == o) {
            delete details[i];
            details.erase(details.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    for (CNode* n : nodes)
        if (RemoveFromTree(n->m_Nodes, n->m_Details, o)) return true;
    return false;
}

// A node edited in the node dialog: OK takes its name, designation and
// count; what was done to its sub-entries and steps stays either way.
bool EditNode(CNode* n)
{
    CNodeBox box(n);
    if (RunModalBox(box) != IDOK) return false;
    n->m_Name = box.m_Name;
    n->m_Designation = box.m_Designation;
    n->SetCount(box.m_Count);
    return true;
}

// A new node from the node dialog, null (and nothing kept) when cancelled.
CNode* NewNode()
{
    auto n = std::make_unique<CNode>();
    CNodeBox box(n.get());
    if (RunModalBox(box) != IDOK) return nullptr;
    n->m_Name = box.m_Name;
    n->m_Designation = box.m_Designation;
    n->SetCount(box.m_Count);
    n->SetTotalOnly(box.m_Count);
    return n.release();
}

// A detail edited in the detail dialog; false when cancelled.
bool EditDetail(CDetail* d)
{
    CDetailBox box;
    box.From(*d);
    if (RunModalBox(box) != IDOK) return false;
    box.To(*d);
    return true;
}

// A new detail from the detail dialog, null when cancelled.
CDetail* NewDetail()
{
    CDetailBox box;
    CDetail fresh;
    box.From(fresh);
    if (RunModalBox(box) != IDOK) return nullptr;
    auto* d = new CDetail;
    box.To(*d);
    d->SetTotal(box.m_Count);
    return d;
}

// The tree list of a product's or node's own entries: its nodes with all
// they hold, then its details; rows gets each line's object.
void FillTreeRows(CListBox* list, std::vector<CObject*>& rows, const std::vector<CNode*>* nodes,
                  const std::vector<CDetail*>* details)
{
    rows.clear();
    if (!list) return;
    list->ResetContent();
    if (!nodes || !details) return;
    for (CNode* n : *nodes) AddRows(list, rows, n, 0);
    for (CDetail* d : *details) {
        list->AddString(d->TreeRowText());
        rows.push_back(d);
    }
}

// The object of the tree line selected, or null.
CObject* SelectedRow(const CDialog& box, UINT id, const std::vector<CObject*>& rows)
{
    CListBox* list = List(box, id);
    const int i = list ? list->GetCurSel() : -1;
    return i >= 0 && i < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(i)] : nullptr;
}

// A tree line's node or detail edited in its own dialog; false when nothing changed.
bool EditTreeRow(CObject* o)
{
    if (auto* n = DynamicDowncast<CNode>(o)) return EditNode(n);
    if (auto* d = DynamicDowncast<CDetail>(o)) return EditDetail(d);
    return false;
}

}  // namespace

// ---------------------------------------------------------------- node, detail

CNodeBox::CNodeBox(CNode* node, CWnd* parent) : CDialog(IDD, parent), m_Node(node)
{
    if (!node) return;
    m_Name = node->m_Name;
    m_Designation = node->m_Designation;
    m_Count = node->m_Count;
}

bool CNodeBox::OnInitDialog()
{
    const bool ok = CDialog::OnInitDialog();
    FillTree();
    FillOperationList();
    return ok;
}

CObject* CNodeBox::SelectedTreeObject() const { return SelectedRow(*this, IDC_TREE, m_Rows); }

void CNodeBox::FillTree()
{
    FillTreeRows(List(*this, IDC_TREE), m_Rows, m_Node ? &m_Node->m_Nodes : nullptr,
                 m_Node ? &m_Node->m_Details : nullptr);
}

void CNodeBox::FillOperationList()
{
    if (m_Node) ListOperations(List(*this, IDC_OPERATIONS), m_Node->m_Operations, nullptr);
}

void CNodeBox::OnListDblClk(UINT id)
{
    if (!m_Node) return;
    if (id == IDC_TREE) {
        if (EditTreeRow(SelectedTreeObject())) FillTree();
    } else if (id == IDC_OPERATIONS) {
        if (EditOperation(SelectedOperation(*this, IDC_OPERATIONS))) FillOperationList();
    }
}

void CNodeBox::OnButton(UINT id)
{
    if (!m_Node) return CDialog::OnButton(id);
    switch (id) {
    case IDC_ADD_NODE:
        if (CNode* n = NewNode()) {
            m_Node->AddNode(n);
            FillTree();
        }
        return;
    case IDC_ADD_DETAIL:
        if (CDetail* d = NewDetail()) {
            m_Node->AddDetail(d);
            FillTree();
        }
        return;
    case IDC_DELETE: {
        CObject* o = SelectedTreeObject();
        if (!o) {
            ErrorBox("Nothing item selected");
            return;
        }
        RemoveFromTree(m_Node->m_Nodes, m_Node->m_Details, o);
        FillTree();
        return;
    }
    case IDC_ADD_OPERATION:
    case IDC_ADD_TYPICAL:
        if (COperation* op = NewOperation(id == IDC_ADD_TYPICAL)) {
            m_Node->AddOperation(op);
            FillOperationList();
        }
        return;
    case IDC_DELETE_OPERATION: {
        // The step the selected line shows, by its place among the node's own.
        COperation* op = SelectedOperation(*this, IDC_OPERATIONS);
        const auto& own = m_Node->m_Operations;
        for (size_t i = 0; i < own.size(); ++i)
            if (own[i] == op) {
                m_Node->DeleteOperation(static_cast<int>(i));
                break;
            }
        FillOperationList();
        return;
    }
    default:
        CDialog::OnButton(id);
    }
}

void CNodeBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NAME, m_Name);
    DDV_MaxChars(dx, m_Name, 60);
    DDX_Text(dx, IDC_DESIGNATION, m_Designation);
    DDV_MaxChars(dx, m_Designation, 60);
    DDX_Text(dx, IDC_COUNT, m_Count);
    DDV_MinMaxInt(dx, m_Count, 1, 1024);
    DDX_LBIndex(dx, IDC_TREE, m_TreeRow);
    DDX_LBIndex(dx, IDC_OPERATIONS, m_OperationRow);
}

bool CDetailBox::OnInitDialog()
{
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_KIND)); combo && combo->GetCount() == 0)
        for (const char* k : kBlankKinds) combo->AddString(k);
    return CDialog::OnInitDialog();
}

void CDetailBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NAME, m_Name);
    DDV_MaxChars(dx, m_Name, 60);
    DDX_Text(dx, IDC_DESIGNATION, m_Designation);
    DDV_MaxChars(dx, m_Designation, 60);
    DDX_Text(dx, IDC_COUNT, m_Count);
    DDV_MinMaxInt(dx, m_Count, 1, 1024);
    DDX_Text(dx, IDC_COST, m_Cost);
    DDX_Text(dx, IDC_MATERIAL, m_Material);
    DDX_Text(dx, IDC_SIZE, m_Size);
    DDX_CBIndex(dx, IDC_KIND, m_Kind);
    DDX_Text(dx, IDC_BLANK, m_Blank);
}

void CDetailBox::From(const CDetail& d)
{
    m_Name = d.m_Name;
    m_Designation = d.m_Designation;
    m_Count = d.m_Count;
    m_Cost = static_cast<float>(d.m_Cost);
    m_Material = d.m_Sort.m_Name;
    m_Size = d.m_Sort.m_Size;
    m_Kind = d.m_Sort.m_Code >= 0 && d.m_Sort.m_Code < 4 ? d.m_Sort.m_Code : 0;
    m_Blank = d.m_BlankSize;
}

void CDetailBox::OnButton(UINT id)
{
    if (id != IDC_TEMPLATE) return CDialog::OnButton(id);
    CDetailTemplateBox box;
    if (RunModalBox(box) != IDOK) return;
    AppendStandardSteps(box.m_Type, box.m_Bends, box.m_Holes, m_NewOperations);
}

void CDetailBox::To(CDetail& d)
{
    for (auto& op : m_NewOperations) d.AddOperation(op.release());
    m_NewOperations.clear();
    d.m_Name = m_Name;
    d.m_Designation = m_Designation;
    d.SetCount(m_Count);
    d.m_BlankSize = m_Blank;
    d.m_Sort.m_Code = static_cast<short>(m_Kind);
    // A grade typed by hand: its name and size, in a group of its kind.
    if (d.m_Sort.m_Name != m_Material) {
        d.m_Sort.m_Name = m_Material;
        d.m_Sort.m_Group = kBlankKinds[m_Kind >= 0 && m_Kind < 4 ? m_Kind : 0];
    }
    d.m_Sort.m_Size = m_Size;
}

// ---------------------------------------------------------------- standard detail

namespace {
const char* const kStandardDetails[] = {"Проволока", "Лист стальной", "Профиль", ""};
}

bool CDetailTemplateBox::OnInitDialog()
{
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_TYPE)); combo && combo->GetCount() == 0)
        for (const char* k : kStandardDetails) combo->AddString(k);
    return CDialog::OnInitDialog();
}

void CDetailTemplateBox::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, IDC_TYPE, m_Type);
    DDX_Text(dx, IDC_BENDS, m_Bends);
    DDV_MinMaxInt(dx, m_Bends, 0, 500);
    DDX_Text(dx, IDC_HOLES, m_Holes);
    DDV_MinMaxInt(dx, m_Holes, 0, 1024);
    DDX_Text(dx, IDC_COST, m_Cost);
}

void AppendStandardSteps(int type, int bends, int holes, std::vector<std::unique_ptr<COperation>>& out)
{
    struct Step {
        const char* name;
        int profession, line;
        const char* formula;
    };
    struct Standard {
        Step cut, second;
        bool drills;  // the second step counts holes, not bends
    };
    static const Standard standards[] = {
        {{"Отрубить заготовку", 6, 0, "0.1"}, {"Согнуть проволку", 7, 0, "p1*0.12"}, false},
        {{"Отрубить заготовку", 3, 0, "0.3"}, {"Согнуть деталь", 8, 0, "p1*0.2"}, false},
        {{"Отрезать профиль", 0, 3, "0.4"}, {"Сверлить отверстие", 0, 0, "p1*0.2"}, true},
    };
    if (type < 0 || type >= static_cast<int>(std::size(standards))) return;
    const Standard& s = standards[type];
    const auto make = [&](const Step& step, double p1) {
        auto op = std::make_unique<COperationTemplate>();
        op->m_Name = step.name;
        op->m_Profession = step.profession;
        op->m_OperationIndex = step.line;
        op->m_P1 = p1;
        op->m_Formula = step.formula;
        out.push_back(std::move(op));
    };
    make(s.cut, 0.0);
    const int count = s.drills ? holes : bends;
    if (count > 0) make(s.second, count);
}

// ---------------------------------------------------------------- operation

COperationBox::COperationBox(COperation* op, CWnd* parent) : CDialog(IDD, parent), m_Operation(op)
{
    COperation fresh;
    const COperation& o = op ? *op : fresh;
    m_Name = o.m_Name;
    m_Profession = o.m_Profession;
    m_Grade = o.m_Grade;
    m_Main = FormatString("%5.1f", static_cast<double>(o.m_MainTime));
    m_Aux = FormatString("%5.1f", static_cast<double>(o.m_AuxTime));
    m_Setup = FormatString("%5.1f", static_cast<double>(o.m_SetupTime));
    m_Complexity = FormatString("%5.1f", static_cast<double>(o.m_Complexity));
    m_Comment = o.m_Comment;
}

bool COperationBox::OnInitDialog()
{
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_PROFESSION))) {
        combo->ResetContent();
        std::vector<std::string> professions;
        GetProfessionList(professions);
        for (const std::string& p : professions) combo->AddString(p.c_str());
    }
    return CDialog::OnInitDialog();
}

void COperationBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NAME, m_Name);
    DDX_CBIndex(dx, IDC_PROFESSION, m_Profession);
    DDX_Text(dx, IDC_GRADE, m_Grade);
    DDV_MinMaxUInt(dx, m_Grade, 2, 6);
    DDX_Text(dx, IDC_MAIN, m_Main);
    DDX_Text(dx, IDC_AUX, m_Aux);
    DDX_Text(dx, IDC_SETUP, m_Setup);
    DDX_Text(dx, IDC_COMPLEXITY, m_Complexity);
    DDX_Text(dx, IDC_COMMENT, m_Comment);
}

void COperationBox::OnOK()
{
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
    if (!m_Operation) return;
    const auto number = [](const CString& t) { return static_cast<float>(std::atof(t.GetString())); };
    m_Operation->m_Name = m_Name;
    // A profession list that could not be read leaves the step's own.
    if (m_Profession >= 0) m_Operation->m_Profession = m_Profession;
    m_Operation->m_Grade = static_cast<WORD>(m_Grade);
    m_Operation->m_MainTime = number(m_Main);
    m_Operation->m_AuxTime = number(m_Aux);
    m_Operation->m_SetupTime = number(m_Setup);
    m_Operation->m_Complexity = number(m_Complexity);
    m_Operation->m_Comment = m_Comment;
}

// ---------------------------------------------------------------- typical step

COperationTemplateBox::COperationTemplateBox(COperationTemplate* op, CWnd* parent)
    : CDialog(IDD, parent), m_Operation(op)
{
    if (!op) return;
    m_Profession = op->m_Profession;
    m_OperationIndex = op->m_OperationIndex;
    m_VariantIndex = op->m_VariantIndex;
    m_P1 = static_cast<float>(op->m_P1);
    m_Complexity = op->m_Complexity;
    m_Cost = op->m_Cost;
    m_Name = op->m_Name;
    m_Formula = op->m_Formula;
}

bool COperationTemplateBox::OnInitDialog()
{
    std::vector<std::string> professions;
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_PROFESSION))) {
        combo->ResetContent();
        GetProfessionList(professions);
        for (const std::string& p : professions) combo->AddString(p.c_str());
    }
    const bool ok = CDialog::OnInitDialog();
    if (m_Profession >= 0 && m_Profession < static_cast<int>(professions.size()))
        LoadProfession(professions[static_cast<size_t>(m_Profession)]);
    return ok;
}

void COperationTemplateBox::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, IDC_PROFESSION, m_Profession);
    DDX_CBIndex(dx, IDC_OPERATION, m_OperationIndex);
    DDX_Text(dx, IDC_P1, m_P1);
    DDX_CBIndex(dx, IDC_VARIANT, m_VariantIndex);
    DDX_Text(dx, IDC_COMPLEXITY, m_Complexity);
    DDX_Text(dx, IDC_COST, m_Cost);
}

void COperationTemplateBox::LoadProfession(const std::string& name)
{
    std::vector<std::string> lines;
    if (!LoadProfessionSteps(GetTechnologyFolder().GetString(), name, lines)) return;
    m_Lines = std::move(lines);
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_OPERATION))) {
        combo->ResetContent();
        for (const std::string& l : m_Lines) {
            const std::vector<std::string> fields = SplitTechnologyFields(l);
            combo->AddString(fields.empty() ? "" : fields[0].c_str());
        }
    }
    UpdateData(false);
    if (m_OperationIndex >= 0 && m_OperationIndex < static_cast<int>(m_Lines.size()))
        ParseLine(m_Lines[static_cast<size_t>(m_OperationIndex)]);
}

void COperationTemplateBox::ParseLine(const std::string& line)
{
    m_Formula = "";
    m_VariantFormulas.clear();
    CTechnologyStep step;
    if (!ParseTechnologyStep(line, -1, step)) return;
    m_Name = step.name.c_str();
    SetDlgItemText(IDC_P1_LABEL, step.hasP1 ? step.p1Label.c_str() : "");
    if (CWnd* edit = GetDlgItem(IDC_P1)) edit->ShowWindow(step.hasP1 ? SW_SHOW : SW_HIDE);
    m_Formula = step.formula.c_str();
    auto* variants = static_cast<CComboBox*>(GetDlgItem(IDC_VARIANT));
    if (variants) variants->ResetContent();
    if (step.variantFormulas.empty()) return;
    m_VariantFormulas = step.variantFormulas;
    if (variants)
        for (const std::string& v : step.variantNames) variants->AddString(v.c_str());
    m_VariantIndex = m_Operation ? m_Operation->m_VariantIndex : 0;
    if (m_VariantIndex >= 0 && m_VariantIndex < static_cast<int>(m_VariantFormulas.size()))
        m_Formula = m_VariantFormulas[static_cast<size_t>(m_VariantIndex)].c_str();
    UpdateData(false);
}

void COperationTemplateBox::OnControlChange(UINT id)
{
    if (id == IDC_OPERATION) {
        UpdateData(true);
        if (m_OperationIndex >= 0 && m_OperationIndex < static_cast<int>(m_Lines.size()))
            ParseLine(m_Lines[static_cast<size_t>(m_OperationIndex)]);
    } else if (id == IDC_PROFESSION) {
        UpdateData(true);
        std::vector<std::string> professions;
        GetProfessionList(professions);
        if (m_Profession >= 0 && m_Profession < static_cast<int>(professions.size())) {
            // Another profession's list starts at its first step.
            m_OperationIndex = 0;
            LoadProfession(professions[static_cast<size_t>(m_Profession)]);
        }
    } else if (id == IDC_VARIANT) {
        UpdateData(true);
        if (m_VariantIndex >= 0 && m_VariantIndex < static_cast<int>(m_VariantFormulas.size()))
            m_Formula = m_VariantFormulas[static_cast<size_t>(m_VariantIndex)].c_str();
    } else {
        CDialog::OnControlChange(id);
    }
}

void COperationTemplateBox::OnOK()
{
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
    if (!m_Operation) return;
    SetTemplateP1(*m_Operation, m_P1);
    m_Operation->m_Name = m_Name;
    if (m_Profession >= 0) m_Operation->m_Profession = m_Profession;
    m_Operation->m_Formula = m_Formula;
    m_Operation->m_Complexity = m_Complexity;
    if (m_OperationIndex >= 0) m_Operation->m_OperationIndex = m_OperationIndex;
    if (m_VariantIndex >= 0) m_Operation->m_VariantIndex = m_VariantIndex;
}

void CCalculationCoastBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_BATCH, m_Batch);
    DDV_MinMaxInt(dx, m_Batch, 1, 1000000);
    DDX_Text(dx, IDC_RATE, m_Rate);
    DDV_MinMaxDouble(dx, m_Rate, 0.0, 1e9);
    DDX_Check(dx, IDC_LABOUR, m_LabourReport);
    DDX_Check(dx, IDC_MATERIALS, m_MaterialsReport);
}

// ---------------------------------------------------------------- product

void CProductBox::SetProduct(CProduct* product)
{
    if (!product) return;
    m_Product = product;
    m_Name = product->m_Name;
    m_Designation = product->m_Designation;
    m_Width = product->m_ProductWidth;
    m_Height = product->m_ProductHeight;
    m_Depth = product->m_ProductDepth;
    m_Rows.clear();
}

bool CProductBox::OnInitDialog()
{
    const bool ok = CDialog::OnInitDialog();
    FillTree();
    FillOperationList();
    return ok;
}

void CProductBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NAME, m_Name);
    DDV_MaxChars(dx, m_Name, 80);
    DDX_Text(dx, IDC_DESIGNATION, m_Designation);
    DDV_MaxChars(dx, m_Designation, 80);
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_DEPTH, m_Depth);
    DDX_LBIndex(dx, IDC_TREE, m_TreeRow);
    DDX_LBIndex(dx, IDC_OPERATIONS, m_OperationRow);
    DDX_Radio(dx, IDC_SHOW_PRODUCT, m_Show);
}

void CProductBox::OnOK()
{
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
    if (!m_Product) return;
    m_Product->SetName(m_Name);
    m_Product->SetDesignation(m_Designation);
    m_Product->m_ProductWidth = m_Width;
    m_Product->m_ProductHeight = m_Height;
    m_Product->m_ProductDepth = m_Depth;
    m_Product->m_Extra = 10.0f;
}

CObject* CProductBox::SelectedTreeObject() const { return SelectedRow(*this, IDC_TREE, m_Rows); }

void CProductBox::FillTree()
{
    FillTreeRows(List(*this, IDC_TREE), m_Rows, m_Product ? &m_Product->m_Nodes : nullptr,
                 m_Product ? &m_Product->m_Details : nullptr);
}

void CProductBox::FillOperationList()
{
    m_ListedOperations.clear();
    if (!m_Product) return;
    std::vector<COperation*> ops;
    if (m_Show == 0) {
        ops = m_Product->m_Operations;
    } else if (m_Show == 1) {
        m_Product->CollectOperations(ops);
    } else if (CObject* o = SelectedTreeObject()) {
        if (auto* n = DynamicDowncast<CNode>(o)) n->CollectOperations(ops);
        else if (auto* d = DynamicDowncast<CDetail>(o)) d->CollectOperations(ops);
    }
    ListOperations(List(*this, IDC_OPERATIONS), ops, &m_ListedOperations);
}

void CProductBox::OnControlChange(UINT id)
{
    if (id == IDC_TREE && m_Show == 2) FillOperationList();
}

void CProductBox::OnListDblClk(UINT id)
{
    if (!m_Product) return;
    if (id == IDC_TREE) {
        if (EditTreeRow(SelectedTreeObject())) FillTree();
    } else if (id == IDC_OPERATIONS) {
        if (EditOperation(SelectedOperation(*this, IDC_OPERATIONS))) FillOperationList();
    }
}

void CProductBox::OnButton(UINT id)
{
    if (!m_Product) return CDialog::OnButton(id);
    switch (id) {
    case IDC_ADD_NODE: {
        CNode* n = NewNode();
        if (!n) return;
        // A node selected in the tree takes the new one.
        if (auto* parent = DynamicDowncast<CNode>(SelectedTreeObject())) parent->AddNode(n);
        else m_Product->AddNode(n);
        FillTree();
        return;
    }
    case IDC_ADD_DETAIL: {
        CDetail* d = NewDetail();
        if (!d) return;
        if (auto* parent = DynamicDowncast<CNode>(SelectedTreeObject())) parent->AddDetail(d);
        else m_Product->AddDetail(d);
        FillTree();
        return;
    }
    case IDC_DELETE: {
        CObject* o = SelectedTreeObject();
        if (!o) {
            ErrorBox("Nothing item selected");
            return;
        }
        // The row's object wherever it sits in the tree.
        RemoveFromTree(m_Product->m_Nodes, m_Product->m_Details, o);
        FillTree();
        FillOperationList();
        return;
    }
    case IDC_ADD_OPERATION:
    case IDC_ADD_TYPICAL:
        if (COperation* op = NewOperation(id == IDC_ADD_TYPICAL)) {
            m_Product->AddOperation(op);
            FillOperationList();
        }
        return;
    case IDC_DELETE_OPERATION: {
        // The operation the selected line shows, wherever it sits.
        CListBox* list = List(*this, IDC_OPERATIONS);
        const int i = list ? list->GetCurSel() : -1;
        if (i < 0) return;
        m_Product->RemoveOperation(reinterpret_cast<COperation*>(list->GetItemData(i)));
        FillOperationList();
        return;
    }
    case IDC_SHOW_PRODUCT:
    case 1115:
    case 1260:
        UpdateData(true);
        FillOperationList();
        return;
    case IDC_CALCULATION: {
        CCalculationCoastBox box;
        if (RunModalBox(box) != IDOK) return;
        const double cost = m_Product->ComputeCost(box.m_Batch, box.m_Rate);
        InfoBox(FormatString("Стоимость работы=%6.2f", cost));
        FillTree();
        FillOperationList();
        if (box.m_LabourReport) ExportLabourReport(*m_Product);
        if (box.m_MaterialsReport) m_Product->ComputeMaterials(box.m_Batch);
        return;
    }
    case IDC_MATERIALS: {
        if (!g_BatchBox) g_BatchBox = std::make_unique<CValueBox>("100");
        SetStatusText("Укажите Партию");
        if (RunModalBox(*g_BatchBox) != IDOK) return;
        ExportMaterials(*m_Product, std::atoi(g_BatchBox->m_Text.GetString()));
        return;
    }
    case IDC_WORK_ORDER: {
        CListBox* list = List(*this, IDC_OPERATIONS);
        if (!list) return;
        std::vector<COperation*> chosen;
        for (int i : list->GetSelItems()) chosen.push_back(reinterpret_cast<COperation*>(list->GetItemData(i)));
        if (chosen.empty()) {
            ErrorBox("Выберите операции для наряда.");
            return;
        }
        const std::string path = AskReportPath(false);
        if (path.empty()) return;
        if (WriteWorkOrder(path.c_str(), chosen) == 0) OpenReport(path);
        return;
    }
    default:
        CDialog::OnButton(id);
    }
}

// ---------------------------------------------------------------- command

CProductBox* GetProductCommandBox()
{
    if (!g_CommandBox) g_CommandBox = std::make_unique<CProductBox>();
    return g_CommandBox.get();
}

void CmdProduct(CVexoDoc* doc)
{
    if (!doc) return;
    // The first product anywhere in the document, the parts' included.
    CProduct* product = nullptr;
    const int count = doc->GetNumFigure(0);
    for (int i = 0; i < count && !product; ++i) product = DynamicDowncast<CProduct>(doc->Get_Figure_by_index(i));
    if (!product) {
        product = new CProduct;
        if (doc->AddFigure(product, 0) != 0) {
            delete product;
            return;
        }
    }
    CProductBox* box = GetProductCommandBox();
    box->SetProduct(product);
    if (RunModalBox(*box) == IDOK) doc->SetModifiedFlag(TRUE);
    doc->RedrawActiveView();
}

CProductBox* GetProductEditBox()
{
    if (!g_EditBox) g_EditBox = std::make_unique<CProductBox>();
    return g_EditBox.get();
}

namespace {

// The product's own property command. The caller keeps the undo step and
// redraws the view.
void EditProduct(CProduct* product)
{
    if (!product) return;
    CProductBox* box = GetProductEditBox();
    box->SetProduct(product);
    RunModalBox(*box);
}

}  // namespace

void InstallProductEditor() { SetProductEditor(&EditProduct); }

void SetReportOpener(std::function<void(const std::string& path)> opener) { g_ReportOpener = std::move(opener); }

void DropProductBoxes()
{
    g_CommandBox.reset();
    g_EditBox.reset();
    g_BatchBox.reset();
}
