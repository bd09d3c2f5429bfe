// A colour or depth surface of a render texture, or of the screen: the texture's instance ID (0 for
// the screen) and the device surface (null for the screen), as the engine's ScriptingRenderBuffer.
using System;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct RenderBuffer
    {
        internal int m_RenderTextureInstanceID;
        internal IntPtr m_BufferPtr;
    }
}
