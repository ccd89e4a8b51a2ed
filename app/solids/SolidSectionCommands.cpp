#include "app/solids/SolidSectionCommands.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/LineBox.h"
#include "app/boxes/PlaneBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/shell/CommandIds.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/atomic_file.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "solids/solid.h"
#include "surfaces/face.h"
#include "surfaces/freesurf.h"
#include "surfaces/net.h"
#include "view3d/window/View3d.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr UINT IDS_NO_CROSSING = 208;    // "Линия пересечения не найдена."
constexpr UINT IDS_START_PLANE = 210;    // "Укажите стартовую плоскость,  пожалуйста."
constexpr UINT IDS_PICK_POINT = 240;     // "Укажите точку курсором мыши, пожалуйста."
constexpr UINT IDS_PICK_BODY = 265;      // "Укажите, пожалуйста Тело."
constexpr UINT IDS_PICK_SURFACE = 272;   // "Укажите  пожалуйста, Поверхность."
constexpr UINT IDS_PICK_EXTRACT = 282;   // "Укажите образующую линию, пожалуйста."

constexpr DWORD kSolids = 0x10000;
constexpr DWORD kFreeSurfaces = 0x800;
constexpr DWORD kCurves = 0x7C;
constexpr DWORD kNetsAndSolids = 0x14000;
constexpr DWORD kSurfacesAndSolids = 0x10800;

CView3d* ViewOf(void* view) { return static_cast<CView3d*>(view); }

template <class T>
T* Picked(CVexoDoc* doc, const CFigureRef& ref)
{
    return ref.IsSet() ? dynamic_cast<T*>(ref.Get(doc)) : nullptr;
}

// One new figure as one undo step; a refused figure is freed.
bool AddOne(CVexoDoc* doc, CFigure* figure)
{
    if (!figure) return false;
    if (doc->AddFigure(figure) != 0) {
        delete figure;
        return false;
    }
    doc->WriteUndo(figure, UNDO_ADDED);
    return true;
}

// The figures a run collected for its pending undo group, written as one step.
void WriteCollected(CVexoDoc* doc, int count)
{
    if (count > 0) doc->WriteUndoCollected();
}

// The net's cells as a mesh solid; null when the net has no cells.
std::unique_ptr<CSolid> SolidOfNet(const CNet& net)
{
    auto solid = std::make_unique<CSolid>();
    if (net.MakeFace(solid->m_CellFace) || solid->m_CellFace.GetCellCount() == 0) return nullptr;
    solid->m_CellFace.UpdateCells();
    return solid;
}

// The section of a net by the plane, chained into polylines added to the
// document and collected; how many.
int AddNetSections(CNet& net, const CPlane& plane, CVexoDoc* doc)
{
    std::unique_ptr<CSolid> body = SolidOfNet(net);
    if (!body) return 0;
    int added = 0;
    body->AddSectionContours(plane, doc, nullptr, &added);
    return added;
}

SectionTablePathAsker& TablePathAsker()
{
    static SectionTablePathAsker asker;
    return asker;
}

bool AskTablePath(CString& path)
{
    if (TablePathAsker()) return TablePathAsker()(path);
    static std::unique_ptr<CFileDialog> dialog;
    if (!dialog)
        dialog = std::make_unique<CFileDialog>(false, "txt", "",
                                               CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT,
                                               "Текстовые Файлы  (*.txt)|*.txt|");
    dialog->m_strTitle = "Сохранить Таблицу Координат в Файле";
    if (dialog->DoModal() != IDOK) return false;
    path = dialog->GetPathName();
    return !path.IsEmpty();
}

// The distance-and-steps box of the row of sections with its table option
// shown: hidden, the coordinate table could never be asked for.
class CSectionStepsBox : public CDistStepsBox {
public:
    bool OnInitDialog() override
    {
        const bool result = CDistStepsBox::OnInitDialog();
        if (CWnd* table = GetDlgItem(IDC_TO_TABLE)) table->ShowWindow(SW_SHOW);
        return result;
    }
};

struct TwoPickState {
    int step = 1;
    CFigureRef first;
};

// A command that picks a figure and then asks an input box, which calls
// the command again when it is confirmed. Flag 1 starts it again; the
// first click ends the command on a miss, else keeps the figure and shows
// the box. True once the box has answered: the command is over and picked
// is the kept figure (null when it has gone meanwhile).
bool BoxAnswered(TwoPickState& s, int flag, CVexoDoc* doc, void* view, DWORD mask,
                 const std::function<void()>& showBox, CFigure*& picked)
{
    picked = nullptr;
    if (flag & 0xFFFF) {
        s.step = 1;
        s.first.Reset();
        return false;
    }
    if (s.step == 1) {
        if (!view) return false;
        CFigure* figure = doc->PickFigure(ViewOf(view), mask);
        if (!figure) {
            doc->end_scan();
            return false;
        }
        s.first.Set(figure);
        s.step = 2;
        showBox();
        return false;
    }
    s.step = 1;
    doc->end_scan();
    picked = Picked<CFigure>(doc, s.first);
    s.first.Reset();
    return true;
}

}  // namespace

SolidSectionMemory& GetSolidSectionMemory()
{
    static SolidSectionMemory memory;
    return memory;
}

void SetSectionTablePathAsker(SectionTablePathAsker asker) { TablePathAsker() = std::move(asker); }

// ---- Edit a cell point ------------------------------------------------------------------------

namespace {
struct CellPointState {
    int step = 1;
    CSelectPrim prim;
} g_CellPoint;
}  // namespace

int CmdSolidEditCellPoint(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidEditCellPoint, IDS_PICK_POINT, nullptr);
}

void WorkSolidEditCellPoint(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    CellPointState& s = g_CellPoint;
    SolidSectionMemory& m = GetSolidSectionMemory();
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    if (s.step == 1) {
        if (!view) return;
        doc->end_scan();
        CSelectPrim prim;
        if (doc->PickPoint(ViewOf(view), &prim, kSolids) != 0) return;
        // Only a vertex of a cell face can move here; a face solid's nodes
        // move with the surfaces page's knot commands.
        if (prim.Kind != 1) {
            SetStatusText("Точка клетки не найдена.");
            return;
        }
        s.prim = prim;
        s.step = 2;
        doc->GetPointOfPrim(&prim, &m.cellPoint);
        ShowPoint3dBox(&m.cellPoint, doc, &WorkSolidEditCellPoint);
        return;
    }
    // The point box gave the new place.
    s.step = 1;
    auto* solid = dynamic_cast<CSolid*>(doc->GetFigureOfPrim(&s.prim));
    if (solid && s.prim.Index >= 0 && s.prim.Index < solid->m_CellFace.GetCellCount() && s.prim.SubIndex >= 0 &&
        s.prim.SubIndex < 4) {
        // A point confirmed where it already is changes nothing and records nothing.
        const CPoint3d now = solid->m_CellFace.GetCell(s.prim.Index)->GetVertex(s.prim.SubIndex).P;
        if (now.DistanceTo(m.cellPoint) > 0.0) {
            doc->WriteUndo(solid, UNDO_CHANGED);
            solid->SetCellPoint(s.prim.SubIndex, s.prim.Index, m.cellPoint);
            doc->RedrawActiveView();
        }
    }
    // On to the next point.
    doc->MouseInputById(&WorkSolidEditCellPoint, IDS_PICK_POINT, nullptr);
}

// ---- Bend and bulge ---------------------------------------------------------------------------

namespace {
TwoPickState g_Bend;
TwoPickState g_Bulge;

// First click: a solid (a miss waits), then the tool's prompt; second click:
// the tool under toolMask, which ends the input. True on the second click,
// with the solid and the tool (either null when gone or missed).
bool PickSolidThenTool(TwoPickState& s, int flag, CVexoDoc* doc, void* view, DWORD toolMask, UINT toolPrompt,
                       CSolid*& solid, CFigure*& tool)
{
    solid = nullptr;
    tool = nullptr;
    if (flag & 0xFFFF) {
        s.step = 1;
        s.first.Reset();
        return false;
    }
    if (!view) return false;
    if (s.step == 1) {
        CFigure* first = doc->PickFigure(ViewOf(view), kSolids);
        if (!first) return false;
        s.first.Set(first);
        s.step = 2;
        SetStatusTextId(toolPrompt);
        return false;
    }
    s.step = 1;
    doc->end_scan();
    solid = Picked<CSolid>(doc, s.first);
    s.first.Reset();
    tool = doc->PickFigure(ViewOf(view), toolMask);
    return true;
}

// The two picks, then the change, recorded first. apply returns 0 when the
// solid changed.
template <class Apply>
void SolidThenTool(TwoPickState& s, int flag, CVexoDoc* doc, void* view, DWORD toolMask, UINT toolPrompt,
                   Apply apply)
{
    CSolid* solid = nullptr;
    CFigure* tool = nullptr;
    if (!PickSolidThenTool(s, flag, doc, view, toolMask, toolPrompt, solid, tool)) return;
    if (!solid || !tool) return;
    // The state before is kept only when the solid did change.
    doc->WriteUndo(solid, UNDO_CHANGED);
    if (apply(solid, tool) != 0) {
        doc->DropLastUndo();
        return;
    }
    doc->RedrawActiveView();
}
}  // namespace

int CmdSolidBend(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidBend, IDS_PICK_BODY, nullptr);
}

void WorkSolidBend(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    SolidThenTool(g_Bend, flag, doc, view, kCurves, 176,
                  [](CSolid* solid, CFigure* curve) { return solid->BendCells(curve); });
}

int CmdSolidBulge(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidBulge, IDS_PICK_BODY, nullptr);
}

void WorkSolidBulge(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    SolidThenTool(g_Bulge, flag, doc, view, kFreeSurfaces, IDS_PICK_SURFACE, [](CSolid* solid, CFigure* tool) {
        auto* surface = dynamic_cast<CFreeSurface*>(tool);
        return surface ? solid->BulgeCells(surface) : 1;
    });
}

// ---- Section of a solid or a net by a plane ------------------------------------------------------

namespace {
TwoPickState g_Section;
}

int CmdSolidSection(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSolidSection);
    return doc->MouseInputById(&WorkSolidSection, IDS_PICK_BODY, nullptr);
}

void WorkSolidSection(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    SolidSectionMemory& m = GetSolidSectionMemory();
    CFigure* body = nullptr;
    const auto askPlane = [&] { ShowPlaneBox(&m.sectionPlane, doc, &WorkSolidSection); };
    if (!BoxAnswered(g_Section, flag, doc, view, kNetsAndSolids, askPlane, body)) return;
    int added = 0;
    if (auto* solid = dynamic_cast<CSolid*>(body)) solid->AddSectionContours(m.sectionPlane, doc, nullptr, &added);
    else if (auto* net = dynamic_cast<CNet*>(body)) added = AddNetSections(*net, m.sectionPlane, doc);
    WriteCollected(doc, added);
    if (added == 0) {
        SetStatusTextId(IDS_NO_CROSSING);
        return;
    }
    doc->RedrawActiveView();
}

// ---- Crossing of a solid and a surface --------------------------------------------------------------

namespace {
TwoPickState g_SolidCrossing;
}

void WorkSolidSurfaceCrossing(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    CSolid* solid = nullptr;
    CFigure* tool = nullptr;
    if (!PickSolidThenTool(g_SolidCrossing, flag, doc, view, kFreeSurfaces, IDS_PICK_SURFACE, solid, tool)) return;
    auto* surface = dynamic_cast<CFreeSurface*>(tool);
    if (!solid || !surface) return;
    std::vector<CCubSpline*> curves;
    solid->IntersectWithSurface(surface, curves);
    int added = 0;
    for (CCubSpline* c : curves) {
        if (doc->AddFigure(c) != 0) {
            delete c;
            continue;
        }
        doc->UndoCollectAdded(c);
        ++added;
    }
    WriteCollected(doc, added);
    if (added == 0) InfoBoxId(IDS_NO_CROSSING);
    ViewOf(view)->Redraw();
}

// ---- Sections of a body by a row of planes ---------------------------------------------------------

namespace {
TwoPickState g_Sections;
}

void WorkSectionsByPlanes(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    SolidSectionMemory& m = GetSolidSectionMemory();
    CFigure* picked = nullptr;
    const auto askStart = [&] {
        ShowPlaneBox(&m.startPlane, doc, &WorkSectionsByPlanes);
        SetStatusTextId(IDS_START_PLANE);
    };
    if (!BoxAnswered(g_Sections, flag, doc, view, kNetsAndSolids, askStart, picked) || !picked) return;
    CView3d* view3d = doc->GetView3d();
    if (view3d) {
        view3d->AddDirectionArrow(view3d->GetCenterPoint(), CPoint3d(m.startPlane.a, m.startPlane.b, m.startPlane.c), 0x00FFFF);
        view3d->Redraw();
    }
    CSectionStepsBox box;
    box.m_Distance = m.distance;
    box.m_Steps = m.steps;
    box.m_ToTable = m.toTable;
    const INT_PTR answer = RunModalBox(box);
    if (view3d) view3d->ClearTemporaries();
    if (answer != IDOK) return;
    m.distance = box.m_Distance;
    m.steps = box.m_Steps;
    m.toTable = box.m_ToTable;
    const double step = doc->EvalExpression(m.distance.GetString());

    std::unique_ptr<CSolid> body;
    if (auto* solid = dynamic_cast<CSolid*>(picked)) body.reset(static_cast<CSolid*>(solid->Clone(FALSE)));
    else if (auto* net = dynamic_cast<CNet*>(picked)) body = SolidOfNet(*net);
    if (!body) return;

    // The table is gathered in memory and written as a whole at the end, so
    // an earlier file of that name survives a failure on the way.
    std::FILE* table = nullptr;
    char* tableText = nullptr;
    size_t tableSize = 0;
    CString tablePath;
    if (m.toTable) {
        if (!AskTablePath(tablePath)) return;
        if (!CanReplaceFile(tablePath.GetString()) || !(table = open_memstream(&tableText, &tableSize))) {
            ErrorBox("Problem to open file!!!");
            return;
        }
    }
    int added = 0;
    for (int i = 0; i < m.steps; ++i) {
        m.startPlane.d -= step;
        int n = 0;
        const int failed = body->AddSectionContours(m.startPlane, doc, table, &n);
        added += n;
        if (failed) break;
        doc->RedrawActiveView();
    }
    if (table) {
        const bool closed = std::fclose(table) == 0;
        std::string why = "out of memory";
        if (!closed || !WriteFileAtomically(tablePath.GetString(), tableText, tableSize, &why))
            ErrorBox(FormatString("Не удалось записать файл\n%s\n%s", tablePath.GetString(), why.c_str()).GetString());
        std::free(tableText);
    }
    WriteCollected(doc, added);
    doc->RedrawActiveView();
}

// ---- Mesh solid from a tessellation ("Сетка") -------------------------------------------------------

int CmdSurfaceMeshSolid(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSurfaceMeshSolid);
    return doc->MouseInputById(&WorkSurfaceMeshSolid, IDS_PICK_SURFACE, nullptr);
}

void WorkSurfaceMeshSolid(int flag, CVexoDoc* doc, void* view)
{
    if (!doc || (flag & 0xFFFF) || !view) return;
    CFigure* picked = doc->PickFigure(ViewOf(view), kSurfacesAndSolids);
    if (!picked) return;
    doc->end_scan();
    CValueBox box(FormatString("%6.2f", CSurface::DisplayTolerance(ViewOf(view))).GetString());
    SetStatusText("Введите, пожалуйста допуск.");
    if (RunModalBox(box) != IDOK) return;
    const double tol = std::atof(box.m_Text.GetString());
    if (!(tol > 0.0)) {
        ErrorBox("dopusk<=0!");
        return;
    }
    auto mesh = std::make_unique<CSolid>();
    if (auto* surface = dynamic_cast<CFreeSurface*>(picked)) {
        if (surface->BuildNet(tol, 1) || mesh->m_CellFace.CopyFrom(surface->GetFace())) return;
    } else if (auto* solid = dynamic_cast<CSolid*>(picked)) {
        for (CSurface* face : solid->m_Surface) {
            if (face->BuildNet(tol, 1)) return;
            if (mesh->m_CellFace.Append(face->GetFace())) return;
        }
        if (solid->m_Surface.empty() && mesh->m_CellFace.CopyFrom(solid->m_CellFace)) return;
    }
    if (mesh->m_CellFace.GetCellCount() == 0) return;
    mesh->m_CellFace.UpdateCells();
    // One undo step, so the new solid can be taken back like any other.
    if (AddOne(doc, mesh.release())) ViewOf(view)->Redraw();
}

// ---- A solid's face as a free surface ("Extract") ---------------------------------------------------

int CmdSurfaceExtract(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSurfaceExtract);
    return doc->MouseInputById(&WorkSurfaceExtract, IDS_PICK_EXTRACT, nullptr);
}

void WorkSurfaceExtract(int flag, CVexoDoc* doc, void* view)
{
    if (!doc || (flag & 0xFFFF) || !view) return;
    doc->end_scan();
    CView3d* v = ViewOf(view);
    auto* solid = dynamic_cast<CSolid*>(doc->PickFigure(v, kSolids));
    if (!solid) return;
    CSurface* face = solid->FindSurfaceInView(v->GetCursorViewPoint(), v);
    if (!face) return;
    auto* copy = new (std::nothrow) CFreeSurface(*face);
    if (AddOne(doc, copy)) doc->RedrawActiveView();
}

// ---- A solid or a net unfolded into the plane ("Unwrap") ---------------------------------------------

int CmdSurfaceUnwrapBody(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSurfaceUnwrapBody);
    return doc->MouseInputById(&WorkSurfaceUnwrapBody, IDS_PICK_SURFACE, nullptr);
}

void WorkSurfaceUnwrapBody(int flag, CVexoDoc* doc, void* view)
{
    if (!doc || (flag & 0xFFFF) || !view) return;
    doc->end_scan();
    CFigure* picked = doc->PickFigure(ViewOf(view), kNetsAndSolids);
    std::unique_ptr<CSolid> result;
    if (auto* solid = dynamic_cast<CSolid*>(picked)) result.reset(static_cast<CSolid*>(solid->Clone(FALSE)));
    else if (auto* net = dynamic_cast<CNet*>(picked)) result = SolidOfNet(*net);
    if (!result || result->m_CellFace.GetCellCount() == 0) return;
    if (result->UnfoldCells() != 0) return;
    if (AddOne(doc, result.release())) doc->RedrawActiveView();
}

// ---- Planar texture of a solid along a direction ("Test") --------------------------------------------

namespace {
TwoPickState g_Texture;
}

int CmdSurfaceSolidTexture(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSurfaceSolidTexture);
    return doc->MouseInputById(&WorkSurfaceSolidTexture, IDS_PICK_SURFACE, nullptr);
}

void WorkSurfaceSolidTexture(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    SolidSectionMemory& m = GetSolidSectionMemory();
    CFigure* picked = nullptr;
    const auto askDirection = [&] { ShowLineBox(&m.texturePoint, &m.textureDir, doc, &WorkSurfaceSolidTexture); };
    if (!BoxAnswered(g_Texture, flag, doc, view, kSolids, askDirection, picked)) return;
    auto* solid = dynamic_cast<CSolid*>(picked);
    if (!solid) return;
    solid->m_CellFace.FitTextureToBox(m.textureDir);
    for (CSurface* face : solid->m_Surface) face->GetFace().FitTextureToBox(m.textureDir);
    doc->RedrawActiveView();
}

// ---- A square plane face as a solid ("Plane") -----------------------------------------------------

namespace {
struct PlaneState {
    int step = 1;
    CPlane plane{0, 0, 1, 0};
} g_Plane;
}  // namespace

int CmdSolidPlane(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetMouseInput(&WorkSolidPlane, "");
    WorkSolidPlane(1, doc, doc->GetView3d());
    return 0;
}

void WorkSolidPlane(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    PlaneState& s = g_Plane;
    if (flag & 0xFFFF) {
        // The plane first; the box calls back when it is set.
        s.step = 1;
        ShowPlaneBox(&s.plane, doc, &WorkSolidPlane);
        return;
    }
    if (s.step == 1) {
        s.step = 2;
        doc->SetMouseInput(&WorkSolidPlane, "Введите центральную точку плоскости");
        return;
    }
    if (!view) return;
    s.step = 1;
    doc->end_scan();
    CView3d* v = ViewOf(view);
    // Where the line of sight through the cursor meets the plane.
    CPoint3d p0, p1, centre;
    v->GetPickRay(v->GetCursorViewPoint(), p0, p1);
    if (s.plane.IntersectLineDir(p0, p1 - p0, centre)) return;
    auto solid = std::make_unique<CSolid>();
    if (solid->AddSquareFace(&centre, 3.0 * v->m_MarkSize, &s.plane, 0)) return;
    solid->SetRenderMode(0);
    if (AddOne(doc, solid.release())) v->Redraw();
}

// ---- Registration -------------------------------------------------------------------------------------

void RegisterSolidSectionCommands(CVexoDoc* doc)
{
    if (!doc || doc->HasCommand(cmd::kSolidSection)) return;
    doc->OnCommand(cmd::kSolidSection, [doc] { CmdSolidSection(doc); });
    doc->OnCommand(cmd::kSquareFace, [doc] { CmdSolidPlane(doc); });
    const std::pair<UINT, int (*)(CVexoDoc*)> page[] = {
        {cmd::SurfacePageCommand(1265), &CmdSurfaceMeshSolid},
        {cmd::SurfacePageCommand(1432), &CmdSurfaceExtract},
        {cmd::SurfacePageCommand(1196), &CmdSurfaceUnwrapBody},
        {cmd::SurfacePageCommand(1402), &CmdSurfaceSolidTexture},
    };
    for (const auto& [id, handler] : page) doc->OnCommand(id, [doc, handler = handler] { handler(doc); });
    // Each waits for the figures it works on.
    doc->OnUpdateCommand(cmd::SurfacePageCommand(1265),
                         [doc](CCmdUI* ui) { ui->Enable(doc->CountSolids() + doc->CountSurfaces() > 0); });
    doc->OnUpdateCommand(cmd::SurfacePageCommand(1196),
                         [doc](CCmdUI* ui) { ui->Enable(doc->CountSolids() + doc->CountOfClass("CNet") > 0); });
    for (UINT id : {1432u, 1402u})
        doc->OnUpdateCommand(cmd::SurfacePageCommand(id), [doc](CCmdUI* ui) { ui->Enable(doc->CountSolids() > 0); });
    // The 3D-lines page's two buttons that make curves from solids.
    doc->OnCommand(cmd::LinesSurfaceCommand(cmd::kLinesSolidCrossing),
                   [doc] { doc->MouseInputById(&WorkSolidSurfaceCrossing, IDS_PICK_BODY, nullptr); });
    doc->OnCommand(cmd::LinesSurfaceCommand(cmd::kLinesSectionsByPlanes),
                   [doc] { doc->MouseInputById(&WorkSectionsByPlanes, IDS_PICK_SURFACE, nullptr); });
}
