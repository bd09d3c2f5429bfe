// Vertex welding with a hash of the positions' bit patterns over a power-of-two table.
#include "Runtime/Misc/MeshWelding.h"

#include <cmath>
#include <cstring>

#include "Runtime/Filters/Mesh/BoneInfluence.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Weights closer than this count as the same.
const float kWeldWeightTolerance = 0.000001f;
// 16-bit indices and remap entries number at most this many vertices.
const size_t kMaxWeldVertices = 65536;

// The bit pattern is taken as an integer, so two floats that compare equal and are not zero give
// the same bits.
uint32_t WeldBits(float value)
{
    // +0 and -0 compare equal, so they must hash alike: -0 is hashed as +0.
    if (value == 0.0f)
        value = 0.0f;
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Equal positions must get the same bucket, or the search would miss the copy. The result lies in
// 0..tableMask, which needs a mask of a power of two minus one.
uint32_t WeldBucket(const Vector3f& position, uint32_t tableMask)
{
    uint32_t hash = WeldBits(position.x) + 11u * WeldBits(position.y) - 17u * WeldBits(position.z);
    // The cleared top bit is the only one a sign can alter, since 11 and 17 are odd: (1, 2, 3) and
    // (-1, 2, 3) share a bucket and the exact comparison parts them.
    hash &= 0x7FFFFFFFu;
    // Round numbers have empty low bits (1.0f is 0x3F800000), which the mask alone would send to
    // bucket 0, so higher bits are folded down.
    return (hash ^ (hash >> 22) ^ (hash >> 12)) & tableMask;
}

// Influences are compared slot by slot, so the same bones in another order differ. The negated
// test makes a NaN weight differ too.
bool SameSkin(const BoneInfluence& a, const BoneInfluence& b)
{
    for (int i = 0; i < 4; ++i)
    {
        if (!(std::fabs(a.weight[i] - b.weight[i]) < kWeldWeightTolerance) || a.boneIndex[i] != b.boneIndex[i])
            return false;
    }
    return true;
}
}

bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<BoneInfluence>& skin, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    const size_t count = vertices.size();
    const bool withSkin = !skin.empty();
    if (count > kMaxWeldVertices)
    {
        ErrorString(Format("Welding vertices: %zu vertices are more than 16-bit indices can number; nothing is welded", count));
        return false;
    }
    if (withSkin && skin.size() != count)
    {
        ErrorString(Format("Welding vertices: %zu bone weights for %zu vertices; nothing is welded", skin.size(), count));
        return false;
    }
    // Checked before anything is written, because the final rewrite looks up remap by index
    // without a check.
    for (size_t i = 0; i < indices.size(); ++i)
    {
        if (indices[i] >= count)
        {
            ErrorString(Format("Welding vertices: index %u is past the %zu vertices; nothing is welded", (unsigned)indices[i], count));
            return false;
        }
    }

    // Five vertices get 8 buckets and mask 7; none get one bucket and mask 0.
    size_t tableSize = 1;
    while (tableSize < count)
        tableSize <<= 1;
    const uint32_t tableMask = (uint32_t)(tableSize - 1);
    // One block: the bucket heads, then a link per vertex that stayed.
    dynamic_array<int32_t> chains(kMemTempAlloc);
    // -1 ends a chain, so every bucket starts out empty.
    chains.resize_initialized(tableSize + count, -1);
    int32_t* heads = chains.data();
    int32_t* next = chains.data() + tableSize;
    remap.resize_uninitialized(count);

    size_t kept = 0;
    for (size_t j = 0; j < count; ++j)
    {
        const Vector3f position = vertices[j];
        const uint32_t bucket = WeldBucket(position, tableMask);
        int32_t match = -1;
        for (int32_t other = heads[bucket]; other != -1; other = next[other])
        {
            const Vector3f& candidate = vertices[(size_t)other];
            if (candidate.x == position.x && candidate.y == position.y && candidate.z == position.z && (!withSkin || SameSkin(skin[(size_t)other], skin[j])))
            {
                match = other;
                break;
            }
        }
        if (match != -1)
        {
            remap[j] = (uint16_t)match;
            continue;
        }
        // Slot kept is at most j, so the vertices still to come are never overwritten.
        vertices[kept] = position;
        // Weights move with their position, because later comparisons read both by the new number.
        if (withSkin)
            skin[kept] = skin[j];
        remap[j] = (uint16_t)kept;
        next[kept] = heads[bucket];
        heads[bucket] = (int32_t)kept;
        ++kept;
    }

    // With nothing merged, each vertex was written back to its own slot, so the arrays are
    // unchanged and remap is the identity.
    if (kept == count)
        return false;
    vertices.resize_uninitialized(kept);
    if (withSkin)
        skin.resize_uninitialized(kept);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = remap[indices[i]];
    return true;
}

bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    // An empty weight array selects the position-only comparison.
    dynamic_array<BoneInfluence> noSkin(kMemTempAlloc);
    return WeldVertexArray(vertices, noSkin, indices, remap);
}
