// LightmapSettings: the loaded level's lightmaps, their mode, the colour space they were baked
// in and the level's light probes. Every read of the lightmaps gives new LightmapData objects.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public enum LightmapsMode
    {
        Single = 0,
        Dual = 1,
        Directional = 2
    }

    // One lightmap: its colour and its indirect texture; the engine fills and reads the two fields
    // by name.
    public sealed class LightmapData
    {
        internal Texture2D m_Lightmap;
        internal Texture2D m_IndirectLightmap;

        public Texture2D lightmapFar { get { return m_Lightmap; } set { m_Lightmap = value; } }
        public Texture2D lightmapNear { get { return m_IndirectLightmap; } set { m_IndirectLightmap = value; } }
    }

    public sealed class LightmapSettings : Object
    {
        // Null removes every lightmap; an array with a null element changes nothing.
        public static extern LightmapData[] lightmaps
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern LightmapsMode lightmapsMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The baked colour space is the bake's: setting it keeps what the level stores.
        public static extern ColorSpace bakedColorSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern LightProbes lightProbes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
