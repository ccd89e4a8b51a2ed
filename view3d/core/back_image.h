// The 3D view's background image: a picture stretched over the whole frame
// behind the scene. The view's command chooses the file and hands over its
// pixels; the picture goes into a GL texture once and is drawn at the start
// of every frame while the switch is on.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <vector>

class CMaterial;

class CBackImage {
public:
    CBackImage() = default;
    ~CBackImage();
    CBackImage(const CBackImage&) = delete;
    CBackImage& operator=(const CBackImage&) = delete;

    // The chosen picture: its path and its pixels (RGBA, rows top first).
    // The background material is made the first time; its texture takes the
    // path and the pixels, and the image is switched on. False (and nothing
    // changed) when the pixels do not fill width x height.
    bool SetImage(const char* path, const std::vector<BYTE>& rgba, int width, int height);
    // The frame's background, in the current context: projection
    // glOrtho(0, 1, 0, 1, -1, 1), identity model-view, no depth test, one
    // textured quad over the window at z -0.1. Makes the texture the first
    // time after SetImage. Nothing while the switch is off.
    void Draw();
    // Deletes the texture; the context that made it must be current.
    void ReleaseGL();
    // Forgets the texture when its context is gone (made again when drawn).
    void ForgetGL();
    bool HasTexture() const { return m_Texture != 0; }

    CString m_Path;
    BYTE m_On = 0;
    CMaterial* m_Material = nullptr;  // owned

private:
    bool MakeTexture();
    unsigned m_Texture = 0;
};
