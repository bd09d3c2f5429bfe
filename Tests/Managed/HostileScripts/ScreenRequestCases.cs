// A game asking for another resolution, full screen and another sync count while it plays in
// batch mode, where there is no window to change.
using KorvaEngine;

public class AsksForAnotherScreen : MonoBehaviour
{
    int m_Frames;

    void Update()
    {
        ++m_Frames;
        if (m_Frames == 1)
        {
            QualitySettings.vSyncCount = QualitySettings.vSyncCount == 0 ? 1 : 0;
            QualitySettings.antiAliasing = 4;
            Screen.SetResolution(800, 600, true);
        }
        else if (m_Frames == 3)
        {
            Debug.Log("AsksForAnotherScreen sees " + Screen.width + " x " + Screen.height + ", full screen " + Screen.fullScreen);
            Application.Quit();
        }
    }
}
