// Reading and writing the local game-service store; the file is untrusted input.
#include "PlatformDependent/Linux/GameServiceKit/GameServiceStore.h"

#include "Runtime/File/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace
{
// Turns a GameServiceStore into bytes and back, and moves those bytes to and from disk. Saving
// serializes into memory through StoreWriter, then puts the result in place by way of a temporary
// file; loading reads the whole file and parses it through StoreReader. The format carries no
// field names, so the serializer and the parser must go through the same fields in the same order.
// Parsing fills a local store and hands it over only once every check has passed. The path helpers
// build the folder and file names and keep a game or image name to one path component.
const char kMagic[4] = { 'K', 'G', 'S', 'S' };
// The parser accepts this number alone, so a changed layout needs a new one, and files with the
// old number then read as malformed.
const uint32_t kVersion = 1;

// Collects the fields in a string. Shifts put the low byte first on any host: U32(0x01020304)
// appends 04 03 02 01.
class StoreWriter
{
public:
    void U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back((char)((value >> (i * 8)) & 0xFF));
    }
    void U64(uint64_t value)
    {
        for (int i = 0; i < 8; ++i)
            m_Bytes.push_back((char)((value >> (i * 8)) & 0xFF));
    }
    void F64(double value)
    {
        // The bits pass through an integer so that a double gets the same byte order as U64; 50.0
        // is 0x4049000000000000 and ends in 49 40.
        uint64_t bits;
        memcpy(&bits, &value, sizeof(bits));
        U64(bits);
    }
    void U8(bool value) { m_Bytes.push_back(value ? 1 : 0); }
    void String(const std::string& text)
    {
        U32((uint32_t)text.size());
        m_Bytes += text;
    }
    void Raw(const char* bytes, size_t size) { m_Bytes.append(bytes, size); }
    const std::string& Bytes() const { return m_Bytes; }

private:
    std::string m_Bytes;
};

// Every read checks the bytes that remain; the first short read fails the whole parse.
class StoreReader
{
public:
    StoreReader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}

    bool Raw(void* out, size_t size)
    {
        // m_Position never passes m_Size, so the subtraction cannot wrap, while m_Position + size
        // could. Once m_Good is false it stays false, and a failed read leaves out untouched.
        if (!m_Good || m_Size - m_Position < size)
            return m_Good = false;
        memcpy(out, m_Bytes + m_Position, size);
        m_Position += size;
        return true;
    }
    // Takes 1 to 8 bytes, the size of raw. A failed read gives 0, just like a stored 0, so callers
    // must ask Good() before they trust a value.
    uint64_t UInt(int bytes)
    {
        uint8_t raw[8] = {};
        if (!Raw(raw, (size_t)bytes))
            return 0;
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= (uint64_t)raw[i] << (i * 8);
        return value;
    }
    uint32_t U32() { return (uint32_t)UInt(4); }
    int64_t I64() { return (int64_t)UInt(8); }
    double F64()
    {
        const uint64_t bits = UInt(8);
        double value;
        memcpy(&value, &bits, sizeof(value));
        return value;
    }
    bool Bool()
    {
        const uint64_t value = UInt(1);
        if (value > 1)
            m_Good = false;
        return value == 1;
    }
    std::string String()
    {
        const uint32_t length = U32();
        std::string text;
        // Checked before the string is assigned, so a huge length in a short file allocates
        // nothing.
        if (!m_Good || length > m_Size - m_Position)
        {
            m_Good = false;
            return text;
        }
        text.assign(reinterpret_cast<const char*>(m_Bytes + m_Position), length);
        m_Position += length;
        return text;
    }
    // A count of records each at least minimumBytes long; more than the rest can hold fails.
    uint32_t Count(size_t minimumBytes)
    {
        const uint32_t count = U32();
        // The product is taken in 64 bits: 0x20000000 records of 8 bytes make 2^32, which would
        // wrap to 0 in 32 bits and pass.
        if (m_Good && (uint64_t)count * minimumBytes > m_Size - m_Position)
            m_Good = false;
        return m_Good ? count : 0;
    }
    bool Good() const { return m_Good; }
    bool AtEnd() const { return m_Position == m_Size; }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Position = 0;
    bool m_Good = true;
};

// Makes one path component of any name. "../../x" becomes ".._.._x"; an empty name, "." and ".."
// hold no separator but still name no folder of their own, so they get a leading underscore.
std::string WithoutSeparators(const std::string& name)
{
    std::string safe = name;
    for (char& c : safe)
        if (c == '/' || c == '\0')
            c = '_';
    if (safe.empty() || safe == "." || safe == "..")
        safe = "_" + safe;
    return safe;
}
}

std::string GameServiceStoreFolder(const std::string& gameName)
{
    std::string dataHome;
    const char* xdg = getenv("XDG_DATA_HOME");
    // A relative value would make the folder depend on the working directory, so it falls through
    // to HOME.
    if (xdg != nullptr && xdg[0] == '/')
        dataHome = xdg;
    else
    {
        const char* home = getenv("HOME");
        if (home == nullptr || home[0] == '\0')
            return std::string();
        dataHome = std::string(home) + "/.local/share";
    }
    return dataHome + "/korva/GameServices/" + WithoutSeparators(gameName);
}

std::string GameServiceStorePath(const std::string& folder)
{
    return folder + "/Store.kgss";
}

std::string GameServiceImagePath(const std::string& folder, const std::string& imageFile)
{
    // A bad image name is refused, not rewritten as a game name is. The zero byte counts as bad
    // because it would end the path early in a C call.
    if (imageFile.empty() || imageFile.find('/') != std::string::npos || imageFile.find('\0') != std::string::npos || imageFile == "." ||
        imageFile == "..")
        return std::string();
    return folder + "/" + imageFile;
}

std::string SerializeGameServiceStore(const GameServiceStore& store)
{
    StoreWriter out;
    out.Raw(kMagic, sizeof(kMagic));
    out.U32(kVersion);
    out.U32((uint32_t)store.achievements.size());
    for (const GameServiceAchievement& achievement : store.achievements)
    {
        out.String(achievement.identifier);
        out.F64(achievement.percentComplete);
        out.U8(achievement.hidden);
        // The cast keeps the bits of a negative value: -1 is written as eight FF bytes, and I64
        // casts it back to -1.
        out.U64((uint64_t)achievement.lastReported);
    }
    out.U32((uint32_t)store.descriptions.size());
    for (const GameServiceAchievementDescription& description : store.descriptions)
    {
        out.String(description.identifier);
        out.String(description.title);
        out.String(description.achievedDescription);
        out.String(description.unachievedDescription);
        out.U8(description.hidden);
        out.U32((uint32_t)description.maximumPoints);
        out.String(description.imageFile);
    }
    out.U32((uint32_t)store.scores.size());
    for (const GameServiceScore& score : store.scores)
    {
        out.String(score.category);
        out.String(score.playerID);
        out.U64((uint64_t)score.value);
        out.U64((uint64_t)score.date);
    }
    out.U32((uint32_t)store.leaderboards.size());
    for (const GameServiceLeaderboard& leaderboard : store.leaderboards)
    {
        out.String(leaderboard.category);
        out.String(leaderboard.title);
    }
    return out.Bytes();
}

bool ParseGameServiceStore(const uint8_t* bytes, size_t size, GameServiceStore& store)
{
    // Cleared first, so each return of false leaves the store empty whatever the caller had in it.
    store = GameServiceStore();
    StoreReader in(bytes, size);
    char magic[4] = {};
    if (!in.Raw(magic, sizeof(magic)) || memcmp(magic, kMagic, sizeof(magic)) != 0 || in.U32() != kVersion)
        return false;
    GameServiceStore read;
    // The smallest record of each kind: its strings empty.
    const uint32_t achievements = in.Count(4 + 8 + 1 + 8);
    // Good() is asked on each round, so a short read ends the loop. The half-filled record it
    // pushed goes away with the local store.
    for (uint32_t i = 0; i < achievements && in.Good(); ++i)
    {
        GameServiceAchievement achievement;
        achievement.identifier = in.String();
        achievement.percentComplete = in.F64();
        achievement.hidden = in.Bool();
        achievement.lastReported = in.I64();
        read.achievements.push_back(achievement);
    }
    // Five string lengths, the flag and the points: 25 bytes at least.
    const uint32_t descriptions = in.Count(4 * 5 + 1 + 4);
    for (uint32_t i = 0; i < descriptions && in.Good(); ++i)
    {
        GameServiceAchievementDescription description;
        description.identifier = in.String();
        description.title = in.String();
        description.achievedDescription = in.String();
        description.unachievedDescription = in.String();
        description.hidden = in.Bool();
        description.maximumPoints = (int32_t)in.U32();
        description.imageFile = in.String();
        read.descriptions.push_back(description);
    }
    const uint32_t scores = in.Count(4 * 2 + 8 * 2);
    for (uint32_t i = 0; i < scores && in.Good(); ++i)
    {
        GameServiceScore score;
        score.category = in.String();
        score.playerID = in.String();
        score.value = in.I64();
        score.date = in.I64();
        read.scores.push_back(score);
    }
    const uint32_t leaderboards = in.Count(4 * 2);
    for (uint32_t i = 0; i < leaderboards && in.Good(); ++i)
    {
        GameServiceLeaderboard leaderboard;
        leaderboard.category = in.String();
        leaderboard.title = in.String();
        read.leaderboards.push_back(leaderboard);
    }
    // Failed reads gave zeros and empty strings above, so this is where they turn into a failure.
    // Bytes left over after the last leaderboard fail too.
    if (!in.Good() || !in.AtEnd())
        return false;
    store = std::move(read);
    return true;
}

bool ReadGameServiceStore(const std::string& path, GameServiceStore& store)
{
    store = GameServiceStore();
    if (!IsFileCreated(path))
        return true;
    std::string bytes;
    if (!ReadStringFromFile(&bytes, path))
    {
        ErrorString("Failed to read the game service store " + path);
        return false;
    }
    if (!ParseGameServiceStore(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), store))
    {
        ErrorString("The game service store " + path + " is malformed; it reads as empty");
        return false;
    }
    return true;
}

bool WriteGameServiceStore(const std::string& path, const GameServiceStore& store)
{
    const size_t slash = path.rfind('/');
    // A bare file name, or a file directly under the root, has no folder to create.
    if (slash != std::string::npos && slash > 0 && !CreateDirectoryRecursive(path.substr(0, slash)))
    {
        ErrorString("Failed to create the folder of the game service store " + path);
        return false;
    }
    // The temporary file lies beside the target because rename replaces a file in one step only
    // within one file system.
    const std::string temporaryPath = WriteTemporaryFileBeside(path, SerializeGameServiceStore(store));
    if (temporaryPath.empty())
    {
        ErrorString("Failed to write the game service store " + path);
        return false;
    }
    if (rename(temporaryPath.c_str(), path.c_str()) != 0)
    {
        // The old store is still in place here; only the temporary file has to go.
        unlink(temporaryPath.c_str());
        ErrorString("Failed to write the game service store " + path);
        return false;
    }
    return true;
}
