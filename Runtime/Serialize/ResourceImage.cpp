// Reading a resource image file whole into memory under the resource label.
#include "Runtime/Serialize/ResourceImage.h"

#include <cstdio>
#include <sys/stat.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

// Looks up a file's size and, unless the image is streamed, reads its bytes into a block the
// object owns until destruction; a load leaves either all the bytes or null data with size 0.
ResourceImage::ResourceImage(const char* path, bool streamed) : m_Path(path)
{
    struct stat status;
    // A size that needs more than 32 bits, such as 5 GB, counts as a missing file instead of being
    // cut short in m_Size.
    const bool exists = stat(path, &status) == 0 && (uint64_t)status.st_size <= UINT32_MAX;
    if (exists)
        m_Size = (uint32_t)status.st_size;
    if (streamed)
        return;

    // An empty file is complete without an allocation or an error.
    bool complete = exists && m_Size == 0;
    if (m_Size > 0)
    {
        m_Data = static_cast<uint8_t*>(KORVA_MALLOC_NULL(kMemResource, m_Size));
        FILE* file = m_Data != nullptr ? fopen(path, "rb") : nullptr;
        if (file != nullptr)
        {
            complete = fread(m_Data, 1, m_Size, file) == m_Size;
            fclose(file);
        }
    }
    if (!complete)
    {
        ErrorString("Resource image couldn't be loaded completely");
        if (m_Data != nullptr)
            KORVA_FREE(kMemResource, m_Data);
        m_Data = nullptr;
        m_Size = 0;
    }
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        KORVA_FREE(kMemResource, m_Data);
}
