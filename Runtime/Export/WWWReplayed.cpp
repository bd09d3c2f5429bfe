// The replayed download: the saved file read whole, handed to the stream decoder when it holds
// a stream file, as a network download's bytes would be.
#include "Runtime/Export/WWWReplayed.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/KorvaWebStream.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Reads the whole saved file into one buffer during construction, so the data getters answer
// without waiting. A file that can't be read or is over the size limit sets the error text, logs
// it and never reaches the decoder; otherwise the bytes go to FeedKorvaWebStream, and
// BlockUntilDone has only that decoder to wait for.
WWWReplayed::WWWReplayed(const char* url, const std::string& path, bool cached, int cacheVersion, uint32_t expectedCRC)
    : WWW(cached, cacheVersion, expectedCRC)
    , m_Url(url != nullptr ? url : "")
    , m_Data(nullptr)
    , m_Size(0)
{
    FILE* file = fopen(path.c_str(), "rb");
    long size = -1;
    if (file != nullptr && fseek(file, 0, SEEK_END) == 0)
        size = ftell(file);
    // Size is tested first: a file that did not open still has size -1, so fseek never gets the
    // null pointer.
    const bool sized = size >= 0 && (size_t)size <= GetBodySizeLimit() && fseek(file, 0, SEEK_SET) == 0;
    if (sized && size > 0)
    {
        m_Data = static_cast<uint8_t*>(KORVA_MALLOC(kMemCurl, (size_t)size));
        m_Size = fread(m_Data, 1, (size_t)size, file);
    }
    if (file != nullptr)
        fclose(file);
    // An empty file passes, with no buffer and 0 == 0; 90 bytes read of 100 fail.
    if (!sized || m_Size != (size_t)std::max(size, 0L))
    {
        m_Error = Format("Failed to read %s, the recorded download of %s", path.c_str(), m_Url.c_str());
        ErrorString(m_Error);
        return;
    }
    FeedKorvaWebStream(true);
}

WWWReplayed::~WWWReplayed()
{
    KORVA_FREE(kMemCurl, m_Data);
}

bool WWWReplayed::HasDownloadedOrMayBlock()
{
    return HasDownloadedOrLogWhy(false);
}

void WWWReplayed::BlockUntilDone()
{
    if (m_KorvaWebStream != nullptr)
        m_KorvaWebStream->WaitForThreadDecompression();
}
