// The script classes of components and script components: Component, Behaviour, the
// MonoBehaviour base of script components and the ScriptableObject base of script assets.
namespace KorvaEngine
{
    public class Component : Object
    {
    }

    public class Behaviour : Component
    {
    }

    public partial class MonoBehaviour : Behaviour
    {
    }

    public class ScriptableObject : Object
    {
    }
}
