// Saving a document where things go wrong: a full disk, a folder or file the
// program may not write, a symbolic link, a writer killed half-way. Whatever
// happens, the document's file afterwards holds either the old contents or
// the complete new ones, and no temporary file is left behind for good.
//
// Each row runs in a child process of its own, because the rows change what
// a process may do (file-size limits, mounts, the user it runs as); the child
// reports what it found through a pipe.
#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/document.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A document that stores a block of bytes as it stands.
class BlockDoc : public CDocument {
public:
    std::string m_Bytes;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) ar.Write(m_Bytes.data(), static_cast<UINT>(m_Bytes.size()));
    }
};

std::string Pattern(char seed, size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + (i * 7 + i / 251) % 61);
    return s;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::string> Temporaries(const fs::path& dir)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().find(".vexo-") != std::string::npos) out.push_back(e.path().filename());
    return out;
}

// The folder of one row: the document is "plan.wrk" in it.
struct Place {
    fs::path dir;
    fs::path saveAs;  // the path given to the save
    fs::path real;    // the file that holds the document's bytes
};

enum class Env {
    Plain,
    FileSizeLimit,   // writes past a size fail (EFBIG), as on a full disk
    SmallDisk,       // a tiny tmpfs mounted over the folder: a real full disk
    ReadOnlyFolder,  // nothing may be created in the folder
    KilledWriter,    // the saving process dies half-way through
};

enum class Outcome { OldKept, NewWritten };

struct SaveRow {
    const char* name;
    Env env;
    size_t oldSize;
    size_t newSize;
    void (*prepare)(Place&);
    int answer;  // the reply to a question; -1: the default (no GUI)
    Outcome outcome;
};

void RegularFile(Place&) {}
void ReadOnlyFile(Place& p) { ::chmod(p.real.c_str(), 0444); }
void LinkToFile(Place& p)
{
    fs::create_directory(p.dir / "store");
    p.real = p.dir / "store" / "plan-real.wrk";
    fs::rename(p.saveAs, p.real);
    fs::create_symlink("store/plan-real.wrk", p.saveAs);
}
void ChainOfLinks(Place& p)
{
    LinkToFile(p);
    fs::rename(p.saveAs, p.dir / "middle.wrk");
    fs::create_symlink(p.dir / "middle.wrk", p.saveAs);
}
void LinkToReadOnlyFile(Place& p)
{
    LinkToFile(p);
    ::chmod(p.real.c_str(), 0444);
}

constexpr size_t K = 1024;

const SaveRow kRows[] = {
    {"PlainSave", Env::Plain, 4 * K, 300 * K, RegularFile, -1, Outcome::NewWritten},
    {"FileSizeLimit", Env::FileSizeLimit, 4 * K, 300 * K, RegularFile, -1, Outcome::OldKept},
    {"FullDiskNewLarger", Env::SmallDisk, 4 * K, 300 * K, RegularFile, -1, Outcome::OldKept},
    // The new file would fit in place of the old one, but never beside it.
    {"FullDiskNewSameSize", Env::SmallDisk, 150 * K, 150 * K, RegularFile, -1, Outcome::OldKept},
    {"ReadOnlyFolder", Env::ReadOnlyFolder, 4 * K, 300 * K, RegularFile, -1, Outcome::OldKept},
    {"ReadOnlyFileNoAnswer", Env::Plain, 4 * K, 300 * K, ReadOnlyFile, -1, Outcome::OldKept},
    {"ReadOnlyFileDeclined", Env::Plain, 4 * K, 300 * K, ReadOnlyFile, IDNO, Outcome::OldKept},
    {"ReadOnlyFileReplaced", Env::Plain, 4 * K, 300 * K, ReadOnlyFile, IDYES, Outcome::NewWritten},
    {"SymbolicLink", Env::Plain, 4 * K, 300 * K, LinkToFile, -1, Outcome::NewWritten},
    {"ChainOfLinks", Env::Plain, 4 * K, 300 * K, ChainOfLinks, -1, Outcome::NewWritten},
    {"LinkToReadOnlyFileDeclined", Env::Plain, 4 * K, 300 * K, LinkToReadOnlyFile, IDNO, Outcome::OldKept},
    {"LinkToReadOnlyFileReplaced", Env::Plain, 4 * K, 300 * K, LinkToReadOnlyFile, IDYES, Outcome::NewWritten},
    {"KilledWriter", Env::KilledWriter, 4 * K, 300 * K, RegularFile, -1, Outcome::OldKept},
};

void PrintTo(const SaveRow& row, std::ostream* os) { *os << row.name; }

// Runs fn in a child process; returns what it wrote to the pipe (empty: all
// well) or a description of how the child ended.
template <class Fn> std::string InChild(Fn fn)
{
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string report = fn();
        if (!report.empty() && ::write(fds[1], report.data(), report.size()) < 0) ::_exit(3);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return report + " [child ended by signal " + std::to_string(WTERMSIG(status)) + "]";
    return report;
}

// A private tmpfs of the given size over the folder, seen by this process
// alone. False where the system does not allow it.
bool MountSmallDisk(const fs::path& dir, size_t bytes)
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    // Nothing mounted here may reach the rest of the system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = "size=" + std::to_string(bytes);
    return ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Saves a document holding the bytes through DoSave, answering questions as
// told; returns whether the save reported success. The modified flag must
// agree with the result.
bool Save(const fs::path& path, const std::string& bytes, int answer, MessageCapture& capture, std::string& problems)
{
    capture.answer = answer;
    BlockDoc doc;
    doc.m_Bytes = bytes;
    doc.SetModifiedFlag();
    const bool saved = doc.DoSave(path.c_str(), false);
    if (saved == doc.IsModified()) problems += "the modified flag disagrees with the save's result; ";
    return saved;
}

// Stops a child writer after its first chunk, then kills it.
std::string KillWriterHalfWay(const fs::path& path, const std::string& bytes)
{
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        vexo_testing::SetAtomicWriteProgress([&](size_t) {
            char c = 'w';
            if (::write(fds[1], &c, 1) < 0) ::_exit(3);
            for (;;) ::pause();
        });
        MessageCapture capture;
        BlockDoc doc;
        doc.m_Bytes = bytes;
        doc.DoSave(path.c_str(), false);
        ::_exit(0);  // only when the hook never ran
    }
    ::close(fds[1]);
    char c = 0;
    const bool halfWay = ::read(fds[0], &c, 1) == 1;
    ::close(fds[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return halfWay ? std::string() : "the writer finished without stopping half-way; ";
}

std::string RunRow(const SaveRow& row, const fs::path& dir)
{
    std::string problems;
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) problems += what + "; ";
    };
    if (row.env == Env::SmallDisk && !MountSmallDisk(dir, 200 * K)) return "SKIP: cannot mount a small tmpfs here";
    if (row.env == Env::FileSizeLimit) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * K, 64 * K};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    const std::string oldBytes = Pattern('A', row.oldSize);
    const std::string newBytes = Pattern('a', row.newSize);
    Place place{dir, dir / "plan.wrk", dir / "plan.wrk"};
    WriteAll(place.saveAs, oldBytes);
    row.prepare(place);
    const bool wasLink = fs::is_symlink(place.saveAs);
    struct stat before;
    ::stat(place.real.c_str(), &before);
    if (row.env == Env::ReadOnlyFolder) {
        ::chmod(dir.c_str(), 0555);
        // Permissions bind everybody but the superuser: be somebody else.
        // The document stays the user's own, as it would be.
        if (::geteuid() == 0 &&
            (::chown(place.real.c_str(), 65534, 65534) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            return "cannot drop privileges";
    }

    MessageCapture capture;
    bool saved = false;
    if (row.env == Env::KilledWriter) {
        problems += KillWriterHalfWay(place.saveAs, newBytes);
        check(ReadAll(place.real) == oldBytes, "the killed writer damaged the old file");
        check(Temporaries(dir).size() == 1, "the killed writer left no temporary to clean up");
        // The next session, a while later: the dead writer's temporary goes.
        for (const auto& name : Temporaries(dir)) {
            const timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
            ::utimensat(AT_FDCWD, (dir / name).c_str(), times, 0);
        }
        check(Save(place.saveAs, newBytes, row.answer, capture, problems), "the save after the killed one failed");
        check(ReadAll(place.real) == newBytes, "the save after the killed one is not complete");
    } else {
        saved = Save(place.saveAs, newBytes, row.answer, capture, problems);
        const std::string now = ReadAll(place.real);
        check(now == oldBytes || now == newBytes, "the file is neither the old one nor the complete new one");
        if (row.outcome == Outcome::OldKept) {
            check(now == oldBytes, "the old file is not intact");
            check(!saved, "the save reported success");
        } else {
            check(now == newBytes, "the new file is not complete");
            check(saved, "the save reported a failure");
        }
        // A failure the user did not choose (by declining to replace a
        // read-only file) is reported.
        if (row.outcome == Outcome::OldKept && (before.st_mode & 0222) != 0)
            check(capture.Saw("Не удалось сохранить документ."), "the failure was not reported");
    }
    check(Temporaries(dir).empty(), "a temporary file was left in the folder");
    check(fs::is_symlink(place.saveAs) == wasLink, "the symbolic link did not stay a link");
    const bool readOnly = (before.st_mode & 0222) == 0;
    if (readOnly) check(capture.Saw("только для чтения"), "nobody was asked before replacing a read-only file");
    struct stat after;
    ::stat(place.real.c_str(), &after);
    check((after.st_mode & 07777) == (before.st_mode & 07777), "the permissions of the file changed");
    return problems;
}

class SaveSafety : public ::testing::TestWithParam<SaveRow> {};

TEST_P(SaveSafety, OldFileIntactOrNewOneComplete)
{
    const SaveRow& row = GetParam();
    std::string pattern = ::testing::TempDir() + "vexo-save-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir(pattern);
    ::chmod(dir.c_str(), 0755);
    const std::string report = InChild([&] { return RunRow(row, dir); });
    ::chmod(dir.c_str(), 0755);
    fs::remove_all(dir);
    if (report.rfind("SKIP", 0) == 0) GTEST_SKIP() << report;
    EXPECT_EQ(report, "") << row.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveSafety, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<SaveRow>& info) { return std::string(info.param.name); });

// Which leftovers of earlier writers are cleaned up: only the writer's own
// temporaries (hidden, named after the file, with the writing process's
// number), only regular files, only old ones, only those whose writer no
// longer runs, and never one a writer still holds. A file of the user's
// whose name merely looks temporary stays, however old.
struct StaleRow {
    const char* name;  // "<pid>" stands for the writer's process number
    enum Kind { File, Folder, Link } kind;
    enum Writer { Gone, Running, ThisProcess } writer;
    long ageSeconds;
    bool locked;
    bool removed;
};

const StaleRow kStaleRows[] = {
    {".plan.wrk.vexo-<pid>-a1B2c3", StaleRow::File, StaleRow::Gone, 3600, false, true},
    {".Vexo.ini.vexo-<pid>-ZZZZZZ", StaleRow::File, StaleRow::Gone, 3600, false, true},
    {".plan.wrk.vexo-<pid>-x9y8z7", StaleRow::File, StaleRow::Running, 3600, false, false},
    {".plan.wrk.vexo-<pid>-k1k2k3", StaleRow::File, StaleRow::ThisProcess, 3600, false, false},
    {".plan.wrk.vexo-<pid>-l0cked", StaleRow::File, StaleRow::Gone, 3600, true, false},
    {".plan.wrk.vexo-<pid>-q1w2e3", StaleRow::File, StaleRow::Gone, 5, false, false},  // just created
    {".plan.wrk.vexo-<pid>-r4t5y6", StaleRow::Folder, StaleRow::Gone, 3600, false, false},
    {".plan.wrk.vexo-<pid>-u7i8o9", StaleRow::Link, StaleRow::Gone, 3600, false, false},
    // The user's files, whatever they look like.
    {"note.tmp-abc123", StaleRow::File, StaleRow::Gone, 300, false, false},
    {"plan.wrk.tmp-a1B2c3", StaleRow::File, StaleRow::Gone, 3600, false, false},
    {"plan.wrk.vexo-<pid>-a1B2c3", StaleRow::File, StaleRow::Gone, 3600, false, false},  // not hidden
    {".vexo-<pid>-abcdef", StaleRow::File, StaleRow::Gone, 3600, false, false},          // no file's name
    {".plan.wrk.vexo-<pid>-abc", StaleRow::File, StaleRow::Gone, 3600, false, false},
    {".plan.wrk.vexo-<pid>-abc!ef", StaleRow::File, StaleRow::Gone, 3600, false, false},
    {".plan.wrk.vexo-<pid>-abcdefg", StaleRow::File, StaleRow::Gone, 3600, false, false},
    {".plan.wrk.vexo--abcdef", StaleRow::File, StaleRow::Gone, 3600, false, false},
    {".plan.wrk.vexo-0-abcdef", StaleRow::File, StaleRow::Gone, 3600, false, false},
    {".plan.wrk.vexo-12x<pid>-abcdef", StaleRow::File, StaleRow::Gone, 3600, false, false},
    {".plan.wrk.vexo-12345678901-abcdef", StaleRow::File, StaleRow::Gone, 3600, false, false},
    {"notes.txt", StaleRow::File, StaleRow::Gone, 3600, false, false},
};

// A child process that waits until the pipe closes, and one that has ended.
struct Writers {
    pid_t running = -1;
    pid_t gone = -1;
    int hold = -1;
    Writers()
    {
        int fds[2];
        if (::pipe(fds) != 0) return;
        running = ::fork();
        if (running == 0) {
            ::close(fds[1]);
            char c;
            while (::read(fds[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(fds[0]);
        hold = fds[1];
        gone = ::fork();
        if (gone == 0) ::_exit(0);
        ::waitpid(gone, nullptr, 0);
    }
    ~Writers()
    {
        if (hold >= 0) ::close(hold);
        if (running > 0) ::waitpid(running, nullptr, 0);
    }
    std::string Name(const StaleRow& row) const
    {
        std::string name = row.name;
        const pid_t pid = row.writer == StaleRow::Gone ? gone : row.writer == StaleRow::Running ? running : ::getpid();
        if (const size_t at = name.find("<pid>"); at != std::string::npos) name.replace(at, 5, std::to_string(pid));
        return name;
    }
};

TEST(StaleTemporaries, OnlyDeadWritersLeftoversAreRemoved)
{
    std::string pattern = ::testing::TempDir() + "vexo-stale-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir(pattern);
    const Writers writers;
    ASSERT_GT(writers.running, 0);
    ASSERT_GT(writers.gone, 0);
    WriteAll(dir / "target.txt", "the target of links");
    std::vector<int> held;
    for (const StaleRow& row : kStaleRows) {
        const fs::path p = dir / writers.Name(row);
        if (row.kind == StaleRow::Folder) fs::create_directory(p);
        else if (row.kind == StaleRow::Link) fs::create_symlink(dir / "target.txt", p);
        else WriteAll(p, "left over");
        if (row.locked) {
            const int fd = ::open(p.c_str(), O_RDONLY);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            held.push_back(fd);
        }
        const timespec times[2] = {{std::time(nullptr) - row.ageSeconds, 0}, {std::time(nullptr) - row.ageSeconds, 0}};
        ::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    int expected = 0;
    for (const StaleRow& row : kStaleRows) expected += row.removed ? 1 : 0;
    EXPECT_EQ(RemoveStaleTemporaries(dir.string(), 60), expected);
    for (const StaleRow& row : kStaleRows) {
        std::error_code ec;
        EXPECT_EQ(!fs::exists(fs::symlink_status(dir / writers.Name(row), ec)), row.removed) << writers.Name(row);
    }
    EXPECT_TRUE(fs::exists(dir / "target.txt"));
    for (int fd : held) ::close(fd);
    fs::remove_all(dir);
}

// The temporary a save makes is hidden and named after the document and the
// saving process, so that the sweep above can tell it from the user's files.
TEST(StaleTemporaries, ASavesTemporaryIsKnownByItsWriter)
{
    std::string pattern = ::testing::TempDir() + "vexo-writer-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir(pattern);
    CAtomicFileWriter writer;
    ASSERT_TRUE(writer.Open((dir / "plan.wrk").string()));
    const std::vector<std::string> made = Temporaries(dir);
    ASSERT_EQ(made.size(), 1u);
    const std::string prefix = ".plan.wrk.vexo-" + std::to_string(::getpid()) + "-";
    EXPECT_EQ(made[0].rfind(prefix, 0), 0u) << made[0];
    EXPECT_EQ(made[0].size(), prefix.size() + 6) << made[0];
    writer.Abandon();
    EXPECT_TRUE(Temporaries(dir).empty());
    fs::remove_all(dir);
}
// A document stored in small records, which looks at the folder while it is
// being stored: how large the save's temporary file already is when the
// records of the first `checkAt` bytes have been handed to the archive.
class PieceDoc : public CDocument {
public:
    std::string m_Bytes;
    fs::path m_Dir;
    size_t m_CheckAt = 0;
    long long m_TemporarySize = -1;  // -1: no temporary was there
    void Serialize(CArchive& ar) override
    {
        if (!ar.IsStoring()) return;
        constexpr size_t kPiece = 4096;
        for (size_t at = 0; at < m_Bytes.size(); at += kPiece) {
            if (at == m_CheckAt)
                for (const std::string& name : Temporaries(m_Dir)) m_TemporarySize = fs::file_size(m_Dir / name);
            ar.Write(m_Bytes.data() + at, static_cast<UINT>(std::min(kPiece, m_Bytes.size() - at)));
        }
    }
};

// A large save never holds the whole file in memory: the bytes of the
// records already stored are in the temporary file beside the target (all
// but what the archive's buffer holds, at most a few megabytes) before the
// last record is stored, and the finished file is exactly the records.
TEST(StreamedSave, StoredRecordsReachTheDiskBeforeTheSaveEnds)
{
    std::string pattern = ::testing::TempDir() + "vexo-stream-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir(pattern);
    MessageCapture capture;
    PieceDoc doc;
    doc.m_Bytes = Pattern('a', 24 << 20);
    doc.m_Dir = dir;
    doc.m_CheckAt = 20 << 20;
    ASSERT_TRUE(doc.OnSaveDocument((dir / "plan.wrk").c_str()));
    EXPECT_GE(doc.m_TemporarySize, 16 << 20);
    EXPECT_LE(doc.m_TemporarySize, 20 << 20);
    EXPECT_TRUE(ReadAll(dir / "plan.wrk") == doc.m_Bytes);
    EXPECT_TRUE(Temporaries(dir).empty());
    fs::remove_all(dir);
}

// The writer a save streams through, written piece by piece: the file
// changes only at the commit, whatever fails or is given up before it.
struct PieceRow {
    const char* name;
    long failAfter;  // -1: no write fails
    enum End { Commit, Abandon, Destroy } end;
    bool replaced;
};

const PieceRow kPieceRows[] = {
    {"AllPiecesCommitted", -1, PieceRow::Commit, true},
    {"FailsAtTheFirstByte", 0, PieceRow::Commit, false},
    {"FailsInsideAPiece", 5000, PieceRow::Commit, false},
    {"FailsAtAPiecesEdge", 3 * 4096, PieceRow::Commit, false},
    {"FailsAtTheLastByte", 10 * 4096 - 1, PieceRow::Commit, false},
    {"AbandonedBeforeTheCommit", -1, PieceRow::Abandon, false},
    {"DestroyedBeforeTheCommit", -1, PieceRow::Destroy, false},
};

void PrintTo(const PieceRow& row, std::ostream* os) { *os << row.name; }

class PieceWriter : public ::testing::TestWithParam<PieceRow> {};

TEST_P(PieceWriter, TheFileChangesOnlyWhenCommittedWhole)
{
    const PieceRow& row = GetParam();
    std::string pattern = ::testing::TempDir() + "vexo-pieces-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir(pattern);
    const fs::path path = dir / "plan.wrk";
    const std::string oldBytes = Pattern('A', 7000);
    const std::string newBytes = Pattern('a', 10 * 4096);
    WriteAll(path, oldBytes);
    vexo_testing::FailAtomicWritesAfter(row.failAfter);
    bool committed = false;
    std::string why;
    {
        auto writer = std::make_unique<CAtomicFileWriter>();
        ASSERT_TRUE(writer->Open(path.string(), &why)) << why;
        bool writesOk = true;
        for (size_t at = 0; at < newBytes.size(); at += 4096) writesOk = writer->Write(newBytes.data() + at, 4096) && writesOk;
        EXPECT_EQ(writesOk, row.failAfter < 0);
        EXPECT_EQ(writer->Failed(), row.failAfter >= 0);
        EXPECT_EQ(ReadAll(path), oldBytes) << "the file changed before the commit";
        EXPECT_EQ(Temporaries(dir).size(), 1u);
        if (row.end == PieceRow::Commit) committed = writer->Commit(&why);
        else if (row.end == PieceRow::Abandon) writer->Abandon();
        else writer.reset();
    }
    vexo_testing::FailAtomicWritesAfter(-1);
    EXPECT_EQ(committed, row.replaced);
    if (row.end == PieceRow::Commit && !row.replaced) {
        EXPECT_NE(why.find("cannot write"), std::string::npos) << why;
    }
    EXPECT_EQ(ReadAll(path), row.replaced ? newBytes : oldBytes);
    EXPECT_TRUE(Temporaries(dir).empty());
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Rows, PieceWriter, ::testing::ValuesIn(kPieceRows),
                         [](const ::testing::TestParamInfo<PieceRow>& info) { return std::string(info.param.name); });

// The writer itself, without the document: a write through a link that
// points nowhere yet creates the link's target, a loop of links is refused,
// a folder is never replaced by a file, and a read-only file is refused
// unless the caller says the user agreed.
TEST(AtomicWriter, TargetsItRefusesOrFollows)
{
    std::string pattern = ::testing::TempDir() + "vexo-writer-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir(pattern);
    std::string why;

    fs::create_symlink("made-later.txt", dir / "dangling");
    EXPECT_TRUE(WriteFileAtomically((dir / "dangling").string(), std::string("new"), &why)) << why;
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(ReadAll(dir / "made-later.txt"), "new");

    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    EXPECT_FALSE(WriteFileAtomically((dir / "loop-a").string(), std::string("x"), &why));
    EXPECT_NE(why.find("symbolic links"), std::string::npos) << why;
    EXPECT_TRUE(fs::is_symlink(dir / "loop-a"));

    fs::create_directory(dir / "folder");
    EXPECT_FALSE(WriteFileAtomically((dir / "folder").string(), std::string("x"), &why));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));

    WriteAll(dir / "locked.txt", "old");
    ::chmod((dir / "locked.txt").c_str(), 0444);
    EXPECT_TRUE(IsReadOnlyFile((dir / "locked.txt").string()));
    EXPECT_FALSE(WriteFileAtomically((dir / "locked.txt").string(), std::string("new"), &why));
    EXPECT_NE(why.find("read-only"), std::string::npos) << why;
    EXPECT_EQ(ReadAll(dir / "locked.txt"), "old");
    EXPECT_TRUE(WriteFileAtomically((dir / "locked.txt").string(), std::string("new"), &why, ReadOnlyTarget::Replace));
    EXPECT_EQ(ReadAll(dir / "locked.txt"), "new");
    EXPECT_TRUE(IsReadOnlyFile((dir / "locked.txt").string()));

    EXPECT_TRUE(Temporaries(dir).empty());
    fs::remove_all(dir);
}

}  // namespace
