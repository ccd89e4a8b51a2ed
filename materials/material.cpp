/*
 * Copies, converts and stores a material's colours, shininess, textures and scheme link. Inventor
 * import checks the whole text with FindDamagedInventorLine before ReadInventorText changes a
 * field; both walk it with ForEachInventorPart, so they see the same tokens. Archives carry either
 * the full record through Serialize or the bare numbers through WriteBody and ReadBody, and in
 * both the order of the fields is the format. Transparency is kept as the fourth component of the
 * colours, and Inventor text holds shininess divided by 25.
 */
#include "materials/material.h"

#include "materials/c_locale.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

IMPLEMENT_SERIAL(CMaterial, CObject, VERSIONABLE_SCHEMA | 1)

using vexo_materials::FormatC;
using vexo_materials::FloatOrZero;
using vexo_materials::ParseDoubleC;
using vexo_materials::ParseFloatC;

namespace {

// Splits at any of the separators, skipping empty pieces, at most 256.
std::vector<std::string> Tokens(const std::string& line, const char* separators)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < line.size() && out.size() < 256) {
        pos = line.find_first_not_of(separators, pos);
        // Only separators were left, as after trailing blanks, so no empty token is added.
        if (pos == std::string::npos) break;
        size_t end = line.find_first_of(separators, pos);
        if (end == std::string::npos) end = line.size();
        out.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

// Reads t[first] to t[first + 2] without a bounds check, so the caller must have counted the
// tokens. The fourth component is left alone.
void SetRGB(float* color, const std::vector<std::string>& t, size_t first)
{
    for (size_t i = 0; i < 3; ++i) color[i] = ParseFloatC(t[first + i].c_str());
}

void SetRGB(float* color, const char* r, const char* g, const char* b)
{
    color[0] = ParseFloatC(r);
    color[1] = ParseFloatC(g);
    color[2] = ParseFloatC(b);
}

// Serves both directions, so a caller that names the fields once stores and loads them in the same
// order.
void Floats(CArchive& ar, float* v, int n)
{
    for (int i = 0; i < n; ++i) {
        if (ar.IsStoring()) ar << v[i];
        else ar >> v[i];
    }
}

// The Inventor reader reads lines into a 180-byte buffer: a longer line is
// handled in parts of at most 179 characters.
constexpr size_t kInventorPart = 179;

}  // namespace

CMaterial::CMaterial() = default;

// Textures are not part of a copy: the new material starts with default ones, and CopyLook is what
// carries them over.
CMaterial::CMaterial(const CMaterial& other) : CObject()
{
    CopyIdentity(other);
    CopyFloats(other);
}

// Takes the identity, scheme link and numbers; the textures already held here stay.
CMaterial& CMaterial::operator=(const CMaterial& other)
{
    if (this != &other) {
        CopyIdentity(other);
        CopyFloats(other);
    }
    return *this;
}

// Each array must hold four floats, as whole arrays are copied. The id, name, scheme link and
// reflectivity keep their defaults.
CMaterial::CMaterial(const float ambient[4], const float diffuse[4], const float emission[4], float shininess,
                     const float specular[4])
{
    std::memcpy(m_Ambient, ambient, sizeof m_Ambient);
    std::memcpy(m_Diffuse, diffuse, sizeof m_Diffuse);
    std::memcpy(m_Emission, emission, sizeof m_Emission);
    m_Shininess = shininess;
    std::memcpy(m_Specular, specular, sizeof m_Specular);
}

void CMaterial::CopyIdentity(const CMaterial& other)
{
    m_ID = other.m_ID;
    m_PartID = other.m_PartID;
    m_Name = other.m_Name;
    m_SchemePartID = other.m_SchemePartID;
    m_SchemeID = other.m_SchemeID;
    m_SchemeIndex = other.m_SchemeIndex;
}

void CMaterial::CopyFloats(const CMaterial& other)
{
    std::memcpy(m_Ambient, other.m_Ambient, sizeof m_Ambient);
    std::memcpy(m_Diffuse, other.m_Diffuse, sizeof m_Diffuse);
    std::memcpy(m_Emission, other.m_Emission, sizeof m_Emission);
    m_Shininess = other.m_Shininess;
    std::memcpy(m_Specular, other.m_Specular, sizeof m_Specular);
    m_Reflectivity = other.m_Reflectivity;
}

COLORREF CMaterial::GetDiffuseColorRef() const
{
    // The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127, while 1.2 gives 306 and is
    // held at 255. The negated test also sends NaN to 0, which a plain v <= 0.0 would let through
    // to the cast.
    auto channel = [](float f) {
        double v = static_cast<double>(f) * 255.0;
        // Out-of-range colours from files are clamped rather than wrapped.
        if (!(v > 0.0)) return 0;
        if (v > 255.0) return 255;
        return static_cast<int>(v);
    };
    return RGB(channel(m_Diffuse[0]), channel(m_Diffuse[1]), channel(m_Diffuse[2]));
}

// Takes over numbers and textures but not the id, name or scheme link, so a material stays linked
// to its slot after a scheme is applied.
void CMaterial::CopyLook(const CMaterial* source)
{
    if (!source) return;
    CopyFloats(*source);
    m_Texture.CopyFrom(source->m_Texture.IsEmpty() ? nullptr : &source->m_Texture);
    m_BumpTexture.CopyFrom(source->m_BumpTexture.IsEmpty() ? nullptr : &source->m_BumpTexture);
}

void CMaterial::CopyRefs(CMaterial* source, int flag)
{
    if (!source) return;
    m_SchemePartID = source->m_SchemePartID;
    m_SchemeID = source->m_SchemeID;
    m_SchemeIndex = source->m_SchemeIndex;
    if (flag) source->CopyLook(this);
}

// These setters take the channels as text; a channel that is no number becomes 0, and the alpha is
// not touched.
void CMaterial::SetAmbientRGB(const char* r, const char* g, const char* b) { SetRGB(m_Ambient, r, g, b); }
void CMaterial::SetDiffuseRGB(const char* r, const char* g, const char* b) { SetRGB(m_Diffuse, r, g, b); }
void CMaterial::SetSpecularRGB(const char* r, const char* g, const char* b) { SetRGB(m_Specular, r, g, b); }
void CMaterial::SetEmissionRGB(const char* r, const char* g, const char* b) { SetRGB(m_Emission, r, g, b); }

CString CMaterial::InventorText() const
{
    CString s = "#Inventor V1.0 ascii\n\nMaterial {\n";
    s += FormatC("ambientColor\t %9.8f %9.8f %9.8f \n", m_Ambient[0], m_Ambient[1], m_Ambient[2]);
    s += FormatC("diffuseColor\t %9.8f %9.8f %9.8f \n", m_Diffuse[0], m_Diffuse[1], m_Diffuse[2]);
    s += FormatC("specularColor\t %9.8f %9.8f %9.8f \n", m_Specular[0], m_Specular[1], m_Specular[2]);
    s += FormatC("emissiveColor\t %9.8f %9.8f %9.8f \n", m_Emission[0], m_Emission[1], m_Emission[2]);
    // ReadInventorText multiplies by 25 again: a shininess of 50 is written as 2.00000000 and
    // comes back as 50.
    s += FormatC("shininess\t %9.8f \n", static_cast<double>(m_Shininess) / 25.0);
    // Only the specular alpha is written: 0.75 becomes a transparency of 0.25. Reading gives the
    // resulting alpha to all four colours, so differing alphas do not survive the round trip.
    s += FormatC("transparency\t %9.8f \n", 1.0 - static_cast<double>(m_Specular[3]));
    s += "}\n";
    return s;
}

int CMaterial::WriteInventor(const char* path) const
{
    // All or nothing: a failed export leaves an earlier file as it was.
    const CString text = InventorText();
    // A null path ends like a failed write, with the message and 1; 0 means the file was written.
    if (!path || !WriteFileAtomically(path, text.GetString(), static_cast<size_t>(text.GetLength()))) {
        ErrorBox("Problem to open file !");
        return 1;
    }
    return 0;
}

namespace {

// Walks the text the way the reader reads a file: parts of at most 179
// characters, each split into blank- or tab-separated tokens; the part's
// line number (from 1) goes with it.
template <class Visit>
void ForEachInventorPart(const char* text, Visit visit)
{
    if (!text) return;
    const std::string all(text);
    size_t pos = 0;
    int lineNumber = 1;
    while (pos < all.size()) {
        // One part: up to the line end (included) or 179 characters.
        size_t end = all.find('\n', pos);
        end = (end == std::string::npos) ? all.size() : end + 1;
        // A line of 400 characters, its line end included, is visited as parts of 179, 179 and 42.
        // Each part is split on its own, so a number lying across a cut becomes two tokens in
        // different parts.
        if (end - pos > kInventorPart) end = pos + kInventorPart;
        std::string line = all.substr(pos, end - pos);
        pos = end;
        // The line end is no separator here and stays on the last token, as in "0.5\n"; the number
        // parsers put up with it.
        std::vector<std::string> t = Tokens(line, " \t");
        const bool lineEnded = !line.empty() && line.back() == '\n';
        // Visitors may use t[0] and t[1] unchecked because shorter parts, such as the closing
        // brace, are skipped. A visitor that answers false ends the walk.
        if (t.size() >= 2 && !visit(t, lineNumber)) return;
        // Only the part that holds the line end moves the count on, so all parts of a long line
        // report the same number.
        if (lineEnded) ++lineNumber;
    }
}

bool IsColorKey(const std::string& key)
{
    return key == "ambientColor" || key == "diffuseColor" || key == "specularColor" || key == "emissiveColor";
}

}  // namespace

// Does no checking of its own: an unreadable number becomes 0, which is why ReadInventor looks for
// damage first. Unknown keywords are ignored, and a keyword that comes again overwrites the
// earlier value.
void CMaterial::ReadInventorText(const char* text)
{
    ForEachInventorPart(text, [this](const std::vector<std::string>& t, int) {
        const std::string& key = t[0];
        // A colour needs its keyword and three numbers; with fewer tokens the line is skipped and
        // the old colour stays.
        if (t.size() >= 4) {
            if (key == "ambientColor") SetRGB(m_Ambient, t, 1);
            if (key == "diffuseColor") SetRGB(m_Diffuse, t, 1);
            if (key == "specularColor") SetRGB(m_Specular, t, 1);
            if (key == "emissiveColor") SetRGB(m_Emission, t, 1);
        }
        if (key == "shininess") m_Shininess = FloatOrZero(ParseDoubleC(t[1].c_str()) * 25.0);
        if (key == "transparency") {
            // The text gives transparency and the record keeps opacity, so 0.25 is stored as 0.75.
            float alpha = FloatOrZero(1.0 - ParseDoubleC(t[1].c_str()));
            m_Ambient[3] = m_Diffuse[3] = m_Emission[3] = m_Specular[3] = alpha;
        }
        return true;
    });
}

// Answers the number of the first line, counted from 1, with an unreadable value, or 0 if there is
// none. Its keywords and token counts must stay in step with ReadInventorText, or values would be
// read that were never checked.
int CMaterial::FindDamagedInventorLine(const char* text)
{
    int damaged = 0;
    ForEachInventorPart(text, [&](const std::vector<std::string>& t, int lineNumber) {
        const std::string& key = t[0];
        size_t numbers = 0;
        // A colour line that is too short is not damage, as the reader skips it as well. Tokens
        // after the third number are not checked.
        if (IsColorKey(key) && t.size() >= 4) numbers = 3;
        // A keyword followed by a blank and the line end still has two tokens; the second holds no
        // number, so the line counts as damaged.
        if (key == "shininess" || key == "transparency") numbers = 1;
        for (size_t i = 1; i <= numbers; ++i) {
            float v;
            bool ok = i < t.size() && vexo_materials::ParseWholeFloatC(t[i].c_str(), v);
            // The exponent is kept as the value times 25, which must stay a float.
            if (ok && key == "shininess") ok = std::fabs(static_cast<double>(v) * 25.0) <= FLT_MAX;
            if (!ok) {
                damaged = lineNumber;
                return false;
            }
        }
        return true;
    });
    return damaged;
}

// Answers 0 when the material was read and 1 after a message. Each check comes before
// ReadInventorText, so a refused file leaves the material as it was.
int CMaterial::ReadInventor(const char* path)
{
    FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f) {
        ErrorBox(FormatC("Не найден файл материала\n %s!", path ? path : ""));
        return 1;
    }
    std::string text;
    char buf[4096];
    size_t n;
    bool tooLarge = false;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
        // Checked after every block, so a huge file is given up at most one buffer past the limit
        // rather than read to its end.
        if (text.size() > kMaxInventorFileBytes) {
            tooLarge = true;
            break;
        }
    }
    std::fclose(f);
    if (tooLarge) {
        ErrorBox(FormatC("Файл материала слишком велик:\n %s\nМатериал не изменен.", path));
        return 1;
    }
    // The parsers below take a C string and would stop at the first zero byte, silently dropping
    // the rest of the file.
    if (text.find('\0') != std::string::npos) {
        ErrorBox(FormatC("Файл материала поврежден:\n %s\nЭто не текст. Материал не изменен.", path));
        return 1;
    }
    // Material files are 8-bit text; only ASCII keywords and numbers are read.
    if (int line = FindDamagedInventorLine(text.c_str())) {
        ErrorBox(FormatC("Файл материала поврежден:\n %s\nСтрока %d: число не читается. Материал не изменен.", path,
                         line));
        return 1;
    }
    ReadInventorText(text.c_str());
    return 0;
}

int CMaterial::FromText(const char* line)
{
    std::vector<std::string> t = Tokens(line ? line : "", " ");
    // The highest token used is 19, the last specular channel. A shorter or null line is refused
    // before any field changes.
    if (t.size() < 20) {
        ErrorBoxId(361);
        return 1;
    }
    // Values sit at fixed places: alpha at 1, ambient from 3, diffuse from 7, emission from 11,
    // shininess at 15, specular from 17. The tokens between are passed over unread.
    m_Specular[3] = ParseFloatC(t[1].c_str());
    SetRGB(m_Ambient, t, 3);
    SetRGB(m_Diffuse, t, 7);
    SetRGB(m_Emission, t, 11);
    // Taken as it stands, without the factor of 25 that Inventor text needs.
    m_Shininess = ParseFloatC(t[15].c_str());
    SetRGB(m_Specular, t, 17);
    return 0;
}

// Writes or reads the full record: identity, numbers, scheme link, then both textures. Moving a
// field would make existing archives unreadable.
void CMaterial::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_ID << m_PartID << m_Name;
    } else {
        ar >> m_ID >> m_PartID >> m_Name;
    }
    Floats(ar, m_Ambient, 4);
    Floats(ar, m_Diffuse, 4);
    Floats(ar, m_Emission, 4);
    Floats(ar, &m_Shininess, 1);
    Floats(ar, m_Specular, 4);
    Floats(ar, &m_Reflectivity, 1);
    if (ar.IsStoring()) {
        // The leading 1 says that a scheme link follows. An index of -1 is stored as 0xFFFFFFFF
        // and the cast on loading turns it back into -1.
        ar << static_cast<DWORD>(1) << m_SchemePartID << m_SchemeID << static_cast<DWORD>(m_SchemeIndex);
    } else {
        DWORD flag;
        ar >> flag;
        if (flag != 0) {
            DWORD index;
            ar >> m_SchemePartID >> m_SchemeID >> index;
            m_SchemeIndex = static_cast<int>(index);
        } else {
            // A flag of 0 means that no link data follows, so the link is reset instead of keeping
            // what the object held before.
            m_SchemePartID = CPartID();
            m_SchemeID = 0;
            m_SchemeIndex = -1;
        }
    }
    m_Texture.Serialize(ar);
    m_BumpTexture.Serialize(ar);
}

// Stores the numbers only, without identity, scheme link or textures. The order is spelled out
// separately in ReadBody, so a change here must be made there too.
void CMaterial::WriteBody(CArchive& ar) const
{
    for (float v : m_Ambient) ar << v;
    for (float v : m_Diffuse) ar << v;
    for (float v : m_Emission) ar << v;
    ar << m_Shininess;
    for (float v : m_Specular) ar << v;
    ar << m_Reflectivity << static_cast<DWORD>(0);
}

void CMaterial::ReadBody(CArchive& ar)
{
    Floats(ar, m_Ambient, 4);
    Floats(ar, m_Diffuse, 4);
    Floats(ar, m_Emission, 4);
    Floats(ar, &m_Shininess, 1);
    Floats(ar, m_Specular, 4);
    Floats(ar, &m_Reflectivity, 1);
    DWORD unused;
    // The closing DWORD has no use but must be read, or whatever follows in the archive would
    // start four bytes early.
    ar >> unused;
}

// Appends a readable listing to an open file, which stays open for the caller; a null file is
// ignored.
void CMaterial::DumpText(FILE* file) const
{
    if (!file) return;
    CString s = "CMaterial\n";
    auto line = [&](const char* label, const float* c) {
        s += FormatC("%s  %6.4f,  %6.4f,  %6.4f,  %6.4f\n", label, c[0], c[1], c[2], c[3]);
    };
    line("Specular", m_Specular);
    line("Ambient", m_Ambient);
    line("Diffuse", m_Diffuse);
    line("Emission", m_Emission);
    s += FormatC("Shininess  %6.4f  \n", m_Shininess);
    std::fwrite(s.GetString(), 1, static_cast<size_t>(s.GetLength()), file);
}

void CMaterial::DumpAsSource(CFile* file) const
{
    if (!file) return;
    CString s = FormatC("Material Name= %s, Part= %d%d, m_ID=%d\r\n", m_Name.GetString(), m_PartID.m_Level[0],
                        m_PartID.m_Level[1], static_cast<int>(m_ID));
    if (!m_Texture.IsEmpty()) s += FormatC("Texture= %s ;\r\n", m_Texture.m_FileName.GetString());
    if (!m_BumpTexture.IsEmpty()) s += FormatC("Texture Bump= %s ;\r\n", m_BumpTexture.m_FileName.GetString());
    auto line = [&](const char* label, const float* c) {
        // The second f in each format is literal text, so 0.5 is printed as 0.5000f, a C float
        // constant.
        s += FormatC("float %s[4]={%5.4ff, %5.4ff, %5.4ff, %5.4ff};\r\n", label, c[0], c[1], c[2], c[3]);
    };
    line("Specular", m_Specular);
    line("Ambient", m_Ambient);
    line("Diffuse", m_Diffuse);
    line("Emission", m_Emission);
    s += FormatC("float Shininess= %5.4ff ;\r\n", m_Shininess);
    // The listing joins a figure's report, which is held and shown as UTF-8
    // like every other string in memory; a file it ends up in is converted
    // where that file is written.
    file->Write(s.GetString(), static_cast<UINT>(s.GetLength()));
}
