// Assets that the game lists for loading by path at run time, below its "Resources" folders.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Resources
    {
        // The first object listed under the path that is of the type (a game object stands for
        // its component of the type), or null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type systemTypeInstance);

        public static Object Load(string path)
        {
            return Load(path, typeof(Object));
        }

        public static T Load<T>(string path) where T : Object
        {
            return (T)Load(path, typeof(T));
        }

        // Every object listed at or below the folder path that is of the type, in path order.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] LoadAll(string path, Type systemTypeInstance);

        public static Object[] LoadAll(string path)
        {
            return LoadAll(path, typeof(Object));
        }
    }
}
