// Whether this build runs under the address sanitizer, however the compiler says so (gcc
// defines a macro, clang answers a feature test).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KORVA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVA_ADDRESS_SANITIZER 1
#endif
#endif

#ifndef KORVA_ADDRESS_SANITIZER
#define KORVA_ADDRESS_SANITIZER 0
#endif

// For the few reads of heap bookkeeping that lives beside poisoned blocks (a block's size word).
#if KORVA_ADDRESS_SANITIZER
#define KORVA_NO_SANITIZE_ADDRESS __attribute__((no_sanitize("address")))
#else
#define KORVA_NO_SANITIZE_ADDRESS
#endif
