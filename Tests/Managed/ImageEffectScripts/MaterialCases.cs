// What an image effect asks of shaders, materials and the temporary render textures before it
// blits, each case answering with a text of name=value pairs.
using System;
using KorvaEngine;

namespace ImageEffectScripts
{
    public static class MaterialCases
    {
        static string Raised(Action action)
        {
            try
            {
                action();
                return "none";
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }

        public static string Shaders()
        {
            Shader found = Shader.Find("Test/TwoPasses");
            return "found=" + (found != null) + ";supported=" + found.isSupported
                + ";missing=" + (Shader.Find("Test/Missing") == null) + ";null=" + (Shader.Find(null) == null)
                + ";nullID=" + Shader.PropertyToID(null) + ";sameID=" + (Shader.PropertyToID("_Tint") == Shader.PropertyToID("_Tint"))
                + ";otherID=" + (Shader.PropertyToID("_Tint") != Shader.PropertyToID("_MainTex"));
        }

        public static string Materials()
        {
            Shader shader = Shader.Find("Test/TwoPasses");
            Material material = new Material(shader);
            material.SetColor("_Tint", new Color(0.25f, 0.5f, 0.75f, 1.0f));
            Color tint = material.GetColor(Shader.PropertyToID("_Tint"));
            RenderTexture texture = RenderTexture.GetTemporary(16, 8);
            material.SetTexture("_MainTex", texture);
            bool textureKept = material.GetTexture("_MainTex") == texture;
            material.SetTexture("_MainTex", null);
            bool textureCleared = material.GetTexture("_MainTex") == null;
            RenderTexture.ReleaseTemporary(texture);
            string text = "passes=" + material.passCount + ";shader=" + (material.shader == shader)
                + ";hasTint=" + material.HasProperty("_Tint") + ";hasOther=" + material.HasProperty("_Other")
                + ";tint=" + tint.r + "," + tint.g + "," + tint.b + "," + tint.a
                + ";textureKept=" + textureKept + ";textureCleared=" + textureCleared
                + ";withoutShader=" + Raised(() => new Material((Shader)null));
            KorvaEngine.Object.DestroyImmediate(material);
            return text;
        }

        public static string Temporaries()
        {
            RenderTexture first = RenderTexture.GetTemporary(16, 8);
            string size = first.width + "x" + first.height;
            RenderTexture.ReleaseTemporary(first);
            RenderTexture again = RenderTexture.GetTemporary(16, 8);
            bool reused = again == first;
            RenderTexture.ReleaseTemporary(again);
            return "size=" + size + ";reused=" + reused
                + ";badAntiAliasing=" + (RenderTexture.GetTemporary(16, 8, 0, RenderTextureFormat.Default, RenderTextureReadWrite.Default, 3) == null)
                + ";releaseNull=" + Raised(() => RenderTexture.ReleaseTemporary(null));
        }
    }
}
