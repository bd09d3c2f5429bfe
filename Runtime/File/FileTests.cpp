// Tests of the file layer: positions, failures, large sparse files, locks between processes,
// folders and the in-use check.
#include "Runtime/File/File.h"

#include "Runtime/File/DateTime.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Shared by the fixture's tests: CaptureLine appends to it and SetUp empties it, so a test starts
// with no lines from the one before. A test that counts lines after an earlier logging step clears
// it again itself. A forked child appends to its own copy, which the parent does not see.
std::vector<std::string> gLoggedLines;

bool CaptureLine(LogType, const char* format, va_list args)
{
    // A message of 2048 characters or more is cut by vsnprintf, not overrun.
    char buffer[2048];
    vsnprintf(buffer, sizeof(buffer), format, args);
    gLoggedLines.push_back(buffer);
    return false;
}

// Gives each test its own folder, and puts back the two pieces of process-wide state the tests
// change: the engine's current directory and the log handler.
class FileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so this has to be a writable array and not a
        // pointer to a literal. The pointer it returns is into this array, and m_Folder copies the
        // text before the array goes out of scope.
        char pattern[] = "/tmp/korva-file-test-XXXXXX";
        m_Folder = mkdtemp(pattern);
        m_SavedCurrentDirectory = File::GetCurrentDirectory();
        gLoggedLines.clear();
        SetLogEntryHandler(CaptureLine);
    }
    void TearDown() override
    {
        // Removed before the folder is deleted, so nothing logged by the cleanup reaches
        // gLoggedLines.
        SetLogEntryHandler(nullptr);
        File::SetCurrentDirectory(m_SavedCurrentDirectory);
        DeleteFileOrDirectory(m_Folder);
    }
    std::string PathOf(const std::string& name) const { return AppendPathName(m_Folder, name); }
    void WriteText(const std::string& name, const std::string& text) const
    {
        // A failed ASSERT returns from this helper only; the calling test is marked as failed but
        // continues with its next statement.
        ASSERT_TRUE(WriteBytesToFile(text.data(), static_cast<int64_t>(text.size()), PathOf(name)));
    }

    std::string m_Folder;
    std::string m_SavedCurrentDirectory;
};

// Runs `body` in a child process and answers its exit status.
template<typename Body>
int RunInChildProcess(Body body)
{
    // Output still buffered at the fork would be copied into the child and could be printed twice.
    fflush(stdout);
    const pid_t pid = fork();
    // The child leaves through _exit, so it neither returns into the test runner nor runs the
    // parent's exit handlers. Only the low 8 bits of the body's result reach the parent.
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal maps above 128, for example signal 11 gives 139, so a crash cannot pass
    // for one of the small results a body returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
}

TEST(FilePaths, IgnoredFileNames)
{
    // Near misses mark the limits of each rule: "a.TMP" and ".tmp" are ignored, but "tmp" has no
    // dot and "a.tmpx" does not end in the suffix. Case does not matter, and an empty name counts
    // as ignored.
    struct Case { const char* name; bool ignored; } cases[] = {
        { ".hidden", true }, { "CVS", true }, { "cvs", true }, { "backup~", true }, { "a.TMP", true },
        { ".tmp", true }, { "", true }, { "tmp", false }, { "a.tmpx", false }, { "cvsx", false }, { "file.txt", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShouldIgnoreFile(c.name, strlen(c.name)), c.ignored) << c.name;
}

TEST_F(FileTest, RelativePathsResolveAgainstTheEngineDirectory)
{
    File::SetCurrentDirectory(m_Folder);
    EXPECT_EQ(PathToAbsolutePath(""), m_Folder);
    EXPECT_EQ(PathToAbsolutePath("a/b"), m_Folder + "/a/b");
    EXPECT_EQ(PathToAbsolutePath("/x"), "/x");
    EXPECT_FALSE(IsAbsoluteFilePath(""));

    // Written through its absolute path and then looked up by its bare name, which ties the
    // relative lookup to the engine directory.
    WriteText("data.txt", "hello");
    EXPECT_TRUE(IsFileCreated("data.txt"));
    File file;
    ASSERT_TRUE(file.Open("data.txt", File::kReadPermission));
    // GetPath answers the path as it was given to Open, not the resolved one, and Close empties
    // it.
    EXPECT_EQ(file.GetPath(), "data.txt");
    EXPECT_EQ(file.GetFileLength(), 5);
    file.Close();
    EXPECT_EQ(file.GetPath(), "");
}

TEST_F(FileTest, ReadAtTheEndIsNoErrorAndAFailedWriteForcesASeek)
{
    WriteText("f.bin", "0123456789");
    File file;
    ASSERT_TRUE(file.Open(PathOf("f.bin"), File::kReadPermission));
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4);
    EXPECT_EQ(file.GetPosition(), 4);
    // Six of the ten bytes are left, so a request for 16 gives 6 and the next gives 0. The
    // position stays at 10; it does not become -1, because reaching the end is not a stream error.
    EXPECT_EQ(file.Read(buffer, 16), 6);
    EXPECT_EQ(file.Read(buffer, 16), 0);
    EXPECT_EQ(file.GetPosition(), 10);

    // The stream is read-only, so the write fails.
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_EQ(file.GetPosition(), -1);
    // The overload with a position seeks first, which makes the file usable again after -1: it
    // starts at 2, reads 3 bytes and ends at 5.
    EXPECT_EQ(file.Read(2, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(file.GetPosition(), 5);
}

TEST_F(FileTest, PositionedWritesAndAppend)
{
    File file;
    ASSERT_TRUE(file.Open(PathOf("w.bin"), File::kWritePermission));
    EXPECT_TRUE(file.Write("abcdef", 6));
    // Overwrites in place: "abcdef" becomes "abXYef", and the position is 2 + 2 = 4, not the end
    // of the file.
    EXPECT_TRUE(file.Write(2, "XY", 2));
    EXPECT_EQ(file.GetPosition(), 4);
    file.Close();

    ASSERT_TRUE(file.Open(PathOf("w.bin"), File::kAppendPermission));
    // Append mode starts at the existing length, so "gh" lands behind the six bytes already there.
    EXPECT_EQ(file.GetPosition(), 6);
    EXPECT_TRUE(file.Write("gh", 2));
    file.Close();

    std::string text;
    ASSERT_TRUE(ReadStringFromFile(&text, PathOf("w.bin")));
    EXPECT_EQ(text, "abXYefgh");

    ASSERT_TRUE(file.Open(PathOf("w.bin"), File::kReadWritePermission));
    EXPECT_TRUE(file.SetFileLength(3));
    EXPECT_EQ(file.GetFileLength(), 3);
    file.Close();
    // Read-write mode does not create a missing file, unlike the write mode used at the start of
    // this test.
    EXPECT_FALSE(file.Open(PathOf("missing.bin"), File::kReadWritePermission, File::kSilentReturnOnOpenFail));
}

TEST_F(FileTest, OpenFailuresAreLoggedUnlessSilent)
{
    File file;
    EXPECT_FALSE(file.Open(PathOf("missing"), File::kReadPermission, File::kSilentReturnOnOpenFail));
    EXPECT_TRUE(gLoggedLines.empty());

    EXPECT_FALSE(file.Open(PathOf("missing"), File::kReadPermission));
    ASSERT_EQ(gLoggedLines.size(), 1u);
    // Only the beginning of the line is compared, so the logger may add text after the newline.
    const std::string expected = "Failed to open file at path: " + PathOf("missing") + "\n";
    EXPECT_EQ(gLoggedLines[0].substr(0, expected.size()), expected);

    gLoggedLines.clear();
    char buffer[4];
    // The failed Open leaves the object closed, so both calls below report failure and log one
    // line each. The 47 is the length of either message with its newline.
    EXPECT_EQ(file.Read(buffer, 4), 0);
    EXPECT_FALSE(file.Write(buffer, 4));
    ASSERT_EQ(gLoggedLines.size(), 2u);
    EXPECT_EQ(gLoggedLines[0].substr(0, 47), "Reading failed because the file was not opened\n");
    EXPECT_EQ(gLoggedLines[1].substr(0, 47), "Writing failed because the file was not opened\n");
}

TEST_F(FileTest, RetryGivesUpAfterFiveTries)
{
    File file;
    // The behaviours are bits, 1 and 2, and combine to 3; this is why Open takes an int here and
    // not the enum.
    EXPECT_FALSE(file.Open(PathOf("never"), File::kReadPermission, File::kRetryOnOpenFail | File::kSilentReturnOnOpenFail));
    EXPECT_TRUE(gLoggedLines.empty());
    WriteText("present", "x");
    EXPECT_TRUE(file.Open(PathOf("present"), File::kReadPermission, File::kRetryOnOpenFail));
}

TEST_F(FileTest, FilesPastFourGibibytesReportTheirTrueSizeAndPosition)
{
    // Both values are past 32 bits: cut to 32 bits, the size would read as 1 GiB and the offset as
    // 17. The cast comes before the shift because 5 << 30 does not fit in an int.
    const int64_t fiveGiB = int64_t(5) << 30;
    const int64_t farOffset = (int64_t(4) << 30) + 17;
    File file;
    ASSERT_TRUE(file.Open(PathOf("sparse.bin"), File::kWritePermission));
    ASSERT_TRUE(file.SetFileLength(fiveGiB));
    EXPECT_EQ(file.GetFileLength(), fiveGiB);
    // The write falls inside the length already set, so the file is still 5 GiB when it is
    // measured after closing.
    ASSERT_TRUE(file.Write(farOffset, "far", 3));
    EXPECT_EQ(file.GetPosition(), farOffset + 3);
    file.Close();

    EXPECT_EQ(GetFileLength(PathOf("sparse.bin")), fiveGiB);
    ASSERT_TRUE(file.Open(PathOf("sparse.bin"), File::kReadPermission));
    char buffer[3] = {};
    EXPECT_EQ(file.Read(farOffset, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "far");
    EXPECT_EQ(file.GetPosition(), farOffset + 3);
    file.Close();
    EXPECT_TRUE(SetFileLength(PathOf("sparse.bin"), int64_t(6) << 30));
    EXPECT_EQ(GetFileLength(PathOf("sparse.bin")), int64_t(6) << 30);
}

TEST_F(FileTest, AdvisoryLocksWorkAcrossProcesses)
{
    WriteText("locked", "x");
    const std::string path = PathOf("locked");
    File holder;
    ASSERT_TRUE(holder.Open(path, File::kReadPermission));
    ASSERT_TRUE(holder.Lock(File::kExclusive, true));

    // The child opens the path itself, so it competes with the holder as a separate opener. Exit
    // status 3 keeps a failed open apart from a refused lock (1). The attempt must not block: the
    // parent is waiting for the child and could not release its lock.
    auto tryLockInChild = [path](File::LockMode mode) {
        return RunInChildProcess([path, mode] {
            File other;
            if (!other.Open(path, File::kReadPermission))
                return 3;
            return other.Lock(mode, false) ? 0 : 1;
        });
    };
    EXPECT_EQ(tryLockInChild(File::kExclusive), 1);
    EXPECT_EQ(tryLockInChild(File::kShared), 1);
    EXPECT_TRUE(IsFileOrDirectoryInUse(path));
    // A folder counts as in use when a file inside it is locked.
    EXPECT_TRUE(IsFileOrDirectoryInUse(m_Folder));

    ASSERT_TRUE(holder.Lock(File::kUnlock, true));
    ASSERT_TRUE(holder.Lock(File::kShared, true));
    // A shared lock admits further shared locks and still refuses an exclusive one.
    EXPECT_EQ(tryLockInChild(File::kShared), 0);
    EXPECT_EQ(tryLockInChild(File::kExclusive), 1);

    // Closing releases the lock without an explicit kUnlock.
    holder.Close();
    EXPECT_EQ(tryLockInChild(File::kExclusive), 0);
    EXPECT_FALSE(IsFileOrDirectoryInUse(path));
}

TEST_F(FileTest, InUseCheckDoesNotFollowLinkLoops)
{
    ASSERT_TRUE(CreateDirectory(PathOf("tree")));
    // Either link would lead a walk that follows links back into the tree: "loop" names the tree
    // itself, and ".." is taken from the link's own folder, so "up" names the parent that holds
    // the tree.
    ASSERT_EQ(symlink(PathOf("tree").c_str(), PathOf("tree/loop").c_str()), 0);
    ASSERT_EQ(symlink("..", PathOf("tree/up").c_str()), 0);
    WriteText("tree/file", "x");
    EXPECT_FALSE(IsFileOrDirectoryInUse(PathOf("tree")));
    EXPECT_TRUE(gLoggedLines.empty());
}

TEST_F(FileTest, FolderCreationContentsAndDeletion)
{
    ASSERT_TRUE(CreateDirectory(PathOf("d")));
    // An existing folder counts as success, but a plain file of that name or a missing parent is a
    // failure.
    EXPECT_TRUE(CreateDirectory(PathOf("d")));
    WriteText("plain", "x");
    EXPECT_FALSE(CreateDirectory(PathOf("plain")));
    EXPECT_FALSE(CreateDirectory(PathOf("no/parent")));

    for (const char* name : { "d/a.txt", "d/.hidden", "d/old~", "d/x.TMP", "d/CVS", "d/b" })
        WriteText(name, "x");
    std::set<std::string> contents;
    ASSERT_TRUE(GetFolderContentsAtPath(PathOf("d"), contents));
    // The entries carry the full folder path, and the four names that ShouldIgnoreFile rejects are
    // left out.
    EXPECT_EQ(contents, (std::set<std::string>{ PathOf("d/a.txt"), PathOf("d/b") }));
    EXPECT_FALSE(GetFolderContentsAtPath(PathOf("nothing"), contents));

    // A link inside the tree is removed, not what it points to.
    ASSERT_TRUE(CreateDirectory(PathOf("outside")));
    WriteText("outside/keep", "x");
    ASSERT_EQ(symlink(PathOf("outside").c_str(), PathOf("d/link").c_str()), 0);
    // The ignored files are still in the folder, so the deletion has to remove them too and cannot
    // rely on the filtered listing.
    EXPECT_TRUE(DeleteFileOrDirectory(PathOf("d")));
    EXPECT_FALSE(IsDirectoryCreated(PathOf("d")));
    EXPECT_TRUE(IsFileCreated(PathOf("outside/keep")));

    EXPECT_TRUE(DeleteFile(PathOf("plain")));
    EXPECT_FALSE(DeleteFile(PathOf("plain")));
    EXPECT_FALSE(DeleteFile(PathOf("outside")));
}

TEST_F(FileTest, WholeFileHelpers)
{
    WriteText("whole", "0123456789");
    char buffer[10];
    EXPECT_TRUE(ReadFromFile(PathOf("whole"), buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // One byte more than the file holds is a failure, not a short read. The buffer has ten bytes
    // as well, so a longer file here needs a larger buffer.
    EXPECT_FALSE(ReadFromFile(PathOf("whole"), buffer, 11));
    EXPECT_FALSE(ReadFromFile(PathOf("absent"), buffer, 1));
    std::string text = "untouched";
    EXPECT_FALSE(ReadStringFromFile(&text, PathOf("absent")));
    // A missing file has length 0, the same answer as an empty one.
    EXPECT_EQ(GetFileLength(PathOf("absent")), 0);
}

TEST_F(FileTest, RecursiveFolderCreation)
{
    EXPECT_TRUE(CreateDirectoryRecursive(PathOf("a/b/c")));
    EXPECT_TRUE(IsDirectoryCreated(PathOf("a/b/c")));
    EXPECT_TRUE(CreateDirectoryRecursive(PathOf("a/b/c")));
    WriteText("a/file", "x");
    // A plain file blocks the path both as its last part and as a parent.
    EXPECT_FALSE(CreateDirectoryRecursive(PathOf("a/file")));
    EXPECT_FALSE(CreateDirectoryRecursive(PathOf("a/file/below")));
    EXPECT_TRUE(CreateDirectoryRecursive(PathOf("trailing/")));

    File::SetCurrentDirectory(m_Folder);
    EXPECT_TRUE(CreateDirectoryRecursive("rel/one"));
    EXPECT_TRUE(IsDirectoryCreated(PathOf("rel/one")));
    // The missing engine directory is not created on the way, so even a single relative name
    // fails.
    File::SetCurrentDirectory(PathOf("missing-dir"));
    EXPECT_FALSE(CreateDirectoryRecursive("single"));
}

TEST_F(FileTest, UniqueTempPathsAreTakenExclusively)
{
    const std::string prefix = PathOf("tmp-");
    const std::string first = GetUniqueTempPath(prefix);
    const std::string second = GetUniqueTempPath(prefix);
    EXPECT_NE(first, second);
    // The generated part is 32 characters long, appended directly to the prefix with no separator.
    ASSERT_EQ(first.size(), prefix.size() + 32);
    EXPECT_EQ(first.substr(0, prefix.size()), prefix);
    EXPECT_TRUE(IsFileCreated(first));
    struct stat status;
    ASSERT_EQ(stat(first.c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 0);
    // The mask drops the file type bits; what remains lets only the owner read and write.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(DateTime, OrdersByHighThenLowThenFraction)
{
    DateTime a, b;
    a.highSeconds = 1;
    b.lowSeconds = 0xFFFFFFFF;
    EXPECT_TRUE(b < a);
    // A new object clears highSeconds from the case above, so the fraction of 5 is weighed against
    // a single low second and loses.
    a = DateTime();
    a.fraction = 5;
    b = DateTime();
    b.lowSeconds = 1;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(a == b);

    // Every byte is different, so a swap that crossed from one field into another would show. Each
    // field is reversed within itself.
    DateTime swapped;
    swapped.highSeconds = 0x0102;
    swapped.fraction = 0x0304;
    swapped.lowSeconds = 0x05060708;
    ByteSwapDateTime(swapped);
    EXPECT_EQ(swapped.highSeconds, 0x0201);
    EXPECT_EQ(swapped.fraction, 0x0403);
    EXPECT_EQ(swapped.lowSeconds, 0x08070605u);
}
