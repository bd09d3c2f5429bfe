// The line of named results of the particle binding test scripts: the shared plain line, with its
// exceptions as text.
using TestScriptsShared;

namespace ParticleBindingScripts
{
    public class Results : PlainResultLine<Results>
    {
    }
}
