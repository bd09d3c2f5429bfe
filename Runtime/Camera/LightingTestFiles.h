// Data files the lighting tests write with the data-folder builder and load back through the
// persistent manager, and the objects they load: Clear() destroys those objects and unloads and
// removes the files, so that no test sees another's. StoredLight is the light's stored form.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ShadowSettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/BitField.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

// The light's stored form field by field, as files of each version hold it.
struct StoredLight
{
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
    BitField cullingMask = BitField(0xFFFFFFFFu);
    int lightmapping = 1;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject", (TransferMetaFlags)0x10041);
        transfer.Transfer(enabled, "m_Enabled", (TransferMetaFlags)0x101);
        transfer.Align();
        transfer.Transfer(type, "m_Type", (TransferMetaFlags)2048);
        transfer.Transfer(color, "m_Color", (TransferMetaFlags)2048);
        transfer.Transfer(intensity, "m_Intensity");
        transfer.Transfer(range, "m_Range", (TransferMetaFlags)2048);
        transfer.Transfer(spotAngle, "m_SpotAngle", (TransferMetaFlags)2048);
        if (version >= 3)
            transfer.Transfer(cookieSize, "m_CookieSize");
        transfer.Transfer(shadows, "m_Shadows");
        transfer.Transfer(cookie, "m_Cookie");
        transfer.Transfer(drawHalo, "m_DrawHalo", (TransferMetaFlags)2048);
        transfer.Transfer(actuallyLightmapped, "m_ActuallyLightmapped", (TransferMetaFlags)0x800000);
        transfer.Align();
        transfer.Transfer(flare, "m_Flare");
        transfer.Transfer(renderMode, "m_RenderMode");
        transfer.Transfer(cullingMask, "m_CullingMask");
        transfer.Transfer(lightmapping, "m_Lightmapping");
    }
};

class LightingTestFiles
{
public:
    explicit LightingTestFiles(const char* prefix)
        : m_Prefix(prefix)
    {
    }

    // Writes the builder's objects to a fresh file and returns the one of file ID 1.
    Object* LoadFirst(const DataFileBuilder& builder)
    {
        const std::string path = testing::TempDir() + m_Prefix + "_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(m_Files.size()) + ".assets";
        m_Files.push_back(path);
        EXPECT_TRUE(builder.WriteToFile(path));
        Object* object = Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndFileID(KorvaStr(path.c_str()), 1));
        if (object != nullptr)
            m_Loaded.push_back(object);
        return object;
    }

    // An object the test made itself, destroyed with the loaded ones.
    void Own(Object* object)
    {
        m_Loaded.push_back(object);
    }

    void Clear()
    {
        for (Object* object : m_Loaded)
            DestroySingleObject(object);
        m_Loaded.clear();
        for (const std::string& path : m_Files)
        {
            GetPersistentManager().UnloadStream(KorvaStr(path.c_str()));
            std::remove(path.c_str());
        }
        m_Files.clear();
    }

private:
    std::string m_Prefix;
    std::vector<Object*> m_Loaded;
    std::vector<std::string> m_Files;
};
