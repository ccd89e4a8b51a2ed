// The technology record and its operations: bytes written by hand from the
// record layout, both directions, copies, and damaged records.
#include "../record_fixtures/bytes.h"

#include "materials/technology.h"
#include "platform/exceptions.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <string>

using fixtures::Bytes;
using fixtures::Writer;

namespace {

// A grade as a version 5 document holds it.
Writer& Grade(Writer& w, DWORD v1, DWORD v2, const std::string& name, const std::string& size, WORD code,
              const std::string& blank, float price, const std::string& group)
{
    return w.dw(v1).dw(v2).str(name).str(size).w(code).str(blank).f(price).str(group);
}

// The fields after the operations list.
Writer& Numbers(Writer& w, DWORD kind, const float (&f)[6], DWORD bends, DWORD reserved2)
{
    w.b(0).dw(kind);
    for (float v : f) w.f(v);
    return w.dw(bends).dw(reserved2);
}

// A plain operation's record body (after its class tag).
Writer& OperationBody(Writer& w, const std::string& name, WORD grade, float mainTime, float complexity,
                      const std::string& formula, float norm, float cost, DWORD profession)
{
    w.b(0).dw(0).dw(0).str("").w(grade);
    w.f(mainTime).f(0.5f).f(2.0f).f(complexity).b(1);
    w.str("").str("").str("").str(formula).str("note").str("");
    return w.f(norm).f(cost).str(name).dw(profession);
}

// A record with a wire's numbers and two operations, one of each class.
Bytes FilledRecord()
{
    Writer w;
    Grade(w, 7, 9, "Wire", "d1", 1, "6000", 12.5f, "Steel");
    w.w(2);
    OperationBody(w.newClass("COperation"), "Cut", 2, 1.5f, 1.0f, "", 15.0f, 5.0f, 4);
    OperationBody(w.newClass("COperationTemplate"), "Bend", 3, 3.0f, 1.25f, "p1*2", 0.0f, 0.75f, 1);
    w.dw(0).dw(0).dw(6).dw(2).d(12.5).d(0.0);
    Numbers(w, 1, {0.0031416f, 0.5f, 0.004f, 0.012f, 0.0049f, 1000.0f}, 3, 0);
    return w;
}

}  // namespace

TEST(TechnologyRecord, NewRecordBytes)
{
    const CTechnology fresh;
    Writer expected;
    Grade(expected, 0, 0, "", "", 0, "", 0.0f, "");
    expected.w(0);
    Numbers(expected, 0, {0, 0, 0, 0, 0, 0}, 0, 0);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { const_cast<CTechnology&>(fresh).Serialize(ar); }),
              expected.bytes());
}

TEST(TechnologyRecord, FilledRecordReadsAndWritesBack)
{
    const Bytes bytes = FilledRecord();
    CTechnology t;
    fixtures::Load(bytes, [&](CArchive& ar) { t.Serialize(ar); });
    EXPECT_EQ(t.m_Kind, CTechnology::kWire);
    EXPECT_EQ(t.m_Sort.m_Name, CString("Wire"));
    EXPECT_EQ(t.m_Sort.m_Code, 1);
    EXPECT_EQ(t.m_Sort.m_Group, CString("Steel"));
    EXPECT_FLOAT_EQ(t.m_Area, 0.0031416f);
    EXPECT_FLOAT_EQ(t.m_WireFactor, 0.5f);
    EXPECT_FLOAT_EQ(t.m_BlankCost, 0.004f);
    EXPECT_FLOAT_EQ(t.m_WorkCost, 0.012f);
    EXPECT_FLOAT_EQ(t.m_MaterialCost, 0.0049f);
    EXPECT_FLOAT_EQ(t.m_Length, 1000.0f);
    EXPECT_EQ(t.m_Bends, 3);
    ASSERT_EQ(t.m_Operations.size(), 2u);
    const COperation* cut = t.m_Operations[0];
    EXPECT_EQ(cut->GetRuntimeClass(), RUNTIME_CLASS(COperation));
    EXPECT_EQ(cut->m_Name, CString("Cut"));
    EXPECT_EQ(cut->m_Grade, 2);
    EXPECT_FLOAT_EQ(cut->m_MainTime, 1.5f);
    EXPECT_FLOAT_EQ(cut->m_AuxTime, 0.5f);
    EXPECT_FLOAT_EQ(cut->m_SetupTime, 2.0f);
    EXPECT_FLOAT_EQ(cut->m_Norm, 15.0f);
    EXPECT_FLOAT_EQ(cut->m_Cost, 5.0f);
    EXPECT_EQ(cut->m_Comment, CString("note"));
    EXPECT_EQ(cut->m_Profession, 4);
    const auto* bend = dynamic_cast<const COperationTemplate*>(t.m_Operations[1]);
    ASSERT_NE(bend, nullptr);
    EXPECT_EQ(bend->m_Formula, CString("p1*2"));
    EXPECT_FLOAT_EQ(bend->m_Complexity, 1.25f);
    EXPECT_EQ(bend->m_OperationIndex, 6);
    EXPECT_EQ(bend->m_VariantIndex, 2);
    EXPECT_DOUBLE_EQ(bend->m_P1, 12.5);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { t.Serialize(ar); }), bytes);
}

TEST(TechnologyRecord, CopyKeepsTheNumbersAndNotTheOperations)
{
    CTechnology source;
    fixtures::Load(FilledRecord(), [&](CArchive& ar) { source.Serialize(ar); });
    CTechnology copy;
    copy.AddOperation(new COperation);
    copy.Copy(source);
    EXPECT_EQ(copy.m_Kind, source.m_Kind);
    EXPECT_EQ(copy.m_Sort.m_Name, source.m_Sort.m_Name);
    EXPECT_EQ(copy.m_Bends, source.m_Bends);
    EXPECT_EQ(copy.m_MaterialCost, source.m_MaterialCost);
    EXPECT_EQ(copy.m_Length, source.m_Length);
    // Its own single operation stays; none of the source's two come over.
    EXPECT_EQ(copy.m_Operations.size(), 1u);

    MessageCapture sink;
    EXPECT_EQ(copy.AddOperation(nullptr), 1);
    EXPECT_TRUE(sink.Saw("Operation==NULL!"));
    EXPECT_EQ(copy.m_Operations.size(), 1u);
}

TEST(TechnologyRecord, DamagedRecordsFailAsAWhole)
{
    const Bytes good = FilledRecord();
    Writer lying;
    Grade(lying, 0, 0, "", "", 0, "", 0.0f, "");
    lying.w(5000);  // far more operations than bytes
    Writer foreign;
    Grade(foreign, 0, 0, "", "", 0, "", 0.0f, "");
    foreign.w(1).newClass("CMaterialSort").dw(0).dw(0);
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"cut in the grade", Bytes(good.begin(), good.begin() + 10)},
        {"cut in an operation", Bytes(good.begin(), good.begin() + 70)},
        {"cut in the numbers", Bytes(good.begin(), good.end() - 6)},
        {"lying operation count", lying.bytes()},
        {"an object that is no operation", foreign.bytes()},
    };
    for (const auto& c : cases) {
        CTechnology t;
        EXPECT_THROW(fixtures::Load(c.bytes, [&](CArchive& ar) { t.Serialize(ar); }), CException) << c.what;
        EXPECT_TRUE(t.m_Operations.empty()) << c.what;
    }
}

// The wire and sheet builders' costing, against hand-computed values: a
// 1000 mm guide of 1 mm wire with 3 bends; a 100 mm strip of 0.8 mm sheet,
// 50 deep, with 2 bends. A rebuilt wire recomputes without adding steps.
TEST(TechnologyRecord, WireAndSheetSetupsCostTheirParts)
{
    CTechnology wire;
    wire.SetupWire(1000.0, 3, 1.0, 0);
    EXPECT_EQ(wire.m_Kind, CTechnology::kWire);
    EXPECT_EQ(wire.m_Sort.m_Code, 1);
    // A metre of 1 mm steel wire: 0.01 x 0.0314159 x 0.25 x 10 x 7.8 kg at
    // 3.63 / 5 the kg = 0.0044476; the blank's material at 1.1 of that.
    EXPECT_NEAR(wire.m_MaterialCost, 0.0044476 * 1.1, 1e-7);
    EXPECT_NEAR(wire.m_Area, 0.0031416, 1e-7);  // 1 x pi x 1000 / 1e6
    EXPECT_FLOAT_EQ(wire.m_Length, 1000.0f);
    EXPECT_NEAR(wire.m_WireFactor, 6126.1, 0.05);  // 1000 x pi x 1 x 0.25 x 7.8
    EXPECT_FLOAT_EQ(wire.m_BlankCost, 0.004f);
    EXPECT_EQ(wire.m_Bends, 3);
    EXPECT_FLOAT_EQ(wire.m_WorkCost, 0.012f);
    ASSERT_EQ(wire.m_Operations.size(), 2u);
    EXPECT_STREQ(wire.m_Operations[0]->m_Name.GetString(), "Рубка проволоки");
    EXPECT_EQ(wire.m_Operations[0]->m_Grade, 2);
    EXPECT_STREQ(wire.m_Operations[1]->m_Name.GetString(), "Гибка проволоки");
    EXPECT_EQ(wire.m_Operations[1]->m_Grade, 3);
    // Rebuilt from its step (a step number) with a shorter straight guide.
    wire.SetupWire(500.0, 0, 1.0, 7);
    EXPECT_NEAR(wire.m_MaterialCost, 0.0044476 * 1.1 / 2, 1e-7);
    EXPECT_FLOAT_EQ(wire.m_Length, 500.0f);
    EXPECT_EQ(wire.m_Bends, 0);
    EXPECT_FLOAT_EQ(wire.m_WorkCost, 0.0f);
    EXPECT_EQ(wire.m_Operations.size(), 2u);

    CTechnology sheet;
    sheet.SetupProfile(100.0, 2, 0.8, 50.0);
    EXPECT_EQ(sheet.m_Kind, CTechnology::kProfile);
    EXPECT_EQ(sheet.m_Sort.m_Code, 2);
    EXPECT_NEAR(sheet.m_Area, 0.01, 1e-8);                      // both faces: 2 x 100 x 50 / 1e6
    EXPECT_NEAR(sheet.m_MaterialCost, 0.01 * 0.5 * 3.318 * 1.2, 1e-7);  // 0.8 mm at 2.37 x 1.4
    EXPECT_FLOAT_EQ(sheet.m_BlankCost, 0.012f);
    EXPECT_FLOAT_EQ(sheet.m_WorkCost, 0.016f);
    EXPECT_FLOAT_EQ(sheet.m_Length, 0.0f);
    EXPECT_EQ(sheet.m_Bends, 0);
    EXPECT_TRUE(sheet.m_Operations.empty());
}
