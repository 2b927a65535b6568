// Text: a fixed-width character value, exactly as wide as the field that
// receives it, with no terminator. Built at compile time from a string
// literal of exactly that many characters, so a value that does not fill its
// field is a compile error rather than a short write.
#ifndef ZORIVEL_AREA_TEXT_H
#define ZORIVEL_AREA_TEXT_H

#include <stddef.h>

namespace zorivel {

template <size_t N>
struct Text {
  unsigned char bytes[N];

  template <size_t M>
  consteval Text(const char (&s)[M]) : bytes{} {  // NOLINT(google-explicit-constructor)
    static_assert(M == N + 1, "text must be exactly as wide as its field");
    for (size_t i = 0; i < N; ++i) bytes[i] = static_cast<unsigned char>(s[i]);
  }
};

}  // namespace zorivel

#endif
