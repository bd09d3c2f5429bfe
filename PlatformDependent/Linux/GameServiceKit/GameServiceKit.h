// The local game-service kit: the operations the game-service bridge calls (the local player,
// players and photos, achievements and their descriptions, scores and leaderboards) over the
// game's store file. Every operation completes on the kit's own worker thread, one at a time
// in the order started. The local player is the machine's user; there are no friends, no
// photos and no system views.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GameServiceKit/GameServiceStore.h"

// The kit's error codes; 0 is success.
enum GameServiceErrorCode
{
    kGameServiceNoError = 0,
    kGameServiceErrorUnknown = 1,
    kGameServiceErrorNotAuthenticated = 2,
    // The player has no photo set up.
    kGameServiceErrorNoPhoto = 3,
    kGameServiceErrorUnknownPlayer = 4,
    kGameServiceErrorStore = 5,
    kGameServiceErrorNoImage = 6
};

struct GameServiceError
{
    int code = kGameServiceNoError;
    std::string description;
    bool Failed() const { return code != kGameServiceNoError; }
};

struct GameServicePlayer
{
    std::string playerID;
    std::string alias;
    bool isFriend = false;
};

// A PNG image with its size in points.
struct GameServiceImage
{
    std::vector<uint8_t> png;
    int width = 0;
    int height = 0;
};

// Which scores a leaderboard load asks for. Player scope 0 is everybody, 1 friends (the local
// player only, as there are no friends); time scope 0 today, 1 the last week, 2 all time; the
// range is 1-based ranks.
struct GameServiceScoreQuery
{
    std::string category;
    std::vector<std::string> playerIDs;
    int playerScope = 0;
    int timeScope = 2;
    int rangeLocation = 1;
    int rangeLength = 10;
};

struct GameServiceRankedScore
{
    GameServiceScore score;
    std::string formattedValue;
    int rank = 0;
};

struct GameServiceScoreResult
{
    std::vector<GameServiceRankedScore> scores;
    bool hasLocalPlayerScore = false;
    GameServiceRankedScore localPlayerScore;
    // The number of ranked players in the query's scopes.
    uint32_t maxRange = 0;
    std::string title;
};

class GameServiceKit
{
public:
    typedef std::function<void(const GameServiceError&)> Completion;

    // Whether the kit can be used: switched on and with a user data folder for the store.
    static bool IsAvailable();
    // Switches the whole kit off, as on a machine without it; on by default.
    static void SetEnabled(bool enabled);
    // The game whose store is used; its folder is made from this name.
    static void SetGameName(const std::string& name);
    static std::string GetGameName();

    static bool IsAuthenticated();
    static bool IsUnderage() { return false; }
    // Empty until authenticated.
    static std::string LocalPlayerID();
    static std::string LocalPlayerAlias();

    static void Authenticate(Completion completion);
    static void LoadFriendIDs(std::function<void(const std::vector<std::string>&, const GameServiceError&)> completion);
    // Only known players come back: the local player. No known player is an error.
    static void LoadPlayers(const std::vector<std::string>& playerIDs, std::function<void(const std::vector<GameServicePlayer>&, const GameServiceError&)> completion);
    // The image is null with an error.
    static void LoadPhoto(const std::string& playerID, std::function<void(const GameServiceImage*, const GameServiceError&)> completion);

    static void LoadAchievementDescriptions(std::function<void(const std::vector<GameServiceAchievementDescription>&, const GameServiceError&)> completion);
    static void LoadDescriptionImage(const std::string& imageFile, std::function<void(const GameServiceImage*, const GameServiceError&)> completion);
    static void LoadAchievements(std::function<void(const std::vector<GameServiceAchievement>&, const GameServiceError&)> completion);
    // Stores the achievement's percent (and the report date) under its identifier.
    static void ReportAchievement(const std::string& identifier, double percent, Completion completion);
    static void ResetAchievements(Completion completion);

    static void ReportScore(const std::string& category, int64_t value, Completion completion);
    // Each player's best score in the scopes, highest first, ranked from 1; the query's range.
    static void LoadScores(const GameServiceScoreQuery& query, std::function<void(const GameServiceScoreResult&, const GameServiceError&)> completion);

    // The kit has no system views.
    static bool CanShowSystemViews() { return false; }

    // True once every started operation has completed, false after the bound.
    static bool WaitUntilIdle(double seconds);
    // Completes what is queued, stops the worker and forgets the local player.
    static void Shutdown();

    // The ranking of a leaderboard load over a store's scores at a given time; the kit's load
    // uses it, tests call it directly.
    static GameServiceScoreResult RankScores(const GameServiceStore& store, const GameServiceScoreQuery& query, const std::string& localPlayerID, int64_t now);
};
