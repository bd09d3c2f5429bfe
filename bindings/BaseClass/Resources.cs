// Assets that the game lists for loading by path at run time, below its "Resources" folders;
// the engine's built-in resources; unloading of assets.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Resources
    {
        // Every live object of the type, hidden ones and assets included.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);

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

        // The engine's own asset of that name and type, or null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object GetBuiltinResource(Type type, string path);

        // Only the editor loads assets by their project path; the player gives null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object LoadAssetAtPath(string assetPath, Type type);

        // Frees the asset's memory; a later reference loads it again from its file.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnloadAsset(Object assetToUnload);

        // Frees every asset that nothing references any more, on the background loader's queue.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation UnloadUnusedAssets();
    }
}
