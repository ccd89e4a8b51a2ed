/*
 * Moves texts between dialog fields and the parameters of a solid, and lets a stored wire, sheet,
 * profile or frame step be edited again. An editor looks up the step's parameters by the ids in
 * its record, fills a box, runs it modally and writes back only after OK. Wire, sheet and frame go
 * through Rebind, which can change the ids in the record; the profile writes into its parameters
 * directly and its ids stay. Editors return 0 when the record was updated and 1 when it was left
 * alone.
 */
#include "app/solids/SolidWireBoxes.h"

#include "app/boxes/ValueBoxes.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/solid.h"

namespace {

// A null parameter is skipped, so callers may pass one they did not find. Without a document the
// expression is set with a null owner; a null name leaves the parameter's name as it is.
void Apply(CVexoDoc* doc, CParametr* p, const CString* name, const CString& value)
{
    if (!p) return;
    p->SetExpression(value.GetString(), doc ? doc->GetParamOwner(p) : nullptr);
    if (name) p->SetName(name->GetString());
}

void FillCombo(CDialog& box, UINT id, const char* const* items, int count)
{
    // Only an empty list is filled, so a second call adds no duplicates.
    if (auto* combo = static_cast<CComboBox*>(box.GetDlgItem(id)); combo && combo->GetCount() == 0)
        for (int i = 0; i < count; ++i) combo->AddString(items[i]);
}

}  // namespace

// ---- Wire ----------------------------------------------------------------------------------------

void CWireBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NAME, m_Name);
    DDX_Text(dx, IDC_DIAMETER, m_Diameter);
}

void CWireBox::WriteParam(CVexoDoc* doc, CParametr* diameter) { Apply(doc, diameter, &m_Name, m_Diameter); }

// ---- Sheet ----------------------------------------------------------------------------------------

void CSheet1Box::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_THICK, m_Thick);
    DDX_Text(dx, IDC_DEPTH, m_Depth);
    DDX_Text(dx, IDC_NAME_THICK, m_NameThick);
    DDX_Text(dx, IDC_NAME_DEPTH, m_NameDepth);
    // The control named is the first of its radio group, and m_Side is the zero-based place of the
    // chosen button, 0 for IDC_LEFT.
    DDX_Radio(dx, IDC_LEFT, m_Side);
}

void CSheet1Box::SetParams(CParametr* thick, CParametr* depth, int side)
{
    // With either parameter missing nothing is taken over, the side included, and the box keeps
    // the values it had.
    if (!thick || !depth) return;
    m_Thick = thick->GetExpression();
    m_Depth = depth->GetExpression();
    m_NameThick = thick->GetName();
    m_NameDepth = depth->GetName();
    m_Side = side;
}

void CSheet1Box::ApplyParams(CVexoDoc* doc, CParametr* thick, CParametr* depth)
{
    // Both or neither: Apply alone would still write the one that is present.
    if (!thick || !depth) return;
    Apply(doc, thick, &m_NameThick, m_Thick);
    Apply(doc, depth, &m_NameDepth, m_Depth);
}

// ---- Frame ------------------------------------------------------------------------------------------

const char* const CFrameBox::kMaterials[5] = {"Белый", "Бук", "Ольха", "Дуб", "Красное дерево"};

void CFrameBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_NAME_WIDTH, m_NameWidth);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_NAME_HEIGHT, m_NameHeight);
    // The index is what gets stored, so the order of kMaterials is part of the data: 1 means the
    // second entry. New materials belong at the end, with the count in OnInitDialog raised.
    DDX_CBIndex(dx, IDC_MATERIAL, m_Material);
}

bool CFrameBox::OnInitDialog()
{
    // The list must be filled before the base call, which loads the fields into the controls; an
    // index cannot be selected in an empty list.
    FillCombo(*this, IDC_MATERIAL, kMaterials, 5);
    return CDialog::OnInitDialog();
}

// ---- The steps' editors --------------------------------------------------------------------------

namespace {

// A size given back through the solid: the same name changes the
// parameter's expression, a new name makes a new parameter the dimension
// then shows; the id the record keeps.
DWORD Rebind(CSolid* solid, DWORD id, const CString& name, const CString& value)
{
    const DWORD made = solid->UpdateParametr(1, id, name.GetString(), value.GetString());
    // For a record holding id 7, a result of 9 moves it to 9, while 0 leaves it on 7.
    return made ? made : id;
}

int EditWire(CParamData& data, CFigure* owner)
{
    auto* record = dynamic_cast<CParamDataWire*>(&data);
    auto* solid = dynamic_cast<CSolid*>(owner);
    if (!record) return 1;
    if (!solid) return ErrorBox("fig==NULL"), 1;
    CWireBox box;
    // If the id finds no parameter, the box opens with its own defaults, an empty name and "10".
    if (CParametr* d = solid->GetParametr(record->m_IdDiameter)) {
        box.m_Name = d->GetName();
        box.m_Diameter = d->GetExpression();
    }
    if (RunModalBox(box) != IDOK) return 1;
    record->m_IdDiameter = Rebind(solid, record->m_IdDiameter, box.m_Name, box.m_Diameter);
    return 0;
}

int EditSheet(CParamData& data, CFigure* owner)
{
    auto* record = dynamic_cast<CParamDataSheet*>(&data);
    auto* solid = dynamic_cast<CSolid*>(owner);
    if (!record) return 1;
    if (!solid) return ErrorBox("fig==NULL"), 1;
    CSheet1Box box;
    box.SetParams(solid->GetParametr(record->m_IdThick), solid->GetParametr(record->m_IdDepth), record->m_Side);
    if (RunModalBox(box) != IDOK) return 1;
    record->m_IdThick = Rebind(solid, record->m_IdThick, box.m_NameThick, box.m_Thick);
    record->m_IdDepth = Rebind(solid, record->m_IdDepth, box.m_NameDepth, box.m_Depth);
    record->m_Side = static_cast<BYTE>(box.m_Side);
    return 0;
}

int EditProfile(CParamData& data, CFigure* owner)
{
    auto* record = dynamic_cast<CParamDataProfile*>(&data);
    auto* solid = dynamic_cast<CSolid*>(owner);
    if (!record) return 1;
    if (!solid) return ErrorBox("fig==NULL"), 1;
    // These pointers are used again after the box closes, so the parameters must outlive the modal
    // run.
    CParametr* a = solid->GetParametr(record->m_IdParamA);
    CParametr* b = solid->GetParametr(record->m_IdParamB);
    CParametr* len = solid->GetParametr(record->m_IdParamLen);
    CParametr* t = solid->GetParametr(record->m_IdParamT);
    CProfileBox box;
    box.SetParams(a, b, len, t);
    box.m_Kind = static_cast<int>(record->m_ProfileKind);
    if (RunModalBox(box) != IDOK) return 1;
    box.ApplyParams(solid->GetDocument(), a, b, len, t);
    // This path bypasses Rebind, so the parameters found are marked changed here, even when their
    // texts stayed the same.
    for (CParametr* p : {a, b, len, t})
        if (p) p->m_Changed = 1;
    record->m_ProfileKind = static_cast<DWORD>(box.m_Kind);
    return 0;
}

int EditFrame(CParamData& data, CFigure* owner)
{
    auto* record = dynamic_cast<CParamDataFrame*>(&data);
    auto* solid = dynamic_cast<CSolid*>(owner);
    if (!record) return 1;
    if (!solid) return ErrorBox("fig==NULL"), 1;
    CFrameBox box;
    // Width and height are looked up independently: a missing one shows its default while the
    // other shows its real value.
    if (CParametr* w = solid->GetParametr(record->m_IdWidth)) {
        box.m_Width = w->GetExpression();
        box.m_NameWidth = w->GetName();
    }
    if (CParametr* h = solid->GetParametr(record->m_IdHeight)) {
        box.m_Height = h->GetExpression();
        box.m_NameHeight = h->GetName();
    }
    box.m_Material = static_cast<int>(record->m_Material);
    if (RunModalBox(box) != IDOK) return 1;
    record->m_IdHeight = Rebind(solid, record->m_IdHeight, box.m_NameHeight, box.m_Height);
    record->m_IdWidth = Rebind(solid, record->m_IdWidth, box.m_NameWidth, box.m_Width);
    record->m_Material = static_cast<DWORD>(box.m_Material);
    return 0;
}

}  // namespace

void RegisterWireRecordEditors()
{
    // Each editor casts the record to the class it is registered for here and returns 1 on a
    // mismatch, so the pairs must stay matched.
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataWire), &EditWire);
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataSheet), &EditSheet);
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataProfile), &EditProfile);
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataFrame), &EditFrame);
}
