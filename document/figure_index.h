// The document's look-up of figures by (part, figure id): one open-addressed
// table of 16-byte slots (the id, the part's number in a short list of the
// parts seen, the figure), no node per figure. A million figures take about
// 21 MB, below the size the C library maps apart, so a table made again
// after a load reuses heap pages instead of faulting fresh ones in.
//
// The ids of one part are mostly consecutive, and the document looks
// figures up in the order they lie (a group's members, the checks after a
// load), so eight consecutive ids of a part share one run of eight slots and
// the runs are spread over the table by a mixed hash: a walk over
// consecutive ids reaches a new part of the table once in eight steps, and
// ids chosen to collide (all multiples of eight, one id in many parts) still
// spread over the runs.
//
// A key keeps the first figure recorded under it, as the document's index
// always did; the figure's own identity may change later, which the caller
// checks.
#pragma once

#include "geometry/partid.h"
#include "platform/types.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class CFigure;

class CFigureIndex {
public:
    // Makes room for this many keys without growing.
    void Reserve(size_t keys);
    // Forgets every key and part (the room stays).
    void Clear();
    // Forgets every key and part and gives the room back.
    void Release();
    // Records figure under (part, id) unless the key is already there; true
    // when it was recorded.
    bool Insert(const CPartID& part, DWORD id, CFigure* figure);
    // The figure recorded under (part, id), or null.
    CFigure* Find(const CPartID& part, DWORD id) const;
    size_t Size() const { return m_Size; }

private:
    using Levels = std::array<WORD, CPartID::kLevels>;
    struct Slot {
        DWORD id;
        DWORD part;       // number in m_Parts
        CFigure* figure;  // null: free
    };
    static constexpr size_t kRun = 8;
    static constexpr DWORD kNoPart = 0xFFFFFFFFu;
    // The part's number, or kNoPart when it was never seen (add: numbered).
    DWORD PartNumber(const CPartID& part, bool add) const;
    size_t Home(DWORD part, DWORD id) const;
    void Rehash(size_t slots);

    std::vector<Slot> m_Slots;
    size_t m_Size = 0;
    mutable std::map<Levels, DWORD> m_Parts;
    // The part looked for last: nearly every look-up repeats it.
    mutable Levels m_LastLevels{};
    mutable DWORD m_LastPart = kNoPart;
};
