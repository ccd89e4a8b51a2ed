// A solid's ties to its construction history and to named parameters, the
// volume, weight and area it reports, the texture state it keeps across a
// rebuild, and the editing of mesh solids.
#include "solids/solid.h"

#include "solids/solid_measure.h"

#include "curves/figures/curveview.h"
#include "document/command_protocol.h"
#include "document/paramfunc.h"
#include "document/reports.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "sketch/dimens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

const char* const kEol = "\r\n";
// In place of the volume and the weight of a solid that encloses none.
const char* const kOpenText = "open";

// One report line, formatted into at most 180 characters as the report's
// buffers hold.
void AppendReportLine(CMemFile* file, const CString& line)
{
    if (!file) return;
    const CString text = line.GetLength() > 179 ? line.Left(179) : line;
    file->Write(text.GetString(), static_cast<UINT>(text.GetLength()));
}

// The volume report asks every visible solid for its measures.
bool MeasureSolid(CFigure* figure, SolidMeasures& out)
{
    auto* solid = dynamic_cast<CSolid*>(figure);
    if (!solid) return false;
    out.open = !solid->HasVolume();
    out.volume = out.open ? 0.0 : solid->GetVolume(0.1);
    out.area = solid->GetArea2D();
    out.density = solid->m_Density;
    return true;
}

// Picks limited to walls or roof slabs compare the solid's element kind.
WORD SolidElementKind(CFigure* figure)
{
    auto* solid = dynamic_cast<CSolid*>(figure);
    return solid ? solid->m_ElementKind : 0;
}

const bool g_MeasureInstalled = [] {
    SetSolidMeasureHook(&MeasureSolid);
    SetSolidWallFlagReader(&SolidElementKind);
    return true;
}();

}  // namespace

// ---- History ---------------------------------------------------------------------------

int CSolid::AddParamFunction(CObject* step)
{
    if (!step) {
        ErrorBox("Bad ParamFunction to Add!");
        return 1;
    }
    // The step takes the number its faces and dimensions were given.
    if (auto* function = DynamicDowncast<CParamFunction>(step)) function->m_IdPf = m_NextOperation;
    if (CFigure::AddParamFunction(step)) return 1;
    ++m_NextOperation;
    return 0;
}

int CSolid::UpdateFunction(int* failingStep)
{
    SaveTextureParams();
    const int failed = CFigure::UpdateFunction(failingStep);
    if (failed) return failed;
    ApplyTextureParams();
    UpdateClones();
    return 0;
}

int CSolid::Rebuild(int force)
{
    if (GetNumFunctions() == 0) return 0;
    if (!force) {
        bool changed = false;
        for (CDimens3D* d : m_Dimensions)
            if (CParametr* p = GetParametr(d->m_ParamId); p && p->m_Changed) changed = true;
        if (!changed) return 0;
    }
    int failing = 0;
    if (UpdateFunction(&failing)) return 1;
    if (m_pDoc)
        if (CView3d* view = m_pDoc->GetView3d()) Tessellate(CurvePixelSize(view), 1);
    return 0;
}

void CSolid::HighlightOperation(WORD operation)
{
    for (CSurface* f : m_Surface)
        if (static_cast<WORD>(f->ID >> 16) == operation) f->SetRenderMode(4);
    for (CDimens3D* d : m_Dimensions)
        if (d->m_Operation == operation) d->m_Shown = 1;
}

void CSolid::ClearOperationHighlight()
{
    m_Marked = 0;
    for (CSurface* f : m_Surface) f->SetRenderMode(m_RenderMode);
    for (CDimens3D* d : m_Dimensions) d->m_Shown = 0;
}

void CSolid::MoveAndRecord(const CPoint3d& dir, double t)
{
    Move(dir, t);
    AddMoveFunction(dir, t);
}

void CSolid::RotateAndRecord(const CPoint3d& p, const CPoint3d& dir, double angle)
{
    Rotate(p, p + dir * 100.0, angle);
    AddRotateFunction(p, dir, angle);
}

// ---- Parameters ---------------------------------------------------------------------------

CParametr* CSolid::GetParametr(DWORD id)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    return doc ? doc->GetParamById(m_PartID, id) : nullptr;
}

DWORD CSolid::UpdateParametr(int rebind, DWORD id, const char* name, const char* expression)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (!doc || !name || !expression) return 0;
    CParametr* p = GetParametr(id);
    if (!p) {
        CParametr* made = doc->AddParam(name, expression, this, 0);
        return made ? made->m_Id : 0;
    }
    if (p->m_Name != name) {
        CParametr* made = doc->AddParam(name, expression, this, 0);
        if (!made) return 0;
        if (rebind)
            if (CDimens3D* d = FindDimByParamId(id)) {
                d->m_ParamId = made->m_Id;
                d->m_Name = made->m_Name;
            }
        return made->m_Id;
    }
    // The parameter's own table evaluates the new expression.
    CTableParams* table = doc->GetParamOwner(p);
    p->SetExpression(expression, table);
    p->m_Changed = 1;
    return p->m_Id;
}

// ---- Report --------------------------------------------------------------------------------

bool CSolid::HasVolume() const { return !IsMeshSolid() || m_CellFace.EnclosesVolume(); }

namespace {

// The measure from the faces is checked against the cells the caller's
// chord gives (made afresh, as the measure always made them). Where the
// faces' edges do not bound them as the measure reads them it parts from
// the cells by more than their chord explains, and the cells' answer
// stands; a coarse chord is allowed more.
constexpr double kCheckAgreement = 1e-3;

bool Agree(double exact, double cells, double tolerance)
{
    return std::fabs(exact - cells) <= kCheckAgreement * std::max(1.0, tolerance / 0.1) * std::fabs(cells);
}

// A solid smaller than the kernel's own lengths suit is measured on a copy
// brought to its working size by a power of two (chord and all), which
// scales volume and area exactly: the cells a small face is cut into stray
// by those fixed lengths, and a holed 0.1 mm plate's cells read a fifth
// short, the faces' exact measure then refused for not agreeing with them.
template <class Measure>
bool MeasuredAtWorkingSize(const CSolid& solid, double& value, int power, Measure measure)
{
    int exponent = 0;
    if (!solid.WorkingSizeExponent(exponent, false) || exponent <= 0) return false;
    CSolid copy(solid);
    copy.ScaleByPowerOfTwo(exponent);
    value = std::ldexp(measure(copy, exponent), -power * exponent);
    return true;
}

}  // namespace

double CSolid::GetVolume(double tolerance)
{
    double scaled = 0.0;
    if (!IsMeshSolid() && MeasuredAtWorkingSize(*this, scaled, 3, [tolerance](CSolid& copy, int exponent) {
            return copy.MeasureVolume(std::ldexp(tolerance, exponent));
        }))
        return scaled;
    return MeasureVolume(tolerance);
}

double CSolid::MeasureVolume(double tolerance)
{
    // The sum of pyramids from a reference point over the cells at the
    // tolerance.
    auto cellVolume = [this](double chord) {
        CPoint3d P0;
        if (IsMeshSolid()) {
            // Cells of an open surface bound nothing: what the sum below
            // would give depends only on where the reference point lies.
            if (!m_CellFace.EnclosesVolume()) return 0.0;
            P0 = m_CellFace.GetCell(0)->V0.P;
        } else {
            if (m_Surface.empty()) return 0.0;
            const SSurfaceNode* n = m_Surface.front()->GetNodeAt(0, 0);
            if (!n) return 0.0;
            P0 = n->Point();
            if (MeasureCells(chord)) return 0.0;
        }
        double volume = 0.0;
        auto add = [&](const CFace& face) {
            for (const CQuadCell& c : face.m_Cells) {
                CPoint3d n(c.m_Plane.a, c.m_Plane.b, c.m_Plane.c);
                CPoint3d F;
                if (c.m_Plane.IntersectLineDir(P0, n, F)) continue;
                const double h = P0.DistanceTo(F);
                if (h < 1e-6) continue;
                const double v = h * (c.m_Area1 + c.m_Area2) / 3.0;
                CPoint3d up;
                up.SetUnitDirection(F, P0);
                // The reference point on the outer side of the cell: that
                // pyramid lies outside the body.
                if (up.IsSameDirection(c.V0.D)) volume -= v;
                else volume += v;
            }
        };
        if (IsMeshSolid()) add(m_CellFace);
        else
            for (CSurface* f : m_Surface) add(f->m_Face);
        return volume;
    };
    const double cells = cellVolume(tolerance);
    if (IsMeshSolid() || m_Surface.empty() || HasOnlyFlatFacesAndStraightEdges(*this)) return cells;
    double exact = 0.0, area = 0.0;
    if (MeasureSolidExactly(*this, exact, area, nullptr) && Agree(exact, cells, tolerance)) return exact;
    return cells;
}

int CSolid::MeasureCells(double tolerance)
{
    // The cells a face happens to hold depend on its past: the tolerance of
    // the view that drew it last or of the operation that cut it. A document
    // read back holds none. Measuring on cells made afresh at the measure's
    // own tolerance gives the same volume and area before a save and after
    // a reopen, whatever was drawn or cut in between.
    for (CSurface* f : m_Surface)
        if (f->BuildNet(tolerance, 1)) return 1;
    return 0;
}

double CSolid::GetArea2D()
{
    // The chord grows with the copy, as the volume's does: at the solid's
    // own chord on the enlarged copy the cells of a small round face would
    // number the square of the scale more (a 64-fold copy of a 10 mm
    // cylinder sampled at a hundredth of its sag), only to bear out the
    // faces' exact measure.
    double scaled = 0.0;
    if (!IsMeshSolid() && MeasuredAtWorkingSize(*this, scaled, 2, [](CSolid& copy, int exponent) {
            return copy.MeasureArea(std::ldexp(CSurface::kAreaTolerance, exponent));
        }))
        return scaled;
    return MeasureArea(CSurface::kAreaTolerance);
}

double CSolid::MeasureArea(double tolerance)
{
    if (IsMeshSolid()) return m_CellFace.GetArea();
    if (MeasureCells(tolerance)) return 0.0;
    double area = 0.0;
    for (CSurface* f : m_Surface) area += f->m_Face.GetArea();
    if (HasOnlyFlatFacesAndStraightEdges(*this)) return area;
    double volume = 0.0, exact = 0.0;
    if (MeasureSolidExactly(*this, volume, exact, nullptr) && Agree(exact, area, tolerance)) return exact;
    return area;
}

namespace {
CSolid::WallReportHook g_WallReport = nullptr;
}  // namespace

void CSolid::SetWallReportHook(WallReportHook hook) { g_WallReport = hook; }

void CSolid::AppendInfo(CMemFile* file)
{
    if (!file) return;
    if (m_SmartWall && g_WallReport) g_WallReport(this);
    AppendReportLine(file, FormatString("Solid %s", kEol));
    CFigure::AppendInfo(file);
    if (HasVolume()) {
        const double volume = GetVolume(0.1) / 1000000.0;
        AppendReportLine(file, FormatString("Volume=%8.2f dm3%s", volume, kEol));
        AppendReportLine(file, FormatString("Density=%8.2f %s", static_cast<double>(m_Density), kEol));
        AppendReportLine(file, FormatString("Weight=%8.3f kg%s", volume * m_Density, kEol));
    } else {
        // A mesh of an open surface: no volume and so no weight.
        AppendReportLine(file, FormatString("Volume=%8s%s", kOpenText, kEol));
        AppendReportLine(file, FormatString("Density=%8.2f %s", static_cast<double>(m_Density), kEol));
        AppendReportLine(file, FormatString("Weight=%8s%s", kOpenText, kEol));
    }
    AppendReportLine(file, FormatString("Square = %5.2f cm2%s", GetArea2D() / 100.0, kEol));
    if (CView3d* view = m_pDoc ? m_pDoc->GetView3d() : nullptr) {
        CMaterial* material = nullptr;
        if (CSurface* face = FindSurfaceInView(CurveCursorViewPoint(view), view)) {
            AppendReportLine(file, FormatString("---Surface ID= %d ----%s", static_cast<int>(face->ID), kEol));
            material = face->m_Face.GetMaterial(0);
        } else {
            material = m_CellFace.GetMaterial(0);
        }
        if (material) material->DumpAsSource(file);
    }
    // The box of the faces themselves where they close up: cells may stand
    // off the face by the chord they were cut at.
    CBoundBox box;
    double exactVolume = 0.0, exactArea = 0.0;
    if (!MeasureSolidExactly(*this, exactVolume, exactArea, &box) || !HasVolume() || GetVolume(0.1) != exactVolume)
        GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    if (box.IsEmpty()) box.XMin = box.XMax = box.YMin = box.YMax = box.ZMin = box.ZMax = 0.0;
    AppendReportLine(file, FormatString("Xmin=%8.2f  Xmax=%8.2f%s", box.XMin, box.XMax, kEol));
    AppendReportLine(file, FormatString("Ymin=%8.2f  Ymax=%8.2f%s", box.YMin, box.YMax, kEol));
    AppendReportLine(file, FormatString("Zmin=%8.2f  Zmax=%8.2f%s", box.ZMin, box.ZMax, kEol));
    AppendReportLine(file, FormatString("Size X=%8.2f %s", box.XMax - box.XMin, kEol));
    AppendReportLine(file, FormatString("Size Y=%8.2f %s", box.YMax - box.YMin, kEol));
    AppendReportLine(file, FormatString("Size Z=%8.2f %s", box.ZMax - box.ZMin, kEol));
}

void CSolid::WriteInfo(CString, std::FILE* file)
{
    std::FILE* out = file;
    if (!out) out = std::fopen(GetFaceDebugFile().c_str(), "a");
    if (!out) return;
    std::fprintf(out, "CSolid\n");
    CFigure::WriteInfo("Solid", out);
    m_CellFace.WriteInfo("Face", out);
    for (const CSurface* f : m_Surface) f->Dump(out);
    std::fprintf(out, "Num Dimens=%d\n", GetDimCount());
    for (int i = 0; i < GetDimCount(); ++i)
        std::fprintf(out, "%d   IdPf=%d\n", i, static_cast<int>(m_Dimensions[static_cast<size_t>(i)]->m_Operation));
    if (!file) std::fclose(out);
}

// ---- Texture state ------------------------------------------------------------------------

void CSolid::SaveTextureParams()
{
    m_TextureParams.clear();
    for (const CSurface* f : m_Surface) {
        TextureParams t;
        m_TextureParams.push_back(f->GetTextureParams(t));
    }
    if (!m_TextureParams.empty()) m_TextureParams.front().Colour = m_Color;
}

void CSolid::ApplyTextureParams()
{
    if (m_TextureParams.empty()) return;
    SetColor(m_TextureParams.front().Colour);
    for (const TextureParams& t : m_TextureParams)
        if (CSurface* f = GetSurfaceById(t.FaceId)) f->ApplyTextureParams(t);
}

void CSolid::EditTextureMatrix(double ox, double oy, double kx, double ky, double angle)
{
    m_CellFace.EditTextureMatrix(static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(kx),
                                 static_cast<float>(ky), static_cast<float>(angle), 1);
    for (CSurface* f : m_Surface) f->EditTextureMatrix(ox, oy, kx, ky, angle);
}

void CSolid::ResetTextureMatrix()
{
    m_CellFace.ResetTextureMatrix();
    for (CSurface* f : m_Surface) f->ResetTextureMatrix();
}

int CSolid::SetTextureMapping(float size, short mode)
{
    if (size > 0.0f) m_CellFace.SetPlanarTexCoords(size, size);
    for (CSurface* f : m_Surface) f->SetMapSize(size, mode);
    return Tessellate(1.0, 1);
}

CFace* CSolid::GetPickedFace(CView3d* view)
{
    if (IsMeshSolid()) {
        Highlight();
        return &m_CellFace;
    }
    CSurface* face = PickSurface(view);
    return face ? &face->m_Face : nullptr;
}

// ---- Mesh solids -----------------------------------------------------------------------------

void CSolid::MakeCellBox(double dx, double dy, double dz) { m_CellFace.MakeBox(dx, dy, dz); }

int CSolid::MergeCells(const CSolid* other)
{
    if (!other) {
        ErrorBox("Ptr==NULL!");
        return 1;
    }
    return m_CellFace.Append(other->m_CellFace);
}

int CSolid::UnfoldCells() { return m_CellFace.Unfold(); }
