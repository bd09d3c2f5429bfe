// libFuzzer target of the data file reader: every input is opened by the persistent manager as a
// data file over memory blocks, and each stored object of the engine's own classes (game
// objects, transforms, the settings managers, script components, textures, navigation meshes,
// animation clips, avatars) and of the test classes is read through the manager, on the fast or the
// tolerant path as its type tree decides, then unloaded.
#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileTestObjects.h"
#include "Tools/Fuzz/FuzzedDataFile.h"

namespace
{
const size_t kMaximumObjectsRead = 64;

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
        case kAnimationClipClassID:
        case kAnimatorControllerClassID:
        case kAvatarClassID:
        case kNavMeshClassID:
        case kTerrainDataClassID:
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
    FuzzedDataFile::Initialize(&RegisterSerializeTestClasses);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every object read, and any its references loaded from the file, goes with the file.
    FuzzedDataFile::Read(data, size, &IsFuzzedClass, kMaximumObjectsRead, nullptr);
    return 0;
}
