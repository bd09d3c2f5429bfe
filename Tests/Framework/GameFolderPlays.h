// Copies of the sample game that the player under test plays in batch mode, each in a folder of
// its own, and plays of several of them side by side: a play mostly waits on its paced frames,
// so a few at once take about the time of one.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "Tests/Framework/PlayerRun.h"
#include "Tests/Framework/TestBuildFolder.h"

// What one play gave: the player's status (-1 when it did not exit, 137 when it was killed at
// the bound), its wall-clock seconds, its largest resident size and its log with its output.
struct GameFolderPlay
{
    int status = -1;
    double seconds = 0.0;
    long maxResidentKilobytes = 0;
    std::string log;
};

// Makes `folder` with "game", the build's sample game with the player under test
// (KORVA_TEST_PLAYER, else the sample's own) linked in as its player, and "home". With an
// assembly name, that test assembly of the build stands beside the game's own.
inline bool MakePlayableGameFolder(const std::string& folder, const char* extraAssembly = nullptr)
{
    namespace fs = std::filesystem;
    const fs::path game = folder + "/game";
    const std::string sample = TestBuildFolder() + "/SampleGame";
    std::error_code error;
    // Everything but the player, which is linked: a copy of it would be most of the bytes.
    if (!fs::create_directories(game, error))
        return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(sample, error))
    {
        if (entry.path().filename() == "KorvaPlayer")
            continue;
        fs::copy(entry.path(), game / entry.path().filename(), fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
        if (error)
            return false;
    }
    if (error)
        return false;
    if (extraAssembly != nullptr && !fs::copy_file(TestBuildFolder() + "/Managed/" + extraAssembly, game / "Data/Managed" / extraAssembly, error))
        return false;
    // The player finds "Data" beside its own path: a link to the build under test stands there.
    const char* player = getenv("KORVA_TEST_PLAYER");
    const std::string playerPath = player != nullptr ? player : sample + "/KorvaPlayer";
    fs::create_hard_link(playerPath, game / "KorvaPlayer", error);
    if (error && !fs::copy_file(playerPath, game / "KorvaPlayer", error))
        return false;
    return fs::create_directories(folder + "/home", error) || fs::is_directory(folder + "/home");
}

// Plays `count` games, at most `together` at once. Play i gets a fresh folder made above, into
// whose game `prepare(i, gameFolder)` writes its data first (false: the play is not started and
// its log says so). The results come in the order of i.
inline std::vector<GameFolderPlay> PlayEachGame(int count, const std::function<bool(int, const std::string&)>& prepare,
    const char* extraAssembly = nullptr, int together = 4, int limitSeconds = 60)
{
    namespace fs = std::filesystem;
    struct Running
    {
        int index;
        std::string folder;
        std::chrono::steady_clock::time_point start;
    };
    std::vector<GameFolderPlay> plays((size_t)(count > 0 ? count : 0));
    std::map<pid_t, Running> running;
    auto finishOne = [&]() {
        int status = 0;
        struct rusage usage = {};
        const pid_t pid = wait4(-1, &status, 0, &usage);
        const auto found = running.find(pid);
        if (found == running.end())
            return pid > 0;
        GameFolderPlay& play = plays[(size_t)found->second.index];
        play.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - found->second.start).count();
        play.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        play.maxResidentKilobytes = usage.ru_maxrss;
        play.log = ReadPlayerLog(found->second.folder + "/player.log") + ReadPlayerLog(found->second.folder + "/output.txt");
        std::error_code error;
        fs::remove_all(found->second.folder, error);
        running.erase(found);
        return true;
    };
    for (int i = 0; i < count; ++i)
    {
        while ((int)running.size() >= (together > 0 ? together : 1) && finishOne())
        {
        }
        char pattern[] = "/tmp/korva-game-play-XXXXXX";
        const bool made = mkdtemp(pattern) != nullptr;
        const std::string folder = made ? pattern : "";
        if (!made || !MakePlayableGameFolder(folder, extraAssembly) || !prepare(i, folder + "/game"))
        {
            plays[(size_t)i].log = "the game of this play could not be made";
            std::error_code error;
            if (made)
                fs::remove_all(folder, error);
            continue;
        }
        // Killed past the bound.
        const pid_t pid = StartBatchmodePlayer(folder + "/game/KorvaPlayer", folder, folder + "/home", folder + "/player.log", folder + "/output.txt", limitSeconds);
        if (pid <= 0)
        {
            plays[(size_t)i].log = "the player could not be started";
            continue;
        }
        running[pid] = Running { i, folder, std::chrono::steady_clock::now() };
    }
    while (!running.empty() && finishOne())
    {
    }
    return plays;
}
