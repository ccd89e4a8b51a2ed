// "Изделие...": the product dialog (867 "Изделие") over the document's first
// product (a new one when there is none): name, designation and overall
// sizes; the assembly tree as indented rows with its nodes and details
// added, edited (double click) and removed; the operations of the product,
// of all the tree or of the selected row; the cost calculation (dialog 875)
// with its labour and materials reports, the materials report for a batch
// and the work order of the selected operations. The node dialog (868
// "Сборка") and the detail dialog (869 "Деталь") edit one entry each.
#pragma once

#include "materials/technology.h"
#include "platform/dialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDetail;
class CNode;
class CObject;
class COperation;
class COperationTemplate;
class CProduct;
class CVexoDoc;

// The node dialog (868 "Сборка"): the node's name, designation and count,
// which its caller takes after OK, and the node's own sub-nodes, details and
// operations, edited in place: added, edited (double click) and removed.
class CNodeBox : public CDialog {
public:
    enum {
        IDD = 868,
        IDC_NAME = 1080,
        IDC_DESIGNATION = 1906,
        IDC_COUNT = 1817,
        IDC_TREE = 1279,
        IDC_OPERATIONS = 1814,
        IDC_ADD_NODE = 1904,
        IDC_ADD_DETAIL = 1905,
        IDC_DELETE = 1344,
        IDC_ADD_OPERATION = 33228,
        IDC_ADD_TYPICAL = 33229,
        IDC_DELETE_OPERATION = 1345,
    };
    // The values from the node; without one only the three values are edited.
    explicit CNodeBox(CNode* node = nullptr, CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnButton(UINT id) override;
    void OnListDblClk(UINT id) override;

    void FillTree();
    void FillOperationList();
    // The row object of the tree list (a CNode or CDetail), or null.
    CObject* SelectedTreeObject() const;

    CNode* m_Node = nullptr;
    CString m_Name;
    CString m_Designation;
    int m_Count = 1;
    int m_TreeRow = -1, m_OperationRow = -1;
    std::vector<CObject*> m_Rows;
};

class CDetailBox : public CDialog {
public:
    enum {
        IDD = 869,
        IDC_NAME = 1080,
        IDC_DESIGNATION = 1906,
        IDC_COUNT = 1817,
        IDC_COST = 1509,
        IDC_MATERIAL = 1505,
        IDC_SIZE = 1917,
        IDC_KIND = 1910,
        IDC_BLANK = 1909,
        IDC_TEMPLATE = 1911,
    };
    explicit CDetailBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnButton(UINT id) override;
    // The dialog's values from a detail and back (the cost is shown only);
    // the steps of a standard detail chosen here are handed over to it.
    void From(const CDetail& d);
    void To(CDetail& d);
    // Steps of standard details chosen in this dialog, not yet handed over.
    std::vector<std::unique_ptr<COperation>> m_NewOperations;
    CString m_Name;
    CString m_Designation;
    int m_Count = 1;
    float m_Cost = 0.0f;
    CString m_Material;
    CString m_Size;
    int m_Kind = 0;
    CString m_Blank;
};

// A standard detail (870 "Типовая деталь"): wire, steel sheet or profile,
// with its bends and holes; its typical steps are made by
// AppendStandardSteps (their costs are not computed).
class CDetailTemplateBox : public CDialog {
public:
    enum { IDD = 870, IDC_TYPE = 1298, IDC_BENDS = 1913, IDC_HOLES = 1914, IDC_COST = 1509 };
    explicit CDetailTemplateBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    int m_Type = 0;
    int m_Bends = 0;
    int m_Holes = 0;
    float m_Cost = 0.0f;  // shown and read only
};

// The typical steps of a standard detail of the type (0 wire, 1 steel
// sheet, 2 profile, anything else none): cutting the blank, then bending
// (wire, sheet) or drilling (profile) p1 times when there is any.
void AppendStandardSteps(int type, int bends, int holes, std::vector<std::unique_ptr<COperation>>& out);

// One work step (562 "Операция технологическая"): its content, profession,
// work grade (2 to 6), the three times, the complexity and a comment. OK
// writes the values back into the step; the cost is left to the caller.
class COperationBox : public CDialog {
public:
    enum {
        IDD = 562,
        IDC_NAME = 1080,
        IDC_PROFESSION = 1916,
        IDC_GRADE = 1386,
        IDC_MAIN = 1445,
        IDC_AUX = 1918,
        IDC_SETUP = 1606,
        IDC_COMPLEXITY = 1349,
        IDC_COMMENT = 1607,
    };
    explicit COperationBox(COperation* op = nullptr, CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    COperation* m_Operation = nullptr;
    CString m_Name;
    int m_Profession = 0;
    UINT m_Grade = 3;
    CString m_Main, m_Aux, m_Setup, m_Complexity;
    CString m_Comment;
};

// A typical step (873 "Типовая Операция"): a profession, one of the steps
// of its list in the technology folder and one of that step's variants, the
// value of p1 (hidden for a step without one) and the complexity. OK writes
// the choice into the step; the cost is left to the caller.
class COperationTemplateBox : public CDialog {
public:
    enum {
        IDD = 873,
        IDC_PROFESSION = 1916,
        IDC_OPERATION = 1919,
        IDC_P1 = 1920,
        IDC_P1_LABEL = 1922,
        IDC_VARIANT = 1928,
        IDC_COMPLEXITY = 1929,
        IDC_COST = 1509,
    };
    explicit COperationTemplateBox(COperationTemplate* op = nullptr, CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnControlChange(UINT id) override;
    void OnOK() override;
    // Lists the steps of the profession's file (the previous list stays
    // when it cannot be read), then takes the step at the current index.
    void LoadProfession(const std::string& name);
    // Takes one step line: its name, p1 label, formula and variants.
    void ParseLine(const std::string& line);

    COperationTemplate* m_Operation = nullptr;
    int m_Profession = 0, m_OperationIndex = 0, m_VariantIndex = 0;
    float m_P1 = 1.0f, m_Complexity = 1.0f, m_Cost = 0.0f;
    CString m_Name, m_Formula;
    std::vector<std::string> m_Lines;
    std::vector<std::string> m_VariantFormulas;
};

// The cost calculation (875 "Расчет стоимости изделия").
class CCalculationCoastBox : public CDialog {
public:
    enum { IDD = 875, IDC_BATCH = 1936, IDC_RATE = 1937, IDC_LABOUR = 1938, IDC_MATERIALS = 1939 };
    explicit CCalculationCoastBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    int m_Batch = 100;
    double m_Rate = 30.0;
    BOOL m_LabourReport = FALSE;
    BOOL m_MaterialsReport = FALSE;
};

class CProductBox : public CDialog {
public:
    enum {
        IDD = 867,
        IDC_NAME = 1080,
        IDC_DESIGNATION = 1906,
        IDC_WIDTH = 1127,
        IDC_HEIGHT = 1238,
        IDC_DEPTH = 1427,
        IDC_TREE = 1279,
        IDC_OPERATIONS = 1814,
        IDC_SHOW_PRODUCT = 1934,
        IDC_ADD_NODE = 1904,
        IDC_ADD_DETAIL = 1905,
        IDC_DELETE = 1344,
        IDC_ADD_OPERATION = 33228,
        IDC_ADD_TYPICAL = 33229,
        IDC_DELETE_OPERATION = 1345,
        IDC_CALCULATION = 1925,
        IDC_MATERIALS = 1932,
        IDC_WORK_ORDER = 1933,
    };
    explicit CProductBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void SetProduct(CProduct* product);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnButton(UINT id) override;
    void OnControlChange(UINT id) override;
    void OnListDblClk(UINT id) override;

    void FillTree();
    void FillOperationList();
    // The row object of the tree list (a CNode or CDetail), or null.
    CObject* SelectedTreeObject() const;

    CProduct* m_Product = nullptr;
    CString m_Name;
    CString m_Designation;
    float m_Width = 10.5f, m_Height = 22.0f, m_Depth = 5.0f;
    int m_Show = 0;  // 0 the product's own operations, 1 all, 2 the selected row's
    int m_TreeRow = -1, m_OperationRow = -1;
    // The rows' objects, in row order.
    std::vector<CObject*> m_Rows;
    std::vector<COperation*> m_ListedOperations;
};

// The document command: the first product of the document (made and added
// when there is none) in the product dialog. Tests look at the box.
void CmdProduct(CVexoDoc* doc);
CProductBox* GetProductCommandBox();
// The dialog of a product's own property command (a double click on it).
CProductBox* GetProductEditBox();
void InstallProductEditor();
void DropProductBoxes();
// Who opens a written report (a script in place of the desktop's opener);
// an empty function restores the opener.
void SetReportOpener(std::function<void(const std::string& path)> opener);
