// The procedural texture kit: a linker that merges packages (ProceduralPackage.h) into one block
// of linked data, and a render context whose handles generate the linked outputs with
// ProceduralTextureGenerator. Every call returns 0 on success.
//
// Linked data: "KPLK", u32 total length (so it can be handed on without its size), the packages
// as pushed, the merged inputs and the kept outputs (ProceduralTextureKit.cpp).
// Pixel format codes: 0 RGBA8 (raw), 8 RGB8, 16 RGBA16, 24 RGB16, 1 DXT1, 9 DXT3, 17 DXT5,
// 12 L8. Outputs are made raw (0) or DXT5 (17), level 0 only; PVRTC (7) and ETC (11) are
// refused. Hints (flags 0x800, 0x802) are accepted and change nothing; processor bytes are
// recorded. Callbacks run on the thread that calls substanceHandleStart, before it returns.
#pragma once

#include <cstddef>
#include <cstdint>

struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;
struct SubstanceContext;
struct SubstanceHandle_;
typedef SubstanceHandle_ SubstanceHandle;

// The device word the render context is created on; its content is not used.
struct SubstanceDevice_
{
    uint32_t reserved = 0;
};

enum SubstanceLinkerUIDCollisionType
{
    Substance_Linker_UIDCollision_Output = 0,
    Substance_Linker_UIDCollision_Input = 1
};

enum
{
    kSubstanceLinkerVersion = 0x10001,
    kSubstanceContextVersion = 0x10002,
    kSubstanceEngineID = 19,
    // Linker callback kind.
    kSubstanceLinkerCallbackUIDCollision = 4,
    // Render context callback kinds.
    kSubstanceCallbackOutputCompleted = 2,
    kSubstanceCallbackOutOfMemory = 3,
    kSubstanceCallbackMalloc = 5,
    kSubstanceCallbackFree = 6,
    kSubstanceCallbackInputImageLock = 9,
    kSubstanceCallbackInputImageUnlock = 10,
    // Push flags.
    kSubstancePushOutputs = 2,
    kSubstancePushHint = 0x800,
    kSubstancePushOutputsHint = 0x802,
    // Output selection modes.
    kSubstanceSelectOne = 1,
    kSubstanceSelectClear = 2
};

enum SubstancePixelFormat
{
    Substance_PF_RGBA = 0,
    Substance_PF_DXT1 = 1,
    Substance_PF_PVRTC4 = 7,
    Substance_PF_RGB = 8,
    Substance_PF_DXT3 = 9,
    Substance_PF_ETC1 = 11,
    Substance_PF_L = 12,
    Substance_PF_RGBA16 = 16,
    Substance_PF_DXT5 = 17,
    Substance_PF_RGB16 = 24
};

// One generated output; the buffer comes from the malloc callback and belongs to the caller.
struct SubstanceTexture_
{
    void* buffer;
    uint16_t level0Width;
    uint16_t level0Height;
    uint8_t pixelFormat;
    uint8_t channelsOrder;
    uint8_t mipmapCount;
};

// An image input's value: the pixels, then the shape the kit wants them in.
struct SubstanceTextureInput_
{
    SubstanceTexture_ mTexture;
    uint32_t level0Width;
    uint32_t level0Height;
    uint8_t pixelFormat;
    uint8_t mipmapCount;
};

struct SubstanceHardResources_
{
    // Per processor: 9 use it, 1 do not.
    uint8_t processorsUsage[32];
    uint64_t systemMemoryBudget;
    uint64_t reserved[4];
};

struct SubstanceInputDesc_
{
    uint32_t inputId;
    uint32_t inputType;
    const char* identifier;
};

struct SubstanceOutputDesc_
{
    uint32_t outputId;
    uint32_t format;
};

// A derived output's four channels in destination order; with useLevels each value v becomes
// levelMin + v (levelMax - levelMin).
struct SubstanceLinkerShuffle_
{
    struct Channel
    {
        uint32_t outputUID;
        uint32_t channelIndex;
        float levelMin;
        float levelMax;
    } channels[4];
    uint32_t useLevels;
};

typedef void (*SubstanceLinkerCallbackUIDCollision)(SubstanceLinkerHandle* handle, SubstanceLinkerUIDCollisionType type, unsigned int previousUid, unsigned int newUid);
typedef void (*SubstanceCallbackOutputCompleted)(SubstanceHandle* handle, unsigned int outputIndex, size_t jobUserData);
typedef void (*SubstanceCallbackOutOfMemory)(SubstanceHandle* handle, int memoryType);
typedef void* (*SubstanceCallbackMalloc)(size_t bytesCount, size_t alignment);
typedef void (*SubstanceCallbackFree)(void* buffer);
typedef void (*SubstanceCallbackInputImageLock)(SubstanceHandle* handle, size_t jobUserData, unsigned int inputIndex, SubstanceTextureInput_** currentTextureInputDesc, const SubstanceTextureInput_* preferredTextureInputDesc);
typedef void (*SubstanceCallbackInputImageUnlock)(SubstanceHandle* handle, size_t jobUserData, unsigned int inputIndex, SubstanceTextureInput_* textureInput);

// Linking.
unsigned int substanceLinkerContextInit(SubstanceLinkerContext** context, unsigned int apiVersion, unsigned int engineID);
unsigned int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, unsigned int kind, void* function);
unsigned int substanceLinkerContextRelease(SubstanceLinkerContext* context);
unsigned int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
unsigned int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* bytes, size_t size);
unsigned int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle* handle, unsigned int* newUid, unsigned int format, unsigned int mipmaps, unsigned int flags, const SubstanceLinkerShuffle_* shuffle);
unsigned int substanceLinkerConstifyInput(SubstanceLinkerHandle* handle, unsigned int uid, const int32_t* value);
unsigned int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, unsigned int mode, unsigned int uid);
// The linked data stays valid until the handle is released.
unsigned int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** bytes, size_t* size);
unsigned int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle);

// Rendering.
unsigned int substanceContextInitImpl(SubstanceContext** context, SubstanceDevice_* device, unsigned int apiVersion, unsigned int platform);
unsigned int substanceContextSetCallback(SubstanceContext* context, unsigned int kind, void* function);
unsigned int substanceContextRelease(SubstanceContext* context);
// size 0: the linked data's own length is used.
unsigned int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* bytes, size_t size, void* reserved);
unsigned int substanceHandleRelease(SubstanceHandle* handle);
unsigned int substanceHandleGetInputDesc(SubstanceHandle* handle, unsigned int index, SubstanceInputDesc_* desc);
unsigned int substanceHandleGetOutputDesc(SubstanceHandle* handle, unsigned int index, SubstanceOutputDesc_* desc);
unsigned int substanceHandleSwitchHard(SubstanceHandle* handle, unsigned int flags, const SubstanceHardResources_* resources, void* reserved1, void* reserved2);
unsigned int substanceHandlePushSetInput(SubstanceHandle* handle, unsigned int flags, unsigned int index, unsigned int type, const void* value, void* reserved);
unsigned int substanceHandlePushOutputs(SubstanceHandle* handle, unsigned int flags, const unsigned int* uids, unsigned int count, void* reserved);
unsigned int substanceHandleStart(SubstanceHandle* handle, unsigned int flags);
unsigned int substanceHandleFlush(SubstanceHandle* handle);
unsigned int substanceHandleGetOutputs(SubstanceHandle* handle, unsigned int flags, unsigned int uid, unsigned int count, SubstanceTexture_* texture);

// The shuffle and format an output was created with (0 when `uid` is a created output).
unsigned int substanceLinkerHandleGetCreatedOutput(const SubstanceLinkerHandle* handle, unsigned int uid, SubstanceLinkerShuffle_* shuffle, unsigned int* format);

// What the layer records of a handle, for callers that check scheduling.
uint64_t substanceHandleGetMemoryBudget(const SubstanceHandle* handle);
void substanceHandleGetProcessorUsage(const SubstanceHandle* handle, uint8_t processors[32]);
