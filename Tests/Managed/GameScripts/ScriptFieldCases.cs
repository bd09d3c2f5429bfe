// Script classes whose fields the field serialization tests store, describe and read back: one
// of every field kind, the rules that keep a field out, nesting to the depth limit, and arrays
// for the read benchmarks.
using System;
using System.Collections.Generic;
using KorvaEngine;

namespace GameScripts
{
    public enum SmallEnum : byte { First = 1, Last = 200 }
    public enum WideEnum { Low = 1, High = 70000 }
    public enum ShortEnum : short { One = 1 }

    [Serializable]
    public class FieldInner
    {
        public float weight = 0.25f;
    }

    [Serializable]
    public class FieldInnerDerived : FieldInner
    {
        public int extra = 99;
    }

    public class NotSerializableInner
    {
        public int value = 1;
    }

    public class FieldBase : MonoBehaviour
    {
        public int baseValue = 7;
        private int basePrivate = 8;
        public int BasePrivate { get { return basePrivate; } }
    }

    public class AllFieldKinds : FieldBase
    {
        public bool flag = true;
        public int count = -2;
        public float ratio = 0.5f;
        public double precise = 2.25;
        public byte small = 9;
        public string title = "hi";
        public string nothing = null;
        public SmallEnum smallEnum = SmallEnum.Last;
        public WideEnum wideEnum = WideEnum.High;
        public ShortEnum shortEnum = ShortEnum.One;
        public long skippedLong = 5;
        public short skippedShort = 6;
        public uint skippedUInt = 7;
        public char skippedChar = 'x';
        public object skippedObject = null;
        public int[,] skippedGrid = null;
        public Dictionary<int, int> skippedDictionary = null;
        [SerializeField] private int hidden = 11;
        private int notStored = 12;
        protected int notStoredEither = 13;
        public static int staticField = 14;
        public readonly int readOnly = 15;
        public const int constant = 16;
        [NonSerialized] public int notSerialized = 17;
        public int[] numbers = { 1, 2, 3 };
        public List<float> floats = new List<float> { 1.5f };
        public byte[] bytes = { 1, 2, 3, 4, 5 };
        public bool[] flags = { true, false };
        public SmallEnum[] smallEnums = { SmallEnum.First };
        public string[] words = { "abc", null };
        public Vector2 v2 = new Vector2(1, 2);
        public Vector3 v3 = new Vector3(3, 4, 5);
        public Vector4 v4 = new Vector4(6, 7, 8, 9);
        public Quaternion rotation = new Quaternion(0, 0, 0, 1);
        public Rect rect = new Rect(1, 2, 3, 4);
        public Matrix4x4 matrix = new Matrix4x4 { m00 = 1, m01 = 2, m10 = 3, m33 = 4 };
        public Bounds bounds = new Bounds(new Vector3(1, 1, 1), new Vector3(4, 4, 4));
        public Color color = new Color(0.5f, 0.25f, 1, 1);
        public Color32 color32 = new Color32(1, 2, 3, 4);
        public LayerMask mask = new LayerMask { value = 0x101 };
        public Vector3[] positions = { new Vector3(1, 2, 3) };
        public Color32[] colors32 = { new Color32(5, 6, 7, 8) };
        public FieldInner inner = new FieldInner();
        public FieldInner derivedInner = new FieldInnerDerived();
        public FieldInner nullInner = null;
        public NotSerializableInner notSerializableInner = new NotSerializableInner();
        public AllFieldKinds self = null;
        public FieldInner[] inners = { new FieldInner(), null };
        public List<FieldInner> innerList = new List<FieldInner>();
        public TextAsset asset = null;
        public Texture texture = null;
        public TextAsset[] assets = { null };
        public Action callback = null;

        public int Hidden { get { return hidden; } }
        public int NotStored { get { return notStored + notStoredEither; } }
    }

    [Serializable] public class Depth1 { public int value = 1; public Depth2 next = new Depth2(); }
    [Serializable] public class Depth2 { public int value = 2; public Depth3 next = new Depth3(); }
    [Serializable] public class Depth3 { public int value = 3; public Depth4 next = new Depth4(); }
    [Serializable] public class Depth4 { public int value = 4; public Depth5 next = new Depth5(); }
    [Serializable] public class Depth5 { public int value = 5; public Depth6 next = new Depth6(); }
    [Serializable] public class Depth6 { public int value = 6; public Depth7 next = new Depth7(); }
    [Serializable] public class Depth7 { public int value = 7; public Depth8 next = new Depth8(); }
    [Serializable]
    public class Depth8
    {
        public int value = 8;
        public Depth9[] array = { new Depth9() };
        public int after = 80;
        public Depth9 next = new Depth9();
        public int afterNext = 81;
    }
    [Serializable] public class Depth9 { public int value = 9; }

    public class DeepNesting : MonoBehaviour
    {
        public Depth1 deep = new Depth1();
        public int last = 100;
    }

    [SerializePrivateVariables]
    public class PrivateOpened : FieldBase
    {
        private int mine = 21;
        public int Mine { get { return mine; } }
    }

    public class ArrayHolder : MonoBehaviour
    {
        public int[] ints = new int[0];
        public float[] floats = new float[0];
        public Vector3[] vectors = new Vector3[0];
    }
}

namespace GameScripts
{
    public class AVeryLongScriptClassNameThatGoesOnAndOnAndOnWellPastTheOneHundredAndTwentyEightCharactersOfTheOldFixedSizeTypeNameBufferOfReferences : KorvaEngine.Object
    {
    }
}
