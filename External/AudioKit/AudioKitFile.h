// Where a sound's bytes come from: memory the caller holds, a file on disk (a part of it from an
// offset), or the engine's file callbacks (a download). Every read is bounded by what the source
// holds; a source whose bytes have not arrived yet answers FMOD_ERR_NOTREADY.
#pragma once

#include <cstdint>

#include "External/AudioKit/AudioKitTypes.h"

namespace AudioKit
{
class SoundFile
{
public:
    SoundFile() = default;
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    FMOD_RESULT OpenMemory(const void* data, uint32_t length);
    // A UTF-8 path, or UTF-16 code units ending in a zero unit when unicode is set; length 0
    // reads to the end of the file.
    FMOD_RESULT OpenPath(const char* name, bool unicode, uint32_t offset, uint32_t length);
    // The name is handed to the open callback as it is (a download stands for its own name) and
    // kept for OpenView: it must outlive the file.
    FMOD_RESULT OpenCallbacks(const char* name, const FMOD_CREATESOUNDEXINFO& info);
    // A second reader of the same memory or callbacks source, from its start, with a position of
    // its own: a source that cannot seek is read ahead this way.
    FMOD_RESULT OpenView(const SoundFile& source);
    void Close();

    // Copies up to size bytes at the position and advances it; FMOD_ERR_FILE_EOF when fewer than
    // asked were there, with the count in bytesRead.
    FMOD_RESULT Read(void* buffer, uint32_t size, uint32_t& bytesRead);
    FMOD_RESULT Seek(uint32_t position);
    // Gives back the first bytes read from a source that cannot seek, so that the decoder that
    // recognises them reads them again; only at the start, at most kMaxUnread bytes.
    bool Unread(const void* data, uint32_t size);
    uint32_t Tell() const { return m_Position; }
    // The size the source reports (an estimate for a download still arriving).
    uint32_t Size() const { return m_Size; }
    bool IsSeekable() const { return m_Seekable; }

private:
    FMOD_RESULT OpenWithCallbacks(const char* name, FMOD_FILE_OPENCALLBACK open, FMOD_FILE_CLOSECALLBACK close, FMOD_FILE_READCALLBACK read,
        FMOD_FILE_SEEKCALLBACK seek);

    enum Kind { kNone, kMemory, kPath, kCallbacks };
    Kind m_Kind = kNone;
    const uint8_t* m_Memory = nullptr;
    void* m_Handle = nullptr;
    void* m_UserData = nullptr;
    const char* m_Name = nullptr;
    FMOD_FILE_OPENCALLBACK m_UserOpen = nullptr;
    FMOD_FILE_CLOSECALLBACK m_UserClose = nullptr;
    FMOD_FILE_READCALLBACK m_UserRead = nullptr;
    FMOD_FILE_SEEKCALLBACK m_UserSeek = nullptr;
    int m_Descriptor = -1;
    uint32_t m_Offset = 0;
    uint32_t m_Size = 0;
    uint32_t m_Position = 0;
    bool m_Seekable = true;
    enum { kMaxUnread = 64 };
    uint8_t m_Unread[kMaxUnread];
    uint32_t m_UnreadSize = 0;
};
}
