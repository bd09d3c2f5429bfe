// The record of a 2D collision that 2D collision messages pass to scripts.
namespace KorvaEngine
{
    public class Collision2D
    {
    }
}
