// The undo list and merging another file into the document.
#include "doc_fixture.h"

#include "document/floor.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/lightsrc.h"
#include "document/part.h"
#include "curves/figures/systemcoordf.h"
#include "document/undo.h"

using namespace doctest;

namespace {

// Makes a coordinate system figure at (x, 0, 0) along the world axes. It belongs to no list yet:
// the caller adds it to a document or storey, or hands it to the undo list.
CSystemCoordF* Axes(CVexoDoc& doc, double x = 0)
{
    auto* f = new CSystemCoordF;
    f->m_pDoc = &doc;
    f->SetSystem(CSystemCoord(CPoint3d(x, 0, 0), CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1)));
    return f;
}

class UndoMerge : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        ASSERT_TRUE(doc.OnNewDocument());
    }
    CVexoDoc doc;
};

}  // namespace

TEST_F(UndoMerge, EveryWriterMarksTheDocumentModified)
{
    CUndoRedo& undo = *doc.GetUndo();
    auto* f = Axes(doc);
    ASSERT_EQ(doc.AddFigure(f, 1), 0);
    CArray<CSelectPrim> selection;
    selection.Add(CSelectPrim(f));
    // The writers run in this order on one list and nothing is undone in between, so their steps
    // pile up. WriteUndoCollected and EndUndoGroup are called with nothing collected and no group
    // begun, and they still add a step.
    const std::vector<std::function<void()>> writers = {
        [&] { undo.WriteUndoCommand("cmd"); },
        [&] { undo.WriteUndo(f, UNDO_CHANGED); },
        [&] { undo.WriteUndoPair(f, UNDO_CHANGED, f, UNDO_ADDED); },
        [&] { undo.WriteUndoFigureLine(f, UNDO_CHANGED, f, UNDO_CHANGED, f); },
        [&] { undo.WriteUndoTransform(&selection, CSystemCoord()); },
        [&] { undo.WriteUndoScale(&selection, CPoint3d(), 2, 2, 2); },
        [&] { undo.WriteUndoScale(&selection, CPoint3d(), 0, 2, 2); },  // refused, still marks
        [&] { undo.WriteUndoSelection(&selection); },
        [&] { undo.UndoCollectDeleted(Axes(doc)); undo.WriteUndoDeleted(); },
        [&] { undo.WriteUndoCollected(); },
        [&] { undo.EndUndoGroup(); },
        [&] { undo.UndoCollectMoved(f); undo.WriteUndoMoved(); },
        [&] { undo.UndoCollectAttributes(f); undo.WriteUndoAttributes(); },
    };
    int expectedSteps = 0;
    for (size_t i = 0; i < writers.size(); ++i) {
        // Clearing the flag before each call proves that this writer set it, not an earlier one.
        doc.SetModifiedFlag(false);
        writers[i]();
        EXPECT_TRUE(doc.IsModified()) << i;
        // Index 6 is the scale by 0, which cannot be reversed: it adds no step, so 13 writers
        // leave 12 steps. Inserting a writer ahead of it shifts this index.
        if (i != 6) ++expectedSteps;
    }
    EXPECT_EQ(undo.GetNumSteps(), expectedSteps);
}

TEST_F(UndoMerge, StepsUndoNewestFirst)
{
    CUndoRedo& undo = *doc.GetUndo();
    auto* f = Axes(doc);
    ASSERT_EQ(doc.AddFigure(f, 1), 0);
    // The id is kept because undoing a change puts another object in the figure's place; the
    // pointer f cannot be relied on after that.
    const DWORD id = f->m_ID;
    doc.WriteUndo(f, UNDO_ADDED);
    // A change: the copy is taken before the figure moves.
    doc.WriteUndo(f, UNDO_CHANGED);
    f->Move(CPoint3d(1, 0, 0), 5);
    // A deletion: the object goes to the list.
    doc.UndoCollectDeleted(f);
    // RemoveFigure takes the figure out of the document without destroying it. The list holds this
    // very object and the undo below must hand back the same pointer.
    doc.RemoveFigure(f);
    undo.WriteUndoDeleted();
    EXPECT_EQ(doc.GetFigure(CPartID(), id), nullptr);

    undo.Undo();  // back in the document
    CFigure* again = doc.GetFigure(CPartID(), id);
    ASSERT_EQ(again, f);
    // The deletion is undone but the move is not: 1 * 5 along X is still there. The qualifier
    // picks the base class's m_Origin.
    EXPECT_EQ(f->CFigure::m_Origin, CPoint3d(5, 0, 0));
    undo.Undo();  // the moved figure is replaced by its copy
    again = doc.GetFigure(CPartID(), id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->CFigure::m_Origin, CPoint3d(0, 0, 0));
    undo.Undo();  // the addition is undone
    EXPECT_EQ(doc.GetFigure(CPartID(), id), nullptr);
    EXPECT_EQ(undo.GetNumSteps(), 0);
    EXPECT_FALSE(doc.IsModified());  // back at the state of the new document
    // Emptied so that the message found next can only come from the Undo on an empty list.
    sink.texts.clear();
    undo.Undo();
    EXPECT_TRUE(sink.Saw("Нет больше команд!"));
}

TEST_F(UndoMerge, UndoPastTheSavedStateStaysModifiedAndSaveTrims)
{
    CUndoRedo& undo = *doc.GetUndo();
    for (int i = 0; i < 40; ++i) doc.WriteUndoCommand("step");
    EXPECT_EQ(undo.GetNumSteps(), 40);
    const std::string path = PathOf("trim.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    // Saving drops 7 of the 40 steps.
    EXPECT_EQ(undo.GetNumSteps(), 33);
    EXPECT_FALSE(doc.IsModified());
    doc.WriteUndoCommand("after");
    // The list remembers at which step the save took place, so undoing the one step made since
    // then clears the modified flag.
    undo.Undo();
    EXPECT_FALSE(doc.IsModified());  // exactly the saved state again
    // From here each Undo goes behind the file on disk. Even at 0 steps the document stays
    // modified: after the trimming an empty list no longer means the state of a new document.
    while (undo.GetNumSteps() > 0) {
        undo.Undo();
        EXPECT_TRUE(doc.IsModified());  // steps from before the save are gone
    }
}

TEST_F(UndoMerge, UndoOfAGroupStepAndOfAFormedGroup)
{
    auto* kept = Axes(doc, 1);
    auto* changed = Axes(doc, 2);
    ASSERT_EQ(doc.AddFigure(kept, 1), 0);
    ASSERT_EQ(doc.AddFigure(changed, 1), 0);
    const DWORD changedId = changed->m_ID, keptId = kept->m_ID;
    // Until EndUndoGroup, changes gather into one step. The added figure needs no call of its own,
    // while the changed and the deleted one are collected by hand.
    doc.BeginUndoGroup();
    auto* added = Axes(doc, 3);
    ASSERT_EQ(doc.AddFigure(added, 1), 0);
    const DWORD addedId = added->m_ID;
    // The copy must be taken before Move, as it is what the undo puts back. The list takes the
    // clone over; the test does not delete it.
    doc.UndoCollectChanged(changed->Clone(TRUE));
    changed->Move(CPoint3d(0, 1, 0), 7);
    doc.UndoCollectDeleted(kept);
    doc.RemoveFigure(kept);
    doc.EndUndoGroup();
    // Back at 0, so later additions are no longer gathered into the group.
    EXPECT_EQ(doc.m_UndoCollecting, 0);

    doc.GetUndo()->Undo();
    EXPECT_EQ(doc.GetFigure(CPartID(), addedId), nullptr);
    EXPECT_EQ(doc.GetFigure(CPartID(), keptId), kept);
    ASSERT_NE(doc.GetFigure(CPartID(), changedId), nullptr);
    // The base m_Origin starts at 0 whatever x was given to Axes; without the undo it would be (0,
    // 7, 0).
    EXPECT_EQ(doc.GetFigure(CPartID(), changedId)->CFigure::m_Origin, CPoint3d(0, 0, 0));

    auto* group = new CGroup;
    group->m_pDoc = &doc;
    group->AddFigure(kept);
    ASSERT_EQ(doc.AddFigure(group, 0), 0);
    // Written once the group is in the document. Undoing it dissolves the group but leaves its
    // member alive, with the grouped flag cleared.
    doc.GetUndo()->WriteUndoGroup(group);
    doc.GetUndo()->Undo();
    EXPECT_EQ(doc.CountGroups(), 0);
    EXPECT_EQ(kept->m_Flags & FIG_GROUPED, 0u);
}

// A file with two figures, a group of them, a light and an export password.
static Bytes MergeSource(CVexoDoc& src)
{
    EXPECT_TRUE(src.OnNewDocument());
    src.m_ExportPassword = "guard";
    auto* a = Axes(src, 0);
    // A label point away from the origin shows the order of the merge's move and scale, which a
    // point at 0 shows less fully.
    a->m_LabelPoint = CPoint3d(10, 0, 0);
    auto* b = Axes(src, 0);
    EXPECT_EQ(src.AddFigure(a, 1), 0);
    EXPECT_EQ(src.AddFigure(b, 1), 0);
    auto* group = new CGroup;
    group->m_pDoc = &src;
    group->AddFigure(a);
    group->AddFigure(b);
    group->m_LabelPoint = CPoint3d(1, 1, 1);
    EXPECT_EQ(src.AddFigure(group, 0), 0);
    return StoreBytes(src);
}

TEST_F(UndoMerge, MergedFileBecomesAMovedAndScaledPart)
{
    CVexoDoc src;
    const std::string path = PathOf("Cabinet.wrk");
    WriteFile(path, MergeSource(src));
    // These strings answer the merge's questions about offset and scale.
    hooks.mergeOffset = "100 0 0";
    hooks.mergeScale = "2";
    const int partsBefore = doc.GetNumPart(1);
    // A result of 1 does not prove that anything was merged, since the refusals in the next test
    // return 1 too. The part count does.
    ASSERT_EQ(doc.OpenAndMerge(path.c_str()), 1);
    ASSERT_EQ(doc.GetNumPart(1), partsBefore + 1);
    EXPECT_EQ(hooks.mergedPartName, "Cabinet");
    // The merged part goes to the end of the list, so its index is the old count.
    CPart* part = doc.PartAt(partsBefore);
    EXPECT_EQ(part->m_Name, "Cabinet");
    // Lights are left out; the figures keep their ids under the new path.
    ASSERT_EQ(part->GetNumFigure(1), 3);
    EXPECT_EQ(part->m_PartID.m_Level[1], doc.m_PartCounter);
    auto* a = DynamicDowncast<CSystemCoordF>(part->FigureAt(0));
    ASSERT_NE(a, nullptr);
    // The first figure added to the source has id 4, after the three default lights.
    EXPECT_EQ(a->m_ID, 4u);
    EXPECT_TRUE(CPartID::IsEqual(a->m_PartID, part->m_PartID));
    // Moved by 100 along X, then scaled by 2 about the origin.
    EXPECT_EQ(a->m_LabelPoint, CPoint3d(220, 0, 0));
    // (0 + 100) * 2 = 200; scaling before moving would give 100. The label point follows the same
    // path, (10 + 100) * 2 = 220.
    EXPECT_EQ(a->CFigure::m_Origin, CPoint3d(200, 0, 0));
    auto* group = DynamicDowncast<CGroup>(part->FigureAt(2));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_LabelPoint, CPoint3d(1, 1, 1));  // groups stay where they were read
    EXPECT_EQ(group->GetElement(0), a);  // references follow the new path
    EXPECT_EQ(doc.m_ExportPassword, "guard");  // protection is not stripped
    EXPECT_TRUE(doc.IsModified());
    // The streamed front() is evaluated only when the check fails, that is when the list has an
    // element.
    EXPECT_TRUE(sink.texts.empty()) << sink.texts.front();
}

TEST_F(UndoMerge, MergeRefusals)
{
    CVexoDoc src;
    Bytes bytes = MergeSource(src);
    const std::string path = PathOf("m.wrk");
    const int parts = doc.GetNumPart(1);

    hooks.cancelMerge = true;
    WriteFile(path, bytes);
    EXPECT_EQ(doc.OpenAndMerge(path.c_str()), 1);
    hooks.cancelMerge = false;
    EXPECT_EQ(doc.GetNumPart(1), parts);

    const short six = 6;
    Bytes newer = bytes;
    // The version is a two-byte number right after the thumbnail: 14 + 40 bytes of headers and 150
    // rows of 540 bytes, 81054 in all. It is changed in a copy, as the truncation case below needs
    // the original bytes.
    std::memcpy(newer.data() + 14 + 40 + 540 * 150, &six, 2);
    WriteFile(path, newer);
    EXPECT_EQ(doc.OpenAndMerge(path.c_str()), 1);
    EXPECT_TRUE(sink.Saw("New File Version!"));
    EXPECT_EQ(doc.GetNumPart(1), parts);

    src.m_Password = "pw";
    WriteFile(path, StoreBytes(src));
    // Differs from "pw" in case alone, so the comparison must be case-sensitive.
    hooks.password = "PW";
    sink.texts.clear();
    EXPECT_EQ(doc.OpenAndMerge(path.c_str()), 1);
    EXPECT_TRUE(sink.Saw("Bad Password!"));
    EXPECT_EQ(doc.GetNumPart(1), parts);
    // A refused file must not leave its password in the open document.
    EXPECT_TRUE(doc.m_Password.IsEmpty());

    // A truncated file: reported, and what was added stays consistent.
    bytes.resize(bytes.size() - 40);
    WriteFile(path, bytes);
    sink.texts.clear();
    // Unlike the refusals, a read that breaks off returns 0. Part of the file may have been added
    // by then, so the test asks for no null figures rather than an unchanged part count.
    EXPECT_EQ(doc.OpenAndMerge(path.c_str()), 0);
    EXPECT_FALSE(sink.texts.empty());
    for (int i = 0; i < doc.GetNumFigure(0); ++i) EXPECT_NE(doc.Get_Figure_by_index(i), nullptr);
}

TEST_F(UndoMerge, UndoOfScaleMoveAndAttributes)
{
    auto* f = Axes(doc);
    ASSERT_EQ(doc.AddFigure(f, 1), 0);
    f->CFigure::m_Origin = CPoint3d(1, 2, 3);
    CArray<CSelectPrim> selection;
    selection.Add(CSelectPrim(f));
    CUndoRedo& undo = *doc.GetUndo();

    // The step holds the centre and factors, so it can be written before the scaling. (1, 2, 3)
    // becomes (2, 8, 24) and is divided back, exactly, since the factors are powers of two.
    undo.WriteUndoScale(&selection, CPoint3d(0, 0, 0), 2, 4, 8);
    f->Scale(CPoint3d(0, 0, 0), 2, 4, 8);
    undo.Undo();
    EXPECT_EQ(f->CFigure::m_Origin, CPoint3d(1, 2, 3));

    // Collected before the move and written after it, so that the undo knows where the figure was.
    undo.UndoCollectMoved(f);
    f->Move(CPoint3d(0, 0, 1), 10);
    undo.WriteUndoMoved();
    undo.Undo();
    EXPECT_EQ(f->CFigure::m_Origin, CPoint3d(1, 2, 3));

    const DWORD layer = f->m_Layer;
    f->m_Flags |= FIG_HIGHLIGHTED;
    // The undo list acts as a visitor here: accepting it collects the figure's attributes, which
    // must happen before the layer and colour change.
    f->Accept(&undo);
    EXPECT_EQ(f->m_Flags & FIG_HIGHLIGHTED, 0u);  // collecting clears the highlight
    f->m_Layer = 2;
    f->m_Color = 1;
    undo.WriteUndoAttributes();
    undo.Undo();
    EXPECT_EQ(f->m_Layer, layer);
    // 255 is the colour the figure had from the start; the test does not set it.
    EXPECT_EQ(f->m_Color, 255u);

    // A step whose figure is gone fails, and is dropped all the same.
    doc.WriteUndo(f, UNDO_ADDED);
    // Deleted without a step of its own, so the remaining step refers to an id that is no longer
    // in the document.
    doc.DeleteFigure(f);
    sink.texts.clear();
    undo.Undo();
    EXPECT_TRUE(sink.Saw("Не Выполнена команда Назад."));
    EXPECT_EQ(undo.GetNumSteps(), 0);
}

TEST_F(UndoMerge, CopyingAGroupLeavesDimensionsOutAndRelinksDynamicGroups)
{
    auto* a = Axes(doc);
    auto* dim = Axes(doc);
    ASSERT_EQ(doc.AddFigure(a, 1), 0);
    ASSERT_EQ(doc.AddFigure(dim, 1), 0);
    dim->m_Type = FIG_TYPE_DIMENSION;
    auto* g = new CGroup;
    g->m_pDoc = &doc;
    g->AddFigure(a);
    g->AddFigure(dim);
    ASSERT_EQ(doc.AddFigure(g, 0), 0);
    const int before = doc.GetNumFigure(1);
    CGroup* copy = doc.CopyGroup(g);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetNumElements(), 1);
    // Two more figures: the new group and the copy of a. The dimension is not copied.
    EXPECT_EQ(doc.GetNumFigure(1), before + 2);
    EXPECT_NE(copy->GetElement(0), a);

    // A dynamic group whose axis and driven figure are members is copied
    // onto the copies; one whose axis lies outside the copy is refused.
    auto* leaf = Axes(doc);
    ASSERT_EQ(doc.AddFigure(leaf, 1), 0);
    auto* dyn = new CGroupDynamic;
    dyn->m_pDoc = &doc;
    dyn->AddFigure(leaf);
    // The same figure gives the axis and is driven by it, so both links have to be moved onto one
    // copy.
    CSelectPrim axis(leaf);
    axis.Kind = CSystemCoordF::kKindAxisZ;
    ASSERT_EQ(dyn->SetMotion(axis, 1.0, leaf, 0), 0);
    ASSERT_EQ(doc.AddFigure(dyn, 0), 0);
    CGroup* dynCopy = doc.CopyGroup(dyn);
    ASSERT_NE(dynCopy, nullptr);
    auto* d2 = DynamicDowncast<CGroupDynamic>(dynCopy);
    ASSERT_NE(d2, nullptr);
    // Links still pointing at leaf would make the copy drive the original figure.
    EXPECT_EQ(d2->GetDrivenFigure(), d2->GetElement(0));
    EXPECT_EQ(d2->m_Axis.ID, d2->GetElement(0)->m_ID);
    EXPECT_NE(d2->GetElement(0), leaf);

    auto* outside = new CGroupDynamic;
    outside->m_pDoc = &doc;
    auto* other = Axes(doc);
    ASSERT_EQ(doc.AddFigure(other, 1), 0);
    outside->AddFigure(other);
    CSelectPrim foreignAxis(a);
    foreignAxis.Kind = CSystemCoordF::kKindAxisZ;
    // SetMotion accepts an axis from outside the group; it is the copying that refuses it.
    ASSERT_EQ(outside->SetMotion(foreignAxis, 1.0, other, 0), 0);
    ASSERT_EQ(doc.AddFigure(outside, 0), 0);
    const int count = doc.CountGroups();
    EXPECT_EQ(doc.CopyGroup(outside), nullptr);
    // The refusal leaves no half-made group behind.
    EXPECT_EQ(doc.CountGroups(), count);
}

// A storey names the figures added to it after their ids; a figure of a
// storey deleted and brought back by undo, again and again, keeps the name
// it had.
TEST_F(UndoMerge, AStoreysFigureComesBackWithItsName)
{
    CFloor* floor = nullptr;
    // Stops at the first storey, which a new document already contains.
    for (int i = 0; i < doc.GetNumPart(1) && !floor; ++i) floor = DynamicDowncast<CFloor>(doc.PartAt(i));
    ASSERT_NE(floor, nullptr);
    auto* f = Axes(doc);
    ASSERT_EQ(floor->AddFigure(f, 1), 0);
    // Held by value, with the part and id below, because the object may be a different one after
    // each round.
    const CString name = f->m_Name;
    EXPECT_NE(std::string(name.GetString()).find(" ID="), std::string::npos) << name.GetString();
    const CPartID part = f->m_PartID;
    const DWORD id = f->m_ID;
    // Several rounds show a name that changes or grows each time the figure is put back into the
    // storey, which a single round could miss.
    for (int round = 0; round < 3; ++round) {
        CFigure* current = doc.GetFigure(part, id);
        ASSERT_NE(current, nullptr);
        doc.DeleteFiguresUndoable({current});
        EXPECT_EQ(doc.GetFigure(part, id), nullptr);
        doc.GetUndo()->Undo();
        CFigure* back = doc.GetFigure(part, id);
        ASSERT_NE(back, nullptr) << "round " << round;
        EXPECT_EQ(back->m_Name, name) << "round " << round;
    }
}
