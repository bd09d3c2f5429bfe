// The first level's reporter: plays the level at a fixed frame rate (so every run shows the same
// frames), and at a set frame logs one line per subsystem saying what it saw and, when the
// command line names a file after "-screenshot", asks for a screenshot of the playground.
using KorvaEngine;
using System.Globalization;

public class SampleReporter : MonoBehaviour
{
    public const int kFramesPerSecond = 15;
    // Three seconds in: the ball and the crates have come to rest, the agent has arrived.
    public const int kReportFrame = 45;
    int m_Frames;
    string m_ScreenshotPath;

    void Start()
    {
        // Not in Awake: the player resets its clock, and the capture rate with it, as play starts.
        Time.captureFramerate = kFramesPerSecond;
        string[] arguments = System.Environment.GetCommandLineArgs();
        for (int i = 0; i + 1 < arguments.Length; ++i)
        {
            if (arguments[i] == "-screenshot")
                m_ScreenshotPath = arguments[i + 1];
        }
        Debug.Log("SampleReporter Start" + (m_ScreenshotPath != null ? ", a screenshot at frame " + kReportFrame : ""));
    }

    void Update()
    {
        if (++m_Frames != kReportFrame)
            return;
        Report();
        if (m_ScreenshotPath != null)
        {
            Debug.Log("SampleReporter asks for a screenshot in " + m_ScreenshotPath);
            Application.CaptureScreenshot(m_ScreenshotPath, 0);
        }
    }

    static string F(float value)
    {
        return value.ToString("0.00", CultureInfo.InvariantCulture);
    }

    static T Find<T>(string name) where T : Component
    {
        GameObject found = GameObject.Find(name);
        return found != null ? found.GetComponent<T>() : null;
    }

    void Report()
    {
        SampleBall ball = Find<SampleBall>("Ball");
        if (ball != null)
        {
            Rigidbody body = ball.GetComponent<Rigidbody>();
            Debug.Log("SamplePhysics the ball rests at y=" + F(ball.transform.position.y) + " after " + ball.landings + " landings, speed "
                + F(body.velocity.magnitude));
            AudioClip clip = ball.GetComponent<AudioSource>().clip;
            Debug.Log("SampleAudio the ball played " + (clip != null ? clip.name : "no clip") + " (" + (clip != null ? F(clip.length) : "0") + " s) "
                + ball.sounds + " times");
        }
        string crates = "";
        for (int i = 1; i <= 3; ++i)
        {
            Transform crate = Find<Transform>("Crate " + i);
            crates += " " + (crate != null ? F(crate.position.y) : "none");
        }
        Debug.Log("SamplePhysics the crates stand at y=" + crates.Trim());

        ParticleSystem spray = Find<ParticleSystem>("Fountain");
        if (spray != null)
            Debug.Log("SampleParticles the fountain has " + spray.particleCount + " live particles, playing " + spray.isPlaying);

        Animation turning = Find<Animation>("Cube");
        if (turning != null)
        {
            AnimationState turn = turning["Turn"];
            Debug.Log("SampleAnimation the cube's clip Turn is at time " + (turn != null ? F(turn.time) : "none") + " of "
                + (turn != null ? F(turn.length) : "none") + " s, playing " + turning.isPlaying);
        }

        Terrain terrain = Terrain.activeTerrain;
        if (terrain != null)
        {
            Vector3 middle = terrain.GetPosition() + new Vector3(SampleTerrain.kSize.x * 0.5f, 0.0f, SampleTerrain.kSize.z * 0.25f);
            Debug.Log("SampleTerrain the patch is " + terrain.terrainData.heightmapWidth + " heights wide, " + F(terrain.SampleHeight(middle))
                + " high on its first hill");
        }
        else
        {
            Debug.Log("SampleTerrain no active terrain");
        }

        NavMeshAgent agent = Find<NavMeshAgent>("Agent");
        if (agent != null)
        {
            Vector3 at = agent.transform.position;
            Debug.Log("SampleNavigation the agent stands at x=" + F(at.x) + " z=" + F(at.z) + ", remaining distance " + F(agent.remainingDistance));
        }

        SampleHud hud = Find<SampleHud>("HUD");
        if (hud != null)
            Debug.Log("SampleGUI the label reads " + (hud.label.Length > 0 ? hud.label : "nothing") + " after " + hud.repaints + " repaints, the button pressed " + hud.presses + " times");
    }
}
