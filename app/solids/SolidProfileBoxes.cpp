/*
 * Moves profile sizes and placement between dialogs and the records and parameters of a solid's
 * history. Sizes travel as expression texts: SetParams copies them from the parameters to the
 * fields, DoDataExchange between fields and controls, and ApplyParams back after OK. The two Edit
 * functions wrap this round trip for one kind of record each. A cancelled dialog leaves record and
 * parameters unchanged.
 */
#include "app/solids/SolidProfileBoxes.h"

#include "app/boxes/ValueBoxes.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/solid.h"

#include <cstdlib>

bool CProfileBox::OnInitDialog()
{
    // The names go in before the base call, which as in MFC runs the data exchange: DDX_CBIndex
    // can't select entry m_Kind in an empty list.
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_KIND)); combo && combo->GetCount() == 0)
        for (const char* name : kKindNames) combo->AddString(name);
    return CDialog::OnInitDialog();
}

void CProfileBox::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, IDC_KIND, m_Kind);
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_LENGTH, m_Length);
    DDX_Text(dx, IDC_THICKNESS, m_Thickness);
}

void CProfileBox::SetParams(CParametr* width, CParametr* height, CParametr* length, CParametr* thickness)
{
    if (width) m_Width = width->GetExpression();
    if (height) m_Height = height->GetExpression();
    if (length) m_Length = length->GetExpression();
    if (thickness) m_Thickness = thickness->GetExpression();
}

void CProfileBox::ApplyParams(CVexoDoc* doc, CParametr* width, CParametr* height, CParametr* length,
                              CParametr* thickness)
{
    // A null parameter is skipped and its field's text goes nowhere; without a document the
    // expression is set with a null owner.
    auto apply = [&](CParametr* p, const CString& text) {
        if (p) p->SetExpression(text.GetString(), doc ? doc->GetParamOwner(p) : nullptr);
    };
    apply(width, m_Width);
    apply(height, m_Height);
    apply(length, m_Length);
    apply(thickness, m_Thickness);
}

void CProfeleSectionBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_DELTA_X, m_DeltaX);
    DDX_Text(dx, IDC_DELTA_Y, m_DeltaY);
    DDX_Text(dx, IDC_ANGLE, m_Angle);
}

namespace {

int EditProfileConstruction(CParamData& data, CFigure*)
{
    auto* record = dynamic_cast<CParamDataProfileConstruction*>(&data);
    if (!record) return 1;
    CProfeleSectionBox box;
    // Two decimals are shown and read back, so OK on an untouched 12.346 stores 12.35. The width
    // of 6 pads short numbers with blanks, which atof skips.
    box.m_DeltaX = FormatString("%6.2f", record->m_DeltaX);
    box.m_DeltaY = FormatString("%6.2f", record->m_DeltaY);
    box.m_Angle = record->AngleText();
    if (RunModalBox(box) != IDOK) return 1;
    record->m_DeltaX = std::atof(box.m_DeltaX.GetString());
    record->m_DeltaY = std::atof(box.m_DeltaY.GetString());
    record->ApplyAngleText(box.m_Angle.GetString());
    return 0;
}

int EditCentredProfile(CParamData& data, CFigure* owner)
{
    auto* record = dynamic_cast<CParamDataProfile*>(&data);
    auto* solid = dynamic_cast<CSolid*>(owner);
    if (!record) return 1;
    if (!solid) return ErrorBox("fig is no CSolid!\nCParamDataProfile::Edit"), 1;
    // The record holds just the ids of the sizes, which live in the solid's parameters; OK
    // therefore writes the kind to the record and the sizes to those parameters.
    CParametr* a = solid->GetParametr(record->m_IdParamA);
    CParametr* b = solid->GetParametr(record->m_IdParamB);
    CParametr* len = solid->GetParametr(record->m_IdParamLen);
    CParametr* t = solid->GetParametr(record->m_IdParamT);
    CProfileBox box;
    box.m_Kind = static_cast<int>(record->m_ProfileKind);
    box.SetParams(a, b, len, t);
    if (RunModalBox(box) != IDOK) return 1;
    record->m_ProfileKind = static_cast<DWORD>(box.m_Kind);
    box.ApplyParams(solid->GetDocument(), a, b, len, t);
    return 0;
}

}  // namespace

void RegisterSolidProfileRecordEditors()
{
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataProfileConstruction), &EditProfileConstruction);
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataProfileEx), &EditCentredProfile);
}
