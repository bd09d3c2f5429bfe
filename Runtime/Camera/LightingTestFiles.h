// Data files the lighting tests write with the data-folder builder and load back through the
// persistent manager, and the objects they load: Clear() destroys those objects and unloads and
// removes the files, so that no test sees another's.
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
#include "Runtime/Camera/StoredLight.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/BitField.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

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
