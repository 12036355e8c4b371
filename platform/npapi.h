// The browser plug-in interface (plug-in table version 0.11) as the host
// program and the plug-in exchange it: the instance, stream, window, print
// and saved-data records, the two function tables and the result codes.
//
// The records keep the field order of the 32-bit interface. Fields that hold
// pointers are pointer-sized, counts and positions keep their widths, and a
// table's size field is the sizeof of the table on this platform. The
// offsets are pinned below, so a change that moves a field fails to compile.
#pragma once

#include <cstddef>
#include <cstdint>

#define NP_VERSION_MAJOR 0
#define NP_VERSION_MINOR 11

typedef unsigned char NPBool;
typedef int16_t NPError;
typedef int16_t NPReason;
typedef char* NPMIMEType;

// Results of the plug-in and browser functions.
constexpr NPError NPERR_NO_ERROR = 0;
constexpr NPError NPERR_GENERIC_ERROR = 1;
constexpr NPError NPERR_INVALID_INSTANCE_ERROR = 2;
constexpr NPError NPERR_INVALID_FUNCTABLE_ERROR = 3;
constexpr NPError NPERR_MODULE_LOAD_FAILED_ERROR = 4;
constexpr NPError NPERR_OUT_OF_MEMORY_ERROR = 5;
constexpr NPError NPERR_INVALID_PLUGIN_ERROR = 6;
constexpr NPError NPERR_INVALID_PLUGIN_DIR_ERROR = 7;
constexpr NPError NPERR_INCOMPATIBLE_VERSION_ERROR = 8;
constexpr NPError NPERR_INVALID_PARAM = 9;
constexpr NPError NPERR_INVALID_URL = 10;
constexpr NPError NPERR_FILE_NOT_FOUND = 11;
constexpr NPError NPERR_NO_DATA = 12;
constexpr NPError NPERR_STREAM_NOT_SEEKABLE = 13;

// Why a stream ended.
constexpr NPReason NPRES_DONE = 0;
constexpr NPReason NPRES_NETWORK_ERR = 1;
constexpr NPReason NPRES_USER_BREAK = 2;

// How a stream is delivered (NPP_NewStream's stype).
constexpr uint16_t NP_NORMAL = 1;
constexpr uint16_t NP_SEEK = 2;
constexpr uint16_t NP_ASFILE = 3;
constexpr uint16_t NP_ASFILEONLY = 4;

// Instance modes (NPP_New) and print modes (NPPrint).
constexpr uint16_t NP_EMBED = 1;
constexpr uint16_t NP_FULL = 2;

// The browser's Java environment is the environment a Java virtual machine
// hands its native methods (platform/jri.h has its operations); a Java
// object reference and a global reference are pointer-sized handles.
struct JNIEnv_;
typedef JNIEnv_ JRIEnv;
typedef void* jref;
typedef void* JRIGlobalRef;

// One plug-in instance: the plug-in's data and the browser's.
struct NPP_t {
  void* pdata;
  void* ndata;
};
typedef NPP_t* NPP;

struct NPStream {
  void* pdata;
  void* ndata;
  const char* url;
  uint32_t end;           // length in bytes, 0 when unknown
  uint32_t lastmodified;  // seconds since 1970, 0 when unknown
  void* notifyData;
};

struct NPByteRange {
  int32_t offset;
  uint32_t length;
  NPByteRange* next;
};

struct NPSavedData {
  int32_t len;
  void* buf;
};

struct NPRect {
  uint16_t top;
  uint16_t left;
  uint16_t bottom;
  uint16_t right;
};

// The window the browser gives an instance: on this platform an HWND of the
// window layer.
struct NPWindow {
  void* window;
  int32_t x;
  int32_t y;
  uint32_t width;
  uint32_t height;
  NPRect clipRect;
};

struct NPFullPrint {
  NPBool pluginPrinted;  // set by a plug-in that printed the page itself
  NPBool printOne;
  void* platformPrint;
};

struct NPEmbedPrint {
  NPWindow window;
  void* platformPrint;  // the printer's device context
};

struct NPPrint {
  uint16_t mode;  // NP_FULL or NP_EMBED
  union {
    NPFullPrint fullPrint;
    NPEmbedPrint embedPrint;
  } print;
};

struct NPEvent {
  uint16_t event;
  uintptr_t wParam;
  intptr_t lParam;
};

typedef int NPPVariable;
typedef int NPNVariable;
typedef void* NPRegion;

extern "C" {
typedef NPError (*NPP_NewProc)(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc, char* argn[],
                               char* argv[], NPSavedData* saved);
typedef NPError (*NPP_DestroyProc)(NPP instance, NPSavedData** save);
typedef NPError (*NPP_SetWindowProc)(NPP instance, NPWindow* window);
typedef NPError (*NPP_NewStreamProc)(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                                     uint16_t* stype);
typedef NPError (*NPP_DestroyStreamProc)(NPP instance, NPStream* stream, NPReason reason);
typedef void (*NPP_StreamAsFileProc)(NPP instance, NPStream* stream, const char* fname);
typedef int32_t (*NPP_WriteReadyProc)(NPP instance, NPStream* stream);
typedef int32_t (*NPP_WriteProc)(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
typedef void (*NPP_PrintProc)(NPP instance, NPPrint* platformPrint);
typedef int16_t (*NPP_HandleEventProc)(NPP instance, void* event);
typedef void (*NPP_URLNotifyProc)(NPP instance, const char* url, NPReason reason, void* notifyData);
typedef NPError (*NPP_GetValueProc)(NPP instance, NPPVariable variable, void* value);
typedef NPError (*NPP_SetValueProc)(NPP instance, NPNVariable variable, void* value);

typedef NPError (*NPN_GetURLProc)(NPP instance, const char* url, const char* target);
typedef NPError (*NPN_PostURLProc)(NPP instance, const char* url, const char* target, uint32_t len, const char* buf,
                                   NPBool file);
typedef NPError (*NPN_RequestReadProc)(NPStream* stream, NPByteRange* rangeList);
typedef NPError (*NPN_NewStreamProc)(NPP instance, NPMIMEType type, const char* target, NPStream** stream);
typedef int32_t (*NPN_WriteProc)(NPP instance, NPStream* stream, int32_t len, void* buffer);
typedef NPError (*NPN_DestroyStreamProc)(NPP instance, NPStream* stream, NPReason reason);
typedef void (*NPN_StatusProc)(NPP instance, const char* message);
typedef const char* (*NPN_UserAgentProc)(NPP instance);
typedef void* (*NPN_MemAllocProc)(uint32_t size);
typedef void (*NPN_MemFreeProc)(void* ptr);
typedef uint32_t (*NPN_MemFlushProc)(uint32_t size);
typedef void (*NPN_ReloadPluginsProc)(NPBool reloadPages);
typedef JRIEnv* (*NPN_GetJavaEnvProc)();
typedef jref (*NPN_GetJavaPeerProc)(NPP instance);
typedef NPError (*NPN_GetURLNotifyProc)(NPP instance, const char* url, const char* target, void* notifyData);
typedef NPError (*NPN_PostURLNotifyProc)(NPP instance, const char* url, const char* target, uint32_t len,
                                         const char* buf, NPBool file, void* notifyData);
typedef NPError (*NPN_GetValueProc)(NPP instance, NPNVariable variable, void* value);
typedef NPError (*NPN_SetValueProc)(NPP instance, NPPVariable variable, void* value);
typedef void (*NPN_InvalidateRectProc)(NPP instance, NPRect* rect);
typedef void (*NPN_InvalidateRegionProc)(NPP instance, NPRegion region);
typedef void (*NPN_ForceRedrawProc)(NPP instance);
}

// The plug-in's functions, filled in by NP_GetEntryPoints.
struct NPPluginFuncs {
  uint16_t size;
  uint16_t version;
  NPP_NewProc newp;
  NPP_DestroyProc destroy;
  NPP_SetWindowProc setwindow;
  NPP_NewStreamProc newstream;
  NPP_DestroyStreamProc destroystream;
  NPP_StreamAsFileProc asfile;
  NPP_WriteReadyProc writeready;
  NPP_WriteProc write;
  NPP_PrintProc print;
  NPP_HandleEventProc event;
  NPP_URLNotifyProc urlnotify;
  JRIGlobalRef javaClass;
  NPP_GetValueProc getvalue;
  NPP_SetValueProc setvalue;
};

// The browser's functions, handed to NP_Initialize.
struct NPNetscapeFuncs {
  uint16_t size;
  uint16_t version;
  NPN_GetURLProc geturl;
  NPN_PostURLProc posturl;
  NPN_RequestReadProc requestread;
  NPN_NewStreamProc newstream;
  NPN_WriteProc write;
  NPN_DestroyStreamProc destroystream;
  NPN_StatusProc status;
  NPN_UserAgentProc uagent;
  NPN_MemAllocProc memalloc;
  NPN_MemFreeProc memfree;
  NPN_MemFlushProc memflush;
  NPN_ReloadPluginsProc reloadplugins;
  NPN_GetJavaEnvProc getJavaEnv;
  NPN_GetJavaPeerProc getJavaPeer;
  NPN_GetURLNotifyProc geturlnotify;
  NPN_PostURLNotifyProc posturlnotify;
  NPN_GetValueProc getvalue;
  NPN_SetValueProc setvalue;
  NPN_InvalidateRectProc invalidaterect;
  NPN_InvalidateRegionProc invalidateregion;
  NPN_ForceRedrawProc forceredraw;
};

// The three functions a plug-in library exports by name.
extern "C" {
typedef NPError (*NP_GetEntryPointsProc)(NPPluginFuncs* pluginFuncs);
typedef NPError (*NP_InitializeProc)(NPNetscapeFuncs* browserFuncs);
typedef NPError (*NP_ShutdownProc)();
}

// The layout on 64-bit Linux (LP64). Sizes: NPP_t 16, NPStream 40,
// NPSavedData 16, NPRect 8, NPWindow 32, NPPrint 48, NPPluginFuncs 120,
// NPNetscapeFuncs 176.
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(offsetof(NPP_t, pdata) == 0 && offsetof(NPP_t, ndata) == 8 && sizeof(NPP_t) == 16);
static_assert(offsetof(NPStream, pdata) == 0 && offsetof(NPStream, ndata) == 8 && offsetof(NPStream, url) == 16 &&
              offsetof(NPStream, end) == 24 && offsetof(NPStream, lastmodified) == 28 &&
              offsetof(NPStream, notifyData) == 32 && sizeof(NPStream) == 40);
static_assert(offsetof(NPSavedData, len) == 0 && offsetof(NPSavedData, buf) == 8 && sizeof(NPSavedData) == 16);
static_assert(offsetof(NPRect, top) == 0 && offsetof(NPRect, left) == 2 && offsetof(NPRect, bottom) == 4 &&
              offsetof(NPRect, right) == 6 && sizeof(NPRect) == 8);
static_assert(offsetof(NPWindow, window) == 0 && offsetof(NPWindow, x) == 8 && offsetof(NPWindow, y) == 12 &&
              offsetof(NPWindow, width) == 16 && offsetof(NPWindow, height) == 20 &&
              offsetof(NPWindow, clipRect) == 24 && sizeof(NPWindow) == 32);
static_assert(offsetof(NPFullPrint, pluginPrinted) == 0 && offsetof(NPFullPrint, printOne) == 1 &&
              offsetof(NPFullPrint, platformPrint) == 8 && sizeof(NPFullPrint) == 16);
static_assert(offsetof(NPEmbedPrint, window) == 0 && offsetof(NPEmbedPrint, platformPrint) == 32 &&
              sizeof(NPEmbedPrint) == 40);
static_assert(offsetof(NPPrint, mode) == 0 && offsetof(NPPrint, print) == 8 && sizeof(NPPrint) == 48);
static_assert(offsetof(NPPluginFuncs, size) == 0 && offsetof(NPPluginFuncs, version) == 2 &&
              offsetof(NPPluginFuncs, newp) == 8 && offsetof(NPPluginFuncs, destroy) == 16 &&
              offsetof(NPPluginFuncs, setwindow) == 24 && offsetof(NPPluginFuncs, newstream) == 32 &&
              offsetof(NPPluginFuncs, destroystream) == 40 && offsetof(NPPluginFuncs, asfile) == 48 &&
              offsetof(NPPluginFuncs, writeready) == 56 && offsetof(NPPluginFuncs, write) == 64 &&
              offsetof(NPPluginFuncs, print) == 72 && offsetof(NPPluginFuncs, event) == 80 &&
              offsetof(NPPluginFuncs, urlnotify) == 88 && offsetof(NPPluginFuncs, javaClass) == 96 &&
              offsetof(NPPluginFuncs, getvalue) == 104 && offsetof(NPPluginFuncs, setvalue) == 112 &&
              sizeof(NPPluginFuncs) == 120);
static_assert(offsetof(NPNetscapeFuncs, size) == 0 && offsetof(NPNetscapeFuncs, version) == 2 &&
              offsetof(NPNetscapeFuncs, geturl) == 8 && offsetof(NPNetscapeFuncs, posturl) == 16 &&
              offsetof(NPNetscapeFuncs, requestread) == 24 && offsetof(NPNetscapeFuncs, newstream) == 32 &&
              offsetof(NPNetscapeFuncs, write) == 40 && offsetof(NPNetscapeFuncs, destroystream) == 48 &&
              offsetof(NPNetscapeFuncs, status) == 56 && offsetof(NPNetscapeFuncs, uagent) == 64 &&
              offsetof(NPNetscapeFuncs, memalloc) == 72 && offsetof(NPNetscapeFuncs, memfree) == 80 &&
              offsetof(NPNetscapeFuncs, memflush) == 88 && offsetof(NPNetscapeFuncs, reloadplugins) == 96 &&
              offsetof(NPNetscapeFuncs, getJavaEnv) == 104 && offsetof(NPNetscapeFuncs, getJavaPeer) == 112 &&
              offsetof(NPNetscapeFuncs, geturlnotify) == 120 && offsetof(NPNetscapeFuncs, posturlnotify) == 128 &&
              offsetof(NPNetscapeFuncs, getvalue) == 136 && offsetof(NPNetscapeFuncs, setvalue) == 144 &&
              offsetof(NPNetscapeFuncs, invalidaterect) == 152 &&
              offsetof(NPNetscapeFuncs, invalidateregion) == 160 && offsetof(NPNetscapeFuncs, forceredraw) == 168 &&
              sizeof(NPNetscapeFuncs) == 176);
#endif
