// The game-service bridge and its script interface over the local kit, driven from C# on a
// temporary data folder: authentication, the queue's one call per frame, progress reports and
// the achievement cache, users and their pictures, descriptions with images, scores split in
// halves, leaderboards and their Dispose, the main-thread check and the record layouts.
#include "bindings/GameCenter/GameCenterBindings.h"

#include <mutex>
#include <thread>

#include "bindings/Debug/ServiceScriptsTestUtility.h"
#include "PlatformDependent/Linux/GameServiceKit/GameServiceKit.h"
#include "PlatformDependent/OSX/GameCenter.h"
#include "PlatformDependent/OSX/GameCenterCallbacks.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Tests/Framework/TemporaryEnvironment.h"

using namespace ServiceScripts;

namespace
{
// Gives each test a bridge that was just shut down, an enabled kit and its own data folder. Tests
// make requests through the C# class GameCenterCases, let frames pass and compare the text its
// callbacks recorded.
class GameCenterBindings : public TemporaryEnvironmentTest
{
protected:
    // Both variables are redirected because a data folder is found through XDG_DATA_HOME or,
    // failing that, under HOME. This keeps the tests away from the real user's store.
    GameCenterBindings() : TemporaryEnvironmentTest("korva-game-center", { { "HOME", "home" }, { "XDG_DATA_HOME", "data" } }) {}

    void SetUp() override
    {
        // The base class goes first: the environment has to be in place before the store folder is
        // worked out below.
        TemporaryEnvironmentTest::SetUp();
        // Clears what an earlier test in the same process may have left in the bridge.
        ShutdownGameCenter();
        GameServiceKit::SetEnabled(true);
        GameServiceKit::SetGameName("Korva Game");
        // Must use the same game name as the line above, or WriteStore would fill a folder the kit
        // does not read.
        m_StoreFolder = GameServiceStoreFolder("Korva Game");
        Call("GameCenterCases", "Begin");
    }

    void TearDown() override
    {
        // The bridge is shut down while the temporary environment still stands. The kit is then
        // enabled again because that switch outlives a test, and one test turns it off.
        ShutdownGameCenter();
        GameServiceKit::SetEnabled(true);
        TemporaryEnvironmentTest::TearDown();
    }

    // Lets the kit finish, then ends one frame.
    static void Frame()
    {
        // Waiting first makes the result repeatable: what the worker has to queue is queued before
        // the frame runs. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
        GameCenter::ExecuteGameCenterCallbacks();
    }

    // Several frames are needed when several results are queued, since one frame delivers one
    // callback.
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    // Returns what the callbacks recorded since the last Take and empties the record, so a second
    // Take without new callbacks gives an empty string.
    static std::string Take() { return MonoStringToCpp(reinterpret_cast<MonoString*>(Call("GameCenterCases", "Take"))); }

    // Mono's invoke convention applies: a reference argument is the object itself, as with the
    // board name for LoadScores, while a value type is passed by address, as with ShowBanner's
    // bool.
    static void CallWith(const char* method, void* argument)
    {
        void* arguments[] = { argument };
        Call("GameCenterCases", method, arguments, 1);
    }

    // Takes the test past authentication. Its Take also removes the authentication line, so the
    // texts compared later hold just the test's own callbacks.
    void Authenticated()
    {
        Call("GameCenterCases", "Authenticate");
        Frames(2);
        ASSERT_EQ("authenticated True @main\n", Take());
    }

    // Replaces the whole store file. A later load reads the new content, so a test can change the
    // store between two requests.
    void WriteStore(const GameServiceStore& store)
    {
        ASSERT_TRUE(CreateDirectoryRecursive(m_StoreFolder));
        ASSERT_TRUE(WriteGameServiceStore(GameServiceStorePath(m_StoreFolder), store));
    }

    static MonoArray* Strings(std::initializer_list<const char*> texts)
    {
        // The array is made with its final length, and an empty list gives an array of length 0,
        // not null.
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), texts.size());
        int i = 0;
        // References go in through mono_array_setref, which tells the collector about the store; a
        // plain write would bypass that.
        for (const char* text : texts)
            mono_array_setref(array, i++, MonoStringNew(text));
        return array;
    }

    std::string m_StoreFolder;
};

// The ID is asked of the kit and put into the expected texts, so no test depends on a fixed one.
std::string LocalID()
{
    return GameServiceKit::LocalPlayerID();
}
}

// Covers both ways authentication answers: through the queue the first time, and inside the call
// once the user is known.
TEST_F(GameCenterBindings, AuthenticationIsQueuedThenAnsweredAtOnce)
{
    ServiceLogRecorder log;
    Call("GameCenterCases", "Authenticate");
    EXPECT_EQ("", Take()) << "nothing before the frame ends";
    Frame();
    EXPECT_EQ("authenticated True @main\n", Take());
    EXPECT_NE(std::string::npos, log.PrintedText().find("User authenticated (>iOS5)\n"));
    EXPECT_NE(std::string::npos, log.PrintedText().find("The user probably does not have a profile photo set up\n"));

    // Already authenticated: the answer comes directly, inside the call.
    Call("GameCenterCases", "Authenticate");
    EXPECT_EQ("authenticated True @main\n", Take());
    // The direct answer must not be queued as well, or scripts would hear it twice.
    EXPECT_EQ(0u, GameCenter::GetQueuedCallbackCount());
    // The user has a picture of 76 x 76 although the log above says no photo is set up.
    EXPECT_EQ("True|True|" + LocalID() + "|False|76x76", MonoStringToCpp(reinterpret_cast<MonoString*>(Call("GameCenterCases", "LocalUser"))));
}

// With the kit off, Authenticate and LoadFriends answer failure inside the call, so no frame is
// run before their results are taken.
TEST_F(GameCenterBindings, WithoutTheKitAuthenticationFailsAtOnce)
{
    ServiceLogRecorder log;
    GameServiceKit::SetEnabled(false);
    Call("GameCenterCases", "Authenticate");
    EXPECT_EQ("authenticated False @main\n", Take());
    EXPECT_NE(std::string::npos, log.PrintedText().find("Warning, GameCenter is not supported on this device\n"));
    EXPECT_EQ("False|False||False|76x76", MonoStringToCpp(reinterpret_cast<MonoString*>(Call("GameCenterCases", "LocalUser"))));

    Call("GameCenterCases", "LoadFriends");
    EXPECT_EQ("friends False 0 @main\n", Take());
    EXPECT_NE(std::string::npos, log.PrintedText().find("Must authenticate first\n"));

    // Every other request is dropped without a callback.
    int64_t value = 5;
    // The number is passed by address and the string as the object, as Mono's invoke expects.
    void* score[] = { &value, MonoStringNew("board") };
    Call("GameCenterCases", "ReportScore", score, 2);
    double percent = 50.0;
    void* progress[] = { MonoStringNew("hero"), &percent };
    Call("GameCenterCases", "ReportProgress", progress, 2);
    Call("GameCenterCases", "LoadAchievements");
    Call("GameCenterCases", "LoadDescriptions");
    Call("GameCenterCases", "ResetAll");
    CallWith("LoadScores", MonoStringNew("board"));
    CallWith("LoadUsers", Strings({ "anybody" }));
    // The null in the argument array means no users were given, so the board asks for a range:
    // ranks from 1, 10 of them.
    int from = 1, count = 10, userScope = 0, timeScope = 2;
    void* arguments[] = { MonoStringNew("board"), nullptr, &from, &count, &userScope, &timeScope };
    MonoObject* board = Call("GameCenterCases", "Leaderboard", arguments, 6);
    // Three frames leave room for a late callback to show itself.
    Frames(3);
    EXPECT_EQ("", Take());
    void* boardArgument[] = { board };
    // The request was dropped, so the board must not stay in the loading state, where a script
    // waiting on it would never finish.
    EXPECT_FALSE(Unbox<bool>(Call("GameCenterCases", "Loading", boardArgument, 1)));
    // The store folder does not even exist, which shows that none of the dropped requests wrote
    // anything.
    EXPECT_FALSE(IsDirectoryCreated(m_StoreFolder));
}

// Waits and executes in separate steps instead of calling Frame, so the queue can be counted while
// both results are in it. They come out in the order they were requested.
TEST_F(GameCenterBindings, TwoResultsOfOneFrameReachScriptsInTwoFrames)
{
    Authenticated();
    int64_t value = 10;
    void* arguments[] = { &value, MonoStringNew("board") };
    Call("GameCenterCases", "ReportScore", arguments, 2);
    Call("GameCenterCases", "ResetAll");
    ASSERT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
    EXPECT_EQ(2u, GameCenter::GetQueuedCallbackCount());
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ("score 10 True @main\n", Take());
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ("reset True @main\n", Take());
    // A third frame finds nothing, so neither callback is delivered twice.
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ("", Take());
}

// The steps build on one another through the achievement cache and must stay in this order. The
// first puts hero at 50; 40 and 50 are then not higher, 100 is, and a second 100 is not.
TEST_F(GameCenterBindings, ProgressThatIsNotHigherIsNotReported)
{
    Authenticated();
    struct Step
    {
        const char* name;
        double percent;
        const char* heard;
        bool alreadyReported;
    };
    const Step steps[] = {
        { "first report loads the cache first", 50.0, "progress hero True @main\n", false },
        { "lower", 40.0, "progress hero False @main\n", true },
        { "equal", 50.0, "progress hero False @main\n", true },
        { "higher", 100.0, "progress hero True @main\n", false },
        { "complete again", 100.0, "progress hero False @main\n", true },
    };
    // The log recorder is made anew for each step, so a message from an earlier step cannot
    // satisfy a later one.
    for (const Step& step : steps)
    {
        ServiceLogRecorder log;
        double percent = step.percent;
        void* arguments[] = { MonoStringNew("hero"), &percent };
        Call("GameCenterCases", "ReportProgress", arguments, 2);
        // Two frames per step also cover the first report, which has to load the cache before it
        // can be sent.
        Frames(2);
        EXPECT_EQ(step.heard, Take()) << step.name;
        EXPECT_EQ(step.alreadyReported, log.PrintedText().find("Already reported hero\n") != std::string::npos) << step.name;
    }

    // No frame is executed here: this callback comes straight from the worker, so waiting for the
    // kit is enough. The five reports left one achievement, at 100.
    Call("GameCenterCases", "LoadAchievements");
    ASSERT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
    EXPECT_EQ("achievements 1 [hero 100 1 0 True] @worker\n", Take()) << "directly from the kit's worker";
}

// The store already has hero at 80 and the report says 60. Without loading first, the bridge would
// take 60 for news; with the cache filled it sees that 60 is not higher and answers failure.
TEST_F(GameCenterBindings, AReportBeforeAnyLoadLoadsTheAchievementsFirst)
{
    GameServiceStore store;
    store.achievements.push_back(GameServiceAchievement { "hero", 80.0, false, 1000 });
    WriteStore(store);
    Authenticated();
    ServiceLogRecorder log;
    double percent = 60.0;
    void* arguments[] = { MonoStringNew("hero"), &percent };
    Call("GameCenterCases", "ReportProgress", arguments, 2);
    Frames(2);
    EXPECT_EQ("progress hero False @main\n", Take());
    const std::string printed = log.PrintedText();
    const size_t added = printed.find("Adding to cache hero - 80.000000\n");
    const size_t looked = printed.find("Looking for hero, cache count is 1\n");
    EXPECT_NE(std::string::npos, added) << printed;
    // Positions in the log stand for time: the cache has to be filled before it is searched.
    EXPECT_LT(added, looked) << printed;
    EXPECT_NE(std::string::npos, printed.find("Already reported hero\n"));
}

// Here the cache cannot be filled, and the report ends with a log line alone. This differs from a
// report that is merely not higher, which does get a callback with failure.
TEST_F(GameCenterBindings, ProgressWithoutAuthenticationGetsNoCallback)
{
    ServiceLogRecorder log;
    double percent = 60.0;
    void* arguments[] = { MonoStringNew("hero"), &percent };
    Call("GameCenterCases", "ReportProgress", arguments, 2);
    Frames(2);
    EXPECT_EQ("", Take());
    EXPECT_NE(std::string::npos, log.PrintedText().find("Failed to populate achievement cache\n"));
}

TEST_F(GameCenterBindings, UsersArriveClearedSetAndWithPicturesBeforeTheCallback)
{
    Authenticated();
    const std::string local = LocalID();
    // Three IDs are asked for, the local one twice and an unknown one once. The unknown one is
    // left out and the duplicate kept, which gives two users.
    CallWith("LoadUsers", Strings({ local.c_str(), "somebody else", local.c_str() }));
    ASSERT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
    // The worker is done at this point, yet scripts have heard nothing; the frame below makes the
    // pictures and then calls back.
    EXPECT_EQ("", Take()) << "pictures are made on the main thread";
    GameCenter::ExecuteGameCenterCallbacks();
    // Only known players come back, each with an empty 76 x 76 picture before the callback.
    EXPECT_EQ("users 2 [" + local + " 0 76x76] [" + local + " 0 76x76] @main\n", Take());

    ServiceLogRecorder log;
    CallWith("LoadUsers", Strings({}));
    // Checked without waiting for the kit: an empty list is queued inside the call and never needs
    // the worker.
    EXPECT_EQ(1u, GameCenter::GetQueuedCallbackCount()) << "at once without players";
    Frame();
    EXPECT_EQ("users 2 [" + local + " 0 76x76] [" + local + " 0 76x76] @main\n", Take()) << "the last load's users stay";

    CallWith("LoadUsers", Strings({ "nobody" }));
    Frame();
    // A load that finds no one logs an error, but the callback still comes, with the users of the
    // last successful load.
    EXPECT_NE(std::string::npos, log.PrintedText().find("Error while loading user list\n"));
    EXPECT_EQ("users 2 [" + local + " 0 76x76] [" + local + " 0 76x76] @main\n", Take());
}

// The first load has two pictures to wait for and the second has one. With one shared count, a
// picture of one load could finish the other too early or leave it unfinished.
TEST_F(GameCenterBindings, TwoLoadsAtOnceCountTheirPicturesApart)
{
    Authenticated();
    const std::string local = LocalID();
    CallWith("LoadUsers", Strings({ local.c_str(), local.c_str() }));
    CallWith("LoadUsers", Strings({ local.c_str() }));
    ASSERT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
    GameCenter::ExecuteGameCenterCallbacks();
    // Each load finishes once, after its own pictures; scripts keep the last load's users.
    EXPECT_EQ(1u, GameCenter::GetQueuedCallbackCount());
    Frame();
    EXPECT_EQ(0u, GameCenter::GetQueuedCallbackCount());
    EXPECT_EQ("users 1 [" + local + " 0 76x76] @main\nusers 1 [" + local + " 0 76x76] @main\n", Take());
}

// The achievements callback runs script code on the kit's worker, which Mono must know as a thread
// while it does. The count before and after shows that the worker does not stay attached.
TEST_F(GameCenterBindings, DirectCallsFromTheWorkerAttachItForTheCallOnly)
{
    Authenticated();
    const int attachedBefore = GetAttachedMonoThreadCount();
    Call("GameCenterCases", "LoadAchievements");
    ASSERT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
    EXPECT_EQ("achievements 0 @worker\n", Take());
    EXPECT_EQ(attachedBefore, GetAttachedMonoThreadCount()) << "detached afterwards";
}

// An empty friends list counts as success, unlike the same request without authentication, which
// answers False 0.
TEST_F(GameCenterBindings, FriendsLoadFinishesWithoutFriends)
{
    Authenticated();
    Call("GameCenterCases", "LoadFriends");
    Frame();
    EXPECT_EQ("friends True 0 @main\n", Take());
}

// Runs without authentication, which descriptions do not need.
TEST_F(GameCenterBindings, DescriptionsArriveWithTheirImages)
{
    // One description with a 24 x 20 PNG, one whose image is missing.
    std::vector<uint8_t> pixels(24 * 20 * 4, 200);
    dynamic_array<uint8_t> png;
    // A row is 24 * 4 = 96 bytes, and 20 rows make the 1920 bytes filled above.
    ASSERT_TRUE(ConvertImageToPNGBuffer(ImageReference(24, 20, 24 * 4, kTexFormatRGBA32, pixels.data()), png));
    ASSERT_TRUE(CreateDirectoryRecursive(m_StoreFolder));
    // The file goes beside the store, because the description names its image by file name alone.
    ASSERT_TRUE(WriteBytesToFile(png.data(), (int64_t)png.size(), m_StoreFolder + "/hero.png"));

    GameServiceStore store;
    store.descriptions.push_back(GameServiceAchievementDescription { "hero", "Hero", "Won", "Win", false, 50, "hero.png" });
    store.descriptions.push_back(GameServiceAchievementDescription { "ghost", "Ghost", "Seen", "Hidden", true, 10, "" });
    WriteStore(store);

    ServiceLogRecorder log;
    Call("GameCenterCases", "LoadDescriptions");
    Frame();
    EXPECT_EQ("descriptions 2 [hero Hero Won Win 0 50 24x20] [ghost Ghost Seen Hidden 1 10 none] @main\n", Take());
    // Images are numbered from 0, so nr 1 is the second description, ghost. Its missing image does
    // not stop the description itself from arriving.
    EXPECT_NE(std::string::npos, log.PrintedText().find("Failed to load achievement image nr 1\n"));

    // Written over by an empty store: the load still succeeds and calls back with none.
    WriteStore(GameServiceStore());
    Call("GameCenterCases", "LoadDescriptions");
    Frame();
    EXPECT_EQ("descriptions 0 @main\n", Take());
    EXPECT_NE(std::string::npos, log.PrintedText().find("Achievement description loading was successful but none were returned\n"));
}

// The expected text gives the low half, the high half and then the joined value. 4294967301 is
// 2^32 + 5, hence halves 5 and 1; -3 has a high half of -1. 0x80000000 reads as negative in the
// low half, so joining must take that half as unsigned or the value would turn negative.
TEST_F(GameCenterBindings, ScoresArriveSplitIntoHalves)
{
    Authenticated();
    const std::string local = LocalID();
    const struct
    {
        const char* name;
        int64_t value;
        const char* halves;
    } cases[] = {
        { "above 2^32", 4294967301LL, "5 1 4294967301 4294967301" },
        { "negative", -3, "-3 -1 -3 -3" },
        { "high bit of the low half", 0x80000000LL, "-2147483648 0 2147483648 2147483648" },
    };
    for (const auto& row : cases)
    {
        // Each row has its own board, so the load returns one score at rank 1 whatever the earlier
        // rows reported.
        const std::string board = std::string("board ") + row.name;
        int64_t value = row.value;
        void* arguments[] = { &value, MonoStringNew(board) };
        Call("GameCenterCases", "ReportScore", arguments, 2);
        Frame();
        // Drops the line of the report's own callback, so the comparison below sees just the load.
        Take();
        CallWith("LoadScores", MonoStringNew(board));
        ASSERT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
        EXPECT_EQ("loaded 1 [" + board + " " + row.halves + " " + local + " 1 True] @worker\n", Take()) << row.name;
    }
    // An unknown board is no failure: it loads as an empty list, and the callback still comes.
    CallWith("LoadScores", MonoStringNew("no such board"));
    ASSERT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
    EXPECT_EQ("loaded 0 @worker\n", Take());
}

// Scores answer with an empty list when nobody is authenticated, where a progress report in the
// same state gets no callback.
TEST_F(GameCenterBindings, ScoresWithoutAuthenticationLoadEmpty)
{
    ServiceLogRecorder log;
    CallWith("LoadScores", MonoStringNew("board"));
    ASSERT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
    EXPECT_EQ("loaded 0 @worker\n", Take());
    EXPECT_NE(std::string::npos, log.PrintedText().find("Failed to load scores"));
}

// The other player has 900 and the local user reports 500, so they take ranks 1 and 2. The text is
// built inside the callback, so scores, local score, range and title must be set on the object
// before it runs.
TEST_F(GameCenterBindings, ALeaderboardGetsItsFieldsBeforeItsCallback)
{
    GameServiceStore store;
    store.leaderboards.push_back(GameServiceLeaderboard { "board", "Best Runs" });
    const int64_t now = (int64_t)time(nullptr);
    store.scores.push_back(GameServiceScore { "board", "other", 900, now - 100 });
    WriteStore(store);
    Authenticated();
    const std::string local = LocalID();
    int64_t value = 500;
    void* report[] = { &value, MonoStringNew("board") };
    Call("GameCenterCases", "ReportScore", report, 2);
    Frame();
    Take();

    int from = 1, count = 10, userScope = 0, timeScope = 2;
    void* arguments[] = { MonoStringNew("board"), nullptr, &from, &count, &userScope, &timeScope };
    MonoObject* board = Call("GameCenterCases", "Leaderboard", arguments, 6);
    ASSERT_NE(nullptr, board);
    // The handle keeps the board alive through the frames below, when this test's native code is
    // its only other holder.
    const uint32_t hold = mono_gchandle_new(board, false);
    ASSERT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
    EXPECT_EQ("", Take()) << "the callback is queued";
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ("leaderboard True 2 [board 900 0 900 900 other 1 True] [board 500 0 500 500 " + local + " 2 True] local True 2 range 2 title Best Runs @main\n", Take());

    // Users given: ranks 1 to 10 of all players whatever range and scope the object asks.
    count = 1;
    // The argument array points at these variables, so changing them changes what the next call
    // passes.
    userScope = 1;
    arguments[1] = Strings({ "other", local.c_str() });
    Call("GameCenterCases", "Leaderboard", arguments, 6);
    Frame();
    EXPECT_EQ("leaderboard True 2 [board 900 0 900 900 other 1 True] [board 500 0 500 500 " + local + " 2 True] local True 2 range 2 title Best Runs @main\n", Take());
    // With the local user not in the list, one score is left, there is no local score and the
    // range shrinks to 1.
    arguments[1] = Strings({ "other" });
    Call("GameCenterCases", "Leaderboard", arguments, 6);
    Frame();
    EXPECT_EQ("leaderboard True 1 [board 900 0 900 900 other 1 True] local False 0 range 1 title Best Runs @main\n", Take());
    mono_gchandle_free(hold);
}

// The live count separates the script's hold from the load's: Dispose gives up the first at once,
// and the native object goes when the second ends.
TEST_F(GameCenterBindings, DisposeWhileLoadingKeepsTheNativeLeaderboardUntilTheLoadEnds)
{
    Authenticated();
    const int liveBefore = GcLeaderboard::GetLiveCount();
    int from = 1, count = 10, userScope = 0, timeScope = 2;
    void* arguments[] = { MonoStringNew("board"), nullptr, &from, &count, &userScope, &timeScope };

    // The kit's worker is held inside another operation so the load stays pending.
    std::mutex gate;
    // Locked before the operation is started, or the worker could pass the gate before the test
    // holds it.
    gate.lock();
    // The callback runs on the worker and blocks there until the gate opens, so the leaderboard
    // load behind it cannot start. It refers to a local mutex, so the test has to wait for the kit
    // before it returns.
    GameServiceKit::LoadFriendIDs([&](const std::vector<std::string>&, const GameServiceError&) { std::lock_guard<std::mutex> wait(gate); });
    MonoObject* board = Call("GameCenterCases", "Leaderboard", arguments, 6);
    void* boardArgument[] = { board };
    EXPECT_TRUE(Unbox<bool>(Call("GameCenterCases", "Loading", boardArgument, 1)));
    EXPECT_EQ(liveBefore + 1, GcLeaderboard::GetLiveCount());
    Call("GameCenterCases", "Dispose", boardArgument, 1);
    EXPECT_EQ(liveBefore + 1, GcLeaderboard::GetLiveCount()) << "the pending load holds it";
    EXPECT_FALSE(Unbox<bool>(Call("GameCenterCases", "Loading", boardArgument, 1))) << "the handle is cleared";
    // A second Dispose finds the cleared slot and changes nothing.
    Call("GameCenterCases", "Dispose", boardArgument, 1);
    // Has to come before Frames, which waits for the kit to be idle; with the worker still held,
    // that wait would run out after ten seconds.
    gate.unlock();
    Frames(2);
    EXPECT_EQ("", Take()) << "a disposed leaderboard hears nothing";
    EXPECT_EQ(liveBefore, GcLeaderboard::GetLiveCount());
}

// Native code holds script objects the collector cannot see by itself, so each must be kept alive
// by the bridge. The test forces a collection at the two moments where a missing hold would show.
TEST_F(GameCenterBindings, TheBridgeHoldsWhatItRefersToAcrossCollections)
{
    Authenticated();
    // Comparing the ID before and after tells the same picture from a new one of equal size.
    const int image = Unbox<int>(Call("GameCenterCases", "UserImageID"));
    Call("GameCenterCases", "CollectGarbage");
    EXPECT_EQ(image, Unbox<int>(Call("GameCenterCases", "UserImageID"))) << "the cached picture";

    // A leaderboard only the pending load refers to still gets its scores.
    std::mutex gate;
    gate.lock();
    GameServiceKit::LoadFriendIDs([&](const std::vector<std::string>&, const GameServiceError&) { std::lock_guard<std::mutex> wait(gate); });
    CallWith("UnreferencedLeaderboard", MonoStringNew("board"));
    // The collection runs while the load is held back, so at that moment no script refers to the
    // leaderboard.
    Call("GameCenterCases", "CollectGarbage");
    gate.unlock();
    Frames(2);
    EXPECT_EQ("unreferenced True @main\n", Take());
}

TEST_F(GameCenterBindings, CallsOffTheMainThreadRaiseButDisposeDoesNot)
{
    ServiceLogRecorder log;
    int from = 1, count = 10, userScope = 0, timeScope = 2;
    void* arguments[] = { MonoStringNew("board"), nullptr, &from, &count, &userScope, &timeScope };
    MonoObject* board = Call("GameCenterCases", "Leaderboard", arguments, 6);
    // Lets the load finish, so no pending load keeps the native leaderboard and Dispose can free
    // it at once.
    Frames(2);
    const int live = GcLeaderboard::GetLiveCount();
    void* boardArgument[] = { board };
    const std::string result = MonoStringToCpp(reinterpret_cast<MonoString*>(Call("GameCenterCases", "OffTheMainThread", boardArgument, 1)));
    // Finding the text at position 0 means the result begins with it, and so that the refusal
    // names the call that was made.
    EXPECT_EQ(0u, result.find("Internal_Authenticate can only be called from the main thread.\nConstructors and field initializers")) << result;
    // The last five characters must be "|True"; rfind gives the position of the last match, which
    // has to be five from the end.
    EXPECT_EQ(result.size() - 5, result.rfind("|True"));
    EXPECT_EQ(live - 1, GcLeaderboard::GetLiveCount()) << "Dispose ran on the other thread";
    EXPECT_EQ(0u, GameCenter::GetQueuedCallbackCount()) << "the refused call did nothing";
}

// The cache must be emptied along with the store, so a load after the reset finds no achievements.
TEST_F(GameCenterBindings, ResetAndTheViewsThatDoNotExist)
{
    Authenticated();
    double percent = 30.0;
    void* arguments[] = { MonoStringNew("hero"), &percent };
    Call("GameCenterCases", "ReportProgress", arguments, 2);
    Frames(2);
    // Takes the progress line away so the reset's callback can be compared alone.
    Take();
    Call("GameCenterCases", "ResetAll");
    Frame();
    EXPECT_EQ("reset True @main\n", Take());
    Call("GameCenterCases", "LoadAchievements");
    ASSERT_TRUE(GameServiceKit::WaitUntilIdle(10.0));
    EXPECT_EQ("achievements 0 @worker\n", Take());

    bool show = true;
    CallWith("ShowBanner", &show);
    EXPECT_TRUE(GcAchievement::s_ShowBanner);
    Call("GameCenterCases", "ShowViews");
    // Asking for a view that does not exist gives no callback, not even after a frame.
    Frame();
    EXPECT_EQ("", Take());
}

// Reads the file itself instead of asking the bridge, so a value held only in memory would fail
// the test.
TEST_F(GameCenterBindings, ReportsSurviveInTheStoreFile)
{
    Authenticated();
    double percent = 100.0;
    void* progress[] = { MonoStringNew("hero"), &percent };
    Call("GameCenterCases", "ReportProgress", progress, 2);
    int64_t value = 77;
    void* score[] = { &value, MonoStringNew("board") };
    Call("GameCenterCases", "ReportScore", score, 2);
    // These frames cover the two callbacks and one spare. They also wait for the worker, so the
    // file is complete before it is read.
    Frames(3);

    GameServiceStore stored;
    ASSERT_TRUE(ReadGameServiceStore(GameServiceStorePath(m_StoreFolder), stored));
    ASSERT_EQ(1u, stored.achievements.size());
    EXPECT_EQ("hero", stored.achievements[0].identifier);
    EXPECT_EQ(100.0, stored.achievements[0].percentComplete);
    ASSERT_EQ(1u, stored.scores.size());
    EXPECT_EQ(77, stored.scores[0].value);
    EXPECT_EQ(LocalID(), stored.scores[0].playerID);
}

// A store that cannot be read counts as empty when loading, but a report must not then save that
// empty state over the user's file. The report answers failure and the bytes stay as they were.
TEST_F(GameCenterBindings, AMalformedStoreIsNotWrittenOver)
{
    ASSERT_TRUE(CreateDirectoryRecursive(m_StoreFolder));
    const std::string path = GameServiceStorePath(m_StoreFolder);
    ASSERT_TRUE(WriteBytesToFile("KGSSbroken", 10, path));
    // Authentication succeeds in spite of the malformed store; the report below is what fails.
    Authenticated();
    ServiceLogRecorder log;
    int64_t value = 5;
    void* score[] = { &value, MonoStringNew("board") };
    Call("GameCenterCases", "ReportScore", score, 2);
    Frame();
    EXPECT_EQ("score 5 False @main\n", Take());
    EXPECT_NE(nullptr, log.Find("is malformed; it reads as empty"));
    std::string bytes;
    ASSERT_TRUE(ReadStringFromFile(&bytes, path));
    EXPECT_EQ("KGSSbroken", bytes);
}

// Native structs are laid over these script records, so both sides must agree on the place of each
// field. A field moved or resized on one side would make the other read wrong bytes without an
// error.
TEST(GameCenterRecords, FieldsSitAtTheirOffsets)
{
    const struct
    {
        const char* className;
        const char* field;
        int offset;
    } fields[] = {
        { "GcUserProfileData", "userName", 0 },
        { "GcUserProfileData", "userID", 8 },
        { "GcUserProfileData", "isFriend", 16 },
        { "GcAchievementDescriptionData", "m_Identifier", 0 },
        { "GcAchievementDescriptionData", "m_Title", 8 },
        { "GcAchievementDescriptionData", "m_Image", 16 },
        { "GcAchievementDescriptionData", "m_AchievedDescription", 24 },
        { "GcAchievementDescriptionData", "m_UnachievedDescription", 32 },
        { "GcAchievementDescriptionData", "m_Hidden", 40 },
        { "GcAchievementDescriptionData", "m_Points", 44 },
        { "GcAchievementData", "m_Identifier", 0 },
        { "GcAchievementData", "m_PercentCompleted", 8 },
        { "GcAchievementData", "m_Completed", 16 },
        { "GcAchievementData", "m_Hidden", 20 },
        { "GcAchievementData", "m_LastReportedDate", 24 },
        { "GcScoreData", "m_Category", 0 },
        { "GcScoreData", "m_ValueLow", 8 },
        { "GcScoreData", "m_ValueHigh", 12 },
        { "GcScoreData", "m_Date", 16 },
        { "GcScoreData", "m_FormattedValue", 24 },
        { "GcScoreData", "m_PlayerID", 32 },
        { "GcScoreData", "m_Rank", 40 },
    };
    const char* kNamespace = "KorvaEngine.SocialPlatforms.GameCenter";
    for (const auto& row : fields)
    {
        MonoClass* klass = MonoTestEnvironment::Manager().GetMonoClass(row.className, kNamespace);
        ASSERT_NE(nullptr, klass) << row.className;
        // The lookup goes by name, so a renamed script field fails here too.
        MonoClassField* field = mono_class_get_field_from_name(klass, row.field);
        ASSERT_NE(nullptr, field) << row.className << "." << row.field;
        // A value type's field offsets count the boxed object's header.
        EXPECT_EQ(row.offset, (int)mono_field_get_offset(field) - 16) << row.className << "." << row.field;
    }
    // The size matters as well as the offsets, since records in an array follow one another at
    // that distance. GcScoreData's last field starts at 40 and takes 4 bytes, and alignment to 8
    // rounds 44 up to 48.
    const struct
    {
        const char* className;
        int size;
    } sizes[] = { { "GcAchievementData", 32 }, { "GcScoreData", 48 } };
    for (const auto& row : sizes)
    {
        uint32_t alignment = 0;
        EXPECT_EQ(row.size, mono_class_value_size(MonoTestEnvironment::Manager().GetMonoClass(row.className, kNamespace), &alignment)) << row.className;
    }
    MonoClass* board = MonoTestEnvironment::Manager().GetMonoClass("GcLeaderboard", kNamespace);
    ASSERT_NE(nullptr, board);
    // Here 16 is not subtracted: the leaderboard is a class, so its first field comes right after
    // the 16-byte object header.
    EXPECT_EQ(16, (int)mono_field_get_offset(mono_class_get_field_from_name(board, "m_InternalLeaderboard"))) << "the first field";
}

// The value's upper 32 bits are all ones and its lower half is 2, so the signed halves must read
// -1 and 2. A conversion that cut the score to 32 bits would still get the low half right, which
// is why both are checked.
TEST(GameCenterRecords, ScoreConversionKeepsBothHalves)
{
    GameServiceRankedScore score;
    score.score = GameServiceScore { "board", "player", (int64_t)0xFFFFFFFF00000002ULL, 1700000000 };
    score.rank = 3;
    // The braces zero the record first, so a field the conversion leaves alone reads as zero or
    // null.
    GcScoreToMono record {};
    GKScoreToMono(score, record);
    EXPECT_EQ(2, record.valueLow);
    EXPECT_EQ(-1, record.valueHigh);
    EXPECT_EQ(1700000000, record.date);
    EXPECT_EQ(3, record.rank);
    EXPECT_EQ(nullptr, record.formattedValue) << "no formatted value";
}
