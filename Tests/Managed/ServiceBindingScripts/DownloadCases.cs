// Downloads from scripts: results read as bytes, text, textures and bundles, a disposed
// download, a header array with a dangling name, and the default thread priority. The engine
// test starts a download here, waits for it, and hands it back to the reading case.
using System;
using System.Runtime.Serialization;
using KorvaEngine;

namespace ServiceBindingScripts
{
    public static class DownloadCases
    {
        public static WWW Start(string url)
        {
            return new WWW(url);
        }

        // Three elements: one name and value pair and a name without a value.
        public static WWW StartWithThreeElementHeaders(string url)
        {
            WWW download = (WWW)FormatterServices.GetUninitializedObject(typeof(WWW));
            download.InitWWW(url, null, new string[] { "X-Level", "7", "X-Dangling" });
            return download;
        }

        // "bytes|text|size|error".
        public static string BytesAndText(WWW download)
        {
            byte[] bytes = download.bytes;
            string error = download.error == null ? "none" : download.error.Trim();
            string result = bytes.Length + "|" + download.text + "|" + download.size + "|" + error;
            download.Dispose();
            return result;
        }

        public static Texture2D Texture(WWW download)
        {
            Texture2D texture = download.texture;
            download.Dispose();
            return texture;
        }

        public static AssetBundle Bundle(WWW download)
        {
            AssetBundle first = download.assetBundle;
            AssetBundle second = download.assetBundle;
            download.Dispose();
            return object.ReferenceEquals(first, second) ? first : null;
        }

        public static string ReadAfterDispose(WWW download)
        {
            download.Dispose();
            try
            {
                int size = download.size;
                return "read " + size;
            }
            catch (NullReferenceException e)
            {
                return e.Message;
            }
        }

        public static string EmptyPostIsRefused(string url)
        {
            WWW download = new WWW(url, new byte[0]);
            string error = download.error;
            bool done = download.isDone;
            download.Dispose();
            return done + "|" + error;
        }

        public static int DefaultPriority(string url)
        {
            WWW download = new WWW(url);
            int priority = (int)download.threadPriority;
            download.Dispose();
            return priority;
        }
    }
}
