// Registration of the asynchronous-operation family's internal calls, and the script handle
// that other families hand out for an engine operation.
#pragma once

#include "Runtime/Mono/MonoTypes.h"

class AsyncOperation;

void ExportKorvaEngineAsyncOperation();

// A new script AsyncOperation (no constructor run) that takes over the caller's reference;
// null, with the reference dropped, when the engine assembly has no such class.
MonoObject* CreateScriptingAsyncOperation(AsyncOperation* operation);
// The same with a class derived from AsyncOperation; null, with the reference dropped, for a
// null class.
MonoObject* CreateScriptingAsyncOperation(AsyncOperation* operation, MonoClass* klass);
