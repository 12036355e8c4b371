// The generated LaTeX texts the reader's benchmarks read: pieces of typical
// documents taken in a fixed scrambled order until the text has its size.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>

template <size_t N>
std::string GeneratedLatex(const char* const (&pieces)[N], size_t bytes) {
  std::string text;
  text.reserve(bytes + 128);
  for (size_t i = 0; text.size() < bytes; ++i) text += pieces[(i * 7 + i / 3) % N];
  text.resize(bytes);
  return text;
}
