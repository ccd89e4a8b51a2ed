// Feeds hostile bytes to the surface record (and then to a net figure's
// record), and the same bytes from the start to a cell face's record, and
// exercises whatever loads:
// evaluation, edges, the parameter mapping, the text block and storing
// again. Nothing may crash, leak or read outside the node grid.
#include "curves/pointlist/line.h"
#include "surfaces/face.h"
#include "surfaces/net.h"
#include "surfaces/surface.h"
#include "curves/pointlist/line.h"
#include "geometry/selectprim.h"
#include "platform/archive.h"
#include "platform/collections.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <cstdint>
#include <cstdio>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

// The operations of a loaded trim line that read only the line and the
// surface: sampling, extrema, crossings, splitting and the queries.
void ExerciseTrimLine(const CTrimLine& loaded, const CSurface& s)
{
    if (loaded.GetCount() > 64) return;  // keep each input quick
    CTrimLine line;
    line.Copy(&loaded);
    line.BuildOutline(0.1);
    line.DistanceXY(CPoint3d(1, 2, 0));
    CBoundBox box;
    line.GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    delete line.ToPolyline(0.1);
    SCrossST crossings[8];
    line.CrossSegmentST(s, 0.5, 0.5, s.m_np + 0.5, s.m_nl + 0.5, crossings, 8);
    line.NearestParam(CPoint3d(1, 1, 1));
    line.HasSameEnds(&loaded);
    CPoint7d at;
    line.GetPointAtLength(1.0, at, 3);
    CObArray parts;
    line.SplitAtBreaks(parts);
    for (INT_PTR i = 0; i < parts.GetSize(); ++i) delete parts[i];
    line.Reverse();
    line.RemoveClosePoints(0.01);
}

void Exercise(CSurface& s)
{
    for (const CTrimLine* line : s.m_Edge) ExerciseTrimLine(*line, s);
    for (const CTrimLine* line : s.m_Cutout) ExerciseTrimLine(*line, s);
    if (static_cast<long long>(s.m_np) * s.m_nl > 4096) return;  // keep each input quick
    SSurfacePoint p;
    SSurfaceFrame f;
    for (double gs : {0.5, 1.0, 1.5, s.m_np + 0.5})
        for (double gt : {0.5, 1.25, s.m_nl * 1.0}) {
            s.EvaluateFull(gs, gt, p, 3);
            s.EvaluateFrame(gs, gt, f, 1);
        }
    double ps = 0, pt = 0;
    s.GridToParam(2.5, 1.5, ps, pt);
    s.ParamToGridS(ps);
    s.ParamToGridT(pt);
    SParamRange r;
    s.GetParamRange(r, 1);
    s.NearestNode(CPoint3d(1, 2, 3), p);
    int id = 0, index = 0;
    s.PickStraightEdge(CPoint3d(0, 0, 0), id);
    s.PickEdgePoint(CPoint3d(0, 0, 0), id, index);
    CSurface copy(s);
    if (copy.m_np <= 64 && copy.m_nl <= 64) {
        copy.ClearCutouts();
        copy.ClearEdges();
        copy.BuildEdges();
        copy.Rebuild(0);
        copy.ExtendEdge(1, 2.0);
        if (copy.m_np <= 16 && copy.m_nl <= 16) {
            copy.IsFlat();
            double whole = 0;
            copy.ArcLengthAlongS(1.5, 1.0, whole);
            SParamRange window;
            copy.GetParamRange(window, 0);
            copy.ProjectPoint(CPoint3d(1, 1, 1), window, 0.01, p);
            copy.IntersectLine(CPoint3d(0, 0, 100), CPoint3d(0, 0, -1), window, 0.01, p);
        }
    }
    if (std::FILE* out = std::fopen("/dev/null", "w")) {
        s.WriteSurf1(out);
        s.Dump(out);
        std::fclose(out);
    }
    CMemFile again;
    CArchive ar(&again, CArchive::store);
    s.Serialize(ar);
    ar.Close();
}

// A loaded cell face through the operations that walk its cells.
void ExerciseFace(CFace& face)
{
    if (face.GetCellCount() > 512) return;  // keep each input quick
    face.UpdateCells();
    face.GetArea();
    CPlane plane;
    face.GetMainPlane(plane);
    face.FindCellByST(0.5, 0.5);
    face.GetNearestCell(CPoint3d(1, 2, 3));
    std::vector<CPoint3d> hits;
    face.RayHits(CPoint3d(0, 0, -100), CPoint3d(0.1, 0.2, 100), hits);
    std::vector<CLine*> lines;
    face.SectionLines(CPlane(0, 0, 1, -0.5), lines);
    for (CLine* l : lines) delete l;
    face.SmoothNormals(64);
    CFace copy;
    copy.CopyFrom(face);
    copy.Unfold();
    copy.CutByPlane(CPlane(1, 0, 0, -0.5), CPoint3d(0, 0, 0));
    copy.FitTextureToBox(CPoint3d(0, 0, 1));
    CMemFile again;
    CArchive ar(&again, CArchive::store);
    face.StoreArchive(ar);
    ar.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    try {
        CMemFile f(data, static_cast<UINT>(size));
        CArchive ar(&f, CArchive::load);
        CSurface s;
        s.Serialize(ar);
        Exercise(s);
        // What follows may be a net figure's record.
        CNet net;
        net.Serialize(ar);
        CFace face;
        if (net.m_np <= 256 && net.m_nl <= 256) {
            net.RecomputeNormals();
            net.MakeFace(face);
        }
    } catch (const CException&) {
    }
    try {
        CMemFile f(data, static_cast<UINT>(size));
        CArchive ar(&f, CArchive::load);
        CFace face;
        if (face.LoadArchive(ar) == 0) ExerciseFace(face);
    } catch (const CException&) {
    }
    return 0;
}
