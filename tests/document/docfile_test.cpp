// The "*.wrk" file: what a new document holds, the stream row by row, round
// trips, old and newer versions, passwords, failed saves and damaged files.
#include "doc_fixture.h"

#include "geometry/file_version.h"

#include "document/draft.h"
#include "document/floor.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/lightsrc.h"
#include "document/part.h"
#include "curves/figures/systemcoordf.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "materials/color_scheme.h"
#include "materials/material.h"
#include "platform/atomic_file.h"
#include "platform/profile.h"

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace doctest;

namespace {

// Reads little-endian fields from a byte buffer.
struct Reader {
    const Bytes& b;
    size_t pos = 0;
    template <typename T>
    T get()
    {
        T v{};
        if (pos + sizeof(T) > b.size()) throw std::runtime_error("past the end");
        std::memcpy(&v, b.data() + pos, sizeof(T));
        pos += sizeof(T);
        return v;
    }
    std::string str()
    {
        const BYTE n = get<BYTE>();
        std::string s(reinterpret_cast<const char*>(b.data() + pos), n);
        pos += n;
        return s;
    }
    void skip(size_t n) { pos += n; }
};

CSystemCoordF* NewSystemFigure(double x)
{
    auto* f = new CSystemCoordF;
    f->SetSystem(CSystemCoord(CPoint3d(x, 0, 0), CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1)));
    return f;
}

// A document with something of every kind the file carries.
void FillRichDocument(CVexoDoc& doc)
{
    ASSERT_TRUE(doc.OnNewDocument());
    doc.m_Reserved = 0xCAFEBABE;
    doc.m_ExportPassword = "export";
    auto* a = NewSystemFigure(10);
    auto* b = NewSystemFigure(20);
    ASSERT_EQ(doc.AddFigure(a, 1), 0);
    ASSERT_EQ(doc.AddFigure(b, 1), 0);
    auto* group = new CGroup;
    group->m_pDoc = &doc;
    ASSERT_EQ(group->AddFigure(a), 0);
    ASSERT_EQ(group->AddFigure(b), 0);
    ASSERT_EQ(doc.AddFigure(group, 0), 0);
    auto* dyn = new CGroupDynamic(group);
    dyn->m_MotionKind = 1;
    dyn->m_Length = 42.0;
    dyn->m_Open = 1;
    ASSERT_EQ(doc.AddFigure(dyn, 0), 0);
    // A figure inside a storey.
    CPart* floor = doc.GetPartByIndex(0);
    ASSERT_NE(floor, nullptr);
    auto* inFloor = NewSystemFigure(30);
    inFloor->SetPartID(floor->m_PartID);
    ASSERT_EQ(doc.AddFigure(inFloor, 1), 0);
    ASSERT_EQ(doc.AddPart("Extra"), 0);
    doc.AddParam("width", "1200", nullptr, 0);
    doc.AddParam("half", "width/2", nullptr, 0);
    auto* material = new CMaterial;
    material->m_Name = "Oak";
    doc.AddMaterial(material);
    auto* scheme = new CColorScheme;
    scheme->m_Name = "Scheme";
    doc.AddColorScheme(scheme);
    ASSERT_EQ(doc.AddDraft(new CDraft("Sheet 1", 0, 0, 1.0)), 0);
    ASSERT_EQ(doc.AddLayer(new CLayer("Extra layer")), 0);
}

}  // namespace

using DocFile = DocTest;

TEST_F(DocFile, NewDocumentHoldsLayersLightsStoreysAndCounters)
{
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    const char* names[] = {"Tmp", "Light Src", "TK", "Sketch", "Dimension"};
    ASSERT_EQ(doc.GetNumLayer(1), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(doc.LayerAt(i)->m_Name, names[i]);
        EXPECT_EQ(doc.LayerAt(i)->m_Number, static_cast<DWORD>(i));
        EXPECT_EQ(doc.LayerAt(i)->m_Visible, i == 3 ? 0u : 1u) << names[i];
    }
    EXPECT_EQ(doc.m_CurrentLayer, 0u);
    ASSERT_EQ(doc.GetNumFigure(1), 3);
    for (int i = 0; i < 3; ++i) {
        auto* light = DynamicDowncast<CLightSrc>(doc.FigureAt(i));
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->m_ID, static_cast<DWORD>(i + 1));
        EXPECT_EQ(light->m_Layer, 1u);  // "Light Src"
    }
    EXPECT_EQ(static_cast<CLightSrc*>(doc.FigureAt(1))->m_Position, CPoint3d(-136600, 36600, -60000));
    EXPECT_EQ(doc.m_NextFigureId, 4u);
    ASSERT_EQ(doc.GetNumPart(1), 3);
    const char* floors[] = {"Первый этаж", "Второй этаж", "Цокольный этаж"};
    const double levels[] = {0, 2700, -2200};
    for (int i = 0; i < 3; ++i) {
        auto* floor = DynamicDowncast<CFloor>(doc.PartAt(i));
        ASSERT_NE(floor, nullptr);
        EXPECT_EQ(floor->m_Name, floors[i]);
        EXPECT_EQ(floor->m_PartID.m_Level[0], i + 1);
        EXPECT_EQ(floor->m_Level, levels[i]);
        EXPECT_EQ(floor->GetNumLayer(1), 4);
    }
    EXPECT_EQ(static_cast<CFloor*>(doc.PartAt(2))->m_Height, 2200.0);
    // The storeys' two materials, once each.
    ASSERT_EQ(doc.GetNumMaterial(1), 2);
    EXPECT_NE(doc.FindMaterial("Ceiling", 1), nullptr);
    EXPECT_NE(doc.FindMaterial("Wall antiquewhite", 1), nullptr);
    EXPECT_TRUE(doc.m_Password.IsEmpty());
    EXPECT_TRUE(doc.m_ExportPassword.IsEmpty());
    EXPECT_GE(doc.m_CreateYear, 2024u);
    EXPECT_FALSE(doc.IsModified());
}

// An empty document: every row is written, in order, with the values the
// document holds; nothing follows the drawing sheets.
TEST_F(DocFile, StreamFollowsTheRows)
{
    CVexoDoc doc;
    doc.m_CreateYear = 2026;
    doc.m_CreateMonth = 12;
    doc.m_CreateDay = 14;
    doc.m_Password = "";
    doc.m_ExportPassword = "ab";
    doc.m_CurrentLayer = 7;
    doc.m_NextFigureId = 11;
    doc.m_NextLayerNumber = 12;
    doc.m_NextDraftId = 13;
    doc.m_MaterialCounter = 14;
    doc.m_Reserved = 0x01020304;
    doc.m_PartCounter = 15;
    doc.m_ColorSchemeCounter = 16;
    const Bytes bytes = StoreBytes(doc);

    Reader r{bytes};
    ASSERT_EQ(r.get<char>(), 'B');
    ASSERT_EQ(r.get<char>(), 'M');
    const DWORD bmpSize = r.get<DWORD>();
    EXPECT_EQ(bmpSize, 14u + 40u + 540u * 150u);
    r.skip(4);
    EXPECT_EQ(r.get<DWORD>(), 54u);  // pixels right after the header
    EXPECT_EQ(r.get<DWORD>(), 40u);
    EXPECT_EQ(r.get<LONG>(), 180);
    EXPECT_EQ(r.get<LONG>(), 150);
    r.pos = bmpSize;
    EXPECT_EQ(r.get<WORD>(), 5);  // the BMP's size field points here
    EXPECT_EQ(r.get<DWORD>(), 2026u);
    EXPECT_EQ(r.get<WORD>(), 12);
    EXPECT_EQ(r.get<WORD>(), 14);
    EXPECT_EQ(r.str(), "");
    EXPECT_EQ(r.str(), "ab");
    r.skip(CView3dState::kRecordSize);
    r.skip(CView2dState::kRecordSize);
    // The local coordinate system: the figure record of type 20 ...
    EXPECT_EQ(r.get<WORD>(), 20);
    r.skip(4 + 4 + 4);
    EXPECT_EQ(r.get<DWORD>(), 255u);
    EXPECT_EQ(r.str(), "");
    r.skip(24 + 21 + 4 * 24 + 1 + 2);
    EXPECT_EQ(r.get<WORD>(), 0);  // no construction steps
    // ... the curve attributes: solid line (-1), thickness 0, not filled ...
    EXPECT_EQ(r.get<WORD>(), 0xFFFF);
    EXPECT_EQ(r.get<WORD>(), 0);
    EXPECT_EQ(r.get<BYTE>(), 0);
    // ... then origin and axes of the system and the three lengths.
    const double expected[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 100, 100};
    for (double v : expected) EXPECT_EQ(r.get<double>(), v);
    EXPECT_EQ(r.get<WORD>(), 0);  // layers
    EXPECT_EQ(r.get<WORD>(), 0);  // figures
    EXPECT_EQ(r.get<DWORD>(), 7u);
    EXPECT_EQ(r.get<DWORD>(), 11u);
    EXPECT_EQ(r.get<DWORD>(), 12u);
    EXPECT_EQ(r.get<DWORD>(), 13u);
    EXPECT_EQ(r.get<WORD>(), 14);
    EXPECT_EQ(r.get<DWORD>(), 0x01020304u);
    EXPECT_EQ(r.get<WORD>(), 15);
    EXPECT_EQ(r.get<WORD>(), 16);
    EXPECT_EQ(r.get<WORD>(), 0);    // colour schemes
    EXPECT_EQ(r.get<WORD>(), 0);    // parameters
    EXPECT_EQ(r.get<DWORD>(), 1u);  // next parameter id
    EXPECT_EQ(r.get<WORD>(), 0);    // parts
    EXPECT_EQ(r.get<WORD>(), 0);    // materials
    EXPECT_EQ(r.get<WORD>(), 0);    // material families
    EXPECT_EQ(r.get<DWORD>(), 0u);
    EXPECT_EQ(r.get<WORD>(), 0);  // machining operations
    EXPECT_EQ(r.get<WORD>(), 0);  // drawing sheets
    EXPECT_EQ(r.pos, bytes.size());
}

TEST_F(DocFile, SaveLoadSaveGivesTheSameBytes)
{
    CVexoDoc doc;
    FillRichDocument(doc);
    const std::string path = PathOf("rich.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    const Bytes first = ReadFile(path);

    CVexoDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
    EXPECT_FALSE(back.IsModified());
    EXPECT_EQ(back.m_Reserved, 0xCAFEBABEu);
    EXPECT_EQ(back.m_ExportPassword, "export");
    EXPECT_EQ(back.GetNumPart(1), 4);
    EXPECT_EQ(back.GetNumFigure(0), doc.GetNumFigure(0));
    EXPECT_EQ(back.m_ParamTable->GetCount(), 2);
    EXPECT_EQ(back.EvalExpression("half"), 600.0);
    EXPECT_EQ(back.GetNumMaterial(1), doc.GetNumMaterial(1));
    EXPECT_EQ(back.m_Drafts.GetSize(), 1);
    CGroupDynamic* dyn = nullptr;
    for (int i = 0; i < back.GetNumFigure(0); ++i)
        if (auto* d = DynamicDowncast<CGroupDynamic>(back.Get_Figure_by_index(i))) dyn = d;
    ASSERT_NE(dyn, nullptr);
    EXPECT_EQ(dyn->m_Length, 42.0);
    EXPECT_EQ(dyn->m_Open, 1);
    EXPECT_EQ(dyn->GetNumElements(), 2);
    EXPECT_NE(dyn->GetElement(0), nullptr);  // references resolve after loading

    const std::string again = PathOf("again.wrk");
    ASSERT_TRUE(back.OnSaveDocument(again.c_str()));
    EXPECT_EQ(ReadFile(again), first);
    EXPECT_TRUE(sink.texts.empty()) << sink.texts.front();
}

// Saving drops null and empty figures, the document's last figure checked
// first: a group checked after its empty members were dropped loses them
// (and goes when none is left); a storey's group whose member is dropped
// only after it was checked loses it when the storey is stored.
TEST_F(DocFile, SavingDropsEmptyFiguresAndTheGroupsLeftEmpty)
{
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CPart* floor = doc.GetPartByIndex(0);
    ASSERT_NE(floor, nullptr);
    auto add = [&](CFigure* f, bool inFloor) {
        f->m_pDoc = &doc;
        if (inFloor) f->SetPartID(floor->m_PartID);
        EXPECT_EQ(doc.AddFigure(f, 0), 0);
        return f;
    };
    auto group = [&](std::initializer_list<CFigure*> members) {
        auto* g = new CGroup;
        g->m_pDoc = &doc;
        for (CFigure* m : members) EXPECT_EQ(g->AddFigure(m), 0);
        return g;
    };
    CFigure* emptyOwn = add(group({}), false);
    CFigure* kept = add(NewSystemFigure(1), false);
    CFigure* emptyInFloor = add(group({}), true);
    // A member already grouped would bring its group instead.
    CFigure* otherEmptyInFloor = add(group({}), true);
    CFigure* keptInFloor = add(NewSystemFigure(2), true);
    CFigure* partlyEmptied = add(group({kept, emptyInFloor}), false);
    CFigure* emptied = add(group({otherEmptyInFloor}), false);
    CFigure* emptiedInFloor = add(group({emptyOwn}), true);
    floor->m_Figures.Add(nullptr);
    struct Id {
        CPartID part;
        DWORD id;
    };
    auto idOf = [](CFigure* f) { return Id{f->m_PartID, f->m_ID}; };
    const Id keptIds[] = {idOf(kept), idOf(keptInFloor), idOf(partlyEmptied)};
    const Id goneIds[] = {idOf(emptyOwn), idOf(emptyInFloor), idOf(otherEmptyInFloor), idOf(emptied),
                          idOf(emptiedInFloor)};
    const int before = doc.GetNumFigure(0);

    CVexoDoc back;
    LoadBytes(back, StoreBytes(doc));
    EXPECT_EQ(back.GetNumFigure(0), before - 6);  // the null entry too
    for (const Id& k : keptIds) EXPECT_NE(back.GetFigure(k.part, k.id), nullptr) << k.id;
    for (const Id& g : goneIds) EXPECT_EQ(back.GetFigure(g.part, g.id), nullptr) << g.id;
    auto* left = DynamicDowncast<CGroup>(back.GetFigure(keptIds[2].part, keptIds[2].id));
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(left->GetNumElements(), 1);
    EXPECT_EQ(left->GetElementRecord(0).ID, keptIds[0].id);
    // Nothing is left to drop: the next save gives the same bytes.
    EXPECT_EQ(StoreBytes(back), StoreBytes(back));
    EXPECT_TRUE(sink.texts.empty()) << sink.texts.front();
}

// Older files: version 1 has neither export password nor colour schemes,
// version 3 no export password. They are written here by cutting those rows
// out of a version-5 stream of a document that has none.
TEST_F(DocFile, OlderVersionsLoad)
{
    CVexoDoc doc;
    doc.m_NextFigureId = 9;
    ASSERT_EQ(doc.AddLayer(new CLayer("L")), 0);
    const Bytes v5 = StoreBytes(doc);
    const size_t versionAt = 14 + 40 + 540 * 150;
    const size_t exportAt = versionAt + 2 + 4 + 2 + 2 + 1;  // after the empty open password
    for (short version : {1, 3}) {
        Bytes old = v5;
        std::memcpy(old.data() + versionAt, &version, 2);
        old.erase(old.begin() + static_cast<long>(exportAt));  // the empty export password
        if (version == 1) {
            // Colour-scheme counter and array: the four bytes after the part counter.
            const size_t tail = old.size();
            // parameters (WORD+DWORD), parts, materials, families (WORD+DWORD), operations, sheets
            const size_t after = 6 + 2 + 2 + 6 + 2 + 2;
            old.erase(old.begin() + static_cast<long>(tail - after - 4), old.begin() + static_cast<long>(tail - after));
        }
        CVexoDoc back;
        LoadBytes(back, old);
        EXPECT_EQ(back.m_FileVersion, static_cast<DWORD>(version));
        EXPECT_EQ(back.m_Loaded, 1) << version;
        EXPECT_EQ(back.m_NextFigureId, 9u);
        ASSERT_EQ(back.GetNumLayer(1), 1);
        EXPECT_EQ(back.LayerAt(0)->m_Name, "L");
    }
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(DocFile, NewerVersionIsRefused)
{
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    Bytes bytes = StoreBytes(doc);
    const short six = 6;
    std::memcpy(bytes.data() + 14 + 40 + 540 * 150, &six, 2);
    const std::string path = PathOf("v6.wrk");
    WriteFile(path, bytes);
    CVexoDoc back;
    EXPECT_FALSE(back.OnOpenDocument(path.c_str()));
    EXPECT_TRUE(sink.Saw("New File Version!\n New Version Zintar see "));
    EXPECT_EQ(back.GetNumFigure(0), 0);
    EXPECT_EQ(back.GetNumLayer(0), 0);

    // A negative version is not "newer".
    const short negative = -1;
    std::memcpy(bytes.data() + 14 + 40 + 540 * 150, &negative, 2);
    sink.texts.clear();
    CVexoDoc neg;
    LoadBytes(neg, bytes);
    EXPECT_FALSE(sink.Saw("New File Version"));
}

TEST_F(DocFile, OpenPasswordIsAskedAndAWrongOneFailsTheOpen)
{
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.m_Password = "Secret";
    const std::string path = PathOf("locked.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    const Bytes original = ReadFile(path);

    struct Case {
        bool give;
        const char* typed;
        bool opens;
    } cases[] = {{true, "Secret", true}, {true, "secret", false}, {false, "", false}};
    for (const Case& c : cases) {
        hooks.givePassword = c.give;
        hooks.password = c.typed;
        sink.texts.clear();
        CVexoDoc back;
        EXPECT_EQ(back.OnOpenDocument(path.c_str()), c.opens) << c.typed;
        if (c.opens) {
            EXPECT_EQ(back.GetNumFigure(1), 3);
        } else {
            EXPECT_EQ(back.GetNumFigure(0), 0);
            EXPECT_TRUE(back.m_Password.IsEmpty());
            EXPECT_EQ(sink.Saw("Bad Password!"), c.give);
            EXPECT_FALSE(sink.Saw("Problem to read file!"));
        }
    }
    EXPECT_EQ(hooks.passwordAsked, 3);
    EXPECT_EQ(ReadFile(path), original);
}

TEST_F(DocFile, FailedSaveIsReportedAndKeepsTheOldFile)
{
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    const std::string path = PathOf("keep.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    const Bytes before = ReadFile(path);

    // A failed write of the file.
    doc.WriteUndoCommand("edit");
    ASSERT_TRUE(doc.IsModified());
    vexo_testing::FailAtomicWritesAfter(100);
    EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
    vexo_testing::FailAtomicWritesAfter(-1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadFile(path), before);

    // A record that cannot be written: a name that is not text at all.
    auto* f = NewSystemFigure(1);
    f->m_Name = "\xD0";
    ASSERT_EQ(doc.AddFigure(f, 1), 0);
    sink.texts.clear();
    EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
    EXPECT_TRUE(sink.Saw("Problem to read file!"));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadFile(path), before);

    // A name outside the file's code page is kept whole (stored wide).
    f->m_Name = "Дом \xF0\x9F\x98\x80";
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    CVexoDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
    EXPECT_NE(back.FindFigureByName("Дом \xF0\x9F\x98\x80", 0xFFFFFFFFu), nullptr);
}

// The folder a document is saved in may hold the user's own files with
// names that look temporary; a save leaves them alone, however old, and
// clears only what an earlier save that died half-way left.
TEST_F(DocFile, SavingLeavesTheUsersFilesThatLookTemporary)
{
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const std::string note = PathOf("note.tmp-abc123");
    const std::string leftover = PathOf((".house.wrk.vexo-" + std::to_string(ended) + "-Qw3rty").c_str());
    for (const std::string& file : {note, leftover}) {
        std::ofstream(file, std::ios::binary) << "the user's notes";
        const time_t old = std::time(nullptr) - 300;
        const timespec times[2] = {{old, 0}, {old, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.OnSaveDocument(PathOf("house.wrk").c_str()));
    const Bytes kept = ReadFile(note);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the user's notes");
    EXPECT_FALSE(std::filesystem::exists(leftover));
}

// A save goes to the disk in large pieces while the records are stored. The
// file must still be exactly the stored bytes, and a write failing at any
// point (before the first piece, across a piece's edge, at the last byte)
// must leave the last saved file as it was, report the failure of the write
// (not of a record) once and leave no temporary behind.
TEST_F(DocFile, LargeSaveIsTheStoredBytesAndAFailedWriteAnywhereKeepsTheOldFile)
{
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // Enough figures for a file of several megabytes.
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(doc.AddFigure(NewSystemFigure(i), 1), 0);
    const std::string path = PathOf("large.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    const Bytes saved = ReadFile(path);
    const Bytes stored = StoreBytes(doc);
    ASSERT_GT(stored.size(), size_t(4) << 20);
    ASSERT_EQ(saved.size(), stored.size());
    EXPECT_TRUE(saved == stored);

    // The old file now holds one figure fewer, so a new file that got through
    // would differ from it.
    const std::string old = PathOf("old.wrk");
    CVexoDoc smaller;
    ASSERT_TRUE(smaller.OnNewDocument());
    for (int i = 0; i < 19999; ++i) ASSERT_EQ(smaller.AddFigure(NewSystemFigure(i), 1), 0);
    ASSERT_TRUE(smaller.OnSaveDocument(old.c_str()));
    const Bytes before = ReadFile(old);

    const long mb = 1L << 20;
    const long failAfter[] = {0, 1, mb - 1, mb, mb + 1, 3 * mb + 17, static_cast<long>(stored.size()) - 1};
    for (const long at : failAfter) {
        SCOPED_TRACE("the write fails after " + std::to_string(at) + " bytes");
        doc.WriteUndoCommand("edit");
        ASSERT_TRUE(doc.IsModified());
        sink.texts.clear();
        vexo_testing::FailAtomicWritesAfter(at);
        EXPECT_FALSE(doc.OnSaveDocument(old.c_str()));
        vexo_testing::FailAtomicWritesAfter(-1);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_TRUE(ReadFile(old) == before);
        ASSERT_EQ(sink.texts.size(), 1u);
        EXPECT_NE(sink.texts[0].find("Не удалось сохранить документ."), std::string::npos) << sink.texts[0];
        EXPECT_FALSE(sink.Saw("Problem to read file!"));
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find(".vexo-"), std::string::npos) << entry.path();
    }
    // Unblocked, the same save replaces the file with the whole document.
    sink.texts.clear();
    ASSERT_TRUE(doc.OnSaveDocument(old.c_str()));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(ReadFile(old) == stored);
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(DocFile, ReservedWordTravelsUnchanged)
{
    CVexoDoc doc;
    doc.m_Reserved = 0xDEADBEEF;
    const Bytes bytes = StoreBytes(doc);
    CVexoDoc back;
    LoadBytes(back, bytes);
    EXPECT_EQ(back.m_Reserved, 0xDEADBEEFu);
    EXPECT_EQ(StoreBytes(back), bytes);
}

// Every truncation of a real file and a table of lying records: the load
// reports the problem, never crashes, and leaves a document whose lists and
// counters agree. (Damage inside the thumbnail's headers only costs the
// picture: damaged_file_test.cpp.)
TEST_F(DocFile, DamagedFilesAreReportedAndLeaveAConsistentDocument)
{
    CVexoDoc doc;
    FillRichDocument(doc);
    const Bytes good = StoreBytes(doc);
    const size_t start = 14 + 40 + 540 * 150;
    for (size_t cut = 0; cut < good.size(); cut += (cut < start ? 4099 : 7)) {
        Bytes part(good.begin(), good.begin() + static_cast<long>(cut));
        sink.texts.clear();
        CVexoDoc back;
        LoadBytes(back, part);
        ASSERT_TRUE(sink.Saw("Problem to read file!")) << cut;
        EXPECT_EQ(back.m_Loaded, 0);
        for (int i = 0; i < back.GetNumFigure(0); ++i) {
            CFigure* f = back.Get_Figure_by_index(i);
            ASSERT_NE(f, nullptr);
            if (f->m_PartID.IsEmpty()) {
                EXPECT_LT(f->m_ID, back.m_NextFigureId);
            }
        }
        // What was read of the parts is dropped: the parts are the empty
        // storeys a new document starts with.
        CArray<CFloor*> floors;
        back.GetFloors(floors);
        EXPECT_EQ(back.GetNumPart(0), 3);
        ASSERT_EQ(floors.GetSize(), 3);
        for (CFloor* f : floors) EXPECT_EQ(f->GetNumFigure(1), 0);
        EXPECT_GT(back.GetNumLayer(1), 0);
        EXPECT_EQ(back.m_ParamTable->GetCount(), 0);
    }

    struct Patch {
        const char* what;
        size_t at;
        std::vector<BYTE> bytes;
    } patches[] = {
        {"not a BMP", 0, {'X', 'M'}},
        {"BMP size below its header", 2, {10, 0, 0, 0}},
        {"BMP size beyond the file", 2, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"layer count beyond the file", start + 2 + 4 + 4 + 1 + 7 + 230 + 38 + 290, {0xFF, 0x7F}},
    };
    for (const Patch& p : patches) {
        Bytes bad = good;
        std::copy(p.bytes.begin(), p.bytes.end(), bad.begin() + static_cast<long>(p.at));
        sink.texts.clear();
        CVexoDoc back;
        LoadBytes(back, bad);
        EXPECT_TRUE(sink.Saw("Problem to read file!")) << p.what;
    }
}

// A damaged file opens with what was read and stays marked as changed.
TEST_F(DocFile, DamagedFileOpensModified)
{
    CVexoDoc doc;
    FillRichDocument(doc);
    Bytes bytes = StoreBytes(doc);
    bytes.resize(bytes.size() - 3);
    const std::string path = PathOf("cut.wrk");
    WriteFile(path, bytes);
    CVexoDoc back;
    EXPECT_TRUE(back.OnOpenDocument(path.c_str()));
    EXPECT_TRUE(back.IsModified());
    EXPECT_GT(back.GetNumFigure(1), 0);
}

// A protected file damaged behind its password: the password is asked
// before anything else is read, so a wrong one ends the load with its own
// message and never reaches the damage; the right one reaches it. Nothing
// the user is shown ever holds the password.
TEST_F(DocFile, ProtectedDamagedFileAsksFirstAndNeverShowsThePassword)
{
    const char* secret = "Pw-Damaged-9";
    CVexoDoc doc;
    FillRichDocument(doc);
    doc.m_Password = secret;
    Bytes bytes = StoreBytes(doc);
    bytes.resize(bytes.size() - 3);
    const std::string path = PathOf("cut.wrk");
    WriteFile(path, bytes);
    struct Case {
        const char* typed;
        bool opens;
        const char* message;
    } cases[] = {{"pw-damaged-9", false, "Bad Password!"}, {secret, true, "Problem to read file!"}};
    for (const Case& c : cases) {
        hooks.password = c.typed;
        hooks.passwordAsked = 0;
        sink.texts.clear();
        CVexoDoc back;
        EXPECT_EQ(back.OnOpenDocument(path.c_str()), c.opens) << c.typed;
        EXPECT_EQ(hooks.passwordAsked, 1);
        ASSERT_EQ(sink.texts.size(), 1u) << c.typed;
        EXPECT_EQ(sink.texts[0], c.message);
    }
    for (const auto& t : sink.texts) EXPECT_EQ(t.find(secret), std::string::npos) << t;
    for (const auto& t : sink.statuses) EXPECT_EQ(t.find(secret), std::string::npos) << t;
    for (const CString& log : hooks.loadLogs) EXPECT_LT(log.Find(secret), 0);
}

// Record readers ask the archive for the version of the file being read.
TEST_F(DocFile, RecordReadersSeeTheFileVersion)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    EXPECT_EQ(GetArchiveFileVersion(ar), 5);
    CVexoDoc doc;
    doc.m_FileVersion = 3;
    ar.m_pDocument = &doc;
    EXPECT_EQ(GetArchiveFileVersion(ar), 3);
    doc.m_FileVersion = static_cast<DWORD>(-2);
    EXPECT_EQ(GetArchiveFileVersion(ar), -2);
    ar.Abort();
}

namespace {
// The document the program would report as active while a file is read.
CVexoDoc* g_ActiveForLoad = nullptr;

struct ActiveDocScope {
    explicit ActiveDocScope(CVexoDoc* doc)
    {
        g_ActiveForLoad = doc;
        SetActiveDocumentProvider([] { return g_ActiveForLoad; });
    }
    ~ActiveDocScope()
    {
        SetActiveDocumentProvider(nullptr);
        g_ActiveForLoad = nullptr;
    }
};

struct Counts {
    int materials, layers, figures, parts, schemes, families;
    bool operator==(const Counts&) const = default;
};

Counts CountsOf(CVexoDoc& doc)
{
    return {doc.GetNumMaterial(1), doc.GetNumLayer(1), doc.GetNumFigure(1), doc.GetNumPart(1),
            static_cast<int>(doc.m_ColorSchemes.GetSize()), doc.m_MaterialManager.GetCount()};
}
}  // namespace

// In the program the document being opened is the active one while its
// storeys are read; what a new document makes for itself (storey materials,
// lights, layers) must not be added on top of what the file brings.
TEST_F(DocFile, OpeningAndSavingAgainKeepsTheFileExactly)
{
    CVexoDoc fresh;
    {
        ActiveDocScope active(&fresh);
        ASSERT_TRUE(fresh.OnNewDocument());
    }
    const Counts made = CountsOf(fresh);
    ASSERT_EQ(made.materials, 2);
    std::string previous = PathOf("round0.wrk");
    ASSERT_TRUE(fresh.OnSaveDocument(previous.c_str()));
    std::vector<Bytes> saves;
    for (int round = 1; round <= 3; ++round) {
        CVexoDoc doc;
        ActiveDocScope active(&doc);
        ASSERT_TRUE(doc.OnOpenDocument(previous.c_str())) << round;
        EXPECT_EQ(CountsOf(doc), made) << "round " << round;
        EXPECT_NE(doc.FindMaterial("Ceiling", 1), nullptr);
        const std::string next = PathOf(("round" + std::to_string(round) + ".wrk").c_str());
        ASSERT_TRUE(doc.OnSaveDocument(next.c_str()));
        saves.push_back(ReadFile(next));
        previous = next;
    }
    // Without a view the thumbnail is a plain picture, so whole files compare.
    EXPECT_EQ(saves[0], saves[1]);
    EXPECT_EQ(saves[1], saves[2]);

    // Importing the file as a part leaves the document's own lists alone;
    // the file's materials go to the new part.
    CVexoDoc target;
    ActiveDocScope active(&target);
    ASSERT_TRUE(target.OnNewDocument());
    ASSERT_EQ(target.OpenAndMerge(previous.c_str()), 1);
    const Counts after = CountsOf(target);
    EXPECT_EQ(after.materials, made.materials);
    EXPECT_EQ(after.layers, made.layers);
    EXPECT_EQ(after.figures, made.figures);
    ASSERT_EQ(after.parts, made.parts + 1);
    EXPECT_EQ(target.PartAt(made.parts)->m_Materials.GetSize(), made.materials);
}

// The file's materials are the document's, exactly: storeys read from a file
// without materials add none of their own.
TEST_F(DocFile, StoreysReadFromAFileFindTheirMaterialsInTheirOwnDocument)
{
    // A file written with the storeys' materials reads back byte for byte
    // (nothing doubled); one written without them gets them after its own
    // list. Either way they go into the document being read, never into the
    // one that happens to be active.
    struct Case {
        const char* name;
        bool stripped;
    };
    for (const Case c : {Case{"with materials", false}, Case{"without materials", true}}) {
        CVexoDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        if (c.stripped) {
            while (doc.GetNumMaterial(1) > 0) {
                CMaterial* m = doc.GetMaterialByIndex(0, 0);
                ASSERT_EQ(doc.RemoveMaterialAt(0), 0);
                delete m;
            }
        }
        const std::string path = PathOf("storeys.wrk");
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
        CVexoDoc other;
        ActiveDocScope active(&other);
        CVexoDoc loaded;
        ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
        EXPECT_EQ(loaded.GetNumPart(1), 3) << c.name;
        EXPECT_EQ(loaded.GetNumMaterial(1), 2) << c.name;
        EXPECT_NE(loaded.FindMaterial("Ceiling", 1), nullptr) << c.name;
        EXPECT_NE(loaded.FindMaterial("Wall antiquewhite", 1), nullptr) << c.name;
        EXPECT_EQ(other.GetNumMaterial(1), 0) << c.name;
        // A document that got them differs from its file and says so.
        EXPECT_EQ(loaded.IsModified(), c.stripped) << c.name;
        if (!c.stripped) {
            EXPECT_EQ(StoreBytes(loaded), StoreBytes(doc)) << c.name;
        }
    }
}

// A file that fails to load (a drawing of another kind opened as a document,
// or a damaged document) is not taken as the document's own: the question on
// closing names no file, a save asks for a new name, and the file keeps its
// bytes.
TEST_F(DocFile, FailedLoadLeavesNoPathAndASaveNeverTouchesTheFile)
{
    CVexoDoc rich;
    FillRichDocument(rich);
    Bytes cut = StoreBytes(rich);
    cut.resize(cut.size() / 2);
    const std::string dxfText = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n0\n0\nENDSEC\n0\nEOF\n";
    const struct {
        const char* name;
        const char* stem;
        Bytes bytes;
    } cases[] = {
        {"plan.dxf", "plan", Bytes(dxfText.begin(), dxfText.end())},
        {"cut.wrk", "cut", cut},
    };
    static std::vector<std::string> asked;
    static std::string answer;
    CDocument::SetSavePathPrompt([](CDocument* d) {
        asked.emplace_back(d->GetTitle().GetString());
        return CString(answer);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf(c.name);
        WriteFile(path, c.bytes);
        sink.texts.clear();
        asked.clear();
        answer = PathOf((std::string(c.stem) + "-saved.wrk").c_str());

        CVexoDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
        EXPECT_TRUE(sink.Saw("Problem to read file!"));
        EXPECT_TRUE(doc.IsDetachedFromFile());
        EXPECT_TRUE(doc.GetPathName().IsEmpty());
        EXPECT_EQ(doc.GetTitle(), c.stem);
        EXPECT_EQ(doc.GetSaveFolder(), dir.string().c_str());
        EXPECT_TRUE(doc.IsModified());

        // Saving on closing asks for a name and writes there.
        sink.texts.clear();
        sink.answers = {IDYES};
        EXPECT_TRUE(doc.SaveModified());
        ASSERT_EQ(sink.texts.size(), 1u);
        EXPECT_EQ(sink.texts[0], std::string("Сохранить изменения в ") + c.stem + "?");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], c.stem);
        EXPECT_TRUE(ReadFile(path) == c.bytes);
        EXPECT_EQ(doc.GetPathName(), answer.c_str());
        EXPECT_FALSE(doc.IsDetachedFromFile());
        CVexoDoc back;
        sink.texts.clear();
        ASSERT_TRUE(back.OnOpenDocument(answer.c_str()));
        EXPECT_FALSE(sink.Saw("Problem to read file!"));
        EXPECT_FALSE(back.IsDetachedFromFile());
    }
    CDocument::SetSavePathPrompt(nullptr);
}
