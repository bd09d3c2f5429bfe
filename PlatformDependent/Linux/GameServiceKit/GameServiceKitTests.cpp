// The local game-service kit: ranking of leaderboard loads (best score per player, scopes,
// ranges, the local player's entry), operations completing in order on the kit's own thread,
// authentication needing a data folder, and reports kept in the store file.
#include "PlatformDependent/Linux/GameServiceKit/GameServiceKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Threads/Thread.h"
#include "Tests/Framework/TemporaryEnvironment.h"

namespace
{
// Checks the kit at two levels. The ranking tests call RankScores directly on a hand-made store
// with this fixed time, so their results do not depend on when they run. The fixture's tests go
// through the worker thread and the store file: they queue operations whose completions write to
// the test's locals, and read those locals only after WaitUntilIdle or Shutdown has returned. The
// kit's state is shared by the whole process, so the fixture shuts the kit down before and after
// each test.
const int64_t kNow = 1800000000;
const int64_t kDay = 24 * 60 * 60;

// Each score is there for a rule. Ann's 700 is nine days old, so the last week falls back to her
// 300. Bob and "me" tie at 500, and "me" ranks first for being a day earlier. Dan's 9000 is in
// another category and would top every list if categories were mixed.
GameServiceStore RankingStore()
{
    GameServiceStore store;
    store.leaderboards.push_back(GameServiceLeaderboard { "laps", "Fastest Laps" });
    store.scores = {
        { "laps", "ann", 300, kNow - 10 },
        { "laps", "ann", 700, kNow - 9 * kDay },
        { "laps", "bob", 500, kNow - 2 * kDay },
        { "laps", "me", 500, kNow - 3 * kDay },
        { "laps", "cy", 100, kNow - 60 },
        { "other", "dan", 9000, kNow },
    };
    return store;
}

// "player:value:rank" for each returned score.
std::string Ranked(const GameServiceScoreResult& result)
{
    std::string text;
    // The separator is chosen by whether the text is still empty, so an empty result gives "" and
    // the first entry has no leading space.
    for (const GameServiceRankedScore& score : result.scores)
        text += (text.empty() ? "" : " ") + score.score.playerID + ":" + score.formattedValue + ":" + std::to_string(score.rank);
    return text;
}

class GameServiceKitTest : public TemporaryEnvironmentTest
{
protected:
    GameServiceKitTest() : TemporaryEnvironmentTest("korva-game-service-kit", { { "HOME", "home" }, { "XDG_DATA_HOME", "data" } }) {}

    void SetUp() override
    {
        TemporaryEnvironmentTest::SetUp();
        // Forgets a player authenticated by an earlier test. Shutdown leaves the enabled flag and
        // the game name alone, so both are set below.
        GameServiceKit::Shutdown();
        GameServiceKit::SetEnabled(true);
        GameServiceKit::SetGameName("Kit Test");
    }
    void TearDown() override
    {
        // Finishes the queued operations before the base class tears the environment down, so none
        // runs on past its test.
        GameServiceKit::Shutdown();
        TemporaryEnvironmentTest::TearDown();
    }
};
}

TEST(GameServiceKitRanking, EachPlayersBestScoreInTheScopesHighestFirst)
{
    // The time scopes count back from kNow: "today" keeps ann's 300 (10 seconds old) and cy's 100
    // (60 seconds old), while bob and "me" are two and three days old. `maxRange` stays 4 in the
    // rows that only move the range, and shrinks where a scope or player list leaves players out.
    const struct
    {
        const char* name;
        int playerScope;
        int timeScope;
        int location;
        int length;
        std::vector<std::string> playerIDs;
        const char* expected;
        uint32_t maxRange;
    } cases[] = {
        { "all time, the earlier of two equal scores first", 0, 2, 1, 10, {}, "ann:700:1 me:500:2 bob:500:3 cy:100:4", 4 },
        { "the last week drops older scores", 0, 1, 1, 10, {}, "me:500:1 bob:500:2 ann:300:3 cy:100:4", 4 },
        { "today", 0, 0, 1, 10, {}, "ann:300:1 cy:100:2", 2 },
        { "a range from rank 2", 0, 2, 2, 2, {}, "me:500:2 bob:500:3", 4 },
        { "a range past the end", 0, 2, 9, 5, {}, "", 4 },
        { "a location below 1 starts at 1", 0, 2, -3, 1, {}, "ann:700:1", 4 },
        { "friends are the local player alone", 1, 2, 1, 10, {}, "me:500:1", 1 },
        { "given players only", 0, 2, 1, 10, { "cy", "bob" }, "bob:500:1 cy:100:2", 2 },
    };
    const GameServiceStore store = RankingStore();
    for (const auto& row : cases)
    {
        GameServiceScoreQuery query;
        query.category = "laps";
        query.playerScope = row.playerScope;
        query.timeScope = row.timeScope;
        query.rangeLocation = row.location;
        query.rangeLength = row.length;
        query.playerIDs = row.playerIDs;
        const GameServiceScoreResult result = GameServiceKit::RankScores(store, query, "me", kNow);
        // The row's name is added to a failure, as all rows share these lines.
        EXPECT_EQ(row.expected, Ranked(result)) << row.name;
        EXPECT_EQ(row.maxRange, result.maxRange) << row.name;
        // The title comes from the leaderboard list and not from the scores, so it is expected
        // even where the range returns nothing.
        EXPECT_EQ("Fastest Laps", result.title) << row.name;
    }
}

TEST(GameServiceKitRanking, TheLocalPlayersEntryIsFoundOutsideTheRange)
{
    GameServiceScoreQuery query;
    query.category = "laps";
    // Only ann, at rank 1, fits the range, while "me" is second. The query's defaults supply the
    // rest: everybody, all time, from rank 1.
    query.rangeLength = 1;
    const GameServiceScoreResult result = GameServiceKit::RankScores(RankingStore(), query, "me", kNow);
    EXPECT_EQ("ann:700:1", Ranked(result));
    ASSERT_TRUE(result.hasLocalPlayerScore);
    EXPECT_EQ(2, result.localPlayerScore.rank);
    EXPECT_FALSE(GameServiceKit::RankScores(RankingStore(), query, "nobody", kNow).hasLocalPlayerScore);
    query.category = "unknown";
    EXPECT_EQ("", GameServiceKit::RankScores(RankingStore(), query, "me", kNow).title);
}

TEST_F(GameServiceKitTest, OperationsCompleteInOrderOnTheKitsThread)
{
    std::mutex mutex;
    std::vector<std::string> completed;
    bool onMainThread = false;
    auto record = [&](const char* name) {
        // The completions run on the kit's thread, so the shared vector and flag are changed under
        // a lock.
        std::lock_guard<std::mutex> lock(mutex);
        completed.push_back(name);
        // Keeps the flag set once any completion has run on the main thread; a later one cannot
        // clear it.
        onMainThread = onMainThread || Thread::CurrentThreadIsMainThread();
    };
    // Queued ahead of Authenticate, so it must fail although the player is authenticated soon
    // after. The order of the queue decides this, not the timing.
    GameServiceKit::ReportScore("laps", 1, [&](const GameServiceError& error) {
        record("score before authenticating");
        EXPECT_EQ(kGameServiceErrorNotAuthenticated, error.code);
    });
    GameServiceKit::Authenticate([&](const GameServiceError& error) {
        record("authenticate");
        EXPECT_FALSE(error.Failed());
        // Started from a completion: it runs after what is queued already.
        GameServiceKit::LoadFriendIDs([&](const std::vector<std::string>& friends, const GameServiceError&) {
            record("friends");
            EXPECT_TRUE(friends.empty());
        });
    });
    GameServiceKit::ReportScore("laps", 42, [&](const GameServiceError& error) {
        record("score");
        EXPECT_FALSE(error.Failed()) << error.description;
    });
    // Covers the friends load too: it is queued before the completion that starts it has returned,
    // so the kit is not idle in between.
    ASSERT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
    // The second score is queued by this thread while the kit's thread may already be running
    // the completion that queues the friends, so those two may come either way round.
    ASSERT_EQ(completed.size(), 4u);
    EXPECT_EQ((std::vector<std::string> { "score before authenticating", "authenticate" }), std::vector<std::string>(completed.begin(), completed.begin() + 2));
    EXPECT_TRUE((completed[2] == "score" && completed[3] == "friends") || (completed[2] == "friends" && completed[3] == "score"));
    EXPECT_FALSE(onMainThread);

    GameServiceStore stored;
    ASSERT_TRUE(ReadGameServiceStore(GameServiceStorePath(GameServiceStoreFolder("Kit Test")), stored));
    // The score of 1 was refused before anything was written, so only the 42 is in the file.
    ASSERT_EQ(1u, stored.scores.size());
    EXPECT_EQ(42, stored.scores[0].value);
    EXPECT_EQ(GameServiceKit::LocalPlayerID(), stored.scores[0].playerID);
}

TEST_F(GameServiceKitTest, PlayersPhotosAndImagesOfTheLocalKit)
{
    GameServiceKit::Authenticate([](const GameServiceError&) {});
    ASSERT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
    const std::string local = GameServiceKit::LocalPlayerID();
    ASSERT_FALSE(local.empty());
    EXPECT_FALSE(GameServiceKit::LocalPlayerAlias().empty());

    std::vector<GameServicePlayer> players;
    GameServiceError playersError;
    // One known player is enough for success: the stranger is dropped without an error.
    GameServiceKit::LoadPlayers({ "stranger", local }, [&](const std::vector<GameServicePlayer>& loaded, const GameServiceError& error) {
        players = loaded;
        playersError = error;
    });
    // Starts at 0, the code for success, so the test also fails if the completion is never called.
    int photoError = 0;
    GameServiceKit::LoadPhoto(local, [&](const GameServiceImage* photo, const GameServiceError& error) {
        EXPECT_EQ(nullptr, photo);
        photoError = error.code;
    });
    int imageError = 0;
    GameServiceKit::LoadDescriptionImage("../escape.png", [&](const GameServiceImage* image, const GameServiceError& error) {
        EXPECT_EQ(nullptr, image);
        imageError = error.code;
    });
    ASSERT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
    ASSERT_EQ(1u, players.size());
    EXPECT_EQ(local, players[0].playerID);
    EXPECT_FALSE(playersError.Failed());
    EXPECT_EQ(kGameServiceErrorNoPhoto, photoError);
    EXPECT_EQ(kGameServiceErrorNoImage, imageError);
}

TEST_F(GameServiceKitTest, WithoutADataFolderOrSwitchedOffTheKitIsUnavailable)
{
    EXPECT_TRUE(GameServiceKit::IsAvailable());
    GameServiceKit::SetEnabled(false);
    EXPECT_FALSE(GameServiceKit::IsAvailable());
    GameServiceKit::SetEnabled(true);

    // Copied into strings at once, because changing the environment may invalidate the pointers
    // getenv returned.
    const std::string home = getenv("HOME");
    const std::string data = getenv("XDG_DATA_HOME");
    unsetenv("HOME");
    // With HOME unset and only a relative data path, the kit is expected to find no folder for its
    // store.
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_FALSE(GameServiceKit::IsAvailable());
    GameServiceError failed;
    GameServiceKit::Authenticate([&](const GameServiceError& error) { failed = error; });
    // The checks here are EXPECT and not ASSERT, so a failure does not leave the test before the
    // variables are restored below.
    EXPECT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
    EXPECT_TRUE(failed.Failed());
    EXPECT_FALSE(GameServiceKit::IsAuthenticated());
    EXPECT_EQ("", GameServiceKit::LocalPlayerID());
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
}

TEST_F(GameServiceKitTest, ShutdownCompletesWhatIsQueued)
{
    int completed = 0;
    // Nobody is authenticated, so each load fails, but a failed operation still calls its
    // completion and is counted.
    for (int i = 0; i < 5; ++i)
        GameServiceKit::LoadAchievements([&](const std::vector<GameServiceAchievement>&, const GameServiceError&) { ++completed; });
    // Shutdown joins the worker, so the count can be read right after it without a lock.
    GameServiceKit::Shutdown();
    EXPECT_EQ(5, completed);
    // The kit starts again on the next operation.
    GameServiceKit::LoadAchievements([&](const std::vector<GameServiceAchievement>&, const GameServiceError&) { ++completed; });
    EXPECT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
    EXPECT_EQ(6, completed);
}

TEST_F(GameServiceKitTest, ReportedPercentsAreKeptWithinZeroToHundred)
{
    GameServiceKit::Authenticate([](const GameServiceError&) {});
    const struct
    {
        const char* identifier;
        double percent;
        double stored;
    } cases[] = {
        { "above", 150.0, 100.0 },
        { "below", -5.0, 0.0 },
        { "not a number", std::nan(""), 0.0 },
        { "infinite", INFINITY, 0.0 },
        { "inside", 42.5, 42.5 },
    };
    // Each identifier is new, so each report appends an entry, and the operations run in the order
    // queued. The stored list therefore matches the rows index by index, which the loop below
    // relies on.
    for (const auto& row : cases)
        GameServiceKit::ReportAchievement(row.identifier, row.percent, [](const GameServiceError& error) { EXPECT_FALSE(error.Failed()); });
    ASSERT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
    GameServiceStore stored;
    ASSERT_TRUE(ReadGameServiceStore(GameServiceStorePath(GameServiceStoreFolder("Kit Test")), stored));
    ASSERT_EQ(5u, stored.achievements.size());
    for (size_t i = 0; i < stored.achievements.size(); ++i)
    {
        EXPECT_EQ(cases[i].identifier, stored.achievements[i].identifier);
        EXPECT_EQ(cases[i].stored, stored.achievements[i].percentComplete) << cases[i].identifier;
    }
}
