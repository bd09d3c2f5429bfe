// The disk-cache file streams and their shared writer: each chunk of the payload goes into the
// data files whose ranges it touches, one file open at a time, and the finished folder becomes
// the cache entry.
#include "Runtime/Serialize/FileStreamDiskCache.h"

#include <algorithm>

#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char kDiskCacheLockFileName[] = "__lock";
const char kCouldNotWriteCacheFile[] = "Couldn't write to cache file!";

std::string DiskCacheStdString(const KorvaStr& text)
{
    return std::string(text.c_str(), text.size());
}
}

// ---- DiskCacheEntryWriter ----

DiskCacheEntryWriter::DiskCacheEntryWriter(const char* url, int32_t version)
    : m_Url(url != nullptr ? url : "")
    , m_Version(version)
    , m_BytesWritten(0)
    , m_FileOpenCount(0)
    , m_Moved(false)
{
    // Failures here are not reported. Without a folder or its lock the lock file stays closed, so
    // IsOpen() is false and the stream sets its error at the first chunk.
    m_TemporaryFolder = CachingManager::GetTempFolder();
    if (m_TemporaryFolder.empty())
        return;
    // The lock keeps another player's ClearTempFolder away while the folder is written.
    if (!m_LockFile.Open(AppendPathName(m_TemporaryFolder, kDiskCacheLockFileName), File::kWritePermission, File::kSilentReturnOnOpenFail) ||
        !m_LockFile.Lock(File::kExclusive, false))
        m_LockFile.Close();
}

DiskCacheEntryWriter::~DiskCacheEntryWriter()
{
    // After a successful Commit() the folder has become the cache entry and must stay. In any
    // other case, such as an abort or a write error, it is deleted, with both files in it closed
    // first.
    if (m_Moved || m_TemporaryFolder.empty())
        return;
    m_OutputFile.Close();
    m_LockFile.Close();
    DeleteFileOrDirectory(m_TemporaryFolder);
}

bool DiskCacheEntryWriter::ReserveSpace(uint64_t totalSize)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    // Clamped because a larger value would turn negative in the cast: 2^63 would become -2^63, and
    // any amount of free space would seem enough.
    const int64_t need = (int64_t)std::min<uint64_t>(totalSize, (uint64_t)INT64_MAX);
    return cache.GetFreeSpace() >= need || cache.FreeSpace(need);
}

bool DiskCacheEntryWriter::AddFile(const KorvaStr& name, uint64_t start, uint64_t end, uint64_t totalSize, KorvaStr& error)
{
    // The names come from the downloaded stream and become file names in the entry folder.
    if (!IsSafeCacheFileName(name))
    {
        error = Format("The stream for %s names the file '%s', which cannot be a file of its cache folder.", m_Url.c_str(), name.c_str()).c_str();
        return false;
    }
    if (end > totalSize)
    {
        error = Format("The stream for %s places the file '%s' beyond its %llu bytes.", m_Url.c_str(), name.c_str(), (unsigned long long)totalSize).c_str();
        return false;
    }
    // The order of the directory is kept: WriteChunk() visits the entries in it and Commit() lists
    // the names in it.
    m_Files.push_back({ name, start, end, 0 });
    return true;
}

bool DiskCacheEntryWriter::WriteChunk(uint64_t position, const uint8_t* chunk, size_t length, KorvaStr& error)
{
    // Passes in table order; an entry touched while another file is still open waits for a
    // later pass, which happens only when this one closed a file.
    for (;;)
    {
        bool skipped = false;
        bool closed = false;
        for (TableEntry& entry : m_Files)
        {
            // An entry that starts exactly at the chunk's end still passes, with no bytes to
            // write. For the chunk [0, 100) an empty file at 100 is thus created and closed here,
            // while one at 0 is skipped and left to Commit().
            if (position + length < entry.start || position >= entry.end)
                continue;
            if (entry.name != m_OpenFileName)
            {
                if (!m_OpenFileName.empty())
                {
                    skipped = true;
                    continue;
                }
                ++m_FileOpenCount;
                if (!m_OutputFile.Open(AppendPathName(m_TemporaryFolder, DiskCacheStdString(entry.name)), File::kWritePermission, File::kSilentReturnOnOpenFail))
                {
                    error = kCouldNotWriteCacheFile;
                    return false;
                }
                m_OpenFileName = entry.name;
            }
            // For an entry [150, 400), the chunk [100, 300) gives offset 0, from 50 and count 150.
            // The chunk [300, 500) then gives offset 150, from 0 and count 100, which completes
            // the 250 bytes. The test above ensures that from never exceeds length, so the
            // unsigned arithmetic does not wrap.
            const uint64_t offset = position > entry.start ? position - entry.start : 0;
            const uint64_t from = entry.start > position ? entry.start - position : 0;
            const uint64_t size = entry.end - entry.start;
            const uint64_t count = size < length + offset - from ? size - offset : length - from;
            if (count > 0 && !m_OutputFile.Write((int64_t)offset, chunk + from, (int64_t)count))
            {
                error = kCouldNotWriteCacheFile;
                return false;
            }
            m_BytesWritten += (int64_t)count;
            // This is the furthest offset reached, not a sum, so it stands for a whole file only
            // when the chunks arrive in payload order without gaps.
            entry.written = std::max(entry.written, offset + count);
            // Closing at the last byte frees the one output file for the next entry, often still
            // within this pass.
            if (offset + count == size)
            {
                m_OutputFile.Close();
                m_OpenFileName.clear();
                closed = true;
            }
        }
        // Another pass helps only if an entry waited and a file has closed since. Repeating after
        // a pass that closed nothing would find the same file open and never end.
        if (!skipped || !closed)
            return true;
    }
}

bool DiskCacheEntryWriter::IsComplete() const
{
    if (!m_OpenFileName.empty())
        return false;
    // An empty file passes with 0 of 0 bytes even if no chunk touched it; Commit() creates it.
    for (const TableEntry& entry : m_Files)
    {
        if (entry.written != entry.end - entry.start)
            return false;
    }
    return true;
}

bool DiskCacheEntryWriter::Commit(KorvaStr& error)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.GetFolder(KorvaStr(), true);
    CacheFileNames names;
    for (const TableEntry& entry : m_Files)
    {
        // An empty file that starts where a chunk starts is touched by no chunk.
        const std::string path = AppendPathName(m_TemporaryFolder, DiskCacheStdString(entry.name));
        if (entry.start == entry.end && !IsFileCreated(path) && !WriteBytesToFile("", 0, path))
        {
            error = kCouldNotWriteCacheFile;
            return false;
        }
        names.push_back(entry.name);
    }
    // The info file is written before the move, so that the entry never appears in the cache
    // without it. A size of 0 means failure.
    const int infoSize = CachingManager::WriteInfoFile(m_TemporaryFolder, names);
    if (infoSize == 0)
    {
        error = "Couldn't write cache header file.";
        return false;
    }
    m_BytesWritten += infoSize;
    const std::string entryFolder = cache.GetFolder(Cache::URLToPath(m_Url, m_Version), false);
    // An older entry for the same URL and version is removed only now, when the data and info file
    // of the new one are written. An earlier failure leaves it untouched.
    if (!entryFolder.empty() && IsDirectoryCreated(entryFolder) && !DeleteFileOrDirectory(entryFolder))
    {
        error = "Couldn't remove existing cached file.";
        return false;
    }
    // The lock file is closed and deleted before the move, or it would become part of the entry.
    m_LockFile.Close();
    DeleteFile(AppendPathName(m_TemporaryFolder, kDiskCacheLockFileName));
    if (entryFolder.empty() || !CachingManager::MoveTempFolder(m_TemporaryFolder, entryFolder))
    {
        error = "Couldn't move cache data into place.";
        return false;
    }
    // Set only after the move succeeded; until then the destructor still deletes the temporary
    // folder.
    m_Moved = true;
    printf_console("%s cached to %s\n", m_Url.c_str(), entryFolder.c_str());
    cache.AddToCache(KorvaStr(entryFolder.c_str()), m_BytesWritten);
    return true;
}

// ---- CompressedFileStreamDiskCache ----

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const char* url, int32_t version, uint64_t sizeLimit)
    : CompressedFileStream(sizeLimit)
    , m_Writer(url, version)
    , m_Finished(false)
{
}

CompressedFileStreamDiskCache::~CompressedFileStreamDiskCache()
{
    // The qualified call runs the base class's Finish() and not the override below, so destroying
    // a stream never commits an entry.
    CompressedFileStream::Finish();
}

void CompressedFileStreamDiskCache::AddFile(const KorvaStr& name, uint64_t start, uint64_t end)
{
    // Every entry is listed, complete or not; its bytes go to disk, not into blocks.
    KorvaStr error;
    // Passing end as the processed count makes the file count as complete at once. AddFile()
    // returns nothing, so a refused entry reaches the caller through the error text.
    if (m_Writer.AddFile(name, start, end, m_TotalSize, error))
        AddCompleteFile(name, start, end, nullptr, end);
    else
    {
        ErrorString(error);
        SetError(error);
    }
}

bool CompressedFileStreamDiskCache::ProcessDecompressedData(size_t count)
{
    // The count does not include this chunk yet, so it is the chunk's place in the payload, and 0
    // marks the first chunk.
    const uint64_t position = m_ProcessedBytes.load(std::memory_order_relaxed);
    if (position == 0)
    {
        if (!m_Writer.IsOpen())
        {
            SetError(kCouldNotWriteCacheFile);
            return false;
        }
        if (!DiskCacheEntryWriter::ReserveSpace(m_TotalSize))
        {
            SetError("Not enough space in cache to write file.");
            return false;
        }
        m_Writer.ClearFiles();
        // Only the first chunk is parsed, so the directory has to be whole within it. HasError()
        // catches entries that AddFile() refused while the parsing itself went well.
        if (!ParseDirectoryHeaders(m_OutputBuffer, count) || HasError())
            return false;
    }
    // Cuts off bytes beyond the payload: with a total of 300000, a chunk of 262144 at position
    // 262144 keeps 37856.
    const size_t length = (size_t)std::min<uint64_t>(count, m_TotalSize - position);
    KorvaStr error;
    if (!m_Writer.WriteChunk(position, m_OutputBuffer, length, error))
    {
        SetError(error);
        return false;
    }
    return true;
}

void CompressedFileStreamDiskCache::Finish()
{
    // Finish also ends an aborted or failed stream: only a complete one becomes an entry.
    if (!m_Finished)
    {
        // Set before the commit, so a second call cannot commit again. The base class's Finish()
        // runs on every call.
        m_Finished = true;
        if (!HasError() && m_Initialised && GetProcessedBytes() == GetTotalSize() && m_Writer.IsComplete())
        {
            KorvaStr error;
            if (!m_Writer.Commit(error))
                SetError(error);
        }
    }
    CompressedFileStream::Finish();
}

// ---- UncompressedFileStreamDiskCache ----

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const char* url, int32_t version)
    : m_Writer(url, version)
    , m_DirectoryParsed(false)
{
}

UncompressedFileStreamDiskCache::~UncompressedFileStreamDiskCache() = default;

void UncompressedFileStreamDiskCache::AddFile(const KorvaStr& name, uint64_t start, uint64_t end)
{
    // Every entry is listed, complete or not; its bytes go to disk, not into blocks.
    KorvaStr error;
    if (m_Writer.AddFile(name, start, end, m_TotalSize, error))
        AddCompleteFile(name, start, end, nullptr, end);
    else
    {
        ErrorString(error);
        SetError(error);
    }
}

void UncompressedFileStreamDiskCache::Feed(const uint8_t* data, size_t size)
{
    // The size limit is checked only while nothing has been processed, before the first piece can
    // be written.
    if (HasError() || (GetProcessedBytes() == 0 && !IsDecodedSizeAllowed(GetTotalSize())))
        return;
    // Bytes past the payload are counted (the stream then ends with a length error) but not kept.
    if (GetProcessedBytes() > GetTotalSize())
        return;
    while (size > 0 && !HasError())
    {
        // A feed of 600000 bytes becomes pieces of 262144, 262144 and 75712. The error is checked
        // between pieces, so a failure stops the rest.
        const size_t piece = std::min<size_t>(size, kWritePieceSize);
        ProcessPiece(data, piece);
        // Counted after the piece is processed, because ProcessPiece() takes the current count as
        // the piece's position.
        m_ProcessedBytes.fetch_add(piece, std::memory_order_acq_rel);
        data += piece;
        size -= piece;
    }
}

void UncompressedFileStreamDiskCache::ProcessPiece(const uint8_t* piece, size_t length)
{
    if (!m_DirectoryParsed)
    {
        if (!m_Writer.IsOpen())
        {
            SetError(kCouldNotWriteCacheFile);
            return;
        }
        m_Writer.ClearFiles();
        if (!ParseDirectoryHeaders(piece, length) || HasError())
            return;
        if (!DiskCacheEntryWriter::ReserveSpace(GetTotalSize()))
        {
            SetError("Not enough space in cache to write file.");
            return;
        }
        // Reached only when the lock, the directory and the space were all in order. Finish()
        // makes no entry without it.
        m_DirectoryParsed = true;
    }
    KorvaStr error;
    // The length needs no cut at the payload's end: AddFile() refused ranges beyond the total, so
    // surplus bytes belong to no entry.
    if (!m_Writer.WriteChunk(GetProcessedBytes(), piece, length, error))
        SetError(error);
}

void UncompressedFileStreamDiskCache::Finish()
{
    if (m_Finished)
        return;
    m_Finished = true;
    // The count must match exactly, so a short stream and one with surplus bytes both end without
    // an entry. The writer's destructor then removes the folder.
    if (HasError() || !m_DirectoryParsed || GetProcessedBytes() != GetTotalSize() || !m_Writer.IsComplete())
        return;
    KorvaStr error;
    if (!m_Writer.Commit(error))
        SetError(error);
}
