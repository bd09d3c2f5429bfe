// Downloads from scripts: results read as bytes, text, textures and bundles, a disposed
// download, a header array with a dangling name, and the default thread priority.
using System;
using System.Runtime.Serialization;
using KorvaEngine;

namespace ServiceBindingScripts
{
    public static class DownloadCases
    {
        // "bytes|text|size|error" after the download has finished.
        public static string BytesAndText(string url)
        {
            WWW download = new WWW(url);
            byte[] bytes = download.bytes;
            string error = download.error == null ? "none" : download.error.Trim();
            string result = bytes.Length + "|" + download.text + "|" + download.size + "|" + error;
            download.Dispose();
            return result;
        }

        public static Texture2D Texture(string url)
        {
            WWW download = new WWW(url);
            Texture2D texture = download.texture;
            download.Dispose();
            return texture;
        }

        public static AssetBundle Bundle(string url)
        {
            WWW download = new WWW(url);
            AssetBundle first = download.assetBundle;
            AssetBundle second = download.assetBundle;
            download.Dispose();
            return object.ReferenceEquals(first, second) ? first : null;
        }

        public static string ReadAfterDispose(string url)
        {
            WWW download = new WWW(url);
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

        // Three elements: one name and value pair and a name without a value.
        public static string SendsThreeElementHeaders(string url)
        {
            WWW download = (WWW)FormatterServices.GetUninitializedObject(typeof(WWW));
            download.InitWWW(url, null, new string[] { "X-Level", "7", "X-Dangling" });
            string text = download.text;
            download.Dispose();
            return text;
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
