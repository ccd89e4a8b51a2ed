/*
 * Drives two dialogs: one switches whole layers and parts on and off, the other renames a layer
 * and switches its figures. The layers box fills the drawn list with raw layer and part pointers,
 * and both mouse clicks and radio buttons write straight through those pointers into the
 * document's objects. Painting reads the same objects again, so a change needs just an Invalidate
 * to show in the list and a view redraw to show in the scene. Selections are kept as row indices,
 * which is why refilling the list drops them. A double click on a layer opens the edit box, after
 * which the main frame's layer combo and the list are rebuilt.
 */
#include "app/boxes/ValueBoxes.h"
#include "app/document/LayersBox.h"

#include "app/shell/MainFrm.h"
#include "app/shell/VexoApp.h"
#include "app/shell/resource.h"
#include "document/figure.h"
#include "document/layer.h"
#include "document/part.h"
#include "document/vexodoc.h"
#include "platform/messages.h"

#include <algorithm>

namespace {

// The bit of CFigure::m_Flags that button 1027 sets and button 1026 clears in the layer edit box;
// the other bits are left as they are.
constexpr DWORD kLockFlag = 0x40;

// Layers are matched by number, not by pointer. A null figure is on no layer, but the layer itself
// must not be null.
bool FigureOnLayer(CFigure* f, const CLayer* layer) { return f && f->m_Layer == layer->m_Number; }

}  // namespace

// ---------------------------------------------------------------- the drawn list

int CLayerListBox::HitIndex(CPoint p) const
{
    // Division rounds toward zero, so y = -5 would also give row 0; the test on p.y rules that
    // out. With two entries, y = 25 gives row 1 and y = 45 gives row 2, which is past the end and
    // becomes -1.
    int i = p.y / kItemHeight;
    return p.y >= 0 && i < static_cast<int>(m_Entries.size()) ? i : -1;
}

void CLayerListBox::OnPaint(CDC* dc)
{
    CRect client = GetClientRect();
    dc->FillSolidRect(client, RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        const Entry& e = m_Entries[i];
        // Row i covers y from i * 20 up to (i + 1) * 20, the same arithmetic HitIndex inverts;
        // change the two together.
        CRect r(0, static_cast<int>(i) * kItemHeight, client.right, static_cast<int>(i + 1) * kItemHeight);
        bool selected = m_Selected.count(static_cast<int>(i)) != 0;
        dc->FillSolidRect(r, selected ? RGB(205, 220, 240) : RGB(240, 240, 240));
        // A push-button frame, pressed when the entry is selected.
        dc->Draw3dRect(r, selected ? RGB(120, 120, 120) : RGB(255, 255, 255),
                       selected ? RGB(255, 255, 255) : RGB(120, 120, 120));
        // x runs along the row: a layer has two pictures and its text starts at 2 + 20 + 20 + 2 =
        // 44, while a part has one picture and its text starts at 24. ClickEntry's limits 20 and
        // 40 follow these columns.
        int x = 2;
        bool visible = e.layer ? e.layer->m_Visible != 0 : !(e.part && e.part->IsHidden());
        dc->BitBlt(x, r.top + 2, SwitchPicture(visible ? SWITCH_VISIBLE : SWITCH_HIDDEN));
        x += 20;
        CString text;
        if (e.layer) {
            // A hidden layer is drawn as locked even when its m_Selectable is still 1, since both
            // switches must be on for its figures to count as selectable.
            bool selectable = e.layer->m_Visible && e.layer->m_Selectable;
            dc->BitBlt(x, r.top + 2, SwitchPicture(selectable ? SWITCH_SELECTABLE : SWITCH_LOCKED));
            x += 20;
            text = e.layer->m_Name;
        } else if (e.part) {
            text = CString("Part:") + e.part->GetName();
        }
        dc->SetTextColor(RGB(0, 0, 0));
        dc->DrawText(text, CRect(x + 2, r.top, r.right - 2, r.bottom), DT_LEFT | DT_VCENTER | DT_WORDBREAK);
    }
}

// Applies a click to one row, whatever else is selected. A layer reacts in both columns, a part
// just in the first; a click further right changes no switch and merely repaints.
void CLayerListBox::ClickEntry(int index, int x)
{
    if (index < 0 || index >= static_cast<int>(m_Entries.size())) return;
    Entry& e = m_Entries[static_cast<size_t>(index)];
    if (e.layer) {
        if (x <= 20) {
            e.layer->m_Visible = e.layer->m_Visible ? 0 : 1;
            if (m_pDoc) {
                // The switch has already been flipped here, so the macro line names the new state:
                // a click on a hidden layer records Layer_Visible with its name. Layers are
                // recorded by name, parts below by the text of their ID.
                m_pDoc->RecordMacroLine(FormatString(e.layer->m_Visible ? "Layer_Visible=%s" : "Layer_InVisible=%s",
                                                     e.layer->m_Name.GetString())
                                            .GetString());
                m_pDoc->RecordMacroLine("Draw_Scene=");
                m_pDoc->RedrawActiveView();
            }
        } else if (x <= 40) {
            // A visible, selectable layer becomes unselectable; any other selectable.
            e.layer->m_Selectable = (e.layer->m_Visible && e.layer->m_Selectable) ? 0 : 1;
        }
    } else if (e.part && x <= 20) {
        if (e.part->IsHidden()) e.part->Show();
        else e.part->Hide();
        if (m_pDoc) {
            const CString path = e.part->GetPartID().ToText();
            m_pDoc->RecordMacroLine(
                FormatString(e.part->IsHidden() ? "Part_InVisible=%s" : "Part_Visible=%s", path.GetString()).GetString());
            m_pDoc->RecordMacroLine("Draw_Scene=");
            m_pDoc->RedrawActiveView();
        }
    }
    Invalidate();
}

void CLayerListBox::OnLButtonDown(UINT flags, CPoint p)
{
    int i = HitIndex(p);
    if (i < 0) return;
    // Extended selection: Ctrl toggles, Shift extends, a plain click selects one.
    if (flags & MK_CONTROL) {
        // erase returns the number of removed elements, so 0 means the row was not selected and
        // has to be added.
        if (!m_Selected.erase(i)) m_Selected.insert(i);
    } else if ((flags & MK_SHIFT) && !m_Selected.empty()) {
        // The set is ordered, so the range starts at the lowest selected row, not at the row
        // clicked last. With rows 2 and 5 selected, Shift and a click on 4 adds 2 to 4 and keeps
        // 5.
        int from = *m_Selected.begin();
        for (int k = std::min(from, i); k <= std::max(from, i); ++k) m_Selected.insert(k);
    } else {
        m_Selected = {i};
    }
    // Selecting and switching happen in one click: the selection is settled first, then the
    // picture under the cursor, if there is one, is toggled for the clicked row alone.
    ClickEntry(i, p.x);
}

void CLayerListBox::OnLButtonDblClk(UINT, CPoint p)
{
    int i = HitIndex(p);
    if (i < 0 || !m_Entries[static_cast<size_t>(i)].layer) return;
    if (auto* box = DynamicDowncast<CLayersBox>(m_pParent)) box->EditLayer(m_Entries[static_cast<size_t>(i)].layer);
}

// ---------------------------------------------------------------- layers box

bool CLayersBox::OnInitDialog()
{
    // The child list is made once; when the dialog is initialised again with the list's window
    // still there, it is kept. Attach has to follow CreateChild because it passes on the handle
    // made there.
    if (!m_List.GetSafeHwnd()) {
        CWnd* pane = GetDlgItem(1009);
        if (!pane) return false;
        m_List.CreateChild(pane, 1009, CRect(0, 0, 210, 390));
        m_List.Attach(m_List.GetSafeHwnd(), 1009, this, true);
    }
    return CDialog::OnInitDialog();
}

void CLayersBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Radio(dx, 1012, m_nVisible);
    DDX_Radio(dx, 1014, m_nSelectable);
}

void CLayersBox::ShowFor(CVexoDoc* doc)
{
    if (!doc) {
        ErrorBox("m_pDoc==NULL!");
        return;
    }
    // The window is created on the first call and then reused for whichever document is passed.
    // m_pDoc must be set before Refill, which reads it.
    if (!m_hWnd) Create(AfxGetMainWnd());
    m_pDoc = doc;
    Refill();
    ShowWindow(SW_SHOW);
}

// Rebuilds the rows, parts first and then layers. The selection is cleared too, because its
// indices would point at other rows afterwards. The entries don't own their objects, so the list
// has to be refilled after a layer or part is deleted.
void CLayersBox::Refill()
{
    m_List.m_Entries.clear();
    m_List.m_Selected.clear();
    m_List.m_pDoc = m_pDoc;
    if (!m_pDoc) return;
    int parts = m_pDoc->GetNumPart(1);
    for (int i = 0; i < parts; ++i) {
        CPart* part = m_pDoc->GetPartByIndex(i);
        // A part without figures gets no row, just as an empty layer gets none below.
        if (part && part->GetNumFigure(0) > 0) m_List.m_Entries.push_back({nullptr, part});
    }
    int layers = m_pDoc->GetNumLayer(0);
    for (int i = 0; i < layers; ++i) {
        CLayer* layer = m_pDoc->GetLayerByIndex(i);
        if (!layer) {
            ErrorBox("layer==NULL!");
            break;
        }
        if (!layer->IsEmpty(m_pDoc)) m_List.m_Entries.push_back({layer, nullptr});
    }
    m_List.Invalidate();
}

void CLayersBox::OnButton(UINT id)
{
    if (!m_pDoc) return;
    // The set hands over the rows in ascending order, so selected parts come before selected
    // layers.
    std::vector<int> chosen(m_List.m_Selected.begin(), m_List.m_Selected.end());
    switch (id) {
    case 1012:
    case 1013: {
        bool show = id == 1012;
        // Answering No to the question about the current layer skips that layer alone; the rest of
        // the selection is still switched.
        for (int i : chosen) {
            auto& e = m_List.m_Entries[static_cast<size_t>(i)];
            if (e.layer) {
                // Hiding the current layer asks first.
                if (!show && e.layer->m_Number == m_pDoc->m_CurrentLayer &&
                    InfoBoxId(304, MB_YESNO | MB_ICONQUESTION) != IDYES)
                    continue;
                e.layer->m_Visible = show ? 1 : 0;
            } else if (e.part) {
                if (show) e.part->Show();
                else e.part->Hide();
            }
        }
        m_List.Invalidate();
        m_pDoc->RedrawActiveView();
        break;
    }
    case 1014:
    case 1015: {
        // Parts stand before layers in the list, so a selection that contains a part ends at its
        // first row and leaves the selected layers unchanged.
        for (int i : chosen) {
            auto& e = m_List.m_Entries[static_cast<size_t>(i)];
            // The first entry that is not a layer ends the walk.
            if (!e.layer) return;
            e.layer->m_Selectable = id == 1014 ? 1 : 0;
        }
        m_List.Invalidate();
        m_pDoc->RedrawActiveView();
        break;
    }
    default: break;
    }
}

void CLayersBox::EditLayer(CLayer* layer)
{
    CVexoDoc* doc = DynamicDowncast<CVexoDoc>(GetVexoApp() ? GetVexoApp()->GetActiveDocument() : nullptr);
    if (!doc) doc = m_pDoc;
    CLayerEditBox edit(doc, layer);
    edit.DoModal();
    // Done whatever the box returned: its show, hide and lock buttons act at once, so even a
    // cancelled box may have changed figures.
    if (CMainFrame* f = GetMainFrame()) f->UpdateLayerCombo();
    Refill();
}

// ---------------------------------------------------------------- layer edit box

CLayerEditBox::CLayerEditBox(CVexoDoc* doc, CLayer* layer) : CDialog(154), m_pDoc(doc), m_pLayer(layer)
{
    // A null layer is reported but the box can still open; Refill and OnOK check m_pLayer for that
    // case.
    if (!layer) ErrorBox("Layer==NULL!");
    else m_strName = layer->m_Name;
}

void CLayerEditBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, 1019, m_strName);
    DDX_Radio(dx, 1024, m_nVisible);
    DDX_Radio(dx, 1026, m_nSelectable);
}

bool CLayerEditBox::OnInitDialog()
{
    if (!m_List.GetSafeHwnd()) {
        if (CWnd* pane = GetDlgItem(1020)) {
            m_List.CreateChild(pane, 1020, CRect(0, 0, 225, 180));
            m_List.m_pOwner = this;
        }
    }
    CDialog::OnInitDialog();
    Refill();
    if (auto* edit = DynamicDowncast<CEdit>(GetDlgItem(1019))) {
        edit->SetFocus();
        edit->SetSel(0, -1);
    }
    // False tells the dialog that the focus has been set here; with true it would move the focus
    // to its first control.
    return false;
}

void CLayerEditBox::Refill()
{
    m_Figures.clear();
    m_List.ResetContent();
    if (!m_pDoc || !m_pLayer) return;
    // A layer with an empty part ID belongs to the document itself, so the document's figures are
    // searched instead of a part's.
    CPart* part = m_pLayer->m_PartID.IsEmpty() ? nullptr : m_pDoc->GetPartById(m_pLayer->m_PartID);
    int count = part ? part->GetNumFigure(1) : m_pDoc->GetNumFigure(1);
    for (int i = 0; i < count; ++i) {
        CFigure* f = part ? part->Get_Figure_by_index(i) : m_pDoc->Get_Figure_by_index(i);
        if (!f) {
            ErrorBox("fig==NULL!");
            return;
        }
        if (!FigureOnLayer(f, m_pLayer)) continue;
        // Both lists grow together, so a row number in m_List is also the index in m_Figures.
        m_List.AddFigure(f);
        m_Figures.push_back(f);
    }
}

void CLayerEditBox::OnButton(UINT id)
{
    // The rows are read before Refill empties the list and are selected again after it. This
    // relies on the refill producing the same figures in the same order, as the switches don't
    // move a figure to another layer.
    std::vector<int> rows = m_List.GetSelItems();
    for (int row : rows) {
        CFigure* f = m_List.GetFigure(row);
        if (!f) continue;
        switch (id) {
        case 1024: f->Show(); break;
        case 1025: f->Hide(); break;
        case 1026: f->m_Flags &= ~kLockFlag; break;
        case 1027: f->m_Flags |= kLockFlag; break;
        default: return;
        }
    }
    Refill();
    for (int row : rows) m_List.SetSel(row, true);
    if (m_pDoc) m_pDoc->RedrawActiveView();
}

void CLayerEditBox::OnOK()
{
    // UpdateData brings the typed name into m_strName; if it fails the box stays open. The name is
    // the one change that waits for OK.
    if (!UpdateData(true)) return;
    if (m_pLayer) m_pLayer->m_Name = m_strName;
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- commands

void InstallLayerCommands()
{
    CMainFrame* f = GetMainFrame();
    if (!f) return;
    // The two hooks belong together: the second casts the box without a check, so it must be given
    // a box made by the first.
    f->m_MakeLayersBox = [] { return static_cast<CDialog*>(new CLayersBox); };
    f->m_ShowLayersBox = [](CDialog* box, CDocument* doc) {
        static_cast<CLayersBox*>(box)->ShowFor(DynamicDowncast<CVexoDoc>(doc));
    };
    // A new layer, named in the name box (the next layer number by default).
    f->OnCommand(32827, [f] {
        auto* doc = DynamicDowncast<CVexoDoc>(f->GetActiveDocument());
        if (!doc) return;
        // With 7 as the next layer number the box offers "7". Cancel leaves before a layer is
        // made, so the document stays unchanged.
        CNameBox box(FormatString("%u", doc->m_NextLayerNumber));
        if (RunModalBox(box) != IDOK) return;
        doc->AddLayer(new CLayer(box.m_Text));
    });
    f->OnUpdateCommand(32827, [f](CCmdUI* ui) { ui->Enable(DynamicDowncast<CVexoDoc>(f->GetActiveDocument()) != nullptr); });
}
