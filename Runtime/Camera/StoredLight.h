// The light's stored form, written with the data-folder builder by the lighting tests and
// benchmarks: lights get their range and angles only from data.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ShadowSettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/BitField.h"

// The light's stored form field by field, as files of each version hold it.
struct StoredLight
{
    // Both written as the version and used to choose the fields, so setting it to 2 gives data of
    // that version without a cookie size.
    int version = 3;
    PPtr<Korva::GameObject> gameObject;
    uint8_t enabled = 1;
    int type = kLightPoint;
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    float cookieSize = 10.0f;
    ShadowSettings shadows;
    PPtr<Texture> cookie;
    bool drawHalo = false;
    bool actuallyLightmapped = false;
    PPtr<Flare> flare;
    int renderMode = 0;
    // All 32 bits set, so by default no layer is masked out.
    BitField cullingMask = BitField(0xFFFFFFFFu);
    int lightmapping = 1;

    // Fields go out in the order of these calls, so the order, the names and the alignment points
    // together are the stored layout.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject", (TransferMetaFlags)0x10041);
        transfer.Transfer(enabled, "m_Enabled", (TransferMetaFlags)0x101);
        // The enabled flag takes a single byte; the padding puts the integer after it back on an
        // aligned offset.
        transfer.Align();
        transfer.Transfer(type, "m_Type", (TransferMetaFlags)2048);
        transfer.Transfer(color, "m_Color", (TransferMetaFlags)2048);
        transfer.Transfer(intensity, "m_Intensity");
        transfer.Transfer(range, "m_Range", (TransferMetaFlags)2048);
        transfer.Transfer(spotAngle, "m_SpotAngle", (TransferMetaFlags)2048);
        // Version 2 data goes straight from the spot angle to the shadows, and a cookieSize set by
        // the caller is then left out.
        if (version >= 3)
            transfer.Transfer(cookieSize, "m_CookieSize");
        transfer.Transfer(shadows, "m_Shadows");
        transfer.Transfer(cookie, "m_Cookie");
        transfer.Transfer(drawHalo, "m_DrawHalo", (TransferMetaFlags)2048);
        transfer.Transfer(actuallyLightmapped, "m_ActuallyLightmapped", (TransferMetaFlags)0x800000);
        // One alignment serves both flags, which lie next to each other as single bytes.
        transfer.Align();
        transfer.Transfer(flare, "m_Flare");
        transfer.Transfer(renderMode, "m_RenderMode");
        transfer.Transfer(cullingMask, "m_CullingMask");
        transfer.Transfer(lightmapping, "m_Lightmapping");
    }
};
