// Records with arrays of their own, made by the client and freed by the worker.
#include "Runtime/GfxDevice/threaded/ClientDeviceRecords.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/TextureBinding.h"

ClientDeviceTextureCombiners* CreateClientDeviceTextureCombiners(int count, const Tintcraft::TextureBinding* bindings)
{
    ClientDeviceTextureCombiners* record = KORVA_NEW(ClientDeviceTextureCombiners, kMemGfxThread)();
    // The empty record keeps a null array and a count of 0, which the destroy function accepts.
    if (count <= 0 || bindings == nullptr)
        return record;
    // Raw memory, so each binding is copy-constructed in place below.
    void* memory = KORVA_MALLOC_ALIGNED(kMemGfxThread, sizeof(Tintcraft::TextureBinding) * (size_t)count, alignof(Tintcraft::TextureBinding));
    record->bindings = static_cast<Tintcraft::TextureBinding*>(memory);
    for (int i = 0; i < count; ++i)
        new (&record->bindings[i]) Tintcraft::TextureBinding(bindings[i]);
    // Set after the copies, so the count covers only constructed bindings.
    record->count = count;
    return record;
}

void DestroyClientDeviceTextureCombiners(ClientDeviceTextureCombiners* record)
{
    if (record == nullptr)
        return;
    // The array was built by placement new, so destructors run by hand, before the memory is
    // freed.
    for (int i = 0; i < record->count; ++i)
        record->bindings[i].~TextureBinding();
    if (record->bindings != nullptr)
        KORVA_FREE(kMemGfxThread, record->bindings);
    KORVA_DELETE(record, kMemGfxThread);
}
