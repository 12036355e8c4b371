/*
 * Counts COM initialisations per thread and makes and prints GUIDs from the kernel's random
 * source. CoInitialize and CoCreateGuid first look at one shared, mutex-guarded Seams object,
 * where tests can put a result or a GUID source of their own. The reset registry puts the normal
 * behaviour back.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/ResetRegistry.h"
#include "platform/objbase.h"

namespace {

thread_local int t_initCount = 0;

struct Seams {
  std::mutex mutex;
  HRESULT initResult = S_OK;
  std::function<HRESULT(GUID*)> guidSource;
};

Seams& S() {
  static Seams seams;
  static bool registered = false;
  if (!registered) {
    registered = true;
    qv::RegisterReset("platform.com", [] {
      std::lock_guard lock(S().mutex);
      S().initResult = S_OK;
      S().guidSource = nullptr;
      // The count is thread-local, so this clears only that of the thread running the reset.
      t_initCount = 0;
    });
  }
  return seams;
}

bool FillRandom(void* buffer, size_t size) {
  auto* p = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    ssize_t n = ::getrandom(p, size, 0);
    // A signal may interrupt the call before any byte arrives, and a call may deliver fewer bytes
    // than asked; the loop goes on until the buffer is full.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

HRESULT CoInitialize(LPVOID reserved) {
  if (reserved) return E_INVALIDARG;
  Seams& s = S();
  {
    std::lock_guard lock(s.mutex);
    // An injected result is answered without counting, so it needs no CoUninitialize.
    if (s.initResult != S_OK) return s.initResult;
  }
  // S_FALSE is a success too: each counted call needs its own CoUninitialize.
  return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  if (t_initCount > 0) --t_initCount;
}

HRESULT CoCreateGuid(GUID* guid) {
  if (!guid) return E_INVALIDARG;
  Seams& s = S();
  std::function<HRESULT(GUID*)> source;
  {
    std::lock_guard lock(s.mutex);
    // Copied so that the source runs outside the lock and may itself call the functions here that
    // take it.
    source = s.guidSource;
  }
  if (source) return source(guid);
  unsigned char bytes[16];
  if (!FillRandom(bytes, sizeof bytes)) return E_FAIL;
  // RFC 4122 version 4: random, with the version and variant bits set.
  bytes[6] = (bytes[6] & 0x0F) | 0x40;
  // The top two bits become 10, so 0xFF turns into 0xBF.
  bytes[8] = (bytes[8] & 0x3F) | 0x80;
  guid->Data1 = DWORD(bytes[0]) << 24 | DWORD(bytes[1]) << 16 | DWORD(bytes[2]) << 8 | bytes[3];
  guid->Data2 = WORD(bytes[4] << 8 | bytes[5]);
  guid->Data3 = WORD(bytes[6] << 8 | bytes[7]);
  for (int i = 0; i < 8; ++i) guid->Data4[i] = bytes[8 + i];
  return S_OK;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int maxChars) {
  constexpr int kLength = 38;
  // 32 hex digits, 4 hyphens and 2 braces make 38 characters; the answer, 39, counts the closing
  // zero. A shorter buffer gets nothing written.
  if (!buffer || maxChars < kLength + 1) return 0;
  char text[kLength + 1];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(guid.Data1),
                unsigned(guid.Data2), unsigned(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
                guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  for (int i = 0; i <= kLength; ++i) buffer[i] = OLECHAR(text[i]);
  return kLength + 1;
}

namespace qv {

void SetCoInitializeResultForTest(HRESULT result) {
  Seams& s = S();
  std::lock_guard lock(s.mutex);
  s.initResult = result;
}

void SetGuidSourceForTest(std::function<HRESULT(GUID*)> source) {
  Seams& s = S();
  std::lock_guard lock(s.mutex);
  s.guidSource = std::move(source);
}

int CoInitializeCount() { return t_initCount; }

}  // namespace qv
