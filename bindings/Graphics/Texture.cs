// The script classes of textures: the Texture base, 2D textures, render textures and movie
// textures.
namespace KorvaEngine
{
    public class Texture : Object
    {
    }

    public class Texture2D : Texture
    {
    }

    public class RenderTexture : Texture
    {
    }

    public class MovieTexture : Texture
    {
    }
}
