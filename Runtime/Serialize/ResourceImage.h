// ResourceImage: a data file's companion file of bulk data (".resG", ".res", ".resS"), read whole
// into memory or, when streamed, only named; a ResourceImageGroup holds a file's three images.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/KorvaString.h"

enum ResourceImageGroupIndex
{
    kGPUResourceImage = 0,
    kResourceImage = 1,
    kStreamingResourceImage = 2,
    kNbResourceImages = 3
};

class ResourceImage
{
public:
    ResourceImage(const char* path, bool streamed);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    // Null for a streamed image or one that could not be read.
    uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }
    const KorvaStr& GetPath() const { return m_Path; }

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
    KorvaStr m_Path;
};

struct ResourceImageGroup
{
    ResourceImage* resourceImages[kNbResourceImages] = { nullptr, nullptr, nullptr };
};
