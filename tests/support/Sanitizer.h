// Whether the tests run under a sanitizer (the sanitizer build uses the address and
// undefined-behaviour ones): it brings an allocator and a runtime of its own, which some
// tests of the C library's and the system's behaviour cannot see through.
#pragma once

namespace VxTest {

inline bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#endif
#endif
    return false;
}

}  // namespace VxTest
