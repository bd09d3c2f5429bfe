// GUIManager: the immediate-mode GUI's manager. It keeps the script components with OnGUI,
// which its event loop calls for each GUI event.
#pragma once

#include "Runtime/Utilities/LinkedList.h"

class MonoBehaviour;

class GUIManager
{
public:
    typedef List<MonoBehaviour> GUIScriptList;

    // Appends the behaviour's node; the node leaves the list by unlinking itself.
    void AddGUIScript(ListNode<MonoBehaviour>& node) { m_GUIScripts.push_back(node); }
    const GUIScriptList& GetGUIScripts() const { return m_GUIScripts; }

private:
    GUIScriptList m_GUIScripts;
};

GUIManager& GetGUIManager();
GUIManager* GetGUIManagerPtr();
void InitGUIManager();
void CleanupGUIManager();
