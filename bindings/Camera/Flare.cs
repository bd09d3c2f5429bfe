// Flare: the asset of a lens flare's elements, which LensFlare components and lights draw.
namespace KorvaEngine
{
    public sealed class Flare : Object
    {
    }
}
