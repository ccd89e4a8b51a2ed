// Machining-operation records. Documents may hold a list of them; nothing
// in the program creates, edits or interprets them, so the record is only
// carried from file to file intact.
#pragma once

#include "geometry/partid.h"
#include "geometry/point3d.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <vector>

class CArchive;

class COperationMCN : public CObject {
    DECLARE_SERIAL(COperationMCN)
public:
    // One element of a stored selection list: the 56-byte memory image of a
    // picked-primitive reference. Bytes 4-7 and the padding carry no
    // meaning; they are written as 0 and ignored on reading.
    struct SelectElement {
        DWORD m_FigureID = 0;
        WORD m_Levels[10] = {};  // the part path's level numbers
        BYTE m_Depth = 0;        // and its depth
        DWORD m_DraftID = 0;
        DWORD m_Field36 = 0;
        DWORD m_Type = 0;
        DWORD m_Field44 = 0;
        DWORD m_Index = 0;
        WORD m_Kind = 0;
        BYTE m_SubFigure = 0;

        static constexpr int kSize = 56;
        void Write(BYTE* out) const;
        void Read(const BYTE* in);
        bool operator==(const SelectElement&) const = default;
    };

    COperationMCN();

    // The record, in both directions (21 items; see the .cpp). The first
    // WORD of item 18 is cleared after every store and every load.
    void Serialize(CArchive& ar) override;

    std::vector<SelectElement> m_Lists[3];
    WORD m_Word4 = 0;
    DWORD m_Dword5 = 1;
    CPartID m_PartID;
    CPoint3d m_Origin{0, 0, 0};
    CPoint3d m_AxisX{1, 0, 0};
    CPoint3d m_AxisY{0, 1, 0};
    CPoint3d m_AxisZ{0, 0, 1};
    DWORD m_Dword8 = 0;
    double m_Matrix[16] = {};  // row after row
    double m_Values10[4] = {};
    float m_Floats11[3] = {20.0f, 4.0f, 0.0f};
    WORD m_Words12[2] = {1, 3};
    DWORD m_Dword13 = 0;
    float m_Float14 = 0.0f;
    DWORD m_Dword15 = 0;
    CString m_Texts[3];
    DWORD m_Dword17 = 1;
    WORD m_Words18[2] = {2, 0};
    float m_Floats19[2] = {0.0f, 0.0f};
    BYTE m_Byte20 = 0;
    DWORD m_Dword21 = 0;
    BYTE m_Transient = 0;  // neither stored nor read
};
