// The document's selection: adding, removing and resolving entries, the
// picks and rectangles of the 3D view, and the one-step rubber-band
// selection that select-then-run commands start.
#include "document/selection.h"
#include "document/draft.h"

#include "document/figure.h"
#include "document/group.h"
#include "document/undo.h"
#include "document/pick_view.h"
#include "document/vexodoc.h"
#include "platform/cstring.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr UINT IDS_OBJECTS_SELECTED = 356;  // "объектов выбрано"
constexpr UINT IDS_NOTHING_SELECTED = 245;  // "Совсем Ничего не выбрано."
// The Ctrl key in the key flags of a press.
constexpr int kControlKey = 0x0008;

bool IsGroup(CFigure* f) { return f->IsKindOf(RUNTIME_CLASS(CGroup)); }

// The release position's corner of a rubber rectangle in the view's
// rectangle coordinates (as GetCursorViewPoint gives the press's).
CPoint3d ReleaseViewPoint(const CPickView& picker)
{
    const double x = picker.m_LastMouse[0], y = picker.m_LastMouse[1];
    // Both corners of the rectangle must be in the same coordinates. In perspective these are the
    // raw mouse pixels; otherwise the position is converted to view coordinates and its depth
    // dropped.
    if (picker.IsPerspective()) return {x, y, 0.0};
    CPoint3d p = picker.ScreenToViewPoint(x, y);
    p.z = 0.0;
    return p;
}

}  // namespace

CSelection::~CSelection() = default;

// Type 25, a group, is tested against bit 24, which is 0x1000000 or kGroupBit.
bool CSelection::Accepts(WORD type) const { return IsFigureTypeInMask(type, m_Mask); }

int CSelection::AddFigure(CFigure* figure, int value)
{
    if (!figure) {
        ErrorBox("figa to Add==NULL!");
        return 1;
    }
    // Done before the check for duplicates, so adding a figure that is already listed highlights
    // it again.
    figure->Highlight();
    CSelectPrim ref;
    ref.SetFigure(figure);
    ref.ViaView = static_cast<DWORD>(value);
    // A sheet's figure is named with its sheet: sheet and document number
    // their figures apart.
    if (const CDraft* sheet = value == 0 && m_pDoc ? m_pDoc->SheetHolding(figure) : nullptr) ref.DraftID = sheet->m_ID;
    // With groups accepted, the reference built above is dropped and the top group is entered in
    // its place. If no top group is found, the grouped flag is stale: it is cleared and the figure
    // is added on its own.
    if (Accepts(FIG_TYPE_GROUP) && figure->Grouped()) {
        if (CGroup* top = figure->GetTopGroup()) return AddGroup(top);
        figure->m_Flags &= ~FIG_GROUPED;
    }
    // A duplicate also returns 0, so the result does not tell the caller whether the list grew.
    for (const CSelectPrim& e : m_Selection)
        if (e.ID == ref.ID && e.PartID.IsEqual(ref.PartID) && e.Index == ref.Index && e.SubIndex == ref.SubIndex &&
            e.SubKind == ref.SubKind && e.Kind == ref.Kind)
            return 0;
    m_Selection.Add(ref);
    return 0;
}

int CSelection::AddGroup(CGroup* group)
{
    if (!group) return 0;
    group->Highlight();
    // A group is selected as a whole, so its ID and part path are enough to recognise it. This
    // check keeps a group single when several of its members are added one after another.
    for (const CSelectPrim& e : m_Selection)
        if (e.ID == group->m_ID && e.PartID.IsEqual(group->m_PartID)) return 0;
    m_Selection.Add(CSelectPrim(static_cast<CFigure*>(group)));
    return 0;
}

void CSelection::RemoveFigure(CFigure* figure)
{
    if (!figure) return;
    for (INT_PTR i = 0; i < m_Selection.GetSize(); ++i) {
        const CSelectPrim& e = m_Selection[i];
        if (e.ID == figure->m_ID && e.PartID.IsEqual(figure->m_PartID)) {
            // The reference e points into the array and is no longer good after the removal, so
            // the method returns at once.
            m_Selection.RemoveAt(i);
            return;
        }
    }
}

void CSelection::FreeSelected()
{
    if (m_Window) m_Window->HideSelectionWindow();
    // The entries are the only record of what was highlighted, so they are resolved before the
    // list is emptied. Figures deleted meanwhile resolve to null and are passed over; without a
    // document the list is just emptied.
    if (m_pDoc)
        for (INT_PTR i = m_Selection.GetSize() - 1; i >= 0; --i)
            if (CFigure* f = m_pDoc->GetFigureOfPrim(&m_Selection[i])) f->Unhighlight();
    m_Selection.RemoveAll();
}

CFigure* CSelection::GetFigure(int index)
{
    if (!m_pDoc) {
        ErrorBox("m_pDoc==NULL!");
        return nullptr;
    }
    if (index < 0 || index >= GetCount()) {
        ErrorBox("BAD Index!");
        return nullptr;
    }
    // Unlike GetSelectedFigure, this filters no kinds. Null without a message means that the entry
    // no longer resolves to a figure.
    return m_pDoc->GetFigureOfPrim(&m_Selection[index]);
}

CFigure* CSelection::GetSelectedFigure(CVexoDoc* doc, int index)
{
    if (!doc) {
        ErrorBox("pDoc==NULL!\nCSelectBox");
        return nullptr;
    }
    if (index < 0 || index >= GetCount()) {
        ErrorBox("BAD Index!");
        return nullptr;
    }
    const CSelectPrim& e = m_Selection[index];
    if (e.Kind == 8 || e.Kind == 30) return nullptr;
    return doc->GetFigureOfPrim(&e);
}

void CSelection::TakeRelease(CView3d* view)
{
    CPickView* picker = GetInteractionHooks().GetPicker(view);
    if (!picker) return;
    const double dx = picker->m_LastMouse[0] - picker->m_DownPos[0];
    const double dy = picker->m_LastMouse[1] - picker->m_DownPos[1];
    // The distance is measured diagonally: a move of (3, 4) pixels is exactly 5 and counts as a
    // rectangle, while (3, 3) is about 4.24 and counts as a click. Ctrl plays no part once the
    // rectangle case is chosen.
    if (std::hypot(dx, dy) >= kRectMinPixels) AddInRect(view);
    else if (picker->m_DownFlags & kControlKey) RemovePicked(view);
    else AddPicked(view);
}

int CSelection::AddPicked(CView3d* view)
{
    if (!m_pDoc) {
        ErrorBox("m_pDoc==NULL!");
        return 1;
    }
    CFigure* f = m_pDoc->PickFigure(view, m_Mask);
    if (!f) return 1;
    AddFigure(f, 0);
    return 0;
}

void CSelection::RemovePicked(CView3d* view)
{
    if (!m_pDoc) return;
    CFigure* f = m_pDoc->PickFigure(view, m_Mask);
    if (!f) return;
    // RemoveFigure leaves the highlight alone, so it is cleared here.
    f->Unhighlight();
    RemoveFigure(f);
}

void CSelection::AddInRect(CView3d* view)
{
    if (!m_pDoc) return;
    CPickView* picker = GetInteractionHooks().GetPicker(view);
    if (!picker) return;
    CPoint3d a = picker->GetCursorViewPoint();
    a.z = 0.0;
    const CPoint3d b = ReleaseViewPoint(*picker);
    const int n = m_pDoc->GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        CFigure* f = m_pDoc->Get_Figure_by_index(i);
        // Groups are not skipped here as they are in AddEach: one that the mask accepts is tested
        // against the rectangle like other figures.
        if (!f || f->IsUnselectable() || !Accepts(f->m_Type)) continue;
        if (f->IsInsideRect(a, b, view)) AddFigure(f, 0);
    }
}

void CSelection::AddEach(const std::function<bool(CFigure*)>& test)
{
    if (!m_pDoc) return;
    const int n = m_pDoc->GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        CFigure* f = m_pDoc->Get_Figure_by_index(i);
        // The caller's test runs after these checks, so it can rely on a non-null, selectable
        // figure of an accepted type. Groups are skipped as list items, but a grouped member that
        // passes the test still brings in its top group through AddFigure when the mask accepts
        // groups.
        if (!f || f->IsUnselectable() || !Accepts(f->m_Type) || IsGroup(f)) continue;
        if (test(f)) AddFigure(f, 0);
    }
    m_pDoc->RedrawActiveView();
}

void CSelection::AddVisible()
{
    AddEach([](CFigure*) { return true; });
}

void CSelection::AddByColour(COLORREF colour)
{
    AddEach([colour](CFigure* f) { return f->m_Color == colour; });
}

void CSelection::AddByLineStyle(WORD code)
{
    if (!m_pDoc) return;
    const int n = m_pDoc->GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        CFigure* f = m_pDoc->Get_Figure_by_index(i);
        if (!f || f->IsUnselectable()) continue;
        // Types from circle to sketch count whatever the mask says, and only polylines ask it.
        // AddEach would apply the mask to all of them, which is why this method has its own loop.
        const bool curve = (f->m_Type >= FIG_TYPE_CIRCLE && f->m_Type <= FIG_TYPE_SKETCH) ||
                           (f->m_Type == FIG_TYPE_POLYLINE && Accepts(FIG_TYPE_POLYLINE));
        if (!curve) continue;
        CFigureAttributes a;
        f->GetAttributes(a);
        // The line style counts only for figures whose attributes say they have a line.
        if (a.m_HasLine && a.m_LineStyle == code) AddFigure(f, 0);
    }
    m_pDoc->RedrawActiveView();
}

void CSelection::BeginRectSelection(DWORD mask, WorkFunction finish)
{
    if (!m_pDoc) {
        ErrorBox("pDoc==NULL!");
        return;
    }
    m_Finish = finish;
    // The exclusive or flips the grid bit instead of clearing it. kDefaultMask, 0x1FE7FFFF,
    // becomes 0x1FC7FFFF and leaves the grid out, whereas a mask passed without the bit gains it.
    m_Mask = mask ^ kGridBit;
    m_pDoc->SelectRectById(&SelectOnceWork, IDS_PICK_OR_RECT, this);
    m_Action = ACTION_VISIBLE;
}

void CSelection::Finish()
{
    const int n = GetCount();
    if (n > 0) SetStatusText(FormatString("%d- %s", n, LoadResString(IDS_OBJECTS_SELECTED).GetString()));
    else SetStatusTextId(IDS_NOTHING_SELECTED);
    // The mask is reset before the finishing function runs, so a function that starts another
    // selection keeps the mask it sets. The function is called even when nothing was selected, and
    // m_Finish stays set until the next BeginRectSelection.
    m_Mask = kDefaultMask;
    if (m_Finish) m_Finish(0, m_pDoc, nullptr);
}

void CSelection::CloseWindow()
{
    if (m_Window) m_Window->CloseSelectionWindow();
}

// Both work on the document's own selection: a selection lives exactly as
// long as its document, so neither keeps a pointer of its own that could
// outlive it.
void SelectOnceWork(int flag, CVexoDoc* doc, void*)
{
    // Only the low 16 bits decide: a nonzero value there is ignored, while bits above them do not
    // matter.
    if (flag & 0xFFFF) return;
    if (!doc) return;
    // The press: the release ends the step.
    doc->m_DragEndCallback = &SelectOnceDone;
}

void SelectOnceDone(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    auto* view = static_cast<CView3d*>(argument);
    doc->m_Selection.TakeRelease(view);
    doc->end_scan();
    if (CPickView* picker = GetInteractionHooks().GetPicker(view)) picker->Redraw();
    // Finish comes last because its function may start a new step; neither end_scan nor the redraw
    // then follows it here.
    doc->m_Selection.Finish();
}

// ---------------------------------------------------------------------------
// The document's side

void CVexoDoc::FreeSelected() { m_Selection.FreeSelected(); }

CFigure* CVexoDoc::GetSelectedFigure(int index) { return m_Selection.GetSelectedFigure(this, index); }

void CVexoDoc::GetSelectedFigures(std::vector<CFigure*>& out)
{
    // The caller's list is replaced, not extended. Entries without a figure are left out, so a
    // position in it need not match the entry's index in the selection.
    out.clear();
    for (int i = 0; i < m_Selection.GetCount(); ++i)
        if (CFigure* f = GetSelectedFigure(i)) out.push_back(f);
}

void CVexoDoc::WriteUndoTransform(const CSelection* selection, const CSystemCoord& frame)
{
    // A null selection is passed on as null, and then no figures are noted below. Otherwise the
    // undo record is written first and each entry's figure is noted after it.
    m_UndoRedo->WriteUndoTransform(selection ? &selection->Entries() : nullptr, frame);
    if (selection)
        for (INT_PTR i = 0; i < selection->Entries().GetSize(); ++i) {
            const CSelectPrim e = selection->Entries()[i];
            NoteFigureChanging(GetFigureOfPrim(&e));
        }
}

void CVexoDoc::WriteUndoScale(const CSelection* selection, const CPoint3d& centre, double kx, double ky, double kz)
{
    m_UndoRedo->WriteUndoScale(selection ? &selection->Entries() : nullptr, centre, kx, ky, kz);
    if (selection)
        for (INT_PTR i = 0; i < selection->Entries().GetSize(); ++i) {
            const CSelectPrim e = selection->Entries()[i];
            NoteFigureChanging(GetFigureOfPrim(&e));
        }
}

void CVexoDoc::WriteUndoSelection(const CSelection* selection)
{
    // Only the undo record is written; unlike the two methods above, no figure is noted as
    // changing.
    m_UndoRedo->WriteUndoSelection(selection ? &selection->Entries() : nullptr);
}

int CVexoDoc::SelectFigure(CView3d* view, DWORD mask)
{
    // AddFigure reads both members: the mask decides whether a grouped member gives way to its
    // group, and the document finds the figure's sheet. Both are therefore set first, and the mask
    // stays in force after the return.
    m_Selection.m_Mask = mask;
    m_Selection.m_pDoc = this;
    CFigure* f = PickFigure(view, mask);
    if (!f) return 1;
    m_Selection.AddFigure(f, 0);
    return 0;
}

int CVexoDoc::SelectFigure2d(CView2d* view, DWORD mask)
{
    m_Selection.m_Mask = mask;
    m_Selection.m_pDoc = this;
    CFigure* f = PickFigure2dFlash(view, mask);
    if (!f) return 1;
    m_Selection.AddFigure(f, 0);
    return 0;
}

// Every figure type but 20 and 21: what a plan frame goes around.
constexpr DWORD kPlanExtentMask = 0x1FE7FFFF;

bool PlanExtentOfSelectionOrScene(CVexoDoc* doc, double& x0, double& x1, double& y0, double& y1)
{
    const CPoint3d X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // The bounds start inverted so that the first box replaces them: an x range of 0 to 500 gives
    // min(1e15, 0) = 0 and max(-1e15, 500) = 500.
    x0 = 1e15, x1 = -1e15, y0 = 1e15, y1 = -1e15;
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    // The test is on resolved figures, not entries. A selection whose entries all resolve to null
    // falls through to the whole scene and is not emptied.
    if (!selected.empty()) {
        for (CFigure* f : selected) {
            CBoundBox box;
            f->GetBoundBoxCS(X, Y, Z, box);
            x0 = std::min(x0, box.XMin);
            x1 = std::max(x1, box.XMax);
            y0 = std::min(y0, box.YMin);
            y1 = std::max(y1, box.YMax);
        }
        doc->FreeSelected();
    } else if (doc->GetSizeScene(X, Y, Z, kPlanExtentMask, &x0, &x1, &y0, &y1) != 0) {
        // The four outputs are meaningful only when the function returns true.
        return false;
    }
    // Nothing visible with an extent leaves the sentinels (or no numbers):
    // a frame around nothing would be a polyline of them.
    return x0 <= x1 && y0 <= y1;
}
