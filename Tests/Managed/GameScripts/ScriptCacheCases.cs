// Script classes whose method caches the cache tests build: fixed callbacks in every form,
// wrong signatures, message handlers, remote procedures and classes that are no scripts.
using System.Collections;
using KorvaEngine;

namespace GameScripts
{
    public class StartAsCoroutine : MonoBehaviour
    {
        IEnumerator Start() { yield return null; }
    }

    public class StartPlain : MonoBehaviour
    {
        void Start() {}
        void Update() {}
        void LateUpdate() {}
    }

    public class Foo : MonoBehaviour
    {
        IEnumerator Update() { yield return null; }
    }

    public class AwakeWithParameter : MonoBehaviour
    {
        void Awake(int value) {}
    }

    public class RenderImageOneParameter : MonoBehaviour
    {
        void OnRenderImage(RenderTexture source) {}
    }

    public class RenderImageTextures : MonoBehaviour
    {
        void OnRenderImage(Texture source, Texture destination) {}
    }

    public class RenderImageInts : MonoBehaviour
    {
        void OnRenderImage(int source, int destination) {}
    }

    public class NetworkViewStream : MonoBehaviour
    {
        void OnSerializeNetworkView(BitStream stream) {}
    }

    public class NetworkViewStreamAndInt : MonoBehaviour
    {
        void OnSerializeNetworkView(BitStream stream, int info) {}
    }

    public class AudioFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels) {}
    }

    public class CollisionWith2D : MonoBehaviour
    {
        void OnCollisionEnter(Collision2D collision) {}
    }

    public class CollisionWith3D : MonoBehaviour
    {
        void OnCollisionEnter(Collision collision) {}
    }

    public class MessageHandlers : MonoBehaviour
    {
        void OnBecameVisible(int value) {}
        void OnCollisionEnter(object anything) {}
        void OnTwoParameters(int a, int b) {}
        void OnFloatValue(float value) {}
        void OnIntValue(int value) {}
        void OnTextureArrived(RenderTexture texture) {}
        void OnComponentArrived(Object anything) {}
        void OnNamedParameter(Collision collision) {}
    }

    public class UpdateBase : MonoBehaviour
    {
        public void Update() {}
        public void FixedUpdate() {}
    }

    public class UpdateHidden : UpdateBase
    {
        public new void Update() {}
    }

    public class RemoteProcedures : MonoBehaviour
    {
        [RPC] void Remote() {}
        [RPC] void AlsoRemote(int value) {}
        void NotRemote() {}
    }

    public abstract class AbstractScript : MonoBehaviour
    {
    }

    public class GenericScript<T> : MonoBehaviour
    {
    }

    public class NotAScript
    {
        void Update() {}
    }

    public class ScriptableThing : ScriptableObject
    {
        void OnEnable() {}
    }
}
