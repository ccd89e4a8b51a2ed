/*
 * Sends a material's colours to GL, then lets the installed binder put its full or preview texture
 * on top.
 */
#include "view3d/core/material_gl.h"

#include "materials/material.h"
#include "materials/texture.h"

#include <GL/gl.h>

namespace {

// Returning a reference lets the setter replace the same pointer that BindOrDisable reads.
MaterialTextureBinder& Binder()
{
    static MaterialTextureBinder binder = nullptr;
    return binder;
}

// Texturing is switched off on every failure, so a texture left by the previous material does not
// show on this one.
void BindOrDisable(CTexture& texture, bool preview)
{
    if (!texture.IsEmpty() && Binder() && Binder()(texture, preview)) return;
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

void SetMaterialTextureBinder(MaterialTextureBinder binder) { Binder() = binder; }

void CMaterial::ApplyColors() const
{
    // Front faces only: the back faces keep the state the view gave them.
    glMaterialfv(GL_FRONT, GL_AMBIENT, m_Ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, m_Diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, m_Specular);
    glMaterialf(GL_FRONT, GL_SHININESS, m_Shininess);
    glMaterialfv(GL_FRONT, GL_EMISSION, m_Emission);
}

void CMaterial::Apply()
{
    ApplyColors();
    BindOrDisable(m_Texture, false);
}

void CMaterial::ApplyPreview()
{
    ApplyColors();
    BindOrDisable(m_Texture, true);
}
