// Text assets as scripts see them: the content as text and as its exact bytes.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public class TextAsset : Object
    {
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
