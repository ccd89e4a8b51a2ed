#include "app/solids/SolidHoleCommands.h"

#include "app/boxes/BoxInput.h"
#include "app/boxes/DirectionBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/solids/SolidAdding.h"
#include "app/solids/SolidHoleBoxes.h"
#include "curves/figures/contour.h"
#include "document/pick_view.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "view3d/window/View3d.h"

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDS_PICK_SOLID = 265;  // "Укажите, пожалуйста Тело."
constexpr UINT IDS_PICK_EDGE = 273;   // "Укажите Кромку Поверхности, пожалуйста."
constexpr UINT IDS_PICK_AXIS = 177;   // "Введите Ось Вращения, пожалуйста."
constexpr DWORD kMaskSolid = 0x10000;
constexpr DWORD kMaskEdges = 0x1FEFFFFF;
constexpr DWORD kMaskCurves = 0x7C;

CView3d* ViewOf(CVexoDoc* doc, void* argument)
{
    auto* view = static_cast<CView3d*>(argument);
    return view ? view : doc->GetView3d();
}

// The solid picked under the cursor and its face there, seen shaded so that
// the face in front wins; null when either is missing.
CSurface* PickSolidFace(CVexoDoc* doc, CView3d* view, CSolid*& solid)
{
    solid = dynamic_cast<CSolid*>(doc->PickFigure(view, kMaskSolid));
    if (!solid) return nullptr;
    CPickView* picker = GetInteractionHooks().GetPicker(view);
    if (!picker) return nullptr;
    const BYTE mode = solid->m_RenderMode;
    solid->SetRenderMode(1);
    CSurface* face = solid->FindSurfaceInView(picker->GetCursorViewPoint(), view);
    solid->SetRenderMode(mode);
    return face;
}

// The solid a command picked earlier, looked up again: it may have left
// the document since (undo, another command).
CSolid* StillThere(CVexoDoc* doc, const CSelectPrim& ref)
{
    return dynamic_cast<CSolid*>(doc->GetFigureOfPrim(&ref));
}

struct SHoleCommand {
    int state = 1;
    HOLE_STRUCT hole;
    CSelectPrim solid;
    CString text1 = "10";
    CString text2 = "10";
    double l1 = 0.0;
    double l2 = 0.0;
};

SHoleCommand& HoleCommand()
{
    static SHoleCommand command;
    return command;
}

std::unique_ptr<CHoleBox> g_HoleBox;

// The view's marks go and the view shows it at once.
void ClearMarks(CView3d* view)
{
    if (!view) return;
    view->ClearTemporaries();
    view->Redraw();
}

// An edge click: the edge, the side of it the cursor is on and the typed
// distance. False when the click picked no line or the box was cancelled.
bool AskEdgeDistance(CVexoDoc* doc, CView3d* view, CSurface* face, CString& text, CSelectPrim& edge,
                     double& distance)
{
    CSelectPrim prim;
    CPoint3d a, b;
    if (doc->PickLine(view, &prim, kMaskEdges) || doc->GetLine(&prim, a, b)) return false;
    double side = 5.0;
    CView3d* live = LiveView3d(view);
    if (live) face->ShowOffsetSide(live, &a, &b, &side);
    CDistBox box(text.GetString());
    const INT_PTR result = box.DoModal();
    ClearMarks(live);
    if (result != IDOK) return false;
    text = box.m_Text;
    distance = doc->EvalExpression(text.GetString());
    if (side < 0) distance = -distance;
    edge = prim;
    return true;
}

// The parameters a hole command adds, taken back when the hole is refused:
// a refusal leaves the parameter table as the command found it.
class CParamsAdded {
public:
    CParamsAdded(CVexoDoc* doc, CFigure* figure)
        : m_Doc(doc), m_Figure(figure), m_Table(doc->GetParamTable(figure->m_PartID))
    {
        if (m_Table) {
            m_Count = m_Table->GetCount();
            m_NextId = m_Table->m_NextId;
        }
    }
    // AddParam of the document; an existing parameter of the name keeps its
    // old expression here so that it can be given back.
    CParametr* Add(const CString& name, const CString& value)
    {
        if (m_Table)
            if (CParametr* existing = m_Table->FindParam(name.GetString()))
                m_Changed.emplace_back(existing, existing->GetExpression());
        return m_Doc->AddParam(name.GetString(), value.GetString(), m_Figure, 0);
    }
    void TakeBack()
    {
        if (!m_Table) return;
        for (int i = m_Table->GetCount() - 1; i >= m_Count; --i) {
            delete m_Table->m_Params[i];
            m_Table->m_Params.RemoveAt(i);
        }
        m_Table->m_NextId = m_NextId;
        for (auto it = m_Changed.rbegin(); it != m_Changed.rend(); ++it) it->first->SetExpression(it->second, m_Table);
        m_Changed.clear();
    }

private:
    CVexoDoc* m_Doc;
    CFigure* m_Figure;
    CTableParams* m_Table;
    int m_Count = 0;
    DWORD m_NextId = 1;
    std::vector<std::pair<CParametr*, CString>> m_Changed;
};

// The dialog, the parameters and the hole itself.
void MakeHole(CVexoDoc* doc, CSolid* solid, SHoleCommand& st)
{
    CHoleBox& box = SolidHoleBox();
    const std::vector<CString> names = NextParamNames(doc, 5);
    box.m_NameDiameter = names[0];
    box.m_NameDepth = names[1];
    box.m_NameThreadLength = names[2];
    box.m_NameL1 = names[3];
    box.m_NameL2 = names[4];
    box.m_L1 = FormatString("%6.2f", st.l1);
    box.m_L2 = FormatString("%6.2f", st.l2);
    const INT_PTR result = RunModalBox(box);
    ClearMarks(LiveView3d(doc->GetView3d()));
    if (result != IDOK) return;
    HOLE_STRUCT& h = st.hole;
    CParamsAdded added(doc, solid);
    h.m_Diameter = added.Add(box.m_NameDiameter, box.m_Diameter);
    h.m_Depth = added.Add(box.m_NameDepth, box.m_Depth);
    h.m_Dist1 = added.Add(box.m_NameL1, box.m_L1);
    h.m_Dist2 = added.Add(box.m_NameL2, box.m_L2);
    h.m_ThreadLength = added.Add(box.m_NameThreadLength, box.m_ThreadLength);
    const std::vector<CString> steps = NextParamNames(doc, 2);
    h.m_Step1 = added.Add(steps[0], box.m_Step1);
    h.m_Step2 = added.Add(steps[1], box.m_Step2);
    box.GetHole(&h, doc);
    doc->WriteUndo(solid, UNDO_CHANGED);
    // A refused hole leaves the solid as it was (the operation restores
    // it): its undo step and its parameters go again.
    if (solid->CreateHoles(&h, 0)) {
        doc->DropLastUndo();
        added.TakeBack();
        h = HOLE_STRUCT();
    }
    if (CView3d* view = doc->GetView3d()) solid->RefreshForView(view);
    doc->RedrawActiveView();
}

struct SRiftCommand {
    int state = 1;
    CSelectPrim solid;
    DWORD faceId = 0;
    std::unique_ptr<CValueBox> box;
};

SRiftCommand& RiftCommand()
{
    static SRiftCommand command;
    return command;
}

}  // namespace

CHoleBox& SolidHoleBox()
{
    if (!g_HoleBox) g_HoleBox = std::make_unique<CHoleBox>();
    return *g_HoleBox;
}

int CmdSolidHole(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidHole, IDS_PICK_SOLID, nullptr);
}

void WorkSolidHole(int flag, CVexoDoc* doc, void* argument)
{
    SHoleCommand& st = HoleCommand();
    if (!doc) return;
    if (flag & 0xFFFF) {
        st.state = 1;
        st.hole = HOLE_STRUCT();
        return;
    }
    CView3d* view = ViewOf(doc, argument);
    if (st.state == 1) {
        CSolid* solid = nullptr;
        CSurface* face = PickSolidFace(doc, view, solid);
        if (!face) {
            doc->end_scan();
            return;
        }
        if (!face->IsFlat()) {
            doc->end_scan();
            ErrorBox("Поверхность не плоская!");
            return;
        }
        st.hole = HOLE_STRUCT();
        st.hole.m_FaceId = solid->GetSurfaceIdOf(face);
        st.solid.SetFigure(solid);
        st.state = 2;
        SetStatusTextId(IDS_PICK_EDGE);
        return;
    }
    CSolid* solid = StillThere(doc, st.solid);
    CSurface* face = solid ? solid->GetSurfaceById(st.hole.m_FaceId) : nullptr;
    if (!face) {
        doc->end_scan();
        return;
    }
    if (st.state == 2) {
        if (!AskEdgeDistance(doc, view, face, st.text1, st.hole.m_Edge1, st.l1)) return;
        st.state = 3;
        SetStatusTextId(IDS_PICK_EDGE);
        return;
    }
    if (!AskEdgeDistance(doc, view, face, st.text2, st.hole.m_Edge2, st.l2)) return;
    doc->end_scan();
    MakeHole(doc, solid, st);
}

int CmdSolidRift(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidRift, IDS_PICK_SOLID, nullptr);
}

void WorkSolidRift(int flag, CVexoDoc* doc, void* argument)
{
    SRiftCommand& st = RiftCommand();
    if (!doc) return;
    if (flag & 0xFFFF) {
        st.state = 1;
        return;
    }
    CView3d* view = ViewOf(doc, argument);
    if (st.state == 1) {
        CSolid* solid = nullptr;
        CSurface* face = PickSolidFace(doc, view, solid);
        if (!face) {
            doc->end_scan();
            return;
        }
        st.solid.SetFigure(solid);
        st.faceId = solid->GetSurfaceIdOf(face);
        st.state = 2;
        SetStatusTextId(IDS_PICK_AXIS);
        return;
    }
    doc->end_scan();
    CSolid* solid = StillThere(doc, st.solid);
    auto* axis = dynamic_cast<CContour*>(doc->PickFigure(view, kMaskCurves));
    if (!solid || !axis) return;
    SetStatusText("Input Radius");
    if (!st.box) st.box = std::make_unique<CValueBox>("3");
    if (RunModalBox(*st.box) != IDOK) return;
    // A plain number, as typed: the text is not evaluated.
    const double r = std::atof(st.box->m_Text.GetString());
    if (r <= 0.0) {
        ErrorBox("r<=0");
        return;
    }
    // The groove can be undone like every other change of the solid.
    doc->WriteUndo(solid, UNDO_CHANGED);
    const int faces = solid->GetSurfaceCount();
    if (solid->CreateRift(static_cast<int>(st.faceId), axis, r, 0)) {
        if (solid->GetSurfaceCount() == faces) doc->DropLastUndo();
        doc->RedrawActiveView();
        return;
    }
    if (CView3d* v = doc->GetView3d()) solid->RefreshForView(v);
    doc->RedrawActiveView();
}

namespace {

// The hole step's editor is there whenever the hole commands are.
const bool g_HoleEditorInstalled = [] {
    RegisterHoleRecordEditor();
    return true;
}();

}  // namespace
