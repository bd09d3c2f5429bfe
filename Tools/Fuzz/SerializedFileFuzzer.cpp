// libFuzzer target of the data file reader: every input is opened by the persistent manager as a
// data file over memory blocks, and each stored object of the engine's own classes (game
// objects, transforms, the settings managers, script components, textures) and of the test
// classes is read through the manager, on the fast or the tolerant path as its type tree decides,
// then unloaded. Log output is dropped to keep the runs fast.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileTestObjects.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const size_t kBlockSize = 102400;
// Inputs past this are cut: enough for every path of the reader, short enough for fast runs.
const size_t kMaximumInputBytes = 65536;
const size_t kMaximumObjectsRead = 64;
const char* const kFuzzedPath = "fuzzed.assets";

bool DropLogEntry(LogType, const char*, va_list)
{
    return false;
}

// Classes whose reading touches nothing beyond the object itself and its references.
bool IsFuzzedClass(int classID)
{
    switch (classID)
    {
        case kGameObjectClassID:
        case kTransformClassID:
        case kPlayerSettingsClassID:
        case kInputManagerClassID:
        case kBuildSettingsClassID:
        case kTimeManagerClassID:
        case kTagManagerClassID:
        case kMonoBehaviourClassID:
        case kMonoScriptClassID:
        case kTexture2DClassID:
        case PlainAsset::kClassID:
        case SampleAsset::kClassID:
        case PerObjectTreeAsset::kClassID:
            return true;
        default:
            return false;
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    SetLogEntryHandler(&DropLogEntry);
    RegisterAllClasses();
    RegisterSerializeTestClasses();
    Object::InitializeAllClasses();
    ManagerContextInitializeClasses();
    InitPathNamePersistentManager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size = size < kMaximumInputBytes ? size : kMaximumInputBytes;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < size || at == 0; at += kBlockSize)
        blocks.push_back(bytes.data() + at);

    PersistentManager& manager = GetPersistentManager();
    if (manager.LoadMemoryBlockStream(kFuzzedPath, blocks.data(), 0, (int)size, "fuzzed data file"))
    {
        std::vector<int32_t> localIDs;
        manager.GetAllFileIDs(kFuzzedPath, localIDs);
        size_t read = 0;
        for (int32_t localID : localIDs)
        {
            if (!IsFuzzedClass(manager.GetClassIDFromPathAndFileID(kFuzzedPath, localID)))
                continue;
            if (read++ == kMaximumObjectsRead)
                break;
            manager.ReadObject(manager.GetInstanceIDFromPathAndFileID(kFuzzedPath, localID));
        }
        // Every object read, and any its references loaded from the file, goes with the file.
        InstanceIDSet loaded;
        manager.GetLoadedInstanceIDsAtPath(kFuzzedPath, loaded);
        for (int32_t instanceID : loaded)
        {
            if (Object* object = Object::IDToPointer(instanceID))
                UnloadObject(object);
        }
    }
    manager.UnloadStream(kFuzzedPath);
    return 0;
}
