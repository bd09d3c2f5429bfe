// What the engine asks about script classes through their attributes: the components a class
// requires on its game object, and whether it belongs to the editor.
using System;
using System.Collections.Generic;

namespace KorvaEngine
{
    internal static class AttributeHelperEngine
    {
        // The player loads no editor assemblies, so no script class is an editor script.
        internal static bool CheckIsEditorScript(Type klass)
        {
            return false;
        }

        // The types named by the class's required-component attributes and those of its base
        // classes, in declaration order, each once; null when there are none.
        internal static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> required = null;
            for (Type type = klass; type != null && type != typeof(MonoBehaviour); type = type.BaseType)
            {
                foreach (RequireComponent attribute in type.GetCustomAttributes(typeof(RequireComponent), false))
                {
                    foreach (Type component in new Type[] { attribute.m_Type0, attribute.m_Type1, attribute.m_Type2 })
                    {
                        if (component == null)
                            continue;
                        if (required == null)
                            required = new List<Type>();
                        if (!required.Contains(component))
                            required.Add(component);
                    }
                }
            }
            return required != null ? required.ToArray() : null;
        }
    }
}
