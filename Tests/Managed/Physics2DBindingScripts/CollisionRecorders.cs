// Scripts that take 2D collision messages as games write them, for the binding tests: each
// describes what it received in a shared log, one line per message.
using System.Collections.Generic;
using System.Globalization;
using KorvaEngine;

namespace Physics2DBindingScripts
{
    public static class CollisionLog
    {
        static List<string> s_Lines = new List<string>();

        public static void Record(string line)
        {
            s_Lines.Add(line);
        }

        // The lines since the last Take, sorted, separated by '\n'.
        public static string Take()
        {
            s_Lines.Sort(string.CompareOrdinal);
            string lines = string.Join("\n", s_Lines.ToArray());
            s_Lines.Clear();
            return lines;
        }

        public static string Format(Vector2 value)
        {
            return "(" + value.x.ToString("F1", CultureInfo.InvariantCulture) + "," + value.y.ToString("F1", CultureInfo.InvariantCulture) + ")";
        }

        public static string NameOf(Component component)
        {
            return component == null ? "null" : component.gameObject.name;
        }
    }

    // Describes the collision from its own side: the other party, its relative velocity and the
    // contact points in the order of their x.
    public class CollisionRecorder : MonoBehaviour
    {
        void OnCollisionEnter2D(Collision2D collision)
        {
            ContactPoint2D[] contacts = collision.contacts;
            System.Array.Sort(contacts, (a, b) => a.point.x.CompareTo(b.point.x));
            string line = gameObject.name + " enter: rigidbody=" + CollisionLog.NameOf(collision.rigidbody)
                + " collider=" + CollisionLog.NameOf(collision.collider)
                + " gameObject=" + collision.gameObject.name
                + " relativeVelocity=" + CollisionLog.Format(collision.relativeVelocity)
                + " contacts=" + contacts.Length;
            foreach (ContactPoint2D contact in contacts)
                line += " [point=" + CollisionLog.Format(contact.point) + " normal=" + CollisionLog.Format(contact.normal)
                    + " collider=" + CollisionLog.NameOf(contact.collider) + " other=" + CollisionLog.NameOf(contact.otherCollider) + "]";
            CollisionLog.Record(line);
        }

        void OnCollisionStay2D(Collision2D collision)
        {
            CollisionLog.Record(gameObject.name + " stay: collider=" + CollisionLog.NameOf(collision.collider));
        }
    }

    // A handler declared without the parameter still receives the message.
    public class BareCollisionRecorder : MonoBehaviour
    {
        void OnCollisionEnter2D()
        {
            CollisionLog.Record(gameObject.name + " enter without parameter");
        }
    }

    public class TriggerRecorder : MonoBehaviour
    {
        void OnTriggerEnter2D(Collider2D other)
        {
            CollisionLog.Record(gameObject.name + " trigger enter: other=" + CollisionLog.NameOf(other));
        }
    }
}
