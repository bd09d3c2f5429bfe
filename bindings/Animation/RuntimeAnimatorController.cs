// RuntimeAnimatorController: the script base of the controller assets an Animator plays. Its
// own binding family declares no internal call.
namespace KorvaEngine
{
    public class RuntimeAnimatorController : Object
    {
    }
}
