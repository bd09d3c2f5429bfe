// Stream file bytes written by hand, as a hostile server would send them, for tests that must
// not lean on the engine's own stream writer: big-endian words, texts ended by a zero byte.
#pragma once

#include <cstdint>
#include <string>

inline void AppendBigEndianWord(std::string& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back((char)((value >> shift) & 0xFF));
}

// A version-3 stream header of one level whose payload and decompressed counts are both
// levelBytes; the header size counts every byte up to the payload.
inline std::string HandBuiltStreamHeader(const char* signature, const std::string& playerVersion, uint32_t completeFileSize, uint32_t levelBytes)
{
    std::string head;
    head.append(signature).push_back('\0');
    AppendBigEndianWord(head, 3);
    head.append(playerVersion).push_back('\0');
    head.append("4.3.3f1").push_back('\0');
    std::string rest;
    AppendBigEndianWord(rest, 1);
    AppendBigEndianWord(rest, 1);
    AppendBigEndianWord(rest, levelBytes);
    AppendBigEndianWord(rest, levelBytes);
    AppendBigEndianWord(rest, completeFileSize);
    AppendBigEndianWord(rest, 0);
    // The size word, then the header size.
    const uint32_t headerSize = (uint32_t)(head.size() + 8 + rest.size());
    AppendBigEndianWord(head, 0);
    AppendBigEndianWord(head, headerSize);
    return head + rest;
}

// A directory of one file of that name and size, right behind the directory.
inline std::string HandBuiltOneFileDirectory(const std::string& name, uint32_t fileSize)
{
    std::string directory;
    AppendBigEndianWord(directory, 1);
    directory.append(name).push_back('\0');
    AppendBigEndianWord(directory, (uint32_t)(4 + name.size() + 1 + 8));
    AppendBigEndianWord(directory, fileSize);
    return directory;
}
