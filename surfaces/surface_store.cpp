// The surface's record inside its owner's record, the "surf1" text block and
// the debug listing.
#include "surfaces/surface.h"

#include "geometry/textfunc.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/messages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr UINT kMemoryText = 323;

void WriteLines(CArchive& ar, const CTrimLineList& list)
{
    ar.WriteCount(list.size());
    for (const CTrimLine* line : list) ar.WriteObject(line);
}

// Reads an object array of trim lines. Only trim lines are accepted; a
// missing (null) element is dropped. On an archive error the lines read so
// far are deleted before the error goes on.
void ReadLines(CArchive& ar, CTrimLineList& list)
{
    DeleteTrimLineList(list);
    // The surface deletes its lines: none may be handed to a second owner.
    CRejectSharedObjects owner(ar);
    const ULONGLONG n = ar.ReadCount();
    // Every stored object takes at least its two-byte tag.
    ar.CheckAvailable(n, 2);
    try {
        for (ULONGLONG i = 0; i < n; ++i) {
            CObject* obj = ar.ReadObject(RUNTIME_CLASS(CTrimLine));
            if (obj) list.push_back(static_cast<CTrimLine*>(obj));
        }
    } catch (...) {
        DeleteTrimLineList(list);
        throw;
    }
}

// One value as the block writes it: exponent form, six decimals, a
// three-digit exponent, right-aligned in fourteen places.
std::string Surf1Value(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%E", v);
    std::string s(buf);
    const size_t e = s.find('E');
    if (e != std::string::npos && e + 2 < s.size()) {
        std::string digits = s.substr(e + 2);
        if (digits.size() < 3) digits = std::string(3 - digits.size(), '0') + digits;
        s = s.substr(0, e + 2) + digits;
    }
    if (s.size() < 14) s = std::string(14 - s.size(), ' ') + s;
    return s;
}

}  // namespace

void CSurface::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kStoredVersion << ID << static_cast<DWORD>(m_nl) << static_cast<DWORD>(m_np);
        const size_t count = static_cast<size_t>(m_np) * m_nl;
        for (size_t k = 0; k < count; ++k) {
            const double* d = &m_Nodes[k].x;
            for (int m = 0; m < 14; ++m) ar << d[m];
        }
        ar << static_cast<DWORD>(m_Color) << m_RenderMode << m_Face.m_MaterialPartID << m_Face.m_MaterialID
           << m_Flip;
        WriteLines(ar, m_Cutout);
        WriteLines(ar, m_Edge);
        ar << static_cast<WORD>(m_TrimCounter) << static_cast<WORD>(m_Type) << m_WallFace;
        ar << m_MapSize << static_cast<WORD>(m_Cuttable) << m_MapOffsetS << m_MapOffsetT
           << static_cast<WORD>(m_MapRectangle);
        ar << m_Face.m_TexOffsetX << m_Face.m_TexOffsetY << m_Face.m_TexScaleX << m_Face.m_TexScaleY
           << m_Face.m_TexAngle;
        return;
    }

    // Loading starts from a fresh surface: what the record does not hold
    // keeps the values construction gives.
    FreeAll();
    DeleteTrimLines();
    m_Net.Clear();
    m_Face.Init(0);
    Create(0, 0);

    WORD version = 0;
    DWORD id = 0, nl = 0, np = 0;
    ar >> version;
    if (version > kStoredVersion) throw CArchiveException(CArchiveException::badSchema, "surface version");
    ar >> id >> nl >> np;
    ID = id;
    const ULONGLONG count = static_cast<ULONGLONG>(nl) * np;
    if (count) {
        // A count the file cannot hold is a damaged record, found before any
        // memory is asked for.
        if (nl > 0x7fffffffu || np > 0x7fffffffu || count > 0x7fffffffu)
            throw CArchiveException(CArchiveException::badIndex, "surface grid size");
        ar.CheckAvailable(count, sizeof(SSurfaceNode));
        m_Nodes = static_cast<SSurfaceNode*>(std::calloc(static_cast<size_t>(count), sizeof(SSurfaceNode)));
        if (!m_Nodes) {
            // The rest of the record cannot be read in step without the
            // nodes: the load fails as a whole.
            ErrorBoxId(kMemoryText);
            throw CMemoryException();
        }
        m_nl = static_cast<int>(nl);
        m_np = static_cast<int>(np);
        for (ULONGLONG k = 0; k < count; ++k) {
            double* d = &m_Nodes[k].x;
            for (int m = 0; m < 14; ++m) ar >> d[m];
        }
    }
    DWORD color = 0;
    ar >> color >> m_RenderMode >> m_Face.m_MaterialPartID >> m_Face.m_MaterialID >> m_Flip;
    m_Color = color;
    ReadLines(ar, m_Cutout);
    ReadLines(ar, m_Edge);
    // Edges keep the IDs they were stored with; new ones continue after them.
    for (const CTrimLine* e : m_Edge)
        if (e->ID >= 0) m_EdgeCounter = std::max<DWORD>(m_EdgeCounter, static_cast<DWORD>(e->ID) + 1);
    WORD trimCounter = 0, type = 0;
    ar >> trimCounter >> type >> m_WallFace;
    m_TrimCounter = static_cast<short>(trimCounter);
    m_Type = static_cast<short>(type);
    if (version < 2) {
        for (double& v : m_Face.m_TexMatrix.m) ar >> v;
    }
    WORD cuttable = 0;
    ar >> m_MapSize >> cuttable >> m_MapOffsetS >> m_MapOffsetT;
    m_Cuttable = static_cast<short>(cuttable);
    if (version >= 1) {
        WORD mode = 0;
        ar >> mode;
        m_MapRectangle = static_cast<short>(mode);
    }
    if (version >= 2) {
        ar >> m_Face.m_TexOffsetX >> m_Face.m_TexOffsetY >> m_Face.m_TexScaleX >> m_Face.m_TexScaleY >>
            m_Face.m_TexAngle;
    }
}

int CSurface::WriteSurf1(std::FILE* file) const
{
    if (!file) return 0;
    char header[64];
    std::snprintf(header, sizeof(header), "%-7s14%5d%5d   42    0", "surf1", m_np, m_nl);
    std::fprintf(file, "%s\r\n", header);
    for (int j = 0; j < m_nl; ++j)
        for (int i = 0; i < m_np; ++i) {
            const double* d = &m_Nodes[i + static_cast<ptrdiff_t>(j) * m_np].x;
            std::string line;
            for (int m = 0; m < 14; ++m) line += Surf1Value(d[m]);
            line += "\r\n";
            std::fputs(line.c_str(), file);
        }
    return 0;
}

int CSurface::Dump(std::FILE* file) const
{
    std::FILE* out = file;
    if (!out) {
        out = std::fopen(GetDebugDumpFile().c_str(), "a+");
        if (!out) return 0;
    }
    std::fprintf(out, " ID=%x  IdPf=%d\n", static_cast<unsigned>(ID), GetIdPf());
    std::fprintf(out, " m_MapRectangle=%d\n", m_MapRectangle);
    std::fprintf(out, " m_MapSize=%4.1f\n", static_cast<double>(m_MapSize));
    std::fprintf(out, " Num Edge=%d\n", static_cast<int>(m_Edge.size()));
    for (size_t i = 0; i < m_Edge.size(); ++i) {
        std::fprintf(out, " m_Edge %d\n ", static_cast<int>(i));
        m_Edge[i]->Dump(out);
    }
    if (!file) std::fclose(out);
    return 0;
}
