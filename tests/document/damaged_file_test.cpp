// Damaged "*.wrk" files: a load either gives back everything that was stored
// or tells the user and leaves the document marked as changed, so that the
// next save never writes a smaller model without anyone knowing.
#include "doc_fixture.h"

#include "document/floor.h"
#include "document/layer.h"
#include "document/part.h"
#include "curves/figures/systemcoordf.h"
#include "document/draft.h"
#include "history/parametr.h"
#include "materials/color_scheme.h"
#include "materials/material.h"
#include "materials/material_family.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace doctest;

namespace {

constexpr size_t kThumbnailSize = 14 + 40 + 540 * 150;
// The status text of a load that ran through undamaged.
const char* const kLoadedStatus = "OK! Документ успешно загружен";
// A level no other number of the file has: it finds the first storey.
constexpr double kFirstStoreyLevel = 1234.5;

// A new document, its first storey moved to a level that marks its record.
void NewDocument(CVexoDoc& doc)
{
    ASSERT_TRUE(doc.OnNewDocument());
    auto* first = DynamicDowncast<CFloor>(doc.PartAt(0));
    ASSERT_NE(first, nullptr);
    first->m_Level = kFirstStoreyLevel;
}

// What a new document holds; checked after loads that must keep everything.
void ExpectWholeNewDocument(CVexoDoc& doc, const char* what)
{
    EXPECT_EQ(doc.GetNumLayer(1), 5) << what;
    EXPECT_EQ(doc.GetNumFigure(1), 3) << what;
    EXPECT_EQ(doc.GetNumPart(1), 3) << what;
    EXPECT_EQ(doc.GetNumMaterial(1), 2) << what;
}

// A figure of a storey; it must not be empty, or storing drops it.
CSystemCoordF* NewStoreyFigure(CPart* part, double x)
{
    auto* f = new CSystemCoordF;
    f->SetSystem(CSystemCoord(CPoint3d(x, 0, 0), CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1)));
    f->SetPartID(part->m_PartID);
    return f;
}

template <typename T>
Bytes BytesOf(T v)
{
    Bytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Where the pattern first stands after the thumbnail; fails the test when
// it is missing or not unique.
size_t FindOnce(const Bytes& bytes, const Bytes& pattern, const char* what)
{
    auto at = std::search(bytes.begin() + kThumbnailSize, bytes.end(), pattern.begin(), pattern.end());
    EXPECT_NE(at, bytes.end()) << what;
    if (at == bytes.end()) return 0;
    EXPECT_EQ(std::search(at + 1, bytes.end(), pattern.begin(), pattern.end()), bytes.end()) << what << " twice";
    return static_cast<size_t>(at - bytes.begin());
}

// The count of the list whose first object is the first of its class in
// the file: the WORD before that class's name tag (every class of the file
// stores schema 1).
size_t ListCountAt(const Bytes& bytes, const char* className)
{
    const std::string name(className);
    Bytes tag = Concat({BytesOf<WORD>(0xFFFF), BytesOf<WORD>(1), BytesOf<WORD>(static_cast<WORD>(name.size())),
                        Bytes(name.begin(), name.end())});
    return FindOnce(bytes, tag, className) - 2;
}

// The DWORD slab count closing the first storey's record: after the level,
// three more doubles and the 48-byte ceiling reference.
size_t FirstSlabCountAt(const Bytes& bytes)
{
    return FindOnce(bytes, BytesOf(kFirstStoreyLevel), "first storey") + 8 * 4 + 48;
}

// The first storey's own figure counter: DWORD next figure id, DWORD next
// layer number, then the name.
size_t FirstStoreyFigureCounterAt(const Bytes& bytes)
{
    const std::string name = Utf8ToCp1251("Первый этаж");
    Bytes pattern{static_cast<BYTE>(name.size())};
    pattern.insert(pattern.end(), name.begin(), name.end());
    return FindOnce(bytes, pattern, "first storey name") - 8;
}

template <typename T>
void Put(Bytes& bytes, size_t at, T v)
{
    ASSERT_LE(at + sizeof v, bytes.size());
    std::memcpy(bytes.data() + at, &v, sizeof v);
}

template <typename T>
T Get(const Bytes& bytes, size_t at)
{
    T v{};
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

// One more entry in the list whose count stands there: a stored null at
// its head.
void InsertNullEntry(Bytes& bytes, size_t countAt)
{
    Put<WORD>(bytes, countAt, static_cast<WORD>(Get<WORD>(bytes, countAt) + 1));
    bytes.insert(bytes.begin() + static_cast<long>(countAt + 2), {0, 0});
}

class DamagedFile : public DocTest {
protected:
    // Status texts reach the sink as they would the status bar.
    void SetUp() override
    {
        DocTest::SetUp();
        m_StatusWasReady = IsStatusReady();
        SetStatusReady(true);
    }
    void TearDown() override
    {
        SetStatusReady(m_StatusWasReady);
        DocTest::TearDown();
    }
    // Opens the bytes as a file, the way the Open command does.
    bool Open(CVexoDoc& doc, const Bytes& bytes)
    {
        const std::string path = PathOf("damaged.wrk");
        WriteFile(path, bytes);
        sink.texts.clear();
        sink.statuses.clear();
        hooks.loadLogs.clear();
        return doc.OnOpenDocument(path.c_str());
    }

private:
    bool m_StatusWasReady = false;
};

}  // namespace

// The file as stored opens unchanged and silent: the checks below cost a
// healthy file nothing.
TEST_F(DamagedFile, HealthyFileOpensCleanAndSavesTheSameBytes)
{
    CVexoDoc doc;
    NewDocument(doc);
    const Bytes good = StoreBytes(doc);
    CVexoDoc back;
    ASSERT_TRUE(Open(back, good));
    EXPECT_FALSE(back.IsModified());
    EXPECT_TRUE(hooks.loadLogs.empty());
    EXPECT_TRUE(sink.texts.empty());
    EXPECT_EQ(sink.statuses, std::vector<std::string>{kLoadedStatus});
    ExpectWholeNewDocument(back, "healthy");
    EXPECT_EQ(StoreBytes(back), good);
}

// One field changed in a new document. None of these may open as a clean
// success: the user is told (in the load log, or "Problem to read file!"
// when reading broke off) and the document opens marked as changed.
TEST_F(DamagedFile, OneFieldDamageIsNeverASilentSuccess)
{
    CVexoDoc doc;
    NewDocument(doc);
    const Bytes good = StoreBytes(doc);
    const char* kLeftOver = "Unread data after the end of the document";
    const char* kReadError = "Problem to read file!";

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        std::vector<const char*> told;  // what the user sees
    } cases[] = {
        // The storey reads 48 bytes of the next one as a slab; out of step,
        // the list then meets two null tags where the other storeys stood,
        // and the materials are left unread at the end.
        {"first storey's slab count 0 -> 1", [](Bytes& b) { Put<DWORD>(b, FirstSlabCountAt(b), 1); },
         {"Empty entries dropped from the list of CPart: 2", kLeftOver}},
        {"storey count 3 -> 2", [](Bytes& b) { Put<WORD>(b, ListCountAt(b, "CFloor"), 2); }, {kReadError}},
        {"material count 2 -> 1", [](Bytes& b) { Put<WORD>(b, ListCountAt(b, "CMaterial"), 1); }, {kReadError}},
        {"material count 2 -> 3", [](Bytes& b) { Put<WORD>(b, ListCountAt(b, "CMaterial"), 3); }, {kReadError}},
        {"layer count 5 -> 4", [](Bytes& b) { Put<WORD>(b, ListCountAt(b, "CLayer"), 4); }, {kReadError}},
        {"light count 3 -> 2", [](Bytes& b) { Put<WORD>(b, ListCountAt(b, "CLightSrc"), 2); }, {kReadError}},
        {"machining operation count 0 -> 1", [](Bytes& b) { Put<WORD>(b, b.size() - 4, 1); }, {kReadError}},
        {"drawing sheet count 0 -> 1", [](Bytes& b) { Put<WORD>(b, b.size() - 2, 1); }, {kReadError}},
        {"one byte more at the end", [](Bytes& b) { b.push_back(0); }, {kLeftOver}},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        c.damage(bad);
        CVexoDoc back;
        ASSERT_TRUE(Open(back, bad)) << c.what;
        for (const char* text : c.told) EXPECT_TRUE(sink.Saw(text) || hooks.LogSaid(text)) << c.what << ": " << text;
        EXPECT_TRUE(back.IsModified()) << c.what;
    }
}

// Every byte of a new document's stream raised and lowered by one, in turn:
// a load that tells the user nothing has read the whole model.
TEST_F(DamagedFile, NoByteChangeLosesPartOfTheModelSilently)
{
    CVexoDoc doc;
    NewDocument(doc);
    auto* scheme = new CColorScheme;
    scheme->m_Name = "Scheme";
    doc.AddColorScheme(scheme);
    doc.AddParam("width", "1200", nullptr, 0);
    const Bytes good = StoreBytes(doc);
    auto census = [](CVexoDoc& d) {
        return std::vector<int>{d.GetNumLayer(0), d.GetNumFigure(0), d.GetNumPart(0), d.GetNumMaterial(0),
                                static_cast<int>(d.m_ColorSchemes.GetSize()), d.m_ParamTable->GetCount(),
                                static_cast<int>(d.m_Drafts.GetSize())};
    };
    const std::vector<int> whole = census(doc);
    for (int step : {1, -1})
        for (size_t at = kThumbnailSize; at < good.size(); ++at) {
            Bytes bad = good;
            bad[at] = static_cast<BYTE>(bad[at] + step);
            sink.texts.clear();
            hooks.loadLogs.clear();
            CVexoDoc back;
            LoadBytes(back, bad);
            if (!sink.texts.empty() || !hooks.loadLogs.empty()) continue;
            EXPECT_EQ(census(back), whole) << "byte " << at - kThumbnailSize << " after the thumbnail changed by " << step;
        }
}

// Bytes after the last section: everything before them is kept, and the
// log says how many were left.
TEST_F(DamagedFile, LeftoverBytesAreReportedAndTheModelKept)
{
    CVexoDoc doc;
    NewDocument(doc);
    Bytes bytes = StoreBytes(doc);
    bytes.insert(bytes.end(), {1, 2, 3});
    CVexoDoc back;
    ASSERT_TRUE(Open(back, bytes));
    ASSERT_EQ(hooks.loadLogs.size(), 1u);
    EXPECT_TRUE(hooks.LogSaid("Unread data after the end of the document: 3 bytes"));
    EXPECT_FALSE(sink.Saw("Problem to read file!"));
    EXPECT_EQ(back.m_Loaded, 1);
    EXPECT_TRUE(back.IsModified());
    // A damaged load is not announced as a successful one.
    EXPECT_TRUE(sink.statuses.empty());
    ExpectWholeNewDocument(back, "leftover");
}

// A stored null where a list holds objects: the entry is reported with the
// list it stood in, the other entries and the rest of the model load.
TEST_F(DamagedFile, NullEntriesOfObjectListsAreReported)
{
    struct Case {
        const char* list;
        std::function<void(CVexoDoc&)> prepare;  // before storing
        std::function<void(Bytes&)> damage;      // after storing
        std::function<int(CVexoDoc&)> count;     // entries of that list after loading
        int expected;
    } cases[] = {
        {"CLayer", [](CVexoDoc& d) { d.m_Layers.InsertAt(2, nullptr); }, nullptr,
         [](CVexoDoc& d) { return d.GetNumLayer(1); }, 5},
        {"CFigure", nullptr, [](Bytes& b) { InsertNullEntry(b, ListCountAt(b, "CLightSrc")); },
         [](CVexoDoc& d) { return d.GetNumFigure(1); }, 3},
        {"CPart", [](CVexoDoc& d) { d.m_Parts.Add(nullptr); }, nullptr,
         [](CVexoDoc& d) { return d.GetNumPart(1); }, 3},
        {"CMaterial", [](CVexoDoc& d) { d.m_Materials.InsertAt(0, nullptr); }, nullptr,
         [](CVexoDoc& d) { return d.GetNumMaterial(1); }, 2},
        {"CColorScheme",
         [](CVexoDoc& d) {
             d.AddColorScheme(new CColorScheme);
             d.m_ColorSchemes.Add(nullptr);
         },
         nullptr, [](CVexoDoc& d) { return static_cast<int>(d.m_ColorSchemes.GetSize()); }, 1},
        {"CDraft",
         [](CVexoDoc& d) {
             ASSERT_EQ(d.AddDraft(new CDraft("Sheet", 0, 0, 1.0)), 0);
             d.m_Drafts.InsertAt(0, nullptr);
         },
         nullptr, [](CVexoDoc& d) { return static_cast<int>(d.m_Drafts.GetSize()); }, 1},
        {"CParametr",
         [](CVexoDoc& d) {
             d.AddParam("width", "1200", nullptr, 0);
             d.m_ParamTable->m_Params.Add(nullptr);
         },
         nullptr, [](CVexoDoc& d) { return d.m_ParamTable->GetCount(); }, 1},
        {"CMaterialFamily", [](CVexoDoc& d) { d.m_MaterialManager.m_Families.Add(nullptr); }, nullptr,
         [](CVexoDoc& d) { return static_cast<int>(d.m_MaterialManager.m_Families.GetSize()); }, 0},
        // The storeys' own lists.
        {"CLayer", [](CVexoDoc& d) { d.PartAt(0)->m_Layers.Add(nullptr); }, nullptr,
         [](CVexoDoc& d) { return d.PartAt(0)->GetNumLayer(1); }, 4},
        {"CFigure",
         [](CVexoDoc& d) {
             ASSERT_EQ(d.AddFigure(NewStoreyFigure(d.PartAt(0), 1), 1), 0);
         },
         [](Bytes& b) { InsertNullEntry(b, ListCountAt(b, "CSystemCoordF")); },
         [](CVexoDoc& d) { return d.PartAt(0)->GetNumFigure(1); }, 1},
        {"CPart", [](CVexoDoc& d) { d.PartAt(1)->m_SubParts.Add(nullptr); }, nullptr,
         [](CVexoDoc& d) { return d.PartAt(1)->GetNumPart(1); }, 0},
        {"CMaterial", [](CVexoDoc& d) { d.PartAt(2)->m_Materials.Add(nullptr); }, nullptr,
         [](CVexoDoc& d) { return d.PartAt(2)->GetNumMaterial(1); }, 0},
        {"CColorScheme", [](CVexoDoc& d) { d.PartAt(0)->m_ColorSchemes.Add(nullptr); }, nullptr,
         [](CVexoDoc& d) { return static_cast<int>(d.PartAt(0)->m_ColorSchemes.GetSize()); }, 0},
    };
    for (const Case& c : cases) {
        CVexoDoc doc;
        NewDocument(doc);
        if (c.prepare) c.prepare(doc);
        Bytes bytes = StoreBytes(doc);
        if (c.damage) c.damage(bytes);
        CVexoDoc back;
        ASSERT_TRUE(Open(back, bytes)) << c.list;
        EXPECT_TRUE(hooks.LogSaid((std::string("Empty entries dropped from the list of ") + c.list + ": 1").c_str()))
            << c.list;
        EXPECT_FALSE(sink.Saw("Problem to read file!")) << c.list;
        EXPECT_TRUE(back.IsModified()) << c.list;
        EXPECT_EQ(c.count(back), c.expected) << c.list;
        EXPECT_EQ(back.GetNumPart(1), 3) << c.list;
        EXPECT_EQ(back.GetNumFigure(1), 3) << c.list;
    }
}

// The thumbnail record is read whole by the length its file header gives,
// so damage inside it costs the picture and nothing else. Only a length
// that cannot be used (checked with the other damaged files) fails the read.
TEST_F(DamagedFile, DamagedThumbnailHeaderCostsOnlyThePicture)
{
    CVexoDoc doc;
    NewDocument(doc);
    const Bytes good = StoreBytes(doc);
    struct Patch {
        const char* what;
        size_t at;
        Bytes bytes;
    } patches[] = {
        {"width 180 -> 0 (its bits cleared)", 18, {0, 0, 0, 0}},
        {"width with its sign bit", 21, {0x80}},
        {"depth 24 -> 25", 28, {25, 0}},
        {"header size 40 -> 8", 14, {8, 0, 0, 0}},
        {"header size 40 -> 41", 14, {41, 0, 0, 0}},
        {"info header larger than the record", 14, {0xFF, 0xFF, 0x02, 0}},
        {"height beyond the pixels", 22, {0xFF, 0xFF, 0, 0}},
        {"unknown compression", 30, {9, 0, 0, 0}},
        {"colour count beyond the record", 46, {0xFF, 0xFF, 0xFF, 0x0F}},
        {"pixel offset beyond the record", 10, {0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const Patch& p : patches) {
        Bytes bad = good;
        std::copy(p.bytes.begin(), p.bytes.end(), bad.begin() + static_cast<long>(p.at));
        CVexoDoc back;
        ASSERT_TRUE(Open(back, bad)) << p.what;
        EXPECT_FALSE(sink.Saw("Problem to read file!")) << p.what;
        EXPECT_TRUE(hooks.LogSaid("Damaged thumbnail")) << p.what;
        EXPECT_TRUE(back.IsModified()) << p.what;
        ExpectWholeNewDocument(back, p.what);
        // The next save writes a whole picture again.
        const Bytes saved = StoreBytes(back);
        EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 54), Bytes(good.begin(), good.begin() + 54)) << p.what;
    }
}

// Ids at or above a stored counter: the counters move past them, so new
// figures are neither refused nor given an id that is already taken.
TEST_F(DamagedFile, CountersMovePastTheIdsPresent)
{
    CVexoDoc doc;
    NewDocument(doc);
    CPart* first = doc.PartAt(0);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(doc.AddFigure(NewStoreyFigure(first, i), 1), 0);
    ASSERT_EQ(first->m_NextFigureID, 3u);
    Bytes bytes = StoreBytes(doc);
    // The document's counter (4, after the three lights) stands between the
    // current layer and the next layer number.
    const size_t counters = FindOnce(bytes, Concat({BytesOf<DWORD>(0), BytesOf<DWORD>(4), BytesOf<DWORD>(5)}), "counters");
    Put<DWORD>(bytes, counters + 4, 2);
    Put<DWORD>(bytes, FirstStoreyFigureCounterAt(bytes), 1);

    CVexoDoc back;
    ASSERT_TRUE(Open(back, bytes));
    EXPECT_EQ(back.m_NextFigureId, 4u);
    EXPECT_EQ(back.PartAt(0)->m_NextFigureID, 3u);
    auto* own = NewStoreyFigure(back.PartAt(0), 5);
    own->SetPartID(CPartID());
    EXPECT_EQ(back.AddFigure(own, 1), 0);
    EXPECT_EQ(own->m_ID, 4u);
    auto* inStorey = NewStoreyFigure(back.PartAt(0), 6);
    EXPECT_EQ(back.AddFigure(inStorey, 1), 0);
    EXPECT_EQ(inStorey->m_ID, 3u);
    EXPECT_FALSE(sink.Saw("Already there is such ID figure!"));
}

// A file of no bytes is no document: refused, not opened without layers.
TEST_F(DamagedFile, EmptyFileIsRefused)
{
    CVexoDoc back;
    EXPECT_FALSE(Open(back, Bytes{}));
    EXPECT_TRUE(sink.Saw("Problem to read file!"));
    EXPECT_EQ(back.GetNumLayer(0), 0);
}
