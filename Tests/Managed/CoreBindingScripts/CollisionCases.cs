// Script code that reads a KorvaEngine.Collision as a collision message hands it over: the other
// body and collider, the relative velocity, the shortcuts to the other side's object and the
// contact points.
using KorvaEngine;

namespace CoreBindingTests
{
    public static class CollisionCases
    {
        public static string Describe(Collision collision)
        {
            Results r = new Results();
            r.Add("relativeVelocity", collision.relativeVelocity);
            r.Add("rigidbody", collision.rigidbody);
            r.Add("collider", collision.collider);
            r.Add("gameObject", collision.gameObject);
            r.Add("transform", collision.transform);
            ContactPoint[] contacts = collision.contacts;
            r.Add("contacts", contacts.Length);
            for (int i = 0; i < contacts.Length; ++i)
            {
                r.Add("point" + i, contacts[i].point);
                r.Add("normal" + i, contacts[i].normal);
                r.Add("this" + i, contacts[i].thisCollider);
                r.Add("other" + i, contacts[i].otherCollider);
            }
            int enumerated = 0;
            foreach (ContactPoint contact in collision)
                enumerated += contact.otherCollider == collision.collider ? 1 : 0;
            r.Add("enumerated", enumerated);
            return r.ToString();
        }
    }
}
