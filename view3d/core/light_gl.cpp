/*
 * Turns a light figure into the state of one fixed-function GL light and, separately, draws the
 * marker that shows where the light stands and points. Both paths read the figure's position,
 * direction and kind bits: SetupGL hands them to GL as light parameters, DrawLightMarker as points
 * and lines. Both need a current GL context with the view's modelview matrix already loaded,
 * because GL transforms light positions and vertices by the matrix in force at the call.
 */
#include "view3d/core/light_gl.h"

#include "document/lightsrc.h"
#include "view3d/core/picker.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

float SpotCutoff(const CLightSrc& light) { return static_cast<float>(std::clamp(light.m_FalloffAngle, 0, 90)); }

void CLightSrc::SetupGL(int index, const SLightShares* shares)
{
    CLightSrc& light = *this;
    const GLenum id = GL_LIGHT0 + static_cast<GLenum>(index);
    glEnable(id);
    const struct {
        GLenum name;
        const float* colour;
    } colours[] = {{GL_AMBIENT, light.m_Ambient}, {GL_DIFFUSE, light.m_Diffuse}, {GL_SPECULAR, light.m_Specular}};
    // Works on a copy, so the figure keeps its own colours. A diffuse red of 0.8 with a share of
    // 0.5 goes out as 0.4; alpha is not scaled, and null shares send the colours as they are.
    for (int slot = 0; slot < 3; ++slot) {
        GLfloat c[4] = {colours[slot].colour[0], colours[slot].colour[1], colours[slot].colour[2],
                        colours[slot].colour[3]};
        if (shares)
            for (int k = 0; k < 3; ++k) c[k] *= shares->factors[slot][k];
        glLightfv(id, colours[slot].name, c);
    }
    const CPoint3d& p = light.m_Position;
    const CPoint3d& d = light.m_Direction;
    GLfloat position[4] = {static_cast<GLfloat>(p.x), static_cast<GLfloat>(p.y), static_cast<GLfloat>(p.z), 1.0f};
    if (light.m_Kind & CLightSrc::kDirectional) {
        // A GL light at infinity towards where the light comes from.
        position[0] = static_cast<GLfloat>(-d.x);
        position[1] = static_cast<GLfloat>(-d.y);
        position[2] = static_cast<GLfloat>(-d.z);
        // With a fourth component of 0 GL reads the other three as a direction towards the light,
        // hence the negated vector.
        position[3] = 0.0f;
    }
    glLightfv(id, GL_POSITION, position);
    const GLfloat direction[3] = {static_cast<GLfloat>(d.x), static_cast<GLfloat>(d.y), static_cast<GLfloat>(d.z)};
    glLightfv(id, GL_SPOT_DIRECTION, direction);
    glLightf(id, GL_SPOT_EXPONENT, static_cast<GLfloat>(std::clamp(light.m_SpotExponent, 0, 128)));
    if (light.m_Kind & CLightSrc::kSpot) {
        glLightf(id, GL_SPOT_CUTOFF, SpotCutoff(light));
    } else {
        // 180 is GL's special value for no cone. It makes the spot direction and exponent set
        // above irrelevant and clears a cone left by an earlier spot light with this number.
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
    }
    if (light.m_Kind & (CLightSrc::kSpot | CLightSrc::kDirectional)) {
        glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
    } else {
        glLightf(id, GL_CONSTANT_ATTENUATION, light.m_ConstantAttenuation);
        glLightf(id, GL_LINEAR_ATTENUATION, light.m_LinearAttenuation);
        glLightf(id, GL_QUADRATIC_ATTENUATION, light.m_QuadraticAttenuation);
    }
}

namespace {

void Colour(COLORREF c) { glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c)); }

void Vertex(const CPoint3d& p) { glVertex3d(p.x, p.y, p.z); }

constexpr double kDegree = 3.14159265358979323846 / 180.0;

}  // namespace

void DrawLightMarker(CLightSrc& light, const CView3dPicker& camera)
{
    const double L = camera.m_MarkSize;
    // World units per pixel: a view box 10 wide over 500 pixels gives 0.02. The fallback avoids
    // dividing by a zero width.
    const double pixel = camera.m_Width > 0 ? (camera.m_ViewBox[1] - camera.m_ViewBox[0]) / camera.m_Width : 1.0;
    const CPoint3d& p = light.m_Position;
    glDisable(GL_LIGHTING);
    Colour((light.m_Flags & FIG_HIGHLIGHTED) ? 0xFEFEFE : light.m_Color);
    glPointSize(5.0f);
    glBegin(GL_POINTS);
    Vertex(p);
    glEnd();
    glPointSize(1.0f);
    const double s = L / 7;
    glBegin(GL_LINES);
    for (const CPoint3d& axis : {CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1)}) {
        Vertex(p + axis * s);
        Vertex(p - axis * s);
    }
    if (light.m_Kind & CLightSrc::kDirectional) {
        Vertex(p);
        Vertex(p + light.m_Direction * L);
    }
    glEnd();
    if (light.m_Kind & CLightSrc::kSpot) {
        // One buffer serves both cones in turn. The radius is the tangent of half the angle times
        // L, so 90 degrees gives a radius of L; the cap at 179 keeps the half angle below 90,
        // where the tangent has no finite value.
        std::vector<CPoint3d> pts(CLightSrc::kMaxConePoints);
        // The hot cone in the marker's colour.
        int n = light.MakeConeCircle(std::tan(std::min(light.m_ConeAngle, 179) * kDegree / 2) * L, L, pixel / 2, pts.data());
        if (n > 0) {
            glBegin(GL_LINE_STRIP);
            for (int i = 0; i < n; ++i) Vertex(pts[i]);
            glEnd();
            glBegin(GL_LINES);
            for (int i = 0; i < n; ++i) {
                Vertex(p);
                Vertex(pts[i]);
            }
            glEnd();
        }
        // The falloff cone in grey, its circle dashed.
        n = light.MakeConeCircle(std::tan(std::min(light.m_FalloffAngle, 179) * kDegree / 2) * L, L, pixel, pts.data());
        if (n > 0) {
            Colour(kFalloffColour);
            glBegin(GL_LINES);
            for (int i = 0; i < n; ++i) {
                Vertex(p);
                Vertex(pts[i]);
            }
            glEnd();
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(kFalloffStippleFactor, kFalloffStipple);
            // A strip carries the dash pattern on from segment to segment, where GL_LINES would
            // restart it at each one.
            glBegin(GL_LINE_STRIP);
            for (int i = 0; i < n; ++i) Vertex(pts[i]);
            glEnd();
            glDisable(GL_LINE_STIPPLE);
        }
    }
    glEnable(GL_LIGHTING);
}
