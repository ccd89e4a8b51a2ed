// The document's figure look-up table against a plain ordered map: every key
// found with the first figure recorded under it, keys never recorded not
// found, on key sets that trouble an open-addressed table (ids that share
// their low bits, one id in many parts, parts whose levels differ only in a
// way a weak hash of the levels folds together, ids at the top of the range).
#include "document/figure_index.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Key {
    CPartID part;
    DWORD id;
};

CPartID Part(std::initializer_list<WORD> levels)
{
    CPartID p;
    for (WORD level : levels) p.PushLevel(level);
    return p;
}

struct KeySet {
    const char* name;
    std::function<std::vector<Key>()> make;
};
void PrintTo(const KeySet& set, std::ostream* out) { *out << set.name; }

std::vector<Key> Consecutive(const CPartID& part, DWORD first, DWORD count, DWORD step = 1)
{
    std::vector<Key> keys;
    for (DWORD i = 0; i < count; ++i) keys.push_back({part, first + i * step});
    return keys;
}

const KeySet kKeySets[] = {
    {"one part, ids 1..5000", [] { return Consecutive(CPartID(), 1, 5000); }},
    {"ids sharing their low three bits", [] { return Consecutive(CPartID(), 8, 4000, 8); }},
    {"ids a million apart", [] { return Consecutive(Part({3}), 0, 3000, 1u << 20); }},
    {"ids at the top of the range", [] { return Consecutive(Part({1, 2}), 0xFFFFFFFFu - 2999, 3000); }},
    {"the same ids in two hundred parts",
     [] {
         std::vector<Key> keys;
         for (WORD p = 0; p < 200; ++p)
             for (const Key& k : Consecutive(Part({static_cast<WORD>(p + 1)}), 1, 40)) keys.push_back(k);
         return keys;
     }},
    // Levels (a, b) and (a + 1, b - 131) fold to one value under h * 131 + level.
    {"parts a level-by-131 fold mixes up",
     [] {
         std::vector<Key> keys;
         for (WORD a = 1; a <= 50; ++a)
             for (const Key& k : Consecutive(Part({a, static_cast<WORD>(1000 - 131 * a)}), 7, 30)) keys.push_back(k);
         return keys;
     }},
    {"parts nested nine deep",
     [] {
         std::vector<Key> keys;
         for (WORD d = 1; d <= 9; ++d) {
             CPartID part;
             for (WORD level = 1; level <= d; ++level) part.PushLevel(level);
             for (const Key& k : Consecutive(part, 1, 300)) keys.push_back(k);
         }
         return keys;
     }},
};

using Oracle = std::map<std::tuple<std::vector<WORD>, DWORD>, CFigure*>;

std::tuple<std::vector<WORD>, DWORD> OracleKey(const Key& k)
{
    return {std::vector<WORD>(std::begin(k.part.m_Level), std::end(k.part.m_Level)), k.id};
}

class FigureIndexKeys : public ::testing::TestWithParam<KeySet> {};

TEST_P(FigureIndexKeys, FindsTheFirstFigureOfEveryKeyAndNothingElse)
{
    const std::vector<Key> keys = GetParam().make();
    // Stand-ins for figures: the table never looks inside them.
    std::vector<char> storage(2 * keys.size() + 1);
    auto figure = [&](size_t i) { return reinterpret_cast<CFigure*>(&storage[i]); };

    for (const bool reserved : {false, true}) {
        SCOPED_TRACE(reserved ? "room made first" : "grown while filled");
        CFigureIndex index;
        Oracle oracle;
        // Filled twice over: a key seen again keeps its first figure.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 0 && reserved) index.Reserve(keys.size());
            for (size_t i = 0; i < keys.size(); ++i) {
                CFigure* f = figure(pass * keys.size() + i);
                const bool isNew = oracle.emplace(OracleKey(keys[i]), f).second;
                EXPECT_EQ(index.Insert(keys[i].part, keys[i].id, f), isNew) << "key " << i;
            }
        }
        EXPECT_EQ(index.Size(), oracle.size());
        for (const Key& k : keys) ASSERT_EQ(index.Find(k.part, k.id), oracle.at(OracleKey(k)));
        // Keys next to the recorded ones, and in a part never seen.
        for (const Key& k : keys) {
            for (const Key& other : {Key{k.part, k.id + 1}, Key{k.part, k.id - 1}, Key{Part({999, 999}), k.id}}) {
                if (!oracle.count(OracleKey(other))) {
                    ASSERT_EQ(index.Find(other.part, other.id), nullptr);
                }
            }
        }
        // Emptied, the table finds nothing, and fills again the same way.
        index.Clear();
        EXPECT_EQ(index.Size(), 0u);
        EXPECT_EQ(index.Find(keys.front().part, keys.front().id), nullptr);
        for (size_t i = 0; i < keys.size(); ++i) index.Insert(keys[i].part, keys[i].id, figure(i));
        for (const Key& k : keys) ASSERT_EQ(index.Find(k.part, k.id), oracle.at(OracleKey(k)));
        index.Release();
        EXPECT_EQ(index.Find(keys.front().part, keys.front().id), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(KeySets, FigureIndexKeys, ::testing::ValuesIn(kKeySets),
                         [](const ::testing::TestParamInfo<KeySet>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// The parts' depth is not part of the key (the document compares the ten
// levels only), and a null figure is never recorded.
TEST(FigureIndex, KeysAreTheTenLevelsAndTheId)
{
    char a = 0, b = 0;
    CFigureIndex index;
    CPartID shallow = Part({4});
    CPartID deep = shallow;
    deep.m_Depth = 5;
    EXPECT_TRUE(index.Insert(shallow, 10, reinterpret_cast<CFigure*>(&a)));
    EXPECT_FALSE(index.Insert(deep, 10, reinterpret_cast<CFigure*>(&b)));
    EXPECT_EQ(index.Find(deep, 10), reinterpret_cast<CFigure*>(&a));
    EXPECT_FALSE(index.Insert(shallow, 11, nullptr));
    EXPECT_EQ(index.Find(shallow, 11), nullptr);
    EXPECT_EQ(index.Size(), 1u);
}

}  // namespace
