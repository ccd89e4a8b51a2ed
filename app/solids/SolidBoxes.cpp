#include "app/solids/SolidBoxes.h"

#include "app/boxes/ValueBoxes.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/solid.h"

namespace {

// The parameter takes the field's text as expression, evaluated in the
// table that holds it, and the name field as name.
void Apply(CVexoDoc* doc, CParametr* p, const CString& name, const CString& value)
{
    if (!p) return;
    p->SetExpression(value.GetString(), doc ? doc->GetParamOwner(p) : nullptr);
    p->SetName(name.GetString());
}

}  // namespace

void CBlockBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_X, m_X);
    DDX_Text(dx, IDC_Y, m_Y);
    DDX_Text(dx, IDC_Z, m_Z);
    DDX_Text(dx, IDC_NAME_X, m_NameX);
    DDX_Text(dx, IDC_NAME_Y, m_NameY);
    DDX_Text(dx, IDC_NAME_Z, m_NameZ);
}

void CBlockBox::SetParams(CParametr* dx, CParametr* dy, CParametr* dz)
{
    if (!dx || !dy || !dz) return;
    m_X = dx->GetExpression();
    m_Y = dy->GetExpression();
    m_Z = dz->GetExpression();
    m_NameX = dx->GetName();
    m_NameY = dy->GetName();
    m_NameZ = dz->GetName();
}

void CBlockBox::ApplyParams(CVexoDoc* doc, CParametr* dx, CParametr* dy, CParametr* dz)
{
    if (!dx || !dy || !dz) return;
    Apply(doc, dx, m_NameX, m_X);
    Apply(doc, dy, m_NameY, m_Y);
    Apply(doc, dz, m_NameZ, m_Z);
}

void CCylinderBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_DIAMETER, m_Diameter);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_NAME_DIAMETER, m_NameDiameter);
    DDX_Text(dx, IDC_NAME_HEIGHT, m_NameHeight);
}

void CCylinderBox::SetParams(CParametr* diameter, CParametr* height)
{
    if (!diameter || !height) return;
    m_Diameter = diameter->GetExpression();
    m_Height = height->GetExpression();
    m_NameDiameter = diameter->GetName();
    m_NameHeight = height->GetName();
}

void CCylinderBox::ApplyParams(CVexoDoc* doc, CParametr* diameter, CParametr* height)
{
    if (!diameter || !height) return;
    Apply(doc, diameter, m_NameDiameter, m_Diameter);
    Apply(doc, height, m_NameHeight, m_Height);
}

// ---- The steps' editors ---------------------------------------------------------------

namespace {

// A size given back through the solid: the same name changes the
// parameter's expression (its changed flag set), a new name makes a new
// parameter that the dimension then shows; the id the record keeps.
DWORD Rebind(CSolid* solid, DWORD id, const CString& name, const CString& value)
{
    const DWORD made = solid->UpdateParametr(1, id, name.GetString(), value.GetString());
    return made ? made : id;
}

int EditBlock(CParamData& data, CFigure* owner)
{
    auto* record = dynamic_cast<CParamDataBlock*>(&data);
    auto* solid = dynamic_cast<CSolid*>(owner);
    if (!record) return 1;
    // A block step belongs to a solid; on any other figure it cannot be
    // edited, and the user is told rather than left with nothing happening.
    if (!solid) return ErrorBox("fig is no CSolid!\nCParamDataBlock::Edit"), 1;
    CBlockBox box;
    box.SetParams(solid->GetParametr(record->m_IdDx), solid->GetParametr(record->m_IdDy),
                  solid->GetParametr(record->m_IdDz));
    if (RunModalBox(box) == IDOK) {
        record->m_IdDx = Rebind(solid, record->m_IdDx, box.m_NameX, box.m_X);
        record->m_IdDy = Rebind(solid, record->m_IdDy, box.m_NameY, box.m_Y);
        record->m_IdDz = Rebind(solid, record->m_IdDz, box.m_NameZ, box.m_Z);
    }
    return 0;
}

int EditCylinder(CParamData& data, CFigure* owner)
{
    auto* record = dynamic_cast<CParamDataCylinder*>(&data);
    auto* solid = dynamic_cast<CSolid*>(owner);
    if (!record) return 1;
    if (!solid) return ErrorBox("fig is no CSolid!\nCParamDataCylinder::Edit"), 1;
    CCylinderBox box;
    box.SetParams(solid->GetParametr(record->m_IdDiameter), solid->GetParametr(record->m_IdHeight));
    if (RunModalBox(box) != IDOK) return 1;
    record->m_IdDiameter = Rebind(solid, record->m_IdDiameter, box.m_NameDiameter, box.m_Diameter);
    record->m_IdHeight = Rebind(solid, record->m_IdHeight, box.m_NameHeight, box.m_Height);
    return 0;
}

}  // namespace

void RegisterSolidRecordEditors()
{
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataBlock), &EditBlock);
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataCylinder), &EditCylinder);
}
