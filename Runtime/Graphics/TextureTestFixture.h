// Test support of the texture tests: a recording device that also keeps every 2D upload's and
// sub-upload's arguments and pixels, the read-backs asked of it and the deleted handles, and a
// fixture with fresh class and object registries, that device made current, and the capability
// fields the texture code reads put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"

// The upload and delete overrides call the base first, so its own recording still happens, and
// then keep their copy. ReadbackImage is different: it does not call the base but produces the
// pixels itself.
class TextureRecordingDevice : public RecordingGfxDevice
{
public:
    // The dimension, byte size and usage mode are not kept; the size can be taken from `pixels`
    // when data was given.
    struct Upload
    {
        TextureID texture;
        int width;
        int height;
        unsigned int format;
        int mipCount;
        unsigned int flags;
        int skipMipLevels;
        int colorSpace;
        // A copy, so a test can still compare it after the caller has changed or released its
        // buffer.
        std::vector<uint8_t> pixels;
    };

    // A rectangle of an existing texture replaced.
    struct SubUpload
    {
        TextureID texture;
        int mipLevel;
        int x;
        int y;
        int width;
        int height;
        unsigned int format;
        int colorSpace;
        std::vector<uint8_t> pixels;
    };

    struct Readback
    {
        int left, bottom, width, height, destX, destY;
    };

    void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* data, int size, int width, int height, unsigned int format, int mipCount, unsigned int flags, int skip, TextureUsageMode usage, TextureColorSpace colorSpace) override
    {
        RecordingGfxDevice::UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount, flags, skip, usage, colorSpace);
        // Initialised by position, so the order must match the fields of Upload. Swapping width
        // and height there would still compile and give wrong records.
        Upload upload { texture, width, height, format, mipCount, flags, skip, (int)colorSpace, {} };
        // An upload with null data or no bytes is still recorded, with `pixels` left empty.
        if (data != nullptr && size > 0)
            upload.pixels.assign(data, data + size);
        uploads.push_back(upload);
    }

    void UploadTextureSubData2D(TextureID texture, uint8_t* data, int size, int mipLevel, int x, int y, int width, int height, unsigned int format, TextureColorSpace colorSpace) override
    {
        RecordingGfxDevice::UploadTextureSubData2D(texture, data, size, mipLevel, x, y, width, height, format, colorSpace);
        SubUpload upload { texture, mipLevel, x, y, width, height, format, (int)colorSpace, {} };
        if (data != nullptr && size > 0)
            upload.pixels.assign(data, data + size);
        subUploads.push_back(upload);
    }

    void DeleteTexture(TextureID texture) override
    {
        RecordingGfxDevice::DeleteTexture(texture);
        deleted.push_back(texture);
    }

    // Fills the asked rectangle of the view with the byte x + 16 y of each source pixel.
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override
    {
        // Recorded as asked, before the pixels are written.
        readbacks.push_back({ left, bottom, width, height, destX, destY });
        const int bytes = GetBytesFromTextureFormat(image.GetFormat());
        // The fill does not clip, so the destination rectangle must lie inside the image. With
        // left 2 and bottom 1, the pixel x = 1, y = 0 gets 2 + 1 + 16 * 1 = 19 in all its bytes.
        // Values are unique only while source x stays below 16: x = 16, y = 0 gives the same byte
        // as x = 0, y = 1. A compressed format has 0 bytes per pixel, so nothing is written.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                memset(image.GetRowPtr(destY + y) + (destX + x) * bytes, (left + x + 16 * (bottom + y)) & 0xFF, bytes);
        return true;
    }

    int CountUploadsOf(TextureID texture) const
    {
        int count = 0;
        for (const Upload& upload : uploads)
            count += upload.texture == texture ? 1 : 0;
        return count;
    }

    std::vector<Upload> uploads;
    std::vector<SubUpload> subUploads;
    std::vector<TextureID> deleted;
    std::vector<Readback> readbacks;
};

class TextureTest : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        // Saved before they are overwritten; these are global capabilities that other tests read
        // too.
        m_SavedNPOT = GetGraphicsCaps().npot;
        m_SavedS3TC = GetGraphicsCaps().hasS3TCCompression;
        GetGraphicsCaps().npot = 2;
        GetGraphicsCaps().hasS3TCCompression = true;
        SetGfxDevice(&device);
    }

    void TearDown() override
    {
        // The objects go while the recorder is still current, so device calls made during their
        // destruction reach it and not a null device.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        m_Objects.clear();
        SetGfxDevice(nullptr);
        GetGraphicsCaps().npot = m_SavedNPOT;
        GetGraphicsCaps().hasS3TCCompression = m_SavedS3TC;
        // Set back to 0, not to a saved value, so a test may change the limit without undoing it.
        Texture::SetMasterTextureLimit(0, false);
        ObjectRegistryFixture::TearDown();
    }

    // The fixture owns the result and destroys it in TearDown; a test that destroys it earlier
    // must call Forget first, or it would be destroyed twice.
    Texture2D* NewTexture()
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(kTexture2DClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        texture->Reset();
        m_Objects.push_back(texture);
        return texture;
    }

    // Objects the test destroys itself leave the list first.
    void Forget(Object* object)
    {
        for (size_t i = 0; i < m_Objects.size(); ++i)
        {
            // Stops at the first match, since erasing shifts the later elements. An object that is
            // not in the list changes nothing.
            if (m_Objects[i] == object)
            {
                m_Objects.erase(m_Objects.begin() + i);
                return;
            }
        }
    }

    // A member and not a local, so it outlives the test body and is still there when TearDown
    // destroys the objects.
    TextureRecordingDevice device;

private:
    std::vector<Object*> m_Objects;
    int m_SavedNPOT = 0;
    bool m_SavedS3TC = false;
};
