// A texture binder for GL readback tests: every texture becomes one two-texel
// picture, red on the left half and blue on the right, drawn as it is
// (replace mode, no lighting), so a test can tell where texture coordinates
// put each half. Install it with SetMaterialTextureBinder.
#pragma once

#include "materials/texture.h"

#include <GL/gl.h>

namespace vexo_testing {

inline bool BindTwoTexelTexture(CTexture&, bool)
{
    static GLuint name = 0;
    if (!name) {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        const GLubyte texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glBindTexture(GL_TEXTURE_2D, name);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    return true;
}

}  // namespace vexo_testing
