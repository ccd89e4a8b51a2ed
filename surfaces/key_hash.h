// A running hash of plain values taken bit for bit, for the keys under
// which worked-out cells and answers are kept: equal inputs give equal
// keys, and the kept thing is compared in full or checked before use.
#pragma once

#include <cstdint>
#include <cstring>

class CKeyHash {
public:
    template <class T>
    void Value(const T& v)
    {
        static_assert(sizeof(T) <= sizeof(uint64_t));
        uint64_t w = 0;
        std::memcpy(&w, &v, sizeof v);
        m_Hash = (m_Hash ^ w) * 0x100000001b3ull;
        m_Hash ^= m_Hash >> 29;
    }
    uint64_t Get() const { return m_Hash; }

private:
    uint64_t m_Hash = 1469598103934665603ull;
};
