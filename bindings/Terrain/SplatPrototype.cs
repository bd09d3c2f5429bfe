// One texture layer of a terrain as scripts edit it; the engine reads and writes its fields in
// this order.
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class SplatPrototype
    {
        private Texture2D m_Texture;
        private Texture2D m_NormalMap;
        private Vector2 m_TileSize = new Vector2(15.0f, 15.0f);
        private Vector2 m_TileOffset = new Vector2(0.0f, 0.0f);

        public Texture2D texture { get { return m_Texture; } set { m_Texture = value; } }
        public Texture2D normalMap { get { return m_NormalMap; } set { m_NormalMap = value; } }
        public Vector2 tileSize { get { return m_TileSize; } set { m_TileSize = value; } }
        public Vector2 tileOffset { get { return m_TileOffset; } set { m_TileOffset = value; } }
    }
}
