/*
 * Runs the text dialog and carries its values into text figures. Placing a text uses one kept
 * dialog object, so the values of one placement come up again at the next, while editing a text or
 * resizing the selection starts from a fresh box. A placement takes its point from a click, ends
 * the command, then asks for the text. The dialog counts the angle in whole degrees and the figure
 * in tenths, so the code converts by 10 both ways.
 */
#include "app/drafting/TextBox.h"

#include "annotation/text.h"
#include "app/boxes/ValueBoxes.h"
#include "app/shell/Views.h"
#include "document/draw_options.h"
#include "document/vexodoc.h"
#include "document/command_protocol.h"
#include "platform/shell.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Empty until the first placement asks for it; after DropTextCommandBox the next request builds it
// again from the drawing options.
std::unique_ptr<CTextBox> g_Box;

constexpr UINT kPromptAnchor = 178;  // "Введите пожалуйста Точку привязки."

}  // namespace

CTextBox::CTextBox(CWnd* parent) : CDialog(IDD, parent) {}

void CTextBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_TEXT, m_Text);
    DDX_Text(dx, IDC_ANGLE, m_nAngle);
    DDV_MinMaxInt(dx, m_nAngle, -360, 360);
    DDX_Text(dx, IDC_SIZE, m_nSize);
    DDV_MinMaxUInt(dx, m_nSize, 1, 254);
    DDX_Text(dx, IDC_FONT, m_FontName);
}

void CTextBox::OnButton(UINT id)
{
    if (id == IDC_OK) {
        OnOK();
        return;
    }
    if (id != IDC_FONT_BUTTON) return CDialog::OnButton(id);
    // The chooser also wants a size and weight, but only the face name is taken from it.
    CString face = m_FontName;
    int size = 10;
    bool bold = false;
    if (ChooseFontDialog(face, size, bold, this) != IDOK) return;
    m_FontName = face;
    // The control must show the new face too, because the data exchange reads the font name from
    // there.
    SetDlgItemText(IDC_FONT, m_FontName);
}

int CTextBox::ApplyToSelectedTexts(CVexoDoc* doc)
{
    if (!doc) return 0;
    CTextBox box;
    box.m_nSize = 0;
    box.m_FontName.Empty();
    if (RunModalBox(box) != IDOK) return 0;
    std::vector<CFigure*> figures;
    doc->GetSelectedFigures(figures);
    int changed = 0;
    doc->BeginUndoGroup();
    for (CFigure* f : figures) {
        auto* text = DynamicDowncast<CText>(f);
        if (!text) continue;
        // The undo group needs the text as it was, so the copy is taken before the height is
        // overwritten.
        doc->UndoCollectChanged(text->Clone(TRUE));
        text->m_fHeight = static_cast<float>(box.m_nSize);
        ++changed;
    }
    doc->EndUndoGroup();
    doc->FreeSelected();
    if (changed) doc->SetModifiedFlag(TRUE);
    doc->RedrawActiveView();
    return changed;
}

CTextBox* GetTextCommandBox()
{
    if (!g_Box) {
        g_Box = std::make_unique<CTextBox>();
        g_Box->m_nSize = GetDraftOptions().sizeTextDefault;
        g_Box->m_FontName = GetDraftOptions().fontName;
    }
    return g_Box.get();
}

void DropTextCommandBox() { g_Box.reset(); }

bool EditTextInBox(CText* text)
{
    if (!text) return false;
    CTextBox box;
    box.m_Text = text->m_Text;
    box.m_nAngle = text->m_nAngle / 10;
    // A height beyond the dialog's range opens at the nearest limit: 300 shows as 254.
    box.m_nSize = static_cast<UINT>(std::clamp(std::lround(text->m_fHeight), 1L, 254L));
    box.m_FontName = text->m_FontName;
    if (RunModalBox(box) != IDOK) return false;
    // An emptied text would vanish at the next save: the old one stays.
    if (box.m_Text.IsEmpty()) return false;
    // Heights are compared rounded, so a text 3.4 high opens as 3 and keeps 3.4 if the 3 is left
    // alone.
    const bool sizeChanged = box.m_nSize != static_cast<UINT>(std::lround(text->m_fHeight));
    const bool changed = box.m_Text != text->m_Text || box.m_nAngle != text->m_nAngle / 10 || sizeChanged ||
                         box.m_FontName != text->m_FontName;
    if (!changed) return false;
    text->m_Text = box.m_Text;
    // An angle given in tenths keeps them while the whole degrees stay.
    if (box.m_nAngle != text->m_nAngle / 10) text->m_nAngle = box.m_nAngle * 10;
    if (sizeChanged) text->m_fHeight = static_cast<float>(box.m_nSize);
    text->m_FontName = box.m_FontName;
    return true;
}

void CmdSheetText(CView2d* view)
{
    if (!view) return;
    view->StartCommand(
        [](CView2d* v, int flag, UINT, int, int) {
            if (flag == 1) return;
            v->EndCommand();
            // The point is read before the dialog opens, as the cursor moves while the user fills
            // it in.
            const CPoint3d p = v->GetCursorModelPoint(true);
            CTextBox* box = GetTextCommandBox();
            if (RunModalBox(*box) != IDOK) return;
            auto* text = new CText(box->m_Text, p, static_cast<int>(box->m_nSize), box->m_nAngle * 10);
            text->SetFontName(box->m_FontName);
            // A nonzero result means the figure was not taken, so it is still owned here and must
            // be deleted.
            if (v->AddFigure(text, true) != 0) {
                delete text;
                return;
            }
            v->RedrawWindow();
        },
        kPromptAnchor);
}

namespace {

void TextLineWork(int flag, CVexoDoc* doc, void*)
{
    if (!doc || (flag & 0xFFFF)) return;
    doc->end_scan();
    CTextBox* box = GetTextCommandBox();
    if (RunModalBox(*box) != IDOK) return;
    // The text goes to the point picked in the document, with the degrees turned into tenths: 45
    // becomes 450.
    auto* text = new CText(box->m_Text, doc->m_PickPoint, static_cast<int>(box->m_nSize), box->m_nAngle * 10);
    text->SetFontName(box->m_FontName);
    if (doc->AddFigure(text, 1) != 0) {
        delete text;
        return;
    }
    // Undo is written only once the document has accepted the text, so a refused one leaves no
    // step.
    doc->WriteUndo(text, 2);
    doc->RedrawActiveView();
}

}  // namespace

int CmdTextLine(CVexoDoc* doc, CView2d* view)
{
    // With a 2D view the command runs on that view and 0 is returned at once, before any click.
    if (view) {
        CmdSheetText(view);
        return 0;
    }
    if (!doc) return 1;
    return doc->MouseInputById(&TextLineWork, kPromptAnchor, nullptr);
}
