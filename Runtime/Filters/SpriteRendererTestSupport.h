// Test support for the sprite renderer: a built-in resources file holding only the default sprite
// shader and material, written by the data-folder builder's own writer and mapped in the way the
// start-up maps the real one, and the objects loaded from it destroyed again.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "Runtime/File/File.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Tools/DataFolderBuilder/BuiltinSpriteResources.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

class DefaultSpriteResourcesFile
{
public:
    // Writes the file under a fresh folder and fills the built-in table from it; the objects load
    // when first asked for.
    void Load()
    {
        m_Contents = testing::TempDir() + "SpriteResources_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(CreateDirectory(m_Contents));
        ASSERT_TRUE(CreateDirectory(m_Contents + "/Resources"));
        BuiltinResourceManager::StaticInitialize();
        AddPathRemapsForBuiltinResources(m_Contents);
        BuiltinResourceManager::InitializeAllResources();
        DataFileBuilder builder;
        ASSERT_TRUE(AddDefaultSpriteResources(builder));
        ASSERT_TRUE(builder.WriteToFile(m_Contents + "/Resources/korva default resources"));
        m_Loaded = true;
    }

    void Unload()
    {
        if (!m_Loaded)
            return;
        GetBuiltinResourceManager().DestroyAllResources();
        BuiltinResourceManager::StaticDestroy();
        DeleteFileOrDirectory(m_Contents);
        m_Loaded = false;
    }

private:
    std::string m_Contents;
    bool m_Loaded = false;
};
