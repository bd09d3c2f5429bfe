// Script code that the service binding tests call: every member of the time, debug, random,
// crash-report and application families, reached the way game scripts reach them.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using KorvaEngine;
using Debug = KorvaEngine.Debug;
using Random = KorvaEngine.Random;

namespace ServiceBindingScripts
{
    public static class TimeCases
    {
        public static float[] Floats()
        {
            return new float[] { Time.time, Time.timeSinceLevelLoad, Time.deltaTime, Time.fixedTime, Time.fixedDeltaTime,
                Time.maximumDeltaTime, Time.smoothDeltaTime, Time.timeScale, Time.realtimeSinceStartup };
        }

        public static int[] Ints() { return new int[] { Time.frameCount, Time.renderedFrameCount, Time.captureFramerate }; }

        public static void SetFixedDeltaTime(float value) { Time.fixedDeltaTime = value; }
        public static void SetMaximumDeltaTime(float value) { Time.maximumDeltaTime = value; }
        public static void SetTimeScale(float value) { Time.timeScale = value; }
        public static void SetCaptureFramerate(int value) { Time.captureFramerate = value; }

        // The exception's type and message, or "" when the read succeeded.
        public static string ReadTimeOffThread()
        {
            try
            {
                float unused = Time.time;
                return unused >= 0 ? "" : "";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + ": " + e.Message;
            }
        }
    }

    public static class RandomCases
    {
        // One seed, then every drawing member in a fixed order; the vectors flattened.
        public static float[] DrawEveryMember(int seed)
        {
            Random.seed = seed;
            var values = new List<float>();
            values.Add(Random.value);
            values.Add(Random.Range(-3.5f, 10.0f));
            values.Add(Random.Range(1.0f, 0.0f));
            Vector3 inside = Random.insideUnitSphere;
            values.Add(inside.x); values.Add(inside.y); values.Add(inside.z);
            Vector2 circle = Random.insideUnitCircle;
            values.Add(circle.x); values.Add(circle.y);
            Vector3 onSphere = Random.onUnitSphere;
            values.Add(onSphere.x); values.Add(onSphere.y); values.Add(onSphere.z);
            Quaternion rotation = Random.rotation;
            values.Add(rotation.x); values.Add(rotation.y); values.Add(rotation.z); values.Add(rotation.w);
            Quaternion uniform = Random.rotationUniform;
            values.Add(uniform.x); values.Add(uniform.y); values.Add(uniform.z); values.Add(uniform.w);
            values.Add(Random.value);
            return values.ToArray();
        }

        public static float[] Values(int seed, int count)
        {
            Random.seed = seed;
            float[] values = new float[count];
            for (int i = 0; i < count; i++)
                values[i] = Random.value;
            return values;
        }

        public static int[] Ints(int seed, int min, int max, int count)
        {
            Random.seed = seed;
            int[] values = new int[count];
            for (int i = 0; i < count; i++)
                values[i] = Random.Range(min, max);
            return values;
        }

        public static int SeedAfter(int seed, int draws)
        {
            Random.seed = seed;
            for (int i = 0; i < draws; i++)
                Random.Range(0, 100);
            return Random.seed;
        }

        // Equal bounds draw nothing: the next value is the seed's first draw.
        public static float ValueAfterEqualRange(int seed)
        {
            Random.seed = seed;
            if (Random.Range(5, 5) != 5)
                return -1.0f;
            return Random.value;
        }
    }

    public static class DebugCases
    {
        // The line of the caller's statement, so the tests need no line numbers of this file.
        private static int Line() { return new StackFrame(1, true).GetFileLineNumber(); }

        public static int Log(string message, KorvaEngine.Object context) { Debug.Log(message, context); return Line(); }
        public static int LogWarning(string message, KorvaEngine.Object context) { Debug.LogWarning(message, context); return Line(); }
        public static int LogError(string message, KorvaEngine.Object context) { Debug.LogError(message, context); return Line(); }
        public static int LogNull() { Debug.Log(null); return Line(); }
        public static int LogWithoutContext(string message) { Debug.Log(message); return Line(); }

        public static int LogException(string message, KorvaEngine.Object context)
        {
            try
            {
                throw new InvalidOperationException(message);
            }
            catch (Exception e)
            {
                Debug.LogException(e, context);
            }
            return 0;
        }

        public static void DrawAndBreak()
        {
            Debug.DrawLine(new Vector3(0, 0, 0), new Vector3(1, 2, 3), new Color(1, 0, 0, 1), 1.0f, false);
            Debug.DrawRay(new Vector3(0, 0, 0), new Vector3(0, 1, 0));
            Debug.Break();
            Debug.DebugBreak();
        }

        public static bool ConsoleVisible() { return Debug.developerConsoleVisible; }
        public static void SetConsoleVisible(bool visible) { Debug.developerConsoleVisible = visible; }
        public static void ClearConsole() { Debug.ClearDeveloperConsole(); }
        public static bool IsDebugBuild() { return Debug.isDebugBuild; }
    }

    public static class CrashReportCases
    {
        public static int ReportCount() { return CrashReport.reports.Length; }
    }

    public static class ApplicationCases
    {
        public static string[] Paths()
        {
            return new string[] { Application.dataPath, Application.streamingAssetsPath, Application.persistentDataPath,
                Application.temporaryCachePath };
        }

        public static string[] Texts()
        {
            return new string[] { Application.korvaVersion, Application.srcValue, Application.absoluteURL, Application.webSecurityHostUrl };
        }

        public static bool[] Flags()
        {
            return new bool[] { Application.isPlaying, Application.isEditor, Application.isWebPlayer, Application.webSecurityEnabled };
        }

        public static int Platform() { return (int)Application.platform; }
        public static int LevelCount() { return Application.levelCount; }
        public static int LoadedLevel() { return Application.loadedLevel; }
        public static void Quit() { Application.Quit(); }
        public static void CancelQuit() { Application.CancelQuit(); }
        public static bool RunInBackground() { return Application.runInBackground; }
        public static void SetRunInBackground(bool value) { Application.runInBackground = value; }
        public static string LoadedLevelName() { return Application.loadedLevelName; }
        public static bool IsLoadingLevel() { return Application.isLoadingLevel; }
        public static AsyncOperation LoadByName(string name) { return Application.LoadLevelAsync(name); }
        public static AsyncOperation LoadByIndex(int index) { return Application.LoadLevelAdditiveAsync(index); }
        public static void LoadNow(string name) { Application.LoadLevel(name); }
        public static void Keep(KorvaEngine.Object target) { Application.DontDestroyOnLoad(target); }
        public static int LoadingPriority() { return (int)Application.backgroundLoadingPriority; }
        public static void SetLoadingPriority(int priority) { Application.backgroundLoadingPriority = (ThreadPriority)priority; }
        public static float StreamProgress(int index) { return Application.GetStreamProgressForLevel(index); }
        public static float StreamProgressByName(string name) { return Application.GetStreamProgressForLevel(name); }
        public static int StreamedBytes() { return Application.streamedBytes; }
        public static bool CanLoad(int index) { return Application.CanStreamedLevelBeLoaded(index); }
        public static bool CanLoadByName(string name) { return Application.CanStreamedLevelBeLoaded(name); }
        public static void ExternalCall(string function, int number, string text) { Application.ExternalCall(function, number, text); }
        public static void ExternalEval(string script) { Application.ExternalEval(script); }
        public static void OpenURL(string url) { Application.OpenURL(url); }
        public static void CaptureScreenshot(string filename, int superSize) { Application.CaptureScreenshot(filename, superSize); }
        public static int TargetFrameRate() { return Application.targetFrameRate; }
        public static void SetTargetFrameRate(int rate) { Application.targetFrameRate = rate; }
        public static int SystemLanguage() { return (int)Application.systemLanguage; }
        public static int InternetReachability() { return (int)Application.internetReachability; }
        public static bool HasAuthorization(int mode) { return Application.HasUserAuthorization((UserAuthorization)mode); }
        public static AsyncOperation Request(int mode) { return Application.RequestUserAuthorization((UserAuthorization)mode); }
        public static bool IsDone(AsyncOperation operation) { return operation.isDone; }

        // The operation's state as scripts read it: done, progress, priority after setting it.
        public static float[] OperationState(AsyncOperation operation, int priority)
        {
            operation.priority = priority;
            operation.allowSceneActivation = false;
            return new float[] { operation.isDone ? 1 : 0, operation.progress, operation.priority, operation.allowSceneActivation ? 1 : 0 };
        }

        public static string ReadEmptyOperation()
        {
            try
            {
                return new AsyncOperation().isDone ? "done" : "not done";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + ":" + e.Message;
            }
        }

        private static readonly List<string> s_Logged = new List<string>();

        private static void Record(string condition, string stackTrace, LogType type)
        {
            lock (s_Logged)
                s_Logged.Add((int)type + "|" + condition + "|" + (stackTrace.Contains("ServiceBindingScripts.DebugCases") ? "trace" : "no trace"));
        }

        public static void RegisterCallback(bool threaded)
        {
            if (threaded)
                Application.RegisterLogCallbackThreaded(Record);
            else
                Application.RegisterLogCallback(Record);
        }

        public static void UnregisterCallback() { Application.RegisterLogCallback(null); }

        public static string[] TakeLogged()
        {
            lock (s_Logged)
            {
                string[] logged = s_Logged.ToArray();
                s_Logged.Clear();
                return logged;
            }
        }
    }
}
