// Scripts written the way games write them: a mover, a follower, a spawner with a coroutine and
// a script that walks its children and sends them messages. Each logs where things are.
using System.Collections;
using KorvaEngine;

namespace CoroutineScripts
{
    public class GameMover : MonoBehaviour
    {
        public Vector3 direction = new Vector3(1, 0, 0);
        public float speed = 2.0f;

        void Update()
        {
            transform.Translate(direction * speed * Time.deltaTime, Space.World);
            transform.Rotate(0, 90 * Time.deltaTime, 0);
            CallLog.Add("mover" + transform.position.ToString("F2") + "yaw" + Mathf.RoundToInt(transform.eulerAngles.y));
        }
    }

    public class GameFollower : MonoBehaviour
    {
        public Transform target;
        public float speed = 1.0f;

        void Update()
        {
            transform.position = Vector3.MoveTowards(transform.position, target.position, speed * Time.deltaTime);
            transform.LookAt(target);
            float distance = Vector3.Distance(transform.position, target.position);
            CallLog.Add("follower" + transform.position.ToString("F2") + "distance" + distance.ToString("F2") +
                "facing" + Mathf.Clamp01(Vector3.Dot(transform.forward, (target.position - transform.position).normalized)).ToString("F1"));
        }
    }

    public class GameSpawner : MonoBehaviour
    {
        public int count = 3;

        void Begin()
        {
            StartCoroutine("Spawn");
        }

        IEnumerator Spawn()
        {
            for (int i = 0; i < count; ++i)
            {
                GameObject spawned = new GameObject("Spawned" + i);
                spawned.transform.parent = transform;
                spawned.transform.localPosition = Quaternion.Euler(0, 90 * i, 0) * Vector3.forward * 2;
                CallLog.Add("spawned" + i + spawned.transform.position.ToString("F1"));
                yield return null;
            }
            CallLog.Add("spawner done with " + transform.childCount);
        }
    }

    public class GameChildWalker : MonoBehaviour
    {
        void Walk()
        {
            foreach (Transform child in transform)
                child.SendMessage("Hit", 5.0f, SendMessageOptions.DontRequireReceiver);
        }
    }

    public class GameHitReceiver : MonoBehaviour
    {
        void Hit(float damage)
        {
            transform.localScale = Vector3.one * (1.0f + damage / 10.0f);
            CallLog.Add(name + " hit " + damage + " scale" + transform.localScale.ToString("F1"));
        }
    }
}
