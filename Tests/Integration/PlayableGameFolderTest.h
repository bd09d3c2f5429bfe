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
#include "Tests/Framework/PlayerRun.h"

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

    // Plays the game, in batch mode unless a window is asked for (on an X server of its own); a
    // player still running after the bound is killed (status 137). The player's own output (a
    // sanitizer's report) goes to the log's end.
    int Play(std::string& log, int boundSeconds, bool windowed = false)
    {
        const std::string logFile = m_Folder + "/player.log";
        const std::string display = windowed ? std::string(OwnDisplayCommand()) + " " : std::string();
        const std::string command = "cd '" + m_Folder + "' && env HOME='" + m_Folder + "/home' " + display + "timeout -s KILL " + std::to_string(boundSeconds) + " '"
            + m_Game + "/KorvaPlayer' " + (windowed ? "" : "-batchmode ") + "-logfile '" + logFile + "' </dev/null >'" + m_Folder + "/output.txt' 2>&1";
        const int status = RunPlayerCommand(command, logFile, log);
        log += ReadPlayerLog(m_Folder + "/output.txt");
        return status;
    }

    std::string m_Folder;
    std::string m_Game;
};
