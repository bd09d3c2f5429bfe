// The script class of the renderer that draws an interactive cloth.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public class ClothRenderer : Renderer
    {
        // Whether the cloth is suspended while the renderer is not visible.
        public extern bool pauseWhenNotVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
