// Registration of every internal call, the native side of the engine assembly's methods that
// have no body, once at the end of the runtime's start-up.
#pragma once

typedef void (*RegisterMonoBindingsFunction)();

// The binding families in registration order; each registers its calls by name.
extern const RegisterMonoBindingsFunction* const sMonoBindingsRegistration;
extern const int sMonoBindingsRegistrationCount;

void RegisterAllInternalCalls();
