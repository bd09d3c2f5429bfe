// Tests of the Profiler and Reproduction internal calls as scripts call them: the frame log's
// two files opened and closed, the switches, frames from a file, samples where no recorder
// records, the heap figures against the engine's own, and the reproduction screenshot queued at
// the log's next path.
#include "bindings/BindingTestEnvironment.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"

namespace
{
class ProfilerBindings : public testing::Test
{
protected:
    void SetUp() override { KorvaProfiler::Initialize(); }
    void TearDown() override { KorvaProfiler::Cleanup(); }
};

// How many of the process's open files are the given one.
int OpenCount(const std::string& path)
{
    int count = 0;
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return -1;
    while (dirent* entry = readdir(folder))
    {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
        if (length > 0 && std::string(target, (size_t)length) == path)
            ++count;
    }
    closedir(folder);
    return count;
}

TextAsset& MakeText(const char* name, const char* text)
{
    TextAsset* asset = static_cast<TextAsset*>(Object::Produce(kTextAssetClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    asset->Reset();
    asset->SetName(name);
    asset->SetScript(text);
    return *asset;
}

int64_t Distance(int64_t a, int64_t b)
{
    return a > b ? a - b : b - a;
}
}

TEST_F(ProfilerBindings, TheLogOpensBothFilesAndAnEmptyPathClosesThem)
{
    char folder[] = "/tmp/korva-profiler-log-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string path = std::string(folder) + "/frames.log";

    EXPECT_EQ(path, CallBindingCaseText("ProfilerCases", "SetLogFile", { scripting_string_new(path) }));
    EXPECT_EQ(1, OpenCount(path));
    EXPECT_EQ(1, OpenCount(path + ".data"));

    EXPECT_EQ("", CallBindingCaseText("ProfilerCases", "SetLogFile", { scripting_string_new("") }));
    EXPECT_EQ(0, OpenCount(path));
    EXPECT_EQ(0, OpenCount(path + ".data"));

    remove(path.c_str());
    remove((path + ".data").c_str());
    rmdir(folder);
}

TEST_F(ProfilerBindings, SwitchesAreTheProfilersOwn)
{
    KorvaProfiler& profiler = *KorvaProfiler::Get();
    for (bool enabled : { true, false })
    {
        for (bool binary : { true, false })
        {
            CallBindingCase("ProfilerCases", "SetSwitches", { &enabled, &binary });
            EXPECT_EQ(enabled, profiler.GetEnabled()) << enabled << binary;
            EXPECT_EQ(binary, profiler.GetBinaryLogEnabled()) << enabled << binary;
            profiler.SetEnabled(!enabled);
            profiler.SetBinaryLogEnabled(!binary);
            EXPECT_EQ(std::string("enabled=") + (!enabled ? "true" : "false") + ";binary=" + (!binary ? "true" : "false"),
                CallBindingCaseText("ProfilerCases", "Switches"));
        }
    }
}

TEST_F(ProfilerBindings, FramesFromAnEmptyPathAreRefusedWithItsMessage)
{
    const struct
    {
        const char* file;
        bool refused;
    } cases[] = { { "", true }, { "frames.data", false } };
    for (const auto& row : cases)
    {
        LogRecorder log;
        EXPECT_EQ("no exception", CallBindingCaseText("ProfilerCases", "AddFrames", { scripting_string_new(row.file) })) << row.file;
        const std::vector<LogRecorder::Entry> entries = log.Entries();
        EXPECT_EQ(row.refused, !entries.empty() && entries[0].message.rfind("AddFramesFromFile: Invalid empty path", 0) == 0) << row.file;
        EXPECT_EQ(row.refused ? 1u : 0u, entries.size()) << row.file;
    }
}

TEST(ProfilerSampleBindings, SamplesWhereNoRecorderIsActiveDoNothing)
{
    TextAsset& target = MakeText("Target", "");
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(&target);
    // No profiler at all, then one whose recorders are not recording, and a thread without one.
    ASSERT_EQ(nullptr, KorvaProfilerPerThread::Get());
    EXPECT_EQ("no exception", CallBindingCaseText("ProfilerCases", "SamplesHere", { wrapper }));
    KorvaProfiler::Initialize();
    ASSERT_NE(nullptr, KorvaProfilerPerThread::Get());
    EXPECT_FALSE(KorvaProfilerPerThread::Get()->GetIsActive());
    EXPECT_EQ("no exception", CallBindingCaseText("ProfilerCases", "SamplesHere", { wrapper }));
    EXPECT_EQ("no exception", CallBindingCaseText("ProfilerCases", "SamplesOnAnotherThread", { wrapper }));
    EXPECT_EQ(1, KorvaProfiler::Get()->GetThreadCount()) << "the other thread got no recorder";
    KorvaProfiler::Cleanup();
    DestroySingleObject(&target);
}

TEST(ProfilerMemoryBindings, HeapFiguresAreTheEnginesAndTheScriptRuntimes)
{
    TextAsset& text = MakeText("Sized", "a text of some length to give the asset a size of its own");
    MonoObject* result = CallBindingCase("ProfilerCases", "Memory", { Scripting::ScriptingWrapperFor(&text) });
    ASSERT_NE(nullptr, result);
    MonoArray* figures = reinterpret_cast<MonoArray*>(result);
    ASSERT_EQ(7u, mono_array_length(figures));
    const int64_t* values = reinterpret_cast<const int64_t*>(mono_array_addr_with_size(figures, sizeof(int64_t), 0));
    const int64_t usedHeap = values[0], monoHeap = values[1], monoUsed = values[2], allocated = values[3], unused = values[4], reserved = values[5];

    // Figures read a moment apart differ by what was allocated in between.
    const int64_t slack = 1 << 20;
    MemoryManager& manager = GetMemoryManager();
    EXPECT_LE(Distance(usedHeap, (int64_t)GetUsedHeapSize()), slack);
    EXPECT_LE(Distance(allocated, (int64_t)manager.GetTotalAllocatedMemory()), slack);
    EXPECT_LE(Distance(reserved, (int64_t)manager.GetTotalReservedMemory()), slack);
    EXPECT_LE(Distance(unused, reserved - allocated), slack);
    EXPECT_GT(monoUsed, 0);
    EXPECT_GE(monoHeap, monoUsed) << "the used part of the script heap";
    EXPECT_LE(Distance(monoHeap, mono_gc_get_heap_size()), 4 * slack);
    EXPECT_EQ((int64_t)text.GetRuntimeMemorySize(), values[6]);

    TextAsset& gone = MakeText("Gone", "");
    MonoObject* goneWrapper = Scripting::ScriptingWrapperFor(&gone);
    DestroySingleObject(&gone);
    EXPECT_EQ("null=System.NullReferenceException();destroyed=System.NullReferenceException()",
        CallBindingCaseText("ProfilerCases", "MissingObjectSize", { goneWrapper }));
    DestroySingleObject(&text);
}

TEST(ReproductionBindings, AScreenshotIsQueuedAtTheLogsNextPath)
{
    const std::string savedDirectory = File::GetCurrentDirectory();
    File::SetCurrentDirectory("/tmp/korva-reproduction");
    std::vector<std::string> paths;
    for (int i = 0; i < 2; ++i)
    {
        CallBindingCase("ProfilerCases", "CaptureReproductionScreenshot");
        EXPECT_TRUE(IsScreenshotQueued());
        EXPECT_EQ(0, GetQueuedScreenshotSuperSize());
        paths.push_back(GetQueuedScreenshotPath());
    }
    File::SetCurrentDirectory(savedDirectory);

    const std::string prefix = "/tmp/korva-reproduction/Images/";
    ASSERT_EQ(0u, paths[0].rfind(prefix, 0)) << paths[0];
    const int first = atoi(paths[0].c_str() + prefix.size());
    EXPECT_EQ(prefix + std::to_string(first) + ".png", paths[0]);
    EXPECT_EQ(prefix + std::to_string(first + 1) + ".png", paths[1]) << "each shot takes the next number";
}
