/*
 * Checks the stored form of material families, grades and construction materials, and the text
 * form of grades. Records are compared with bytes written by hand, then loaded and stored again to
 * show that nothing is lost. The grade tests also cover single lines, picking a line out of a
 * file, and an older document version that holds fewer fields. MessageCapture gathers the messages
 * given while it is alive, so it has to exist before the call whose messages are checked.
 */
#include "materials/material_family.h"
#include "materials/material_sort.h"
#include "record_fixtures/bytes.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using fixtures::Writer;

namespace {

// Writes the look of a default material without id, name or textures. The closing dword 0 says
// that no scheme link follows.
Writer& DefaultBody(Writer& w)
{
    w.f(0.1405f).f(0.1405f).f(0.1405f).f(1.0f);
    w.f(0.6108f).f(0.6108f).f(0.6108f).f(1.0f);
    w.f(0).f(0).f(0).f(1.0f);
    w.f(22.4324f);
    w.f(0.7676f).f(0.7568f).f(0.765f).f(1.0f);
    return w.f(0.0f).dw(0);
}

}  // namespace

TEST(MaterialFamilies, ManagerRecordMatchesTheHandWrittenBytes)
{
    CMaterialManager manager;
    // The counter belongs to the manager and is stored after the families, as the last dword of
    // the record.
    manager.m_Counter = 6;
    auto* family = new CMaterialFamily;
    family->m_ID = 4;
    family->SetName("Doors");
    family->SetTexture("oak.jpg");
    CSelectPrim member;
    member.ID = 12;
    member.PartID.m_Depth = 1;
    member.PartID.m_Level[0] = 1;
    member.Kind = 2;
    family->m_Members.push_back(member);
    manager.m_Families.Add(family);

    Writer expected;
    // A family stores its id and name, then the body of its material, the texture name and the
    // number of members.
    expected.w(1).newClass("CMaterialFamily").dw(4).str("Doors");
    DefaultBody(expected);
    expected.str("oak.jpg").dw(1);
    // The member starts with its part id: depth 1, level 1 and nine zero levels.
    expected.b(1).w(1);
    for (int i = 0; i < 9; ++i) expected.w(0);
    // The member's ID 12 comes next and its Kind is the word 2; the zeros are fields the test
    // leaves at their defaults.
    expected.dw(12).dw(0).dw(0).dw(0).dw(0).dw(0).w(2).b(0);
    expected.dw(6);
    auto bytes = fixtures::Store([&](CArchive& ar) { manager.Serialize(ar); });
    EXPECT_EQ(bytes, expected.bytes());

    CMaterialManager back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.m_Families.GetAt(0)->GetName(), "Doors");
    ASSERT_EQ(back.m_Families.GetAt(0)->m_Members.size(), 1u);
    EXPECT_EQ(back.m_Families.GetAt(0)->m_Members[0], member);
    EXPECT_EQ(back.m_Counter, 6u);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);

    // A family without members changes only its own material.
    CMaterial red;
    red.m_Diffuse[0] = 1.0f;
    // With the members gone, SetMaterial has no figures to reach.
    back.m_Families.GetAt(0)->m_Members.clear();
    back.m_Families.GetAt(0)->SetMaterial(red);
    EXPECT_EQ(back.m_Families.GetAt(0)->m_Material.m_Diffuse[0], 1.0f);
}

TEST(MaterialFamilies, LyingMemberCountIsRefusedBeforeAllocating)
{
    Writer w;
    w.w(1).newClass("CMaterialFamily").dw(1).str("F");
    DefaultBody(w);
    // Announces 2147483647 members and then ends. The count has to be refused instead of being
    // used to reserve memory.
    w.str("").dw(0x7FFFFFFF);
    CMaterialManager m;
    EXPECT_THROW(fixtures::Load(w, [&](CArchive& ar) { m.Serialize(ar); }), CException);
    // A family that failed halfway must not stay in the manager.
    EXPECT_EQ(m.GetCount(), 0);
}

TEST(MaterialGrades, LineParsing)
{
    CMaterialSort s;
    // Five fields are separated by single backslashes: name, size, code, blank size and price. The
    // line end after the price is accepted.
    ASSERT_EQ(s.ParseLine("Board\\2750x1830x16\\12\\2800x1850\\45.5\n"), 0);
    EXPECT_EQ(s.m_Name, "Board");
    EXPECT_EQ(s.m_Size, "2750x1830x16");
    EXPECT_EQ(s.m_Code, 12);
    EXPECT_EQ(s.m_BlankSize, "2800x1850");
    EXPECT_EQ(s.m_Price, 45.5f);

    MessageCapture cap;
    CMaterialSort bad;
    // Four fields are one too few. The call gives two messages, the fixed text and then the line
    // itself, and sets no field.
    EXPECT_EQ(bad.ParseLine("a\\b\\c\\d"), 1);
    ASSERT_EQ(cap.texts.size(), 2u);
    EXPECT_EQ(cap.texts[0], "BAD Format of File!");
    EXPECT_EQ(cap.texts[1], "a\\b\\c\\d");
    EXPECT_TRUE(bad.m_Name.IsEmpty());

    s.m_Group = "Boards";
    s.m_FilePath = "/x/list.txt";
    CMaterialSort copy(s);
    // Copying a grade leaves out its group but keeps the file path and the price.
    EXPECT_TRUE(copy.m_Group.IsEmpty());
    EXPECT_EQ(copy.m_FilePath, "/x/list.txt");
    EXPECT_EQ(copy.m_Price, 45.5f);
}

TEST(MaterialGrades, LoadLineTakesTheLastLineBeyondTheEnd)
{
    const TestFolder folder;
    const std::string path = folder.File("vexo_grades.txt");
    {
        // Binary mode keeps the bytes as written, and the inner block closes the file before
        // LoadLine opens it.
        std::ofstream out(path, std::ios::binary);
        out << "First\\s1\\1\\b1\\1.5\n";
        out << "\xC4\xF1\xEF\\s2\\2\\b2\\2.5\n";  // a Windows-1251 name
    }
    CMaterialSort s;
    ASSERT_EQ(s.LoadLine(path.c_str(), 0), 0);
    EXPECT_EQ(s.m_Name, "First");
    ASSERT_EQ(s.LoadLine(path.c_str(), 9), 0);
    // The bytes C4 F1 EF are decoded from Windows-1251 while the line is read.
    EXPECT_EQ(s.m_Name, "Дсп");
    EXPECT_EQ(s.m_Price, 2.5f);
    std::remove(path.c_str());
    MessageCapture cap;
    EXPECT_EQ(s.LoadLine("/nonexistent/grades.txt", 0), 1);
}

TEST(MaterialGrades, RecordByFileVersion)
{
    CMaterialSort s;
    s.m_Value1 = 1;
    s.m_Value2 = 2;
    s.m_Name = "Board";
    s.m_Size = "16";
    s.m_Code = 3;
    s.m_BlankSize = "2800x1850";
    s.m_Price = 45.5f;
    s.m_Group = "ДСП";

    Writer expected;
    // The code takes a word, not a dword, and the Cyrillic group is stored as three Windows-1251
    // bytes.
    expected.dw(1).dw(2).str("Board").str("16").w(3).str("2800x1850").f(45.5f).str1251({0xC4, 0xD1, 0xCF});
    auto bytes = fixtures::Store([&](CArchive& ar) { s.Serialize(ar); });
    EXPECT_EQ(bytes, expected.bytes());

    CMaterialSort back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_Group, "ДСП");
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);

    // A version-4 document holds only the two leading values.
    CMaterialSort old;
    // The input is just eight bytes long, so reading one field more would run past its end and
    // throw.
    fixtures::Load(Writer().dw(7).dw(8), [&](CArchive& ar) { old.SerializeVersion(ar, 4); });
    EXPECT_EQ(old.m_Value1, 7u);
    EXPECT_EQ(old.m_Value2, 8u);
    EXPECT_TRUE(old.m_Name.IsEmpty());
    EXPECT_EQ(old.m_Price, 0.0f);

    CMaterialConstructive c;
    c.m_ID = 2;
    c.m_Name = "Steel";
    Writer ce;
    // Only the id and the name were set, so the five floats are the defaults of a new object.
    ce.dw(2).str("Steel").f(7.8f).f(1.0f).f(0).f(0).f(0);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { c.Serialize(ar); }), ce.bytes());
}
