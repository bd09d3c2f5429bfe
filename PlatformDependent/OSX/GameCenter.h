// The game-service bridge: the local user, achievements, scores and leaderboards of the
// social-platform script API, driven over the game-service kit. Each operation starts the
// kit's and, when it completes, turns the result into script data and hands it to
// GameCenterPlatform (GameCenterCallbacks.h says how).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GameServiceKit/GameServiceKit.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Threads/Mutex.h"

class GcLocalUser
{
public:
    static GcLocalUser* GetInstance();
    // Forgets the instance and its image (shutdown, and tests between runs).
    static void ReleaseInstance();

    void SetGameCenterSupported();
    bool GetSupported() const { return m_Supported; }
    bool GetAuthenticated() const;
    bool GetIsUnderage() const;
    std::string GetUserName() const;
    std::string GetUserID() const;
    MonoObject* GetUserImage();
    // Held with a handle of the script runtime while cached.
    void SetUserImage(MonoObject* image);

    void Authenticate();
    void LoadFriends();
    void LoadUsers(MonoArray* userIDs);

    // Made and deleted through GetInstance and ReleaseInstance only.
    GcLocalUser();
    ~GcLocalUser();

private:
    bool m_Supported = false;
    uint32_t m_UserImageHandle = 0;
};

namespace GcAchievementDescription
{
void LoadAchievementDescriptions();
void ShowAchievementsUI();
}

namespace GcAchievement
{
// Whether newly created achievements show the completion banner.
extern bool s_ShowBanner;
void LoadAchievements();
void ReportProgress(const std::string& identifier, double percent);
void ResetAllAchievements();
void ShowDefaultAchievementBanner(bool show);
// Forgets the achievements cached for reporting (shutdown, and tests between runs).
void ClearAchievementCache();
}

namespace GcScore
{
void ReportScore(int64_t value, const std::string& category);
void LoadScores(const std::string& category);
}

// The native side of one script leaderboard. A load in progress holds a reference, so the
// object outlives a Dispose that comes while its scores are on the way; the script object is
// held with a handle of the script runtime only while a load needs it.
class GcLeaderboard
{
public:
    static GcLeaderboard* Create();
    static GcLeaderboard* Create(MonoArray* userIDs);

    void RegisterManagedSelf(MonoObject* object);
    void LoadScores(const std::string& category, int from, int count, int playerScope, int timeScope);
    bool Loading() const { return m_Loading.load(std::memory_order_acquire); }
    // The script side lets go: no call reaches the script object afterwards.
    void Dispose();

    static void ShowLeaderboardUI();
    static void ShowLeaderboardUI(const std::string& category, int timeScope);

    const GameServiceScoreQuery& GetQuery() const { return m_Query; }
    // A load starts: it holds the native object and a handle on the registered script object.
    void BeginLoad();
    // Called by a completed load: the script object, or null once disposed.
    MonoObject* TakeManagedSelfForLoad();
    void FinishLoad();

    void Retain();
    void Release();
    static int GetLiveCount();

    // Made through Create and deleted by the last Release only.
    GcLeaderboard() = default;
    ~GcLeaderboard();

private:
    GameServiceScoreQuery m_Query;
    std::atomic<int> m_References { 1 };
    std::atomic<bool> m_Loading { false };
    Mutex m_Mutex;
    // Only from registration to the start of the load, within one internal call.
    MonoObject* m_ManagedSelf = nullptr;
    uint32_t m_LoadHandle = 0;
    int m_PendingLoads = 0;
    bool m_Disposed = false;
};

// The native image of GcScoreData.
struct GcScoreToMono
{
    MonoString* category;
    int32_t valueLow;
    int32_t valueHigh;
    int32_t date;
    MonoString* formattedValue;
    MonoString* playerID;
    int32_t rank;
};
static_assert(sizeof(GcScoreToMono) == 48, "GcScoreData is 48 bytes");

std::vector<std::string> ScriptingArrayToNSArray(MonoArray* strings);
void GKScoreToMono(const GameServiceRankedScore& score, GcScoreToMono& record);
// A script array of GcScoreData, one element per score; null without the script classes.
MonoArray* ScoresToScriptArray(const std::vector<GameServiceRankedScore>& scores);
// The completion of a score load: a category's scores to "ScoreLoaderCallbackWrapper", or a
// leaderboard's to its object and then "LeaderboardCallbackWrapper".
void DeliverLoadedScores(GcLeaderboard* leaderboard, const GameServiceScoreResult& result, const GameServiceError& error);
void PerformLoadScores(GcLeaderboard* leaderboard, const GameServiceScoreQuery& query);

MonoObject* GCImageToTexture2D(const GameServiceImage& image);
MonoObject* CreateEmptyUserImage();
MonoObject* CreateUserImage(const GameServiceImage* photo, const GameServiceError& error);
bool VerifyOSVersion();

// Shutdown: the kit's worker stops and the bridge lets go of its script objects.
void ShutdownGameCenter();
