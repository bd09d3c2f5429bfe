// SplatDatabase: the alpha maps' life (made, resized, cleared, read and written), and the base
// map: every layer's texture sampled at the mip level that fits its tiling, blended by the
// weights in 16.16 fixed point, then sent to the graphics device.
#include "Runtime/Terrain/SplatDatabase.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{

// Maps 0..1 to 0..255, rounding to the nearest byte: 0.5 gives 127.5 + 0.5, so 128. Negative
// values become 0.
uint8_t ColorChannelToByte(float c)
{
    // Large values leave before the cast, because converting a float that does not fit an int is
    // undefined.
    if (c > 1.0f)
        return 255;
    return (uint8_t)(int)(std::max(c, 0.0f) * 255.0f + 0.5f);
}

// Alpha map 0 starts with layer 0 everywhere, the others with nothing.
ColorRGBAf InitialAlphamapColor(size_t index)
{
    // Red is channel 0 and so layer 0. With the later maps at zero, the weights of a fresh texel
    // sum to exactly 255, all of it on layer 0.
    return index == 0 ? ColorRGBAf(1.0f, 0.0f, 0.0f, 0.0f) : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

// Fills the texture's top level with the colour, in ARGB32 byte order.
void ClearAlphaMap(Texture2D& texture, const ColorRGBAf& color)
{
    ImageReference image;
    if (!texture.GetWriteImageReference(&image, 0, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    // Alpha comes first in memory, so the starting colour of map 0 is written as the bytes 0, 255,
    // 0, 0.
    const uint8_t texel[4] = {ColorChannelToByte(color.a), ColorChannelToByte(color.r), ColorChannelToByte(color.g), ColorChannelToByte(color.b)};
    // Each row's address comes from the image, so the loop does not assume that rows lie width * 4
    // bytes apart.
    for (int row = 0; row < image.GetHeight(); ++row)
    {
        uint8_t* out = image.GetRowPtr(row);
        for (int column = 0; column < image.GetWidth(); ++column)
            std::copy(texel, texel + 4, out + 4 * column);
    }
    texture.UpdateImageData();
}

int ClampResolution(int resolution)
{
    // 0 becomes 16 and 5000 becomes 2048. The two resolution setters go through here; Init and
    // loading store their values as they are.
    return std::clamp(resolution, SplatDatabase::kMinResolution, SplatDatabase::kMaxResolution);
}

Texture2D* ResolveTextureThreadSafe(PPtr<Texture2D> texture)
{
    // Goes by instance ID instead of dereferencing the PPtr, because the base map may be computed
    // on the loading thread. An object of another type yields null, like a missing one.
    return dynamic_cast<Texture2D*>(InstanceIDToObjectThreadSafe(texture.GetInstanceID()));
}

// Tilings across the terrain; a terrain or tile without size counts as one.
float Repetitions(float terrainSize, float tileSize)
{
    const float repetitions = terrainSize / tileSize;
    // A 1000 unit terrain with 15 unit tiles gives about 66.7. A zero tile size gives infinity, or
    // NaN when the terrain is zero too; both fail isfinite and fall back to 1.
    return std::isfinite(repetitions) && repetitions > 0.0f ? repetitions : 1.0f;
}

// Owns one layer's decoded texels. SplatSampler keeps a bare pointer into them, so these buffers
// must live until BlendBasemap has returned.
struct LayerPixels
{
    dynamic_array<uint8_t> bytes {kMemTempAlloc};
};

// Stands in for the texture of a layer that has none, which then adds white in proportion to its
// weight.
const uint8_t kWhiteTexel[4] = {255, 255, 255, 255};

// Alpha map t's red, green, blue and alpha are layers 4t to 4t + 3, layer fastest in the output;
// channels past the last layer are left out.
template<class Texel, class Value>
void ScatterAlphamapChannels(const Texel* texels, size_t count, int t, int layers, Value* out)
{
    // With 6 layers, map 1 has min(4, 6 - 4) = 2 channels in use: red goes to layer 4 and green to
    // layer 5. Texel 10 then writes red to out[10 * 6 + 4] = out[64].
    const int channels = std::min(4, layers - 4 * t);
    for (size_t p = 0; p < count; ++p)
    {
        const Value values[4] = {texels[p].r, texels[p].g, texels[p].b, texels[p].a};
        for (int c = 0; c < channels; ++c)
            out[p * layers + 4 * t + c] = values[c];
    }
}
}

// The owner is not owned here: it supplies the terrain size and is the object that errors are
// reported against.
SplatDatabase::SplatDatabase(TerrainData* owner)
    : m_TerrainData(owner)
{
}

SplatDatabase::~SplatDatabase()
{
    // The base map is created by this class and is not serialized, so it goes with the database.
    // The alpha maps are PPtr references and are left alone.
    DestroySingleObject(m_BaseMap);
    m_BaseMap = nullptr;
}

void SplatDatabase::Init(int alphamapResolution, int basemapResolution)
{
    // Existing textures keep their size and the dirty flag is not touched, so this suits a
    // database that has no maps yet.
    m_AlphamapResolution = alphamapResolution;
    m_BaseMapResolution = basemapResolution;
}

Texture2D* SplatDatabase::AllocateAlphamap(const ColorRGBAf& fill)
{
    // The new texture is not put in the list; the caller has to store it in the slot it was made
    // for.
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kAwakeDefault);
    if (texture == nullptr)
        return nullptr;
    // The size has to be set before ClearAlphaMap, which takes its row and column counts from the
    // image.
    texture->ResizeWithFormat(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, Texture2D::kMipmapMask);
    // Clamping keeps filtering at the terrain's border from mixing in weights from the opposite
    // edge.
    texture->SetWrapMode(1);
    ClearAlphaMap(*texture, fill);
    texture->SetName(Format("SplatAlpha %u", (unsigned)m_AlphaTextures.size()).c_str());
    return texture;
}

void SplatDatabase::AddMissingAlphamaps()
{
    const size_t needed = (size_t)GetAlphamapCountForLayers();
    while (m_AlphaTextures.size() < needed)
    {
        // The list size before the push is the new map's index, so just the first map of the list
        // starts with layer 0, and the number in the texture's name matches its slot.
        Texture2D* texture = AllocateAlphamap(InitialAlphamapColor(m_AlphaTextures.size()));
        // A failed allocation is stored as an empty reference. The list still grows, so the loop
        // ends and later maps keep their layer positions.
        m_AlphaTextures.push_back(PPtr<Texture2D>(texture));
    }
}

void SplatDatabase::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Read on the loading thread, the base map was computed there; only alpha maps the file
    // lacks are made here (main thread), and the base map follows them later.
    if ((mode & kAwakeLoadedOnLoadingThread) != 0)
    {
        // AddMissingAlphamaps can only lengthen the list, so a changed size means that maps were
        // added after the base map was computed.
        const size_t stored = m_AlphaTextures.size();
        AddMissingAlphamaps();
        if (m_AlphaTextures.size() != stored)
            m_BaseMapDirty = true;
        return;
    }
    const size_t needed = (size_t)GetAlphamapCountForLayers();
    // Stops at the shorter of the two counts: slots past the layers are left as stored, and slots
    // past the end of the list are added below.
    for (size_t i = 0; i < std::min(needed, m_AlphaTextures.size()); ++i)
    {
        if ((Texture2D*)m_AlphaTextures[i] == nullptr)
            m_AlphaTextures[i] = PPtr<Texture2D>(AllocateAlphamap(InitialAlphamapColor(i)));
    }
    // A file holding fewer alpha maps than its layers need gets the missing ones made.
    AddMissingAlphamaps();
    // The base map is not part of Transfer, so it has to be built after a load. Setting the flag
    // leaves that work to RecalculateBasemapIfDirty.
    m_BaseMapDirty = true;
}

Texture2D* SplatDatabase::GetAlphaTexture(int index)
{
    if (index < 0 || (size_t)index >= m_AlphaTextures.size())
    {
        ErrorStringObject(Format("splatdatabase alphamap %d is out of range (%d alphamaps)", index, (int)m_AlphaTextures.size()), m_TerrainData);
        return nullptr;
    }
    return m_AlphaTextures[(size_t)index];
}

void SplatDatabase::SetSplatPrototypes(const std::vector<SplatPrototype>& splats)
{
    // Rounds up to whole maps: 4 layers need 1, 5 need 2.
    const size_t needed = (splats.size() + 3) / 4;
    // Must precede AddMissingAlphamaps, which takes its count from m_Splats.
    m_Splats = splats;
    AddMissingAlphamaps();
    // Maps are dropped from the back, so the remaining ones keep their indices and with them their
    // layers and weights. Going from 9 layers to 4 destroys maps 2 and 1.
    while (m_AlphaTextures.size() > needed)
    {
        DestroySingleObject(m_AlphaTextures.back());
        m_AlphaTextures.pop_back();
    }
    RecalculateBasemap(true);
}

void SplatDatabase::SetAlphamapResolution(int resolution)
{
    m_AlphamapResolution = ClampResolution(resolution);
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = m_AlphaTextures[i];
        // An empty slot stays empty here; it reads as zero weights when the base map is computed.
        if (texture == nullptr)
            continue;
        texture->ResizeWithFormat(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, Texture2D::kMipmapMask);
        // Every map returns to its starting state, so the whole terrain shows layer 0 until
        // weights are written again.
        ClearAlphaMap(*texture, InitialAlphamapColor(i));
    }
    RecalculateBasemap(true);
}

void SplatDatabase::SetBaseMapResolution(int resolution)
{
    // The texture itself is resized in RecalculateBasemap, which compares its size with this
    // value. Alpha maps are not affected.
    m_BaseMapResolution = ClampResolution(resolution);
    RecalculateBasemap(true);
}

bool SplatDatabase::IsInsideAlphamaps(int x, int y, int width, int height) const
{
    // The sums are made in 64 bits: x = 2147483647 with width 1 would overflow an int, but here it
    // gives 2147483648 and is refused. At resolution 512, x = 500 accepts a width of 12 and
    // refuses 13.
    const int64_t r = m_AlphamapResolution;
    if (x >= 0 && y >= 0 && width >= 0 && height >= 0 && x + (int64_t)width <= r && y + (int64_t)height <= r)
        return true;
    ErrorStringObject(Format("The alphamap block (%d, %d, %d, %d) leaves the %d x %d alphamaps", x, y, width, height, m_AlphamapResolution, m_AlphamapResolution), m_TerrainData);
    return false;
}

bool SplatDatabase::GetAlphamaps(int x, int y, int width, int height, float* map)
{
    if (!IsInsideAlphamaps(x, y, width, height))
        return false;
    const int layers = (int)m_Splats.size();
    // One buffer serves all maps in turn; the caller's array must hold width * height * layers
    // floats.
    dynamic_array<ColorRGBAf> block(kMemTempAlloc);
    block.resize_uninitialized((size_t)width * height);
    // Every layer is written: a missing alpha map reads as zeros.
    for (int t = 0; t < GetAlphamapCountForLayers(); ++t)
    {
        Texture2D* texture = (size_t)t < m_AlphaTextures.size() ? (Texture2D*)m_AlphaTextures[(size_t)t] : nullptr;
        if (texture == nullptr || !texture->GetPixels(x, y, width, height, 0, block.data()))
        {
            if (texture == nullptr)
                ErrorStringObject(Format("splatdatabase alphamap %d is null", t), m_TerrainData);
            // Without the fill, the buffer would still hold the previous map's weights and they
            // would be handed out as this map's layers.
            std::fill(block.begin(), block.end(), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
        }
        ScatterAlphamapChannels(block.data(), block.size(), t, layers, map);
    }
    return true;
}

bool SplatDatabase::SetAlphamaps(int x, int y, int width, int height, const float* map)
{
    if (!IsInsideAlphamaps(x, y, width, height))
        return false;
    const int layers = (int)m_Splats.size();
    dynamic_array<ColorRGBAf> block(kMemTempAlloc);
    block.resize_uninitialized((size_t)width * height);
    // Walks the maps in the list, not the layers, so that a map beyond the last layer is written
    // too.
    for (int t = 0; t < (int)m_AlphaTextures.size(); ++t)
    {
        // Zero or negative for a map past the layers: 4 layers and t = 1 give 0, so nothing is
        // read from the input and the block is written as zeros.
        const int channels = std::min(4, layers - 4 * t);
        for (size_t p = 0; p < block.size(); ++p)
        {
            // Channels without a layer are stored as zero. With 6 layers, blue and alpha of map 1
            // are cleared.
            float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int c = 0; c < channels; ++c)
                values[c] = map[p * layers + 4 * t + c];
            block[p] = ColorRGBAf(values[0], values[1], values[2], values[3]);
        }
        Texture2D* texture = m_AlphaTextures[(size_t)t];
        if (texture == nullptr)
        {
            ErrorStringObject(Format("splatdatabase alphamap %d is null", t), m_TerrainData);
            continue;
        }
        texture->SetPixels(x, y, width, height, width * height, block.data(), 0, 0);
        texture->UpdateImageData();
    }
    // The base map is not recomputed here, so several edits in a row can share one recomputation.
    m_BaseMapDirty = true;
    return true;
}

void SplatDatabase::GetAlphamaps(dynamic_array<uint8_t>& out)
{
    const TerrainData* context = m_TerrainData;
    // This pass settles the resolution before any buffer is sized. Map 0 decides: if it is 256
    // wide while the setting says 512, the setting becomes 256 and the later maps are compared
    // with 256.
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = ResolveTextureThreadSafe(m_AlphaTextures[i]);
        if (texture == nullptr)
            ErrorStringObject(Format("splatdatabase alphamap %d is null", (int)i), context);
        else if (texture->GetDataWidth() != m_AlphamapResolution)
        {
            if (i == 0)
            {
                WarningStringObject(Format("splatdatabase alphamap %d texture size doesn't match alphamap resolution setting: please resave the terrain asset.", (int)i), context);
                m_AlphamapResolution = texture->GetDataWidth();
            }
            else
                ErrorStringObject(Format("splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", (int)i), context);
        }
    }
    // Read after the loop above, which may have changed it.
    const int r = m_AlphamapResolution;
    const int layers = (int)m_Splats.size();
    out.resize_uninitialized((size_t)r * r * layers);
    dynamic_array<ColorRGBA32> texels(kMemTempAlloc);
    // Every layer is written: alpha maps missing from the list read as zeros.
    for (int t = 0; t < GetAlphamapCountForLayers(); ++t)
    {
        Texture2D* texture = (size_t)t < m_AlphaTextures.size() ? ResolveTextureThreadSafe(m_AlphaTextures[(size_t)t]) : nullptr;
        texels.resize_uninitialized((size_t)r * r);
        // Both sides must equal r, since the texels are scattered as r rows of r. A map of another
        // size is treated like a missing one and gives zero weights.
        const bool valid = texture != nullptr && texture->GetDataWidth() == r && texture->GetDataHeight() == r && texture->GetPixels32(0, texels.data(), (int)texels.size());
        if (!valid)
        {
            ErrorStringObject(Format("splatdatabase alphamap %d is invalid", t), context);
            std::fill(texels.begin(), texels.end(), ColorRGBA32(0, 0, 0, 0));
        }
        ScatterAlphamapChannels(texels.data(), texels.size(), t, layers, out.data());
    }
}

// Needs weights of alphamapResolution squared times layerCount bytes, and out with 4 bytes for
// each base map texel. It advances each sampler's v, so a set of samplers serves one call.
void SplatDatabase::BlendBasemap(SplatSampler* samplers, int layerCount, const uint8_t* weights, int alphamapResolution, int basemapResolution, uint8_t* out)
{
    const int b = basemapResolution;
    const int r = alphamapResolution;
    // Alpha map texels per base map texel: 512 against 2048 gives 16384, or 0.25, so four
    // neighbouring columns share one weight. The division rounds down, so b - 1 steps stay below r
    // and the index stays inside the map.
    const uint32_t stepA = ((uint32_t)r << 16) / (uint32_t)b;
    // The weight column of every base-map column, the same on every row.
    dynamic_array<uint32_t> weightColumn(kMemTerrain);
    // Entries are already multiplied by the layer count, because layers lie next to each other in
    // the weights. With a step of 0.25 and 8 layers, column 5 is weight column 1 and its entry is
    // 8.
    weightColumn.resize_uninitialized((size_t)b);
    uint32_t axFixed = 0;
    for (int bx = 0; bx < b; ++bx, axFixed += stepA)
        weightColumn[(size_t)bx] = (axFixed >> 16) * (uint32_t)layerCount;
    // Each layer's walk along u starts over on every row: its texel columns, once per layer.
    dynamic_array<uint32_t> texelColumn(kMemTerrain);
    texelColumn.resize_uninitialized((size_t)b * layerCount);
    for (int s = 0; s < layerCount; ++s)
    {
        const SplatSampler& sampler = samplers[s];
        // Starts half a step in, to sample the middle of the base map texel. For a texture 64 wide
        // the mask is 0x3FFFFF, so 64.25 wraps to 0.25 and a negative start comes in from the far
        // edge.
        int32_t u = (sampler.stepU / 2 + sampler.startU) & sampler.maskU;
        for (int bx = 0; bx < b; ++bx)
        {
            // The whole part of u, times 4 bytes per texel. The mask has removed the sign, so the
            // shift yields a plain column number.
            texelColumn[(size_t)s * b + bx] = 4u * (uint32_t)(u >> 16);
            u = (u + sampler.stepU) & sampler.maskU;
        }
    }
    // One row at a time, layer after layer. Red and blue share one word in 16-bit lanes, green
    // has its own: a lane never carries into its neighbour, so each channel saturates alone.
    dynamic_array<uint32_t> redBlue(kMemTerrain);
    dynamic_array<uint32_t> green(kMemTerrain);
    redBlue.resize_uninitialized((size_t)b);
    green.resize_uninitialized((size_t)b);
    uint32_t ayFixed = 0;
    for (int by = 0; by < b; ++by, ayFixed += stepA)
    {
        std::fill(redBlue.begin(), redBlue.end(), 0u);
        std::fill(green.begin(), green.end(), 0u);
        // Rows follow the same nearest-texel step as columns; weights are not interpolated.
        const uint8_t* weightRow = weights + (size_t)(ayFixed >> 16) * r * layerCount;
        for (int s = 0; s < layerCount; ++s)
        {
            SplatSampler& sampler = samplers[s];
            const uint8_t* texelRow = sampler.texels + 4 * (size_t)((sampler.v >> 16) * sampler.width);
            const uint8_t* layerWeights = weightRow + s;
            const uint32_t* columns = texelColumn.data() + (size_t)s * b;
            for (int bx = 0; bx < b; ++bx)
            {
                const uint32_t weight = layerWeights[weightColumn[(size_t)bx]];
                const uint8_t* texel = texelRow + columns[bx];
                // One multiply weights both channels: a product is at most 255 * 255 = 65025, so
                // red cannot spill into blue. After the shift, the mask removes blue's fraction
                // from the bits above red. A channel of 200 at weight 128 adds 25600 >> 8 = 100,
                // and 255 at weight 255 adds 254.
                redBlue[(size_t)bx] += ((((uint32_t)texel[2] << 16) | texel[0]) * weight >> 8) & 0x00FF00FFu;
                // Green stays shifted up by 8 until the row is written. The mask drops its
                // fraction per layer, so it rounds down just as red and blue do.
                green[(size_t)bx] += ((uint32_t)texel[1] * weight) & 0x0000FF00u;
            }
            // Moves to the next row's texel line once this layer's row is done; unlike u, v
            // carries on from row to row.
            sampler.v = (sampler.v + sampler.stepV) & sampler.maskV;
            // A lane takes 258 layers of 254 at the most: saturate it before it could carry.
            if ((s & 255) == 255)
            {
                // Runs after every 256 layers. A capped lane holds at most 255, and 256 more
                // layers of 254 bring it to 65279, still within 16 bits. Green has a word to
                // itself and needs no such step.
                for (uint32_t& lanes : redBlue)
                    lanes = std::min(lanes & 0xFFFFu, 255u) | (std::min(lanes >> 16, 255u) << 16);
            }
        }
        uint8_t* texelOut = out + (size_t)by * b * 4;
        for (int bx = 0; bx < b; ++bx)
        {
            // Lanes can exceed a byte when weights sum above 255, so they are capped: 200 + 100 is
            // stored as 255.
            texelOut[4 * bx + 0] = (uint8_t)std::min(redBlue[(size_t)bx] & 0xFFFFu, 255u);
            texelOut[4 * bx + 1] = (uint8_t)std::min(green[(size_t)bx] >> 8, 255u);
            texelOut[4 * bx + 2] = (uint8_t)std::min(redBlue[(size_t)bx] >> 16, 255u);
            texelOut[4 * bx + 3] = 0;
        }
    }
}

void SplatDatabase::RecalculateBasemap(bool upload)
{
    const int b = m_BaseMapResolution;
    if (m_BaseMap == nullptr)
    {
        // Made on the loading thread too: it gets an instance ID when it is first uploaded.
        m_BaseMap = KORVA_NEW_AS_ROOT_NO_POP(Texture2D, MemLabelId(kMemBaseObjectId))(MemLabelId(kMemBaseObjectId), kCreateOnLoadingThread);
        pop_allocation_root();
        m_BaseMap->Reset();
        m_BaseMap->InitTexture(b, b, kTexFormatRGBA32, Texture2D::kMipmapMask | Texture2D::kThreadedInitialize, 1);
    }
    else if (m_BaseMap->GetDataWidth() != b || m_BaseMap->GetDataHeight() != b || m_BaseMap->GetTextureFormat() != kTexFormatRGBA32 || !m_BaseMap->HasMipMap())
        m_BaseMap->ResizeWithFormat(b, b, kTexFormatRGBA32, Texture2D::kMipmapMask);

    // Without an owner the terrain counts as one unit on each side.
    const Vector3f size = m_TerrainData != nullptr ? m_TerrainData->GetHeightmap().GetSize() : Vector3f(1.0f, 1.0f, 1.0f);
    const int layers = (int)m_Splats.size();
    // The samplers start zeroed, and layers without a texture rely on that: with masks and steps
    // of 0, u and v stay at 0.
    std::vector<SplatSampler> samplers((size_t)layers);
    std::vector<LayerPixels> pixels((size_t)layers);
    bool anySRGB = false;
    const TerrainData* context = m_TerrainData;
    for (int s = 0; s < layers; ++s)
    {
        const SplatPrototype& layer = m_Splats[(size_t)s];
        SplatSampler& sampler = samplers[(size_t)s];
        Texture2D* texture = ResolveTextureThreadSafe(layer.texture);
        if (texture == nullptr)
        {
            ErrorStringObject(Format("Terrain splat %d is null.", s), context);
            sampler.texels = kWhiteTexel;
            sampler.width = 1;
            continue;
        }
        // The blend works on the stored bytes without converting them, so one such texture is
        // enough to set the base map's colour space.
        if (texture->GetStoredColorSpace() != 0)
            anySRGB = true;
        const int texW = texture->GetDataWidth();
        const int texH = texture->GetDataHeight();
        const float repX = Repetitions(size.x, layer.tileSize.x);
        const float repZ = Repetitions(size.z, layer.tileSize.y);
        // Base map texels covered by one tile: 512 texels and 8 repetitions give 64. The lower
        // bound of 1 also keeps the division below from dividing by zero.
        const int px = std::max(1, (int)((float)b / repX));
        const int pz = std::max(1, (int)((float)b / repZ));
        const float ratio = (float)(((int64_t)texW * texH) / ((int64_t)px * pz));
        // The ratio compares areas, so half its base-2 logarithm is the number of halvings per
        // side. A 512 x 512 texture on 64 x 64 texels has ratio 64, log 6 and mip 3, which is 64 x
        // 64.
        int mip = ratio >= 1.0f ? (int)(std::log2(ratio) * 0.5f) : 0;
        mip = std::clamp(mip, 0, std::max(0, texture->CountDataMipmaps() - 1));
        const int minimum = GetMinimumTextureMipSizeForFormat(texture->GetTextureFormat());
        const int mipW = std::max(texW >> mip, minimum);
        const int mipH = std::max(texH >> mip, minimum);

        dynamic_array<uint8_t>& bytes = pixels[(size_t)s].bytes;
        // The blend can read mipW * mipH texels, so the buffer is at least that large even if the
        // texture reports fewer.
        const int readable = std::max(texture->GetPixels32ColorCount(mip), mipW * mipH);
        bytes.resize_initialized((size_t)readable * 4, 0);
        if (!texture->GetPixels32(mip, reinterpret_cast<ColorRGBA32*>(bytes.data()), readable))
        {
            // A texture that cannot be read contributes black by its weight, and the other layers
            // are still blended.
            std::fill(bytes.begin(), bytes.end(), (uint8_t)0);
            ErrorStringObject("Failed to get pixels of splat texture", context);
        }
        sampler.texels = bytes.data();
        sampler.width = mipW;
        sampler.maskU = (mipW << 16) - 1;
        sampler.maskV = (mipH << 16) - 1;
        // Texels per base map texel in 16.16: 8 repetitions of 64 texels over 512 give 65536,
        // exactly one texel per step.
        sampler.stepU = (int32_t)(repX * (float)mipW / (float)b * 65536.0f);
        sampler.stepV = (int32_t)(repZ * (float)mipH / (float)b * 65536.0f);
        // The offset is in terrain units: 3.75 with 15 unit tiles is a quarter tile, or 16 texels
        // of 64.
        sampler.startU = (int32_t)((layer.tileOffset.x / size.x * repX) * (float)mipW * 65536.0f);
        // v takes its half step here because it runs through the whole image; u restarts on each
        // row and takes its half step in BlendBasemap.
        sampler.v = (sampler.stepV / 2 + (int32_t)((layer.tileOffset.y / size.z * repZ) * (float)mipH * 65536.0f)) & sampler.maskV;
    }
    m_BaseMap->SetStoredColorSpaceNoDirtyNoApply(anySRGB ? (TextureColorSpace)1 : (TextureColorSpace)0);

    ImageReference top;
    if (m_BaseMap->GetWriteImageReference(&top, 0, 0))
    {
        if (layers == 0)
            std::fill(top.GetImageData(), top.GetImageData() + (size_t)b * b * 4, (uint8_t)255);
        else
        {
            dynamic_array<uint8_t> weights(kMemTempAlloc);
            // Has to finish before m_AlphamapResolution is read for the blend, since it may change
            // that value to the width of map 0.
            GetAlphamaps(weights);
            BlendBasemap(samplers.data(), layers, weights.data(), m_AlphamapResolution, b, top.GetImageData());
        }
        // The lower levels are derived from the top level, so this follows the blend.
        m_BaseMap->RebuildMipMap();
    }
    if (upload)
        UploadBasemap();
    m_BaseMapDirty = false;
}

bool SplatDatabase::RecalculateBasemapIfDirty()
{
    if (!m_BaseMapDirty)
        return false;
    RecalculateBasemap(true);
    return true;
}

void SplatDatabase::UploadBasemap()
{
    if (m_BaseMap == nullptr)
        return;
    // An instance ID of 0 marks a base map that was computed but not yet registered. This block
    // runs once per texture; later uploads go straight to AwakeFromLoad.
    if (m_BaseMap->GetInstanceID() == 0)
    {
        Object::AllocateAndAssignInstanceID(m_BaseMap);
        m_BaseMap->SetHideFlags(TerrainData::kGeneratedObjectHideFlags);
        m_BaseMap->SetWrapMode(1);
    }
    m_BaseMap->AwakeFromLoad(kAwakeDefault);
}

namespace
{
PPtr<Texture2D> TextureFromWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return PPtr<Texture2D>();
    // A cached native object gives its ID directly; otherwise the wrapper's stored ID is used and
    // its type checked.
    if (Object* cached = static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper)))
        return PPtr<Texture2D>(cached->GetInstanceID());
    return PPtr<Texture2D>(dynamic_instanceID_cast<Texture2D*>(Scripting::GetInstanceIDFromScriptingWrapper(wrapper)));
}
}

void SplatPrototypeToCpp(const MonoSplatPrototype& source, SplatPrototype& dest)
{
    dest.texture = TextureFromWrapper(source.texture);
    dest.normalMap = TextureFromWrapper(source.normalMap);
    dest.tileSize = source.tileSize;
    dest.tileOffset = source.tileOffset;
}

void SplatPrototypeToMono(const SplatPrototype& source, MonoSplatPrototype& dest)
{
    dest.texture = Scripting::ScriptingWrapperFor((Texture2D*)source.texture);
    dest.normalMap = Scripting::ScriptingWrapperFor((Texture2D*)source.normalMap);
    dest.tileSize = source.tileSize;
    dest.tileOffset = source.tileOffset;
}
