/*
 * A scene light is kept as a figure whose geometry is one point and one direction, so moving,
 * picking and window selection all work on the projected or shifted m_Position. Drawing the marker
 * and opening the property dialog go out through a pair of function pointers that must be
 * installed first; until then both calls do nothing. Two global switches decide the rest: the
 * display switch hides lights and stops picking, and the marker switch also controls whether a
 * light has an extent. SharedLightFactors stands apart and computes colour scales for a set of
 * lights.
 */
#include "document/lightsrc.h"

#include "document/layer.h"
#include "document/vexodoc.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CLightSrc, CFigure, VERSIONABLE_SCHEMA | 1)

bool g_bLightDisplayOff = false;
bool g_bLightMarkersDrawn = false;

namespace {
CLightSrcHooks& LightHooks()
{
    // Built on first use, so hooks may be set from another file's static initialisation without
    // depending on the order in which files are initialised.
    static CLightSrcHooks hooks;
    return hooks;
}
}  // namespace

void SetLightSrcHooks(const CLightSrcHooks& hooks) { LightHooks() = hooks; }
const CLightSrcHooks& GetLightSrcHooks() { return LightHooks(); }

CLightSrc::CLightSrc() : CFigure(FIG_TYPE_LIGHT, kDefaultColor) { SetDefaults(); }

CLightSrc::CLightSrc(const CPoint3d& position) : CLightSrc()
{
    m_Name.Format("LightSrc %d", static_cast<int>(m_ID));
    m_Position = position;
}

SLightShares SharedLightFactors(CLightSrc* const* lights, size_t count)
{
    SLightShares shares;
    for (int slot = 0; slot < 3; ++slot)
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (size_t i = 0; i < count; ++i) {
                if (!lights[i]) continue;
                const float* colours[3] = {lights[i]->m_Ambient, lights[i]->m_Diffuse, lights[i]->m_Specular};
                const float v = colours[slot][c];
                // Infinite, NaN and negative components are left out, so one bad colour cannot
                // spoil the sum for the other lights.
                if (std::isfinite(v) && v > 0.0f) sum += v;
            }
            // Two lights with ambient 0.7 in a channel sum to 1.4, so the factor is about 0.714
            // and each gives 0.5. One such light sums to 0.7 and keeps the factor 1.
            shares.factors[slot][c] = sum > 1.0 ? static_cast<float>(1.0 / sum) : 1.0f;
        }
    return shares;
}

void CLightSrc::SetDefaults()
{
    if (m_pDoc) {
        DWORD number = 0;
        // FindLayer answers 0 when the layer exists; otherwise, as without a document, m_Layer
        // stays as it was.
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

// Position, direction, spot exponent and shadow density are not taken over; Clone copies those
// four itself. A new field has to be added here or there, or clones will carry its default.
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
        // The three colours are interleaved by channel, not written one after another. The loading
        // branch has to read in exactly this order.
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
    // The qualified call runs the base class copy alone; the light's own fields follow below.
    copy->CFigure::CopyFrom(this);
    copy->CopySettings(*this);
    copy->m_Position = m_Position;
    copy->m_Direction = m_Direction;
    copy->m_SpotExponent = m_SpotExponent;
    copy->m_ShadowDensity = m_ShadowDensity;
    copy->TakeCloneIdentity(*this, keepId);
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
    // A direction has no place, so it is turned by the axes without the origin; using the origin
    // would shift it like a point.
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
    // The marker counts as a cube with sides of 20. With unit axes a light at (5, 0, 0) gives (-5,
    // -10, -10) to (15, 10, 10).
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
    // The shift goes through the virtual Move, so both ways of moving update the same data.
    Move(d, t);
}

int CLightSrc::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim) return 1;
    if (prim->ID != m_ID) {
        ErrorBox("prim->ID!=m_ID!");
        return 1;
    }
    // A light has a single point, index 0. On each refusal out is left untouched.
    if (prim->Index > 0) {
        ErrorBox("BAD index of point!");
        return 1;
    }
    out = m_Position;
    return 0;
}

void CLightSrc::Draw3D(CView3d* view)
{
    if (IsHidden()) return;
    if (LightHooks().drawMarker) LightHooks().drawMarker(*this, view);
}

double CLightSrc::DistanceInView(const CPoint3d& p, CView3d* view)
{
    if (g_bLightDisplayOff || !view) return NO_HIT;
    CPoint3d s;
    m_Position.ProjectToView(view, s);
    // Only the projected x and y count; depth plays no part in the distance.
    return std::hypot(s.x - p.x, s.y - p.y);
}

double CLightSrc::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    const double d = DistanceInView(p, view);
    // The figure is filled in even when the distance is NO_HIT, so the caller must judge by the
    // returned distance, not by prim.
    if (prim) prim->SetFigure(this);
    return d;
}

BOOL CLightSrc::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    if (g_bLightDisplayOff || !view) return FALSE;
    CPoint3d s;
    m_Position.ProjectToView(view, s);
    // The corners may come in either order, and a point on the edge counts as inside.
    return s.x >= std::min(a.x, b.x) && s.x <= std::max(a.x, b.x) && s.y >= std::min(a.y, b.y) &&
           s.y <= std::max(a.y, b.y);
}

void CLightSrc::EditProperties()
{
    if (LightHooks().editProperties) LightHooks().editProperties(*this);
}

// The caller's array needs room for kMaxConePoints points, since the count is known only from the
// result.
int CLightSrc::MakeConeCircle(double r, double d, double t, CPoint3d* out) const
{
    if (!out || r <= 0) return 0;
    if (t < 0.0003) t = 0.02;
    constexpr double kTwoPi = 6.283185307179586;
    // Segments whose chord error is t; a tolerance past the radius gives the
    // fewest points.
    const double c = std::clamp(1.0 - t / r, -1.0, 1.0);
    const double half = std::acos(c);
    // For r = 100 and t = 0.02 half is about 0.02, which gives 158 points. For r = 1 the formula
    // gives 16, and the minimum below raises it to 33. When t / r is too small to change 1.0, half
    // is 0 and the maximum is used instead of dividing by zero.
    int n = half > 0 ? static_cast<int>(std::ceil(kTwoPi / (2 * half))) : kMaxConePoints;
    if (n > kMaxConePoints) n = kMaxConePoints;
    if (n <= 32) n = 33;
    CSystemCoord cs;
    if (m_pDoc) m_pDoc->GetSystemCoord(cs);
    const CPoint3d centre = m_Position + m_Direction * d;
    // Turns that keep the length (the point is a radius, not a direction).
    const auto turn = [](const CPoint3d& q, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) {
        return X * q.x + Y * q.y + Z * q.z;
    };
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 brings the last point round to the first; n is at least 33 here, so
        // the divisor cannot be zero.
        const double a = kTwoPi * i / (n - 1);
        CPoint3d q = turn(CPoint3d(r * std::cos(a), r * std::sin(a), 0), m_AxisX, m_AxisY, m_AxisZ);
        // The radius is turned by the light's axes first and then by the document's. The centre is
        // added afterwards, unturned.
        if (m_pDoc) q = turn(q, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ);
        out[i] = q + centre;
    }
    return n;
}
