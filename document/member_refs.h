// A snapshot of a group's member list for walks over nested groups.
#pragma once

#include "document/group.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// A group's member references as they were when a walk began (a member's
// operation may change the list): a small group's are kept in place, so a
// walk over many small groups allocates nothing for them.
class CMemberRefs {
public:
    template <typename List>
    explicit CMemberRefs(const List& list)
    {
        const size_t n = static_cast<size_t>(list.end() - list.begin());
        if (n <= kInline) {
            std::copy(list.begin(), list.end(), m_Inline);
            m_Data = m_Inline;
        } else {
            m_Heap.assign(list.begin(), list.end());
            m_Data = m_Heap.data();
        }
        m_Size = n;
    }
    CMemberRefs(const CMemberRefs&) = delete;
    CMemberRefs& operator=(const CMemberRefs&) = delete;
    const CElementGroup* begin() const { return m_Data; }
    const CElementGroup* end() const { return m_Data + m_Size; }
    size_t size() const { return m_Size; }

private:
    static constexpr size_t kInline = 8;
    CElementGroup m_Inline[kInline];
    std::vector<CElementGroup> m_Heap;
    const CElementGroup* m_Data = nullptr;
    size_t m_Size = 0;
};
