/*
 * Keeps a tree of parts, in which a part owns its figures, layers, materials, colour schemes,
 * parameter table and sub-parts and frees them with itself. Adding a figure or layer stamps it
 * with the part's id, and new numbers come from the part's own counters. Lookups by index treat
 * the part and its subtree as one sequence, while lookups of a layer or a selected figure search
 * the part's own lists. Saving first deletes empty figures, unless an open CNoEmptyFiguresScope
 * vouches for the document and the figure list epoch has not moved since.
 */
#include "document/part.h"

#include "document/empty_figures.h"
#include "document/figure.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/records.h"
#include "document/vexodoc.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "history/parametr.h"
#include "materials/color_scheme.h"
#include "materials/material.h"

IMPLEMENT_SERIAL(CPart, CObject, VERSIONABLE_SCHEMA | 1)

namespace {
// Depth of the part loads now running on this thread; loads on other threads do not add to it.
thread_local int g_PartNesting = 0;

// Lives for the length of one part's load. Sub-parts are loaded inside their parent's load, so the
// live guards count the nesting depth.
struct NestingGuard {
    NestingGuard()
    {
        if (++g_PartNesting > CPart::kMaxStoredNesting) {
            // A constructor that throws gets no destructor call, so the increment has to be undone
            // here or later loads on the thread would start too deep.
            --g_PartNesting;
            throw CArchiveException(CArchiveException::badIndex, "parts nested too deeply");
        }
    }
    ~NestingGuard() { --g_PartNesting; }
};

}  // namespace

CPart::CPart() { Init(); }

CPart::CPart(const char* name, WORD number) : m_Name(name)
{
    Init();
    m_PartID.m_Level[0] = number;
}

// Called once from each constructor. It allocates the table without looking at the one held, so a
// second call would leak the first.
void CPart::Init()
{
    m_PartFlags = 0;
    m_NextFigureID = 1;
    m_NextLayerNumber = 1;
    m_ParamTable = NewTableParams();
}

CPart::~CPart()
{
    TouchFigureLists();
    delete m_ParamTable;
    DeleteOwnedList(m_SubParts);
    DeleteOwnedList(m_Figures);
    DeleteOwnedList(m_Layers);
    DeleteOwnedList(m_Materials);
    DeleteOwnedList(m_ColorSchemes);
}

// These casts are unchecked, so a list must hold objects of its own class; an entry may be null,
// and callers test for that.
CFigure* CPart::FigureAt(INT_PTR i) const { return static_cast<CFigure*>(m_Figures[i]); }
CLayer* CPart::LayerAt(INT_PTR i) const { return static_cast<CLayer*>(m_Layers[i]); }
CPart* CPart::SubPartAt(INT_PTR i) const { return static_cast<CPart*>(m_SubParts[i]); }
CMaterial* CPart::MaterialAt(INT_PTR i) const { return static_cast<CMaterial*>(m_Materials[i]); }

// Takes the figure into this part's list, which then owns it. With assignId the figure gets the
// next number; without it the figure keeps its id and the counter moves past it: with the counter
// at 5, id 9 makes it 10 and id 3 leaves it at 5.
int CPart::AddFigure(CFigure* figure, BYTE assignId)
{
    if (!figure) {
        ErrorBox("BAD Fig to Add Document!");
        return 1;
    }
    // GetFigureOfPrim compares the part id as well as the figure id, so a figure with a foreign
    // part id would not be found here.
    figure->SetPartID(m_PartID);
    m_Figures.Add(figure);
    if (assignId) {
        figure->m_ID = m_NextFigureID++;
    } else if (figure->m_ID >= m_NextFigureID) {
        m_NextFigureID = figure->m_ID + 1;
    }
    TouchFigureLists();
    // Guarantees that the fallback below has a layer to find, even in a new part.
    if (m_Layers.IsEmpty()) AddLayer(new CLayer("Tmp"), 1);
    if (!Get_Layer_by_ID(figure->m_Layer)) {
        if (CLayer* first = Get_Layer_by_index(0)) figure->SetLayer(first->m_Number);
    }
    // The figure's own document goes before the active one. This comes last, when id and layer are
    // settled, so undo collects the figure in its final state.
    if (CVexoDoc* doc = figure->m_pDoc ? figure->m_pDoc : GetActiveDocumentForFigures())
        if (doc->m_UndoCollecting) doc->UndoCollectAdded(figure);
    return 0;
}

// Adds the group, then its members, nested groups by recursion. The group is numbered after its
// members: with the counter at 10 and two plain members, they get 10 and 11 and the group gets 12.
int CPart::AddFigureWithMembers(CGroup* group, BYTE assignId)
{
    if (!group) {
        ErrorBox("BAD Fig to Add Document!");
        return 1;
    }
    group->SetPartID(m_PartID);
    m_Figures.Add(group);
    for (INT_PTR i = 0; i < group->m_MemberCache.GetSize(); ++i) {
        auto* member = static_cast<CFigure*>(group->m_MemberCache[i]);
        if (!member) {
            ErrorBox("Nt founded fig in Group!");
            continue;
        }
        if (auto* sub = DynamicDowncast<CGroup>(member))
            AddFigureWithMembers(sub, assignId);
        else
            AddFigure(member, assignId);
        // Members may just have been given new ids, so the stored reference is rewritten to match.
        // The cache can be longer than the reference list, hence the bound.
        if (i < group->m_Elements.GetSize()) {
            CElementGroup ref;
            ref.PartID = m_PartID;
            ref.ID = member->m_ID;
            group->m_Elements[i] = ref;
        }
    }
    if (assignId) {
        group->m_ID = m_NextFigureID++;
    } else if (group->m_ID >= m_NextFigureID) {
        m_NextFigureID = group->m_ID + 1;
    }
    TouchFigureLists();
    if (m_Layers.IsEmpty()) AddLayer(new CLayer("Tmp"), 1);
    if (!Get_Layer_by_ID(group->m_Layer)) {
        if (CLayer* first = Get_Layer_by_index(0)) group->m_Layer = first->m_Number;
    }
    return 0;
}

// With number 0 the layer keeps its own number and the counter stays put, so the caller must see
// that the number is free: Get_Layer_by_ID returns the first match.
int CPart::AddLayer(CLayer* layer, BYTE number)
{
    if (!layer) {
        ErrorBox("BAD Layer to Add Document!");
        return 1;
    }
    layer->m_PartID = m_PartID;
    if (number) layer->m_Number = m_NextLayerNumber++;
    m_Layers.Add(layer);
    return 0;
}

// Takes the part over as it is. Unlike a figure or layer it is not given an id here, so its path
// must be set beforehand.
int CPart::AddSubPart(CPart* part)
{
    if (!part) {
        ErrorBox("part==NULL");
        return 1;
    }
    m_SubParts.Add(part);
    return 0;
}

// Calls the given counter on each sub-part with ownOnly 0, so that every one adds its whole
// subtree. Null sub-parts are skipped, as in Locate.
int CPart::CountInParts(const CObArray& parts, int (CPart::*count)(int ownOnly))
{
    int n = 0;
    for (INT_PTR i = 0; i < parts.GetSize(); ++i)
        if (auto* p = static_cast<CPart*>(parts[i])) n += (p->*count)(0);
    return n;
}

// Null entries count too, which keeps the total in step with the indices Locate accepts.
int CPart::GetNumFigure(int ownOnly)
{
    const int own = static_cast<int>(m_Figures.GetSize());
    return ownOnly ? own : own + CountInParts(m_SubParts, &CPart::GetNumFigure);
}

int CPart::GetNumLayer(int ownOnly)
{
    const int own = static_cast<int>(m_Layers.GetSize());
    return ownOnly ? own : own + CountInParts(m_SubParts, &CPart::GetNumLayer);
}

int CPart::GetNumMaterial(int ownOnly)
{
    const int own = static_cast<int>(m_Materials.GetSize());
    return ownOnly ? own : own + CountInParts(m_SubParts, &CPart::GetNumMaterial);
}

int CPart::GetNumPart(int ownOnly)
{
    const int own = static_cast<int>(m_SubParts.GetSize());
    return ownOnly ? own : own + CountInParts(m_SubParts, &CPart::GetNumPart);
}

namespace {
// Walks own entries, then each sub-part's subtree: the part holding global
// index i and the index within its own list.
template <typename Count>
CPart* Locate(CPart* part, int& i, Count ownCount)
{
    const int own = ownCount(part);
    if (i < own) return part;
    // The index is passed by reference, so a subtree without a hit leaves it reduced by that
    // subtree's count. With 3 own entries and sub-parts of 2 and 4, index 6 becomes 3, then 1, and
    // ends as entry 1 of the second sub-part.
    i -= own;
    for (INT_PTR k = 0; k < part->m_SubParts.GetSize(); ++k) {
        CPart* sub = part->SubPartAt(k);
        if (!sub) continue;
        if (CPart* hit = Locate(sub, i, ownCount)) return hit;
    }
    return nullptr;
}
}  // namespace

// Accepts 0 up to GetNumFigure(0) - 1. A null result without a message means that the slot itself
// is null.
CFigure* CPart::Get_Figure_by_index(int index)
{
    if (index < 0) {
        ErrorBox("BAD Index <0!");
        return nullptr;
    }
    int i = index;
    CPart* p = Locate(this, i, [](CPart* q) { return static_cast<int>(q->m_Figures.GetSize()); });
    if (!p) {
        ErrorBox("Large Index of Figure!");
        return nullptr;
    }
    return p->FigureAt(i);
}

CLayer* CPart::Get_Layer_by_index(int index)
{
    if (index < 0) {
        ErrorBox("BAD Index <0!");
        return nullptr;
    }
    int i = index;
    CPart* p = Locate(this, i, [](CPart* q) { return static_cast<int>(q->m_Layers.GetSize()); });
    if (!p) {
        ErrorBox("Large Index of Layer!");
        return nullptr;
    }
    return p->LayerAt(i);
}

CMaterial* CPart::Get_Material_by_index(int index)
{
    if (index < 0) {
        ErrorBox("BAD Index <0!");
        return nullptr;
    }
    int i = index;
    CPart* p = Locate(this, i, [](CPart* q) { return static_cast<int>(q->m_Materials.GetSize()); });
    if (!p) {
        ErrorBox("Large Index of Material!");
        return nullptr;
    }
    return p->MaterialAt(i);
}

// Takes the entry out of whichever part of the subtree holds it but does not delete the figure.
// The caller must fetch the pointer first if it is to be kept or freed.
int CPart::RemoveFigureAt(int index)
{
    int i = index;
    CPart* p = index < 0 ? nullptr : Locate(this, i, [](CPart* q) { return static_cast<int>(q->m_Figures.GetSize()); });
    if (!p) {
        ErrorBox("Bad Index!");
        return 1;
    }
    p->m_Figures.RemoveAt(i);
    TouchFigureLists();
    return 0;
}

// As with figures, the layer is only unlinked, not deleted, and figures that carry its number are
// not changed.
int CPart::RemoveLayerAt(int index)
{
    int i = index;
    CPart* p = index < 0 ? nullptr : Locate(this, i, [](CPart* q) { return static_cast<int>(q->m_Layers.GetSize()); });
    if (!p) {
        ErrorBox("Bad Index!");
        return 1;
    }
    p->m_Layers.RemoveAt(i);
    return 0;
}

int CPart::RemoveMaterialAt(int index)
{
    int i = index;
    CPart* p = index < 0 ? nullptr : Locate(this, i, [](CPart* q) { return static_cast<int>(q->m_Materials.GetSize()); });
    if (!p) {
        ErrorBox("Bad Index of Material to Delete!");
        return 1;
    }
    p->m_Materials.RemoveAt(i);
    return 0;
}

// Both ids must match, because each part numbers its figures with its own counter and the same
// figure id can occur in several parts. Sub-parts are not searched.
CFigure* CPart::GetFigureOfPrim(const CSelectPrim* prim)
{
    if (!prim) return nullptr;
    for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i) {
        CFigure* f = FigureAt(i);
        if (f && f->m_ID == prim->ID && CPartID::IsEqual(f->m_PartID, prim->PartID)) return f;
    }
    return nullptr;
}

CLayer* CPart::Get_Layer_by_ID(DWORD number)
{
    for (INT_PTR i = 0; i < m_Layers.GetSize(); ++i)
        if (CLayer* l = LayerAt(i); l && l->m_Number == number) return l;
    return nullptr;
}

CLayer* CPart::Get_Layer_by_Name(const char* name)
{
    for (INT_PTR i = 0; i < m_Layers.GetSize(); ++i)
        if (CLayer* l = LayerAt(i); l && name && l->m_Name == name) return l;
    return nullptr;
}

// On true the old figure with the same ids is deleted and the list owns the new one; on false the
// caller still owns it.
bool CPart::ReplaceFigureInList(CObArray& figures, CFigure* figure)
{
    for (INT_PTR i = 0; i < figures.GetSize(); ++i) {
        auto* f = static_cast<CFigure*>(figures[i]);
        // Without the test for the same pointer, a figure already in the list would be deleted and
        // then stored again.
        if (f && f != figure && f->m_ID == figure->m_ID && CPartID::IsEqual(f->m_PartID, figure->m_PartID)) {
            delete f;
            figures[i] = figure;
            TouchFigureLists();
            return true;
        }
    }
    return false;
}

// Searches this part, then its sub-parts depth first, and stops at the first replacement.
int CPart::ReplaceFigure(CFigure* figure)
{
    if (!figure) return 1;
    if (ReplaceFigureInList(m_Figures, figure)) return 0;
    for (INT_PTR i = 0; i < m_SubParts.GetSize(); ++i)
        if (CPart* p = SubPartAt(i); p && p->ReplaceFigure(figure) == 0) return 0;
    return 1;
}

// Lists are walked from the end, so a removal shifts only entries already visited.
void CPart::DeleteEmptyFigures()
{
    for (INT_PTR i = m_SubParts.GetSize() - 1; i >= 0; --i)
        if (CPart* p = SubPartAt(i)) p->DeleteEmptyFigures();
    for (INT_PTR i = m_Figures.GetSize() - 1; i >= 0; --i) {
        CFigure* f = FigureAt(i);
        if (!f) {
            m_Figures.RemoveAt(i);
        } else if (f->IsEmpty()) {
            delete f;
            m_Figures.RemoveAt(i);
            TouchFigureLists();
        }
    }
}

int PurgeEmptyFiguresOfList(CObArray& figures)
{
    // The figure a few places on is asked for before this one is checked:
    // in a large document each figure's first read waits for memory.
    constexpr INT_PTR kAhead = 8;
    int removed = 0;
    for (INT_PTR i = figures.GetSize() - 1; i >= 0; --i) {
        // A check may have shortened the list behind this place.
        if (i >= figures.GetSize()) {
            // The loop's decrement then lands on the last entry left: if the place was 9 and 6
            // entries remain, the walk goes on at 5.
            i = figures.GetSize();
            continue;
        }
        // The bound keeps the index from going negative for the first eight places.
        if (i >= kAhead) __builtin_prefetch(figures[i - kAhead]);
        auto* f = static_cast<CFigure*>(figures[i]);
        if (f && !f->IsEmpty()) continue;
        // The entry leaves the list before the figure is deleted, so code run by its destructor
        // cannot meet the dying pointer there. Null entries are removed and counted as well.
        figures.RemoveAt(i);
        TouchFigureLists();
        delete f;
        ++removed;
    }
    return removed;
}

int PurgeEmptyFiguresOfPart(CPart& part)
{
    int removed = 0;
    for (INT_PTR i = part.m_SubParts.GetSize() - 1; i >= 0; --i)
        if (CPart* p = part.SubPartAt(i)) removed += PurgeEmptyFiguresOfPart(*p);
    return removed + PurgeEmptyFiguresOfList(part.m_Figures);
}

namespace {
const CDocument* g_CheckedDocument = nullptr;
unsigned g_CheckedEpoch = 0;
}  // namespace

// Declares the document free of empty figures as of the current epoch. It checks nothing itself,
// so the purge has to come first.
CNoEmptyFiguresScope::CNoEmptyFiguresScope(const CDocument* doc) : m_Was(g_CheckedDocument), m_WasEpoch(g_CheckedEpoch)
{
    g_CheckedDocument = doc;
    g_CheckedEpoch = GetFigureListEpoch();
}

CNoEmptyFiguresScope::~CNoEmptyFiguresScope()
{
    // Puts the outer scope's values back, which is why scopes must end in the reverse order of
    // their creation.
    g_CheckedDocument = m_Was;
    g_CheckedEpoch = m_WasEpoch;
}

// False for a null document, and also within a scope once the epoch has moved.
bool NoEmptyFiguresKnown(const CDocument* doc)
{
    return doc && doc == g_CheckedDocument && g_CheckedEpoch == GetFigureListEpoch();
}

CPart* CPart::FindPart(const CPartID& id)
{
    if (CPartID::IsEqual(m_PartID, id)) return this;
    for (INT_PTR i = 0; i < m_SubParts.GetSize(); ++i)
        if (CPart* p = SubPartAt(i))
            if (CPart* hit = p->FindPart(id)) return hit;
    return nullptr;
}

bool CPart::DeleteSubPart(const CPartID& id) { return DeletePartInList(m_SubParts, id); }

// Searches depth first. Deleting a part takes its whole subtree with it through the destructor,
// and the search ends there, so the shortened list is not walked further.
bool CPart::DeletePartInList(CObArray& parts, const CPartID& id)
{
    for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
        auto* p = static_cast<CPart*>(parts[i]);
        if (!p) continue;
        if (CPartID::IsEqual(p->m_PartID, id)) {
            delete p;
            parts.RemoveAt(i);
            return true;
        }
        if (p->DeleteSubPart(id)) return true;
    }
    return false;
}

// Gives everything in the subtree the same additional level. Lookups compare part ids for
// equality, so contents left behind would no longer match their part.
int CPart::PushPartLevel(WORD level)
{
    TouchFigureLists();
    if (m_PartID.PushLevel(level) != 0) return 1;
    for (INT_PTR i = 0; i < m_SubParts.GetSize(); ++i)
        if (CPart* p = SubPartAt(i); p && p->PushPartLevel(level) != 0) return 1;
    for (INT_PTR i = 0; i < m_Layers.GetSize(); ++i)
        if (CLayer* l = LayerAt(i)) l->m_PartID.PushLevel(level);
    for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i)
        if (CFigure* f = FigureAt(i)) f->PushPartLevel(level);
    for (INT_PTR i = 0; i < m_Materials.GetSize(); ++i)
        if (CMaterial* m = MaterialAt(i)) PushMaterialPartLevel(m, level);
    for (INT_PTR i = 0; i < m_ColorSchemes.GetSize(); ++i)
        if (auto* c = static_cast<CColorScheme*>(m_ColorSchemes[i])) PushColorSchemePartLevel(c, level);
    return 0;
}

// Clears the flag throughout the subtree, so a sub-part that had been hidden on its own becomes
// visible too.
void CPart::Show()
{
    m_PartFlags &= ~0x80u;
    for (INT_PTR i = 0; i < m_SubParts.GetSize(); ++i)
        if (CPart* p = SubPartAt(i)) p->Show();
}

void CPart::Hide()
{
    m_PartFlags |= 0x80u;
    for (INT_PTR i = 0; i < m_SubParts.GetSize(); ++i)
        if (CPart* p = SubPartAt(i)) p->Hide();
}

BOOL CPart::IsHidden() { return (m_PartFlags & 0x80u) != 0; }

// Must be asked of the part that holds the figure, since only this part's layers are searched; a
// figure whose layer is not found counts as hidden. Parents need no check, because Hide passes the
// flag down.
BOOL CPart::IsFigureHidden(CFigure* figure)
{
    if (!figure) return TRUE;
    if (IsHidden()) return TRUE;
    CLayer* layer = Get_Layer_by_ID(figure->m_Layer);
    if (!layer || !layer->m_Visible) return TRUE;
    return figure->IsHiddenFlag();
}

CParametr* CPart::FindParamById(DWORD id) { return m_ParamTable ? m_ParamTable->FindById(id) : nullptr; }
CParametr* CPart::FindParam(const char* name) { return m_ParamTable ? m_ParamTable->FindParam(name) : nullptr; }
double CPart::Evaluate(const char* text) { return m_ParamTable ? m_ParamTable->Evaluate(text) : 0.0; }

CParametr* CPart::AddParamAutoName(const char* expression)
{
    if (!m_ParamTable) return nullptr;
    // The value is worked out in the same table that receives the parameter, so the expression can
    // refer to parameters already there.
    return AddParamWithGeneratedName(m_ParamTable, expression, m_ParamTable->Evaluate(expression));
}

// Finds the table that holds this very object, trying the part's own table before those of the
// sub-parts.
CTableParams* CPart::FindParamTable(const CParametr* param)
{
    if (m_ParamTable && m_ParamTable->Contains(param)) return m_ParamTable;
    for (INT_PTR i = 0; i < m_SubParts.GetSize(); ++i)
        if (CPart* p = SubPartAt(i))
            if (CTableParams* t = p->FindParamTable(param)) return t;
    return nullptr;
}

void CPart::InsertIntoTree(CTreeCtrl*, void*, CPartManager*) {}

void CPart::SetDocument(CVexoDoc* doc)
{
    for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i)
        if (CFigure* f = FigureAt(i)) f->SetDocument(doc);
    for (INT_PTR i = 0; i < m_SubParts.GetSize(); ++i)
        if (CPart* p = SubPartAt(i)) p->SetDocument(doc);
}

void CPart::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Saving can therefore delete figures from the live document. It has to happen before the
        // lists are written, and it covers the sub-parts too.
        if (!NoEmptyFiguresKnown(ar.m_pDocument)) DeleteEmptyFigures();
        ar << m_PartID << m_NextFigureID << m_NextLayerNumber << m_Name;
        ar << m_Origin << m_AxisX << m_AxisY << m_AxisZ;
        // The constant 1 is the version read back below; loading expects the fields and lists in
        // exactly this order.
        ar << static_cast<WORD>(1) << m_Text2 << m_Value << m_PartFlags;
        WriteOwnedList(ar, m_ColorSchemes);
        WriteOwnedList(ar, m_Layers);
        WriteOwnedList(ar, m_Figures);
        m_ParamTable->Serialize(ar);
        WriteOwnedList(ar, m_SubParts);
        WriteOwnedList(ar, m_Materials);
        return;
    }
    // Comes before the first read, so a part nested too deeply throws without having taken
    // anything from the archive.
    NestingGuard guard;
    WORD version = 0;
    ar >> m_PartID >> m_NextFigureID >> m_NextLayerNumber >> m_Name;
    ar >> m_Origin >> m_AxisX >> m_AxisY >> m_AxisZ;
    ar >> version >> m_Text2 >> m_Value >> m_PartFlags;
    // Each list is read whole before it is taken over, so that a failure in
    // the middle of one leaves nothing half-owned.
    if (version > 0) ReadOwnedList(ar, m_ColorSchemes, ColorSchemeClass());
    ReadOwnedList(ar, m_Layers, RUNTIME_CLASS(CLayer));
    ReadOwnedList(ar, m_Figures, RUNTIME_CLASS(CFigure));
    // Figures added later take the counter: it must lie past every id read.
    for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i) {
        const DWORD id = FigureAt(i)->m_ID;
        // With a stored counter of 5 and ids 3 and 9 the counter becomes 10. The highest DWORD is
        // left out because adding one would wrap the counter to 0.
        if (id >= m_NextFigureID && id != 0xFFFFFFFFu) m_NextFigureID = id + 1;
    }
    m_ParamTable->Serialize(ar);
    ReadOwnedList(ar, m_SubParts, RUNTIME_CLASS(CPart));
    ReadOwnedList(ar, m_Materials, MaterialClass());
}
