// The three byte sources of sounds. Paths arrive as UTF-8 or as the UTF-16 the engine makes of
// them; the file is opened read-only and never followed past its length.
#include "External/AudioKit/AudioKitFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// UTF-16 code units up to the first zero unit, as UTF-8; unpaired surrogates become U+FFFD.
std::string SoundFileUtf16ToUtf8(const char* name)
{
    std::string text;
    // Read as unsigned, because a plain char may be signed and a byte such as 0xE9 would then
    // spread its sign over the whole unit.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name);
    // Puts each unit together from two bytes, low byte first, so the name needs no 16-bit
    // alignment: 0x41 0x00 gives 0x0041.
    auto unitAt = [bytes](size_t index) { return (uint32_t)bytes[index * 2] | ((uint32_t)bytes[index * 2 + 1] << 8); };
    for (size_t i = 0;; ++i)
    {
        uint32_t code = unitAt(i);
        if (code == 0)
            break;
        if (code >= 0xD800 && code < 0xDC00)
        {
            // Looking one unit ahead stays inside the string: after a last high surrogate this
            // reads the zero unit, which is no low surrogate, and the next turn of the loop ends
            // there.
            const uint32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low < 0xE000)
            {
                // Each surrogate carries ten bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
                // 0x1F600, written below as F0 9F 98 80.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
            else
                code = 0xFFFD;
        }
        else if (code >= 0xDC00 && code < 0xE000)
            code = 0xFFFD;
        if (code < 0x80)
            text += (char)code;
        else if (code < 0x800)
        {
            // The lead byte holds the high bits and each following byte six more: U+00E9 becomes
            // C3 A9.
            text += (char)(0xC0 | (code >> 6));
            text += (char)(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            text += (char)(0xE0 | (code >> 12));
            text += (char)(0x80 | ((code >> 6) & 0x3F));
            text += (char)(0x80 | (code & 0x3F));
        }
        else
        {
            text += (char)(0xF0 | (code >> 18));
            text += (char)(0x80 | ((code >> 12) & 0x3F));
            text += (char)(0x80 | ((code >> 6) & 0x3F));
            text += (char)(0x80 | (code & 0x3F));
        }
    }
    return text;
}
}

namespace AudioKit
{
SoundFile::~SoundFile()
{
    Close();
}

// Keeps the pointer and copies nothing, so the caller's memory must stay valid until Close. Null
// with length 0 is accepted as an empty source.
FMOD_RESULT SoundFile::OpenMemory(const void* data, uint32_t length)
{
    Close();
    if (data == nullptr && length > 0)
        return FMOD_ERR_INVALID_PARAM;
    m_Kind = kMemory;
    m_Memory = static_cast<const uint8_t*>(data);
    m_Size = length;
    m_Position = 0;
    return FMOD_OK;
}

FMOD_RESULT SoundFile::OpenPath(const char* name, bool unicode, uint32_t offset, uint32_t length)
{
    Close();
    if (name == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    const std::string path = unicode ? SoundFileUtf16ToUtf8(name) : std::string(name);
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return FMOD_ERR_FILE_NOTFOUND;
    struct stat status;
    // Sizes and positions are 32-bit here, so a file of 4 GiB or more is refused, as is anything
    // that is not a regular file, such as a directory.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > 0xFFFFFFFFll)
    {
        ::close(descriptor);
        return FMOD_ERR_FILE_BAD;
    }
    const uint32_t fileSize = (uint32_t)status.st_size;
    // An offset exactly at the end passes and gives an empty source.
    if (offset > fileSize)
    {
        ::close(descriptor);
        return FMOD_ERR_FILE_EOF;
    }
    m_Kind = kPath;
    m_Descriptor = descriptor;
    m_Offset = offset;
    // The length is cut to what follows the offset: with 1000 bytes and offset 200, length 0 or
    // 900 gives 800, and length 100 gives 100.
    m_Size = length == 0 ? fileSize - offset : std::min(length, fileSize - offset);
    m_Position = 0;
    return FMOD_OK;
}

FMOD_RESULT SoundFile::OpenCallbacks(const char* name, const FMOD_CREATESOUNDEXINFO& info)
{
    return OpenWithCallbacks(name, info.useropen, info.userclose, info.userread, info.userseek);
}

FMOD_RESULT SoundFile::OpenWithCallbacks(const char* name, FMOD_FILE_OPENCALLBACK open, FMOD_FILE_CLOSECALLBACK close, FMOD_FILE_READCALLBACK read,
    FMOD_FILE_SEEKCALLBACK seek)
{
    Close();
    // Only open and read are required; without close nothing is called at the end, and without
    // seek the source counts as not seekable.
    if (open == nullptr || read == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    unsigned int size = 0;
    void* handle = nullptr;
    void* userData = nullptr;
    // The members are set only after this succeeds, so a failed open leaves the object closed and
    // Close will not call userclose for it.
    const FMOD_RESULT result = open(name, 0, &size, &handle, &userData);
    if (result != FMOD_OK)
        return result;
    m_Kind = kCallbacks;
    m_Handle = handle;
    m_UserData = userData;
    m_Name = name;
    m_UserOpen = open;
    m_UserClose = close;
    m_UserRead = read;
    m_UserSeek = seek;
    m_Size = size;
    m_Position = 0;
    // A download that plays while it arrives refuses every seek; one that is complete allows it.
    m_Seekable = seek != nullptr && seek(handle, 0, userData) == FMOD_OK;
    return FMOD_OK;
}

// Opens the source anew instead of sharing its handle, so the callbacks' open runs a second time
// with the kept name. A file on disk is not supported.
FMOD_RESULT SoundFile::OpenView(const SoundFile& source)
{
    switch (source.m_Kind)
    {
    case kMemory: return OpenMemory(source.m_Memory, source.m_Size);
    case kCallbacks: return OpenWithCallbacks(source.m_Name, source.m_UserOpen, source.m_UserClose, source.m_UserRead, source.m_UserSeek);
    case kPath:
    case kNone:
        break;
    }
    return FMOD_ERR_UNSUPPORTED;
}

// Runs first in each open and in the destructor. The kind decides what to release, so it is reset
// only afterwards; a second call then finds kNone and releases nothing.
void SoundFile::Close()
{
    if (m_Kind == kPath && m_Descriptor >= 0)
        ::close(m_Descriptor);
    if (m_Kind == kCallbacks && m_UserClose != nullptr)
        m_UserClose(m_Handle, m_UserData);
    m_Kind = kNone;
    m_Memory = nullptr;
    m_Descriptor = -1;
    m_Handle = nullptr;
    m_UserData = nullptr;
    m_Name = nullptr;
    m_Size = 0;
    m_Position = 0;
    m_Seekable = true;
    m_UnreadSize = 0;
}

bool SoundFile::Unread(const void* data, uint32_t size)
{
    // The position must equal the size, which means that exactly these bytes have been read since
    // the start. m_UnreadSize stays set until Close, so bytes can be given back once per opening.
    if (size > kMaxUnread || m_Position != size || m_UnreadSize != 0)
        return false;
    memcpy(m_Unread, data, size);
    m_UnreadSize = size;
    m_Position = 0;
    return true;
}

// Serves bytes given back first, then the source. After Unread of 12 bytes, a read of 20 takes 12
// from m_Unread and 8 from the source, which already stands at byte 12.
FMOD_RESULT SoundFile::Read(void* buffer, uint32_t size, uint32_t& bytesRead)
{
    bytesRead = 0;
    if (m_Position < m_UnreadSize)
    {
        const uint32_t fromUnread = std::min(size, m_UnreadSize - m_Position);
        memcpy(buffer, m_Unread + m_Position, fromUnread);
        m_Position += fromUnread;
        bytesRead = fromUnread;
        if (fromUnread == size)
            return FMOD_OK;
        uint32_t more = 0;
        // The position has now reached m_UnreadSize, so this call skips the branch above and goes
        // no deeper.
        const FMOD_RESULT result = Read(static_cast<char*>(buffer) + fromUnread, size - fromUnread, more);
        bytesRead = fromUnread + more;
        return result;
    }
    switch (m_Kind)
    {
    case kMemory:
    {
        const uint32_t available = m_Position < m_Size ? m_Size - m_Position : 0;
        bytesRead = std::min(size, available);
        // An empty source may have a null pointer, which must not reach memcpy.
        if (bytesRead > 0)
            memcpy(buffer, m_Memory + m_Position, bytesRead);
        break;
    }
    case kPath:
    {
        const uint32_t available = m_Position < m_Size ? m_Size - m_Position : 0;
        const uint32_t wanted = std::min(size, available);
        while (bytesRead < wanted)
        {
            // pread takes an absolute place in the file and leaves the descriptor's own offset
            // alone. m_Position moves only after the loop, so the bytes got so far are added here.
            const ssize_t got = pread(m_Descriptor, static_cast<char*>(buffer) + bytesRead, wanted - bytesRead, (off_t)m_Offset + m_Position + bytesRead);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            bytesRead += (uint32_t)got;
        }
        break;
    }
    case kCallbacks:
    {
        unsigned int got = 0;
        const FMOD_RESULT result = m_UserRead(m_Handle, buffer, size, &got, m_UserData);
        // Held to the size asked for, so a callback reporting more cannot push the position past
        // the buffer's content. The position moves before the result is checked, because bytes
        // delivered along with FMOD_ERR_NOTREADY count as read.
        bytesRead = std::min(got, size);
        m_Position += bytesRead;
        // The callbacks tell the end of the file (FMOD_ERR_FILE_EOF) from bytes still to come
        // (FMOD_ERR_NOTREADY, with what has arrived); a short read without either is the end
        // only once the size the source stated is reached.
        if (result != FMOD_OK)
            return result;
        if (bytesRead < size)
            return m_Position < m_Size ? FMOD_ERR_NOTREADY : FMOD_ERR_FILE_EOF;
        return FMOD_OK;
    }
    case kNone:
        return FMOD_ERR_FILE_BAD;
    }
    // Shared by memory and files; the callbacks branch has already moved the position and
    // returned.
    m_Position += bytesRead;
    return bytesRead < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT SoundFile::Seek(uint32_t position)
{
    switch (m_Kind)
    {
    case kMemory:
    case kPath:
        // Seeking exactly to the end is allowed, and the next read then reports the end of the
        // file.
        if (position > m_Size || m_UnreadSize != 0)
            return FMOD_ERR_FILE_COULDNOTSEEK;
        m_Position = position;
        return FMOD_OK;
    case kCallbacks:
    {
        // Staying in place succeeds without asking the callback, so it works even on a source that
        // refuses seeks.
        if (m_Position == position)
            return FMOD_OK;
        if (m_UserSeek == nullptr || m_UnreadSize != 0)
            return FMOD_ERR_FILE_COULDNOTSEEK;
        const FMOD_RESULT result = m_UserSeek(m_Handle, position, m_UserData);
        // After a refused seek the old position is kept, in step with the count of bytes read.
        if (result == FMOD_OK)
            m_Position = position;
        return result;
    }
    case kNone:
        break;
    }
    return FMOD_ERR_FILE_BAD;
}
}
