// Script code for shaders and materials: finding shaders, the global properties, keywords and
// level of detail, materials' values, queues, keywords and tags, blending two materials, passes
// that SetPass refuses, materials from text, and copies between destroyed materials.
using System;
using KorvaEngine;

namespace GraphicsBindingScripts
{
    public static class ShaderCases
    {
        public static string Find()
        {
            return new Results()
                .Add("oldName", Shader.Find(" Bumped"))
                .Add("unknown", Shader.Find("No/Such Shader"))
                .Add("solidSupported", Shader.Find("Test/Solid").isSupported)
                .Add("solidQueue", Shader.Find("Test/Solid").renderQueue)
                .ToString();
        }

        public static string LevelOfDetail(Shader shader)
        {
            int savedGlobal = Shader.globalMaximumLOD;
            shader.maximumLOD = 150;
            Shader.globalMaximumLOD = 300;
            Results results = new Results().Add("own", shader.maximumLOD).Add("global", Shader.globalMaximumLOD);
            Shader.globalMaximumLOD = savedGlobal;
            return results.ToString();
        }

        public static string GlobalTexture(Texture texture)
        {
            return new Results()
                .Raises("null", () => Shader.SetGlobalTexture("_GlobalTex", null))
                .Raises("texture", () => Shader.SetGlobalTexture("_GlobalTex", texture))
                .ToString();
        }

        public static void TextureMatrixName(string propertyName, string matrixName)
        {
            Shader.SetGlobalTextureMatrixName(propertyName, matrixName);
        }

        public static void EnableGlobalKeyword(string keyword)
        {
            Shader.EnableKeyword(keyword);
        }

        public static void DisableGlobalKeyword(string keyword)
        {
            Shader.DisableKeyword(keyword);
        }

        public static Material Make(Shader shader)
        {
            return new Material(shader);
        }

        public static string Passes(Material material, int vegetationPass)
        {
            int count = material.passCount;
            return new Results()
                .Add("count", count)
                .Add("pastLast", material.SetPass(count))
                .Add("minusOne", material.SetPass(-1))
                .Add("vegetation", material.SetPass(vegetationPass))
                .Add("first", material.SetPass(0))
                .ToString();
        }

        public static string Values(Material material, Texture texture)
        {
            Results results = new Results()
                .Add("offset", material.mainTextureOffset)
                .Add("scale", material.mainTextureScale)
                .Add("unknownMatrix", material.GetMatrix("_NoMatrix"))
                .Add("hasColor", material.HasProperty("_Color"))
                .Add("hasOther", material.HasProperty("_Other"));
            material.mainTextureOffset = new Vector2(0.5f, 0.25f);
            material.SetTextureScale("_MainTex", new Vector2(2, 3));
            material.SetMatrix("_Matrix", Matrix4x4.TRS(new Vector3(5, 6, 7), Quaternion.identity, new Vector3(2, 3, 4)));
            material.SetInt("_Speed", 7);
            material.color = new Color(0.25f, 0.5f, 0.75f, 1);
            material.SetTexture("_MainTex", texture);
            results.Add("setOffset", material.GetTextureOffset("_MainTex"))
                .Add("setScale", material.mainTextureScale)
                .Add("matrix", material.GetMatrix("_Matrix"))
                .Add("speed", material.GetInt("_Speed"))
                .Add("color", material.color)
                .Add("texture", material.mainTexture);
            material.SetTexture("_MainTex", null);
            return results.Add("cleared", material.mainTexture).ToString();
        }

        public static string Tags(Material material)
        {
            return new Results()
                .Add("renderType", material.GetTag("RenderType", false))
                .Add("missing", material.GetTag("Missing", true, "fallback"))
                .ToString();
        }

        public static string Queue(Material material)
        {
            Results results = new Results().Add("shader", material.renderQueue);
            material.renderQueue = 2500;
            results.Add("set", material.renderQueue);
            material.renderQueue = -1;
            return results.Add("reset", material.renderQueue).ToString();
        }

        public static string Keywords(Material material)
        {
            material.shaderKeywords = new string[] { "RED_ON", "BLUE_ON" };
            material.EnableKeyword("GREEN_ON");
            material.DisableKeyword("RED_ON");
            Results results = new Results().Add("changed", Sorted(material.shaderKeywords));
            material.shaderKeywords = null;
            return results.Add("null", material.shaderKeywords).ToString();
        }

        static string[] Sorted(string[] names)
        {
            Array.Sort(names, StringComparer.Ordinal);
            return names;
        }

        // start: _Color black, _Speed 1, _Extra 4; end: _Color white, _Speed 3, no _Extra.
        public static string Lerp(Shader shader, float t)
        {
            Material start = new Material(shader);
            start.color = Color.black;
            start.SetFloat("_Extra", 4);
            Material end = new Material(shader);
            end.color = Color.white;
            end.SetFloat("_Speed", 3);
            Material blended = new Material(shader);
            blended.Lerp(start, end, t);
            return new Results()
                .Add("color", blended.color)
                .Add("speed", blended.GetFloat("_Speed"))
                .Add("extra", blended.GetFloat("_Extra"))
                .ToString();
        }

        public static string FromText(string text)
        {
            Material material = new Material(text);
            Shader shader = material.shader;
            return new Results().Add("shader", shader != null).Add("supported", shader != null && shader.isSupported).ToString();
        }

        public static string Copies(Material material, Material source)
        {
            return new Results()
                .Raises("fromNull", () => material.CopyPropertiesFromMaterial(null))
                .Raises("between", () => material.CopyPropertiesFromMaterial(source))
                .ToString();
        }

        public static string CopyColor(Shader shader)
        {
            Material source = new Material(shader);
            source.color = new Color(0, 0, 1, 1);
            Material copy = new Material(source);
            Material target = new Material(shader);
            target.CopyPropertiesFromMaterial(source);
            return new Results().Add("copy", copy.color).Add("copied", target.color).ToString();
        }
    }
}
