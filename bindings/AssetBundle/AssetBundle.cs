// The script class of asset bundles; its members come with the asset bundle bindings.
namespace KorvaEngine
{
    public sealed class AssetBundle : Object
    {
    }
}
