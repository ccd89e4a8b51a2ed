#include "exchange/iges.h"

#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/lineenv.h"
#include "document/vexodoc.h"
#include "exchange/exact_curve.h"
#include "geometry/numeric/numeric.h"
#include "geometry/point7d.h"
#include "geometry/textfunc.h"
#include "platform/atomic_file.h"
#include "platform/cstring.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"
#include "surfaces/surfrecords.h"
#include "surfaces/trimline.h"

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
#include <functional>

static_assert(sizeof(CPoint7d) == 7 * sizeof(double), "spline nodes are 7 doubles");
static_assert(sizeof(SSurfaceNode) == 14 * sizeof(double), "surface nodes are 14 doubles");

namespace {

// Lines are read in pieces of at most this many characters.
constexpr size_t kPiece = 179;
// A curve or surface that cannot be held closer than this is reported.
constexpr double kCurveReport = 0.001;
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
    m_Entries.clear();
    m_Owned.clear();
    m_Skipped.clear();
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

using exact::Affine;

// A curve of the file as it is evaluated: a rational B-spline (lines and
// B-spline curves) or a circular arc, mapped by its transformation.
struct CIges::CurveSource {
    std::shared_ptr<exact::NurbsCurve> nurbs;
    // The arc: centre, radius and plane height in its own plane, angles.
    bool arc = false;
    CPoint3d centre;
    double radius = 0;
    Affine xf;
    std::vector<double> breaks;  // the parameters where its pieces meet
    bool straight = false;       // degree 1: straight between the breaks

    bool At(double u, bool fromLeft, CPoint3d& p, CPoint3d& d) const
    {
        if (arc) {
            const double c = std::cos(u), s = std::sin(u);
            p = xf.Point(centre + CPoint3d(radius * c, radius * s, 0));
            d = xf.Vector(CPoint3d(-radius * s, radius * c, 0));
            return true;
        }
        if (!nurbs->At(u, fromLeft, p, d)) return false;
        p = xf.Point(p);
        d = xf.Vector(d);
        return true;
    }
};


void CIges::Skip(const std::string& what)
{
    ++m_Skipped[what];
}

int CIges::EntryOf(long pointer) const
{
    if (pointer < 1 || pointer % 2 == 0) return -1;
    const long e = (pointer - 1) / 2;
    return e < static_cast<long>(m_Entries.size()) ? static_cast<int>(e) : -1;
}

int CIges::EntryTokens(int e, std::vector<std::string>& tokens)
{
    const Entry& entry = m_Entries[static_cast<size_t>(e)];
    tokens = GetTokens(entry.first, entry.lines);
    if (tokens.empty()) return 1;
    // The Parameter data name their entity type too: data of another kind
    // would be read as the wrong figure.
    double type = 0;
    if (!ParseReal(tokens[0].c_str(), type) || type != static_cast<double>(entry.type)) {
        Skip(FormatString("тип %ld в каталоге не совпадает с данными (%s)", entry.type, tokens[0].c_str()).GetString());
        return 2;
    }
    return 0;
}

Affine CIges::TransformOf(int e, int depth)
{
    Affine xf;
    const int t = EntryOf(m_Entries[static_cast<size_t>(e)].transform);
    if (t < 0 || depth > 8 || m_Entries[static_cast<size_t>(t)].type != 124) return xf;
    std::vector<std::string> tokens;
    const long saved = m_Entries[static_cast<size_t>(t)].lines;
    if (saved <= 0 || EntryTokens(t, tokens) != 0 || tokens.size() < 13) return xf;
    double v[12];
    for (int k = 0; k < 12; ++k)
        if (!ParseReal(tokens[1 + static_cast<size_t>(k)].c_str(), v[k])) return xf;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) xf.m[i][j] = v[4 * i + j];
    // A transformation may itself be placed by another.
    return TransformOf(t, depth + 1).After(xf);
}

int CIges::LineSource(const std::vector<std::string>& tokens, const Affine& xf, CurveSource& c)
{
    if (tokens.size() <= 6) {
        ErrorBoxId(361);
        return 1;
    }
    double v[6];
    if (!Numbers(tokens, 1, 6, v)) return 1;
    c.nurbs = std::make_shared<exact::NurbsCurve>(1, std::vector<double>{0, 0, 1, 1}, std::vector<double>{1, 1},
                                                 std::vector<CPoint3d>{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}});
    c.xf = xf;
    c.breaks = {0, 1};
    c.straight = true;
    return 0;
}

int CIges::ArcSource(const std::vector<std::string>& tokens, const Affine& xf, CurveSource& c)
{
    if (tokens.size() < 8) {
        ErrorBoxId(361);
        return 1;
    }
    double v[7];
    if (!Numbers(tokens, 1, 7, v)) return 1;
    const double x1 = v[3] - v[1], y1 = v[4] - v[2], x2 = v[5] - v[1], y2 = v[6] - v[2];
    c.arc = true;
    c.centre = CPoint3d(v[1], v[2], v[0]);
    c.radius = std::hypot(x1, y1);
    c.xf = xf;
    if (!(c.radius > 0)) return 2;
    // Counter-clockwise from the start to the end; the same point twice is
    // the whole circle.
    const double a0 = std::atan2(y1, x1);
    double a1 = std::atan2(y2, x2);
    while (a1 <= a0 + 1e-12) a1 += 2 * M_PI;
    const int quarters = std::max(1, static_cast<int>(std::ceil((a1 - a0) / (M_PI / 2) - 1e-9)));
    for (int k = 0; k <= quarters; ++k) c.breaks.push_back(a0 + (a1 - a0) * k / quarters);
    return 0;
}

int CIges::SplineSource(const std::vector<std::string>& tokens, const Affine& xf, CurveSource& c)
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
    const size_t nKnots = static_cast<size_t>(k + m + 2);
    std::vector<double> knots(nKnots), weights(k + 1), coords(3 * (k + 1));
    if (!Numbers(tokens, 7, knots.size(), knots.data()) ||
        !Numbers(tokens, 7 + knots.size(), weights.size(), weights.data()) ||
        !Numbers(tokens, 7 + knots.size() + weights.size(), coords.size(), coords.data()))
        return 1;
    std::vector<CPoint3d> points(static_cast<size_t>(k) + 1);
    for (size_t i = 0; i < points.size(); ++i) points[i] = CPoint3d(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]);
    c.nurbs = std::make_shared<exact::NurbsCurve>(m, std::move(knots), std::move(weights), std::move(points));
    c.xf = xf;
    if (!c.nurbs->Valid()) return 2;
    // The parameter range the file gives, within the curve's own.
    double a = c.nurbs->First(), b = c.nurbs->Last();
    const size_t range = 7 + nKnots + 4 * (static_cast<size_t>(k) + 1);
    double v[2];
    if (tokens.size() >= range + 2 && ParseReal(tokens[range].c_str(), v[0]) && ParseReal(tokens[range + 1].c_str(), v[1]) &&
        v[0] < v[1] && v[1] > a && v[0] < b) {
        a = std::max(a, v[0]);
        b = std::min(b, v[1]);
    }
    c.breaks = c.nurbs->Breaks(a, b);
    c.straight = m == 1;
    return 0;
}

int CIges::CurveSourceOf(int e, CurveSource& c)
{
    std::vector<std::string> tokens;
    const int got = EntryTokens(e, tokens);
    if (got != 0) return got;
    const Affine xf = TransformOf(e, 0);
    switch (m_Entries[static_cast<size_t>(e)].type) {
    case 110: return LineSource(tokens, xf, c);
    case 100: return ArcSource(tokens, xf, c);
    case 126: return SplineSource(tokens, xf, c);
    default: return 2;
    }
}

int CIges::PlaceCurve(const CurveSource& c)
{
    if (c.breaks.size() < 2) {
        Skip("вырожденная кривая");
        return 0;
    }
    if (c.straight) {
        // Straight between its breaks: a polyline holds it exactly.
        std::vector<CPoint3d> points;
        for (double u : c.breaks) {
            CPoint3d p, d;
            if (!c.At(u, false, p, d)) {
                Skip("кривая с неверными данными");
                return 0;
            }
            if (points.empty() || p.DistanceTo(points.back()) > 1e-12) points.push_back(p);
        }
        if (points.size() < 2) {
            Skip("вырожденная кривая");
            return 0;
        }
        return Place(new (std::nothrow) CLineFig(points.data(), static_cast<int>(points.size())));
    }
    double error = 0;
    auto splines = exact::SplinesAlong(
        [&c](double u, bool fromLeft, CPoint3d& p, CPoint3d& d) { return c.At(u, fromLeft, p, d); }, c.breaks, &error);
    if (splines.empty()) Skip("кривая, не приводимая к сплайну");
    else if (error > kCurveReport) Skip("кривая приближена сплайном грубее 0,001 мм");
    for (auto& spline : splines)
        if (Place(spline.release()) != 0) return 1;
    return 0;
}

namespace {

// The bicubic patch of a cell from its four corner nodes (point, the two
// derivatives by the parameters and the twist) at local x, y in [0, 1].
CPoint3d Hermite(const exact::SurfaceDerivatives* const corner[4], double hu, double hv, double x, double y)
{
    const double hx[2] = {2 * x * x * x - 3 * x * x + 1, -2 * x * x * x + 3 * x * x};
    const double gx[2] = {(x * x * x - 2 * x * x + x) * hu, (x * x * x - x * x) * hu};
    const double hy[2] = {2 * y * y * y - 3 * y * y + 1, -2 * y * y * y + 3 * y * y};
    const double gy[2] = {(y * y * y - 2 * y * y + y) * hv, (y * y * y - y * y) * hv};
    CPoint3d s(0, 0, 0);
    for (int b = 0; b < 2; ++b)
        for (int a = 0; a < 2; ++a) {
            const exact::SurfaceDerivatives& n = *corner[2 * b + a];
            s = s + n.p * (hx[a] * hy[b]) + n.du * (gx[a] * hy[b]) + n.dv * (hx[a] * gy[b]) + n.duv * (gx[a] * gy[b]);
        }
    return s;
}

// Parameters of the breaks with each span cut into its count of pieces.
std::vector<double> Cut(const std::vector<double>& breaks, const std::vector<int>& pieces)
{
    std::vector<double> out;
    for (size_t i = 0; i + 1 < breaks.size(); ++i)
        for (int k = 0; k < pieces[i]; ++k) out.push_back(breaks[i] + (breaks[i + 1] - breaks[i]) * k / pieces[i]);
    out.push_back(breaks.back());
    return out;
}

// Within this the grid counts as the file's surface.
constexpr double kSurfaceFit = 1e-5;
// The grid's nodes in each direction and in all.
constexpr size_t kGridSide = 400;
constexpr size_t kGridNodes = 40000;

}  // namespace

int CIges::ReadSurface(const std::vector<std::string>& tokens, const Affine& xf)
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
    const size_t ku = static_cast<size_t>(k1 + m1 + 2), kv = static_cast<size_t>(k2 + m2 + 2);
    const size_t nc = static_cast<size_t>(k1 + 1) * static_cast<size_t>(k2 + 1);
    std::vector<double> knotsU(ku), knotsV(kv), weights(nc), coords(3 * nc);
    size_t at = 10;
    if (!Numbers(tokens, at, knotsU.size(), knotsU.data())) return 1;
    at += knotsU.size();
    if (!Numbers(tokens, at, knotsV.size(), knotsV.data())) return 1;
    at += knotsV.size();
    if (!Numbers(tokens, at, weights.size(), weights.data())) return 1;
    at += weights.size();
    if (!Numbers(tokens, at, coords.size(), coords.data())) return 1;
    at += coords.size();
    std::vector<CPoint3d> points(nc);
    for (size_t i = 0; i < nc; ++i) points[i] = xf.Point(CPoint3d(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]));
    const exact::NurbsSurface surface(m1, m2, std::move(knotsU), std::move(knotsV), std::move(weights),
                                     std::move(points));
    if (!surface.Valid()) {
        Skip("поверхность с неверными данными");
        return 0;
    }
    // The parameter ranges the file gives, within the surface's own.
    double u0 = surface.U().First(), u1 = surface.U().Last(), v0 = surface.V().First(), v1 = surface.V().Last();
    double r[4];
    if (tokens.size() >= at + 4 && ParseReal(tokens[at].c_str(), r[0]) && ParseReal(tokens[at + 1].c_str(), r[1]) &&
        ParseReal(tokens[at + 2].c_str(), r[2]) && ParseReal(tokens[at + 3].c_str(), r[3])) {
        if (r[0] < r[1] && r[1] > u0 && r[0] < u1) u0 = std::max(u0, r[0]), u1 = std::min(u1, r[1]);
        if (r[2] < r[3] && r[3] > v0 && r[2] < v1) v0 = std::max(v0, r[2]), v1 = std::min(v1, r[3]);
    }
    const std::vector<double> breaksU = surface.U().Breaks(u0, u1), breaksV = surface.V().Breaks(v0, v1);
    return PlaceSurface([&surface](double u, double v, exact::SurfaceDerivatives& d) { return surface.At(u, v, d); },
                        breaksU, breaksV, std::max(1, std::max(m1, m2) - 1));
}

int CIges::PlaceSurface(const SurfaceAt& at, const std::vector<double>& breaksU, const std::vector<double>& breaksV,
                        int firstPieces)
{
    if (breaksU.size() < 2 || breaksV.size() < 2 || breaksU.size() > kGridSide || breaksV.size() > kGridSide) {
        Skip("поверхность из слишком многих участков");
        return 0;
    }
    // The grid's nodes carry the surface's exact point, derivatives and
    // twist, and its cells are bicubic in the file's parameters. Spans
    // whose cells stray from the surface are cut finer (a cell's error
    // falls with about the fourth power of its size) until the grid keeps
    // to the surface or its node limit is reached.
    std::vector<int> piecesU(breaksU.size() - 1, firstPieces), piecesV(breaksV.size() - 1, firstPieces);
    std::vector<double> bestU, bestV;
    std::vector<exact::SurfaceDerivatives> best;
    double bestWorst = std::numeric_limits<double>::infinity();
    for (int round = 0; round < 12; ++round) {
        const std::vector<double> us = Cut(breaksU, piecesU), vs = Cut(breaksV, piecesV);
        if (us.size() > kGridSide || vs.size() > kGridSide || us.size() * vs.size() > kGridNodes) break;
        std::vector<exact::SurfaceDerivatives> nodes(us.size() * vs.size());
        bool ok = true;
        for (size_t j = 0; j < vs.size() && ok; ++j)
            for (size_t i = 0; i < us.size() && ok; ++i) ok = at(us[i], vs[j], nodes[j * us.size() + i]);
        if (!ok) break;
        // The span of each grid column and row.
        std::vector<size_t> spanOfU, spanOfV;
        for (size_t s = 0; s < piecesU.size(); ++s) spanOfU.insert(spanOfU.end(), static_cast<size_t>(piecesU[s]), s);
        for (size_t s = 0; s < piecesV.size(); ++s) spanOfV.insert(spanOfV.end(), static_cast<size_t>(piecesV[s]), s);
        std::vector<double> errU(piecesU.size(), 0.0), errV(piecesV.size(), 0.0);
        double worst = 0;
        for (size_t j = 0; j + 1 < vs.size(); ++j)
            for (size_t i = 0; i + 1 < us.size(); ++i) {
                const exact::SurfaceDerivatives* corner[4] = {&nodes[j * us.size() + i], &nodes[j * us.size() + i + 1],
                                                             &nodes[(j + 1) * us.size() + i],
                                                             &nodes[(j + 1) * us.size() + i + 1]};
                const double hu = us[i + 1] - us[i], hv = vs[j + 1] - vs[j];
                auto error = [&](double x, double y) {
                    exact::SurfaceDerivatives e;
                    if (!at(us[i] + hu * x, vs[j] + hv * y, e)) return std::numeric_limits<double>::infinity();
                    return Hermite(corner, hu, hv, x, y).DistanceTo(e.p);
                };
                // Along a row edge the error is the first direction's,
                // along a column edge the second's; the middle is both.
                const double eu = std::max(error(0.5, 0.0), error(0.25, 0.0));
                const double ev = std::max(error(0.0, 0.5), error(0.0, 0.25));
                const double em = std::max(error(0.5, 0.5), error(0.25, 0.75));
                errU[spanOfU[i]] = std::max({errU[spanOfU[i]], eu, em > ev ? em : 0.0});
                errV[spanOfV[j]] = std::max({errV[spanOfV[j]], ev, em > eu ? em : 0.0});
                worst = std::max({worst, eu, ev, em});
            }
        if (!(worst >= bestWorst)) {
            bestWorst = worst;
            best = std::move(nodes);
            bestU = us;
            bestV = vs;
        }
        if (worst <= kSurfaceFit) break;
        // A coarse grid's error is far from its fourth-power fall, so no
        // span is cut more than four times finer a round; a grid past the
        // node limit is thinned evenly back to it.
        auto refine = [&](const std::vector<int>& pieces, const std::vector<double>& err) {
            std::vector<int> next = pieces;
            for (size_t s = 0; s < pieces.size(); ++s)
                if (err[s] > kSurfaceFit) {
                    const double f = std::isfinite(err[s]) ? std::ceil(1.2 * std::pow(err[s] / kSurfaceFit, 0.25)) : 2.0;
                    next[s] = static_cast<int>(std::min<double>(pieces[s] * std::clamp(f, 2.0, 4.0), kGridSide));
                }
            return next;
        };
        std::vector<int> nextU = refine(piecesU, errU), nextV = refine(piecesV, errV);
        auto nodesOf = [](const std::vector<int>& pieces) {
            size_t n = 1;
            for (int k : pieces) n += static_cast<size_t>(k);
            return n;
        };
        const double over = static_cast<double>(nodesOf(nextU)) * static_cast<double>(nodesOf(nextV)) / kGridNodes;
        if (over > 1) {
            const double f = 1 / std::sqrt(over);
            for (size_t s = 0; s < nextU.size(); ++s)
                nextU[s] = std::max(piecesU[s], static_cast<int>(std::floor(nextU[s] * f)));
            for (size_t s = 0; s < nextV.size(); ++s)
                nextV[s] = std::max(piecesV[s], static_cast<int>(std::floor(nextV[s] * f)));
        }
        if (nextU == piecesU && nextV == piecesV) break;
        piecesU = std::move(nextU);
        piecesV = std::move(nextV);
    }
    if (best.empty()) {
        Skip("поверхность с неверными данными");
        return 0;
    }
    if (bestWorst > kCurveReport) Skip("поверхность приближена грубее 0,001 мм");
    std::unique_ptr<CFreeSurface> figure(new (std::nothrow) CFreeSurface());
    const int countU = static_cast<int>(bestU.size()), countV = static_cast<int>(bestV.size());
    if (!figure || figure->Create(countU, countV) != 0) return 1;
    for (int j = 0; j < countV; ++j)
        for (int i = 0; i < countU; ++i) {
            const exact::SurfaceDerivatives& d = best[static_cast<size_t>(j) * bestU.size() + static_cast<size_t>(i)];
            SSurfaceNode& n = figure->m_Nodes[static_cast<size_t>(j) * static_cast<size_t>(countU) + static_cast<size_t>(i)];
            n.SetPoint(d.p);
            n.SetTanS(d.du);
            n.SetTanT(d.dv);
            n.SetTwist(d.duv);
            n.s = bestU[static_cast<size_t>(i)];
            n.t = bestV[static_cast<size_t>(j)];
        }
    KeepExactNodes(*figure);
    if (figure->BuildEdges() != 0) return 1;
    if (m_Trims && !ApplyTrims(*figure, at, bestU, bestV)) m_TrimFailed = true;
    return Place(figure.release());
}

int CIges::ReadRevolution(const std::vector<std::string>& tokens, const Affine& xf)
{
    // 120: the axis (a line), the generatrix, the start and end angles.
    double v[4];
    if (tokens.size() < 5 || !Numbers(tokens, 1, 4, v)) {
        ErrorBoxId(361);
        return 1;
    }
    const int axis = EntryOf(static_cast<long>(v[0])), generatrix = EntryOf(static_cast<long>(v[1]));
    if (axis < 0 || generatrix < 0 || m_Entries[static_cast<size_t>(axis)].type != 110) {
        Skip("поверхность вращения с неверными данными");
        return 0;
    }
    CurveSource line, curve;
    const int gotAxis = CurveSourceOf(axis, line), gotCurve = CurveSourceOf(generatrix, curve);
    if (gotAxis == 1 || gotCurve == 1) return 1;
    CPoint3d a, b, d;
    if (gotAxis != 0 || gotCurve != 0 || curve.breaks.size() < 2 || !line.At(0, false, a, d) || !line.At(1, true, b, d) ||
        !(b.DistanceTo(a) > 0) || !(v[2] < v[3])) {
        Skip("поверхность вращения с неверными данными");
        return 0;
    }
    const CPoint3d k = (b - a) * (1.0 / b.DistanceTo(a));
    auto cross = [](const CPoint3d& p, const CPoint3d& q) {
        return CPoint3d(p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x);
    };
    // Turning by t about the axis (Rodrigues), of a vector and of a point.
    auto turn = [&](const CPoint3d& w, double t) {
        return w * std::cos(t) + cross(k, w) * std::sin(t) + k * ((k.x * w.x + k.y * w.y + k.z * w.z) * (1 - std::cos(t)));
    };
    // The first parameter runs along the generatrix, the second is the angle.
    auto at = [&](double u, double t, exact::SurfaceDerivatives& out) {
        CPoint3d p, dp;
        if (!curve.At(u, u >= curve.breaks.back(), p, dp)) return false;
        const CPoint3d r = turn(p - a, t), ru = turn(dp, t);
        out.p = xf.Point(a + r);
        out.du = xf.Vector(ru);
        out.dv = xf.Vector(cross(k, r));
        out.duv = xf.Vector(cross(k, ru));
        return true;
    };
    std::vector<double> breaksV;
    const int quarters = std::max(1, static_cast<int>(std::ceil((v[3] - v[2]) / (M_PI / 2) - 1e-9)));
    for (int q = 0; q <= quarters; ++q) breaksV.push_back(v[2] + (v[3] - v[2]) * q / quarters);
    return PlaceSurface(at, curve.breaks, breaksV, 1);
}

namespace {

// Points a span of a boundary curve is followed by: a curved span finely
// enough for its chords to keep areas within a few parts in a hundred
// thousand, a straight one for the grid cells it may cross.
constexpr int kCurvedSpanPoints = 48;
constexpr int kStraightSpanPoints = 8;
// Points of one trim line, below the limit a trim line holds.
constexpr int kTrimLinePoints = 1000;

// A boundary's points on the grid: surface point and grid coordinates.
struct SGridLoop {
    std::vector<std::vector<CTrimPoint>> runs;
    bool outer = false;
};

// Whether every point of the loop lies on the border of a grid of
// np x nl nodes: such a boundary is the surface's own and cuts nothing.
bool OnGridBorder(const SGridLoop& loop, int np, int nl)
{
    const double tol = 1e-6;
    for (const auto& run : loop.runs)
        for (const CTrimPoint& p : run) {
            const bool onS = std::fabs(p.s - 1) < tol || std::fabs(p.s - np) < tol;
            const bool onT = std::fabs(p.t - 1) < tol || std::fabs(p.t - nl) < tol;
            if (!onS && !onT) return false;
        }
    return true;
}

// Lays the loops on the surface as its edges and cut-outs, one cut-out
// group for them all: the outer loop keeps its inside, every other one
// removes it, whichever way each runs.
bool AddGridLoops(CSurface& surface, const std::vector<SGridLoop>& loops)
{
    CTrimLineList lines;
    for (const SGridLoop& loop : loops) {
        double twice = 0;
        std::vector<const CTrimPoint*> all;
        for (const auto& run : loop.runs)
            for (const CTrimPoint& p : run) all.push_back(&p);
        if (all.size() < 3) {
            DeleteTrimLineList(lines);
            return false;
        }
        for (size_t i = 0; i < all.size(); ++i) {
            const CTrimPoint& a = *all[i];
            const CTrimPoint& b = *all[(i + 1) % all.size()];
            twice += a.s * b.t - b.s * a.t;
        }
        if (!(std::fabs(twice) > 1e-12)) {
            DeleteTrimLineList(lines);
            return false;
        }
        // Seen along a counter-clockwise loop its inside is on the left.
        const bool ccw = twice > 0;
        const BYTE dir = static_cast<BYTE>(loop.outer == ccw ? 0 : 1);
        for (const auto& run : loop.runs)
            for (size_t from = 0; from + 1 < run.size(); from += kTrimLinePoints - 1) {
                const size_t to = std::min(run.size() - 1, from + kTrimLinePoints - 1);
                const int n = static_cast<int>(to - from + 1);
                auto line = std::make_unique<CTrimLine>(n);
                if (line->GetCount() != n) {
                    DeleteTrimLineList(lines);
                    return false;
                }
                for (int i = 0; i < n; ++i) *line->GetNode(i) = run[from + static_cast<size_t>(i)];
                line->m_type = 1;
                line->m_dir = dir;
                line->m_trimNo = surface.m_TrimCounter;
                line->ResetSpline();
                lines.push_back(line.release());
            }
    }
    surface.ClearEdges();
    bool ok = true;
    for (CTrimLine* line : lines) {
        auto edge = std::make_unique<CTrimLine>();
        if (edge->Copy(line) || surface.AddEdge(edge.get()) || surface.AddCutoutLine(line)) {
            ok = false;
            break;
        }
        edge.release();
    }
    DeleteTrimLineList(lines);
    surface.m_TrimCounter += 1;
    surface.m_Tessellated = 0;
    surface.m_OutlineValid = 0;
    return ok;
}

// The grid coordinate (1 at the first node) of parameter u among the
// grid's parameters; the cells are bicubic in the parameter, so it runs
// linearly within a cell.
double GridCoordinate(const std::vector<double>& grid, double u)
{
    const size_t i = std::min<size_t>(
        grid.size() - 2,
        static_cast<size_t>(std::max<ptrdiff_t>(0, std::upper_bound(grid.begin(), grid.end(), u) - grid.begin() - 1)));
    const double x = std::clamp((u - grid[i]) / (grid[i + 1] - grid[i]), 0.0, 1.0);
    return 1.0 + static_cast<double>(i) + x;
}

}  // namespace

bool CIges::SampleCurve(int e, int depth, std::vector<std::vector<CPoint3d>>& runs)
{
    if (e < 0 || depth > 8 || --m_BorderBudget < 0) return false;
    if (m_Entries[static_cast<size_t>(e)].type == 102) {
        std::vector<std::string> tokens;
        double n = 0;
        if (EntryTokens(e, tokens) != 0 || tokens.size() < 2 || !ParseReal(tokens[1].c_str(), n) || n < 1 ||
            tokens.size() < 2 + static_cast<size_t>(n))
            return false;
        for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
            double p = 0;
            if (!ParseReal(tokens[2 + k].c_str(), p) || !SampleCurve(EntryOf(static_cast<long>(p)), depth + 1, runs))
                return false;
        }
        return true;
    }
    CurveSource c;
    if (CurveSourceOf(e, c) != 0 || c.breaks.size() < 2) return false;
    std::vector<CPoint3d> run;
    const int per = c.straight ? kStraightSpanPoints : kCurvedSpanPoints;
    for (size_t i = 0; i + 1 < c.breaks.size(); ++i)
        for (int k = i == 0 ? 0 : 1; k <= per; ++k) {
            CPoint3d p, d;
            if (!c.At(c.breaks[i] + (c.breaks[i + 1] - c.breaks[i]) * k / per, k == per, p, d)) return false;
            run.push_back(p);
        }
    if (run.size() > 100000) return false;
    runs.push_back(std::move(run));
    return true;
}

bool CIges::BoundaryLoop(int e, bool model, TrimLoop& loop)
{
    // 142: how it was made, the surface, the curve in the surface's
    // parameters, the curve in model space, which one is preferred.
    std::vector<std::string> tokens;
    double b[4];
    if (e < 0 || m_Entries[static_cast<size_t>(e)].type != 142 || EntryTokens(e, tokens) != 0 || tokens.size() < 5 ||
        !Numbers(tokens, 1, 4, b))
        return false;
    m_BorderBudget = 1000;
    return SampleCurve(EntryOf(static_cast<long>(model ? b[3] : b[2])), 0, loop.runs) && !loop.runs.empty();
}

bool CIges::ApplyTrims(CSurface& surface, const SurfaceAt& at, const std::vector<double>& us,
                       const std::vector<double>& vs)
{
    std::vector<SGridLoop> loops;
    for (const TrimLoop& loop : *m_Trims) {
        SGridLoop g;
        g.outer = loop.outer;
        for (const auto& run : loop.runs) {
            std::vector<CTrimPoint> points;
            for (const CPoint3d& uv : run) {
                exact::SurfaceDerivatives d;
                if (!at(uv.x, uv.y, d)) return false;
                CTrimPoint p;
                p.x = d.p.x, p.y = d.p.y, p.z = d.p.z;
                p.s = GridCoordinate(us, uv.x);
                p.t = GridCoordinate(vs, uv.y);
                points.push_back(p);
            }
            g.runs.push_back(std::move(points));
        }
        loops.push_back(std::move(g));
    }
    // A single boundary along the surface's own border keeps it whole.
    if (loops.size() == 1 && loops[0].outer && OnGridBorder(loops[0], surface.m_np, surface.m_nl)) return true;
    return AddGridLoops(surface, loops);
}

int CIges::ReadTrimmedPlane(int plane, const std::vector<TrimLoop>& loops)
{
    // 108: the plane A x + B y + C z = D; its extent is that of the outer
    // boundary, given in model space.
    std::vector<std::string> tokens;
    const int got = EntryTokens(plane, tokens);
    if (got != 0) return got == 1 ? 1 : 0;
    double abcd[4];
    if (tokens.size() < 5 || !Numbers(tokens, 1, 4, abcd)) return 1;
    const Affine xf = TransformOf(plane, 0);
    CPoint3d n = xf.Vector(CPoint3d(abcd[0], abcd[1], abcd[2]));
    const TrimLoop* outer = nullptr;
    for (const TrimLoop& loop : loops)
        if (loop.outer) outer = &loop;
    if (!outer || !(n.Length() > 1e-12)) {
        Skip("плоскость без внешней границы");
        return 0;
    }
    n = n * (1.0 / n.Length());
    // Axes in the plane with X x Y along its normal.
    CPoint3d X = std::fabs(n.x) < 0.9 ? CPoint3d(1, 0, 0) : CPoint3d(0, 1, 0);
    X = X - n * (X.x * n.x + X.y * n.y + X.z * n.z);
    X = X * (1.0 / X.Length());
    const CPoint3d Y(n.y * X.z - n.z * X.y, n.z * X.x - n.x * X.z, n.x * X.y - n.y * X.x);
    const CPoint3d o = outer->runs.front().front();
    auto dot = [](const CPoint3d& a, const CPoint3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const auto& run : outer->runs)
        for (const CPoint3d& p : run) {
            const double x = dot(p - o, X), y = dot(p - o, Y);
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    const double w = x1 - x0, h = y1 - y0;
    if (!(w > 1e-9) || !(h > 1e-9)) {
        Skip("плоскость без внешней границы");
        return 0;
    }
    // A margin around the outer boundary, so that it never runs along the
    // grid's border.
    x0 -= 0.05 * w, x1 += 0.05 * w, y0 -= 0.05 * h, y1 += 0.05 * h;
    std::unique_ptr<CFreeSurface> figure(new (std::nothrow) CFreeSurface());
    if (!figure || figure->Create(2, 2) != 0) return 1;
    for (int k = 0; k < 4; ++k)
        figure->GetNodeAt(k % 2, k / 2)->SetPoint(o + X * (k % 2 ? x1 : x0) + Y * (k / 2 ? y1 : y0));
    if (figure->Rebuild(1) != 0) return 1;
    figure->m_Type = SURFACE_PLANE;
    // The grid is the bilinear map of its rectangle: grid coordinates
    // follow from the position in the plane.
    std::vector<SGridLoop> grid;
    for (const TrimLoop& loop : loops) {
        SGridLoop g;
        g.outer = loop.outer;
        for (const auto& run : loop.runs) {
            std::vector<CTrimPoint> points;
            for (const CPoint3d& q : run) {
                const double x = dot(q - o, X), y = dot(q - o, Y);
                const CPoint3d on = o + X * x + Y * y;
                CTrimPoint p;
                p.x = on.x, p.y = on.y, p.z = on.z;
                p.s = 1.0 + (x - x0) / (x1 - x0);
                p.t = 1.0 + (y - y0) / (y1 - y0);
                points.push_back(p);
            }
            g.runs.push_back(std::move(points));
        }
        grid.push_back(std::move(g));
    }
    if (!AddGridLoops(*figure, grid)) {
        Skip("плоскость с неверной границей");
        return 0;
    }
    return Place(figure.release());
}

int CIges::ReadTrimmed(const std::vector<std::string>& tokens)
{
    // 144: the surface, whether the outer boundary is the surface's own
    // (0) or given (1), the number of inner boundaries, the outer one and
    // the inner ones.
    double v[4];
    if (tokens.size() < 5 || !Numbers(tokens, 1, 4, v)) {
        ErrorBoxId(361);
        return 1;
    }
    const int s = EntryOf(static_cast<long>(v[0]));
    const long surfaceType = s < 0 ? 0 : m_Entries[static_cast<size_t>(s)].type;
    if (surfaceType != 128 && surfaceType != 120 && surfaceType != 108) {
        Skip(FormatString("обрезанная поверхность на поверхности типа %ld", surfaceType).GetString());
        return 0;
    }
    // The boundaries: in the surface's parameters, or in model space for a
    // plane, which has no parameters of its own.
    const bool model = surfaceType == 108;
    std::vector<TrimLoop> loops;
    bool boundariesRead = true;
    const double inner = v[2];
    if (!(inner >= 0 && inner == std::floor(inner) && tokens.size() >= 5 + static_cast<size_t>(inner))) {
        ErrorBoxId(361);
        return 1;
    }
    if (v[1] != 0) {
        TrimLoop loop;
        loop.outer = true;
        boundariesRead = BoundaryLoop(EntryOf(static_cast<long>(v[3])), model, loop);
        loops.push_back(std::move(loop));
    }
    for (size_t k = 0; k < static_cast<size_t>(inner) && boundariesRead; ++k) {
        double p = 0;
        TrimLoop loop;
        boundariesRead = ParseReal(tokens[5 + k].c_str(), p) && BoundaryLoop(EntryOf(static_cast<long>(p)), model, loop);
        loops.push_back(std::move(loop));
    }
    if (model) {
        if (!boundariesRead) {
            Skip("плоскость с неверной границей");
            return 0;
        }
        return ReadTrimmedPlane(s, loops);
    }
    std::vector<std::string> surfaceTokens;
    const int got = EntryTokens(s, surfaceTokens);
    if (got != 0) return got == 1 ? 1 : 0;
    std::vector<TrimLoop> cut;
    for (TrimLoop& loop : loops)
        if (!loop.runs.empty()) cut.push_back(std::move(loop));
    m_Trims = boundariesRead && !cut.empty() ? &cut : nullptr;
    m_TrimFailed = false;
    const int before = m_pDoc->GetNumFigure(0);
    const int result = surfaceType == 128 ? ReadSurface(surfaceTokens, TransformOf(s, 0))
                                          : ReadRevolution(surfaceTokens, TransformOf(s, 0));
    m_Trims = nullptr;
    if (result != 0) return 1;
    if (m_pDoc->GetNumFigure(0) == before) return 0;
    if (!boundariesRead || m_TrimFailed) Skip("обрезка поверхности (поверхность прочитана без обрезки)");
    return 0;
}

int CIges::ReadTopEntity(int e, int depth)
{
    // An entity comes in once, however many composites name it (a file
    // whose composites name each other over and over is read in one pass).
    if (m_Owned[static_cast<size_t>(e)] == 2) return 0;
    m_Owned[static_cast<size_t>(e)] = 2;
    const Entry& entry = m_Entries[static_cast<size_t>(e)];
    switch (entry.type) {
    case 110:
    case 100:
    case 126: {
        CurveSource c;
        const int got = CurveSourceOf(e, c);
        if (got == 1) return 1;
        if (got == 2) {
            // A mismatch has been counted already.
            if (c.nurbs || c.arc) Skip("кривая с неверными данными");
            return 0;
        }
        return PlaceCurve(c);
    }
    case 128: {
        std::vector<std::string> tokens;
        const int got = EntryTokens(e, tokens);
        if (got != 0) return got == 1 ? 1 : 0;
        return ReadSurface(tokens, TransformOf(e, 0));
    }
    case 120: {
        std::vector<std::string> tokens;
        const int got = EntryTokens(e, tokens);
        if (got != 0) return got == 1 ? 1 : 0;
        return ReadRevolution(tokens, TransformOf(e, 0));
    }
    case 144: {
        std::vector<std::string> tokens;
        const int got = EntryTokens(e, tokens);
        if (got != 0) return got == 1 ? 1 : 0;
        return ReadTrimmed(tokens);
    }
    case 102: {
        // A composite curve comes in as its members.
        std::vector<std::string> tokens;
        const int got = EntryTokens(e, tokens);
        if (got != 0) return got == 1 ? 1 : 0;
        double n = 0;
        if (tokens.size() < 2 || !ParseReal(tokens[1].c_str(), n) || n < 0 || tokens.size() < 2 + static_cast<size_t>(n)) {
            ErrorBoxId(361);
            return 1;
        }
        for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
            double p = 0;
            const int m = ParseReal(tokens[2 + k].c_str(), p) ? EntryOf(static_cast<long>(p)) : -1;
            const long type = m < 0 ? 0 : m_Entries[static_cast<size_t>(m)].type;
            if (m < 0 || depth > 8 || (type != 110 && type != 100 && type != 126 && type != 102)) {
                Skip(FormatString("элемент составной кривой типа %ld", type).GetString());
                continue;
            }
            if (ReadTopEntity(m, depth + 1) != 0) return 1;
        }
        return 0;
    }
    case 142: {
        // A curve on a surface met alone: its model-space curve, when it
        // has one; its parameter-space curve is the surface's business.
        std::vector<std::string> tokens;
        const int got = EntryTokens(e, tokens);
        if (got != 0) return got == 1 ? 1 : 0;
        double p = 0;
        const int m = tokens.size() >= 5 && ParseReal(tokens[4].c_str(), p) ? EntryOf(static_cast<long>(p)) : -1;
        if (m < 0) {
            Skip("кривая на поверхности без пространственной кривой");
            return 0;
        }
        return ReadTopEntity(m, depth + 1);
    }
    // Structure the figures do not need: transformations (applied where
    // they are used), property, colour, associativity and view entities,
    // and the null entity.
    case 0:
    case 124:
    case 314:
    case 402:
    case 406:
    case 410: return 0;
    default: Skip(FormatString("тип %ld", entry.type).GetString()); return 0;
    }
}

void CIges::MarkOwned()
{
    // Entities that are part of another: the surface and the boundaries of
    // a trimmed surface, the curves a surface is made of (axis and
    // generatrix, rails, a plane's bounding curve), the curves of a curve on a surface (its
    // parameter-space curve above all, which is no model line) and the
    // members of a composite curve. They come in through their owner.
    m_Owned.assign(m_Entries.size(), 0);
    std::vector<std::string> tokens;
    for (size_t e = 0; e < m_Entries.size(); ++e) {
        const long type = m_Entries[e].type;
        if (type != 144 && type != 142 && type != 102 && type != 141 && type != 143 && type != 118 && type != 120 &&
            type != 122 && type != 108)
            continue;
        const Entry& entry = m_Entries[e];
        if (entry.lines <= 0 || entry.first < 0 || entry.first + entry.lines > static_cast<long>(m_ParamLine.size()))
            continue;
        tokens = GetTokens(entry.first, entry.lines);
        std::vector<size_t> pointers;
        double n = 0;
        if (type == 144) {
            pointers = {1, 4};
            if (tokens.size() > 3 && ParseReal(tokens[3].c_str(), n) && n > 0 && n < 1e6)
                for (size_t k = 0; k < static_cast<size_t>(n); ++k) pointers.push_back(5 + k);
        } else if (type == 142) {
            pointers = {2, 3, 4};
        } else if (type == 102) {
            if (tokens.size() > 1 && ParseReal(tokens[1].c_str(), n) && n > 0 && n < 1e6)
                for (size_t k = 0; k < static_cast<size_t>(n); ++k) pointers.push_back(2 + k);
        } else if (type == 143) {
            pointers = {2};
            if (tokens.size() > 3 && ParseReal(tokens[3].c_str(), n) && n > 0 && n < 1e6)
                for (size_t k = 0; k < static_cast<size_t>(n); ++k) pointers.push_back(4 + k);
        } else if (type == 118 || type == 120) {
            pointers = {1, 2};
        } else if (type == 122) {
            pointers = {1};
        } else if (type == 108) {
            pointers = {5};
        } else {
            pointers = {3};
        }
        for (size_t k : pointers) {
            double p = 0;
            if (k >= tokens.size() || !ParseReal(tokens[k].c_str(), p)) continue;
            const int m = EntryOf(static_cast<long>(p));
            if (m >= 0 && static_cast<size_t>(m) != e) m_Owned[static_cast<size_t>(m)] = 1;
        }
    }
}

void CIges::Report()
{
    if (m_Skipped.empty()) return;
    std::string text = "Из файла IGES не всё прочитано:";
    for (const auto& [what, count] : m_Skipped) text += FormatString("\n%s: %d", what.c_str(), count).GetString();
    InfoBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
}

CIges::Entry CIges::DirectoryEntry(const std::string& r1, const std::string& r2)
{
    Entry entry;
    entry.type = Field(r1, 1);
    entry.first = Field(r1, 9) - 1;
    entry.transform = Field(r1, 49);
    entry.lines = Field(r2, 25);
    // Columns 69-70 of the status: the entity's use; 05 is a curve in a
    // surface's parameter space.
    entry.parametric = r1.compare(68, 2, "05") == 0;
    return entry;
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
    const size_t e = m_Entries.size();
    m_Entries.push_back(DirectoryEntry(dir1, dir2));
    m_Owned.push_back(0);
    return ReadListed(static_cast<int>(e));
}

int CIges::ReadListed(int e)
{
    if (m_Owned[static_cast<size_t>(e)] != 0 || m_Entries[static_cast<size_t>(e)].parametric) return 0;
    return ReadTopEntity(e, 0);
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
    // Every entry first, so that owners and transformations are known
    // before any figure is made.
    for (int i = 0; i < entries; ++i) {
        const std::string& r1 = m_DirLine1[static_cast<size_t>(i)];
        const std::string& r2 = m_DirLine2[static_cast<size_t>(i)];
        if (r1.size() < 80) {
            ErrorBox("strlen(str1)<80!");
            Clear();
            return 1;
        }
        if (r2.size() < 80) {
            ErrorBox("strlen(str2)<80!");
            Clear();
            return 1;
        }
        m_Entries.push_back(DirectoryEntry(r1, r2));
    }
    MarkOwned();
    CurveClearStop();
    for (int i = 0; i < entries; ++i) {
        if (CurvePollStop()) {
            Clear();
            InfoBoxId(295);
            return 1;
        }
        if (ReadListed(i) != 0) {
            Clear();
            return 1;
        }
    }
    Report();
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

int CIges::WriteSurface(std::string& dir, CSurface* surface, int status)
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
    WriteDirEntry(128, dir, status, firstLine, m_nParamLines - firstLine + 1, 0);
    return 0;
}

namespace {

// A closed boundary of a surface's kept region, chained from its cut-out
// lines: points in grid coordinates with their model-space positions, and
// whether the region lies inside it (an outer boundary) or outside (a hole).
struct SExportLoop {
    std::vector<std::vector<CTrimPoint>> runs;
    bool outer = false;
};

bool SameST(const CTrimPoint& a, const CTrimPoint& b)
{
    return std::fabs(a.s - b.s) < 1e-6 && std::fabs(a.t - b.t) < 1e-6;
}

// The cut-out lines chained end to end into closed loops; false when a line
// ends where no other goes on (a cut that runs out to the grid's border),
// which no boundary of the file can say.
bool ChainLoops(const CTrimLineList& lines, std::vector<SExportLoop>& loops)
{
    std::vector<std::vector<CTrimPoint>> runs;
    std::vector<int> sides;
    for (const CTrimLine* line : lines) {
        if (!line || line->GetCount() < 2) continue;
        std::vector<CTrimPoint> run;
        for (int i = 0; i < line->GetCount(); ++i) run.push_back(*line->GetNode(i));
        runs.push_back(std::move(run));
        sides.push_back(line->m_dir);
    }
    std::vector<bool> used(runs.size(), false);
    for (size_t first = 0; first < runs.size(); ++first) {
        if (used[first]) continue;
        if (sides[first] > 1) return false;
        used[first] = true;
        SExportLoop loop;
        loop.runs.push_back(runs[first]);
        const int side = sides[first];
        while (!SameST(loop.runs.back().back(), loop.runs.front().front())) {
            bool found = false;
            for (size_t k = 0; k < runs.size() && !found; ++k) {
                if (used[k]) continue;
                std::vector<CTrimPoint> next = runs[k];
                int nextSide = sides[k];
                if (SameST(next.back(), loop.runs.back().back())) {
                    std::reverse(next.begin(), next.end());
                    nextSide = 1 - nextSide;
                }
                if (!SameST(next.front(), loop.runs.back().back())) continue;
                // A loop whose pieces disagree about the side they remove
                // is no boundary.
                if (nextSide != side) return false;
                used[k] = true;
                loop.runs.push_back(std::move(next));
                found = true;
            }
            if (!found) return false;
        }
        double twice = 0;
        for (const auto& run : loop.runs)
            for (size_t i = 0; i + 1 < run.size(); ++i) twice += run[i].s * run[i + 1].t - run[i + 1].s * run[i].t;
        if (!(std::fabs(twice) > 1e-12)) return false;
        // Counter-clockwise, the inside is on the left: removing the right
        // keeps it.
        loop.outer = (twice > 0) == (side == 0);
        loops.push_back(std::move(loop));
    }
    return true;
}

bool InsideST(const SExportLoop& loop, double s, double t)
{
    bool inside = false;
    for (const auto& run : loop.runs)
        for (size_t i = 0; i + 1 < run.size(); ++i) {
            const CTrimPoint& a = run[i];
            const CTrimPoint& b = run[i + 1];
            if ((a.t > t) != (b.t > t) && a.s + (t - a.t) * (b.s - a.s) / (b.t - a.t) > s) inside = !inside;
        }
    return inside;
}

// The file parameter of grid coordinate g among the nodes' parameters.
double FileParameter(const std::vector<double>& nodes, double g)
{
    const double x = std::clamp(g - 1.0, 0.0, static_cast<double>(nodes.size() - 1));
    const size_t i = std::min(nodes.size() - 2, static_cast<size_t>(x));
    return nodes[i] + (x - static_cast<double>(i)) * (nodes[i + 1] - nodes[i]);
}

std::string Number(double v) { return FormatString("%.12g", v).GetString(); }

}  // namespace

int CIges::WriteRecord(std::string& dir, int type, int status, int form, const std::vector<std::string>& fields)
{
    const int firstLine = m_nParamLines + 1;
    m_EntityPointer = m_nDirLines + 1;
    std::string line = std::to_string(type) + ",";
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string field = fields[i] + (i + 1 == fields.size() ? ";" : ",");
        if (line.size() + field.size() > 64) {
            if (!WriteParamLine(line.c_str())) return -1;
            line.clear();
        }
        line += field;
    }
    if (!line.empty() && !WriteParamLine(line.c_str())) return -1;
    WriteDirEntry(type, dir, status, firstLine, m_nParamLines - firstLine + 1, form);
    return m_EntityPointer;
}

int CIges::WritePolylineCurve(std::string& dir, const std::vector<CPoint3d>& points, bool parametric)
{
    // Degree 1 through the points, clamped, one knot a point.
    const int n = static_cast<int>(points.size());
    std::vector<std::string> f = {std::to_string(n - 1), "1", parametric ? "1" : "0", "0", "1", "0"};
    f.push_back("0");
    for (int i = 0; i < n; ++i) f.push_back(std::to_string(i));
    f.push_back(std::to_string(n - 1));
    for (int i = 0; i < n; ++i) f.push_back("1");
    for (const CPoint3d& p : points) {
        f.push_back(Number(p.x));
        f.push_back(Number(p.y));
        f.push_back(Number(p.z));
    }
    f.push_back("0");
    f.push_back(std::to_string(n - 1));
    for (const char* v : {"0", "0", "1"}) f.push_back(v);
    return WriteRecord(dir, 126, parametric ? 5 : 1, 0, f);
}

int CIges::WriteTrimmedSurface(std::string& dir, CSurface* surface)
{
    std::vector<SExportLoop> loops;
    bool ok = true;
    for (const CTrimLineList& group : surface->GetCutoutGroups()) ok = ok && ChainLoops(group, loops);
    if (!ok || loops.empty()) {
        // Written whole, and said so after the write.
        ++m_UntrimmedFaces;
        return WriteSurface(dir, surface, 0);
    }
    const int base = m_nDirLines + 1;
    if (WriteSurface(dir, surface, 1) != 0) return 1;
    // The file parameters of the grid's columns and rows, as the surface
    // was written.
    std::vector<double> us, vs;
    for (int i = 0; i < surface->m_np; ++i) us.push_back(surface->GetNodeAt(i, 0)->s);
    for (int j = 0; j < surface->m_nl; ++j) vs.push_back(surface->GetNodeAt(0, j)->t);
    auto boundary = [&](const SExportLoop& loop) {
        std::vector<std::string> params, models;
        for (const auto& run : loop.runs) {
            std::vector<CPoint3d> uv, xyz;
            for (const CTrimPoint& p : run) {
                uv.emplace_back(FileParameter(us, p.s), FileParameter(vs, p.t), 0.0);
                xyz.emplace_back(p.x, p.y, p.z);
            }
            const int b = WritePolylineCurve(dir, uv, true), c = WritePolylineCurve(dir, xyz, false);
            if (b < 0 || c < 0) return -1;
            params.push_back(std::to_string(b));
            models.push_back(std::to_string(c));
        }
        params.insert(params.begin(), std::to_string(loop.runs.size()));
        models.insert(models.begin(), std::to_string(loop.runs.size()));
        const int b = WriteRecord(dir, 102, 5, 0, params), c = WriteRecord(dir, 102, 1, 0, models);
        if (b < 0 || c < 0) return -1;
        // Made by projection onto the surface; the parameter-space curve
        // is the one to use.
        return WriteRecord(dir, 142, 1, 0, {"1", std::to_string(base), std::to_string(b), std::to_string(c), "1"});
    };
    std::vector<const SExportLoop*> holes;
    for (const SExportLoop& loop : loops)
        if (!loop.outer) holes.push_back(&loop);
    // One trimmed surface per outer boundary, with the holes inside it;
    // without an outer boundary the surface's own border is it.
    bool anyOuter = false;
    for (const SExportLoop& loop : loops) {
        if (!loop.outer) continue;
        anyOuter = true;
        std::vector<int> inner;
        for (const SExportLoop* hole : holes)
            if (InsideST(loop, hole->runs.front().front().s, hole->runs.front().front().t)) {
                const int h = boundary(*hole);
                if (h < 0) return 1;
                inner.push_back(h);
            }
        const int outer = boundary(loop);
        if (outer < 0) return 1;
        std::vector<std::string> f = {std::to_string(base), "1", std::to_string(inner.size()), std::to_string(outer)};
        for (int h : inner) f.push_back(std::to_string(h));
        if (WriteRecord(dir, 144, 0, 0, f) < 0) return 1;
    }
    if (!anyOuter) {
        std::vector<std::string> f = {std::to_string(base), "0", std::to_string(holes.size()), "0"};
        for (const SExportLoop* hole : holes) {
            const int h = boundary(*hole);
            if (h < 0) return 1;
            f.push_back(std::to_string(h));
        }
        if (WriteRecord(dir, 144, 0, 0, f) < 0) return 1;
    }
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
    m_UntrimmedFaces = 0;
    std::string dir;
    int result = 0;
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n && result == 0; ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (!f || f->IsHidden()) continue;
        // A face cut by cut-outs goes out as a trimmed surface over it.
        auto face = [&](CSurface* surface) {
            return surface->m_Cutout.empty() ? WriteSurface(dir, surface, 0) : WriteTrimmedSurface(dir, surface);
        };
        if (auto* s = dynamic_cast<CFreeSurface*>(f)) {
            result = face(s);
        } else if (auto* c = dynamic_cast<CCubSpline*>(f)) {
            result = WriteSpline(dir, c);
        } else if (auto* solid = dynamic_cast<CSolid*>(f)) {
            for (int k = 0; k < solid->GetSurfaceCount() && result == 0; ++k)
                if (CSurface* surface = solid->GetSurface(k)) result = face(surface);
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
    if (m_UntrimmedFaces > 0)
        InfoBox(FormatString("Обрезка поверхностей, не замкнутая в контуры, не записана в файл IGES: "
                             "поверхностей записано без обрезки: %d",
                             m_UntrimmedFaces),
                MB_OK | MB_ICONINFORMATION);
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
