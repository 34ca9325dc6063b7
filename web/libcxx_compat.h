// Included ahead of every file of the browser build. Its C++ library (libc++
// 13, emscripten 3.1.6's) lacks C++20's std::bit_cast; its compiler has the
// builtin that later libraries define it with.
#pragma once

#include <bit>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
