#include "document/lightsrc.h"

#include "document/layer.h"
#include "document/vexodoc.h"
#include "platform/archive.h"
#include "platform/messages.h"

IMPLEMENT_SERIAL(CLightSrc, CFigure, VERSIONABLE_SCHEMA | 1)

bool g_bLightDisplayOff = false;
bool g_bLightMarkersDrawn = false;

CLightSrc::CLightSrc() : CFigure(FIG_TYPE_LIGHT, kDefaultColor) { SetDefaults(); }

CLightSrc::CLightSrc(const CPoint3d& position) : CLightSrc()
{
    m_Name.Format("LightSrc %d", static_cast<int>(m_ID));
    m_Position = position;
}

void CLightSrc::SetDefaults()
{
    if (m_pDoc) {
        DWORD number = 0;
        if (m_pDoc->FindLayer("Light Src", number) == 0) m_Layer = number;
    }
    m_Kind = kOmni;
    for (int i = 0; i < 4; ++i) {
        m_Ambient[i] = 0.7f;
        m_Diffuse[i] = 0.8f;
        m_Specular[i] = 0.8f;
    }
    m_Direction = CPoint3d(0, 0, -1);
    m_ConeAngle = 20;
    m_FalloffAngle = 50;
    m_SpotExponent = 0;
    m_Range = 100000.0f;
    m_ConstantAttenuation = 1.0f;
    m_LinearAttenuation = 0.0f;
    m_QuadraticAttenuation = 0.0f;
    m_Size = 0.0f;
    m_ShadowDensity = 0.5f;
}

void CLightSrc::CopySettings(const CLightSrc& o)
{
    m_Kind = o.m_Kind;
    for (int i = 0; i < 4; ++i) {
        m_Ambient[i] = o.m_Ambient[i];
        m_Diffuse[i] = o.m_Diffuse[i];
        m_Specular[i] = o.m_Specular[i];
    }
    m_ConeAngle = o.m_ConeAngle;
    m_FalloffAngle = o.m_FalloffAngle;
    m_Range = o.m_Range;
    m_ConstantAttenuation = o.m_ConstantAttenuation;
    m_LinearAttenuation = o.m_LinearAttenuation;
    m_QuadraticAttenuation = o.m_QuadraticAttenuation;
    m_Size = o.m_Size;
}

void CLightSrc::Serialize(CArchive& ar)
{
    CFigure::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_Kind;
        for (int c = 0; c < 4; ++c) ar << m_Ambient[c] << m_Diffuse[c] << m_Specular[c];
        ar << m_Position << m_Direction;
        ar << static_cast<DWORD>(m_ConeAngle) << static_cast<DWORD>(m_FalloffAngle) << static_cast<DWORD>(m_SpotExponent);
        ar << m_Range << m_ConstantAttenuation << m_LinearAttenuation << m_QuadraticAttenuation << m_Size
           << m_ShadowDensity;
        return;
    }
    ar >> m_Kind;
    for (int c = 0; c < 4; ++c) ar >> m_Ambient[c] >> m_Diffuse[c] >> m_Specular[c];
    ar >> m_Position >> m_Direction;
    DWORD cone = 0, falloff = 0, exponent = 0;
    ar >> cone >> falloff >> exponent;
    m_ConeAngle = static_cast<int>(cone);
    m_FalloffAngle = static_cast<int>(falloff);
    m_SpotExponent = static_cast<int>(exponent);
    ar >> m_Range >> m_ConstantAttenuation >> m_LinearAttenuation >> m_QuadraticAttenuation >> m_Size >> m_ShadowDensity;
}

CFigure* CLightSrc::Clone(BOOL keepId)
{
    auto* copy = new CLightSrc;
    copy->CFigure::CopyFrom(this);
    copy->CopySettings(*this);
    copy->m_Position = m_Position;
    copy->m_Direction = m_Direction;
    copy->m_SpotExponent = m_SpotExponent;
    copy->m_ShadowDensity = m_ShadowDensity;
    if (keepId)
        copy->m_ID = m_ID;
    else
        copy->m_Flags &= ~FIG_GROUPED;
    return copy;
}

BOOL CLightSrc::IsHidden()
{
    if (g_bLightDisplayOff) return TRUE;
    return CFigure::IsHidden();
}

void CLightSrc::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryToCS(o, X, Y, Z);
    m_Position.ToLocalAxes(o, X, Y, Z);
    m_Direction.DirToLocalAxes(X, Y, Z);
}

void CLightSrc::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryFromCS(o, X, Y, Z);
    m_Position.ToWorldAxes(o, X, Y, Z);
    m_Direction.DirToWorldAxes(X, Y, Z);
}

void CLightSrc::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    // The extent is the marker's: a light the views do not draw must not
    // make a fit leave room for it.
    if (g_bLightDisplayOff || !g_bLightMarkersDrawn) return;
    const CPoint3d p = X * m_Position.x + Y * m_Position.y + Z * m_Position.z;
    box.AddPoint(p - CPoint3d(10, 10, 10));
    box.AddPoint(p + CPoint3d(10, 10, 10));
}

void CLightSrc::Move(const CPoint3d& dir, double t)
{
    CFigure::Move(dir, t);
    m_Position += dir * t;
}

void CLightSrc::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d d;
    const double t = d.SetUnitDirectionLen(from, to);
    Move(d, t);
}

int CLightSrc::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim) return 1;
    if (prim->ID != m_ID) {
        ErrorBox("prim->ID!=m_ID!");
        return 1;
    }
    if (prim->Index > 0) {
        ErrorBox("BAD index of point!");
        return 1;
    }
    out = m_Position;
    return 0;
}
