// StreamFileWriter: packs named files into a stream file, "KorvaWeb" (the payload compressed
// with LZMA in the 13-byte header form) or "KorvaRaw" (stored), with the per-level byte counts
// and an optional CRC-32 over the packed files. Tests build their streams with it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct StreamFileDescription
{
    bool compressed = true;
    uint32_t streamVersion = 3;
    std::string playerVersion = "korva-3";
    std::string engineVersion = "4.3.3f1";
    uint32_t levelsBeforeReady = 1;
    // The packed files in directory order.
    std::vector<std::pair<std::string, std::vector<uint8_t> > > files;
    // Per level, how many files (from the first) it needs; empty: one level needing all.
    std::vector<size_t> levelFileCounts;
};

struct StreamFileLayout
{
    uint32_t headerSize = 0;
    uint32_t directorySize = 0;
    uint32_t payloadSize = 0;
    uint32_t decompressedSize = 0;
    // CRC-32 over the packed files in directory order, as the reader checks it.
    uint32_t crc = 0;
    // Per level: payload bytes needed, decompressed bytes needed.
    std::vector<std::pair<uint32_t, uint32_t> > levels;
};

// False when the encoder fails.
bool WriteStreamFile(const StreamFileDescription& description, std::vector<uint8_t>& output, StreamFileLayout* layout = nullptr);
// The decompressed payload alone: the directory, then the files, each 16-aligned.
std::vector<uint8_t> BuildStreamPayload(const StreamFileDescription& description, uint32_t& directorySize);
// The payload in the LZMA header form with the size bytes set (an end marker follows the data).
// Preset 6 has the 8 MiB dictionary that decoders share; lower presets compress faster.
bool CompressStreamPayload(const std::vector<uint8_t>& payload, std::vector<uint8_t>& compressed, uint32_t preset = 6);
