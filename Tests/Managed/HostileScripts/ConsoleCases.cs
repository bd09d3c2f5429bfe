// A game that logs an error from a script and then reports whether the player's developer
// console took it, before it quits.
using KorvaEngine;

public class ReportsToTheConsole : MonoBehaviour
{
    int m_Frames;

    void Update()
    {
        ++m_Frames;
        if (m_Frames == 2)
        {
            Debug.Log("console visible before the error: " + Debug.developerConsoleVisible);
            Debug.LogError("an error for the console");
        }
        else if (m_Frames == 4)
        {
            Debug.Log("console visible after the error: " + Debug.developerConsoleVisible);
            Application.Quit();
        }
    }
}
