// The script class of lens flare assets, which lights and lens flares draw.
namespace KorvaEngine
{
    public sealed class Flare : Object
    {
    }
}
