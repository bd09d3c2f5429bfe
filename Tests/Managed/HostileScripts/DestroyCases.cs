// Game objects whose OnDestroy destroys other game objects of the scene (an ancestor, another
// one it references), and the driver that starts the destruction as its game object's name says:
// "Immediate <name>", "Delayed <name>", "Component <name>" (its script component) or
// "LoadLevel", then checks that the listed names are
// gone and quits.
using KorvaEngine;

public class DestroysParentOnDestroy : MonoBehaviour
{
    void OnDestroy()
    {
        Debug.Log("OnDestroy " + name);
        if (transform.parent != null)
            DestroyImmediate(transform.parent.gameObject);
    }
}

public class DestroysGrandparentOnDestroy : MonoBehaviour
{
    void OnDestroy()
    {
        Debug.Log("OnDestroy " + name);
        if (transform.parent != null && transform.parent.parent != null)
            DestroyImmediate(transform.parent.parent.gameObject);
    }
}

public class DestroysOtherOnDestroy : MonoBehaviour
{
    public DestroysOtherOnDestroy other;

    void OnDestroy()
    {
        Debug.Log("OnDestroy " + name);
        if (other != null)
            DestroyImmediate(other.gameObject);
    }
}

public class DestroysOwnGameObjectOnDestroy : MonoBehaviour
{
    void OnDestroy()
    {
        Debug.Log("OnDestroy " + name);
        DestroyImmediate(gameObject);
    }
}

public class LogsOnDestroy : MonoBehaviour
{
    void OnDestroy()
    {
        Debug.Log("OnDestroy " + name);
    }
}

public class DestroyDriver : MonoBehaviour
{
    int m_Frames;

    void Update()
    {
        ++m_Frames;
        string[] words = name.Split(' ');
        if (m_Frames == 1)
        {
            if (words[0] == "LoadLevel")
            {
                Debug.Log("DestroyDriver loads the next level");
                Application.LoadLevel(1);
                return;
            }
            GameObject target = GameObject.Find(words[1]);
            Debug.Log("DestroyDriver destroys " + target.name);
            if (words[0] == "Component")
                DestroyImmediate(target.GetComponent<MonoBehaviour>());
            else if (words[0] == "Immediate")
                DestroyImmediate(target);
            else
                Destroy(target);
        }
        else if (m_Frames == 3)
        {
            for (int i = 2; i < words.Length; ++i)
                Debug.Log("DestroyDriver sees " + words[i] + (GameObject.Find(words[i]) == null ? " gone" : " alive"));
            Debug.Log("DestroyDriver quits");
            Application.Quit();
        }
    }
}
