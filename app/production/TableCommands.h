// Tables in the 2D views: "Таблица" places one (two corners, then the table
// dialog), a press on a table drags its grid lines or selects a range of
// cells, a click opens the in-place editor on a cell, and the table
// commands act on the table being edited: "Объединить ячейки", the six
// alignments and "Формат ячейки" (the cell dialog). A right click on the
// table offers the same commands.
#pragma once

#include "annotation/grid2d.h"
#include "platform/dialog.h"

class CView2d;
class CVexoDoc;

// The table dialog (535 "Создание Таблицы"): rows, columns, frame, shadow.
class CGrid2DBox : public CDialog {
public:
    enum { IDD = 535, IDC_COLUMNS = 1569, IDC_ROWS = 1570, IDC_FRAME = 1572, IDC_SHADOW = 1573 };
    explicit CGrid2DBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    CGridStyle Style() const { return {m_FrameKind, m_Shadow}; }

    int m_Columns = 4;
    int m_Rows = 8;
    int m_FrameKind = 0;
    BOOL m_Shadow = FALSE;
};

// The cell dialog (540 "Параметры ячейки таблицы").
class CGridCellBox : public CDialog {
public:
    enum {
        IDD = 540,
        IDC_HEIGHT = 1174,
        IDC_FONT_BUTTON = 1329,
        IDC_FONT = 1331,
        IDC_LEFT = 1336,
        IDC_CENTER = 1464,
        IDC_RIGHT = 1337,
        IDC_TOP = 1338,
        IDC_VCENTER = 1575,
        IDC_BOTTOM = 1339,
        IDC_BORDER_LEFT = 1594,
        IDC_BORDER_TOP = 1595,
        IDC_BORDER_RIGHT = 1596,
        IDC_BORDER_BOTTOM = 1597,
        IDC_FILL = 1598,
        IDC_TEXT_COLOUR = 1599,
    };
    // The starting values come from the table's selection.
    CGridCellBox(const CGrid2D::CellFormat& start, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnButton(UINT id) override;

    CGrid2D::CellFormat m_Format;
};

class CPlanGraphic;
class CWorkStage;

// The stage dialog (546 "Редактирование этапа").
class CWorkStageBox : public CDialog {
public:
    enum { IDD = 546, IDC_NAME = 1080, IDC_DURATION = 1589, IDC_SHIFT = 1560, IDC_LABOUR = 1445, IDC_ONE_OFF = 1588,
           IDC_DONE = 1599 };
    explicit CWorkStageBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    void From(const CWorkStage& s);
    void To(CWorkStage& s) const;
    CString m_Name;
    int m_Duration = 5;
    int m_Shift = 0;
    CString m_Labour;
    BOOL m_OneOff = FALSE;
    BOOL m_Done = FALSE;
};
// The stage in its dialog; OK writes the dialog back. True on OK.
bool EditWorkStage(CWorkStage& stage);

// The chart dialog (544 "Проектирование план графика"): the order's size,
// start and due dates (dd.mm.yyyy) and the stages, added, edited (double
// click) and removed.
class CPlanGraphicBox : public CDialog {
public:
    enum { IDD = 544, IDC_CUSTOMER = 1019, IDC_ORDER = 1020, IDC_NUMBER = 1347, IDC_PRODUCTS = 1590,
           IDC_START = 1373, IDC_END = 1374, IDC_STAGES = 1585, IDC_ADD = 1586, IDC_REMOVE = 1587 };
    explicit CPlanGraphicBox(CPlanGraphic* chart, CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnButton(UINT id) override;
    void OnListDblClk(UINT id) override;
    void FillList();
    CPlanGraphic* m_Chart;
    CString m_Customer, m_Order, m_Number;
    int m_Products = 100;
    CString m_Start, m_End;
    int m_StageRow = -1;
};

// Commands of the document (the table commands act in the active 2D view).
void RegisterTableCommands(CVexoDoc* doc);
// The view's mouse filter and the rest of what the tables need of the shell.
void InstallTableHooks();
// A document closes or the program ends: the editor and the table being
// edited are forgotten.
void ForgetTableEditing(CVexoDoc* doc);
// Esc: an open editor is cancelled.
void CancelTableEditing(CVexoDoc* doc);
void DropTableBoxes();

// What the view edits: the table and its in-place editor (tests look).
CGrid2D* EditedTable();
CCellEditor* OpenCellEditor();
