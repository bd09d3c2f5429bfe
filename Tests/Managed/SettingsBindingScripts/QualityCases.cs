// Quality levels and render settings as scripts set them; the tests read the engine's side.
using KorvaEngine;

namespace SettingsBindingScripts
{
    public static class QualityCases
    {
        public static int Select(int index)
        {
            QualitySettings.SetQualityLevel(index, false);
            return QualitySettings.GetQualityLevel();
        }

        public static int Increase()
        {
            QualitySettings.IncreaseLevel(false);
            return (int)QualitySettings.currentLevel;
        }

        public static int Decrease()
        {
            QualitySettings.DecreaseLevel(false);
            return QualitySettings.GetQualityLevel();
        }

        // Each value set, then read back.
        public static string Clamps()
        {
            Line line = new Line();
            foreach (int cascades in new int[] { 3, 0, 9 })
            {
                QualitySettings.shadowCascades = cascades;
                line.Add("cascades" + cascades, QualitySettings.shadowCascades);
            }
            QualitySettings.shadowProjection = (ShadowProjection)5;
            line.Add("projection5", QualitySettings.shadowProjection);
            QualitySettings.shadowDistance = -10.0f;
            line.Add("distance-10", QualitySettings.shadowDistance);
            foreach (int frames in new int[] { 50, -7, 3 })
            {
                QualitySettings.maxQueuedFrames = frames;
                line.Add("frames" + frames, QualitySettings.maxQueuedFrames);
            }
            QualitySettings.pixelLightCount = -3;
            line.Add("pixelLights-3", QualitySettings.pixelLightCount);
            QualitySettings.particleRaycastBudget = 7;
            line.Add("budget7", QualitySettings.particleRaycastBudget);
            QualitySettings.softVegetation = false;
            line.Add("softVegetation", QualitySettings.softVegetation);
            return line.ToString();
        }

        public static void SetAntiAliasing(int samples)
        {
            QualitySettings.antiAliasing = samples;
        }

        public static string Levels()
        {
            return new Line()
                .Add("names", string.Join(",", QualitySettings.names))
                .Add("level", QualitySettings.GetQualityLevel())
                .Add("pixelLights", QualitySettings.pixelLightCount)
                .Add("desired", QualitySettings.desiredColorSpace)
                .Add("active", QualitySettings.activeColorSpace)
                .ToString();
        }

        public static string Fog(bool on, int mode)
        {
            RenderSettings.fogMode = (FogMode)mode;
            RenderSettings.fog = on;
            RenderSettings.fogDensity = 0.25f;
            return new Line().Add("fog", RenderSettings.fog).Add("mode", RenderSettings.fogMode).Add("density", RenderSettings.fogDensity).ToString();
        }

        public static string RenderValues()
        {
            RenderSettings.fogColor = new Color(0.5f, 0.25f, 1.0f, 1.0f);
            RenderSettings.ambientLight = new Color(0.1f, 0.2f, 0.3f, 0.4f);
            RenderSettings.fogStartDistance = 30.0f;
            RenderSettings.fogEndDistance = 10.0f;
            RenderSettings.flareFadeSpeed = -2.0f;
            return new Line()
                .Add("fogColor", RenderSettings.fogColor)
                .Add("ambient", RenderSettings.ambientLight)
                .Add("start", RenderSettings.fogStartDistance)
                .Add("end", RenderSettings.fogEndDistance)
                .Add("fade", RenderSettings.flareFadeSpeed)
                .ToString();
        }

        public static string Skybox(Material material)
        {
            RenderSettings.skybox = material;
            return Line.Show(RenderSettings.skybox);
        }
    }
}
