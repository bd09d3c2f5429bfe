// One finger on a touch screen, as the engine fills it; a desktop reports none.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public struct Touch
    {
        // Filled by the engine.
#pragma warning disable 649
        private int m_FingerId;
        private Vector2 m_Position;
        private Vector2 m_RawPosition;
        private Vector2 m_PositionDelta;
        private float m_TimeDelta;
        private int m_TapCount;
        private TouchPhase m_Phase;
#pragma warning restore 649

        public int fingerId { get { return m_FingerId; } }
        public Vector2 position { get { return m_Position; } }
        public Vector2 rawPosition { get { return m_RawPosition; } }
        public Vector2 deltaPosition { get { return m_PositionDelta; } }
        public float deltaTime { get { return m_TimeDelta; } }
        public int tapCount { get { return m_TapCount; } }
        public TouchPhase phase { get { return m_Phase; } }

        // The wrapper of the engine object at the address; null when no live object is there.
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Object Internal_GetPtr(IntPtr pointer);
    }
}
