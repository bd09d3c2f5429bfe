// The script face of the game services: GameCenterPlatform starts each request through an
// internal call and hears its result through the static methods the engine calls back by
// name; the records are filled by the engine field by field, so their layouts are fixed.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvaEngine.SocialPlatforms.GameCenter
{
    [StructLayout(LayoutKind.Sequential)]
    public struct GcUserProfileData
    {
        public string userName;
        public string userID;
        public int isFriend;
        public Texture2D image;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementDescriptionData
    {
        public string m_Identifier;
        public string m_Title;
        public Texture2D m_Image;
        public string m_AchievedDescription;
        public string m_UnachievedDescription;
        public int m_Hidden;
        public int m_Points;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementData
    {
        public string m_Identifier;
        public double m_PercentCompleted;
        public int m_Completed;
        public int m_Hidden;
        public int m_LastReportedDate;

        public bool completed { get { return m_Completed != 0; } }
        public DateTime lastReportedDate { get { return new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc).AddSeconds(m_LastReportedDate); } }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcScoreData
    {
        public string m_Category;
        public int m_ValueLow;
        public int m_ValueHigh;
        public int m_Date;
        public string m_FormattedValue;
        public string m_PlayerID;
        public int m_Rank;

        public long value { get { return ((long)m_ValueHigh << 32) | (uint)m_ValueLow; } }
    }

    public class GameCenterPlatform
    {
        static Action<bool> s_AuthenticateCallback;
        static Action<bool> s_FriendsCallback;
        static Action<GcUserProfileData[]> s_UsersCallback;
        static Action<GcAchievementDescriptionData[]> s_AchievementDescriptionLoaderCallback;
        static Action<GcAchievementData[]> s_AchievementLoaderCallback;
        static Action<bool> s_ProgressCallback;
        static Action<bool> s_ScoreCallback;
        static Action<GcScoreData[]> s_ScoreLoaderCallback;
        static Action<bool> s_LeaderboardCallback;
        static Action<bool> s_ResetAchievements;

        static GcUserProfileData[] s_Friends = new GcUserProfileData[0];
        static GcUserProfileData[] s_Users = new GcUserProfileData[0];
        static GcAchievementDescriptionData[] s_AchievementDescriptions = new GcAchievementDescriptionData[0];

        public void Authenticate(Action<bool> callback)
        {
            s_AuthenticateCallback = callback;
            Internal_Authenticate();
        }

        public bool authenticated { get { return Internal_Authenticated(); } }
        public string userName { get { return Internal_UserName(); } }
        public string userID { get { return Internal_UserID(); } }
        public bool underage { get { return Internal_Underage(); } }
        public Texture2D userImage { get { return Internal_UserImage(); } }
        public GcUserProfileData[] friends { get { return s_Friends; } }

        public void LoadFriends(Action<bool> callback)
        {
            s_FriendsCallback = callback;
            Internal_LoadFriends();
        }

        public void LoadUsers(string[] userIDs, Action<GcUserProfileData[]> callback)
        {
            s_UsersCallback = callback;
            Internal_LoadUsers(userIDs);
        }

        public void LoadAchievementDescriptions(Action<GcAchievementDescriptionData[]> callback)
        {
            s_AchievementDescriptionLoaderCallback = callback;
            Internal_LoadAchievementDescriptions();
        }

        public void LoadAchievements(Action<GcAchievementData[]> callback)
        {
            s_AchievementLoaderCallback = callback;
            Internal_LoadAchievements();
        }

        public void ReportProgress(string id, double progress, Action<bool> callback)
        {
            s_ProgressCallback = callback;
            Internal_ReportProgress(id, progress);
        }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            s_ScoreCallback = callback;
            Internal_ReportScore(score, board);
        }

        public void LoadScores(string category, Action<GcScoreData[]> callback)
        {
            s_ScoreLoaderCallback = callback;
            Internal_LoadScores(category);
        }

        public void LoadScores(GcLeaderboard board, Action<bool> callback)
        {
            s_LeaderboardCallback = callback;
            board.LoadScores();
        }

        public void ResetAllAchievements(Action<bool> callback)
        {
            s_ResetAchievements = callback;
            Internal_ResetAllAchievements();
        }

        public void ShowAchievementsUI() { Internal_ShowAchievementsUI(); }
        public void ShowLeaderboardUI() { Internal_ShowLeaderboardUI(); }
        public static void ShowLeaderboardUI(string leaderboardID, int timeScope) { Internal_ShowSpecificLeaderboardUI(leaderboardID, timeScope); }
        public static void ShowDefaultAchievementCompletionBanner(bool value) { Internal_ShowDefaultAchievementBanner(value); }

        // ---- called back by the engine ----

        static void AuthenticateCallbackWrapper(int result)
        {
            if (s_AuthenticateCallback != null)
                s_AuthenticateCallback(result == 1);
        }

        static void FriendsCallbackWrapper(int result)
        {
            if (s_FriendsCallback != null)
                s_FriendsCallback(result == 1);
        }

        static void ClearFriends(int size) { s_Friends = new GcUserProfileData[size]; }
        static void ClearUsers(int size) { s_Users = new GcUserProfileData[size]; }

        static void SetFriends(GcUserProfileData data, int index) { SetAt(s_Friends, data, index); }
        static void SetUser(GcUserProfileData data, int index) { SetAt(s_Users, data, index); }

        static void SetFriendImage(Texture2D image, int index) { SetImageAt(s_Friends, image, index); }
        static void SetUserImage(Texture2D image, int index) { SetImageAt(s_Users, image, index); }

        static void SetAt(GcUserProfileData[] users, GcUserProfileData data, int index)
        {
            if (index >= 0 && index < users.Length)
                users[index] = data;
        }

        static void SetImageAt(GcUserProfileData[] users, Texture2D image, int index)
        {
            if (index >= 0 && index < users.Length)
                users[index].image = image;
        }

        static void TriggerFriendsCallbackWrapper(int result)
        {
            if (s_FriendsCallback != null)
                s_FriendsCallback(result == 1);
        }

        static void TriggerUsersCallbackWrapper()
        {
            if (s_UsersCallback != null)
                s_UsersCallback(s_Users);
        }

        static void ClearAchievementDescriptions(int size) { s_AchievementDescriptions = new GcAchievementDescriptionData[size]; }

        static void SetAchievementDescription(GcAchievementDescriptionData data, int index)
        {
            if (index >= 0 && index < s_AchievementDescriptions.Length)
                s_AchievementDescriptions[index] = data;
        }

        static void SetAchievementDescriptionImage(Texture2D texture, int index)
        {
            if (index >= 0 && index < s_AchievementDescriptions.Length)
                s_AchievementDescriptions[index].m_Image = texture;
        }

        static void TriggerAchievementDescriptionCallback()
        {
            if (s_AchievementDescriptionLoaderCallback != null)
                s_AchievementDescriptionLoaderCallback(s_AchievementDescriptions);
        }

        static void AchievementCallbackWrapper(GcAchievementData[] result)
        {
            if (s_AchievementLoaderCallback != null)
                s_AchievementLoaderCallback(result);
        }

        static void ProgressCallbackWrapper(int success)
        {
            if (s_ProgressCallback != null)
                s_ProgressCallback(success == 1);
        }

        static void TriggerResetAchievementCallback(int result)
        {
            if (s_ResetAchievements != null)
                s_ResetAchievements(result == 1);
        }

        static void ScoreCallbackWrapper(int success)
        {
            if (s_ScoreCallback != null)
                s_ScoreCallback(success == 1);
        }

        static void ScoreLoaderCallbackWrapper(GcScoreData[] result)
        {
            if (s_ScoreLoaderCallback != null)
                s_ScoreLoaderCallback(result);
        }

        static void LeaderboardCallbackWrapper(int result)
        {
            if (s_LeaderboardCallback != null)
                s_LeaderboardCallback(result == 1);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Authenticate();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_Authenticated();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_UserName();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_UserID();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_Underage();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Texture2D Internal_UserImage();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadFriends();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadAchievementDescriptions();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ReportProgress(string id, double progress);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ReportScore(long score, string category);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadScores(string category);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowAchievementsUI();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowLeaderboardUI();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadUsers(string[] userIds);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ResetAllAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowDefaultAchievementBanner(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowSpecificLeaderboardUI(string leaderboardID, int timeScope);
    }

    // A leaderboard load: which scores to ask for and, once loaded, what came back. The first
    // field is the engine's native leaderboard.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GcLeaderboard : IDisposable
    {
        // Set and cleared by the engine only.
#pragma warning disable 649
        IntPtr m_InternalLeaderboard;
#pragma warning restore 649

        public string id;
        public string[] userIDs;
        public int rangeFrom = 1;
        public int rangeCount = 10;
        // 0 everybody, 1 friends.
        public int userScope;
        // 0 today, 1 the last week, 2 all time.
        public int timeScope = 2;

        public GcScoreData[] scores = new GcScoreData[0];
        public GcScoreData localUserScore;
        public bool hasLocalUserScore;
        public uint maxRange;
        public string title;

        public GcLeaderboard(string id) { this.id = id; }

        ~GcLeaderboard() { Dispose(); }

        public bool loading { get { return m_InternalLeaderboard != IntPtr.Zero && Loading(); } }

        internal void LoadScores()
        {
            if (userIDs != null)
                Internal_LoadScoresWithUsers(id, timeScope, userIDs);
            else
                Internal_LoadScores(id, rangeFrom, rangeCount, userScope, timeScope);
        }

        void SetScores(GcScoreData[] data) { scores = data; }

        void SetLocalScore(GcScoreData data)
        {
            localUserScore = data;
            hasLocalUserScore = true;
        }

        // The engine hands the range over boxed.
        void SetMaxRange(object range) { maxRange = (uint)range; }

        void SetTitle(string text) { title = text; }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_LoadScores(string category, int from, int count, int userScope, int timeScope);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_LoadScoresWithUsers(string category, int timeScope, string[] userIDs);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool Loading();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Dispose();
    }
}
