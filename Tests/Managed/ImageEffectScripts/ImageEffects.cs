// Image effects written as games write them, for the binding tests: each blits the camera's
// picture through a material of a test shader and records what it did in a shared log; the
// test chooses the tint colour and the pass through EffectLog.
using System.Text;
using KorvaEngine;

namespace ImageEffectScripts
{
    public static class EffectLog
    {
        static StringBuilder s_Calls = new StringBuilder();
        public static Color tint = Color.white;
        public static int pass = -1;
        public static bool nullMaterial;

        public static void Configure(float r, float g, float b, int blitPass, bool withoutMaterial)
        {
            tint = new Color(r, g, b, 1.0f);
            pass = blitPass;
            nullMaterial = withoutMaterial;
            s_Calls.Length = 0;
        }

        public static void Record(string call)
        {
            if (s_Calls.Length > 0)
                s_Calls.Append(';');
            s_Calls.Append(call);
        }

        // The calls since the last Take or Configure, separated by ';'.
        public static string Take()
        {
            string calls = s_Calls.ToString();
            s_Calls.Length = 0;
            return calls;
        }
    }

    // Inverts the picture straight into the destination, with every pass of its material.
    public class InvertEffect : MonoBehaviour
    {
        Material m_Material;

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (m_Material == null)
                m_Material = new Material(Shader.Find("Test/Invert"));
            EffectLog.Record("invert " + source.width + "x" + source.height + (destination == null ? " to screen" : ""));
            Graphics.Blit(source, destination, m_Material);
        }
    }

    // Multiplies the picture by the tint set from script, into a temporary texture of the
    // source's size that a plain copy then takes to the destination.
    public class TintEffect : MonoBehaviour
    {
        Material m_Material;

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (m_Material == null)
                m_Material = new Material(Shader.Find("Test/Tint"));
            m_Material.SetColor("_Tint", EffectLog.tint);
            RenderTexture temporary = RenderTexture.GetTemporary(source.width, source.height);
            Graphics.Blit(source, temporary, m_Material, 0);
            Graphics.Blit(temporary, destination);
            RenderTexture.ReleaseTemporary(temporary);
            EffectLog.Record("tint " + temporary.width + "x" + temporary.height);
        }
    }

    // Blits through the pass the test chose of a two-pass material (or through no material).
    public class PassEffect : MonoBehaviour
    {
        Material m_Material;

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (m_Material == null)
                m_Material = new Material(Shader.Find("Test/TwoPasses"));
            Graphics.Blit(source, destination, EffectLog.nullMaterial ? null : m_Material, EffectLog.pass);
            EffectLog.Record("pass " + EffectLog.pass + " of " + m_Material.passCount);
        }
    }
}
