#include "platform/archive.h"
#include "platform/collections.h"
#include "platform/file.h"
#include "support/test_folder.h"
#include "test_graph.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

template <typename Fn>
Bytes Store(Fn&& fn)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        fn(ar);
        ar.Close();
    }
    return file.Data();
}

// Loads one object and hands every object the archive created to the
// caller, who owns them all (the test graph shares children).
struct Loaded {
    CObject* root = nullptr;
    std::vector<std::unique_ptr<CObject>> all;
};

Loaded LoadGraph(const Bytes& bytes, bool rejectShared = false)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    ar.SetRejectSharedObjects(rejectShared);
    Loaded out;
    try {
        out.root = ar.ReadObject(nullptr);
    } catch (...) {
        for (CObject* o : ar.LoadedObjects()) delete o;
        throw;
    }
    for (CObject* o : ar.LoadedObjects()) out.all.emplace_back(o);
    return out;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Ascii(const char* s) { return Bytes(s, s + std::strlen(s)); }

// The graph: a node "Корень" (7) whose children are leaf (5, 1.5),
// leaf (6, -2.0), the first leaf again and a null pointer.
struct Graph {
    TNode root;
    TLeaf a{5, 1.5}, b{6, -2.0};
    Graph()
    {
        root.m_Name = "Корень";
        root.m_Value = 7;
        root.m_Children.Add(&a);
        root.m_Children.Add(&b);
        root.m_Children.Add(&a);
        root.m_Children.Add(nullptr);
    }
};

// Written by hand from the archive format: class tags, schema, names,
// object back references and the Windows-1251 string.
const Bytes kGraphBytes =
    Bytes{0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00} + Ascii("TNode") +      // new class TNode (index 1), object 2
    Bytes{0x06, 0xCA, 0xEE, 0xF0, 0xE5, 0xED, 0xFC} +                 // "Корень"
    Bytes{0x07, 0x00, 0x00, 0x00} +                                   // LONG 7
    Bytes{0x04, 0x00} +                                               // four children
    Bytes{0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00} + Ascii("TLeaf") +      // new class TLeaf (index 3), object 4
    Bytes{0x05, 0x00, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F} +                 // 5, 1.5
    Bytes{0x03, 0x80} +                                               // known class 3, object 5
    Bytes{0x06, 0x00, 0, 0, 0, 0, 0, 0, 0x00, 0xC0} +                 // 6, -2.0
    Bytes{0x04, 0x00} +                                               // object 4 again
    Bytes{0x00, 0x00};                                                // null

}  // namespace

TEST(Archive, StoresGraphAsTheFormatDescribes)
{
    Graph g;
    Bytes bytes = Store([&](CArchive& ar) { ar << &g.root; });
    EXPECT_EQ(bytes, kGraphBytes);
}

TEST(Archive, LoadsGraphBackWithSharedObjects)
{
    Loaded l = LoadGraph(kGraphBytes);
    auto* root = DynamicDowncast<TNode>(l.root);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_Name, "Корень");
    EXPECT_EQ(root->m_Value, 7);
    ASSERT_EQ(root->m_Children.GetSize(), 4);
    auto* a = DynamicDowncast<TLeaf>(root->m_Children[0]);
    auto* b = DynamicDowncast<TLeaf>(root->m_Children[1]);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->m_W, 5);
    EXPECT_EQ(a->m_D, 1.5);
    EXPECT_EQ(b->m_W, 6);
    EXPECT_EQ(b->m_D, -2.0);
    EXPECT_EQ(root->m_Children[2], a);
    EXPECT_EQ(root->m_Children[3], nullptr);
    EXPECT_EQ(l.all.size(), 3u);
}

TEST(Archive, NumbersAreLittleEndianAndRaw)
{
    Bytes bytes = Store([](CArchive& ar) {
        ar << BYTE(0x12) << WORD(0x3456) << DWORD(0x789ABCDE) << LONG(-2) << short(-3) << 1.0f
           << LONGLONG(-1) << true;
    });
    Bytes expected = {0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 0xFE, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF,
                      0x00, 0x00, 0x80, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
    EXPECT_EQ(bytes, expected);
}

TEST(Archive, StringLengthPrefixesAndCountForms)
{
    struct Case {
        size_t length;
        Bytes prefix;
    };
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        CString s(std::string(c.length, 'x'));
        Bytes bytes = Store([&](CArchive& ar) { ar << s; });
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(c.prefix.size())), c.prefix) << c.length;
        CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&in, CArchive::load);
        CString back;
        ar >> back;
        EXPECT_EQ(back, s) << c.length;
    }

    const std::pair<ULONGLONG, Bytes> counts[] = {
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
    };
    for (const auto& c : counts) {
        const ULONGLONG count = c.first;
        const Bytes& expected = c.second;
        Bytes bytes = Store([&](CArchive& ar) { ar.WriteCount(count); });
        EXPECT_EQ(bytes, expected);
        CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&in, CArchive::load);
        EXPECT_EQ(ar.ReadCount(), count);
    }
}

TEST(Archive, WideStringsAreReadAndTextOutsideWindows1251IsStoredWide)
{
    // 0xFF 0xFFFE marks a UTF-16 string; then its own length prefix.
    Bytes wide = {0xFF, 0xFE, 0xFF, 0x02, 0x1F, 0x04, 0x38, 0x04};  // "Пи"
    CMemFile in(wide.data(), static_cast<UINT>(wide.size()));
    CArchive ar(&in, CArchive::load);
    CString s;
    ar >> s;
    EXPECT_EQ(s, "Пи");

    // A name Windows-1251 cannot hold is stored wide and read back whole; text it
    // can hold keeps the 8-bit form byte for byte.
    const struct { const char* text; Bytes bytes; } cases[] = {
        {"Дом 数", {0xFF, 0xFE, 0xFF, 0x05, 0x14, 0x04, 0x3E, 0x04, 0x3C, 0x04, 0x20, 0x00, 0x70, 0x65}},
        {"\xF0\x9F\x99\x82", {0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x42, 0xDE}},  // a surrogate pair
        {"Дом", {0x03, 0xC4, 0xEE, 0xEC}},
    };
    for (const auto& c : cases) {
        Bytes bytes = Store([&](CArchive& ar) { ar << CString(c.text); });
        EXPECT_EQ(bytes, c.bytes) << c.text;
        CMemFile back(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive rd(&back, CArchive::load);
        CString read;
        rd >> read;
        EXPECT_EQ(read, c.text);
    }
    Bytes many = Store([&](CArchive& ar) { ar << CString(std::string(300, 'x') + "数"); });
    ASSERT_GE(many.size(), 6u);
    EXPECT_EQ(Bytes(many.begin(), many.begin() + 6), (Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0x2D, 0x01}));

    CMemFile out;
    CArchive st(&out, CArchive::store);
    EXPECT_THROW(st << CString("\xD0"), CEncodingException);  // not UTF-8 at all
}

TEST(Archive, BigIndexFormsForManyObjects)
{
    // More than 0x7FFE objects push class and object indices past the WORD forms.
    std::vector<std::unique_ptr<TLeaf>> leaves;
    for (int i = 0; i < 0x8001; ++i) leaves.push_back(std::make_unique<TLeaf>(WORD(i), i));
    TNode root;
    for (auto& l : leaves) root.m_Children.Add(l.get());
    root.m_Children.Add(leaves.back().get());  // back reference with a big index
    Bytes bytes = Store([&](CArchive& ar) {
        ar << &root;
        ar << static_cast<CObject*>(&root);  // the root again: index 2, small form
    });
    // Last object: TLeaf #0x8000 got index 2 + 1 + 0x8000 + 1 = 0x8004 (the class took index 3).
    const Bytes tail = {0xFF, 0x7F, 0x04, 0x80, 0x00, 0x00, 0x02, 0x00};
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(Bytes(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);
    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&in, CArchive::load);
    CObject* a = ar.ReadObject(nullptr);
    CObject* b = ar.ReadObject(nullptr);
    EXPECT_EQ(a, b);
    auto* node = static_cast<TNode*>(a);
    ASSERT_EQ(node->m_Children.GetSize(), 0x8002);
    EXPECT_EQ(node->m_Children[0x8001], node->m_Children[0x8000]);
    EXPECT_EQ(static_cast<TLeaf*>(node->m_Children[0x8000])->m_W, 0x8000);
    for (CObject* o : ar.LoadedObjects()) delete o;
}

// Each storing archive starts knowing no object, however the stores before
// it (or one still open around it) used their tables of stored objects:
// those tables are kept and taken again without clearing, so an object an
// earlier store wrote must not come out as a back reference.
TEST(Archive, EveryStoreStartsWithNoObjectKnown)
{
    Graph g;
    // Leaves beside the graph's own two, enough for tables to grow a few times.
    std::vector<std::unique_ptr<TLeaf>> leaves;
    for (int i = 0; i < 5000; ++i) leaves.push_back(std::make_unique<TLeaf>(WORD(i), 0.5 * i));
    TNode big;
    big.m_Name = "big";
    big.m_Children.Add(&g.root);
    for (auto& l : leaves) big.m_Children.Add(l.get());
    const Bytes bigBytes = Store([&](CArchive& ar) { ar << &big; });

    struct Row {
        const char* name;
        std::function<Bytes()> graphStore;  // stores the graph somehow; returns its bytes
    };
    const Row rows[] = {
        {"after a large store of the same objects", [&] {
             Store([&](CArchive& ar) { ar << &big; });
             return Store([&](CArchive& ar) { ar << &g.root; });
         }},
        {"after many small stores", [&] {
             for (int i = 0; i < 300; ++i) Store([&](CArchive& ar) { ar << &g.root; });
             return Store([&](CArchive& ar) { ar << &g.root; });
         }},
        {"inside a large store still open", [&] {
             Bytes inner;
             const Bytes outer = Store([&](CArchive& ar) {
                 ar << &big;
                 inner = Store([&](CArchive& in) { in << &g.root; });
                 // The open store still knows its own objects: the graph's
                 // root again is a back reference to index 3 (class TNode 1,
                 // the big node 2, its first child the root 3).
                 ar << static_cast<CObject*>(&g.root);
             });
             EXPECT_EQ(Bytes(outer.begin(), outer.end() - 2), bigBytes);
             EXPECT_EQ(Bytes(outer.end() - 2, outer.end()), (Bytes{0x03, 0x00}));
             return inner;
         }},
        {"a large store again and then the graph", [&] {
             EXPECT_EQ(Store([&](CArchive& ar) { ar << &big; }), bigBytes);
             return Store([&](CArchive& ar) { ar << &g.root; });
         }},
    };
    for (const Row& row : rows) EXPECT_EQ(row.graphStore(), kGraphBytes) << row.name;
}

TEST(Archive, BigClassTagIsReadBack)
{
    // A class whose index is past 0x7FFE is referred to as 0x7FFF then 0x80000000 | index.
    std::vector<std::unique_ptr<TLeaf>> leaves;
    for (int i = 0; i < 0x7FFF; ++i) leaves.push_back(std::make_unique<TLeaf>(WORD(i), 0));
    TNode root;
    for (auto& l : leaves) root.m_Children.Add(l.get());
    TNode second;
    root.m_Children.Add(&second);
    TStrict late;
    TStrict late2;
    Bytes bytes = Store([&](CArchive& ar) {
        ar << &root;
        ar << static_cast<CObject*>(&late);
        ar << static_cast<CObject*>(&late2);
    });
    // TStrict became class 0x8004 with `late`, so `late2` names it in the big class form.
    const Bytes tail = {0xFF, 0x7F, 0x04, 0x80, 0x00, 0x80};
    EXPECT_EQ(Bytes(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);
    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&in, CArchive::load);
    ar.ReadObject(nullptr);
    ar.ReadObject(nullptr);
    CObject* third = ar.ReadObject(nullptr);
    EXPECT_NE(DynamicDowncast<TStrict>(third), nullptr);
    for (CObject* o : ar.LoadedObjects()) delete o;
}

TEST(Archive, EveryTruncationRaisesEndOfFile)
{
    for (size_t n = 0; n < kGraphBytes.size(); ++n) {
        Bytes cut(kGraphBytes.begin(), kGraphBytes.begin() + static_cast<long>(n));
        try {
            LoadGraph(cut);
            ADD_FAILURE() << "no exception at length " << n;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << n;
        }
    }
}

TEST(Archive, HostileStreamsRaiseTheRightException)
{
    struct Case {
        const char* name;
        Bytes bytes;
        CArchiveException::Cause cause;
    };
    const Case cases[] = {
        {"unknown class", Bytes{0xFF, 0xFF, 1, 0, 4, 0} + Ascii("Nope"), CArchiveException::badClass},
        {"class name too long", Bytes{0xFF, 0xFF, 1, 0, 200, 0} + Bytes(200, 'A'), CArchiveException::badClass},
        {"empty class name", Bytes{0xFF, 0xFF, 1, 0, 0, 0}, CArchiveException::badClass},
        {"strict schema differs", Bytes{0xFF, 0xFF, 4, 0, 7, 0} + Ascii("TStrict"), CArchiveException::badSchema},
        {"object index past the map", Bytes{0x09, 0x00}, CArchiveException::badIndex},
        {"class index past the map", Bytes{0x05, 0x80}, CArchiveException::badIndex},
        {"class index zero", Bytes{0x00, 0x80}, CArchiveException::badIndex},
        {"big object index past the map", Bytes{0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}, CArchiveException::badIndex},
        // A node whose child refers to index 1, which is the TNode class, not an object.
        {"object tag names a class", Bytes{0xFF, 0xFF, 1, 0, 5, 0} + Ascii("TNode") + Bytes{0, 0, 0, 0, 0, 1, 0, 1, 0},
         CArchiveException::badIndex},
        // A node whose child uses a class tag that names the node object (index 2).
        {"class tag names an object", Bytes{0xFF, 0xFF, 1, 0, 5, 0} + Ascii("TNode") + Bytes{0, 0, 0, 0, 0, 1, 0, 2, 0x80},
         CArchiveException::badIndex},
        {"string longer than the data", Bytes{0xFF, 0xFF, 1, 0, 5, 0} + Ascii("TNode") + Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
         CArchiveException::endOfFile},
        {"array count beyond the data", Bytes{0xFF, 0xFF, 1, 0, 5, 0} + Ascii("TNode") + Bytes{0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F},
         CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        try {
            LoadGraph(c.bytes);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.name << ": " << e.what();
        }
    }
}

TEST(Archive, OwnersCanRefuseSharedObjects)
{
    EXPECT_THROW(LoadGraph(kGraphBytes, true), CArchiveException);

    // An owning record's refusal ends with its load.
    CMemFile file(kGraphBytes.data(), static_cast<UINT>(kGraphBytes.size()));
    CArchive ar(&file, CArchive::load);
    {
        const CRejectSharedObjects owning(ar);
        EXPECT_TRUE(ar.IsRejectingSharedObjects());
    }
    EXPECT_FALSE(ar.IsRejectingSharedObjects());
}

TEST(Archive, TypedArrayRefusesObjectsOfAnotherClass)
{
    TNode node;
    node.m_Name = "n";
    CObArray mixed;
    TLeaf leaf(1, 2);
    mixed.Add(&leaf);
    mixed.Add(&node);
    Bytes bytes = Store([&](CArchive& ar) { mixed.Serialize(ar); });
    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&in, CArchive::load);
    CTypedPtrArray<CObArray, TLeaf*> leaves;
    EXPECT_THROW(leaves.Serialize(ar), CArchiveException);
    for (CObject* o : ar.LoadedObjects()) delete o;
}

TEST(Archive, FileRoundTripThroughCFile)
{
    // Declared first: the folder goes after the file below is closed.
    const TestFolder folder;
    const std::string path = folder.File("archive_roundtrip.bin");
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        Graph g;
        ar << &g.root;
        CDWordArray numbers;
        for (DWORD i = 0; i < 70000; ++i) numbers.Add(i * 3);
        numbers.Serialize(ar);
        ar.Close();
    }
    CFile f(path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CObject* root = ar.ReadObject(RUNTIME_CLASS(TNode));
    CDWordArray numbers;
    numbers.Serialize(ar);
    ASSERT_EQ(numbers.GetSize(), 70000);
    EXPECT_EQ(numbers[69999], 69999u * 3);
    EXPECT_EQ(static_cast<TNode*>(root)->m_Name, "Корень");
    for (CObject* o : ar.LoadedObjects()) delete o;
}

// A memory file writes at its position: over what is there, appended at the
// end, and after a seek past the end with zeros in the gap. The large files
// below take the storage an earlier large file let go of; none may see that
// file's bytes, and each holds exactly what it was given.
TEST(MemFile, WritesOverAppendsAndFillsGapsAlsoInReusedStorage)
{
    auto pattern = [](size_t n, BYTE seed) {
        Bytes b(n);
        for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(seed + i * 7);
        return b;
    };
    struct Case {
        size_t first, overAt, over, gap, last;
    };
    const Case cases[] = {
        {10, 2, 3, 0, 4},                    // small, no reuse
        {3 << 20, 1000, 5000, 0, 2 << 20},   // large: grows past the kept storage's threshold
        {5 << 20, 0, 7, 4096, 100},          // large again, with a gap of zeros
        {1 << 20, (1 << 20) - 3, 10, 0, 1},  // an overwrite running over the end
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.first);
            Bytes expected = pattern(c.first, 1);
            CMemFile file(64 * 1024);
            file.Write(expected.data(), static_cast<UINT>(expected.size()));
            // Overwrite from c.overAt.
            const Bytes over = pattern(c.over, 101);
            file.Seek(static_cast<LONGLONG>(c.overAt), CFile::begin);
            file.Write(over.data(), static_cast<UINT>(over.size()));
            if (c.overAt + c.over > expected.size()) expected.resize(c.overAt + c.over);
            std::copy(over.begin(), over.end(), expected.begin() + static_cast<long>(c.overAt));
            // Then past the end by c.gap and append.
            const Bytes last = pattern(c.last, 55);
            file.Seek(static_cast<LONGLONG>(c.gap), CFile::end);
            file.Write(last.data(), static_cast<UINT>(last.size()));
            expected.resize(expected.size() + c.gap, 0);
            expected.insert(expected.end(), last.begin(), last.end());
            ASSERT_EQ(file.GetLength(), expected.size());
            EXPECT_TRUE(file.Data() == expected);
            EXPECT_EQ(file.GetPosition(), expected.size());
            if (round == 1) {
                // A detached buffer belongs to the caller, not to the next file.
                const Bytes taken = file.Detach();
                EXPECT_TRUE(taken == expected);
            }
        }
    }
}
