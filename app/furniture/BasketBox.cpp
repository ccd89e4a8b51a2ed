/*
 * Runs the basket dialog and the technology report. The command fills the one shared box, lets its
 * builder half generate the basket inside an undo group and then turns the view. The report box is
 * made afresh for each report: SetReport loads the figures before the box is shown, and a change
 * of colour or complexity reads the controls, recalculates and writes the results back.
 */
#include "app/furniture/BasketBox.h"

#include "app/boxes/ValueBoxes.h"
#include "document/vexodoc.h"
#include "view3d/window/View3d.h"

#include <cstdlib>
#include <iterator>
#include <memory>

namespace {
std::unique_ptr<CBasketBox> g_BasketBox;

struct Colour {
    const char* name;
    double base;
};
// The position here is the value of m_Colour, as the combo is filled in this order.
const Colour kColours[] = {
    {"1018 Желтый", 30.0}, {"3020 Красный", 27.0}, {"5002 Синий", 26.0}, {"5005 Т.Синий", 32.0},
    {"6005 Зеленый", 22.0}, {"9005 Черный", 21.2}, {"9006 Серый", 41.5}, {"9016 Белый", 16.5},
};

// Text that doesn't start with a number counts as 0, and reading stops at the first character that
// doesn't fit.
double Number(const CString& text) { return std::atof(text.GetString()); }
}  // namespace

void CBasketBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_A, m_A);
    DDX_Text(dx, IDC_B, m_B);
    DDX_Text(dx, IDC_B2, m_B2);
    DDX_Text(dx, IDC_L, m_L);
    DDX_Text(dx, IDC_STEP_Z, m_StepZ);
    DDX_Text(dx, IDC_STEP_X, m_StepX);
    DDX_Text(dx, IDC_D1, m_D1);
    DDX_Text(dx, IDC_D2, m_D2);
    DDX_Text(dx, IDC_S, m_S);
    DDX_Text(dx, IDC_D3, m_D3);
}

void CTechnologyReportBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_COATING_PRICE, m_CoatingPrice);
    DDX_Text(dx, IDC_TOTAL, m_Total);
    DDX_Text(dx, IDC_COMPLEXITY, m_Complexity);
    DDX_Text(dx, IDC_MATERIAL_COST, m_MaterialCost);
    DDX_Text(dx, IDC_AREA, m_Area);
    DDX_Text(dx, IDC_WORK, m_Work);
    DDX_CBIndex(dx, IDC_COLOUR, m_Colour);
    DDX_Text(dx, IDC_PARTS, m_Parts);
    DDV_MinMaxUInt(dx, m_Parts, 1, 65535);
    DDX_Text(dx, IDC_BENDS, m_Bends);
    DDV_MinMaxUInt(dx, m_Bends, 0, 65655);
    DDX_Text(dx, IDC_WELDS, m_Welds);
    DDV_MinMaxUInt(dx, m_Welds, 0, 65655);
}

bool CTechnologyReportBox::OnInitDialog()
{
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_COLOUR))) {
        combo->ResetContent();
        for (const Colour& c : kColours) combo->AddString(c.name);
    }
    // Set before the base class fills the controls, so that OnControlChange ignores changes made
    // by the program.
    m_Showing = true;
    const bool done = CDialog::OnInitDialog();
    Recalculate();
    UpdateData(false);
    m_Showing = false;
    return done;
}

void CTechnologyReportBox::OnControlChange(UINT id)
{
    // Edits to the other fields are picked up by UpdateData only at the next change of colour or
    // complexity.
    if (m_Showing || (id != IDC_COMPLEXITY && id != IDC_COLOUR)) return;
    if (!UpdateData(true)) return;
    // Only a new colour replaces the coating price; a change of complexity keeps a typed one.
    if (id == IDC_COLOUR) m_CoatingPrice = FormatString("%5.3f", CoatingPrice(m_Colour));
    Recalculate();
    m_Showing = true;
    UpdateData(false);
    m_Showing = false;
    if (id == IDC_COLOUR) Invalidate();
}

double CTechnologyReportBox::CoatingPrice(int colour)
{
    // Entry 0 gives 30.0 / 5.3 = 5.660, the initial m_CoatingPrice; an index outside the table,
    // such as -1 for no selection, gives 5.0 / 5.3 = 0.943.
    const double base = colour >= 0 && colour < static_cast<int>(std::size(kColours)) ? kColours[colour].base : 5.0;
    return base / 5.3;
}

double CTechnologyReportBox::GetWorkCost() const
{
    // With complexity 0.2, 10 parts, 5 bends and 20 welds: 1.2 x (0.04 + 0.02 + 0.12) = 0.216.
    return (Number(m_Complexity) + 1) * (m_Parts * 0.004 + m_Bends * 0.004 + m_Welds * 0.006);
}

void CTechnologyReportBox::Recalculate()
{
    const double work = GetWorkCost();
    const double area = Number(m_Area);
    m_Work = FormatString("%5.3f", work);
    m_Total = FormatString("%5.3f", area + 0.156 * Number(m_CoatingPrice) * area + work + Number(m_MaterialCost));
}

void CTechnologyReportBox::SetReport(const BasketReport& report)
{
    m_MaterialCost = FormatString("%5.3f", report.materialCost);
    m_Area = FormatString("%5.3f", report.area);
    m_Parts = static_cast<UINT>(report.parts);
    m_Bends = static_cast<UINT>(report.bends);
    m_Welds = static_cast<UINT>(report.welds);
}

void ShowBasketReport(const BasketReport& report)
{
    CTechnologyReportBox box;
    box.SetReport(report);
    RunModalBox(box);
}

CBasketBox* GetBasketBox()
{
    // One instance is kept, so the dialog reopens with its last values until DropBasketBox
    // destroys it.
    if (!g_BasketBox) g_BasketBox = std::make_unique<CBasketBox>();
    return g_BasketBox.get();
}

void DropBasketBox() { g_BasketBox.reset(); }

int CmdFurnitureBasket(CVexoDoc* doc)
{
    if (!doc) return 1;
    CBasketBox* box = GetBasketBox();
    if (RunModalBox(*box) != IDOK) return 1;
    doc->BeginUndoGroup();
    CBasket1* basket = box->Generate(doc);
    doc->EndUndoGroup();
    // Checked after EndUndoGroup, so the group is closed even when nothing was generated.
    if (!basket) return 1;
    if (CView3d* view = doc->GetView3d()) {
        // From above the front corner, then the whole scene in view.
        view->ZoomToPoints(CPoint3d(0.803594, -0.180808, 0.56705), CPoint3d(0.001437, 0.953327, 0.301938),
                           CPoint3d(-0.595176, -0.241821, 0.766348));
        view->FitToScene();
    }
    doc->RedrawActiveView();
    return 0;
}
