#include "app/appearance/DisplayCommands.h"

#include "app/boxes/ValueBoxes.h"
#include "curves/figures/curveview.h"
#include "document/command_protocol.h"
#include "document/figure.h"
#include "document/vexodoc.h"
#include "geometry/textfunc.h"
#include "materials/material.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "surfaces/face.h"
#include "surfaces/freesurf.h"
#include "view3d/window/View3d.h"

#include <cstdlib>

namespace {

constexpr UINT kPickSurfacePrompt = 272;  // "Укажите  пожалуйста, Поверхность."
constexpr DWORD kSurfacesAndSolids = 0x10800;
constexpr DWORD kSolidsOnly = 0x10000;
constexpr DWORD kFreeSurfacesOnly = 0x800;
// Smoothing looks at every pair of cells; beyond this many it is left alone.
constexpr int kSmoothCellLimit = 25000;

CView3d* ViewOf(void* view) { return static_cast<CView3d*>(view); }

// A render mode for the picked figure; the command stays for more clicks.
template <BYTE Mode>
void WorkRenderMode(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CFigure* picked = doc->PickFigure(ViewOf(view), kSurfacesAndSolids);
    if (auto* surface = DynamicDowncast<CFreeSurface>(picked)) surface->SetRenderMode(Mode);
    else if (auto* solid = DynamicDowncast<CSolid>(picked)) solid->SetRenderMode(Mode);
    doc->RedrawActiveView();
}

// The texture size box keeps what was typed last for the next use.
CString& TextureSizeText()
{
    static CString text("500");
    return text;
}

void WorkTextureSize(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CFigure* picked = doc->PickFigure(ViewOf(view), kSurfacesAndSolids);
    if (!picked) return;
    CValueBox box(TextureSizeText().GetString());
    SetStatusText("Размеры текстуры в мм");
    if (RunModalBox(box) != IDOK) return;
    TextureSizeText() = box.m_Text;
    double size = 0, unused1 = 0, unused2 = 0;
    ParseThreeNumbers(box.m_Text.GetString(), size, unused1, unused2);
    if (auto* solid = DynamicDowncast<CSolid>(picked)) {
        doc->WriteUndo(solid, 0);
        solid->SetTextureMapping(static_cast<float>(size), 3);
    } else if (auto* surface = DynamicDowncast<CFreeSurface>(picked)) {
        doc->WriteUndo(surface, 0);
        surface->SetMapSize(static_cast<float>(size), 3);
        surface->BuildNet(CSurface::DisplayTolerance(ViewOf(view)), 1);
    }
    doc->RedrawActiveView();
}

// The mapping rectangle of a free surface: 255 maps the texture afresh
// over the whole surface, 0 keeps the cells' own parameters.
template <short Mode>
void WorkSurfaceTexture(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    auto* surface = DynamicDowncast<CFreeSurface>(doc->PickFigure(ViewOf(view), kFreeSurfacesOnly));
    if (!surface) return;
    doc->WriteUndo(surface, 0);
    if (Mode == 255) surface->ResetMapRectangle();
    else surface->m_MapRectangle = Mode;
    surface->BuildNet(CSurface::DisplayTolerance(ViewOf(view)), 1);
    doc->RedrawActiveView();
}

void WorkSmoothNormals(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    auto* solid = DynamicDowncast<CSolid>(doc->PickFigure(ViewOf(view), kSolidsOnly));
    if (!solid) return;
    doc->WriteUndo(solid, 0);
    // A mesh solid shows its cell face; a solid built of faces shows each
    // face's cells, which are smoothed face by face.
    solid->m_CellFace.SmoothNormals(kSmoothCellLimit);
    for (CSurface* face : solid->m_Surface) face->GetFace().SmoothNormals(kSmoothCellLimit);
    doc->RedrawActiveView();
}

void WorkOrientation(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    CFigure* picked = doc->PickFigure(ViewOf(view), MASK_PICK);
    if (!picked) return;
    doc->WriteUndo(picked, 0);
    if (auto* surface = DynamicDowncast<CFreeSurface>(picked)) {
        surface->Reverse();
    } else if (auto* solid = DynamicDowncast<CSolid>(picked)) {
        solid->Reverse();
    } else {
        picked->Recalc();
    }
    doc->RedrawActiveView();
}

// The free surface under the click turns its normals round (one undo step);
// a click beside every surface waits for the next.
void WorkSurfaceOrientation(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    auto* surface = DynamicDowncast<CFreeSurface>(doc->PickFigure(ViewOf(view), kFreeSurfacesOnly));
    if (!surface) return;
    doc->end_scan();
    doc->WriteUndo(surface, 0);
    surface->Reverse();
    doc->RedrawActiveView();
}

void WorkDensity(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    auto* solid = DynamicDowncast<CSolid>(doc->PickFigure(ViewOf(view), kSolidsOnly));
    if (!solid) return;
    CValueBox box(FormatString("%6.2f", solid->m_Density).GetString());
    if (RunModalBox(box) != IDOK) return;
    doc->WriteUndo(solid, 0);
    const double density = std::atof(box.m_Text.GetString());
    if (density > 0.0) solid->m_Density = static_cast<float>(density);
}

// The material kept from the merge's first click, by identity: the
// pointer could go with the document between the clicks.
struct MergeState {
    bool haveFirst = false;
    CPartID part;
    DWORD id = 0;
};
MergeState& Merge()
{
    static MergeState state;
    return state;
}

// Whether the document holds a figure of one of the types in the pick mask
// (bit n - 1 for type n), the figures a command can be given.
bool HoldsAny(CVexoDoc* doc, DWORD mask)
{
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n; ++i)
        if (CFigure* f = doc->Get_Figure_by_index(i); f && f->m_Type >= 1 && f->m_Type <= 32 && (mask >> (f->m_Type - 1)) & 1)
            return true;
    return false;
}

int StartWork(CVexoDoc* doc, WorkFunction work, UINT prompt)
{
    doc->MouseInputById(work, prompt, nullptr);
    return 0;
}

}  // namespace

CFace* FaceUnderCursor(CFigure* figure, CView3d* view)
{
    if (!figure || !view) return nullptr;
    if (figure->m_Type != FIG_TYPE_SOLID && figure->m_Type != FIG_TYPE_FREE_SURFACE) return nullptr;
    CSelectPrim prim;
    figure->PickFaceInView(CurveCursorViewPoint(view), view, &prim);
    return figure->GetFaceOfPrim(prim);
}

CMaterial* FaceMaterial(CFace* face)
{
    // Id 0 is a face that was never given a material; the document may hold
    // a material numbered 0 too (one added by name), which is not its.
    return face && face->m_MaterialID ? face->GetMaterial(1) : nullptr;
}

CMaterial* FigureMaterial(CFigure* figure)
{
    if (!figure) return nullptr;
    CPtrArray faces;
    figure->CollectFaces(&faces);
    for (INT_PTR i = 0; i < faces.GetSize(); ++i)
        if (CMaterial* m = FaceMaterial(static_cast<CFace*>(faces[i]))) return m;
    return nullptr;
}

void WorkMergeMaterials(int flag, CVexoDoc* doc, void* view)
{
    MergeState& state = Merge();
    if (flag & 0xFFFF) {
        state = MergeState();
        return;
    }
    if (!doc || !view) return;
    CFigure* picked = doc->PickFigure(ViewOf(view), kSurfacesAndSolids);
    if (!picked) return;
    CMaterial* material = FaceMaterial(FaceUnderCursor(picked, ViewOf(view)));
    if (!material) {
        InfoBox("Selected figure No Material");
        return;
    }
    if (!state.haveFirst) {
        state.haveFirst = true;
        state.part = material->m_PartID;
        state.id = material->m_ID;
        return;
    }
    CMaterial* kept = doc->GetMaterialById(state.part, state.id);
    state = MergeState();
    doc->end_scan();
    if (ReplaceMaterialEverywhere(doc, material, kept) != 0) return;
    // One material picked twice: nothing was merged, and it is still in use.
    if (kept != material &&
        AfxMessageBox("2-й материал удалить?", MB_OKCANCEL | MB_ICONQUESTION) == IDOK &&
        doc->RemoveMaterial(material) == 0)
        delete material;
    doc->SetModifiedFlag(TRUE);
    doc->RedrawActiveView();
}

void RegisterDisplayCommands(CVexoDoc* doc)
{
    if (!doc || doc->HasCommand(cmd::kMergeMaterials)) return;
    struct Entry {
        UINT id;
        WorkFunction work;
        UINT prompt;
        DWORD picks;  // the figures the command can be given; offered only while there is one
    };
    static const Entry kEntries[] = {
        {cmd::kFigureWire, &WorkRenderMode<0>, kPickSurfacePrompt, kSurfacesAndSolids},
        {cmd::kFigureShaded, &WorkRenderMode<1>, kPickSurfacePrompt, kSurfacesAndSolids},
        {cmd::kFigureColoured, &WorkRenderMode<3>, kPickSurfacePrompt, kSurfacesAndSolids},
        {cmd::kFigureTextured, &WorkRenderMode<5>, kPickSurfacePrompt, kSurfacesAndSolids},
        {cmd::kFigureAsView, &WorkRenderMode<7>, kPickSurfacePrompt, kSurfacesAndSolids},
        {cmd::kFigureCells, &WorkRenderMode<8>, kPickSurfacePrompt, kSurfacesAndSolids},
        {cmd::kTextureSize, &WorkTextureSize, kPickSurfacePrompt, kSurfacesAndSolids},
        {cmd::kSurfaceTexture255, &WorkSurfaceTexture<255>, kPickSurfacePrompt, kFreeSurfacesOnly},
        {cmd::kSurfaceTexture0, &WorkSurfaceTexture<0>, kPickSurfacePrompt, kFreeSurfacesOnly},
        {cmd::kSmoothNormals, &WorkSmoothNormals, IDS_PICK_OBJECT, kSolidsOnly},
        {cmd::kOrientation, &WorkOrientation, IDS_PICK_OBJECT, MASK_PICK},
        {cmd::kSurfaceOrientation, &WorkSurfaceOrientation, kPickSurfacePrompt, kFreeSurfacesOnly},
        {cmd::kDensity, &WorkDensity, IDS_PICK_OBJECT, kSolidsOnly},
        {cmd::kMergeMaterials, &WorkMergeMaterials, kPickSurfacePrompt, kSurfacesAndSolids},
    };
    for (const Entry& e : kEntries) {
        const Entry entry = e;
        doc->OnCommand(entry.id, [doc, entry] { StartWork(doc, entry.work, entry.prompt); });
        doc->OnUpdateCommand(entry.id, [doc, entry](CCmdUI* ui) { ui->Enable(HoldsAny(doc, entry.picks)); });
    }
}
