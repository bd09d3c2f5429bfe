// libFuzzer target of the data file reader: every input is opened as a data file over memory
// blocks and each stored object of the test classes is produced and read, on the fast or the
// tolerant path as its type tree decides. Log output is dropped to keep the runs fast.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileTestObjects.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const size_t kBlockSize = 102400;
// Enough to reach every path of the reader without letting one input run for long.
const size_t kMaximumObjectsRead = 64;

TestReferenceConverter* gReferenceConverter = nullptr;

bool DropLogEntry(LogType, const char*, va_list)
{
    return false;
}

bool IsFuzzedClass(int classID)
{
    return classID == PlainAsset::kClassID || classID == SampleAsset::kClassID || classID == PerObjectTreeAsset::kClassID;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    SetLogEntryHandler(&DropLogEntry);
    RegisterSerializeTestClasses();
    Object::InitializeAllClasses();
    InitializeStdConverters();
    gReferenceConverter = KORVA_NEW(TestReferenceConverter, kMemSerialization)();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < size || at == 0; at += kBlockSize)
        blocks.push_back(bytes.data() + at);

    SerializedFile file;
    if (!file.InitializeMemoryBlocks("fuzzed data file", blocks.data(), size, 0, 0))
        return 0;

    std::vector<int32_t> fileIDs;
    file.GetAllFileIDsUnchecked(&fileIDs);
    size_t read = 0;
    for (int32_t fileID : fileIDs)
    {
        if (!IsFuzzedClass(file.GetClassID(fileID)))
            continue;
        if (read++ == kMaximumObjectsRead)
            break;
        TypeTree* storedType = nullptr;
        bool tolerant = false;
        Object* object = nullptr;
        file.ReadObject(fileID, 0, kCreateOnMainThread, true, &storedType, &tolerant, &object);
        if (object != nullptr)
            DestroySingleObject(object);
    }
    return 0;
}
