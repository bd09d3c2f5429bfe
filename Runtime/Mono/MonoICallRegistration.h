// Registration of every internal call, the native side of the engine assembly's methods that
// have no body, once at the end of the runtime's start-up and before any assembly is loaded.
#pragma once

typedef void (*RegisterMonoBindingsFunction)();

// The 42 binding families in registration order, then a null entry that ends the table. A family
// that is not built yet holds a null slot, which the walk passes over. The table is defined with
// the families, in bindings/MonoBindingsRegistration.cpp.
extern const RegisterMonoBindingsFunction sMonoBindingsRegistration[];
extern const int sMonoBindingsRegistrationCount;

// The families in table order, then the families of every registered engine module.
void RegisterAllInternalCalls();
