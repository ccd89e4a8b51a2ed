/*
 * Connects the selection box's controls to the document's CSelection, which holds the type mask,
 * the action and the chosen figures. Picking runs as a loop: BeginSelection installs
 * SelectBoxWork, a press makes it set SelectBoxDone as the drag-end callback, and the release is
 * taken there and SelectBoxWork installed again. OK and Cancel end that loop; OK then finishes the
 * selection, while Cancel frees it. Select-all reads only the CSelection, so it also works from
 * the menu command with no box made.
 */
#include "app/boxes/SelectBox.h"

#include "app/boxes/LineStyleBox.h"
#include "app/boxes/ValueBoxes.h"
#include "document/figure.h"
#include "document/pick_view.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "platform/shell.h"

#include <memory>

namespace {

constexpr UINT kCmdSelect = 32817;
constexpr UINT kCmdSelectAll = 33023;
constexpr UINT IDS_SELECT_OBJECTS = 289;  // "Выбирайте объекты (Ctrl удалить из списка)."
// Knots (type 30) are chosen otherwise, one by one.
constexpr WORD kTypeKnot = 30;

SelectColourChooser g_ChooseColour;

// The colour passed in is the dialog's starting value and is left unchanged when the user cancels.
bool ChooseColour(COLORREF& colour)
{
    if (g_ChooseColour) return g_ChooseColour(colour);
    CColorDialog dialog(colour);
    if (dialog.DoModal() != IDOK) return false;
    colour = dialog.GetColor();
    return true;
}

}  // namespace

// The rows stand in display order, not in order of type; the type alone decides which mask bit a
// row controls.
const CSelectBox::FilterRow CSelectBox::kFilterRows[14] = {
    {"Точка", 1},        {"Ломаная", 3},  {"Окружность", 4}, {"Сплайн", 5},           {"Кривая 2-го пор.", 6},
    {"Эскиз", 7},        {"Сетка", 15},   {"Поверхность", 12}, {"Тело", 17},          {"Текст", 26},
    {"Размер", 27},      {"Траектория Фрезы", 11}, {"Кромка", 8}, {"Свет", 18},
};

void SetSelectColourChooser(SelectColourChooser chooser) { g_ChooseColour = std::move(chooser); }

CSelectBox* GetSelectBox(CVexoDoc* doc, bool make)
{
    if (!doc) return nullptr;
    if (!doc->m_Selection.Window() && make) doc->m_Selection.SetWindow(std::make_unique<CSelectBox>(doc));
    // Gives null when no window exists and none was to be made, or when the selection's window is
    // of another class.
    return dynamic_cast<CSelectBox*>(doc->m_Selection.Window());
}

CSelectBox::CSelectBox(CVexoDoc* doc) : CDialog(IDD, nullptr), m_pDoc(doc) {}

// Needs a non-null m_pDoc. UpdateFilter and ReadFilter do not check it themselves, so their
// callers must.
CSelection& CSelectBox::Selection() { return m_pDoc->m_Selection; }

bool CSelectBox::OnInitDialog()
{
    m_Filling = true;
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ACTION))) {
        combo->ResetContent();
        for (const char* item : {"Видимое", "По цвету", "По типу лини"}) combo->AddString(item);
        combo->SetCurSel(0);
    }
    m_Filling = false;
    // Set together with the combo's first row, so that the list and the selection name the same
    // action.
    if (m_pDoc) Selection().m_Action = CSelection::ACTION_VISIBLE;
    return CDialog::OnInitDialog();
}

void CSelectBox::DoDataExchange(CDataExchange* dx)
{
    if (!m_pDoc) return;
    // The filter list's value is the type mask; it is exchanged whole, row
    // by row, never as one current row.
    if (dx->m_bProbe) {
        // A probe pass gets a throwaway index, so it neither reads the mask from the list nor
        // refills the list.
        int none = -1;
        DDX_LBIndex(dx, IDC_FILTER, none);
    } else if (dx->m_bSaveAndValidate) {
        ReadFilter();
    } else {
        UpdateFilter();
    }
    // The old value is saved and put back rather than cleared, because the exchange can run while
    // the box is already filling. Without the flag, a notification from the combo would start
    // another UpdateData inside this one.
    const bool filling = m_Filling;
    m_Filling = true;
    DDX_CBIndex(dx, IDC_ACTION, Selection().m_Action);
    m_Filling = filling;
}

int CSelectBox::UpdateFilter()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_FILTER));
    if (!list) {
        ErrorBox("list==NULL!\nCSelectBox::UpdateFilter");
        return 1;
    }
    const bool filling = m_Filling;
    m_Filling = true;
    list->ResetContent();
    int result = 0;
    for (const FilterRow& row : kFilterRows) {
        const int i = list->AddString(row.name);
        if (i < 0) {
            ErrorBox("rez==LB_ERR!");
            result = 1;
            break;
        }
        // Type n takes bit n - 1: type 5 gives 16, type 17 gives 65536. The bit is stored with the
        // item at the index AddString returned, so reading back does not depend on row order.
        list->SetItemData(i, DWORD_PTR{1} << (row.type - 1));
        if (Selection().Accepts(row.type)) list->SetSel(i, true);
    }
    // Reached after a failed row as well, since the loop breaks instead of returning; otherwise
    // the box would go on ignoring the user's changes.
    m_Filling = filling;
    return result;
}

int CSelectBox::ReadFilter()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_FILTER));
    if (!list) {
        ErrorBox("list==NULL!\nCSelectBox::UpdateFilter");
        return 1;
    }
    // The mask is built anew from the group bit, which no row controls. With types 1 and 5
    // selected it becomes that bit plus 1 and 16; bits of types that have no row are dropped.
    DWORD mask = CSelection::kGroupBit;
    int taken = 0;
    for (int i : list->GetSelItems()) {
        if (taken++ == 14) break;
        mask |= static_cast<DWORD>(list->GetItemData(i));
    }
    Selection().m_Mask = mask;
    return 0;
}

void CSelectBox::OnControlChange(UINT id)
{
    if (m_Filling || !m_pDoc) return;
    if (id == IDC_FILTER) ReadFilter();
    else if (id == IDC_ACTION) UpdateData(true);
}

void CSelectBox::OnButton(UINT id)
{
    if (id == IDC_SELECT_ALL) ApplySelectAll(m_pDoc);
    else CDialog::OnButton(id);
}

void CSelectBox::HideSelectionWindow()
{
    if (GetSafeHwnd()) ShowWindow(SW_HIDE);
}

void CSelectBox::CloseSelectionWindow()
{
    if (!GetSafeHwnd()) return;
    // The plain OK: the controls' values are taken, nothing is finished.
    UpdateData(true);
    ShowWindow(SW_HIDE);
}

void CSelectBox::BeginSelection(DWORD mask, WorkFunction finish)
{
    if (!m_pDoc) {
        ErrorBox("pDoc==NULL!");
        return;
    }
    // The window must exist before UpdateFilter, which needs its list. If it cannot be made, the
    // selection keeps its former mask and finish command.
    if (!GetSafeHwnd() && !Create(nullptr)) return;
    m_pDoc->CloseModelessBoxes();
    CSelection& sel = Selection();
    sel.m_Finish = finish;
    // The exclusive or flips the grid bit: a mask passed with it is stored without it, and the
    // other way round.
    sel.m_Mask = mask ^ CSelection::kGridBit;
    UpdateFilter();
    ShowWindow(SW_SHOW);
    m_pDoc->SelectRectById(&SelectBoxWork, IDS_SELECT_OBJECTS, this);
    // OnInitDialog resets the action only when the window is made; a box shown again would still
    // have the last one, so it is reset here too.
    m_Filling = true;
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ACTION))) combo->SetCurSel(0);
    m_Filling = false;
    sel.m_Action = CSelection::ACTION_VISIBLE;
}

// Reads no controls, since OnControlChange has already stored each change. Finish comes last: a
// command it starts may set up its own scan or show this box again, which the calls before it
// would otherwise undo.
void CSelectBox::OnOK()
{
    if (!m_pDoc) return;
    m_pDoc->end_scan();
    ShowWindow(SW_HIDE);
    Selection().Finish();
}

void CSelectBox::OnCancel()
{
    if (!m_pDoc) return;
    m_pDoc->end_scan();
    // The finish command is not called; the redraw below shows the view without the freed
    // selection.
    Selection().FreeSelected();
    ShowWindow(SW_HIDE);
    m_pDoc->RedrawActiveView();
}

void ApplySelectAll(CVexoDoc* doc)
{
    if (!doc) return;
    CSelection& sel = doc->m_Selection;
    // Tested before the mask is changed, so a refusal leaves the selection as it was.
    if (sel.Accepts(kTypeKnot)) {
        InfoBox("Узлы так не выбираются.");
        return;
    }
    sel.m_Mask ^= CSelection::kGridBit;
    switch (sel.m_Action) {
    case CSelection::ACTION_COLOUR: {
        COLORREF colour = 0;
        // The colour dialog opens on the first selected figure's colour, or on black when nothing
        // is selected.
        if (sel.GetCount() > 0)
            if (CFigure* first = sel.GetFigure(0)) colour = first->m_Color;
        if (ChooseColour(colour)) sel.AddByColour(colour);
        break;
    }
    case CSelection::ACTION_LINE_STYLE: {
        // A box of its own, without a document: it only asks for the type.
        CLineStyleBox box;
        if (RunModalBox(box) == IDOK) sel.AddByLineStyle(box.GetStyleCode());
        break;
    }
    // Also takes any action value not named above.
    default: sel.AddVisible(); break;
    }
}

// Both work on the document's own box: a box lives exactly as long as its
// document.
void SelectBoxWork(int flag, CVexoDoc* doc, void*)
{
    // Only the low 16 bits count: 0x10000 passes, 0x0001 is ignored.
    if ((flag & 0xFFFF) || !doc) return;
    doc->m_DragEndCallback = &SelectBoxDone;
}

void SelectBoxDone(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    auto* view = static_cast<CView3d*>(argument);
    doc->m_Selection.TakeRelease(view);
    // Looks for the box without making one; with none, picking still goes on and null is passed as
    // the argument.
    CSelectBox* box = GetSelectBox(doc, false);
    if (box && box->GetSafeHwnd()) box->SetFocus();
    if (CPickView* picker = GetInteractionHooks().GetPicker(view)) picker->Redraw();
    // Waits for the next press; without this the selection would end after one click or rectangle.
    doc->SelectRectById(&SelectBoxWork, IDS_SELECT_OBJECTS, box);
}

void RegisterSelectionCommands(CVexoDoc* doc)
{
    // A second registration for the same document does nothing; the test on the first command
    // stands for both.
    if (!doc || doc->HasCommand(kCmdSelect)) return;
    auto hasFigures = [doc](CCmdUI* ui) { ui->Enable(doc->GetNumFigure(0) > 0); };
    doc->OnCommand(kCmdSelect, [doc] {
        // No finish command is given, as nothing waits for the result of a selection started from
        // the menu.
        if (CSelectBox* box = GetSelectBox(doc, true)) box->BeginSelection(CSelection::kDefaultMask, nullptr);
    });
    doc->OnUpdateCommand(kCmdSelect, hasFigures);
    doc->OnCommand(kCmdSelectAll, [doc] { ApplySelectAll(doc); });
    doc->OnUpdateCommand(kCmdSelectAll, hasFigures);
}
