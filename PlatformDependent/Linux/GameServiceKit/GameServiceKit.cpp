// The local game-service kit: a worker thread that runs each operation against the game's
// store file and calls its completion there.
#include "PlatformDependent/Linux/GameServiceKit/GameServiceKit.h"

#include "Runtime/File/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

namespace
{
// Images larger than this are not photos or achievement images.
const int64_t kMaxImageBytes = 16 * 1024 * 1024;
// 86,400 seconds, the unit of the time scopes in RankScores. "Today" is therefore the last 24
// hours and not the calendar day.
const int64_t kSecondsPerDay = 24 * 60 * 60;

// What callers and the worker share, guarded by `mutex`. That mutex is not recursive, so code
// holding it must not call another locking method, such as GetGameName, or run a completion.
struct KitState
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()> > operations;
    std::thread worker;
    // Asks the worker to leave once the queue is empty; what is queued already still runs.
    bool stopping = false;
    // Operations taken off the queue but not finished. Without this count the kit would look idle
    // while its last operation still runs.
    int running = 0;
    bool enabled = true;
    bool authenticated = false;
    std::string gameName = "Korva Game";

    // A worker still running at exit is left to the process's end rather than ending it.
    ~KitState()
    {
        if (worker.joinable())
            worker.detach();
    }
};

// A function-local static is built on first use, and safely when two threads arrive together.
KitState& State()
{
    static KitState s_State;
    return s_State;
}

// Runs operations from the front of the queue, holding the lock except while one runs.
void WorkerLoop()
{
    KitState& state = State();
    std::unique_lock<std::mutex> lock(state.mutex);
    for (;;)
    {
        state.wake.wait(lock, [&] { return state.stopping || !state.operations.empty(); });
        // The wait ends with an empty queue only when stopping, so a stop takes effect after the
        // queue has drained.
        if (state.operations.empty())
            return;
        // Taken off the queue before it runs, because the operation may itself post another and
        // change the deque.
        std::function<void()> operation = std::move(state.operations.front());
        state.operations.pop_front();
        ++state.running;
        // Operations and their completions call methods that take the same mutex, such as
        // IsAuthenticated and Post, and would deadlock if it were still held.
        lock.unlock();
        operation();
        lock.lock();
        --state.running;
        // An operation posted by a completion is already in the queue here, so waiters are not
        // woken until that one has run too.
        if (state.operations.empty() && state.running == 0)
            state.idle.notify_all();
    }
}

// Operations started from a completion run after it, in order.
void Post(std::function<void()> operation)
{
    KitState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The worker starts with the first operation, and again with the first one after Shutdown,
    // which leaves `state.worker` empty.
    if (!state.worker.joinable())
    {
        state.stopping = false;
        state.worker = std::thread(&WorkerLoop);
    }
    state.operations.push_back(std::move(operation));
    state.wake.notify_one();
}

GameServiceError MakeError(int code, const std::string& description)
{
    GameServiceError error;
    error.code = code;
    error.description = description;
    return error;
}

std::string StoreFolder()
{
    return GameServiceStoreFolder(GameServiceKit::GetGameName());
}

// A store that cannot be read whole is never written over: what is in it stays for a later fix.
bool ReadStore(GameServiceStore& store, std::string& path, GameServiceError& error)
{
    const std::string folder = StoreFolder();
    if (folder.empty())
    {
        error = MakeError(kGameServiceErrorStore, "There is no user data folder for the game service store");
        return false;
    }
    // Handed back so that WriteStore saves to the file that was read, even if the game's name
    // changes in between.
    path = GameServiceStorePath(folder);
    if (!ReadGameServiceStore(path, store))
    {
        error = MakeError(kGameServiceErrorStore, "The game service store could not be read");
        return false;
    }
    return true;
}

bool WriteStore(const GameServiceStore& store, const std::string& path, GameServiceError& error)
{
    // The folder has to exist before the file can be written; if creating it fails, the write is
    // not tried.
    if (!CreateDirectoryRecursive(DeleteLastPathNameComponent(path)) || !WriteGameServiceStore(path, store))
    {
        error = MakeError(kGameServiceErrorStore, "The game service store could not be written");
        return false;
    }
    return true;
}

int64_t Now()
{
    return (int64_t)time(nullptr);
}

// The store as the local player's operations see it: an error when nobody is authenticated.
bool ReadPlayerStore(GameServiceStore& store, std::string& path, GameServiceError& error)
{
    if (!GameServiceKit::IsAuthenticated())
    {
        error = MakeError(kGameServiceErrorNotAuthenticated, "The local player is not authenticated");
        return false;
    }
    return ReadStore(store, path, error);
}

// A change of the local player's store: read whole, changed, written back, then completed.
void PostStoreChange(std::function<void(GameServiceStore&)> change, GameServiceKit::Completion completion)
{
    // Read, change and write form one operation, so two queued changes cannot interleave and lose
    // each other's update. A failed read skips the change and the write, but the completion is
    // still called.
    Post([change, completion] {
        GameServiceStore store;
        std::string path;
        GameServiceError error;
        if (ReadPlayerStore(store, path, error))
        {
            change(store);
            // The result can be ignored, as a failure is already described in `error`.
            WriteStore(store, path, error);
        }
        completion(error);
    });
}

// The casts come before the shifts because a byte promotes to signed int, where 0x80 or more
// shifted by 24 overflows. Bytes 00 00 01 2C give 256 + 44 = 300.
uint32_t BigEndian32(const uint8_t* bytes)
{
    return ((uint32_t)bytes[0] << 24) | ((uint32_t)bytes[1] << 16) | ((uint32_t)bytes[2] << 8) | bytes[3];
}

// The PNG's size from its header chunk; false for bytes that are not a PNG.
bool ReadPngImage(const std::string& path, GameServiceImage& image)
{
    static const uint8_t kSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    const int64_t length = GetFileLength(path);
    // 24 bytes reach the end of the height: 8 of signature, then 4 each of chunk length, chunk
    // type, width and height. This makes the fixed offsets below valid, and the upper bound is
    // tested before the buffer is allocated.
    if (length < 24 || length > kMaxImageBytes)
        return false;
    image.png.resize((size_t)length);
    if (!ReadFromFile(path, image.png.data(), length))
        return false;
    const uint8_t* bytes = image.png.data();
    if (memcmp(bytes, kSignature, 8) != 0 || memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t width = BigEndian32(bytes + 16);
    const uint32_t height = BigEndian32(bytes + 20);
    // Bounding the unsigned values first keeps the casts to int below from changing them.
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return false;
    image.width = (int)width;
    image.height = (int)height;
    return true;
}
}

bool GameServiceKit::IsAvailable()
{
    KitState& state = State();
    {
        // The inner block releases the lock before StoreFolder, which takes it again through
        // GetGameName.
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.enabled)
            return false;
    }
    return !StoreFolder().empty();
}

void GameServiceKit::SetEnabled(bool enabled)
{
    KitState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.enabled = enabled;
    // Switching the kit on again does not bring the player back; Authenticate has to run again.
    if (!enabled)
        state.authenticated = false;
}

void GameServiceKit::SetGameName(const std::string& name)
{
    KitState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.gameName = name;
}

std::string GameServiceKit::GetGameName()
{
    KitState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The copy is made under the lock; a reference could be read while SetGameName changes the
    // string.
    return state.gameName;
}

bool GameServiceKit::IsAuthenticated()
{
    KitState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.authenticated;
}

std::string GameServiceKit::LocalPlayerID()
{
    if (!IsAuthenticated())
        return std::string();
    // Built from the user id, so scores stored in an earlier run still match the same user: id
    // 1000 gives "local:1000".
    return "local:" + std::to_string((unsigned long)getuid());
}

std::string GameServiceKit::LocalPlayerAlias()
{
    if (!IsAuthenticated())
        return std::string();
    char buffer[4096];
    passwd entry;
    passwd* found = nullptr;
    // The entry's strings lie in `buffer`, so the name is copied into the returned string before
    // the buffer goes. A failed look-up, a missing entry and an empty name all end in "Player".
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0')
        return found->pw_name;
    return "Player";
}

void GameServiceKit::Authenticate(Completion completion)
{
    Post([completion] {
        GameServiceError error;
        // Checked when the operation runs, not when it is queued, so a SetEnabled call in between
        // counts.
        if (!IsAvailable())
            error = MakeError(kGameServiceErrorUnknown, "The game service is not available");
        else
        {
            KitState& state = State();
            // Held only to the end of this block, as the completion may call methods that take it.
            std::lock_guard<std::mutex> lock(state.mutex);
            state.authenticated = true;
        }
        completion(error);
    });
}

void GameServiceKit::LoadFriendIDs(std::function<void(const std::vector<std::string>&, const GameServiceError&)> completion)
{
    Post([completion] {
        const std::vector<std::string> none;
        completion(none, IsAuthenticated() ? GameServiceError() : MakeError(kGameServiceErrorNotAuthenticated, "The local player is not authenticated"));
    });
}

void GameServiceKit::LoadPlayers(const std::vector<std::string>& playerIDs, std::function<void(const std::vector<GameServicePlayer>&, const GameServiceError&)> completion)
{
    Post([playerIDs, completion] {
        std::vector<GameServicePlayer> players;
        const std::string local = LocalPlayerID();
        for (const std::string& playerID : playerIDs)
        {
            // An empty `local` means nobody is authenticated: nothing matches and the load ends
            // with the unknown-player error. An ID asked for twice comes back twice.
            if (!local.empty() && playerID == local)
                players.push_back(GameServicePlayer { local, LocalPlayerAlias(), false });
        }
        GameServiceError error;
        if (players.empty())
            error = MakeError(kGameServiceErrorUnknownPlayer, "None of the players is known");
        completion(players, error);
    });
}

void GameServiceKit::LoadPhoto(const std::string&, std::function<void(const GameServiceImage*, const GameServiceError&)> completion)
{
    Post([completion] { completion(nullptr, MakeError(kGameServiceErrorNoPhoto, "The player has no photo")); });
}

void GameServiceKit::LoadAchievementDescriptions(std::function<void(const std::vector<GameServiceAchievementDescription>&, const GameServiceError&)> completion)
{
    Post([completion] {
        GameServiceStore store;
        std::string path;
        GameServiceError error;
        // Uses ReadStore and not ReadPlayerStore, so descriptions load without an authenticated
        // player.
        ReadStore(store, path, error);
        completion(store.descriptions, error);
    });
}

void GameServiceKit::LoadDescriptionImage(const std::string& imageFile, std::function<void(const GameServiceImage*, const GameServiceError&)> completion)
{
    Post([imageFile, completion] {
        const std::string path = GameServiceImagePath(StoreFolder(), imageFile);
        GameServiceImage image;
        if (path.empty() || !ReadPngImage(path, image))
        {
            completion(nullptr, MakeError(kGameServiceErrorNoImage, "The achievement has no readable image"));
            return;
        }
        // The image is a local, so the pointer is valid only during the call; a completion has to
        // copy what it keeps.
        completion(&image, GameServiceError());
    });
}

void GameServiceKit::LoadAchievements(std::function<void(const std::vector<GameServiceAchievement>&, const GameServiceError&)> completion)
{
    Post([completion] {
        GameServiceStore store;
        std::string path;
        GameServiceError error;
        ReadPlayerStore(store, path, error);
        completion(error.Failed() ? std::vector<GameServiceAchievement>() : store.achievements, error);
    });
}

void GameServiceKit::ReportAchievement(const std::string& identifier, double percent, Completion completion)
{
    PostStoreChange([identifier, percent](GameServiceStore& store) {
        auto found = std::find_if(store.achievements.begin(), store.achievements.end(),
            [&](const GameServiceAchievement& achievement) { return achievement.identifier == identifier; });
        if (found == store.achievements.end())
        {
            store.achievements.push_back(GameServiceAchievement());
            // push_back may move the elements and invalidate `found`, so it is taken anew.
            found = store.achievements.end() - 1;
            found->identifier = identifier;
            for (const GameServiceAchievementDescription& description : store.descriptions)
            {
                // The hidden flag is copied only when the achievement is first reported; later
                // reports leave it as stored.
                if (description.identifier == identifier)
                    found->hidden = description.hidden;
            }
        }
        // Finiteness is tested first because NaN would pass through max and min unchanged. NaN and
        // both infinities become 0, while 150 becomes 100 and -5 becomes 0.
        found->percentComplete = std::isfinite(percent) ? std::min(std::max(percent, 0.0), 100.0) : 0.0;
        found->lastReported = Now();
    }, completion);
}

void GameServiceKit::ResetAchievements(Completion completion)
{
    PostStoreChange([](GameServiceStore& store) { store.achievements.clear(); }, completion);
}

void GameServiceKit::ReportScore(const std::string& category, int64_t value, Completion completion)
{
    // Scores are appended, never replaced; RankScores picks each player's best. The player and the
    // time are those of the moment the operation runs.
    PostStoreChange([category, value](GameServiceStore& store) { store.scores.push_back(GameServiceScore { category, LocalPlayerID(), value, Now() }); }, completion);
}

GameServiceScoreResult GameServiceKit::RankScores(const GameServiceStore& store, const GameServiceScoreQuery& query, const std::string& localPlayerID, int64_t now)
{
    GameServiceScoreResult result;
    for (const GameServiceLeaderboard& leaderboard : store.leaderboards)
    {
        if (leaderboard.category == query.category)
            result.title = leaderboard.title;
    }
    // With now = 1,800,000,000, scope 0 starts at 1,799,913,600 and scope 1 at 1,799,395,200; a
    // score dated exactly then still counts. Other scopes use the smallest value, so no date is
    // too old.
    const int64_t oldest = query.timeScope == 0 ? now - kSecondsPerDay : query.timeScope == 1 ? now - 7 * kSecondsPerDay : INT64_MIN;

    // Each player's best score in the scopes; the earlier of two equal scores ranks first.
    std::vector<GameServiceScore> best;
    for (const GameServiceScore& score : store.scores)
    {
        if (score.category != query.category || score.date < oldest)
            continue;
        if (query.playerScope == 1 && score.playerID != localPlayerID)
            continue;
        // An empty list means no restriction, not an empty result.
        if (!query.playerIDs.empty() && std::find(query.playerIDs.begin(), query.playerIDs.end(), score.playerID) == query.playerIDs.end())
            continue;
        auto found = std::find_if(best.begin(), best.end(), [&](const GameServiceScore& kept) { return kept.playerID == score.playerID; });
        if (found == best.end())
            best.push_back(score);
        else if (score.value > found->value || (score.value == found->value && score.date < found->date))
            *found = score;
    }
    std::stable_sort(best.begin(), best.end(), [](const GameServiceScore& a, const GameServiceScore& b) {
        // Players equal in both value and date compare as equal, and the stable sort keeps them in
        // the order they first appeared in the store.
        return a.value != b.value ? a.value > b.value : a.date < b.date;
    });
    // Counted before the range is applied, so it can exceed the number of scores returned.
    result.maxRange = (uint32_t)best.size();

    // Turns 1-based ranks into a half-open index range: location 2 with length 2 gives first = 1
    // and end = 3, ranks 2 and 3. A location below 1 counts as 1, a negative length as 0, and 64
    // bits keep the sum from overflowing.
    const int64_t first = std::max(query.rangeLocation, 1) - 1;
    const int64_t end = first + std::max(query.rangeLength, 0);
    for (size_t i = 0; i < best.size(); ++i)
    {
        GameServiceRankedScore ranked { best[i], std::to_string((long long)best[i].value), (int)i + 1 };
        if ((int64_t)i >= first && (int64_t)i < end)
            result.scores.push_back(ranked);
        // The loop runs over all ranked players and not just the range, so the local player's
        // entry is found wherever it ranks.
        if (!localPlayerID.empty() && best[i].playerID == localPlayerID)
        {
            result.hasLocalPlayerScore = true;
            result.localPlayerScore = ranked;
        }
    }
    return result;
}

void GameServiceKit::LoadScores(const GameServiceScoreQuery& query, std::function<void(const GameServiceScoreResult&, const GameServiceError&)> completion)
{
    Post([query, completion] {
        GameServiceStore store;
        std::string path;
        GameServiceError error;
        ReadPlayerStore(store, path, error);
        completion(error.Failed() ? GameServiceScoreResult() : RankScores(store, query, LocalPlayerID(), Now()), error);
    });
}

bool GameServiceKit::WaitUntilIdle(double seconds)
{
    KitState& state = State();
    std::unique_lock<std::mutex> lock(state.mutex);
    // An idle kit returns at once, as the condition is tested before waiting. Called from a
    // completion this can only time out, since that operation still counts as running.
    return state.idle.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return state.operations.empty() && state.running == 0; });
}

void GameServiceKit::Shutdown()
{
    KitState& state = State();
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.stopping = true;
        state.wake.notify_all();
        // Moving the thread out under the lock leaves the member empty, which is how Post knows to
        // start a new worker.
        worker = std::move(state.worker);
    }
    // Joined without the lock, because the worker needs it to drain the queue.
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
        worker.join();
    else if (worker.joinable())
        worker.detach();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.stopping = false;
    state.authenticated = false;
}
