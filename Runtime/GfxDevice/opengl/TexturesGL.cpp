// The OpenGL texture uploads: each engine format goes up compressed, as it is, or decoded on the
// CPU first; levels are skipped for the master texture limit and the memory budget, and replaced
// in place when the GL texture already holds storage of the same size.
#include "Runtime/GfxDevice/opengl/TexturesGL.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageConversionHooks.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Indexed by TextureFormat: linear and sRGB internal format, then pixel format and type. A row
// with internal format 0 has no GL counterpart. The rows with only pixel format and type 0 are
// compressed and go through the compressed calls, which is how the volume and sub-data uploads can
// refuse them. The alpha and 16-bit colour rows repeat the linear format in the sRGB column.
const TextureFormatGL kTextureFormatTable[kTextureFormatTableSizeGL] = {
    { 0, 0, 0, 0 },
    { GL_ALPHA, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE },
    { GL_RGBA, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV },
    { GL_RGB, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE },
    { GL_RGBA, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE },
    { GL_RGBA, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8 },
    { 0, 0, 0, 0 },
    { GL_RGB, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5 },
    { GL_RGB, GL_SRGB8, GL_BGR, GL_UNSIGNED_BYTE },
    { GL_ALPHA16, GL_ALPHA16, GL_ALPHA, GL_UNSIGNED_SHORT },
    { GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 0, 0 },
    { GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0 },
    { GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0 },
    { GL_RGBA, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4 },
};

namespace
{
typedef std::map<TextureID, int64_t, std::less<TextureID>, stl_allocator<std::pair<const TextureID, int64_t>, kMemGfxDeviceId> > UploadedBytesMap;

// The bytes each texture's GL storage holds, as the uploads reported them; made at the first upload.
UploadedBytesMap* s_UploadedBytes = nullptr;

UploadedBytesMap& UploadedBytes()
{
    if (s_UploadedBytes == nullptr)
        s_UploadedBytes = KORVA_NEW(UploadedBytesMap, kMemGfxDevice)();
    return *s_UploadedBytes;
}

// The memory record of a texture: the previous upload released, then the new one.
void ReportTextureMemory(TextureID texture, int64_t bytes)
{
    // The new size replaces the old one rather than adding to it; 0 removes the entry, so
    // GetUploadedTextureBytesGL answers 0. Uploads call this with 0 before they send levels and
    // with the real total at the end, so an upload that stops early leaves no stale size.
    if (bytes > 0)
        UploadedBytes()[texture] = bytes;
    else
        UploadedBytes().erase(texture);
}

// A range test: the DXT formats must stay adjacent in the enum, with no other format between them.
bool IsDXTFormat(TextureFormat format)
{
    return format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
}

// The compressed formats of other platforms, which this back end only gets decoded.
bool IsOtherPlatformCompressedFormat(TextureFormat format)
{
    return (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatATC_RGBA8) || (format >= kTexFormatPackedDXT1 && format <= kTexFormatPackedJPG_RGB) || (format >= kTexFormatETC2_RGB && format <= kTexFormatASTC_RGBA_12x12);
}

// The GL name is made first, so that the bind finds a texture. Row length 0 and alignment 1 say
// that the rows are tightly packed, which an RGB24 level of width 5 (15 bytes a row) needs; GL's
// default alignment of 4 would step 16.
void BindForUpload(GfxDevice& device, TextureID texture, TextureDimension dimension)
{
    TextureIdMapGL_QueryOrCreate(texture);
    device.SetTexture(kShaderFragment, 0, 0, texture, dimension, INFINITY);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// Anything but linear takes the sRGB format, the Xenon colour space included.
GLenum InternalFormatFor(const TextureFormatGL& row, TextureColorSpace colorSpace)
{
    return colorSpace == kTexColorSpaceLinear ? row.internalFormat : row.internalFormatSRGB;
}

// A scratch RGBA32 image that grows and is reused for every level of one upload.
struct ScratchImage
{
    dynamic_array<uint8_t> pixels{ kMemTempAlloc };
    // Grows and never shrinks, and leaves new bytes uninitialised. Growing may move the buffer, so
    // a pointer from an earlier call must not be used after the next one.
    uint8_t* Reserve(size_t bytes)
    {
        if (pixels.size() < bytes)
            pixels.resize_uninitialized(bytes);
        return pixels.data();
    }
};

// Rounds up to whole blocks of 4 with at least one block: 1 gives 4, 5 gives 8, 8 stays 8.
int AtLeast4(int size)
{
    return std::max(4, (size + 3) & ~3);
}

// True when GL level 0 of the bound 2D texture already holds storage of this size and format, so
// the levels can be replaced in place.
bool HasMatchingStorage2D(int width, int height, GLenum internalFormat)
{
    // A texture without storage answers 0 for its size, and so never matches.
    GLint storedWidth = 0, storedHeight = 0, storedFormat = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &storedWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &storedHeight);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &storedFormat);
    if (storedWidth != width || storedHeight != height)
        return false;
    // Unsized formats are stored as their sized form; compare through a fresh answer only when
    // the request is a sized or compressed one.
    if (internalFormat == GL_RGBA)
        return storedFormat == GL_RGBA8 || storedFormat == GL_RGBA;
    if (internalFormat == GL_RGB)
        return storedFormat == GL_RGB8 || storedFormat == GL_RGB;
    if (internalFormat == GL_ALPHA)
        return storedFormat == GL_ALPHA8 || storedFormat == GL_ALPHA;
    return (GLenum)storedFormat == internalFormat;
}

// Converts an uncompressed level for the upload when the usage mode or colour space asks for it.
bool ConvertUncompressedTextureUpload(const ImageConversionHooks& images, const ImageConversionView& source, const ImageConversionView& destination, TextureFormat uploadFormat, TextureUsageMode usageMode, TextureColorSpace colorSpace, ScratchImage& scratch)
{
    // False means that destination was not written and the caller has to copy the level itself.
    if (usageMode == kTexUsageNone && colorSpace != kTexColorSpaceSRGBXenon)
        return false;
    // RGBM keeps its multiplier in alpha. Formats with four 8-bit channels are decoded in the
    // destination itself; others go through an RGBA32 scratch first and are converted to the
    // upload format after decoding.
    if (uploadFormat == kTexFormatRGBA32 || uploadFormat == kTexFormatARGB32)
    {
        images.blitImage(source, destination, false);
        if (usageMode == kTexUsageLightmapRGBM)
            images.decodeRGBM(destination);
        return true;
    }
    const int width = source.width, height = source.height;
    const ImageConversionView rgba = images.makeView(width, height, width * 4, kTexFormatRGBA32, scratch.Reserve((size_t)width * height * 4));
    images.blitImage(source, rgba, false);
    if (usageMode == kTexUsageLightmapRGBM)
        images.decodeRGBM(rgba);
    images.blitImage(rgba, destination, false);
    return true;
}
}

const TextureFormatGL* GetTextureFormatGL(TextureFormat format)
{
    if (format >= kTextureFormatTableSizeGL || kTextureFormatTable[format].internalFormat == 0)
        return nullptr;
    return &kTextureFormatTable[format];
}

unsigned int TextureIdMapGL_QueryOrCreate(TextureID texture)
{
    // glGenTextures never hands out 0, so 0 can stand for no GL texture yet. The new name is
    // recorded at once; the texture takes its type from its first bind.
    GLuint name = (GLuint)TextureIdMap::QueryNativeTexture(texture);
    if (name == 0)
    {
        glGenTextures(1, &name);
        TextureIdMap::UpdateTexture(texture, name);
    }
    return name;
}

int64_t GetUploadedTextureBytesGL(TextureID texture)
{
    const UploadedBytesMap& map = UploadedBytes();
    const UploadedBytesMap::const_iterator it = map.find(texture);
    return it == map.end() ? 0 : it->second;
}

void ForgetUploadedTextureBytesGL(TextureID texture)
{
    UploadedBytes().erase(texture);
}

// Picks the first level to upload and its size. The source pointer and size advance only with
// levels really skipped, while uploadWidth and uploadHeight may shrink further; where they differ,
// UploadTexture2DGL scales an uncompressed level. Returns true only when size or memory forced a
// reduction, not for the master limit.
bool SkipLevelsForMasterTextureLimit(const GfxDevice& device, int masterTextureLimit, TextureFormat sourceFormat, TextureFormat uploadFormat, int mipCount, bool compressed, const uint8_t** data, int* width, int* height, SkipLevelsResult& result)
{
    // A negative limit skips nothing. A compressed 16x8 texture with limit 2 would start at 4x2,
    // so the limit drops to 1 and the upload starts at 8x4.
    int limit = std::max(0, masterTextureLimit);
    // Compressed levels stay whole blocks.
    if (compressed)
        while (limit > 0 && ((*width >> limit) < 4 || (*height >> limit) < 4))
            --limit;

    // The last level is always kept: with one level and limit 2 nothing is skipped.
    result.lastLevel = std::max(0, mipCount - 1);
    result.firstLevel = std::min(result.lastLevel, limit);
    for (int level = 0; level < result.firstLevel; ++level)
    {
        *data += CalculateImageSize(*width, *height, sourceFormat);
        *width = std::max(1, *width / 2);
        *height = std::max(1, *height / 2);
    }
    result.uploadWidth = *width;
    result.uploadHeight = *height;
    // Estimates the rest of the mip chain as a third of the first level, the sum of 1/4 + 1/16 and
    // so on: 262144 bytes for a 256x256 RGBA32 level become 349525.
    int64_t uploadBytes = CalculateImageSize(*width, *height, uploadFormat);
    if (result.lastLevel > result.firstLevel)
        uploadBytes += uploadBytes / 3;

    const GraphicsCaps& caps = GetGraphicsCaps();
    const GfxDeviceStats& stats = device.GetFrameStats();
    const int usedKB = (int)(((int64_t)stats.GetScreenBytes() + stats.GetRenderTextureBytes()) / 1024);
    // One texture may take 40 percent of the memory left beside screen and render textures, and at
    // least 1 KB, so the budget stays positive when those exceed the total. With 256 MB and 62144
    // KB used, (262144 - 62144) * 0.4 allows 80000 KB.
    const int allowedKB = std::max(1, (int)((caps.videoMemoryMB * 1024.0f - (float)usedKB) * 0.4f));
    int64_t neededKB = uploadBytes / 1024;

    bool reduced = false;
    // The size limit holds for all formats, the memory budget not for Alpha8. Each round halves
    // both sides and quarters the need: a 4096x4096 texture with a size limit of 1024 takes two
    // rounds.
    while (result.uploadWidth > caps.maxTextureSize || result.uploadHeight > caps.maxTextureSize || (sourceFormat != kTexFormatAlpha8 && neededKB > allowedKB))
    {
        printf_console("Texture2D %ix%i won't fit, reducing size (needed mem=%i used mem=%i allowedmem=%i)\n", result.uploadWidth, result.uploadHeight, (int)neededKB, usedKB, allowedKB);
        reduced = true;
        // While smaller levels exist the next one is taken as it is; on the last level only the
        // upload size goes on shrinking.
        if (result.firstLevel < result.lastLevel)
        {
            *data += CalculateImageSize(*width, *height, sourceFormat);
            *width = std::max(1, *width / 2);
            *height = std::max(1, *height / 2);
            ++result.firstLevel;
        }
        result.uploadWidth = std::max(1, result.uploadWidth / 2);
        result.uploadHeight = std::max(1, result.uploadHeight / 2);
        uploadBytes /= 4;
        neededKB /= 4;
        if (result.uploadWidth <= 4 && result.uploadHeight <= 4)
            break;
    }
    result.uploadBytes = (int)uploadBytes;
    return reduced;
}

void UploadTexture2DGL(GfxDevice& device, TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, TextureFormat format, int mipCount, unsigned int uploadFlags, int masterTextureLimit, TextureUsageMode usageMode, TextureColorSpace colorSpace)
{
    if (dimension != kTexDim2D)
    {
        ErrorString("Incorrect texture dimension!");
        return;
    }
    if (data == nullptr || width <= 0 || height <= 0 || mipCount <= 0)
    {
        ErrorString(Format("UploadTexture2D: texture %u has no data to upload (%ix%i, %i levels)", texture, width, height, mipCount));
        return;
    }

    const GraphicsCaps& caps = GetGraphicsCaps();
    // RGBM lightmaps are decoded on the CPU only when the device has two texture units or fewer,
    // or cannot decode them itself; other usage modes need no treatment here.
    const bool lightmapDecoding = usageMode == kTexUsageLightmapRGBM && (caps.maxTexUnits <= 2 || !caps.hasLightmapDecoding);
    if (usageMode != kTexUsageLightmapRGBM)
        usageMode = kTexUsageNone;
    const bool isDXT = IsDXTFormat(format);
    // DXT goes up as it is unless the driver lacks S3TC, the lightmap must be decoded on the CPU
    // or the colour space is Xenon. RGBM decoding needs pixels, not blocks.
    const bool decompress = (isDXT && (!caps.hasS3TCCompression || lightmapDecoding || colorSpace == kTexColorSpaceSRGBXenon)) || IsOtherPlatformCompressedFormat(format);
    const TextureFormat uploadFormat = decompress ? (TextureFormat)kTexFormatRGBA32 : format;
    const bool compressedUpload = isDXT && uploadFormat == format;
    const TextureFormatGL* formatGL = GetTextureFormatGL(uploadFormat);
    if (formatGL == nullptr || (!decompress && !IsValidTextureFormat(format)))
    {
        ErrorString(Format("UploadTexture2D: texture %u has format %u, which OpenGL cannot take", texture, format));
        return;
    }

    const uint8_t* const dataEnd = data + dataSize;
    const uint8_t* source = data;
    int sourceWidth = width, sourceHeight = height;
    SkipLevelsResult levels;
    SkipLevelsForMasterTextureLimit(device, masterTextureLimit, format, uploadFormat, mipCount, compressedUpload, &source, &sourceWidth, &sourceHeight, levels);

    ReportTextureMemory(texture, 0);
    BindForUpload(device, texture, kTexDim2D);
    if (levels.firstLevel > levels.lastLevel)
        return;

    const GLenum internalFormat = InternalFormatFor(*formatGL, colorSpace);
    // HasMatchingStorage2D asks the bound texture, so this must follow BindForUpload.
    bool specifyWhole = (uploadFlags & kUploadTextureDontUseSubImage) != 0 || !HasMatchingStorage2D(levels.uploadWidth, levels.uploadHeight, internalFormat);

    const ImageConversionHooks& images = *GetImageConversionHooks();
    // Separate buffers, because one may be the source while another is written: conversionScratch
    // feeds converted, and decoded or converted feeds scaled.
    ScratchImage decoded, converted, conversionScratch, scaled;
    int uploadWidth = levels.uploadWidth, uploadHeight = levels.uploadHeight;
    int64_t totalBytes = 0;
    // GL levels count from 0 whatever source level comes first: with two levels skipped, source
    // level 2 becomes GL level 0.
    int glLevel = 0;
    for (int level = levels.firstLevel; level <= levels.lastLevel; ++level, ++glLevel)
    {
        // The source advances by the size in the stored format, not in the upload format. Data
        // that ends early stops the loop; levels already sent stay and are counted.
        const int sourceBytes = CalculateImageSize(sourceWidth, sourceHeight, format);
        if (sourceBytes <= 0 || source + sourceBytes > dataEnd || source < data)
        {
            ErrorString(Format("UploadTexture2D: texture %u data ends before mip level %i (%zu bytes for %i levels of %ix%i)", texture, level, dataSize, mipCount, width, height));
            break;
        }
        // A side under 4 is no whole block, so the level is specified anew instead of replaced.
        // The later levels are smaller still, so the flag stays set.
        if (compressedUpload && (uploadWidth < 4 || uploadHeight < 4))
            specifyWhole = true;

        const void* pixels = source;
        int pixelsWidth = sourceWidth, pixelsHeight = sourceHeight;
        int rowLength = 0;
        if (decompress)
        {
            // The decoder writes whole blocks: a 2x2 level is decoded into 4x4 pixels, and row
            // length 4 makes GL take two pixels of a row and skip the rest.
            const int scratchWidth = AtLeast4(sourceWidth), scratchHeight = AtLeast4(sourceHeight);
            uint8_t* rgba = decoded.Reserve((size_t)scratchWidth * scratchHeight * 4);
            images.decompressLevel(format, sourceWidth, sourceHeight, level, (const uint32_t*)source, scratchWidth, scratchHeight, (uint32_t*)rgba);
            if (lightmapDecoding)
                images.decodeRGBM({ scratchWidth, scratchHeight, scratchWidth * 4, kTexFormatRGBA32, rgba });
            pixels = rgba;
            // The scratch rows are whole blocks wide; the level reads only its own pixels of them.
            if (scratchWidth != sourceWidth)
                rowLength = scratchWidth;
        }
        else if (lightmapDecoding)
        {
            const ImageConversionView sourceImage = images.makeView(sourceWidth, sourceHeight, GetRowBytesFromWidthAndFormat(sourceWidth, format), format, const_cast<uint8_t*>(source));
            const int rowBytes = GetRowBytesFromWidthAndFormat(sourceWidth, uploadFormat);
            const ImageConversionView destination = images.makeView(sourceWidth, sourceHeight, rowBytes, uploadFormat, converted.Reserve((size_t)rowBytes * sourceHeight));
            if (!ConvertUncompressedTextureUpload(images, sourceImage, destination, uploadFormat, usageMode, colorSpace, conversionScratch))
                images.blitImage(sourceImage, destination, false);
            pixels = destination.pixels;
        }

        // The memory fallback went past the last level: scale the one level down.
        if (!compressedUpload && (uploadWidth != pixelsWidth || uploadHeight != pixelsHeight))
        {
            const int sourceRowBytes = rowLength != 0 ? rowLength * GetBytesFromTextureFormat(uploadFormat) : GetRowBytesFromWidthAndFormat(pixelsWidth, uploadFormat);
            const ImageConversionView from = images.makeView(pixelsWidth, pixelsHeight, sourceRowBytes, uploadFormat, const_cast<void*>(pixels));
            const int rowBytes = GetRowBytesFromWidthAndFormat(uploadWidth, uploadFormat);
            const ImageConversionView to = images.makeView(uploadWidth, uploadHeight, rowBytes, uploadFormat, scaled.Reserve((size_t)rowBytes * uploadHeight));
            images.blitImage(from, to, true);
            pixels = to.pixels;
            // The scaled image has no padding, so the row length of the decoded one no longer
            // applies.
            rowLength = 0;
        }
        const int levelWidth = compressedUpload ? pixelsWidth : uploadWidth;
        const int levelHeight = compressedUpload ? pixelsHeight : uploadHeight;

        if (rowLength != 0)
            glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
        // Counted in the upload format, so a decoded DXT level counts 4 bytes per pixel.
        const int levelBytes = CalculateImageSize(levelWidth, levelHeight, uploadFormat);
        if (compressedUpload)
        {
            if (specifyWhole)
                glCompressedTexImage2D(GL_TEXTURE_2D, glLevel, internalFormat, levelWidth, levelHeight, 0, levelBytes, pixels);
            else
                glCompressedTexSubImage2D(GL_TEXTURE_2D, glLevel, 0, 0, levelWidth, levelHeight, internalFormat, levelBytes, pixels);
        }
        else if (specifyWhole)
            glTexImage2D(GL_TEXTURE_2D, glLevel, internalFormat, levelWidth, levelHeight, 0, formatGL->pixelFormat, formatGL->pixelType, pixels);
        else
            glTexSubImage2D(GL_TEXTURE_2D, glLevel, 0, 0, levelWidth, levelHeight, formatGL->pixelFormat, formatGL->pixelType, pixels);
        // Pixel-store values belong to the context, not the texture, and would skew the next
        // upload.
        if (rowLength != 0)
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);

        totalBytes += levelBytes;
        source += sourceBytes;
        sourceWidth = std::max(1, sourceWidth / 2);
        sourceHeight = std::max(1, sourceHeight / 2);
        uploadWidth = std::max(1, uploadWidth / 2);
        uploadHeight = std::max(1, uploadHeight / 2);
    }
    ReportTextureMemory(texture, totalBytes);
}

void UploadTextureCubeGL(GfxDevice& device, TextureID texture, const uint8_t* data, size_t dataSize, int bytesPerFace, int faceSize, TextureFormat format, int mipCount, TextureColorSpace colorSpace)
{
    ReportTextureMemory(texture, 0);
    BindForUpload(device, texture, kTexDimCUBE);
    // With no data the texture is still named and bound, but gets no storage here, and its
    // recorded size is 0.
    if (data == nullptr || faceSize <= 0 || mipCount <= 0 || bytesPerFace <= 0)
        return;

    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool decompress = (IsDXTFormat(format) || IsOtherPlatformCompressedFormat(format)) && !caps.hasS3TCCompression;
    const TextureFormat uploadFormat = decompress ? (TextureFormat)kTexFormatRGBA32 : format;
    const TextureFormatGL* formatGL = GetTextureFormatGL(uploadFormat);
    if (formatGL == nullptr)
    {
        ErrorString(Format("UploadTextureCube: texture %u has format %u, which OpenGL cannot take", texture, format));
        return;
    }
    const bool compressedUpload = IsDXTFormat(uploadFormat);
    const GLenum internalFormat = InternalFormatFor(*formatGL, colorSpace);

    ScratchImage decoded;
    int64_t totalBytes = 0;
    for (int face = 0; face < 6; ++face)
    {
        // Faces lie one after another, bytesPerFace apart, in the order of GL's face targets, and
        // each holds its own mip chain. A face that does not fit whole ends the upload.
        const size_t faceOffset = (size_t)face * (size_t)bytesPerFace;
        if (faceOffset + (size_t)bytesPerFace > dataSize)
        {
            ErrorString(Format("UploadTextureCube: texture %u data holds %zu bytes, less than six faces of %i", texture, dataSize, bytesPerFace));
            break;
        }
        const uint8_t* source = data + faceOffset;
        const uint8_t* const faceEnd = source + bytesPerFace;
        int size = faceSize;
        for (int level = 0; level < mipCount; ++level)
        {
            const int sourceBytes = CalculateImageSize(size, size, format);
            // Levels that would run into the next face are left out; the other faces are still
            // uploaded.
            if (sourceBytes <= 0 || source + sourceBytes > faceEnd)
                break;
            const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
            if (decompress)
            {
                // As in the 2D upload, small levels are decoded to whole blocks: size 2 uses a
                // scratch of 4 with row length 4.
                const int scratchSize = AtLeast4(size);
                uint8_t* rgba = decoded.Reserve((size_t)scratchSize * scratchSize * 4);
                GetImageConversionHooks()->decompressLevel(format, size, size, level, (const uint32_t*)source, scratchSize, scratchSize, (uint32_t*)rgba);
                if (scratchSize != size)
                    glPixelStorei(GL_UNPACK_ROW_LENGTH, scratchSize);
                glTexImage2D(target, level, internalFormat, size, size, 0, formatGL->pixelFormat, formatGL->pixelType, rgba);
                if (scratchSize != size)
                    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            }
            else if (compressedUpload)
                glCompressedTexImage2D(target, level, internalFormat, size, size, 0, sourceBytes, source);
            else
                glTexImage2D(target, level, internalFormat, size, size, 0, formatGL->pixelFormat, formatGL->pixelType, source);
            source += sourceBytes;
            totalBytes += sourceBytes;
            size = std::max(1, size / 2);
        }
    }
    ReportTextureMemory(texture, totalBytes);
}

void UploadTexture3DGL(GfxDevice& device, TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, TextureFormat format, int mipCount)
{
    if (!GetGraphicsCaps().has3DTexture)
        return;
    ReportTextureMemory(texture, 0);
    BindForUpload(device, texture, kTexDim3D);
    const TextureFormatGL* formatGL = GetTextureFormatGL(format);
    if (formatGL == nullptr || formatGL->pixelFormat == 0)
    {
        ErrorString(Format("UploadTexture3D: texture %u has format %u, which a volume texture cannot take", texture, format));
        return;
    }
    if (data == nullptr || width <= 0 || height <= 0 || depth <= 0)
        return;
    // Volume levels pass 4 GB long before their dimensions overflow an int.
    const int64_t bytesPerPixel = GetBytesFromTextureFormat(format);
    const uint8_t* source = data;
    size_t remaining = dataSize;
    int64_t totalBytes = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        // One slice in int, the volume in 64 bits: a 2048x2048 RGBA32 slice is 16777216 bytes, and
        // already 128 of them reach 2147483648, one more than an int holds.
        const int64_t levelBytes = (int64_t)CalculateImageSize(width, height, format) * depth;
        if (levelBytes <= 0 || (uint64_t)levelBytes > remaining)
        {
            ErrorString(Format("UploadTexture3D: texture %u data ends before mip level %i (%zu bytes)", texture, level, dataSize));
            break;
        }
        // Always the linear internal format, as this upload takes no colour space.
        glTexImage3D(GL_TEXTURE_3D, level, formatGL->internalFormat, width, height, depth, 0, formatGL->pixelFormat, formatGL->pixelType, source);
        totalBytes += bytesPerPixel * width * height * depth;
        source += levelBytes;
        remaining -= (size_t)levelBytes;
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        // Depth halves too, unlike in a texture array, so 8x8x2 is followed by 4x4x1 and 2x2x1.
        depth = std::max(1, depth / 2);
    }
    ReportTextureMemory(texture, totalBytes);
}

void UploadTextureSubData2DGL(GfxDevice& device, TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height, TextureFormat format)
{
    // Replaces pixels of existing storage only: a texture that was never given a GL name is
    // skipped, not created. The byte record stays, since the storage keeps its size.
    if (TextureIdMap::QueryNativeTexture(texture) == 0)
        return;
    const TextureFormatGL* formatGL = GetTextureFormatGL(format);
    if (formatGL == nullptr || formatGL->pixelFormat == 0 || data == nullptr || width <= 0 || height <= 0)
        return;
    // Checked before the call because GL reads as many bytes as the rectangle needs, whatever the
    // caller holds.
    if ((uint64_t)CalculateImageSize(width, height, format) > dataSize)
    {
        ErrorString(Format("UploadTextureSubData2D: texture %u gets %zu bytes for a %ix%i rectangle", texture, dataSize, width, height));
        return;
    }
    BindForUpload(device, texture, kTexDim2D);
    glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, formatGL->pixelFormat, formatGL->pixelType, data);
}

bool ReadbackTextureGL(const ImageConversionView& image, int left, int bottom, int width, int height, int destX, int destY)
{
    const TextureFormat format = image.format;
    int bytesPerPixel = 0;
    // Only these three formats can be read back; for others bytesPerPixel stays 0 and nothing is
    // read.
    if (format == kTexFormatAlpha8)
        bytesPerPixel = 1;
    else if (format == kTexFormatRGB24)
        bytesPerPixel = 3;
    else if (format == kTexFormatARGB32)
        bytesPerPixel = 4;
    if (bytesPerPixel == 0)
        return false;
    // The rectangle must land inside the image; what does not fit is not read.
    if (destX < 0 || destY < 0 || destX >= image.width || destY >= image.height || image.pixels == nullptr)
        return false;
    // Cuts the rectangle at its far end in both directions: 8 pixels at destX 60 of a 64-pixel
    // image become 4. left and bottom therefore need no change.
    width = std::min(width, image.width - destX);
    height = std::min(height, image.height - destY);
    if (width <= 0 || height <= 0)
        return false;

    const TextureFormatGL& formatGL = kTextureFormatTable[format];
    const int rowBytes = image.rowBytes;
    // GL counts row length in pixels, so rowBytes must divide evenly. An RGB24 image of width 5
    // with rows padded to 16 bytes does not (16 / 3), and then each row is read by its own call,
    // where the row length has no effect.
    glPixelStorei(GL_PACK_ROW_LENGTH, rowBytes / bytesPerPixel);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    uint8_t* destination = image.pixels + (size_t)destY * rowBytes + (size_t)destX * bytesPerPixel;
    if (rowBytes % bytesPerPixel == 0)
        GLReadPixelsWrapper(left, bottom, width, height, formatGL.pixelFormat, formatGL.pixelType, destination);
    else
    {
        // Padded rows that are no whole number of pixels cannot be described by a row length.
        for (int row = 0; row < height; ++row)
            GLReadPixelsWrapper(left, bottom + row, width, 1, formatGL.pixelFormat, formatGL.pixelType, destination + (size_t)row * rowBytes);
    }
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return true;
}
