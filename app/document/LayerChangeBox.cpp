/*
 * Collects figures and moves them to a layer chosen in a list or newly made. CmdLayerChange binds
 * the one shared box to a document and starts a rubber band; its callback adds the result to the
 * collection and switches to single picks, which go on until the box is accepted or cancelled. The
 * collection holds references resolved against m_pDoc at each use, so an entry that no longer
 * resolves is skipped. Highlights mark what is collected. As the box is shared, the callbacks
 * first check that it still belongs to their document.
 */
#include "app/document/LayerChangeBox.h"

#include "app/boxes/ValueBoxes.h"
#include "app/document/LayersBox.h"
#include "document/figure.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/pick_view.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/cstring.h"
#include "platform/messages.h"

namespace {

constexpr UINT kCmdLayerChange = 32818;
constexpr UINT IDS_NOTHING_SELECTED = 245;  // "Совсем Ничего не выбрано."
constexpr UINT IDS_NO_LAYER_CHOSEN = 402;   // "Не указан слой в списке"

CLayerChangeBox* g_Box = nullptr;  // made on first use, kept for the program's life
bool g_PartMessageShown = false;   // the part message comes once per run

// What stands for a figure in the collection: its top group when it is a
// grouped member while groups are switched on.
CFigure* Representative(CFigure* f)
{
    // Highlighting, the layer shown and the layer change all go through here, so a group is
    // treated as a whole. Null passes through as null, which ShowLayerOfFirst relies on.
    if (f && f->Grouped())
        if (CGroup* top = f->GetTopGroup()) return top;
    return f;
}

// The rubber band is done: its figures join the collection, then single
// picks add more.
void LayerChangeSelected(int flag, CVexoDoc* doc, void*);
// Declared ahead because LayerChangeSelected hands over its address before the definition.
void LayerChangePick(int flag, CVexoDoc* doc, void* argument);

void ShowAndFocus(CLayerChangeBox* box)
{
    box->ShowWindow(SW_SHOW);
    if (CWnd* list = box->GetDlgItem(CLayerChangeBox::IDC_LAYERS)) list->SetFocus();
}

void LayerChangeSelected(int flag, CVexoDoc* doc, void*)
{
    // The box may have been bound to another document since this scan began; figures of this one
    // must not enter that collection.
    if ((flag & 0xFFFF) || !doc || !g_Box || g_Box->m_pDoc != doc) return;
    g_Box->TakeSelection();
    ShowAndFocus(g_Box);
    doc->MouseInputById(&LayerChangePick, IDS_PICK_OBJECT, g_Box);
}

void LayerChangePick(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc || !g_Box || g_Box->m_pDoc != doc) return;
    auto* view = static_cast<CView3d*>(argument);
    CFigure* f = doc->PickFigure(view, CLayerChangeBox::kMask);
    // A miss changes nothing, and picking goes on.
    if (!f) return;
    g_Box->Collect(f);
    if (CPickView* picker = GetInteractionHooks().GetPicker(view)) picker->Redraw();
    g_Box->ShowLayerOfFirst();
    // The list shows the layer of the figure just picked.
    if (auto* list = static_cast<CListBox*>(g_Box->GetDlgItem(CLayerChangeBox::IDC_LAYERS)))
        for (int i = 0; i < list->GetCount(); ++i)
            if (static_cast<DWORD>(list->GetItemData(i)) == Representative(f)->m_Layer) list->SetCurSel(i);
    ShowAndFocus(g_Box);
}

}  // namespace

CLayerChangeBox* GetLayerChangeBox() { return g_Box; }

// UpdateData in OnOK runs this, but the target layer is then taken from the list's current row and
// its item data, not from m_nLayerIndex.
void CLayerChangeBox::DoDataExchange(CDataExchange* dx) { DDX_LBIndex(dx, IDC_LAYERS, m_nLayerIndex); }

int CLayerChangeBox::Refill()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LAYERS));
    if (!list || !m_pDoc) return 1;
    list->ResetContent();
    const int n = m_pDoc->GetNumLayer(0);
    for (int i = 0; i < n; ++i) {
        CLayer* layer = m_pDoc->GetLayerByIndex(i);
        if (!layer) {
            ErrorBox("layer==NULL!");
            return 1;
        }
        const int row = list->AddString(FormatString(" %s ", layer->m_Name.GetString()));
        if (row < 0) {
            ErrorBox("rez==LB_ERR!");
            return 1;
        }
        // The layer number is stored at the row AddString returned, not at i. Code that needs a
        // layer must read this number and never take the row for it.
        list->SetItemData(row, layer->m_Number);
    }
    return 0;
}

CFigure* CLayerChangeBox::CollectedFigure(int index) const
{
    // Callers must test the result: it is null for a bad index, for a box with no document and for
    // a reference that finds no figure.
    if (index < 0 || index >= GetCollectedCount() || !m_pDoc) return nullptr;
    return m_Figures[static_cast<size_t>(index)].Get(m_pDoc);
}

void CLayerChangeBox::Collect(CFigure* figure)
{
    if (!figure) return;
    // The highlight goes to the top group, but the reference kept is to the figure itself. Two
    // members of one group thus make two entries that share one highlight.
    Representative(figure)->Highlight();
    m_Figures.emplace_back(figure);
}

void CLayerChangeBox::TakeSelection()
{
    if (!m_pDoc) return;
    // The figures are copied out first, because FreeSelected empties the selection they come from.
    std::vector<CFigure*> selected;
    m_pDoc->GetSelectedFigures(selected);
    // Emptying the selection clears its highlights; the collection then
    // marks its own figures.
    m_pDoc->FreeSelected();
    for (CFigure* f : selected) Collect(f);
    if (!m_Figures.empty()) ShowLayerOfFirst();
}

void CLayerChangeBox::ShowLayerOfFirst()
{
    CFigure* first = Representative(CollectedFigure(0));
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LAYERS));
    // When nothing is collected, the row chosen in the list stays as it is.
    if (!first || !list) return;
    for (int i = 0; i < list->GetCount(); ++i)
        if (static_cast<DWORD>(list->GetItemData(i)) == first->m_Layer) {
            list->SetCurSel(i);
            return;
        }
}

void CLayerChangeBox::MarkCollection()
{
    for (int i = 0; i < GetCollectedCount(); ++i)
        if (CFigure* f = CollectedFigure(i)) Representative(f)->Highlight();
}

void CLayerChangeBox::ClearCollection()
{
    // The highlights must go first: once the references are cleared, the marked figures can no
    // longer be found from here.
    for (int i = 0; i < GetCollectedCount(); ++i)
        if (CFigure* f = CollectedFigure(i)) Representative(f)->Unhighlight();
    m_Figures.clear();
}

void CLayerChangeBox::MoveTo(DWORD layer)
{
    CVexoDoc* doc = m_pDoc;
    if (!doc) return;
    // The references are resolved into pointers now, because ClearCollection empties the
    // collection before the move.
    std::vector<CFigure*> figures;
    for (int i = 0; i < GetCollectedCount(); ++i)
        if (CFigure* f = CollectedFigure(i)) figures.push_back(f);
    // The highlight is only the collection's mark: it goes before the
    // attributes are recorded, so that an undo does not bring it back.
    ClearCollection();
    // Recording runs over all figures before the first SetLayer, so that the step written further
    // down holds the old attributes.
    for (CFigure* f : figures) f->Accept(doc->GetUndo());
    for (CFigure* f : figures) {
        if (doc->GetPartById(f->m_PartID)) {
            if (!g_PartMessageShown) {
                g_PartMessageShown = true;
                ErrorBox("Imposible to change layer in part!");
            }
            // Only the figure that lies in a part is passed over; the others still move.
            continue;
        }
        Representative(f)->SetLayer(layer);
    }
    doc->end_scan();
    doc->RedrawActiveView();
    doc->GetUndo()->WriteUndoAttributes();
    // The tree is refilled last, when the layers have their final contents.
    GetDocumentHooks().RefillProjectTree(doc);
}

void CLayerChangeBox::OnOK()
{
    if (!m_pDoc) return;
    UpdateData(true);
    // Both refusals leave the box open and the collection untouched, so the missing choice can
    // still be made.
    if (m_Figures.empty()) {
        InfoBoxId(IDS_NOTHING_SELECTED);
        return;
    }
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LAYERS));
    const int row = list ? list->GetCurSel() : -1;
    if (row < 0) {
        InfoBoxId(IDS_NO_LAYER_CHOSEN);
        return;
    }
    MoveTo(static_cast<DWORD>(list->GetItemData(row)));
    ShowWindow(SW_HIDE);
}

void CLayerChangeBox::OnListDblClk(UINT id)
{
    if (id == IDC_LAYERS) OnOK();
}

void CLayerChangeBox::OnButton(UINT id)
{
    if (id != IDC_NEW) {
        // Buttons other than the one for a new layer keep the standard dialog handling.
        CDialog::OnButton(id);
        return;
    }
    if (!m_pDoc) return;
    // The suggested name is the present number of layers: with 3 layers the box offers "3".
    CNameBox name(FormatString("%d", m_pDoc->GetNumLayer(0)));
    if (RunModalBox(name) != IDOK) {
        // Cancelling the name cancels the whole command, not just the new layer.
        OnCancel();
        return;
    }
    ShowWindow(SW_HIDE);
    auto* layer = new CLayer(name.m_Text);
    // A refused layer is still owned here and is deleted. After 0 the document owns it, and its
    // number is read only then.
    if (m_pDoc->AddLayer(layer) != 0) {
        delete layer;
        return;
    }
    // There is no test for an empty collection as in OnOK: the layer is then made and no figure
    // moves.
    MoveTo(layer->m_Number);
}

void CLayerChangeBox::OnCancel()
{
    // This must run while m_pDoc is still set, since the references are resolved through it, and
    // before the redraw, so that the view is drawn without the marks.
    ClearCollection();
    if (m_pDoc) {
        m_pDoc->end_scan();
        m_pDoc->RedrawActiveView();
    }
    ShowWindow(SW_HIDE);
}

int CmdLayerChange(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdLayerChange);
    if (!g_Box) g_Box = new CLayerChangeBox;
    // The window is made only when there is none; closing the box merely hides it, so later runs
    // use the same window.
    if (!g_Box->GetSafeHwnd() && !g_Box->Create(nullptr)) return 1;
    // A box still holding another document's figures lets them go.
    if (g_Box->m_pDoc != doc) g_Box->Forget();
    // The document is switched only after Forget, because the old references belong to the old
    // document.
    g_Box->m_pDoc = doc;
    // The list is filled again at each run, so layers added or renamed since then appear.
    if (g_Box->Refill() != 0) return 1;
    // A selection made beforehand is collected at once and the box appears, but the rubber band
    // still starts below, so more figures can be added.
    if (doc->GetNumSelection() > 0) {
        g_Box->TakeSelection();
        g_Box->ShowWindow(SW_SHOW);
    }
    doc->SelectThenRun(&LayerChangeSelected, g_Box, CLayerChangeBox::kMask);
    // Starting the rubber band cleared every highlight of the view; the
    // figures already collected keep their mark.
    g_Box->MarkCollection();
    return 0;
}

void RegisterLayerChangeCommand(CVexoDoc* doc)
{
    // A document that already has the command is left as it is, so the handler is added once.
    if (!doc || doc->HasCommand(kCmdLayerChange)) return;
    doc->OnCommand(kCmdLayerChange, [doc] { CmdLayerChange(doc); });
    doc->OnUpdateCommand(kCmdLayerChange, [doc](CCmdUI* ui) { ui->Enable(doc->GetNumFigure(0) > 0); });
}
