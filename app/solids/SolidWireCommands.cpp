/*
 * Builds new solids from curves and surfaces that the user picks in the 3D view. A Cmd function
 * starts mouse input and names a Work function as its callback; the Work function picks, asks for
 * sizes where it needs them, and passes them to one of CSolid's create calls. Those calls return
 * nonzero on failure, and the early return then lets the unique_ptr free the solid. The rolled
 * profile needs no pick, so its Cmd function does the whole job. The two-section command is the
 * one that keeps state between clicks.
 */
#include "app/solids/SolidWireCommands.h"

#include "app/boxes/ValueBoxes.h"
#include "app/solids/SolidAdding.h"
#include "app/solids/SolidWireBoxes.h"
#include "curves/figures/contour.h"
#include "curves/figures/linefig.h"
#include "document/layer.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"

#include <memory>

namespace {

constexpr UINT IDS_PICK_LINE = 176;      // "Укажите Линию, пожалуйста"
constexpr UINT IDS_PICK_STRAIGHT = 187;  // "Укажите Прямую, пожалуйста"
constexpr UINT IDS_PICK_GENER = 251;     // "Укажите образующую линию, пожалуйста."
constexpr UINT IDS_PICK_SURFACE = 272;   // "Укажите  пожалуйста, Поверхность."
// Pick filters are bit sets. kMaskSketch is one bit of kMaskCurves (0x7C & 0x40 = 0x40), so
// commands that pick curves also accept sketches. The mask only narrows the pick; the dynamic_cast
// after it decides whether the figure can be used.
constexpr DWORD kMaskCurves = 0x7C;
constexpr DWORD kMaskSketch = 0x40;
constexpr DWORD kMaskFreeSurface = 0x800;
constexpr const char* kBlankLayer = "Раскрой";

// The callback argument carries the clicked view as an untyped pointer, so it must really point to
// a CView3d. When it is null, the document's own 3D view is used.
CView3d* ViewOf(CVexoDoc* doc, void* argument)
{
    return argument ? static_cast<CView3d*>(argument) : doc->GetView3d();
}

// Written only after a box closes with OK, so a cancelled run leaves the last accepted texts as
// the next defaults.
WireCommandTexts g_Texts;
std::unique_ptr<CSheet1Box> g_SheetBox;
std::unique_ptr<CFrameBox> g_FrameBox;
std::unique_ptr<CProfileBox> g_ProfileBox;

// The first sketch of the two-section command, between its two clicks.
CFigure* g_FirstSection = nullptr;

}  // namespace

// Returns the live texts, not a copy: a change made through the reference shows up in the next
// box.
WireCommandTexts& SolidWireTexts() { return g_Texts; }

// The box is made on first use and then kept. WorkSolidSheet refills its names and sizes before
// showing it but leaves m_Side alone, so the last chosen side carries over.
CSheet1Box& SolidSheetBox()
{
    if (!g_SheetBox) g_SheetBox = std::make_unique<CSheet1Box>();
    return *g_SheetBox;
}

CFrameBox& SolidFrameBox()
{
    if (!g_FrameBox) g_FrameBox = std::make_unique<CFrameBox>();
    return *g_FrameBox;
}

CProfileBox& SolidProfileBox()
{
    if (!g_ProfileBox) g_ProfileBox = std::make_unique<CProfileBox>();
    return *g_ProfileBox;
}

// ---- Wire -------------------------------------------------------------------------------------------

int CmdSolidWire(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidWire, IDS_PICK_STRAIGHT, nullptr);
}

void WorkSolidWire(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    // Ending the scan before the pick means a miss ends the command too, and no further click
    // reaches it while the box is open.
    doc->end_scan();
    auto* guide = dynamic_cast<CContour*>(doc->PickFigure(ViewOf(doc, argument), kMaskCurves));
    if (!guide) return;
    CWireBox box;
    box.m_Name = NextParamNames(doc, 1)[0];
    box.m_Diameter = g_Texts.wireDiameter;
    if (RunModalBox(box) != IDOK) return;
    g_Texts.wireDiameter = box.m_Diameter;
    // The parameter is created only after OK, so Cancel adds nothing to the document. It has to
    // exist before CreateWire, which takes the parameter and not the text.
    CParametr* diameter = doc->AddParam(box.m_Name.GetString(), box.m_Diameter.GetString(), nullptr, 0);
    box.WriteParam(doc, diameter);
    auto solid = std::make_unique<CSolid>();
    if (solid->CreateWire(guide, diameter, 0)) return;
    AddSolidWithUndo(doc, std::move(solid));
}

// ---- Cladding ----------------------------------------------------------------------------------------

int CmdSolidCladding(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidCladding, IDS_PICK_SURFACE, nullptr);
}

void WorkSolidCladding(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->end_scan();
    auto* surface = dynamic_cast<CFreeSurface*>(doc->PickFigure(ViewOf(doc, argument), kMaskFreeSurface));
    if (!surface) return;
    // Unlike the other sizes, the thickness goes to CreateCladding as text; no document parameter
    // is made for it here.
    CValueBox box(g_Texts.claddingThickness.GetString());
    if (RunModalBox(box) != IDOK) return;
    g_Texts.claddingThickness = box.m_Text;
    auto solid = std::make_unique<CSolid>();
    if (solid->CreateCladding(static_cast<CSurface*>(surface), box.m_Text.GetString(), 0)) return;
    AddSolidWithUndo(doc, std::move(solid));
}

// ---- Sheet ---------------------------------------------------------------------------------------------

int CmdSolidSheet(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidSheet, IDS_PICK_LINE, nullptr);
}

void WorkSolidSheet(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->end_scan();
    auto* line = dynamic_cast<CContour*>(doc->PickFigure(ViewOf(doc, argument), kMaskCurves));
    if (!line) return;
    CSheet1Box& box = SolidSheetBox();
    // Both names are asked for in one call, because neither parameter exists in the document yet
    // when the second name is needed.
    const std::vector<CString> names = NextParamNames(doc, 2);
    box.m_NameThick = names[0];
    box.m_Thick = g_Texts.sheetThickness;
    box.m_NameDepth = names[1];
    box.m_Depth = g_Texts.sheetDepth;
    if (RunModalBox(box) != IDOK) return;
    g_Texts.sheetThickness = box.m_Thick;
    g_Texts.sheetDepth = box.m_Depth;
    CParametr* thick = doc->AddParam(box.m_NameThick.GetString(), box.m_Thick.GetString(), nullptr, 0);
    CParametr* depth = doc->AddParam(box.m_NameDepth.GetString(), box.m_Depth.GetString(), nullptr, 0);
    auto solid = std::make_unique<CSolid>();
    box.ApplyParams(doc, thick, depth);
    if (solid->CreateSheet(line, thick, depth, box.m_Side, 0)) return;
    if (AddSolidWithUndo(doc, std::move(solid))) return;
    // The flat blank of the sheet for cutting, on its own layer: as long as
    // the line and as wide as the depth.
    auto* blank = new CLineFig(CPoint3d(0, 0, 0), line->GetLength(), depth->m_Value);
    DWORD layer = 0;
    // Nonzero from FindLayer means there is no layer of that name, so it is made here and its
    // number used.
    if (doc->FindLayer(kBlankLayer, layer)) {
        if (CLayer* made = doc->AddLayerByName(kBlankLayer)) layer = made->m_Number;
    }
    blank->SetLayer(layer);
    // A blank the document refuses is still owned here and must be deleted; the solid added before
    // it stays.
    if (doc->AddFigure(blank, 1) != 0) delete blank;
    doc->RedrawActiveView();
}

// ---- Solid between two sections ---------------------------------------------------------------------

int CmdSolidTwoSections(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidTwoSections, IDS_PICK_GENER, nullptr);
}

void WorkSolidTwoSections(int flag, CVexoDoc* doc, void* argument)
{
    // 1 waits for the first section, 2 for the second. It must change together with
    // g_FirstSection, which is set only while state is 2.
    static int state = 1;
    if (!doc) return;
    // A nonzero low word of flag drops a half-finished pick, so the next start begins with the
    // first section again.
    if (flag & 0xFFFF) {
        state = 1;
        g_FirstSection = nullptr;
        return;
    }
    CView3d* view = ViewOf(doc, argument);
    if (state == 1) {
        g_FirstSection = doc->PickFigure(view, kMaskSketch);
        // A miss leaves both the scan and the state as they are, so the user can simply click
        // again.
        if (!g_FirstSection) return;
        state = 2;
        doc->SetMouseInputById(&WorkSolidTwoSections, IDS_PICK_GENER);
        return;
    }
    doc->end_scan();
    // State is reset before anything below can return early; otherwise a failed second pick would
    // make the next run start at its second step.
    state = 1;
    auto* first = dynamic_cast<CContour*>(g_FirstSection);
    g_FirstSection = nullptr;
    auto* second = dynamic_cast<CContour*>(doc->FindFigure2(first, view, kMaskSketch));
    if (!first || !second) return;
    auto solid = std::make_unique<CSolid>();
    if (solid->CreateByTwoSections(first, second, 0)) return;
    AddSolidWithUndo(doc, std::move(solid));
}

// ---- Frame ---------------------------------------------------------------------------------------------

int CmdSolidFrame(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->mouse_input(&WorkSolidFrame, "", doc->GetView3d());
}

void WorkSolidFrame(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    auto* profile = dynamic_cast<CContour*>(doc->PickFigure(ViewOf(doc, argument), kMaskSketch));
    if (!profile) return;
    // Here the scan ends only after a successful pick, so a miss keeps waiting for another click,
    // unlike in WorkSolidWire.
    doc->end_scan();
    CFrameBox& box = SolidFrameBox();
    if (RunModalBox(box) != IDOK) return;
    CParametr* width = doc->AddParam(box.m_NameWidth.GetString(), box.m_Width.GetString(), nullptr, 0);
    CParametr* height = doc->AddParam(box.m_NameHeight.GetString(), box.m_Height.GetString(), nullptr, 0);
    auto solid = std::make_unique<CSolid>();
    if (solid->CreateFrame(profile, width, height, 0)) return;
    AddSolidWithUndo(doc, std::move(solid));
}

// ---- Rolled profile -----------------------------------------------------------------------------------

int CmdSolidRolledProfile(CVexoDoc* doc)
{
    if (!doc) return 1;
    CProfileBox& box = SolidProfileBox();
    if (RunModalBox(box) != IDOK) return 1;
    CParametr* width = doc->AddParamAutoName(box.m_Width.GetString(), nullptr);
    CParametr* height = doc->AddParamAutoName(box.m_Height.GetString(), nullptr);
    CParametr* length = doc->AddParamAutoName(box.m_Length.GetString(), nullptr);
    CParametr* thick = doc->AddParamAutoName(box.m_Thickness.GetString(), nullptr);
    auto solid = std::make_unique<CSolid>();
    // Thickness comes before length here, although the parameters are created in the order length,
    // thickness. All four share one type, so the compiler would not notice a swap.
    if (solid->CreateProfile(box.m_Kind, width, height, thick, length, 0)) return 1;
    return AddSolidWithUndo(doc, std::move(solid));
}
