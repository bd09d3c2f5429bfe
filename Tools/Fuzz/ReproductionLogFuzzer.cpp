// libFuzzer target of the record-and-replay log: the first byte picks the reader. 0: the rest is
// a replayed "Reproduction.log", read frame by frame (time, input, GUI events, real-time calls,
// end of frame) until the replay ends or aborts; 1: the rest is a "WWWRemap.log" for the remap
// parser. An abort ends the replay in place of the process. No input may crash, hang or make
// an allocation from a count it holds; every name a remap file accepts lies inside its folder.
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/File.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A replay reads at most this many frames of one input.
const int kMaximumFrames = 256;
// Real-time calls a frame makes, as scripts asking for the time would.
const int kRealtimeCallsPerFrame = 2;
// The input axes of the seed's game, so that its input records read whole.
const int kSeedAxisCount = 15;

std::string gFolder;
TimeManager* gTime = nullptr;
InputManager* gInput = nullptr;

bool DropLogEntry(LogType, const char*, va_list)
{
    return false;
}

void KeepRunning(int)
{
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    SetLogEntryHandler(&DropLogEntry);
    RegisterAllClasses();
    Object::InitializeAllClasses();
    ManagerContextInitializeClasses();
    InitGUIManager();
    char folder[] = "/tmp/korva-reproduction-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        abort();
    gFolder = folder;
    atexit([] { DeleteFileOrDirectory(gFolder); });
    gTime = KORVA_NEW(TimeManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
    SetManagerPtrInContext(ManagerContext::kTimeManager, gTime);
    gInput = KORVA_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
    gInput->GetAxes().clear();
    for (int i = 0; i < kSeedAxisCount; ++i)
        gInput->GetAxes().push_back(InputAxis("Axis"));
    SetManagerPtrInContext(ManagerContext::kInputManager, gInput);
    SetReproductionExitFunction(&KeepRunning);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    ResetReproductionLog();
    if (data[0] % 2 == 1)
    {
        std::istringstream in(rest);
        RemappedWWWStreamData remap;
        const bool parsed = remap.Parse(in);
        if (remap.entries.size() != remap.served.size())
            abort();
        for (const auto& entry : remap.entries)
        {
            if (!IsSafeCacheRelativePath(KorvaStr(entry.second.data(), entry.second.size())))
                abort();
        }
        if (parsed == HasReproductionFailed())
            abort();
        return 0;
    }
    if (!WriteBytesToFile(rest.data(), (int64_t)rest.size(), gFolder + "/Reproduction.log"))
        abort();
    ReproductionInstructions instructions;
    instructions.folder = gFolder;
    instructions.mode = kReproduceReplay;
    BeginReproduction(instructions);
    for (int frame = 0; frame < kMaximumFrames && RunningReproduction(); ++frame)
    {
        ReadWriteReproductionTime();
        ReadWriteReproductionInput();
        for (int i = 0; i < kRealtimeCallsPerFrame && RunningReproduction(); ++i)
            gTime->GetRealtime();
        ReadWriteReproductionEnd();
        gInput->InputEndFrame();
    }
    ResetReproductionLog();
    return 0;
}
