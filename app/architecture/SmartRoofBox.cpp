#include "app/architecture/SmartRoofBox.h"

#include "app/architecture/ArchitectBox.h"
#include "app/boxes/BoxInput.h"
#include "app/boxes/ValueBoxes.h"
#include "architecture/smartline.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "furniture/fabric.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "view3d/window/View3d.h"

#include <memory>

namespace {

constexpr UINT IDS_PICK_SKETCH = 281;  // "Укажите, пожалуйста Эскиз."
// Polylines and sketches, as the floor slab takes them.
constexpr DWORD kMaskSketchOrPolyline = 0x44;

std::unique_ptr<CSmartRoofBox> g_Box;

}  // namespace

CSmartRoofBox::CSmartRoofBox(CWnd* parent) : CDialog(IDD, parent) { CFurnitureFabric::CreateRoofMaterial(); }

void CSmartRoofBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_ANGLE, m_Angle);
    DDX_Text(dx, IDC_OFFSET, m_Offset);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Check(dx, IDC_GABLED, m_Gabled);
}

SmartRoofTexts CSmartRoofBox::Texts() const
{
    SmartRoofTexts t;
    t.angle = m_Angle.GetString();
    t.offset = m_Offset.GetString();
    t.height = m_Height.GetString();
    t.gabled = m_Gabled != 0;
    return t;
}

CSmartRoofBox* GetSmartRoofBox()
{
    if (!g_Box) g_Box = std::make_unique<CSmartRoofBox>();
    return g_Box.get();
}

void DropSmartRoofBox() { g_Box.reset(); }

CSmartRoof* BuildSmartRoof(CVexoDoc* doc, CSmartLine* outline, const SmartRoofTexts& texts)
{
    if (!doc || !outline) return nullptr;
    CFurnitureFabric::CreateRoofMaterial();
    auto roof = std::make_unique<CSmartRoof>();
    roof->m_pDoc = doc;
    if (!roof->Build(outline, texts)) return nullptr;
    if (doc->AddFigure(roof.get()) != 0) return nullptr;
    CSmartRoof* added = roof.release();
    // The name carries the id the document gave.
    added->m_Name.Format("Smart Roof %lu", static_cast<unsigned long>(added->m_ID));
    if (CView3d* view = LiveView3d(doc->GetView3d()))
        for (int i = 0; i < added->GetNumElements(); ++i)
            if (auto* solid = dynamic_cast<CSolid*>(added->GetElement(i))) solid->RefreshForView(view);
    return added;
}

int CmdArchitectRoofByContour(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkArchitectRoofByContour, IDS_PICK_SKETCH, nullptr);
}

void WorkArchitectRoofByContour(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CFigure* picked = doc->PickFigure(static_cast<CView3d*>(view), kMaskSketchOrPolyline);
    auto* line = dynamic_cast<CSmartLine*>(picked);
    auto* polyline = line ? nullptr : dynamic_cast<CLineFig*>(picked);
    if (!line && !polyline) return;
    doc->end_scan();
    // A polyline becomes a smart line only when the roof is built, so a
    // refusal or a cancelled dialog leaves the document as it was.
    std::unique_ptr<CSmartLine> made;
    if (polyline) {
        made = SketchFromPolyline(polyline);
        if (!made) {
            polyline->Unhighlight();
            doc->RedrawActiveView();
            return;
        }
    }
    const bool open = !(line ? line : made.get())->IsClosedGeometry();
    auto unhighlight = [&] {
        if (line) line->Unhighlight();
        if (polyline) polyline->Unhighlight();
    };
    // Refused, the outline stays open and no step is written.
    if (open && InfoBox("Указанный контур не замкнутый\n Сделать контур замкнутым?", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        unhighlight();
        doc->RedrawActiveView();
        return;
    }
    unhighlight();
    CSmartRoofBox* box = GetSmartRoofBox();
    // Cancel leaves the outline as it was.
    if (RunModalBox(*box) != IDOK) {
        doc->RedrawActiveView();
        return;
    }
    SmartRoofTexts texts = box->Texts();
    texts.alignDegrees = static_cast<CView3d*>(view)->ReadAngleAlignmentOption();
    // The conversion, the closing segment and the roof are one undo step; a
    // refused build ends the group too, so one undo takes back what was done.
    CCommandParams params(doc);
    doc->BeginUndoGroup();
    if (polyline) {
        line = ReplacePolylineBySketch(doc, polyline, std::move(made));
        if (!line) {
            doc->EndUndoGroup();
            doc->RedrawActiveView();
            return;
        }
    } else if (open) {
        doc->UndoCollectChanged(line->Clone(TRUE));
    }
    if (open) line->Close(1);
    BuildSmartRoof(doc, line, texts);
    params.ToUndoGroup();
    doc->EndUndoGroup();
    doc->RedrawActiveView();
}
