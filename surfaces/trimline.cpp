/*
 * Stores a trim line's points in a C-heap array and keeps its tangents, lengths, transforms and
 * saved record consistent with them. Init, Resize and Copy own the array; UpdateSpline then fits a
 * spline through the points and writes tangents and the running length p back into them. GetLength
 * and ParamToLength read that p, so for a spline line they need a fit after the points have been
 * edited. All fitting goes through one static node table, held under CSplineTableGuard. Transforms
 * change the points together with the cached outline and extrema, while the archive holds only
 * points and attributes.
 */
#include "surfaces/trimline.h"

#include "curves/figures/cubspline.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "surfaces/surface.h"
#include "surfaces/trimline_work.h"
#include "geometry/numeric/numeric.h"
#include "geometry/textfunc.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/messages.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

IMPLEMENT_SERIAL(CTrimLine, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr UINT kMemoryText = 323;
constexpr UINT kDegenerateText = 362;
constexpr const char* kTooMany = "Too Many Point\nN>=1024";

std::atomic<bool> g_splineTableInUse{false};

}  // namespace

// The spline routines work on one table of nodes (point, tangent, parameter).
CPoint7d* TrimSplineWorkTable()
{
    // Built on the first call and never resized here, so the returned pointer stays good for the
    // whole run while the contents change with every use.
    static std::vector<CPoint7d> table(CTrimLine::kWorkTableSize);
    return table.data();
}

CSplineTableGuard::CSplineTableGuard()
{
    // The exchange sets the flag and returns its old value in one step, so of two threads arriving
    // together only one sees false. The flag does not count holders: a nested guard in the same
    // thread aborts too.
    if (g_splineTableInUse.exchange(true, std::memory_order_acquire)) {
        std::fputs("trim line spline table used twice at once\n", stderr);
        std::abort();
    }
}

CSplineTableGuard::~CSplineTableGuard() { g_splineTableInUse.store(false, std::memory_order_release); }

CTrimLine::CTrimLine() { Init(0); }

CTrimLine::CTrimLine(int n) { Init(n); }

CTrimLine::~CTrimLine()
{
    // The outline is a C++ object and goes by delete; the points come from calloc, malloc or
    // realloc and must go by free.
    delete m_outline;
    std::free(m_p);
}

int CTrimLine::Init(int n)
{
    // Everything old is dropped before n is checked, so a refused count or failed allocation
    // leaves an empty line rather than the former one. The constructors depend on the members'
    // null initialisers here, since free and the outline test read them.
    std::free(m_p);
    m_p = nullptr;
    m_n = 0;
    m_type = 0;
    ID = 0;
    izl = 0;
    m_dir = 0;
    m_trimNo = 0;
    m_reserved1 = m_reserved2 = 0;
    m_outlineValid = 0;
    // The outline object is emptied but kept for reuse.
    if (m_outline) m_outline->Init(0);
    m_extrema.clear();
    if (n < 0 || n > kMaxPoints) {
        ErrorBox(kTooMany);
        return 1;
    }
    if (n == 0) return 0;
    void* mem = std::calloc(static_cast<size_t>(n), sizeof(CTrimPoint));
    if (!mem) {
        ErrorBoxId(kMemoryText);
        return 1;
    }
    m_p = static_cast<CTrimPoint*>(mem);
    for (int i = 0; i < n; ++i) new (&m_p[i]) CTrimPoint();
    m_n = n;
    return 0;
}

// With check 0 a line may grow past kMaxPoints; UpdateSpline then returns 1 for it unless it is a
// polyline.
int CTrimLine::Resize(int n, int check)
{
    if (n < 0 || (check && n > kMaxPoints)) {
        ErrorBox(kTooMany);
        return 1;
    }
    // Zero is handled apart because realloc with size 0 may return null, which would look like a
    // lack of memory.
    if (n == 0) {
        std::free(m_p);
        m_p = nullptr;
        m_n = 0;
        return 0;
    }
    // The result goes into its own variable first: when realloc fails the old block is still
    // allocated, and m_p and m_n go on describing it.
    void* mem = std::realloc(m_p, static_cast<size_t>(n) * sizeof(CTrimPoint));
    if (!mem) {
        ErrorBoxId(kMemoryText);
        return 1;
    }
    m_p = static_cast<CTrimPoint*>(mem);
    // Only the added tail is constructed. Growing from 3 to 5 points builds indices 3 and 4;
    // shrinking builds none.
    for (int i = m_n; i < n; ++i) new (&m_p[i]) CTrimPoint();
    m_n = n;
    return 0;
}

int CTrimLine::Copy(const CTrimLine* src)
{
    if (!src) {
        ErrorBox("CTrimLine::Copy src=NULL");
        return 1;
    }
    // This must come before Init(0), which would free the very points about to be copied.
    if (src == this) return 0;
    // The points go straight into fresh room, without clearing it first: a
    // face copied for a Boolean operation brings hundreds of lines.
    static_assert(std::is_trivially_copyable_v<CTrimPoint>);
    if (Init(0)) return 1;
    if (src->m_n < 0 || src->m_n > kMaxPoints) {
        ErrorBox(kTooMany);
        return 1;
    }
    if (src->m_n > 0) {
        const size_t bytes = static_cast<size_t>(src->m_n) * sizeof(CTrimPoint);
        void* mem = std::malloc(bytes);
        if (!mem) {
            ErrorBoxId(kMemoryText);
            return 1;
        }
        std::memcpy(mem, src->m_p, bytes);
        m_p = static_cast<CTrimPoint*>(mem);
        m_n = src->m_n;
    }
    m_type = src->m_type;
    ID = src->ID;
    izl = src->izl;
    m_dir = src->m_dir;
    m_trimNo = src->m_trimNo;
    m_reserved1 = src->m_reserved1;
    return 0;
}

CTrimPoint* CTrimLine::GetNode(int i)
{
    // On an empty line m_p is null, so the result is null for every index; callers that may meet
    // such a line have to test it.
    if (i < 0 || i >= m_n) return m_p;
    return &m_p[i];
}

const CTrimPoint* CTrimLine::GetNode(int i) const
{
    if (i < 0 || i >= m_n) return m_p;
    return &m_p[i];
}

int CTrimLine::UpdateSpline()
{
    m_outlineValid = 0;
    if (m_type == 1) return 0;
    if (m_n <= 0) {
        ErrorBoxId(kDegenerateText);
        return 1;
    }
    // A line longer than the table (made by a projection) cannot be fitted.
    if (m_n > kMaxPoints) return 1;
    // Taken after the early returns and held until the function ends, so the filling, the fit and
    // the copying back form one use of the table. Calling anything that takes the guard again in
    // between would abort.
    CSplineTableGuard guard;
    CPoint7d* table = TrimSplineWorkTable();
    for (int i = 0; i < m_n; ++i) {
        const CTrimPoint& p = m_p[i];
        table[i] = CPoint7d(CPoint3d(p.x, p.y, p.z), CPoint3d(p.tx, p.ty, p.tz), 0.0);
    }
    const int32_t layout[4] = {1, 4, 7, 7};
    // The routine receives the address of the first node's x and works on the nodes in place, so
    // this call depends on the field order of CPoint7d. The tangents already in the points go in
    // with them; ResetSpline zeroes them first for a fit without that input.
    const int status = STAFM2(0, m_n, layout, -1.0, &table[0].x);
    // The results are copied back whatever the status, so a caller that ignores a non-zero return
    // goes on with whatever the table held.
    for (int i = 0; i < m_n; ++i) {
        CTrimPoint& p = m_p[i];
        p.tx = table[i].tx;
        p.ty = table[i].ty;
        p.tz = table[i].tz;
        p.p = table[i].s;
    }
    return status;
}

int CTrimLine::ResetSpline()
{
    for (int i = 0; i < m_n; ++i) {
        m_p[i].tx = m_p[i].ty = m_p[i].tz = 0.0;
        m_p[i].p = 0.0;
    }
    return UpdateSpline();
}

double CTrimLine::GetLength() const
{
    if (m_n <= 0) return 0.0;
    if (m_type == 0) return m_p[m_n - 1].p;
    double sum = 0.0;
    for (int i = 1; i < m_n; ++i)
        sum += VectorLength(m_p[i].x - m_p[i - 1].x, m_p[i].y - m_p[i - 1].y, m_p[i].z - m_p[i - 1].z);
    return sum;
}

// With p = 0, 10, 30, x = 1.5 gives k = 1 and 10 + 0.5 * 20 = 20. Below the start the first span's
// length is extended: x = -0.5 gives -5. A polyline's zero p values give 0 throughout.
double CTrimLine::ParamToLength(double x) const
{
    if (m_n <= 0) return 0.0;
    if (x < 0.0) return x * m_p[m_n > 1 ? 1 : 0].p;
    // Besides holding the end value, this return guarantees that k + 1 below is a valid index.
    if (x >= m_n - 1) return m_p[m_n - 1].p;
    const int k = static_cast<int>(std::floor(x));
    return m_p[k].p + (x - k) * (m_p[k + 1].p - m_p[k].p);
}

void CTrimLine::Move(const CPoint3d& dir, double dist)
{
    // A shift changes neither directions nor lengths, so tangents and p stay as they are.
    for (int i = 0; i < m_n; ++i) {
        m_p[i].x += dir.x * dist;
        m_p[i].y += dir.y * dist;
        m_p[i].z += dir.z * dist;
    }
    // The outline and the extrema move along, so they stay valid.
    if (m_outline) m_outline->Move(dir, dist);
    for (CPoint7d& e : m_extrema) e.SetPoint(e.Point() + dir * dist);
}

void CTrimLine::MirrorZ()
{
    for (int i = 0; i < m_n; ++i) {
        m_p[i].z = -m_p[i].z;
        m_p[i].tz = -m_p[i].tz;
    }
    if (m_outline) m_outline->MirrorZ();
    for (CPoint7d& e : m_extrema) {
        e.z = -e.z;
        e.tz = -e.tz;
    }
}

void CTrimLine::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    // The tangents are derivatives along the line's own parameter, which a
    // scale leaves as it was: they scale with the points, or the line would
    // bulge between its points (by a seventh of a drilled plate's volume
    // when it was scaled by an eighth).
    for (int i = 0; i < m_n; ++i) {
        // Each axis is scaled about c on its own: with c.x = 10 and kx = 0.5, x = 14 becomes 12,
        // and a point at c stays put.
        m_p[i].x = c.x + kx * (m_p[i].x - c.x);
        m_p[i].y = c.y + ky * (m_p[i].y - c.y);
        m_p[i].z = c.z + kz * (m_p[i].z - c.z);
        m_p[i].tx *= kx;
        m_p[i].ty *= ky;
        m_p[i].tz *= kz;
    }
    if (m_outline) m_outline->Scale(c, kx, ky, kz);
    for (CPoint7d& e : m_extrema) {
        e.x = c.x + kx * (e.x - c.x);
        e.y = c.y + ky * (e.y - c.y);
        e.z = c.z + kz * (e.z - c.z);
    }
}

void CTrimLine::ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    for (int i = 0; i < m_n; ++i) {
        CTrimPoint& p = m_p[i];
        // Both results are formed before any field is written, since every new coordinate needs
        // all three old ones. The tangent is a direction, so the origin is left out of it.
        const CPoint3d P = o + X * p.x + Y * p.y + Z * p.z;
        const CPoint3d T = X * p.tx + Y * p.ty + Z * p.tz;
        p.x = P.x, p.y = P.y, p.z = P.z;
        p.tx = T.x, p.ty = T.y, p.tz = T.z;
    }
    if (m_outline) m_outline->PointsFromCS(o, X, Y, Z);
    for (CPoint7d& e : m_extrema) {
        e.SetPoint(o + X * e.x + Y * e.y + Z * e.z);
        e.SetTangent(X * e.tx + Y * e.ty + Z * e.tz);
    }
}

// Dot products undo ToWorldAxes only when X, Y and Z are unit vectors at right angles to each
// other. The grid (s, t) of the points are left alone in both directions.
void CTrimLine::ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    for (int i = 0; i < m_n; ++i) {
        CTrimPoint& p = m_p[i];
        const CPoint3d d(p.x - o.x, p.y - o.y, p.z - o.z);
        const CPoint3d t(p.tx, p.ty, p.tz);
        p.x = d.Dot(X), p.y = d.Dot(Y), p.z = d.Dot(Z);
        p.tx = t.Dot(X), p.ty = t.Dot(Y), p.tz = t.Dot(Z);
    }
    if (m_outline) m_outline->PointsToCS(o, X, Y, Z);
    for (CPoint7d& e : m_extrema) {
        const CPoint3d d = e.Point() - o;
        const CPoint3d t = e.Tangent();
        e.SetPoint(CPoint3d(d.Dot(X), d.Dot(Y), d.Dot(Z)));
        e.SetTangent(CPoint3d(t.Dot(X), t.Dot(Y), t.Dot(Z)));
    }
}

// Each point is 80 bytes: nine doubles, the mark, six filler bytes.
void CTrimLine::Serialize(CArchive& ar)
{
    static constexpr BYTE kFiller[6] = {};
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_n);
        for (int i = 0; i < m_n; ++i) {
            const CTrimPoint& p = m_p[i];
            ar << p.x << p.y << p.z << p.tx << p.ty << p.tz << p.p << p.s << p.t << p.iz;
            ar.Write(kFiller, sizeof(kFiller));
        }
        // The casts fix each field's width in the file independently of the member's type. The
        // loading branch must read the same fields in the same order and widths.
        ar << static_cast<WORD>(m_type) << static_cast<DWORD>(ID) << static_cast<WORD>(izl)
           << static_cast<BYTE>(m_dir) << static_cast<WORD>(m_trimNo) << static_cast<WORD>(m_reserved1)
           << static_cast<WORD>(m_reserved2);
        return;
    }
    DWORD n = 0;
    ar >> n;
    // A count the work table cannot hold comes only from a damaged file.
    if (n > static_cast<DWORD>(kMaxPoints))
        throw CArchiveException(CArchiveException::badIndex, "trim line point count");
    ar.CheckAvailable(n, 80);
    // Without memory for the points the rest of the record cannot be read
    // in step: the load ends here rather than go on misreading.
    if (Init(static_cast<int>(n))) throw CMemoryException();
    for (int i = 0; i < m_n; ++i) {
        CTrimPoint& p = m_p[i];
        BYTE filler[6];
        ar >> p.x >> p.y >> p.z >> p.tx >> p.ty >> p.tz >> p.p >> p.s >> p.t >> p.iz;
        // The filler is read and discarded to bring the archive to the start of the next point.
        ar.EnsureRead(filler, sizeof(filler));
    }
    WORD type = 0, mark = 0, trimNo = 0, r1 = 0, r2 = 0;
    DWORD id = 0;
    BYTE dir = 0;
    ar >> type >> id >> mark >> dir >> trimNo >> r1 >> r2;
    // The cast back to short restores the sign: -1 is stored as 65535 and returns as -1.
    m_type = static_cast<short>(type);
    ID = static_cast<int>(id);
    izl = static_cast<short>(mark);
    m_dir = dir;
    m_trimNo = static_cast<short>(trimNo);
    m_reserved1 = static_cast<short>(r1);
    m_reserved2 = static_cast<short>(r2);
}

int CTrimLine::Dump(std::FILE* file) const
{
    std::FILE* out = file;
    if (!out) {
        // A file opened here is closed again below, while one passed in stays open for its caller.
        // When opening fails the dump is skipped and 0 is returned, just as after success.
        out = std::fopen(GetDebugDumpFile().c_str(), "a+");
        if (!out) return 0;
    }
    std::fprintf(out, "CTrimLine ID=%d  np=%d  m_dir=%d  izl=%d m_type=%d\n", ID, m_n, m_dir, izl, m_type);
    char label[16];
    for (int i = 0; i < m_n; ++i) {
        std::snprintf(label, sizeof(label), "%d", i);
        m_p[i].Print(label, out);
    }
    if (!file) std::fclose(out);
    return 0;
}
