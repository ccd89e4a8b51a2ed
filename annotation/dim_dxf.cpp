// A dimension in a DXF file: the lines it draws, its arrow heads and its
// value as a TEXT. The file is of the R12 era, whose DIMENSION entity needs
// an anonymous block of these same lines; written as plain entities every
// reader shows it, and reading it back gives lines and a text.
#include "annotation/dimension.h"

#include "curves/figures/linefig.h"
#include "platform/cstring.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

void Coordinates(std::string& out, int first, const CPoint3d& p)
{
    out += FormatString(" %d\n%10.5f\n %d\n%10.5f\n %d\n%10.5f\n", first, p.x, first + 10, p.y, first + 20, p.z).GetString();
}

void Head(std::string& out, const char* entity, int layer)
{
    out += "0\n";
    out += entity;
    out += FormatString("\n  8\n%d\n  6\nCONTINUOUS\n  62\n 7\n", layer).GetString();
}

}  // namespace

int CDimension::WriteDXF(CDxfFile* file)
{
    if (IsHidden()) return 0;
    // Arrow heads as long as the text is high.
    const double L = std::max(1.0, static_cast<double>(m_TextHeight));
    std::vector<std::pair<CPoint3d, CPoint3d>> lines;
    std::vector<Arrow3D> arrows;
    if (!Lines3D(L, lines, arrows)) return 0;
    const int layer = static_cast<int>(m_Layer);
    std::string out;
    for (const auto& [a, b] : lines) {
        Head(out, "LINE", layer);
        Coordinates(out, 10, a);
        Coordinates(out, 11, b);
    }
    for (const Arrow3D& a : arrows) {
        const CPoint3d d = a.to - a.from;
        const double len = d.Length();
        if (a.kind < 1 || a.kind > 4 || !(len > 0)) continue;
        const CPoint3d s = d * (1.0 / len);
        if (a.kind == 2) {
            // A dot.
            Head(out, "CIRCLE", layer);
            Coordinates(out, 10, a.to);
            out += FormatString(" 40\n%10.5f\n", 0.1 * L).GetString();
            continue;
        }
        // A filled head in the drawing's plane (across the line in xy, or
        // across x for a line standing upright).
        CPoint3d q(-s.y, s.x, 0);
        if (!(q.Length() > 1e-9)) q = CPoint3d(1, 0, 0);
        q = q * (1.0 / q.Length());
        const CPoint3d back = a.to - s * L;
        Head(out, "SOLID", layer);
        Coordinates(out, 10, a.to);
        Coordinates(out, 11, back + q * (L / 6));
        Coordinates(out, 12, back - q * (L / 6));
        Coordinates(out, 13, back - q * (L / 6));
    }
    const CString text = GetFullText(false);
    if (!text.IsEmpty()) {
        // Along the dimension line, as the views show it; a free text level.
        const CPoint3d along = m_P[1] - m_P[0];
        const double angle = m_TextMode == 1 || !(along.Length() > 0) ? 0.0 : std::atan2(along.y, along.x) * 180.0 / M_PI;
        Head(out, "TEXT", layer);
        Coordinates(out, 10, m_P[6]);
        out += FormatString(" 40\n%10.5f\n 50\n%10.5f\n  1\n", static_cast<double>(m_TextHeight), angle).GetString();
        CurveWriteDxf(file, out.c_str());
        CurveWriteDxf(file, text + "\n");
        return 0;
    }
    CurveWriteDxf(file, out.c_str());
    return 0;
}
