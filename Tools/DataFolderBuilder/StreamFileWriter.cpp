// The stream file writer: directory and files, LZMA over liblzma's header-form encoder, then the
// big-endian header in front.
#include "Tools/DataFolderBuilder/StreamFileWriter.h"

#include <lzma.h>

#include <algorithm>

#include "Runtime/Utilities/CRC32.h"

namespace
{
void PutUInt32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back((uint8_t)(value >> 24));
    out.push_back((uint8_t)(value >> 16));
    out.push_back((uint8_t)(value >> 8));
    out.push_back((uint8_t)value);
}

void PutString(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}
}

// Works in two passes: the first writes the whole directory, the second the file bytes. Offsets
// count from the start of the payload, so the directory's full size must be known before the first
// entry is written.
std::vector<uint8_t> BuildStreamPayload(const StreamFileDescription& description, uint32_t& directorySize)
{
    std::vector<uint8_t> payload;
    // Four bytes hold the file count; each entry adds its name, a terminating zero and two 32-bit
    // numbers. Files "a" and "b" give 4 + 2 * (1 + 1 + 8) = 24.
    directorySize = 4;
    for (const auto& file : description.files)
        directorySize += (uint32_t)file.first.size() + 1 + 8;
    PutUInt32(payload, (uint32_t)description.files.size());
    // Each file starts 16-aligned: the data-file reader aligns its fields by their position in
    // the payload's blocks, not in the file.
    std::vector<uint32_t> offsets;
    uint32_t offset = directorySize;
    for (const auto& file : description.files)
    {
        // Rounds up to the next multiple of 16 and leaves a multiple as it is: after a 24-byte
        // directory the first file starts at 32, and if it holds 10 bytes the second starts at 48.
        offset = (offset + 15) & ~15u;
        offsets.push_back(offset);
        PutString(payload, file.first);
        PutUInt32(payload, offset);
        PutUInt32(payload, (uint32_t)file.second.size());
        offset += (uint32_t)file.second.size();
    }
    for (size_t i = 0; i < description.files.size(); ++i)
    {
        // Fills the gap before the file with zeros. Offsets never decrease in this order, so the
        // resize cannot cut off bytes already written.
        payload.resize(offsets[i], 0);
        payload.insert(payload.end(), description.files[i].second.begin(), description.files[i].second.end());
    }
    return payload;
}

bool CompressStreamPayload(const std::vector<uint8_t>& payload, std::vector<uint8_t>& compressed, uint32_t preset)
{
    lzma_options_lzma options;
    // liblzma returns true here when the preset is not supported, so nonzero means failure.
    if (lzma_lzma_preset(&options, preset) != 0)
        return false;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        return false;
    compressed.resize(payload.size() + payload.size() / 2 + 1024);
    stream.next_in = payload.data();
    stream.avail_in = payload.size();
    stream.next_out = compressed.data();
    stream.avail_out = compressed.size();
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK)
    {
        // The buffer is full, so its old size is also the count of bytes written. Resizing may
        // move the storage, so next_out has to be set again from the new data pointer.
        if (stream.avail_out == 0)
        {
            const size_t used = compressed.size();
            compressed.resize(used * 2);
            stream.next_out = compressed.data() + used;
            stream.avail_out = compressed.size() - used;
        }
        // All the input is supplied up front, so every call may ask to finish. The loop ends on
        // LZMA_STREAM_END or on an error, which are told apart below.
        result = lzma_code(&stream, LZMA_FINISH);
    }
    compressed.resize(stream.total_out);
    lzma_end(&stream);
    if (result != LZMA_STREAM_END || compressed.size() < 13)
        return false;
    // The header form leaves the size unknown; readers take it from the header.
    const uint64_t size = payload.size();
    // These eight bytes follow the properties byte and the four dictionary size bytes, and are
    // little-endian, unlike the stream header's numbers.
    for (int i = 0; i < 8; ++i)
        compressed[5 + (size_t)i] = (uint8_t)(size >> (8 * i));
    return true;
}

bool WriteStreamFile(const StreamFileDescription& description, std::vector<uint8_t>& output, StreamFileLayout* layout)
{
    uint32_t directorySize = 0;
    const std::vector<uint8_t> payload = BuildStreamPayload(description, directorySize);
    std::vector<uint8_t> stored;
    if (description.compressed)
    {
        if (!CompressStreamPayload(payload, stored))
            return false;
    }
    else
        stored = payload;

    // Decompressed bytes a level needs: the end of its last file. Compressed, the payload bytes
    // are the same share of the compressed payload; the last level needs all of it.
    std::vector<size_t> counts = description.levelFileCounts;
    if (counts.empty())
        counts.push_back(description.files.size());
    std::vector<std::pair<uint32_t, uint32_t> > levels;
    for (size_t count : counts)
    {
        // Repeats the rounding of BuildStreamPayload, so a level with all files ends exactly at
        // the payload's size. With a 24-byte directory and files of 10 and 5 bytes, the levels end
        // at 42 and 53.
        uint32_t end = directorySize;
        for (size_t i = 0; i < std::min(count, description.files.size()); ++i)
            end = ((end + 15) & ~15u) + (uint32_t)description.files[i].second.size();
        uint32_t needed = end;
        if (description.compressed)
            needed = end >= payload.size() ? (uint32_t)stored.size() : (uint32_t)((uint64_t)stored.size() * end / std::max<size_t>(payload.size(), 1));
        levels.push_back({ needed, end });
    }

    std::vector<uint8_t> header;
    PutString(header, description.compressed ? "KorvaWeb" : "KorvaRaw");
    PutUInt32(header, description.streamVersion);
    PutString(header, description.playerVersion);
    PutString(header, description.engineVersion);
    PutUInt32(header, 0);
    // The header's size is known only once its last field is in, so a zero holds the place and is
    // overwritten below.
    const size_t headerSizeAt = header.size();
    PutUInt32(header, 0);
    PutUInt32(header, description.levelsBeforeReady);
    PutUInt32(header, (uint32_t)levels.size());
    for (const auto& level : levels)
    {
        PutUInt32(header, level.first);
        PutUInt32(header, level.second);
    }
    const size_t completeSizeAt = header.size();
    if (description.streamVersion >= 2)
        PutUInt32(header, 0);
    if (description.streamVersion >= 3)
        PutUInt32(header, directorySize);
    const uint32_t headerSize = (uint32_t)header.size();
    for (int i = 0; i < 4; ++i)
        header[headerSizeAt + (size_t)i] = (uint8_t)(headerSize >> (24 - 8 * i));
    if (description.streamVersion >= 2)
    {
        const uint32_t completeSize = headerSize + (uint32_t)stored.size();
        for (int i = 0; i < 4; ++i)
            header[completeSizeAt + (size_t)i] = (uint8_t)(completeSize >> (24 - 8 * i));
    }

    output = header;
    output.insert(output.end(), stored.begin(), stored.end());
    if (layout != nullptr)
    {
        layout->headerSize = headerSize;
        layout->directorySize = directorySize;
        layout->payloadSize = (uint32_t)stored.size();
        layout->decompressedSize = (uint32_t)payload.size();
        // Covers the uncompressed file contents only, without directory or padding.
        uint32_t crc = CRCBegin();
        for (const auto& file : description.files)
            crc = CRCFeed(crc, file.second.data(), file.second.size());
        layout->crc = CRCDone(crc);
        layout->levels = levels;
    }
    return true;
}
