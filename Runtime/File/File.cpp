// File, whole-file helpers, folders and file-system queries over POSIX. Positions and lengths
// are 64-bit throughout, so files past 4 GiB report their true size.
#include "Runtime/File/File.h"

#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Wraps a stdio stream in File and tracks its offset in m_Position, so that positioned reads and
// writes seek only when the offset changes. A failed seek, read or write sets m_Position to -1,
// which makes the next positioned call seek anew. File::Open resolves a relative path against
// gCurrentDirectory, which is separate from the process's working directory, so
// SetCurrentDirectory has to run first. The whole-file helpers use a local File whose destructor
// closes it on an early return. Deleting and the in-use test walk folders recursively without
// following links.
std::string gCurrentDirectory;

const int kOpenTries = 5;
// 0.2 seconds; five tries have four waits between them, so a failing open with retries sleeps
// about 0.8 seconds.
const long kRetryWaitNanoseconds = 200000000;
const rlim_t kOpenFileLimit = 10240;

const char* ModeForPermission(File::Permission permission)
{
    switch (permission)
    {
    case File::kReadPermission: return "rb";
    case File::kWritePermission: return "wb";
    // Needs an existing file and keeps its contents, whereas "wb" creates the file or empties it.
    case File::kReadWritePermission: return "r+b";
    case File::kAppendPermission: return "ab";
    }
    return nullptr;
}

void WaitBeforeRetry()
{
    timespec wait = { 0, kRetryWaitNanoseconds };
    // When a signal interrupts the sleep, nanosleep writes the time left into wait, so the next
    // round sleeps only the remainder.
    while (nanosleep(&wait, &wait) == -1 && errno == EINTR)
    {
    }
}
}

File::File()
    : m_Position(0), m_File(nullptr)
{
}

File::~File()
{
    if (m_File != nullptr)
        Close();
}

// Closes whatever this object had open before, even if the new open then fails. After a failure
// the path is empty again and the object counts as closed.
bool File::Open(const std::string& path, Permission permission, int behavior)
{
    Close();
    const char* mode = ModeForPermission(permission);
    if (mode == nullptr)
    {
        ErrorString(Format("Invalid file permission %d for %s", static_cast<int>(permission), path.c_str()));
        return false;
    }
    m_Path = path;
    const std::string absolutePath = PathToAbsolutePath(path);

    const int tries = (behavior & kRetryOnOpenFail) ? kOpenTries : 1;
    for (int attempt = 0; attempt < tries; ++attempt)
    {
        if (attempt > 0)
            WaitBeforeRetry();
        m_File = fopen(absolutePath.c_str(), mode);
        if (m_File != nullptr)
        {
            m_Position = 0;
            // Appending starts at the end of the file, so m_Position takes the real offset: 100
            // for a file of 100 bytes, not 0.
            if (permission == kAppendPermission)
            {
                fseeko(m_File, 0, SEEK_END);
                m_Position = ftello(m_File);
            }
            return true;
        }
    }

    if (!(behavior & kSilentReturnOnOpenFail))
        ErrorString("Failed to open file at path: " + path);
    m_Path.clear();
    return false;
}

bool File::Close()
{
    if (m_File != nullptr)
    {
        if (fclose(m_File) != 0)
            ErrorString("Closing file " + m_Path);
        m_File = nullptr;
    }
    m_Path.clear();
    m_Position = 0;
    return true;
}

bool File::SeekTo(int64_t position)
{
    // Skips the library call for sequential access, since fseeko may throw away the stream's read
    // buffer.
    if (position == m_Position)
        return true;
    if (fseeko(m_File, static_cast<off_t>(position), SEEK_SET) != 0)
    {
        // The offset is unknown now; -1 matches no valid position, so the next seek can't be
        // skipped by mistake.
        m_Position = -1;
        return false;
    }
    m_Position = position;
    return true;
}

int64_t File::Read(void* buffer, int64_t size)
{
    if (m_File == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (size <= 0)
        return 0;
    const size_t read = fread(buffer, 1, static_cast<size_t>(size), m_File);
    // A short count without a stream error is just the end of the file: asking for 100 bytes with
    // 40 left returns 40. Only a real error gives 0 and makes the offset unknown.
    if (read != static_cast<size_t>(size) && ferror(m_File))
    {
        clearerr(m_File);
        m_Position = -1;
        return 0;
    }
    m_Position += static_cast<int64_t>(read);
    return static_cast<int64_t>(read);
}

int64_t File::Read(int64_t position, void* buffer, int64_t size)
{
    if (m_File == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (!SeekTo(position))
        return 0;
    return Read(buffer, size);
}

bool File::Write(const void* data, int64_t size)
{
    if (m_File == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    // Must come before the cast below, which would turn -1 into a huge unsigned size.
    if (size < 0)
    {
        m_Position = -1;
        return false;
    }
    const size_t written = fwrite(data, 1, static_cast<size_t>(size), m_File);
    if (written != static_cast<size_t>(size))
    {
        // Some of the bytes may have been written, so the offset can't be worked out from the
        // size.
        clearerr(m_File);
        m_Position = -1;
        return false;
    }
    m_Position += size;
    return true;
}

bool File::Write(int64_t position, const void* data, int64_t size)
{
    if (m_File == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (!SeekTo(position))
        return false;
    return Write(data, size);
}

bool File::Lock(LockMode mode, bool block)
{
    if (m_File == nullptr)
        return false;
    // The enum value goes to flock unchanged, so the LockMode values must equal the LOCK_
    // constants.
    int operation = static_cast<int>(mode);
    // With LOCK_NB a lock held elsewhere makes the call fail at once instead of waiting.
    if (!block)
        operation |= LOCK_NB;
    return flock(fileno(m_File), operation) == 0;
}

int64_t File::GetFileLength() const
{
    // The open descriptor answers for the file itself, even when the path was relative or has
    // been replaced meanwhile.
    struct stat status;
    if (m_File != nullptr)
    {
        // Bytes still in the stdio buffer are not in the file yet, and fstat would leave them out
        // of the length.
        fflush(m_File);
        if (fstat(fileno(m_File), &status) == 0)
            return static_cast<int64_t>(status.st_size);
        return 0;
    }
    if (m_Path.empty() || stat(PathToAbsolutePath(m_Path).c_str(), &status) != 0)
        return 0;
    return static_cast<int64_t>(status.st_size);
}

bool File::SetFileLength(int64_t length)
{
    if (m_File != nullptr)
    {
        // Pushes out pending writes first; flushed after the cut, they could make the file longer
        // again.
        fflush(m_File);
        return ftruncate(fileno(m_File), static_cast<off_t>(length)) == 0;
    }
    return !m_Path.empty() && truncate(PathToAbsolutePath(m_Path).c_str(), static_cast<off_t>(length)) == 0;
}

void File::SetCurrentDirectory(const std::string& path) { gCurrentDirectory = path; }
std::string File::GetCurrentDirectory() { return gCurrentDirectory; }
void File::CleanupClass() { gCurrentDirectory.clear(); gCurrentDirectory.shrink_to_fit(); }

bool IsAbsoluteFilePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

std::string PathToAbsolutePath(const std::string& path)
{
    if (IsAbsoluteFilePath(path))
        return path;
    return AppendPathName(gCurrentDirectory, path);
}

bool WriteBytesToFile(const void* data, int64_t size, const std::string& path)
{
    File file;
    if (!file.Open(path, File::kWritePermission))
        return false;
    // The result is kept in a variable because the file is closed before returning.
    const bool written = file.Write(data, size);
    file.Close();
    return written;
}

bool ReadFromFile(const std::string& path, void* buffer, int64_t length)
{
    File file;
    if (!file.Open(PathToAbsolutePath(path), File::kReadPermission, File::kSilentReturnOnOpenFail))
        return false;
    // A file that is too short is refused before the buffer is touched; a longer one is accepted,
    // and only its first length bytes are read.
    if (file.GetFileLength() < length)
        return false;
    return file.Read(buffer, length) == length;
}

bool ReadStringFromFile(std::string* text, const std::string& path)
{
    File file;
    if (!file.Open(path, File::kReadPermission, File::kSilentReturnOnOpenFail))
        return false;
    const int64_t length = file.GetFileLength();
    if (length < 0)
        return false;
    text->resize(static_cast<size_t>(length));
    // On a failed read the text is emptied, so a caller never sees a half-filled string. When the
    // open fails, the text keeps its old contents.
    if (file.Read(text->data(), length) != length)
    {
        text->clear();
        return false;
    }
    return true;
}

int64_t GetFileLength(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return 0;
    return static_cast<int64_t>(status.st_size);
}

bool SetFileLength(const std::string& path, int64_t length)
{
    return truncate(path.c_str(), static_cast<off_t>(length)) == 0;
}

bool IsFileCreated(const std::string& path)
{
    struct stat status;
    return stat(PathToAbsolutePath(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsDirectoryCreated(const std::string& path)
{
    struct stat status;
    return stat(PathToAbsolutePath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool CreateDirectory(const std::string& path)
{
    // A regular file in the way is a failure, but a folder that is already there is a success, so
    // repeated calls do no harm. Only the last folder of the path is made; its parent must exist.
    if (IsFileCreated(path))
        return false;
    if (IsDirectoryCreated(path))
        return true;
    return mkdir(PathToAbsolutePath(path).c_str(), 0755) == 0;
}

bool DeleteFile(const std::string& path)
{
    // Folders are turned down here; DeleteFileOrDirectory takes both.
    return IsFileCreated(path) && unlink(PathToAbsolutePath(path).c_str()) == 0;
}

bool DeleteFileOrDirectory(const std::string& path)
{
    return DeleteFilesAndDirsRecursive(PathToAbsolutePath(path)) == 0;
}

int DeleteFilesAndDirsRecursive(const std::string& path)
{
    struct stat status;
    // lstat describes a link itself, so a link to a folder is unlinked below and the folder it
    // points to keeps its contents.
    if (lstat(path.c_str(), &status) != 0)
        return -1;
    if (!S_ISDIR(status.st_mode))
        return unlink(path.c_str());

    DIR* folder = opendir(path.c_str());
    if (folder == nullptr)
        return -1;
    while (const dirent* entry = readdir(folder))
    {
        // Following these two entries would recurse into the same folder or climb to its parent.
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        const int result = DeleteFilesAndDirsRecursive(AppendPathName(path, entry->d_name));
        // Stops at the first entry that can't be deleted. Entries removed before it stay gone, and
        // the folder must be closed on this way out too.
        if (result != 0)
        {
            closedir(folder);
            return result;
        }
    }
    closedir(folder);
    // rmdir removes only an empty folder, so it has to come after the loop.
    return rmdir(path.c_str());
}

bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& paths)
{
    DIR* folder = opendir(PathToAbsolutePath(path).c_str());
    if (folder == nullptr)
        return false;
    while (const dirent* entry = readdir(folder))
    {
        // Entries are joined to the path as the caller gave it, so a relative path gives relative
        // results. They are added to the set, and what it already held stays.
        if (!ShouldIgnoreFile(entry->d_name, strlen(entry->d_name)))
            paths.insert(AppendPathName(path, entry->d_name));
    }
    closedir(folder);
    return true;
}

// Filters hidden files, version-control folders, editor backups and temporary files: ".git",
// "CVS", "a.txt~" and "x.TMP" are all ignored.
bool ShouldIgnoreFile(const char* name, size_t length)
{
    // The empty name has to be caught first, because name[length - 1] below would otherwise read
    // before the start.
    if (length == 0 || name[0] == '.')
        return true;
    if (length == 3 && StrNICmp(name, "cvs", 3) == 0)
        return true;
    if (name[length - 1] == '~')
        return true;
    return length >= 4 && StrNICmp(name + length - 4, ".tmp", 4) == 0;
}

bool IsFileOrDirectoryInUse(const std::string& path)
{
    // A link is not followed, so that a link back up the tree cannot send the walk in a loop.
    const std::string absolutePath = PathToAbsolutePath(path);
    struct stat status;
    if (lstat(absolutePath.c_str(), &status) != 0)
        return false;

    if (S_ISDIR(status.st_mode))
    {
        std::set<std::string> contents;
        // The listing leaves out names that ShouldIgnoreFile matches, so a locked "x.tmp" does not
        // make its folder count as in use.
        GetFolderContentsAtPath(absolutePath, contents);
        for (const std::string& entry : contents)
        {
            if (IsFileOrDirectoryInUse(entry))
                return true;
        }
        return false;
    }
    if (!S_ISREG(status.st_mode))
        return false;

    const int descriptor = open(absolutePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor == -1)
    {
        ErrorString("Failed to open file at path: " + path);
        // A file that exists but can't be opened is reported as in use, the cautious answer.
        return true;
    }
    // Tries for an exclusive lock without waiting; it fails when another open of the file holds a
    // flock, as File::Lock takes. A file that is merely open elsewhere does not count.
    const bool inUse = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!inUse)
        flock(descriptor, LOCK_UN);
    close(descriptor);
    return inUse;
}

void SetupFileLimits()
{
    rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    // A limit that is already high enough is left alone, so this never lowers one.
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kOpenFileLimit)
        return;
    limit.rlim_cur = kOpenFileLimit;
    // The soft limit may not exceed the hard one. With 1024 soft and 4096 hard, both are set to
    // 10240; raising the hard one needs privileges, and a refusal is only logged.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < kOpenFileLimit)
        limit.rlim_max = kOpenFileLimit;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
        printf_console("setrlimit() failed with errno=%d\n", errno);
}

std::string GetUniqueTempPath(const std::string& prefix)
{
    for (;;)
    {
        KorvaGUID guid;
        // Without a fresh identifier there is no name to offer, so the caller gets an empty
        // string.
        if (!guid.Init())
            return std::string();
        const std::string candidate = prefix + GUIDToString(guid);
        // O_EXCL makes creation fail if the name exists, so testing and claiming it are one step
        // and two callers can't get the same file. The empty file stays behind to hold the name.
        const int descriptor = open(PathToAbsolutePath(candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor != -1)
        {
            close(descriptor);
            return candidate;
        }
        // Only a name that is taken is worth another try; a missing folder stays missing.
        if (errno != EEXIST)
            return candidate;
    }
}

std::string GetUniqueTempPathInProject()
{
    // A relative path, so the Temp folder is looked up under gCurrentDirectory.
    return GetUniqueTempPath("Temp/KorvaTempFile-");
}
