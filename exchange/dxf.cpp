#include "exchange/dxf.h"

#include "architecture/smartline.h"
#include "curves/pointlist/lineenv.h"
#include "curves/figures/apoint3d.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/lineutil.h"
#include "curves/segments/arc.h"
#include "document/figure.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/vexodoc.h"
#include "document/view3d_state.h"
#include "exchange/exact_curve.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/cstring.h"
#include "platform/heap_growth.h"
#include "platform/messages.h"
#include "platform/status_progress.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"
#include "surfaces/surface.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <numbers>
#include <set>

// The file the figures write their entities into: the export's text.
class CDxfFile {
public:
    std::string text;
};

namespace {

DxfTextMaker g_TextMaker = nullptr;
DxfMultiTextMaker g_MultiTextMaker = nullptr;

constexpr COLORREF kLineColor = 0xFF3E40;
constexpr size_t kMaxLine = 1022;
// BLOCK inside BLOCK: deeper nesting is passed over as an unknown entity.
constexpr int kMaxBlockDepth = 16;
// A bulge is tan(a / 4); beyond this the arc is a full turn for any purpose.
constexpr double kMaxBulge = 1e6;

int WriteIntoFile(CDxfFile* file, const char* text)
{
    if (!file || !text) return 1;
    file->text += text;
    return 0;
}

// The C library's reading of a number, without its locale: leading blanks,
// then the longest number the text starts with; 0 when there is none or it
// is not finite.
double LeadingNumber(const std::string& s)
{
    const char* p = s.c_str();
    const char* end = p + s.size();
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p < end && *p == '+') ++p;
    double v = 0;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc() || !std::isfinite(v)) return 0;
    return v;
}

short LeadingCode(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    long v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        if (v > 1000000) break;
    }
    return static_cast<short>(negative ? -v : v);
}

struct LineTypeRow {
    const char* name;
    const char* description;
    int count;
    double length;
    double elements[6];
};

const LineTypeRow kLineTypes[] = {
    {"CONTINUOUS", "Solid line", 0, 0.0, {}},
    {"HIDDEN", "__ __ __ __ __ __ __ __ __ __ __ __ __ __ __ __", 2, 8.0, {5.0, -3.0}},
    {"CENTER", "____ _ ____ _ ____ _ ____ _ ____ _ ____ _ ____", 4, 20.0, {15.0, -2.0, 1.0, -2.0}},
    {"PHANTOM", "______ _ _ ______ _ _ ______ _ _ ______ _ _ __", 6, 23.0, {15.0, -2.0, 1.0, -2.0, 1.0, -2.0}},
    {"DASHDOT", "__ . __ . __ . __ . __ . __ . __ . __ . __ . __", 4, 10.0, {5.0, -2.5, 0.0, -2.5}},
    {"DOT", ". . . . . . . . . . . . . . . . . . . . . . . .", 2, 2.5, {0.5, -2.0}},
    {"DIVIDE2", "__..__..__..__..__..__..__..__..__..__..__..__.", 6, 6.25, {2.5, -1.25, 0.0, -1.25, 0.0, -1.25}},
    {"THINK", "Solid line", 0, 0.0, {}},
};

void Add(std::string& out, const char* line)
{
    out += line;
    out += '\n';
}

void AddF(std::string& out, const char* format, double v) { Add(out, FormatString(format, v).GetString()); }

}  // namespace

void SetDxfTextMaker(DxfTextMaker maker) { g_TextMaker = maker; }
void SetDxfMultiTextMaker(DxfMultiTextMaker maker) { g_MultiTextMaker = maker; }
DxfTextMaker GetDxfTextMaker() { return g_TextMaker; }

// ---------------------------------------------------------------------------
// Reading

int CDxf::ReadPair()
{
    m_nLine += 2;
    m_Code = 999;
    // One line of at most kMaxLine characters; a longer one is read as
    // several. False at the end of the input.
    auto line = [this](const char*& begin, const char*& end) {
        if (m_p >= m_End) return false;
        begin = m_p;
        const char* stop = m_End - m_p > static_cast<ptrdiff_t>(kMaxLine) ? m_p + kMaxLine : m_End;
        const char* nl = static_cast<const char*>(std::memchr(m_p, '\n', static_cast<size_t>(stop - m_p)));
        if (nl) {
            end = nl;
            m_p = nl + 1;
        } else {
            end = stop;
            m_p = stop;
        }
        if (end > begin && end[-1] == '\r') --end;
        return true;
    };
    const char *b = nullptr, *e = nullptr;
    if (!line(b, e)) return 1;
    const short code = LeadingCode(b, e);
    if (!line(b, e)) return 1;
    m_Code = code;
    m_Value.assign(b, e);
    return 0;
}

double CDxf::Number() const { return LeadingNumber(m_Value); }

DWORD CDxf::LayerByName(const char* name)
{
    DWORD number = 0;
    if (m_pDoc->FindLayer(Cp1251ToUtf8(name).c_str(), number) != 0) return 0;
    return number;
}

bool CDxf::Place(CFigure* figure, DWORD layer)
{
    if (m_pDoc->AddFigure(figure, 1) != 0) {
        delete figure;
        return false;
    }
    // A figure on a layer the document does not have counts as hidden: it
    // is neither drawn nor taken into the scene's extent. A name the file
    // does not list gives layer 0, which a document may lack; the figure
    // goes on the current layer then, or on the first.
    if (!m_pDoc->Get_Layer_by_ID(layer)) {
        if (m_pDoc->Get_Layer_by_ID(m_pDoc->m_CurrentLayer))
            layer = m_pDoc->m_CurrentLayer;
        else if (CLayer* first = m_pDoc->GetLayerByIndex(0))
            layer = first->m_Number;
    }
    figure->SetLayer(layer);
    if (m_pDoc->m_ImportInches == 1)
        figure->Scale(CPoint3d(0, 0, 0), m_dInchFactor, m_dInchFactor, m_dInchFactor);
    return true;
}

CDxf::Step CDxf::Dispatch(bool inBlock, CFigure** made)
{
    static const char* const kSection[] = {"LINE",   "POLYLINE", "3DFACE",     "CIRCLE", "ARC",     "TEXT",
                                           "LAYER",  "BLOCK",    "INSERT",     "SOLID",  "POINT",   "LWPOLYLINE",
                                           "ELLIPSE", "SPLINE",  "MTEXT"};
    static const char* const kBlock[] = {"LINE",  "POLYLINE", "CIRCLE", "ARC",        "TEXT",    "SOLID",  "BLOCK",
                                         "INSERT", "3DFACE",  "POINT",  "LWPOLYLINE", "ELLIPSE", "SPLINE", "MTEXT"};
    // Structure, not drawing: section and sequence markers, attribute
    // definitions (a block's templates) and paper-space viewports.
    static const char* const kQuiet[] = {"SECTION", "ENDSEC", "EOF", "SEQEND", "VERTEX", "ENDBLK", "ATTDEF", "VIEWPORT"};
    if (made) *made = nullptr;
    const char* name = nullptr;
    if (inBlock) {
        for (const char* n : kBlock)
            if (m_Value == n) name = n;
    } else {
        for (const char* n : kSection)
            if (m_Value == n) name = n;
    }
    if (name && !std::strcmp(name, "BLOCK") && m_BlockDepth >= kMaxBlockDepth) name = nullptr;
    if (m_Code == 0) m_LastName = m_Value;
    if (!name) {
        if (m_Code == 0 && m_Value == "ENDSEC" && m_Section == "BLOCKS") {
            // Every block is read: those named before their definition
            // can be placed now, before the drawing copies them.
            PlaceWaitingInserts();
            m_Section.clear();
        } else if (m_Code == 0 && m_Value == "SECTION") {
            // The section's name follows; entities are counted only where
            // drawing entities live.
            m_SawDxf = true;
            if (!ReadPair() && m_Code == 2) m_Section = m_Value;
            if (m_Code == 0) return kGo;
        } else if (m_Code == 0 && m_Value == "EOF") {
            m_SawDxf = true;
        } else if (m_Code == 0 && (inBlock || m_Section == "ENTITIES" || m_Section == "BLOCKS")) {
            bool quiet = false;
            for (const char* n : kQuiet) quiet = quiet || m_Value == n;
            if (!quiet) Skip(Cp1251ToUtf8(m_Value.substr(0, 40)));
        }
        m_Code = 999;
        return kGo;
    }
    m_SawDxf = true;
    CFigure* figure = nullptr;
    int result = 0;
    size_t skippedBefore = 0;
    for (const auto& [kind, count] : m_Skipped) skippedBefore += static_cast<size_t>(count);
    const size_t waitingBefore = m_Waiting.size();
    if (!std::strcmp(name, "LINE")) result = ReadLine(&figure);
    else if (!std::strcmp(name, "POLYLINE")) result = ReadPolyline(&figure);
    else if (!std::strcmp(name, "3DFACE") || !std::strcmp(name, "SOLID")) result = ReadFace(&figure);
    else if (!std::strcmp(name, "CIRCLE")) result = ReadCircle(&figure);
    else if (!std::strcmp(name, "ARC")) result = ReadArc(&figure);
    else if (!std::strcmp(name, "TEXT")) result = ReadText(&figure);
    else if (!std::strcmp(name, "LAYER")) result = ReadLayer();
    else if (!std::strcmp(name, "BLOCK")) result = ReadBlock(&figure);
    else if (!std::strcmp(name, "INSERT")) result = ReadInsert(&figure);
    else if (!std::strcmp(name, "POINT")) result = ReadPoint(&figure);
    else if (!std::strcmp(name, "LWPOLYLINE")) result = ReadLwPolyline(&figure);
    else if (!std::strcmp(name, "ELLIPSE")) result = ReadEllipse(&figure);
    else if (!std::strcmp(name, "SPLINE")) result = ReadSpline(&figure);
    else if (!std::strcmp(name, "MTEXT")) result = ReadMText(&figure);
    if (made) *made = figure;
    if (result) return kStop;
    // An entity that made no figure and said nothing of its own (a circle
    // of no radius, a text without a text figure, an empty polyline) is
    // counted too.
    if (std::strcmp(name, "LAYER") != 0 && std::strcmp(name, "BLOCK") != 0) {
        size_t skippedAfter = 0;
        for (const auto& [kind, count] : m_Skipped) skippedAfter += static_cast<size_t>(count);
        if (figure) ++m_ReadCounts[name];
        else if (skippedAfter == skippedBefore && m_Waiting.size() == waitingBefore) Skip(std::string(name) + " (пустой)");
    }
    // "EOF" right after an entity: the file is complete.
    if (m_Code == 0 && m_Value == "EOF") {
        m_LastName = m_Value;
        return kEnd;
    }
    return kGo;
}

int CDxf::ReadLine(CFigure** made)
{
    CPoint3d a(0, 0, 0), b(0, 0, 0);
    WORD style = LineTypeByName("CONTINUOUS");
    DWORD layer = m_pDoc->m_CurrentLayer;
    while (!ReadPair() && m_Code != 0) {
        switch (m_Code) {
        case 10: a.x = Number(); break;
        case 20: a.y = Number(); break;
        case 30: a.z = Number(); break;
        case 11: b.x = Number(); break;
        case 21: b.y = Number(); break;
        case 31: b.z = Number(); break;
        case 6: style = LineTypeByName(m_Value.c_str()); break;
        case 8: layer = LayerByName(m_Value.c_str()); break;
        default: break;
        }
    }
    auto* line = new (std::nothrow) CLineFig(a, b);
    if (!line) {
        ErrorBoxId(323);
        return 1;
    }
    line->SetColor(kLineColor);
    line->SetLineStyle(style);
    if (Place(line, layer)) *made = line;
    return 0;
}

int CDxf::ReadFace(CFigure** made)
{
    CPoint3d corner[5];
    WORD style = LineTypeByName("CONTINUOUS");
    DWORD layer = m_pDoc->m_CurrentLayer;
    while (!ReadPair() && m_Code != 0) {
        const int c = m_Code;
        if (c >= 10 && c <= 13) corner[c - 10].x = Number();
        else if (c >= 20 && c <= 23) corner[c - 20].y = Number();
        else if (c >= 30 && c <= 33) corner[c - 30].z = Number();
        else if (c == 6) style = LineTypeByName(m_Value.c_str());
        else if (c == 8) layer = LayerByName(m_Value.c_str());
    }
    corner[4] = corner[0];
    auto* outline = new (std::nothrow) CLineFig(corner, 5);
    if (!outline) {
        ErrorBoxId(323);
        return 1;
    }
    outline->SetColor(kLineColor);
    outline->SetLineStyle(style);
    if (Place(outline, layer)) *made = outline;
    return 0;
}

bool CDxf::ReadVertex(CPoint3d& point, double& bulge)
{
    bulge = 0;
    while (!ReadPair()) {
        if (m_Value == "SEQEND") return false;
        if (m_Code == 0) {
            if (m_Value == "VERTEX") return true;
            // The end of the file ends the vertices too (no SEQEND).
            if (m_Value == "EOF") return false;
            continue;
        }
        switch (m_Code) {
        case 10: point.x = Number(); break;
        case 20: point.y = Number(); break;
        case 30: point.z = Number(); break;
        case 42: bulge = std::clamp(Number(), -kMaxBulge, kMaxBulge); break;
        default: break;
        }
    }
    return false;
}

int CDxf::ReadPolyline(CFigure** made)
{
    CLine list(1);
    if (list.np() != 1) return 1;
    list.m_Points[0] = CPoint3d(0, 0, 0);
    WORD style = LineTypeByName("CONTINUOUS");
    DWORD layer = m_pDoc->m_CurrentLayer;
    bool closed = false;
    bool vertices = false;
    while (!ReadPair()) {
        if (m_Value == "SEQEND") break;
        if (m_Code == 0) {
            // Any other entity ends a polyline that has no vertices.
            vertices = m_Value == "VERTEX";
            break;
        }
        switch (m_Code) {
        case 6: style = LineTypeByName(m_Value.c_str()); break;
        case 8: layer = LayerByName(m_Value.c_str()); break;
        case 70: closed = m_Value.find_first_not_of(' ') != std::string::npos && LeadingCode(m_Value.data(), m_Value.data() + m_Value.size()) == 1; break;
        // The elevation of a plane polyline: the z of vertices that give none.
        case 30: list.m_Points[0].z = Number(); break;
        default: break;
        }
    }
    // A bulge bends the segment from its vertex to the next one; a segment
    // of no length has no arc.
    auto bulge = [&list](double g) {
        if (g == 0.0 || list.np() < 2) return 0;
        const int from = list.np() - 2;
        const double za = list.m_Points[from].z, zb = list.m_Points[from + 1].z;
        if (lineutil::Dist3d(list.m_Points[from], list.m_Points[from + 1]) <= 1e-9) return 0;
        if (list.BulgeLastSegment(g)) return 1;
        // The arc is laid out in plan at z 0: its points take the z of its
        // ends, in proportion along it.
        double total = 0;
        for (int i = from + 1; i < list.np(); ++i)
            total += std::hypot(list.m_Points[i].x - list.m_Points[i - 1].x, list.m_Points[i].y - list.m_Points[i - 1].y);
        double run = 0;
        list.m_Points[from].z = za;
        for (int i = from + 1; i < list.np(); ++i) {
            run += std::hypot(list.m_Points[i].x - list.m_Points[i - 1].x, list.m_Points[i].y - list.m_Points[i - 1].y);
            list.m_Points[i].z = total > 0 ? za + (zb - za) * run / total : zb;
        }
        return 0;
    };
    double lastBulge = 0;
    if (vertices) {
        CPoint3d next(0, 0, list.m_Points[0].z);
        bool more = ReadVertex(list.m_Points[0], lastBulge);
        while (more) {
            double b = 0;
            more = ReadVertex(next, b);
            if (list.AddPoint(next)) return 1;
            if (bulge(lastBulge)) return 1;
            lastBulge = b;
        }
    }
    if (closed) {
        if (list.Close()) return 1;
        // The last vertex's bulge bends the closing segment; an open
        // polyline has no segment after its last vertex.
        if (bulge(lastBulge)) return 1;
    }
    auto* polyline = new (std::nothrow) CLineFig(&list);
    if (!polyline) {
        ErrorBoxId(323);
        return 1;
    }
    polyline->SetLineStyle(style);
    if (!Place(polyline, layer)) return 0;
    polyline->RemoveShortSegments(0.02);
    *made = polyline;
    return 0;
}

namespace {

// The object coordinate system of an entity with the extrusion direction n
// (DXF's arbitrary axis rule): its x axis, y axis and n itself.
struct Ocs {
    CPoint3d ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};
    explicit Ocs(CPoint3d n)
    {
        const double len = n.Length();
        if (!(len > 0) || !std::isfinite(len)) return;
        n = n * (1.0 / len);
        auto cross = [](const CPoint3d& a, const CPoint3d& b) {
            return CPoint3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        };
        CPoint3d x = std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64 ? cross(CPoint3d(0, 1, 0), n)
                                                                             : cross(CPoint3d(0, 0, 1), n);
        x = x * (1.0 / x.Length());
        CPoint3d y = cross(n, x);
        y = y * (1.0 / y.Length());
        ax = x, ay = y, az = n;
    }
    CPoint3d World(const CPoint3d& p) const { return ax * p.x + ay * p.y + az * p.z; }
};

}  // namespace

int CDxf::ReadCircle(CFigure** made)
{
    CPoint3d centre(0, 0, 0), normal(0, 0, 1);
    double radius = 10.0;
    DWORD layer = m_pDoc->m_CurrentLayer;
    while (!ReadPair() && m_Code != 0) {
        switch (m_Code) {
        case 10: centre.x = Number(); break;
        case 20: centre.y = Number(); break;
        case 30: centre.z = Number(); break;
        case 40: radius = Number(); break;
        case 8: layer = LayerByName(m_Value.c_str()); break;
        case 210: normal.x = Number(); break;
        case 220: normal.y = Number(); break;
        case 230: normal.z = Number(); break;
        default: break;
        }
    }
    if (!(radius > 0)) return 0;
    // The centre is given in the circle's own plane, whose normal is the
    // extrusion direction. A circle turned out of the xy planes is held by
    // splines.
    const Ocs ocs(normal);
    centre = ocs.World(centre);
    if (std::fabs(ocs.az.z) < 1 - 1e-12) {
        double worst = 0;
        auto splines = exact::SplinesAlong(
            [&](double t, bool, CPoint3d& p, CPoint3d& d) {
                p = centre + (ocs.ax * std::cos(t) + ocs.ay * std::sin(t)) * radius;
                d = (ocs.ay * std::cos(t) - ocs.ax * std::sin(t)) * radius;
                return true;
            },
            {0, std::numbers::pi / 2, std::numbers::pi, 1.5 * std::numbers::pi, 2 * std::numbers::pi}, &worst);
        return PlaceSplines("CIRCLE", splines, worst, layer, made);
    }
    auto* circle = new (std::nothrow) CCircle3D(centre, radius);
    if (!circle) {
        ErrorBoxId(323);
        return 1;
    }
    if (Place(circle, layer)) *made = circle;
    return 0;
}

int CDxf::ReadArc(CFigure** made)
{
    CPoint3d centre(0, 0, 0), normal(0, 0, 1);
    double radius = 10.0, a0 = 0.0, a1 = 90.0;
    DWORD layer = m_pDoc->m_CurrentLayer;
    while (!ReadPair() && m_Code != 0) {
        switch (m_Code) {
        case 10: centre.x = Number(); break;
        case 20: centre.y = Number(); break;
        case 30: centre.z = Number(); break;
        case 40: radius = Number(); break;
        case 50: a0 = Number(); break;
        case 51: a1 = Number(); break;
        case 8: layer = LayerByName(m_Value.c_str()); break;
        case 210: normal.x = Number(); break;
        case 220: normal.y = Number(); break;
        case 230: normal.z = Number(); break;
        default: break;
        }
    }
    if (!(radius > 0)) return 0;
    const double k = std::numbers::pi / 180.0;
    // Centre and angles are in the arc's own plane, whose normal is the
    // extrusion direction: counter-clockwise about it from a0 to a1.
    const Ocs ocs(normal);
    if (ocs.az.z < -1 + 1e-12) {
        // Seen from below (a mirrored arc): x turns over and the arc runs
        // the other way.
        centre = ocs.World(centre);
        const double m0 = 180.0 - a1, m1 = 180.0 - a0;
        a0 = m0, a1 = m1;
    } else if (ocs.az.z < 1 - 1e-12) {
        const CPoint3d c = ocs.World(centre);
        double t0 = a0 * k, t1 = a1 * k;
        if (!std::isfinite(t0) || !std::isfinite(t1)) return 0;
        while (t1 <= t0) t1 += 2 * std::numbers::pi;
        const int quarters = std::max(1, static_cast<int>(std::ceil((t1 - t0) / (std::numbers::pi / 2) - 1e-9)));
        std::vector<double> breaks;
        for (int q = 0; q <= quarters; ++q) breaks.push_back(t0 + (t1 - t0) * q / quarters);
        double worst = 0;
        auto splines = exact::SplinesAlong(
            [&](double t, bool, CPoint3d& p, CPoint3d& d) {
                p = c + (ocs.ax * std::cos(t) + ocs.ay * std::sin(t)) * radius;
                d = (ocs.ay * std::cos(t) - ocs.ax * std::sin(t)) * radius;
                return true;
            },
            breaks, &worst);
        return PlaceSplines("ARC", splines, worst, layer, made);
    }
    // The smart line's segments lie in its plane: the arc is made at z 0
    // and the line lifted to the centre's height.
    const CPoint3d flat(centre.x, centre.y, 0);
    const CPoint3d start(centre.x + radius * std::cos(a0 * k), centre.y + radius * std::sin(a0 * k), 0);
    const CPoint3d end(centre.x + radius * std::cos(a1 * k), centre.y + radius * std::sin(a1 * k), 0);
    auto* line = new (std::nothrow) CSmartLine();
    auto* arc = new (std::nothrow) CArc(flat, start, end);
    if (!line || !arc) {
        delete line;
        delete arc;
        ErrorBoxId(323);
        return 1;
    }
    arc->ToggleDirection();
    if (line->AddLink(arc) != 0) {
        delete arc;
        delete line;
        return 0;
    }
    if (!Place(line, layer)) return 0;
    if (centre.z != 0) line->Move(CPoint3d(0, 0, 1), centre.z * (m_pDoc->m_ImportInches == 1 ? m_dInchFactor : 1.0));
    *made = line;
    return 0;
}

namespace {

// A character of the Basic Multilingual Plane as UTF-8.
void AppendUtf8(std::string& out, unsigned long c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | ((c >> 12) & 0x0F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A one-line text holds what its code page lacks as \U+XXXX (four hex
// digits); anything else after a backslash is text.
std::string UnicodeEscapes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "\\U+") == 0 && i + 7 <= text.size()) {
            unsigned long code = 0;
            const char* digits = text.data() + i + 3;
            const auto read = std::from_chars(digits, digits + 4, code, 16);
            if (read.ec == std::errc() && read.ptr == digits + 4 && code != 0) {
                AppendUtf8(out, code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The drawing codes of a text: %%c is the diameter sign (how this program
// writes it too), %%d the degree, %%p plus-minus, %%% a percent sign and
// %%nnn the code page's character nnn; %%u, %%o and %%k switch under-,
// over- and strike-through lining, which a text figure does not keep.
// Anything else after %% stays as it was.
std::string DrawingCodes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 2 >= text.size() || text[i + 1] != '%') {
            out += text[i];
            continue;
        }
        const char k = text[i + 2];
        switch (k) {
        case 'c':
        case 'C': out += "\xC3\x98"; break;
        case 'd':
        case 'D': out += "\xC2\xB0"; break;
        case 'p':
        case 'P': out += "\xC2\xB1"; break;
        case '%': out += '%'; break;
        case 'u':
        case 'U':
        case 'o':
        case 'O':
        case 'k':
        case 'K': break;
        default:
            if (i + 4 < text.size() && std::isdigit(static_cast<unsigned char>(k)) &&
                std::isdigit(static_cast<unsigned char>(text[i + 3])) &&
                std::isdigit(static_cast<unsigned char>(text[i + 4]))) {
                const int code = (k - '0') * 100 + (text[i + 3] - '0') * 10 + (text[i + 4] - '0');
                if (code >= 32 && code < 256) {
                    out += Cp1251ToUtf8(std::string(1, static_cast<char>(code)));
                    i += 4;
                    continue;
                }
            }
            out += "%%";
            i += 1;
            continue;
        }
        i += 2;
    }
    return out;
}

}  // namespace

int CDxf::ReadText(CFigure** made)
{
    std::string text;
    CPoint3d point(0, 0, 0);
    int height = 10;
    int angle = 0;
    DWORD layer = m_pDoc->m_CurrentLayer;
    while (!ReadPair() && m_Code != 0) {
        switch (m_Code) {
        case 1: text = m_Value.substr(0, 1024); break;
        case 8: layer = LayerByName(m_Value.c_str()); break;
        case 10: point.x = Number(); break;
        case 20: point.y = Number(); break;
        case 30: point.z = Number(); break;
        case 40: height = static_cast<int>(std::clamp(Number(), -1e6, 1e6)); break;
        // Whole degrees, in tenths: 45.7 degrees is 450.
        case 50: angle = static_cast<int>(std::clamp(Number(), -1e6, 1e6)) * 10; break;
        default: break;
        }
    }
    if (text.empty() || !g_TextMaker) return 0;
    CFigure* figure = g_TextMaker(DrawingCodes(UnicodeEscapes(Cp1251ToUtf8(text))).c_str(), point, height, angle);
    if (!figure) return 0;
    if (Place(figure, layer)) *made = figure;
    return 0;
}

namespace {

// MTEXT's text without its formatting: paragraphs become lines, groups,
// font, height, colour and other switches vanish, stacked fractions read
// a/b, and \U+XXXX escapes become their characters.
std::string PlainMText(const std::string& raw)
{
    std::string out;
    auto utf8 = [&out](unsigned long c) { AppendUtf8(out, c); };
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '{' || c == '}') continue;
        if (c != '\\' || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        const char k = raw[++i];
        switch (k) {
        case 'P':
        case 'X': out += '\n'; break;
        case '~': out += ' '; break;
        case '\\':
        case '{':
        case '}': out += k; break;
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k': break;
        case 'U':
            if (i + 5 < raw.size() + 0 && raw[i + 1] == '+') {
                unsigned long code = 0;
                const auto r = std::from_chars(raw.data() + i + 2, raw.data() + std::min(raw.size(), i + 6), code, 16);
                if (r.ec == std::errc()) {
                    utf8(code);
                    i = static_cast<size_t>(r.ptr - raw.data()) - 1;
                    break;
                }
            }
            out += "\\U";
            break;
        case 'S': {
            // A stacked fraction up to ';': numerator, ^ / or #, denominator.
            const size_t end = raw.find(';', i);
            std::string stack = raw.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            for (char& ch : stack)
                if (ch == '^' || ch == '#') ch = '/';
            out += stack;
            i = end == std::string::npos ? raw.size() : end;
            break;
        }
        case 'f':
        case 'F':
        case 'H':
        case 'W':
        case 'Q':
        case 'T':
        case 'A':
        case 'C':
        case 'c':
        case 'p': {
            // A switch with an argument up to ';'.
            const size_t end = raw.find(';', i);
            i = end == std::string::npos ? raw.size() : end;
            break;
        }
        default:
            // Not a switch: the backslash is text (a path, say).
            out += '\\';
            out += k;
            break;
        }
    }
    return out;
}

}  // namespace

int CDxf::ReadPoint(CFigure** made)
{
    CPoint3d p(0, 0, 0);
    DWORD layer = m_pDoc->m_CurrentLayer;
    while (!ReadPair() && m_Code != 0) {
        switch (m_Code) {
        case 10: p.x = Number(); break;
        case 20: p.y = Number(); break;
        case 30: p.z = Number(); break;
        case 8: layer = LayerByName(m_Value.c_str()); break;
        default: break;
        }
    }
    auto* point = new (std::nothrow) CAPoint3d(p);
    if (!point) {
        ErrorBoxId(323);
        return 1;
    }
    if (Place(point, layer)) *made = point;
    return 0;
}

int CDxf::ReadLwPolyline(CFigure** made)
{
    // Vertices in the entity's own plane (x, y at its elevation), each with
    // the bulge of the segment that leaves it; widths cannot be kept.
    std::vector<CPoint3d> points;
    std::vector<double> bulges;
    WORD style = LineTypeByName("CONTINUOUS");
    DWORD layer = m_pDoc->m_CurrentLayer;
    double elevation = 0;
    bool closed = false;
    CPoint3d normal(0, 0, 1);
    while (!ReadPair() && m_Code != 0) {
        switch (m_Code) {
        case 6: style = LineTypeByName(m_Value.c_str()); break;
        case 8: layer = LayerByName(m_Value.c_str()); break;
        case 38: elevation = Number(); break;
        case 70: closed = (LeadingCode(m_Value.data(), m_Value.data() + m_Value.size()) & 1) != 0; break;
        case 10:
            if (points.size() < 1000000) {
                points.emplace_back(Number(), 0, 0);
                bulges.push_back(0);
            }
            break;
        case 20:
            if (!points.empty()) points.back().y = Number();
            break;
        case 42:
            if (!bulges.empty()) bulges.back() = std::clamp(Number(), -kMaxBulge, kMaxBulge);
            break;
        case 210: normal.x = Number(); break;
        case 220: normal.y = Number(); break;
        case 230: normal.z = Number(); break;
        default: break;
        }
    }
    if (points.empty()) return 0;
    CLine list(1);
    if (list.np() != 1) return 1;
    list.m_Points[0] = CPoint3d(points[0].x, points[0].y, elevation);
    auto bulge = [&list](double g) {
        if (g == 0.0 || list.np() < 2) return 0;
        if (lineutil::Dist3d(list.m_Points[list.np() - 2], list.m_Points[list.np() - 1]) <= 1e-9) return 0;
        return list.BulgeLastSegment(g);
    };
    for (size_t i = 1; i < points.size(); ++i) {
        if (list.AddPoint(CPoint3d(points[i].x, points[i].y, elevation))) return 1;
        if (bulge(bulges[i - 1])) return 1;
    }
    if (closed && points.size() > 1) {
        if (list.Close()) return 1;
        if (bulge(bulges.back())) return 1;
    }
    // The arcs were laid out in the entity's plane; the plane is then put
    // where its extrusion direction says.
    // (The arcs' points are laid out at z 0: every point takes the
    // elevation.)
    const Ocs ocs(normal);
    for (int i = 0; i < list.np(); ++i) {
        list.m_Points[i].z = elevation;
        list.m_Points[i] = ocs.World(list.m_Points[i]);
    }
    auto* polyline = new (std::nothrow) CLineFig(&list);
    if (!polyline) {
        ErrorBoxId(323);
        return 1;
    }
    polyline->SetLineStyle(style);
    if (!Place(polyline, layer)) return 0;
    polyline->RemoveShortSegments(0.02);
    *made = polyline;
    return 0;
}

int CDxf::PlaceSplines(const char* kind, std::vector<std::unique_ptr<CCubSpline>>& splines, double worst,
                       DWORD layer, CFigure** made)
{
    if (splines.empty()) {
        Skip(std::string(kind) + " (неверные данные)");
        return 0;
    }
    if (worst > 0.001) Skip(std::string(kind) + " (приближён грубее 0,001 мм)");
    for (auto& spline : splines) {
        CCubSpline* s = spline.release();
        if (!Place(s, layer)) continue;
        if (!*made) *made = s;
    }
    return 0;
}

int CDxf::ReadEllipse(CFigure** made)
{
    CPoint3d centre(0, 0, 0), major(1, 0, 0), normal(0, 0, 1);
    double ratio = 1, t0 = 0, t1 = 2 * std::numbers::pi;
    DWORD layer = m_pDoc->m_CurrentLayer;
    while (!ReadPair() && m_Code != 0) {
        switch (m_Code) {
        case 10: centre.x = Number(); break;
        case 20: centre.y = Number(); break;
        case 30: centre.z = Number(); break;
        case 11: major.x = Number(); break;
        case 21: major.y = Number(); break;
        case 31: major.z = Number(); break;
        case 40: ratio = Number(); break;
        case 41: t0 = Number(); break;
        case 42: t1 = Number(); break;
        case 210: normal.x = Number(); break;
        case 220: normal.y = Number(); break;
        case 230: normal.z = Number(); break;
        case 8: layer = LayerByName(m_Value.c_str()); break;
        default: break;
        }
    }
    // The minor axis is the major one turned a quarter about the normal
    // and shortened by the ratio; the ellipse runs counter-clockwise about
    // the normal from t0 to t1.
    const double nl = normal.Length();
    if (!(major.Length() > 0) || !(ratio > 0) || !(nl > 0) || !std::isfinite(t0) || !std::isfinite(t1)) {
        Skip("ELLIPSE (неверные данные)");
        return 0;
    }
    const CPoint3d n = normal * (1.0 / nl);
    const CPoint3d minor = CPoint3d(n.y * major.z - n.z * major.y, n.z * major.x - n.x * major.z,
                                    n.x * major.y - n.y * major.x) *
                           ratio;
    while (t1 <= t0) t1 += 2 * std::numbers::pi;
    if (t1 - t0 > 2 * std::numbers::pi) t1 = t0 + 2 * std::numbers::pi;
    const int quarters = std::max(1, static_cast<int>(std::ceil((t1 - t0) / (std::numbers::pi / 2) - 1e-9)));
    std::vector<double> breaks;
    for (int q = 0; q <= quarters; ++q) breaks.push_back(t0 + (t1 - t0) * q / quarters);
    double worst = 0;
    auto splines = exact::SplinesAlong(
        [&](double t, bool, CPoint3d& p, CPoint3d& d) {
            p = centre + major * std::cos(t) + minor * std::sin(t);
            d = minor * std::cos(t) - major * std::sin(t);
            return true;
        },
        breaks, &worst);
    return PlaceSplines("ELLIPSE", splines, worst, layer, made);
}

int CDxf::ReadSpline(CFigure** made)
{
    int degree = 3;
    std::vector<double> knots, weights;
    std::vector<CPoint3d> control, fit;
    DWORD layer = m_pDoc->m_CurrentLayer;
    constexpr size_t kMost = 1000000;
    while (!ReadPair() && m_Code != 0) {
        switch (m_Code) {
        case 8: layer = LayerByName(m_Value.c_str()); break;
        case 71: degree = LeadingCode(m_Value.data(), m_Value.data() + m_Value.size()); break;
        case 40:
            if (knots.size() < kMost) knots.push_back(Number());
            break;
        case 41:
            if (weights.size() < kMost) weights.push_back(Number());
            break;
        case 10:
            if (control.size() < kMost) control.emplace_back(Number(), 0, 0);
            break;
        case 20:
            if (!control.empty()) control.back().y = Number();
            break;
        case 30:
            if (!control.empty()) control.back().z = Number();
            break;
        case 11:
            if (fit.size() < kMost) fit.emplace_back(Number(), 0, 0);
            break;
        case 21:
            if (!fit.empty()) fit.back().y = Number();
            break;
        case 31:
            if (!fit.empty()) fit.back().z = Number();
            break;
        default: break;
        }
    }
    if (control.empty() && fit.size() >= 2) {
        // Only the points it passes through: the spline through them.
        auto* spline = new (std::nothrow) CCubSpline(fit.data(), static_cast<int>(fit.size()));
        if (!spline) {
            ErrorBoxId(323);
            return 1;
        }
        if (spline->NodeCount() != static_cast<int>(fit.size()) || spline->Rebuild() != 0) {
            delete spline;
            Skip("SPLINE (неверные данные)");
            return 0;
        }
        if (Place(spline, layer)) *made = spline;
        return 0;
    }
    if (weights.size() != control.size()) weights.assign(control.size(), 1.0);
    if (degree < 1 || degree > 25) {
        Skip("SPLINE (неверные данные)");
        return 0;
    }
    const exact::NurbsCurve curve(degree, knots, weights, control);
    if (!curve.Valid()) {
        Skip("SPLINE (неверные данные)");
        return 0;
    }
    const std::vector<double> breaks = curve.Breaks(curve.First(), curve.Last());
    if (degree == 1) {
        // Straight between its knots: a polyline holds it exactly.
        std::vector<CPoint3d> points;
        for (double u : breaks) {
            CPoint3d p, d;
            if (curve.At(u, false, p, d) && (points.empty() || p.DistanceTo(points.back()) > 1e-12)) points.push_back(p);
        }
        if (points.size() < 2) return 0;
        auto* polyline = new (std::nothrow) CLineFig(points.data(), static_cast<int>(points.size()));
        if (!polyline) {
            ErrorBoxId(323);
            return 1;
        }
        if (Place(polyline, layer)) *made = polyline;
        return 0;
    }
    double worst = 0;
    auto splines = exact::SplinesAlong(
        [&curve](double u, bool fromLeft, CPoint3d& p, CPoint3d& d) { return curve.At(u, fromLeft, p, d); }, breaks,
        &worst);
    return PlaceSplines("SPLINE", splines, worst, layer, made);
}

int CDxf::ReadMText(CFigure** made)
{
    std::string chunks, last;
    CPoint3d at(0, 0, 0);
    double height = 2.5, width = 0;
    int attach = 1;
    DWORD layer = m_pDoc->m_CurrentLayer;
    while (!ReadPair() && m_Code != 0) {
        switch (m_Code) {
        case 1: last = m_Value; break;
        case 3:
            if (chunks.size() < (1u << 20)) chunks += m_Value;
            break;
        case 8: layer = LayerByName(m_Value.c_str()); break;
        case 10: at.x = Number(); break;
        case 20: at.y = Number(); break;
        case 30: at.z = Number(); break;
        case 40: height = Number(); break;
        case 41: width = Number(); break;
        case 71: attach = LeadingCode(m_Value.data(), m_Value.data() + m_Value.size()); break;
        default: break;
        }
    }
    const std::string text = PlainMText(DrawingCodes(Cp1251ToUtf8(chunks + last)));
    if (text.find_first_not_of(" \n") == std::string::npos) return 0;
    if (!g_MultiTextMaker) {
        Skip("MTEXT");
        return 0;
    }
    // The text's rectangle: its lines a line and a half of the height
    // apart, as wide as the reference width or, without one, as its
    // longest line; placed by the attachment point (1-3 top, 4-6 middle,
    // 7-9 bottom; left, centre, right).
    height = std::clamp(std::isfinite(height) && height > 0 ? height : 2.5, 0.01, 1e6);
    size_t lines = 1, longest = 0, run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lines;
            run = 0;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            longest = std::max(longest, ++run);
        }
    }
    const double w = width > 0 && std::isfinite(width) ? width : std::max<double>(1, longest) * height * 0.8;
    const double h = static_cast<double>(lines) * height * 1.5;
    if (attach < 1 || attach > 9) attach = 1;
    const int column = (attach - 1) % 3, row = (attach - 1) / 3;
    const double left = at.x - column * w / 2, top = at.y + row * h / 2;
    CFigure* figure = g_MultiTextMaker(text.c_str(), CPoint3d(left, top - h, at.z), CPoint3d(left + w, top, at.z),
                                       std::max(1, static_cast<int>(std::lround(height))));
    if (!figure) return 0;
    if (Place(figure, layer)) *made = figure;
    return 0;
}

int CDxf::ReadLayer()
{
    std::string name;
    bool named = false;
    long colour = 11842740;
    while (!ReadPair() && m_Code != 0) {
        if (m_Code == 2) {
            name = m_Value;
            named = true;
        } else if (m_Code == 62) {
            colour = static_cast<long>(std::clamp(Number(), -1e9, 1e9));
        }
    }
    if (!named) return 0;
    CLayer* layer = m_pDoc->AddLayerByName(Cp1251ToUtf8(name).c_str());
    if (!layer) return 1;
    if (colour < 0)
        layer->m_Visible = 0;
    else
        layer->m_Spare = static_cast<DWORD>(colour);
    return 0;
}

// Figures a copy of the group would add (itself, its members, nested
// groups counted through). A block's count is kept once worked out, and a
// copy's is the count of what it copied, so an INSERT costs its own walk
// only once per block, not once per copy: blocks of blocks count in time
// linear in the blocks, however many figures they stand for. A nesting
// deeper than any block's (a damaged document's groups, a ring) counts as
// too many and is not kept.
long CDxf::CopySize(CGroup* group, int depth)
{
    if (!group || depth > 64) return kTooMany;
    if (const auto it = m_CopySizes.find(group); it != m_CopySizes.end()) return it->second;
    long n = 1;
    for (int i = 0; i < group->GetNumElements() && n < kTooMany; ++i) {
        const CElementGroup r = group->GetElementRecord(i);
        CFigure* member = m_pDoc->GetFigure(r.PartID, r.ID);
        if (!member || member == group) continue;
        if (auto* sub = DynamicDowncast<CGroup>(member))
            n = std::min(kTooMany, n + CopySize(sub, depth + 1));
        else
            ++n;
    }
    if (n < kTooMany) m_CopySizes[group] = n;
    return n;
}

// A block being read took a member: its count and those of the blocks it
// is nested in are no longer right.
void CDxf::Grown(CGroup* block)
{
    for (int step = 0; block && step <= kMaxBlockDepth; ++step) {
        m_CopySizes.erase(block);
        const auto up = m_BlockParents.find(block);
        block = up == m_BlockParents.end() ? nullptr : up->second;
    }
}

// Every member a block takes is a figure just made (an entity, a nested
// block, a copy), in no group yet: it cannot be in the block already nor
// hold it, so it is listed without the searches that adding to a group of
// unknown figures needs (they walk the document or the member's tree).
void CDxf::AddMember(CGroup* block, CFigure* member)
{
    if (block->GetNumElements() == 0) block->m_Layer = member->m_Layer;
    CElementGroup ref;
    ref.PartID = member->m_PartID;
    ref.ID = member->m_ID;
    block->AddElementRecord(ref);
    member->m_Flags |= FIG_GROUPED;
    Grown(block);
}

int CDxf::ReadBlock(CFigure** made)
{
    auto* group = new (std::nothrow) CGroup();
    if (!group) {
        ErrorBoxId(323);
        return 1;
    }
    if (m_pDoc->AddFigure(group, 0) != 0) {
        delete group;
        return 0;
    }
    ++m_BlockDepth;
    CGroup* const outer = m_Reading;
    if (outer) m_BlockParents[group] = outer;
    m_Reading = group;
    DWORD layer = m_pDoc->m_CurrentLayer;
    int result = 0;
    auto ends = [this] { return m_Value == "ENDBLK" || (m_Code == 0 && m_Value == "EOF"); };
    while (!result && !ReadPair()) {
        if (ends()) break;
        if (m_Code == 2) {
            group->m_Name = Cp1251ToUtf8(m_Value).c_str();
            // A group the document held before, or an earlier block, of the
            // same name stays the one INSERT finds.
            m_Blocks.emplace(group->m_Name.GetString(), group);
        }
        else if (m_Code == 8) layer = LayerByName(m_Value.c_str());
        while (m_Code == 0 && !ends()) {
            CFigure* member = nullptr;
            if (Dispatch(true, &member) == kStop) {
                result = 1;
                break;
            }
            if (member) AddMember(group, member);
        }
        if (ends()) break;
    }
    --m_BlockDepth;
    m_Reading = outer;
    if (result) return 1;
    group->SetLayer(layer);
    // A block is a hidden template that INSERT copies.
    group->Hide();
    *made = group;
    return 0;
}

int CDxf::ReadInsert(CFigure** made)
{
    SInsert insert;
    insert.owner = m_Reading;
    while (!ReadPair() && m_Code != 0) {
        switch (m_Code) {
        case 2: insert.name = m_Value.substr(0, 180); break;
        case 8: insert.layer = LayerByName(m_Value.c_str()); break;
        case 10: insert.at.x = Number(); break;
        case 20: insert.at.y = Number(); break;
        case 30: insert.at.z = Number(); break;
        case 41: insert.kx = Number(); break;
        case 42: insert.ky = Number(); break;
        case 43: insert.kz = Number(); break;
        case 50: insert.angle = Number(); break;
        default: break;
        }
    }
    CGroup* group = FindBlock(Cp1251ToUtf8(insert.name));
    if (!group) {
        // Perhaps a block further on: placed when the blocks are read.
        m_Waiting.push_back(insert);
        return 0;
    }
    *made = Insert(insert, group);
    return 0;
}

CGroup* CDxf::Insert(const SInsert& insert, CGroup* group)
{
    // Blocks of blocks grow geometrically: beyond the budget an INSERT is
    // dropped rather than filling the memory.
    const long size = CopySize(group, 0);
    if (size > m_CopyBudget) {
        Skip("INSERT (копий блока больше, чем допустимо)");
        return nullptr;
    }
    ++m_Inserts;
    if (!AllowCopy(size)) {
        Skip("INSERT (пропущено по ответу \"Нет\")");
        return nullptr;
    }
    m_CopyBudget -= size;
    m_Copied += size;
    const DWORD layer = insert.layer == 0 ? group->m_Layer : insert.layer;
    // The members were converted when the block was read; the insertion
    // point is in the file's inches too.
    CPoint3d at = insert.at;
    if (m_pDoc->m_ImportInches == 1) at = at * m_dInchFactor;
    CGroup* copy = m_pDoc->CopyGroup(group);
    if (!copy) return nullptr;
    m_CopySizes[copy] = size;
    // A copy made inside a block being read takes the block's layer and is
    // hidden with the whole block when the block ends; showing it and
    // setting its layer here as well walked every copy twice more.
    if (!(insert.owner && insert.owner == m_Reading)) {
        copy->Show();
        copy->SetLayer(layer);
    }
    if (insert.kx != 1.0 || insert.ky != 1.0 || insert.kz != 1.0)
        copy->Scale(CPoint3d(0, 0, 0), insert.kx, insert.ky, insert.kz);
    const CPoint3d origin(0, 0, 0);
    if (!(at == origin)) copy->MoveTo(origin, at);
    if (insert.angle != 0.0)
        copy->Rotate(at, CPoint3d(at.x, at.y, at.z + 100.0), insert.angle * std::numbers::pi / 180.0);
    return copy;
}

void CDxf::PlaceWaitingInserts()
{
    // A waiting insert of a block that itself waits for another is placed
    // after it, so that its copy holds the whole; blocks that name each
    // other in a ring never settle and are counted as missing.
    auto waits = [this](const CGroup* block) {
        for (const SInsert& w : m_Waiting)
            if (w.owner == block) return true;
        return false;
    };
    bool placed = true;
    while (placed && !m_Waiting.empty()) {
        placed = false;
        for (size_t i = 0; i < m_Waiting.size(); ++i) {
            CGroup* block = FindBlock(Cp1251ToUtf8(m_Waiting[i].name));
            if (!block || waits(block)) continue;
            const SInsert insert = m_Waiting[i];
            m_Waiting.erase(m_Waiting.begin() + static_cast<ptrdiff_t>(i));
            placed = true;
            CGroup* copy = Insert(insert, block);
            if (copy) {
                ++m_ReadCounts["INSERT"];
                if (insert.owner) {
                    // A member of a block is part of its hidden template.
                    AddMember(insert.owner, copy);
                    copy->Hide();
                }
            }
            break;
        }
    }
    for (size_t i = 0; i < m_Waiting.size(); ++i) Skip("INSERT (нет блока)");
    m_Waiting.clear();
}

// The document's first group of the name, as CVexoDoc::FindGroupByName
// gives it, without walking every figure for each INSERT: the groups the
// document held are filed as an import starts, the blocks as they are read.
CGroup* CDxf::FindBlock(const std::string& name)
{
    const auto it = m_Blocks.find(name);
    if (it == m_Blocks.end()) return nullptr;
    // A block renamed by a second name pair is no longer found by its first.
    if (it->second->m_Name.GetString() == name) return it->second;
    return m_pDoc->FindGroupByName(name.c_str());
}

// What the file describes is the document as it was, every entity read
// and every INSERT as one figure; the copies beyond that are what blocks of
// blocks multiply. Past kMaxGrowth times what the file describes the user
// is asked once; when the answer is no, copies stop short of that limit
// (later entities still count, so a later small insert may still fit).
bool CDxf::AllowCopy(long size)
{
    const long now = m_pDoc->GetNumFigure(0);
    const long described = std::max(1L, now - m_Copied + m_Inserts);
    if (now + size <= kMaxGrowth * described) return true;
    if (m_GrowthAnswer == 0) {
        const CString question = FormatString(
            "Вставки блоков из файла увеличат документ более чем в %ld раз: фигур станет больше %ld.\n"
            "Вставить все блоки? (Нет: вставки сверх этого будут пропущены.)",
            kMaxGrowth, kMaxGrowth * described);
        m_GrowthAnswer = AfxMessageBox(question.GetString(), MB_YESNO | MB_ICONQUESTION) == IDYES ? IDYES : IDNO;
    }
    if (m_GrowthAnswer == IDYES) return true;
    ++m_DroppedInserts;
    return false;
}

int CDxf::ImportBytes(const char* data, size_t size, CVexoDoc* doc)
{
    if (!doc) {
        ErrorBox("pDoci==NULL!");
        return 1;
    }
    m_pDoc = doc;
    m_p = data;
    m_End = data + size;
    m_nLine = 0;
    m_Code = 999;
    m_Value.clear();
    m_BlockDepth = 0;
    m_CopyBudget = 100000 + static_cast<long>(std::min<size_t>(size, 1u << 30) / 4);
    m_Blocks.clear();
    for (int i = 0, n = doc->GetNumFigure(0); i < n; ++i)
        if (auto* g = DynamicDowncast<CGroup>(doc->Get_Figure_by_index(i))) m_Blocks.emplace(g->m_Name.GetString(), g);
    m_CopySizes.clear();
    m_BlockParents.clear();
    m_Copied = 0;
    m_Inserts = 0;
    m_GrowthAnswer = 0;
    m_DroppedInserts = 0;
    m_Section.clear();
    m_Skipped.clear();
    m_ReadCounts.clear();
    m_SawDxf = false;
    m_LastName.clear();
    // Text is all a DXF reader can read: nothing at all, a binary DXF or a
    // DWG (a NUL among the first bytes) is refused rather than read as
    // nothing.
    const size_t head = std::min<size_t>(size, 4096);
    const bool blank = std::all_of(data, data + size, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    if (size == 0 || blank) {
        ErrorBox("Файл DXF пуст: читать нечего.");
        return 1;
    }
    if (std::memchr(data, '\0', head) || (size >= 18 && std::memcmp(data, "AutoCAD Binary DXF", 18) == 0)) {
        ErrorBox("Файл не является текстовым DXF (двоичный DXF или DWG) и не может быть прочитан. "
                 "Сохраните его как текстовый DXF.");
        return 1;
    }
    m_Waiting.clear();
    m_Reading = nullptr;
    int result = ReadAll(data, size);
    // An INSERT of the drawing ahead of the blocks, or a file without the
    // end of its blocks section.
    if (result == 0) PlaceWaitingInserts();
    m_Waiting.clear();
    if (result == 0 && !m_SawDxf) {
        ErrorBox("В файле нет данных DXF: ни одного раздела или объекта.");
        return 1;
    }
    if (result == 0) Report();
    return result;
}

int CDxf::ReadAll(const char* data, size_t size)
{
    // The status bar follows the bytes read (a line count would need a pass
    // of its own). Every so often the window gets a message through and the
    // user may stop the read: by time, not by bytes, since each message lets
    // the window refresh its commands, which costs more as figures pile up.
    struct ProgressEnd {
        ~ProgressEnd() { SetStatusProgress(-1); }
    } progressEnd;
    constexpr size_t kStepBytes = 64 * 1024;
    const char* nextStep = data;
    // A large file makes hundreds of megabytes of figures.
    CHeapGrowthScope heap;
    int shown = -1;
    // A poll that itself took long (the window's refresh grows with the
    // document) pushes the next one further off, so polling never takes more
    // than a fifth of the read.
    auto nextPoll = std::chrono::steady_clock::now();
    CurveClearStop();
    while (!ReadPair()) {
        while (m_Code == 0) {
            if (m_p >= nextStep) {
                nextStep = m_p + kStepBytes;
                heap.Grown();
                const int percent = static_cast<int>(static_cast<double>(m_p - data) * 100.0 / static_cast<double>(size));
                if (percent != shown) SetStatusProgress(shown = percent);
                const auto now = std::chrono::steady_clock::now();
                if (now >= nextPoll) {
                    if (CurvePollStop()) {
                        InfoBoxId(295);
                        return 1;
                    }
                    const auto took = std::chrono::steady_clock::now() - now;
                    nextPoll = now + std::max<std::chrono::steady_clock::duration>(m_PollInterval, 4 * took);
                }
            }
            const Step step = Dispatch(false, nullptr);
            if (step == kStop) return 1;
            if (step == kEnd) return 0;
        }
    }
    GetDocumentHooks().UpdateLayerCombo(m_pDoc, 1);
    return 0;
}

void CDxf::Skip(const std::string& kind) { ++m_Skipped[kind]; }

void CDxf::Report()
{
    const bool cut = m_LastName != "EOF";
    if (m_Skipped.empty() && !cut) return;
    std::string text;
    if (cut) text = "Файл DXF обрывается (нет строки EOF): прочитано то, что было до обрыва.";
    if (!m_Skipped.empty()) {
        if (!text.empty()) text += "\n";
        text += "Из файла DXF не прочитаны объекты:";
        for (const auto& [kind, count] : m_Skipped) {
            text += '\n';
            text += kind;
            text += FormatString(": %d", count).GetString();
        }
    }
    InfoBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
}

int CDxf::Import(const char* path, CVexoDoc* doc)
{
    if (!doc) {
        ErrorBox("pDoci==NULL!");
        return 1;
    }
    std::ifstream in(path ? path : "", std::ios::binary | std::ios::ate);
    if (!in) {
        ErrorBox("Problem to open file !");
        return 1;
    }
    // One read of the whole file into a buffer of its size: growing a
    // string byte by byte copies a large file several times over, and a
    // buffer cleared first writes the whole file's size once more.
    const std::streamoff size = in.tellg();
    std::unique_ptr<char[]> bytes;
    std::streamsize got = 0;
    if (size > 0) {
        bytes.reset(new (std::nothrow) char[static_cast<size_t>(size)]);
        if (!bytes) {
            ErrorBoxId(323);
            return 1;
        }
        in.seekg(0);
        in.read(bytes.get(), size);
        got = std::max<std::streamsize>(in.gcount(), 0);
    }
    return ImportBytes(bytes.get(), static_cast<size_t>(got), doc);
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Whether two edges run through the same points, either way round.
bool SameEdge(const CTrimLine& a, const CTrimLine& b)
{
    const int n = a.GetCount();
    if (n != b.GetCount() || n < 1) return false;
    auto near = [](const CTrimPoint* p, const CTrimPoint* q) {
        return std::fabs(p->x - q->x) < 1e-6 && std::fabs(p->y - q->y) < 1e-6 && std::fabs(p->z - q->z) < 1e-6;
    };
    bool forward = true, backward = true;
    for (int i = 0; i < n && (forward || backward); ++i) {
        forward = forward && near(a.GetNode(i), b.GetNode(i));
        backward = backward && near(a.GetNode(i), b.GetNode(n - 1 - i));
    }
    return forward || backward;
}

// The distance from p to the polyline.
double DistanceToPolyline(const CPoint3d& p, const std::vector<CPoint3d>& line)
{
    double best = line.empty() ? 1e300 : p.DistanceTo(line[0]);
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const CPoint3d d = line[i + 1] - line[i];
        const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
        const CPoint3d w = p - line[i];
        const double f = len2 > 0 ? std::clamp((w.x * d.x + w.y * d.y + w.z * d.z) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, p.DistanceTo(line[i] + d * f));
    }
    return best;
}

// The chord tolerance edges are written at; an edge within twice this of
// a curve written already is that curve.
constexpr double kSameCurve = 0.1;

// The edges of a surface as polylines on the layer; 1 when one cannot be
// written. Left out: an edge along a border of the grid that collapses to
// a point (a disc's centre, a cone's apex), the two borders of a closed
// grid's seam (the radius of a disc, the side line of a cylinder's
// mantle), which bound nothing, and an edge along a curve another face of
// the same solid has written already (written holds those).
int WriteSurfaceEdges(CSurface& surface, int layer, std::string& out, std::vector<std::vector<CPoint3d>>& written)
{
    if (surface.m_Edge.empty()) surface.BuildEdges();
    // The points the grid's borders collapse to, and how near an edge must
    // stay to one to be that point: a hundredth of the surface's size.
    std::vector<CPoint3d> points;
    double size = 0;
    if (surface.m_Cutout.empty() && surface.m_Nodes && surface.m_np > 1 && surface.m_nl > 1) {
        const int np = surface.m_np, nl = surface.m_nl;
        auto at = [&](int i, int j) { return surface.GetNodeAt(i, j)->Point(); };
        CPoint3d low = at(0, 0), high = low;
        for (int j = 0; j < nl; ++j)
            for (int i = 0; i < np; ++i) {
                const CPoint3d p = at(i, j);
                low = CPoint3d(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
                high = CPoint3d(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
            }
        size = low.DistanceTo(high);
        // A refit pulls a collapsed border a little apart, so that the
        // surface has a normal there.
        auto collapsed = [&](int i0, int j0, int di, int dj, int n) {
            for (int k = 1; k < n; ++k)
                if (at(i0 + k * di, j0 + k * dj).DistanceTo(at(i0, j0)) > 0.01 * size) return;
            points.push_back(at(i0, j0));
        };
        collapsed(0, 0, 1, 0, np);
        collapsed(0, nl - 1, 1, 0, np);
        collapsed(0, 0, 0, 1, nl);
        collapsed(np - 1, 0, 0, 1, nl);
    }
    const CTrimLineList& edges = surface.m_Edge;
    for (size_t i = 0; i < edges.size(); ++i) {
        CTrimLine* edge = edges[i];
        if (!edge || edge->GetCount() < 2) continue;
        // The polyline the edge is written as.
        std::unique_ptr<CLine> polyline(edge->ToPolyline(kSameCurve));
        if (!polyline) return 1;
        std::vector<CPoint3d> line;
        for (int k = 0; k < polyline->np(); ++k) line.push_back(*polyline->GetPoint(k));
        bool atPoint = false;
        for (const CPoint3d& c : points) {
            bool near = true;
            for (const CPoint3d& p : line) near = near && p.DistanceTo(c) < 0.01 * size;
            atPoint = atPoint || near;
        }
        if (atPoint) continue;
        bool seam = false;
        for (size_t k = 0; k < edges.size() && !seam; ++k) seam = k != i && edges[k] && SameEdge(*edge, *edges[k]);
        if (seam) continue;
        bool done = false;
        for (const auto& w : written) {
            bool along = true;
            for (const CPoint3d& p : line) along = along && DistanceToPolyline(p, w) <= 2 * kSameCurve;
            done = done || along;
        }
        if (done) continue;
        if (polyline->WriteDXF(out, layer, "CONTINUOUS", 0.0)) return 1;
        written.push_back(std::move(line));
    }
    return 0;
}

// Solids and free surfaces write no entities of their own; without this a
// model of solids would export as an empty drawing. A mesh solid goes out
// as one closed polyline a cell, any other solid and a free surface as the
// edges of their faces, on the figure's layer.
void WriteSolidOrSurface(CFigure* f, std::string& out)
{
    const int layer = static_cast<int>(f->m_Layer);
    if (auto* solid = dynamic_cast<CSolid*>(f)) {
        if (solid->m_CellFace.GetCellCount() > 0) {
            for (int i = 0; i < solid->m_CellFace.GetCellCount(); ++i) {
                const CQuadCell* c = solid->m_CellFace.GetCell(i);
                if (!c) continue;
                CLine line;
                bool ok = true;
                for (int k = 0; k < 5 && ok; ++k) ok = line.AddPoint(c->GetVertex(k % 4).P) == 0;
                if (ok) line.WriteDXF(out, layer, "CONTINUOUS", 0.0);
            }
            return;
        }
        std::vector<std::vector<CPoint3d>> written;
        for (int i = 0; i < solid->GetSurfaceCount(); ++i)
            if (CSurface* s = solid->GetSurface(i); s && WriteSurfaceEdges(*s, layer, out, written)) return;
    } else if (auto* surface = dynamic_cast<CFreeSurface*>(f)) {
        std::vector<std::vector<CPoint3d>> written;
        WriteSurfaceEdges(*surface, layer, out, written);
    }
}

}  // namespace

int CDxf::ExportText(CVexoDoc* doc, std::string& out)
{
    if (!doc) {
        ErrorBox("pDoci==NULL!");
        return 1;
    }
    m_pDoc = doc;
    double x0 = 0, y0 = 0, x1 = 100, y1 = 100;
    if (const CView3dState* view = GetDocumentHooks().GetView3dState(doc)) {
        x0 = view->m_ViewBox[0];
        x1 = view->m_ViewBox[1];
        y0 = view->m_ViewBox[2];
        y1 = view->m_ViewBox[3];
    }
    out.clear();
    for (const char* s : {"0", "SECTION", "  2", "HEADER", "  9", "$ACADVER", "  1", "AC1006", " 9", "$EXTMIN", " 10"})
        Add(out, s);
    AddF(out, "%10.4f", x0);
    Add(out, " 20");
    AddF(out, "%10.4f", y0);
    Add(out, " 9");
    Add(out, "$EXTMAX");
    Add(out, " 10");
    AddF(out, "%10.4f", x1);
    Add(out, " 20");
    AddF(out, "%10.4f", y1);
    for (const char* s : {"0", "ENDSEC", "0", "SECTION", " 2", "TABLES", "  0", "TABLE", "  2", "LTYPE", " 70"})
        Add(out, s);
    Add(out, FormatString("%6d", static_cast<int>(std::size(kLineTypes))).GetString());
    for (const LineTypeRow& t : kLineTypes) {
        for (const char* s : {"  0", "LTYPE", "  2"}) Add(out, s);
        Add(out, t.name);
        for (const char* s : {" 70", "    64", "  3"}) Add(out, s);
        Add(out, t.description);
        for (const char* s : {" 72", "    65", " 73"}) Add(out, s);
        Add(out, FormatString(" %d", t.count).GetString());
        Add(out, " 40");
        AddF(out, "%3.1f", t.length);
        for (int i = 0; i < t.count; ++i) {
            Add(out, " 49");
            AddF(out, "%3.1f", t.elements[i]);
        }
    }
    Add(out, "0");
    Add(out, "ENDTAB");
    // Layers are named by their numbers; a number that the document and a
    // part both use is one layer of the file.
    const int layers = doc->GetNumLayer(0);
    std::set<DWORD> numbers;
    std::string table;
    for (int i = 0; i < layers; ++i) {
        CLayer* layer = doc->GetLayerByIndex(i);
        if (!layer) {
            ErrorBox("layer==NULL!");
            break;
        }
        if (!numbers.insert(layer->m_Number).second) continue;
        Add(table, "  0");
        Add(table, "LAYER");
        Add(table, "  2");
        Add(table, FormatString("%d", static_cast<int>(layer->m_Number)).GetString());
        for (const char* s : {"  70", "     0", "  62"}) Add(table, s);
        Add(table, layer->m_Visible ? "  7" : "  -7");
        Add(table, "   6");
        Add(table, "CONTINUOUS");
    }
    for (const char* s : {"0", "TABLE", "  2", "LAYER", " 70"}) Add(out, s);
    Add(out, FormatString("%d", static_cast<int>(numbers.size())).GetString());
    out += table;
    for (const char* s : {"0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"}) Add(out, s);
    CDxfFile file;
    SetCurveDxfWriter(&WriteIntoFile);
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (!f || f->IsHidden()) continue;
        f->WriteDXF(&file);
        WriteSolidOrSurface(f, file.text);
    }
    out += file.text;
    for (const char* s : {"0", "ENDSEC", "0", "EOF"}) Add(out, s);
    return 0;
}

int CDxf::Export(const char* path, CVexoDoc* doc)
{
    std::string text;
    if (ExportText(doc, text)) return 1;
    std::string bytes;
    if (!TryUtf8ToCp1251(text, bytes)) {
        // The diameter sign has its own control code in a drawing's texts;
        // what else the code page lacks is written as near as it goes.
        for (const char* sign : {"\xC3\x98", "\xE2\x8C\x80"})
            for (size_t at = text.find(sign); at != std::string::npos; at = text.find(sign, at + 3))
                text.replace(at, std::strlen(sign), "%%c");
        bytes = Utf8ToCp1251Nearest(text);
    }
    if (!path || !WriteFileAtomically(path, bytes)) {
        ErrorBox("Problem to open file !");
        return 1;
    }
    TellReplacedCharacters();
    return 0;
}
