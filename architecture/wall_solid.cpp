// Wall bodies: along a free generator line and along a smart wall's faces.
#include "architecture/wall_solid.h"

#include "architecture/paramdata.h"
#include "architecture/smartline.h"
#include "architecture/smartwall.h"
#include "curves/segments/linkline.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/solid.h"

#include <cmath>
#include <memory>

namespace {

// The plan normal of a line: its frame's Z, (0, 0, 1) when it has none.
CPoint3d PlaneNormal(CSmartLine& line)
{
    CPoint3d n = line.m_AxisZ;
    if (n.Normalize()) return CPoint3d(0, 0, 1);
    return n;
}

// A one-segment line from a to b (an end cap's base).
std::unique_ptr<CSmartLine> Strip(const CPoint3d& a, const CPoint3d& b)
{
    auto line = std::make_unique<CSmartLine>();
    auto* link = new CLinkLine(a, b);
    if (line->AddLink(link) != 0) {
        delete link;
        return nullptr;
    }
    return line;
}

// An end cap: the strip from a to b swept by h along n, moved by level.
int AddCap(CSolid& solid, const CPoint3d& a, const CPoint3d& b, CPoint3d n, double level, double h, bool flip,
           int op)
{
    std::unique_ptr<CSmartLine> strip = Strip(a, b);
    if (!strip) return 1;
    return solid.ExtrudeLineFaces(strip.get(), &n, level, level + h, flip ? 1 : 0, op);
}

// The thickness and height dimensions at the line's start.
void AddWallDims(CSolid& solid, CSmartLine& line, const CPoint3d& n, double level, double t, double h,
                 CParametr* thick, CParametr* height, int op)
{
    CPoint3d P, D;
    if (line.GetStart(P, D) != 0) return;
    P = P + n * level;
    CPoint3d left(-D.y, D.x, 0.0);
    if (left.Normalize()) return;
    solid.AddDim(new CDimens3D(P + left * t, P, thick, 0), op);
    solid.AddDim(new CDimens3D(P + n * h, P, height, 0), op);
}

}  // namespace

int CreateWallByLine(CSolid* solid, CSmartLine* gener, double level, CParametr* thick, CParametr* height, int side,
                     int material, int op)
{
    if (!solid) return 1;
    if (!gener) return ErrorBox("gener==NULL"), 1;
    if (!thick) return ErrorBox("Parameter Thick==NULL"), 1;
    if (!height) return ErrorBox("Parameter Height==NULL"), 1;
    if (op == 0) {
        solid->m_Name = FormatString("Wall-%d", static_cast<int>(solid->m_ID));
        solid->m_ElementKind = 1;
    }
    const double t = thick->m_Value, h = height->m_Value;
    if (t <= 0.0) return ErrorBox("Offset<=0"), 1;
    if (h == 0.0) return ErrorBox("Height =0"), 1;
    std::unique_ptr<CSmartLine> A, B;
    switch (side) {
    case 0:
        A.reset(static_cast<CSmartLine*>(gener->Clone(FALSE)));
        B.reset(gener->MakeOffset(t, 1));
        break;
    case 1:
        A.reset(gener->MakeOffset(-t, 1));
        B.reset(static_cast<CSmartLine*>(gener->Clone(FALSE)));
        break;
    case 2:
        A.reset(gener->MakeOffset(-t / 2.0, 1));
        B.reset(gener->MakeOffset(t / 2.0, 1));
        break;
    default:
        return 1;
    }
    if (!A || !B) return 1;
    CPoint3d n = PlaneNormal(*gener);
    const int number = op ? op : solid->GetNextOperation();
    // A runs on the right of B: its faces look right, B's left; a wall built
    // downwards turns every face.
    const bool down = h < 0.0;
    if (solid->ExtrudeLineFaces(A.get(), &n, level, level + h, down ? 1 : 0, number)) return 1;
    if (solid->ExtrudeLineFaces(B.get(), &n, level, level + h, down ? 0 : 1, number)) return 1;
    if (solid->RuledBetweenLines(A.get(), B.get(), &n, level, down ? 0 : 1, number)) return 1;
    if (solid->RuledBetweenLines(A.get(), B.get(), &n, level + h, down ? 1 : 0, number)) return 1;
    if (!A->IsClosed()) {
        CPoint3d* a0 = A->GetPoint(0);
        CPoint3d* b0 = B->GetPoint(0);
        if (!a0 || !b0) return 1;
        const CPoint3d as = *a0, bs = *b0;
        const CPoint3d ae = *A->GetLastPoint(), be = *B->GetLastPoint();
        if (AddCap(*solid, as, bs, n, level, h, !down, number)) return 1;
        if (AddCap(*solid, ae, be, n, level, h, down, number)) return 1;
    }
    AddWallDims(*solid, *A, n, level, t, h, thick, height, number);
    if (op == 0) {
        auto* record = new CParamDataWall(CSelectPrim(static_cast<const CFigure*>(gener)), thick->m_Id, height->m_Id,
                                          static_cast<DWORD>(side), static_cast<DWORD>(material), level);
        record->m_SmartWall = 0;
        solid->SetTextureMapping(2000.0f, 3);
        return AddStepWithRecord(*solid, kStepWallByLine, record);
    }
    return 0;
}

int CSmartWall::BuildWallBody(CSolid* solid, CSmartWall* wall, double level, CParametr* thick, CParametr* height,
                              int, int, int op)
{
    if (!solid) return 1;
    if (!wall) return ErrorBox("gener==NULL\nCSolid::CreateWall"), 1;
    if (!thick) return ErrorBox("Parameter Thick==NULL\nCSolid::CreateWall"), 1;
    if (!height) return ErrorBox("Parameter Height==NULL\nCSolid::CreateWall"), 1;
    if (op == 0) solid->m_Name = FormatString("Wall-%d", static_cast<int>(solid->m_ID));
    const double t = thick->m_Value, h = height->m_Value;
    if (t <= 0.0) return ErrorBox("Wall thick<=0\nCSolid::CreateWall"), 1;
    if (h <= 0.0) return ErrorBox("Wall Height<=0\nCSolid::CreateWall"), 1;
    if (op == 0) solid->m_ElementKind = 1;
    CSmartLine* R = wall->m_OffsetRight;
    CSmartLine* L = wall->m_OffsetLeft;
    if (!R || !L) return 1;
    if (R->GetLength() < kPointTolerance || L->GetLength() < kPointTolerance)
        return ErrorBox(" gener->GetLength()==0\nCSolid::CreateWall"), 1;
    CPoint3d n(0, 0, 1);
    const int number = op ? op : solid->GetNextOperation();
    // The whole face lines make the sides: the solid stays closed where
    // other walls butt into it (the face spans are the plan's business).
    if (solid->ExtrudeLineFaces(R, &n, level, level + h, 0, number)) return 1;
    if (solid->ExtrudeLineFaces(L, &n, level, level + h, 1, number)) return 1;
    if (solid->RuledBetweenLines(R, L, &n, level, 1, number)) return 1;
    if (solid->RuledBetweenLines(R, L, &n, level + h, 0, number)) return 1;
    if (!R->IsClosed()) {
        CPoint3d* r0 = R->GetPoint(0);
        CPoint3d* l0 = L->GetPoint(0);
        if (!r0 || !l0) return 1;
        const CPoint3d rs = *r0, ls = *l0, re = *R->GetLastPoint(), le = *L->GetLastPoint();
        if (AddCap(*solid, rs, ls, n, level, h, true, number)) return 1;
        if (AddCap(*solid, re, le, n, level, h, false, number)) return 1;
    }
    AddWallDims(*solid, *R, n, level, t, h, thick, height, number);
    return 0;
}

int CreateWall(CSolid* solid, CSmartWall* wall, double level, CParametr* thick, CParametr* height, int alignment,
               int material, int op)
{
    if (CSmartWall::BuildWallBody(solid, wall, level, thick, height, alignment, material, op)) return 1;
    solid->SetSmartWall(wall);
    if (op != 0) return 0;
    auto* record = new CParamDataWall(CSelectPrim(static_cast<const CFigure*>(wall)), thick->m_Id, height->m_Id,
                                      static_cast<DWORD>(alignment), static_cast<DWORD>(material), level);
    record->m_SmartWall = 1;
    solid->SetTextureMapping(1000.0f, 3);
    return AddStepWithRecord(*solid, kStepWall, record);
}

namespace {

// The wall record of a step and its two parameters; false (reported) when
// something is missing.
bool ReadWallStep(CSolid& solid, CParamFunction* step, CParamDataWall*& rec, CParametr*& thick, CParametr*& height)
{
    rec = dynamic_cast<CParamDataWall*>(step->GetParamData());
    if (!rec) {
        ErrorBox("This Solid Not Wall");
        return false;
    }
    thick = solid.GetParametr(rec->m_IdThick);
    height = solid.GetParametr(rec->m_IdHeight);
    return true;
}

}  // namespace

int RebuildWallByLineStep(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    if (!solid) return 1;
    CParamDataWall* rec = nullptr;
    CParametr *thick = nullptr, *height = nullptr;
    if (!ReadWallStep(*solid, step, rec, thick, height)) return 1;
    CVexoDoc* doc = solid->m_pDoc;
    auto* gener = dynamic_cast<CSmartLine*>(doc ? doc->GetFigureOfPrim(&rec->m_Gener) : nullptr);
    solid->ClearGeometry();
    return CreateWallByLine(solid, gener, rec->m_BaseLevel, thick, height, static_cast<int>(rec->m_Alignment),
                            static_cast<int>(rec->m_Material), step->m_IdPf);
}

int RebuildWallStep(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    if (!solid) return 1;
    CParamDataWall* rec = nullptr;
    CParametr *thick = nullptr, *height = nullptr;
    if (!ReadWallStep(*solid, step, rec, thick, height)) return 1;
    CSmartWall* wall = solid->m_SmartWall;
    if (!wall) {
        CVexoDoc* doc = solid->m_pDoc;
        wall = dynamic_cast<CSmartWall*>(doc ? doc->GetFigureOfPrim(&rec->m_Gener) : nullptr);
    }
    // The face lines follow a changed thickness before the body is made
    // again (a storey's regeneration has remade them already).
    if (wall && thick) {
        const bool stale = std::fabs(thick->m_Value - wall->m_Thickness) > 1e-9 || !wall->m_OffsetRight ||
                           !wall->m_OffsetLeft || wall->m_OffsetRight->GetLinkCount() == 0;
        if (stale && wall->CreateOffsets() == 0) wall->UpdateOffsets();
    }
    solid->ClearGeometry();
    return CreateWall(solid, wall, rec->m_BaseLevel, thick, height, static_cast<int>(rec->m_Alignment),
                      static_cast<int>(rec->m_Material), step->m_IdPf);
}

// ---- Openings -------------------------------------------------------------------------------------------------

namespace {

// How far the cutting prism reaches past the wall's faces (and below its
// floor for an opening that stands on it).
constexpr double kToolMargin = 50.0;

// The opening's outline in its own plane (x along the wall, y up), from
// y0 to the shape's top; counter-clockwise, bottom edge first.
std::unique_ptr<CSmartLine> OpeningOutline(int shape, double w, double h, double y0)
{
    std::vector<CPoint3d> pts;
    CPoint3d through;
    switch (shape) {
    case kOpeningRoundArch:
        if (h < w / 2.0) return nullptr;
        pts = {CPoint3d(0, y0, 0), CPoint3d(w, y0, 0), CPoint3d(w, h - w / 2.0, 0), CPoint3d(0, h - w / 2.0, 0),
               CPoint3d(0, y0, 0)};
        through = CPoint3d(w / 2.0, h, 0);
        break;
    case kOpeningFlatArch:
        pts = {CPoint3d(0, y0, 0), CPoint3d(w, y0, 0), CPoint3d(w, h - w / 4.0, 0), CPoint3d(0, h - w / 4.0, 0),
               CPoint3d(0, y0, 0)};
        through = CPoint3d(w / 2.0, h, 0);
        break;
    default:
        pts = {CPoint3d(0, y0, 0), CPoint3d(w, y0, 0), CPoint3d(w, h, 0), CPoint3d(0, h, 0), CPoint3d(0, y0, 0)};
        break;
    }
    auto line = std::make_unique<CSmartLine>(pts.data(), static_cast<int>(pts.size()));
    if (line->GetLinkCount() != 4) return nullptr;
    line->RefreshClosed();
    if (shape == kOpeningRoundArch || shape == kOpeningFlatArch)
        if (line->LinkToArc(2, through) != 0) return nullptr;
    return line;
}

// Whether a circle of the opening's width around its start point H crosses
// the segment in plan: somewhere the segment reaches that far from H. An
// opening wider than its segment never does, wherever it starts.
bool SegmentReaches(CLinkLine& link, const CPoint3d& H, double w)
{
    const double L = link.GetLength();
    constexpr int kSamples = 64;
    for (int i = 0; i <= kSamples; ++i) {
        CPoint3d q;
        if (link.PointAtLength(L * i / kSamples, q) != 0) continue;
        if (std::hypot(q.x - H.x, q.y - H.y) >= w - CSmartWall::kPointTolerance) return true;
    }
    return false;
}

// The wall's axis as the solid's first step names it.
CSmartLine* AxisOfWallSolid(CSolid& solid, CParamDataWall* wallData)
{
    if (solid.m_SmartWall) return solid.m_SmartWall->GetGener();
    CVexoDoc* doc = solid.m_pDoc ? solid.m_pDoc : GetActiveDocumentForFigures();
    return wallData && doc ? dynamic_cast<CSmartLine*>(wallData->GetReferencedFigure(doc)) : nullptr;
}

}  // namespace

int OpeningShapeOfWindow(int windowKind) { return windowKind > 5 ? kOpeningRoundArch : kOpeningRectangle; }

int CutOpening(CSolid* solid, const CSelectPrim* axisSegment, CParametr* dist, double sill, CParamDataWall* wallData,
               CParametr* width, CParametr* height, int shape, CSystemCoord* out, int op)
{
    if (!solid || !axisSegment) return 1;
    CSmartLine* axis = AxisOfWallSolid(*solid, wallData);
    if (!axis) return ErrorBox("gener not found"), 1;
    CLinkLine* link = axis->GetLinkById(axisSegment->SubIndex);
    if (!link) return ErrorBox("link not found"), 1;
    if (!wallData) return ErrorBox("CParamDataWall == NULL"), 1;
    if (!height) return ErrorBox("Parameter Height==NULL"), 1;
    if (height->m_Value <= 0.0) return ErrorBox("Height<=0"), 1;
    if (!width) return ErrorBox("Parameter Width==NULL"), 1;
    if (width->m_Value <= 0.0) return ErrorBox("Width<=0"), 1;
    if (!dist) return ErrorBox("Parameter pDist==NULL"), 1;
    CParametr* thick = solid->GetParametr(wallData->m_IdThick);
    if (!thick) return ErrorBox("No CParametr*  pThick of Wall!"), 1;
    const double d = dist->m_Value, w = width->m_Value, h = height->m_Value, t = thick->m_Value;
    const double level = wallData->m_BaseLevel;

    CPoint3d H, H2;
    if (link->PointAtLength(d, H) != 0 || link->PointAtLength(d + 0.0003, H2) != 0) return ErrorBoxId(363), 1;
    CPoint3d m = H2 - H;
    m.z = 0.0;
    if (m.Normalize()) return ErrorBoxId(363), 1;
    if (!SegmentReaches(*link, H, w)) return ErrorBoxId(363), 1;
    const CPoint3d up(0, 0, 1);
    const CPoint3d left(-m.y, m.x, 0.0);
    const double centre = wallData->m_Alignment == 0 ? t / 2.0 : wallData->m_Alignment == 1 ? -t / 2.0 : 0.0;
    // The opening's frame: X along the wall, Y up, Z across it (to the
    // right of the axis), origin in the middle of the wall at the sill.
    CPoint3d origin = H + left * centre;
    origin.z = level + sill;
    const CPoint3d X = m, Y = up, Z = m.Cross(up);
    // The frame handed out stands at mid-thickness, where windows and doors
    // are placed whichever side of the wall the axis runs on.
    if (out) *out = CSystemCoord(origin, X, Y, Z);

    const double y0 = sill <= 0.0 ? -kToolMargin : 0.0;
    std::unique_ptr<CSmartLine> outline = OpeningOutline(shape, w, h, y0);
    if (!outline) return ErrorBoxId(363), 1;
    auto tool = std::make_unique<CSolid>();
    CParametr from(0, "", -(t / 2.0 + kToolMargin), ""), to(0, "", t / 2.0 + kToolMargin, "");
    if (tool->ExtrudeContour(outline.get(), 0, &from, &to, 1) != 0) return 1;
    tool->GeometryFromCS(origin, X, Y, Z);
    const int number = op ? op : solid->GetNextOperation();
    if (solid->Subtract(tool.get(), number) != 0) return 1;
    // The opening's three sizes, on the axis at the sill: the distance from
    // the segment's start, the width along it, the height up from its end.
    CPoint3d S, W;
    if (link->PointAtLength(0.0, S) == 0 && link->PointAtLength(d + w, W) == 0) {
        const CPoint3d raise(0, 0, level + sill);
        const CPoint3d a = S + raise, b = H + raise, c = W + raise;
        solid->AddDim(new CDimens3D(a, b, dist, 0), number);
        solid->AddDim(new CDimens3D(b, c, width, 0), number);
        solid->AddDim(new CDimens3D(c, c + up * h, height, 0), number);
    }
    return 0;
}

int CreateEmbrasure(CSolid* solid, const CSelectPrim* axisSegment, CParametr* dist, double sill,
                    CParamDataWall* wallData, CParametr* width, CParametr* height, int shape, CSystemCoord* out, int op)
{
    if (CutOpening(solid, axisSegment, dist, sill, wallData, width, height, shape, out, op) != 0) return 1;
    if (op != 0) return 0;
    auto* record = new CParamEmbrasure(*axisSegment, width->m_Id, height->m_Id, dist->m_Id, sill);
    record->m_OpeningShape = static_cast<WORD>(shape);
    return AddStepWithRecord(*solid, kStepEmbrasure, record);
}

int RebuildEmbrasureStep(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* rec = dynamic_cast<CParamEmbrasure*>(step->GetParamData());
    if (!solid || !rec) return 1;
    auto* first = solid->GetNumFunctions() ? dynamic_cast<CParamFunction*>(solid->GetFunction(0)) : nullptr;
    auto* wallData = first ? dynamic_cast<CParamDataWall*>(first->GetParamData()) : nullptr;
    return CutOpening(solid, &rec->m_AxisSegment, solid->GetParametr(rec->m_IdDist), rec->m_SillLevel, wallData,
                      solid->GetParametr(rec->m_IdWidth), solid->GetParametr(rec->m_IdHeight), rec->m_OpeningShape,
                      nullptr, step->m_IdPf);
}
