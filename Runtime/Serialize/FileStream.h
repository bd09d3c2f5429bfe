// File streams: the payload of a stream file fed piece by piece (LZMA-decoded for "KorvaWeb",
// copied for "KorvaRaw") into 100 KiB memory blocks, the directory of the packed files that are
// complete, and the CRC check at the end. Data files are read in place from the blocks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Threads/Mutex.h"

struct LzmaDecoderState;

enum { kFileStreamBlockSize = 102400 };

// One packed file: its bytes are [start, end) of the payload held in blocks (not owned).
struct FileStreamEntry
{
    KorvaStr name;
    uint64_t end = 0;
    uint8_t** blocks = nullptr;
    uint64_t start = 0;
};

class FileStream
{
public:
    enum Type
    {
        kCompressedMemory = 0,
        kCompressedDiskCache = 1,
        kUncompressed = 2
    };
    typedef std::vector<FileStreamEntry, stl_allocator<FileStreamEntry, kMemFileId> > Entries;
    typedef std::vector<KorvaStr, stl_allocator<KorvaStr, kMemFileId> > FileNames;

    virtual void AddFile(const KorvaStr& name, uint64_t start, uint64_t end) = 0;
    virtual ~FileStream();
    // Once, after the last byte or on abort; the error text is final afterwards.
    virtual void Finish() = 0;
    virtual void Feed(const uint8_t* data, size_t size) = 0;
    virtual int GetType() const = 0;
    virtual uint64_t GetTotalSize() const = 0;
    virtual uint64_t GetProcessedBytes() const = 0;
    // Reads the directory again from the first block; with keepQuiet an incomplete directory
    // sets no error. True while no block exists yet.
    virtual bool LoadFiles(bool keepQuiet) = 0;
    // The disk-cache variants write the data files into the download cache: their levels can be
    // loaded (from the cache) only once the stream is finished.
    virtual bool WritesToDiskCache() const { return false; }

    // The first entry of that name, copied; false when there is none.
    bool Find(const KorvaStr& name, FileStreamEntry& entry);
    FileNames GetFileNames();
    size_t GetFileCount();
    // Clears the file list and adds every directory entry through AddFile.
    bool ParseDirectoryHeaders(const uint8_t* data, size_t length);
    void CheckCRCIfNeeded();

    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }
    KorvaStr GetError();
    bool HasError();

protected:
    FileStream();
    void SetError(const KorvaStr& text);
    void ClearError();
    // A payload above the download size limit is refused with a logged error before any of it
    // is kept.
    bool IsDecodedSizeAllowed(uint64_t totalSize);
    // Adds the entry when the file's last byte has been produced.
    void AddCompleteFile(const KorvaStr& name, uint64_t start, uint64_t end, uint8_t** blocks, uint64_t processed);
    // The directory from the first block over at most the first block's bytes.
    bool LoadFilesFromBlocks(uint8_t** blocks, uint64_t processed, bool keepQuiet);

    Entries m_Files;
    Mutex m_Mutex;
    KorvaStr m_Error;
    uint32_t m_ExpectedCRC;
};

// The memory variants of either kind of stream, which keep the payload in blocks: files are
// listed and the directory read from the blocks; finishing reads the directory once more.
template<class Stream>
class FileStreamInBlocks : public Stream
{
public:
    using Stream::Stream;
    ~FileStreamInBlocks() override;

    void AddFile(const KorvaStr& name, uint64_t start, uint64_t end) override;
    bool LoadFiles(bool keepQuiet) override;
    uint8_t** GetBlocks();

protected:
    // The first call reads the directory from the blocks and checks the CRC; false after that.
    bool FinishInBlocks();

    uint8_t** m_Blocks = nullptr;
    size_t m_BlockCount = 0;
    bool m_Finished = false;
};

extern template class FileStreamInBlocks<FileStream>;

// The decompressed payload of a "KorvaWeb" stream, decoded in steps of at most 256 KiB.
class CompressedFileStream : public FileStream
{
public:
    // The LZMA header may state at most sizeLimit bytes: the most the stream header says any
    // level needs.
    explicit CompressedFileStream(uint64_t sizeLimit);
    ~CompressedFileStream() override;

    void Feed(const uint8_t* data, size_t size) override;
    void Finish() override;
    uint64_t GetTotalSize() const override { return m_TotalSize; }
    uint64_t GetProcessedBytes() const override { return m_ProcessedBytes.load(std::memory_order_acquire); }

protected:
    // The n bytes just produced at the start of the output buffer.
    virtual bool ProcessDecompressedData(size_t count) = 0;
    bool Init(const uint8_t*& data, size_t& size);
    void Decompress(const uint8_t* data, size_t size);

    bool m_Initialised;
    LzmaDecoderState* m_Decoder;
    uint64_t m_SizeLimit;
    uint64_t m_TotalSize;
    std::atomic<uint64_t> m_ProcessedBytes;
    uint8_t* m_OutputBuffer;
};

extern template class FileStreamInBlocks<CompressedFileStream>;

class CompressedFileStreamMemory : public FileStreamInBlocks<CompressedFileStream>
{
public:
    explicit CompressedFileStreamMemory(uint64_t sizeLimit);
    ~CompressedFileStreamMemory() override;

    void Finish() override;
    int GetType() const override { return kCompressedMemory; }

protected:
    bool ProcessDecompressedData(size_t count) override;
};

// The stored payload of a "KorvaRaw" stream.
class UncompressedFileStream : public FileStreamInBlocks<FileStream>
{
public:
    UncompressedFileStream();

    void SetTotalSize(uint64_t size) { m_TotalSize = size; }
    void Feed(const uint8_t* data, size_t size) override;
    void Finish() override;
    int GetType() const override { return kUncompressed; }
    uint64_t GetTotalSize() const override { return m_TotalSize; }
    uint64_t GetProcessedBytes() const override { return m_ProcessedBytes.load(std::memory_order_acquire); }

protected:
    uint64_t m_TotalSize;
    std::atomic<uint64_t> m_ProcessedBytes;
};

// The allocation functions of the LZMA decoder: a request of exactly 8 MiB (a default
// dictionary) takes the one shared buffer while no other decoder holds it.
void* SzAlloc(size_t size);
void SzFree(void* address);
bool IsLZMASharedBufferInUse();
void CleanupLZMASharedBuffer();
