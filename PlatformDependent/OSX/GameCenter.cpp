// The game-service bridge over the local kit. Kit completions run on the kit's worker thread:
// results go to scripts from there (attached to the script domain) or through the queue, and
// photos and images become textures on the main thread, where engine objects are made.
#include "PlatformDependent/OSX/GameCenter.h"

#include <map>
#include <memory>
#include <mutex>

#include "PlatformDependent/OSX/GameCenterCallbacks.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// A user picture without a photo.
const int kEmptyUserImageSize = 76;

// Script code reads this record by layout, so field order and sizes must stay in step with the
// script struct. With 8-byte pointers the two strings fill bytes 0 to 15, isFriend 16 to 19, four
// bytes pad, and image starts at 24, which makes 32.
struct GcUserProfileToMono
{
    MonoString* userName;
    MonoString* userID;
    int32_t isFriend;
    MonoObject* image;
};
static_assert(sizeof(GcUserProfileToMono) == 32, "GcUserProfileData is 32 bytes");

// Five 8-byte references come first and the two 32-bit fields last, so there is no padding: 40 + 8
// = 48. Moving an int32_t between the references would shift the fields behind it.
struct GcAchievementDescriptionToMono
{
    MonoString* identifier;
    MonoString* title;
    MonoObject* image;
    MonoString* achievedDescription;
    MonoString* unachievedDescription;
    int32_t hidden;
    int32_t points;
};
static_assert(sizeof(GcAchievementDescriptionToMono) == 48, "GcAchievementDescriptionData is 48 bytes");

// The fields take 8 + 8 + 4 + 4 + 4 = 28 bytes; 8-byte alignment rounds that up to 32. The rounded
// size is also the stride between array elements in LoadAchievements.
struct GcAchievementToMono
{
    MonoString* identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
};
static_assert(sizeof(GcAchievementToMono) == 32, "GcAchievementData is 32 bytes");

GcLocalUser* s_Instance = nullptr;

// The achievements known to have been reported, by identifier; absent until loaded once.
std::mutex s_AchievementCacheMutex;
// Null and empty differ: null means no load has succeeded yet, so a report loads first; an empty
// map means the kit knew no achievements, and a report adds its own entry. Access only with
// s_AchievementCacheMutex held.
std::unique_ptr<std::map<std::string, GameServiceAchievement> > s_AchievementCache;

// Raised by Create and lowered by the destructor. It is atomic because the last Release can come
// from a kit completion on another thread.
std::atomic<int> s_LiveLeaderboards { 0 };

// Each load counts its own images, so two loads at once keep their counts apart.
struct LoadCounter
{
    explicit LoadCounter(int total) : expected(total) {}
    const int expected;
    // Needs no atomic: it is raised only inside work given to RunOnMainThread.
    int received = 0;
};

// Without the kit a request is dropped: no callback comes, as scripts of a machine without
// game services expect.
bool KitMissing()
{
    return !GameServiceKit::IsAvailable();
}

// Null while there is no script manager; callers then pass a null class to NewRecordArray and get
// no array.
const CommonScriptingClasses* Classes()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// GameKit gives no value for missing text: scripts see null.
MonoString* OptionalString(const std::string& text)
{
    return text.empty() ? nullptr : MonoStringNew(text);
}

// A null class gives null, while a count of 0 gives a real, empty array, so callers can tell "no
// classes" from "no results". The array is made in the calling thread's current domain, so a kit
// thread must be attached first.
MonoArray* NewRecordArray(ScriptingClassPtr klass, size_t count)
{
    if (klass == nullptr)
        return nullptr;
    return InScriptRunningState([&] { return mono_array_new(mono_domain_get(), klass, (uintptr_t)count); });
}

template<class Element>
Element* RecordAt(MonoArray* array, size_t index)
{
    // Gives the address of a record stored inline in the array. Neither index nor type is checked:
    // sizeof(Element) must equal the script element size, or later records land in the wrong
    // place. Index 2 of a 32-byte record is 64 bytes past the first.
    return reinterpret_cast<Element*>(mono_array_addr_with_size(array, sizeof(Element), index));
}

template<class Field>
void StoreReference(Field** slot, Field* value)
{
    // The collector must be told of references written into heap objects from native code; a plain
    // assignment could let it miss the string and free it. Numbers in the same records need no
    // barrier, nor do records on the native stack.
    mono_gc_wbarrier_generic_store(reinterpret_cast<void*>(slot), reinterpret_cast<MonoObject*>(value));
}

void CallInstance(MonoObject* object, const char* name, void** arguments, int count)
{
    GameCenter::CallByName(mono_object_get_class(object), object, name, arguments, count);
}

void TriggerUsersCallback(bool friends)
{
    if (friends)
        GameCenter::TriggerCallbackOnMainThread("TriggerFriendsCallbackWrapper", 1);
    else
        GameCenter::TriggerCallbackOnMainThread("TriggerUsersCallbackWrapper");
}

// Scripts get the calls in a fixed order: a clear with the count, which sizes their list, then a
// record per index, then a picture for the same index, and the finishing callback once the last
// picture is in. For 3 users that is ClearUsers(3), SetUser for 0 to 2, and TriggerUsersCallback
// after the third photo completion.
void ProcessUsers(const std::vector<GameServicePlayer>& players, bool friends)
{
    GcScriptThreadScope attached;
    const int count = (int)players.size();
    GameCenter::TriggerCallback(friends ? "ClearFriends" : "ClearUsers", count);
    // The finishing callback hangs on the last photo, and with no users no photo would ever
    // complete.
    if (count == 0)
    {
        TriggerUsersCallback(friends);
        return;
    }
    // Shared by the photo completions, which may run after this function has returned; the last
    // one to go frees it.
    std::shared_ptr<LoadCounter> photos = std::make_shared<LoadCounter>(count);
    for (int i = 0; i < count; ++i)
    {
        // Zeroed, so image stays null here; the picture follows later under the same index.
        GcUserProfileToMono record {};
        record.userName = OptionalString(players[i].alias);
        record.userID = OptionalString(players[i].playerID);
        record.isFriend = players[i].isFriend ? 1 : 0;
        GameCenter::TriggerCallback(friends ? "SetFriends" : "SetUser", &record, i);
        GameServiceKit::LoadPhoto(players[i].playerID, [photos, friends, i](const GameServiceImage* photo, const GameServiceError& error) {
            const bool hasPhoto = photo != nullptr;
            // The queued work may run after this completion has returned, so it carries its own
            // copy instead of the kit's pointer. hasPhoto travels along because an empty copy
            // alone doesn't say whether there was a photo.
            GameServiceImage copy = hasPhoto ? *photo : GameServiceImage();
            GameCenter::RunOnMainThread([photos, friends, i, hasPhoto, copy, error] {
                MonoObject* image = CreateUserImage(hasPhoto ? &copy : nullptr, error);
                GameCenter::TriggerCallback(friends ? "SetFriendImage" : "SetUserImage", image, i);
                // Failed photos count too, as CreateUserImage falls back to an empty picture for
                // them. Skipping them would leave the count short and the finishing callback would
                // never come.
                if (++photos->received == photos->expected)
                    TriggerUsersCallback(friends);
            });
        });
    }
}

// Loads the players for the IDs; without IDs the load is over at once.
void LoadUsersWithCondition(const std::vector<std::string>& playerIDs, bool friends)
{
    if (playerIDs.empty())
    {
        TriggerUsersCallback(friends);
        return;
    }
    GameServiceKit::LoadPlayers(playerIDs, [friends](const std::vector<GameServicePlayer>& players, const GameServiceError& error) {
        // An error and an empty answer end alike: no records are sent, but the finishing callback
        // still comes, so scripts are not left waiting.
        if (!error.Failed() && !players.empty())
            ProcessUsers(players, friends);
        else
        {
            printf_console("Error while loading user list\n");
            TriggerUsersCallback(friends);
        }
    });
}

// Declared ahead because this function and PopulateCacheAndReport call each other. The round trip
// ends because a successful load sets the cache before it reports again.
void ReportProgressWithIdentifier(const std::string& identifier, double percent);

// The first report fills the cache from the kit and then reports.
void PopulateCacheAndReport(const std::string& identifier, double percent)
{
    GameServiceKit::LoadAchievements([identifier, percent](const std::vector<GameServiceAchievement>& achievements, const GameServiceError& error) {
        if (error.Failed())
        {
            printf_console("Failed to populate achievement cache\n");
            return;
        }
        {
            // The inner scope drops the lock before the report below, which takes the same
            // non-recursive mutex; still holding it there would deadlock.
            std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
            s_AchievementCache.reset(new std::map<std::string, GameServiceAchievement>());
            for (const GameServiceAchievement& achievement : achievements)
            {
                printf_console("Adding to cache %s - %f\n", achievement.identifier.c_str(), achievement.percentComplete);
                (*s_AchievementCache)[achievement.identifier] = achievement;
            }
        }
        ReportProgressWithIdentifier(identifier, percent);
    });
}

// Sends a report only if it raises the known progress. With 40 cached, a report of 60 is stored
// and sent; a following 50 is not sent and scripts get 0 from ProgressCallbackWrapper. An
// identifier not in the cache is added and sent whatever its percent.
void ReportProgressWithIdentifier(const std::string& identifier, double percent)
{
    bool report = false;
    {
        // A unique_lock, since the branch for a missing cache must unlock early: the completion of
        // the load it starts takes this mutex as well.
        std::unique_lock<std::mutex> lock(s_AchievementCacheMutex);
        if (s_AchievementCache == nullptr)
        {
            lock.unlock();
            PopulateCacheAndReport(identifier, percent);
            return;
        }
        printf_console("Looking for %s, cache count is %d\n", identifier.c_str(), (int)s_AchievementCache->size());
        auto found = s_AchievementCache->find(identifier);
        if (found != s_AchievementCache->end())
        {
            // The first test makes 100 final: with 100 cached, even a report of 120 is held back,
            // which the second test alone would let through.
            if (found->second.percentComplete >= 100.0 || found->second.percentComplete >= percent)
                printf_console("Already reported %s\n", identifier.c_str());
            else
            {
                // Stored before the kit answers, so an equal report made while this one is under
                // way is not sent twice.
                found->second.percentComplete = percent;
                report = true;
            }
        }
        else
        {
            // The kit always shows no banner; the choice is kept with the achievement.
            GameServiceAchievement created;
            created.identifier = identifier;
            created.percentComplete = percent;
            (*s_AchievementCache)[identifier] = created;
            report = true;
        }
    }
    // The decision is carried out of the locked block in a flag, so neither the kit nor the script
    // callback is called with the cache mutex held.
    if (!report)
    {
        GameCenter::TriggerCallbackOnMainThread("ProgressCallbackWrapper", 0);
        return;
    }
    printf_console("Reporting achievement %s, with %f\n", identifier.c_str(), percent);
    GameServiceKit::ReportAchievement(identifier, percent, [](const GameServiceError& error) {
        GameCenter::TriggerCallbackOnMainThread("ProgressCallbackWrapper", error.Failed() ? 0 : 1);
    });
}

// Runs after SetScores and before the leaderboard callback is queued, so scripts find the local
// score, range and title already set. The object must not be null. Without a local score
// SetLocalScore is not called at all.
void PopulateManagedFields(MonoObject* object, const GameServiceScoreResult& result)
{
    if (result.hasLocalPlayerScore)
    {
        GcScoreToMono local {};
        GKScoreToMono(result.localPlayerScore, local);
        void* arguments[] = { &local };
        CallInstance(object, "SetLocalScore", arguments, 1);
    }
    else
        printf_console("No local player score found\n");
    // A local copy, because mono_value_box takes a non-const pointer and the result is const. The
    // box holds its own copy of the value.
    uint32_t maxRange = result.maxRange;
    MonoObject* boxed = InScriptRunningState([&] { return mono_value_box(mono_domain_get(), mono_get_uint32_class(), &maxRange); });
    void* rangeArguments[] = { boxed };
    CallInstance(object, "SetMaxRange", rangeArguments, 1);
    void* titleArguments[] = { OptionalString(result.title) };
    CallInstance(object, "SetTitle", titleArguments, 1);
}
}

// ---- local user ----

GcLocalUser::GcLocalUser()
{
    GameCenter::CaptureScriptDomain();
    // Each game keeps its own store, named for its company and product.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        GameServiceKit::SetGameName(settings->GetCompanyName() + "." + settings->GetProductName());
    SetGameCenterSupported();
}

GcLocalUser::~GcLocalUser()
{
    // Frees the runtime handle; otherwise it would keep the picture from being collected after
    // this object is gone.
    SetUserImage(nullptr);
}

GcLocalUser* GcLocalUser::GetInstance()
{
    // Made on first use without a lock, so the first call must not race with another.
    if (s_Instance == nullptr)
        s_Instance = KORVA_NEW(GcLocalUser, kMemScriptManager)();
    return s_Instance;
}

void GcLocalUser::ReleaseInstance()
{
    if (s_Instance != nullptr)
        KORVA_DELETE(s_Instance, kMemScriptManager);
}

void GcLocalUser::SetGameCenterSupported()
{
    // Asked once and remembered: the getters, Authenticate and LoadFriends go by this flag, so a
    // change in availability shows only after another call here.
    m_Supported = GameServiceKit::IsAvailable();
    if (!m_Supported)
        printf_console("Warning, GameCenter is not supported on this device\n");
}

bool GcLocalUser::GetAuthenticated() const
{
    return m_Supported && GameServiceKit::IsAuthenticated();
}

bool GcLocalUser::GetIsUnderage() const
{
    return m_Supported && GameServiceKit::IsUnderage();
}

std::string GcLocalUser::GetUserName() const
{
    return m_Supported ? GameServiceKit::LocalPlayerAlias() : std::string();
}

std::string GcLocalUser::GetUserID() const
{
    return m_Supported ? GameServiceKit::LocalPlayerID() : std::string();
}

// The cached picture counts only while the player is authenticated. In the other cases each call
// makes a new empty picture and puts it in the cache in place of the old one. Because it can make
// a texture, it belongs on the main thread.
MonoObject* GcLocalUser::GetUserImage()
{
    if (m_Supported && GetAuthenticated() && m_UserImageHandle != 0)
    {
        if (MonoObject* cached = mono_gchandle_get_target(m_UserImageHandle))
            return cached;
    }
    MonoObject* image = CreateEmptyUserImage();
    SetUserImage(image);
    return image;
}

void GcLocalUser::SetUserImage(MonoObject* image)
{
    // The old handle goes first, or each new picture would leave one behind that keeps its object
    // alive for good. Handle 0 means nothing is cached.
    if (m_UserImageHandle != 0)
        mono_gchandle_free(m_UserImageHandle);
    // The false asks for a handle that does not pin: it keeps the object alive but lets the
    // collector move it, so readers must fetch the target anew each time and not keep the pointer.
    m_UserImageHandle = image != nullptr ? mono_gchandle_new(image, false) : 0;
}

// The two cases known at once are answered directly within this call; the answer of a real sign-in
// comes later through the queue.
void GcLocalUser::Authenticate()
{
    if (!m_Supported)
    {
        GameCenter::TriggerCallback("AuthenticateCallbackWrapper", 0);
        return;
    }
    if (GetAuthenticated())
    {
        GameCenter::TriggerCallback("AuthenticateCallbackWrapper", 1);
        return;
    }
    GameServiceKit::Authenticate([](const GameServiceError& error) {
        // The kit's state decides, not the error, which serves only for the log.
        if (!GameServiceKit::IsAuthenticated())
        {
            printf_console("Failed to authenticate local user %s\n", error.description.c_str());
            GameCenter::TriggerCallbackOnMainThread("AuthenticateCallbackWrapper", 0);
            return;
        }
        printf_console("User authenticated (>iOS5)\n");
        // The photo is loaded before success is announced, so GetUserImage already has the picture
        // when scripts hear 1. A missing photo does not turn the sign-in into a failure: an empty
        // picture is cached and 1 is sent all the same.
        GameServiceKit::LoadPhoto(GameServiceKit::LocalPlayerID(), [](const GameServiceImage* photo, const GameServiceError& photoError) {
            const bool hasPhoto = photo != nullptr;
            GameServiceImage copy = hasPhoto ? *photo : GameServiceImage();
            GameCenter::RunOnMainThread([hasPhoto, copy, photoError] {
                MonoObject* image = CreateUserImage(hasPhoto ? &copy : nullptr, photoError);
                // ReleaseInstance may have run between the request and this queued work, so the
                // instance is looked up again here and not captured.
                if (s_Instance != nullptr)
                    s_Instance->SetUserImage(image);
                GameCenter::TriggerCallbackOnMainThread("AuthenticateCallbackWrapper", 1);
            });
        });
    });
}

void GcLocalUser::LoadFriends()
{
    if (!m_Supported || !GetAuthenticated())
    {
        printf_console("Must authenticate first\n");
        GameCenter::TriggerCallback("FriendsCallbackWrapper", 0);
        return;
    }
    // Two steps: the kit first gives only IDs, then LoadUsersWithCondition turns them into
    // players. The ID list alone decides what follows; an empty one leads straight to the friends
    // callback.
    GameServiceKit::LoadFriendIDs([](const std::vector<std::string>& friendIDs, const GameServiceError&) { LoadUsersWithCondition(friendIDs, true); });
}

void GcLocalUser::LoadUsers(MonoArray* userIDs)
{
    if (KitMissing())
        return;
    // The IDs become native strings within this call, so no completion has to hold on to the
    // script array.
    LoadUsersWithCondition(ScriptingArrayToNSArray(userIDs), false);
}

// ---- achievements ----

void GcAchievementDescription::LoadAchievementDescriptions()
{
    if (KitMissing())
        return;
    GameServiceKit::LoadAchievementDescriptions([](const std::vector<GameServiceAchievementDescription>& descriptions, const GameServiceError& error) {
        if (error.Failed())
        {
            printf_console("Failed to load achievement descriptions %s\n", error.description.c_str());
            // Both calls go through the queue, clear first, so that scripts see an empty list by
            // the time the finishing callback comes.
            GameCenter::TriggerCallbackOnMainThread("ClearAchievementDescriptions", 0);
            GameCenter::TriggerCallbackOnMainThread("TriggerAchievementDescriptionCallback");
            return;
        }
        // Needed before the first script string or direct callback below, as this completion runs
        // on a thread of the kit.
        GcScriptThreadScope attached;
        const int count = (int)descriptions.size();
        GameCenter::TriggerCallback("ClearAchievementDescriptions", count);
        // As with users, the finishing callback waits for the last image, so an empty list has to
        // send it here.
        if (count == 0)
        {
            printf_console("Achievement description loading was successful but none were returned\n");
            GameCenter::TriggerCallbackOnMainThread("TriggerAchievementDescriptionCallback");
            return;
        }
        std::shared_ptr<LoadCounter> images = std::make_shared<LoadCounter>(count);
        for (int i = 0; i < count; ++i)
        {
            const GameServiceAchievementDescription& description = descriptions[i];
            // image stays null until SetAchievementDescriptionImage brings one for the same index.
            // After a failed image load it remains null; unlike user photos there is no empty
            // picture instead.
            GcAchievementDescriptionToMono record {};
            record.identifier = OptionalString(description.identifier);
            record.title = OptionalString(description.title);
            record.achievedDescription = OptionalString(description.achievedDescription);
            record.unachievedDescription = OptionalString(description.unachievedDescription);
            record.hidden = description.hidden ? 1 : 0;
            record.points = description.maximumPoints;
            GameCenter::TriggerCallback("SetAchievementDescription", &record, i);
            GameServiceKit::LoadDescriptionImage(description.imageFile, [images, i](const GameServiceImage* image, const GameServiceError& imageError) {
                const bool hasImage = image != nullptr && !imageError.Failed();
                GameServiceImage copy = hasImage ? *image : GameServiceImage();
                // Counted on the main thread too, so the finishing call follows the last image.
                GameCenter::RunOnMainThread([images, i, hasImage, copy] {
                    // Raised before the image is looked at, so a failure counts as well: of 3
                    // descriptions with one broken image, the count still reaches 3 and the
                    // finishing callback comes.
                    ++images->received;
                    if (!hasImage)
                        printf_console("Failed to load achievement image nr %d\n", i);
                    else
                        GameCenter::TriggerCallback("SetAchievementDescriptionImage", GCImageToTexture2D(copy), i);
                    if (images->received == images->expected)
                        GameCenter::TriggerCallbackOnMainThread("TriggerAchievementDescriptionCallback");
                });
            });
        }
    });
}

void GcAchievementDescription::ShowAchievementsUI()
{
    // The kit has no achievements view: nothing is shown.
    if (!GameServiceKit::CanShowSystemViews())
        return;
}

bool GcAchievement::s_ShowBanner = false;

// One pass fills both the script array and the reporting cache, so after a successful load
// ReportProgress needs no load of its own. After an error scripts get an empty array and the cache
// is left as it was.
void GcAchievement::LoadAchievements()
{
    if (KitMissing())
        return;
    GameServiceKit::LoadAchievements([](const std::vector<GameServiceAchievement>& achievements, const GameServiceError& error) {
        GcScriptThreadScope attached;
        const CommonScriptingClasses* classes = Classes();
        const size_t count = error.Failed() ? 0 : achievements.size();
        MonoArray* array = NewRecordArray(classes != nullptr ? classes->gcAchievementData : nullptr, count);
        if (error.Failed())
            printf_console("Failed to load achievements %s\n", error.description.c_str());
        else
        {
            printf_console("Achievements loaded %d\n", (int)count);
            // Held to the end of this block only. The callback below runs script code, which may
            // call ReportProgress and so need this mutex.
            std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
            s_AchievementCache.reset(new std::map<std::string, GameServiceAchievement>());
            for (size_t i = 0; i < count; ++i)
            {
                const GameServiceAchievement& achievement = achievements[i];
                printf_console("Nr %d: %s - %d - %lld\n", (int)i, achievement.identifier.c_str(), achievement.IsCompleted() ? 1 : 0, (long long)achievement.lastReported);
                (*s_AchievementCache)[achievement.identifier] = achievement;
                // Without the script class there is no array, but the loop goes on, since the
                // cache is still wanted for reporting.
                if (array == nullptr)
                    continue;
                GcAchievementToMono* record = RecordAt<GcAchievementToMono>(array, i);
                StoreReference(&record->identifier, OptionalString(achievement.identifier));
                record->percentCompleted = achievement.percentComplete;
                record->completed = achievement.IsCompleted() ? 1 : 0;
                record->hidden = achievement.hidden ? 1 : 0;
                // Narrowed to the record's 32-bit field; the log line above prints the value at
                // full width.
                record->lastReportedDate = (int32_t)achievement.lastReported;
            }
        }
        // A null array means the script classes were not there, and then no callback is made.
        if (array != nullptr)
            GameCenter::TriggerCallback("AchievementCallbackWrapper", array);
    });
}

void GcAchievement::ReportProgress(const std::string& identifier, double percent)
{
    if (KitMissing())
        return;
    ReportProgressWithIdentifier(identifier, percent);
}

void GcAchievement::ResetAllAchievements()
{
    if (KitMissing())
        return;
    GameServiceKit::ResetAchievements([](const GameServiceError& error) {
        GameCenter::TriggerCallbackOnMainThread("TriggerResetAchievementCallback", error.Failed() ? 0 : 1);
    });
}

void GcAchievement::ShowDefaultAchievementBanner(bool show)
{
    s_ShowBanner = show;
}

void GcAchievement::ClearAchievementCache()
{
    std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
    // Back to null and not to an empty map, so the next report loads from the kit again.
    s_AchievementCache.reset();
}

// ---- scores and leaderboards ----

void GcScore::ReportScore(int64_t value, const std::string& category)
{
    if (KitMissing())
        return;
    GameServiceKit::ReportScore(category, value, [](const GameServiceError& error) {
        GameCenter::TriggerCallbackOnMainThread("ScoreCallbackWrapper", error.Failed() ? 0 : 1);
    });
}

void GcScore::LoadScores(const std::string& category)
{
    // The category's top score of all time.
    GameServiceScoreQuery query;
    query.category = category;
    query.timeScope = 2;
    // Ranks count from 1: location 1 with length 1 asks for the first place only.
    query.rangeLocation = 1;
    query.rangeLength = 1;
    // The null leaderboard marks a plain category load: DeliverLoadedScores then sends the array
    // to ScoreLoaderCallbackWrapper instead of to a script object.
    PerformLoadScores(nullptr, query);
}

// The object starts with one reference, which belongs to the caller and is given up by Dispose.
GcLeaderboard* GcLeaderboard::Create()
{
    ++s_LiveLeaderboards;
    return KORVA_NEW(GcLeaderboard, kMemScriptManager)();
}

GcLeaderboard* GcLeaderboard::Create(MonoArray* userIDs)
{
    GcLeaderboard* leaderboard = Create();
    // LoadScores sets the other query fields but leaves the player IDs, so they hold for every
    // load of this leaderboard.
    leaderboard->m_Query.playerIDs = ScriptingArrayToNSArray(userIDs);
    return leaderboard;
}

GcLeaderboard::~GcLeaderboard()
{
    --s_LiveLeaderboards;
}

int GcLeaderboard::GetLiveCount()
{
    return s_LiveLeaderboards.load();
}

void GcLeaderboard::Retain()
{
    // Relaxed order is enough, as the caller must already hold a reference and only the count
    // matters.
    m_References.fetch_add(1, std::memory_order_relaxed);
}

void GcLeaderboard::Release()
{
    // fetch_sub gives the count before the drop, so 1 means this was the last. Create makes 1,
    // BeginLoad 2, a Dispose during the load 1, and the load's own Release deletes. acq_rel lets
    // the deleting thread see what the others wrote before they let go. The caller must not touch
    // the object afterwards.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        GcLeaderboard* self = this;
        KORVA_DELETE(self, kMemScriptManager);
    }
}

void GcLeaderboard::RegisterManagedSelf(MonoObject* object)
{
    Mutex::AutoLock lock(m_Mutex);
    // A raw pointer in native memory, which the collector does not follow: the object could move
    // or be freed under it. Hence LoadScores must come within the same internal call, where
    // BeginLoad swaps the pointer for a handle.
    m_ManagedSelf = object;
}

void GcLeaderboard::LoadScores(const std::string& category, int from, int count, int playerScope, int timeScope)
{
    m_Query.category = category;
    m_Query.timeScope = timeScope;
    m_Query.playerScope = playerScope;
    m_Query.rangeLocation = from;
    m_Query.rangeLength = count;
    PerformLoadScores(this, m_Query);
}

// Pairs with FinishLoad and then Release in the load's completion. Overlapping loads share one
// handle: the second finds it set and only raises the pending count. After Dispose no handle is
// made, so the load runs but reaches no script object.
void GcLeaderboard::BeginLoad()
{
    Retain();
    Mutex::AutoLock lock(m_Mutex);
    ++m_PendingLoads;
    m_Loading.store(true, std::memory_order_release);
    if (m_LoadHandle == 0 && m_ManagedSelf != nullptr && !m_Disposed)
        m_LoadHandle = mono_gchandle_new(m_ManagedSelf, false);
    m_ManagedSelf = nullptr;
}

// Nothing is taken away in spite of the name: the handle stays until the last FinishLoad, so
// overlapping loads each find the object.
MonoObject* GcLeaderboard::TakeManagedSelfForLoad()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Disposed || m_LoadHandle == 0 ? nullptr : mono_gchandle_get_target(m_LoadHandle);
}

void GcLeaderboard::FinishLoad()
{
    Mutex::AutoLock lock(m_Mutex);
    // With two loads under way the first to finish brings the count to 1 and returns, leaving
    // Loading true and the handle in place for the other. Only the step to 0 clears both.
    if (--m_PendingLoads > 0)
        return;
    m_Loading.store(false, std::memory_order_release);
    // Dispose may have freed the handle during the load and set it to 0; the test keeps it from
    // being freed twice.
    if (m_LoadHandle != 0)
        mono_gchandle_free(m_LoadHandle);
    m_LoadHandle = 0;
}

// Gives up the reference from Create, so it must be called exactly once. Loads still running keep
// their own references and delete the object when the last of them ends.
void GcLeaderboard::Dispose()
{
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Disposed = true;
        m_ManagedSelf = nullptr;
        if (m_LoadHandle != 0)
            mono_gchandle_free(m_LoadHandle);
        m_LoadHandle = 0;
    }
    // Outside the locked scope on purpose: this may delete the object together with its mutex, and
    // the lock must have been released by then.
    Release();
}

void GcLeaderboard::ShowLeaderboardUI()
{
    ShowLeaderboardUI(std::string(), 2);
}

void GcLeaderboard::ShowLeaderboardUI(const std::string&, int)
{
    // The kit has no leaderboard view: nothing is shown.
    if (!GameServiceKit::CanShowSystemViews())
        return;
}

std::vector<std::string> ScriptingArrayToNSArray(MonoArray* strings)
{
    std::vector<std::string> converted;
    StringMonoArrayToVector(strings, converted);
    return converted;
}

// Scripts get the 64-bit value as its low and high 32 bits.
static void SplitScoreValue(int64_t value, int32_t& low, int32_t& high)
{
    // Works on the unsigned value, so the sign plays no part in mask or shift. 4294967301 gives
    // low 5 and high 1; -2 gives low -2 and high -1. To rebuild the value the low half must be
    // read as unsigned.
    low = (int32_t)(uint32_t)((uint64_t)value & 0xFFFFFFFFu);
    high = (int32_t)(uint32_t)((uint64_t)value >> 32);
}

// Stores references by plain assignment, so the record must be on the native stack, as in
// PopulateManagedFields. Elements of a script array need StoreReference, which is why
// ScoresToScriptArray fills them itself.
void GKScoreToMono(const GameServiceRankedScore& score, GcScoreToMono& record)
{
    record.category = OptionalString(score.score.category);
    SplitScoreValue(score.score.value, record.valueLow, record.valueHigh);
    record.date = (int32_t)score.score.date;
    record.formattedValue = OptionalString(score.formattedValue);
    record.playerID = OptionalString(score.score.playerID);
    record.rank = score.rank;
}

MonoArray* ScoresToScriptArray(const std::vector<GameServiceRankedScore>& scores)
{
    const CommonScriptingClasses* classes = Classes();
    MonoArray* array = NewRecordArray(classes != nullptr ? classes->gcScoreData : nullptr, scores.size());
    if (array == nullptr)
        return nullptr;
    InScriptRunningState([&] {
        // A load's scores nearly always share one category: its script string is made once.
        const std::string* sharedCategory = nullptr;
        MonoString* sharedCategoryString = nullptr;
        for (size_t i = 0; i < scores.size(); ++i)
        {
            const GameServiceRankedScore& score = scores[i];
            GcScoreToMono* record = RecordAt<GcScoreToMono>(array, i);
            // Compares only with the score just before: categories A, A, B, A make three strings.
            // An empty category is remembered as well, with null as its string.
            if (sharedCategory == nullptr || *sharedCategory != score.score.category)
            {
                sharedCategory = &score.score.category;
                sharedCategoryString = OptionalString(score.score.category);
            }
            StoreReference(&record->category, sharedCategoryString);
            SplitScoreValue(score.score.value, record->valueLow, record->valueHigh);
            record->date = (int32_t)score.score.date;
            StoreReference(&record->formattedValue, OptionalString(score.formattedValue));
            StoreReference(&record->playerID, OptionalString(score.score.playerID));
            record->rank = score.rank;
        }
    });
    return array;
}

void DeliverLoadedScores(GcLeaderboard* leaderboard, const GameServiceScoreResult& result, const GameServiceError& error)
{
    GcScriptThreadScope attached;
    static const std::vector<GameServiceRankedScore> kNone;
    // Built even after an error, because the category callback takes an array in both cases; it is
    // then empty. Both choices are const vectors, so the scores are not copied.
    MonoArray* array = ScoresToScriptArray(error.Failed() ? kNone : result.scores);
    // Null for a category load and for a disposed leaderboard alike, so the branches below test
    // leaderboard first to tell them apart.
    MonoObject* object = leaderboard != nullptr ? leaderboard->TakeManagedSelfForLoad() : nullptr;
    if (error.Failed())
    {
        printf_console("Failed to load scores %s\n", error.description.c_str());
        if (leaderboard == nullptr)
            GameCenter::TriggerCallback("ScoreLoaderCallbackWrapper", array);
        else if (object != nullptr)
            GameCenter::TriggerCallbackOnMainThread("LeaderboardCallbackWrapper", 0);
        return;
    }
    for (size_t i = 0; i < result.scores.size(); ++i)
    {
        const GameServiceRankedScore& score = result.scores[i];
        printf_console("Nr %d: %s - %s - %lld\n", (int)i, score.score.playerID.c_str(), score.formattedValue.c_str(), (long long)score.score.date);
    }
    if (leaderboard == nullptr)
    {
        GameCenter::TriggerCallback("ScoreLoaderCallbackWrapper", array);
        return;
    }
    // A disposed leaderboard hears nothing more.
    if (object == nullptr)
        return;
    void* arguments[] = { array };
    CallInstance(object, "SetScores", arguments, 1);
    PopulateManagedFields(object, result);
    // Queued last, after the object's scores and fields are set, so the script handler finds them
    // complete.
    GameCenter::TriggerCallbackOnMainThread("LeaderboardCallbackWrapper", 1);
}

void PerformLoadScores(GcLeaderboard* leaderboard, const GameServiceScoreQuery& query)
{
    // Tested before BeginLoad: with no completion to follow, the reference would never be released
    // and Loading would stay true.
    if (KitMissing())
        return;
    // Must come before the kit call, as the completion may run on another thread at once and would
    // otherwise call FinishLoad on a load not yet begun.
    if (leaderboard != nullptr)
        leaderboard->BeginLoad();
    // The raw pointer stays valid because BeginLoad took a reference for this completion.
    GameServiceKit::LoadScores(query, [leaderboard](const GameServiceScoreResult& result, const GameServiceError& error) {
        DeliverLoadedScores(leaderboard, result, error);
        if (leaderboard != nullptr)
        {
            // FinishLoad comes first, since Release may delete the leaderboard.
            leaderboard->FinishLoad();
            leaderboard->Release();
        }
    });
}

// ---- images ----

MonoObject* GCImageToTexture2D(const GameServiceImage& image)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (texture == nullptr)
        return nullptr;
    // If the texture can't be set up the PNG data is not decoded, but the wrapper is still
    // returned; null comes only when no texture object could be made.
    if (texture->InitTexture(image.width, image.height, kTexFormatARGB32, 0, 1))
        LoadMemoryBufferIntoTexture(*texture, image.png.data(), image.png.size(), kLoadImageUncompressed);
    return Scripting::ScriptingWrapperFor(texture);
}

MonoObject* CreateEmptyUserImage()
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (texture == nullptr)
        return nullptr;
    texture->InitTexture(kEmptyUserImageSize, kEmptyUserImageSize, kTexFormatARGB32, 0, 1);
    return Scripting::ScriptingWrapperFor(texture);
}

// The error is only logged; the photo pointer alone decides between the picture and the empty one.
// Callers therefore need no failure branch of their own.
MonoObject* CreateUserImage(const GameServiceImage* photo, const GameServiceError& error)
{
    if (error.Failed())
    {
        printf_console("Failed to download image: %s\n", error.description.c_str());
        if (error.code == kGameServiceErrorNoPhoto)
            printf_console("The user probably does not have a profile photo set up\n");
    }
    if (photo == nullptr)
        return CreateEmptyUserImage();
    printf_console("Using cached image\n");
    return GCImageToTexture2D(*photo);
}

bool VerifyOSVersion()
{
    return true;
}

void ShutdownGameCenter()
{
    // The kit stops first, so that no completion can queue callbacks, refill the cache or ask for
    // the instance while the steps below take them down.
    GameServiceKit::Shutdown();
    GameCenter::ClearGameCenterCallbacks();
    GcAchievement::ClearAchievementCache();
    GcLocalUser::ReleaseInstance();
}
