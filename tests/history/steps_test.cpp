// Construction steps: the step record, the step table and the replay loop.
#include "document/figure.h"
#include "document/paramfunc.h"
#include "record_fixtures/bytes.h"
#include "solids/paramdata.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using fixtures::Bytes;
using fixtures::Writer;

namespace {

// A figure that remembers the motions a replay asks of it.
class MotionFigure : public CFigure {
public:
    // The overrides only record their arguments and do not call the base, so a replay leaves the
    // geometry alone and the tests can compare lists. A move is kept as direction times distance:
    // (1, 0, 0) over 3 is recorded as (3, 0, 0).
    void Move(const CPoint3d& dir, double t) override { moves.push_back(dir * t); }
    void Rotate(const CPoint3d& a, const CPoint3d& b, double angle) override
    {
        rotations.push_back({a, b, angle});
    }
    void Mirror(const CPlane& plane) override { mirrors.push_back(plane); }
    struct Turn {
        CPoint3d a, b;
        double angle;
    };
    std::vector<CPoint3d> moves;
    std::vector<Turn> rotations;
    std::vector<CPlane> mirrors;
};

Writer& Point(Writer& w, double x, double y, double z) { return w.d(x).d(y).d(z); }

// A reference record: part id, figure id, draft id, via view, index,
// sub-index, sub-kind, kind, sub-figure flag.
Writer& Reference(Writer& w, DWORD id, int index = 0)
{
    w.emptyPartId();
    w.dw(id).dw(0).dw(0).i32(index).i32(0).i32(0).w(0).b(0);
    return w;
}

// The identity frame: origin, X, Y, Z.
Writer& IdentityFrame(Writer& w)
{
    Point(w, 0, 0, 0);
    Point(w, 1, 0, 0);
    Point(w, 0, 1, 0);
    return Point(w, 0, 0, 1);
}

Bytes StoreObject(const CObject* o)
{
    return fixtures::Store([&](CArchive& ar) { ar.WriteObject(o); });
}

// T is both the class asked of ReadObject and the target of the cast, which keeps the cast down
// from CObject valid. A stored null object comes back as an empty pointer.
template <class T>
std::unique_ptr<T> LoadObject(const Bytes& bytes)
{
    CObject* read = nullptr;
    fixtures::Load(bytes, [&](CArchive& ar) { read = ar.ReadObject(RUNTIME_CLASS(T)); });
    return std::unique_ptr<T>(static_cast<T*>(read));
}

// The rebuild table takes plain function pointers, which cannot capture a local counter. Each test
// that counts has to reset this first.
int g_Calls = 0;
// Counts only calls whose figure and step pass the shared argument check, so a count of 2 also
// shows that both steps arrived complete.
int CountingRebuild(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    ++g_Calls;
    return 0;
}
int FailingRebuild(CFigure*, CParamFunction*) { return 1; }

// Returns an unowned step; the figure or array it is added to takes it over.
CParamFunction* Step(DWORD code)
{
    auto* s = new CParamFunction(static_cast<int>(code));
    return s;
}

}  // namespace

TEST(ConstructionStep, RecordIsTheFourFieldsThenTheRecordObject)
{
    CParamFunction step(kStepMove);
    step.m_IdPf = 7;
    step.m_Mark = 2;
    // Works without SetParamData because constructing a step with the move code already gives it a
    // base record.
    step.m_Data->m_Direction = CPoint3d(0, 1, 0);
    step.m_Data->m_Distance = 25.0;
    CSelectPrim ref;
    ref.ID = 42;
    step.AddSource(ref);

    Writer w;
    // The stored order is mark, code, suppressed flag and id. The record follows as an object of
    // its own, with its own class tag, so that loading can recreate the right class.
    w.newClass("CParamFunction").b(2).dw(kStepMove).b(0).w(7);
    w.newClass("CParamData");
    Point(w, 0, 0, 0);
    Point(w, 0, 1, 0);
    // Distance, then the default plane 1, 0, 0, 0, a zero dword and the source count of 1 that
    // belongs to the reference below.
    w.d(25.0).d(1).d(0).d(0).d(0).dw(0).dw(1);
    Reference(w, 42);
    EXPECT_EQ(StoreObject(&step), w.bytes());

    auto loaded = LoadObject<CParamFunction>(w.bytes());
    ASSERT_TRUE(loaded && loaded->m_Data);
    EXPECT_EQ(loaded->m_Mark, 2);
    EXPECT_EQ(loaded->m_Code, DWORD(kStepMove));
    EXPECT_EQ(loaded->m_IdPf, 7);
    EXPECT_EQ(loaded->m_Data->m_Distance, 25.0);
    EXPECT_EQ(loaded->m_Data->GetNumSources(), 1);
    EXPECT_EQ(StoreObject(loaded.get()), w.bytes());
}

TEST(ConstructionStep, SuppressedFlagAndNullRecordSurviveStorage)
{
    // Built without a code, a step has no record at all. The id stored below as 1 is the
    // constructor's default.
    CParamFunction step;
    step.m_Code = kStepStop;
    step.m_Suppressed = 1;
    Writer w;
    w.newClass("CParamFunction").b(0).dw(kStepStop).b(1).w(1).w(0);  // the null object
    EXPECT_EQ(StoreObject(&step), w.bytes());
    auto loaded = LoadObject<CParamFunction>(w.bytes());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->m_Suppressed, 1);
    EXPECT_EQ(loaded->m_Data, nullptr);
}

TEST(ConstructionStep, ANewBaseRecordHasItsDefaults)
{
    CParamData d;
    EXPECT_EQ(d.m_Direction, CPoint3d(1, 0, 0));
    EXPECT_EQ(d.m_Plane.a, 1.0);
    EXPECT_EQ(d.m_Distance, 0.0);
    EXPECT_EQ(d.m_Kind, 0u);
    CSelectPrim out;
    out.ID = 9;
    // Index 3 is past the end of the empty source list. The call resets its output and does not
    // leave it alone, which is why the id is set to 9 beforehand.
    d.GetSource(out, 3);
    EXPECT_EQ(out, CSelectPrim());
    EXPECT_EQ(d.GetFirstSourceFigure(nullptr), nullptr);
    EXPECT_EQ(d.ReplaceParamId(1, 2), 0);
}

TEST(ConstructionStep, CopyClonesTheRecordOfItsOwnClass)
{
    CParamFunction step(kStepBlock);
    auto* block = new CParamDataBlock(CPoint3d(1, 2, 3), 4, 5, 6);
    block->m_Frame.m_Origin = CPoint3d(7, 8, 9);
    ASSERT_EQ(step.SetParamData(block), 0);
    std::unique_ptr<CParamFunction> copy(CloneParamFunction(&step));
    ASSERT_TRUE(copy);
    auto* c = DynamicDowncast<CParamDataBlock>(copy->m_Data);
    ASSERT_TRUE(c);
    // Different pointers show that the copy has a record of its own, so changing or deleting one
    // step leaves the other's data alone.
    EXPECT_NE(c, block);
    EXPECT_EQ(c->m_IdDz, 6u);
    EXPECT_EQ(c->m_Frame.m_Origin, CPoint3d(7, 8, 9));
    EXPECT_EQ(copy->m_Owner, nullptr);

    MessageCapture messages;
    // Setting null answers 1 but still drops the old record. The pointer named block must not be
    // used after this call.
    EXPECT_EQ(step.SetParamData(nullptr), 1);
    EXPECT_TRUE(messages.Saw("CParamData to Set ==NULL"));
    EXPECT_EQ(step.m_Data, nullptr);
}

TEST(StepTable, RowsCarryTheirNamesAndTheOneIcon)
{
    struct Row {
        DWORD code;
        const char* name;
    } rows[] = {{0, "Add Point TR"}, {3, "Move"},       {6, "Block"},   {10, "Extrude"},
                {11, "Cylinder"},    {13, "Unit"},      {16, "Rotate"}, {22, "Window in Wall"},
                {30, "Subtract2"},   {36, "Mirror"},    {37, "Hole"},   {40, "Swept Ex"}};
    for (const Row& r : rows) {
        const SParamStep* s = GetParamStep(r.code);
        ASSERT_TRUE(s) << r.code;
        EXPECT_STREQ(s->m_Name, r.name) << r.code;
    }
    // Every row must offer a rebuild function, even where no operation has registered, so the
    // replay can call it without a null check.
    for (DWORD c = 0; c < kNumParamSteps; ++c) {
        ASSERT_TRUE(GetParamStep(c) && GetParamStep(c)->m_Rebuild) << c;
        EXPECT_EQ(GetParamStep(c)->m_Icon, 349u);
    }
    // 41 is the first code past the table. A step can still be constructed with it, but it has no
    // row and so no name.
    EXPECT_EQ(GetParamStep(41), nullptr);
    CParamFunction step(41);
    EXPECT_EQ(step.GetName(), nullptr);
}

TEST(StepTable, AnUnbuiltOperationSaysSoAndStopsTheReplay)
{
    MessageCapture messages;
    const DWORD code = kStepSweptEx;
    // The row as it is until its operation registers: whatever is built is
    // put back afterwards.
    const ParamRebuildFunction built = IsParamRebuildRegistered(code) ? GetParamStep(code)->m_Rebuild : nullptr;
    RegisterParamRebuild(code, nullptr);
    ASSERT_FALSE(IsParamRebuildRegistered(code));
    MotionFigure f;
    f.AddParamFunction(Step(kStepMove));
    f.AddParamFunction(Step(code));
    // -5 can be no step index, so the 1 found afterwards must have been written by the replay. It
    // is the zero-based position of the second step; the move before it has already run, hence one
    // recorded move.
    int failed = -5;
    EXPECT_EQ(f.UpdateFunction(&failed), 1);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(messages.Saw("Swept Ex"));
    EXPECT_EQ(f.moves.size(), 1u);
    // The table is shared by all tests in the process, so the former function goes back in, or
    // null if there was none.
    RegisterParamRebuild(code, built);
}

TEST(StepTable, ARegisteredRebuildRunsForItsRow)
{
    const DWORD code = kStepQuilts;
    ASSERT_EQ(RegisterParamRebuild(code, &CountingRebuild), 0);
    EXPECT_TRUE(IsParamRebuildRegistered(code));
    MotionFigure f;
    f.AddParamFunction(Step(code));
    f.AddParamFunction(Step(code));
    g_Calls = 0;
    EXPECT_EQ(f.UpdateFunction(nullptr), 0);
    EXPECT_EQ(g_Calls, 2);
    RegisterParamRebuild(code, nullptr);
    EXPECT_FALSE(IsParamRebuildRegistered(code));
    EXPECT_EQ(RegisterParamRebuild(41, &CountingRebuild), 1);
}

TEST(Replay, SkipsSuppressedStepsAndStopsAtTheFirstFailure)
{
    MotionFigure f;
    // Adds the steps straight to the array, so the owner has to be set by hand.
    for (double t : {1.0, 2.0, 3.0}) {
        CParamFunction* s = Step(kStepMove);
        s->m_Data->m_Distance = t;
        f.m_ParamFunctions.Add(s);
        s->m_Owner = &f;
    }
    // Suppresses the middle step, so only the distances 1 and 3 are replayed.
    static_cast<CParamFunction*>(f.m_ParamFunctions[1])->m_Suppressed = 1;
    EXPECT_EQ(f.UpdateFunction(nullptr), 0);
    ASSERT_EQ(f.moves.size(), 2u);
    EXPECT_EQ(f.moves[0], CPoint3d(1, 0, 0));
    EXPECT_EQ(f.moves[1], CPoint3d(3, 0, 0));

    // Frozen history: nothing runs, success.
    f.moves.clear();
    f.m_Flags |= FIG_HISTORY_FROZEN;
    EXPECT_EQ(f.UpdateFunction(nullptr), 0);
    EXPECT_TRUE(f.moves.empty());
    f.m_Flags &= ~FIG_HISTORY_FROZEN;

    // A code past the table: the class's message, the index untouched.
    MessageCapture messages;
    static_cast<CParamFunction*>(f.m_ParamFunctions[2])->m_Code = 41;
    int failed = 77;
    EXPECT_EQ(f.UpdateFunction(&failed), 1);
    EXPECT_EQ(failed, 77);
    EXPECT_TRUE(messages.Saw("BAD Index of Params Function!"));

    // A rebuild answering 1 gives its index.
    const DWORD code = kStepTwoSections;
    RegisterParamRebuild(code, &FailingRebuild);
    static_cast<CParamFunction*>(f.m_ParamFunctions[2])->m_Code = code;
    EXPECT_EQ(f.UpdateFunction(&failed), 1);
    // The index is the position in the array, and the suppressed step at position 1 still counts.
    // A code past the table, as above, leaves the caller's variable at 77.
    EXPECT_EQ(failed, 2);
    RegisterParamRebuild(code, nullptr);
}

// Four calls leave three steps, since both moves share a direction and become one of 5 + 2 = 7.
// The rotation comes back as two points, the second lying 100 along the axis from the first: z = 3
// + 100 = 103. The plane (0, 2, 0, 4) is divided by its normal's length 2, which gives (0, 1, 0,
// 2).
TEST(Replay, MotionsComeBackFromTheirWorldValues)
{
    MotionFigure f;
    f.AddMoveFunction(CPoint3d(0, 0, 1), 5.0);
    f.AddMoveFunction(CPoint3d(0, 0, 1), 2.0);  // merged into the first
    f.AddRotateFunction(CPoint3d(1, 2, 3), CPoint3d(0, 0, 2), 0.5);
    f.AddMirrorFunction(CPlane(0, 2, 0, 4));
    ASSERT_EQ(f.GetNumFunctions(), 3);
    EXPECT_EQ(f.UpdateFunction(nullptr), 0);
    ASSERT_EQ(f.moves.size(), 1u);
    EXPECT_NEAR(f.moves[0].z, 7.0, 1e-12);
    ASSERT_EQ(f.rotations.size(), 1u);
    EXPECT_EQ(f.rotations[0].a, CPoint3d(1, 2, 3));
    EXPECT_NEAR(f.rotations[0].b.z, 103.0, 1e-12);
    EXPECT_EQ(f.rotations[0].angle, 0.5);
    // The mirror is replayed, with the plane made unit.
    ASSERT_EQ(f.mirrors.size(), 1u);
    EXPECT_NEAR(f.mirrors[0].b, 1.0, 1e-12);
    EXPECT_NEAR(f.mirrors[0].d, 2.0, 1e-12);
}

TEST(Replay, RebuildFunctionsCheckTheirArguments)
{
    MessageCapture messages;
    const SParamStep* move = GetParamStep(kStepMove);
    // With both arguments null, the figure's message shows that the figure is checked before the
    // step.
    EXPECT_EQ(move->m_Rebuild(nullptr, nullptr), 1);
    EXPECT_TRUE(messages.Saw("fig==NULL"));
    MotionFigure f;
    CParamFunction empty;
    EXPECT_EQ(move->m_Rebuild(&f, &empty), 1);
    EXPECT_TRUE(messages.Saw("CParamData==NULL"));
}

TEST(SolidStepRecords, BlockRecordIsCornerIdsAndFrame)
{
    CParamDataBlock block(CPoint3d(1, 2, 3), 11, 12, 13);
    Writer w;
    w.newClass("CParamDataBlock");
    Point(w, 1, 2, 3).dw(11).dw(12).dw(13);
    IdentityFrame(w);
    EXPECT_EQ(StoreObject(&block), w.bytes());
    auto loaded = LoadObject<CParamDataBlock>(w.bytes());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->m_Origin, CPoint3d(1, 2, 3));
    EXPECT_EQ(loaded->m_IdDy, 12u);
    EXPECT_EQ(loaded->ReplaceParamId(12, 40), 0);
    EXPECT_EQ(loaded->m_IdDy, 40u);
    EXPECT_EQ(loaded->ReplaceParamId(99, 1), 1);
}

TEST(SolidStepRecords, CylinderRecordKeepsItsFrameThroughCloneAndStorage)
{
    CParamDataCylinder cyl(CPoint3d(0, 0, 5), 3, 4);
    // A quarter turn about Z with a shifted origin, so no default frame could produce the same
    // bytes. Storing the clone instead of the original also catches a frame lost in Clone.
    cyl.m_Frame = CSystemCoord(CPoint3d(10, 0, 0), CPoint3d(0, 1, 0), CPoint3d(-1, 0, 0), CPoint3d(0, 0, 1));
    std::unique_ptr<CParamData> clone(cyl.Clone());
    Writer w;
    w.newClass("CParamDataCylinder");
    Point(w, 0, 0, 5).dw(3).dw(4);
    Point(w, 10, 0, 0);
    Point(w, 0, 1, 0);
    Point(w, -1, 0, 0);
    Point(w, 0, 0, 1);
    EXPECT_EQ(StoreObject(clone.get()), w.bytes());
    auto loaded = LoadObject<CParamDataCylinder>(w.bytes());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->m_Frame.m_AxisY, CPoint3d(-1, 0, 0));
    EXPECT_EQ(loaded->ReplaceParamId(4, 8), 0);
    EXPECT_EQ(loaded->m_IdHeight, 8u);
}

// The fuzz seeds are step lists as a figure stores them; the well-formed
// ones must read, so that the fuzzer starts from records that load.
TEST(ConstructionStep, FuzzSeedsReadAsStepLists)
{
    MessageCapture messages;
    struct Seed {
        const char* name;
        int steps;  // -1: the reader must refuse it
    } seeds[] = {{"move", 1},          {"copy_null", 2},        {"block_cylinder", 3}, {"wall_v0", 1},
                 {"door_v1", 1},       {"window", 1},           {"profile_construction", 1},
                 {"profiles", 2},      {"hole_fillet", 2},      {"bad_code", 1},
                 {"huge_count", -1},   {"shared_record", -1}};
    for (const Seed& s : seeds) {
        SCOPED_TRACE(s.name);
        const std::string path = std::string(VEXO_SOURCE_DIR) + "/fuzz/history/steps_corpus/" + s.name;
        CFile f(path.c_str(), CFile::modeRead);
        Bytes bytes(static_cast<size_t>(f.GetLength()));
        f.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        // Declared outside the reading lambda so that steps read before an exception are still
        // reachable for the deletion below.
        CObArray steps;
        auto read = [&] {
            fixtures::Load(bytes, [&](CArchive& ar) {
                // Makes the archive refuse an object that is referred to twice. Otherwise two
                // entries could hold the same pointer and the loop at the end would delete it
                // twice; the shared_record seed covers this.
                const CRejectSharedObjects owning(ar);
                steps.SerializeAs(ar, RUNTIME_CLASS(CParamFunction));
            });
        };
        if (s.steps < 0) {
            EXPECT_ANY_THROW(read());
        } else {
            EXPECT_NO_THROW(read());
            EXPECT_EQ(steps.GetSize(), s.steps);
        }
        // The array holds plain pointers and does not delete them, so this runs after refused
        // reads as well.
        for (CObject* o : steps) delete o;
    }
}
