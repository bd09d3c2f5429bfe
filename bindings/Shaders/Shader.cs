// Shaders as scripts see them: found by name, and the property IDs that materials are set with.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Shader : Object
    {
        // Null when no loaded shader has that name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Shader Find(string name);

        // False when the shader fell back to the error shader.
        public extern bool isSupported
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The ID that the property-setting members of materials take; -1 for null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PropertyToID(string name);
    }
}
