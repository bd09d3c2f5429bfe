// The local game-service kit's store: one file per game with the local player's achievements,
// the achievement descriptions (their images are files beside the store), the scores and the
// leaderboards. The file is little-endian binary:
//   "KGSS", u32 version 1,
//   u32 count, then per achievement: string identifier, f64 percent, u8 hidden, i64 last report,
//   u32 count, then per description: string identifier, title, achieved and unachieved text,
//     u8 hidden, i32 maximum points, string image file name,
//   u32 count, then per score: string category, player ID, i64 value, i64 date,
//   u32 count, then per leaderboard: string category, title,
// where a string is a u32 byte count and the bytes. Dates are seconds since 1970.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GameServiceAchievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool hidden = false;
    int64_t lastReported = 0;
    bool IsCompleted() const { return percentComplete >= 100.0; }
};

struct GameServiceAchievementDescription
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int32_t maximumPoints = 0;
    // A PNG file in the store's folder; empty without an image.
    std::string imageFile;
};

struct GameServiceScore
{
    std::string category;
    std::string playerID;
    int64_t value = 0;
    int64_t date = 0;
};

struct GameServiceLeaderboard
{
    std::string category;
    std::string title;
};

struct GameServiceStore
{
    std::vector<GameServiceAchievement> achievements;
    std::vector<GameServiceAchievementDescription> descriptions;
    std::vector<GameServiceScore> scores;
    std::vector<GameServiceLeaderboard> leaderboards;
};

// The game's store folder under the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share); empty without either. Path separators in the name are replaced.
std::string GameServiceStoreFolder(const std::string& gameName);
// The store file in that folder.
std::string GameServiceStorePath(const std::string& folder);
// An image file of the store, kept inside its folder; empty for a name that would leave it.
std::string GameServiceImagePath(const std::string& folder, const std::string& imageFile);

std::string SerializeGameServiceStore(const GameServiceStore& store);
// False, the store left empty, for bytes that are not a whole store.
bool ParseGameServiceStore(const uint8_t* bytes, size_t size, GameServiceStore& store);
// A missing file reads as an empty store; a malformed one as empty, with an error naming it.
bool ReadGameServiceStore(const std::string& path, GameServiceStore& store);
// Written to a temporary file beside it and renamed over it, so a reader never sees half a store.
bool WriteGameServiceStore(const std::string& path, const GameServiceStore& store);
