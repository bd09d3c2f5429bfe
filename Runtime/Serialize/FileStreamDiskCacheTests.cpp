// Streams decoded into the download cache on a temporary home folder: each data file written
// in one piece although chunks end inside files, the entry folder with its info file, names
// that would leave the entry folder and a cache without room falling back to memory, and an
// aborted stream leaving nothing behind.
#include "Runtime/Serialize/FileStreamDiskCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Serialize/KorvaWebStream.h"
#include "Tests/Framework/TemporaryEnvironment.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/StreamFileWriter.h"

namespace
{
const char kStreamUrl[] = "http://host/bundles/heroes.korva3d";

// Repeatable bytes from a seed. Each file gets its own seed, so data written to the wrong file or
// offset shows up in the comparison.
std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes)
    {
        seed = seed * 1664525u + 1013904223u;
        byte = (uint8_t)(seed >> 24);
    }
    return bytes;
}

typedef std::vector<std::pair<std::string, std::vector<uint8_t> > > StreamFiles;

class DiskCacheStreamTest : public TemporaryEnvironmentTest
{
protected:
    DiskCacheStreamTest() : TemporaryEnvironmentTest("korva-diskcache", { { "HOME", "home" } }) {}

    void SetUp() override
    {
        TemporaryEnvironmentTest::SetUp();
        // Managers are released before and after each test, so that none carries its state from
        // one temporary home folder to the next.
        ReleaseCachingManagers();
        m_Log = std::make_unique<TestLogCapture>();
        GetCachingManager().GetCurrentCache().WaitForIndex();
        m_Root = m_Folder + "/home/Library/Caches";
    }

    void TearDown() override
    {
        ReleaseCachingManagers();
        m_Log.reset();
        TemporaryEnvironmentTest::TearDown();
    }

    // Files of a few hundred KiB: the decoder's chunks end inside them.
    static StreamFiles LargeFiles()
    {
        // The data adds up to 720001 bytes, so decoding takes at least three steps of 256 KiB, and
        // the first step ends inside the first file. The empty file has no bytes that could cause
        // a write, which tests that it is created all the same.
        return { { "CAB-first", PatternBytes(300000, 1) }, { "CAB-first.resS", PatternBytes(170001, 2) }, { "CAB-empty", {} }, { "CAB-last", PatternBytes(250000, 3) } };
    }

    static std::vector<uint8_t> StreamOf(const StreamFiles& files, bool compressed)
    {
        StreamFileDescription description;
        description.compressed = compressed;
        description.files = files;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(WriteStreamFile(description, bytes));
        return bytes;
    }

    // The stream decoded with the URL as its cache path, as a cached download makes it.
    static KorvaWebStream* DecodeIntoCache(const std::vector<uint8_t>& bytes, int version)
    {
        KorvaWebStream* stream = KORVA_NEW(KorvaWebStream, kMemFile)(kStreamUrl, version, 0);
        // The reference taken here belongs to the caller, who has to call Release() when done.
        stream->Retain();
        for (size_t offset = 0; offset < bytes.size(); offset += 4096)
        {
            const size_t size = std::min<size_t>(4096, bytes.size() - offset);
            // The last argument is true only for the final piece: 10000 bytes go in as 4096, 4096
            // and 1808, and just the third ends the download.
            stream->FeedDownloadData(bytes.data() + offset, size, offset + size == bytes.size());
        }
        // Decoding runs on another thread, so the tests may look at the folders only after this
        // wait.
        stream->WaitForThreadDecompression();
        return stream;
    }

    std::string EntryFolder(int version) const
    {
        // Built from the cache's own URLToPath(), so that only the folders above the entry are
        // spelled out here.
        return m_Root + "/org.korva.KorvaPlayer/" + Cache::URLToPath(kStreamUrl, version).c_str();
    }

    static std::vector<uint8_t> FileBytes(const std::string& path)
    {
        std::vector<uint8_t> bytes((size_t)GetFileLength(path));
        // An empty file has nothing to read, but its length is still asked for; the result is then
        // an empty vector.
        if (!bytes.empty())
        {
            EXPECT_TRUE(ReadFromFile(path, bytes.data(), (int64_t)bytes.size())) << path;
        }
        return bytes;
    }

    bool TempFolderIsEmpty() const
    {
        std::set<std::string> contents;
        GetFolderContentsAtPath(m_Root + "/Temp", contents);
        return contents.empty();
    }

    std::unique_ptr<TestLogCapture> m_Log;
    std::string m_Root;
};
}

TEST_F(DiskCacheStreamTest, DataFilesGoIntoTheEntryFolderEachInOnePiece)
{
    // The two kinds use versions 1 and 2, so the second entry does not replace the first, and both
    // are there for the size check at the end.
    for (bool compressed : { true, false })
    {
        const StreamFiles files = LargeFiles();
        KorvaWebStream* stream = DecodeIntoCache(StreamOf(files, compressed), compressed ? 1 : 2);
        const std::string folder = EntryFolder(compressed ? 1 : 2);
        EXPECT_FALSE(stream->HasError()) << stream->GetError().c_str();
        EXPECT_TRUE(stream->HasCachePath()) << compressed;
        {
            // The mutex is held while the file stream is in use. The casts below rely on the flag
            // that chose the kind of stream.
            Mutex::AutoLock lock(gKorvaWebStreamsMutex);
            FileStream* fileStream = stream->GetFileStream();
            ASSERT_NE(nullptr, fileStream);
            ASSERT_TRUE(fileStream->WritesToDiskCache());
            const DiskCacheEntryWriter& writer = compressed ? static_cast<CompressedFileStreamDiskCache*>(fileStream)->GetWriter()
                                                            : static_cast<UncompressedFileStreamDiskCache*>(fileStream)->GetWriter();
            // Four files give four opens, the empty one included, since it starts inside a chunk.
            // A file reopened for a later chunk would raise the count.
            EXPECT_EQ((int)files.size(), writer.GetFileOpenCount()) << "one open per file: " << compressed;
        }
        for (const auto& file : files)
            EXPECT_EQ(file.second, FileBytes(folder + "/" + file.first)) << file.first << " " << compressed;
        CacheFileNames names;
        time_t time = 0;
        ASSERT_TRUE(CachingManager::ReadInfoFile(folder, &time, &names)) << compressed;
        // The info file has to list the names in directory order, the empty file among them.
        ASSERT_EQ(files.size(), names.size());
        for (size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(files[i].first, names[i].c_str());
        EXPECT_FALSE(IsFileCreated(folder + "/__lock"));
        EXPECT_TRUE(TempFolderIsEmpty());
        EXPECT_TRUE(m_Log->Contains(std::string(kStreamUrl) + " cached to " + folder));
        // Levels of a cached stream count only once the entry is in place.
        KorvaWebStream::UpdateAllKorvaWebStreams();
        EXPECT_TRUE(stream->IsReadyToPlay());
        stream->Release();
    }
    // The writer reports its data bytes plus the info file's size, so the sum must equal what
    // really lies in the two folders. A lock file left behind or a miscounted chunk would break
    // it.
    EXPECT_EQ(GetFolderSizeRecursive(EntryFolder(1)) + GetFolderSizeRecursive(EntryFolder(2)), GetCachingManager().GetCachingDiskSpaceUsed());
}

TEST_F(DiskCacheStreamTest, UncompressedPiecesEndingInsideFilesWriteEachFileOnce)
{
    // Fed directly in 1000-byte pieces: every file spans many chunks.
    const StreamFiles files = LargeFiles();
    StreamFileDescription description;
    description.files = files;
    uint32_t directorySize = 0;
    const std::vector<uint8_t> payload = BuildStreamPayload(description, directorySize);
    UncompressedFileStreamDiskCache stream(kStreamUrl, 0);
    // The total must be set before the first feed, because each directory entry is checked against
    // it.
    stream.SetTotalSize(payload.size());
    // The directory must come whole with the first piece.
    const size_t first = std::max<size_t>(directorySize, 1000);
    stream.Feed(payload.data(), first);
    for (size_t offset = first; offset < payload.size(); offset += 1000)
        stream.Feed(payload.data() + offset, std::min<size_t>(1000, payload.size() - offset));
    stream.Finish();
    EXPECT_FALSE(stream.HasError()) << stream.GetError().c_str();
    EXPECT_EQ((int)files.size(), stream.GetWriter().GetFileOpenCount());
    for (const auto& file : files)
        EXPECT_EQ(file.second, FileBytes(EntryFolder(0) + "/" + file.first)) << file.first;
}

TEST_F(DiskCacheStreamTest, NamesThatAreNoPlainFileOfTheEntryFolderKeepTheStreamInMemory)
{
    // Each name has to be refused before a file is opened for it, since the writer appends it to
    // the temporary folder's path.
    const struct
    {
        const char* name;
        const char* fileName;
    } cases[] = {
        { "a parent component", "../../../../escaped" },
        { "an absolute name", "/tmp/korva-escaped-file" },
        { "the entry's info file", "__info" },
        // Committing deletes the writer's lock file, which this one would be.
        { "the lock file in a path", "./__lock" },
        { "a folder inside the entry", "CAB-folder/file" },
    };
    for (const auto& row : cases)
    {
        // Cleared for each row, so that the message found below comes from this row's name.
        m_Log->Clear();
        // The acceptable file comes first, which shows that a single refused name moves the whole
        // stream to memory and not just that one file.
        const StreamFiles files = { { "CAB-good", PatternBytes(1000, 4) }, { row.fileName, PatternBytes(500, 5) } };
        KorvaWebStream* stream = DecodeIntoCache(StreamOf(files, true), 0);
        // The refusal is an error of the disk-cache stream only; the web stream has to go on
        // without one.
        EXPECT_FALSE(stream->HasError()) << row.name << ": " << stream->GetError().c_str();
        EXPECT_FALSE(stream->HasCachePath()) << row.name;
        EXPECT_TRUE(m_Log->Contains(std::string("names the file '") + row.fileName + "', which cannot be a file of its cache folder")) << row.name;
        {
            Mutex::AutoLock lock(gKorvaWebStreamsMutex);
            FileStream* fileStream = stream->GetFileStream();
            ASSERT_NE(nullptr, fileStream);
            EXPECT_FALSE(fileStream->WritesToDiskCache()) << row.name;
            EXPECT_EQ(2u, fileStream->GetFileCount()) << "the memory stream has the files: " << row.name;
        }
        EXPECT_FALSE(IsDirectoryCreated(EntryFolder(0))) << row.name;
        EXPECT_TRUE(TempFolderIsEmpty()) << row.name;
        stream->Release();
    }
    EXPECT_FALSE(IsFileCreated(m_Folder + "/escaped"));
    EXPECT_FALSE(IsFileCreated("/tmp/korva-escaped-file"));
}

TEST_F(DiskCacheStreamTest, CacheWithoutRoomKeepsTheStreamInMemory)
{
    // A limit of 100 bytes is far below the 720001 bytes of data, so evicting other entries cannot
    // make room and ReserveSpace() fails. It has to be set before the stream starts.
    GetCachingManager().SetMaximumDiskSpaceAvailable(100);
    KorvaWebStream* stream = DecodeIntoCache(StreamOf(LargeFiles(), false), 0);
    EXPECT_FALSE(stream->HasError()) << stream->GetError().c_str();
    EXPECT_FALSE(stream->HasCachePath());
    EXPECT_FALSE(IsDirectoryCreated(EntryFolder(0)));
    stream->Release();
}

TEST_F(DiskCacheStreamTest, AbortedStreamLeavesNoEntryAndNoTemporaryFolder)
{
    const std::vector<uint8_t> bytes = StreamOf(LargeFiles(), true);
    KorvaWebStream* stream = KORVA_NEW(KorvaWebStream, kMemFile)(kStreamUrl, 0, 0);
    stream->Retain();
    // Two full download buffers and no end: the decoder writes part of the files, then stops.
    stream->FeedDownloadData(bytes.data(), 2 * kDownloadBufferSize, false);
    // The deadline turns a stalled decoder into a failed assertion below instead of a test that
    // hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (stream->GetDecodedBufferCount() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(2, stream->GetDecodedBufferCount());
    // Shows that the temporary folder was there before the release; without this, the empty folder
    // at the end would prove nothing.
    EXPECT_FALSE(TempFolderIsEmpty());
    // Dropping the test's reference ends the stream early. It is incomplete, so nothing is
    // committed, and the writer's destructor deletes the partly written files.
    stream->Release();
    EXPECT_FALSE(IsDirectoryCreated(EntryFolder(0)));
    EXPECT_TRUE(TempFolderIsEmpty());
}
