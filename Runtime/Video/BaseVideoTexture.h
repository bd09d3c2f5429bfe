// BaseVideoTexture: a texture whose pixels come from video frames converted on the CPU. It keeps
// an image of ARGB32 pixels (bottom row first, one spare row in front of it) beside its device
// texture, turns each decoded 4:2:0 frame into that image through integer lookup tables and
// uploads it. Every video texture is listed in gVideoList, which the audio module's per-frame,
// pause and stop passes walk. Not a registered class of its own: MovieTexture is.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"

// One decoded picture: the three planes, the picture's size and its place inside the planes,
// and the chroma bytes between horizontally neighbouring 2 × 2 blocks. Strides may be negative
// (planes stored bottom row first).
struct YuvFrame
{
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
    int32_t width;
    int32_t height;
    int32_t lumaStride;
    int32_t chromaStride;
    int32_t offsetX;
    int32_t offsetY;
    int32_t chromaStep;
};

class BaseVideoTexture : public Texture
{
public:
    typedef Texture Super;
    // The largest picture side a video texture takes.
    enum { kMaxVideoSize = 16384 };

    BaseVideoTexture(MemLabelId label, ObjectCreationMode mode);
    ~BaseVideoTexture() override;

    size_t GetRuntimeMemorySize() const override;
    TextureDimension GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference* image, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    virtual void Update() = 0;
    virtual void Play() { m_VideoPlaying = true; }
    virtual void Pause() { m_VideoPlaying = false; }
    virtual void Stop() { m_VideoPlaying = false; }
    virtual bool IsPlaying() const { return m_VideoPlaying; }
    virtual void Suspend() {}
    virtual void Resume() {}
    virtual int GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    virtual TextureFormat GetBufferTextureFormat() const { return kTexFormatARGB32; }
    virtual bool CanSetReadable(bool readable) const { return readable; }

    // Sizes the device texture for a video of that size (a power of two on devices that need
    // it), sets up the image and creates the device texture. A picture without a size gets a
    // minimal black texture and no image.
    void InitVideoMemory(int width, int height);
    void ReleaseVideoMemory();
    void CreateGfxTextureAndUploadData(bool uploadImage);
    // Pixels of the whole texture (texture width × height).
    void UploadGfxTextureBuffer(const uint32_t* pixels);
    // The padded picture rectangle of the image, its edge row and column repeated first.
    void UploadTextureData();
    // One picture into the image, turned upright (its top row into the image's last row).
    void YuvToRgb(const YuvFrame& frame);

    uint32_t* GetImageBuffer() const { return m_ImageBuffer; }
    bool HasImageBuffer() const { return m_ImageBuffer != nullptr; }
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    int GetPaddedWidth() const { return m_PaddedWidth; }
    int GetPaddedHeight() const { return m_PaddedHeight; }
    bool IsVideoPlaying() const { return m_VideoPlaying; }
    bool IsUploadedThisFrame() const { return m_UploadedThisFrame; }
    bool IsReadable() const { return m_Readable; }
    void SetReadable(bool readable) { m_Readable = CanSetReadable(readable); }

    static void UpdateVideoTextures();
    static void PauseVideoTextures();
    static void StopVideoTextures();

protected:
    // The colour space the device is told: the stored one only in a linear-space project.
    TextureColorSpace GetUploadColorSpace() const;

    uint32_t* m_ImageBuffer;
    int32_t m_VideoWidth;
    int32_t m_VideoHeight;
    int32_t m_TextureWidth;
    int32_t m_TextureHeight;
    int32_t m_PaddedWidth;
    int32_t m_PaddedHeight;
    bool m_VideoPlaying;
    bool m_UploadedThisFrame;
    bool m_Readable;

private:
    // The allocation the image lives in: the spare row, then the image.
    void* m_ImageAllocation;
};

// Every video texture in creation order.
extern dynamic_array<BaseVideoTexture*> gVideoList;
