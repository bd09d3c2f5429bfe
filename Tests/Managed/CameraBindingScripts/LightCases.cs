// Light, LightProbeGroup and LODGroup members as scripts call them: the values the light holds
// to their limits, cookies the light refuses, the lights of a layer, and the levels of detail a
// group takes or refuses.
using System;
using KorvaEngine;

namespace CameraBindingScripts
{
    public static class LightCases
    {
        // Each value as the light reads it back after it is set.
        public static string Limits(Light light)
        {
            Outcome outcome = new Outcome();
            light.intensity = 10.0f;
            outcome.Add("intensity10", light.intensity);
            light.intensity = -1.0f;
            outcome.Add("intensityMinus1", light.intensity);
            light.spotAngle = 200.0f;
            outcome.Add("spot200", light.spotAngle);
            light.spotAngle = 0.0f;
            outcome.Add("spot0", light.spotAngle);
            light.range = -5.0f;
            outcome.Add("rangeMinus5", light.range);
            light.range = float.NaN;
            outcome.Add("rangeNaN", light.range);
            light.cookieSize = -3.0f;
            outcome.Add("cookieSizeMinus3", light.cookieSize);
            light.shadowStrength = 7.0f;
            outcome.Add("strength7", light.shadowStrength);
            return outcome.ToString();
        }

        // The shadow values stay as set until something runs the light's check.
        public static string ShadowValuesUntilChecked(Light light)
        {
            light.shadowBias = 20.0f;
            light.shadowSoftness = 0.0f;
            light.shadowSoftnessFade = 9.0f;
            Outcome outcome = new Outcome()
                .Add("bias", light.shadowBias)
                .Add("softness", light.shadowSoftness)
                .Add("fade", light.shadowSoftnessFade);
            light.spotAngle = 45.0f;
            return outcome
                .Add("checkedBias", light.shadowBias)
                .Add("checkedSoftness", light.shadowSoftness)
                .Add("checkedFade", light.shadowSoftnessFade)
                .ToString();
        }

        // The cookie the light keeps after each is set.
        public static string Cookie(Light light, Texture cookie)
        {
            light.cookie = cookie;
            return new Outcome().Add("cookie", light.cookie).ToString();
        }

        public static string Settings(Light light, Flare flare)
        {
            light.type = LightType.Spot;
            light.color = new Color(0.25f, 0.5f, 0.75f, 1.0f);
            light.shadows = LightShadows.Soft;
            light.renderMode = LightRenderMode.ForceVertex;
            light.alreadyLightmapped = true;
            light.cullingMask = 6;
            light.flare = flare;
            Outcome outcome = new Outcome()
                .Add("type", light.type)
                .Add("color", light.color.r + light.color.g + light.color.b)
                .Add("shadows", light.shadows)
                .Add("renderMode", light.renderMode)
                .Add("lightmapped", light.alreadyLightmapped)
                .Add("cullingMask", light.cullingMask)
                .Add("flare", light.flare);
            light.flare = null;
            return outcome.Add("noFlare", light.flare).ToString();
        }

        public static string Lights(int type, int layer)
        {
            return new Outcome().Add("lights", Light.GetLights((LightType)type, layer)).ToString();
        }

        public static int PixelLightCount(int count)
        {
            Light.pixelLightCount = count;
            return Light.pixelLightCount;
        }

        // Both members of a light-probe group do nothing, even on a missing group.
        public static string Probes(LightProbeGroup group)
        {
            group.probePositions = new Vector3[] { Vector3.one };
            Vector3[] positions = group.probePositions;
            return new Outcome().Add("count", positions.Length).Add("type", positions.GetType().GetElementType().Name).ToString();
        }

        // Levels of the heights given, the first drawn by the renderers.
        static LOD[] Levels(float[] heights, Renderer[] renderers)
        {
            LOD[] lods = new LOD[heights.Length];
            for (int i = 0; i < heights.Length; ++i)
                lods[i] = new LOD(heights[i], i == 0 ? renderers : null);
            return lods;
        }

        public static string SetLODs(LODGroup group, float[] heights, Renderer[] firstLevel)
        {
            return new Outcome()
                .Raises("set", () => group.SetLODS(heights != null ? Levels(heights, firstLevel) : null))
                .ToString();
        }

        public static string SetEmptyLODs(LODGroup group)
        {
            group.SetLODS(new LOD[0]);
            return new Outcome().Add("count", group.lodCount).ToString();
        }

        public static void ForceLOD(LODGroup group, int index)
        {
            group.ForceLOD(index);
        }

        public static string Group(LODGroup group)
        {
            group.localReferencePoint = new Vector3(1.0f, 2.0f, 3.0f);
            group.size = -4.0f;
            group.enabled = false;
            Outcome outcome = new Outcome()
                .Add("point", group.localReferencePoint.x + group.localReferencePoint.y + group.localReferencePoint.z)
                .Add("size", group.size)
                .Add("enabled", group.enabled);
            group.enabled = true;
            group.RecalculateBounds();
            return outcome.Add("recalculatedSize", group.size).ToString();
        }
    }
}
