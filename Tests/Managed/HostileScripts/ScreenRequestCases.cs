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

// A game stepping the sync count through 0, 1 and 2, one a frame, then timing three frames at
// a count of 2: without a display to wait for, the frames are paced by the clock at 30 a second.
public class StepsThroughEverySyncCount : MonoBehaviour
{
    int m_Frames;
    float m_PacedFrom;

    void Update()
    {
        ++m_Frames;
        if (m_Frames <= 3)
        {
            QualitySettings.vSyncCount = m_Frames - 1;
            Debug.Log("StepsThroughEverySyncCount set " + (m_Frames - 1) + ", reads " + QualitySettings.vSyncCount);
        }
        else if (m_Frames == 4)
            m_PacedFrom = Time.realtimeSinceStartup;
        else if (m_Frames == 7)
        {
            Debug.Log("StepsThroughEverySyncCount took " + Mathf.RoundToInt((Time.realtimeSinceStartup - m_PacedFrom) * 1000.0f) + " ms for three frames");
            Application.Quit();
        }
    }
}
