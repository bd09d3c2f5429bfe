// Script code for the TerrainData script API as games call it: heights, detail layers, trees and
// prototypes read and written, bad rectangles and arrays, and every internal call made from
// another thread. Each case returns what it saw as "name=value" items separated by ';'.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.Serialization;
using KorvaEngine;

namespace TerrainBindingScripts
{
    public static class TerrainDataCases
    {
        private const BindingFlags kAll = BindingFlags.Instance | BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic;

        private static string Text(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }

        private static string Join(List<string> items) { return string.Join(";", items.ToArray()); }

        // The exception a call raised as "Type(message)", unwrapped from reflection's wrapper.
        private static string Raised(Action action)
        {
            return TestScriptsShared.Raised.ClassAndMessage(action);
        }

        private static object Invoke(TerrainData data, string method, params object[] arguments)
        {
            return typeof(TerrainData).GetMethod(method, kAll).Invoke(data, arguments);
        }

        // A wrapper with no asset behind it.
        private static TerrainData Orphan()
        {
            return (TerrainData)FormatterServices.GetUninitializedObject(typeof(TerrainData));
        }

        public static TerrainData Create()
        {
            return new TerrainData();
        }

        public static string Created(TerrainData data)
        {
            return "resolution=" + data.heightmapResolution + ";width=" + data.heightmapWidth + ";height=" + data.heightmapHeight
                + ";detail=" + data.detailResolution + ";trees=" + Invoke(data, "HasTreeInstances");
        }

        private static string Text(Vector3 v) { return Text(v.x) + "," + Text(v.y) + "," + Text(v.z); }

        // Each setting written and read back through its own pair of calls.
        public static string Settings(TerrainData data)
        {
            List<string> seen = new List<string>();
            data.heightmapResolution = 65;
            seen.Add("heightmap=" + data.heightmapResolution + "," + data.heightmapWidth + "," + data.heightmapHeight);
            data.size = new Vector3(128.0f, 50.0f, 32.0f);
            seen.Add("size=" + Text(data.size) + ";scale=" + Text(data.heightmapScale));
            seen.Add("adjusted=" + Invoke(data, "GetAdjustedSize", 100) + ";steepness=" + Text(data.GetSteepness(0.5f, 0.5f))
                + ";normal=" + Text(data.GetInterpolatedNormal(0.5f, 0.5f)) + ";interpolated=" + Text(data.GetInterpolatedHeight(0.5f, 0.5f)));
            data.wavingGrassStrength = 0.25f;
            data.wavingGrassAmount = 0.75f;
            data.wavingGrassSpeed = 0.125f;
            data.wavingGrassTint = new Color(0.1f, 0.2f, 0.3f, 0.4f);
            Color tint = data.wavingGrassTint;
            seen.Add("grass=" + Text(data.wavingGrassStrength) + "," + Text(data.wavingGrassAmount) + "," + Text(data.wavingGrassSpeed)
                + ";tint=" + Text(tint.r) + "," + Text(tint.a));
            data.alphamapResolution = 100;
            seen.Add("alphamap=" + data.alphamapResolution + "," + data.alphamapWidth + "," + data.alphamapHeight + ";textures=" + Invoke(data, "get_alphamapTextureCount"));
            data.baseMapResolution = 8;
            seen.Add("basemap=" + data.baseMapResolution);
            Invoke(data, "SetBasemapDirty", false);
            PhysicMaterial material = new PhysicMaterial("Ground");
            data.physicMaterial = material;
            seen.Add("material=" + (data.physicMaterial == material));
            data.physicMaterial = null;
            seen.Add("materialNull=" + (data.physicMaterial == null));
            KorvaEngine.Object.DestroyImmediate(material);
            return Join(seen);
        }

        public static string Trees(TerrainData data)
        {
            List<string> seen = new List<string>();
            seen.Add("has=" + Invoke(data, "HasTreeInstances"));
            TreeInstance near = new TreeInstance();
            near.position = new Vector3(0.5f, 0.0f, 0.5f);
            TreeInstance far = new TreeInstance();
            far.position = new Vector3(0.9f, 0.0f, 0.1f);
            Invoke(data, "AddTree", near);
            Invoke(data, "AddTree", far);
            seen.Add("added=" + Invoke(data, "HasTreeInstances") + "," + data.treeInstances.Length);
            seen.Add("removed=" + Invoke(data, "RemoveTrees", new Vector2(0.45f, 0.55f), 0.1f, -1) + ";left=" + Text(data.treeInstances[0].position.x));
            return Join(seen);
        }

        public static string HeightsBounds(TerrainData data)
        {
            int w = data.heightmapWidth;
            int h = data.heightmapHeight;
            List<string> seen = new List<string>();
            seen.Add("orphan(-1)=" + Raised(() => Orphan().GetHeights(-1, 0, 1, 1)));
            seen.Add("orphan(0)=" + Raised(() => Orphan().GetHeights(0, 0, 1, 1)));
            seen.Add("y(-1)=" + Raised(() => data.GetHeights(0, -1, 1, 1)));
            float[,] edge = data.GetHeights(1, 2, w - 1, h - 2);
            seen.Add("edge=" + edge.GetLength(0) + "x" + edge.GetLength(1));
            seen.Add("x+1=" + Raised(() => data.GetHeights(1, 0, w, 1)));
            seen.Add("y+1=" + Raised(() => data.GetHeights(0, 1, 1, h)));
            seen.Add("negative=" + Raised(() => data.GetHeights(2, 2, -1, 1)));
            seen.Add("overflow=" + Raised(() => data.GetHeights(1, 0, int.MaxValue, 1)));
            return Join(seen);
        }

        // heights[row, column] is the sample at x = column, y = row.
        public static string HeightsRowsAreY(TerrainData data)
        {
            data.size = new Vector3(64.0f, 50.0f, 64.0f);
            float[,] heights = new float[2, 3];
            heights[1, 0] = 1.0f;
            heights[0, 2] = 0.5f;
            data.SetHeights(4, 6, heights);
            float[,] back = data.GetHeights(4, 6, 3, 2);
            return "x4y7=" + Text(data.GetHeight(4, 7)) + ";x6y6=" + Text(data.GetHeight(6, 6)) + ";x5y7=" + Text(data.GetHeight(5, 7))
                + ";back=" + Text(back[1, 0]) + "," + Text(back[0, 2]) + "," + Text(back[0, 0]);
        }

        // The tree stands on the ground again after a plain write, not after a delayed one.
        public static string TreesFollowHeights(TerrainData data)
        {
            data.size = new Vector3(64.0f, 50.0f, 64.0f);
            TreeInstance tree = new TreeInstance();
            tree.position = new Vector3(0.5f, 0.0f, 0.5f);
            tree.widthScale = 1.0f;
            tree.heightScale = 1.0f;
            Invoke(data, "AddTree", tree);
            int w = data.heightmapWidth;
            int h = data.heightmapHeight;
            float[,] half = new float[h, w];
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    half[y, x] = 0.5f;
            Invoke(data, "SetHeightsDelayLOD", 0, 0, half);
            string delayed = Text(data.treeInstances[0].position.y);
            data.SetHeights(0, 0, half);
            return "delayed=" + delayed + ";plain=" + Text(data.treeInstances[0].position.y);
        }

        public static string DetailResolution(TerrainData data, int resolution, int perPatch)
        {
            data.SetDetailResolution(resolution, perPatch);
            return data.detailWidth + "," + data.detailHeight + "," + data.detailResolution + "," + Invoke(data, "get_detailResolutionPerPatch");
        }

        // details[row, column] is the count at x = column, y = row.
        public static string DetailLayerRowsAreY(TerrainData data)
        {
            DetailPrototype grass = new DetailPrototype();
            data.detailPrototypes = new DetailPrototype[] { grass };
            data.SetDetailResolution(32, 8);
            int[,] counts = new int[2, 3];
            counts[1, 0] = 5;
            counts[0, 2] = 300;
            data.SetDetailLayer(8, 9, 0, counts);
            int[,] back = data.GetDetailLayer(8, 10, 1, 1, 0);
            int[,] corner = data.GetDetailLayer(10, 9, 1, 1, 0);
            int[] layers = data.GetSupportedLayers(0, 0, 32, 32);
            return "x8y10=" + back[0, 0] + ";x10y9=" + corner[0, 0] + ";layers=" + layers.Length + ":" + (layers.Length > 0 ? layers[0] : -1);
        }

        // Arrays that do not hold the rectangle they claim; each call is the internal one a script
        // could reach by reflection.
        public static string BadArrays(TerrainData data)
        {
            List<string> seen = new List<string>();
            data.detailPrototypes = new DetailPrototype[] { new DetailPrototype() };
            data.SetDetailResolution(32, 8);
            seen.Add("heights(short)=" + Raised(() => Invoke(data, "Internal_SetHeights", 0, 0, 4, 4, new float[3, 4])));
            seen.Add("heights(transposed)=" + Raised(() => Invoke(data, "Internal_SetHeights", 0, 0, 2, 3, new float[2, 3])));
            seen.Add("heights(null)=" + Raised(() => Invoke(data, "Internal_SetHeightsDelayLOD", 0, 0, 1, 1, null)));
            seen.Add("heights(negative)=" + Raised(() => Invoke(data, "Internal_SetHeights", 0, 0, -1, 1, new float[1, 1])));
            seen.Add("details(short)=" + Raised(() => Invoke(data, "Internal_SetDetailLayer", 0, 0, 8, 8, 0, new int[8, 7])));
            seen.Add("alphamaps(layers)=" + Raised(() => Invoke(data, "Internal_SetAlphamaps", 0, 0, 2, 2, new float[2, 2, 1])));
            seen.Add("alphamaps(wrapper)=" + Raised(() => data.SetAlphamaps(0, 0, new float[2, 2, 1])));
            seen.Add("detailLayer(negative)=" + Raised(() => data.GetDetailLayer(0, 0, -2, 1, 0)));
            seen.Add("heightsStill=" + Text(data.GetHeight(0, 0)));
            return Join(seen);
        }

        // map[row, column, layer] is layer's weight at x = column, y = row.
        public static string AlphamapsRowsAreY(TerrainData data, Texture2D texture)
        {
            SplatPrototype first = new SplatPrototype();
            first.texture = texture;
            SplatPrototype second = new SplatPrototype();
            second.texture = texture;
            data.splatPrototypes = new SplatPrototype[] { first, second };
            data.alphamapResolution = 16;
            float[,,] map = new float[2, 3, 2];
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    map[y, x, 0] = 1.0f;
            map[1, 0, 0] = 0.0f;
            map[1, 0, 1] = 1.0f;
            data.SetAlphamaps(4, 5, map);
            float[,,] back = data.GetAlphamaps(4, 6, 1, 1);
            float[,,] all = data.GetAlphamaps(0, 0, 16, 16);
            return "shape=" + all.GetLength(0) + "x" + all.GetLength(1) + "x" + all.GetLength(2) + ";x4y6=" + Text(back[0, 0, 0]) + "," + Text(back[0, 0, 1])
                + ";x5y6=" + Text(all[6, 5, 0]) + "," + Text(all[6, 5, 1]) + ";textures=" + Invoke(data, "get_alphamapTextureCount");
        }

        public static string Prototypes(TerrainData data, GameObject prefab, Texture2D texture)
        {
            DetailPrototype detail = new DetailPrototype();
            detail.prototype = prefab;
            detail.prototypeTexture = texture;
            detail.healthyColor = new Color(0.1f, 0.2f, 0.3f, 0.4f);
            detail.dryColor = new Color(0.5f, 0.6f, 0.7f, 0.8f);
            detail.minWidth = 1.5f;
            detail.maxWidth = 2.5f;
            detail.minHeight = 3.5f;
            detail.maxHeight = 4.5f;
            detail.noiseSpread = 5.5f;
            detail.bendFactor = 6.5f;
            detail.renderMode = DetailRenderMode.VertexLit;
            detail.usePrototypeMesh = true;
            data.detailPrototypes = new DetailPrototype[] { detail, new DetailPrototype() };

            TreePrototype tree = new TreePrototype();
            tree.prefab = prefab;
            tree.bendFactor = 0.25f;
            data.treePrototypes = new TreePrototype[] { tree };

            SplatPrototype splat = new SplatPrototype();
            splat.texture = texture;
            splat.normalMap = null;
            splat.tileSize = new Vector2(3.0f, 4.0f);
            splat.tileOffset = new Vector2(0.5f, 0.25f);
            data.splatPrototypes = new SplatPrototype[] { splat };
            return "layers=" + data.alphamapLayers;
        }

        public static string ReadPrototypes(TerrainData data, GameObject prefab, Texture2D texture)
        {
            DetailPrototype[] details = data.detailPrototypes;
            DetailPrototype d = details[0];
            TreePrototype t = data.treePrototypes[0];
            SplatPrototype s = data.splatPrototypes[0];
            return "details=" + details.Length + ";prototype=" + (d.prototype == prefab) + ";texture=" + (d.prototypeTexture == texture)
                + ";healthy=" + Text(d.healthyColor.b) + ";dry=" + Text(d.dryColor.a) + ";sizes=" + Text(d.minWidth) + "," + Text(d.maxWidth) + ","
                + Text(d.minHeight) + "," + Text(d.maxHeight) + ";noise=" + Text(d.noiseSpread) + ";bend=" + Text(d.bendFactor)
                + ";mode=" + d.renderMode + ";mesh=" + d.usePrototypeMesh + ";second=" + details[1].renderMode
                + ";tree=" + (t.prefab == prefab) + "," + Text(t.bendFactor)
                + ";splat=" + (s.texture == texture) + "," + (s.normalMap == null) + "," + Text(s.tileSize.y) + "," + Text(s.tileOffset.x);
        }

        public static void WriteBackDetailPrototypes(TerrainData data)
        {
            data.detailPrototypes = data.detailPrototypes;
        }

        // A null element raises; the old prototypes stay, and so do the trees for a null array.
        public static string NullElements(TerrainData data)
        {
            List<string> seen = new List<string>();
            seen.Add("detail=" + Raised(() => data.detailPrototypes = new DetailPrototype[] { new DetailPrototype(), null }));
            seen.Add("tree=" + Raised(() => data.treePrototypes = new TreePrototype[] { null }));
            seen.Add("splat=" + Raised(() => data.splatPrototypes = new SplatPrototype[] { new SplatPrototype(), null }));
            seen.Add("instances=" + Raised(() => data.treeInstances = null));
            seen.Add("kept=" + data.detailPrototypes.Length + "," + data.treePrototypes.Length + "," + data.splatPrototypes.Length + "," + data.treeInstances.Length);
            data.splatPrototypes = null;
            seen.Add("splatNull=" + data.alphamapLayers + "," + data.splatPrototypes.Length);
            return Join(seen);
        }

        public static void SetTreeInstances(TerrainData data)
        {
            TreeInstance tree = new TreeInstance();
            tree.position = new Vector3(0.25f, 0.0f, 0.75f);
            tree.widthScale = 1.5f;
            tree.heightScale = 2.5f;
            tree.color = new Color32(1, 2, 3, 4);
            tree.lightmapColor = new Color32(5, 6, 7, 8);
            tree.prototypeIndex = 0;
            data.treeInstances = new TreeInstance[] { tree };
        }

        public static string ReadTreeInstances(TerrainData data)
        {
            TreeInstance[] trees = data.treeInstances;
            TreeInstance t = trees[0];
            return trees.Length + ";" + Text(t.position.x) + "," + Text(t.position.z) + ";" + Text(t.widthScale) + "," + Text(t.heightScale) + ";"
                + t.color.b + "," + t.lightmapColor.a + ";" + t.prototypeIndex;
        }

        public static string Users(TerrainData data, GameObject user)
        {
            List<string> seen = new List<string>();
            seen.Add("null=" + Invoke(data, "HasUser", new object[] { null }));
            Invoke(data, "AddUser", user);
            seen.Add("user=" + Invoke(data, "HasUser", user) + "," + Invoke(data, "HasUser", new object[] { null }));
            Invoke(data, "AddUser", new object[] { null });
            seen.Add("nullAdded=" + Invoke(data, "HasUser", new object[] { null }));
            Invoke(data, "RemoveUser", user);
            seen.Add("removed=" + Invoke(data, "HasUser", user));
            return Join(seen);
        }

        // The member names of every internal call of the class, as "Name(args)".
        private static List<MethodInfo> InternalCalls()
        {
            List<MethodInfo> calls = new List<MethodInfo>();
            foreach (MethodInfo method in typeof(TerrainData).GetMethods(kAll | BindingFlags.DeclaredOnly))
                if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                    calls.Add(method);
            return calls;
        }

        public static string InternalCallNames()
        {
            List<string> names = new List<string>();
            foreach (MethodInfo method in InternalCalls())
                names.Add(method.Name);
            names.Sort(StringComparer.Ordinal);
            return string.Join(",", names.ToArray());
        }

        // Every call from another thread; each must raise ArgumentException with its own name
        // first. Lists the calls that did not, with what they raised.
        public static string EveryCallFromAnotherThread(TerrainData data)
        {
            return TestScriptsShared.Hidden.EveryCallFromOtherThread(InternalCalls(), (method, arguments) => Raised(() => method.Invoke(method.IsStatic ? null : data, arguments)),
                method => "System.ArgumentException(" + method.Name + " can only be called from the main thread.");
        }
    }
}
