// A hierarchy one game object deep per level: the driver broadcasts to it from its root, counts
// the receivers below it, destroys it and checks that it is gone.
using KorvaEngine;

public class Pinged : MonoBehaviour
{
    public static int s_Pings;

    void Ping()
    {
        ++s_Pings;
    }
}

public class DeepHierarchyDriver : MonoBehaviour
{
    int m_Frames;

    void Update()
    {
        ++m_Frames;
        if (m_Frames == 1)
        {
            GameObject root = GameObject.Find("Node");
            root.BroadcastMessage("Ping");
            Debug.Log("DeepHierarchyDriver pinged " + Pinged.s_Pings + " of " + root.GetComponentsInChildren<Pinged>(true).Length);
            Destroy(root);
        }
        else if (m_Frames == 3)
        {
            Debug.Log("DeepHierarchyDriver sees the hierarchy " + (GameObject.Find("Node") == null ? "gone" : "alive"));
            Application.Quit();
        }
    }
}
