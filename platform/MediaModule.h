// Between the platform library and its media module (libqvmedia.so, made
// of platform/MciPipelines.cpp): the module's table of the media calls,
// and what the module uses of the platform beyond the Windows calls.
// Only code of the platform layer includes this header.
#pragma once

#include <string>

#include "platform/mmsystem.h"

namespace qv {

// Changes whenever the table's layout does; a module of another version is
// not used.
constexpr int kMediaCallsVersion = 3;

struct MediaCalls {
  int version;
  MCIERROR (*sendCommand)(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parameters);
  MCIERROR (*sendString)(LPCSTR command, LPSTR returnString, UINT returnLength, HWND callback);
  MCIDEVICEID (*deviceId)(LPCSTR name);
  BOOL (*playSound)(LPCSTR soundName, UINT flags);
  HWND (*createWindow)(HWND parent, HINSTANCE instance, DWORD style, LPCSTR file);
  int (*openDeviceCount)();
  DWORD (*setOpenWait)(DWORD milliseconds);  // answers the wait before
  int (*playingCount)();
};

// Hands a line to the trace sink of SetMciTraceSink, when there is one.
void TraceMciLine(const std::string& line);
// Copies an answer into the caller's buffer of `length` bytes, cut to fit
// and ended with a zero (nothing for a null or empty buffer).
void WriteMciAnswer(const std::string& answer, LPSTR buffer, UINT length);

}  // namespace qv

// The module's one exported function.
extern "C" const qv::MediaCalls* QvMediaCalls();
