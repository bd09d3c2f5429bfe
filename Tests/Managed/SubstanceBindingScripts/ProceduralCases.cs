// Script code for the procedural material and texture script API: every member called from
// another thread, members of a destroyed material, the pixel block of GetPixels32, the loading
// settings, the generated textures, the input descriptions, and an input change read back as
// regenerated pixels. Each case returns what it saw as text.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Threading;
using KorvaEngine;

namespace SubstanceBindingScripts
{
    public static class ProceduralCases
    {
        static string Raised(Action action)
        {
            return TestScriptsShared.Raised.ClassAndMessage(action);
        }

        // Every internal call in table order, each from a thread of its own: the exception type and
        // the member name the message begins with.
        public static string EveryMemberFromAnotherThread(ProceduralMaterial m, ProceduralTexture t)
        {
            Action[] calls = {
                () => m.GetProceduralPropertyDescriptions(),
                () => m.HasProceduralProperty("tint"),
                () => m.GetProceduralBoolean("tint"),
                () => m.SetProceduralBoolean("tint", true),
                () => m.GetProceduralFloat("tint"),
                () => m.SetProceduralFloat("tint", 1),
                () => m.GetProceduralVector("tint"),
                () => m.SetProceduralVector("tint", Vector4.one),
                () => m.GetProceduralColor("tint"),
                () => m.SetProceduralColor("tint", Color.white),
                () => m.GetProceduralEnum("tint"),
                () => m.SetProceduralEnum("tint", 0),
                () => m.GetProceduralTexture("tint"),
                () => m.SetProceduralTexture("tint", null),
                () => m.IsProceduralPropertyCached("tint"),
                () => m.CacheProceduralProperty("tint", true),
                () => m.ClearCache(),
                () => { var size = m.cacheSize; },
                () => m.cacheSize = ProceduralCacheSize.Tiny,
                () => { var rate = m.animationUpdateRate; },
                () => m.animationUpdateRate = 1,
                () => m.RebuildTextures(),
                () => m.RebuildTexturesImmediately(),
                () => { var processing = m.isProcessing; },
                () => ProceduralMaterial.StopRebuilds(),
                () => { var generated = m.isLoadTimeGenerated; },
                () => m.isLoadTimeGenerated = true,
                () => { var behaviour = m.loadingBehavior; },
                () => { var supported = ProceduralMaterial.isSupported; },
                () => { var usage = ProceduralMaterial.substanceProcessorUsage; },
                () => ProceduralMaterial.substanceProcessorUsage = ProceduralProcessorUsage.One,
                () => { var preset = m.preset; },
                () => m.preset = "",
                () => m.GetGeneratedTextures(),
                () => m.GetGeneratedTexture("x"),
                () => { var readable = m.isReadable; },
                () => m.isReadable = true,
                () => t.GetProceduralOutputType(),
                () => t.GetProceduralMaterial(),
                () => t.HasBeenGenerated(),
                () => t.GetPixels32(0, 0, 1, 1),
            };
            List<string> seen = new List<string>();
            foreach (Action call in calls)
            {
                string result = null;
                Thread thread = new Thread(() => { result = Raised(call); });
                thread.Start();
                thread.Join();
                int open = result.IndexOf('(');
                int space = result.IndexOf(' ', open + 1);
                seen.Add(open < 0 || space < 0 ? result : result.Substring(0, open) + ":" + result.Substring(open + 1, space - open - 1));
            }
            return string.Join("\n", seen.ToArray());
        }

        public static string FirstMessageFromAnotherThread(ProceduralMaterial m)
        {
            string result = null;
            Thread thread = new Thread(() => { result = Raised(() => { var size = m.cacheSize; }); });
            thread.Start();
            thread.Join();
            return result;
        }

        public static string Destroyed(ProceduralMaterial m)
        {
            return Raised(() => m.GetProceduralFloat("tint")) + ";" + Raised(() => { var readable = m.isReadable; });
        }

        public static string BlockOfNoSize(ProceduralTexture t)
        {
            return t.GetPixels32(0, 0, 0, -3).Length.ToString(CultureInfo.InvariantCulture);
        }

        public static string LoadTime(ProceduralMaterial m)
        {
            string before = m.isLoadTimeGenerated + "/" + (int)m.loadingBehavior;
            m.isLoadTimeGenerated = true;
            string after = m.isLoadTimeGenerated + "/" + (int)m.loadingBehavior;
            m.isLoadTimeGenerated = false;
            return before + ";" + after + ";" + m.isLoadTimeGenerated + "/" + (int)m.loadingBehavior;
        }

        public static string Generated(ProceduralMaterial m)
        {
            ProceduralTexture named = m.GetGeneratedTexture("checker output");
            Texture[] all = m.GetGeneratedTextures();
            return (m.GetGeneratedTexture("no such output") == null) + ";" + (named != null ? named.name : "null") + ";"
                + all.Length + ";" + (all.Length > 0 && all[0] == named) + ";" + (named != null && named.GetProceduralMaterial() == m);
        }

        public static string Descriptions(ProceduralMaterial m)
        {
            List<string> seen = new List<string>();
            foreach (ProceduralPropertyDescription d in m.GetProceduralPropertyDescriptions())
                seen.Add(d.name + "|" + d.label + "|" + d.group + "|" + d.type + "|" + d.hasRange + "|"
                    + d.minimum.ToString(CultureInfo.InvariantCulture) + "|" + d.maximum.ToString(CultureInfo.InvariantCulture) + "|"
                    + d.step.ToString(CultureInfo.InvariantCulture) + "|" + string.Join(",", d.enumOptions));
            return seen.Count + ":" + string.Join(";", seen.ToArray());
        }

        public static string Regenerated(ProceduralMaterial m)
        {
            m.isReadable = true;
            m.SetProceduralVector("tint", new Vector4(0.5f, 0.5f, 0.5f, 1.0f));
            m.RebuildTexturesImmediately();
            ProceduralTexture t = (ProceduralTexture)m.GetGeneratedTextures()[0];
            Color32[] pixels = t.GetPixels32(0, 0, 4, 4);
            return t.HasBeenGenerated() + ";" + m.isProcessing + ";" + pixels.Length + ";" + pixels[0].r + "," + pixels[0].a + ";"
                + m.GetProceduralVector("tint").x.ToString(CultureInfo.InvariantCulture);
        }
    }
}
