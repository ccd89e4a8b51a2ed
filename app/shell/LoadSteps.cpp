#include "app/shell/LoadSteps.h"

#include "app/shell/ChildFrm.h"
#include "app/shell/MainFrm.h"
#include "app/shell/Views.h"
#include "document/draft.h"
#include "document/vexodoc.h"

void AfterDocumentLoad(CVexoDoc* doc)
{
    CMainFrame* main = GetMainFrame();
    if (!doc || !main) return;
    CView3d* view3d = FindView3d(doc);
    auto* child = view3d ? DynamicDowncast<CChildFrame>(view3d->GetParentFrame()) : nullptr;
    if (child) {
        child->RemoveSheetTabs();
        bool added = false;
        for (INT_PTR i = 0; i < doc->m_Drafts.GetSize(); ++i) {
            // A sheet without a tab is skipped; the other sheets still get theirs.
            auto* draft = DynamicDowncast<CDraft>(doc->m_Drafts[i]);
            if (!draft) continue;
            if (CView2d* view = child->AddDraftTab(draft->m_Name)) {
                // Fitted to its window when it is first shown.
                view->SetDraft(draft);
                added = true;
            }
        }
        // The document opens on its model, whatever tab was added last; the
        // model's view takes the commands again.
        if (added) child->SwitchView(1);
    }
    if (main->m_nModule == MODULE_2D && view3d) view3d->EnterPlaneMode();
}
