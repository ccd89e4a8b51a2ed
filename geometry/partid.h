// CPartID: the path of a part in the project hierarchy. Level 0 is the part's
// own number, each push fills the next level (at most depth 9). The empty path
// marks the document's own figures. Two paths are equal when their ten level
// numbers are equal; the depth is not compared.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

class CArchive;

class CPartID {
public:
    static constexpr int kLevels = 10;
    static constexpr int kMaxDepth = 9;

    WORD m_Level[kLevels] = {};
    BYTE m_Depth = 0;

    CPartID() = default;
    CPartID(const CPartID&) = default;
    CPartID& operator=(const CPartID&) = default;
    virtual ~CPartID() = default;

    // 0: the depth grows by one and the number is stored there. 1 when the
    // depth is already 9 (an error is reported, the id is unchanged).
    int PushLevel(WORD number);
    // 1 when the ten level numbers are equal, else 0.
    static int IsEqual(const CPartID& a, const CPartID& b);
    int IsEqual(const CPartID& other) const { return IsEqual(*this, other); }
    bool operator==(const CPartID& other) const { return IsEqual(*this, other) != 0; }
    bool operator!=(const CPartID& other) const { return !(*this == other); }
    // Every field, the depth included.
    bool IsIdentical(const CPartID& other) const;
    bool IsEmpty() const;

    // " %d %d %d %d %d %d %d %d %d %d" of the ten levels.
    void ToText(CString& out) const;
    CString ToText() const;
    // Reads the ten levels from a text of blank-separated decimal numbers (as
    // written by ToText; the text comes from macro files). The first ten of at
    // least ten tokens become the levels; the depth is kept. Returns 0; 1 and
    // nothing changed for fewer than ten tokens, a token that is not a whole
    // number in 0..65535, or a text longer than 119 characters.
    int SetFromText(const char* text);
};

// BYTE depth, then the ten WORD levels: 21 bytes.
CArchive& operator<<(CArchive& ar, const CPartID& id);
CArchive& operator>>(CArchive& ar, CPartID& id);
