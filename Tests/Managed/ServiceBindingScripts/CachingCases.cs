// The download cache from scripts: its space figures, the delay clamp, lookups of versions that
// are not cached, the members that answer fixed values, cleaning by name, the list of caches,
// console output through the log writer, and a cached download's refusal of raw data.
using System;
using KorvaEngine;

namespace ServiceBindingScripts
{
    public static class CachingCases
    {
        // "free|maximum|used|occupied|available|free is maximum minus used".
        public static string SpaceFigures()
        {
            long free = Caching.spaceFree;
            long maximum = Caching.maximumAvailableDiskSpace;
            long used = Caching.spaceUsed;
            return free + "|" + maximum + "|" + used + "|" + Caching.spaceOccupied + "|" + Caching.spaceAvailable + "|" + (free == maximum - used);
        }

        public static string LimitedSpace(long maximum)
        {
            Caching.maximumAvailableDiskSpace = maximum;
            return SpaceFigures();
        }

        public static int ClampedDelay(int seconds)
        {
            Caching.expirationDelay = seconds;
            return Caching.expirationDelay;
        }

        // "IsVersionCached|GetVersionFromCache|DeleteFromCache|MarkAsUsed".
        public static string Lookups(string url, int version)
        {
            return Caching.IsVersionCached(url, version) + "|" + Caching.GetVersionFromCache(url) + "|" + Caching.DeleteFromCache(url) + "|" + Caching.MarkAsUsed(url, version);
        }

        public static bool CleanNamed(string name)
        {
            return Caching.CleanNamedCache(name);
        }

        public static bool CleanCurrent()
        {
            return Caching.CleanCache();
        }

        // "name:bytes" per cache, in list order.
        public static string Index()
        {
            string listed = "";
            foreach (CacheIndex cache in Caching.index)
                listed += (listed.Length > 0 ? "," : "") + cache.name + ":" + cache.bytesUsed + ":" + (cache.expires > 0);
            return listed;
        }

        public static string Switch(bool enabled)
        {
            Caching.enabled = enabled;
            return Caching.enabled + "|" + Caching.ready;
        }

        public static long SpaceFreeAnywhere()
        {
            return Caching.spaceFree;
        }

        public static void WriteToConsole(string text)
        {
            Console.Write(text);
            Console.Error.WriteLine("and to the error writer");
        }

        public static WWW StartCached(string url, int version)
        {
            return WWW.LoadFromCacheOrDownload(url, version);
        }

        // The raw data members of a cached download give nothing: "bytes|texture|size".
        public static string RawData(WWW download)
        {
            return (download.bytes == null) + "|" + (download.texture == null) + "|" + download.bytesDownloaded;
        }
    }
}
