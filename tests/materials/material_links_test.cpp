// Colour schemes and material families reaching a document's materials and
// figures, and the readers of the files a user hands the program: material
// files, scheme files and construction-material lists, whole and damaged.
#include "document/figure.h"
#include "document/vexodoc.h"
#include "materials/color_scheme.h"
#include "materials/material.h"
#include "materials/material_family.h"
#include "materials/material_sort.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "record_fixtures/bytes.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own and a sink for messages. The folder name joins the process
// id and the test name, so tests running at the same time do not share files.
class MaterialFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("vexo_matfiles_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code form does not throw, so a folder that cannot be removed does not fail the
        // test.
        fs::remove_all(dir, ec);
    }
    // Writes the bytes unchanged and returns the full path. The name may contain folders, which
    // are created first. An existing file is replaced, so a loop over cases can reuse one name.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // Reads in binary mode so that line ends are compared as stored. A file that cannot be opened
    // gives an empty string.
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path dir;
    // Collects messages for the whole test, so a loop over cases has to clear its texts before
    // each case.
    MessageCapture sink;
};

// A figure that remembers the material it was given.
class MaterialProbe : public CFigure {
public:
    BOOL IsEmpty() override { return FALSE; }
    // Keeps the bare pointer without owning it, so a test can check which material object arrived
    // and not just how it looks.
    void SetMaterial(CMaterial* material) override { given = material; }
    // The call through which a family's texture name reaches a figure; the selection passed along
    // is not used.
    void ReservedNameHook(CString name, CSelectPrim) override { texture = name; }
    CMaterial* given = nullptr;
    CString texture;
};

// Comparing two such records compares the stored fields together: id, part id, name, look, scheme
// link and texture names.
fixtures::Bytes RecordOf(CMaterial& m)
{
    return fixtures::Store([&](CArchive& ar) { m.Serialize(ar); });
}

// A document material linked to a slot of a scheme.
CMaterial* Linked(CVexoDoc& doc, const char* name, const CPartID& part, DWORD scheme, int slot)
{
    // Slot -1 together with scheme 0 makes a material without a link. The document takes the
    // material over, and the returned pointer is for checking only.
    auto* m = new CMaterial;
    m->m_Name = name;
    m->m_SchemePartID = part;
    m->m_SchemeID = scheme;
    m->m_SchemeIndex = slot;
    doc.AddMaterial(m);
    return m;
}

// Adds a scheme to the document and gives it one slot per value in reds, so the position in the
// list is the slot number. The scheme joins the document before its slots are added, so that they
// join a scheme that already has its place there.
CColorScheme* Scheme(CVexoDoc& doc, const char* name, std::initializer_list<float> reds)
{
    auto* s = new CColorScheme;
    s->m_Name = name;
    doc.AddColorScheme(s);
    for (float r : reds) {
        auto* m = new CMaterial;
        m->m_Diffuse[0] = r;
        m->m_Texture.SetFileName("oak.jpg", 1);
        s->AddMaterial(m);
    }
    return s;
}

}  // namespace

TEST(MaterialLinks, ApplyingASchemeReachesOnlyItsOwnLinkedSlot)
{
    CVexoDoc doc;
    // Slot 1 is 0.9 here and 0.4 in the other scheme, so the colour a material ends up with tells
    // which scheme reached it.
    CColorScheme* warm = Scheme(doc, "Warm", {0.1f, 0.9f, 0.3f});
    CColorScheme* cold = Scheme(doc, "Cold", {0.2f, 0.4f});
    const CPartID part;  // both schemes belong to the document itself
    CMaterial* wall = Linked(doc, "Wall", part, warm->m_ID, 1);
    CMaterial* roof = Linked(doc, "Roof", part, warm->m_ID, 1);
    // Part id and slot equal those of Wall; the scheme id alone tells the two apart.
    CMaterial* door = Linked(doc, "Door", part, cold->m_ID, 1);  // same slot, other scheme
    CMaterial* free = Linked(doc, "Free", part, 0, -1);
    // Remembered because applying a slot copies a look and must not bring the slot's own id along.
    const DWORD wallId = wall->m_ID;

    doc.ApplyColorScheme(warm);
    EXPECT_EQ(wall->m_Diffuse[0], 0.9f);
    EXPECT_EQ(roof->m_Diffuse[0], 0.9f);
    EXPECT_EQ(wall->m_Texture.m_FileName, "oak.jpg");
    EXPECT_EQ(wall->m_Name, "Wall");
    EXPECT_EQ(wall->m_ID, wallId);
    // 0.6108 is the diffuse red of a new material, so it means the material was not touched.
    EXPECT_EQ(door->m_Diffuse[0], 0.6108f) << "a scheme must not recolour another scheme's materials";
    EXPECT_EQ(free->m_Diffuse[0], 0.6108f);

    doc.ApplyColorScheme(cold);
    EXPECT_EQ(door->m_Diffuse[0], 0.4f);
    // Wall keeps 0.9; a lookup that ignored the scheme id would have turned it to 0.4.
    EXPECT_EQ(wall->m_Diffuse[0], 0.9f);
    // A null scheme is accepted, and there is no result to check beyond returning normally.
    doc.ApplyColorScheme(nullptr);
}

TEST(MaterialLinks, FamilyMaterialReachesItsMembersAndNothingProgramWide)
{
    CVexoDoc doc;
    auto* a = new MaterialProbe;
    auto* b = new MaterialProbe;
    // The rest of the test needs both figures in the document, so a failure ends it here.
    ASSERT_EQ(doc.AddFigure(a, 1), 0);
    ASSERT_EQ(doc.AddFigure(b, 1), 0);
    CMaterialFamily family;
    family.SetName("Facades");
    // Only a becomes a member; b stays outside to show that figures beyond the family are left
    // alone.
    family.m_Members.push_back(CSelectPrim(a));
    CSelectPrim gone;
    gone.ID = 999;  // a member whose figure is no longer there
    family.m_Members.push_back(gone);

    // Made before any family call. Its body is compared further down with that of a material
    // created afterwards, so a change to the program-wide defaults would show.
    const CMaterial defaultBefore;
    CMaterial red;
    red.m_Name = "Red";
    red.m_Diffuse[0] = 1.0f;
    // Returns the one document material that the members share. It takes its look from red but its
    // name from the family.
    CMaterial* shared = doc.SetFamilyMaterial(red, &family);
    ASSERT_NE(shared, nullptr);
    // The same object is expected here, not a copy that looks alike.
    EXPECT_EQ(a->given, shared);
    EXPECT_EQ(b->given, nullptr);
    EXPECT_EQ(shared->m_Name, "Facades");
    EXPECT_EQ(shared->m_Diffuse[0], 1.0f);
    EXPECT_EQ(family.m_Material.m_Diffuse[0], 1.0f);
    // Two members, one of them without a figure, still lead to a single new material.
    EXPECT_EQ(doc.GetNumMaterial(1), 1);
    // A second material updates the same shared one.
    red.m_Diffuse[0] = 0.5f;
    // The second call has to find the shared material again; the figures then show the new colour
    // without being given another object.
    EXPECT_EQ(doc.SetFamilyMaterial(red, &family), shared);
    EXPECT_EQ(shared->m_Diffuse[0], 0.5f);
    EXPECT_EQ(doc.GetNumMaterial(1), 1);
    // What a new material (and so a face without one) looks like is untouched.
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { CMaterial(defaultBefore).WriteBody(ar); }),
              fixtures::Store([&](CArchive& ar) { CMaterial().WriteBody(ar); }));

    // Without members only the family's own material changes.
    CMaterialFamily empty;
    empty.SetName("Empty");
    // There is no member to give a material to, so null comes back and the document's count stays
    // at 1, while the family still takes the colour.
    EXPECT_EQ(doc.SetFamilyMaterial(red, &empty), nullptr);
    EXPECT_EQ(empty.m_Material.m_Diffuse[0], 0.5f);
    EXPECT_EQ(doc.GetNumMaterial(1), 1);

    // The texture name is kept in the family and passed to its members; b, which is no member,
    // receives nothing.
    doc.SetFamilyTexture(&family, "stone.png");
    EXPECT_EQ(family.m_TextureName, "stone.png");
    EXPECT_EQ(a->texture, "stone.png");
    EXPECT_TRUE(b->texture.IsEmpty());
}

TEST(MaterialLinks, RecordsRoundTripByteForByte)
{
    // A material with everything set: link, transparency, a Cyrillic name.
    CMaterial m;
    // Values differ from the defaults, so a field that is skipped in storing or loading changes
    // the bytes of the second record.
    m.m_ID = 17;
    m.m_PartID.m_Depth = 2;
    m.m_PartID.m_Level[0] = 1;
    m.m_PartID.m_Level[1] = 4;
    m.m_Name = "Дуб светлый";
    m.m_Diffuse[1] = 0.25f;
    // The fourth value of a colour is its opacity, so 0.5 makes the material half transparent.
    m.m_Specular[3] = 0.5f;
    m.m_Reflectivity = 0.3f;
    m.m_SchemeID = 3;
    m.m_SchemeIndex = 2;
    m.m_SchemePartID.m_Depth = 1;
    const fixtures::Bytes bytes = RecordOf(m);
    CMaterial back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(RecordOf(back), bytes);

    CMaterialFamily family;
    family.m_ID = 2;
    family.SetName("Двери");
    // The family stores just the body of this material, so its id 17 and its name are not part of
    // the family record.
    family.m_Material = m;
    family.SetTexture("oak.jpg");
    family.m_Members.push_back(CSelectPrim());
    const auto familyBytes = fixtures::Store([&](CArchive& ar) { family.Serialize(ar); });
    CMaterialFamily familyBack;
    fixtures::Load(familyBytes, [&](CArchive& ar) { familyBack.Serialize(ar); });
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { familyBack.Serialize(ar); }), familyBytes);
}

TEST_F(MaterialFiles, SchemeExportsAndImportsBackToTheSameMaterials)
{
    CVexoDoc doc;
    CColorScheme* s = Scheme(doc, "Тёплая", {0.1f, 0.7f});
    s->GetMaterial(1)->m_Name = "Стены";
    s->GetMaterial(1)->m_Specular[3] = 0.4f;
    // A texture whose image is missing is not kept by a loaded record; the
    // slots here have none.
    for (int i = 0; i < s->GetCount(); ++i) s->GetMaterial(i)->m_Texture.CopyFrom(nullptr);
    const std::string path = (dir / "warm.ColorScheme").string();
    CString error;
    ASSERT_TRUE(WriteColorSchemeFile(path.c_str(), *s, &error)) << error.GetString();

    // Imported into another scheme of the same identity, the slots come
    // back record for record.
    CColorScheme again;
    // An import links the slots to the importing scheme's id. With a different id the records
    // below would differ in that field.
    again.m_ID = s->m_ID;
    ASSERT_TRUE(ReadColorSchemeFile(path.c_str(), again, &error)) << error.GetString();
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_EQ(again.GetName(), "Тёплая");
    // Compares whole records, so the Cyrillic slot name and the opacity of 0.4 are covered too.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(RecordOf(*again.GetMaterial(i)), RecordOf(*s->GetMaterial(i))) << i;

    // Writing where no file can be made is reported.
    const std::string notAFolder = Write("plain", "x");
    // The parent in this path is a plain file, so nothing can be created below it, whatever rights
    // the test runs with.
    EXPECT_FALSE(WriteColorSchemeFile((notAFolder + "/x.ColorScheme").c_str(), *s, &error));
    EXPECT_NE(error.Find("Не удалось записать"), -1) << error.GetString();
}

TEST_F(MaterialFiles, DamagedSchemeFilesAreReportedAndChangeNothing)
{
    CVexoDoc doc;
    CColorScheme* good = Scheme(doc, "Good", {0.5f});
    const std::string goodPath = (dir / "good.ColorScheme").string();
    ASSERT_TRUE(WriteColorSchemeFile(goodPath.c_str(), *good));
    // The bytes of a valid one-slot file; the damaged variants below are cut from it or built
    // around it.
    const std::string whole = ReadAll(goodPath);

    // The field what names the case in a failure, bytes is the content of the file, and message is
    // a piece of the expected error text.
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // A list count is a word, and 0xFFFF there says that the real count follows as a dword. The
    // lying count therefore replaces the first two bytes with FF FF and FF FF FF 7F, which claims
    // 2147483647 slots. The case cut by two bytes loses half of the closing dword.
    const Case cases[] = {
        {"truncated in a slot", whole.substr(0, whole.size() / 2), "поврежден"},
        {"cut before the closing word", whole.substr(0, whole.size() - 2), "поврежден"},
        {"bytes after the record", whole + "junk", "поврежден"},
        {"a lying slot count", std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6) + whole.substr(2), "поврежден"},
        {"plain text", "Material { diffuseColor 1 0 0 }\n", "поврежден"},
        {"empty", "", "пуст"},
    };
    for (const Case& c : cases) {
        // The target starts with an id, a name and one slot of its own, so a reader that changes
        // it before the whole file has proved good is caught by the checks below.
        CColorScheme target;
        target.m_ID = 4;
        target.m_Name = "Mine";
        target.AddMaterial(new CMaterial);
        CString error;
        EXPECT_FALSE(ReadColorSchemeFile(Write("bad.ColorScheme", c.bytes).c_str(), target, &error)) << c.what;
        EXPECT_FALSE(error.IsEmpty()) << c.what;
        EXPECT_NE(error.Find(c.message), -1) << c.what << ": " << error.GetString();
        EXPECT_EQ(target.GetCount(), 1) << c.what;
        EXPECT_EQ(target.m_Name, "Mine") << c.what;
        EXPECT_EQ(target.m_ID, 4u) << c.what;
    }
    CColorScheme target;
    CString error;
    EXPECT_FALSE(ReadColorSchemeFile((dir / "missing.ColorScheme").string().c_str(), target, &error));
    // A file that is not there gets its own message, apart from the damaged and the empty one.
    EXPECT_NE(error.Find("Не удалось открыть"), -1) << error.GetString();
}

TEST_F(MaterialFiles, DefaultMaterialFileIsExact)
{
    const std::string path = (dir / "default.mtl").string();
    ASSERT_EQ(CMaterial().WriteInventor(path.c_str()), 0);
    // Numbers are printed with eight decimals, so the float nearest to 0.1405 appears as
    // 0.14049999. Shininess is divided by 25, which turns 22.4324 into 0.89729599, and
    // transparency is 1 minus the opacity of 1.
    EXPECT_EQ(ReadAll(path), "#Inventor V1.0 ascii\n"
                             "\n"
                             "Material {\n"
                             "ambientColor\t 0.14049999 0.14049999 0.14049999 \n"
                             "diffuseColor\t 0.61080003 0.61080003 0.61080003 \n"
                             "specularColor\t 0.76760000 0.75680000 0.76499999 \n"
                             "emissiveColor\t 0.00000000 0.00000000 0.00000000 \n"
                             "shininess\t 0.89729599 \n"
                             "transparency\t 0.00000000 \n"
                             "}\n");
    CMaterial back;
    // Moved off the default so that reading has to bring it back.
    back.m_Diffuse[0] = 0.9f;
    ASSERT_EQ(back.ReadInventor(path.c_str()), 0);
    // Eight decimals are enough here to give back the very same floats. RecordOf takes a non-const
    // reference, which a plain temporary cannot bind to, hence the make_unique.
    EXPECT_EQ(RecordOf(back), RecordOf(*std::make_unique<CMaterial>()));
}

TEST_F(MaterialFiles, DamagedMaterialFilesAreReportedAndChangeNothing)
{
    // The field refused tells whether the whole file is rejected or the odd line is merely passed
    // over.
    struct Case {
        const char* what;
        std::string text;
        bool refused;
    };
    const std::string head = "#Inventor V1.0 ascii\n\nMaterial {\n";
    // Shininess 1e38 fits a float, but 25 times that, 2.5e39, does not, so the file is refused.
    // The case with a zero byte passes its length of 21, since a string built from the bare
    // literal would end at that byte.
    const Case cases[] = {
        {"letters for a colour", head + "diffuseColor\t 0.5 zz 0.5 \n}\n", true},
        {"a number with a tail", head + "ambientColor 0.5 0.5 0.5x\n}\n", true},
        {"no number for shininess", head + "shininess\t abc \n}\n", true},
        {"an infinite transparency", head + "transparency inf\n}\n", true},
        {"shininess beyond a float", head + "shininess 1e38\n}\n", true},
        {"a zero byte", head + std::string("diffuseColor 1 0 0\n\0\n", 21), true},
        {"Windows line ends", head + "diffuseColor 1 0 0\r\n}\r\n", false},
        {"a short colour line is ignored", head + "diffuseColor 1 0\n}\n", false},
        {"unknown keywords are ignored", head + "roughness x\n}\n", false},
    };
    for (const Case& c : cases) {
        sink.texts.clear();
        CMaterial m;
        // A marker unlike the default 0.6108, to show whether a refused file changed anything.
        m.m_Diffuse[1] = 0.25f;
        const int result = m.ReadInventor(Write("m.mtl", c.text).c_str());
        EXPECT_EQ(result, c.refused ? 1 : 0) << c.what;
        if (c.refused) {
            // One message for the whole file; the assert also guards the access to texts[0] below.
            ASSERT_EQ(sink.texts.size(), 1u) << c.what;
            EXPECT_NE(sink.texts[0].find("поврежден"), std::string::npos) << c.what << ": " << sink.texts[0];
            // Some of these files hold a valid keyword with a bad value, and the material must
            // still keep its marker and its defaults.
            EXPECT_EQ(m.m_Diffuse[1], 0.25f) << c.what;
            EXPECT_EQ(m.m_Shininess, 22.4324f) << c.what;
            EXPECT_FALSE(m.IsTransparent()) << c.what;
        } else {
            // Ignored lines are passed over without telling the user.
            EXPECT_TRUE(sink.texts.empty()) << c.what;
        }
    }
    // The line named is the damaged one.
    sink.texts.clear();
    CMaterial m;
    EXPECT_EQ(m.ReadInventor(Write("m.mtl", head + "diffuseColor 1 0 0\nshininess ?\n}\n").c_str()), 1);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_NE(sink.texts[0].find("Строка 5"), std::string::npos) << sink.texts[0];
    // Too large to be a material file.
    sink.texts.clear();
    // Ten bytes above the limit. The content is just spaces, so the size is the reason for the
    // refusal.
    EXPECT_EQ(m.ReadInventor(Write("big.mtl", std::string(CMaterial::kMaxInventorFileBytes + 10, ' ')).c_str()), 1);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_NE(sink.texts[0].find("слишком велик"), std::string::npos);
}

TEST_F(MaterialFiles, GradeListsReadWholeAndReportBadLinesOnce)
{
    // "Дсп" in Windows-1251, a blank line, two bad lines and a long one.
    std::string text = "\xC4\xF1\xEF\\2750x1830x16\\12\\2800x1850\\45.5\r\n";
    // A blank line gives no grade but still counts in the line numbers.
    text += "\n";
    text += "only\\four\\fields\\here\n";
    text += "Board\\16\\3\\2800\\9.5\n";
    text += "nothing\n";
    text += std::string(1100, 'x') + "\\a\\1\\b\\2\n";
    // The folder name is Cyrillic, so the path itself has to survive being passed around.
    const std::string path = Write("Плиты/list.txt", text);
    CGradeList list = ReadGradeList(path.c_str());
    ASSERT_TRUE(list.error.IsEmpty()) << list.error.GetString();
    // Two good lines, three bad pieces and the rest of the long line make six; the blank line adds
    // none. A bad line keeps its place as a grade.
    ASSERT_EQ(list.grades.size(), 6u);
    EXPECT_EQ(list.grades[0].m_Name, "Дсп");
    EXPECT_EQ(list.grades[0].m_Price, 45.5f);
    EXPECT_EQ(list.grades[0].m_FilePath, path.c_str());
    EXPECT_TRUE(list.grades[1].m_Name.IsEmpty());
    EXPECT_EQ(list.grades[2].m_Name, "Board");
    EXPECT_EQ(list.grades[2].m_Code, 3);
    // The 1100-character line is read in parts of 1023, as everywhere: its
    // first part has no fields, its rest is a grade.
    EXPECT_EQ(list.grades[5].m_Price, 2.0f);
    EXPECT_EQ(list.badLines, (std::vector<int>{3, 5, 6}));
    EXPECT_TRUE(sink.texts.empty()) << "reading reports nothing by itself";
    const CString message = DescribeBadGradeLines(path.c_str(), list.badLines);
    EXPECT_NE(message.Find("BAD Format of File!"), -1);
    EXPECT_NE(message.Find("3, 5, 6"), -1) << message.GetString();
    // Without bad lines the text is empty, so a caller can test it to see whether there is
    // anything to show.
    EXPECT_TRUE(DescribeBadGradeLines(path.c_str(), {}).IsEmpty());

    EXPECT_FALSE(ReadGradeList((dir / "none.txt").string().c_str()).error.IsEmpty());
    // The explicit length keeps the zero byte inside the string. The first line alone would be a
    // valid grade, yet the bytes after it make the file count as not text, and no grade is
    // returned.
    CGradeList binary = ReadGradeList(Write("bin.txt", std::string("a\\b\\c\\d\\e\n\0\x01", 13)).c_str());
    EXPECT_NE(binary.error.Find("не текст"), -1) << binary.error.GetString();
    EXPECT_TRUE(binary.grades.empty());
}

TEST(ConstructionMaterials, FolderFollowsTheInstallFolderAndShipsAList)
{
    // The pointer from getenv may become invalid once setenv runs, so the value is copied before
    // the variable changes.
    const char* before = std::getenv("VEXO_HOME");
    const std::string saved = before ? before : "";
    ::setenv("VEXO_HOME", "/opt/vexo", 1);
    EXPECT_EQ(GetConstructionMaterialFolder(), "/opt/vexo/MaterialConstructive/");
    ::setenv("VEXO_HOME", ("/" + std::string(300, 'a')).c_str(), 1);
    // The folder set here has 301 characters. The result keeps 251 characters before the 21 of
    // "MaterialConstructive/", so an overlong install folder is cut.
    EXPECT_EQ(GetConstructionMaterialFolder().GetLength(), 251 + 21);
    // A variable that was not set is removed again, as an empty one would not be the same. Only
    // EXPECT checks stand above, because a failing ASSERT would leave the function before the
    // variable is restored.
    if (before) ::setenv("VEXO_HOME", saved.c_str(), 1);
    else ::unsetenv("VEXO_HOME");

    // The lists shipped with the program are all clean and not empty.
    const fs::path shipped = fs::path(VEXO_SOURCE_DIR) / "data" / "MaterialConstructive";
    int lists = 0;
    for (const auto& e : fs::recursive_directory_iterator(shipped)) {
        // The walk also delivers the folders themselves.
        if (!e.is_regular_file()) continue;
        ASSERT_EQ(e.path().extension(), ".txt") << e.path();
        CGradeList list = ReadGradeList(e.path().string().c_str());
        EXPECT_TRUE(list.error.IsEmpty()) << e.path();
        EXPECT_TRUE(list.badLines.empty()) << e.path();
        EXPECT_FALSE(list.grades.empty()) << e.path();
        // A price that cannot be used as a number reads as 0, so this also catches a damaged
        // price.
        for (const CMaterialSort& g : list.grades) EXPECT_GT(g.m_Price, 0.0f) << e.path() << " " << g.m_Name.GetString();
        ++lists;
    }
    // The loop would pass over an empty folder without a single check; this makes sure lists were
    // found.
    EXPECT_GE(lists, 3);
}
