// The script classes of textures: the Texture base and render textures.
namespace KorvaEngine
{
    public class Texture : Object
    {
    }

    public class RenderTexture : Texture
    {
    }
}
