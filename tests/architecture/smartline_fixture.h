// Shared pieces of the smart line tests: a document fixture that adds lines
// to its document, and lines stored to and read back from memory archives.
#pragma once

#include "../document/doc_fixture.h"
#include "../record_fixtures/bytes.h"

#include "architecture/smartline.h"

#include <memory>
#include <vector>

namespace smartline_fixture {

inline fixtures::Bytes Stored(const CObject* line)
{
    return fixtures::Store([&](CArchive& ar) { ar.WriteObject(line); });
}

// The line the bytes hold; throws as the archive does on a damaged record.
inline std::unique_ptr<CSmartLine> Loaded(const fixtures::Bytes& bytes)
{
    std::unique_ptr<CSmartLine> line;
    fixtures::Load(bytes, [&](CArchive& ar) { line.reset(static_cast<CSmartLine*>(ar.ReadObject(RUNTIME_CLASS(CSmartLine)))); });
    return line;
}

inline std::unique_ptr<CSmartLine> Reloaded(const CObject* line) { return Loaded(Stored(line)); }

class SmartLineDocTest : public doctest::ActiveDocTest {
protected:
    // A line through the points, added to the document.
    CSmartLine* AddLine(std::vector<CPoint3d> pts)
    {
        auto* line = new CSmartLine(pts.data(), static_cast<int>(pts.size()));
        EXPECT_EQ(doc.AddFigure(line), 0);
        return line;
    }
    CSmartLine* AddRectangle(double w, double h)
    {
        auto* line = new CSmartLine(w, h);
        EXPECT_EQ(doc.AddFigure(line), 0);
        return line;
    }
};

}  // namespace smartline_fixture
