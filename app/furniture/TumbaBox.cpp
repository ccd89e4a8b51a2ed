/*
 * Edits a cabinet with a list of drawers and builds it. CmdFurnitureTumba first tries to load the
 * dialog from a selected cabinet, then shows it and on OK calls Generate inside an undo group.
 * While the dialog is open, its buttons change m_Drawers directly, using a second kept dialog for
 * a new drawer. OnOK compares the drawers' total height with the room inside before it lets the
 * dialog close.
 */
#include "app/furniture/TumbaBox.h"

#include "app/boxes/ValueBoxes.h"
#include "document/vexodoc.h"
#include "furniture/assembled.h"
#include "platform/messages.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {
std::unique_ptr<CTumbaBox> g_TumbaBox;
std::unique_ptr<CDrawerBox> g_DrawerBox;

// The facade kinds, in the order of their numbers.
const char* const kFacadeKinds[] = {
    "Просто панель ДСП", "Профиль МДФ на панели", "Панель вклееная в профиль", "Профиль МДФ  AGT-1032",
    "Профиль МДФ Milano", "Рама", "Экран", "Профиль МДФ AGT-1035", "Экран+Рама", "Рама 2", "Фрезеровка по контуру",
    "Рама 3", "Hilde", "Bella", "Фасад Фрезерованный",
};
// The position in the list is the value of m_HandleKind, so the order must stay.
const char* const kHandleKinds[] = {"Фигурная", "Модерн", "Круглая:"};

template <size_t N>
void Fill(CDialog& box, UINT id, const char* const (&items)[N])
{
    if (auto* combo = dynamic_cast<CComboBox*>(box.GetDlgItem(id))) {
        combo->ResetContent();
        for (const char* item : items) combo->AddString(item);
    }
}
}  // namespace

CDrawerBox::CDrawerBox(CWnd* parent) : CDialog(IDD, parent) {}

void CDrawerBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_HORIZONTAL_AXIS, m_HorizontalAxis);
    DDX_Check(dx, IDC_AXIS_ON_TOP, m_AxisOnTop);
    DDX_Text(dx, IDC_HEIGHT, m_HeightText);
    // m_Kind is the position within the radio group, counted from 0 at IDC_SLIDING.
    DDX_Radio(dx, IDC_SLIDING, m_Kind);
}

bool CDrawerBox::OnInitDialog()
{
    // The base call comes first so that the controls have their values before some are switched
    // off.
    const bool done = CDialog::OnInitDialog();
    // Doors and hinge axes are not built: their controls stay off.
    for (UINT id : {IDC_DOOR, IDC_HORIZONTAL_AXIS, IDC_AXIS_ON_TOP})
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(false);
    return done;
}

// Reads the members, not the controls, so it must follow a dialog closed with OK. The height is a
// plain number here, not an expression: "200" gives 200.
DRAWER_ITEM CDrawerBox::Item() const
{
    DRAWER_ITEM item;
    item.m_Kind = m_Kind;
    item.m_Height = std::atof(m_HeightText.GetString());
    item.m_HorizontalAxis = m_HorizontalAxis;
    item.m_AxisOnTop = m_AxisOnTop;
    return item;
}

CTumbaBox::CTumbaBox(CWnd* parent) : CDialog(IDD, parent) {}

void CTumbaBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_WIDTH, m_WidthText);
    DDX_Text(dx, IDC_DEPTH, m_DepthText);
    DDX_Text(dx, IDC_HEIGHT, m_HeightText);
    DDX_CBIndex(dx, IDC_FACADE, m_FacadeKind);
    DDX_CBIndex(dx, IDC_HANDLE, m_HandleKind);
    DDX_Check(dx, IDC_LEGS, m_MakeLegs);
    DDX_LBIndex(dx, IDC_LIST, m_SelectedDrawer);
}

bool CTumbaBox::OnInitDialog()
{
    Fill(*this, IDC_FACADE, kFacadeKinds);
    Fill(*this, IDC_HANDLE, kHandleKinds);
    const bool done = CDialog::OnInitDialog();
    FillDrawerList();
    return done;
}

// Rebuilds the whole list in the order of m_Drawers, so a line's index is also the drawer's index;
// deletion relies on this. A height of 85.5 is shown as 85.50.
void CTumbaBox::FillDrawerList()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST));
    if (!list) return;
    list->ResetContent();
    for (const DRAWER_ITEM& item : m_Drawers) list->AddString(FormatString(" %6.2f ", item.m_Height));
}

// Changes to the drawers take effect at once, so cancelling the cabinet dialog afterwards does not
// take them back.
void CTumbaBox::OnButton(UINT id)
{
    if (id == IDC_ADD) {
        CDrawerBox* entry = GetDrawerBox();
        if (RunModalBox(*entry) != IDOK) return;
        // The list runs from the bottom up, so a new drawer goes on top of the stack.
        m_Drawers.push_back(entry->Item());
        FillDrawerList();
        return;
    }
    if (id == IDC_DELETE) {
        auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST));
        const int selected = list ? list->GetCurSel() : -1;
        // Without a selected line the index is -1 and nothing is erased; the upper bound keeps
        // erase inside the vector.
        if (selected < 0 || selected >= static_cast<int>(m_Drawers.size())) return;
        m_Drawers.erase(m_Drawers.begin() + selected);
        FillDrawerList();
        return;
    }
    CDialog::OnButton(id);
}

void CTumbaBox::OnOK()
{
    // The members must be fresh before the check, since the height is read from m_HeightText; a
    // failed exchange leaves the dialog open.
    if (!UpdateData(true)) return;
    CVexoDoc* doc = GetActiveVexoDoc(false);
    // With a document the height may be an expression; without one its text is read as a plain
    // number.
    const double height = doc ? doc->EvalExpression(m_HeightText.GetString()) : std::atof(m_HeightText.GetString());
    const double room = InnerHeight(height), stack = StackHeight();
    // The small tolerance lets drawers fill the room exactly despite rounding: with 700 mm inside,
    // a stack of 700.0000001 passes and 700.1 is refused.
    if (stack > room + 1e-6) {
        InfoBox(FormatString("Ящики не помещаются в корпус: вместе они высотой %.1f мм, а внутри корпуса %.1f мм.\n"
                             "Уменьшите высоту ящиков или увеличьте высоту корпуса.",
                             stack, room)
                    .GetString());
        return;
    }
    CDialog::OnOK();
}

CTumbaBox* GetTumbaBox()
{
    if (!g_TumbaBox) g_TumbaBox = std::make_unique<CTumbaBox>();
    return g_TumbaBox.get();
}

CDrawerBox* GetDrawerBox()
{
    if (!g_DrawerBox) g_DrawerBox = std::make_unique<CDrawerBox>();
    return g_DrawerBox.get();
}

void DropTumbaBox()
{
    g_TumbaBox.reset();
    g_DrawerBox.reset();
}

int CmdFurnitureTumba(CVexoDoc* doc)
{
    if (!doc) return 1;
    CTumbaBox* box = GetTumbaBox();
    // With a cabinet with drawers chosen, the dialog starts from it as it
    // stands now (its sizes changed since, its drawers), not from the list
    // typed last.
    std::vector<CFigure*> chosen;
    doc->GetSelectedFigures(chosen);
    // The first selected figure whose cabinet can be read wins; if there is none, the dialog keeps
    // its last values.
    for (CFigure* f : chosen)
        if (CAssembled* cabinet = CTumba::CabinetOf(f); cabinet && box->ReadFrom(cabinet)) break;
    if (RunModalBox(*box) != IDOK) return 1;
    doc->BeginUndoGroup();
    box->Generate(doc);
    doc->EndUndoGroup();
    doc->RedrawActiveView();
    return 0;
}
