// Registration of the internal calls of the script GUI classes: GUI, GUIUtility with GUIClip,
// GUILayoutUtility, GUISettings, the style classes and Event.
#pragma once

void ExportGUI();
void ExportGUIUtility();
void ExportGUILayoutUtility();
void ExportGUISkinBindings();
void ExportGUIStyleBindings();
void ExportEventBindings();
