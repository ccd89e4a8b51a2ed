// CLine storage, point editing, transforms, measures and its archive record.
#include "curves/pointlist/line.h"

#include "curves/pointlist/lineutil.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

using namespace lineutil;

namespace {

void NoMemory() { CurveErrorId(323, "Проблемма с памятью!"); }
void BadGeometry() { CurveErrorId(363, "Невозможная геометрия"); }

}  // namespace

// ===========================================================================
// CLinePoints
// ===========================================================================

CLinePoints::~CLinePoints() { FreePoints(); }

// Pointer, count and capacity are reset together because Realloc relies on m_Capacity to describe
// m_Points. Calling it on an already empty list is harmless, since free accepts null.
void CLinePoints::FreePoints()
{
    PointsChanged();
    std::free(m_Points);
    m_Points = nullptr;
    m_n = 0;
    m_Capacity = 0;
}

// Takes ownership of block, which must come from the malloc family, as it is later passed to
// std::free or std::realloc. A null block leaves an empty list whatever n says. The capacity
// equals the count, so the first added point makes the block grow.
void CLinePoints::AdoptBlock(CPoint3d* block, int n)
{
    PointsChanged();
    std::free(m_Points);
    m_Points = block;
    m_n = block ? n : 0;
    m_Capacity = m_n;
}

// Returns 0 on success and 1 when memory runs out. A count of zero or less succeeds without
// touching the points already held, so callers that want an empty list free it first, as both Init
// methods do. The old block is released after the new one exists, so a failure keeps the old
// points.
int CLinePoints::AllocateZeroed(int n)
{
    PointsChanged();
    if (n <= 0) return 0;
    void* q = std::calloc(static_cast<size_t>(n), sizeof(CPoint3d));
    if (!q) {
        NoMemory();
        return 1;
    }
    AdoptBlock(static_cast<CPoint3d*>(q), n);
    return 0;
}

// Sets the count to n and keeps the leading points that still fit. Slots gained by growing hold no
// defined value, so the caller must fill them before they are read. When it gives false, the
// block, count and capacity are as they were.
bool CLinePoints::Realloc(int n)
{
    PointsChanged();
    if (n <= 0) {
        FreePoints();
        return true;
    }
    if (n <= m_Capacity) {
        // Shrinking keeps the block unless most of it would lie idle.
        if (n >= m_Capacity / 4 || m_Capacity <= 16) {
            m_n = n;
            return true;
        }
        // With a capacity of 100, a count of 25 keeps the block while 24 gets here. If realloc
        // gives null, the larger block is still valid and still big enough, so shrinking succeeds
        // either way.
        void* q = std::realloc(m_Points, sizeof(CPoint3d) * static_cast<size_t>(n));
        if (q) {
            m_Points = static_cast<CPoint3d*>(q);
            m_Capacity = n;
        }
        m_n = n;
        return true;
    }
    // Growing reserves half as much again, so that points added one by one
    // cost amortised constant time.
    long long want = static_cast<long long>(m_Capacity) + m_Capacity / 2 + 4;
    // Adding points one by one to an empty list takes the capacity through 0, 4, 10 and 19, each
    // being the last value plus its half plus 4. A jump past that reserve gets exactly n.
    if (want < n) want = n;
    // Drops the extra reserve once its size in bytes would no longer fit in a signed 32-bit
    // number.
    if (want > 0x7FFFFFFF / static_cast<long long>(sizeof(CPoint3d))) want = n;
    void* q = std::realloc(m_Points, sizeof(CPoint3d) * static_cast<size_t>(want));
    // The block with the reserve may be refused where the bare count still fits, so that is tried
    // before giving up. A failed realloc does not free m_Points.
    if (!q && want > n) {
        want = n;
        q = std::realloc(m_Points, sizeof(CPoint3d) * static_cast<size_t>(want));
    }
    if (!q) return false;
    m_Points = static_cast<CPoint3d*>(q);
    m_Capacity = static_cast<int>(want);
    m_n = n;
    return true;
}

// Rejects a count of zero or less, unlike Realloc, which empties the list for it. CLine::Resize
// handles that case before calling here.
int CLinePoints::ResizeTo(int n)
{
    PointsChanged();
    if (n <= 0) return 1;
    if (!Realloc(n)) {
        NoMemory();
        return 1;
    }
    return 0;
}

int CLinePoints::InsertPointAfter(int i, const CPoint3d& pt)
{
    PointsChanged();
    if (i < 0 || i >= m_n) return 1;
    const CPoint3d p = pt;  // pt may be one of our own points
    int n = m_n;
    if (!Realloc(n + 1)) {
        NoMemory();
        return 1;
    }
    // Opens a gap behind point i. With 5 points and i = 1, points 2..4 move to 3..5 and slot 2 is
    // free for the new one. For the last point nothing is moved and the call appends.
    std::memmove(m_Points + i + 2, m_Points + i + 1, sizeof(CPoint3d) * static_cast<size_t>(n - i - 1));
    m_Points[i + 1] = p;
    return 0;
}

void CLinePoints::Move(const CPoint3d& dir, double dist)
{
    PointsChanged();
    // Computed before the loop, so dir may refer to one of the points being moved.
    const CPoint3d v = dir * dist;
    for (int i = 0; i < m_n; ++i) m_Points[i] += v;
}

// The centre c stays where it is and each offset from it is multiplied per axis: with c.x = 10 and
// kx = 0.5, x = 14 becomes 12.
void CLinePoints::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    PointsChanged();
    for (int i = 0; i < m_n; ++i) {
        CPoint3d& p = m_Points[i];
        p.x = c.x + kx * (p.x - c.x);
        p.y = c.y + ky * (p.y - c.y);
        p.z = c.z + kz * (p.z - c.z);
    }
}

void CLinePoints::MirrorZ()
{
    PointsChanged();
    for (int i = 0; i < m_n; ++i) m_Points[i].z = -m_Points[i].z;
}

// Reads each point as coordinates along X, Y, Z from origin o and replaces it with the resulting
// position. The point is copied first because all three old coordinates are needed for each new
// one.
void CLinePoints::PointsFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    PointsChanged();
    for (int i = 0; i < m_n; ++i) {
        const CPoint3d p = m_Points[i];
        m_Points[i] = o + X * p.x + Y * p.y + Z * p.z;
    }
}

// Projects the offset from o on each axis. This undoes PointsFromCS when the axes are
// perpendicular unit vectors; with other axes the two do not cancel out.
void CLinePoints::PointsToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    PointsChanged();
    for (int i = 0; i < m_n; ++i) {
        const CPoint3d v = m_Points[i] - o;
        m_Points[i] = CPoint3d(v.Dot(X), v.Dot(Y), v.Dot(Z));
    }
}

// Measures the points as PointsFromCS would place them with a zero origin, without changing them.
// An empty list leaves the box inverted, with minima at 1e15 and maxima at -1e15, so a caller can
// tell it from a real extent by XMin > XMax.
void CLinePoints::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) const
{
    box.XMin = box.YMin = box.ZMin = 1e15;
    box.XMax = box.YMax = box.ZMax = -1e15;
    for (int i = 0; i < m_n; ++i) {
        const CPoint3d& p = m_Points[i];
        const CPoint3d q = X * p.x + Y * p.y + Z * p.z;
        box.XMin = std::min(box.XMin, q.x);
        box.XMax = std::max(box.XMax, q.x);
        box.YMin = std::min(box.YMin, q.y);
        box.YMax = std::max(box.YMax, q.y);
        box.ZMin = std::min(box.ZMin, q.z);
        box.ZMax = std::max(box.ZMax, q.z);
    }
}

namespace {
// Below this many segments a walk over all of them is as quick as the boxes.
constexpr int kTreeSegments = 1024;
// Points of the list that the stamp of the segment tree samples.
constexpr int kStampSamples = 257;
}  // namespace

// Fingerprint used to decide whether the segment tree still matches the points. Besides block,
// count and version it takes a weighted sum of sampled x and y, so a sampled point written
// directly into the array can also show up as a change. The tree works in plan, hence z is left
// out.
CLinePoints::TreeStamp CLinePoints::CurrentStamp() const
{
    TreeStamp stamp;
    stamp.points = m_Points;
    stamp.n = m_n;
    stamp.version = m_PointsVersion;
    if (m_n > 0) {
        for (int k = 0; k < kStampSamples; ++k) {
            // Spreads the samples evenly from the first point (k = 0) to the last (k = 256). With
            // 1025 points that is every fourth one. The product is formed in 64 bits because the
            // count times 256 can exceed an int.
            const CPoint3d& q = m_Points[static_cast<long long>(m_n - 1) * k / (kStampSamples - 1)];
            // The weight depends on k, so the same points in another order, as after Reverse,
            // generally give another sum.
            stamp.sample += q.x * (k + 1) + q.y * (2 * k + 3);
        }
    }
    return stamp;
}

// Gives null for short lists, and callers then scan the segments themselves. Although const, it
// may build, rebuild or drop the cached tree, so a query is not a pure read of the object. The
// tree stays owned by the line.
const CSegmentTreeXY* CLinePoints::SegmentTree() const
{
    if (m_n - 1 < kTreeSegments) {
        m_SegmentTree.reset();
        return nullptr;
    }
    const TreeStamp stamp = CurrentStamp();
    if (!m_SegmentTree || !(stamp == m_TreeStamp)) {
        if (!m_SegmentTree) m_SegmentTree = std::make_unique<CSegmentTreeXY>();
        m_SegmentTree->Build(m_Points, m_n);
        // Stored after Build, so an exception thrown while building does not leave a stamp that
        // claims the tree is current.
        m_TreeStamp = stamp;
    }
    return m_SegmentTree.get();
}

// Distance in plan to the nearest segment, capped at kFar, which is also the answer when there are
// fewer than two points. If the tree finds nothing, the full scan below decides.
double CLinePoints::DistanceXY(const CPoint3d& p) const
{
    if (m_n < 2) return kFar;
    if (const CSegmentTreeXY* tree = SegmentTree()) {
        double d = kFar;
        if (tree->NearestSegment(m_Points, p, d) >= 0) return std::min(d, kFar);
    }
    double best = kFar;
    for (int i = 0; i + 1 < m_n; ++i) {
        const CPoint3d& a = m_Points[i];
        const CPoint3d& b = m_Points[i + 1];
        best = std::min(best, DistPointSeg2d(p.x, p.y, a.x, a.y, b.x, b.y));
    }
    return best;
}

// ===========================================================================
// COutLine
// ===========================================================================

int COutLine::Init(int n)
{
    FreePoints();
    return AllocateZeroed(n);
}

// ===========================================================================
// CLine: construction and storage
// ===========================================================================

CLine::CLine() { Init(0); }

CLine::CLine(int n) { Init(n); }

// A null pts or a failed allocation gives an empty line, so m_n has to be checked where that
// matters.
CLine::CLine(const CPoint3d* pts, int n)
{
    if (Init(pts ? n : 0) == 0 && pts)
        for (int i = 0; i < m_n; ++i) m_Points[i] = pts[i];
}

CLine::CLine(const CPoint3d& a, const CPoint3d& b)
{
    if (Init(2) == 0) {
        m_Points[0] = a;
        m_Points[1] = b;
    }
}

// The base part starts empty instead of being copied, as two lines must not own the same block.
// The points are duplicated, while Init gives colour, width and mark their default values.
CLine::CLine(const CLine& other) : CLinePoints()
{
    if (Init(other.m_n) == 0)
        for (int i = 0; i < m_n; ++i) m_Points[i] = other.m_Points[i];
}

// Builds a closed rectangle in the plane of the corner's z. The fifth point repeats the first,
// which is how IsClosed recognises a closed line. With positive width and height the order is
// counterclockwise.
CLine::CLine(const CPoint3d& corner, double width, double height)
{
    if (Init(5) == 0) {
        m_Points[0] = corner;
        m_Points[1] = corner + CPoint3d(width, 0, 0);
        m_Points[2] = corner + CPoint3d(width, height, 0);
        m_Points[3] = corner + CPoint3d(0, height, 0);
        m_Points[4] = corner;
    }
}

CLine::~CLine() { Destroy(); }

// Destroy runs first, so m_Points and m_Triangles must be null or own a block even when a
// constructor calls this. Constructors cannot return the failure code, so there it shows as m_n
// being 0.
int CLine::Init(int n)
{
    Destroy();
    m_Color = kDefaultColor;
    m_Width = 1;
    m_Mark = 0;
    return AllocateZeroed(n);
}

void CLine::Destroy()
{
    FreePoints();
    InvalidateTriangles();
}

// The triangles derive from the points and are kept in a block of their own, which must come from
// the malloc family.
void CLine::InvalidateTriangles()
{
    std::free(m_Triangles);
    m_Triangles = nullptr;
    m_TriangleValid = 0;
}

CLine* CLine::Clone() const
{
    CLine* c = new (std::nothrow) CLine(*this);
    // The copy constructor has no return value, so a count that differs from ours is how a failed
    // allocation of the points is noticed. On success the caller owns the copy.
    if (!c || c->m_n != m_n) {
        delete c;
        NoMemory();
        return nullptr;
    }
    return c;
}

// Zero or less empties the line and counts as success. Points added by growing are not
// initialised; CopyPointsFrom overwrites them at once.
int CLine::Resize(int n)
{
    if (n <= 0) {
        FreePoints();
        return 0;
    }
    return ResizeTo(n);
}

// Copying a line onto itself succeeds without work, while a null source is an error. Colour, width
// and mark stay as they are.
int CLine::CopyPointsFrom(const CLine* other)
{
    if (!other || other == this) return other ? 0 : 1;
    if (Resize(other->m_n)) return 1;
    if (m_n) std::memcpy(m_Points, other->m_Points, sizeof(CPoint3d) * static_cast<size_t>(m_n));
    return 0;
}

// ===========================================================================
// Point editing
// ===========================================================================

int CLine::SetPoint(int i, const CPoint3d& p, int keepClosed)
{
    if (i < 0 || i >= m_n) {
        ErrorBox("ip>=m_n!");
        return 1;
    }
    // Has to be asked before the write: once an end point has moved, the ends may no longer
    // coincide.
    bool wasClosed = IsClosed();
    m_Points[i] = p;
    // The closing point follows point 0, so moving point 0 of a closed line carries the last point
    // along.
    if (keepClosed && wasClosed) m_Points[m_n - 1] = m_Points[0];
    PointsChanged();
    return 0;
}

int CLine::AddPoint(const CPoint3d& pt)
{
    // Growing may move the block and leave pt dangling, so its value is taken first. Close relies
    // on this when it passes m_Points[0].
    const CPoint3d p = pt;  // pt may be one of our own points
    int n = m_n;
    if (!Realloc(n + 1)) {
        NoMemory();
        return 1;
    }
    m_Points[n] = p;
    return 0;
}

// Places p after point i. A return of 0 does not mean that a point was added, since unsuitable
// positions are quietly skipped, and the cleanup at the end can shift indices elsewhere in the
// line. Callers should look up points again instead of reusing old indices.
int CLine::InsertPoint(int i, const CPoint3d& p, int onSegment)
{
    if (i < 0 || i >= m_n) {
        ErrorBox("BAD Number of Point to insert!!");
        return 1;
    }
    if (Dist3d(p, m_Points[i]) < 1e-6) return 0;
    if (onSegment) {
        // The last point starts no segment, so there is nothing for p to lie on.
        if (i >= m_n - 1) return 0;
        LINE_2P seg;
        seg.SetLine(m_Points[i], m_Points[i + 1]);
        if (!seg.ContainsFoot(p.x, p.y)) return 0;
    }
    if (InsertPointAfter(i, p)) return 1;
    // Of two points closer than 0.0003 the earlier one goes: a new point just behind point i
    // replaces it, and one just before point i + 1 is itself dropped.
    RemoveShortSegments(0.0003);
    return 0;
}

// With keepTwo set, a line of two points is refused, so it stays a line. Without it the line may
// shrink down to nothing, where Realloc frees the block.
int CLine::DeletePoint(int i, int keepTwo)
{
    if (keepTwo && m_n == 2) {
        BadGeometry();
        return 1;
    }
    if (i < 0 || i >= m_n) {
        ErrorBox("Bad Number point to delete!");
        return 1;
    }
    std::memmove(m_Points + i, m_Points + i + 1, sizeof(CPoint3d) * static_cast<size_t>(m_n - i - 1));
    Realloc(m_n - 1);  // shrinking never fails
    return 0;
}

// Both ends are included and may come in either order. For 10 points and the range 3..5, points
// 6..9 move to 3 and 7 points remain. Removing the whole range empties the line.
int CLine::DeletePoints(int n1, int n2)
{
    if (n2 < n1) std::swap(n1, n2);
    if (n1 < 0) {
        ErrorBox("Bad Index of Points to delete!\nn1<0");
        return 1;
    }
    if (n2 >= m_n) {
        ErrorBox("Bad Index of Points to delete!\nn2>=m_n");
        return 1;
    }
    int removed = n2 - n1 + 1;
    std::memmove(m_Points + n1, m_Points + n2 + 1, sizeof(CPoint3d) * static_cast<size_t>(m_n - n2 - 1));
    int n = m_n - removed;
    Realloc(n);
    return 0;
}

int CLine::KeepRange(int n1, int n2)
{
    // On a closed line point 0 is also the last point, so a range such as 7 to 0 in a list of 10
    // means 7 to 9 rather than 0 to 7.
    if (n2 < n1 && n2 == 0 && IsClosed()) n2 = m_n - 1;
    if (n2 < n1) std::swap(n1, n2);
    // A single point would not be a line, so equal ends are turned down.
    if (n1 == n2) {
        InfoBox("Number 1 ==Number 2 !!");
        return 1;
    }
    if (n1 < 0 || n1 >= m_n || n2 >= m_n) {
        ErrorBox("Bad number point !!");
        return 1;
    }
    int n = n2 - n1 + 1;
    std::memmove(m_Points, m_Points + n1, sizeof(CPoint3d) * static_cast<size_t>(n));
    Realloc(n);
    return 0;
}

// Cuts the line in two, with point i in both parts: 10 points split at 4 leave 0..4 here (5
// points) and return 4..9 (6 points). The caller owns the returned tail.
CLine* CLine::SplitAt(int i)
{
    if (i < 0 || i >= m_n) {
        ErrorBox("BAD Index Point Simplify!");
        return nullptr;
    }
    if (i == 0 || i == m_n - 1) {
        CurveErrorId(368, "Нельзя разъединить по крайней точке!");
        return nullptr;
    }
    CLine* tail = new (std::nothrow) CLine(m_Points + i, m_n - i);
    if (!tail || tail->m_n != m_n - i) {
        delete tail;
        NoMemory();
        return nullptr;
    }
    // Shortened after the tail has been built, so running out of memory leaves this line whole.
    Realloc(i + 1);
    return tail;
}

// Copies points n1 to n2 inclusive into a new line with z set to 0; this line is unchanged and the
// caller owns the result. At least two points are required.
CLine* CLine::CopyRangeFlat(int n1, int n2) const
{
    if (n2 - n1 + 1 < 2) {
        ErrorBox("(n2-n1+1)<2!");
        return nullptr;
    }
    if (n2 >= np()) {
        ErrorBox("n2>=np()!");
        return nullptr;
    }
    if (n1 < 0) {
        ErrorBox("n1<0 || n1>=n2!");
        return nullptr;
    }
    CLine* r = new (std::nothrow) CLine(m_Points + n1, n2 - n1 + 1);
    if (!r || r->m_n != n2 - n1 + 1) {
        delete r;
        NoMemory();
        return nullptr;
    }
    r->SetZ(0.0f);
    return r;
}

void CLine::Reverse() { std::reverse(m_Points, m_Points + m_n); }

int CLine::Close()
{
    if (m_n == 0 || IsClosed()) return 0;
    return AddPoint(m_Points[0]);
}

// Rotates the list of a closed line so that point i comes first. An open line, or an index at the
// seam or outside the list, is left alone and still gives 0.
int CLine::StartAtVertex(int i)
{
    if (!IsClosed() || i <= 0 || i >= m_n - 1) return 0;
    std::vector<CPoint3d> tmp;
    try {
        tmp.reserve(static_cast<size_t>(m_n));
    } catch (...) {
        NoMemory();
        return 1;
    }
    // Point 0 is skipped in the second loop because the first has already taken its duplicate at
    // the end. From A B C D A with i = 2 come C D A and then B C, so the count is unchanged and
    // the line is closed at C.
    for (int k = i; k < m_n; ++k) tmp.push_back(m_Points[k]);
    for (int k = 1; k <= i; ++k) tmp.push_back(m_Points[k]);
    std::copy(tmp.begin(), tmp.end(), m_Points);
    return 0;
}

// Puts the start of a closed line at the foot of p on the nearest segment, or at the vertex
// nearest to p when no point is inserted there.
int CLine::SetStartPoint(const CPoint3d& p)
{
    if (!IsClosed()) {
        CurveInfoId(297, "Нельзя сменить начальную точку!\nЛиния не замкнута.");
        return 1;
    }
    int s = NearestSegmentXY(p);
    // Copies are needed, as InsertPoint may move the block that holds these points.
    const CPoint3d a = m_Points[s], b = m_Points[s + 1];
    CPlane plane(p, b - a);
    CPoint3d foot;
    if (plane.IntersectLine(a, b, foot) == 0) InsertPoint(s, foot, 1);
    // Insertion may have shifted or merged points, so the start vertex is searched for again
    // instead of being taken as s + 1.
    return StartAtVertex(FindNearestPoint(p));
}

// Keeps the stretch between the vertices nearest to A0 and B0. An open line has one such stretch;
// on a closed one s, a distance along the line from its start, picks which of the two remains.
int CLine::KeepPartBetween(double s, const CPoint3d& A0, const CPoint3d& B0)
{
    if (m_n < 2) return 1;
    CPoint3d A = A0, B = B0;
    int a = FindNearestPoint(A);
    // Leaving out a makes the two ends differ even when A and B are nearest to the same vertex, as
    // KeepRange refuses equal ends.
    int b = FindNearestPointExcept(B, a);
    if (!IsClosed()) return KeepRange(a, b);
    double LA = GetLengthTo(A), LB = GetLengthTo(B);
    if (LA > LB) {
        std::swap(LA, LB);
        std::swap(A, B);
        std::swap(a, b);
    }
    if (LA <= s && s <= LB) return KeepRange(a, b);
    // Here s lies on the stretch that runs over the start. With a length of 40, LA = 10, LB = 30
    // and s = 35, the part from 30 over 40 to 10 is wanted. Restarting at B puts it at the front
    // of the list, and splitting at A cuts off the rest. If the split fails, the new start
    // remains.
    if (SetStartPoint(B)) return 1;
    CLine* tail = SplitAt(FindNearestPoint(A));
    if (!tail) return 1;
    delete tail;
    return 0;
}

namespace {

// Drops every point nearer than tol to the point after it (the last point
// stays), judged on the points as they were, in one pass: deleting them one
// at a time moved the rest of the list each time, which made a finely
// sampled curve cost the square of its points. Gives the count of points
// kept, or -1 when only the last two would be left: those two are then
// moved to the front, as a line keeps two points.
template <class Near>
int DropShortSegments(CPoint3d* points, int n, Near near)
{
    // Compacts in place: kept is at most k, so a write does not reach points still to be compared.
    // For x = 0, 0.4, 5, 5.2, 9 and a tolerance of 1, the points 0 and 5 are dropped and 0.4, 5.2,
    // 9 remain.
    int kept = 0;
    for (int k = 0; k + 1 < n; ++k) {
        if (!near(points[k], points[k + 1])) {
            points[kept++] = points[k];
        } else if (kept == 0 && k == n - 2) {
            points[0] = points[k];
            points[1] = points[k + 1];
            return -1;
        }
    }
    points[kept++] = points[n - 1];
    return kept;
}

}  // namespace

// Returns 1 without a message for fewer than two points, and 1 with a message when each segment
// was too short. In the latter case the line has already been cut to its last two points.
int CLine::RemoveShortSegments(double tol)
{
    if (m_n < 2) return 1;
    const int kept =
        DropShortSegments(m_Points, m_n, [tol](const CPoint3d& a, const CPoint3d& b) { return Dist3d(a, b) < tol; });
    const int count = kept < 0 ? 2 : kept;
    if (count != m_n) Realloc(count);  // shrinking never fails
    if (kept >= 0) return 0;
    BadGeometry();
    return 1;
}

// Same as RemoveShortSegments but with lengths taken in plan, so a vertical segment counts as
// length 0 and loses its first point whatever its height.
int CLine::RemoveShortSegmentsXY(double tol)
{
    if (m_n < 2) return 1;
    const int kept = DropShortSegments(
        m_Points, m_n, [tol](const CPoint3d& a, const CPoint3d& b) { return Dist2d(a.x, a.y, b.x, b.y) < tol; });
    const int count = kept < 0 ? 2 : kept;
    if (count != m_n) Realloc(count);  // shrinking never fails
    if (kept >= 0) return 0;
    BadGeometry();
    return 1;
}

void CLine::RemoveCollinearPoints()
{
    // Runs from the back so that a deletion does not shift points still to be visited. Each point
    // is tested against its current neighbours, and the two ends are not candidates.
    for (int b = m_n - 2; b >= 1; --b) {
        if (b >= m_n - 1) continue;
        const CPoint3d dir = m_Points[b + 1] - m_Points[b - 1];
        if (DistPointLine3(m_Points[b], m_Points[b - 1], dir) < 0.001) DeletePoint(b, 0);
    }
}

void CLine::ExtendEnds(double d)
{
    if (m_n < 2 || IsClosed()) return;
    // Each end moves away from its neighbour along its own segment, so a negative d shortens the
    // line. With two points the second step uses the already moved start, which changes the
    // distance but not the direction while d is positive.
    m_Points[0] += UnitDir(m_Points[1], m_Points[0]) * d;
    m_Points[m_n - 1] += UnitDir(m_Points[m_n - 2], m_Points[m_n - 1]) * d;
}

void CLine::ExtendEndNearCursor(double d, const CPoint3d& cursor, const CViewProjection& view)
{
    if (m_n < 2) return;
    CPoint3d c, f, l;
    // The nearer end is judged as seen in the view, not in space. If one of the three points
    // cannot be projected, the line stays as it is.
    if (!view.Project(cursor, c) || !view.Project(m_Points[0], f) || !view.Project(m_Points[m_n - 1], l)) return;
    // At equal distances the last point is the one extended.
    if (Dist2d(l.x, l.y, c.x, c.y) > Dist2d(f.x, f.y, c.x, c.y))
        m_Points[0] += UnitDir(m_Points[1], m_Points[0]) * d;
    else
        m_Points[m_n - 1] += UnitDir(m_Points[m_n - 2], m_Points[m_n - 1]) * d;
}

// Gives this line a point at the same share of its length as each inner point of other. With
// lengths 200 here and 100 there, a vertex 30 along other yields one 60 along this line.
int CLine::InsertPointsLike(const CLine* other)
{
    if (!other) return 1;
    double L1 = GetLength();
    if (L1 == 0.0) {
        ErrorBox("length1==0");
        return 1;
    }
    double L2 = other->GetLength();
    int m = other->m_n;
    if (m < 3 || L2 < 1e-12) return 0;  // nothing to match against
    std::vector<double> lengths(static_cast<size_t>(m), 0.0);
    for (int k = 1; k < m; ++k)
        lengths[k] = lengths[k - 1] + Dist3d(other->m_Points[k - 1], other->m_Points[k]);
    for (int k = 1; k <= m - 2; ++k) {
        CPoint3d p;
        int seg = 0;
        // Inserted points lie on the line, so L1 stays usable through the loop. The segment number
        // must come from this call each time, as earlier insertions shift the indices.
        if (PointAtDistance(0, lengths[k] * L1 / L2, p, &seg)) return 1;
        if (InsertPoint(seg, p, 0)) return 1;
    }
    return 0;
}

void CLine::SetZ(float z)
{
    for (int i = 0; i < m_n; ++i) m_Points[i].z = z;
}

// ===========================================================================
// Transforms
// ===========================================================================

void CLine::Move(const CPoint3d& dir, double dist) { CLinePoints::Move(dir, dist); }

void CLine::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    double len = 0.0;
    CPoint3d u = UnitDir(from, to, &len);
    // Too short a distance gives no reliable direction, so the line is left in place.
    if (len < 1e-6) return;
    Move(u, len);
}

// Turns the points about the axis from a to b by an angle in radians: into a system on the axis, a
// turn there, and back. This depends on CSystemCoord(a, u) laying its z axis along u, since the
// turn leaves local z alone.
void CLine::Rotate(const CPoint3d& a, const CPoint3d& b, double angle)
{
    double len = 0.0;
    CPoint3d u = UnitDir(a, b, &len);
    if (angle == 0.0 || len < 1e-6) return;
    CSystemCoord cs(a, u);
    ToCS(cs);
    const double c = std::cos(angle), s = std::sin(angle);
    // Projecting on turned axes turns the points the opposite way: at a quarter turn, local (1, 0)
    // becomes (0, -1). Reversing the signs of s would flip the direction of Rotate.
    PointsToCS(CPoint3d(0, 0, 0), CPoint3d(c, s, 0), CPoint3d(-s, c, 0), CPoint3d(0, 0, 1));
    FromCS(cs);
}

void CLine::ScaleUniform(const CPoint3d& c, double k) { Scale(c, k, k, k); }

void CLine::Scale(const CPoint3d& c, double kx, double ky, double kz) { CLinePoints::Scale(c, kx, ky, kz); }

void CLine::MirrorZ() { CLinePoints::MirrorZ(); }

void CLine::FromCS(const CSystemCoord& cs) { PointsFromCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }

void CLine::PointsFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CLinePoints::PointsFromCS(o, X, Y, Z);
}

void CLine::ToCS(const CSystemCoord& cs) { PointsToCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }

void CLine::PointsToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CLinePoints::PointsToCS(o, X, Y, Z);
}

void CLine::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) const
{
    CLinePoints::GetBoundBoxCS(X, Y, Z, box);
}

void CLine::GetBoundBox(CBoundBox& box) const
{
    CLinePoints::GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
}

// A null line leaves out untouched. For an empty line the inverted box of GetBoundBoxCS works out
// to (0, 0, 0).
void GetBoxCentre(const CLine* line, CPoint3d& out)
{
    if (!line) return;
    CBoundBox box;
    line->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    out = CPoint3d(box.XMin + (box.XMax - box.XMin) * 0.5, box.YMin + (box.YMax - box.YMin) * 0.5,
                   box.ZMin + (box.ZMax - box.ZMin) * 0.5);
}

// ===========================================================================
// Measures
// ===========================================================================

double CLine::GetLength() const
{
    double L = 0.0;
    for (int i = 0; i + 1 < m_n; ++i) L += Dist3d(m_Points[i], m_Points[i + 1]);
    return L;
}

// The order is checked before clamping, so swapped numbers are reported while numbers beyond the
// ends are cut back: -3 to 100 measures the whole line.
double CLine::GetLengthBetween(int n1, int n2) const
{
    if (n2 < n1) {
        ErrorBox("Number2 must be large number1.");
        return 0.0;
    }
    n1 = std::max(n1, 0);
    n2 = std::min(n2, m_n - 1);
    double L = 0.0;
    for (int i = n1; i < n2; ++i) L += Dist3d(m_Points[i], m_Points[i + 1]);
    return L;
}

// Adds the length up to the start of the nearest segment and the straight distance from there to
// p. The segment is chosen in plan but lengths are spatial. It is the distance along the line when
// p lies on it; p is not projected first.
double CLine::GetLengthTo(const CPoint3d& p) const
{
    if (m_n < 1) return 0.0;
    int index = 0, kind = 0;
    NearestSegmentXYKind(p, index, kind);
    return GetLengthBetween(0, index) + Dist3d(m_Points[index], p);
}

// Walks a distance d along the line from point a, backwards when d is negative. Distances beyond
// an end continue straight along the end segment instead of failing.
int CLine::PointAtDistance(int a, double d, CPoint3d& out, int* segment) const
{
    if (a < 0 || a >= m_n) {
        ErrorBox("BAD Index of Point!");
        return 1;
    }
    if (m_n < 2) {
        out = m_Points[0];
        if (segment) *segment = 0;
        return 0;
    }
    // For x = 0, 10, 30 from point 0, d = 15 uses up the first 10 and gives x = 15 on segment 1,
    // while d = 40 runs 10 past the end and gives x = 40, also on segment 1.
    if (d > 0.0) {
        double rem = d;
        int i = a;
        while (i < m_n - 1) {
            double len = Dist3d(m_Points[i], m_Points[i + 1]);
            if (len < rem) {
                rem -= len;
                ++i;
            } else {
                break;
            }
        }
        if (i >= m_n - 1) {
            out = m_Points[m_n - 1] + UnitDir(m_Points[m_n - 2], m_Points[m_n - 1]) * rem;
            if (segment) *segment = m_n - 2;
        } else {
            out = m_Points[i] + UnitDir(m_Points[i], m_Points[i + 1]) * rem;
            if (segment) *segment = i;
        }
        return 0;
    }
    // A d of zero also comes here and gives point a itself. For x = 0, 10, 30 from point 2, d =
    // -25 uses up 20 and then goes 5 back from 10, giving x = 5.
    double rem = -d;
    int i = a;
    while (i > 0) {
        double len = Dist3d(m_Points[i], m_Points[i - 1]);
        if (len < rem) {
            rem -= len;
            --i;
        } else {
            break;
        }
    }
    if (i == 0)
        out = m_Points[0] + UnitDir(m_Points[1], m_Points[0]) * rem;
    else
        out = m_Points[i] + UnitDir(m_Points[i], m_Points[i - 1]) * rem;
    if (segment) *segment = 0;
    return 0;
}

// The fraction is of the length, not of the point count. Values outside 0..1 land on the extended
// end segments, as in PointAtDistance.
int CLine::PointAtFraction(double t, CPoint3d& out) const
{
    if (m_n < 1) return 1;
    return PointAtDistance(0, t * GetLength(), out);
}

CPoint3d CLine::GetMidPoint() const
{
    CPoint3d p;
    if (m_n > 0) PointAtFraction(0.5, p);
    return p;
}

// Tries ten positions in a window of width w about t0. For t0 = 0.3 and w = 0.15 they run from
// 0.225 to 0.36 in steps of 0.015. The sixth is t0 itself, so apart from rounding the result is no
// worse than the start.
double CLine::RefineFraction(const CPoint3d& p, double w, double t0) const
{
    double best = t0, bestD = 1e15;
    for (int i = 0; i < 10; ++i) {
        double t = t0 - w / 2 + i * w / 10;
        CPoint3d q;
        if (PointAtFraction(t, q)) continue;
        double dd = Dist3d(p, q);
        if (dd < bestD) {
            bestD = dd;
            best = t;
        }
    }
    return best;
}

// Approximate search: ten coarse samples, then six ever narrower windows about the best so far.
// Each of the 70 samples measures the line anew, so the cost is that many walks over the points.
double CLine::FindFractionOfNearestPoint(const CPoint3d& p) const
{
    if (m_n < 1) return 0.0;
    double best = 0.0, bestD = 1e15;
    for (int i = 0; i < 10; ++i) {
        double t = i * 0.1;
        CPoint3d q;
        PointAtFraction(t, q);
        double dd = Dist3d(p, q);
        if (dd < bestD) {
            bestD = dd;
            best = t;
        }
    }
    // The windows shrink from 0.15 to about 0.0028, which makes the last step about 0.0003 of the
    // length. Their forward reach adds up to about 0.108, so the end of the line can still be
    // reached from the last coarse sample at 0.9.
    double w = 0.15;
    for (int k = 0; k < 6; ++k) {
        best = RefineFraction(p, w, best);
        w *= 0.45;
    }
    return best;
}

// Closed means that the last point repeats the first within 0.0001 in space. Two points do not
// count, however near they are. StartAtVertex, SetStartPoint and KeepRange depend on that
// duplicate.
bool CLine::IsClosed() const { return m_n > 2 && Dist3d(m_Points[0], m_Points[m_n - 1]) <= 0.0001; }

bool CLine::IsInXYPlane() const
{
    for (int i = 0; i < m_n; ++i)
        if (std::fabs(m_Points[i].z) > 0.001) return false;
    return true;
}

int CLine::IsDegenerate() const { return (m_n == 0 || GetLength() < 0.0001) ? 1 : 0; }

// Adds up the signed turns between consecutive segments and reads the direction from the sign of
// the total. Meant for closed lines: the last step adds the turn from the last segment into the
// first, at the point they share.
bool CLine::IsClockwise() const
{
    if (m_n < 3) return false;
    auto turn = [](const CPoint3d& a, const CPoint3d& b, const CPoint3d& c, const CPoint3d& d) {
        CPoint3d u = UnitDir(a, b), v = UnitDir(c, d);
        double dot = u.Dot(v);
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN
        // and would spoil the whole sum.
        return (dot > 1.0 || dot < -1.0) ? 0.0 : std::acos(dot);
    };
    double sum = 0.0;
    for (int i = 2; i < m_n; ++i) {
        double ang = turn(m_Points[i - 2], m_Points[i - 1], m_Points[i - 1], m_Points[i]);
        LINE_2P first(m_Points[i - 2], m_Points[i - 1]);
        if (first.Side(m_Points[i]) == 1)
            sum -= ang;
        else
            sum += ang;
    }
    double ang = turn(m_Points[m_n - 2], m_Points[m_n - 1], m_Points[0], m_Points[1]);
    LINE_2P last(m_Points[m_n - 2], m_Points[m_n - 1]);
    if (last.Side(m_Points[1]) == 1)
        sum -= ang;
    else
        sum += ang;
    return sum > 0.0;
}

// Sums the trapezoids between each segment and the x axis, in plan. The raw sum is negative for a
// counterclockwise loop, so the sign is set from IsClockwise: a 3 by 2 rectangle from the corner
// constructor at the origin sums to -6 and gives 6. No edge is added to close an open line.
double CLine::GetArea() const
{
    double s = 0.0;
    for (int i = 0; i + 1 < m_n; ++i)
        s += (m_Points[i + 1].x - m_Points[i].x) * (m_Points[i].y + m_Points[i + 1].y) / 2.0;
    return IsClockwise() ? s : -s;
}

namespace {

// The first point among 2 .. n-1 farthest from the line through points 0, 1.
int FarthestFromFirstSegment(const CPoint3d* pts, int n, double& dist)
{
    // Stays -1 when there is no third point. The strict comparison below keeps the first of
    // equally distant points.
    int best = -1;
    dist = -1.0;
    const CPoint3d dir = pts[1] - pts[0];
    for (int i = 2; i < n; ++i) {
        double d = DistPointLine3(pts[i], pts[0], dir);
        if (d > dist) {
            dist = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

// Builds the system from the first two points and the one farthest from their line, because a
// third point close to that line would fix the plane poorly. Fewer than three points fail
// silently; points within 0.0003 of one line fail with a message.
bool CLine::GetPlane(CSystemCoord& cs) const
{
    if (m_n < 3) return false;
    double dist = 0.0;
    int k = FarthestFromFirstSegment(m_Points, m_n, dist);
    if (k < 0 || dist < 0.0003 || cs.SetFrom3Points(m_Points[0], m_Points[1], m_Points[k]) != 0) {
        ErrorBox("Нельзя определить плоскость!");
        return false;
    }
    return true;
}

bool CLine::GetPlaneEquation(CPlane& plane) const
{
    if (m_n < 3) return false;
    double dist = 0.0;
    int k = FarthestFromFirstSegment(m_Points, m_n, dist);
    if (k < 0 || dist < 0.0003) {
        ErrorBox("Нельзя определить плоскость!");
        return false;
    }
    plane.SetFrom3Points(m_Points[0], m_Points[1], m_Points[k]);
    return true;
}

// The result points into the line's own block, so it must not be kept across calls that change the
// number of points.
CPoint3d* CLine::GetPrevLastPoint() const
{
    if (m_n < 2) {
        CurveErrorId(362, "Вырожденная прямая.");
        return GetPoint(0);
    }
    return m_Points + m_n - 2;
}

int CLine::FindNearestPoint(const CPoint3d& p) const { return FindNearestPointExcept(p, -1); }

// Equal distances keep the lowest index, so the seam of a closed line is reported as point 0. An
// empty line also gives 0, so the caller has to check the count before using the index.
// FindNearestPoint passes -1, which excludes nothing.
int CLine::FindNearestPointExcept(const CPoint3d& p, int except) const
{
    int best = 0;
    double bestD = 1e300;
    for (int i = 0; i < m_n; ++i) {
        if (i == except) continue;
        double d = Dist3d(p, m_Points[i]);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

double CLine::NearestVertexXY(const CPoint3d& p, int& index) const
{
    index = 0;
    double best = kFar;
    for (int i = 0; i < m_n; ++i) {
        double d = Dist2d(p.x, p.y, m_Points[i].x, m_Points[i].y);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return best;
}

// The index names the start point of the segment. With fewer than two points it is 0 although no
// segment exists, so callers check the count first.
int CLine::NearestSegmentXY(const CPoint3d& p) const
{
    if (const CSegmentTreeXY* tree = SegmentTree()) {
        double d = 0.0;
        const int found = tree->NearestSegment(m_Points, p, d);
        if (found >= 0) return found;
    }
    int best = 0;
    double bestD = 1e300;
    for (int i = 0; i + 1 < m_n; ++i) {
        const CPoint3d& a = m_Points[i];
        const CPoint3d& b = m_Points[i + 1];
        double d = DistPointSeg2d(p.x, p.y, a.x, a.y, b.x, b.y);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// Distance in plan with the sort of hit: kind 2 when the foot of the perpendicular falls on the
// segment, ends included, and kind 1 when an end point is nearest or the segment has no length. A
// null kind is allowed.
double DistPointSegment2dKind(double px, double py, double x1, double y1, double x2, double y2, int* kind)
{
    double a, b, c;
    int k = 1;
    double d;
    if (!LineEq(x1, y1, x2, y2, a, b, c)) {
        d = Dist2d(px, py, x1, y1);
    } else {
        // The perpendicular through the point, evaluated at both ends.
        double v1 = (x1 - px) * (x2 - x1) + (y1 - py) * (y2 - y1);
        double v2 = (x2 - px) * (x2 - x1) + (y2 - py) * (y2 - y1);
        // Equal signs put both ends on one side of the perpendicular. For the segment
        // (0,0)-(10,0), the point (4,3) gives -40 and 60, hence distance 3 and kind 2; (14,3)
        // gives -140 and -40, hence distance 5 to the right end and kind 1.
        if ((v1 > 0 && v2 > 0) || (v1 < 0 && v2 < 0)) {
            d = std::min(Dist2d(px, py, x1, y1), Dist2d(px, py, x2, y2));
        } else {
            d = std::fabs(a * px + b * py + c);
            k = 2;
        }
    }
    if (kind) *kind = k;
    return d;
}

double CLine::NearestSegmentXYKind(const CPoint3d& p, int& index, int& kind) const
{
    index = 0;
    kind = 1;
    if (m_n == 0) return kFar;
    if (m_n == 1) return Dist2d(p.x, p.y, m_Points[0].x, m_Points[0].y);
    double best = 1e300;
    for (int i = 0; i + 1 < m_n; ++i) {
        const CPoint3d& a = m_Points[i];
        const CPoint3d& b = m_Points[i + 1];
        int k = 1;
        double d = DistPointSegment2dKind(p.x, p.y, a.x, a.y, b.x, b.y, &k);
        // A tie keeps the earlier segment, as when p is nearest to a vertex shared by two
        // segments.
        if (d < best) {
            best = d;
            index = i;
            kind = k;
        }
    }
    return best;
}

// Unlike DistanceXY, it measures to the point itself when the line has just one.
double CLine::PlanDistance(const CPoint3d& p) const
{
    if (m_n == 0) return kFar;
    if (m_n == 1) return Dist2d(p.x, p.y, m_Points[0].x, m_Points[0].y);
    return DistanceXY(p);
}

// Stores the segment number in prim.Index, the form GetSegmentOfPrim expects. With no segment to
// pick, prim is left untouched.
double CLine::PickSegmentXY(const CPoint3d& p, CSelectPrim& prim) const
{
    if (m_n < 2) return kFar;
    int s = NearestSegmentXY(p);
    prim.Index = s;
    const CPoint3d& a = m_Points[s];
    const CPoint3d& b = m_Points[s + 1];
    return DistPointSeg2d(p.x, p.y, a.x, a.y, b.x, b.y);
}

// Picks the segment in plan, then cuts it with the plane through p across its spatial direction.
// No check is made here that the foot lies between a and b; SetStartPoint leaves that check to
// InsertPoint.
int CLine::FootOnNearestSegment(const CPoint3d& p, CPoint3d& out) const
{
    if (m_n < 2) return 1;
    int s = NearestSegmentXY(p);
    const CPoint3d a = m_Points[s], b = m_Points[s + 1];
    CPlane plane(p, b - a);
    return plane.IntersectLine(a, b, out);
}

int CLine::GetSegmentOfPrim(const CSelectPrim& prim, CPoint3d& a, CPoint3d& b) const
{
    // Index is read as a segment number here, so the last point is not valid; GetPointOfPrim reads
    // it as a point number and accepts that one.
    if (prim.Index < 0 || prim.Index >= m_n - 1) return 1;
    a = m_Points[prim.Index];
    b = m_Points[prim.Index + 1];
    return 0;
}

int CLine::GetPointOfPrim(const CSelectPrim& prim, CPoint3d& p) const
{
    if (prim.Index < 0 || prim.Index >= m_n) return 1;
    p = m_Points[prim.Index];
    return 0;
}

// ===========================================================================
// Archive record: DWORD n, then n raw points of three doubles.
// ===========================================================================

void CLine::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The points go out as raw memory, so changing the layout of CPoint3d changes the record.
        // Colour, width and mark are not part of it, and an empty line is stored as its count
        // alone.
        ar << static_cast<DWORD>(m_n);
        if (m_n > 0) ar.Write(m_Points, static_cast<UINT>(sizeof(CPoint3d) * static_cast<size_t>(m_n)));
        return;
    }
    Destroy();
    DWORD n = 0;
    ar >> n;
    // A lying count must not make us allocate what the file cannot hold.
    ar.CheckAvailable(n, sizeof(CPoint3d));
    if (n == 0) return;
    // Keeps the count within an int and the size in bytes within 31 bits, as the casts below
    // require.
    if (n > 0x7FFFFFFFu / sizeof(CPoint3d)) return;
    void* block = std::calloc(n, sizeof(CPoint3d));
    if (!block) {
        NoMemory();
        return;
    }
    // The line owns the block before the read starts, so the handler can release it through
    // Destroy. A failed read leaves an empty line instead of a partly filled one, and the
    // exception goes on to the caller.
    AdoptBlock(static_cast<CPoint3d*>(block), static_cast<int>(n));
    try {
        ar.EnsureRead(m_Points, static_cast<UINT>(sizeof(CPoint3d) * n));
    } catch (...) {
        Destroy();
        throw;
    }
}
