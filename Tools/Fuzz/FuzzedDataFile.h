// What the fuzz targets that open their input as a data file share: the engine set-up, and one
// pass that opens the input through the persistent manager over memory blocks, reads the stored
// objects of the classes a target asks for, and unloads them and the file again.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace FuzzedDataFile
{
const size_t kBlockSize = 102400;
// Inputs past this are cut: enough for every path of the readers, short enough for fast runs.
const size_t kMaximumInputBytes = 65536;
const char* const kPath = "fuzzed.assets";

// Log output is dropped to keep the runs fast.
inline bool DropLogEntry(LogType, const char*, va_list)
{
    return false;
}

// registerMoreClasses, when given, registers classes beyond the engine's own before they are
// initialised.
inline void Initialize(void (*registerMoreClasses)() = nullptr)
{
    MemoryManager::StaticInitialize();
    SetLogEntryHandler(&DropLogEntry);
    RegisterAllClasses();
    if (registerMoreClasses != nullptr)
        registerMoreClasses();
    Object::InitializeAllClasses();
    ManagerContextInitializeClasses();
    InitPathNamePersistentManager();
}

// Reads at most maximumObjects of the input's stored objects whose class readsClass accepts and
// hands each one read to visit; then every object loaded from the file goes with the file.
inline void Read(const uint8_t* data, size_t size, bool (*readsClass)(int classID), size_t maximumObjects, void (*visit)(Object& object))
{
    size = size < kMaximumInputBytes ? size : kMaximumInputBytes;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < size || at == 0; at += kBlockSize)
        blocks.push_back(bytes.data() + at);

    PersistentManager& manager = GetPersistentManager();
    if (manager.LoadMemoryBlockStream(kPath, blocks.data(), 0, (int)size, "fuzzed data file"))
    {
        std::vector<int32_t> localIDs;
        manager.GetAllFileIDs(kPath, localIDs);
        size_t read = 0;
        for (int32_t localID : localIDs)
        {
            if (!readsClass(manager.GetClassIDFromPathAndFileID(kPath, localID)))
                continue;
            if (read++ == maximumObjects)
                break;
            Object* object = manager.ReadObject(manager.GetInstanceIDFromPathAndFileID(kPath, localID));
            if (object != nullptr && visit != nullptr)
                visit(*object);
        }
        InstanceIDSet loaded;
        manager.GetLoadedInstanceIDsAtPath(kPath, loaded);
        for (int32_t instanceID : loaded)
        {
            if (Object* object = Object::IDToPointer(instanceID))
                UnloadObject(object);
        }
    }
    manager.UnloadStream(kPath);
}
}
