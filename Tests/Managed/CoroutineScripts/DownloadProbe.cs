// A coroutine that waits for a download of the URL the engine test gives it.
using System.Collections;
using KorvaEngine;

namespace CoroutineScripts
{
    public class DownloadProbe : MonoBehaviour
    {
        public string m_Url;
        public WWW m_Download;

        IEnumerator WaitDownload()
        {
            m_Download = new WWW(m_Url);
            CallLog.Add("w0");
            yield return m_Download;
            CallLog.Add("w1:" + m_Download.text);
        }
    }
}
