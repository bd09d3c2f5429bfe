// Asset bundles: data files packed into a stream file, opened from bytes or from an
// uncompressed file on disk, whose assets scripts load by name and type.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class AssetBundle : Object
    {
        // Null for null bytes; otherwise a request that builds the bundle in the background.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest CreateFromMemory(byte[] binary);

        // Opens an uncompressed bundle file at once; null when it is none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle CreateFromFile(string path);

        public extern Object mainAsset { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Contains(string name);

        public Object Load(string name)
        {
            return Load(name, typeof(Object));
        }

        // The first asset of that name that is of the type (a game object stands for its
        // component of the type), or null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object Load(string name, Type type);

        // Loads what the asset needs on the background loader; the request gives the asset
        // when it is done.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AssetBundleRequest LoadAsync(string name, Type type);

        public Object[] LoadAll()
        {
            return LoadAll(typeof(Object));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object[] LoadAll(Type type);

        // With true, every object loaded from the bundle is destroyed too; with false they stay.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadAllLoadedObjects);
    }
}
