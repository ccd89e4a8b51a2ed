#include "exchange/hpgl.h"

#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "geometry/point3d.h"
#include "platform/messages.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

namespace {

constexpr size_t kMaxLine = 1022;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

int CHPGL::DoCommand(const char* command, const char* arguments)
{
    const bool up = !std::strcmp(command, "PU");
    const bool down = !std::strcmp(command, "PD");
    if (up || down) {
        CPoint3d p(0, 0, 0);
        // A point the parser cannot read is the origin.
        if (p.ParseParametric(arguments) != 0) p = CPoint3d(0, 0, 0);
        p = CPoint3d(p.x * kScale, p.y * kScale, p.z * kScale);
        if (up) {
            auto* line = new (std::nothrow) CLineFig(&p, 1);
            if (line && m_pDoc->AddFigure(line, 0) == 0) {
                m_Current = line;
            } else {
                delete line;
                m_Current = nullptr;
            }
        } else if (m_Current) {
            m_Current->AddPoint(p);
        }
    }
    if (m_Current) m_Current->RemoveShortSegments(0.02);
    return 0;
}

int CHPGL::ReadBytes(const char* data, size_t size, CVexoDoc* doc)
{
    if (!doc) {
        ErrorBox("pDoc==NULL!");
        return 1;
    }
    m_pDoc = doc;
    m_Current = nullptr;
    const char* p = data;
    const char* end = data + size;
    std::string command, arguments;
    while (p < end) {
        const char* stop = end - p > static_cast<ptrdiff_t>(kMaxLine) ? p + kMaxLine : end;
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(stop - p)));
        const char* lineEnd = nl ? nl : stop;
        const char* next = nl ? nl + 1 : stop;
        if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
        const char* q = p;
        while (q < lineEnd && IsLetter(*q)) ++q;
        command.assign(p, q);
        arguments.assign(q, lineEnd);
        // A NUL inside the line ends it for the point parser as well.
        DoCommand(command.c_str(), arguments.c_str());
        p = next;
    }
    m_Current = nullptr;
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
