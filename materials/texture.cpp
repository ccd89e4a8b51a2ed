#include "materials/texture.h"

#include "geometry/file_version.h"
#include "platform/archive.h"
#include "platform/image.h"
#include "platform/messages.h"
#include "platform/profile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

CString GetTextureFolder()
{
    CString folder = GetInstallFolder();
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/') folder += '/';
    folder += "texture/";
    return folder;
}

CTexture::CTexture(const CTexture& other) { *this = other; }

CTexture& CTexture::operator=(const CTexture& other)
{
    if (this == &other) return *this;
    m_EnvMode = other.m_EnvMode;
    m_PerspectiveHint = other.m_PerspectiveHint;
    m_MagFilter = other.m_MagFilter;
    m_MinFilter = other.m_MinFilter;
    m_WrapS = other.m_WrapS;
    m_WrapT = other.m_WrapT;
    m_Scale = other.m_Scale;
    m_GenS = other.m_GenS;
    m_GenModeS = other.m_GenModeS;
    std::copy(std::begin(other.m_PlaneS), std::end(other.m_PlaneS), m_PlaneS);
    m_GenT = other.m_GenT;
    m_GenModeT = other.m_GenModeT;
    std::copy(std::begin(other.m_PlaneT), std::end(other.m_PlaneT), m_PlaneT);
    m_BlackTransparent = other.m_BlackTransparent;
    m_Components = other.m_Components;
    m_Border = other.m_Border;
    m_Format = other.m_Format;
    m_Type = other.m_Type;
    std::copy(std::begin(other.m_ColorFactor), std::end(other.m_ColorFactor), m_ColorFactor);
    m_FileName = other.m_FileName;
    m_Relative = other.m_Relative;
    m_Rgba = other.m_Rgba;
    m_Image = other.m_Image;
    m_Scaled.clear();
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_PreviewWidth = other.m_PreviewWidth;
    m_PreviewHeight = other.m_PreviewHeight;
    m_LoadFailed = other.m_LoadFailed;
    // The copy has no GL texture of its own: it makes one when it is bound.
    m_GLName = 0;
    m_GLPreviewName = 0;
    m_Dirty = 1;
    m_PreviewDirty = 1;
    return *this;
}

int CTexture::SetFileName(const char* name, int relative)
{
    m_LoadFailed = 0;
    m_FileName = name;
    m_Relative = static_cast<WORD>(relative & 0xFF);
    m_Dirty = 1;
    m_PreviewDirty = 1;
    return 0;
}

void CTexture::CopyFrom(const CTexture* other)
{
    FreeImage();
    m_LoadFailed = 0;
    m_FileName.Empty();
    if (other) {
        m_FileName = other->m_FileName;
        m_Relative = other->m_Relative;
    }
}

CString CTexture::GetImagePath() const
{
    CString name = m_FileName;
    name.Replace('\\', '/');
    // Names written on systems whose file names cannot end in blanks (they
    // drop them) may carry some; the file on disk has none.
    while (!name.IsEmpty() && name[name.GetLength() - 1] == ' ') name = name.Left(name.GetLength() - 1);
    if (!m_Relative) return name;
    // A relative name may start with a separator of its own ("\wood\oak.jpg").
    while (!name.IsEmpty() && name[0] == '/') name = name.Mid(1);
    return GetTextureFolder() + name;
}

void CTexture::FreeImage()
{
    m_Rgba.clear();
    m_Rgba.shrink_to_fit();
    m_Image = Image();
    m_Scaled.clear();
    m_Dirty = 1;
    m_PreviewDirty = 1;
}

int CTexture::LoadImage()
{
    if (m_FileName.IsEmpty()) return 1;
    const CString path = GetImagePath();
    CImagePixels pixels;
    if (!DecodeImageFile(path, pixels)) {
        // Said once per name; the name stays with the material so that
        // saving keeps the reference for when the file is back.
        if (!m_LoadFailed) {
            CString text;
            text.Format("BAD Format File Texture=%s", path.GetString());
            SetStatusText(text);
        }
        m_LoadFailed = 1;
        return 1;
    }
    m_LoadFailed = 0;
    Image image;
    image.width = pixels.width;
    image.height = pixels.height;
    const size_t w = static_cast<size_t>(pixels.width);
    image.rgb.resize(w * static_cast<size_t>(pixels.height) * 3);
    // Decoded rows come top first; the image keeps the bottom row first,
    // the order GL takes texture rows in.
    for (int y = 0; y < pixels.height; ++y) {
        const BYTE* src = &pixels.rgba[w * 4 * static_cast<size_t>(y)];
        BYTE* dst = &image.rgb[w * 3 * static_cast<size_t>(pixels.height - 1 - y)];
        for (size_t x = 0; x < w; ++x) {
            dst[3 * x] = src[4 * x];
            dst[3 * x + 1] = src[4 * x + 1];
            dst[3 * x + 2] = src[4 * x + 2];
        }
    }
    m_Image = std::move(image);
    return 0;
}

int CTexture::PowerOfTwoSide(int side, int limit)
{
    int want = std::max(1, std::min(side, limit));
    int p = 1;
    while (p < want && p < (1 << 30)) p <<= 1;
    return p;
}

std::vector<BYTE> CTexture::MakeRGBA(const BYTE* rgb, int width, int height, bool blackTransparent)
{
    std::vector<BYTE> out;
    if (!rgb || width <= 0 || height <= 0) return out;
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    out.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
        BYTE r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
        out[4 * i] = r;
        out[4 * i + 1] = g;
        out[4 * i + 2] = b;
        out[4 * i + 3] = (blackTransparent && r == 0 && g == 0 && b == 0) ? 0 : 255;
    }
    return out;
}

size_t CTexture::PixelCount() const
{
    if (m_Width <= 0 || m_Height <= 0) return 0;
    size_t n = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    return std::min(n, m_Rgba.size() / 4);
}

void CTexture::ModulateInto(double red, double green, double blue, BYTE* dest) const
{
    if (!dest) return;
    size_t n = PixelCount();
    for (size_t i = 0; i < n; ++i) {
        const BYTE* s = &m_Rgba[4 * i];
        dest[4 * i] = static_cast<BYTE>(std::clamp(s[2] * blue, 0.0, 255.0));
        dest[4 * i + 1] = static_cast<BYTE>(std::clamp(s[1] * green, 0.0, 255.0));
        dest[4 * i + 2] = static_cast<BYTE>(std::clamp(s[0] * red, 0.0, 255.0));
        dest[4 * i + 3] = s[3];
    }
}

int CTexture::CopyBGRA(BYTE* dest) const
{
    if (!dest) return 0;
    size_t n = PixelCount();
    for (size_t i = 0; i < n; ++i) {
        const BYTE* s = &m_Rgba[4 * i];
        dest[4 * i] = s[2];
        dest[4 * i + 1] = s[1];
        dest[4 * i + 2] = s[0];
        dest[4 * i + 3] = s[3];
    }
    return static_cast<int>(n * 4);
}

void CTexture::MakeMask(BYTE* dest) const
{
    if (!dest) return;
    size_t n = PixelCount();
    for (size_t i = 0; i < n; ++i) {
        const BYTE* s = &m_Rgba[4 * i];
        BYTE c = (s[0] || s[1] || s[2]) ? 255 : 0;
        dest[4 * i] = dest[4 * i + 1] = dest[4 * i + 2] = c;
        dest[4 * i + 3] = 0;
    }
}

namespace {

void Dword(CArchive& ar, int& v)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(v);
    } else {
        DWORD d;
        ar >> d;
        v = static_cast<int>(d);
    }
}

void Double(CArchive& ar, double& v)
{
    if (ar.IsStoring()) ar << v;
    else ar >> v;
}

}  // namespace

void CTexture::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_FileName;
        if (m_FileName.IsEmpty()) return;
        ar << static_cast<DWORD>(1);
    } else {
        FreeImage();
        m_LoadFailed = 0;
        ar >> m_FileName;
        if (m_FileName.IsEmpty()) return;
    }
    DWORD version = 1;
    if (ar.IsLoading()) ar >> version;
    for (int* v : {&m_EnvMode, &m_PerspectiveHint, &m_MagFilter, &m_MinFilter, &m_WrapS, &m_WrapT}) Dword(ar, *v);
    Double(ar, m_Scale);
    Dword(ar, m_GenS);
    Dword(ar, m_GenModeS);
    for (double& v : m_PlaneS) Double(ar, v);
    Dword(ar, m_GenT);
    Dword(ar, m_GenModeT);
    for (double& v : m_PlaneT) Double(ar, v);
    for (int* v : {&m_BlackTransparent, &m_Components, &m_Width, &m_Height, &m_Border, &m_Format, &m_Type})
        Dword(ar, *v);
    for (float& f : m_ColorFactor) {
        if (ar.IsStoring()) ar << f;
        else ar >> f;
    }
    if (ar.IsStoring()) {
        ar << m_Relative;
        return;
    }
    if (version != 0) ar >> m_Relative;
    else m_Relative = 0;

    // The document keeps no image: one that is gone is reported once in
    // the load log. The name stays, so that saving the document does not
    // lose the reference; the texture is simply not drawn until the file
    // is back.
    // Only looked at, never opened: a name from a file must not make the
    // load wait on a pipe or a device.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(GetImagePath().str()), ec)) {
        CString text = "Not Founded file texture\r\n" + m_FileName + "\r\n";
        AddArchiveLoadMessage(ar, text);
    }
}
