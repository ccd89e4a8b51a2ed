// The solid history editor CSolidEditBox (dialog 467 "Редактирование тела"):
// the construction steps of one figure, one line each. Selecting a line
// highlights the faces its step made, a double click edits the step's
// parameters, "Удалить операцию" takes the step out of the list. OK applies
// the edits and deletions as one undo step (a Boolean step gives its tool
// back to the document) and rebuilds the solid; Cancel forgets them: the
// steps stay and an edited step and the parameters it changed are put back.
//
// The figure is looked up again through its reference at every use; a
// figure deleted meanwhile is simply not found.
#pragma once

#include "document/undo.h"
#include "geometry/selectprim.h"
#include "platform/dialog.h"

#include <memory>
#include <vector>

class CFigure;
class CObject;
class CParamFunction;
class CVexoDoc;

class CSolidEditBox : public CDialog {
public:
    static constexpr UINT IDD = 467;
    static constexpr UINT IDC_STEPS = 1469;
    static constexpr UINT IDC_DELETE_STEP = 1344;

    CSolidEditBox() : CDialog(IDD, nullptr) {}

    // Takes the figure, marks a solid in the 3D view, fills the list and
    // shows the modeless window on top.
    void ShowForSolid(CFigure* figure);
    void SetReference(const CSelectPrim& ref) { m_Ref = ref; }
    // 0, or 1 when the figure is not found or a step cannot be listed.
    int FillList();

    bool OnInitDialog() override;
    void OnControlChange(UINT id) override;
    void OnListDblClk(UINT id) override;
    void OnButton(UINT id) override;
    void OnOK() override;
    void OnCancel() override;

    // The steps the list shows, in order (what FillList listed).
    const std::vector<CParamFunction*>& ListedSteps() const { return m_Listed; }
    // The steps taken out of the list since the editor was shown.
    const std::vector<CParamFunction*>& PendingDeletions() const { return m_Pending; }
    // Selects a listed line as the user's click would (highlighting its faces).
    void SelectLine(int index);
private:
    // The active document at the last look-up (never kept across calls).
    CVexoDoc* m_Doc = nullptr;
    CFigure* FindFigure();
    CParamFunction* SelectedStep();
    // Applies the pending edits and deletions to the figure as one undo step.
    void ApplyChanges(CFigure* figure);
    void ClearHighlight(CFigure* figure);
    // Keeps the figure and its parameters as they are before the first
    // change of this edit.
    void RecordBefore(CFigure* figure);
    // Puts the figure and its parameters back after a cancelled edit.
    void PutBack();
    void Forget();

    CSelectPrim m_Ref;
    std::vector<CParamFunction*> m_Listed;
    std::vector<CParamFunction*> m_Pending;
    // The figure and its part's parameters before the first change; a step
    // edited since (and accepted in its own dialog) sets m_Edited.
    std::unique_ptr<CFigure> m_Before;
    CParamsRecord m_ParamsBefore;
    CVexoDoc* m_BeforeDoc = nullptr;  // compared only, never used
    bool m_Edited = false;
};

// The program's one editor (made on first use).
CSolidEditBox& SolidEditBox();
// Solids open the editor from their properties (double click).
void InstallSolidEditor();
