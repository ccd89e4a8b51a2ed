/*
 * Checks how colour schemes and scheme families are stored, exported, imported and applied to
 * materials. Expected scheme records are written by hand with Writer and compared byte for byte
 * with what Serialize stores; the bytes are then loaded into a fresh object and stored again.
 * MakeScheme supplies the common two-slot scheme, which the tests extend, put into a family or cut
 * short. Damaged input has to fail with an exception from Serialize, or with FALSE from the file
 * reader, whose target must stay as it was.
 */
#include "materials/color_scheme.h"
#include "record_fixtures/bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using fixtures::Writer;

namespace {

// Appends one slot's material as a scheme stores it: id, empty part id, name, the default look,
// then the link to the scheme. It returns the same Writer, so calls can be chained.
Writer& MaterialRecord(Writer& w, DWORD id, const std::string& name, const CPartID& scheme, DWORD schemeId,
                       DWORD index)
{
    w.dw(id).emptyPartId().str(name);
    w.f(0.1405f).f(0.1405f).f(0.1405f).f(1.0f);
    w.f(0.6108f).f(0.6108f).f(0.6108f).f(1.0f);
    w.f(0).f(0).f(0).f(1.0f);
    w.f(22.4324f);
    w.f(0.7676f).f(0.7568f).f(0.765f).f(1.0f);
    // The dword 1 says that a scheme link follows: depth byte, level words, scheme id and slot
    // index. With 0 here the link fields would be absent.
    w.f(0.0f).dw(1).b(scheme.m_Depth);
    for (WORD l : scheme.m_Level) w.w(l);
    return w.dw(schemeId).dw(index).str("").str("");
}

// The caller owns the returned scheme. Its materials are handed over by AddMaterial and are not
// deleted by the tests. The id and part id are set before the slots are added, and the slots are
// expected to carry that id.
CColorScheme* MakeScheme()
{
    auto* s = new CColorScheme;
    s->m_ID = 5;
    s->m_PartID.m_Depth = 1;
    s->m_PartID.m_Level[0] = 3;
    s->m_Name = "Warm";
    for (const char* n : {"Wall", "Roof"}) {
        auto* m = new CMaterial;
        m->m_Name = n;
        s->AddMaterial(m);
    }
    return s;
}

}  // namespace

TEST(ColorSchemes, RecordMatchesTheFileForm)
{
    std::unique_ptr<CColorScheme> s(MakeScheme());
    EXPECT_EQ(s->GetMaterial(1)->m_SchemeIndex, 1);
    EXPECT_EQ(s->GetMaterial(1)->m_SchemeID, 5u);
    // The slots are 0 and 1, so the first index past the end has to throw rather than return null.
    EXPECT_THROW(s->GetMaterial(2), std::invalid_argument);

    Writer expected;
    // The slot count comes first as a word. The first object brings its class name along.
    expected.w(2).newClass("CMaterial");
    MaterialRecord(expected, 0, "Wall", s->m_PartID, 5, 0);
    // The archive numbers classes and objects together, so CMaterial is 1 and the first slot is 2.
    // A further object of a known class is stored as 0x8000 | 1 instead of the name.
    expected.w(0x8001);
    MaterialRecord(expected, 0, "Roof", s->m_PartID, 5, 1);
    // The scheme's own fields follow its slots: id, name, then the part id as depth 1, level 3 and
    // nine zero levels that fill up the ten.
    expected.dw(5).str("Warm").b(1).w(3);
    for (int i = 0; i < 9; ++i) expected.w(0);
    expected.dw(0);
    auto bytes = fixtures::Store([&](CArchive& ar) { s->Serialize(ar); });
    EXPECT_EQ(bytes, expected.bytes());

    CColorScheme back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetName(), "Warm");
    // Storing the loaded copy again also covers fields that are not compared one by one.
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);

    // The export file is the same record; importing restores the slots and
    // the name, while the scheme keeps its own id and part id and links the
    // slots to them; an empty file is reported and changes nothing.
    auto path = (std::filesystem::temp_directory_path() / "vexo_scheme.ColorScheme").string();
    ASSERT_TRUE(WriteColorSchemeFile(path.c_str(), *s));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    fixtures::Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file, bytes);
    CColorScheme imported;
    // The file was written by scheme 5, so finding 9 in a slot afterwards proves that the import
    // relinked it.
    imported.m_ID = 9;
    ASSERT_TRUE(ReadColorSchemeFile(path.c_str(), imported));
    EXPECT_EQ(imported.m_ID, 9u);
    EXPECT_EQ(imported.m_PartID.m_Depth, 0);
    EXPECT_EQ(imported.GetName(), "Warm");
    EXPECT_EQ(imported.GetMaterial(0)->m_Name, "Wall");
    EXPECT_EQ(imported.GetMaterial(1)->m_SchemeID, 9u);
    EXPECT_EQ(imported.GetMaterial(1)->m_SchemeIndex, 1);
    // Truncating leaves an existing file of zero bytes.
    std::ofstream(path, std::ios::trunc).close();
    CString error;
    EXPECT_FALSE(ReadColorSchemeFile(path.c_str(), imported, &error));
    EXPECT_NE(error.Find("пуст"), -1) << error.GetString();
    EXPECT_EQ(imported.GetCount(), 2);
    // A file far larger than any scheme (sparse, so nothing is written) is
    // refused without being read, and changes nothing either.
    std::filesystem::resize_file(path, kMaxColorSchemeFileBytes + 1);
    EXPECT_FALSE(ReadColorSchemeFile(path.c_str(), imported));
    EXPECT_EQ(imported.GetCount(), 2);
    EXPECT_EQ(imported.GetName(), "Warm");
    std::remove(path.c_str());
}

TEST(ColorSchemes, ApplyGivesLinkedMaterialsTheSlotLook)
{
    std::unique_ptr<CColorScheme> s(MakeScheme());
    // Slot 2 keeps the default look.
    auto* third = new CMaterial;
    s->AddMaterial(third);
    s->GetMaterial(1)->m_Diffuse[0] = 0.9f;
    s->GetMaterial(1)->m_Texture.SetFileName("brick.png", 1);

    CMaterial a, b, other;
    a.m_Name = "A";
    a.m_ID = 11;
    for (CMaterial* m : {&a, &b}) {
        m->m_SchemePartID = s->m_PartID;
        // Both materials use slot 1, so a single lookup has to deliver two of them.
        m->m_SchemeIndex = 1;
    }
    other.m_SchemePartID = s->m_PartID;
    other.m_SchemeIndex = 2;
    // Differs from the default 0.6108, so the check below shows that slot 2 was really applied.
    other.m_Diffuse[0] = 0.1f;
    CMaterial* documentMaterials[] = {&a, &b, &other};
    int calls = 0;
    // Apply asks once per slot for the linked materials. Returning 0 lets it go on to the next
    // slot.
    s->Apply([&](const CPartID& part, DWORD, int slot, std::vector<CMaterial*>& out) {
        ++calls;
        for (CMaterial* m : documentMaterials)
            if (m->m_SchemePartID == part && m->m_SchemeIndex == slot) out.push_back(m);
        return 0;
    });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(a.m_Diffuse[0], 0.9f);
    EXPECT_EQ(b.m_Diffuse[0], 0.9f);
    EXPECT_EQ(a.m_Name, "A");
    EXPECT_EQ(a.m_ID, 11u);
    EXPECT_EQ(a.m_Texture.GetFileName(), "brick.png");
    EXPECT_EQ(other.m_Diffuse[0], 0.6108f);  // slot 2 is a default material

    // A failed lookup ends the walk.
    calls = 0;
    // The comma operator counts the call and then returns 1; without the stop there would be three
    // calls.
    s->Apply([&](const CPartID&, DWORD, int, std::vector<CMaterial*>&) { return ++calls, 1; });
    EXPECT_EQ(calls, 1);
}

TEST(ColorSchemes, FamilyRecordAndHostileInput)
{
    CColorSchemeFamily family;
    family.m_Name = "All";
    family.m_Objects.Add(MakeScheme());
    auto bytes = fixtures::Store([&](CArchive& ar) { family.Serialize(ar); });
    CColorSchemeFamily back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_Objects.GetSize(), 1);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);

    // Every prefix of a valid record fails cleanly, without leaks.
    std::unique_ptr<CColorScheme> s(MakeScheme());
    auto scheme = fixtures::Store([&](CArchive& ar) { s->Serialize(ar); });
    // The lengths run 0, 7, 14 and so on, staying below the full size, so the complete record is
    // not among them.
    for (size_t cut = 0; cut < scheme.size(); cut += 7) {
        fixtures::Bytes part(scheme.begin(), scheme.begin() + static_cast<long>(cut));
        // A fresh target for each cut, so nothing left by an earlier failed load can influence the
        // next.
        CColorScheme t;
        EXPECT_THROW(fixtures::Load(part, [&](CArchive& ar) { t.Serialize(ar); }), CException) << cut;
    }
    // A slot list that holds something other than materials is refused.
    CColorScheme wrong;
    // One object is announced, and it is a scheme with an empty slot list where a material is
    // expected.
    EXPECT_THROW(fixtures::Load(Writer().w(1).newClass("CColorScheme").w(0),
                                [&](CArchive& ar) { wrong.Serialize(ar); }),
                 CException);
}
