// GCC 12 inlines std::string's operator+ on a temporary and then checks the
// append against the temporary's 15-character in-place buffer, though the
// append has moved the string onto the heap: false -Warray-bounds,
// -Wstringop-overflow and -Wstringop-overread reports ("forming offset
// [32, N] is out of the bounds [0, 32]", "writing N bytes into a region of
// size 16") that point into libstdc++. It reports them at the end of the
// function the code was inlined into, so the pair goes around that whole
// function.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#define GCC12_FALSE_BOUNDS_BEGIN                                  \
    _Pragma("GCC diagnostic push")                                \
    _Pragma("GCC diagnostic ignored \"-Warray-bounds\"")          \
    _Pragma("GCC diagnostic ignored \"-Wstringop-overflow\"")     \
    _Pragma("GCC diagnostic ignored \"-Wstringop-overread\"")
#define GCC12_FALSE_BOUNDS_END _Pragma("GCC diagnostic pop")
#else
#define GCC12_FALSE_BOUNDS_BEGIN
#define GCC12_FALSE_BOUNDS_END
#endif
