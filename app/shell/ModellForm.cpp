/*
 * Passes the commands of modelling pages on to whichever document is active at the time of the
 * call, and fills a page's buttons from a table. The CModellForm methods look up the main frame
 * first and then the document or the view, keep neither, and stop when one is missing. The only
 * state they hold is m_Last, the Repeat entry.
 */
#include "app/shell/ModellForm.h"

#include "app/shell/MainFrm.h"
#include "document/vexodoc.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/picture_button.h"
#include "platform/resources.h"

int CModellForm::MouseInput(WorkFunction fn, const char* prompt, void* argument)
{
    if (!GetMainFrame()) return 1;
    CVexoDoc* doc = GetActiveVexoDoc(true);
    if (!doc) return 1;
    return doc->mouse_input(fn, prompt, argument);
}

int CModellForm::MouseInputById(WorkFunction fn, UINT promptId, void* argument)
{
    if (!GetMainFrame()) return 1;
    CVexoDoc* doc = GetActiveVexoDoc(true);
    if (!doc) return 1;
    return doc->MouseInputById(fn, promptId, argument);
}

void CModellForm::SetRepeat(CObject* target, CCommandLast::Handler handler)
{
    if (!GetMainFrame()) return;
    CVexoDoc* doc = GetActiveVexoDoc(false);
    if (!doc) return;
    // m_Last is filled in only once a document is found; without one it keeps its earlier target
    // and handler.
    doc->SetRepeatCallback(&m_Last);
    m_Last.m_pHandler = handler;
    m_Last.m_pTarget = target;
}

int CModellForm::GetNumSelection()
{
    if (!GetMainFrame()) return 0;
    CVexoDoc* doc = GetActiveVexoDoc(true);
    if (!doc) return 0;
    return doc->GetNumSelection();
}

CView3d* CModellForm::GetActiveView3d()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetActiveView3d() : nullptr;
}

CString PageButtonTip(const PageButton* buttons, size_t count, UINT id, const char* fallback)
{
    for (size_t i = 0; i < count; ++i) {
        const PageButton& b = buttons[i];
        // An entry with neither tip nor literal does not end the search, so its control gets the
        // fallback unless a later entry repeats the id.
        if (b.id != id) continue;
        if (b.tip) return LoadResString(b.tip);
        if (b.literal) return b.literal;
    }
    return fallback;
}

void InitPageButtons(CDialog* page, const PageButton* buttons, size_t count, CString (*tip)(UINT),
                     bool (*working)(UINT))
{
    for (size_t i = 0; i < count; ++i) {
        const PageButton& b = buttons[i];
        CWnd* w = page->GetDlgItem(b.id);
        if (!w) continue;
        if (b.bitmap) SetDialogButtonImage(page, b.id, b.bitmap);
        SetWindowToolTip(w, tip(b.id));
        w->EnableWindow(working(b.id));
    }
}
