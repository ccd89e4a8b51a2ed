// A running hash of plain values taken bit for bit, for the keys under
// which worked-out cells and answers are kept: equal inputs give equal
// keys, and the kept thing is compared in full or checked before use.
#pragma once

#include <cstdint>
#include <cstring>

class CKeyHash {
public:
    static constexpr uint64_t kSeed = 1469598103934665603ull;

    // The value's bits, widened to a word.
    template <class T>
    static uint64_t Word(const T& v)
    {
        static_assert(sizeof(T) <= sizeof(uint64_t));
        uint64_t w = 0;
        std::memcpy(&w, &v, sizeof v);
        return w;
    }
    // One step of the hash: a bijection of h for each word, so a change to
    // any word changes the result.
    static void Mix(uint64_t& h, uint64_t w)
    {
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 29;
    }

    template <class T>
    void Value(const T& v)
    {
        Mix(m_Hash, Word(v));
    }
    uint64_t Get() const { return m_Hash; }

private:
    uint64_t m_Hash = kSeed;
};
