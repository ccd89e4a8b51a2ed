/*
 * Builds, compares and converts the path of a part, held as ten level numbers and a depth. The
 * text form carries the levels alone while the archive form also carries the depth, so only an
 * archived path comes back knowing where the next push belongs. Both readers fill local storage
 * first and copy it into the path at the end.
 */
#include "geometry/partid.h"

#include "geometry/report.h"
#include "geometry/textfunc.h"
#include "platform/archive.h"

#include <cstring>

int CPartID::PushLevel(WORD number)
{
    if (m_Depth >= kMaxDepth) {
        GeoErrorId(kGeoStrMaxDepth);
        return 1;
    }
    // The depth grows before the store, so the first push on a fresh path fills level 1 and level
    // 0 keeps its value.
    ++m_Depth;
    m_Level[m_Depth] = number;
    return 0;
}

int CPartID::IsEqual(const CPartID& a, const CPartID& b)
{
    for (int i = 0; i < kLevels; ++i)
        if (a.m_Level[i] != b.m_Level[i]) return 0;
    return 1;
}

bool CPartID::IsIdentical(const CPartID& other) const
{
    // Pushing 0 onto a fresh path leaves it equal to the old one but no longer identical, because
    // only the depth has changed.
    return IsEqual(*this, other) && m_Depth == other.m_Depth;
}

bool CPartID::IsEmpty() const
{
    for (WORD w : m_Level)
        if (w) return false;
    return true;
}

void CPartID::ToText(CString& out) const
{
    out.Format(" %d %d %d %d %d %d %d %d %d %d", m_Level[0], m_Level[1], m_Level[2], m_Level[3], m_Level[4],
               m_Level[5], m_Level[6], m_Level[7], m_Level[8], m_Level[9]);
}

CString CPartID::ToText() const
{
    CString s;
    ToText(s);
    return s;
}

int CPartID::SetFromText(const char* text)
{
    // The text comes from macro files: bound it before splitting.
    if (!text || std::strlen(text) >= 120) return 1;
    char* tokens[256];
    int n = SplitTokens(text, tokens, " ", 256);
    if (n < kLevels) return 1;
    WORD levels[kLevels];
    for (int i = 0; i < kLevels; ++i) {
        long long v = 0;
        // The range test has to come before the cast, which would turn 65536 into 0.
        if (!ParseInteger(tokens[i], v) || v < 0 || v > 0xFFFF) return 1;
        levels[i] = static_cast<WORD>(v);
    }
    std::memcpy(m_Level, levels, sizeof m_Level);
    return 0;
}

CArchive& operator<<(CArchive& ar, const CPartID& id)
{
    ar << id.m_Depth;
    for (WORD w : id.m_Level) ar << w;
    return ar;
}

CArchive& operator>>(CArchive& ar, CPartID& id)
{
    BYTE depth;
    WORD levels[CPartID::kLevels];
    ar >> depth;
    for (WORD& w : levels) ar >> w;
    // A stored depth beyond the deepest level would make the next push
    // write outside the path.
    id.m_Depth = depth > CPartID::kMaxDepth ? CPartID::kMaxDepth : depth;
    std::memcpy(id.m_Level, levels, sizeof levels);
    return ar;
}
