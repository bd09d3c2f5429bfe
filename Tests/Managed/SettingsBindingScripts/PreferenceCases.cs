// Player preferences, the cursor and the gizmos as scripts use them.
using KorvaEngine;

namespace SettingsBindingScripts
{
    public static class PreferenceCases
    {
        public static string KindsDoNotMix()
        {
            PlayerPrefs.SetInt("whole", 7);
            PlayerPrefs.SetFloat("fraction", 2.5f);
            PlayerPrefs.SetString("text", "dawn");
            return new Line()
                .Add("intAsFloat", PlayerPrefs.GetFloat("whole", -1.5f))
                .Add("floatAsInt", PlayerPrefs.GetInt("fraction", -3))
                .Add("textAsInt", PlayerPrefs.GetInt("text", -4))
                .Add("intAsText", PlayerPrefs.GetString("whole", "none"))
                .Add("hasWhole", PlayerPrefs.HasKey("whole"))
                .Add("hasFraction", PlayerPrefs.HasKey("fraction"))
                .Add("int", PlayerPrefs.GetInt("whole"))
                .Add("float", PlayerPrefs.GetFloat("fraction"))
                .Add("string", PlayerPrefs.GetString("text"))
                .Add("missing", PlayerPrefs.GetString("missing"))
                .ToString();
        }

        public static string AtSignIsUnderscore()
        {
            PlayerPrefs.SetInt("a@b", 11);
            Line line = new Line().Add("underscore", PlayerPrefs.GetInt("a_b", 0));
            PlayerPrefs.SetString("a_b", "replaced");
            line.Add("at", PlayerPrefs.GetString("a@b", "")).Add("atAsInt", PlayerPrefs.GetInt("a@b", -1));
            PlayerPrefs.DeleteKey("a@b");
            return line.Add("hasAfterDelete", PlayerPrefs.HasKey("a_b")).ToString();
        }

        public static string DeleteAll()
        {
            PlayerPrefs.SetInt("score", 3);
            PlayerPrefs.DeleteAll();
            return new Line()
                .Add("score", PlayerPrefs.HasKey("score"))
                .Add("width", PlayerPrefs.HasKey("Screenmanager Resolution Width"))
                .ToString();
        }

        public static void Store(string key, string value)
        {
            PlayerPrefs.SetString(key, value);
        }

        public static string Read(string key)
        {
            return PlayerPrefs.GetString(key, "<missing>");
        }

        public static void StoreTypedAndSave()
        {
            PlayerPrefs.SetInt("lives", 42);
            PlayerPrefs.SetFloat("volume", 0.75f);
            PlayerPrefs.SetString("name", "Ada Lovelace");
            PlayerPrefs.Save();
        }

        public static string ReadTyped()
        {
            return new Line()
                .Add("lives", PlayerPrefs.GetInt("lives", -1))
                .Add("volume", PlayerPrefs.GetFloat("volume", -1.0f))
                .Add("name", PlayerPrefs.GetString("name", "none"))
                .ToString();
        }

        public static string Gizmos()
        {
            KorvaEngine.Gizmos.color = Color.red;
            KorvaEngine.Gizmos.matrix = Matrix4x4.TRS(Vector3.one, Quaternion.identity, Vector3.one * 2.0f);
            KorvaEngine.Gizmos.DrawLine(Vector3.zero, Vector3.one);
            KorvaEngine.Gizmos.DrawWireSphere(Vector3.zero, 1.0f);
            KorvaEngine.Gizmos.DrawSphere(Vector3.zero, 1.0f);
            KorvaEngine.Gizmos.DrawWireCube(Vector3.zero, Vector3.one);
            KorvaEngine.Gizmos.DrawCube(Vector3.zero, Vector3.one);
            KorvaEngine.Gizmos.DrawIcon(Vector3.zero, "icon.png");
            KorvaEngine.Gizmos.DrawGUITexture(new Rect(0, 0, 10, 10), null);
            KorvaEngine.Gizmos.DrawFrustum(Vector3.zero, 60.0f, 10.0f, 0.1f, 1.5f);
            return new Line()
                .Add("color", KorvaEngine.Gizmos.color)
                .Add("identity", KorvaEngine.Gizmos.matrix == Matrix4x4.identity)
                .ToString();
        }

        public static void SetCursor(Texture2D texture, float x, float y, int mode)
        {
            Cursor.SetCursor(texture, new Vector2(x, y), (CursorMode)mode);
        }
    }
}
