/*
 * Shows a document's parts, layers, figures, steps, parameter tables and colour schemes as a tree,
 * and moves figures between parts through a separate list box. The tree items and list lines hold
 * plain object pointers, so the tree is refilled after changes such as deleting a part. A
 * selection change sets m_pSelected, on which the double click, the buttons and the context menu
 * commands then act. Material and part commands that need a click in the view hand a Work function
 * to the document and keep what they wait for in shared state. Both boxes live in one map keyed by
 * document until ProjectBoxesDocumentClosing removes them.
 */
#include "app/document/ProjectManager.h"

#include "app/boxes/ValueBoxes.h"
#include "app/document/LayersBox.h"
#include "app/document/ParamBoxes.h"
#include "app/shell/MainFrm.h"
#include "app/shell/ObjectEditors.h"
#include "curves/figures/curveview.h"
#include "document/figure.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/lightsrc.h"
#include "document/paramfunc.h"
#include "document/part.h"
#include "document/pick_view.h"
#include "document/vexodoc.h"
#include "geometry/selectprim.h"
#include "history/parametr.h"
#include "materials/color_scheme.h"
#include "materials/material.h"
#include "platform/frame.h"
#include "platform/messages.h"
#include "platform/winapp.h"
#include "platform/wnd.h"
#include "solids/solid.h"
#include "surfaces/face.h"
#include "view3d/window/View3d.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr UINT IDS_NO_ACTIVE_DOC = 296;  // "Нет Активного Документа!"
constexpr UINT IDS_NOTHING_CHOSEN = 245;
constexpr UINT IDS_NO_LAYER_CHOSEN = 402;
constexpr UINT IDS_PICK_SURFACE = 272;  // "Укажите  пожалуйста, Поверхность."
constexpr DWORD MASK_SURFACES_AND_SOLIDS = 0x10800;

// What the tree's material commands wait to apply: the figure chosen for
// "Set Material" (by identity) or the material double-clicked in the tree.
struct TreeMaterialPick {
    CSelectPrim figure;
    CMaterial* material = nullptr;
};
// One pick is shared by all documents. Each command resets it before setting its own field, so a
// figure and a material are never waiting together.
TreeMaterialPick& PendingPick()
{
    static TreeMaterialPick pick;
    return pick;
}

// The material of the face under the cursor of a clicked solid or free
// surface; null (with the message) when it has none of the document's.
CMaterial* ClickedFaceMaterial(CVexoDoc* doc, void* view)
{
    auto* v = static_cast<CView3d*>(view);
    // The search goes in two steps: first the figure under the cursor, then the face of that
    // figure, passed on through prim. A click that hits no figure returns null without a message.
    CFigure* picked = doc->PickFigure(v, MASK_SURFACES_AND_SOLIDS);
    if (!picked) return nullptr;
    CSelectPrim prim;
    picked->PickFaceInView(CurveCursorViewPoint(v), v, &prim);
    CFace* face = picked->GetFaceOfPrim(prim);
    // Id 0 is a face never given a material (not a document material that
    // happens to be numbered 0).
    CMaterial* material = face && face->m_MaterialID ? face->GetMaterial(1) : nullptr;
    if (!material) InfoBox("Selected figure No Material");
    return material;
}

// Whether the material still belongs to one of the document's colour
// schemes (the tree may have been refilled, a scheme deleted, since).
bool IsSchemeMaterial(CVexoDoc* doc, const CMaterial* material)
{
    // Compares addresses only and never reads through the given pointer, so it can be asked about
    // a material that has since been deleted.
    for (INT_PTR i = 0; i < doc->m_ColorSchemes.GetSize(); ++i)
        if (auto* scheme = DynamicDowncast<CColorScheme>(doc->m_ColorSchemes.GetAt(i)))
            for (int slot = 0; slot < scheme->GetCount(); ++slot)
                if (scheme->GetMaterial(slot) == material) return true;
    return false;
}

// Owns both boxes of one document. Either may be null, as each is made on first use.
struct ProjectBoxes {
    std::unique_ptr<CPartManager> manager;
    std::unique_ptr<CPartListBox> partList;
};

std::map<CVexoDoc*, ProjectBoxes>& Boxes()
{
    static std::map<CVexoDoc*, ProjectBoxes> boxes;
    return boxes;
}

// The main frame's active document; null (with the message when there is a
// frame) when there is none.
CVexoDoc* ActiveDoc()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame) return nullptr;
    auto* doc = DynamicDowncast<CVexoDoc>(frame->GetActiveDocument());
    if (!doc) InfoBoxId(IDS_NO_ACTIVE_DOC);
    return doc;
}

// Lets the tree leave out layers on which no figure lies; the search ends at the first match.
bool HasFigureOnLayer(CVexoDoc* doc, DWORD number)
{
    for (int i = 0, n = doc->GetNumFigure(1); i < n; ++i)
        if (CFigure* f = doc->Get_Figure_by_index(i); f && f->m_Layer == number) return true;
    return false;
}

bool HasFigureOnLayer(CPart* part, DWORD number)
{
    for (int i = 0, n = part->GetNumFigure(1); i < n; ++i)
        if (CFigure* f = part->Get_Figure_by_index(i); f && f->m_Layer == number) return true;
    return false;
}

// The solid whose faces a chosen construction step lit, by reference: it
// may be gone by the time the light goes out.
struct LitStep {
    CVexoDoc* doc = nullptr;
    CSelectPrim solid;
};
// A single record for the whole program: at most one step's faces are remembered as lit.
LitStep g_Lit;

void ClearLitStep(CVexoDoc* doc)
{
    // Light that belongs to another document is left alone, and its record is kept for that
    // document's own call.
    if (!doc || g_Lit.doc != doc) return;
    // The solid is looked up again from its reference; if it no longer exists or the figure found
    // is no solid, only the record is reset.
    if (auto* solid = dynamic_cast<CSolid*>(doc->GetFigureOfPrim(&g_Lit.solid))) solid->ClearOperationHighlight();
    g_Lit = LitStep();
}

void UnmarkAll(CVexoDoc* doc)
{
    for (int i = 0, n = doc->GetNumFigure(0); i < n; ++i)
        if (CFigure* f = doc->Get_Figure_by_index(i)) f->Unmark();
    ClearLitStep(doc);
}

}  // namespace

// ------------------------------------------------------------------ tree

void CPartTree::OnSelChanged(HTREEITEM item)
{
    // The tree decides nothing itself: its events go to the manager, and without one they are
    // dropped.
    if (m_pManager) m_pManager->OnTreeSelChanged(item);
}
void CPartTree::OnItemClick(HTREEITEM)
{
    if (m_pManager) m_pManager->OnTreeClick();
}
void CPartTree::OnItemDblClk(HTREEITEM)
{
    if (m_pManager) m_pManager->OnTreeDblClk();
}
void CPartTree::OnEndLabelEdit(HTREEITEM item, const char* text)
{
    if (m_pManager) m_pManager->OnTreeEndLabelEdit(item, text);
}
void CPartTree::OnItemContextMenu(HTREEITEM, CPoint screen)
{
    CMenu menu;
    if (!menu.LoadMenu(CPartManager::IDR_CONTEXT)) return;
    if (CMenu* sub = menu.GetSubMenu(0)) TrackPopupMenu(*sub, screen);
}

// --------------------------------------------------------------- manager

bool CPartManager::OnInitDialog()
{
    // The tree is created inside the dialog's pane once; a later call finds its window and keeps
    // it. It is at least 300 by 360, so a pane of 200 by 500 gets a tree of 300 by 500.
    if (!m_Tree.GetSafeHwnd()) {
        CWnd* pane = GetDlgItem(IDC_TREE);
        if (!pane) return false;
        const CRect r = pane->GetClientRect();
        m_Tree.Create(pane, IDC_TREE, CRect(0, 0, std::max(r.Width(), 300), std::max(r.Height(), 360)));
        m_Tree.SetLabelEdit(true);
    }
    return CDialog::OnInitDialog();
}

void CPartManager::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_SHOW_FIGURES, m_ShowFigures);
    DDX_Check(dx, IDC_SHOW_LAYERS, m_ShowLayers);
    DDX_Check(dx, IDC_SHOW_PARTS, m_ShowParts);
}

// The order matters: the window must exist before UpdateData can set the check boxes, and m_bShown
// must be set before RefillTree, which does nothing for a hidden manager.
void CPartManager::Open(CVexoDoc* doc)
{
    if (!doc) {
        ErrorBox("pDoc=NULL!");
        return;
    }
    m_pDoc = doc;
    if (!GetSafeHwnd()) Create(AfxGetMainWnd());
    UpdateData(false);
    ShowWindow(SW_SHOW);
    m_bShown = 1;
    RefillTree();
}

void CPartManager::Hide()
{
    if (GetSafeHwnd()) ShowWindow(SW_HIDE);
    // From here on RefillTree returns early, so changes to the model cost nothing while the box is
    // hidden; Open fills the tree anew.
    m_bShown = 0;
}

// Closing only hides the window, so the manager and its check boxes survive for the next Open. The
// marks that the tree selection put on the model are taken off.
void CPartManager::OnCancel()
{
    Hide();
    if (m_pDoc) UnmarkAll(m_pDoc);
}

// The item keeps the address as a CObject pointer and does not own the object. Readers must cast
// the number back to CObject* first and only then downcast, because a derived class may place its
// CObject base at another address.
HTREEITEM CPartManager::AddItem(const char* text, CObject* data, HTREEITEM parent, HTREEITEM after)
{
    HTREEITEM item = m_Tree.InsertItem(text, parent, after);
    m_Tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(data));
    return item;
}

void CPartManager::InsertFigure(CFigure* figure, HTREEITEM parent)
{
    // The figure remembers its own item and its parent. Group members listed below do not get
    // these fields set here.
    figure->m_ParentItem = parent;
    figure->m_TreeItem = AddItem(figure->m_Name.GetString(), figure, parent);
    InsertSteps(figure, figure->m_TreeItem);
    // A group hands the steps recorded on it to its members: the members
    // that keep steps are listed under it, each with its steps.
    if (auto* group = DynamicDowncast<CGroup>(figure))
        for (int i = 0; i < group->GetNumElements(); ++i) {
            CFigure* member = group->GetElement(i);
            // Members without steps would add nothing and are skipped, as is a group that lists
            // itself. An unnamed member with id 12 appears as "ID=12".
            if (!member || member->GetNumFunctions() == 0 || member == figure) continue;
            CString name = member->m_Name;
            if (name.IsEmpty()) name = FormatString("ID=%lu", static_cast<unsigned long>(member->m_ID));
            HTREEITEM item = AddItem(name.GetString(), member, figure->m_TreeItem);
            InsertSteps(member, item);
        }
}

// Each step becomes a child of its figure's item. OnTreeSelChanged relies on this when it takes
// the parent item of a step to find the solid to light.
void CPartManager::InsertSteps(CFigure* figure, HTREEITEM item)
{
    // The figure's construction steps, in history order.
    for (int i = 0; i < figure->GetNumFunctions(); ++i)
        if (auto* step = DynamicDowncast<CParamFunction>(figure->m_ParamFunctions[i])) {
            const char* name = step->GetName();
            AddItem(name ? name : "?", step, item);
        }
}

// Calls itself for subparts, so the tree nests as deep as the parts do. Under each part come its
// parameter table, the subparts, the layers in use and then the groups and solids that are not
// inside a group.
void CPartManager::InsertPart(CPart* part, HTREEITEM parent)
{
    HTREEITEM item = AddItem(part->GetName().GetString(), part, parent);
    AddItem("Таблица параметров", part->m_ParamTable, item);
    for (INT_PTR i = 0; i < part->m_SubParts.GetSize(); ++i)
        if (CPart* sub = part->SubPartAt(i)) InsertPart(sub, item);
    for (int i = 0, n = part->GetNumLayer(1); i < n; ++i) {
        CLayer* layer = part->Get_Layer_by_index(i);
        if (layer && HasFigureOnLayer(part, layer->m_Number)) AddItem(layer->m_Name.GetString(), layer, item);
    }
    for (int i = 0, n = part->GetNumFigure(1); i < n; ++i) {
        CFigure* f = part->Get_Figure_by_index(i);
        if (f && !f->Grouped() && (f->IsKindOf(RUNTIME_CLASS(CGroup)) || f->IsKindOf(CRuntimeClass::FromName("CSolid"))))
            InsertFigure(f, item);
    }
}

// Rebuilds the whole tree from the active document, which also becomes the manager's document.
// While m_bTreeFilled is 0, OnTreeSelChanged ignores the selection changes that deleting and
// inserting items may cause; it is set again only after a complete fill.
void CPartManager::RefillTree()
{
    m_bTreeFilled = 0;
    if (!m_bShown || !m_Tree.GetSafeHwnd()) return;
    m_Tree.DeleteAllItems();
    // The remembered object may be the very one whose removal led to this refill, so it must not
    // outlive the items.
    m_pSelected = nullptr;
    CVexoDoc* doc = ActiveDoc();
    if (!doc) return;
    m_pDoc = doc;
    UnmarkAll(doc);
    // Both this table and the colour scheme folder are inserted with TVI_FIRST. The folder comes
    // second and so ends up above the table.
    if (doc->m_ParamTable && doc->m_ParamTable->GetCount() > 0)
        AddItem("Таблица параметров", doc->m_ParamTable, TVI_ROOT, TVI_FIRST);
    if (doc->m_ColorSchemes.GetSize() > 0) {
        // The folder stands for no object: its data is null, so choosing it leaves nothing
        // selected and a double click on it does nothing.
        HTREEITEM folder = AddItem("Цветовые Схемы", nullptr, TVI_ROOT, TVI_FIRST);
        for (INT_PTR i = 0; i < doc->m_ColorSchemes.GetSize(); ++i)
            if (auto* scheme = DynamicDowncast<CColorScheme>(doc->m_ColorSchemes.GetAt(i))) {
                HTREEITEM item = AddItem(scheme->GetName().GetString(), scheme, folder);
                for (int slot = 0; slot < scheme->GetCount(); ++slot)
                    AddItem(scheme->GetMaterial(slot)->m_Name.GetString(), scheme->GetMaterial(slot), item);
            }
    }
    if (m_ShowLayers)
        for (int i = 0, n = doc->GetNumLayer(1); i < n; ++i) {
            CLayer* layer = doc->GetLayerByIndex(i);
            if (layer && HasFigureOnLayer(doc, layer->m_Number)) AddItem(layer->m_Name.GetString(), layer, TVI_ROOT);
        }
    if (m_ShowParts)
        for (int i = 0, n = doc->GetNumPart(1); i < n; ++i)
            if (CPart* part = doc->GetPartByIndex(i)) InsertPart(part, TVI_ROOT);
    // These two classes are looked up by name at run time. If one is not found, the test for it
    // below is skipped and figures of that class are not listed for it.
    const CRuntimeClass* solid = CRuntimeClass::FromName("CSolid");
    const CRuntimeClass* sketch = CRuntimeClass::FromName("CSmartLine");
    for (int i = 0, n = doc->GetNumFigure(1); i < n; ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (!f) continue;
        // Light sources are listed before the check box and the grouping are looked at, so they
        // appear even when figures are switched off.
        if (f->IsKindOf(RUNTIME_CLASS(CLightSrc))) {
            InsertFigure(f, TVI_ROOT);
            continue;
        }
        // A grouped figure is reached through its group, where InsertFigure lists it if it has
        // steps.
        if (!m_ShowFigures || f->Grouped()) continue;
        if (f->IsKindOf(RUNTIME_CLASS(CGroup)) || (solid && f->IsKindOf(solid)) || (sketch && f->IsKindOf(sketch)))
            InsertFigure(f, TVI_ROOT);
    }
    m_bTreeFilled = 1;
}

void CPartManager::RedrawActive()
{
    // The manager's document may have been closed meanwhile, so it is checked against the open
    // ones before it is used.
    if (m_pDoc && IsOpenDocument(m_pDoc)) m_pDoc->RedrawActiveView();
}

// Starts by removing all marks and any step light, then marks what the new item stands for. The
// old light must go first, because g_Lit has room for one solid and would otherwise lose track of
// it.
void CPartManager::OnTreeSelChanged(HTREEITEM item)
{
    if (!m_bTreeFilled || !m_pDoc) return;
    UnmarkAll(m_pDoc);
    m_pSelected = item ? reinterpret_cast<CObject*>(m_Tree.GetItemData(item)) : nullptr;
    if (auto* f = DynamicDowncast<CFigure>(m_pSelected); f && !f->IsHidden()) f->MarkInView(m_pDoc->GetView3d());
    // A construction step of a solid lights the faces that step made.
    if (auto* step = DynamicDowncast<CParamFunction>(m_pSelected); step && item) {
        // The solid comes from the parent item, not from the step. For a step listed under a group
        // or another figure the cast gives null and nothing is lit.
        HTREEITEM owner = m_Tree.GetParentItem(item);
        auto* solid = owner ? dynamic_cast<CSolid*>(reinterpret_cast<CObject*>(m_Tree.GetItemData(owner))) : nullptr;
        if (solid && !solid->IsHidden()) {
            solid->HighlightOperation(step->m_IdPf);
            // Recorded so that ClearLitStep can put the light out at the next selection, refill or
            // closing of the box.
            g_Lit.doc = m_pDoc;
            g_Lit.solid = CSelectPrim(solid);
        }
    }
    // Choosing a colour scheme recolours the model with it.
    if (auto* scheme = DynamicDowncast<CColorScheme>(m_pSelected)) {
        m_pDoc->ApplyColorScheme(scheme);
        // Merely choosing a scheme changes the model's colours, so it counts as a change to the
        // document.
        m_pDoc->SetModifiedFlag(true);
    }
    RedrawActive();
}

void CPartManager::OnTreeClick() { RedrawActive(); }

// Picks the action by the class of the selected object. The lookup among the registered object
// editors comes last and serves classes that have no branch of their own here.
void CPartManager::OnTreeDblClk()
{
    CVexoDoc* doc = ActiveDoc();
    if (!doc || !m_pSelected) return;
    if (auto* part = DynamicDowncast<CPart>(m_pSelected)) {
        CString info = "= Информация об указанном объекте =\r\n";
        // A part id has seven levels, shown one per line from part[0] to part[6]. The name box
        // follows once this text has been closed.
        for (int i = 0; i <= 6; ++i) info += FormatString("part[%d]=%d\r\n", i, part->m_PartID.m_Level[i]);
        CMessageBox text;
        text.m_Text = info;
        RunModalBox(text);
        CNameBox box(part->m_Name.GetString());
        if (RunModalBox(box) != IDOK) return;
        part->m_Name = box.m_Text;
        RefillTree();
    } else if (auto* layer = DynamicDowncast<CLayer>(m_pSelected)) {
        CLayerEditBox box(doc, layer);
        if (RunModalBox(box) == IDOK) RefillTree();
    } else if (auto* table = DynamicDowncast<CTableParams>(m_pSelected)) {
        // A part's table is recorded through its part; the document's own
        // table answers an empty part id.
        CPartID part;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (CFigure* f = doc->Get_Figure_by_index(i); f && doc->GetParamTable(f->m_PartID) == table) {
                part = f->m_PartID;
                break;
            }
        CParamChangeUndo undo(doc, part);
        CParametrsBox box(table);
        const INT_PTR answer = RunModalBox(box);
        // The undo is written after the rebuild, so that it also takes
        // away what the rebuild made anew.
        if (answer == IDOK) doc->UpdateByParams();
        // Stands before the check of the answer: edits made in the box are recorded for undo even
        // if it was then cancelled, though only a confirmed box rebuilds the model.
        if (box.m_bEdited) undo.Write();
        if (answer != IDOK) return;
        doc->UpdateGrips();
        doc->RedrawActiveView();
    } else if (auto* step = DynamicDowncast<CParamFunction>(m_pSelected)) {
        EditStep(doc, step);
    } else if (auto* f = DynamicDowncast<CFigure>(m_pSelected)) {
        f->EditProperties();
        doc->RedrawActiveView();
    } else if (auto* material = DynamicDowncast<CMaterial>(m_pSelected)) {
        // Cleared first, so that a figure left from an unfinished "Set Material" is dropped. The
        // material is applied when WorkAssignMaterialToFace gets its click.
        PendingPick() = TreeMaterialPick();
        PendingPick().material = material;
        doc->MouseInputById(&WorkAssignMaterialToFace, IDS_PICK_SURFACE, nullptr);
    } else if (ObjectEditor edit = FindObjectEditor(m_pSelected)) {
        // A colour scheme, say, in the dialog of the area that owns it.
        if (!edit(doc, m_pSelected)) return;
        doc->SetModifiedFlag(true);
        RefillTree();
    }
}

// Remembers the selected figure and waits for a click on a face whose material it is to receive.
// The figure is kept by identity, not by pointer, since it may be deleted before the click.
void CPartManager::TakeMaterialForSelected()
{
    CVexoDoc* doc = ActiveDoc();
    auto* figure = DynamicDowncast<CFigure>(m_pSelected);
    if (!doc || !figure) return;
    PendingPick() = TreeMaterialPick();
    PendingPick().figure = CSelectPrim(figure);
    doc->MouseInputById(&WorkTakeMaterialFromFace, IDS_PICK_SURFACE, nullptr);
}

void WorkTakeMaterialFromFace(int flag, CVexoDoc* doc, void* view)
{
    // Only a call with a zero low word is taken as a click; other calls pass without effect.
    if ((flag & 0xFFFF) || !doc || !view) return;
    CMaterial* material = ClickedFaceMaterial(doc, view);
    // Returns before end_scan, so a click that finds no material leaves the command running and
    // the user can try another face.
    if (!material) return;
    doc->end_scan();
    // Copied out before the shared pick is reset, so the command leaves nothing behind even when
    // the figure no longer exists.
    const CSelectPrim chosen = PendingPick().figure;
    PendingPick() = TreeMaterialPick();
    CFigure* figure = doc->GetFigure(chosen.PartID, chosen.ID);
    if (!figure) return;
    // The undo record must be written while the figure still has its old material.
    doc->WriteUndo(figure, 0);
    figure->SetMaterial(material);
    doc->SetModifiedFlag(true);
    doc->RedrawActiveView();
}

void WorkAssignMaterialToFace(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CMaterial* faceMaterial = ClickedFaceMaterial(doc, view);
    if (!faceMaterial) return;
    doc->end_scan();
    CMaterial* treeMaterial = PendingPick().material;
    PendingPick() = TreeMaterialPick();
    // The tree's material was remembered by pointer, so it must be found in a scheme of this
    // document before it is read. Clicking a face that already has this very material changes
    // nothing.
    if (!treeMaterial || !IsSchemeMaterial(doc, treeMaterial) || treeMaterial == faceMaterial) return;
    CPickView* picker = GetInteractionHooks().GetPicker(static_cast<CView3d*>(view));
    // Ctrl is taken from the flags stored with the button press, not from the key's state now.
    // Without a picker the click counts as a plain one.
    const bool ctrl = picker && (picker->m_DownFlags & MK_CONTROL);
    // The face's material joins the scheme slot of the tree's. A plain
    // click shows the face's look in the scheme; with Ctrl the face takes
    // the scheme's look.
    faceMaterial->CopyRefs(treeMaterial, ctrl ? 0 : 1);
    if (ctrl) faceMaterial->CopyLook(treeMaterial);
    doc->SetModifiedFlag(true);
    doc->RedrawActiveView();
}

void CPartManager::EditStep(CVexoDoc* doc, CParamFunction* step)
{
    CFigure* owner = step->m_Owner;
    if (!owner) return;
    // The step's dialog may change the step and the parameters it uses:
    // both, and the figures rebuilt from them, are one step to undo.
    CParamChangeUndo undo(doc, owner->m_PartID);
    // A nonzero result ends the edit here: no rebuild, no undo record and no modified flag.
    if (step->EditData() != 0) return;
    owner->UpdateByParams();
    // A group may hold shapes that depend on its member, so the outermost group is rebuilt after
    // the owner itself.
    if (owner->Grouped())
        if (CGroup* top = owner->GetTopGroup()) top->UpdateByParams();
    // Written once the figures are rebuilt: what the rebuild made anew (a
    // window's frame and glass, a slab) goes again on undo, and what it
    // took away comes back.
    undo.Write();
    doc->UpdateGrips();
    doc->SetModifiedFlag(true);
    doc->RedrawActiveView();
}

// Writes the edited label into the object's name. An empty text is ignored and the old name stays;
// for steps, tables and materials no branch applies, so their names do not change.
void CPartManager::OnTreeEndLabelEdit(HTREEITEM item, const char* text)
{
    if (!text || !*text || !item) return;
    auto* object = reinterpret_cast<CObject*>(m_Tree.GetItemData(item));
    if (auto* f = DynamicDowncast<CFigure>(object)) f->m_Name = text;
    else if (auto* layer = DynamicDowncast<CLayer>(object)) layer->m_Name = text;
    else if (auto* part = DynamicDowncast<CPart>(object)) part->m_Name = text;
    else if (auto* scheme = DynamicDowncast<CColorScheme>(object)) scheme->m_Name = text;
}

// Figures and parts are shown or hidden through their own methods, while a layer only has its flag
// set. The model is redrawn in every case.
void CPartManager::SetSelectedVisible(bool visible)
{
    if (!ActiveDoc()) return;
    if (auto* f = DynamicDowncast<CFigure>(m_pSelected)) visible ? f->Show() : f->Hide();
    else if (auto* part = DynamicDowncast<CPart>(m_pSelected)) visible ? part->Show() : part->Hide();
    else if (auto* layer = DynamicDowncast<CLayer>(m_pSelected)) layer->m_Visible = visible ? 1 : 0;
    RedrawActive();
}

void CPartManager::EditSelected()
{
    if (!ActiveDoc()) return;
    if (auto* f = DynamicDowncast<CFigure>(m_pSelected)) f->EditProperties();
}

void CPartManager::NewPart()
{
    CVexoDoc* doc = ActiveDoc();
    if (!doc) return;
    CNameBox box("Новая часть");
    if (RunModalBox(box) != IDOK) return;
    doc->AddPart(box.m_Text.GetString());
    RefillTree();
}

// Deletes the selected part after a confirmation, whose text says that this cannot be undone.
// Without a selection, or with something other than a part selected, it only shows a message.
void CPartManager::DeleteSelectedPart()
{
    CVexoDoc* doc = ActiveDoc();
    if (!doc) return;
    if (!m_pSelected) {
        ErrorBox("Nothing item selected");
        return;
    }
    auto* part = DynamicDowncast<CPart>(m_pSelected);
    if (!part) {
        ErrorBox("Part not selected");
        return;
    }
    if (AfxMessageBox("Вы действительно хотите уалить часть?\t\t\nКоманда отмена недоступна",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The id is copied and the selection dropped before the deletion, because the part object may
    // not survive DeletePart. The tree is refilled afterwards, as its items still hold the part's
    // address.
    const CPartID id = part->m_PartID;
    m_pSelected = nullptr;
    doc->DeletePart(id);
    RefillTree();
    doc->RedrawActiveView();
}

void CPartManager::OnButton(UINT id)
{
    switch (id) {
    case IDC_NEW_PART: NewPart(); return;
    case IDC_DELETE: DeleteSelectedPart(); return;
    case IDC_SHOW_PARTS:
    case IDC_SHOW_LAYERS:
    case IDC_SHOW_FIGURES:
        // Brings the check boxes into the members first, because RefillTree reads only the
        // members.
        UpdateData(true);
        RefillTree();
        if (id == IDC_SHOW_FIGURES) RedrawActive();
        return;
    default: CDialog::OnButton(id);
    }
}

// ------------------------------------------------------------- part list

void CPartListBox::DoDataExchange(CDataExchange* dx) { DDX_LBIndex(dx, IDC_LIST, m_nChosen); }

// Fills the list with the document's parts and returns 0, or 1 when the list or the document is
// missing or a part is null. In the last case the parts added so far stay in the list.
int CPartListBox::FillList()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
    if (!list || !m_pDoc) return 1;
    list->ResetContent();
    for (int i = 0, n = m_pDoc->GetNumPart(1); i < n; ++i) {
        CPart* part = m_pDoc->GetPartByIndex(i);
        if (!part) {
            ErrorBox("part==NULL!");
            return 1;
        }
        // The pointer is attached to the line AddString returns, not to i, since a sorted list may
        // place the text elsewhere. OnOK finds the part through this pointer, so the shown name
        // need not be unique.
        const int line = list->AddString(FormatString(" %s ", part->GetName().GetString()).GetString());
        list->SetItemData(line, reinterpret_cast<DWORD_PTR>(part));
    }
    return 0;
}

void CPartListBox::AddFigure(CFigure* figure)
{
    if (!figure) return;
    // For a figure inside a group the whole outermost group lights up, but the figure itself is
    // what goes into the list and is later moved.
    CFigure* shown = figure->Grouped() ? figure->GetTopGroup() : figure;
    if (shown) shown->Highlight();
    m_Figures.push_back(figure);
}

// Takes the highlight off the same object AddFigure lit, which holds only while the grouping is
// unchanged. MoveToPart therefore calls it before moving anything.
void CPartListBox::ClearList()
{
    for (CFigure* f : m_Figures) {
        CFigure* shown = f->Grouped() ? f->GetTopGroup() : f;
        if (shown) shown->Unhighlight();
    }
    m_Figures.clear();
}

// Takes over what is already selected and then starts a selection for more. The window appears at
// once only if something was selected; otherwise WorkPartListTake shows it when the selection is
// finished.
int CPartListBox::Open(CVexoDoc* doc)
{
    if (!GetSafeHwnd()) Create(AfxGetMainWnd());
    m_pDoc = doc;
    if (FillList() != 0) return 1;
    if (doc->GetNumSelection() > 0) {
        std::vector<CFigure*> figures;
        // The figures are copied out first, because FreeSelected empties the selection they come
        // from.
        doc->GetSelectedFigures(figures);
        // Emptying the selection clears its highlights; the list's own come after.
        doc->FreeSelected();
        for (CFigure* f : figures) AddFigure(f);
        ShowWindow(SW_SHOW);
    }
    doc->SelectThenRun(&WorkPartListTake, nullptr, MASK_PICK);
    // Starting the rubber band clears the highlights; the listed figures
    // keep theirs.
    for (CFigure* f : m_Figures)
        if (CFigure* shown = f->Grouped() ? f->GetTopGroup() : f) shown->Highlight();
    return 0;
}

void CPartListBox::MoveToPart(CPart* part)
{
    if (!part) {
        ErrorBox("Imposible to change  part\npart==NULL!");
        return;
    }
    // A copy is needed because ClearList empties m_Figures before the figures are moved.
    std::vector<CFigure*> figures = m_Figures;
    ClearList();
    for (CFigure* f : figures) MoveFigureToPart(f, part);
    if (m_pDoc) {
        m_pDoc->end_scan();
        m_pDoc->RedrawActiveView();
    }
    RefillProjectTreeOf(m_pDoc);
}

// Checks in turn that there are figures, that a line is chosen and that its data is a part. A
// failed check leaves the box open with its figures still listed; success moves them and hides the
// box.
void CPartListBox::OnOK()
{
    UpdateData(true);
    if (m_Figures.empty()) {
        ErrorBoxId(IDS_NOTHING_CHOSEN);
        return;
    }
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
    if (!list || m_nChosen < 0) {
        ErrorBoxId(IDS_NO_LAYER_CHOSEN);
        return;
    }
    auto* object = reinterpret_cast<CObject*>(list->GetItemData(m_nChosen));
    auto* part = DynamicDowncast<CPart>(object);
    if (!object) {
        ErrorBox("Imposible to change  part\npart==NULL!");
        return;
    }
    if (!part) {
        ErrorBox("Imposible to change  part\n BAD pointer!");
        return;
    }
    MoveToPart(part);
    ShowWindow(SW_HIDE);
}

// Gives up the list: highlights go off, the pick in the view ends and the window is hidden, ready
// for the next Open.
void CPartListBox::OnCancel()
{
    ClearList();
    if (m_pDoc) m_pDoc->end_scan();
    ShowWindow(SW_HIDE);
}

// Runs when the selection started by Open is finished. It moves the selected figures into the
// box's list, then hands over to WorkPartListPick for adding single figures.
void WorkPartListTake(int flag, CVexoDoc* doc, void*)
{
    if ((flag & 0xFFFF) || !doc) return;
    // Looks the box up without making one, so a call that arrives after the box is gone does
    // nothing.
    CPartListBox* box = GetPartListBox(doc, false);
    if (!box) return;
    std::vector<CFigure*> figures;
    doc->GetSelectedFigures(figures);
    doc->FreeSelected();
    for (CFigure* f : figures) box->AddFigure(f);
    box->ShowWindow(SW_SHOW);
    box->SetFocus();
    doc->MouseInputById(&WorkPartListPick, IDS_PICK_OBJECT, nullptr);
}

// Adds the figure under the cursor and does not end the input, so further clicks can add more
// until MoveToPart or OnCancel calls end_scan. A click on empty space only redraws and brings the
// box back.
void WorkPartListPick(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CPartListBox* box = GetPartListBox(doc, false);
    if (!box) return;
    if (CFigure* f = doc->PickFigure(static_cast<CView3d*>(view), MASK_PICK)) box->AddFigure(f);
    doc->RedrawActiveView();
    box->ShowWindow(SW_SHOW);
    box->SetFocus();
}

// ------------------------------------------------------------- commands

CPartManager* GetPartManager(CVexoDoc* doc, bool make)
{
    if (!doc) return nullptr;
    auto it = Boxes().find(doc);
    if (it != Boxes().end() && it->second.manager) return it->second.manager.get();
    if (!make) return nullptr;
    // Creates the document's entry if there is none, or fills the empty half of one that
    // CPartListBox already made.
    auto& slot = Boxes()[doc].manager;
    slot = std::make_unique<CPartManager>();
    return slot.get();
}

CPartListBox* GetPartListBox(CVexoDoc* doc, bool make)
{
    if (!doc) return nullptr;
    auto it = Boxes().find(doc);
    if (it != Boxes().end() && it->second.partList) return it->second.partList.get();
    if (!make) return nullptr;
    auto& slot = Boxes()[doc].partList;
    slot = std::make_unique<CPartListBox>();
    return slot.get();
}

// Must run while the document closes: a later document could be given the same address and would
// inherit the old boxes. The windows are destroyed before their objects are erased.
void ProjectBoxesDocumentClosing(CVexoDoc* doc)
{
    auto it = Boxes().find(doc);
    if (it == Boxes().end()) return;
    if (it->second.manager && it->second.manager->GetSafeHwnd()) it->second.manager->DestroyWindow();
    if (it->second.partList && it->second.partList->GetSafeHwnd()) it->second.partList->DestroyWindow();
    Boxes().erase(it);
}

void RefillProjectTreeOf(CVexoDoc* doc)
{
    // Does not create a manager just to refill it, and a hidden one ignores the call.
    if (CPartManager* m = GetPartManager(doc, false)) m->RefillTree();
}

int CmdProjectManager(CVexoDoc* doc)
{
    if (!doc) return 1;
    GetPartManager(doc)->Open(doc);
    return 0;
}

int CmdPartList(CVexoDoc* doc)
{
    if (!doc) return 1;
    return GetPartListBox(doc)->Open(doc);
}

void RegisterProjectCommands(CVexoDoc* doc)
{
    // The project manager command serves as the sign that everything below is already registered,
    // so a second call adds no handlers.
    if (!doc || doc->HasCommand(cmd::kProjectManager)) return;
    doc->OnCommand(cmd::kProjectManager, [doc] { CmdProjectManager(doc); });
    doc->OnCommand(cmd::kPartList, [doc] { CmdPartList(doc); });
    doc->OnUpdateCommand(cmd::kPartList, [doc](CCmdUI* ui) { ui->Enable(doc->GetNumPart(1) > 0); });
    // The tree's context menu acts on the manager's selected item.
    auto selected = [doc] {
        // Asked while menu states are updated, so it must not create a manager. A hidden one
        // counts as having nothing selected.
        CPartManager* m = GetPartManager(doc, false);
        return m && m->m_bShown ? m->GetSelectedObject() : nullptr;
    };
    doc->OnCommand(cmd::kTreeSetInvisible, [doc] { GetPartManager(doc)->SetSelectedVisible(false); });
    doc->OnCommand(cmd::kTreeSetVisible, [doc] { GetPartManager(doc)->SetSelectedVisible(true); });
    doc->OnCommand(cmd::kTreeEdit, [doc] { GetPartManager(doc)->EditSelected(); });
    doc->OnCommand(cmd::kTreeSetMaterial, [doc] { GetPartManager(doc)->TakeMaterialForSelected(); });
    auto canShowHide = [selected](CCmdUI* ui) {
        CObject* o = selected();
        ui->Enable(DynamicDowncast<CFigure>(o) || DynamicDowncast<CPart>(o) || DynamicDowncast<CLayer>(o));
    };
    doc->OnUpdateCommand(cmd::kTreeSetInvisible, canShowHide);
    doc->OnUpdateCommand(cmd::kTreeSetVisible, canShowHide);
    doc->OnUpdateCommand(cmd::kTreeEdit, [selected](CCmdUI* ui) { ui->Enable(DynamicDowncast<CFigure>(selected()) != nullptr); });
    doc->OnUpdateCommand(cmd::kTreeSetMaterial,
                         [selected](CCmdUI* ui) { ui->Enable(DynamicDowncast<CFigure>(selected()) != nullptr); });
}
