#include "exchange/iges.h"

#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/lineenv.h"
#include "document/vexodoc.h"
#include "geometry/numeric/numeric.h"
#include "geometry/point7d.h"
#include "geometry/textfunc.h"
#include "platform/atomic_file.h"
#include "platform/cstring.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"
#include "surfaces/surfrecords.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <new>

static_assert(sizeof(CPoint7d) == 7 * sizeof(double), "spline nodes are 7 doubles");
static_assert(sizeof(SSurfaceNode) == 14 * sizeof(double), "surface nodes are 14 doubles");

namespace {

// Lines are read in pieces of at most this many characters.
constexpr size_t kPiece = 179;
// A curve becomes at most this many spline nodes.
constexpr int kCurveNodes = 255;
// The surface tabulation's grid is bounded whatever the counts claim.
constexpr long kSurfaceNodes = 1L << 18;
// Degrees the tabulation accepts.
constexpr int kMaxDegree = 50;

std::string Pad(std::string text, size_t width)
{
    if (text.size() < width) text.append(width - text.size(), ' ');
    text.resize(width);
    return text;
}

// The integer of a fixed field (columns from .. from + 7, 1-based); 0 for
// blanks or text.
long Field(const std::string& record, size_t from)
{
    if (record.size() < from - 1 + 8) return 0;
    const std::string text = record.substr(from - 1, 8);
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() ? 0 : v;
}

std::string TimeStamp()
{
    // Written as the moment in UTC+2.
    const std::time_t now = std::time(nullptr) + 2 * 3600;
    std::tm t{};
    gmtime_r(&now, &t);
    return FormatString("%02d%02d%02d.%02d%02d%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                        t.tm_sec)
        .GetString();
}

std::string Record(const std::string& text, char section, int sequence)
{
    return Pad(text, 72) + FormatString("%c%7d", section, sequence).GetString() + "\n";
}

}  // namespace

// ---- Reading ------------------------------------------------------------------

bool CIges::ParseReal(const char* text, double& value)
{
    value = 0.0;
    if (!text) return false;
    std::string t(text);
    const size_t d = t.find_first_of("dD");
    if (d != std::string::npos) t[d] = 'e';
    const char* begin = t.c_str();
    char* end = nullptr;
    value = std::strtod(begin, &end);
    if (end == begin) return false;
    while (*end == ';' || *end == ' ') ++end;
    return *end == '\0' && std::isfinite(value);
}

void CIges::Clear()
{
    m_DirLine1.clear();
    m_DirLine1.shrink_to_fit();
    m_DirLine2.clear();
    m_DirLine2.shrink_to_fit();
    m_ParamLine.clear();
    m_ParamLine.shrink_to_fit();
}

std::vector<std::string> CIges::GetTokens(long first, long count)
{
    std::vector<std::string> tokens;
    for (long i = first; i < first + count; ++i) {
        if (i < 0 || i >= static_cast<long>(m_ParamLine.size())) {
            ErrorBox("Bad index of string!");
            return {};
        }
        char* parts[257];
        const int n = SplitTokens(m_ParamLine[static_cast<size_t>(i)].c_str(), parts, ", ", 256);
        for (int k = 0; k < n; ++k) tokens.emplace_back(parts[k]);
    }
    return tokens;
}

bool CIges::Numbers(const std::vector<std::string>& tokens, size_t first, size_t n, double* out)
{
    for (size_t k = 0; k < n; ++k)
        if (!ParseReal(tokens[first + k].c_str(), out[k])) {
            ErrorBox(FormatString("Bad number \"%s\"!", tokens[first + k].c_str()));
            return false;
        }
    return true;
}

int CIges::Place(CFigure* figure)
{
    if (!figure) return 1;
    if (m_pDoc->AddFigure(figure, 1) != 0) {
        delete figure;
        return 1;
    }
    return 0;
}

int CIges::ReadLine(const std::vector<std::string>& tokens)
{
    if (tokens.size() <= 6) {
        ErrorBoxId(361);
        return 1;
    }
    double v[6];
    if (!Numbers(tokens, 1, 6, v)) return 1;
    return Place(new (std::nothrow) CLineFig(CPoint3d(v[0], v[1], v[2]), CPoint3d(v[3], v[4], v[5])));
}

namespace {

// The entity's curve itself, from its records (x, y, z, weight, knot; one a
// knot).
class ExactCurve {
public:
    ExactCurve(int degree, const std::vector<double>& records)
        : m_Degree(degree), m_Records(records), m_Last(static_cast<int>(records.size() / 5) - degree - 2)
    {
    }
    // The point and the unit tangent (zero where the curve stands still) at
    // parameter u, held to the curve's range; false when the curve has no
    // point there.
    bool At(double u, CPoint3d& point, CPoint3d& tangent) const
    {
        // The knot span holding u: the last one of nonzero width that starts
        // at or before it, else the first one (the knots do not decrease).
        int lo = m_Degree, hi = m_Last + 1;  // the last knot at or before u is in [lo, hi)
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            (Knot(mid) <= u ? lo : hi) = mid;
        }
        int j = std::min(lo, m_Last);
        while (j > m_Degree && !(Knot(j) < Knot(j + 1))) --j;
        while (j < m_Last && !(Knot(j) < Knot(j + 1))) ++j;
        if (!(Knot(j) < Knot(j + 1))) return false;
        const double from = Knot(j), to = Knot(j + 1);
        const double x = std::clamp((u - from) / (to - from), 0.0, 1.0);
        double r[8];
        if (NumBSplineCurveEval(r, 0, 2, 1, m_Degree + 1, 1, 5, 5, x, &m_Records[5 * static_cast<size_t>(j - m_Degree)]) !=
                0 ||
            !(r[3] > 0))
            return false;
        point = CPoint3d(r[0] / r[3], r[1] / r[3], r[2] / r[3]);
        tangent = CPoint3d(r[4], r[5], r[6]) - point * r[7];
        // A stationary point has no direction: the spline's fit gives it one.
        const double len = tangent.Length();
        tangent = len > 0 && std::isfinite(len) ? tangent * (1.0 / len) : CPoint3d(0, 0, 0);
        return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
    }
    // The distance from q to the curve between parameters a and b (a
    // golden-section search: the stretch is short and bends little).
    double DistanceOver(const CPoint3d& q, double a, double b) const
    {
        constexpr double kGold = 0.6180339887498949;
        auto dist = [&](double u) {
            CPoint3d p, t;
            return At(u, p, t) ? p.DistanceTo(q) : 1e300;
        };
        double c = b - kGold * (b - a), d = a + kGold * (b - a);
        double fc = dist(c), fd = dist(d);
        for (int i = 0; i < 60 && b - a > 1e-14 * (1 + std::fabs(a)); ++i) {
            if (fc < fd) {
                b = d, d = c, fd = fc;
                c = b - kGold * (b - a);
                fc = dist(c);
            } else {
                a = c, c = d, fc = fd;
                d = a + kGold * (b - a);
                fd = dist(d);
            }
        }
        return std::min({fc, fd, dist(a), dist(b)});
    }

private:
    double Knot(int k) const { return m_Records[5 * static_cast<size_t>(k) + 4]; }
    int m_Degree;
    const std::vector<double>& m_Records;
    int m_Last;  // the upper control point index
};

// Within this the spline counts as the entity's curve.
constexpr double kCurveFit = 1e-7;

// A spline node keeps its point and the direction of its tangent, and the
// spline refits the lengths between its nodes: between the nodes it is a
// cubic of its own, not the file's curve (a cubic B-spline of three spans
// strays by a millimetre in the middle of each). So stretches of the
// tabulation that stray are split, each into as many pieces as its error
// asks for (a stretch's error falls with about the fourth power of its
// length), and only those: straight or gently bent stretches keep their
// two nodes. This repeats until every stretch keeps to the curve, or the
// node limit is reached (then the closest spline made is kept).
// Null when no spline can be made.
CCubSpline* FitCurve(const ExactCurve& curve, const std::vector<double>& params)
{
    std::unique_ptr<CCubSpline> best;
    double bestWorst = std::numeric_limits<double>::infinity();
    std::vector<double> u = params;
    for (int round = 0; round < 16 && u.size() >= 2; ++round) {
        std::vector<CPoint7d> nodes(u.size());
        for (size_t i = 0; i < u.size(); ++i) {
            CPoint3d p, t;
            if (!curve.At(u[i], p, t)) return best.release();
            nodes[i] = CPoint7d(p, t, 0.0);
        }
        std::unique_ptr<CCubSpline> spline(new (std::nothrow) CCubSpline(nodes.data(), static_cast<int>(nodes.size())));
        if (!spline || spline->NodeCount() != static_cast<int>(nodes.size()) || spline->Rebuild() != 0)
            return best.release();
        // Each stretch at its quarter, middle and three-quarter points: a
        // cubic that strays does so across the stretch, not at one place.
        const size_t stretches = u.size() - 1;
        std::vector<double> error(stretches, 0.0);
        double worst = 0;
        for (size_t i = 0; i < stretches; ++i) {
            for (double f : {0.25, 0.5, 0.75}) {
                CPoint3d at;
                const double e = spline->EvaluateAt(static_cast<double>(i) + f, at) != 0
                                     ? std::numeric_limits<double>::infinity()
                                     : curve.DistanceOver(at, u[i], u[i + 1]);
                error[i] = std::max(error[i], e);
            }
            worst = std::max(worst, error[i]);
        }
        if (!(worst >= bestWorst)) {
            best = std::move(spline);
            bestWorst = worst;
        }
        if (worst <= kCurveFit || u.size() >= static_cast<size_t>(kCurveNodes)) break;
        // Pieces for each stretch; when they pass the node limit, the
        // stretches split finest give up pieces first.
        std::vector<int> pieces(stretches, 1);
        size_t total = 1;
        for (size_t i = 0; i < stretches; ++i) {
            if (error[i] > kCurveFit) {
                const double want = std::isfinite(error[i]) ? std::ceil(1.2 * std::pow(error[i] / kCurveFit, 0.25)) : 2.0;
                pieces[i] = static_cast<int>(std::clamp(want, 2.0, 64.0));
            }
            total += static_cast<size_t>(pieces[i]);
        }
        while (total > static_cast<size_t>(kCurveNodes)) {
            const auto most = std::max_element(pieces.begin(), pieces.end());
            if (*most <= 1) break;
            --*most;
            --total;
        }
        if (total <= u.size()) break;
        std::vector<double> next;
        next.reserve(total);
        for (size_t i = 0; i < stretches; ++i)
            for (int k = 0; k < pieces[i]; ++k) next.push_back(u[i] + (u[i + 1] - u[i]) * k / pieces[i]);
        next.push_back(u.back());
        u = std::move(next);
    }
    return best.release();
}

}  // namespace

int CIges::ReadCurve(const std::vector<std::string>& tokens)
{
    if (tokens.size() <= 2) {
        ErrorBox(FormatString("Bad Number of lecsems m, N"));
        return 1;
    }
    double km[2];
    if (!Numbers(tokens, 1, 2, km)) return 1;
    // The upper index and the degree decide how many numbers follow: the
    // knots, the weights and three coordinates a control point. Counts that
    // the tokens do not hold are refused before anything is made.
    const double K = km[0], M = km[1];
    const double need = 7 + (K + M + 2) + 4 * (K + 1);
    if (K != std::floor(K) || M != std::floor(M) || M < 1 || M > kMaxDegree || K < M ||
        need > static_cast<double>(tokens.size())) {
        ErrorBoxId(361);
        return 1;
    }
    const int k = static_cast<int>(K), m = static_cast<int>(M);
    const int nKnots = k + m + 2;
    std::vector<double> knots(nKnots), weights(k + 1), points(3 * (k + 1));
    if (!Numbers(tokens, 7, knots.size(), knots.data()) ||
        !Numbers(tokens, 7 + knots.size(), weights.size(), weights.data()) ||
        !Numbers(tokens, 7 + knots.size() + weights.size(), points.size(), points.data()))
        return 1;
    // One record a knot: the control point of that index (none past the
    // last), its weight and the knot.
    std::vector<double> records(5 * static_cast<size_t>(nKnots), 0.0);
    for (int i = 0; i < nKnots; ++i) {
        double* r = &records[5 * static_cast<size_t>(i)];
        if (i <= k) {
            r[0] = points[3 * i];
            r[1] = points[3 * i + 1];
            r[2] = points[3 * i + 2];
            r[3] = weights[i];
        }
        r[4] = knots[i];
    }
    int count = kCurveNodes;
    std::vector<double> out(7 * kCurveNodes);
    std::vector<int32_t> spans(nKnots + 2);
    const double tol = std::max(CurveModelTolerance() / 10, 0.0001);
    if (NumNurbsCurveTab(&count, out.data(), m, nKnots, records.data(), tol, spans.data()) != 0 || count < 2)
        return 1;
    std::vector<double> params(count);
    for (int i = 0; i < count; ++i) params[i] = out[7 * static_cast<size_t>(i) + 6];
    CCubSpline* spline = FitCurve(ExactCurve(m, records), params);
    if (!spline) return 1;
    return Place(spline);
}

namespace {

// True when two neighbouring nodes of a border coincide (a pole, the apex
// of a cone): such a border has no normal there.
bool HasCollapsedBorder(const CSurface& s)
{
    const int np = s.m_np, nl = s.m_nl;
    auto at = [&](int i, int j) { return s.m_Nodes[i + static_cast<ptrdiff_t>(j) * np].Point(); };
    auto near = [](const CPoint3d& a, const CPoint3d& b) { return a.DistanceTo(b) < 0.005; };
    for (int j = 0; j + 1 < nl; ++j)
        if (near(at(0, j), at(0, j + 1)) || near(at(np - 1, j), at(np - 1, j + 1))) return true;
    for (int i = 0; i + 1 < np; ++i)
        if (near(at(i, 0), at(i + 1, 0)) || near(at(i, nl - 1), at(i + 1, nl - 1))) return true;
    return false;
}

}  // namespace

// The tabulation gives every node its point, its derivatives by the file's
// own parameters, its twist and those parameters, and the grid's patches
// are cubic in the parameters: kept as they are, a polynomial bicubic
// surface is reproduced between the nodes as well as at them, and any other
// surface within the tabulation's tolerance. A refit would put unit
// tangents, chord-length parameters and estimated twists in their place and
// bend the patches away from the file's surface by up to a millimetre on
// ordinary parts. Only a grid with a collapsed border is refitted: the refit
// pulls such a border in so that the surface has a normal everywhere.
void CIges::KeepExactNodes(CSurface& surface)
{
    if (HasCollapsedBorder(surface)) {
        surface.RebuildKeepTangents(1);
        return;
    }
    // Parameters from 0, as a refit would start them; only their
    // differences scale the derivatives.
    const double s0 = surface.m_Nodes[0].s, t0 = surface.m_Nodes[0].t;
    const size_t count = static_cast<size_t>(surface.m_np) * static_cast<size_t>(surface.m_nl);
    for (size_t k = 0; k < count; ++k) {
        surface.m_Nodes[k].s -= s0;
        surface.m_Nodes[k].t -= t0;
    }
}

int CIges::ReadSurface(const std::vector<std::string>& tokens)
{
    if (tokens.size() < 5) {
        ErrorBoxId(361);
        return 1;
    }
    double h[4];
    if (!Numbers(tokens, 1, 4, h)) return 1;
    const double K1 = h[0], K2 = h[1], M1 = h[2], M2 = h[3];
    for (double v : h)
        if (v != std::floor(v) || v < 1) {
            ErrorBoxId(361);
            return 1;
        }
    const double need = 10 + (K1 + M1 + 2) + (K2 + M2 + 2) + 4 * (K1 + 1) * (K2 + 1);
    if (M1 > kMaxDegree || M2 > kMaxDegree || K1 < M1 || K2 < M2 || need > static_cast<double>(tokens.size())) {
        ErrorBoxId(361);
        return 1;
    }
    const int k1 = static_cast<int>(K1), k2 = static_cast<int>(K2), m1 = static_cast<int>(M1),
              m2 = static_cast<int>(M2);
    const int ku = k1 + m1 + 2, kv = k2 + m2 + 2;
    const size_t nc = static_cast<size_t>(k1 + 1) * static_cast<size_t>(k2 + 1);
    std::vector<double> knotsU(ku), knotsV(kv), weights(nc), points(3 * nc);
    size_t at = 10;
    if (!Numbers(tokens, at, knotsU.size(), knotsU.data())) return 1;
    at += knotsU.size();
    if (!Numbers(tokens, at, knotsV.size(), knotsV.data())) return 1;
    at += knotsV.size();
    if (!Numbers(tokens, at, weights.size(), weights.data())) return 1;
    at += weights.size();
    if (!Numbers(tokens, at, points.size(), points.data())) return 1;
    // A knot-by-knot table: record (i, j) holds control point (i, j) where
    // there is one, the i-th first-direction and the j-th second-direction
    // knot.
    std::vector<double> grid(6 * static_cast<size_t>(ku) * static_cast<size_t>(kv), 0.0);
    for (int j = 0; j < kv; ++j)
        for (int i = 0; i < ku; ++i) {
            double* r = &grid[6 * (static_cast<size_t>(j) * ku + i)];
            if (i <= k1 && j <= k2) {
                const size_t c = static_cast<size_t>(j) * (k1 + 1) + i;
                r[0] = points[3 * c];
                r[1] = points[3 * c + 1];
                r[2] = points[3 * c + 2];
                r[3] = weights[c];
            }
            r[4] = knotsU[i];
            r[5] = knotsV[j];
        }
    const double wanted = (K2 + 1) * M1 * M2 * (K1 + 1) * 4;
    int capacity = static_cast<int>(std::min<double>(wanted, kSurfaceNodes));
    int countV = 0;
    std::vector<double> out;
    std::vector<int32_t> spansU(ku + 2), spansV(kv + 2);
    try {
        out.resize(14 * static_cast<size_t>(capacity));
    } catch (const std::bad_alloc&) {
        ErrorBoxId(323);
        return 1;
    }
    const double tol = std::max(CurveModelTolerance() / 5, 0.0001);
    // A surface that cannot be tabulated is passed over; the read goes on.
    if (NumNurbsSurfaceTab(&capacity, &countV, out.data(), m1, m2, ku, kv, grid.data(), spansU.data(),
                           spansV.data(), tol) != 0)
        return 0;
    const int countU = capacity;
    std::unique_ptr<CFreeSurface> surface(new (std::nothrow) CFreeSurface());
    if (!surface || surface->Create(countU, countV) != 0) return 1;
    std::memcpy(static_cast<void*>(surface->m_Nodes), out.data(),
                sizeof(SSurfaceNode) * static_cast<size_t>(countU) * static_cast<size_t>(countV));
    KeepExactNodes(*surface);
    if (surface->BuildEdges() != 0) return 1;
    return Place(surface.release());
}

int CIges::ReadEntity(const char* dir1, const char* dir2)
{
    if (!dir1 || std::strlen(dir1) < 80) {
        ErrorBox("strlen(str1)<80!");
        return 1;
    }
    if (!dir2 || std::strlen(dir2) < 80) {
        ErrorBox("strlen(str2)<80!");
        return 1;
    }
    const std::string r1(dir1), r2(dir2);
    const long type = Field(r1, 1);
    const long first = Field(r1, 9) - 1;
    const long lines = Field(r2, 25);
    switch (type) {
    case 110: return ReadLine(GetTokens(first, lines));
    case 126: return ReadCurve(GetTokens(first, lines));
    case 128: return ReadSurface(GetTokens(first, lines));
    default: return 0;  // composite curves and everything else: passed over
    }
}

int CIges::ReadBytes(const char* data, size_t size, CVexoDoc* doc)
{
    if (!doc) {
        ErrorBox("pDoci==NULL!");
        return 1;
    }
    m_pDoc = doc;
    Clear();
    // The records, cut at line ends and into pieces of at most kPiece.
    std::vector<std::string> records;
    const char* p = data;
    const char* end = data + size;
    while (p < end) {
        const char* stop = end - p > static_cast<ptrdiff_t>(kPiece) ? p + kPiece : end;
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(stop - p)));
        const char* lineEnd = nl ? nl : stop;
        const char* next = nl ? nl + 1 : stop;
        if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
        // A NUL ends the record's text, as it would for a C string.
        const char* zero = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(lineEnd - p)));
        records.emplace_back(p, zero ? zero : lineEnd);
        p = next;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string& r = records[i];
        if (r.size() < 73) continue;
        if (r[72] == 'D') {
            if (i + 1 >= records.size()) {
                ErrorBox("Bad Format of File!");
                Clear();
                return 1;
            }
            m_DirLine1.push_back(r);
            m_DirLine2.push_back(records[++i]);
        } else if (r[72] == 'P') {
            m_ParamLine.push_back(r.substr(0, 64));
        }
    }
    records.clear();
    const int entries = static_cast<int>(m_DirLine1.size());
    if (InfoBox(FormatString("In the file %d primitives are read", entries), MB_OKCANCEL | MB_ICONQUESTION) !=
        IDOK) {
        Clear();
        return 1;
    }
    CurveClearStop();
    for (int i = 0; i < entries; ++i) {
        if (CurvePollStop()) {
            Clear();
            InfoBoxId(295);
            return 1;
        }
        if (ReadEntity(m_DirLine1[i].c_str(), m_DirLine2[i].c_str()) != 0) {
            Clear();
            return 1;
        }
    }
    Clear();
    return 0;
}

int CIges::Read(const char* path, CVexoDoc* doc)
{
    if (!doc) {
        ErrorBox("pDoci==NULL!");
        return 1;
    }
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in) {
        ErrorBox("Problem to open file !");
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadBytes(bytes.data(), bytes.size(), doc);
}

// ---- Writing ------------------------------------------------------------------

void CIges::WriteStartGlobal(std::string& out)
{
    const std::string stamp = TimeStamp();
    const int nameLength = static_cast<int>(std::strlen(kFileName));
    out += Record(std::string(" VORN IGES file: ") + kFileName, 'S', 1);
    out += Record(FormatString("1H,,1H;,4HNONE,%dH%s, ", nameLength, kFileName).GetString(), 'G', 1);
    out += Record("38HCAD/CAM Korvel V4.0 by VORN Kiev 1999.,19HIges Convertor V5.1,32,24, ", 'G', 2);
    out += Record("8,38,15,4HNONE,1.0,2,2HMM,8,0.5,13H" + stamp + ",0.001,100000.0,", 'G', 3);
    out += Record("7HUnknown,4HVORN,10,0,13H" + stamp + ";", 'G', 4);
}

void CIges::WriteDirEntry(int type, std::string& dir, int statusKind, int paramPointer, int paramLines, int form)
{
    const char* status = statusKind == 1   ? "00010001"
                         : statusKind == 2 ? "01010000"
                         : statusKind == 5 ? "01010500"
                                           : "00000001";
    ++m_nEntities;
    std::string a = FormatString("%8d%8d", type, paramPointer).GetString();
    a += "       1       1       0       0       0       0";
    a += status;
    dir += Record(a, 'D', ++m_nDirLines);
    std::string b = FormatString("%8d%8d%8d%8d%8d", type, 0, 0, paramLines, form).GetString();
    b += "                    LINE";
    b += FormatString("%8d", m_nEntities).GetString();
    dir += Record(b, 'D', ++m_nDirLines);
}

bool CIges::WriteParamLine(const char* text)
{
    const std::string line = Pad(text, 65) + FormatString("%7dP%7d\n", m_EntityPointer, ++m_nParamLines).GetString();
    return std::fputs(line.c_str(), m_Param) >= 0;
}

bool CIges::AddValue(std::string& line, double v, size_t limit)
{
    line += FormatString("%e,", v).GetString();
    if (line.size() <= limit) return true;
    const bool ok = WriteParamLine(line.c_str());
    line.clear();
    return ok;
}

int CIges::WriteSpline(std::string& dir, CCubSpline* spline)
{
    const int n = spline->NodeCount();
    if (n < 2 || n > 5000) return 1;
    std::vector<double> knots(2 * n + 4), weights(2 * n), control(6 * n);
    if (NumSplineToBSpline(n, reinterpret_cast<const double*>(spline->Nodes()), knots.data(), weights.data(),
                           control.data()) != 0)
        return 1;
    const int firstLine = m_nParamLines + 1;
    m_EntityPointer = m_nDirLines + 1;
    std::string line = FormatString("126,%d,3,0,0,1,0,", 2 * n - 1).GetString();
    bool ok = true;
    for (double v : knots) ok = ok && AddValue(line, v, 51);
    for (double v : weights) ok = ok && AddValue(line, v, 51);
    if (!line.empty()) ok = ok && WriteParamLine(line.c_str());
    for (int i = 0; i < 2 * n && ok; ++i) {
        const double* c = &control[3 * static_cast<size_t>(i)];
        if (i + 1 < 2 * n) {
            ok = WriteParamLine(FormatString("%e,%e,%e,", c[0], c[1], c[2]));
        } else {
            // The parameter range closes the entity: from the first knot
            // (the spline's length starts at 0) to the last.
            const std::string start = knots.front() == 0.0 ? "0D0" : FormatString("%e", knots.front()).GetString();
            ok = WriteParamLine(FormatString("%e,%e,%e,%s,%e;", c[0], c[1], c[2], start.c_str(), knots.back()));
        }
    }
    if (!ok) return 1;
    WriteDirEntry(126, dir, 0, firstLine, m_nParamLines - firstLine + 1, 0);
    return 0;
}

int CIges::WriteSurface(std::string& dir, CSurface* surface)
{
    const int p = surface->m_np, q = surface->m_nl;
    if (!surface->m_Nodes || p < 2 || q < 2) return 1;
    const size_t nc = 4 * static_cast<size_t>(p) * static_cast<size_t>(q);
    std::vector<double> knotsU, knotsV, weights, control;
    try {
        knotsU.resize(2 * p + 4);
        knotsV.resize(2 * q + 4);
        weights.resize(nc);
        control.resize(3 * nc);
    } catch (const std::bad_alloc&) {
        ErrorBoxId(323);
        return 1;
    }
    if (NumBicubicToBSpline(p, q, reinterpret_cast<const double*>(surface->m_Nodes), knotsU.data(), knotsV.data(),
                            weights.data(), control.data()) != 0)
        return 1;
    const int firstLine = m_nParamLines + 1;
    m_EntityPointer = m_nDirLines + 1;
    std::string line = FormatString("128,%d,%d,3,3,0,0,1,0,0,", 2 * p - 1, 2 * q - 1).GetString();
    bool ok = true;
    for (double v : knotsU) ok = ok && AddValue(line, v, 50);
    for (double v : knotsV) ok = ok && AddValue(line, v, 51);
    for (double v : weights) ok = ok && AddValue(line, v, 51);
    if (!line.empty()) ok = ok && WriteParamLine(line.c_str());
    for (size_t i = 0; i < nc && ok; ++i)
        ok = WriteParamLine(FormatString("%e,%e,%e,", control[3 * i], control[3 * i + 1], control[3 * i + 2]));
    // The parameter ranges: the first direction's, then the second's.
    if (ok)
        ok = WriteParamLine(
            FormatString("%e,%e,%e,%e;", knotsU.front(), knotsU.back(), knotsV.front(), knotsV.back()));
    if (!ok) return 1;
    WriteDirEntry(128, dir, 0, firstLine, m_nParamLines - firstLine + 1, 0);
    return 0;
}

int CIges::WriteText(CVexoDoc* doc, std::string& out)
{
    out.clear();
    if (!doc) {
        ErrorBox("pDoci==NULL!");
        return 1;
    }
    m_pDoc = doc;
    // The Parameter lines are staged in an unnamed file of their own until
    // the Directory section, which must come first, is complete.
    m_Param = std::tmpfile();
    if (!m_Param) {
        ErrorBox("Problem to open file!");
        return 1;
    }
    m_nParamLines = m_nDirLines = m_nEntities = 0;
    std::string dir;
    int result = 0;
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n && result == 0; ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (!f || f->IsHidden()) continue;
        if (auto* s = dynamic_cast<CFreeSurface*>(f)) {
            result = WriteSurface(dir, s);
        } else if (auto* c = dynamic_cast<CCubSpline*>(f)) {
            result = WriteSpline(dir, c);
        } else if (auto* solid = dynamic_cast<CSolid*>(f)) {
            for (int k = 0; k < solid->GetSurfaceCount() && result == 0; ++k)
                if (CSurface* face = solid->GetSurface(k)) result = WriteSurface(dir, face);
        }
    }
    std::string params;
    if (result == 0) {
        const std::string terminate =
            FormatString("S%7dG%7dD%7dP%7d", 1, 4, m_nDirLines, m_nParamLines).GetString();
        result = std::fputs(Record(terminate, 'T', 1).c_str(), m_Param) < 0 ? 1 : 0;
    }
    if (result == 0) {
        std::rewind(m_Param);
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, m_Param)) > 0) params.append(buffer, got);
        if (std::ferror(m_Param)) result = 1;
    }
    std::fclose(m_Param);
    m_Param = nullptr;
    if (result != 0) {
        ErrorBox("An entity could not be written whole: nothing was exported.");
        return 1;
    }
    WriteStartGlobal(out);
    out += dir;
    out += params;
    return 0;
}

int CIges::Write(const char* path, CVexoDoc* doc)
{
    std::string text;
    if (WriteText(doc, text) != 0) return 1;
    if (!path || !WriteFileAtomically(path, text)) {
        ErrorBox("Problem to open file!");
        return 1;
    }
    return 0;
}
