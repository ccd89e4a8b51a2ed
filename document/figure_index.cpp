/*
 * Maps a figure's part and id to the figure through one flat table with linear probing. Insert and
 * Find first turn the part into a small number with PartNumber, then Home turns number and id into
 * a starting slot, and both walk on from there, wrapping at the end. Keys can't be removed singly,
 * so a walk may stop at the first free slot. Growth goes through Reserve into Rehash, and the load
 * limit keeps a slot free so that every walk ends.
 */
#include "document/figure_index.h"

#include <algorithm>

namespace {
uint64_t Mix(uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}
}  // namespace

DWORD CFigureIndex::PartNumber(const CPartID& part, bool add) const
{
    if (m_LastPart != kNoPart && std::equal(m_LastLevels.begin(), m_LastLevels.end(), part.m_Level))
        return m_LastPart;
    Levels levels;
    std::copy(std::begin(part.m_Level), std::end(part.m_Level), levels.begin());
    auto it = m_Parts.find(levels);
    if (it == m_Parts.end()) {
        if (!add) return kNoPart;
        it = m_Parts.emplace(levels, static_cast<DWORD>(m_Parts.size())).first;
    }
    m_LastLevels = levels;
    m_LastPart = it->second;
    return it->second;
}

size_t CFigureIndex::Home(DWORD part, DWORD id) const
{
    const uint64_t runs = m_Slots.size() / kRun;
    // Ids 16 to 23 all give id / 8 = 2 and hash alike; id 19 then takes place 3 of that run.
    const uint64_t h = Mix((static_cast<uint64_t>(part) << 32 | id / kRun) + 0x9e3779b97f4a7c15ULL);
    // The high half of the hash scaled to the number of runs.
    return static_cast<size_t>(((h >> 32) * runs) >> 32) * kRun + id % kRun;
}

void CFigureIndex::Clear()
{
    if (m_Size != 0)
        for (Slot& s : m_Slots) s.figure = nullptr;
    m_Size = 0;
    m_Parts.clear();
    // Part numbers start again from 0 after this, so a remembered one could name the wrong part.
    m_LastPart = kNoPart;
}

void CFigureIndex::Release()
{
    Clear();
    std::vector<Slot>().swap(m_Slots);
}

void CFigureIndex::Reserve(size_t keys)
{
    // At most three quarters full, so runs rarely spill far.
    const size_t slots = std::max<size_t>(2, (keys + keys / 3 + kRun) / kRun) * kRun;
    if (slots > m_Slots.size()) Rehash(slots);
}

void CFigureIndex::Rehash(size_t slots)
{
    std::vector<Slot> old(slots, Slot{0, 0, nullptr});
    old.swap(m_Slots);
    m_Size = 0;
    for (const Slot& s : old) {
        if (!s.figure) continue;
        // Keys are unique, so the order they go back in decides nothing.
        size_t i = Home(s.part, s.id);
        while (m_Slots[i].figure) i = i + 1 == m_Slots.size() ? 0 : i + 1;
        m_Slots[i] = s;
        ++m_Size;
    }
}

bool CFigureIndex::Insert(const CPartID& part, DWORD id, CFigure* figure)
{
    if (!figure) return false;
    // An empty table gets 24 slots here. Its limit is 18 keys, so the next insertion asks for room
    // for 36 and gets 56 slots.
    if (m_Size + 1 > m_Slots.size() / 4 * 3) Reserve(std::max<size_t>(2 * m_Size, 16));
    const DWORD p = PartNumber(part, true);
    for (size_t i = Home(p, id);; i = i + 1 == m_Slots.size() ? 0 : i + 1) {
        Slot& s = m_Slots[i];
        if (!s.figure) {
            s = Slot{id, p, figure};
            ++m_Size;
            return true;
        }
        if (s.id == id && s.part == p) return false;
    }
}

CFigure* CFigureIndex::Find(const CPartID& part, DWORD id) const
{
    if (m_Size == 0) return nullptr;
    const DWORD p = PartNumber(part, false);
    if (p == kNoPart) return nullptr;
    for (size_t i = Home(p, id);; i = i + 1 == m_Slots.size() ? 0 : i + 1) {
        const Slot& s = m_Slots[i];
        if (!s.figure) return nullptr;
        if (s.id == id && s.part == p) return s.figure;
    }
}
