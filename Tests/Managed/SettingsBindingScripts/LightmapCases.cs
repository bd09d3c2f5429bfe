// Light probes and lightmaps as scripts read and change them.
using KorvaEngine;

namespace SettingsBindingScripts
{
    public static class LightmapCases
    {
        // The outcome of an interpolation into an array of that length, prefilled with 9s, and
        // the array's first and last values afterwards.
        public static string Interpolate(LightProbes probes, int length, Renderer renderer)
        {
            float[] coefficients = new float[length];
            for (int i = 0; i < length; ++i)
                coefficients[i] = 9.0f;
            string outcome = Line.Caught(() => probes.GetInterpolatedLightProbe(new Vector3(0.5f, 0.5f, 0.5f), renderer, coefficients));
            if (length == 0)
                return outcome;
            return outcome + ";first=" + Line.Show(coefficients[0]) + ";last=" + Line.Show(coefficients[length - 1]);
        }

        public static string InterpolateNull(LightProbes probes)
        {
            return Line.Caught(() => probes.GetInterpolatedLightProbe(Vector3.zero, null, null));
        }

        public static string Describe(LightProbes probes)
        {
            float[] coefficients = probes.coefficients;
            Vector3[] positions = probes.positions;
            return new Line()
                .Add("count", probes.count)
                .Add("cells", probes.cellCount)
                .Add("coefficients", coefficients.Length)
                .Add("c28", coefficients.Length > 28 ? coefficients[28] : -1.0f)
                .Add("positions", positions.Length)
                .Add("p1", positions.Length > 1 ? positions[1] : Vector3.zero)
                .ToString();
        }

        // Every element set to the value, in an array of that length.
        public static string SetCoefficients(LightProbes probes, int length, float value)
        {
            float[] coefficients = length < 0 ? null : new float[length];
            for (int i = 0; i < length; ++i)
                coefficients[i] = value;
            return Line.Caught(() => probes.coefficients = coefficients);
        }

        public static string Lightmaps()
        {
            LightmapData[] lightmaps = LightmapSettings.lightmaps;
            Line line = new Line().Add("count", lightmaps.Length);
            foreach (LightmapData data in lightmaps)
                line.Add("entry", Line.Show(data.lightmapFar) + "/" + Line.Show(data.lightmapNear));
            return line.ToString();
        }

        public static string SetLightmaps(Texture2D far, Texture2D near, int count, int nullAt)
        {
            LightmapData[] lightmaps = count < 0 ? null : new LightmapData[count];
            for (int i = 0; i < count; ++i)
            {
                if (i == nullAt)
                    continue;
                lightmaps[i] = new LightmapData();
                lightmaps[i].lightmapFar = far;
                lightmaps[i].lightmapNear = near;
            }
            return Line.Caught(() => LightmapSettings.lightmaps = lightmaps);
        }

        // A changed copy leaves the settings alone, and every read is new.
        public static string ReadsAreCopies(Texture2D other)
        {
            LightmapData[] first = LightmapSettings.lightmaps;
            first[0].lightmapFar = other;
            LightmapData[] second = LightmapSettings.lightmaps;
            return new Line()
                .Add("sameArray", ReferenceEquals(first, second))
                .Add("sameEntry", ReferenceEquals(first[0], second[0]))
                .Add("far", second[0].lightmapFar)
                .ToString();
        }

        public static string ModeAndColorSpace(int mode, int colorSpace)
        {
            LightmapSettings.lightmapsMode = (LightmapsMode)mode;
            LightmapSettings.bakedColorSpace = (ColorSpace)colorSpace;
            return new Line().Add("mode", LightmapSettings.lightmapsMode).Add("colorSpace", LightmapSettings.bakedColorSpace).ToString();
        }

        public static string SceneProbes(LightProbes probes)
        {
            LightmapSettings.lightProbes = probes;
            return Line.Show(LightmapSettings.lightProbes);
        }
    }
}
