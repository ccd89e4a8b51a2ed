// CCellList: a face's cells, held as a vector, with a number that changes
// whenever they may have changed.
//
// A face cut by many holes holds thousands of cells, and whole-face results
// worked out from them (its box, its area sums) are asked for again and
// again while the cells stay as they were. The list tells when that is so:
// every access that could write a cell, or add, remove or reorder cells,
// marks the list as changed, and Version() then hands out a fresh number;
// reading through a const list never does. A number is handed out once in
// the program's life and stands for the cells the list held when it was
// handed out, so a result saved with it is current exactly while the list
// still answers the same number. A copy of a list holds the same cells and
// answers the same number.
//
// The mark is set when the access is made, not when the write through it
// happens: a pointer or reference into the cells must not be kept across a
// Version() call and written through after it.
#pragma once

#include "geometry/quadcell.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class CCellList {
public:
    using Vector = std::vector<CQuadCell>;
    using value_type = CQuadCell;
    using size_type = Vector::size_type;
    using difference_type = Vector::difference_type;
    using reference = CQuadCell&;
    using const_reference = const CQuadCell&;
    using iterator = Vector::iterator;
    using const_iterator = Vector::const_iterator;

    CCellList() = default;
    explicit CCellList(size_type n) : m_Cells(n) {}
    explicit CCellList(Vector cells) : m_Cells(std::move(cells)) {}
    CCellList(const CCellList& other) : m_Cells(other.m_Cells), m_Version(other.m_Version) {}
    CCellList(CCellList&& other) noexcept : m_Cells(std::move(other.m_Cells)), m_Version(other.m_Version)
    {
        other.m_Cells.clear();
        other.m_Version = 0;
    }
    CCellList& operator=(const CCellList& other)
    {
        if (&other == this) return *this;
        m_Version = 0;
        m_Cells = other.m_Cells;
        m_Version = other.m_Version;
        return *this;
    }
    CCellList& operator=(CCellList&& other) noexcept
    {
        if (&other == this) return *this;
        m_Cells = std::move(other.m_Cells);
        m_Version = other.m_Version;
        other.m_Cells.clear();
        other.m_Version = 0;
        return *this;
    }
    CCellList& operator=(const Vector& cells)
    {
        m_Version = 0;
        m_Cells = cells;
        return *this;
    }
    CCellList& operator=(Vector&& cells)
    {
        m_Version = 0;
        m_Cells = std::move(cells);
        return *this;
    }

    // The number of the cells as they are now (see above); never 0.
    uint64_t Version() const
    {
        if (m_Version == 0) m_Version = NextVersion();
        return m_Version;
    }

    // ---- Reading ---------------------------------------------------------------
    size_type size() const { return m_Cells.size(); }
    bool empty() const { return m_Cells.empty(); }
    size_type capacity() const { return m_Cells.capacity(); }
    const CQuadCell& operator[](size_type i) const { return m_Cells[i]; }
    const CQuadCell& at(size_type i) const { return m_Cells.at(i); }
    const CQuadCell& front() const { return m_Cells.front(); }
    const CQuadCell& back() const { return m_Cells.back(); }
    const CQuadCell* data() const { return m_Cells.data(); }
    const_iterator begin() const { return m_Cells.begin(); }
    const_iterator end() const { return m_Cells.end(); }
    const_iterator cbegin() const { return m_Cells.cbegin(); }
    const_iterator cend() const { return m_Cells.cend(); }
    operator const Vector&() const { return m_Cells; }
    const Vector& Cells() const { return m_Cells; }

    // ---- Writing: each marks the cells changed ---------------------------------
    CQuadCell& operator[](size_type i) { return Changed()[i]; }
    CQuadCell& at(size_type i) { return Changed().at(i); }
    CQuadCell& front() { return Changed().front(); }
    CQuadCell& back() { return Changed().back(); }
    CQuadCell* data() { return Changed().data(); }
    iterator begin() { return Changed().begin(); }
    iterator end() { return Changed().end(); }
    void push_back(const CQuadCell& cell) { Changed().push_back(cell); }
    void push_back(CQuadCell&& cell) { Changed().push_back(std::move(cell)); }
    template <class... Args>
    CQuadCell& emplace_back(Args&&... args)
    {
        return Changed().emplace_back(std::forward<Args>(args)...);
    }
    void pop_back() { Changed().pop_back(); }
    template <class... Args>
    iterator insert(const_iterator at, Args&&... args)
    {
        return Changed().insert(at, std::forward<Args>(args)...);
    }
    iterator insert(const_iterator at, std::initializer_list<CQuadCell> cells) { return Changed().insert(at, cells); }
    iterator erase(const_iterator at) { return Changed().erase(at); }
    iterator erase(const_iterator first, const_iterator last) { return Changed().erase(first, last); }
    template <class... Args>
    void assign(Args&&... args)
    {
        Changed().assign(std::forward<Args>(args)...);
    }
    void resize(size_type n) { Changed().resize(n); }
    void resize(size_type n, const CQuadCell& cell) { Changed().resize(n, cell); }
    void clear() { Changed().clear(); }
    // Room changes no cell, but it moves them: pointers into the old block
    // die, as with any write.
    void reserve(size_type n) { Changed().reserve(n); }
    void shrink_to_fit() { Changed().shrink_to_fit(); }
    void swap(CCellList& other) noexcept
    {
        m_Cells.swap(other.m_Cells);
        std::swap(m_Version, other.m_Version);
    }
    void swap(Vector& cells) noexcept
    {
        m_Version = 0;
        m_Cells.swap(cells);
    }
    // The vector itself, for code that fills or edits it as one.
    Vector& Edit() { return Changed(); }

private:
    Vector& Changed()
    {
        m_Version = 0;
        return m_Cells;
    }
    static uint64_t NextVersion()
    {
        static std::atomic<uint64_t> last{0};
        return last.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    Vector m_Cells;
    mutable uint64_t m_Version = 0;  // 0: changed since the last number was handed out
};

inline void swap(CCellList& a, CCellList& b) noexcept { a.swap(b); }
