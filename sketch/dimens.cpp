#include "sketch/dimens.h"

#include "curves/segments/linkline.h"
#include "document/figure.h"
#include "document/vexodoc.h"
#include "geometry/line2p.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <cmath>
#include <cstdlib>
#include <new>

IMPLEMENT_SERIAL(CDimens, CConstraint, VERSIONABLE_SCHEMA | 1)

namespace {
// Measured and required values closer than this agree.
constexpr double kDimensTolerance = 1e-6;
}  // namespace

CDimens::CDimens(short kind, const CSelectPrim& node, const char* name) : m_Name(name ? name : "")
{
    m_Kind = kind;
    m_Prim = node;
}

void CDimens::Serialize(CArchive& ar)
{
    CConstraint::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_Value << m_Name << m_BasePrim;
        return;
    }
    ar >> m_Value >> m_Name >> m_BasePrim;
}

CConstraint* CDimens::Clone() const
{
    CDimens* copy = new (std::nothrow) CDimens(*this);
    if (!copy) ErrorBoxId(323);
    return copy;
}

short CDimens::GetKind() { return m_Name.IsEmpty() ? 0 : m_Kind; }
int CDimens::IsUpdated() { return m_Name.IsEmpty() ? 1 : Updated; }
int CDimens::IsSettled() { return m_Name.IsEmpty() ? 1 : CConstraint::IsSettled(); }
CSelectPrim CDimens::GetBasePrim() { return m_BasePrim; }

void CDimens::ReplaceFigure(DWORD oldId, const CPartID& oldPart, const CFigure* figure)
{
    if (!figure) return;
    if (m_BasePrim.ID == oldId && m_BasePrim.PartID == oldPart) {
        m_BasePrim.ID = figure->m_ID;
        m_BasePrim.PartID = figure->m_PartID;
    }
    CConstraint::ReplaceFigure(oldId, oldPart, figure);
}

void CDimens::SetPartID(const CPartID& id)
{
    CConstraint::SetPartID(id);
    m_BasePrim.PartID = id;
}

double CDimens::GetValue() const
{
    if (m_Name.IsEmpty()) return m_Value;
    const CFigure* sketch = GetFigure();
    CVexoDoc* doc = sketch ? sketch->GetDocument() : nullptr;
    if (!doc) doc = GetActiveDocumentForFigures();
    if (doc) return doc->GetValueParam(sketch ? sketch->m_PartID : CPartID(), m_Name.GetString());
    return std::atof(m_Name.GetString());
}

int CDimens::GetTargetValue(double& value)
{
    value = GetValue();
    return 0;
}

bool CDimens::NodePoint(const CSelectPrim& prim, CPoint3d& out) const
{
    CLinkOwner* sketch = GetSketch();
    if (!sketch) return false;
    const CLinkLine* link = sketch->GetLinkById(prim.SubIndex);
    if (!link || prim.Index < 0 || prim.Index >= link->m_num) return false;
    out = link->PointXYZ(prim.Index);
    return true;
}

int CDimens::Measure(double& value) const
{
    CPoint3d node;
    if (!NodePoint(m_Prim, node)) return 1;
    if (m_Kind == CONSTR_LENGTH_CONST) {
        const CLinkLine* link = GetElement();
        if (!link) return 1;
        value = link->GetLength();
        return 0;
    }
    CPoint3d base;
    if (m_BasePrim.ID == 0 || !NodePoint(m_BasePrim, base)) base = CPoint3d();
    value = m_Kind == CONSTR_X_CONST ? node.x - base.x : node.y - base.y;
    return 0;
}

int CDimens::GetLocusLine(LINE_2P& out, const CSystemCoord* /*frame*/)
{
    if (m_Kind != CONSTR_X_CONST && m_Kind != CONSTR_Y_CONST) return 1;
    CPoint3d base;
    if (m_BasePrim.ID == 0 || !NodePoint(m_BasePrim, base)) base = CPoint3d();
    const double v = GetValue();
    if (m_Kind == CONSTR_X_CONST) {
        const double x = base.x + v;
        out.Set(CPoint3d(x, base.y - 1000.0, 0.0), CPoint3d(x, base.y + 1000.0, 0.0));
    } else {
        const double y = base.y + v;
        out.Set(CPoint3d(base.x - 1000.0, y, 0.0), CPoint3d(base.x + 1000.0, y, 0.0));
    }
    return 0;
}

int CDimens::Enforce(const CSystemCoord* frame)
{
    if (m_Name.IsEmpty()) return 0;
    CLinkLine* link = GetElement();
    if (!link || m_Prim.Index < 0 || m_Prim.Index >= link->m_num) return 1;
    if (m_Kind == CONSTR_LENGTH_CONST) {
        const double v = GetValue();
        if (!(v > 0.0)) return 1;
        CPoint3d u;
        if (link->GetStartDirection(u) != 0) return 1;
        Updated = 1;
        return link->SetPoint(link->m_num - 1, link->PointXYZ(0) + u * v, 1);
    }
    LINE_2P locus;
    if (GetLocusLine(locus, frame) != 0) return 1;
    CPoint3d foot;
    if (locus.Foot(link->PointXYZ(m_Prim.Index), foot) != 0) return 1;
    Updated = 1;
    return link->SetPoint(m_Prim.Index, foot, 1);
}

int CDimens::Check(const CSystemCoord* /*frame*/)
{
    if (m_Name.IsEmpty()) return 0;
    double measured = 0.0;
    if (Measure(measured) != 0) return 1;
    m_Value = measured;
    const double v = GetValue();
    if (m_Kind == CONSTR_LENGTH_CONST) return std::fabs(std::fabs(v) - measured) > kDimensTolerance * 100 ? 2 : 0;
    return std::fabs(v - measured) > kDimensTolerance * 100 ? 2 : 0;
}
