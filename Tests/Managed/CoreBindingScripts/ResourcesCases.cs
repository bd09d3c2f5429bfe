// Loading listed resources by path from scripts: by path alone, by type, a game object's
// component, folders, and a missing type.
using System;
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace CoreBindingTests
{
    public static class ResourcesCases
    {
        public static string ByPathAndType()
        {
            Results r = new Results();
            r.Add("byPath", Resources.Load("Texts/Greeting"));
            r.Add("byType", Resources.Load("texts/greeting", typeof(TextAsset)));
            r.Add("generic", Resources.Load<TextAsset>("texts/greeting"));
            r.Add("otherType", Resources.Load("texts/greeting", typeof(Transform)));
            r.Add("componentOfGameObject", Resources.Load("prefabs/player", typeof(Transform)));
            r.Add("componentClass", Resources.Load<Transform>("prefabs/player").GetType().Name);
            r.Add("missing", Resources.Load("texts/greeting.txt"));
            r.Add("folder", Resources.LoadAll("texts"));
            r.Add("folderTyped", Resources.LoadAll("texts", typeof(TextAsset)).GetType().Name);
            r.Add("everything", Resources.LoadAll("", typeof(Transform)));
            r.Add("notAFolderPrefix", Resources.LoadAll("tex"));
            r.Raises("nullType", () => Resources.Load("texts/greeting", null));
            return r.ToString();
        }
    }
}
