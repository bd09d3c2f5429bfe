// The file streams of a stream that goes into the download cache: the payload is not kept in
// memory but written, file by file as the directory lists them, into a locked temporary folder,
// which is moved into the cache as the entry of the URL and version once the stream is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/FileStream.h"

// What both variants share: the temporary folder with its lock, the data file being written,
// and the move into the cache.
class DiskCacheEntryWriter
{
public:
    DiskCacheEntryWriter(const char* url, int32_t version);
    // Deletes the temporary folder unless it was moved into the cache.
    ~DiskCacheEntryWriter();

    // The temporary folder exists and its lock is held.
    bool IsOpen() const { return m_LockFile.IsOpen(); }
    // Evicts from the current cache when the stream would not fit; false when it cannot fit.
    static bool ReserveSpace(uint64_t totalSize);
    // An entry of the directory; false (with the reason in error) for a name that would leave
    // the entry folder or a range beyond the payload.
    bool AddFile(const KorvaStr& name, uint64_t start, uint64_t end, uint64_t totalSize, KorvaStr& error);
    void ClearFiles() { m_Files.clear(); }
    // The chunk holds the payload bytes [position, position + length).
    bool WriteChunk(uint64_t position, const uint8_t* chunk, size_t length, KorvaStr& error);
    // Every listed file has been written whole.
    bool IsComplete() const;
    // Writes the entry info file and moves the folder into the cache.
    bool Commit(KorvaStr& error);

    const std::string& GetTemporaryFolder() const { return m_TemporaryFolder; }
    // Data bytes written, and the info file's once committed.
    int64_t GetBytesWritten() const { return m_BytesWritten; }
    // How often a data file was opened, which is once per file for a stream in data order.
    int GetFileOpenCount() const { return m_FileOpenCount; }

private:
    DiskCacheEntryWriter(const DiskCacheEntryWriter&) = delete;
    DiskCacheEntryWriter& operator=(const DiskCacheEntryWriter&) = delete;

    struct TableEntry
    {
        KorvaStr name;
        uint64_t start;
        uint64_t end;
        uint64_t written;
    };
    typedef std::vector<TableEntry, stl_allocator<TableEntry, kMemFileId> > Table;

    File m_OutputFile;
    File m_LockFile;
    KorvaStr m_OpenFileName;
    std::string m_TemporaryFolder;
    KorvaStr m_Url;
    int32_t m_Version;
    int64_t m_BytesWritten;
    int m_FileOpenCount;
    bool m_Moved;
    Table m_Files;
};

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const char* url, int32_t version, uint64_t sizeLimit);
    ~CompressedFileStreamDiskCache() override;

    void AddFile(const KorvaStr& name, uint64_t start, uint64_t end) override;
    void Finish() override;
    int GetType() const override { return kCompressedDiskCache; }
    // The file table is the one the first chunk's directory gave.
    bool LoadFiles(bool) override { return true; }
    bool WritesToDiskCache() const override { return true; }
    const DiskCacheEntryWriter& GetWriter() const { return m_Writer; }

protected:
    bool ProcessDecompressedData(size_t count) override;

private:
    DiskCacheEntryWriter m_Writer;
    bool m_Finished;
};

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    // The data goes to disk in pieces of at most this size.
    enum { kWritePieceSize = 262144 };

    UncompressedFileStreamDiskCache(const char* url, int32_t version);
    ~UncompressedFileStreamDiskCache() override;

    void AddFile(const KorvaStr& name, uint64_t start, uint64_t end) override;
    void Feed(const uint8_t* data, size_t size) override;
    void Finish() override;
    // The directory is read once from the first chunk; later chunks are no directory.
    bool LoadFiles(bool) override { return true; }
    bool WritesToDiskCache() const override { return true; }
    const DiskCacheEntryWriter& GetWriter() const { return m_Writer; }

private:
    void ProcessPiece(const uint8_t* piece, size_t length);

    DiskCacheEntryWriter m_Writer;
    bool m_DirectoryParsed;
};
