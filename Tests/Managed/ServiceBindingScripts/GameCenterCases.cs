// The game services from scripts: each case starts a request through GameCenterPlatform and
// writes what its callback hears, with the thread it heard it on, to one log that the test
// takes after it has run frames.
using System;
using System.Text;
using System.Threading;
using KorvaEngine;
using KorvaEngine.SocialPlatforms.GameCenter;

namespace ServiceBindingScripts
{
    public static class GameCenterCases
    {
        static readonly object s_Lock = new object();
        static StringBuilder s_Log = new StringBuilder();
        static int s_MainThread;
        static GameCenterPlatform s_Platform = new GameCenterPlatform();

        public static void Begin()
        {
            s_MainThread = Thread.CurrentThread.ManagedThreadId;
            Take();
        }

        public static string Take()
        {
            lock (s_Lock)
            {
                string text = s_Log.ToString();
                s_Log = new StringBuilder();
                return text;
            }
        }

        static void Log(string line)
        {
            string where = Thread.CurrentThread.ManagedThreadId == s_MainThread ? "main" : "worker";
            lock (s_Lock)
                s_Log.Append(line).Append(" @").Append(where).Append('\n');
        }

        static string Size(Texture2D image)
        {
            return image == null ? "none" : image.width + "x" + image.height;
        }

        static string Text(string text)
        {
            return text == null ? "null" : text;
        }

        public static void Authenticate()
        {
            s_Platform.Authenticate(success => Log("authenticated " + success));
        }

        public static string LocalUser()
        {
            return s_Platform.authenticated + "|" + (s_Platform.userName != "") + "|" + s_Platform.userID + "|" + s_Platform.underage + "|" + Size(s_Platform.userImage);
        }

        public static int UserImageID()
        {
            return s_Platform.userImage.GetInstanceID();
        }

        // A load whose leaderboard nobody but the engine refers to.
        public static void UnreferencedLeaderboard(string id)
        {
            GcLeaderboard board = new GcLeaderboard(id);
            s_Platform.LoadScores(board, success => Log("unreferenced " + success));
        }

        public static void CollectGarbage()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
        }

        public static void LoadFriends()
        {
            s_Platform.LoadFriends(success => Log("friends " + success + " " + s_Platform.friends.Length));
        }

        public static void LoadUsers(string[] ids)
        {
            s_Platform.LoadUsers(ids, users => {
                StringBuilder text = new StringBuilder("users " + users.Length);
                foreach (GcUserProfileData user in users)
                    text.Append(" [").Append(Text(user.userID)).Append(' ').Append(user.isFriend).Append(' ').Append(Size(user.image)).Append(']');
                Log(text.ToString());
            });
        }

        public static void LoadDescriptions()
        {
            s_Platform.LoadAchievementDescriptions(descriptions => {
                StringBuilder text = new StringBuilder("descriptions " + descriptions.Length);
                foreach (GcAchievementDescriptionData d in descriptions)
                    text.Append(" [").Append(d.m_Identifier).Append(' ').Append(d.m_Title).Append(' ').Append(d.m_AchievedDescription).Append(' ')
                        .Append(d.m_UnachievedDescription).Append(' ').Append(d.m_Hidden).Append(' ').Append(d.m_Points).Append(' ').Append(Size(d.m_Image)).Append(']');
                Log(text.ToString());
            });
        }

        public static void LoadAchievements()
        {
            s_Platform.LoadAchievements(achievements => {
                StringBuilder text = new StringBuilder("achievements " + achievements.Length);
                foreach (GcAchievementData a in achievements)
                    text.Append(" [").Append(a.m_Identifier).Append(' ').Append(a.m_PercentCompleted).Append(' ').Append(a.m_Completed).Append(' ')
                        .Append(a.m_Hidden).Append(' ').Append(a.m_LastReportedDate > 0).Append(']');
                Log(text.ToString());
            });
        }

        public static void ReportProgress(string id, double percent)
        {
            s_Platform.ReportProgress(id, percent, success => Log("progress " + id + " " + success));
        }

        public static void ResetAll()
        {
            s_Platform.ResetAllAchievements(success => Log("reset " + success));
        }

        public static void ShowBanner(bool show)
        {
            GameCenterPlatform.ShowDefaultAchievementCompletionBanner(show);
        }

        public static void ShowViews()
        {
            s_Platform.ShowAchievementsUI();
            s_Platform.ShowLeaderboardUI();
            GameCenterPlatform.ShowLeaderboardUI("board", 1);
        }

        public static void ReportScore(long score, string board)
        {
            s_Platform.ReportScore(score, board, success => Log("score " + score + " " + success));
        }

        static string Scores(GcScoreData[] scores)
        {
            StringBuilder text = new StringBuilder(scores.Length.ToString());
            foreach (GcScoreData s in scores)
                text.Append(" [").Append(Text(s.m_Category)).Append(' ').Append(s.m_ValueLow).Append(' ').Append(s.m_ValueHigh).Append(' ').Append(s.value).Append(' ')
                    .Append(Text(s.m_FormattedValue)).Append(' ').Append(Text(s.m_PlayerID)).Append(' ').Append(s.m_Rank).Append(' ').Append(s.m_Date > 0).Append(']');
            return text.ToString();
        }

        public static void LoadScores(string board)
        {
            s_Platform.LoadScores(board, scores => Log("loaded " + Scores(scores)));
        }

        public static GcLeaderboard Leaderboard(string id, string[] users, int from, int count, int userScope, int timeScope)
        {
            GcLeaderboard board = new GcLeaderboard(id);
            board.userIDs = users;
            board.rangeFrom = from;
            board.rangeCount = count;
            board.userScope = userScope;
            board.timeScope = timeScope;
            s_Platform.LoadScores(board, success => Log("leaderboard " + success + " " + Scores(board.scores) + " local " + board.hasLocalUserScore + " " + board.localUserScore.m_Rank
                + " range " + board.maxRange + " title " + Text(board.title)));
            return board;
        }

        public static bool Loading(GcLeaderboard board)
        {
            return board.loading;
        }

        public static void Dispose(GcLeaderboard board)
        {
            board.Dispose();
        }

        // The exception's message from a call on another thread, and whether Dispose there passed.
        public static string OffTheMainThread(GcLeaderboard board)
        {
            string message = "none";
            bool disposed = false;
            Thread thread = new Thread(() => {
                try
                {
                    s_Platform.Authenticate(success => { });
                }
                catch (ArgumentException exception)
                {
                    message = exception.Message;
                }
                board.Dispose();
                disposed = true;
            });
            thread.Start();
            thread.Join();
            return message + "|" + disposed;
        }
    }
}
