// Script code for asset bundles: creation from bytes and from files, the bundle's assets by
// name and type, background loads, unloading, and request handles without an operation.
using System;
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace CoreBindingTests
{
    public static class AssetBundleCases
    {
        public static string Requests(byte[] notABundle)
        {
            Results r = new Results();
            r.Add("null", AssetBundle.CreateFromMemory(null));
            AssetBundleCreateRequest request = AssetBundle.CreateFromMemory(notABundle);
            r.Add("isDone", request.isDone);
            r.Add("progress", request.progress);
            r.Add("bundle", request.assetBundle);
            return r.ToString();
        }

        public static AssetBundleCreateRequest Create(byte[] bytes, bool checks)
        {
            AssetBundleCreateRequest request = AssetBundle.CreateFromMemory(bytes);
            if (!checks)
                request.DisableCompatibilityChecks();
            return request;
        }

        public static AssetBundle BundleOf(AssetBundleCreateRequest request)
        {
            return request.assetBundle;
        }

        public static AssetBundle FromFile(string path)
        {
            return AssetBundle.CreateFromFile(path);
        }

        public static string Contents(AssetBundle bundle)
        {
            Results r = new Results();
            r.Add("contains", bundle.Contains("Textures/Wall"));
            r.Add("containsLower", bundle.Contains("textures/wall"));
            r.Add("containsOther", bundle.Contains("textures/floor"));
            r.Add("load", bundle.Load("Textures/Wall", typeof(TextAsset)));
            r.Add("loadObject", bundle.Load("TEXTURES/WALL"));
            r.Add("loadOtherType", bundle.Load("Textures/Wall", typeof(GameObject)));
            r.Add("loadMissing", bundle.Load("textures/floor", typeof(TextAsset)));
            r.Add("main", bundle.mainAsset);
            r.Add("all", bundle.LoadAll(typeof(TextAsset)));
            r.Add("allObjects", bundle.LoadAll());
            r.Add("allOtherType", bundle.LoadAll(typeof(Transform)));
            r.Raises("loadNullType", () => bundle.Load("Textures/Wall", null));
            r.Raises("loadAllNullType", () => bundle.LoadAll(null));
            return r.ToString();
        }

        public static AssetBundleRequest LoadWallLater(AssetBundle bundle)
        {
            return bundle.LoadAsync("Textures/Wall", typeof(TextAsset));
        }

        // The type is not needed to start the load.
        public static AssetBundleRequest LoadMissingLater(AssetBundle bundle)
        {
            return bundle.LoadAsync("textures/floor", null);
        }

        public static string State(AsyncOperation request)
        {
            Results r = new Results();
            r.Add("isDone", request.isDone);
            r.Add("progress", request.progress);
            return r.ToString();
        }

        public static Object AssetOf(AssetBundleRequest request)
        {
            return request.asset;
        }

        public static Object Main(AssetBundle bundle)
        {
            return bundle.mainAsset;
        }

        public static Object Wall(AssetBundle bundle)
        {
            return bundle.Load("textures/wall", typeof(TextAsset));
        }

        public static void Unload(AssetBundle bundle, bool unloadAllLoadedObjects)
        {
            bundle.Unload(unloadAllLoadedObjects);
        }

        // A handle made in script code carries no operation.
        public static string WithoutOperation()
        {
            AssetBundleCreateRequest request = new AssetBundleCreateRequest();
            Results r = new Results();
            r.Raises("assetBundle", () => { AssetBundle b = request.assetBundle; });
            r.Raises("disableChecks", () => request.DisableCompatibilityChecks());
            r.Raises("isDone", () => { bool d = request.isDone; });
            return r.ToString();
        }
    }
}
