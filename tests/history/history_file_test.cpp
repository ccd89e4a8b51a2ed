// A document whose figures keep construction steps, with a parameter table,
// through the "*.wrk" stream: it loads, and stores again to the same bytes.
#include "architecture/paramdata.h"
#include "curves/figures/systemcoordf.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "solids/paramdata.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Returns the bytes the document writes. The archive buffers its output, so it must be closed
// before the data of the file is read.
Bytes StoreDoc(CVexoDoc& doc)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = &doc;
        doc.Serialize(ar);
        ar.Close();
    }
    return file.Data();
}

// The document is emptied first, so that what it held before does not mix with what is read.
void LoadDoc(CVexoDoc& doc, const Bytes& bytes)
{
    doc.DeleteContents();
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = &doc;
    doc.Serialize(ar);
    ar.Close();
}

// Differs from other figures only in the x of its origin. The pointer is handed to a document
// through AddFigure.
CSystemCoordF* NewFigure(double x)
{
    auto* f = new CSystemCoordF;
    f->SetSystem(CSystemCoord(CPoint3d(x, 0, 0), CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1)));
    return f;
}

// Joins a step code and its data record. The step belongs to no figure until AddParamFunction
// takes it.
CParamFunction* StepWith(DWORD code, CParamData* record)
{
    auto* s = new CParamFunction(static_cast<int>(code));
    s->SetParamData(record);
    return s;
}

}  // namespace

TEST(HistoryFile, StepsAndParametersStoreAndLoadToTheSameBytes)
{
    MessageCapture messages;
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CParametr* dx = doc.AddParam("dx", "10", nullptr, 0);
    // Depends on dx, so its value of 20 exists only if the expression has been evaluated; it is
    // checked again after loading.
    CParametr* dy = doc.AddParam("dy", "dx*2", nullptr, 0);
    CParametr* dz = doc.AddParam("dz", "30", nullptr, 0);
    ASSERT_TRUE(dx && dy && dz);

    CSystemCoordF* a = NewFigure(10);
    CSystemCoordF* b = NewFigure(20);
    ASSERT_EQ(doc.AddFigure(a, 1), 0);
    ASSERT_EQ(doc.AddFigure(b, 1), 0);
    // The block holds the ids of its parameters, not pointers, so ids have to come through the
    // stream unchanged.
    a->AddParamFunction(StepWith(kStepBlock, new CParamDataBlock(CPoint3d(1, 2, 3), dx->m_Id, dy->m_Id, dz->m_Id)));
    a->AddMoveFunction(CPoint3d(0, 1, 0), 15.0);
    a->AddRotateFunction(CPoint3d(0, 0, 0), CPoint3d(0, 0, 1), 0.25);
    // Refers to b, which was added to the document after a, while b refers back to a through its
    // copy step. Loading must resolve references in both directions.
    auto* suppressed = StepWith(kStepWallByLine, new CParamDataWall(CSelectPrim(b), dx->m_Id, dz->m_Id, 2, 1, -5));
    // Set to values other than 0, so that a loss of either field shows after loading.
    suppressed->m_Suppressed = 1;
    suppressed->m_Mark = 3;
    a->AddParamFunction(suppressed);
    b->AddCopyFunction(a);
    b->AddParamFunction(StepWith(kStepDoorOpening, new CParamDataDoor));
    b->AddParamFunction(StepWith(kStepSweptEx, new CParamDataProfileConstruction));

    const Bytes first = StoreDoc(doc);
    CVexoDoc back;
    LoadDoc(back, first);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
    // Equal bytes cover everything that is written. A field missing from both storing and loading
    // would go unnoticed here, which is why values are also read back one by one below.
    EXPECT_EQ(StoreDoc(back), first);

    // The loaded steps belong to their figures and keep their records.
    CFigure* la = back.GetFigure(CPartID(), a->m_ID);
    CFigure* lb = back.GetFigure(CPartID(), b->m_ID);
    ASSERT_TRUE(la && lb);
    // The steps keep their order: block, move, rotate and wall. The indices 0 and 3 used below
    // rely on it.
    ASSERT_EQ(la->GetNumFunctions(), 4);
    ASSERT_EQ(lb->GetNumFunctions(), 3);
    auto* block = static_cast<CParamFunction*>(la->GetFunction(0));
    EXPECT_EQ(block->m_Owner, la);
    auto* record = DynamicDowncast<CParamDataBlock>(block->m_Data);
    ASSERT_TRUE(record);
    // The id from the loaded record is looked up in the loaded document, which shows that record
    // and table still fit together.
    CParametr* loadedDy = back.GetParamById(la->GetPartID(), record->m_IdDy);
    ASSERT_TRUE(loadedDy);
    EXPECT_EQ(loadedDy->m_Value, 20.0);
    auto* wall = static_cast<CParamFunction*>(la->GetFunction(3));
    EXPECT_EQ(wall->m_Suppressed, 1);
    EXPECT_EQ(wall->m_Mark, 3);
    // The copy step still names the figure it copied.
    auto* copy = static_cast<CParamFunction*>(lb->GetFunction(0));
    // The source is resolved inside the document passed in, so the result is its own figure and
    // not the original a.
    EXPECT_EQ(copy->m_Data->GetFirstSourceFigure(&back), la);
}

TEST(HistoryFile, CopiedFiguresCloneTheirStepsAndOwnThem)
{
    // Both figures live on the stack without a document; copying steps does not need one.
    CSystemCoordF source;
    source.AddMoveFunction(CPoint3d(1, 0, 0), 3.0);
    source.AddParamFunction(StepWith(kStepCylinder, new CParamDataCylinder(CPoint3d(0, 0, 0), 1, 2)));
    CSystemCoordF copy;
    // The qualified name calls the version of the base class directly, even if the derived class
    // overrides it.
    ASSERT_EQ(copy.CFigure::CopyFrom(&source), 0);
    ASSERT_EQ(copy.GetNumFunctions(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* mine = static_cast<CParamFunction*>(copy.GetFunction(i));
        auto* theirs = static_cast<CParamFunction*>(source.GetFunction(i));
        // Step and record must both be new objects. If the two figures shared one, a change to the
        // history of one would alter the other, and the step could name only one owner.
        EXPECT_NE(mine, theirs);
        EXPECT_NE(mine->m_Data, theirs->m_Data);
        EXPECT_EQ(mine->m_Owner, &copy);
        EXPECT_EQ(mine->m_Code, theirs->m_Code);
    }
    // FindFunctionByData finds the step of a record, the one editors use.
    auto* second = static_cast<CParamFunction*>(copy.GetFunction(1));
    // The search goes by the address of the record, so the record of the source figure would not
    // lead to this step.
    EXPECT_EQ(copy.FindFunctionByData(second->m_Data), second);
}

TEST(HistoryFile, ReplayingACopyDoesNotGrowTheHistory)
{
    MessageCapture messages;
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CSystemCoordF* source = NewFigure(5);
    CSystemCoordF* target = NewFigure(50);
    ASSERT_EQ(doc.AddFigure(source, 1), 0);
    ASSERT_EQ(doc.AddFigure(target, 1), 0);
    // Gives the source a step of its own. If replaying the copy also brought over the steps of its
    // source, the target would end up with more than one.
    source->AddMoveFunction(CPoint3d(1, 0, 0), 1.0);
    target->AddCopyFunction(source);
    // Repeated because growth would add up with every replay.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(target->UpdateFunction(nullptr), 0);
    EXPECT_EQ(target->GetNumFunctions(), 1);
    EXPECT_TRUE(messages.texts.empty());
}

// Names and expressions read from a file may be far longer than any line of
// the dialogs: they are kept whole, stored back unchanged, and evaluated on
// their first 180 characters.
TEST(HistoryFile, LongTextsFromRecordsStayWhole)
{
    MessageCapture messages;
    CTableParams table;
    std::string name(1000, 'n');
    std::string expression = "1";
    while (expression.size() < 5000) expression += "+1";
    // The value is stored as 0, so the 90 at the end can only come from evaluating the expression
    // after loading.
    table.AddParam(new CParametr(0, name.c_str(), 0, expression.c_str()));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        table.Serialize(ar);
        ar.Close();
    }
    const Bytes bytes = file.Data();
    CTableParams back;
    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&in, CArchive::load);
    back.Serialize(ar);
    ar.Close();
    // Stops the test here if the entry is missing, since the lines below use index 0.
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(std::string(back.GetParam(0)->m_Name), name);
    EXPECT_EQ(std::string(back.GetParam(0)->m_Expression), expression);
    // The first 180 characters are 1, 89 times +1 and then a bare +, because 1 + 2*89 is 179. The
    // unfinished end does not make the call fail.
    EXPECT_EQ(back.Recalculate(), 0);
    EXPECT_EQ(back.GetParam(0)->m_Value, 90.0);  // "1" and 89 times "+1"
}
