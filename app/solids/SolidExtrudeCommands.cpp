/*
 * Builds solids from sketches, contours and free surfaces and adds them to the document under
 * undo. Extrusion works on the current selection when more than one figure is selected, and
 * otherwise on one sketch picked with the mouse. Revolving takes two calls of its work function,
 * the pick and then the line box's confirmation, with contour and axis kept in a static state
 * between them. The solid operations report failure with a nonzero result, and the new solid is
 * then dropped.
 */
#include "app/solids/SolidExtrudeCommands.h"

#include "app/boxes/LineBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/solids/SolidAdding.h"
#include "app/solids/SolidExtrudeBoxes.h"
#include "architecture/smartline.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"
#include "view3d/window/View3d.h"

#include <memory>
#include <vector>

namespace {

constexpr UINT IDS_PICK_LINE = 187;    // "Укажите Прямую, пожалуйста"
constexpr UINT IDS_PICK_SKETCH = 281;  // "Укажите, пожалуйста Эскиз."
constexpr DWORD kMaskSketch = 0x40;

// Kept after the first use, so flags such as m_Reverse and m_Single start a run as the last one
// left them.
std::unique_ptr<CExtrudeBox> g_ExtrudeBox;
std::unique_ptr<CExtrudeBox> g_ExtrudeLinesBox;

// The texts the several-sketch extrusion remembers between runs.
CString g_LinesDist1 = "0";
CString g_LinesDist2 = "50";

struct RevolveState {
    int step = 1;
    CSelectPrim contour;
    CPoint3d axisPoint{0.0, 0.0, 0.0};
    CPoint3d axisDir{1.0, 0.0, 0.0};
};

RevolveState& Revolve()
{
    static RevolveState state;
    return state;
}

// A parameter the extrusion shares under a fixed name ("pd1", "Angle"):
// made with the expression when the table has none of that name yet. An
// existing one is bound to solids extruded before, so it is left alone
// and the new extrusion gets a fresh parameter of its own.
CParametr* SharedOrFresh(CVexoDoc* doc, const char* name, const char* expression)
{
    CTableParams* table = doc->GetParamTable(CPartID());
    if (table && table->FindParam(name)) return doc->AddParamAutoName(expression, nullptr);
    return doc->AddParam(name, expression, nullptr, 0);
}

void ClearTemporaries(CVexoDoc* doc)
{
    if (CView3d* view = doc->GetView3d()) view->ClearTemporaries();
}

// Runs the dialog once for all selected smart lines and makes one joint solid or one solid per
// line, as m_Single says. Figures of other kinds are dropped: two selected figures with no smart
// line among them end here with 1, before the dialog.
int ExtrudeSeveral(CVexoDoc* doc)
{
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    CObArray lines;
    for (CFigure* f : selected)
        if (auto* line = dynamic_cast<CSmartLine*>(f)) lines.Add(line);
    doc->FreeSelected();
    if (lines.GetSize() == 0) return 1;
    auto* first = static_cast<CSmartLine*>(lines[0]);

    CExtrudeBox& box = SolidExtrudeLinesBox();
    box.m_pDoc = doc;
    box.m_Sketch = first;
    const std::vector<CString> names = NextParamNames(doc, 2);
    box.m_NameDist1 = names[0];
    box.m_NameDist2 = names[1];
    // The texts come from the globals, which only OK updates, so a cancelled entry is not offered
    // next time.
    box.m_Dist1 = g_LinesDist1;
    box.m_Dist2 = g_LinesDist2;
    ShowExtrusionArrow(doc, *first, box.m_Reverse ? 1 : 0);
    const INT_PTR answer = RunModalBox(box);
    // The box outlives this call, so the borrowed sketch pointer must not stay in it. The arrow
    // goes on OK and Cancel alike.
    box.m_Sketch = nullptr;
    ClearTemporaries(doc);
    if (answer != IDOK) return 1;
    g_LinesDist1 = box.m_Dist1;
    g_LinesDist2 = box.m_Dist2;
    CParametr* d1 = doc->AddParam(box.m_NameDist1.GetString(), box.m_Dist1.GetString(), nullptr, 0);
    CParametr* d2 = doc->AddParam(box.m_NameDist2.GetString(), box.m_Dist2.GetString(), nullptr, 0);
    CParametr* angle = SharedOrFresh(doc, "Angle", "0");
    // The null angle makes ApplyParams leave the slope parameter's expression alone.
    box.ApplyParams(doc, d1, d2, nullptr);
    const int reverse = box.m_Reverse ? 1 : 0;

    if (box.m_Single) {
        auto solid = std::make_unique<CSolid>();
        if (solid->ExtrudeLines(&lines, reverse, d1, d2, 0)) return 1;
        return AddSolidWithUndo(doc, std::move(solid));
    }
    // One solid per line, all in one undo step; the first failure ends the
    // run and keeps those made so far.
    int result = 0;
    doc->BeginUndoGroup();
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        auto* line = static_cast<CSmartLine*>(lines[i]);
        auto solid = std::make_unique<CSolid>();
        // The record names its parameters by id, with 0 for one that could not be made.
        CParamDataExtrude record(CSelectPrim(line), d1 ? d1->m_Id : 0, d2 ? d2->m_Id : 0, angle ? angle->m_Id : 0,
                                 static_cast<BYTE>(reverse));
        if (solid->Extrude(&record, 0)) {
            ErrorBox("Imposible to create profile\nSorry");
            result = 1;
            break;
        }
        // AddFigure takes a raw pointer, so the unique_ptr lets go first; after a nonzero result
        // the solid still belongs to this function, which deletes it.
        CSolid* s = solid.release();
        if (doc->AddFigure(s, 1) != 0) {
            delete s;
            result = 1;
            break;
        }
        doc->UndoCollectAdded(s);
    }
    // Both breaks land here, so the group opened above is closed after a failure too.
    doc->EndUndoGroup();
    doc->RedrawActiveView();
    return result;
}

// The parameters are made before the dialog, since SetParams fills the fields from them. An open
// sketch only brings a message and the run goes on.
void ExtrudeSketch(CVexoDoc* doc, CSmartLine* sketch)
{
    if (!sketch->IsClosed()) InfoBox("Gener Line Is not Closed!!");
    CExtrudeBox& box = SolidExtrudeBox();
    box.m_pDoc = doc;
    ShowExtrusionArrow(doc, *sketch, box.m_Reverse ? 1 : 0);
    CParametr* first = SharedOrFresh(doc, "pd1", "0");
    CParametr* second = doc->AddParamAutoName("20", nullptr);
    CParametr* angle = SharedOrFresh(doc, "Angle", "0");
    box.m_Sketch = sketch;
    box.SetParams(first, second, angle, box.m_Reverse ? 1 : 0);
    const INT_PTR answer = RunModalBox(box);
    box.m_Sketch = nullptr;
    ClearTemporaries(doc);
    if (answer != IDOK) return;
    // The typed texts must reach the parameters before Extrude, because the record below carries
    // only their ids.
    box.ApplyParams(doc, first, second, angle);
    auto solid = std::make_unique<CSolid>();
    CParamDataExtrude record(CSelectPrim(sketch), first ? first->m_Id : 0, second ? second->m_Id : 0,
                             angle ? angle->m_Id : 0, static_cast<BYTE>(box.m_Reverse ? 1 : 0));
    if (solid->Extrude(&record, 0)) {
        ErrorBox("Imposible to create profile\nSorry");
        return;
    }
    AddSolidWithUndo(doc, std::move(solid));
}

}  // namespace

CExtrudeBox& SolidExtrudeBox()
{
    if (!g_ExtrudeBox) g_ExtrudeBox = std::make_unique<CExtrudeBox>();
    return *g_ExtrudeBox;
}

CExtrudeBox& SolidExtrudeLinesBox()
{
    if (!g_ExtrudeLinesBox) g_ExtrudeLinesBox = std::make_unique<CExtrudeBox>();
    return *g_ExtrudeLinesBox;
}

CPoint3d& SolidRevolveAxisPoint() { return Revolve().axisPoint; }
CPoint3d& SolidRevolveAxisDir() { return Revolve().axisDir; }

// ---- Extrude ------------------------------------------------------------------------------------------

int CmdSolidExtrude(CVexoDoc* doc)
{
    if (!doc) return 1;
    if (doc->GetNumSelection() > 1) return ExtrudeSeveral(doc);
    return doc->MouseInputById(&WorkSolidExtrude, IDS_PICK_LINE, nullptr);
}

// A nonzero low word of flag ends the call without a pick. Otherwise end_scan comes first, so one
// click finishes the mouse input whether or not it hits a sketch.
void WorkSolidExtrude(int flag, CVexoDoc* doc, void* view)
{
    if (!doc || (flag & 0xFFFF)) return;
    auto* v = static_cast<CView3d*>(view);
    doc->end_scan();
    auto* sketch = dynamic_cast<CSmartLine*>(doc->PickFigure(v ? v : doc->GetView3d(), kMaskSketch));
    if (!sketch) return;
    ExtrudeSketch(doc, sketch);
}

// ---- Revolve ---------------------------------------------------------------------------------------------

int CmdSolidRevolve(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidRevolve, IDS_PICK_SKETCH, nullptr);
}

void WorkSolidRevolve(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    RevolveState& s = Revolve();
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    if (s.step == 1) {
        auto* v = static_cast<CView3d*>(view);
        auto* contour = dynamic_cast<CSmartLine*>(doc->PickFigure(v ? v : doc->GetView3d(), kMaskSketch));
        if (!contour) {
            doc->end_scan();
            return;
        }
        s.contour = CSelectPrim(contour);
        s.step = 2;
        // The box gets the addresses of the axis fields, which stay valid after this return
        // because the state is static.
        ShowLineBox(&s.axisPoint, &s.axisDir, doc, &WorkSolidRevolve);
        return;
    }
    // The line box confirmed the axis. The contour is looked up again: it
    // may have left the document meanwhile.
    s.step = 1;
    CSelectPrim prim = s.contour;
    auto* contour = dynamic_cast<CSmartLine*>(doc->GetFigureOfPrim(&prim));
    if (!contour) return;
    auto solid = std::make_unique<CSolid>();
    if (solid->Revolve(contour, &s.axisPoint, &s.axisDir, 0)) return;
    AddSolidWithUndo(doc, std::move(solid));
}

// ---- Quilts -----------------------------------------------------------------------------------------------

int CmdSolidQuilts(CVexoDoc* doc)
{
    if (!doc) return 1;
    if (doc->GetNumSelection() == 0) {
        InfoBox("Нужно предварительно выбрать поверхности\nобразующие тело.");
        return 1;
    }
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    CObArray surfaces;
    for (CFigure* f : selected) {
        if (auto* surface = dynamic_cast<CFreeSurface*>(f)) {
            surface->Unhighlight();
            surfaces.Add(surface);
        }
    }
    doc->FreeSelected();
    auto solid = std::make_unique<CSolid>();
    // The size test comes first, so CreateFromSurfaces never sees an empty array. From five
    // selected figures with two free surfaces among them, those two make the solid and the rest
    // are ignored.
    if (surfaces.GetSize() == 0 || solid->CreateFromSurfaces(&surfaces, 0)) return 1;
    return AddSolidWithUndo(doc, std::move(solid));
}
