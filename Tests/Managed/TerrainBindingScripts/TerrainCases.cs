// Script code for the terrain script API as games call it: settings read back, the list of
// enabled terrains, calls from another thread, with a destroyed component and with handles that
// are null or stale. Each case returns what it saw as "name=value" items separated by ';'.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Threading;
using KorvaEngine;

namespace TerrainBindingScripts
{
    public static class TerrainCases
    {
        private const BindingFlags kPrivate = BindingFlags.Instance | BindingFlags.NonPublic;

        private static string Text(object value)
        {
            if (value == null)
                return "null";
            if (value is float)
                return ((float)value).ToString("R", CultureInfo.InvariantCulture);
            return value.ToString();
        }

        private static string Join(List<string> items) { return string.Join(";", items.ToArray()); }

        // The exception a call raised, unwrapped from reflection's wrapper.
        private static string Raised(Action action)
        {
            return TestScriptsShared.Raised.ClassAndMessage(action);
        }

        private static object Invoke(Terrain terrain, string method, params object[] arguments)
        {
            return typeof(Terrain).GetMethod(method, kPrivate).Invoke(terrain, arguments);
        }

        public static string Settings(Terrain terrain)
        {
            List<string> seen = new List<string>();
            terrain.lightmapSize = 256;
            seen.Add("lightmapSize=" + terrain.lightmapSize);
            terrain.detailObjectDensity = -1.0f;
            seen.Add("density(-1)=" + Text(terrain.detailObjectDensity));
            terrain.detailObjectDensity = 2.0f;
            seen.Add("density(2)=" + Text(terrain.detailObjectDensity));
            terrain.terrainData = null;
            seen.Add("terrainData=" + Text(terrain.terrainData));
            terrain.materialTemplate = null;
            seen.Add("materialTemplate=" + Text(terrain.materialTemplate));
            terrain.castShadows = false;
            seen.Add("castShadows=" + terrain.castShadows);
            terrain.heightmapMaximumLOD = 3;
            seen.Add("maximumLOD=" + terrain.heightmapMaximumLOD);
            seen.Add("pixelError=" + Text(terrain.heightmapPixelError));
            seen.Add("basemapDistance=" + Text(terrain.basemapDistance));
            seen.Add("lightmapIndex=" + terrain.lightmapIndex);
            seen.Add("editorRenderFlags=" + terrain.editorRenderFlags);
            seen.Add("sampleHeight=" + Text(terrain.SampleHeight(new Vector3(1.0f, 2.0f, 3.0f))));
            return Join(seen);
        }

        public static string ActiveTerrains()
        {
            Terrain[] all = Terrain.activeTerrains;
            return "array=" + (all == null ? "null" : all.Length.ToString()) + ";active=" + Text(Terrain.activeTerrain);
        }

        public static string EnableThenDisable(Terrain first, Terrain second)
        {
            List<string> seen = new List<string>();
            Invoke(first, "OnEnable");
            Invoke(first, "OnEnable");
            Invoke(second, "OnEnable");
            seen.Add("count=" + Terrain.activeTerrains.Length);
            seen.Add("activeIsSecond=" + (Terrain.activeTerrain == second));
            seen.Add("order=" + (Terrain.activeTerrains[0] == first) + "," + (Terrain.activeTerrains[1] == second));
            Invoke(second, "OnDisable");
            seen.Add("afterDisable=" + Text(Terrain.activeTerrain) + "," + Terrain.activeTerrains.Length);
            Invoke(first, "OnDisable");
            return Join(seen);
        }

        public static string ShiftLightmap(Terrain terrain, int index, int offset)
        {
            terrain.lightmapIndex = index;
            Invoke(terrain, "ShiftLightmapIndex", offset);
            return terrain.lightmapIndex.ToString();
        }

        public static string FromOtherThread(Terrain terrain)
        {
            // Made here first: the other thread's call is then the getter itself.
            float ignored = terrain.heightmapPixelError;
            string result = null;
            Thread thread = new Thread(() => { result = Raised(() => { float d = terrain.treeDistance; }); });
            thread.Start();
            thread.Join();
            return result;
        }

        public static string BadHandles(Terrain terrain)
        {
            MethodInfo get = typeof(Terrain).GetMethod("Internal_GetTreeDistance", kPrivate);
            string zero = Raised(() => get.Invoke(terrain, new object[] { IntPtr.Zero }));
            string stale = Raised(() => get.Invoke(terrain, new object[] { new IntPtr(0x1230) }));
            return "null=" + zero + ";stale=" + stale;
        }

        public static string Construct(Terrain terrain)
        {
            return Raised(() => Invoke(terrain, "Construct"));
        }

        // As the component's destruction does: the native side goes and the handle is cleared;
        // the old handle then counts as stale.
        public static string Destroy(Terrain terrain)
        {
            FieldInfo field = typeof(Terrain).GetField("m_TerrainInstance", kPrivate);
            IntPtr handle = (IntPtr)field.GetValue(terrain);
            Invoke(terrain, "OnDestroy");
            MethodInfo get = typeof(Terrain).GetMethod("Internal_GetTreeDistance", kPrivate);
            return handle == IntPtr.Zero ? "never made" : Raised(() => get.Invoke(terrain, new object[] { handle }));
        }
    }
}
