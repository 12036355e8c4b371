// The COM calls the system uses: initialising COM on a thread and making
// globally unique identifiers (random ones, from the kernel's generator).
#pragma once

#include <functional>

#include "platform/wintypes.h"

typedef LONG HRESULT;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
typedef const GUID& REFGUID;

typedef wchar_t OLECHAR;
typedef OLECHAR* LPOLESTR;

// Counts per thread: S_OK for the thread's first call, S_FALSE for further
// ones; each success wants one CoUninitialize. The reserved argument must
// be null.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

// A new random (version 4) identifier; E_FAIL when the kernel's generator
// cannot be read.
HRESULT CoCreateGuid(GUID* guid);

// Writes "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case digits and
// a terminating zero; answers the characters written with the zero, or 0
// when the buffer is shorter than 39.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int maxChars);

namespace qv {

// Test seams, undone by the reset registry: CoInitialize answers this
// result instead of initialising (S_OK restores the normal behaviour), and
// CoCreateGuid answers from this source (null restores the generator).
void SetCoInitializeResultForTest(HRESULT result);
void SetGuidSourceForTest(std::function<HRESULT(GUID*)> source);
// The calling thread's count of successful CoInitialize calls not yet undone.
int CoInitializeCount();

}  // namespace qv
