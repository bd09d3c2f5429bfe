// Tests of the assembly check: every assembly the build makes and every installed class library
// passes, each damaged form is refused with its cause, and damaged copies never read out of bounds.
#include "Runtime/Mono/AssemblyValidator.h"

#include "Tests/Framework/TestBuildFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
typedef std::vector<uint8_t> Bytes;

// Opening at the end makes tellg give the file size, so the buffer is sized once and then filled
// from the start. A file that cannot be opened comes back as an empty vector.
Bytes ReadAssembly(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary | std::ios::ate);
    Bytes bytes(stream ? static_cast<size_t>(stream.tellg()) : 0);
    stream.seekg(0);
    stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::string EngineAssemblyPath()
{
    return TestBuildFolder() + "/Managed/KorvaEngine.dll";
}

// Little-endian on any host: the bytes 34 12 00 00 read as 0x1234. The caller keeps at + 3 inside
// the vector, since operator[] does not check.
uint32_t Get32(const Bytes& bytes, size_t at)
{
    return (uint32_t)bytes[at] | ((uint32_t)bytes[at + 1] << 8) | ((uint32_t)bytes[at + 2] << 16) | ((uint32_t)bytes[at + 3] << 24);
}

void Put32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = (uint8_t)(value >> (8 * i));
}

// The length is passed because a pattern can hold a zero byte, as the stream name "#~\0" does.
// Adding to i instead of subtracting from the size keeps the unsigned bound from wrapping when the
// file is shorter than the text; the result is then npos.
size_t Find(const Bytes& bytes, const char* text, size_t length)
{
    for (size_t i = 0; i + length <= bytes.size(); ++i)
        if (memcmp(bytes.data() + i, text, length) == 0)
            return i;
    return std::string::npos;
}

// The table stream of the engine assembly: its start in the file, found through its stream header.
size_t TableStreamOffset(const Bytes& bytes)
{
    const size_t root = Find(bytes, "BSJB", 4);
    const size_t header = Find(bytes, "#~\0", 3);
    if (root == std::string::npos || header == std::string::npos)
        return std::string::npos;
    // A stream header is a 4-byte offset, a 4-byte size and then the name, so the offset lies 8
    // bytes before the name. It counts from the metadata root, where "BSJB" stands, not from the
    // start of the file.
    return root + Get32(bytes, header - 8);
}
}

TEST(AssemblyValidator, EveryBuiltAssemblyAndInstalledClassLibraryPasses)
{
    size_t checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TestBuildFolder() + "/Managed",
             std::filesystem::directory_options::follow_directory_symlink))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".dll")
            continue;
        const Bytes bytes = ReadAssembly(entry.path());
        // The class libraries hold a few reference-only facades with no code; all are assemblies.
        std::string cause;
        EXPECT_TRUE(ValidateAssemblyImage(bytes.data(), bytes.size(), cause)) << entry.path() << ": " << cause;
        ++checked;
    }
    // Without a lower bound a nearly empty folder would pass, as the loop would have little or
    // nothing to check.
    EXPECT_GT(checked, 50u);
}

TEST(AssemblyValidator, DamagedFormsAreRefusedWithTheirCause)
{
    const Bytes pristine = ReadAssembly(EngineAssemblyPath());
    ASSERT_GT(pristine.size(), 4096u);
    const size_t tables = TableStreamOffset(pristine);
    ASSERT_NE(std::string::npos, tables);
    // The 4 bytes at 0x3C give the offset of the PE signature. From there the section count is at
    // +6 and the optional header at +24, after the 4-byte signature and the 20-byte file header.
    const size_t peOffset = Get32(pristine, 0x3C);
    const struct
    {
        const char* name;
        std::function<void(Bytes&)> damage;
        // A fragment the reported cause must contain, so that a row refused for some other reason
        // still fails.
        const char* cause;
    } cases[] = {
        { "cut inside the DOS header", [](Bytes& b) { b.resize(0x20); }, "no executable header" },
        { "PE header offset past the end", [](Bytes& b) { Put32(b, 0x3C, 0x7FFFFFF0); }, "PE signature" },
        { "unknown optional header", [&](Bytes& b) { b[peOffset + 24] = 0x55; }, "magic" },
        { "no sections", [&](Bytes& b) { b[peOffset + 6] = 0; b[peOffset + 7] = 0; }, "0 sections" },
        { "section past the end", [&](Bytes& b) { Put32(b, peOffset + 24 + 224 + 16, 0x7FFFFFFF); }, "past the end of the file" },
        { "metadata signature", [](Bytes& b) { b[Find(b, "BSJB", 4)] = 'X'; }, "metadata signature" },
        { "unknown table", [&](Bytes& b) { b[tables + 15] |= 0x40; }, "unknown tables" },
        { "huge row count", [&](Bytes& b) { Put32(b, tables + 24, 0x00FFFFFF); }, "past the table stream" },
        { "cut through the tables", [&](Bytes& b) { b.resize(tables + 64); }, "past the end of the file" },
        { "string heap without its terminator", [](Bytes& b) {
             const size_t header = Find(b, "#Strings\0", 9);
             const size_t root = Find(b, "BSJB", 4);
             // The heap's offset is 8 bytes before its name and its size 4 bytes before, so root +
             // offset + size - 1 is the last byte of the heap, which has to be zero.
             b[root + Get32(b, header - 8) + Get32(b, header - 4) - 1] = 'x';
         }, "string heap" },
        { "module name past the string heap", [&](Bytes& b) {
             const uint8_t heapSizes = b[tables + 6];
             // The row counts follow the 24-byte stream header, 4 bytes for each bit set in the
             // 64-bit mask of present tables. With 20 tables present the first row is at tables +
             // 24 + 80. Module is table 0, so its row comes first.
             const size_t rows = tables + 24 + 4 * __builtin_popcountll(Get32(b, tables + 8) | ((uint64_t)Get32(b, tables + 12) << 32));
             // A Module row begins with a 2-byte generation number; the name index follows it.
             const size_t name = rows + 2;
             if (heapSizes & 1)
                 Put32(b, name, 0x7FFFFFFF);
             else
             {
                 // Bit 0 of the heap sizes is clear, so string indexes take 2 bytes and the heap
                 // is shorter than 65536 bytes: 0xFFFF lies past its end. Writing 4 bytes here
                 // would also damage the next column.
                 b[name] = 0xFF;
                 b[name + 1] = 0xFF;
             }
         }, "names string" },
    };
    for (const auto& row : cases)
    {
        // Each row starts from a fresh copy, so damage does not add up and the offsets taken from
        // the pristine file still fit.
        Bytes damaged = pristine;
        row.damage(damaged);
        std::string cause;
        EXPECT_FALSE(ValidateAssemblyImage(damaged.data(), damaged.size(), cause)) << row.name;
        EXPECT_NE(std::string::npos, cause.find(row.cause)) << row.name << ": " << cause;
    }
}

TEST(AssemblyValidator, ABadInstructionInAMethodBodyIsRefused)
{
    Bytes damaged = ReadAssembly(EngineAssemblyPath());
    // "ret" is the last instruction of most bodies; the first tiny body found ends in one.
    std::string cause;
    // The unchanged file has to pass first; otherwise the refusal below would prove nothing about
    // the changed byte.
    ASSERT_TRUE(ValidateAssemblyImage(damaged.data(), damaged.size(), cause)) << cause;
    // Zero also stands for "nothing found": offset 0 holds the 'M' of the DOS header and can never
    // match.
    size_t changed = 0;
    for (size_t i = 0; i + 1 < damaged.size() && changed == 0; ++i)
    {
        // A tiny header of a 1-byte body holding "ret" (0x2A): (1 << 2) | 2 = 0x06.
        if (damaged[i] == 0x06 && damaged[i + 1] == 0x2A && i % 4 == 0)
        {
            damaged[i + 1] = 0xA6;  // no instruction has this code
            changed = i;
        }
    }
    ASSERT_NE(0u, changed);
    EXPECT_FALSE(ValidateAssemblyImage(damaged.data(), damaged.size(), cause));
    EXPECT_NE(std::string::npos, cause.find("unknown instruction 0xA6")) << cause;
}

TEST(AssemblyValidator, DamagedCopiesAreCheckedWithinTheirBytes)
{
    // Under the address sanitizer any read past a copy's bytes fails the test.
    const Bytes pristine = ReadAssembly(EngineAssemblyPath());
    // The fixed seed gives the same sequence of damage in each test run, so a failure can be
    // repeated.
    std::mt19937 random(28);
    size_t refused = 0;
    for (int run = 0; run < 400; ++run)
    {
        Bytes damaged = pristine;
        const size_t at = random() % damaged.size();
        switch (run % 4)
        {
            case 0: damaged[at] ^= (uint8_t)(1u << (random() % 8)); break;
            case 1: damaged.resize(at); break;
            case 2:
                // A position in the last 3 bytes is skipped, which leaves that copy undamaged.
                // Runs 2, 10, 18 write all ones and runs 6, 14, 22 the largest signed value, to
                // provoke overflow in offset and size sums.
                if (at + 4 <= damaged.size())
                    Put32(damaged, at, run % 8 == 2 ? 0xFFFFFFFFu : 0x7FFFFFFFu);
                break;
            default:
                for (int i = 0; i < 16 && at + i < damaged.size(); ++i)
                    damaged[at + i] = (uint8_t)random();
                break;
        }
        // Cutting a vector with resize keeps its old capacity, so a read just past the cut could
        // land in memory still owned by it. The new copy is allocated for the remaining bytes
        // alone.
        Bytes exact(damaged.begin(), damaged.end());
        exact.shrink_to_fit();
        std::string cause;
        if (!ValidateAssemblyImage(exact.data(), exact.size(), cause))
        {
            // Acceptance is no failure here: a flipped bit in data that the check does not
            // interpret leaves a well-formed image. Hence just a minimum of refusals is asked for
            // at the end.
            ++refused;
            EXPECT_FALSE(cause.empty());
        }
    }
    EXPECT_GT(refused, 50u);
}
