// libFuzzer target of run-time picture loading: every input is loaded into a texture as the
// bytes a script or a download hands over (JPEG, else PNG, else the error picture), with the
// compression request and the texture's mip setting taken from the input's last byte, and the
// result is encoded as PNG again. No device exists, so nothing is uploaded. Log output is
// dropped to keep the runs fast.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
Texture2D* gTexture = nullptr;

bool DropLogEntry(LogType, const char*, va_list)
{
    return false;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    SetLogEntryHandler(&DropLogEntry);
    RegisterAllClasses();
    Object::InitializeAllClasses();
    // The compressing path runs only where the device takes DXT textures.
    GetGraphicsCaps().hasS3TCCompression = true;
    GetGraphicsCaps().npot = 2;
    gTexture = static_cast<Texture2D*>(Object::Produce(kTexture2DClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    gTexture->Reset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t control = size > 0 ? data[size - 1] : 0;
    const LoadImageCompression compression = (LoadImageCompression)(control % 3);
    gTexture->InitTexture(4, 4, kTexFormatRGB24, (control & 0x80) != 0 ? Texture2D::kMipmapMask : 0, 1);
    LoadMemoryBufferIntoTexture(*gTexture, data, size, compression, false);
    dynamic_array<uint8_t> encoded(kMemTempAlloc);
    gTexture->EncodeToPNG(encoded);
    return 0;
}
