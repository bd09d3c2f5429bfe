// Scripts that recurse through the engine without end, started as the driver's game object's
// name says; the engine stops each with an exception, and the driver goes on to quit.
using KorvaEngine;

public class InstantiatesInAwake : MonoBehaviour
{
    void Awake()
    {
        Instantiate(gameObject);
    }
}

public class AddsComponentInAwake : MonoBehaviour
{
    void Awake()
    {
        gameObject.AddComponent<AddsComponentInAwake>();
    }
}

public class AddsChildInAwake : MonoBehaviour
{
    void Awake()
    {
        GameObject child = new GameObject("Child");
        child.transform.parent = transform;
        child.AddComponent<AddsChildInAwake>();
    }
}

public class RecursionDriver : MonoBehaviour
{
    int m_Frames;

    void Down(int depth)
    {
        if (depth <= 0)
            return;
        if (name == "SendMessage")
            SendMessage("Down", depth - 1);
        else if (name == "SendMessageUpwards")
            SendMessageUpwards("Down", depth - 1);
        else
            BroadcastMessage("Down", depth - 1);
    }

    void Update()
    {
        ++m_Frames;
        if (m_Frames == 1)
        {
            Debug.Log("RecursionDriver starts " + name);
            if (name == "Instantiate")
                new GameObject("Spawner").AddComponent<InstantiatesInAwake>();
            else if (name == "AddComponent")
                new GameObject("Adder").AddComponent<AddsComponentInAwake>();
            else if (name == "NewChild")
                new GameObject("Child").AddComponent<AddsChildInAwake>();
            else
                Down(100000000);
        }
        else if (m_Frames == 3)
        {
            Debug.Log("RecursionDriver survived " + name);
            Application.Quit();
        }
    }
}
