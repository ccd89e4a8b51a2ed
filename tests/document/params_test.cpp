// The document's parameters: which table a figure's parameters go to,
// generated names, evaluation on behalf of a part, the question AddParam
// asks when a name is taken, and the parameters surviving a save.
#include "doc_fixture.h"

#include "document/param_ask.h"
#include "document/part.h"
#include "curves/figures/systemcoordf.h"
#include "history/parametr.h"

#include <string>
#include <vector>

using namespace doctest;

namespace {

// What the rename asker was shown and what it answers.
struct RenameScript {
    std::vector<std::string> shown;  // "name|expression" per question
    bool accept = true;
    CString name;
    CString expression;
};
RenameScript* g_Rename = nullptr;

bool ScriptedRename(CString& name, CString& expression)
{
    g_Rename->shown.push_back(std::string(name.GetString()) + "|" + expression.GetString());
    if (!g_Rename->accept) return false;
    name = g_Rename->name;
    expression = g_Rename->expression;
    return true;
}

class Params : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        ASSERT_TRUE(doc.OnNewDocument());
        previousAsker = GetParamRenameAsker();
        g_Rename = &rename;
        SetParamRenameAsker(&ScriptedRename);
    }
    void TearDown() override
    {
        SetParamRenameAsker(previousAsker);
        g_Rename = nullptr;
        DocTest::TearDown();
    }
    CTableParams& Table() { return *doc.m_ParamTable; }

    CVexoDoc doc;
    RenameScript rename;
    ParamRenameAsker previousAsker = nullptr;
};

const char* const kTakenQuestion =
    "Параметр с таким именем уже есть\n OK- Изменить значение\nНет -значит Изменить Имя Параметра.";

}  // namespace

TEST_F(Params, GeneratedNamesAndNumberTexts)
{
    // Four parameters, one of them already named as the fifth would be.
    for (const char* name : {"p1", "p2", "p3", "p5"}) ASSERT_NE(doc.AddParam(name, "1", nullptr, 0), nullptr);
    CParametr* p = doc.AddParamAutoName("p2+1", nullptr);
    ASSERT_NE(p, nullptr);
    // p5 is taken: the next free number, never a changed "p5".
    EXPECT_EQ(p->m_Name, "p6");
    EXPECT_EQ(p->m_Value, 2.0);
    EXPECT_EQ(doc.GetParamByName(CPartID(), "p5")->m_Expression, "1");
    EXPECT_EQ(doc.AddParamAutoName("0", nullptr)->m_Name, "p7");

    CParametr* v = doc.AddParamValue(2.5);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->m_Expression, "   2.5");
    EXPECT_EQ(v->m_Value, 2.5);
    EXPECT_EQ(doc.GetNumParam(nullptr), 7);
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(Params, EvaluationOnBehalfOfAPart)
{
    ASSERT_EQ(doc.AddPart("P"), 0);
    CPart* part = doc.GetPartByIndex(0);
    ASSERT_NE(part, nullptr);
    doc.AddParam("h", "10", nullptr, 0);
    part->m_ParamTable->AddParam(new CParametr(0, "h", 4, "4"));

    EXPECT_EQ(doc.GetValueParam(CPartID(), "h*2"), 20.0);
    EXPECT_EQ(doc.GetValueParam(part->GetPartID(), "h*2"), 8.0);
    EXPECT_TRUE(sink.texts.empty());

    CPartID missing = part->GetPartID();
    missing.m_Level[0] = 99;
    EXPECT_EQ(doc.GetValueParam(missing, "h"), 0.0);
    EXPECT_EQ(sink.texts, std::vector<std::string>{"BAD partID\nGetValueParam"});

    // A figure's parameters go to its part's table; the name may repeat
    // there, the document's own parameter is untouched.
    auto* f = new CSystemCoordF;
    f->m_pDoc = &doc;
    f->m_PartID = part->GetPartID();
    CParametr* p = doc.AddParam("h", "h+1", f, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(doc.GetParamOwner(p), part->m_ParamTable);
    EXPECT_EQ(p->m_Value, 5.0);
    EXPECT_EQ(Table().FindParam("h")->m_Value, 10.0);
    EXPECT_EQ(doc.GetNumParam(f), 1);
    delete f;
}

// A taken name: without asking the expression is replaced; asking, an
// equal value changes nothing, OK replaces, Cancel renames in the box.
TEST_F(Params, ATakenNameAsksWhetherToChangeOrRename)
{
    doc.AddParam("a", "3", nullptr, 0);
    CParametr* a = Table().FindParam("a");
    ASSERT_NE(a, nullptr);

    EXPECT_EQ(doc.AddParam("a", "4", nullptr, 0), a);
    EXPECT_EQ(a->m_Value, 4.0);
    EXPECT_EQ(doc.AddParam("a", "2*2", nullptr, 1), a);
    EXPECT_EQ(a->m_Expression, "4");
    EXPECT_TRUE(sink.texts.empty());

    sink.answers = {IDOK};
    EXPECT_EQ(doc.AddParam("a", "a+1", nullptr, 1), a);
    EXPECT_EQ(a->m_Value, 5.0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, kTakenQuestion);
    EXPECT_EQ(sink.messages[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));

    // Cancel, then another name in the box: a new parameter, the old one kept.
    sink.answers = {IDCANCEL};
    rename.name = "b";
    rename.expression = "a*10";
    CParametr* b = doc.AddParam("a", "7", nullptr, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(rename.shown, std::vector<std::string>{"a|7"});
    EXPECT_EQ(b->m_Name, "b");
    EXPECT_EQ(b->m_Value, 50.0);
    EXPECT_EQ(a->m_Value, 5.0);
    EXPECT_EQ(Table().GetCount(), 2);

    // Cancel in the box too: nothing is made or changed.
    sink.answers = {IDCANCEL};
    rename.accept = false;
    EXPECT_EQ(doc.AddParam("a", "8", nullptr, 1), nullptr);
    EXPECT_EQ(a->m_Value, 5.0);
    EXPECT_EQ(Table().GetCount(), 2);

    // Without a box to ask, Cancel gives null as well.
    SetParamRenameAsker(nullptr);
    sink.answers = {IDCANCEL};
    EXPECT_EQ(doc.AddParam("a", "9", nullptr, 1), nullptr);
    EXPECT_EQ(Table().GetCount(), 2);
}

// Expressions that refer to each other are evaluated with the values held
// at that moment; nothing loops.
TEST_F(Params, SelfAndMutualReferencesEvaluateOnce)
{
    doc.AddParam("a", "1", nullptr, 0);
    doc.AddParam("b", "a+1", nullptr, 0);
    CParametr* a = doc.AddParam("a", "b+1", nullptr, 0);
    EXPECT_EQ(a->m_Value, 3.0);
    CParametr* self = doc.AddParam("c", "c+1", nullptr, 0);
    EXPECT_EQ(self->m_Value, 1.0);
    Table().Recalculate();
    EXPECT_EQ(a->m_Value, 3.0);
    EXPECT_EQ(Table().FindParam("b")->m_Value, 4.0);
    EXPECT_EQ(self->m_Value, 2.0);
}

TEST_F(Params, ParametersOfTheDocumentAndItsPartsSurviveASave)
{
    doc.AddParam("Width", "12.5", nullptr, 0);
    doc.AddParam("Height", "Width*2", nullptr, 0);
    ASSERT_EQ(doc.AddPart("P"), 0);
    doc.GetPartByIndex(0)->m_ParamTable->AddParam(new CParametr(0, "depth", 3, "3"));

    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnNewDocument());
    LoadBytes(loaded, StoreBytes(doc));
    ASSERT_EQ(loaded.GetNumParam(nullptr), 2);
    CParametr* h = loaded.GetParamByName(CPartID(), "Height");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->m_Expression, "Width*2");
    EXPECT_EQ(h->m_Value, 25.0);
    EXPECT_EQ(h->m_Id, 2u);
    CPart* part = loaded.GetPartByIndex(0);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(loaded.GetValueParam(part->GetPartID(), "depth"), 3.0);
    // New parameters continue the ids.
    EXPECT_EQ(loaded.AddParam("x", "1", nullptr, 0)->m_Id, 3u);
}
