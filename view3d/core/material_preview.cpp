#include "view3d/core/material_preview.h"

#include "document/vexodoc.h"
#include "materials/material.h"
#include "materials/texture.h"
#include "view3d/core/render.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Arc from 170 to 10 degrees; the band turns through half a turn.
constexpr double kArcFrom = 170.0 * kPi / 180.0;
constexpr double kArcTo = 10.0 * kPi / 180.0;
constexpr int kArcPoints = 33;
constexpr int kTurns = 25;
// World size of one cell and the eye's distance: the frustum (-1..1 at 3)
// sees -3..3 at the grid's depth of 9.
constexpr double kCellSize = 2.0;
constexpr double kEyeDistance = 9.0;

// The material's colours on the front faces (lighting is one-sided, so
// they colour both sides).
void ApplyMaterialColours(const CMaterial& m)
{
    glMaterialfv(GL_FRONT, GL_AMBIENT, m.m_Ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, m.m_Diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, m.m_Specular);
    glMaterialf(GL_FRONT, GL_SHININESS, std::clamp(m.m_Shininess, 0.0f, 128.0f));
    glMaterialfv(GL_FRONT, GL_EMISSION, m.m_Emission);
}

// A textured material wraps its picture once around the dome: s along the
// arc, t around the turn.
void DrawMesh(const CMaterialPreview::Mesh& mesh)
{
    const int n = mesh.arcPoints;
    const double sStep = n > 1 ? 1.0 / (n - 1) : 0.0;
    const double tStep = mesh.turns > 1 ? 1.0 / (mesh.turns - 1) : 0.0;
    for (int t = 0; t + 1 < mesh.turns; ++t) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int i = 0; i < n; ++i) {
            for (int k : {t, t + 1}) {
                const size_t at = 3 * (static_cast<size_t>(k) * n + i);
                glTexCoord2d(i * sStep, k * tStep);
                glNormal3fv(&mesh.normals[at]);
                glVertex3fv(&mesh.positions[at]);
            }
        }
        glEnd();
    }
}

void DrawGrid()
{
    glDisable(GL_LIGHTING);
    glColor3f(0.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    for (float v : {1.0f, -1.0f}) {
        glVertex3f(-3.0f, v, 0.0f);
        glVertex3f(3.0f, v, 0.0f);
        glVertex3f(v, -3.0f, 0.0f);
        glVertex3f(v, 3.0f, 0.0f);
    }
    glEnd();
}

}  // namespace

CMaterialPreview::CMaterialPreview() : m_Swatch(BuildDome(1.0)), m_SwatchSelected(BuildDome(kSelectedScale)) {}

CMaterialPreview::Mesh CMaterialPreview::BuildDome(double scale)
{
    // The arc turned about the X axis: its points stay on the sphere of
    // radius 0.95, so the outward normal is the point's own direction.
    Mesh mesh;
    mesh.arcPoints = kArcPoints;
    mesh.turns = kTurns;
    mesh.positions.reserve(3 * kArcPoints * kTurns);
    mesh.normals.reserve(3 * kArcPoints * kTurns);
    for (int t = 0; t < kTurns; ++t) {
        const double turn = kPi * t / (kTurns - 1);
        for (int i = 0; i < kArcPoints; ++i) {
            const double a = kArcFrom + (kArcTo - kArcFrom) * i / (kArcPoints - 1);
            const double x = std::cos(a), y = std::sin(a);
            const double p[3] = {x, y * std::cos(turn), y * std::sin(turn)};
            for (int c = 0; c < 3; ++c) {
                mesh.positions.push_back(static_cast<float>(p[c] * kSwatchRadius * scale));
                mesh.normals.push_back(static_cast<float>(p[c]));
            }
        }
    }
    return mesh;
}

int CMaterialPreview::CellAt(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0) return 0;
    // In floating point: a whole-pixel third of the size would put the last
    // pixels into a fourth row or column, that is into the next row's cell.
    const int column = std::clamp(static_cast<int>(std::floor(x * double(kColumns) / width)), 0, kColumns - 1);
    const int row = std::clamp(static_cast<int>(std::floor(y * double(kRows) / height)), 0, kRows - 1);
    return row * kColumns + column;
}

void CMaterialPreview::CellCentre(int cell, int width, int height, int& x, int& y)
{
    const int column = cell % kColumns, row = cell / kColumns;
    x = static_cast<int>((column + 0.5) * width / kColumns);
    y = static_cast<int>((row + 0.5) * height / kRows);
}

CMaterial* CMaterialPreview::MaterialOfCell(CVexoDoc* doc, int cell) const
{
    if (!doc || cell < 0 || cell >= kCells) return nullptr;
    const int index = IndexOfCell(cell);
    // Only the document's own materials are shown; a part's material never
    // stands in a cell, so a click must not reach one either.
    if (index < 0 || index >= doc->GetNumMaterial(1)) return nullptr;
    return doc->GetMaterialByIndex(index, 0);
}

void CMaterialPreview::Scroll(CVexoDoc* doc, int delta)
{
    if (delta < 0) ++m_FirstRow;
    else if (delta > 0) --m_FirstRow;
    const int count = doc ? doc->GetNumMaterial(1) : 0;
    // The last row that still shows a material.
    const int lastRow = count > 0 ? (count - 1) / kColumns : 0;
    m_FirstRow = std::clamp(m_FirstRow, 0, lastRow);
}

void CMaterialPreview::Render(CVexoDoc* doc, int width, int height) const
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_NORMALIZE);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);

    glViewport(0, 0, width, height);
    glClearColor(0.05f, 0.05f, 0.05f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1.0, 1.0, -1.0, 1.0, 3.0, 15.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.0, 0.0, -kEyeDistance);

    DrawGrid();
    if (!doc) return;
    // A document without a light that is on would show black domes.
    if (SetupDocumentLights(doc) == 0) SetupEyeLight();

    for (int cell = 0; cell < kCells; ++cell) {
        CMaterial* material = MaterialOfCell(doc, cell);
        if (!material) break;
        const Mesh& mesh = cell == m_Cell ? m_SwatchSelected : m_Swatch;
        if (mesh.IsEmpty()) continue;
        const int column = cell % kColumns, row = cell / kColumns;
        glPushMatrix();
        glTranslated((column - 1) * kCellSize, (1 - row) * kCellSize, 0.0);
        // A see-through material lets the ground show through its dome.
        if (material->IsTransparent()) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        ApplyMaterialColours(*material);
        // The colour texture, shaded by the lights (its small preview copy).
        CTexture* texture = material->GetTexture();
        if (texture) texture->BindPreview();
        DrawMesh(mesh);
        if (texture) {
            glBindTexture(GL_TEXTURE_2D, 0);
            glDisable(GL_TEXTURE_2D);
        }
        glDisable(GL_BLEND);
        glPopMatrix();
    }
}
