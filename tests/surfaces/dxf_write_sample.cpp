// Writes one whole DXF file of the sample surface's edges and the sample trim
// line, for a reader that is not ours to open (tests/surfaces/dxf_check.py).
// Usage: surfaces_dxf_write_sample <file>. Exit status 0 on success.
#include "dxf_samples.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.dxf>\n", argv[0]);
        return 2;
    }
    CSurface sheet;
    CTrimLine bracket;
    if (MakeBentSheet(sheet) || MakeBracketTrim(bracket)) return 1;
    try {
        CStdioFile file(argv[1], CFile::modeCreate | CFile::modeWrite);
        file.WriteString("0\nSECTION\n2\nENTITIES\n");
        if (sheet.WriteEdgesDXF(&file, 2)) return 1;
        if (bracket.WriteDXF(&file, 5, "DASHED", 2.0)) return 1;
        file.WriteString("0\nENDSEC\n0\nEOF\n");
        file.Close();
    } catch (...) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
