// The net as a document figure: its record, transforms, picking, text and
// drawing.
#include "surfaces/net.h"

#include "geometry/geomfunc.h"
#include "geometry/selectprim.h"
#include "geometry/viewbridge.h"
#include "platform/archive.h"
#include "platform/cstring.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "surfaces/surfview.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <new>

// Implements the net's side of the figure interface over one shared state: the node array with its
// two counts. Loading, copying and construction go through Init to size that array; the transforms
// then rewrite nodes in place, while drawing and picking read them. Screen queries project nodes
// through the view projection hooks, and drawing takes its pass and default render mode from the
// surface view hooks kept here. HasGrid guards most code that indexes nodes, so an empty net draws
// nothing and cannot be hit.
IMPLEMENT_SERIAL(CNet, CFigure, VERSIONABLE_SCHEMA | 1)

namespace {

SurfaceViewHooks g_SurfaceViewHooks;

// Window position of a world point through the view hooks; false when no
// view can project.
bool ProjectToView(const CView3d* view, const CPoint3d& p, CPoint3d& out)
{
    // The hooks are fetched on every call, so a projection installed later takes effect at once. A
    // non-finite x or y counts as not projected, which keeps NaN out of the distance comparisons
    // of the callers.
    const ViewProjectionHooks& hooks = GetViewProjectionHooks();
    if (!view || !hooks.project) return false;
    hooks.project(view, p, out);
    return std::isfinite(out.x) && std::isfinite(out.y);
}

void GlColor(COLORREF c)
{
    // COLORREF holds red in the low byte, then green, then blue: 0xFFBF00 gives 0x00, 0xBF, 0xFF.
    glColor3ub(static_cast<GLubyte>(c & 0xFF), static_cast<GLubyte>((c >> 8) & 0xFF),
               static_cast<GLubyte>((c >> 16) & 0xFF));
}

}  // namespace

void SetSurfaceViewHooks(const SurfaceViewHooks& hooks) { g_SurfaceViewHooks = hooks; }
const SurfaceViewHooks& GetSurfaceViewHooks() { return g_SurfaceViewHooks; }
// Without a hook the answer is true, so Draw3D still draws when no view layer is installed.
bool SurfaceIsLinePass() { return g_SurfaceViewHooks.isLinePass ? g_SurfaceViewHooks.isLinePass() : true; }
int SurfaceViewRenderMode(const CView3d* view)
{
    // Falls back to 0, wire, so a net in mode 7 is drawn as lines and reports itself unshaded.
    return (view && g_SurfaceViewHooks.viewRenderMode) ? g_SurfaceViewHooks.viewRenderMode(view) : 0;
}
bool SurfacePickRay(const CView3d* view, const CPoint3d& cursor, CPoint3d& p0, CPoint3d& p1)
{
    // The tests short-circuit: with no view or no hook the result is false and p0 and p1 stay
    // untouched.
    return view && g_SurfaceViewHooks.pickRay && g_SurfaceViewHooks.pickRay(view, cursor, p0, p1);
}

CNet::CNet()
{
    // The default base constructor runs here, so type and colour are set by hand; the other
    // constructors pass them to the base.
    m_Type = FIG_TYPE_NET;
    m_Color = kNetColor;
    Init(0, 0);
}

CNet::CNet(int np, int nl) : CFigure(FIG_TYPE_NET, kNetColor)
{
    Init(np, nl);
    m_Name = FormatString("Сетка %d", static_cast<int>(m_ID));
}

CNet::CNet(const CNet& src) : CFigure(FIG_TYPE_NET, src.m_Color)
{
    CFigure::CopyFrom(&src);
    // Init returns 0 on success and sets the counts, so the nodes are copied only into a net
    // already sized for them. If it fails, the source nodes are not copied.
    if (Init(src.m_np, src.m_nl) == 0 && src.HasGrid()) m_Nodes = src.m_Nodes;
}

void CNet::Serialize(CArchive& ar)
{
    CFigure::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_np) << static_cast<DWORD>(m_nl);
        // A net without a grid writes its counts and no nodes; the reader decides from the counts
        // alone whether nodes follow.
        const size_t count = HasGrid() ? static_cast<size_t>(m_np) * m_nl : 0;
        for (size_t k = 0; k < count; ++k) {
            const SSurfacePoint& n = m_Nodes[k];
            ar << n.P.x << n.P.y << n.P.z << n.N.x << n.N.y << n.N.z << n.s << n.t;
        }
        m_Material.WriteBody(ar);
        ar << m_RenderMode;
        return;
    }
    DWORD np = 0, nl = 0;
    ar >> np >> nl;
    m_Nodes.clear();
    // The old grid is dropped before the new counts are checked, so a load that throws below
    // leaves an empty net, not old nodes under new counts.
    m_np = m_nl = 0;
    // Counts are checked against what the file still holds before any node
    // is allocated; a net below 2 x 2 has no nodes in its record.
    const bool withNodes = np >= 2 && nl >= 2;
    if (withNodes) {
        // The product is formed in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the
        // test.
        if (np > 0x7fffffffu || nl > 0x7fffffffu || static_cast<ULONGLONG>(np) * nl > 0x7fffffffu)
            throw CArchiveException(CArchiveException::badIndex, "net size");
        // 64 is the size of one node in the record: eight doubles of 8 bytes, namely P, N, s and
        // t.
        ar.CheckAvailable(static_cast<ULONGLONG>(np) * nl, 64);
        // Without the nodes the record cannot be read in step: the load fails.
        if (Init(static_cast<int>(np), static_cast<int>(nl))) throw CMemoryException();
        for (SSurfacePoint& n : m_Nodes) ar >> n.P.x >> n.P.y >> n.P.z >> n.N.x >> n.N.y >> n.N.z >> n.s >> n.t;
    } else {
        Init(0, 0);
        // Counts are cut to at most 1, so HasGrid stays false whatever the record held: 1 x 500
        // loads as 1 x 1, and 0 stays 0.
        m_np = static_cast<int>(std::min<DWORD>(np, 1));
        m_nl = static_cast<int>(std::min<DWORD>(nl, 1));
    }
    m_Material.ReadBody(ar);
    // Read after Init, which resets the mode to 7; the other order would lose the stored value.
    ar >> m_RenderMode;
}

CFigure* CNet::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CNet(*this);
    if (!copy) {
        ErrorBoxId(323);
        return nullptr;
    }
    // Identity is settled last, on the finished copy, because the copy constructor has already
    // brought over the base fields.
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

BOOL CNet::IsShadedInView(CView3d* view)
{
    const int mode = m_RenderMode == 7 ? SurfaceViewRenderMode(view) : m_RenderMode;
    return mode != 0;
}

void CNet::Draw3D(CView3d* view)
{
    if (!SurfaceIsLinePass() || !HasGrid()) return;
    int mode = m_RenderMode == 7 ? SurfaceViewRenderMode(view) : m_RenderMode;
    const bool highlighted = (m_Flags & FIG_HIGHLIGHTED) != 0;
    if (highlighted && mode == 3) mode = 4;
    // Modes 2 and above 4 draw nothing; this test comes before any OpenGL state is changed.
    if (mode == 2 || mode > 4) return;
    const COLORREF colour = highlighted ? g_HighlightColor : m_Color;
    if (mode == 0) {
        glDisable(GL_LIGHTING);
        GlColor(colour);
        for (int i = 0; i < m_nl; ++i) {
            glBegin(GL_LINE_STRIP);
            for (int j = 0; j < m_np; ++j) glVertex3d(P(j, i)->P.x, P(j, i)->P.y, P(j, i)->P.z);
            glEnd();
        }
        for (int j = 0; j < m_np; ++j) {
            glBegin(GL_LINE_STRIP);
            for (int i = 0; i < m_nl; ++i) glVertex3d(P(j, i)->P.x, P(j, i)->P.y, P(j, i)->P.z);
            glEnd();
        }
        // Lighting goes back on before the early return, so figures drawn afterwards are not left
        // unlit.
        glEnable(GL_LIGHTING);
        return;
    }
    const bool byNormals = mode >= 3;
    if (byNormals) {
        // With lighting on, OpenGL ignores glColor unless colour material is enabled, so the
        // normal colours need it off.
        glDisable(GL_LIGHTING);
    } else {
        // Lit cells take their colour from the material state, not glColor.
        const GLfloat diffuse[4] = {(colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                                    ((colour >> 16) & 0xFF) / 255.0f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, diffuse);
        GlColor(colour);
    }
    for (int i = 0; i + 1 < m_nl; ++i)
        for (int j = 0; j + 1 < m_np; ++j) {
            glBegin(GL_POLYGON);
            // The corners go round the cell's edge; taking (0,1) before (1,1) would give a
            // self-crossing polygon. A 4 x 3 net yields 3 * 2 = 6 polygons.
            for (const auto& [dj, di] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}}) {
                const SSurfacePoint& n = *P(j + dj, i + di);
                if (byNormals)
                    glColor3d(std::fabs(n.N.x), std::fabs(n.N.y), std::fabs(n.N.z));
                // Colour and normal must precede glVertex3d, which captures the current values for
                // its vertex. Absolute values keep negative components visible: the normal (0, 0,
                // -1) shows as pure blue.
                glNormal3d(n.N.x, n.N.y, n.N.z);
                glVertex3d(n.P.x, n.P.y, n.P.z);
            }
            glEnd();
        }
    if (byNormals) glEnable(GL_LIGHTING);
}

void CNet::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryToCS(o, X, Y, Z);
    for (SSurfacePoint& n : m_Nodes) {
        // Position and normal travel as one point-direction pair, so both end up in the same axes.
        CPointDir pd{n.P, n.N};
        pd.ToLocalAxes(o, X, Y, Z);
        n.P = pd.P;
        n.N = pd.D;
    }
}

void CNet::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryFromCS(o, X, Y, Z);
    for (SSurfacePoint& n : m_Nodes) {
        CPointDir pd{n.P, n.N};
        pd.ToWorldAxes(o, X, Y, Z);
        n.P = pd.P;
        n.N = pd.D;
    }
}

double CNet::DistanceInView(const CPoint3d& p, CView3d* view)
{
    if (!HasGrid()) return NO_HIT;
    double best = NO_HIT;
    auto segment = [&](const CPoint3d& a, const CPoint3d& b) {
        CPoint3d wa, wb;
        // A segment with an end that does not project is skipped; if that happens to all of them,
        // NO_HIT is returned.
        if (!ProjectToView(view, a, wa) || !ProjectToView(view, b, wb)) return;
        best = std::min(best, DistPointSegment2d(p.x, p.y, wa.x, wa.y, wb.x, wb.y));
    };
    for (int i = 0; i < m_nl; ++i)
        for (int j = 0; j < m_np; ++j) {
            // Each node measures only towards the next node and the next line, so every edge is
            // tested once: a 3 x 2 net has 4 + 3 = 7 segments.
            if (j + 1 < m_np) segment(P(j, i)->P, P(j + 1, i)->P);
            if (i + 1 < m_nl) segment(P(j, i)->P, P(j, i + 1)->P);
        }
    return best;
}

void CNet::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    // Each node goes to x X + y Y + z Z, as every figure's extent does.
    for (const SSurfacePoint& n : m_Nodes) box.AddPoint(X * n.P.x + Y * n.P.y + Z * n.P.z);
}

BOOL CNet::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    for (const SSurfacePoint& n : m_Nodes) {
        CPoint3d w;
        if (!ProjectToView(view, n.P, w)) continue;
        // The two corners may come in any order, and the borders count as inside. One node within
        // the rectangle is enough for TRUE.
        if (w.x >= std::fmin(a.x, b.x) && w.x <= std::fmax(a.x, b.x) && w.y >= std::fmin(a.y, b.y) &&
            w.y <= std::fmax(a.y, b.y))
            return TRUE;
    }
    return FALSE;
}

void CNet::Move(const CPoint3d& dir, double t)
{
    CFigure::Move(dir, t);
    // Only positions shift; a translation leaves normals as they are.
    for (SSurfacePoint& n : m_Nodes) n.P += dir * t;
}

void CNet::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    CFigure::Scale(c, kx, ky, kz);
    for (SSurfacePoint& n : m_Nodes) n.P.ScaleAbout(c, kx, ky, kz);
}

void CNet::MirrorLocalZ()
{
    CFigure::MirrorLocalZ();
    for (SSurfacePoint& n : m_Nodes) {
        n.P.z = -n.P.z;
        // The normal is mirrored with its point, so it stays perpendicular to the mirrored
        // surface.
        n.N.z = -n.N.z;
    }
}

void CNet::WriteInfo(CString, std::FILE* file)
{
    if (!file) return;
    CFigure::WriteInfo("Сетка", file);
    std::fprintf(file, "Число точек=%d\n", m_np);
    std::fprintf(file, "Число линий=%d\n", m_nl);
}

void CNet::WriteHeader(std::FILE* file)
{
    if (!file) return;
    std::fprintf(file, "Сетка\n");
    CFigure::WriteHeader(file);
    std::fprintf(file, "Число точек=%d\n", m_np);
    std::fprintf(file, "Число линий=%d\n", m_nl);
}

void CNet::SetMaterial(CMaterial* material)
{
    if (material) m_Material = *material;
}

double CNet::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    double best = 1.4e16;
    for (int i = 0; i < m_nl && HasGrid(); ++i)
        for (int j = 0; j < m_np; ++j) {
            CPoint3d w;
            if (!ProjectToView(view, P(j, i)->P, w)) continue;
            const double d = std::hypot(p.x - w.x, p.y - w.y);
            // The strict comparison keeps the first of equally near nodes, in line order. prim is
            // written only on an improvement, so it stays unchanged when no node projects.
            if (d < best) {
                best = d;
                prim->SetFigure(this);
                prim->Index = j;
                prim->SubIndex = i;
            }
        }
    return best;
}

int CNet::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim) return 1;
    if (prim->ID != m_ID) {
        ErrorBox("prim->ID!=m_ID!");
        return 1;
    }
    // The range is checked here because P answers a bad index with the first node, which would
    // pass for a valid point.
    if (!HasGrid() || prim->Index < 0 || prim->Index >= m_np || prim->SubIndex < 0 || prim->SubIndex >= m_nl)
        return 1;
    out = P(prim->Index, prim->SubIndex)->P;
    return 0;
}

int CNet::MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d*)
{
    if (!prim || prim->ID != m_ID || !HasGrid()) return 1;
    // Without this check a stale index would move node (0, 0), the one P falls back to.
    if (prim->Index < 0 || prim->Index >= m_np || prim->SubIndex < 0 || prim->SubIndex >= m_nl) return 1;
    P(prim->Index, prim->SubIndex)->P = p;
    // Neighbours' normals depend on the moved position too, so they are recomputed for the net and
    // not just for this node.
    RecomputeNormals();
    return 0;
}

void CNet::CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out)
{
    if (!out || !HasGrid()) return;
    for (int i = 0; i < m_nl; ++i)
        for (int j = 0; j < m_np; ++j) {
            if (!P(j, i)->P.IsInViewRect(&a.x, &b.x, view)) continue;
            CSelectPrim knot;
            knot.SetFigure(this);
            knot.Index = j;
            knot.SubIndex = i;
            knot.Kind = 0;
            bool known = false;
            // The list may already hold knots from earlier calls, so each candidate is compared
            // with all of it and added once.
            for (INT_PTR k = 0; k < out->GetSize() && !known; ++k) known = (*out)[k] == knot;
            if (!known) out->Add(knot);
        }
}
