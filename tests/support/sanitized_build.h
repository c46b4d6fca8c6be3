#pragma once

// QUORL_SANITIZED is defined in a build with AddressSanitizer, whichever
// compiler made it: GCC names the sanitizer by a macro, Clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define QUORL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORL_SANITIZED 1
#endif
#endif
