// Test support for fonts: a built-in resources file holding only the built-in font's rows
// ("Arial.ttf" and "Font.shader"), written by the data-folder builder's own writer and mapped in
// the way the start-up maps the real one, and the objects loaded from it destroyed again.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "Runtime/File/File.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Tests/Framework/TestBuildFolder.h"
#include "Tools/DataFolderBuilder/BuiltinFontResources.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

class BuiltinFontResourcesFile
{
public:
    // Writes the file under a fresh folder and fills the built-in table from it; the objects load
    // when first asked for.
    void Load()
    {
        m_Contents = testing::TempDir() + "FontResources_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(CreateDirectory(m_Contents));
        ASSERT_TRUE(CreateDirectory(m_Contents + "/Resources"));
        BuiltinResourceManager::StaticInitialize();
        AddPathRemapsForBuiltinResources(m_Contents);
        BuiltinResourceManager::InitializeAllResources();
        DataFileBuilder builder;
        ASSERT_TRUE(AddBuiltinFontResources(builder, SourceTreePath("Runtime/Misc/BuiltinShaders")));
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
