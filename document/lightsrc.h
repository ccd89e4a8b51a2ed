// CLightSrc: a light source of the scene (figure type 18): omni, spot or
// directional, with three colours, position, direction, cone angles,
// attenuation, size and shadow density. A light shines while it is not
// hidden. Its marker, GL set-up and dialog belong to the 3D view.
#pragma once

#include "document/figure.h"

struct SLightShares;

class CLightSrc : public CFigure {
    DECLARE_SERIAL(CLightSrc)
public:
    static constexpr DWORD kOmni = 0x100;
    static constexpr DWORD kSpot = 0x200;
    static constexpr DWORD kDirectional = 0x400;
    static constexpr COLORREF kDefaultColor = 0x68CCCA;

    CLightSrc();
    explicit CLightSrc(const CPoint3d& position);

    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    BOOL IsHidden() override;
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    void Move(const CPoint3d& dir, double t) override;
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    BOOL IsEmpty() override { return FALSE; }
    void Draw3D(CView3d* view) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view) override;
    void EditProperties() override;

    // The points of a circle of radius r about position + d x direction, in
    // the plane of the light's local X and Y axes, with a chord error of at
    // most t (below 0.0003: 0.02); between 33 and kMaxConePoints points, the
    // last repeating the first. None for r = 0. Returns the count.
    static constexpr int kMaxConePoints = 1000;
    int MakeConeCircle(double r, double d, double t, CPoint3d* out) const;

    // Sets GL light number index (0 for GL_LIGHT0) from the light and
    // enables it; defined with the 3D view's GL code (view3d/core).
    // With shares (SharedLightFactors) the colours are scaled by them.
    void SetupGL(int index, const SLightShares* shares = nullptr);

    void SetDefaults();
    void CopySettings(const CLightSrc& other);
    bool IsOn() { return !IsHidden(); }

    DWORD m_Kind = kOmni;
    float m_Ambient[4] = {0.7f, 0.7f, 0.7f, 0.7f};
    float m_Diffuse[4] = {0.8f, 0.8f, 0.8f, 0.8f};
    float m_Specular[4] = {0.8f, 0.8f, 0.8f, 0.8f};
    CPoint3d m_Position;
    CPoint3d m_Direction{0.0, 0.0, -1.0};
    int m_ConeAngle = 20;
    int m_FalloffAngle = 50;
    int m_SpotExponent = 0;
    float m_Range = 100000.0f;
    float m_ConstantAttenuation = 1.0f;
    float m_LinearAttenuation = 0.0f;
    float m_QuadraticAttenuation = 0.0f;
    float m_Size = 0.0f;
    float m_ShadowDensity = 0.5f;
};

// The colours of lights that shine together are shared, not summed: where
// the lights' ambients (or diffuse or specular colours) add up past 1 in a
// channel, each light gives that colour in that channel times the factor
// (1 otherwise), so that adding a light never washes a lit scene out and
// shading and shadows stay. factors[0] ambient, [1] diffuse, [2] specular,
// each red, green, blue.
struct SLightShares {
    float factors[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
};
SLightShares SharedLightFactors(CLightSrc* const* lights, size_t count);

// What a light needs of the 3D view and of the shell: its marker, drawn by
// the 3D view, and its property dialog, which answers true on OK. Without
// them a light draws nothing and its properties do not open.
struct CLightSrcHooks {
    void (*drawMarker)(CLightSrc& light, CView3d* view) = nullptr;
    bool (*editProperties)(CLightSrc& light) = nullptr;
};
void SetLightSrcHooks(const CLightSrcHooks& hooks);
const CLightSrcHooks& GetLightSrcHooks();

// Whether the views show (and switch on) their lights; the 3D view sets it.
// While it is off, lights are hidden and have no extent.
extern bool g_bLightDisplayOff;
// Whether the views draw a marker for a shown light (set when the 3D view's
// drawing is installed); without markers a light has no extent, so that
// fits and the camera frame the other figures.
extern bool g_bLightMarkersDrawn;
