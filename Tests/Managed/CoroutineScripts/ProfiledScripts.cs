// Scripts whose calls the profiler names: a coroutine started by a behaviour, a plain Update,
// and a call that leaves two of its own samples open.
using System.Collections;
using KorvaEngine;

namespace CoroutineScripts
{
    public class Enemy : MonoBehaviour
    {
        IEnumerator Patrol()
        {
            yield return null;
            CallLog.Add("patrolled");
        }

        public void StartPatrol() { StartCoroutine(Patrol()); }
    }

    public class Hero : MonoBehaviour
    {
        void Update() { CallLog.Add("hero update"); }

        public void LeaveSamplesOpen()
        {
            Profiler.BeginSample("Hero.Outer");
            Profiler.BeginSample("Hero.Inner", this);
        }
    }
}
