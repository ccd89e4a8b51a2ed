/*
 * Puts new drawing views and enlarged details on the active sheet, and connects the 2D and 3D
 * windows to the projection code through hooks. A command starts mouse input on the document; its
 * work function is then called for each click and keeps what earlier clicks gave in a file-level
 * state, so one run of each command can be under way at a time. Both commands find their sheet
 * through ActiveSheet, whose lookup can be replaced. An axonometric view takes no click and looks
 * for a free spot on the paper instead.
 */
#include "app/drafting/ViewCommands.h"
#include "app/shell/Views.h"

#include "curves/figures/circle3d.h"
#include "app/boxes/ValueBoxes.h"
#include "document/command_protocol.h"
#include "document/draft.h"
#include "document/vexodoc.h"
#include "drafting/callout.h"
#include "drafting/draft_scale.h"
#include "drafting/viewdraft.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr UINT kNewView = 33080;
constexpr UINT kDetailView = 33093;
constexpr UINT IDS_ENTER_ANCHOR = 178;  // "Введите пожалуйста Точку привязки."
constexpr UINT IDS_MAIN_VIEW = 449;     // "Укажите основной вид, пожалуйста"

// The chosen list index is passed on unchanged as the view kind, so the order here must match the
// kind constants of CViewDraft; index 3 is the projected view.
const char* const kKinds[] = {"Вид Сверху", "Вид Спереди", "Вид Слева", "Проекционный", "Вспомогательный",
                              "Аксанометрия"};

// While null, ActiveSheet falls back to FirstShownSheet.
CDraft* (*g_SheetProvider)(CVexoDoc*, CView2d*) = nullptr;

// Without a view, the first sheet shown in some 2D view is taken; with one, only the sheet shown
// in that view.
CDraft* FirstShownSheet(CVexoDoc* doc, CView2d* view)
{
    if (!doc) return nullptr;
    for (CObject* o : doc->m_Drafts)
        if (auto* d = static_cast<CDraft*>(o); d && d->m_View2d && (!view || d->m_View2d == view)) return d;
    return nullptr;
}

bool ClickPoint(void* view, CPoint3d& p)
{
    return GetInteractionHooks().GetCursorModelPoint2d(static_cast<CView2d*>(view), p);
}

// Where a view placed without a click goes, in sheet coordinates: the
// centre of the first place, scanning the paper inside its frame from the
// top left in 5 mm steps, where its w x h rectangle keeps 5 mm from the
// views already there and from the title block; the paper's centre when
// no such place is left.
CPoint3d FreePlaceOnSheet(const CDraft& sheet, const CViewDraft* placed, double w, double h)
{
    // The scale turns sheet units into paper millimetres: at 0.5 a view 100 wide takes 50 mm. A
    // scale of zero or less counts as 1, which also keeps the divisions below valid.
    const double s = sheet.m_Scale > 0.0 ? sheet.m_Scale : 1.0;
    // Paper millimetres from here on.
    w *= s;
    h *= s;
    constexpr double kLeft = 20.0, kMargin = 5.0, kGap = 5.0;
    constexpr double kStampWidth = 185.0, kStampHeight = 55.0;
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> taken;
    for (CObject* o : sheet.m_Views) {
        auto* v = DynamicDowncast<CViewDraft>(o);
        // The view being placed is already on the sheet, so it must be skipped or it would block
        // its own place.
        if (!v || v == placed) continue;
        CPoint3d c[4];
        v->GetScaledRect(c);
        taken.push_back({std::min(c[0].x, c[2].x) * s, std::min(c[0].y, c[2].y) * s, std::max(c[0].x, c[2].x) * s,
                         std::max(c[0].y, c[2].y) * s});
    }
    // The title block sits in the lower right corner of the frame: on paper 420 wide it covers x
    // from 230 to 415 and y from 5 to 60.
    if (sheet.m_ShowStamp)
        taken.push_back({sheet.m_Width - kMargin - kStampWidth, kMargin, sheet.m_Width - kMargin,
                         kMargin + kStampHeight});
    // The comparisons are strict, so a gap of exactly 5 mm passes: a box starting at 105 is clear
    // of one ending at 100.
    const auto clear = [&](const Box& b) {
        for (const Box& t : taken)
            if (b.x0 < t.x1 + kGap && t.x0 - kGap < b.x1 && b.y0 < t.y1 + kGap && t.y0 - kGap < b.y1) return false;
        return true;
    };
    const double xMax = sheet.m_Width - kMargin, yMin = kMargin;
    // Rows go downwards and each is scanned from left to right. On paper 297 high the first top
    // edge is 287, and x starts at 25. A view too big for the frame never enters the loops and
    // gets the paper's centre.
    for (double top = sheet.m_Height - kMargin - kGap; top - h >= yMin + kGap; top -= 5.0)
        for (double x = kLeft + kGap; x + w <= xMax - kGap; x += 5.0) {
            const Box b{x, top - h, x + w, top};
            // Dividing by 2s takes the middle and returns to sheet units: from 25 to 75 mm at
            // scale 0.5 gives 100.
            if (clear(b)) return CPoint3d((b.x0 + b.x1) / (2.0 * s), (b.y0 + b.y1) / (2.0 * s), 0.0);
        }
    return CPoint3d(sheet.m_Width / (2.0 * s), sheet.m_Height / (2.0 * s), 0.0);
}

// ---- "Новый Вид" --------------------------------------------------------------

// After a new view the sheet fits its window again, the view included.
void RedrawFitted(CDraft* sheet, CView2d* view)
{
    // The fit happens at the next paint, so it is requested before the redraw. The sheet's view is
    // touched only if it is still live.
    if (sheet && IsLiveView2d(sheet->m_View2d)) sheet->m_View2d->FitSheetOnNextPaint();
    GetInteractionHooks().Redraw2d(view);
}

struct NewViewState {
    int kind = 0;
    CViewDraft* main = nullptr;  // kind 3, after the first click
} g_NewView;

void WorkNewView(int flag, CVexoDoc* doc, void* view)
{
    if (!doc || flag == 1) return;
    CPoint3d p;
    if (!ClickPoint(view, p)) return;
    CDraft* sheet = ActiveSheet(doc, static_cast<CView2d*>(view));
    if (!sheet) {
        doc->end_scan();
        ErrorBox("Not created Draft");
        return;
    }
    // A projected view takes two clicks. The first picks the nearest view as its base and returns
    // with the input still running; the second gives the place. If no view is found, the input
    // ends.
    if (g_NewView.kind == CViewDraft::kProjected && !g_NewView.main) {
        g_NewView.main = dynamic_cast<CViewDraft*>(sheet->FindNearestView(p));
        if (!g_NewView.main) {
            doc->end_scan();
            ErrorBox("Not Founded View!");
        }
        return;
    }
    doc->end_scan();
    if (g_NewView.kind == CViewDraft::kProjected) AddAuxiliaryView(sheet, g_NewView.main, p, doc);
    else PlaceNewView(doc, sheet, g_NewView.kind, p);
    g_NewView.main = nullptr;
    RedrawFitted(sheet, static_cast<CView2d*>(view));
}

int CmdNewView(CVexoDoc* doc)
{
    // The sheet is checked before the dialog, so nobody picks a kind that has nowhere to go.
    if (!doc || !ActiveSheet(doc, nullptr)) {
        ErrorBox("Not created Draft");
        return 1;
    }
    CViewAddBox box;
    if (box.DoModal() != IDOK) return 0;
    return StartNewView(doc, box.m_Kind);
}

// ---- "Добавить дополнительный вид" --------------------------------------------

bool AskDetailScaleInDialog(double& scale)
{
    CAuxViewBox box;
    if (box.DoModal() != IDOK) return false;
    scale = box.Scale();
    return true;
}

// Held as a pointer so that the question can be replaced; SetDetailScaleQuestion puts the dialog
// back when given null, so this is never null.
bool (*g_AskDetailScale)(double&) = &AskDetailScaleInDialog;

struct DetailState {
    bool haveCentre = false;
    CPoint3d centre;
} g_Detail;

// The first click fixes the circle's centre and the second a point on its rim; the distance
// between them is the radius.
void WorkDetailView(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    if (flag == 1) {
        g_Detail = DetailState{};
        return;
    }
    CPoint3d p;
    if (!ClickPoint(view, p)) return;
    CDraft* sheet = ActiveSheet(doc, static_cast<CView2d*>(view));
    if (!sheet) {
        doc->end_scan();
        ErrorBox("Not created Draft");
        return;
    }
    if (!g_Detail.haveCentre) {
        g_Detail.haveCentre = true;
        g_Detail.centre = p;
        return;
    }
    doc->end_scan();
    const double r = g_Detail.centre.DistanceTo(p);
    // Two clicks on the same point give no circle, and this is refused before anything is added to
    // the sheet. Written this way, the test also catches a NaN.
    if (!(r > 0.0)) {
        ErrorBox("Change Radius!");
        return;
    }
    CCircle3D circle(g_Detail.centre, r);
    // The callout's label goes beside the circle, up and to the right.
    PlaceCallout(sheet, circle, g_Detail.centre + CPoint3d(r * 1.5, r * 1.5, 0));
    double scale = 1.0;
    if (g_AskDetailScale(scale)) {
        // AddDetailView needs a contour on the heap that outlives this function; when it makes no
        // view, the contour is still owned here and is freed.
        auto* contour = new CCircle3D(circle);
        if (!AddDetailView(sheet, contour, scale)) delete contour;
    }
    GetInteractionHooks().Redraw2d(static_cast<CView2d*>(view));
}

}  // namespace

int CmdDetailView(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkDetailView, IDS_ENTER_POINT, nullptr);
}

// ---- Dialogs -------------------------------------------------------------------

bool CViewAddBox::OnInitDialog()
{
    // The items go in before the base call, so that the index set by the data exchange has entries
    // to select.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_KIND)))
        for (const char* k : kKinds) combo->AddString(k);
    return CDialog::OnInitDialog();
}

void CViewAddBox::DoDataExchange(CDataExchange* dx) { DDX_CBIndex(dx, IDC_KIND, m_Kind); }

bool CAuxViewBox::OnInitDialog()
{
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SCALE_LIST))) {
        int n = 0;
        const CDraftScaleItem* items = DraftScaleItems(n);
        for (int i = 0; i < n; ++i) combo->AddString(items[i].text);
    }
    return CDialog::OnInitDialog();
}

void CAuxViewBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NAME, m_Name);
    // The index only serves to fill in the scale text; Scale() reads the text alone.
    DDX_CBIndex(dx, IDC_SCALE_LIST, m_Item);
    DDX_Text(dx, IDC_SCALE, m_ScaleText);
}

void CAuxViewBox::OnScaleChosen()
{
    int n = 0;
    const CDraftScaleItem* items = DraftScaleItems(n);
    // With nothing selected the index is out of range and the typed text stays.
    if (m_Item >= 0 && m_Item < n) m_ScaleText = FormatDraftScale(items[m_Item].value);
}

double CAuxViewBox::Scale() const
{
    // "1:1" and the like read as the item chosen; a typed number as itself.
    int n = 0;
    // The list is compared first because strtod stops at the colon: a "1:2" matching no item would
    // read as 1. Text without a leading number, zero and negative values also give 1.
    const CDraftScaleItem* items = DraftScaleItems(n);
    for (int i = 0; i < n; ++i)
        if (m_ScaleText == items[i].text) return items[i].value;
    char* end = nullptr;
    const double v = std::strtod(m_ScaleText.GetString(), &end);
    return (end != m_ScaleText.GetString() && v > 0.0) ? v : 1.0;
}

// ---- Work ----------------------------------------------------------------------

int StartNewView(CVexoDoc* doc, int kind)
{
    if (!doc) return 1;
    // Starting afresh drops a base view left from a run that was not finished.
    g_NewView = NewViewState{kind, nullptr};
    if (kind == CViewDraft::kAxonometric) {
        CDraft* sheet = ActiveSheet(doc, nullptr);
        // PlaceNewView returns null for a null sheet, so the sheet is dereferenced only when it
        // exists.
        if (PlaceNewView(doc, sheet, kind, CPoint3d()) && sheet->m_View2d) RedrawFitted(sheet, sheet->m_View2d);
        return 0;
    }
    return doc->MouseInputById(&WorkNewView, kind == CViewDraft::kProjected ? IDS_MAIN_VIEW : IDS_ENTER_ANCHOR,
                               nullptr);
}

void SetDetailScaleQuestion(bool (*ask)(double& scale)) { g_AskDetailScale = ask ? ask : &AskDetailScaleInDialog; }

void SetActiveSheetProvider(CDraft* (*provider)(CVexoDoc*, CView2d*)) { g_SheetProvider = provider; }

CDraft* ActiveSheet(CVexoDoc* doc, CView2d* view)
{
    return g_SheetProvider ? g_SheetProvider(doc, view) : FirstShownSheet(doc, view);
}

CViewDraft* PlaceNewView(CVexoDoc* doc, CDraft* sheet, int kind, const CPoint3d& click)
{
    if (!doc || !sheet) return nullptr;
    auto view = std::make_unique<CViewDraft>(kind, doc);
    // A nonzero result means the projection failed; the view is then freed and the sheet stays
    // untouched.
    if (view->Project(doc)) return nullptr;
    CViewDraft* v = view.release();
    sheet->AddView(v);
    CPoint3d c[4];
    v->GetScaledRect(c);
    // A view placed without a click (the axonometric one) finds its own
    // free place on the paper.
    const CPoint3d at = kind != CViewDraft::kAxonometric
                            ? click
                            : FreePlaceOnSheet(*sheet, v, std::fabs(c[2].x - c[0].x), std::fabs(c[2].y - c[0].y));
    // Corners 0 and 2 are opposite, so their mean is the centre: (0,0) and (40,20) give (20,10),
    // which is moved onto the target point.
    v->MoveTo((c[0] + c[2]) * 0.5, at);
    return v;
}

CLeadView* PlaceCallout(CDraft* sheet, const CCircle3D& circle, const CPoint3d& click)
{
    if (!sheet) return nullptr;
    auto* callout = new CLeadView;
    callout->Build(circle.Center(), circle.Radius(), click, "A");
    // From here the callout is one of the sheet's figures, so the returned pointer is not the
    // caller's to delete.
    sheet->m_Figures.Add(callout);
    return callout;
}

void RegisterViewCommands(CVexoDoc* doc)
{
    // The first command stands for both: once it is registered, a repeated call does nothing.
    if (!doc || doc->HasCommand(kNewView)) return;
    const std::pair<UINT, int (*)(CVexoDoc*)> table[] = {
        {kNewView, &CmdNewView},
        {kDetailView, &CmdDetailView},
    };
    // The handlers keep the bare document pointer, so they must not be run after the document is
    // gone.
    for (const auto& [id, handler] : table) doc->OnCommand(id, [doc, handler = handler] { handler(doc); });
}

void InstallViewHooks()
{
    // The drawing views' anchors and the detail circle are clicked in a 2D view.
    AcceptView2dClicks(&WorkNewView);
    AcceptView2dClicks(&WorkDetailView);
    // Progress in the status bar, a step at each whole tenth.
    SetViewProgressHook([last = -1](int done, int total) mutable {
        // Integer division gives whole tenths: 37 of 120 is 3, shown as 30%. A total of zero
        // counts as finished. The status text changes only when the tenth does.
        const int tenth = total > 0 ? done * 10 / total : 10;
        if (tenth == last) return;
        last = tenth;
        SetStatusText(FormatString("Wait, please %d%%", tenth * 10).GetString());
    });
    SetViewScaleQuestion([](const char* text, double& value) {
        CValueBox box(text);
        if (box.DoModal() != IDOK) return false;
        char* end = nullptr;
        const double v = std::strtod(box.m_Text.GetString(), &end);
        // Text that does not begin with a number counts as no answer, and the caller's value stays
        // as it was.
        if (end == box.m_Text.GetString()) return false;
        value = v;
        return true;
    });
    SetViewAxesHook([](CVexoDoc* doc, CPoint3d& X, CPoint3d& Y, CPoint3d& Z) {
        // The axes come from the document's 3D view; without one the hook returns false and leaves
        // them unset.
        CView3d* view = doc ? doc->GetView3d() : nullptr;
        if (!view) return false;
        view->GetViewAxes(X, Y, Z);
        return true;
    });
}
