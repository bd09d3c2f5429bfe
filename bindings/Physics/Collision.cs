// The record of a 3D collision that collision messages pass to scripts.
namespace KorvaEngine
{
    public class Collision
    {
    }
}
