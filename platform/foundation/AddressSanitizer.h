// Whether this build runs under AddressSanitizer, as clang and gcc each say it:
// KELMORA_ADDRESS_SANITIZER is 1 then, else 0. Code whose job the sanitizer's runtime does in
// its own way (the allocator's free memory, printing a stack) asks its interface instead.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KELMORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELMORA_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KELMORA_ADDRESS_SANITIZER
#define KELMORA_ADDRESS_SANITIZER 0
#endif
