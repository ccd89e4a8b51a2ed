/*
 * Exercises the MFC-style list and arrays against fixed expected contents: a linked list walked by
 * position, and value arrays that are edited and serialized. The serialization test writes two
 * arrays through one archive into a memory file, compares the raw bytes, then loads them back in
 * the same order, since nothing in the stream marks where one array ends.
 */
#include "platform/archive.h"
#include "platform/collections.h"
#include "platform/file.h"

#include <gtest/gtest.h>

namespace {
std::vector<int> Items(CList<int, int>& l)
{
    std::vector<int> v;
    // GetNext returns the element at p and moves p on, to null after the tail, so the loop needs
    // no step of its own and an empty list gives an empty vector.
    for (POSITION p = l.GetHeadPosition(); p;) v.push_back(l.GetNext(p));
    return v;
}
}  // namespace

TEST(Collections, ListPositionsInsertAndRemove)
{
    CList<int, int> l;
    l.AddTail(2);
    l.AddHead(1);
    POSITION three = l.AddTail(3);
    l.InsertBefore(three, 25);
    l.InsertAfter(nullptr, 4);   // null: at the tail
    l.InsertBefore(nullptr, 0);  // null: at the head
    EXPECT_EQ(Items(l), (std::vector<int>{0, 1, 2, 25, 3, 4}));
    l.RemoveAt(l.Find(25));
    EXPECT_EQ(l.RemoveHead(), 0);
    EXPECT_EQ(l.RemoveTail(), 4);
    EXPECT_EQ(Items(l), (std::vector<int>{1, 2, 3}));
    // Indexes count from zero: in 1, 2, 3 index 2 is the tail, and index 3, one past it, gives a
    // null position.
    EXPECT_EQ(l.GetAt(l.FindIndex(2)), 3);
    EXPECT_EQ(l.FindIndex(3), nullptr);
    std::vector<int> back;
    for (POSITION p = l.GetTailPosition(); p;) back.push_back(l.GetPrev(p));
    EXPECT_EQ(back, (std::vector<int>{3, 2, 1}));
}

TEST(Collections, ValueArraysStoreCountThenRawElements)
{
    CWordArray words;
    words.Add(0x0102);
    words.Add(0x0304);
    CStringArray names;
    names.Add("Tmp");
    names.Add("Слой");
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        words.Serialize(ar);
        names.Serialize(ar);
        ar.Close();
    }
    // Counts and words are low byte first: 02 00 is two elements, 02 01 is 0x0102. Each string has
    // a length byte before its text, and the Cyrillic name takes one byte a letter in
    // Windows-1251, so its length is 4.
    const std::vector<BYTE> expected = {0x02, 0x00, 0x02, 0x01, 0x04, 0x03, 0x02, 0x00, 0x03, 'T', 'm', 'p',
                                        0x04, 0xD1, 0xEB, 0xEE, 0xE9};
    EXPECT_EQ(file.Data(), expected);

    CMemFile in(expected.data(), static_cast<UINT>(expected.size()));
    CArchive ar(&in, CArchive::load);
    CWordArray w2;
    CStringArray n2;
    w2.Serialize(ar);
    n2.Serialize(ar);
    EXPECT_EQ(w2.Vector(), words.Vector());
    EXPECT_EQ(n2[1], "Слой");
}

TEST(Collections, ArrayCountBeyondTheDataIsRefusedBeforeAllocating)
{
    // FF FF announces a longer count, and FF FF FF 7F is that count, 0x7FFFFFFF, while the four
    // bytes left hold a single DWORD.
    const std::vector<BYTE> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4};
    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&in, CArchive::load);
    CDWordArray a;
    EXPECT_THROW(a.Serialize(ar), CArchiveException);
    EXPECT_EQ(a.GetSize(), 0);
}

TEST(Collections, ArrayEditing)
{
    CDWordArray a;
    for (DWORD i = 0; i < 5; ++i) a.Add(i);
    a.RemoveAt(1, 2);
    a.InsertAt(1, 9, 2);
    a.SetAtGrow(6, 7);
    // From 0 1 2 3 4 the removal leaves 0 3 4 and the insertion gives 0 9 9 3 4; setting index 6
    // grows the array to seven and fills the skipped index 5 with zero.
    EXPECT_EQ(a.Vector(), (std::vector<DWORD>{0, 9, 9, 3, 4, 0, 7}));
    a.RemoveAt(10);  // out of range: nothing
    EXPECT_EQ(a.GetSize(), 7);
}
