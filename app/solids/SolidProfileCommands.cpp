/*
 * Builds solids and profile constructions by moving sections along guides. The sweep and the
 * construction are click commands: the Cmd function installs a Work function, which steps through
 * a global state, 1 for the section and 2 for the guide. Calls whose flag has a non-zero low word
 * set the starting state; clicks advance it. Picked sections are held as ids and looked up again
 * at the last click, because the document can change in between. The profile-line command takes no
 * clicks and works on the selection after one dialog.
 */
#include "app/solids/SolidAdding.h"
#include "app/solids/SolidProfileCommands.h"

#include "app/boxes/ValueBoxes.h"
#include "app/solids/SolidProfileBoxes.h"
#include "architecture/smartline.h"
#include "curves/figures/linefig.h"
#include "document/command_protocol.h"
#include "document/pick_view.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/collections.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"
#include "view3d/core/picker.h"
#include "view3d/window/View3d.h"

#include <memory>
#include <vector>

namespace {

constexpr UINT IDS_PICK_SKETCH = 281;          // "Укажите, пожалуйста Эскиз."
constexpr UINT IDS_PICK_PROFILE_SECTION = 544;  // "Укажите, пожалуйста эскиз сечения профиля"
constexpr DWORD kMaskSketch = 0x40;
constexpr DWORD kMaskCurves = 0x7C;
constexpr const char* kPickGuide = "Укажите направляющую. Для автоориентации сечения нажмите Ctrl или Shift";

// A figure remembered between clicks by its identity, so that one an undo
// took away meanwhile is found missing rather than used.
struct FigureRef {
    CPartID part;
    DWORD id = 0;
    explicit FigureRef(const CFigure* f) : part(f->m_PartID), id(f->m_ID) {}
    CFigure* Get(CVexoDoc* doc) const { return doc ? doc->GetFigure(part, id) : nullptr; }
};

CView3d* ViewOf(CVexoDoc* doc, void* argument)
{
    auto* view = static_cast<CView3d*>(argument);
    return view ? view : doc->GetView3d();
}

// ---- Swept ---------------------------------------------------------------------------

struct SweptState {
    int state = 1;
    std::vector<FigureRef> sections;
} g_Swept;

bool HeldCtrlOrShift(CView3d* view)
{
    // Tests the flags the picker holds in m_DownFlags. Without a view or a picker the answer is
    // false, which gives the plain sweep.
    CPickView* picker = view ? GetInteractionHooks().GetPicker(view) : nullptr;
    return picker && (picker->m_DownFlags & (view3d::kKeyShift | view3d::kKeyControl));
}

void FinishSwept(CVexoDoc* doc, CFigure* guide, bool placed)
{
    // Sections that have gone since they were picked are left out, and the sweep goes on with the
    // rest. The global list is emptied before the early returns, so nothing carries over into the
    // next run.
    std::vector<CFigure*> sections;
    for (const FigureRef& r : g_Swept.sections)
        if (CFigure* f = r.Get(doc)) sections.push_back(f);
    g_Swept.sections.clear();
    if (sections.empty()) return;
    auto solid = std::make_unique<CSolid>();
    int failed = 1;
    if (placed) {
        CParamDataProfileConstruction rec;
        // The guide goes in first and the section second, the same order as in
        // WorkSolidProfileConstruction. Of several sections, just the last is used here.
        rec.AddFigure(guide);
        rec.AddFigure(sections.back());
        rec.Edit(solid.get());
        failed = solid->CreateSweptEx(&rec, 0);
    } else {
        CObArray list;
        for (CFigure* f : sections) list.Add(f);
        failed = solid->CreateSwept(&list, dynamic_cast<CContour*>(guide), 1, 0);
    }
    if (failed) return;
    AddSolidWithUndo(doc, std::move(solid));
}

// ---- Profile construction ----------------------------------------------------------------

struct ConstructionState {
    int state = 1;
    std::unique_ptr<FigureRef> section;
} g_Construction;

std::unique_ptr<CProfileBox> g_ProfileLineBox;

}  // namespace

int CmdSolidSwept(CVexoDoc* doc)
{
    if (!doc) return 1;
    // The list is filled before the input is installed, because WorkSolidSwept takes its starting
    // state from it: two selected smart lines start it at 2, so the first click is the guide; an
    // empty list starts it at 1.
    g_Swept.sections.clear();
    if (doc->GetNumSelection() > 0) {
        std::vector<CFigure*> selected;
        doc->GetSelectedFigures(selected);
        for (CFigure* f : selected)
            if (dynamic_cast<CSmartLine*>(f)) g_Swept.sections.emplace_back(f);
        doc->FreeSelected();
    }
    if (!g_Swept.sections.empty()) return doc->mouse_input(&WorkSolidSwept, kPickGuide, nullptr);
    return doc->MouseInputById(&WorkSolidSwept, IDS_PICK_SKETCH, nullptr);
}

void WorkSolidSwept(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Swept.state = g_Swept.sections.empty() ? 1 : 2;
        return;
    }
    CView3d* view = ViewOf(doc, argument);
    if (g_Swept.state == 1) {
        CFigure* f = doc->PickFigure(view, kMaskSketch);
        if (!f) {
            doc->end_scan();
            return;
        }
        g_Swept.sections.emplace_back(f);
        g_Swept.state = 2;
        SetStatusText(kPickGuide);
        return;
    }
    // Input and state are reset before the guide is tested, so each way out below leaves the
    // command ready for a new start.
    doc->end_scan();
    g_Swept.state = 1;
    CFigure* last = g_Swept.sections.empty() ? nullptr : g_Swept.sections.back().Get(doc);
    CFigure* guide = doc->PickFigure(view, kMaskCurves);
    // The click may hit the section instead of the guide; a second search then looks for another
    // figure there. The comparison covers the last section, not earlier ones.
    if (guide && guide == last) guide = doc->FindFigure2(guide, view, kMaskCurves);
    if (!guide || guide == last) {
        g_Swept.sections.clear();
        return;
    }
    FinishSwept(doc, guide, HeldCtrlOrShift(view));
}

int CmdSolidProfileConstruction(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidProfileConstruction, IDS_PICK_PROFILE_SECTION, nullptr);
}

void WorkSolidProfileConstruction(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        // A restart drops a section left from a run that was broken off after its first click.
        g_Construction.state = 1;
        g_Construction.section.reset();
        return;
    }
    CView3d* view = ViewOf(doc, argument);
    if (g_Construction.state == 1) {
        CFigure* f = doc->PickFigure(view, kMaskSketch);
        if (!f) {
            doc->end_scan();
            return;
        }
        g_Construction.section = std::make_unique<FigureRef>(f);
        g_Construction.state = 2;
        return;
    }
    doc->end_scan();
    g_Construction.state = 1;
    CFigure* section = g_Construction.section ? g_Construction.section->Get(doc) : nullptr;
    // Dropped once the figure is looked up, so the returns below keep nothing for the next run.
    g_Construction.section.reset();
    if (!section) return;
    CFigure* guide = doc->PickFigure(view, kMaskSketch);
    if (guide == section) guide = doc->FindFigure2(guide, view, kMaskSketch);
    if (!guide || guide == section) return;
    auto construction = std::make_unique<CProfileConstruction>();
    CParamDataProfileConstruction rec;
    rec.AddFigure(guide);
    rec.AddFigure(section);
    rec.Edit(construction.get());
    if (construction->Build(&rec, 0)) {
        doc->RedrawActiveView();
        return;
    }
    // AddFigure returns 0 when the document takes the figure, and release then gives up ownership.
    // On a refusal the unique_ptr still holds the construction and frees it.
    if (doc->AddFigure(construction.get(), 0) == 0) construction.release();
    doc->RedrawActiveView();
}

CProfileBox& SolidProfileLineBox()
{
    if (!g_ProfileLineBox) g_ProfileLineBox = std::make_unique<CProfileBox>();
    return *g_ProfileLineBox;
}

int CmdSolidProfileLine(CVexoDoc* doc)
{
    if (!doc) return 1;
    if (doc->GetNumSelection() == 0) {
        SetStatusText("Нужно предварительно выбрать линию");
        return 1;
    }
    CProfileBox& box = SolidProfileLineBox();
    if (RunModalBox(box) != IDOK) return 1;
    // One set of parameters serves the whole run: three selected lines give three solids built on
    // the same width, height and thickness. The box's length isn't read here.
    CParametr* width = doc->AddParamAutoName(box.m_Width.GetString(), nullptr);
    CParametr* height = doc->AddParamAutoName(box.m_Height.GetString(), nullptr);
    CParametr* thickness = doc->AddParamAutoName(box.m_Thickness.GetString(), nullptr);
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    int made = 0;
    // The profiles are undone together, as the one command that made them.
    doc->BeginUndoGroup();
    for (CFigure* f : selected) {
        auto* line = dynamic_cast<CLineFig*>(f);
        // Figures that aren't polylines, and lines whose profile can't be built, are passed over
        // without ending the run, so EndUndoGroup is still reached.
        if (!line) continue;
        auto solid = std::make_unique<CSolid>();
        if (solid->CreateProfileByLine(line, box.m_Kind, width, height, thickness, 0)) continue;
        if (doc->AddFigure(solid.get(), 1) == 0) {
            solid.release();
            ++made;
        }
    }
    doc->EndUndoGroup();
    doc->FreeSelected();
    doc->RedrawActiveView();
    return made ? 0 : 1;
}
