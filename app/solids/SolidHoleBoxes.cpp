/*
 * Carries a hole's sizes, flags and counts between the dialog fields, the parameters and the
 * step's history record. SetHole fills the member texts before the box runs, the data exchange
 * moves them to and from the controls, and GetHole writes them back into the parameters after OK.
 * The step's editor runs this whole round and then copies the flags and counts into the record;
 * the sizes need no copy, since they live in the parameters. A null parameter is skipped in both
 * directions.
 */
#include "app/solids/SolidHoleBoxes.h"

#include "app/boxes/ValueBoxes.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/hole_record.h"
#include "solids/paramdata.h"
#include "solids/solid.h"

#include <initializer_list>

namespace {

void Show(CDialog* box, std::initializer_list<UINT> ids, bool show)
{
    for (UINT id : ids)
        if (CWnd* w = box->GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// A null parameter leaves both texts alone, so a fresh box goes on showing its default, such as
// "5" for the diameter.
void Take(const CParametr* p, CString& name, CString& value)
{
    if (!p) return;
    name = p->GetName();
    value = p->GetExpression();
}

void Give(CVexoDoc* doc, CParametr* p, const CString& name, const CString& value)
{
    if (!p) return;
    p->SetExpression(value.GetString(), doc ? doc->GetParamOwner(p) : nullptr);
    p->SetName(name.GetString());
}

}  // namespace

void CHoleBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Radio(dx, IDC_BLIND, m_Kind);
    DDX_Text(dx, IDC_DIAMETER, m_Diameter);
    DDX_Text(dx, IDC_NAME_DIAMETER, m_NameDiameter);
    DDX_Text(dx, IDC_DEPTH, m_Depth);
    DDX_Text(dx, IDC_NAME_DEPTH, m_NameDepth);
    DDX_Check(dx, IDC_THREADED, m_Threaded);
    DDX_Text(dx, IDC_THREAD, m_ThreadLength);
    DDX_Text(dx, IDC_NAME_THREAD, m_NameThreadLength);
    DDX_Text(dx, IDC_L1, m_L1);
    DDX_Text(dx, IDC_NAME_L1, m_NameL1);
    DDX_Text(dx, IDC_L2, m_L2);
    DDX_Text(dx, IDC_NAME_L2, m_NameL2);
    DDX_Text(dx, IDC_COUNT1, m_Count1);
    // Each range check follows the exchange of its own field, as the DDV functions need: 1024
    // passes and 1025 is refused.
    DDV_MinMaxUInt(dx, m_Count1, 0, kMaxCount);
    DDX_Text(dx, IDC_STEP1, m_Step1);
    DDX_Text(dx, IDC_COUNT2, m_Count2);
    DDV_MinMaxUInt(dx, m_Count2, 0, kMaxCount);
    DDX_Text(dx, IDC_STEP2, m_Step2);
}

bool CHoleBox::OnInitDialog()
{
    // The base call puts the members into the controls; ShowRows reads the check states from
    // there, so it must come second.
    CDialog::OnInitDialog();
    ShowRows();
    return true;
}

void CHoleBox::ShowRows()
{
    // The buttons are asked, not m_Threaded and m_Kind, which lag behind until the next data
    // exchange.
    const bool threaded = IsDlgButtonChecked(IDC_THREADED) != 0;
    const bool blind = IsDlgButtonChecked(IDC_BLIND) != 0;
    Show(this, {IDC_THREAD, IDC_NAME_THREAD, IDC_THREAD_LABEL1, IDC_THREAD_LABEL2}, threaded);
    Show(this, {IDC_DEPTH, IDC_NAME_DEPTH, IDC_DEPTH_LABEL}, blind);
}

void CHoleBox::OnButton(UINT id)
{
    switch (id) {
    case IDC_THREADED:
    case IDC_BLIND:
    // The other kind buttons lead to ShowRows too, because choosing one of them is what hides the
    // depth row again.
    case IDC_THROUGH:
    case IDC_THROUGH2:
    case IDC_TO_SURFACE:
        ShowRows();
        return;
    default:
        CDialog::OnButton(id);
    }
}

int CHoleBox::SetHole(const HOLE_STRUCT* hole)
{
    if (!hole) {
        ErrorBox("Ptr==NULL!");
        return 1;
    }
    Take(hole->m_Dist1, m_NameL1, m_L1);
    Take(hole->m_Dist2, m_NameL2, m_L2);
    Take(hole->m_Diameter, m_NameDiameter, m_Diameter);
    Take(hole->m_Depth, m_NameDepth, m_Depth);
    Take(hole->m_ThreadLength, m_NameThreadLength, m_ThreadLength);
    m_Threaded = hole->m_Threaded ? TRUE : FALSE;
    m_Kind = hole->m_HoleKind;
    m_Count1 = static_cast<UINT>(hole->m_Count1);
    m_Count2 = static_cast<UINT>(hole->m_Count2);
    if (hole->m_Step1) m_Step1 = hole->m_Step1->GetExpression();
    if (hole->m_Step2) m_Step2 = hole->m_Step2->GetExpression();
    return 0;
}

int CHoleBox::GetHole(HOLE_STRUCT* hole, CVexoDoc* doc)
{
    if (!hole) {
        ErrorBox("Ptr==NULL!");
        return 1;
    }
    Give(doc, hole->m_Dist1, m_NameL1, m_L1);
    Give(doc, hole->m_Dist2, m_NameL2, m_L2);
    Give(doc, hole->m_Diameter, m_NameDiameter, m_Diameter);
    Give(doc, hole->m_Depth, m_NameDepth, m_Depth);
    Give(doc, hole->m_ThreadLength, m_NameThreadLength, m_ThreadLength);
    for (auto [p, text] : {std::pair{hole->m_Step1, &m_Step1}, std::pair{hole->m_Step2, &m_Step2}})
        if (p) p->SetExpression(text->GetString(), doc ? doc->GetParamOwner(p) : nullptr);
    hole->m_Threaded = m_Threaded ? 1 : 0;
    hole->m_HoleKind = m_Kind;
    hole->m_Count1 = static_cast<int>(m_Count1);
    hole->m_Count2 = static_cast<int>(m_Count2);
    return 0;
}

// ---- The step's editor ----------------------------------------------------------------

namespace {

// Returns 0 only when the user confirmed; Cancel gives 1 with the record and its parameters
// untouched.
int EditHole(CParamData& data, CFigure* owner)
{
    auto* record = dynamic_cast<CParamDataHole*>(&data);
    auto* solid = dynamic_cast<CSolid*>(owner);
    if (!record) return 1;
    if (!solid) return ErrorBox("fig is no CSolid!\nCParamDataHole::Edit"), 1;
    HOLE_STRUCT hole;
    HoleFromRecord(*solid, *record, hole);
    // The dialog shows the steps even while their counts are 0.
    hole.m_Step1 = record->m_IdStep1 ? solid->GetParametr(record->m_IdStep1) : nullptr;
    hole.m_Step2 = record->m_IdStep2 ? solid->GetParametr(record->m_IdStep2) : nullptr;
    // A local box starts from the defaults each time, so no text of an earlier edited step can
    // show for a parameter this step lacks.
    CHoleBox box;
    box.SetHole(&hole);
    if (RunModalBox(box) != IDOK) return 1;
    // Must run before the copying below, which takes the answers from hole. m_HoleLead has no
    // field in the box and goes back as it stood before the dialog.
    box.GetHole(&hole, solid->GetDocument());
    record->m_HoleLead = hole.m_HoleLead;
    record->m_HoleKind = static_cast<DWORD>(hole.m_HoleKind);
    record->m_Threaded = static_cast<DWORD>(hole.m_Threaded);
    record->m_Count1 = static_cast<DWORD>(hole.m_Count1);
    record->m_Count2 = static_cast<DWORD>(hole.m_Count2);
    return 0;
}

}  // namespace

void RegisterHoleRecordEditor() { RegisterParamDataEditor(RUNTIME_CLASS(CParamDataHole), &EditHole); }
