// The settings of GUI styles and controls that scripts choose by name: where a content's image
// sits against its text, how text past a style's edge is treated, and what a control's ID asks
// for in keyboard focus.
namespace KorvaEngine
{
    public enum ImagePosition
    {
        ImageLeft = 0,
        ImageAbove = 1,
        ImageOnly = 2,
        TextOnly = 3,
    }

    public enum TextClipping
    {
        Overflow = 0,
        Clip = 1,
    }

    public enum FocusType
    {
        // Not a Tab stop; may take the name set for the next control.
        Native = 0,
        // A Tab stop.
        Keyboard = 1,
        // Neither a Tab stop nor named.
        Passive = 2,
    }
}
