// Script code of the render texture binding tests: set-up before and after the surfaces exist,
// the temporary pool, the buffers and the active target.
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace TextureBindingScripts
{
    public static class RenderTextureCases
    {
        public static string Depths()
        {
            Results r = new Results();
            RenderTexture rt = new RenderTexture(16, 16, 0);
            foreach (int depth in new int[] { 8, 20, 0, 16, 24, -3 })
            {
                rt.depth = depth;
                r.Add(depth.ToString(), rt.depth);
            }
            Object.DestroyImmediate(rt);
            return r.ToString();
        }

        public static string SetUpAndCreate()
        {
            Results r = new Results();
            RenderTexture rt = new RenderTexture(32, 16, 24, RenderTextureFormat.ARGB32);
            r.Add("described", rt.width + "x" + rt.height + " depth " + rt.depth + " " + rt.format + " created " + rt.IsCreated());
            rt.antiAliasing = 3;
            r.Add("antiAliasing3", rt.antiAliasing);
            rt.antiAliasing = 4;
            r.Add("antiAliasing4", rt.antiAliasing);
            rt.antiAliasing = 1;
            rt.isVolume = true;
            r.Add("volume", rt.isVolume);
            rt.isCubemap = false;
            r.Add("plainAgain", rt.isVolume + " " + rt.isCubemap);
            rt.volumeDepth = 4;
            rt.useMipMap = false;
            rt.enableRandomWrite = false;
            r.Add("create", rt.Create());
            r.Add("created", rt.IsCreated());
            rt.width = 64;
            rt.depth = 0;
            rt.format = RenderTextureFormat.RHalf;
            rt.isCubemap = true;
            rt.antiAliasing = 2;
            r.Add("kept", rt.width + "x" + rt.height + " depth " + rt.depth + " " + rt.format + " cube " + rt.isCubemap + " samples " + rt.antiAliasing);
            rt.DiscardContents();
            rt.DiscardContents(true, false);
            rt.MarkRestoreExpected();
            rt.Release();
            r.Add("released", rt.IsCreated());
            rt.width = 64;
            r.Add("widthAfterRelease", rt.width);
            Object.DestroyImmediate(rt);
            return r.ToString();
        }

        public static string PowerOfTwo()
        {
            Results r = new Results();
            RenderTexture rt = new RenderTexture(256, 0, 0);
            r.Add("256x0", rt.isPowerOfTwo);
            rt.height = 100;
            r.Add("256x100", rt.isPowerOfTwo);
            rt.isPowerOfTwo = true;
            r.Add("afterSet", rt.isPowerOfTwo);
            Object.DestroyImmediate(rt);
            return r.ToString();
        }

        public static string Temporaries()
        {
            Results r = new Results();
            RenderTexture first = RenderTexture.GetTemporary(32, 32, 16);
            RenderTexture.ReleaseTemporary(first);
            RenderTexture second = RenderTexture.GetTemporary(32, 32, 16);
            r.Add("reused", ReferenceEquals(first, second));
            r.Add("depth", second.depth);
            RenderTexture other = RenderTexture.GetTemporary(32, 32, 0);
            r.Add("otherDepthIsNew", !ReferenceEquals(other, second));
            r.Add("antiAliasing3", RenderTexture.GetTemporary(32, 32, 0, RenderTextureFormat.Default, RenderTextureReadWrite.Default, 3));
            RenderTexture made = new RenderTexture(8, 8, 0);
            RenderTexture.ReleaseTemporary(made);
            RenderTexture.ReleaseTemporary(null);
            RenderTexture.ReleaseTemporary(second);
            RenderTexture.ReleaseTemporary(other);
            Object.DestroyImmediate(made);
            return r.ToString();
        }

        public static RenderTexture NewRenderTexture(int width, int height, int depth)
        {
            return new RenderTexture(width, height, depth);
        }

        public static RenderBuffer ColorBuffer(RenderTexture rt)
        {
            return rt.colorBuffer;
        }

        public static RenderBuffer DepthBuffer(RenderTexture rt)
        {
            return rt.depthBuffer;
        }

        public static bool IsCreated(RenderTexture rt)
        {
            return rt.IsCreated();
        }

        public static string Targets()
        {
            Results r = new Results();
            RenderTexture rt = new RenderTexture(16, 16, 24);
            r.Add("screenFirst", RenderTexture.active);
            RenderTexture.active = rt;
            r.Add("active", ReferenceEquals(RenderTexture.active, rt));
            r.Add("createdByActivation", rt.IsCreated());
            r.Add("texelOffset", rt.GetTexelOffset());
            RenderTexture.active = null;
            r.Add("screenAgain", RenderTexture.active);
            RenderTexture shallow = new RenderTexture(16, 16, 16);
            r.Add("stencil", RenderTexture.SupportsStencil(rt) + " " + RenderTexture.SupportsStencil(shallow));
            r.Add("enabled", RenderTexture.enabled);
            rt.SetGlobalShaderProperty("_KorvaGrab");
            Object.DestroyImmediate(shallow);
            return r.ToString() + ";" + rt.GetInstanceID();
        }

        public static void Destroy(Object o)
        {
            Object.DestroyImmediate(o);
        }
    }
}
