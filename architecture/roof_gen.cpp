/*
 * Works out hip roofs over outlines of four, six or eight corners as pure geometry: one plane per
 * eave edge, ridge points where three planes meet, facets and caps strung between them.
 * SetupOutline turns the outline anticlockwise and classifies it; BuildPlan hands it to the
 * builder of its type, which compares widths or ridge directions to pick a text Config.
 * RidgePoints then computes the points and Lay reads off the chains. The digits in a Config hold
 * only for a closed, anticlockwise outline numbered as its builder expects, so the six- and
 * eight-sided ones are renumbered first.
 */
#include "architecture/roof_gen.h"

#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

namespace roof {

namespace {

constexpr const char* kImpossible = "Impossible Geometry!";
constexpr const char* kNoCorners = "Imposible Geometry";
constexpr const char* kBadPolygon = "Bad Polygone";

// One configuration of a generator, written as the roof is drawn:
// points "A012" (A is the meeting point of planes 0, 1 and 2), chains
// "01AB" (vertex 0, vertex 1, point A, point B) and caps "AB" or "0B".
struct Config {
    // Plane and vertex numbers are single digits. A letter used in chains or caps must be among
    // the points, because PointOf looks it up with at(), which throws when it is absent.
    const char* points;
    const char* chains;
    const char* caps;
};

std::vector<std::string> Tokens(const char* text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

// The outline must be closed, its last point repeating the first: plane i belongs to the edge from
// v[i] to v[i + 1], so five points give four planes. lift sets only how far off a plane's third
// point is taken, not the tilt.
std::vector<CPlane> Planes(const Outline& v, double slope, double lift)
{
    std::vector<CPlane> planes;
    for (size_t i = 0; i + 1 < v.size(); ++i) planes.push_back(FacetPlane(v[i], v[i + 1], slope, lift));
    return planes;
}

using Points = std::map<char, CPoint3d>;

// Each token names a point and the three facet planes it lies on ("A067": A
// where planes 0, 6 and 7 meet); false when three planes do not meet.
bool RidgePoints(const std::vector<CPlane>& planes, const char* tokens, Points& out)
{
    for (const std::string& t : Tokens(tokens)) {
        CPoint3d p;
        const auto plane = [&](int k) -> const CPlane& { return planes[static_cast<size_t>(t[static_cast<size_t>(k)] - '0')]; };
        if (IntersectPlanes3(plane(1), plane(2), plane(3), p) != 0) return false;
        out[t[0]] = p;
    }
    return true;
}

CPoint3d PointOf(char c, const Outline& v, const Points& points)
{
    if (std::isdigit(static_cast<unsigned char>(c))) return v[static_cast<size_t>(c - '0')];
    return points.at(c);
}

// Lays the facets and caps of a configuration whose points are known.
void Lay(const Outline& v, const std::vector<CPlane>& planes, const Points& points, const Config& config, Plan& plan)
{
    for (const std::string& chain : Tokens(config.chains)) {
        Facet f;
        // A chain must begin with the number of its own eave edge, since that digit picks both
        // edge and plane: "70A" is the facet on the edge from vertex 7 to vertex 0.
        f.edge = chain[0] - '0';
        f.plane = planes[static_cast<size_t>(f.edge)];
        for (char c : chain) f.chain.push_back(PointOf(c, v, points));
        plan.facets.push_back(f);
    }
    for (const std::string& cap : Tokens(config.caps))
        plan.caps.push_back(Cap{PointOf(cap[0], v, points), PointOf(cap[1], v, points)});
}

// Computes the points of a configuration and lays it; false (with the
// message) when a ridge point does not exist.
bool Generate(const Outline& v, const std::vector<CPlane>& planes, const Config& config, char name, Plan& plan,
              std::string& error)
{
    Points points;
    if (!RidgePoints(planes, config.points, points)) {
        error = kImpossible;
        return false;
    }
    plan.config = name;
    Lay(v, planes, points, config, plan);
    return true;
}

CPoint3d Unit(const CPoint3d& a, const CPoint3d& b)
{
    const CPoint3d d = b - a;
    const double n = std::sqrt(d.Dot(d));
    return n > 0 ? d * (1.0 / n) : CPoint3d();
}

// Angle below 90 degrees between the unit directions a to b and c to d
// (a zero direction never is).
bool SameWay(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c, const CPoint3d& d)
{
    return Unit(a, b).Dot(Unit(c, d)) > 0;
}

// Inside corners of an eight-cornered outline: corners 1..8 (8 is vertex 0)
// whose next vertex lies right of the edge coming in.
std::vector<int> InsideCorners(const Outline& v)
{
    std::vector<int> out;
    // Vertex 0 is tested last and reported as 8, so the list ascends and its front and back are
    // the pair the restart tables are keyed by. Right means inside only on an anticlockwise
    // outline.
    for (int a = 1; a <= 8; ++a) {
        const CPoint3d& prev = v[static_cast<size_t>(a - 1)];
        const CPoint3d& cur = v[static_cast<size_t>(a % 8)];
        const CPoint3d& next = v[static_cast<size_t>((a + 1) % 8)];
        if (SideOf(prev, cur, next) == 0) out.push_back(a);
    }
    return out;
}

int RestartVertex(int r, int s, const int (*table)[3], int rows)
{
    for (int i = 0; i < rows; ++i)
        if (table[i][0] == r && table[i][1] == s) return table[i][2];
    return 0;
}

// Signed plan distance of p from the line a to b, positive on the left.
double SideDistance(const CPoint3d& a, const CPoint3d& b, const CPoint3d& p)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (len <= 0) return 0;
    return (dx * (p.y - a.y) - dy * (p.x - a.x)) / len;
}

void Reset(Plan& plan, int type)
{
    plan = Plan();
    plan.type = type;
}

}  // namespace

// The outline must run anticlockwise, or the facets lean outwards. With lift 10 and a slope of 30
// degrees the third point lies 5 above b and about 8.66 inwards.
CPlane FacetPlane(const CPoint3d& a, const CPoint3d& b, double slope, double lift)
{
    // The point lift above b turned about the edge by -(pi/2 - slope): it
    // leans inwards (to the left of a to b) at the slope.
    CPoint3d d = Unit(a, b);
    const CPoint3d inward(-d.y, d.x, 0.0);
    const CPoint3d up(0, 0, 1);
    const CPoint3d c = b + (up * std::sin(slope) + inward * std::cos(slope)) * lift;
    CPlane p;
    p.SetFrom3Points(a, b, c);
    return p;
}

// Sums twice the signed area: the closed unit square walked (0,0), (1,0), (1,1), (0,1) gives +2
// and is anticlockwise. An outline without area gives false.
bool IsClockwise(const Outline& v)
{
    double twice = 0;
    for (size_t i = 0; i + 1 < v.size(); ++i) twice += v[i].x * v[i + 1].y - v[i + 1].x * v[i].y;
    return twice < 0;
}

Outline Reversed(const Outline& v) { return Outline(v.rbegin(), v.rend()); }

// The closing point is left out of the count and made anew, so the result is closed again: seven
// points restarted at 4 come out as 4, 5, 0, 1, 2, 3, 4. The double modulo lets k be negative.
Outline Restart(const Outline& v, int k)
{
    const int n = static_cast<int>(v.size()) - 1;
    if (n <= 0) return v;
    Outline out;
    for (int j = 0; j <= n; ++j) out.push_back(v[static_cast<size_t>(((k + j) % n + n) % n)]);
    return out;
}

int SideOf(const CPoint3d& a, const CPoint3d& b, const CPoint3d& p, double tol)
{
    const double dist = SideDistance(a, b, p);
    if (dist > tol) return 1;
    if (dist < -tol) return 0;
    return 2;
}

// Takes the first edge with no vertex to its right, so the whole outline lies on one side of it
// and it can serve as the frame's X axis; -1 when there is none.
int FindHullEdge(const Outline& v)
{
    const int n = static_cast<int>(v.size());
    for (int i = 0; i + 1 < n; ++i) {
        bool right = false;
        for (int j = 0; j < n && !right; ++j)
            if (j != i && j != i + 1 && SideOf(v[static_cast<size_t>(i)], v[static_cast<size_t>(i + 1)], v[static_cast<size_t>(j)]) == 0)
                right = true;
        if (!right) return i;
    }
    return -1;
}

// The sizes include the closing point. Any size other than 5 or 9 gives kSixSided, and BuildHip6
// then refuses all but 7 points.
int ClassifyType(const Outline& v, const CPoint3d& origin, const CPoint3d& X, const CPoint3d& Y, double tol)
{
    switch (v.size()) {
    case 5: return kFourSided;
    case 9: break;
    default: return kSixSided;
    }
    std::vector<CPoint3d> local;
    double xmax = -1e300, ymax = -1e300;
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        const CPoint3d d = v[i] - origin;
        local.emplace_back(d.Dot(X), d.Dot(Y), 0.0);
        xmax = std::max(xmax, local.back().x);
        ymax = std::max(ymax, local.back().y);
    }
    // The box is measured from origin, which must therefore be its lowest corner. A U with equal
    // arms fills all four box corners and one with a shorter arm three, while a T fills only the
    // two at its bar.
    const CPoint3d corners[4] = {{0, 0, 0}, {0, ymax, 0}, {xmax, ymax, 0}, {xmax, 0, 0}};
    int count = 0;
    for (const CPoint3d& p : local)
        for (const CPoint3d& c : corners)
            if (std::hypot(p.x - c.x, p.y - c.y) < tol) ++count;
    return count == 3 || count == 4 ? kEightU : kEightT;
}

// A clockwise outline is reversed in place, so the caller goes on with the turned one. On false
// the frame is not set and type is kSixSided.
bool SetupOutline(Outline& v, Frame& frame, int& type, double tol)
{
    type = kSixSided;
    if (v.size() < 4) return false;
    if (IsClockwise(v)) v = Reversed(v);
    const int e = FindHullEdge(v);
    if (e < 0) return false;
    const CPoint3d& a = v[static_cast<size_t>(e)];
    const CPoint3d& b = v[static_cast<size_t>(e + 1)];
    size_t far = 0;
    double best = -1;
    for (size_t i = 0; i < v.size(); ++i) {
        const double d = std::abs(SideDistance(a, b, v[i]));
        if (d > best) {
            best = d;
            far = i;
        }
    }
    frame.X = Unit(a, b);
    frame.Z = CPoint3d(0, 0, 1);
    // An anticlockwise outline has its far vertex on the left: Z is up.
    if (SideDistance(a, b, v[far]) < 0) frame.Z = CPoint3d(0, 0, -1);
    frame.Y = CPoint3d(frame.Z.y * frame.X.z - frame.Z.z * frame.X.y, frame.Z.z * frame.X.x - frame.Z.x * frame.X.z,
                       frame.Z.x * frame.X.y - frame.Z.y * frame.X.x);
    double xmin = 1e15;
    for (const CPoint3d& p : v) xmin = std::min(xmin, (p - a).Dot(frame.X));
    frame.origin = a + frame.X * xmin;
    type = ClassifyType(v, frame.origin, frame.X, frame.Y, tol);
    return true;
}

std::vector<Cap> CapsToMake(const Plan& plan, double profileLength)
{
    std::vector<Cap> out;
    for (const Cap& c : plan.caps)
        if (Distance3d(c.a, c.b) >= profileLength / 3) out.push_back(c);
    return out;
}

bool BuildHip4(const Outline& v, double slope, Plan& plan, std::string& error)
{
    Reset(plan, kFourSided);
    if (v.size() != 5) {
        error = kBadPolygon;
        return false;
    }
    plan.outline = v;
    const std::vector<CPlane> P = Planes(v, slope, 10.0);
    // The ridge runs along the pair of edges it comes out parallel to.
    static const Config kAlong13 = {"A013 B123", "01A 12BA 23B 30AB", "AB 0A 2B 1A 3B"};
    static const Config kAlong02 = {"A023 B012", "01BA 12B 23AB 30A", "AB 0A 2B 1B 3A"};
    Points first;
    if (!RidgePoints(P, kAlong13.points, first)) {
        error = kImpossible;
        return false;
    }
    // The trial ridge is right when A to B runs from edge 0 towards edge 2. With edges 0 and 1 of
    // 4 and 10 at 45 degrees, A and B lie 2 and 8 from edge 0 and it stands; with 10 and 4 they
    // lie at 5 and -1, so the other pair carries the ridge.
    if (SameWay(first['A'], first['B'], v[0], v[3])) {
        plan.config = '1';
        Lay(v, P, first, kAlong13, plan);
        return true;
    }
    return Generate(v, P, kAlong02, '0', plan, error);
}

bool BuildHip6(const Outline& closed, double slope, Plan& plan, std::string& error)
{
    Reset(plan, kSixSided);
    if (closed.size() != 7) {
        error = kBadPolygon;
        return false;
    }
    // The starting 0 stands for vertex 0, the one corner the loop does not test.
    int inside = 0;
    for (int i = 1; i + 1 < 7; ++i)
        if (SideOf(closed[static_cast<size_t>(i - 1)], closed[static_cast<size_t>(i)], closed[static_cast<size_t>(i + 1)]) == 0)
            inside = i;
    // The inside corner becomes V3, its opposite outer corner V0.
    const Outline v = Restart(Restart(closed, inside), 3);
    plan.outline = v;
    const std::vector<CPlane> P = Planes(v, slope, 1000.0);

    static const Config kS = {"A012 B025 C345", "01AB 12A 23BA 34CB 45C 50BC", "AB BC 0B 1A 2A 4C 5C"};
    static const Config kB = {"A012 B025 C345 D235", "01AB 12A 23DBA 34CD 45C 50BDC", "AB BD DC 0B 1A 2A 4C 5C"};
    static const Config kC = {"A012 B023 C345 D035", "01ABD 12A 23BA 34CDB 45C 50DC", "AB BD DC 0D 1A 2A 4C 5C"};
    static const Config kD = {"A015 B125 C345 D235", "01A 12BA 23DB 34CD 45C 50ABDC", "AB BD DC 0A 1A 2B 4C 5C"};
    static const Config kE = {"A012 B023 C045 D034", "01ABDC 12A 23BA 34DB 45CD 50C", "AB BD DC 0C 1A 2A 4D 5C"};

    const CPoint3d d01 = Unit(v[0], v[1]), d03 = Unit(v[0], v[3]);
    // The clamp keeps rounding from pushing the cosine past 1, where acos gives NaN and the choice
    // would fall to S. In a right-angled L the angle tells the wider wing: l12 of 5 and l45 of 3
    // give about 59 degrees and B, the reverse about 31 and C.
    const double c = std::acos(std::max(-1.0, std::min(1.0, d01.Dot(d03))));
    const double l12 = Distance3d(v[1], v[2]), l45 = Distance3d(v[4], v[5]);
    // Equal wings put the diagonal at 45 degrees; rounding of the angle is
    // no reason to tell the wings apart.
    constexpr double kAngleTol = 1e-9;
    const Config* config = nullptr;
    char name = 'S';
    if (c > M_PI / 4 + kAngleTol || (std::abs(c - M_PI / 4) <= kAngleTol && l45 < l12 - 1e-6)) {
        config = &kB;
        name = 'B';
    } else if (c < M_PI / 4 - kAngleTol || (std::abs(c - M_PI / 4) <= kAngleTol && l12 < l45 - 1e-6)) {
        config = &kC;
        name = 'C';
    }
    if (!config) return Generate(v, P, kS, 'S', plan, error);
    Points pts;
    if (!RidgePoints(P, config->points, pts)) {
        error = kImpossible;
        return false;
    }
    // B must come before A along V0 to V1, and D before C along V0 to V5; in the wrong order the
    // ridge between them would run backwards. The first reversal switches to D, the second to E,
    // each with its own points.
    if (!SameWay(pts['B'], pts['A'], v[0], v[1])) return Generate(v, P, kD, 'D', plan, error);
    if (!SameWay(pts['D'], pts['C'], v[0], v[5])) return Generate(v, P, kE, 'E', plan, error);
    plan.config = name;
    Lay(v, P, pts, *config, plan);
    return true;
}

// An eight-sided outline (closed, so nine points) started again at the
// vertex the table gives for its first and last inside corners; false with
// the error set.
bool RestartEightSided(const Outline& closed, const int (*table)[3], int rows, Outline& v, std::string& error)
{
    if (closed.size() != 9) {
        error = kBadPolygon;
        return false;
    }
    const std::vector<int> inside = InsideCorners(closed);
    if (inside.empty()) {
        error = kNoCorners;
        return false;
    }
    v = Restart(closed, RestartVertex(inside.front(), inside.back(), table, rows));
    return true;
}

bool BuildHipT(const Outline& closed, double slope, Plan& plan, std::string& error)
{
    Reset(plan, kEightT);
    // Columns are the first inside corner, the last one and the vertex to restart at. Each row
    // brings the two corners to V3 and V6: for 1 and 6, starting at 3 moves 6 to V3 and 1,
    // wrapping round, to V6.
    static const int kTable[][3] = {{1, 6, 3}, {1, 4, 6}, {2, 7, 4}, {2, 5, 7}, {3, 8, 5}, {3, 6, 0}, {4, 7, 1}, {5, 8, 2}};
    Outline v;
    if (!RestartEightSided(closed, kTable, 8, v, error)) return false;
    plan.outline = v;
    const std::vector<CPlane> P = Planes(v, slope, 1000.0);
    static const Config kS = {"A067 B012 C235 D345", "01BA 12B 23C67AB 34DC 45D 56CD 70A",
                              "0A 1B AB CD 2B 4D 5D 7A"};
    static const Config kA = {"A067 B012 C036 D023 E345 F356", "01BDCA 12B 23DB 34EFCD 45E 56FE 67ACF 70A",
                              "0A 1B 2B 4E 5E 7A AC CD DB CF FE"};
    static const Config kB = {"A067 B012 C056 D025 E345 F235", "01BDCA 12B 23FDB 34EF 45E 56CDFE 67AC 70A",
                              "0A 1B 2B 4E 5E 7A AC CD DB DF FE"};
    // V7V0 and V1V2 are the two ends of the bar. The wider one decides between A and B; ends equal
    // within 1e-6 take S.
    const double l07 = Distance3d(v[0], v[7]), l12 = Distance3d(v[1], v[2]);
    if (l07 > l12 + 1e-6) return Generate(v, P, kA, 'A', plan, error);
    if (l07 < l12 - 1e-6) return Generate(v, P, kB, 'B', plan, error);
    return Generate(v, P, kS, 'S', plan, error);
}

bool BuildHipU(const Outline& closed, double slope, Plan& plan, std::string& error)
{
    Reset(plan, kEightU);
    // These rows bring the inside corners to V4 and V5. The pair 4 and 5 has no row because it
    // stands there already, and the 0 that RestartVertex then returns keeps the start.
    static const int kTable[][3] = {{7, 8, 3}, {1, 8, 4}, {1, 2, 5}, {2, 3, 6}, {3, 4, 7}, {5, 6, 1}, {6, 7, 2}};
    Outline v;
    if (!RestartEightSided(closed, kTable, 7, v, error)) return false;
    plan.outline = v;
    const std::vector<CPlane> P = Planes(v, slope, 1000.0);
    static const char* kCommon = "E047 F014 G123 H567 J457 K134";
    Points common;
    // These points are tested whichever configuration follows, so a missing one refuses the
    // outline even though A, B and C each leave some of them out.
    if (!RidgePoints(P, kCommon, common)) {
        error = kImpossible;
        return false;
    }
    // The depth of the base: V5's distance from the line through V0 and V1.
    const CPoint3d d01 = Unit(v[0], v[1]);
    const double t = std::abs(d01.x * (v[5].y - v[0].y) - d01.y * (v[5].x - v[0].x));
    const double u = Distance3d(v[2], v[3]), w = Distance3d(v[6], v[7]);
    static const Config kS = {kCommon, "01FE 12GKF 23G 34KG 45JEFK 56HJ 67H 70EJH",
                              "0E 1F 2G 3G 6H 7H EJ FK EF JH KG"};
    static const Config kA = {"G123 H567 F014 M045 N057 Q134", "01FMN 12GQF 23G 34QG 45MFQ 56HNM 67H 70NH",
                              "0N 1F 2G 3G 6H 7H MF FQ QG NM HN"};
    static const Config kB = {"G123 H567 E047 M034 N457 Q013", "01QME 12GQ 23G 34MQG 45NEM 56HN 67H 70ENH",
                              "0E 1Q 2G 3G 6H 7H EM MQ QG NE HN"};
    static const Config kC = {"G123 H567 M045 N034 Q057 R013", "01RNMQ 12GR 23G 34NRG 45MN 56HQM 67H 70QH",
                              "0Q 1R 2G 3G 6H 7H MN NR RG QM HQ"};
    // u and w are the widths of the arm ends, and an arm counts as wider only above the base depth
    // t: t 4, u 5 and w 3 give B, and with neither above t the result is S.
    if (w > t) return t < u ? Generate(v, P, kC, 'C', plan, error) : Generate(v, P, kA, 'A', plan, error);
    return t < u ? Generate(v, P, kB, 'B', plan, error) : Generate(v, P, kS, 'S', plan, error);
}

bool BuildPlan(int type, const Outline& closed, double slope, Plan& plan, std::string& error)
{
    switch (type) {
    case kFourSided: return BuildHip4(closed, slope, plan, error);
    case kSixSided: return BuildHip6(closed, slope, plan, error);
    case kEightT: return BuildHipT(closed, slope, plan, error);
    case kEightU: return BuildHipU(closed, slope, plan, error);
    // An unknown type fails without a message; error keeps what the caller had in it.
    default: Reset(plan, type); return false;
    }
}

// Ridge points may fall together, as A and B do over a square, where the facet "01BA" becomes a
// triangle. The first of a close pair is kept, and points too near the start are taken off the
// end; fewer than three may remain.
std::vector<CPoint3d> FacetPolygon(const Facet& facet)
{
    std::vector<CPoint3d> out;
    for (const CPoint3d& p : facet.chain)
        if (out.empty() || Distance3d(out.back(), p) >= kShortSegment) out.push_back(p);
    while (out.size() > 1 && Distance3d(out.back(), out.front()) < kShortSegment) out.pop_back();
    return out;
}

// Takes half the length of the summed cross products, so it holds for a tilted flat facet walked
// in either direction; fewer than three points give 0.
double PolygonArea(const std::vector<CPoint3d>& poly)
{
    CPoint3d sum;
    for (size_t i = 0; i < poly.size(); ++i) {
        const CPoint3d& a = poly[i];
        const CPoint3d& b = poly[(i + 1) % poly.size()];
        sum = sum + CPoint3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    return 0.5 * std::sqrt(sum.Dot(sum));
}

}  // namespace roof
