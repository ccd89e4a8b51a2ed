/*
 * Connects the drawing code to the rest of the program through the function table kDraftingArea.
 * Install fills program-wide callback slots with this area's dialogs, text makers and lookups,
 * while RegisterCommands adds command handlers to one document. Handlers that need a 2D view ask
 * for the active one each time they run, so they follow the user from tab to tab and hold no view
 * pointer.
 */
#include "app/drafting/DraftingArea.h"

#include "app/drafting/DimensionCommands.h"
#include "app/drafting/DraftBox.h"
#include "app/drafting/DrawCommands.h"
#include "app/drafting/TextBox.h"
#include "app/drafting/ViewCommands.h"
#include "app/shell/MainFrm.h"
#include "app/shell/Views.h"
#include "annotation/dimension.h"
#include "annotation/grid2d.h"
#include "annotation/text.h"
#include "annotation/text_multi.h"
#include "document/draft.h"
#include "drafting/callout.h"
#include "drafting/viewdraft.h"
#include "exchange/dxf.h"

#include <cmath>
#include "document/vexodoc.h"

namespace {

constexpr UINT kCmdNewDraft = 33060;  // "Чертеж"
constexpr UINT kCmdText = 33081;      // "Строка"
constexpr UINT kCmdKnots = 32905;     // "Рисовать Узлы"

// The 2D view the user works in, when the active view is one.
CView2d* ActiveView2d()
{
    CMainFrame* frame = GetMainFrame();
    // The result is null without a main frame and also when the active view is of another kind, so
    // callers must allow for null.
    return frame ? DynamicDowncast<CView2d>(frame->GetActiveView()) : nullptr;
}

// Each HasCommand test keeps a handler the document already has, so a repeated call adds no second
// one. Several handlers capture the bare document pointer and are valid only while that document
// lives.
void RegisterCommands(CVexoDoc* doc)
{
    if (!doc) return;
    RegisterViewCommands(doc);
    if (!doc->HasCommand(kCmdNewDraft)) doc->OnCommand(kCmdNewDraft, [doc] { CmdNewDraft(doc); });
    if (!doc->HasCommand(kCmdText)) {
        doc->OnCommand(kCmdText, [] { CmdSheetText(ActiveView2d()); });
        doc->OnUpdateCommand(kCmdText, [](CCmdUI* ui) { ui->Enable(ActiveView2d() != nullptr); });
    }
    if (!doc->HasCommand(kCmdTextLine)) doc->OnCommand(kCmdTextLine, [doc] { CmdTextLine(doc, ActiveView2d()); });
    if (!doc->HasCommand(kCmdTextSize)) doc->OnCommand(kCmdTextSize, [doc] { CTextBox::ApplyToSelectedTexts(doc); });
    for (UINT id : {kCmdDimHorizontal, kCmdDimVertical, kCmdDimAligned, kCmdDimAngular, kCmdDimMove, kCmdDimRadial,
                    kCmdDimPerpendicular, kCmdDimDiameter}) {
        if (doc->HasCommand(id)) continue;
        // The id is captured by value, since the loop variable changes with each pass; one handler
        // body thus serves all eight dimension commands.
        doc->OnCommand(id, [id] { CmdDimension(ActiveView2d(), id); });
        doc->OnUpdateCommand(id, [](CCmdUI* ui) { ui->Enable(ActiveView2d() != nullptr); });
    }
    if (!doc->HasCommand(draw2d::kCmdDeleteSheet)) {
        doc->OnCommand(draw2d::kCmdDeleteSheet, [doc] { DeleteShownSheet(doc, ActiveView2d()); });
        doc->OnUpdateCommand(draw2d::kCmdDeleteSheet, [](CCmdUI* ui) {
            CView2d* v = ActiveView2d();
            // Having a 2D view is not enough here: the command is enabled only while that view
            // shows a sheet.
            ui->Enable(v && v->GetDraft());
        });
    }
    if (!doc->HasCommand(kCmdKnots)) {
        doc->OnCommand(kCmdKnots, [] {
            if (CView2d* v = ActiveView2d()) {
                // The flag belongs to the view, so knots can be on in one tab and off in another,
                // and the check mark follows the active tab.
                v->m_DrawKnots = v->m_DrawKnots ? 0 : 1;
                v->RedrawWindow();
            }
        });
        doc->OnUpdateCommand(kCmdKnots, [](CCmdUI* ui) {
            CView2d* v = ActiveView2d();
            ui->Enable(v != nullptr);
            ui->SetCheck(v && v->m_DrawKnots ? 1 : 0);
        });
    }
}

// The sheet the drawing commands work on: the one the 2D view shows, else
// the one of the active 2D view, else the first sheet shown in any.
CDraft* SheetOfView(CVexoDoc* doc, CView2d* view)
{
    if (view && view->GetDraft()) return view->GetDraft();
    if (CView2d* active = ActiveView2d(); active && active->GetDraft()) return active->GetDraft();
    // Only the last search needs the document; the two lookups above work without one.
    if (!doc) return nullptr;
    for (CObject* o : doc->m_Drafts)
        if (auto* d = static_cast<CDraft*>(o); d && d->m_View2d) return d;
    return nullptr;
}

void Install()
{
    // The wrapper drops EditDraft's result, so the caller cannot tell a cancelled dialog from an
    // accepted one.
    SetSheetEditor([](CDraft* sheet, CView2d* view) { EditDraft(sheet, view); });
    SetTextEditor(&EditTextInBox);
    // A dimension measured on a drawing view writes the model's size: its
    // value over the view's scale on the sheet.
    SetDimensionScaleLookup([](CVexoDoc* doc, DWORD sheetId, DWORD viewId) {
        // With a factor of 0.5, a length of 50 on the sheet is written as 100. A missing document,
        // sheet or view, or a view that is no CViewDraft, gives 1.0 and leaves the value as
        // measured.
        const CDraft* sheet = doc ? doc->FindDraft(sheetId) : nullptr;
        auto* view = sheet ? DynamicDowncast<CViewDraft>(sheet->FindView(viewId)) : nullptr;
        return view ? view->SheetFactor() : 1.0;
    });
    SetTableFramer([](CGrid2D* table) {
        // The table becomes the only framed figure of the active 2D view; without such a view
        // nothing is framed.
        if (CView2d* v = ActiveView2d()) v->m_Container.SetFigures({table});
    });
    // These commands are installed on each view, unlike those of RegisterCommands, which belong to
    // the document.
    SetView2dCommandInstaller(&InstallDrawCommands);
    InstallViewHooks();
    SetActiveSheetProvider(&SheetOfView);
    SetCalloutTextFactory([](const CPoint3d& at, const char* text, double height) {
        // The height is passed as a whole number: 2.4 becomes 2 and 3.5 becomes 4.
        return MakeTextFigure(text, at, static_cast<int>(std::lround(height)), 0);
    });
    SetDxfTextMaker(&MakeTextFigure);
    SetDxfMultiTextMaker(&MakeMultiTextFigure);
}

void Exit() { DropTextCommandBox(); }

}  // namespace

// The entries are matched by position, so each null must stay in place to keep the later functions
// in their slots.
const AppArea kDraftingArea = {
    "drafting", &Install, nullptr, &RegisterCommands, nullptr, nullptr, nullptr, &Exit,
};
