// The surface material: the four OpenGL lighting colours, the shininess, a
// reflectivity for the ray tracer, a colour and a bump texture, and the
// material's link to a colour-scheme slot.
//
// The document and every part own a list of materials; figures refer to a
// material only by its identity (m_PartID, m_ID). Materials are stored in
// documents (Serialize), embedded as a bare body in families and nets
// (WriteBody/ReadBody), and exchanged as Inventor V1.0 ascii material text.
// Setting the OpenGL state (Apply, ApplyColors, ApplyPreview) is defined
// with the 3D view (view3d/core/material_gl.cpp), so that this file needs no
// OpenGL.
#pragma once

#include "geometry/partid.h"
#include "materials/texture.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <cstdio>

class CArchive;
class CFile;

class CMaterial : public CObject {
    DECLARE_SERIAL(CMaterial)
public:
    CMaterial();
    // Copies id, part, name, the eighteen float values and the scheme
    // fields; the copy's textures start empty (CopyLook carries them).
    CMaterial(const CMaterial& other);
    CMaterial& operator=(const CMaterial& other);
    // From colours; every other field keeps its default.
    CMaterial(const float ambient[4], const float diffuse[4], const float emission[4], float shininess,
              const float specular[4]);

    // The OpenGL material of the front faces: ambient, diffuse, specular,
    // shininess, emission. Needs the caller's current context.
    void ApplyColors() const;
    // ApplyColors, then the colour texture bound (full size, or the small
    // preview for swatches), or texturing off when it has no file.
    void Apply();
    void ApplyPreview();

    bool IsTransparent() const { return m_Specular[3] < 1.0f; }
    // The texture records, or null when that record has no file.
    CTexture* GetTexture() { return m_Texture.IsEmpty() ? nullptr : &m_Texture; }
    CTexture* GetBumpTexture() { return m_BumpTexture.IsEmpty() ? nullptr : &m_BumpTexture; }
    // The diffuse colour as a COLORREF (each channel x 255, truncated).
    COLORREF GetDiffuseColorRef() const;

    // The look of another material: the eighteen float values and the file
    // names of its two textures. Name, ids and scheme fields stay.
    void CopyLook(const CMaterial* source);
    // Takes the source's scheme fields; with the flag the source then takes
    // this material's look.
    void CopyRefs(CMaterial* source, int flag);

    // Red, green and blue of one colour from three number texts; alpha stays.
    void SetAmbientRGB(const char* r, const char* g, const char* b);
    void SetDiffuseRGB(const char* r, const char* g, const char* b);
    void SetSpecularRGB(const char* r, const char* g, const char* b);
    void SetEmissionRGB(const char* r, const char* g, const char* b);

    // Inventor V1.0 ascii material files; 0 on success, 1 on failure.
    // Reading a file checks it whole first: a file that cannot be opened,
    // is too large to be a material, or whose colour, shininess or
    // transparency lines hold a number that does not read is reported and
    // leaves the material as it was.
    int ReadInventor(const char* path);
    // The check of a file's text: 0 when it reads cleanly, else the number
    // (from 1) of the first damaged line.
    static int FindDamagedInventorLine(const char* text);
    int WriteInventor(const char* path) const;
    // The same text from and to memory (the files and the palettes use it).
    void ReadInventorText(const char* text);
    CString InventorText() const;
    // One line of the Korvel exchange text: at least 20 blank-separated
    // tokens. 0 on success, 1 (and a message) when there are fewer.
    int FromText(const char* line);

    // The document record: id, part, name, colours, shininess, specular,
    // reflectivity, the scheme link (behind a DWORD flag), two textures.
    void Serialize(CArchive& ar) override;
    // The bare body: colours, shininess, specular, reflectivity, DWORD 0.
    void WriteBody(CArchive& ar) const;
    void ReadBody(CArchive& ar);

    // Debug listing of the colours; nothing for a null file.
    void DumpText(FILE* file) const;
    // Report lines (CR LF ended) for a figure's information text.
    void DumpAsSource(CFile* file) const;

    DWORD m_ID = 0;
    CPartID m_PartID;
    CString m_Name;
    // Nothing larger is a material file (one is a few hundred bytes).
    static constexpr size_t kMaxInventorFileBytes = 1u << 20;
    float m_Ambient[4] = {0.1405f, 0.1405f, 0.1405f, 1.0f};
    float m_Diffuse[4] = {0.6108f, 0.6108f, 0.6108f, 1.0f};
    float m_Emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_Shininess = 22.4324f;
    float m_Specular[4] = {0.7676f, 0.7568f, 0.765f, 1.0f};
    float m_Reflectivity = 0.0f;
    CTexture m_Texture;
    CTexture m_BumpTexture;
    int m_RtTextures[4] = {0, 0, 0, 0};  // ray-tracer handles; never stored or copied
    CPartID m_SchemePartID;
    DWORD m_SchemeID = 0;
    int m_SchemeIndex = -1;

private:
    void CopyFloats(const CMaterial& other);
    void CopyIdentity(const CMaterial& other);
};
