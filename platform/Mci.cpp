// The media control calls. Sound and video play through GStreamer, in the
// platform's media module (libqvmedia.so beside this library, made of
// MciPipelines.cpp): GStreamer and the GLib beneath it are a dozen libraries
// that would otherwise be loaded, relocated and started with every program,
// though most runs never play a clip. The module is loaded on the first call
// that needs it; the error texts and the trace sink need no decoder and stay
// here. When the module cannot be loaded, the calls fail as they fail when
// GStreamer cannot start (MCIERR_CANNOT_LOAD_DRIVER).
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/MediaModule.h"
#include "platform/ResetRegistry.h"
#include "platform/mmsystem.h"

namespace {

constexpr const char* kModuleName = "libqvmedia.so";

struct Front {
  bool tried = false;
  DWORD openWait = qv::kDefaultMciOpenWait;
  const qv::MediaCalls* calls = nullptr;
  qv::MciTraceSink sink = nullptr;
  void* sinkContext = nullptr;
};

Front& F() {
  static Front front;
  return front;
}

// The module beside the library that holds this code.
std::string ModulePath() {
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<const void*>(&ModulePath), &info) || !info.dli_fname) return kModuleName;
  const std::string self = info.dli_fname;
  const size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + kModuleName;
}

// The module's table, loading it on first use; null when it cannot be
// loaded (tried once: the module is never unloaded).
const qv::MediaCalls* Media() {
  Front& f = F();
  if (!f.tried) {
    f.tried = true;
    if (void* module = ::dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL)) {
      using Entry = const qv::MediaCalls* (*)();
      auto entry = reinterpret_cast<Entry>(::dlsym(module, "QvMediaCalls"));
      const qv::MediaCalls* calls = entry ? entry() : nullptr;
      if (calls && calls->version == qv::kMediaCallsVersion) f.calls = calls;
      if (f.calls) f.calls->setOpenWait(f.openWait);
    }
  }
  return f.calls;
}

// Whether the module is loaded already: what it has not been asked to open
// is not open.
const qv::MediaCalls* LoadedMedia() { return F().calls; }

}  // namespace

MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parameters) {
  const qv::MediaCalls* media = Media();
  return media ? media->sendCommand(device, message, flags, parameters) : MCIERR_CANNOT_LOAD_DRIVER;
}

MCIERROR mciSendString(LPCSTR command, LPSTR returnString, UINT returnLength, HWND callback) {
  if (returnString && returnLength) returnString[0] = '\0';
  const qv::MediaCalls* media = Media();
  return media ? media->sendString(command, returnString, returnLength, callback) : MCIERR_CANNOT_LOAD_DRIVER;
}

BOOL mciGetErrorString(MCIERROR error, LPSTR buffer, UINT length) {
  static const struct {
    MCIERROR code;
    const char* text;
  } kTexts[] = {
      {0, "The specified command was carried out."},
      {MCIERR_INVALID_DEVICE_ID, "Invalid device ID. Use the ID given to the device when the device was opened."},
      {MCIERR_UNRECOGNIZED_KEYWORD, "The driver cannot recognize the specified command parameter."},
      {MCIERR_UNRECOGNIZED_COMMAND, "The driver cannot recognize the specified command."},
      {MCIERR_HARDWARE, "There is a problem with your media device."},
      {MCIERR_INVALID_DEVICE_NAME, "The specified device is not open or is not recognized."},
      {MCIERR_OUT_OF_MEMORY, "Too many clips are open; close one and try again."},
      {MCIERR_CANNOT_LOAD_DRIVER, "The media decoders could not be started."},
      {MCIERR_MISSING_STRING_ARGUMENT, "The specified command requires a parameter."},
      {MCIERR_BAD_INTEGER, "The specified integer is invalid for this command."},
      {MCIERR_MISSING_PARAMETER, "The specified command requires a parameter. Please supply one."},
      {MCIERR_UNSUPPORTED_FUNCTION, "The device cannot carry out the specified command."},
      {MCIERR_FILE_NOT_FOUND, "Cannot find the specified file. Make sure the path and filename are correct."},
      {MCIERR_DEVICE_NOT_READY, "The device is not ready."},
      {MCIERR_OUTOFRANGE, "The specified parameter is out of range for the specified command."},
      {MCIERR_DUPLICATE_ALIAS, "The specified alias is already being used in this application."},
      {MCIERR_NO_CLOSING_QUOTE, "A closing double-quotation mark is missing."},
      {MCIERR_INVALID_FILE, "The specified file cannot be played on the specified device."},
  };
  for (const auto& t : kTexts) {
    if (t.code == error) {
      qv::WriteMciAnswer(t.text, buffer, length);
      return TRUE;
    }
  }
  qv::WriteMciAnswer("", buffer, length);
  return FALSE;
}

MCIDEVICEID mciGetDeviceID(LPCSTR name) {
  const qv::MediaCalls* media = LoadedMedia();
  return media ? media->deviceId(name) : 0;
}

BOOL sndPlaySound(LPCSTR soundName, UINT flags) {
  // Stopping the sound when none can have played needs no decoder.
  if (!soundName && !LoadedMedia()) return TRUE;
  const qv::MediaCalls* media = Media();
  return media ? media->playSound(soundName, flags) : FALSE;
}

HWND MCIWndCreate(HWND parent, HINSTANCE instance, DWORD style, LPCSTR file) {
  const qv::MediaCalls* media = Media();
  return media ? media->createWindow(parent, instance, style, file) : nullptr;
}

namespace qv {

void SetMciTraceSink(MciTraceSink sink, void* context) {
  static const bool registered = [] {
    RegisterReset("platform.mci.trace", [] {
      F().sink = nullptr;
      F().sinkContext = nullptr;
    });
    return true;
  }();
  (void)registered;
  F().sink = sink;
  F().sinkContext = context;
}

DWORD SetMciOpenWait(DWORD milliseconds) {
  static const bool registered = [] {
    RegisterReset("platform.mci.wait", [] { SetMciOpenWait(kDefaultMciOpenWait); });
    return true;
  }();
  (void)registered;
  const DWORD before = std::exchange(F().openWait, milliseconds);
  if (const MediaCalls* media = LoadedMedia()) media->setOpenWait(milliseconds);
  return before;
}

int OpenMciDeviceCount() {
  const MediaCalls* media = LoadedMedia();
  return media ? media->openDeviceCount() : 0;
}

int PlayingMciCount() {
  const MediaCalls* media = LoadedMedia();
  return media ? media->playingCount() : 0;
}

void TraceMciLine(const std::string& line) {
  if (F().sink) F().sink(line.c_str(), F().sinkContext);
}

void WriteMciAnswer(const std::string& answer, LPSTR buffer, UINT length) {
  if (!buffer || length == 0) return;
  const size_t n = std::min<size_t>(answer.size(), length - 1);
  std::memcpy(buffer, answer.data(), n);
  buffer[n] = '\0';
}

}  // namespace qv
