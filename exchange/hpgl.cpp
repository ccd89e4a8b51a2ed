#include "exchange/hpgl.h"

#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "geometry/point3d.h"
#include "platform/cstring.h"
#include "platform/messages.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The pen and the polyline it is drawing. Points are gathered here and the
// figure is made when the polyline ends, so that a long pen-down run costs
// one pass.
class PlotReader {
public:
    explicit PlotReader(CVexoDoc* doc) : m_Doc(doc) {}

    void Run(const char* p, const char* end);
    int Joined() const { return m_Joined; }
    const std::map<std::string, int>& Skipped() const { return m_Skipped; }

private:
    // The numbers after a mnemonic, up to its end: a semicolon, the next
    // letter, or the end of the input. Anything else that is no number is
    // passed over.
    std::vector<double> Numbers(const char*& p, const char* end);
    void Command(char a, char b, const char*& p, const char* end);
    void MoveTo(double x, double y);
    void PenUpMove();
    void PenDownMove();
    void EndPolyline();

    CVexoDoc* m_Doc;
    // Plotter units: relative moves add up without rounding.
    double m_X = 0, m_Y = 0;
    bool m_Down = false;
    bool m_Relative = false;
    // A pen-up move happened since the last polyline began: the next
    // pen-down move starts a new polyline there.
    bool m_StartPending = false;
    CPoint3d m_Start;
    std::vector<CPoint3d> m_Points;
    // The last pen-down end point when it lay closer than kShortMove to the
    // last point kept: it ends the polyline if nothing further comes.
    bool m_HasTail = false;
    CPoint3d m_Tail;
    int m_Joined = 0;
    char m_LabelEnd = '\x03';
    // Drawing commands this reader does not draw, by mnemonic.
    std::map<std::string, int> m_Skipped;
};

// Commands that put marks on the paper (or change where later ones land)
// other than the pen moves: text, circles, arcs, rectangles, wedges,
// curves, encoded polylines, symbols, fills, the user scale, rotation and
// the clipping window. (A polygon's outline is drawn by its pen moves.)
bool Draws(char a, char b)
{
    static const char* const kDrawing[] = {"LB", "CI", "AA", "AR", "AT", "RT", "EA", "ER", "RA", "RR", "EW",
                                           "WG", "BZ", "BR", "PE", "SM", "SC", "FP", "RO", "IW"};
    for (const char* k : kDrawing)
        if (k[0] == a && k[1] == b) return true;
    return false;
}

std::vector<double> PlotReader::Numbers(const char*& p, const char* end)
{
    std::vector<double> out;
    while (p < end && *p != ';' && !IsLetter(*p)) {
        const char* q = p;
        bool negative = false;
        if (*q == '+' || *q == '-') negative = *q++ == '-';
        if (q < end && (IsDigit(*q) || (*q == '.' && q + 1 < end && IsDigit(q[1])))) {
            double v = 0;
            while (q < end && IsDigit(*q)) v = v * 10 + (*q++ - '0');
            if (q < end && *q == '.') {
                double scale = 0.1;
                for (++q; q < end && IsDigit(*q); ++q, scale /= 10) v += (*q - '0') * scale;
            }
            // A number past any plotter's range is no coordinate.
            if (std::isfinite(v)) out.push_back(negative ? -v : v);
            p = q;
        } else {
            ++p;
        }
    }
    if (p < end && *p == ';') ++p;
    return out;
}

void PlotReader::EndPolyline()
{
    // The last short move takes the place of the point before it, so the
    // polyline still ends where the pen stopped.
    if (m_HasTail && m_Points.size() >= 2) m_Points.back() = m_Tail;
    m_HasTail = false;
    if (!m_Points.empty()) {
        auto* line = new (std::nothrow) CLineFig(m_Points.data(), static_cast<int>(m_Points.size()));
        // A one-point figure is accepted (flag 0).
        if (line && m_Doc->AddFigure(line, 0) != 0) delete line;
    }
    m_Points.clear();
}

void PlotReader::PenUpMove()
{
    EndPolyline();
    m_StartPending = true;
    m_Start = CPoint3d(m_X * CHPGL::kScale, m_Y * CHPGL::kScale, 0);
}

void PlotReader::PenDownMove()
{
    const CPoint3d p(m_X * CHPGL::kScale, m_Y * CHPGL::kScale, 0);
    if (m_StartPending) {
        m_StartPending = false;
        m_Points.push_back(m_Start);
    }
    // Before the first pen-up move the pen's place on the paper is not
    // known: nothing is drawn.
    if (m_Points.empty()) return;
    if (Distance3d(m_Points.back(), p) < CHPGL::kShortMove) {
        m_HasTail = true;
        m_Tail = p;
        ++m_Joined;
        return;
    }
    m_HasTail = false;
    m_Points.push_back(p);
}

void PlotReader::MoveTo(double x, double y)
{
    if (m_Relative) {
        m_X += x;
        m_Y += y;
    } else {
        m_X = x;
        m_Y = y;
    }
    if (m_Down) PenDownMove();
    else PenUpMove();
}

void PlotReader::Command(char a, char b, const char*& p, const char* end)
{
    if (Draws(a, b)) ++m_Skipped[std::string{a, b}];
    // Commands whose argument is text, which may hold letters and
    // semicolons of its own.
    if (a == 'L' && b == 'B') {
        while (p < end && *p != m_LabelEnd) ++p;
        if (p < end) ++p;
        return;
    }
    if (a == 'D' && b == 'T') {
        if (p < end && *p != ';') m_LabelEnd = *p++;
        if (p < end && *p == ';') ++p;
        return;
    }
    if ((a == 'S' && b == 'M') || (a == 'C' && b == 'O') || (a == 'P' && b == 'E')) {
        // A symbol character, a comment, an encoded polyline: up to the
        // semicolon.
        while (p < end && *p != ';') ++p;
        if (p < end) ++p;
        return;
    }
    const std::vector<double> v = Numbers(p, end);
    const bool up = a == 'P' && b == 'U', down = a == 'P' && b == 'D';
    if (up || down || (a == 'P' && (b == 'A' || b == 'R'))) {
        if (up) m_Down = false;
        if (down) m_Down = true;
        if (b == 'A') m_Relative = false;
        if (b == 'R') m_Relative = true;
        // Pairs of coordinates; a lone last number is no move.
        for (size_t i = 0; i + 1 < v.size(); i += 2) MoveTo(v[i], v[i + 1]);
    } else if (a == 'I' && b == 'N') {
        m_Down = false;
        m_Relative = false;
        m_LabelEnd = '\x03';
    }
}

void PlotReader::Run(const char* p, const char* end)
{
    while (p < end) {
        if (!IsLetter(*p)) {
            ++p;
            continue;
        }
        if (p + 1 >= end || !IsLetter(p[1])) {
            ++p;
            continue;
        }
        const char a = p[0], b = p[1];
        p += 2;
        Command(a, b, p, end);
    }
    EndPolyline();
    // A pen-up move at the end still places a one-point polyline.
    if (m_StartPending) {
        m_Points.push_back(m_Start);
        EndPolyline();
    }
}

}  // namespace

int CHPGL::ReadBytes(const char* data, size_t size, CVexoDoc* doc)
{
    if (!doc) {
        ErrorBox("pDoc==NULL!");
        return 1;
    }
    m_pDoc = doc;
    PlotReader reader(doc);
    reader.Run(data, data + size);
    m_Skipped = reader.Skipped();
    // One status line, never a box: a plot has thousands of commands.
    std::string said;
    if (reader.Joined() > 0)
        said = FormatString("HPGL: %d pen moves shorter than 0.02 mm joined to the next", reader.Joined()).GetString();
    if (!m_Skipped.empty()) {
        said += said.empty() ? "HPGL: не прочитаны команды " : "; не прочитаны команды ";
        bool first = true;
        for (const auto& [command, count] : m_Skipped) {
            said += FormatString("%s%s: %d", first ? "" : ", ", command.c_str(), count).GetString();
            first = false;
        }
    }
    if (!said.empty()) SetStatusText(said.c_str());
    return 0;
}

int CHPGL::Read(const char* path, CVexoDoc* doc)
{
    if (!doc) {
        ErrorBox("pDoc==NULL!");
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
