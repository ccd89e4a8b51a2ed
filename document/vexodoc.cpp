/*
 * Holds the model of one document and answers questions about it: figures, layers, materials and
 * parameters, kept either in the document's own lists or in those of its parts. A global index
 * counts the document's own entries first and the parts' entries after them, while a figure's
 * lasting identity is the pair of part id and figure id. Look-ups by identity go through an index
 * that is rebuilt when the figure list epoch has moved, so code that changes a figure list calls
 * TouchFigureLists. Removing unlinks an object and leaves it alive, which the undo list relies on;
 * deleting also frees it. Groups store their members as identities, so copying, replacing and
 * moving a group has to handle the members in a set order.
 */
#include "document/vexodoc.h"

#include "platform/profile.h"

#include "document/copy_relink.h"
#include "document/draft.h"
#include "document/figure.h"
#include "document/floor.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/member_refs.h"
#include "document/lightsrc.h"
#include "document/param_ask.h"
#include "document/part.h"
#include "document/records.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "materials/color_scheme.h"
#include "materials/material.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"

#include <algorithm>
#include <ctime>

// The framework can create the document from its runtime class alone, which is why the class needs
// a constructor without arguments.
IMPLEMENT_DYNCREATE(CVexoDoc, CDocument)

namespace {
// Entry counts of a part (its sub-parts included) for the global indices.
const auto kFiguresOfPart = [](CPart& p) { return p.GetNumFigure(0); };
const auto kLayersOfPart = [](CPart& p) { return p.GetNumLayer(0); };
const auto kMaterialsOfPart = [](CPart& p) { return p.GetNumMaterial(0); };
}  // namespace

CString GetMakerSiteAddress()
{
    // The profile entry wins; the literal is what a profile without that entry gives.
    return AfxGetProfile().GetProfileString("Settings", "Maker Site", "https://vexo.example.org");
}

namespace {
CDocumentHooks g_NoHooks;
// Points at the default object until something is registered and is never null, so callers use the
// hooks without a check.
CDocumentHooks* g_Hooks = &g_NoHooks;

CVexoDoc* ActiveDocFromFigures() { return GetActiveDocumentForFigures(); }
}  // namespace

// Null brings the default object back. Only the address is kept, so a registered object must
// outlive its registration.
void SetDocumentHooks(CDocumentHooks* hooks) { g_Hooks = hooks ? hooks : &g_NoHooks; }
CDocumentHooks& GetDocumentHooks() { return *g_Hooks; }

// Without a main window the answer is null and no message appears, even when warn is set. The
// message is for the case where a window exists but no document is active.
CVexoDoc* GetActiveVexoDoc(bool warn)
{
    if (!g_Hooks->HasMainWindow()) return nullptr;
    CVexoDoc* doc = ActiveDocFromFigures();
    if (!doc && warn) InfoBoxId(296);
    return doc;
}

bool CVexoDoc::FigureKeyEq::operator()(const FigureKey& a, const FigureKey& b) const
{
    // Both halves are needed: figures in different parts may carry the same number, so the id
    // alone does not tell them apart.
    return a.id == b.id && CPartID::IsEqual(a.part, b.part);
}

// ---------------------------------------------------------------------------
// Construction

CVexoDoc::CVexoDoc()
{
    m_UndoRedo = new CUndoRedo(this);
    m_ParamTable = NewTableParams();
    // The systems are made while another document may be active: they take
    // nothing from it.
    for (CFigure* cs : {m_LocalCS.Figure(), m_WorldCS.Figure()}) {
        // Id 0 is the value RestoreFigure refuses and GetActiveSketch reads as no sketch, so the
        // two systems cannot be mistaken for a listed figure that was restored or is being edited.
        cs->m_ID = 0;
        cs->m_Layer = 0;
        cs->m_Origin = CPoint3d(0, 0, 0);
        cs->m_AxisX = CPoint3d(1, 0, 0);
        cs->m_AxisY = CPoint3d(0, 1, 0);
        cs->m_AxisZ = CPoint3d(0, 0, 1);
        // The document's own members, not figures of a list.
        cs->m_pDoc = this;
    }
}

CVexoDoc::~CVexoDoc()
{
    // Runs first, while the parameter table and the undo list still exist. Called from a
    // destructor it resolves to the version this class has, not to an override in a derived class.
    DeleteContents();
    DeleteOwnedList(m_ColorSchemes);
    delete m_ParamTable;
    delete m_UndoRedo;
    delete m_LoadLog;
}

// The cast is unchecked, so the list may hold nothing but figures. An entry can be null, and
// callers test for it.
CFigure* CVexoDoc::FigureAt(INT_PTR i) const { return static_cast<CFigure*>(m_Figures[i]); }
CLayer* CVexoDoc::LayerAt(INT_PTR i) const { return static_cast<CLayer*>(m_Layers[i]); }
CPart* CVexoDoc::PartAt(INT_PTR i) const { return static_cast<CPart*>(m_Parts[i]); }

void CVexoDoc::SetModifiedFlag(bool modified) { CDocument::SetModifiedFlag(modified); }

// ---------------------------------------------------------------------------
// Figures

int CVexoDoc::GetNumFigure(int ownOnly)
{
    const int own = static_cast<int>(m_Figures.GetSize());
    // With 5 own figures and parts holding 3 and 4, the answer is 5 for a nonzero ownOnly and 12
    // for 0.
    return ownOnly ? own : own + CPart::CountInParts(m_Parts, &CPart::GetNumFigure);
}

// Turns a global index into a figure. With 5 own figures and a first part holding 3, index 2 is in
// the own list and index 6 is entry 1 of that part. Index -1 stands for the world system, which is
// in no list. A valid index may still give null when the entry is empty, and an index stays good
// only until a list changes.
CFigure* CVexoDoc::Get_Figure_by_index(int index)
{
    if (index == -1) return m_WorldCS.Figure();
    if (index < 0 || index >= GetNumFigure(0)) {
        ErrorBox("BAD Index of Figure!");
        return nullptr;
    }
    if (index < m_Figures.GetSize()) return FigureAt(index);
    int local = 0;
    CPart* p = LocatePartEntry(index, static_cast<int>(m_Figures.GetSize()), kFiguresOfPart, local);
    return p ? p->Get_Figure_by_index(local) : nullptr;
}

// Walks the own list and then every part, and remembers the epoch the walk belongs to. The index
// holds plain pointers and owns nothing; comparing the epochs is what keeps a pointer to a removed
// figure from being handed out.
void CVexoDoc::BuildFigureIndex()
{
    m_FigureIndex.Clear();
    m_FigureIndex.Reserve(static_cast<size_t>(GetNumFigure(0)));
    auto add = [this](CFigure* f) {
        if (f) m_FigureIndex.Insert(f->m_PartID, f->m_ID, f);
    };
    for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i) add(FigureAt(i));
    for (INT_PTR k = 0; k < m_Parts.GetSize(); ++k) {
        CPart* p = PartAt(k);
        if (!p) continue;
        const int n = p->GetNumFigure(0);
        for (int i = 0; i < n; ++i) add(p->Get_Figure_by_index(i));
    }
    m_FigureIndexValid = true;
    m_FigureIndexEpoch = GetFigureListEpoch();
}

void CVexoDoc::SetActiveSketch(CFigure* sketch)
{
    // The sketch is remembered by identity and not by address. If it is replaced by a copy with
    // the same identity, GetActiveSketch finds the new object; if it is deleted, the look-up gives
    // null instead of a dead pointer.
    m_ActiveSketchPart = sketch ? sketch->m_PartID : CPartID();
    m_ActiveSketch = sketch ? sketch->m_ID : 0;
}

CFigure* CVexoDoc::GetActiveSketch() { return m_ActiveSketch ? GetFigure(m_ActiveSketchPart, m_ActiveSketch) : nullptr; }

// Finds a figure by identity without walking the lists. The pointer found is checked against the
// figure's present id and part, since both are plain fields that can be written while the figure
// stays in its list.
CFigure* CVexoDoc::GetFigure(const CPartID& part, DWORD id)
{
    // The first round may hit an entry filed under an old identity; it then drops the index, and
    // the second round looks in a fresh one. Two rounds are enough, as a rebuilt index files each
    // figure under its present identity.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_FigureIndexValid || m_FigureIndexEpoch != GetFigureListEpoch()) BuildFigureIndex();
        CFigure* f = m_FigureIndex.Find(part, id);
        // A miss is final while the epoch matches. A figure that gets a new id must therefore be
        // put in the index, as IndexAdded does, or the lists must be touched, before it can be
        // found under that id.
        if (!f) return nullptr;
        if (f->m_ID == id && CPartID::IsEqual(f->m_PartID, part)) return f;
        // An identity changed behind the index's back: look again.
        m_FigureIndexValid = false;
    }
    return nullptr;
}

// Records a figure just appended to a list in the look-up index, when the
// index was current before: keeps adding figures one by one cheap.
void CVexoDoc::IndexAdded(CFigure* figure, bool indexWasCurrent)
{
    // The touch marks the lists as changed for everyone who compares epochs, such as CountOfClass.
    // This index is then given the new figure and the new epoch; with the old epoch it would be
    // rebuilt at the next look-up, and adding many figures would cost a full walk each.
    TouchFigureLists();
    if (!indexWasCurrent) return;
    m_FigureIndex.Insert(figure->m_PartID, figure->m_ID, figure);
    m_FigureIndexEpoch = GetFigureListEpoch();
}

// Brings a stale index up to date instead of reporting it, so the result is true after each call.
// It is to be called before the figure is appended, because IndexAdded supplies the one entry that
// the walk has not seen.
bool CVexoDoc::IndexIsCurrent()
{
    if (!m_FigureIndexValid || m_FigureIndexEpoch != GetFigureListEpoch()) BuildFigureIndex();
    return true;
}

// Puts a figure in the list its part id points to and gives one in the document's own list the
// next free id. A result of 0 means the list has taken it; on any other result the figure still
// belongs to the caller, and the callers here delete it.
int CVexoDoc::AddFigure(CFigure* figure, int newFigure)
{
    if (!figure) {
        ErrorBox("BAD Figure to Add Document!\nptr==NULL");
        return 1;
    }
    // Only a figure announced as new is refused for being empty. The copies made by CopyGroup pass
    // 0 and are let through.
    if (newFigure == 1 && figure->IsEmpty()) return 1;
    // A part id that is empty or matches no part gives null here, and the figure goes on to the
    // document's own list.
    if (CPart* part = GetPartById(figure->m_PartID)) {
        const bool current = IndexIsCurrent();
        const int result = part->AddFigure(figure, 1);
        if (result == 0) IndexAdded(figure, current);
        GetDocumentHooks().RefillProjectTree(this);
        return result;
    }
    // Refusals leave the figure exactly as it was, its id included.
    if (GetFigure(figure->m_PartID, figure->m_ID) == figure) {
        ErrorBox("Already there is such figure!");
        return 1;
    }
    // The counter must point at a free id. If it stands at 12 while an own figure already has 12,
    // the add is refused before the newcomer is altered; RecountIds moves the counter past the ids
    // in use.
    if (GetFigure(CPartID(), m_NextFigureId)) {
        ErrorBox("Already there is such ID figure!");
        return 1;
    }
    const bool current = IndexIsCurrent();
    const DWORD before = figure->m_ID;
    figure->m_ID = m_NextFigureId;
    // Called with the old id once the new one is in place, so the figure can compare the two.
    figure->Renumbered(before);
    // Recorded after the id is set, so the undo list sees the identity under which the figure will
    // be listed.
    if (m_UndoCollecting) UndoCollectAdded(figure);
    // Counted up only here, after the refusals, so a refused figure uses up no number.
    ++m_NextFigureId;
    figure->m_pDoc = this;
    m_Figures.Add(figure);
    IndexAdded(figure, current);
    GetDocumentHooks().RefillProjectTree(this);
    return 0;
}

namespace {

// A figure coming back (undo) goes where it stood: the document's own list
// keeps the order the figures were made in, so it goes before the first
// figure made after it.
void InsertByIdentity(CObArray& figures, CFigure* figure)
{
    // With ids 3, 7 and 9 in the list, a returning 5 goes in at position 1, before the 7. An id
    // higher than all others, or an empty list, ends in the plain append below.
    for (INT_PTR i = 0; i < figures.GetSize(); ++i)
        if (auto* f = static_cast<CFigure*>(figures[i]); f && f->m_ID > figure->m_ID) {
            figures.InsertAt(i, figure);
            return;
        }
    figures.Add(figure);
}

}  // namespace

// Brings a figure back under the id it already has, where AddFigure would give it a new one. No
// search is made for another figure with the same identity, so the caller must have taken that one
// out beforehand.
int CVexoDoc::RestoreFigure(CFigure* figure)
{
    if (!figure) {
        ErrorBox("killed==NULL!");
        return 1;
    }
    if (figure->m_ID == 0) {
        ErrorBox("BAD ID of Figure to Add Document!");
        return 1;
    }
    figure->m_pDoc = this;
    if (CPart* part = GetPartById(figure->m_PartID)) {
        // A figure coming back keeps its name: a storey's adding names a
        // new figure after its id, which would grow the name at every undo.
        // Nor does it move to another layer: it comes back as it was, shown
        // or not.
        const CString name = figure->m_Name;
        const DWORD layer = figure->m_Layer;
        const int result = part->AddFigure(figure, 0);
        figure->m_Name = name;
        figure->m_Layer = layer;
        // It goes back to its place among the part's figures, not to the
        // end: a storey's list is in the order its figures were made, and
        // an undo leaves that order as it was.
        const INT_PTR last = part->m_Figures.GetSize() - 1;
        // The move is made only if the part took the figure and placed it last. RemoveAt drops the
        // entry without freeing the object, so the same pointer can go straight back in.
        if (result == 0 && last >= 0 && part->m_Figures[last] == figure) {
            part->m_Figures.RemoveAt(last);
            InsertByIdentity(part->m_Figures, figure);
        }
        TouchFigureLists();
        return result;
    }
    InsertByIdentity(m_Figures, figure);
    TouchFigureLists();
    GetDocumentHooks().RefillProjectTree(this);
    return 0;
}

// Unlinks the entry at a global index and does not free it: whoever calls this takes over the
// object. Higher indices move down by one, which is why loops that remove entries run backwards or
// stop after the first.
int CVexoDoc::RemoveFigureAt(int index)
{
    if (index >= 0 && index < m_Figures.GetSize()) {
        m_Figures.RemoveAt(index);
        TouchFigureLists();
        return 0;
    }
    int local = 0;
    if (CPart* p = LocatePartEntry(index, static_cast<int>(m_Figures.GetSize()), kFiguresOfPart, local)) {
        const int result = p->RemoveFigureAt(local);
        TouchFigureLists();
        return result;
    }
    ErrorBox("Bad index of Figure to delete!");
    return 1;
}

// Finds the figure by address in the global order, unlinks it and frees it. A group takes the way
// through DeleteGroup, which frees its members too.
int CVexoDoc::DeleteFigure(CFigure* figure, int)
{
    if (!figure) {
        ErrorBox("killed==NULL!");
        return 1;
    }
    const int n = GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        if (Get_Figure_by_index(i) != figure) continue;
        if (auto* group = DynamicDowncast<CGroup>(figure)) return DeleteGroup(group);
        // The entry goes before the object does, so no list holds a pointer to freed memory.
        RemoveFigureAt(i);
        delete figure;
        return 0;
    }
    ErrorBox("The figure is not retrieved in the Document!");
    return 1;
}

// The counterpart of DeleteFigure that leaves the object alive. The undo code and the moves into a
// part go on using the figure afterwards, so the caller must see that it ends up with an owner.
int CVexoDoc::RemoveFigure(CFigure* figure)
{
    if (!figure) {
        ErrorBox("killed==NULL!");
        return 1;
    }
    const int n = GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        if (Get_Figure_by_index(i) != figure) continue;
        if (auto* group = DynamicDowncast<CGroup>(figure)) return RemoveGroup(group);
        return RemoveFigureAt(i);
    }
    ErrorBox("The figure is not retrieved in the Document!");
    return 1;
}

// The group's entry is removed and the group object freed with it: nothing
// else owns it once it has left the lists.
int CVexoDoc::DeleteGroup(CGroup* group) { return TakeOutGroup(group, true); }

int CVexoDoc::RemoveGroup(CGroup* group) { return TakeOutGroup(group, false); }

// Takes a group and its members out of the lists; with destroy they are
// freed as well, otherwise only unlinked.
int CVexoDoc::TakeOutGroup(CGroup* group, bool destroy)
{
    if (!group) {
        ErrorBox("DeleteGroup==NULL!");
        return 1;
    }
    // From a copy: taking members out may change the group's own list.
    std::vector<CElementGroup> refs(group->m_Elements.begin(), group->m_Elements.end());
    for (const CElementGroup& r : refs) {
        CFigure* member = GetFigure(r.PartID, r.ID);
        // A record can name a figure that has already gone, and that is no error. A group listing
        // itself is skipped, as it would otherwise be taken out again and again.
        if (!member || member == group) continue;
        // A member that is a group comes back here through these calls, so a nested tree is taken
        // apart from the innermost groups outwards.
        if (destroy) DeleteFigure(member, 0);
        else RemoveFigure(member);
    }
    // A storey's wall that leaves: the walls joined to it must let go of it
    // before it is freed (now, or when the undo list drops it).
    auto* floor = DynamicDowncast<CFloor>(GetPartById(group->m_PartID));
    // Counted after the members have left: their removal shortens the lists and can shift the
    // group's own index.
    const int n = GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        if (Get_Figure_by_index(i) != group) continue;
        const int result = RemoveFigureAt(i);
        // Done between unlinking and freeing, while the address still belongs to a living group.
        if (result == 0 && floor) floor->ForgetWall(group);
        if (destroy && result == 0) delete group;
        return result;
    }
    if (destroy) ErrorBox("There is no such group!");
    else ErrorBoxId(359);
    return 1;
}

namespace {

std::vector<GroupCopyRelinker>& CopyRelinkers()
{
    // Made at the first call, so a registration that runs during static initialisation in another
    // source finds the list ready whatever the order.
    static std::vector<GroupCopyRelinker> relinkers;
    return relinkers;
}

void RelinkCopyTree(CVexoDoc* doc, CGroup* group, int depth)
{
    // Groups that contain each other in a circle would recurse without end; the limit of 64 levels
    // stops that.
    if (depth > 64) return;
    for (GroupCopyRelinker relink : CopyRelinkers()) relink(group);
    const CMemberRefs refs(group->m_Elements);
    for (const CElementGroup& r : refs)
        if (auto* sub = DynamicDowncast<CGroup>(doc->GetFigure(r.PartID, r.ID)); sub && sub != group)
            RelinkCopyTree(doc, sub, depth + 1);
}

// Whether the group and every group among its members, however deep, is a
// plain CGroup; a damaged or cyclic nesting counts as not plain.
bool IsPlainGroupTree(CVexoDoc& doc, CGroup* group, int depth)
{
    // The class is compared exactly. A class derived from CGroup counts as not plain, because it
    // may have links of its own to put right after a copy.
    if (depth > 64 || group->GetRuntimeClass() != RUNTIME_CLASS(CGroup)) return false;
    for (int i = 0; i < group->GetNumElements(); ++i) {
        const CElementGroup r = group->GetElementRecord(i);
        CFigure* member = doc.GetFigure(r.PartID, r.ID);
        auto* sub = DynamicDowncast<CGroup>(member);
        if (sub && sub != group && !IsPlainGroupTree(doc, sub, depth + 1)) return false;
    }
    return true;
}

}  // namespace

void AddGroupCopyRelinker(GroupCopyRelinker relinker)
{
    // Null is ignored, and a function registered twice is kept once, so it runs once for each
    // copied group.
    if (relinker && std::find(CopyRelinkers().begin(), CopyRelinkers().end(), relinker) == CopyRelinkers().end())
        CopyRelinkers().push_back(relinker);
}

// Copies a group with its members and adds everything to the lists. The members come first, since
// the new group records the ids they get on being added; the group follows and then relinks
// itself. Nested groups recurse, and the outermost call alone clears the marks and runs the
// registered relinkers. Null means that no copy of the group was made.
CGroup* CVexoDoc::CopyGroup(CGroup* group)
{
    if (!group) {
        ErrorBox("gr==NULL!\nCopyGroup");
        return nullptr;
    }
    // The copies a group copy relinks to are the ones this copy makes: the
    // marks of earlier copies (whose objects may be gone) are cleared first.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        // Runs on every return, the failures included. A count left too high would make the next
        // outermost copy look nested, and it would neither clear the old marks nor run the
        // relinkers.
        ~Depth() { --depth; }
    } depth(m_CopyDepth);
    // Only groups of a kind of their own relink (a plain group's relink does
    // nothing): a copy of plain groups alone reads no marks, and clearing
    // every figure's for each of many such copies (blocks inserted by an
    // import) made the copies quadratic in the document's size.
    const bool plain = m_CopyDepth == 1 && IsPlainGroupTree(*this, group, 0);
    // A nested call must not clear the marks: members copied earlier in the same run already carry
    // theirs, and the relinking at the end needs them.
    if (m_CopyDepth == 1 && !plain) {
        const int n = GetNumFigure(0);
        for (int i = 0; i < n; ++i)
            if (CFigure* f = Get_Figure_by_index(i)) f->m_LastCopy = nullptr;
    }
    CGroup* copy = group->CreateNew();
    copy->CopyFrom(group);
    copy->m_pDoc = this;
    // The copy is in no group (a nested copy is listed by the copy above
    // it, which marks it): a mark taken over from a grouped original made
    // every later look at the copy's group search the whole document.
    copy->m_Flags &= ~FIG_GROUPED;
    const CMemberRefs refs(group->m_Elements);
    copy->m_Elements.Vector().reserve(refs.size());
    for (const CElementGroup& r : refs) {
        CFigure* member = GetFigure(r.PartID, r.ID);
        // Missing members and dimensions are left out, so a copy can have fewer members than its
        // original. Skipping the group itself keeps a group that lists itself from being copied
        // without end.
        if (!member || member == group || member->m_Type == FIG_TYPE_DIMENSION) continue;
        CFigure* c = nullptr;
        if (auto* sub = DynamicDowncast<CGroup>(member)) {
            c = CopyGroup(sub);
            // A nested group that cannot be copied is left out, whereas a plain member that cannot
            // be added gives up the whole copy below.
            if (!c) continue;
            sub->m_LastCopy = c;
        } else {
            c = member->Clone(FALSE);
            if (!c) continue;
            member->m_LastCopy = c;
            if (AddFigure(c, 0) != 0) {
                delete c;
                delete copy;
                return nullptr;
            }
        }
        // Filled in only now because adding changes the id: the clone of a document figure 7 may
        // become 42, and 42 is what the new group must record.
        CElementGroup e;
        e.PartID = c->m_PartID;
        e.ID = c->m_ID;
        copy->AddElementRecord(e);
        c->m_Flags |= FIG_GROUPED;
    }
    if (AddFigure(copy, 0) != 0) {
        delete copy;
        return nullptr;
    }
    if (copy->Relink() != 0) {
        // The copy and its members are all listed by now, so DeleteGroup can take out and free the
        // whole set.
        DeleteGroup(copy);
        return nullptr;
    }
    group->m_LastCopy = copy;
    // Waits until the outermost copy is complete, when each copied original has its mark and the
    // links between members can be resolved. Copies made of plain groups alone skip it.
    if (m_CopyDepth == 1 && !plain) RelinkCopyTree(this, copy, 0);
    return copy;
}

// For a plain figure, add decides whether the copy is listed or handed to the caller as its own. A
// group copy is listed in either case, since its members can be found only through the lists.
CFigure* CVexoDoc::CopyFigure(CFigure* figure, bool add)
{
    if (!figure) {
        ErrorBox("fig==NULL!CopyFigire");
        return nullptr;
    }
    if (auto* g = DynamicDowncast<CGroup>(figure)) return CopyGroup(g);
    CFigure* c = figure->Clone(FALSE);
    if (c && add && AddFigure(c, 1) != 0) {
        delete c;
        return nullptr;
    }
    return c;
}

// Puts a figure in the place of the one it stands for: first in the document's own list, then in
// the parts. If neither has a place for it, it is appended, so only a null figure gives 1.
int CVexoDoc::ReplaceFigure(CFigure* figure)
{
    if (!figure) return 1;
    if (auto* g = DynamicDowncast<CGroup>(figure)) {
        // A shallow copy takes the group's place alone: the members stay.
        if (!g->m_ShallowCopy) return ReplaceGroup(g);
        // The mark serves for one replacement. Left set, it would make the next one of this group
        // leave the members out as well.
        g->m_ShallowCopy = false;
    }
    figure->m_pDoc = this;
    if (CPart::ReplaceFigureInList(m_Figures, figure)) return 0;
    for (INT_PTR k = 0; k < m_Parts.GetSize(); ++k) {
        if (CPart* p = PartAt(k); p && p->ReplaceFigure(figure) == 0) {
            TouchFigureLists();
            return 0;
        }
    }
    m_Figures.Add(figure);
    TouchFigureLists();
    return 0;
}

// Exchanges a group together with its members. The old group's members leave the lists before
// RestoreMemberCopies is called, and the new group then takes the old place. In the document's own
// list the place follows from the id, in a part from ReplaceFigure.
int CVexoDoc::ReplaceGroup(CGroup* group)
{
    if (!group) return 1;
    // A group a part keeps (a storey's wall) takes its old self's place in
    // that part's list: the order of a part's figures can matter.
    if (CPart* part = GetPartById(group->m_PartID)) {
        auto* old = DynamicDowncast<CGroup>(GetFigure(group->m_PartID, group->m_ID));
        if (old && old != group) {
            // Works from a copy of the records, as deleting members may change the old group's own
            // list.
            std::vector<CElementGroup> refs(old->m_Elements.begin(), old->m_Elements.end());
            for (const CElementGroup& r : refs) {
                CFigure* member = GetFigure(r.PartID, r.ID);
                if (member && member != old) DeleteFigure(member, 0);
            }
            group->m_pDoc = this;
            if (part->ReplaceFigure(group) == 0) {
                TouchFigureLists();
                group->RestoreMemberCopies(this);
                return 0;
            }
        }
        // Nothing stands in the part under this identity, so the group comes back like any
        // restored figure, after its members.
        if (!old) {
            group->RestoreMemberCopies(this);
            return RestoreFigure(group);
        }
    }
    for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i) {
        auto* old = DynamicDowncast<CGroup>(FigureAt(i));
        if (old && old != group && old->m_ID == group->m_ID && CPartID::IsEqual(old->m_PartID, group->m_PartID)) {
            DeleteGroup(old);
            // Deleting the group and its members has shifted the list under this loop, so the
            // index is no longer good; one identity needs only one match.
            break;
        }
    }
    group->RestoreMemberCopies(this);
    group->m_pDoc = this;
    InsertByIdentity(m_Figures, group);
    TouchFigureLists();
    return 0;
}

void CVexoDoc::DeleteEmptyGroups()
{
    // Backwards, so that a removal shifts only entries that have already been looked at.
    for (int i = GetNumFigure(0) - 1; i >= 0; --i) {
        CFigure* f = Get_Figure_by_index(i);
        if (!f) {
            RemoveFigureAt(i);
        } else if (auto* g = DynamicDowncast<CGroup>(f); g && g->IsEmpty()) {
            // The group is known to be empty, so the entry alone is taken out and the walk over
            // members in DeleteGroup is not needed.
            RemoveFigureAt(i);
            delete g;
        }
    }
}

void CVexoDoc::RecountIds()
{
    DWORD maxId = 0;
    bool any = false;
    for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i)
        if (CFigure* f = FigureAt(i)) {
            maxId = std::max(maxId, f->m_ID);
            any = true;
        }
    // The counter only ever goes up here. With ids 3 and 17 and a counter of 10 it becomes 18; a
    // counter of 20 stays. The highest possible id is left out because adding 1 would wrap round
    // to 0.
    if (any && maxId >= m_NextFigureId && maxId != 0xFFFFFFFFu) m_NextFigureId = maxId + 1;
    DWORD maxLayer = 0;
    any = false;
    for (INT_PTR i = 0; i < m_Layers.GetSize(); ++i)
        if (CLayer* l = LayerAt(i)) {
            maxLayer = std::max(maxLayer, l->m_Number);
            any = true;
        }
    // The same rule for layer numbers. As with the figures, only the document's own list is looked
    // at, not the parts'.
    if (any && maxLayer >= m_NextLayerNumber && maxLayer != 0xFFFFFFFFu) m_NextLayerNumber = maxLayer + 1;
}

CFigure* CVexoDoc::GetLastFigure()
{
    const int n = GetNumFigure(0);
    // Last in the global order, which is not the same as newest: when parts hold figures, the
    // answer comes from a part even if an own figure was added later.
    return n > 0 ? Get_Figure_by_index(n - 1) : nullptr;
}

CFigure* CVexoDoc::FindFigureByName(const char* name, DWORD mask)
{
    const int n = GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        CFigure* f = Get_Figure_by_index(i);
        // The comparison is case-sensitive, and the first match in the global order wins, as names
        // need not be unique. A null name matches nothing.
        if (f && f->IsInMask(mask) && name && f->m_Name == name) return f;
    }
    return nullptr;
}

CGroup* CVexoDoc::FindGroupByName(const char* name)
{
    const int n = GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        auto* g = DynamicDowncast<CGroup>(Get_Figure_by_index(i));
        if (g && name && g->m_Name == name) return g;
    }
    return nullptr;
}

void CVexoDoc::GetLightSources(CArray<CFigure*>& out)
{
    // The list is emptied first, and the pointers put in it still belong to the document.
    out.RemoveAll();
    const int n = GetNumFigure(0);
    for (int i = 0; i < n; ++i)
        if (CFigure* f = Get_Figure_by_index(i); f && f->IsKindOf(RUNTIME_CLASS(CLightSrc))) out.Add(f);
}

// Counts the figures of a class, derived classes included, in the document and its parts at every
// depth. An unknown class name gives 0.
int CVexoDoc::CountOfClass(const char* className)
{
    const CRuntimeClass* cls = CRuntimeClass::FromName(className);
    if (!cls) return 0;
    // The window asks for these counts on every idle pass to enable its
    // commands; on a document of a million figures a walk each time kept
    // the processor busy long after the work was done. The answer stands
    // until a figure list changes.
    const unsigned epoch = GetFigureListEpoch();
    // The stored count is good only for the epoch it was taken in. A count of 12 stored at epoch
    // 41 is returned as it stands while the epoch is 41; at 42 the lists are walked again and the
    // entry is overwritten.
    if (auto it = m_ClassCounts.find(cls); it != m_ClassCounts.end() && it->second.first == epoch)
        return it->second.second;
    int count = 0;
    auto countIn = [cls, &count](const CObArray& figures) {
        for (INT_PTR i = 0; i < figures.GetSize(); ++i)
            if (auto* f = static_cast<CFigure*>(figures[i]); f && f->IsKindOf(cls)) ++count;
    };
    countIn(m_Figures);
    std::vector<const CPart*> parts;
    for (INT_PTR k = m_Parts.GetSize(); k-- > 0;)
        if (const CPart* p = PartAt(k)) parts.push_back(p);
    // The part tree is walked with a list of parts still to visit. Each figure list is read
    // directly, which saves locating the part anew for each index as Get_Figure_by_index does.
    while (!parts.empty()) {
        const CPart* p = parts.back();
        parts.pop_back();
        countIn(p->m_Figures);
        for (INT_PTR k = p->m_SubParts.GetSize(); k-- > 0;)
            if (const CPart* sub = p->SubPartAt(k)) parts.push_back(sub);
    }
    m_ClassCounts[cls] = {epoch, count};
    return count;
}

int CVexoDoc::GetSizeScene(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, DWORD mask, double* xmin,
                           double* xmax, double* ymin, double* ymax)
{
    // The box starts inside out, so the first figure measured replaces all four limits.
    double x0 = 1e20, x1 = -1e20, y0 = 1e20, y1 = -1e20;
    bool counted = false;
    int oversized = 0;
    // Looked up by name, so a program without that class gets null, and the test below then passes
    // over all groups alike.
    const CRuntimeClass* wall = CRuntimeClass::FromName("CSmartWall");
    for (int i = GetNumFigure(0) - 1; i >= 0; --i) {
        CFigure* f = Get_Figure_by_index(i);
        if (!f || f->IsHidden() || !f->IsInMask(mask)) continue;
        // A group's members are listed figures and are measured on their own, so the group would
        // only repeat them. A smart wall is the exception and is measured itself.
        if (f->IsKindOf(RUNTIME_CLASS(CGroup)) && !(wall && f->IsKindOf(wall))) continue;
        CBoundBox box;
        f->GetBoundBoxCS(X, Y, Z, box);
        if (box.IsEmpty()) continue;
        // A figure that reaches this far is broken; it stays in the model
        // (the user decides) but does not blow up the extent.
        if (box.XMax > 1e10 || box.YMax > 1e10 || box.XMin < -1e10 || box.YMin < -1e10) {
            ++oversized;
            continue;
        }
        x0 = std::min(x0, box.XMin);
        x1 = std::max(x1, box.XMax);
        y0 = std::min(y0, box.YMin);
        y1 = std::max(y1, box.YMax);
        counted = true;
    }
    if (oversized)
        SetStatusText(FormatString("Объектов вне допустимых габаритов: %d (не учтены)", oversized));
    if (counted) {
        // Only an extent that is a single point is widened: a point at 5, 5 gives -5 to 15 both
        // ways. A straight line along one axis keeps its zero size in the other.
        if (x0 == x1 && y0 == y1) {
            x0 -= 10;
            x1 += 10;
            y0 -= 10;
            y1 += 10;
        }
    } else if (m_ShowLocalCS == 1) {
        CBoundBox box;
        // With no figure to measure, the world axes give the extent, provided they are shown.
        // Otherwise the result is 1 and the outputs stay untouched.
        m_WorldCS->GetBoundBoxCS(X, Y, Z, box);
        x0 = box.XMin;
        x1 = box.XMax;
        y0 = box.YMin;
        y1 = box.YMax;
    } else {
        return 1;
    }
    if (xmin) *xmin = x0;
    if (xmax) *xmax = x1;
    if (ymin) *ymin = y0;
    if (ymax) *ymax = y1;
    return 0;
}

int CVexoDoc::GetSceneCentre(CPoint3d* out)
{
    if (!out) return 1;
    *out = CPoint3d(0, 0, 0);
    // Measured along the fixed world directions and not those of a view. A scene with nothing to
    // measure still returns 0, with the origin as its centre.
    double mn[3] = {1e20, 1e20, 1e20}, mx[3] = {-1e20, -1e20, -1e20};
    bool any = false;
    for (int i = GetNumFigure(0) - 1; i >= 0; --i) {
        CFigure* f = Get_Figure_by_index(i);
        if (!f || f->IsHidden() || f->IsKindOf(RUNTIME_CLASS(CGroup))) continue;
        CBoundBox box;
        f->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
        if (box.IsEmpty()) continue;
        mn[0] = std::min(mn[0], box.XMin);
        mn[1] = std::min(mn[1], box.YMin);
        mn[2] = std::min(mn[2], box.ZMin);
        mx[0] = std::max(mx[0], box.XMax);
        mx[1] = std::max(mx[1], box.YMax);
        mx[2] = std::max(mx[2], box.ZMax);
        any = true;
    }
    // The middle is the low limit plus half the width: limits 2 and 10 give 2 + 8 / 2 = 6.
    if (any) *out = CPoint3d(mn[0] + (mx[0] - mn[0]) / 2, mn[1] + (mx[1] - mn[1]) / 2, mn[2] + (mx[2] - mn[2]) / 2);
    return 0;
}

// ---------------------------------------------------------------------------
// Layers

int CVexoDoc::AddLayer(CLayer* layer)
{
    if (!layer) {
        ErrorBox("BAD Layer to Add Document!");
        return 1;
    }
    // Overwrites whatever number the layer came with, so anything that refers to the layer by
    // number must read it after this call.
    layer->m_Number = m_NextLayerNumber++;
    m_Layers.Add(layer);
    GetDocumentHooks().UpdateLayerCombo(this, 1);
    GetDocumentHooks().RefillProjectTree(this);
    return 0;
}

// Gives the layer of that name, making it only if the document has none, so repeated calls do not
// pile up layers.
CLayer* CVexoDoc::AddLayerByName(const char* name)
{
    DWORD number = 0;
    if (FindLayer(name, number) == 0) return Get_Layer_by_ID(number);
    auto* layer = new CLayer(name);
    if (AddLayer(layer) != 0) {
        delete layer;
        return nullptr;
    }
    return layer;
}

// Searches the document's own layers alone. A layer kept by a part needs its part id as well and
// is found with GetLayerOfPart.
CLayer* CVexoDoc::Get_Layer_by_ID(DWORD number)
{
    for (INT_PTR i = 0; i < m_Layers.GetSize(); ++i)
        if (CLayer* l = LayerAt(i); l && l->m_Number == number) return l;
    return nullptr;
}

int CVexoDoc::GetNumLayer(int ownOnly)
{
    const int own = static_cast<int>(m_Layers.GetSize());
    return ownOnly ? own : own + CPart::CountInParts(m_Parts, &CPart::GetNumLayer);
}

// Follows the same order as the figure indices, own layers first and then the parts', but -1 has
// no special meaning here and is reported as a bad index.
CLayer* CVexoDoc::GetLayerByIndex(int index)
{
    if (index < 0 || index >= GetNumLayer(0)) {
        ErrorBox("BAD Index of Layer!");
        return nullptr;
    }
    if (index < m_Layers.GetSize()) return LayerAt(index);
    int local = 0;
    CPart* p = LocatePartEntry(index, static_cast<int>(m_Layers.GetSize()), kLayersOfPart, local);
    return p ? p->Get_Layer_by_index(local) : nullptr;
}

CLayer* CVexoDoc::GetLayerOfPart(const CPartID& part, DWORD number)
{
    for (INT_PTR i = 0; i < m_Layers.GetSize(); ++i) {
        CLayer* l = LayerAt(i);
        if (l && l->m_Number == number && CPartID::IsEqual(l->m_PartID, part)) return l;
    }
    for (INT_PTR k = 0; k < m_Parts.GetSize(); ++k) {
        CPart* p = PartAt(k);
        if (!p) continue;
        const int n = p->GetNumLayer(0);
        for (int i = 0; i < n; ++i) {
            CLayer* l = p->Get_Layer_by_index(i);
            if (l && l->m_Number == number && CPartID::IsEqual(l->m_PartID, part)) return l;
        }
    }
    return nullptr;
}

// Returns 0 when the name is found and 1 when not, with number set to 0 in that case. The result
// must be checked before the number is used.
int CVexoDoc::FindLayer(const char* name, DWORD& number)
{
    for (INT_PTR i = 0; i < m_Layers.GetSize(); ++i)
        if (CLayer* l = LayerAt(i); l && name && l->m_Name == name) {
            number = l->m_Number;
            return 0;
        }
    number = 0;
    return 1;
}

// Shared by layers and materials. The two member functions must belong to the same list as own,
// since the count locates the part and remove then gets an index local to it. An entry of the own
// list is dropped, not freed.
int CVexoDoc::RemoveEntryAt(CObArray& own, int index, int (CPart::*count)(int), int (CPart::*remove)(int),
                            const char* message)
{
    if (index >= 0 && index < own.GetSize()) {
        own.RemoveAt(index);
        return 0;
    }
    int local = 0;
    const auto inPart = [count](CPart& p) { return (p.*count)(0); };
    if (CPart* p = LocatePartEntry(index, static_cast<int>(own.GetSize()), inPart, local)) return (p->*remove)(local);
    ErrorBox(message);
    return 1;
}

int CVexoDoc::RemoveLayerAt(int index)
{
    return RemoveEntryAt(m_Layers, index, &CPart::GetNumLayer, &CPart::RemoveLayerAt, "Too large index of Layer!");
}

void CVexoDoc::DeleteEmptyLayers()
{
    for (INT_PTR i = m_Layers.GetSize() - 1; i >= 0; --i) {
        CLayer* l = LayerAt(i);
        if (!l) {
            m_Layers.RemoveAt(i);
            continue;
        }
        // The current layer stays even when empty, so that m_CurrentLayer goes on naming a layer
        // that exists.
        if (l->m_Number == m_CurrentLayer || !l->IsEmpty(this)) continue;
        delete l;
        m_Layers.RemoveAt(i);
    }
    GetDocumentHooks().UpdateLayerCombo(this, 1);
}

// ---------------------------------------------------------------------------
// Parts

int CVexoDoc::GetNumPart(int topOnly)
{
    int n = static_cast<int>(m_Parts.GetSize());
    if (!topOnly)
        for (INT_PTR i = 0; i < m_Parts.GetSize(); ++i)
            if (CPart* p = PartAt(i)) n += p->GetNumPart(0);
    return n;
}

// Takes an index into the top level only. A loop over it must be bounded by GetNumPart(1), because
// GetNumPart(0) counts the nested parts too and runs past the end.
CPart* CVexoDoc::GetPartByIndex(int index)
{
    if (index < 0 || index >= m_Parts.GetSize()) {
        ErrorBox("Bad Index of Part!\nCVexoDoc::GetPart");
        return nullptr;
    }
    return PartAt(index);
}

// Null means either the document itself or a part that is not there. A caller that has to tell the
// two apart must test the id for emptiness, as GetValueParam does.
CPart* CVexoDoc::GetPartById(const CPartID& id)
{
    // The empty path is the document itself.
    if (id.IsEmpty() || m_Parts.IsEmpty()) return nullptr;
    for (INT_PTR i = 0; i < m_Parts.GetSize(); ++i)
        if (CPart* p = PartAt(i))
            if (CPart* hit = p->FindPart(id)) return hit;
    return nullptr;
}

int CVexoDoc::AddPart(const char* name)
{
    if (m_Parts.GetSize() >= 0xFFFE) {
        InfoBoxId(293);
        return 1;
    }
    // Counted up for each part or storey and not lowered by DeletePart, so the number of a deleted
    // part does not pass to the next one.
    ++m_PartCounter;
    m_Parts.Add(new CPart(name, m_PartCounter));
    TouchFigureLists();
    GetDocumentHooks().RefillProjectTree(this);
    return 0;
}

CFloor* CVexoDoc::AddFloor(const char* name)
{
    if (m_Parts.GetSize() >= 0xFFFE) {
        InfoBoxId(293);
        return nullptr;
    }
    ++m_PartCounter;
    auto* floor = new CFloor(name, m_PartCounter);
    m_Parts.Add(floor);
    // A storey's materials belong to the document it is made in, whichever
    // document happens to be active.
    RegisterFloorMaterials(this);
    TouchFigureLists();
    GetDocumentHooks().RefillProjectTree(this);
    return floor;
}

bool CVexoDoc::DeletePart(const CPartID& id)
{
    // Works on the whole tree from the top list. The touch that follows matters because a part
    // takes its figures with it, and the look-up index still points at them. The result is true
    // whether or not the id matched.
    CPart::DeletePartInList(m_Parts, id);
    TouchFigureLists();
    return true;
}

void CVexoDoc::GetFloors(CArray<CFloor*>& out)
{
    // Found storeys are appended and out is not cleared first, unlike GetLightSources. Storeys
    // nested inside another part are not looked for.
    for (INT_PTR i = 0; i < m_Parts.GetSize(); ++i)
        if (auto* f = DynamicDowncast<CFloor>(m_Parts[i])) out.Add(f);
}

// ---------------------------------------------------------------------------
// Sheets, materials, colour schemes

int CVexoDoc::AddDraft(CDraft* draft)
{
    if (!draft) {
        ErrorBox("Bad Draft to Add!");
        return 1;
    }
    draft->m_ID = m_NextDraftId++;
    m_Drafts.Add(draft);
    draft->SetDocument(this);
    return 0;
}

// The quiet look-up, for callers to whom a missing sheet is normal; GetDraft makes the same search
// and reports a miss.
CDraft* CVexoDoc::FindDraft(DWORD id) const
{
    for (CObject* o : m_Drafts)
        if (auto* d = static_cast<CDraft*>(o); d && d->m_ID == id) return d;
    return nullptr;
}

// Compares addresses only and never reads through the pointer, so the figure itself is not touched
// by the search.
CDraft* CVexoDoc::SheetHolding(const CFigure* figure) const
{
    if (!figure) return nullptr;
    for (CObject* o : m_Drafts)
        if (auto* d = static_cast<CDraft*>(o))
            for (CObject* f : d->m_Figures)
                if (f == figure) return d;
    return nullptr;
}

CDraft* CVexoDoc::GetDraft(DWORD id)
{
    if (CDraft* d = FindDraft(id)) return d;
    ErrorBox("BAD ID of Draft!");
    return nullptr;
}

void CVexoDoc::AddMaterial(CMaterial* material)
{
    if (!material) return;
    // This counter holds the last id given, so it is raised before use. The figure, layer and
    // sheet counters hold the next id and are raised afterwards.
    material->m_ID = ++m_MaterialCounter;
    m_Materials.Add(material);
}

int CVexoDoc::GetNumMaterial(int ownOnly)
{
    const int own = static_cast<int>(m_Materials.GetSize());
    return ownOnly ? own : own + CPart::CountInParts(m_Parts, &CPart::GetNumMaterial);
}

CMaterial* CVexoDoc::GetMaterialByIndex(int index, BYTE report)
{
    const int count = GetNumMaterial(0);
    // A negative index is reported in any case. One past the end is reported only on request, so
    // searches can pass 0 and simply get null.
    if (index < 0 || (index >= count && report)) {
        ErrorBox("BAD Index of Material!");
        return nullptr;
    }
    if (index >= count) return nullptr;
    if (index < m_Materials.GetSize()) return static_cast<CMaterial*>(m_Materials[index]);
    int local = 0;
    CPart* p = LocatePartEntry(index, static_cast<int>(m_Materials.GetSize()), kMaterialsOfPart, local);
    return p ? p->Get_Material_by_index(local) : nullptr;
}

CMaterial* CVexoDoc::GetMaterialById(const CPartID& part, DWORD id)
{
    const int n = GetNumMaterial(0);
    for (int i = 0; i < n; ++i) {
        CMaterial* m = GetMaterialByIndex(i, 0);
        if (m && m->m_ID == id && CPartID::IsEqual(m->m_PartID, part)) return m;
    }
    return nullptr;
}

CMaterial* CVexoDoc::FindMaterial(const char* name, int ownOnly)
{
    // Own materials come first in the global order, so a loop that stops at the own count sees
    // those and no others.
    const int n = GetNumMaterial(ownOnly);
    for (int i = 0; i < n; ++i) {
        CMaterial* m = GetMaterialByIndex(i, 0);
        if (m && name && m->m_Name == name) return m;
    }
    return nullptr;
}

CMaterial* CVexoDoc::AddMaterialIfNew(const char* name, CMaterial* material)
{
    // The material already there is returned, and the one passed in is not taken. The caller must
    // compare the two pointers: if they differ, the passed object is still its own to free.
    if (CMaterial* own = FindMaterial(name, 1)) return own;
    if (!material) return nullptr;
    material->m_Name = name ? name : "";
    // Id 0 is what a face without a material holds; a material registered
    // with it would be taken for every bare face's material. Any other id
    // the caller gave is kept.
    if (material->m_ID == 0) material->m_ID = ++m_MaterialCounter;
    m_Materials.Add(material);
    return material;
}

int CVexoDoc::RemoveMaterialAt(int index)
{
    return RemoveEntryAt(m_Materials, index, &CPart::GetNumMaterial, &CPart::RemoveMaterialAt,
                         "Bad index of Material to delete!");
}

void CVexoDoc::AddColorScheme(CColorScheme* scheme)
{
    if (!scheme) return;
    scheme->m_ID = ++m_ColorSchemeCounter;
    // The document takes ownership here, and its destructor frees the schemes.
    m_ColorSchemes.Add(scheme);
}

// ---------------------------------------------------------------------------
// Parameters

CTableParams* CVexoDoc::GetParamTable(const CPartID& part)
{
    // An empty or unknown part id falls back to the document's own table.
    if (CPart* p = GetPartById(part)) return p->m_ParamTable;
    return m_ParamTable;
}

CParametr* CVexoDoc::GetParamById(const CPartID& part, DWORD id)
{
    // The part is asked first and the document after it, so a part's own parameter hides the
    // document's with the same id. GetParamByName follows the same order for names.
    if (CPart* p = GetPartById(part))
        if (CParametr* found = p->FindParamById(id)) return found;
    return m_ParamTable->FindById(id);
}

CParametr* CVexoDoc::GetParamByName(const CPartID& part, const char* name)
{
    if (CPart* p = GetPartById(part))
        if (CParametr* found = p->FindParam(name)) return found;
    return m_ParamTable->FindParam(name);
}

CTableParams* CVexoDoc::GetParamOwner(const CParametr* param)
{
    if (m_ParamTable->Contains(param)) return m_ParamTable;
    for (INT_PTR i = 0; i < m_Parts.GetSize(); ++i)
        if (CPart* p = PartAt(i))
            if (CTableParams* t = p->FindParamTable(param)) return t;
    return nullptr;
}

double CVexoDoc::GetValueParam(const CPartID& part, const char* text)
{
    for (INT_PTR i = 0; i < m_Parts.GetSize(); ++i)
        if (CPart* p = PartAt(i))
            if (CPart* hit = p->FindPart(part)) return hit->Evaluate(text);
    // Unlike GetParamTable, this does not quietly fall back: a part id that matches nothing is
    // reported and gives 0, and only the empty id is evaluated with the document's parameters.
    if (!part.IsEmpty()) {
        ErrorBox("BAD partID\nGetValueParam");
        return 0.0;
    }
    return m_ParamTable->Evaluate(text);
}

double CVexoDoc::EvalExpression(const char* text) { return m_ParamTable->Evaluate(text); }

int CVexoDoc::GetNumParam(CFigure* figure)
{
    CTableParams* t = figure ? GetParamTable(figure->m_PartID) : m_ParamTable;
    return t ? t->GetCount() : 0;
}

namespace {
ParamRenameAsker g_ParamRenameAsker = nullptr;
}  // namespace

void SetParamRenameAsker(ParamRenameAsker asker) { g_ParamRenameAsker = asker; }
ParamRenameAsker GetParamRenameAsker() { return g_ParamRenameAsker; }

// Adds a parameter to the table of the figure's part, or to the document's when no figure is
// given. If the name is taken, ask decides between overwriting and a question to the user. Null
// means nothing was added or changed, and a returned parameter belongs to the table.
CParametr* CVexoDoc::AddParam(const char* name, const char* expression, CFigure* figure, int ask)
{
    CTableParams* table = figure ? GetParamTable(figure->m_PartID) : m_ParamTable;
    if (!table) return nullptr;
    const double value = table->Evaluate(expression);
    CParametr* existing = table->FindParam(name);
    if (!existing) {
        auto* param = new CParametr(0, name ? name : "", value, expression ? expression : "");
        const int before = table->GetCount();
        // The table can report success without growing. It has not kept the object then, so it is
        // freed here as after a refusal.
        if (table->AddParam(param) != 0 || table->GetCount() == before) {
            delete param;
            return nullptr;
        }
        return param;
    }
    // Only the low byte of ask counts: 1 asks the user, while 0 and 0x100 both overwrite without
    // asking.
    if ((ask & 0xFF) == 0) {
        existing->SetExpression(expression, table);
        return existing;
    }
    // An equal value means nothing to ask, and the old expression stays. If the parameter holds
    // 2*50 and the new text is 100, it keeps 2*50.
    if (existing->m_Value == value) return existing;
    const int answer = InfoBox("Параметр с таким именем уже есть\n OK- Изменить значение\nНет -значит Изменить Имя Параметра.",
                               MB_OKCANCEL | MB_ICONQUESTION);
    if (answer == IDOK) {
        existing->SetExpression(expression, table);
        return existing;
    }
    // Cancel: the user gives another name (or changes the expression) in
    // the parameter box; the new text is added without asking again.
    ParamRenameAsker asker = GetParamRenameAsker();
    CString newName = name ? name : "";
    CString newExpression = expression ? expression : "";
    if (!asker || !asker(newName, newExpression)) return nullptr;
    // Passing 0 ends the questions: if the new name is taken as well, that parameter gets the new
    // expression. The call therefore goes no deeper than one level.
    return AddParam(newName, newExpression, figure, 0);
}

CParametr* CVexoDoc::AddParamAutoName(const char* expression, CFigure* figure)
{
    CTableParams* table = figure ? GetParamTable(figure->m_PartID) : m_ParamTable;
    return AddParamWithGeneratedName(table, expression, EvalExpression(expression));
}

// The value becomes text with one decimal, padded to at least six characters, and the parameter is
// made from that text. So 12.34 is stored as 12.3, and finer digits are lost.
CParametr* CVexoDoc::AddParamValue(double value) { return AddParamAutoName(FormatString("%6.1f", value), nullptr); }

CParametr* CVexoDoc::AddParamValue(const char* name, double value)
{
    // The final 0 means an existing parameter of this name is changed without a question.
    return AddParam(name, FormatString("%6.1f", value), nullptr, 0);
}

namespace {
// Whether a group of the class holds the figure, directly or through other
// groups (the climb bounded by the number of figures).
bool InsideAssembly(CFigure* f, const CRuntimeClass* assembled, int limit)
{
    // Starts from the group that holds the figure, so an assembly does not count as lying inside
    // itself.
    CGroup* g = f->GetGroup();
    for (int step = 0; g && step <= limit; ++step) {
        if (g->IsKindOf(assembled)) return true;
        g = g->GetGroup();
    }
    return false;
}
}  // namespace

int CVexoDoc::UpdateByParams()
{
    const CRuntimeClass* assembled = CRuntimeClass::FromName("CAssembled");
    const int n = GetNumFigure(0);
    // One figure that cannot follow its parameters (a sketch that does not
    // solve, say) must not leave every figure after it, the assemblies
    // above all, at its old size: each gets its turn and the failure is
    // told at the end.
    int failed = 0;
    // The first pass updates everything that is not an assembly, the second the outermost
    // assemblies, which thus find loose figures already at their new size. If the assembly class
    // is not known, all figures are handled in the first pass.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            CFigure* f = Get_Figure_by_index(i);
            if (!f) continue;
            const bool isAssembly = assembled && f->IsKindOf(assembled);
            if (isAssembly != (pass == 1)) continue;
            // An assembly inside another is updated by the outer one, which
            // must see its members before and after they change.
            if (isAssembly && InsideAssembly(f, assembled, n)) continue;
            if (f->UpdateByParams() != 0) failed = 1;
        }
    }
    // Cleared after both passes, so the marks are still in place while the figures update.
    m_ParamTable->ClearChanged();
    return failed;
}

void CVexoDoc::HideSketchDimensions()
{
    const CRuntimeClass* sketch = CRuntimeClass::FromName("CSmartLine");
    if (!sketch) return;
    // A sketch's unmarking leaves the one being edited as it is.
    for (int i = 0; i < GetNumFigure(0); ++i)
        if (CFigure* f = Get_Figure_by_index(i); f && f->IsKindOf(sketch)) f->Unmark();
}

namespace {
CVexoDoc::FacadeLister g_FacadeLister = nullptr;
}

void CVexoDoc::SetFacadeLister(FacadeLister lister) { g_FacadeLister = lister; }

void CVexoDoc::RegisterFacades()
{
    const CRuntimeClass* facade = CRuntimeClass::FromName("CFacadeFurniture");
    if (!g_FacadeLister || !facade) return;
    for (int i = 0; i < GetNumFigure(0); ++i)
        if (CFigure* f = Get_Figure_by_index(i); f && f->IsKindOf(facade)) g_FacadeLister(f);
}

// Tells every other figure that one has changed. A figure told may change in turn and call this
// again, so m_Notifying holds the chain of figures being reported at the moment. If A leads to B
// and B back to A, the second report of A ends at once.
void CVexoDoc::NotifySketches(CFigure* changed)
{
    if (!changed) return;
    for (const CFigure* f : m_Notifying)
        if (f == changed) return;
    // A long chain of sketches touching one another is cut off rather than
    // let the stack run out.
    constexpr size_t kDeepestChain = 32;
    if (m_Notifying.size() >= kDeepestChain) return;
    m_Notifying.push_back(changed);
    const int n = GetNumFigure(0);
    // Two limits: figures added meanwhile are not told, and if figures disappear the shorter list
    // ends the loop before an index goes past its end.
    for (int i = 0; i < n && i < GetNumFigure(0); ++i) {
        CFigure* f = Get_Figure_by_index(i);
        if (f && f != changed) f->OnFigureChanged(changed);
    }
    m_Notifying.pop_back();
}

void CVexoDoc::NoteFigureChanging(CFigure* figure)
{
    if (!figure) return;
    // The identity is kept and not the pointer, since the object may be replaced or freed before
    // the list is read. Each figure is noted once, however many changes it goes through.
    const FigureKey key{figure->m_PartID, figure->m_ID};
    const FigureKeyEq same;
    for (const FigureKey& k : m_ChangingFigures)
        if (same(k, key)) return;
    m_ChangingFigures.push_back(key);
}

// ---------------------------------------------------------------------------
// Coordinate systems

void CVexoDoc::GetSystemCoord(CSystemCoord& cs) const
{
    const CAxesSystem& local = m_LocalCS.Axes();
    cs.m_Origin = local.m_Origin;
    cs.m_AxisX = local.m_AxisX;
    cs.m_AxisY = local.m_AxisY;
    cs.m_AxisZ = local.m_AxisZ;
}

void CVexoDoc::GetSystemCoordAxes(CPoint3d& o, CPoint3d& X, CPoint3d& Y, CPoint3d& Z) const
{
    const CAxesSystem& local = m_LocalCS.Axes();
    o = local.m_Origin;
    X = local.m_AxisX;
    Y = local.m_AxisY;
    Z = local.m_AxisZ;
}

void CVexoDoc::SetAxisLength(double length)
{
    m_LocalCS.Axes().SetAxisLength(length);
    m_WorldCS.Axes().SetAxisLength(length);
}

// ---------------------------------------------------------------------------
// Undo forwarders

void CVexoDoc::WriteUndoCommand(const char* name) { m_UndoRedo->WriteUndoCommand(name); }
void CVexoDoc::WriteUndo(CFigure* figure, int mode)
{
    m_UndoRedo->WriteUndo(figure, mode);
    // Only mode 0 means a figure about to change and is noted; the other modes are just recorded.
    if (mode == 0) NoteFigureChanging(figure);
}
void CVexoDoc::WriteUndoPair(CFigure* a, int modeA, CFigure* b, int modeB)
{
    m_UndoRedo->WriteUndoPair(a, modeA, b, modeB);
    if (modeA == 0) NoteFigureChanging(a);
    if (modeB == 0) NoteFigureChanging(b);
}
void CVexoDoc::WriteUndoFigureLine(CFigure* a, int modeA, CFigure* b, int modeB, CFigure* line)
{
    m_UndoRedo->WriteUndoFigureLine(a, modeA, b, modeB, line);
}
void CVexoDoc::WriteUndoView(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    m_UndoRedo->WriteUndoView(o, X, Y, Z);
}
void CVexoDoc::WriteUndoCollected() { m_UndoRedo->WriteUndoCollected(); }
void CVexoDoc::DropLastUndo() { m_UndoRedo->DropLast(); }
int CVexoDoc::UndoCollectAdded(CFigure* figure) { return m_UndoRedo->UndoCollectAdded(figure); }
int CVexoDoc::UndoCollectDeleted(CFigure* figure) { return m_UndoRedo->UndoCollectDeleted(figure); }
int CVexoDoc::UndoCollectChanged(CFigure* copy)
{
    // The copy keeps the id of the figure that is about to change.
    if (copy) NoteFigureChanging(GetFigure(copy->m_PartID, copy->m_ID));
    return m_UndoRedo->UndoCollectChanged(copy);
}

void CVexoDoc::EndUndoGroup()
{
    // The group is closed first and the flag dropped after it. From then on AddFigure no longer
    // reports new figures to the undo list.
    m_UndoRedo->EndUndoGroup();
    m_UndoCollecting = 0;
}

void CVexoDoc::RedrawActiveView()
{
    // Changes that are still waiting are worked off before the view is drawn, so it shows their
    // outcome.
    FlushFigureChanges();
    GetDocumentHooks().RedrawActiveView(this);
}

void CVexoDoc::RecordMacroLine(const char* text) { GetDocumentHooks().RecordMacroLine(this, text); }

// ---------------------------------------------------------------------------
// Further queries and maintenance

CFigure* CVexoDoc::GetGrid3D()
{
    const CRuntimeClass* grid = CRuntimeClass::FromName("CGrid3D");
    for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i) {
        CFigure* f = FigureAt(i);
        if (!f) {
            RemoveFigureAt(static_cast<int>(i));
            return nullptr;
        }
        if (grid && f->IsKindOf(grid)) return f;
    }
    return nullptr;
}

bool CVexoDoc::AnyFigureTest(CView3d* view)
{
    const int n = GetNumFigure(0);
    // Stops at the first visible figure that reports a refinement; those after it wait for a later
    // call.
    for (int i = 0; i < n; ++i)
        if (CFigure* f = Get_Figure_by_index(i); f && !f->IsHidden() && f->RefineForView(view)) return true;
    return false;
}

void CVexoDoc::DrawAllNames(CWnd* view)
{
    if (m_ShowLocalCS == 1) m_WorldCS->DrawName(view);
    const int n = GetNumFigure(0);
    for (int i = 0; i < n; ++i)
        if (CFigure* f = Get_Figure_by_index(i); f && !f->IsHidden()) f->DrawName(view);
}

int CVexoDoc::GetZMinMax(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, double* zmin, double* zmax)
{
    // The depth counterpart of GetSizeScene along the given Z. All groups are left out here, smart
    // walls too, and with nothing to measure the result is 1 and the outputs keep their values.
    double z0 = 1e20, z1 = -1e20;
    bool any = false;
    for (int i = GetNumFigure(0) - 1; i >= 0; --i) {
        CFigure* f = Get_Figure_by_index(i);
        if (!f || f->IsHidden() || f->IsKindOf(RUNTIME_CLASS(CGroup))) continue;
        CBoundBox box;
        f->GetBoundBoxCS(X, Y, Z, box);
        if (box.IsEmpty()) continue;
        z0 = std::min(z0, box.ZMin);
        z1 = std::max(z1, box.ZMax);
        any = true;
    }
    if (!any) return 1;
    if (zmin) *zmin = z0;
    if (zmax) *zmax = z1;
    return 0;
}

// Takes several figures out as one undoable step. They are unlinked and not freed, because the
// undo list has to be able to bring them back.
void CVexoDoc::DeleteFiguresUndoable(const std::vector<CFigure*>& figures)
{
    // Taking one figure out can take others with it: a group its members, a
    // storey's wall the slab and ceiling it regenerates. What has left the
    // lists is passed over by address, before anything reads it.
    auto inLists = [this](const CFigure* figure) {
        const int n = GetNumFigure(0);
        for (int i = 0; i < n; ++i)
            if (Get_Figure_by_index(i) == figure) return true;
        return false;
    };
    // What a storey's refit adds meanwhile (a slab for a group of walls the
    // delete split off) is recorded with the step, and its undo takes it
    // away again. Inside an open undo group the group records it.
    const bool inGroup = m_UndoCollecting != 0;
    m_UndoCollecting = 1;
    for (CFigure* f : figures) {
        // If the list holds a group followed by one of its members, removing the group has already
        // unlinked the member, and it is skipped here instead of being recorded twice.
        if (!f || !inLists(f)) continue;
        f->Unhighlight();
        // Recorded while the figure is still listed, since its members can be looked up by
        // identity only until RemoveFigure has run.
        m_UndoRedo->UndoCollectDeleted(f);
        RemoveFigure(f);
    }
    // Put back to what it was on entry: inside an open group collecting must go on, and outside
    // one a flag left at 1 would record later additions.
    m_UndoCollecting = inGroup ? 1 : 0;
    m_UndoRedo->WriteUndoDeleted(!inGroup);
    RedrawActiveView();
}

int CVexoDoc::Ungroup(CFigure* picked)
{
    CGroup* top = picked ? picked->GetTopGroup() : nullptr;
    if (!top) {
        ErrorBoxId(359);
        return 1;
    }
    // The members are struck from the group before it is deleted. DeleteGroup frees whatever the
    // group still lists, so in the other order the figures would be lost with it. Only the topmost
    // group is dissolved; groups inside it remain.
    top->RemoveAllElements();
    DeleteFigure(top, 0);
    WriteUndoCommand("Разгруппировать");
    return 0;
}

void CVexoDoc::PutOnSketchLayer(CFigure* figure)
{
    if (!figure) return;
    // The layer is made the first time it is needed and found by name from then on.
    if (CLayer* layer = AddLayerByName("Sketch")) figure->SetLayer(layer->m_Number);
}

int CVexoDoc::RemoveMaterial(CMaterial* material)
{
    if (!material) {
        ErrorBox("killed==NULL!");
        return 1;
    }
    const int n = GetNumMaterial(0);
    for (int i = 0; i < n; ++i)
        if (GetMaterialByIndex(i, 0) == material) return RemoveMaterialAt(i);
    ErrorBox("The figure is not retrieved in the Document!");
    return 1;
}

int CVexoDoc::CollectMaterialsByRef(CArray<CMaterial*>& out, const CPartID& part, DWORD number)
{
    const int n = GetNumMaterial(0);
    for (int i = 0; i < n; ++i) {
        CMaterial* m = GetMaterialByIndex(i, 0);
        // The match is on the scheme a material refers to, not on the material's own id. Matches
        // are added to out without clearing it.
        if (m && m->m_SchemeID == number && CPartID::IsEqual(m->m_SchemePartID, part)) out.Add(m);
    }
    return 0;
}

// Moves a group with its members out of the document's lists and into a part. A group that belongs
// to no document is left alone.
void MoveGroupToPart(CGroup* group, CPart* part)
{
    if (!group) {
        ErrorBox("MoveGroupToPart\n gr==NULL!");
        return;
    }
    if (!part) {
        ErrorBox("MoveGroupToPart\npart==NULL!");
        return;
    }
    CVexoDoc* doc = group->m_pDoc;
    if (!doc) return;
    // Must come before the removal: RemoveGroup unlinks the members too, and after that they can
    // no longer be found by the identities in the group's records.
    group->CacheMembers();
    doc->RemoveGroup(group);
    part->AddFigureWithMembers(group, 0);
    TouchFigureLists();
}

void MoveFigureToPart(CFigure* figure, CPart* part)
{
    if (!figure) {
        ErrorBox("MoveFigureToPart\n fig==NULL!");
        return;
    }
    if (!part) {
        ErrorBox("MoveFigureToPart\npart==NULL!");
        return;
    }
    if (auto* g = DynamicDowncast<CGroup>(figure)) return MoveGroupToPart(g, part);
    // A figure without a document has nothing to leave and is simply added to the part, unlike a
    // group in the same state.
    if (CVexoDoc* doc = figure->m_pDoc) doc->RemoveFigure(figure);
    part->AddFigure(figure, 0);
    TouchFigureLists();
}
