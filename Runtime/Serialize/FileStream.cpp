// The file streams and the LZMA decoder's shared dictionary buffer.
#include "Runtime/Serialize/FileStream.h"

#include <algorithm>
#include <cstring>

#include "External/LZMA/LzmaDecoder.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/DownloadSizeLimit.h"
#include "Runtime/Serialize/StreamFileFormat.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The most output one decoder call may produce before it is copied into the blocks.
const size_t kFileStreamOutputBufferSize = 256 * 1024;
const char kDecompressionFailure[] = "Invalid Korva Web File (Decompression Failure).";
const size_t kLZMASharedBufferSize = 0x800000;

// The one 8 MiB dictionary that streams share; guarded by its lock.
Mutex gLZMABufferLock;
void* gLZMABuffer = nullptr;
// True while a decoder holds the buffer. The memory itself is kept between uses.
bool gLZMABufferInUse = false;

RegisterRuntimeInitializeAndCleanup s_LZMASharedBufferCallbacks(nullptr, &CleanupLZMASharedBuffer);

// The array of total / 102400 + 1 block pointers, all null: each block is allocated when the
// data reaches it, so memory follows the bytes that arrived rather than the size a stream states.
uint8_t** AllocateFileStreamBlocks(uint64_t totalSize, size_t& blockCount)
{
    // The extra slot covers a partly filled last block: 250000 bytes give 3 slots. An exact
    // multiple gets a spare one, and a total of 0 still gets one.
    blockCount = (size_t)(totalSize / kFileStreamBlockSize + 1);
    uint8_t** blocks = static_cast<uint8_t**>(KORVA_MALLOC_NULL(kMemFile, blockCount * sizeof(uint8_t*)));
    if (blocks == nullptr)
    {
        printf_console("Could not allocate decompress buffer blocks array (size %d)\n", (int)blockCount);
        blockCount = 0;
        return nullptr;
    }
    std::fill(blocks, blocks + blockCount, nullptr);
    return blocks;
}

void FreeFileStreamBlocks(uint8_t**& blocks, size_t& blockCount)
{
    if (blocks == nullptr)
        return;
    for (size_t i = 0; i < blockCount; ++i)
    {
        if (blocks[i] != nullptr)
            KORVA_FREE(kMemFile, blocks[i]);
    }
    KORVA_FREE(kMemFile, blocks);
    // The caller's pointer and count are reset through the references, so a second call does
    // nothing.
    blocks = nullptr;
    blockCount = 0;
}

// Copies bytes into the blocks from position on, across block boundaries, allocating each block
// the data reaches first; false (and a console line) when one cannot be had. Readers on other
// threads look only at blocks below the processed bytes, which are published after the copy.
bool CopyIntoFileStreamBlocks(uint8_t** blocks, uint64_t position, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        const size_t offset = (size_t)(position % kFileStreamBlockSize);
        // A chunk ends at the block boundary: 30 bytes at position 102390 put 10 into block 0 and
        // 20 into block 1.
        const size_t chunk = std::min(size, (size_t)kFileStreamBlockSize - offset);
        uint8_t*& block = blocks[position / kFileStreamBlockSize];
        if (block == nullptr)
        {
            uint8_t* allocated = static_cast<uint8_t*>(KORVA_MALLOC_NULL(kMemFile, kFileStreamBlockSize));
            if (allocated == nullptr)
            {
                printf_console("Could not allocate small decompress buffer block (size %d)\n", (int)kFileStreamBlockSize);
                // Chunks copied before the failure stay in place, but the callers do not add them
                // to the processed bytes.
                return false;
            }
            block = allocated;
        }
        std::memcpy(block + offset, data, chunk);
        position += chunk;
        data += chunk;
        size -= chunk;
    }
    return true;
}

// The memory variants' store: the block array made on first use, then the bytes copied in.
bool StoreInFileStreamBlocks(uint8_t**& blocks, size_t& blockCount, Mutex& mutex, uint64_t totalSize, uint64_t position, const uint8_t* data, size_t size)
{
    if (blocks == nullptr)
    {
        size_t count = 0;
        uint8_t** allocated = AllocateFileStreamBlocks(totalSize, count);
        if (allocated == nullptr)
            return false;
        // The array is allocated outside the lock and only published under it, since GetBlocks
        // reads the pointer under the same mutex. The unlocked null test above relies on a single
        // feeding thread.
        Mutex::AutoLock lock(mutex);
        blocks = allocated;
        blockCount = count;
    }
    return CopyIntoFileStreamBlocks(blocks, position, data, size);
}

const LzmaAllocFunctions kStreamLzmaAllocFunctions = { &SzAlloc, &SzFree };
}

// ---- FileStream ----

FileStream::FileStream()
    : m_ExpectedCRC(0)
{
}

FileStream::~FileStream() = default;

bool FileStream::Find(const KorvaStr& name, FileStreamEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    for (const FileStreamEntry& file : m_Files)
    {
        if (file.name == name)
        {
            // The entry is copied under the lock, so the caller keeps no reference into m_Files.
            // Its blocks pointer still belongs to the stream and is valid only as long as the
            // stream is.
            entry = file;
            return true;
        }
    }
    return false;
}

FileStream::FileNames FileStream::GetFileNames()
{
    Mutex::AutoLock lock(m_Mutex);
    FileNames names;
    for (const FileStreamEntry& file : m_Files)
        names.push_back(file.name);
    return names;
}

size_t FileStream::GetFileCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Files.size();
}

bool FileStream::ParseDirectoryHeaders(const uint8_t* data, size_t length)
{
    // SetError and the AddFile of block streams lock m_Mutex again while it is held here, so the
    // mutex has to be recursive.
    Mutex::AutoLock lock(m_Mutex);
    // The list is rebuilt on each call; without this, repeated calls during streaming would list
    // files twice.
    m_Files.clear();
    StreamDirectory entries;
    if (!ParseStreamDirectory(data, data + length, entries))
    {
        SetError("Invalid Korva Web File (Can't read Directory).");
        return false;
    }
    // The end is summed in 64 bits, so a large offset plus size does not wrap.
    for (const StreamDirectoryEntry& entry : entries)
        AddFile(entry.name, entry.offset, (uint64_t)entry.offset + entry.size);
    return true;
}

void FileStream::CheckCRCIfNeeded()
{
    // An expected CRC of 0 means that no check was asked for.
    if (m_ExpectedCRC == 0)
        return;
    uint32_t crc = CRCBegin();
    {
        Mutex::AutoLock lock(m_Mutex);
        for (const FileStreamEntry& file : m_Files)
        {
            if (file.blocks == nullptr)
                continue;
            // The CRC runs over the files' contents in list order, not over the directory bytes.
            // Each file is fed in pieces because its bytes are contiguous only within a block.
            for (uint64_t position = file.start; position < file.end;)
            {
                const size_t offset = (size_t)(position % kFileStreamBlockSize);
                const size_t chunk = (size_t)std::min<uint64_t>(file.end - position, kFileStreamBlockSize - offset);
                crc = CRCFeed(crc, file.blocks[position / kFileStreamBlockSize] + offset, chunk);
                position += chunk;
            }
        }
    }
    crc = CRCDone(crc);
    if (crc != m_ExpectedCRC)
        SetError(Format("CRC Mismatch. Expected %lx, got %lx. Will not load AssetBundle", (unsigned long)m_ExpectedCRC, (unsigned long)crc).c_str());
}

KorvaStr FileStream::GetError()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Error;
}

bool FileStream::HasError()
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_Error.empty();
}

void FileStream::SetError(const KorvaStr& text)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Error = text;
}

void FileStream::ClearError()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Error.clear();
}

bool FileStream::IsDecodedSizeAllowed(uint64_t totalSize)
{
    const uint64_t limit = GetDownloadSizeLimit();
    if (totalSize <= limit)
        return true;
    const KorvaStr message = Format("Invalid Korva Web File (its payload of %llu bytes is above the download size limit of %llu bytes).", (unsigned long long)totalSize, (unsigned long long)limit).c_str();
    ErrorString(message);
    SetError(message);
    return false;
}

void FileStream::AddCompleteFile(const KorvaStr& name, uint64_t start, uint64_t end, uint8_t** blocks, uint64_t processed)
{
    // A file whose last byte has not arrived is left out and gets listed by a later load. Entries
    // therefore never point at blocks the data has not reached.
    if (end > processed)
        return;
    FileStreamEntry entry;
    entry.name = name;
    entry.start = start;
    entry.end = end;
    entry.blocks = blocks;
    Mutex::AutoLock lock(m_Mutex);
    m_Files.push_back(entry);
}

bool FileStream::LoadFilesFromBlocks(uint8_t** blocks, uint64_t processed, bool keepQuiet)
{
    // Nothing has been stored yet, which is not a failure.
    if (blocks == nullptr)
        return true;
    // Noted before parsing, so that a quiet load clears only an error the parse itself set and
    // keeps one from feeding.
    const bool hadError = HasError();
    // Only the first block is passed on, so the directory has to lie within its 102400 bytes.
    const bool parsed = ParseDirectoryHeaders(blocks[0], (size_t)std::min<uint64_t>(processed, kFileStreamBlockSize));
    // While streaming an incomplete directory is no error.
    if (keepQuiet && !hadError)
        ClearError();
    return parsed;
}

// ---- CompressedFileStream ----

CompressedFileStream::CompressedFileStream(uint64_t sizeLimit)
    : m_Initialised(false)
    , m_Decoder(nullptr)
    , m_SizeLimit(sizeLimit)
    , m_TotalSize(0)
    , m_ProcessedBytes(0)
    , m_OutputBuffer(nullptr)
{
}

CompressedFileStream::~CompressedFileStream()
{
    // Finish resets both pointers, so it does no harm when a derived class has already called it.
    CompressedFileStream::Finish();
}

void CompressedFileStream::Feed(const uint8_t* data, size_t size)
{
    // An error sticks: later data is ignored until the error is cleared.
    if (HasError())
        return;
    // Init moves data and size past the header, so Decompress sees only the compressed payload.
    if (!m_Initialised && !Init(data, size))
        return;
    Decompress(data, size);
}

bool CompressedFileStream::Init(const uint8_t*& data, size_t& size)
{
    // The header is not gathered across calls: the first piece must hold all of it, or the stream
    // goes into error.
    if (size < kLzmaHeaderSize)
    {
        SetError(Format("Invalid Korva Web File (LZMA header to short, got %d, needed %d).", (int)size, (int)kLzmaHeaderSize).c_str());
        return false;
    }
    // Only the low four of the eight size bytes count.
    const uint64_t totalSize = (uint64_t)data[5] | ((uint64_t)data[6] << 8) | ((uint64_t)data[7] << 16) | ((uint64_t)data[8] << 24);
    if (!IsDecodedSizeAllowed(totalSize))
        return false;
    // m_SizeLimit comes from the constructor and applies in addition to the download limit checked
    // above.
    if (totalSize > m_SizeLimit)
    {
        SetError(Format("Invalid Korva Web File (LZMA size %llu is above the %llu bytes the header states).", (unsigned long long)totalSize, (unsigned long long)m_SizeLimit).c_str());
        return false;
    }
    int errorNumber = 0;
    // A stated dictionary beyond both the payload and the shared buffer would only cost memory.
    m_Decoder = LzmaDecoderCreate(data, totalSize, std::max<uint64_t>(totalSize, kLZMASharedBufferSize), kStreamLzmaAllocFunctions, errorNumber);
    if (m_Decoder == nullptr)
    {
        SetError(Format("Invalid Korva Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)", errorNumber, data[0], data[1], data[2], data[3], data[4]).c_str());
        return false;
    }
    m_OutputBuffer = static_cast<uint8_t*>(KORVA_MALLOC_NULL(kMemFile, kFileStreamOutputBufferSize));
    // The decoder already exists at this point; Finish frees it.
    if (m_OutputBuffer == nullptr)
    {
        SetError(kDecompressionFailure);
        return false;
    }
    m_TotalSize = totalSize;
    // Set only once both the decoder and the output buffer exist, since Decompress uses them
    // without checking.
    m_Initialised = true;
    data += kLzmaHeaderSize;
    size -= kLzmaHeaderSize;
    return true;
}

void CompressedFileStream::Decompress(const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        // Relaxed is enough because the count is written only by the feeding thread, which is the
        // one reading it here.
        const uint64_t processed = m_ProcessedBytes.load(std::memory_order_relaxed);
        // Bytes past the stated size (an end marker) produce nothing.
        if (processed >= m_TotalSize)
            return;
        // Output is capped at what is still missing, so the blocks never receive more than the
        // stated size. For a total of 300000, the first call may produce 262144 bytes and, if it
        // does, the next at most 37856.
        size_t produced = (size_t)std::min<uint64_t>(kFileStreamOutputBufferSize, m_TotalSize - processed);
        // consumed and produced go in as the room available and come back as the amounts used.
        size_t consumed = size;
        const LzmaResult result = LzmaDecoderDecode(m_Decoder, data, consumed, m_OutputBuffer, produced);
        if (result == kLzmaError)
        {
            SetError(kDecompressionFailure);
            return;
        }
        if (produced > 0)
        {
            if (!ProcessDecompressedData(produced))
                return;
            // Published only after the copy: the release order lets a reader that acquires the new
            // count also see the bytes and block pointers behind it.
            m_ProcessedBytes.store(processed + produced, std::memory_order_release);
        }
        data += consumed;
        size -= consumed;
        // A call that neither consumes nor produces would repeat forever, so it ends the loop like
        // a finished stream.
        if (result == kLzmaFinished || (consumed == 0 && produced == 0))
            return;
    }
}

void CompressedFileStream::Finish()
{
    // Called with a null decoder when Init never got that far or Finish has already run.
    LzmaDecoderFree(m_Decoder);
    m_Decoder = nullptr;
    if (m_OutputBuffer != nullptr)
        KORVA_FREE(kMemFile, m_OutputBuffer);
    m_OutputBuffer = nullptr;
}

// ---- FileStreamInBlocks ----

template<class Stream>
FileStreamInBlocks<Stream>::~FileStreamInBlocks()
{
    Mutex::AutoLock lock(this->m_Mutex);
    // The entries hold the block pointer, so they go before the blocks are freed.
    this->m_Files.clear();
    FreeFileStreamBlocks(m_Blocks, m_BlockCount);
}

template<class Stream>
uint8_t** FileStreamInBlocks<Stream>::GetBlocks()
{
    Mutex::AutoLock lock(this->m_Mutex);
    return m_Blocks;
}

template<class Stream>
void FileStreamInBlocks<Stream>::AddFile(const KorvaStr& name, uint64_t start, uint64_t end)
{
    // The processed count at this moment decides whether the file is complete enough to be listed.
    this->AddCompleteFile(name, start, end, m_Blocks, this->GetProcessedBytes());
}

template<class Stream>
bool FileStreamInBlocks<Stream>::LoadFiles(bool keepQuiet)
{
    return this->LoadFilesFromBlocks(GetBlocks(), this->GetProcessedBytes(), keepQuiet);
}

template<class Stream>
bool FileStreamInBlocks<Stream>::FinishInBlocks()
{
    // Only the first call does the work and returns true, so a caller ties its own one-time
    // cleanup to the result.
    if (m_Finished)
        return false;
    m_Finished = true;
    // This load is not quiet: no more data will come, so an incomplete directory is now an error.
    if (GetBlocks() != nullptr)
        LoadFiles(false);
    // Has to follow LoadFiles, because the CRC runs over the files it listed.
    this->CheckCRCIfNeeded();
    return true;
}

// The member templates are defined in this source file, so the two base classes in use are
// instantiated here for other sources to link against.
template class FileStreamInBlocks<FileStream>;
template class FileStreamInBlocks<CompressedFileStream>;

// ---- CompressedFileStreamMemory ----

CompressedFileStreamMemory::CompressedFileStreamMemory(uint64_t sizeLimit)
    : FileStreamInBlocks<CompressedFileStream>(sizeLimit)
{
}

// The decoder goes before the blocks are freed.
CompressedFileStreamMemory::~CompressedFileStreamMemory()
{
    CompressedFileStream::Finish();
}

bool CompressedFileStreamMemory::ProcessDecompressedData(size_t count)
{
    // The processed count has not been raised yet, so it is the position where these bytes belong.
    // Decompress raises it after this returns true.
    if (!StoreInFileStreamBlocks(m_Blocks, m_BlockCount, m_Mutex, m_TotalSize, m_ProcessedBytes.load(std::memory_order_relaxed), m_OutputBuffer, count))
    {
        SetError(kDecompressionFailure);
        return false;
    }
    return true;
}

void CompressedFileStreamMemory::Finish()
{
    // The decoder and output buffer are released as soon as the stream ends, while the blocks stay
    // for readers until destruction.
    if (FinishInBlocks())
        CompressedFileStream::Finish();
}

// ---- UncompressedFileStream ----

UncompressedFileStream::UncompressedFileStream()
    : m_TotalSize(0)
    , m_ProcessedBytes(0)
{
}

void UncompressedFileStream::Feed(const uint8_t* data, size_t size)
{
    // The total is checked against the limit until the block array exists; after that it has
    // already passed.
    if (HasError() || (m_Blocks == nullptr && !IsDecodedSizeAllowed(m_TotalSize)))
        return;
    const uint64_t processed = m_ProcessedBytes.load(std::memory_order_relaxed);
    size_t accepted = size;
    if (processed + size > m_TotalSize)
    {
        // The bytes up to the total are kept; the stream is in error from here on.
        accepted = (size_t)(m_TotalSize - processed);
        const KorvaStr message = Format("Processing more than expected, %d < %d", (int)(processed + size), (int)m_TotalSize).c_str();
        ErrorString(message);
        SetError(message);
    }
    if (!StoreInFileStreamBlocks(m_Blocks, m_BlockCount, m_Mutex, m_TotalSize, processed, data, accepted))
    {
        SetError(kDecompressionFailure);
        return;
    }
    // Only the accepted bytes count, so the processed count never passes the total, and they
    // become visible only after they are stored.
    m_ProcessedBytes.store(processed + accepted, std::memory_order_release);
}

void UncompressedFileStream::Finish()
{
    FinishInBlocks();
}

// ---- the decoder's allocation functions ----

void* SzAlloc(size_t size)
{
    // Only a request of exactly the shared size can get the shared buffer. Other sizes, and a
    // second decoder while the buffer is taken, get memory of their own.
    if (size == kLZMASharedBufferSize)
    {
        Mutex::AutoLock lock(gLZMABufferLock);
        if (!gLZMABufferInUse)
        {
            // Allocated on first use and then kept, so later streams reuse it.
            if (gLZMABuffer == nullptr)
                gLZMABuffer = KORVA_MALLOC_NULL(kMemFile, kLZMASharedBufferSize);
            if (gLZMABuffer != nullptr)
            {
                gLZMABufferInUse = true;
                return gLZMABuffer;
            }
        }
    }
    return KORVA_MALLOC_NULL(kMemFile, size);
}

void SzFree(void* address)
{
    if (address == nullptr)
        return;
    {
        // Both the address comparison and the flag need the lock, since another stream may be
        // taking the buffer at the same time.
        Mutex::AutoLock lock(gLZMABufferLock);
        if (address == gLZMABuffer)
        {
            // The shared buffer is only marked free here; CleanupLZMASharedBuffer gives back its
            // memory.
            gLZMABufferInUse = false;
            return;
        }
    }
    KORVA_FREE(kMemFile, address);
}

bool IsLZMASharedBufferInUse()
{
    Mutex::AutoLock lock(gLZMABufferLock);
    return gLZMABufferInUse;
}

void CleanupLZMASharedBuffer()
{
    Mutex::AutoLock lock(gLZMABufferLock);
    // A buffer still in use is left alone because a decoder works in it. Resetting the pointer
    // lets SzAlloc make a new buffer afterwards.
    if (gLZMABuffer != nullptr && !gLZMABufferInUse)
    {
        KORVA_FREE(kMemFile, gLZMABuffer);
        gLZMABuffer = nullptr;
    }
}
