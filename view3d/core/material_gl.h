// The OpenGL side of a material's texture. The material sets its colours
// itself (CMaterial::ApplyColors); binding its texture is the texture
// loader's, which installs itself here. Until one is installed a material
// with a texture draws in its colours alone.
#pragma once

class CTexture;

// Binds the texture (full size, or its preview) and enables 2D texturing;
// false when it cannot, and texturing is then left off.
using MaterialTextureBinder = bool (*)(CTexture& texture, bool preview);
void SetMaterialTextureBinder(MaterialTextureBinder binder);
