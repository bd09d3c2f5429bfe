// Reading a file in cached blocks: blocks are read on first lock and freed least recently used
// first once more than the maximum are cached.
#include "Runtime/Serialize/FileCacherRead.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// A relative path is joined to the working directory once, at construction, so m_Path keeps naming
// the same file if the process changes directory later. With "/data" as the directory, "a.bin"
// becomes "/data/a.bin". An empty path gives the directory itself, and a failing getcwd leaves the
// path as passed.
static std::string MakeAbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char directory[4096];
    if (getcwd(directory, sizeof(directory)) == nullptr)
        return path;
    std::string absolute(directory);
    if (path.empty())
        return absolute;
    // The root directory already ends in a slash and must not get a second one.
    if (absolute.empty() || absolute.back() != '/')
        absolute += '/';
    return absolute + path;
}

FileCacherRead::FileCacherRead(const std::string& path, size_t cacheSize, size_t maximumCachedBlocks)
    : m_CacheSize(cacheSize), m_MaximumCachedBlocks(maximumCachedBlocks), m_Path(MakeAbsolutePath(path))
{
    // Opened without blocking: a pipe or device in a game folder must not stall the open.
    m_File = open(m_Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_File < 0)
    {
        ErrorString(Format("Could not open file %s for read", m_Path.c_str()));
        return;
    }
    struct stat status;
    // Block reads need a fixed length and positioned reads, which pipes and directories do not
    // offer. After a refusal m_File is -1 and m_FileSize stays 0, the same state as a failed open.
    if (fstat(m_File, &status) != 0 || !S_ISREG(status.st_mode))
    {
        ErrorString(Format("Could not open file %s for read: it is not a regular file", m_Path.c_str()));
        close(m_File);
        m_File = -1;
        return;
    }
    m_FileSize = (size_t)status.st_size;
    // Advisory only: tells writers of the same file that it is being read; never waits.
    flock(m_File, LOCK_SH | LOCK_NB);
}

FileCacherRead::~FileCacherRead()
{
    // Blocks are freed whatever their lock count, so pointers handed out by LockCacheBlock must
    // not outlive this object.
    for (CacheBlocks::iterator i = m_CachedBlocks.begin(); i != m_CachedBlocks.end(); ++i)
        KORVA_FREE(kMemFile, i->second.data);
    m_CachedBlocks.clear();
    if (m_File >= 0)
    {
        flock(m_File, LOCK_UN);
        close(m_File);
    }
}

void FileCacherRead::ReadFromFile(uint8_t* destination, size_t position, size_t size)
{
    size_t done = 0;
    while (m_File >= 0 && done < size)
    {
        // pread may deliver less than asked, so the loop continues at position + done. It takes
        // its own offset and leaves the descriptor's file position alone.
        const ssize_t result = pread(m_File, destination + done, size - done, (off_t)(position + done));
        if (result < 0 && errno == EINTR)
            continue;
        // Zero means the end of the file and a negative result an error; both end the loop and
        // leave the rest to be zeroed.
        if (result <= 0)
            break;
        done += (size_t)result;
    }
    // A file that failed to open or came up short must not leave the caller's bytes unset.
    if (done < size)
        memset(destination + done, 0, size - done);
}

bool FileCacherRead::FreeSingleCache()
{
    CacheBlocks::iterator oldest = m_CachedBlocks.end();
    for (CacheBlocks::iterator i = m_CachedBlocks.begin(); i != m_CachedBlocks.end(); ++i)
    {
        // Locked blocks are passed over because callers still hold pointers into them. Among the
        // others the smallest lastUsed wins.
        if (i->second.lockCount == 0 && (oldest == m_CachedBlocks.end() || i->second.lastUsed < oldest->second.lastUsed))
            oldest = i;
    }
    if (oldest == m_CachedBlocks.end())
        return false;
    KORVA_FREE(kMemFile, oldest->second.data);
    m_CachedBlocks.erase(oldest);
    return true;
}

void FileCacherRead::LockCacheBlock(int block, uint8_t** startPos, uint8_t** endPos)
{
    const size_t begin = (size_t)block * m_CacheSize;
    // The last block is usually partly filled: in a file of 3172 bytes with blocks of 1024, block
    // 3 begins at 3072 and has 100 valid bytes. A block past the end has none, and comparing begin
    // first keeps the subtraction from wrapping.
    const size_t valid = begin < m_FileSize ? (m_FileSize - begin < m_CacheSize ? m_FileSize - begin : m_CacheSize) : 0;

    CacheBlocks::iterator found = m_CachedBlocks.find(block);
    if (found == m_CachedBlocks.end())
    {
        // When every cached block is locked nothing can be freed, and the cache grows past its
        // maximum until UnlockCacheBlock trims it.
        if (m_CachedBlocks.size() >= m_MaximumCachedBlocks)
            FreeSingleCache();
        CacheBlock cacheBlock;
        // The buffer has the full block size even for a short last block; only the first valid
        // bytes are filled, and endPos stops there.
        cacheBlock.data = static_cast<uint8_t*>(KORVA_MALLOC(kMemFile, m_CacheSize));
        cacheBlock.block = block;
        if (valid > 0)
            ReadFromFile(cacheBlock.data, begin, valid);
        found = m_CachedBlocks.insert(std::make_pair(block, cacheBlock)).first;
    }
    // Age counts from the latest lock, not from the unlock.
    found->second.lastUsed = ++m_UseCounter;
    ++found->second.lockCount;
    *startPos = found->second.data;
    *endPos = found->second.data + valid;
}

void FileCacherRead::UnlockCacheBlock(int block)
{
    CacheBlocks::iterator found = m_CachedBlocks.find(block);
    if (found == m_CachedBlocks.end())
        return;
    --found->second.lockCount;
    // The block freed is the oldest unlocked one, which need not be the one just unlocked.
    if (found->second.lockCount == 0 && m_CachedBlocks.size() > m_MaximumCachedBlocks)
        FreeSingleCache();
}

void FileCacherRead::DirectRead(uint8_t* destination, size_t position, size_t size)
{
    // position is tested first because m_FileSize - position would wrap for a position past the
    // end.
    if (position > m_FileSize || m_FileSize - position < size)
        DebugStringToFile("m_FileSize - position < size", 0, __FILE__, __LINE__, kAssert);
    // The cache is neither consulted nor filled here, so locked blocks and their ages stay as they
    // are.
    ReadFromFile(destination, position, size);
}
