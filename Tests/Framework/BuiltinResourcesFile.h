// Test support: a built-in resources file holding only the rows a test's writer fills, mapped in
// the way the start-up maps the real one, and the objects loaded from it destroyed and the file
// closed again.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "Runtime/File/File.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

class BuiltinResourcesFile
{
public:
    // Writes the file under a fresh folder named from folderPrefix and the test, with the objects
    // fill (a callable taking the DataFileBuilder and returning false on failure) adds, and fills
    // the built-in table from it; the objects load when first asked for.
    template<class Fill>
    void Load(const char* folderPrefix, Fill fill)
    {
        const std::string folder = testing::TempDir() + folderPrefix + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(LoadInto(folder, fill));
    }

    // The same into the folder, which must not exist yet, for programs without a test (the
    // benchmarks); false when it cannot be written.
    template<class Fill>
    bool LoadInto(const std::string& folder, Fill fill)
    {
        m_Contents = folder;
        if (!CreateDirectory(m_Contents) || !CreateDirectory(m_Contents + "/Resources"))
            return false;
        BuiltinResourceManager::StaticInitialize();
        AddPathRemapsForBuiltinResources(m_Contents);
        BuiltinResourceManager::InitializeAllResources();
        // Unloaded from here on even if writing fails, so the table is torn down again.
        m_Loaded = true;
        DataFileBuilder builder;
        return fill(builder) && builder.WriteToFile(m_Contents + "/Resources/korva default resources");
    }

    void Unload()
    {
        if (!m_Loaded)
            return;
        GetBuiltinResourceManager().DestroyAllResources();
        BuiltinResourceManager::StaticDestroy();
        // Closed and unmapped, so that the file a later test of the same program writes elsewhere
        // is the one read (a remap that exists is never changed).
        GetPersistentManager().UnloadStream(KorvaStr(kResourcePath));
        GetPersistentManager().SetPathRemap(KorvaStr(kResourcePath), KorvaStr());
        DeleteFileOrDirectory(m_Contents);
        m_Loaded = false;
    }

private:
    std::string m_Contents;
    bool m_Loaded = false;
};
