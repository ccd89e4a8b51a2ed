// Every file the program writes besides the document (material export,
// colour schemes, figure exports, settings) with its writes blocked: the old
// file stays as it was and the caller hears of the failure; never an emptied
// file reported as written.
#include "doc_fixture.h"

#include "curves/figures/linefig.h"
#include "document/reports.h"
#include "materials/color_scheme.h"
#include "materials/material.h"
#include "platform/atomic_file.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>

namespace {

std::string FileText(const std::string& path)
{
    const doctest::Bytes bytes = doctest::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

class BlockedWrites : public doctest::DocTest {
protected:
    void SetUp() override
    {
        doctest::DocTest::SetUp();
        ASSERT_TRUE(doc.OnNewDocument());
        auto* line = new CLineFig(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0));
        line->m_Name = "Line 1";
        ASSERT_EQ(doc.AddFigure(line, 1), 0);
        for (int i = 0; i < 3; ++i) scheme.AddMaterial(new CMaterial());
    }
    void TearDown() override
    {
        vexo_testing::FailAtomicWritesAfter(-1);
        doctest::DocTest::TearDown();
    }

    CVexoDoc doc;
    CColorScheme scheme;
};

// One writer: true when it says it wrote the file.
struct Writer {
    const char* name;
    std::function<bool(BlockedWrites&, CVexoDoc&, CColorScheme&, const std::string&)> write;
    bool showsError;  // tells the user itself (others return the error to their caller)
};

enum class Block { FailingDisk, ReadOnlyFile };

}  // namespace

TEST_F(BlockedWrites, OldFileStaysAndTheFailureIsReported)
{
    const Writer writers[] = {
        {"material export", [](BlockedWrites&, CVexoDoc&, CColorScheme&, const std::string& p) {
             CMaterial material;
             return material.WriteInventor(p.c_str()) == 0;
         }, true},
        {"figure text export", [](BlockedWrites&, CVexoDoc& d, CColorScheme&, const std::string& p) {
             return ExportFigureText(&d, p.c_str()) == 0;
         }, true},
        {"colour scheme", [](BlockedWrites&, CVexoDoc&, CColorScheme& s, const std::string& p) {
             CString error;
             const bool ok = WriteColorSchemeFile(p.c_str(), s, &error);
             return ok || error.IsEmpty();  // a failure must come with its reason
         }, false},
        {"settings", [](BlockedWrites&, CVexoDoc&, CColorScheme&, const std::string& p) {
             CProfile profile(p);
             return profile.WriteProfileString("Modell Page", "Dopusk Modelling", "0.25");
         }, false},
    };
    const Block blocks[] = {Block::FailingDisk, Block::ReadOnlyFile};
    const std::string old = "the old contents, which must survive\n";
    for (const Writer& writer : writers)
        for (Block block : blocks) {
            SCOPED_TRACE(std::string(writer.name) + (block == Block::FailingDisk ? ", failing disk" : ", read-only file"));
            const std::string path = PathOf("written.out");
            ::chmod(path.c_str(), 0644);
            ASSERT_TRUE(WriteFileAtomically(path, old));
            sink.texts.clear();
            if (block == Block::FailingDisk) vexo_testing::FailAtomicWritesAfter(1);
            else ::chmod(path.c_str(), 0444);
            EXPECT_FALSE(writer.write(*this, doc, scheme, path));
            vexo_testing::FailAtomicWritesAfter(-1);
            EXPECT_EQ(FileText(path), old);
            if (writer.showsError) {
                EXPECT_FALSE(sink.texts.empty());
            }

            // Unblocked, the same writer replaces the file completely.
            ::chmod(path.c_str(), 0644);
            sink.texts.clear();
            EXPECT_TRUE(writer.write(*this, doc, scheme, path));
            const std::string now = FileText(path);
            EXPECT_NE(now, old);
            EXPECT_FALSE(now.empty());
            EXPECT_TRUE(sink.texts.empty());
        }
}
