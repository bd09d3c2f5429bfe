// The script side of the game-service bridge: GameCenterPlatform's internal calls and the
// script leaderboard's, whose first field holds its native leaderboard. Every call but Dispose
// checks the main thread.
#include "bindings/GameCenter/GameCenterBindings.h"

#include <string>

#include "PlatformDependent/OSX/GameCenter.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
// Returns the address of the field inside the script object, so the caller can both read and
// replace the native pointer. It is null for a null object or a class without that field. The
// address points into the object itself, so callers use it within the one call and do not keep it.
GcLeaderboard** NativeLeaderboardSlot(MonoObject* self)
{
    if (self == nullptr)
        return nullptr;
    // The field is found by name on the object's runtime class. If the script field were renamed,
    // the slot would come back null: loads would be skipped, Loading would answer false and
    // Dispose would return without an error.
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(self), "m_InternalLeaderboard");
    if (field == nullptr)
        return nullptr;
    // For a reference type Mono counts field offsets from the start of the object, header
    // included, so the offset is added to the object pointer uncorrected.
    return reinterpret_cast<GcLeaderboard**>(reinterpret_cast<char*>(self) + mono_field_get_offset(field));
}

// A new native leaderboard in the object's slot; one still there is let go first.
GcLeaderboard* ReplaceNativeLeaderboard(MonoObject* self, GcLeaderboard* leaderboard)
{
    // Takes over the new leaderboard whatever happens: it ends up either in the slot or disposed.
    GcLeaderboard** slot = NativeLeaderboardSlot(self);
    if (slot == nullptr)
    {
        // Without a slot nothing would refer to the new leaderboard, so it is let go here. The
        // null result tells the caller to start no load.
        leaderboard->Dispose();
        return nullptr;
    }
    // The old leaderboard has to be let go before the slot is overwritten, because the slot is
    // where its pointer is kept. Dispose is used rather than delete, since a pending load can
    // still hold it.
    if (*slot != nullptr)
        (*slot)->Dispose();
    *slot = leaderboard;
    // The leaderboard learns its script object before either caller starts the load, so results
    // have an object to go to.
    leaderboard->RegisterManagedSelf(self);
    return leaderboard;
}

// Returns nothing; the outcome reaches scripts through a callback. That callback may come later
// from the queue or inside this very call, as when the user is already authenticated, so scripts
// must be ready for both.
void GameCenterPlatform_CUSTOM_Internal_Authenticate()
{
    // The check comes before any native work, so a call from another thread raises and changes
    // nothing. The text is the name shown in the exception message.
    SCRIPTINGAPI_THREAD_CHECK("Internal_Authenticate");
    GcLocalUser::GetInstance()->Authenticate();
}

ScriptingBool GameCenterPlatform_CUSTOM_Internal_Authenticated()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_Authenticated");
    return GcLocalUser::GetInstance()->GetAuthenticated() ? 1 : 0;
}

MonoString* GameCenterPlatform_CUSTOM_Internal_UserName()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_UserName");
    return MonoStringNew(GcLocalUser::GetInstance()->GetUserName());
}

MonoString* GameCenterPlatform_CUSTOM_Internal_UserID()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_UserID");
    return MonoStringNew(GcLocalUser::GetInstance()->GetUserID());
}

ScriptingBool GameCenterPlatform_CUSTOM_Internal_Underage()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_Underage");
    return GcLocalUser::GetInstance()->GetIsUnderage() ? 1 : 0;
}

// The picture is already a managed object held by the native user, so it is returned without the
// conversion the name and ID go through.
MonoObject* GameCenterPlatform_CUSTOM_Internal_UserImage()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_UserImage");
    return GcLocalUser::GetInstance()->GetUserImage();
}

void GameCenterPlatform_CUSTOM_Internal_LoadFriends()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_LoadFriends");
    GcLocalUser::GetInstance()->LoadFriends();
}

void GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_LoadAchievementDescriptions");
    GcAchievementDescription::LoadAchievementDescriptions();
}

void GameCenterPlatform_CUSTOM_Internal_LoadAchievements()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_LoadAchievements");
    GcAchievement::LoadAchievements();
}

// A percentage that is not higher than the one already known is answered with failure and not
// reported. After 50, a report of 40 or of 50 again fails, while 100 goes through.
void GameCenterPlatform_CUSTOM_Internal_ReportProgress(MonoString* identifier, double percent)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_ReportProgress");
    GcAchievement::ReportProgress(MonoStringToCpp(identifier), percent);
}

// The score crosses as one 64-bit value here, while loaded scores come back to scripts as two
// 32-bit halves.
void GameCenterPlatform_CUSTOM_Internal_ReportScore(int64_t score, MonoString* category)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_ReportScore");
    GcScore::ReportScore(score, MonoStringToCpp(category));
}

void GameCenterPlatform_CUSTOM_Internal_LoadScores(MonoString* category)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_LoadScores");
    GcScore::LoadScores(MonoStringToCpp(category));
}

void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_ShowAchievementsUI");
    GcAchievementDescription::ShowAchievementsUI();
}

void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_ShowLeaderboardUI");
    GcLeaderboard::ShowLeaderboardUI();
}

// The array is handed on in its managed form, unlike the string arguments of the other calls,
// which are converted first.
void GameCenterPlatform_CUSTOM_Internal_LoadUsers(MonoArray* userIDs)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_LoadUsers");
    GcLocalUser::GetInstance()->LoadUsers(userIDs);
}

void GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_ResetAllAchievements");
    GcAchievement::ResetAllAchievements();
}

void GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(ScriptingBool show)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_ShowDefaultAchievementBanner");
    GcAchievement::ShowDefaultAchievementBanner(show != 0);
}

void GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI(MonoString* category, int timeScope)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_ShowSpecificLeaderboardUI");
    GcLeaderboard::ShowLeaderboardUI(MonoStringToCpp(category), timeScope);
}

// Create runs as an argument, before the slot is looked up, so a native leaderboard exists even
// when the object has no slot. Each call replaces the former leaderboard instead of reusing it.
void GcLeaderboard_CUSTOM_Internal_LoadScores(MonoObject* self, MonoString* category, int from, int count, int playerScope, int timeScope)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_LoadScores");
    if (GcLeaderboard* leaderboard = ReplaceNativeLeaderboard(self, GcLeaderboard::Create()))
        leaderboard->LoadScores(MonoStringToCpp(category), from, count, playerScope, timeScope);
}

// The users go to Create, while the load itself gets a fixed range and scope. This call receives
// neither from the script object, only its time scope.
void GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers(MonoObject* self, MonoString* category, int timeScope, MonoArray* userIDs)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_LoadScoresWithUsers");
    // Ranks 1 to 10 of all players.
    if (GcLeaderboard* leaderboard = ReplaceNativeLeaderboard(self, GcLeaderboard::Create(userIDs)))
        leaderboard->LoadScores(MonoStringToCpp(category), 1, 10, 0, timeScope);
}

ScriptingBool GcLeaderboard_CUSTOM_Loading(MonoObject* self)
{
    SCRIPTINGAPI_THREAD_CHECK("Loading");
    GcLeaderboard** slot = NativeLeaderboardSlot(self);
    // The tests run left to right, so the native object is asked only when there is one. After
    // Dispose the answer is 0 even if the native load is still pending.
    return slot != nullptr && *slot != nullptr && (*slot)->Loading() ? 1 : 0;
}

// Any thread: finalizers dispose.
void GcLeaderboard_CUSTOM_Dispose(MonoObject* self)
{
    GcLeaderboard** slot = NativeLeaderboardSlot(self);
    // A second Dispose, or one on an object that never loaded, ends here.
    if (slot == nullptr || *slot == nullptr)
        return;
    // The slot is cleared before the native Dispose, so the script object never refers to a
    // leaderboard already let go.
    GcLeaderboard* leaderboard = *slot;
    *slot = nullptr;
    leaderboard->Dispose();
}

// Joins adjacent string literals, so the argument has to be a literal: "GcLeaderboard::Loading"
// becomes "KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading".
#define GAME_CENTER_ICALL(member) "KorvaEngine.SocialPlatforms.GameCenter." member

// Names and functions are paired by position, so both tables must keep the same order. Counted
// from 0, "GcLeaderboard::Loading" is entry 20 here and its function is entry 20 below.
const char* const s_GameCenter_IcallNames[] = {
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_Authenticate"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_Authenticated"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_UserName"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_UserID"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_Underage"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_UserImage"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_LoadFriends"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_LoadAchievementDescriptions"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_LoadAchievements"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_ReportProgress"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_ReportScore"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_LoadScores"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_ShowAchievementsUI"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_ShowLeaderboardUI"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_LoadUsers"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_ResetAllAchievements"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_ShowDefaultAchievementBanner"),
    GAME_CENTER_ICALL("GameCenterPlatform::Internal_ShowSpecificLeaderboardUI"),
    GAME_CENTER_ICALL("GcLeaderboard::Internal_LoadScores"),
    GAME_CENTER_ICALL("GcLeaderboard::Internal_LoadScoresWithUsers"),
    GAME_CENTER_ICALL("GcLeaderboard::Loading"),
    GAME_CENTER_ICALL("GcLeaderboard::Dispose"),
};

// The casts drop the signatures, so the compiler cannot notice a function in the wrong row or one
// whose parameters differ from the script declaration.
const void* const s_GameCenter_IcallFuncs[] = {
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_Authenticate),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_Authenticated),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_UserName),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_UserID),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_Underage),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_UserImage),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_LoadFriends),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_LoadAchievements),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_ReportProgress),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_ReportScore),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_LoadScores),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_LoadUsers),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner),
    reinterpret_cast<const void*>(&GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI),
    reinterpret_cast<const void*>(&GcLeaderboard_CUSTOM_Internal_LoadScores),
    reinterpret_cast<const void*>(&GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers),
    reinterpret_cast<const void*>(&GcLeaderboard_CUSTOM_Loading),
    reinterpret_cast<const void*>(&GcLeaderboard_CUSTOM_Dispose),
};
// Counts the rows of the name table: 18 platform calls and 4 leaderboard calls. A new call needs a
// row in both tables and a new number here.
static_assert(sizeof(s_GameCenter_IcallNames) / sizeof(s_GameCenter_IcallNames[0]) == 22, "the 22 game-service calls");
}

// Has to run before scripts make the first of these calls, because Mono finds an internal call by
// its registered name.
void ExportGameCenterServices()
{
    AddInternalCalls(s_GameCenter_IcallNames, s_GameCenter_IcallFuncs);
}
