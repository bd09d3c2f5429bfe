// Classes whose methods the method and type registry tests look up by name and options.
namespace GameScripts
{
    public class RegistryBase
    {
        public void OnBaseOnly() {}
        public static int StaticOnBase() { return 1; }
        public virtual void Overridden() {}
    }

    public class RegistryDerived : RegistryBase
    {
        public void InstanceOnly() {}
        public static void StaticOnly() {}
        public void WithParameter(int value) {}
        public override void Overridden() {}
        public static void Overloaded(int value) {}
        public void Overloaded() {}
    }
}
