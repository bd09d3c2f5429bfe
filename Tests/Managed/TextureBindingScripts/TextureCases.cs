// Script code of the texture binding tests: textures made, refused, read and written the way
// game scripts do it. Every case destroys what it made; the native test checks the logs.
using System;
using System.Threading;
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace TextureBindingScripts
{
    public static class TextureCases
    {
        public static string Creation()
        {
            Results r = new Results();
            r.Raises("volume3000", () => new Texture3D(3000, 3000, 1, TextureFormat.ARGB32, false));
            r.Raises("cube100", () => new Cubemap(100, TextureFormat.ARGB32, false));
            r.Raises("wide10001", () => new Texture2D(10001, 4));
            r.Raises("unknownFormat", () => new Texture2D(4, 4, (TextureFormat)99, false));
            r.Raises("compressedVolume", () => new Texture3D(4, 4, 4, TextureFormat.DXT1, false));
            Texture2D plain = new Texture2D(8, 4);
            r.Add("plain", plain.width + "x" + plain.height + " " + plain.format + " mips " + plain.mipmapCount);
            Cubemap cube = new Cubemap(16, TextureFormat.RGB24, true);
            r.Add("cube", cube.width + "x" + cube.height + " " + cube.format);
            Texture3D volume = new Texture3D(8, 4, 2, TextureFormat.ARGB32, true);
            r.Add("volume", volume.width + "x" + volume.height + "x" + volume.depth + " " + volume.format + ", level 1 of " + volume.GetPixels(1).Length);
            Object.DestroyImmediate(plain);
            Object.DestroyImmediate(cube);
            Object.DestroyImmediate(volume);
            return r.ToString();
        }

        // Every member that tests readability, after Apply made the texture unreadable; the two
        // that log instead, and the cube map's members.
        public static string NotReadable()
        {
            Results r = new Results();
            Texture2D t = new Texture2D(4, 4, TextureFormat.ARGB32, false);
            t.name = "Locked";
            r.Value("before", () => t.GetPixel(0, 0));
            t.Apply(false, true);
            r.Raises("GetPixel", () => t.GetPixel(0, 0));
            r.Raises("SetPixel", () => t.SetPixel(0, 0, Color.red));
            r.Raises("GetPixelBilinear", () => t.GetPixelBilinear(0.5f, 0.5f));
            r.Raises("GetPixels", () => t.GetPixels());
            r.Raises("SetPixels", () => t.SetPixels(new Color[16]));
            r.Raises("GetPixels32", () => t.GetPixels32());
            r.Raises("SetPixels32", () => t.SetPixels32(new Color32[16]));
            r.Raises("LoadRawTextureData", () => t.LoadRawTextureData(new byte[64]));
            r.Raises("Apply", () => t.Apply());
            r.Raises("ResizeWH", () => t.Resize(8, 8));
            r.Raises("ReadPixels", () => t.ReadPixels(new Rect(0, 0, 4, 4), 0, 0));
            r.Raises("EncodeToPNG", () => t.EncodeToPNG());
            r.Value("Resize", () => t.Resize(8, 8, TextureFormat.ARGB32, false));
            r.Raises("Compress", () => t.Compress(false));
            r.Add("size", t.width + "x" + t.height);

            Cubemap cube = new Cubemap(4, TextureFormat.ARGB32, false);
            cube.name = "LockedCube";
            cube.Apply(false, true);
            r.Raises("cubeGetPixel", () => cube.GetPixel(CubemapFace.PositiveX, 0, 0));
            r.Raises("cubeSetPixels", () => cube.SetPixels(new Color[16], CubemapFace.NegativeY));
            Object.DestroyImmediate(t);
            Object.DestroyImmediate(cube);
            return r.ToString();
        }

        // A 4 x 4 texture whose red grows with x and green with y, a quarter a column or row.
        static Texture2D Ramp()
        {
            Texture2D t = new Texture2D(4, 4, TextureFormat.ARGB32, false);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    t.SetPixel(x, y, new Color(x / 4.0f, y / 4.0f, 0, 1));
            return t;
        }

        public static string Pixels()
        {
            Results r = new Results();
            Texture2D t = Ramp();
            t.wrapMode = TextureWrapMode.Repeat;
            r.Add("repeat", t.GetPixel(-1, 0));
            t.wrapMode = TextureWrapMode.Clamp;
            r.Add("clamp", t.GetPixel(-1, 0));
            r.Add("clampedAbove", t.GetPixel(1, 9));
            t.SetPixels(0, 0, 2, 2, new Color[3]);
            r.Add("afterThreeColours", t.GetPixel(1, 1));
            r.Add("outside", t.GetPixels(3, 0, 2, 1));
            r.Add("tooLarge", t.GetPixels(0, 0, 70000, 70000));
            t.SetPixels(1, 2, 2, 1, new Color[] { new Color(2, -1, 0.5f, 1), Color.white });
            r.Add("block", t.GetPixels(1, 2, 2, 1));
            t.SetPixels32(new Color32[15]);
            r.Add("afterFifteen", t.GetPixel(1, 1));
            Color32[] sixteen = new Color32[16];
            for (int i = 0; i < 16; ++i)
                sixteen[i] = new Color32((byte)(i * 10), 20, 30, 255);
            t.SetPixels32(sixteen);
            r.Add("pixels32", t.GetPixels32()[5]);
            r.Add("pixel5", t.GetPixel(1, 1));

            Texture2D wide = new Texture2D(2, 1, TextureFormat.ARGB32, false);
            wide.SetPixels(new Color[] { Color.black, Color.white });
            wide.wrapMode = TextureWrapMode.Clamp;
            r.Add("bilinear", wide.GetPixelBilinear(0.25f, 0.5f));

            Texture2D big = new Texture2D(256, 64);
            r.Add("level2", big.GetPixels32(2).Length);
            r.Add("level10", big.GetPixels32(10));
            r.Add("mipmaps", big.mipmapCount);

            r.Raises("shortRaw", () => t.LoadRawTextureData(new byte[63]));
            byte[] raw = new byte[64];
            for (int i = 0; i < 16; ++i)
            {
                raw[i * 4] = 255;
                raw[i * 4 + 1] = (byte)(i * 16);
                raw[i * 4 + 2] = 0;
                raw[i * 4 + 3] = 128;
            }
            t.LoadRawTextureData(raw);
            r.Add("raw", t.GetPixel(2, 0));
            r.Add("resizeCompressed", t.Resize(8, 8, TextureFormat.DXT5, false));
            r.Add("resize", t.Resize(8, 2));
            r.Add("resized", t.width + "x" + t.height + " " + t.format + " mips " + t.mipmapCount);
            Object.DestroyImmediate(t);
            Object.DestroyImmediate(wide);
            Object.DestroyImmediate(big);
            return r.ToString();
        }

        public static Texture2D NewTexture(int width, int height, int format, bool mipmap)
        {
            return new Texture2D(width, height, (TextureFormat)format, mipmap);
        }

        public static bool LoadImage(Texture2D t, byte[] data)
        {
            return t.LoadImage(data);
        }

        public static byte[] EncodeToPNG(Texture2D t)
        {
            return t.EncodeToPNG();
        }

        static Texture2D Solid(int width, int height, Color color)
        {
            Texture2D t = new Texture2D(width, height, TextureFormat.ARGB32, false);
            Color[] colors = new Color[width * height];
            for (int i = 0; i < colors.Length; ++i)
                colors[i] = color;
            t.SetPixels(colors);
            return t;
        }

        static Color At(Texture2D atlas, Rect place)
        {
            return atlas.GetPixel((int)(place.center.x * atlas.width), (int)(place.center.y * atlas.height));
        }

        public static string Pack()
        {
            Results r = new Results();
            Texture2D red = Solid(8, 8, Color.red);
            Texture2D green = Solid(16, 8, Color.green);
            Texture2D locked = Solid(8, 8, Color.blue);
            locked.Apply(false, true);
            Texture2D atlas = new Texture2D(1, 1);
            Rect[] places = atlas.PackTextures(new Texture2D[] { red, green, red, locked, null }, 0, 64);
            r.Add("count", places.Length);
            r.Add("sameTwice", places[0] == places[2]);
            r.Add("unreadable", places[3]);
            r.Add("null", places[4]);
            r.Add("red", At(atlas, places[0]));
            r.Add("green", At(atlas, places[1]));
            r.Add("greenShape", places[1].width / places[0].width + "x" + places[1].height / places[0].height);
            r.Add("none", atlas.PackTextures(new Texture2D[0], 0, 64));
            Object.DestroyImmediate(red);
            Object.DestroyImmediate(green);
            Object.DestroyImmediate(locked);
            Object.DestroyImmediate(atlas);
            return r.ToString();
        }

        public static void ReadPixels(Texture2D t, Rect source, int destX, int destY)
        {
            t.ReadPixels(source, destX, destY, false);
        }

        // A 4 x 2 texture of eight colours, uploaded by Apply.
        public static Texture2D Uploaded(bool makeNoLongerReadable)
        {
            Texture2D t = new Texture2D(4, 2, TextureFormat.ARGB32, false);
            Color32[] colors = new Color32[8];
            for (int i = 0; i < colors.Length; ++i)
                colors[i] = new Color32((byte)(i * 30), (byte)(255 - i * 30), (byte)(i * 7), (byte)(255 - i));
            t.SetPixels32(colors);
            t.Apply(false, makeNoLongerReadable);
            return t;
        }

        public static Texture2D External(int width, int height, long nativeTex)
        {
            return Texture2D.CreateExternalTexture(width, height, TextureFormat.ARGB32, false, false, new IntPtr(nativeTex));
        }

        public static void UpdateExternal(Texture2D t, long nativeTex)
        {
            t.UpdateExternalTexture(new IntPtr(nativeTex));
        }

        public static int NativeID(Texture t)
        {
            return t.GetNativeTextureID();
        }

        // Sampler settings and the settings of all textures, set and read back.
        public static string Settings()
        {
            Results r = new Results();
            Texture2D t = new Texture2D(4, 2, TextureFormat.RGB24, false);
            t.filterMode = FilterMode.Trilinear;
            t.anisoLevel = 5;
            t.wrapMode = TextureWrapMode.Clamp;
            t.mipMapBias = -0.5f;
            r.Add("sampler", t.filterMode + " " + t.anisoLevel + " " + t.wrapMode + " " + Results.Show(t.mipMapBias));
            r.Add("texelSize", t.texelSize);
            int limit = Texture.masterTextureLimit;
            Texture.masterTextureLimit = 1;
            r.Add("masterTextureLimit", Texture.masterTextureLimit);
            Texture.masterTextureLimit = limit;
            AnisotropicFiltering aniso = Texture.anisotropicFiltering;
            Texture.anisotropicFiltering = AnisotropicFiltering.ForceEnable;
            r.Add("anisotropicFiltering", Texture.anisotropicFiltering);
            Texture.anisotropicFiltering = aniso;
            Object.DestroyImmediate(t);
            return r.ToString();
        }

        public static void SetAnisoLimits(int forcedMin, int globalMax)
        {
            Texture.SetGlobalAnisotropicFilteringLimits(forcedMin, globalMax);
        }

        // One member of each class called from a thread of the script's own.
        public static string OffMainThread(Texture2D t, RenderTexture rt, Sprite s)
        {
            string result = null;
            Thread thread = new Thread(() =>
            {
                Results r = new Results();
                r.Raises("masterTextureLimit", () => { int limit = Texture.masterTextureLimit; });
                r.Raises("filterMode", () => { FilterMode mode = t.filterMode; });
                r.Raises("GetPixel", () => t.GetPixel(0, 0));
                r.Raises("depth", () => { rt.depth = 16; });
                r.Raises("rect", () => { Rect rect = s.rect; });
                result = r.ToString();
            });
            thread.Start();
            thread.Join();
            return result;
        }
    }
}
