// The records a procedural material is made of: a generator input with its value and choices,
// and the kit data record shared by every material linked in one run.
#pragma once

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Texture2D;
struct SubstanceHandle_;

// A ProceduralCacheSize: 0 to 3 name a budget (SubstanceSystem::GetProceduralMemoryBudget).
typedef int32_t ProceduralCacheSize;
// 0 all processors, 1 one processor, 2 half of them, 3 all at normal priority.
typedef int32_t ProceduralProcessorUsage;

enum
{
    // SubstanceInput::internalType of an image input.
    kProceduralInputImageType = 5,
    // SubstanceInput::type of an enumeration and of a texture, as scripts see them.
    kSubstanceInputEnumType = 7,
    kSubstanceInputTextureType = 8
};

// Components an input's internal type holds: one to four for floats (0-3) and for integers
// (4, 8-10); none for images and unknown types.
inline int GetSubstanceInputComponentCount(int internalType)
{
    switch (internalType)
    {
        case 0: case 4: return 1;
        case 1: case 8: return 2;
        case 2: case 9: return 3;
        case 3: case 10: return 4;
        default: return 0;
    }
}

struct SubstanceValue
{
    DECLARE_SERIALIZE(SubstanceValue)

    float scalar[4] = {};
    // Meaningful for texture inputs only.
    PPtr<Texture2D> texture;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        transfer.Transfer(texture, "texture");
    }
};

struct SubstanceEnumItem
{
    DECLARE_SERIALIZE(SubstanceEnumItem)

    int32_t value = 0;
    std::string text;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(value);
        TRANSFER(text);
    }
};

struct SubstanceInput
{
    DECLARE_SERIALIZE(SubstanceInput)

    enum Flags : uint32_t
    {
        kNeverHinted = 0x1,
        kModified = 0x2,
        kCached = 0x4,
        kMustPush = 0x8,
        kHasRange = 0x10
    };

    std::string name;
    std::string label;
    std::string group;
    // The property type scripts see: 7 an enumeration, 8 a texture.
    int32_t type = 1;
    SubstanceValue value;
    // The kit's value type: 0-3 one to four floats, 4 and 8-10 one to four integers, 5 an image.
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    // The UID after linking; not stored.
    uint32_t linkedIdentifier = 0;
    float minimum = std::numeric_limits<float>::lowest();
    float maximum = std::numeric_limits<float>::max();
    float step = 0.0f;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t flags = kMustPush;
    std::set<uint32_t> alteredTexturesUID;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(name);
        TRANSFER(label);
        TRANSFER(group);
        TRANSFER(type);
        TRANSFER(value);
        TRANSFER(internalType);
        TRANSFER(internalIndex);
        TRANSFER(internalIdentifier);
        TRANSFER(minimum);
        TRANSFER(maximum);
        TRANSFER(step);
        TRANSFER(flags);
        TRANSFER(alteredTexturesUID);
        TRANSFER(enumValues);
        // Every input is pushed at the first generation, and none starts cached.
        if (transfer.IsReading())
            flags = (flags | kMustPush) & ~kCached;
    }
};

// Shared, with a reference count, by all materials linked in one run.
struct SubstanceKitData
{
    const uint8_t* linkedData = nullptr;
    SubstanceHandle_* handle = nullptr;
    ProceduralCacheSize workingBudget = 0;
    ProceduralCacheSize sleepBudget = 4;
    int32_t referenceCount = 0;
};
