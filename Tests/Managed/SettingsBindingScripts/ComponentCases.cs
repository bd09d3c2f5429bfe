// The occlusion, flare, projector and skybox components as scripts set them.
using KorvaEngine;

namespace SettingsBindingScripts
{
    public static class ComponentCases
    {
        public static string Portal(OcclusionPortal portal, bool open)
        {
            portal.open = open;
            return Line.Show(portal.open);
        }

        public static string Area(OcclusionArea area)
        {
            area.center = new Vector3(1.0f, -2.0f, 3.0f);
            area.size = new Vector3(-4.0f, 0.0f, 6.0f);
            return new Line().Add("center", area.center).Add("size", area.size).ToString();
        }

        public static string Projector(Projector projector, Material material)
        {
            projector.fieldOfView = -30.0f;
            projector.aspectRatio = 0.0f;
            projector.nearClipPlane = 5.0f;
            projector.farClipPlane = 1.0f;
            projector.orthographic = true;
            projector.orthographicSize = -1.5f;
            projector.ignoreLayers = -1;
            projector.material = material;
            return new Line()
                .Add("fov", projector.fieldOfView)
                .Add("aspect", projector.aspectRatio)
                .Add("near", projector.nearClipPlane)
                .Add("far", projector.farClipPlane)
                .Add("orthographic", projector.orthographic)
                .Add("size", projector.orthographicSize)
                .Add("layers", projector.ignoreLayers)
                .Add("material", projector.material)
                .ToString();
        }

        public static string ProjectorMaterial(Projector projector)
        {
            return Line.Show(projector.material);
        }

        public static string Flare(LensFlare lensFlare, Flare flare)
        {
            lensFlare.flare = flare;
            lensFlare.brightness = -1.0f;
            lensFlare.fadeSpeed = 0.0f;
            lensFlare.color = new Color(2.0f, 0.5f, 0.0f, 1.0f);
            return new Line()
                .Add("flare", lensFlare.flare)
                .Add("brightness", lensFlare.brightness)
                .Add("fade", lensFlare.fadeSpeed)
                .Add("color", lensFlare.color)
                .ToString();
        }

        public static string Sky(Skybox skybox, Material material)
        {
            skybox.material = material;
            return Line.Show(skybox.material);
        }

        // A component whose engine object is gone.
        public static string Missing(Projector projector, Skybox skybox, OcclusionPortal portal)
        {
            return new Line()
                .Raises("projector", () => projector.fieldOfView = 1.0f)
                .Raises("skybox", () => { Material m = skybox.material; })
                .Raises("portal", () => { bool open = portal.open; })
                .ToString();
        }
    }
}
