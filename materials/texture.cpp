#include "materials/texture.h"

#include "geometry/file_version.h"
#include "platform/archive.h"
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

int CTexture::SetFileName(const char* name, int relative)
{
    m_FileName = name;
    m_Relative = static_cast<WORD>(relative & 0xFF);
    m_Dirty = 1;
    m_PreviewDirty = 1;
    return 0;
}

void CTexture::CopyFrom(const CTexture* other)
{
    FreeImage();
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
    return m_Relative ? GetTextureFolder() + name : name;
}

void CTexture::FreeImage()
{
    m_Rgba.clear();
    m_Rgba.shrink_to_fit();
    m_Dirty = 1;
    m_PreviewDirty = 1;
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

    // The document keeps no image: one that is gone is reported once and
    // the material loads without it.
    // Only looked at, never opened: a name from a file must not make the
    // load wait on a pipe or a device.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(GetImagePath().str()), ec)) {
        CString text = "Not Founded file texture\r\n" + m_FileName + "\r\n";
        AddArchiveLoadMessage(ar, text);
        m_FileName.Empty();
    }
}
