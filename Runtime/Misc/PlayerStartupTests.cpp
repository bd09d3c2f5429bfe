// The player executable started on data folders written with the data-file builder: each
// start-up failure prints its line and ends the process with status 1.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

#ifndef KORVA_PLAYER_EXECUTABLE
#error "The player tests are built with KORVA_PLAYER_EXECUTABLE"
#endif

namespace
{
std::string gLines;

// Each test gets a folder beside the built player holding a link to it, so that the player's
// application folder is the test's: the data folder is looked for there.
class PlayerStartup : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        std::string pattern = std::string(KORVA_PLAYER_EXECUTABLE) + "-test-XXXXXX";
        char* folder = mkdtemp(&pattern[0]);
        ASSERT_NE(folder, nullptr);
        m_Folder = folder;
        m_Player = m_Folder + "/KorvaPlayer";
        ASSERT_EQ(link(KORVA_PLAYER_EXECUTABLE, m_Player.c_str()), 0);
        ASSERT_EQ(mkdir((m_Folder + "/home").c_str(), 0755), 0);
    }

    void TearDown() override
    {
        DeleteFileOrDirectory(m_Folder);
        ObjectRegistryFixture::TearDown();
    }

    void MakeDataFolder()
    {
        ASSERT_EQ(mkdir((m_Folder + "/Data").c_str(), 0755), 0);
        ASSERT_EQ(symlink(KORVA_MANAGED_BUILD_DIR, (m_Folder + "/Data/Managed").c_str()), 0);
    }

    // Runs the player in batch mode with its log in a file; returns the exit status.
    int RunPlayer(std::string& log, const char* limit = "")
    {
        const std::string logFile = m_Folder + "/player.log";
        const std::string command = std::string(limit) + "env HOME='" + m_Folder + "/home' '" + m_Player + "' -batchmode -logfile '" + logFile + "' </dev/null >/dev/null 2>&1";
        const int status = system(command.c_str());
        std::ifstream stream(logFile);
        std::stringstream text;
        text << stream.rdbuf();
        log = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string m_Folder;
    std::string m_Player;
};
}

TEST_F(PlayerStartup, WithoutADataFolderTheDataFolderFailureEndsTheProcess)
{
    std::string log;
    EXPECT_EQ(RunPlayer(log), 1);
    EXPECT_EQ(log, "Failed to locate data folder\n");
}

TEST_F(PlayerStartup, SettingsMissingFromMainDataEndTheEngineStart)
{
    MakeDataFolder();
    DataFileBuilder builder;
    {
        PlayerSettings player(kMemBaseObject, kCreateOnMainThread);
        player.SetUsePlayerLog(false);
        builder.AddValue(1, kPlayerSettingsClassID, "PlayerSettings", player);
    }
    ASSERT_TRUE(builder.WriteToFile(m_Folder + "/Data/mainData"));

    std::string log;
    EXPECT_EQ(RunPlayer(log), 1);
    // The input manager (slot 1) is the first of the settings that the file lacks.
    EXPECT_NE(log.find("PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #1   i=1\nFailed to initialize engine\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Initialize engine version"), std::string::npos) << log;
}

TEST_F(PlayerStartup, AFolderWithoutMainDataFailsTheEngineStartWithoutGraphics)
{
    SetLogEntryHandler([](LogType, const char* format, va_list args) {
        gLines += VFormat(format, args);
        return false;
    });
    gLines.clear();
    EXPECT_FALSE(PlayerInitEngineNoGraphics(m_Folder, m_Folder));
    SetLogEntryHandler(nullptr);
    EXPECT_EQ(gLines, "No mainData file was found, quitting player!\n");
}

TEST_F(PlayerStartup, CompleteSettingsStartTheGraphicsDeviceWithoutADisplayAndRunFrames)
{
    MakeDataFolder();
    DataFileBuilder builder;
    {
        PlayerSettings player(kMemBaseObject, kCreateOnMainThread);
        player.SetUsePlayerLog(false);
        builder.AddValue(1, kPlayerSettingsClassID, "PlayerSettings", player);
    }
    {
        InputManager input(kMemBaseObject, kCreateOnMainThread);
        builder.AddValue(2, kInputManagerClassID, "InputManager", input);
    }
    {
        BuildSettings build(kMemBaseObject, kCreateOnMainThread);
        build.levels.push_back("Assets/Start.scene");
        build.m_Version = "4.3.3f1";
        builder.AddValue(3, kBuildSettingsClassID, "BuildSettings", build);
    }
    {
        GraphicsSettings graphics(kMemBaseObject, kCreateOnMainThread);
        builder.AddValue(4, kGraphicsSettingsClassID, "GraphicsSettings", graphics);
    }
    {
        QualitySettings quality(kMemBaseObject, kCreateOnMainThread);
        quality.Reset();
        builder.AddValue(5, kQualitySettingsClassID, "QualitySettings", quality);
    }
    ASSERT_TRUE(builder.WriteToFile(m_Folder + "/Data/mainData"));

    // Nothing in this game asks to quit: the player is stopped from outside after a bound.
    std::string log;
    EXPECT_EQ(RunPlayer(log, "timeout 8 "), 124) << log;
    EXPECT_NE(log.find("Initialize engine version: 4.3.3f1 ("), std::string::npos) << log;
    EXPECT_EQ(log.find("Failed"), std::string::npos) << log;
}
