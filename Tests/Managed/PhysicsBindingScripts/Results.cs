// The line of named results of the physics binding test scripts: the shared plain line, with its
// exceptions as text.
using TestScriptsShared;

namespace PhysicsBindingScripts
{
    public class Results : PlainResultLine<Results>
    {
    }
}
