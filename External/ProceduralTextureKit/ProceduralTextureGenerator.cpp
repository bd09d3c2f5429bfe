// The node evaluation of the procedural texture kit layer; the definitions of each node are in
// the header, which tests compute independently.
#include "External/ProceduralTextureKit/ProceduralTextureGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "External/ProceduralTextureKit/ProceduralPackage.h"

namespace
{
// Largest side is 1 << 12 = 4096 pixels. One float RGBA buffer at 4096 x 4096 already takes 4096 *
// 4096 * 16 = 268435456 bytes, so raising this multiplies the memory of each node.
const int kMaximumLog2Size = 12;

// Owns one block of floats for the length of a scope. It keeps a reference to the allocator, which
// therefore has to outlive the buffer.
struct WorkBuffer
{
    // A failed allocation leaves data null instead of raising an error, so users test data before
    // writing to it.
    WorkBuffer(const ProceduralWorkAllocator& allocator, size_t floats)
        : m_Allocator(allocator), data(static_cast<float*>(allocator.allocate(floats * sizeof(float), 16, allocator.user))) {}
    ~WorkBuffer()
    {
        if (data != nullptr)
            m_Allocator.release(data, m_Allocator.user);
    }
    // A copy would release the same block a second time.
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;

    const ProceduralWorkAllocator& m_Allocator;
    float* data;
};

void Fill(float* pixels, size_t count, const float colour[4])
{
    for (size_t i = 0; i < count; ++i)
        memcpy(pixels + 4 * i, colour, 4 * sizeof(float));
}

// The caller keeps x, y and channel in range. Rows are packed without padding: in an RGB image 4
// pixels wide, x = 1, y = 2 starts at element (2 * 4 + 1) * 3 = 27.
float ImageChannel(const ProceduralImageView& image, int x, int y, int channel)
{
    const size_t index = ((size_t)y * image.width + x) * image.channels + channel;
    if (image.sixteenBit)
        return static_cast<const uint16_t*>(image.pixels)[index] / 65535.0f;
    return static_cast<const uint8_t*>(image.pixels)[index] / 255.0f;
}
}

// The graph, values and images are referenced, not copied, and must outlive the generator; the
// allocator record is copied.
ProceduralTextureGenerator::ProceduralTextureGenerator(const ProceduralPackageGraph& graph, const float (*values)[4], const ProceduralImageView* images, const ProceduralWorkAllocator& allocator)
    : m_Graph(graph), m_Values(values), m_Images(images), m_Allocator(allocator)
{
}

uint32_t ProceduralTextureGenerator::Hash(int32_t x, int32_t y, int32_t seed)
{
    // The casts to unsigned make negative lattice coordinates and overflowing products wrap in a
    // defined way. Changing a constant or a shift changes the picture of each noise node.
    uint32_t h = (uint32_t)x * 0x8DA6B343u ^ (uint32_t)y * 0xD8163841u ^ (uint32_t)seed * 0xCB1AB31Fu;
    // Multiplication carries bits upwards only, so the right shifts bring the high bits back down
    // into the low ones.
    h ^= h >> 13;
    h *= 0x85EBCA6Bu;
    h ^= h >> 16;
    return h;
}

// UID 0 stands for "no input". The result points at four floats in the caller's values, or is null
// when the graph lacks the input.
const float* ProceduralTextureGenerator::InputValue(uint32_t uid) const
{
    const int index = uid != 0 ? m_Graph.FindInput(uid) : -1;
    return index >= 0 ? m_Values[index] : nullptr;
}

const float* ProceduralTextureGenerator::BuiltinValue(const char* identifier) const
{
    const int index = m_Graph.FindInput(identifier);
    return index >= 0 ? m_Values[index] : nullptr;
}

void ProceduralTextureGenerator::GetOutputSize(int& width, int& height) const
{
    int log2Width = 8, log2Height = 8;
    if (const float* size = BuiltinValue("$outputsize"))
    {
        // The fraction is cut off and the exponent clamped before the shift below: values (9.7,
        // 20) give 512 x 4096.
        log2Width = std::clamp((int)size[0], 0, kMaximumLog2Size);
        log2Height = std::clamp((int)size[1], 0, kMaximumLog2Size);
    }
    width = 1 << log2Width;
    height = 1 << log2Height;
}

// A node used as a source twice is counted twice, which matches EvaluateNode: it evaluates a
// source again for each reference. The recursion needs a graph whose sources form no cycle.
int ProceduralTextureGenerator::CountNodes(int node) const
{
    int count = 1;
    for (int32_t source : m_Graph.nodes[node].sources)
        if (source >= 0)
            count += CountNodes(source);
    return count;
}

size_t ProceduralTextureGenerator::GetWorkingBytes(int node, int width, int height) const
{
    // One float RGBA buffer per counted node. A checker over one constant colour at 256 x 256
    // counts 2 nodes: 2 * 256 * 256 * 16 = 2097152 bytes.
    return (size_t)CountNodes(node) * (size_t)width * (size_t)height * 4 * sizeof(float);
}

// Evaluates the sources recursively at the same size, then combines them into destination. When it
// returns false, destination may be unwritten and its content must not be used.
bool ProceduralTextureGenerator::EvaluateNode(int node, int width, int height, float* destination) const
{
    const ProceduralPackageNode& description = m_Graph.nodes[node];
    const size_t pixelCount = (size_t)width * height;
    const float* p = description.parameters;

    // Sources first, each into its own buffer; a missing source stays null.
    WorkBuffer* sources[3] = {};
    // WorkBuffer has no default constructor, so the buffers are built in raw storage as they are
    // needed and destroyed by hand at the end.
    alignas(WorkBuffer) unsigned char storage[3][sizeof(WorkBuffer)];
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i)
    {
        if (description.sources[i] < 0)
            continue;
        sources[i] = new (storage[i]) WorkBuffer(m_Allocator, pixelCount * 4);
        // The first source that fails ends the loop, and the switch is then skipped.
        ok = sources[i]->data != nullptr && EvaluateNode(description.sources[i], width, height, sources[i]->data);
    }
    const float* a = sources[0] != nullptr ? sources[0]->data : nullptr;
    const float* b = sources[1] != nullptr ? sources[1]->data : nullptr;
    const float* mask = sources[2] != nullptr ? sources[2]->data : nullptr;
    const float white[4] = { 1, 1, 1, 1 };
    const float black[4] = { 0, 0, 0, 1 };

    if (ok)
    {
        switch (description.kind)
        {
            case kProceduralNodeConstantColor:
            {
                float colour[4] = { p[0], p[1], p[2], p[3] };
                const int input = description.inputUID != 0 ? m_Graph.FindInput(description.inputUID) : -1;
                if (input >= 0)
                {
                    // An input with fewer than four components leaves the rest to the parameters:
                    // a three-component colour keeps p[3] as its alpha.
                    const int components = GetProceduralInputComponentCount(m_Graph.inputs[input].type);
                    for (int c = 0; c < components; ++c)
                        colour[c] = m_Values[input][c];
                }
                Fill(destination, pixelCount, colour);
                break;
            }
            case kProceduralNodeLinearGradient:
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                    {
                        // Sampling at pixel centres means the end colours are approached but not
                        // reached: at width 4, u runs 0.125, 0.375, 0.625, 0.875.
                        const float u = (x + 0.5f) / width;
                        float* out = destination + 4 * ((size_t)y * width + x);
                        for (int c = 0; c < 4; ++c)
                            out[c] = p[c] + (p[4 + c] - p[c]) * u;
                    }
                break;
            case kProceduralNodeChecker:
            {
                const int tiles = std::max(1, (int)p[0]);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                    {
                        const size_t index = (size_t)y * width + x;
                        // The products are 64-bit so that large tile counts don't overflow. With 8
                        // tiles on 256 x 256, pixel (40, 10) gives 40 * 8 / 256 = 1 plus 10 * 8 /
                        // 256 = 0, an odd sum, so it shows source 1.
                        const int tile = (int)((int64_t)x * tiles / width + (int64_t)y * tiles / height);
                        const float* colour = (tile & 1) == 0 ? (a != nullptr ? a + 4 * index : white) : (b != nullptr ? b + 4 * index : black);
                        memcpy(destination + 4 * index, colour, 4 * sizeof(float));
                    }
                break;
            }
            case kProceduralNodeValueNoise:
            {
                const int cells = std::max(1, (int)p[0]);
                const float* seedValue = BuiltinValue("$randomseed");
                const float* timeValue = BuiltinValue("$time");
                const int32_t seed = seedValue != nullptr ? (int32_t)seedValue[0] : 0;
                // The shift is in cells, not pixels: time 2.5 with p[1] = 1 moves the lattice by
                // two and a half cells.
                const float shift = (timeValue != nullptr ? timeValue[0] : 0.0f) * p[1];
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                    {
                        const float px = (x + 0.5f) / width * cells + shift;
                        const float py = (y + 0.5f) / height * cells;
                        // A plain cast would round towards zero and give a negative fraction for a
                        // negative shift; floor turns -0.25 into cell -1 with fraction 0.75.
                        const float fx0 = std::floor(px), fy0 = std::floor(py);
                        const int32_t ix = (int32_t)fx0, iy = (int32_t)fy0;
                        const float fx = px - fx0, fy = py - fy0;
                        // The weight's slope is zero at both ends of a cell, which hides the
                        // lattice lines: a fraction of 0.25 becomes 0.0625 * 2.5 = 0.15625.
                        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
                        const float scale = 1.0f / 4294967295.0f;
                        const float v00 = Hash(ix, iy, seed) * scale, v10 = Hash(ix + 1, iy, seed) * scale;
                        const float v01 = Hash(ix, iy + 1, seed) * scale, v11 = Hash(ix + 1, iy + 1, seed) * scale;
                        const float top = v00 + (v10 - v00) * sx, bottom = v01 + (v11 - v01) * sx;
                        const float value = top + (bottom - top) * sy;
                        float* out = destination + 4 * ((size_t)y * width + x);
                        out[0] = out[1] = out[2] = value;
                        out[3] = 1.0f;
                    }
                break;
            }
            case kProceduralNodeBlend:
            {
                const float* factorInput = InputValue(description.inputUID);
                const float constantFactor = factorInput != nullptr ? factorInput[0] : p[0];
                for (size_t i = 0; i < pixelCount; ++i)
                {
                    // The factor isn't clamped, so values outside 0..1 extrapolate beyond both
                    // colours.
                    const float f = mask != nullptr ? mask[4 * i] : constantFactor;
                    const float* from = a != nullptr ? a + 4 * i : black;
                    const float* to = b != nullptr ? b + 4 * i : white;
                    for (int c = 0; c < 4; ++c)
                        destination[4 * i + c] = from[c] + (to[c] - from[c]) * f;
                }
                break;
            }
            case kProceduralNodeImageInput:
            {
                const int input = m_Graph.FindInput(description.inputUID);
                const ProceduralImageView* image = input >= 0 && m_Images != nullptr ? &m_Images[input] : nullptr;
                // Fewer than three channels is rejected because the loop below reads red, green
                // and blue. The node still succeeds in this case.
                if (image == nullptr || image->pixels == nullptr || image->width <= 0 || image->height <= 0 || image->channels < 3)
                {
                    memset(destination, 0, pixelCount * 4 * sizeof(float));
                    break;
                }
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                    {
                        // Since x < width, the result stays below the image's width: a 2-pixel
                        // image on a 4-pixel output reads columns 0, 0, 1, 1.
                        const int sx = (int)((int64_t)x * image->width / width);
                        const int sy = (int)((int64_t)y * image->height / height);
                        float* out = destination + 4 * ((size_t)y * width + x);
                        for (int c = 0; c < 3; ++c)
                            out[c] = ImageChannel(*image, sx, sy, c);
                        out[3] = image->channels == 4 ? ImageChannel(*image, sx, sy, 3) : 1.0f;
                    }
                break;
            }
            case kProceduralNodeLevels:
            {
                const float range = p[1] - p[0];
                for (size_t i = 0; i < pixelCount; ++i)
                {
                    const float* from = a != nullptr ? a + 4 * i : black;
                    for (int c = 0; c < 3; ++c)
                    {
                        // Equal bounds would divide by zero, so the remap becomes a threshold at
                        // p[0]. Bounds in reverse order invert: p[0] = 1 and p[1] = 0 turn 0.25
                        // into 0.75.
                        const float value = range != 0.0f ? (from[c] - p[0]) / range : (from[c] >= p[0] ? 1.0f : 0.0f);
                        destination[4 * i + c] = std::clamp(value, 0.0f, 1.0f);
                    }
                    destination[4 * i + 3] = from[3];
                }
                break;
            }
            default:
                // An unknown kind fails through the flag, not a return, because the source buffers
                // still have to be destroyed below.
                ok = false;
                break;
        }
    }
    for (WorkBuffer* source : sources)
        if (source != nullptr)
            source->~WorkBuffer();
    return ok;
}

// destination needs width * height * 4 bytes for the size GetOutputSize reports, and is left
// untouched on failure.
bool ProceduralTextureGenerator::GenerateRGBA8(int node, uint8_t* destination) const
{
    int width = 0, height = 0;
    GetOutputSize(width, height);
    WorkBuffer pixels(m_Allocator, (size_t)width * height * 4);
    if (pixels.data == nullptr || !EvaluateNode(node, width, height, pixels.data))
        return false;
    // Intermediate values may lie outside 0..1, so the clamp comes before the conversion. Adding
    // 0.5 rounds: 0.5 becomes 128.
    for (size_t i = 0; i < (size_t)width * height * 4; ++i)
        destination[i] = (uint8_t)(std::clamp(pixels.data[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    return true;
}
