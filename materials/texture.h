// The texture record of a material: an image file name, the OpenGL
// parameters to draw it with and, once made, its pixels.
//
// The record keeps only the file name and the parameters in a document; the
// image is read the first time the texture is bound in a view. This file
// holds the record, the image loading (through the toolkit's decoders,
// platform/image.h), the pixel copies the ray tracer takes and the size
// rules; the OpenGL half (Bind, MakeTexture, ...) is view3d/core/texture_gl.cpp.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <vector>

class CArchive;

// OpenGL enumerants the record stores, by value (the record must not need
// the GL headers).
namespace vexo_gl {
constexpr int kModulate = 0x2100;
constexpr int kNicest = 0x1102;
constexpr int kNearest = 0x2600;
constexpr int kLinear = 0x2601;
constexpr int kRepeat = 0x2901;
constexpr int kEyeLinear = 0x2400;
constexpr int kObjectLinear = 0x2401;
constexpr int kSphereMap = 0x2402;
constexpr int kRGB = 0x1907;
constexpr int kUnsignedByte = 0x1401;
}  // namespace vexo_gl

// The texture folder: the install folder followed by "texture/".
CString GetTextureFolder();

class CTexture {
public:
    CTexture() = default;
    // The record owns its pixels: a copy takes the name, the parameters and
    // the pixels of a texture record (as the document needs), never its GL
    // objects, which belong to the context that made them.
    CTexture(const CTexture& other);
    CTexture& operator=(const CTexture& other);
    ~CTexture() = default;

    // Sets the file name and the relative flag (its low byte) and marks both
    // textures to be made again. 0.
    int SetFileName(const char* name, int relative);
    CString GetFileName() const { return m_FileName; }
    bool IsEmpty() const { return m_FileName.IsEmpty(); }
    // Drops the own pixels, empties the name and takes the other record's
    // file name and relative flag (nothing more; null leaves it empty).
    void CopyFrom(const CTexture* other);
    // The image file's path: the texture folder followed by the name when it
    // is relative, the name itself otherwise; backslashes of names written
    // on other systems become slashes, and trailing blanks and (for a
    // relative name) leading separators are left out.
    CString GetImagePath() const;
    // Forgets the made texture: pixels freed, both textures to be remade.
    void FreeImage();

    // Reads the image file into m_Image (RGB, rows from the bottom row up).
    // 0 read; 1 when the file cannot be read or decoded: the status bar
    // says so once, the name is kept (saving keeps the reference) and no
    // new attempt is made until a name is given again.
    int LoadImage();
    // Whether the last load of this name failed (no new attempt until the
    // name changes).
    bool LoadFailed() const { return m_LoadFailed != 0; }

    // ---- OpenGL, in the current context (view3d/core/texture_gl.cpp) ----
    // Makes the full texture current for drawing (made on first use, at
    // most 512 a side); an empty name disables texturing.
    void Bind();
    // The same with the small preview texture (at most 128 a side).
    void BindPreview();
    // Pure black pixels transparent (1) or not; with a file the full texture
    // is made again at once, without one the pixels are freed.
    void SetBlackTransparent(int value);
    // Make the textures; 0 made, 1 failed.
    int MakeTexture();
    int MakePreview();
    // The record's wrap, filter, environment, generation and hint settings.
    void ApplyParams();
    // Deletes both GL textures (the context that made them must be current).
    void FreeGL();
    // The loaded image scaled to power-of-two sides (each not above the
    // limit nor the driver's largest) into m_Scaled; 0 done, 1 failed.
    int ScaleToPow2(int limit, int& width, int& height);

    // Side of a power-of-two texture for an image side and a limit: the
    // smallest power of two not below min(side, limit) (300 -> 512 with the
    // limit 512, 1000 -> 512, 60 -> 64).
    static int PowerOfTwoSide(int side, int limit);
    // RGBA pixels from RGB ones: alpha 0 for exactly black pixels when
    // black is transparent, else 255.
    static std::vector<BYTE> MakeRGBA(const BYTE* rgb, int width, int height, bool blackTransparent);

    // Copies of m_Rgba for the ray tracer, over m_Width x m_Height pixels;
    // nothing (0) without pixels.
    // Four bytes a pixel: blue, green, red scaled by the factors (truncated)
    // and the alpha unchanged.
    void ModulateInto(double red, double green, double blue, BYTE* dest) const;
    // Red and blue swapped; the number of bytes written.
    int CopyBGRA(BYTE* dest) const;
    // (c, c, c, 0) with c 255 when the pixel is not black, else 0.
    void MakeMask(BYTE* dest) const;

    // The record inside a material: the file name, and when it is not empty
    // DWORD version (1), the parameters, and the WORD relative flag. After
    // loading, a name whose image cannot be opened is reported in the
    // document's load log and dropped.
    void Serialize(CArchive& ar);

    int m_EnvMode = vexo_gl::kModulate;
    int m_PerspectiveHint = vexo_gl::kNicest;
    int m_MagFilter = vexo_gl::kNearest;
    int m_MinFilter = vexo_gl::kLinear;
    int m_WrapS = vexo_gl::kRepeat;
    int m_WrapT = vexo_gl::kRepeat;
    double m_Scale = 1.0;  // stored and loaded only
    int m_GenS = 0;
    int m_GenModeS = vexo_gl::kSphereMap;
    double m_PlaneS[4] = {0, 0, 0, 1};
    int m_GenT = 0;
    int m_GenModeT = vexo_gl::kSphereMap;
    double m_PlaneT[4] = {0, 0, 0, 1};
    int m_BlackTransparent = 0;
    int m_Components = 3;  // stored only
    int m_Border = 0;      // stored only
    int m_Format = vexo_gl::kRGB;
    int m_Type = vexo_gl::kUnsignedByte;
    float m_ColorFactor[3] = {1.0f, 1.0f, 1.0f};
    CString m_FileName;
    WORD m_Relative = 0;
    // Pixels of the full texture, four bytes each (kept for the ray tracer).
    std::vector<BYTE> m_Rgba;
    // The loaded image: three bytes a pixel (red, green, blue), rows from
    // the bottom row up; and its power-of-two copy while textures are made.
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<BYTE> rgb;
    };
    Image m_Image;
    std::vector<BYTE> m_Scaled;
    unsigned m_GLName = 0;
    unsigned m_GLPreviewName = 0;
    BYTE m_LoadFailed = 0;
    BYTE m_Dirty = 0;
    BYTE m_PreviewDirty = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_PreviewWidth = 0;
    int m_PreviewHeight = 0;

private:
    // Pixels that m_Rgba really holds, never more than width x height.
    size_t PixelCount() const;
};
