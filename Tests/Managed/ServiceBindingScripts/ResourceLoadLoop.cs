// The loop of the resource-load benchmark, the same as its native baseline: every path loaded
// as a text asset, the found ones counted.
using KorvaEngine;

namespace ServiceBindingScripts
{
    public static class ResourceLoadLoop
    {
        public static int LoadAll(string[] paths)
        {
            int found = 0;
            for (int i = 0; i < paths.Length; ++i)
            {
                if (Resources.Load(paths[i], typeof(TextAsset)) != null)
                    ++found;
            }
            return found;
        }
    }
}
