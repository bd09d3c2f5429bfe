// Asks for user rights when it starts and waits for the answer in its coroutine, for the tests of
// the engine's authorization dialog.
using System.Collections;
using KorvaEngine;

namespace GUIManagerScripts
{
    public class AuthorizationRequester : MonoBehaviour
    {
        public int mode = 4;
        public bool started;
        public bool doneAtOnce;
        public bool resumed;

        IEnumerator Start()
        {
            AsyncOperation request = Application.RequestUserAuthorization((UserAuthorization)mode);
            started = true;
            doneAtOnce = request.isDone;
            yield return request;
            resumed = true;
        }
    }
}
