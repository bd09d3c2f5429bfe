// Script code that sets a component's properties by name, in the order given, and then reads them
// all back: a declaration whose type differs from its internal call's, or a getter that reads
// another field, reads back something else.
using System;
using System.Globalization;
using System.Reflection;
using KorvaEngine;

namespace AudioBindingScripts
{
    public static class PropertyCases
    {
        // settings: "name=value" pairs joined by ";"; the result has the same form.
        public static string SetAndRead(Component component, string settings)
        {
            string[] pairs = settings.Split(';');
            PropertyInfo[] properties = new PropertyInfo[pairs.Length];
            for (int i = 0; i < pairs.Length; ++i)
            {
                string[] nameAndValue = pairs[i].Split('=');
                properties[i] = component.GetType().GetProperty(nameAndValue[0]);
                if (properties[i] == null)
                    return "no property " + nameAndValue[0];
                properties[i].SetValue(component, Parse(properties[i].PropertyType, nameAndValue[1]), null);
            }
            string[] read = new string[pairs.Length];
            for (int i = 0; i < pairs.Length; ++i)
            {
                object value = properties[i].GetValue(component, null);
                read[i] = properties[i].Name + "=" + (value is Enum ? Convert.ToInt32(value).ToString(CultureInfo.InvariantCulture) : Text.Of(value));
            }
            return string.Join(";", read);
        }

        static object Parse(Type type, string text)
        {
            if (type == typeof(float))
                return float.Parse(text, CultureInfo.InvariantCulture);
            if (type == typeof(bool))
                return text == "true";
            if (type.IsEnum)
                return Enum.ToObject(type, int.Parse(text, CultureInfo.InvariantCulture));
            return int.Parse(text, CultureInfo.InvariantCulture);
        }
    }
}
