// Invokes: a script component's parameterless method called by name later, once or at a
// repeat rate, through the delayed-call manager; the name is looked up at each call.
#pragma once

class MonoBehaviour;

// 0 (no repeat) or above 0.00001 seconds.
bool IsValidInvokeRepeatRate(float repeatRate);
// Raises the script exception for a repeat rate that is not valid.
void InvokeDelayed(MonoBehaviour& behaviour, const char* name, float time, float repeatRate);
bool IsInvoking(MonoBehaviour& behaviour);
bool IsInvoking(MonoBehaviour& behaviour, const char* name);
void CancelInvoke(MonoBehaviour& behaviour);
void CancelInvoke(MonoBehaviour& behaviour, const char* name);
