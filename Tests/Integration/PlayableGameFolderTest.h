// A test that plays copies of the sample game: the classes and managers the data-folder writers
// need, and a folder of its own per test holding "game" and "home" (see MakePlayableGameFolder).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Framework/GameFolderPlays.h"

class PlayableGameFolderTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        BaseObjectManager::StaticInitialize();
        StartEngineClasses();
        InitPathNamePersistentManager();
        BuiltinResourceManager::StaticInitialize();
    }

    // With an assembly name, that test assembly of the build stands beside the game's own.
    void MakeGameFolder(const char* extraAssembly = nullptr)
    {
        char pattern[] = "/tmp/korva-game-folder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        m_Game = m_Folder + "/game";
        ASSERT_TRUE(MakePlayableGameFolder(m_Folder, extraAssembly));
    }

    void TearDown() override { std::filesystem::remove_all(m_Folder); }

    std::string m_Folder;
    std::string m_Game;
};
