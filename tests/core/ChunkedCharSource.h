// A byte source that hands out its bytes in fills of a fixed size, so that
// tests can put a fill boundary anywhere in a character or a line end.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "core/TCharSource.h"

namespace qvtest {

class ChunkedCharSource : public TBufferedCharSource {
 public:
  ChunkedCharSource(std::string bytes, int chunk) : m_bytes(std::move(bytes)), m_chunk(chunk) {
    SetName("chunked");
    m_buffer.resize(size_t(chunk));
  }

 protected:
  void Refill() override {
    m_fill = int(std::min(m_bytes.size() - m_next, size_t(m_chunk)));
    std::copy_n(m_bytes.data() + m_next, m_fill, m_buffer.data());
    m_next += size_t(m_fill);
  }

 private:
  std::string m_bytes;
  size_t m_next = 0;
  int m_chunk;
};

// Every character a source delivers, until it ends.
inline std::u32string ReadAll(TCharSource& source) {
  std::u32string out;
  int ch;
  while (source.ReadChar(&ch)) out.push_back(char32_t(ch));
  return out;
}

inline std::u32string DecodeInChunks(const std::string& bytes, int chunk) {
  TDecodingCharSource source(std::make_unique<ChunkedCharSource>(bytes, chunk));
  return ReadAll(source);
}

}  // namespace qvtest
