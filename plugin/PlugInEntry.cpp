// The plug-in's shell towards the browser: the three exported functions,
// the plug-in functions filled into the browser's plug-in table, and the
// wrappers through which the rest of the plug-in calls the browser. No C++
// exception leaves an entry point, and a caught exception object of the
// class library is deleted there.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/HostServices.h"
#include "core/TUrl.h"
#include "platform/CException.h"
#include "platform/CWnd.h"
#include "platform/ResetRegistry.h"
#include "platform/npapi.h"
#include "plugin/java/JavaBinding.h"
#include "plugin/java/JavaEvents.h"
#include "plugin/document/NpBrowser.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"

namespace {

NPNetscapeFuncs* g_browser = nullptr;
NPPluginFuncs* g_pluginFuncs = nullptr;

CQuorvexPlugInDocument* DocumentOf(NPP instance) {
  return instance ? static_cast<CQuorvexPlugInDocument*>(instance->pdata) : nullptr;
}

void ShowSubclassFailure() {
  CString text, address;
  if (!text.LoadString(32785))
    text = "quorvex internal error: could not subclass window from browser. \nPlease report this error to ";
  address.LoadString(32792);
  AfxMessageBox(text + address, MB_OK | MB_ICONSTOP);
}

// An embedded instance prints as its rectangle on the browser's page: the
// outline in a solid black pen one unit wide, filled with the context's
// current brush.
void OutlineEmbedded(const NPEmbedPrint& record) {
  auto dc = static_cast<HDC>(record.platformPrint);
  if (!dc) return;
  const NPWindow& w = record.window;
  auto clamp = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  Rectangle(dc, w.x, w.y, clamp(int64_t(w.x) + w.width), clamp(int64_t(w.y) + w.height));
  if (old) SelectObject(dc, old);
  DeleteObject(pen);
}

extern "C" {

NPError NPP_Initialize() { return NPERR_NO_ERROR; }

// The Java class is released when the browser still offers Java.
void NPP_Shutdown() {
  if (JRIEnv* env = NPN_GetJavaEnv()) {
    unuse_zorvik_quorvex_plugin_quorvexPlugin(env);
    unuse_netscape_plugin_Plugin(env);
  }
}

// The plug-in's Java class, bound and with its natives registered, when
// the browser offers Java; else null.
jref NPP_GetJavaClass() {
  JRIEnv* env = NPN_GetJavaEnv();
  if (!env) return nullptr;
  jref clazz = use_zorvik_quorvex_plugin_quorvexPlugin(env);
  use_netscape_plugin_Plugin(env);
  register_zorvik_quorvex_plugin_quorvexPlugin(env);
  return clazz;
}

// A global reference to the class for the browser's table.
JRIGlobalRef GetJavaClassGlobalRef() {
  jref clazz = NPP_GetJavaClass();
  return clazz ? JRI_NewGlobalRef(NPN_GetJavaEnv(), clazz) : nullptr;
}

// A stream ended: with an error reason, the request it answers (known by
// the stream's notification data) has failed.
NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason) {
  try {
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    CQuorvexPlugInDocument* document = DocumentOf(instance);
    if (document && stream && stream->notifyData && reason != NPRES_DONE) document->FailUrlRequest(stream->notifyData);
  } catch (...) {
    qv::DeleteCaughtException();
    return NPERR_GENERIC_ERROR;
  }
  return NPERR_NO_ERROR;
}

// A request made with notification has ended: one that brought no file
// (the browser may end a request without any stream) has failed.
void NPP_URLNotify(NPP instance, const char*, NPReason, void* notifyData) {
  try {
    CQuorvexPlugInDocument* document = DocumentOf(instance);
    if (document && notifyData) document->FailUrlRequest(notifyData);
  } catch (...) {
    qv::DeleteCaughtException();
  }
}

NPError NPP_New(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                NPSavedData*) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  try {
    GetPlugInApp().DetectBrowser(instance);
    auto* document = new CQuorvexPlugInDocument(instance, mode);
    instance->pdata = document;
    document->SetMimeType(type);
    for (int i = 0; i < argc && argn && argv; ++i) {
      const char* name = argn[i];
      if (!name) continue;
      if (!strcasecmp(name, "texdata")) document->SetInlineTeX(argv[i]);
      else if (!strcasecmp(name, "mmldata")) document->SetInlineMathML(argv[i]);
      else if (!strcasecmp(name, "name")) document->SetInstanceName(argv[i]);
    }
  } catch (const std::bad_alloc&) {
    return NPERR_OUT_OF_MEMORY_ERROR;
  } catch (...) {
    qv::DeleteCaughtException();
    return NPERR_GENERIC_ERROR;
  }
  return NPERR_NO_ERROR;
}

NPError NPP_Destroy(NPP instance, NPSavedData**) {
  if (!instance) return NPERR_NO_ERROR;
  try {
    CQuorvexPlugInDocument* document = DocumentOf(instance);
    // The instance's last event.
    if (document && document->GetView()) {
      java::SendEvent(document->GetView(), java::kInstanceDelete, nullptr, 0);
      // The add-in instances Java left open end while their document is
      // whole: an add-in may read it through the host as it ends them.
      java::EndAddInInstances(document->GetView()->JavaListeners());
    }
    // A document printing (its print dialog waits) goes when printing ends,
    // one activating a link when the activation returns.
    if (document && document->IsBusy())
      document->DestroyWhenIdle();
    else
      delete document;
  } catch (...) {
    qv::DeleteCaughtException();
  }
  instance->pdata = nullptr;
  return NPERR_NO_ERROR;
}

NPError NPP_SetWindow(NPP instance, NPWindow* window) {
  if (!window) return NPERR_GENERIC_ERROR;
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  CQuorvexPlugInDocument* document = DocumentOf(instance);
  if (!document) return NPERR_GENERIC_ERROR;
  try {
    auto hwnd = static_cast<HWND>(window->window);
    if (!hwnd || !IsWindow(hwnd)) return NPERR_NO_ERROR;
    CQuorvexPlugInView* view = document->GetView();
    NPError result = NPERR_NO_ERROR;
    if (!view) {
      view = new CQuorvexPlugInView;
      document->AttachView(view);
      if (!view->SubclassBrowserWindow(hwnd)) {
        ShowSubclassFailure();
        return NPERR_GENERIC_ERROR;
      }
      view->UpdateScrollSizes(nullptr);
    } else if (view->m_hWnd != hwnd) {
      document->RestoreWindowProc();
      view->Detach();
      if (!view->SubclassBrowserWindow(hwnd)) {
        ShowSubclassFailure();
        result = NPERR_GENERIC_ERROR;
      }
    }
    // The next paint lays the document out for the window's size.
    if (document->GetTree()) document->GetTree()->SetRecomposeMode(3);
    if (view->m_hWnd) {
      view->UpdateScrollSizes(nullptr);
      view->Invalidate(TRUE);
    }
    return result;
  } catch (...) {
    qv::DeleteCaughtException();
    return NPERR_GENERIC_ERROR;
  }
}

NPError NPP_NewStream(NPP instance, NPMIMEType, NPStream* stream, NPBool, uint16_t* stype) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  if (stream) stream->pdata = instance->pdata;
  if (stype) *stype = NP_ASFILE;
  return NPERR_NO_ERROR;
}

// A stream that carries notification data answers the request of that
// number and nothing else; a stream without it is the instance's document
// only when it is the first one. Any other stream is dropped: it cannot
// replace the document (nor its address, nor so its rights).
void NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname) {
  try {
    CQuorvexPlugInApp& app = GetPlugInApp();
    CQuorvexPlugInDocument* document = DocumentOf(instance);
    if (!document) return;
    // The name is kept as the browser gave it: on this platform "%7C" is
    // part of a real file name, not an encoded drive letter.
    const CString file = fname ? fname : "";
    if (stream && stream->notifyData) {
      document->CompleteUrlRequest(stream->notifyData, file);
      return;
    }
    if (!document->TakeOwnStream()) return;
    const char* url = stream && stream->url ? stream->url : "";
    if (file.IsEmpty()) {
      // The browser could not deliver the document: the bookmark's page is
      // asked for once more, the bookmark cleared first so that a second
      // failure cannot ask again and again. It is asked only when the
      // document's own address may read it: a page from elsewhere never
      // asks for a local file.
      const CString bookmark = app.GetBookmarkUrl();
      app.SetBookmark(nullptr, nullptr);
      if (!bookmark.IsEmpty() && MayReadUrl(url, bookmark)) document->RequestDocument(bookmark);
      return;
    }
    document->AcceptDocumentStream(url, file);
    app.SetBookmark(nullptr, nullptr);
  } catch (...) {
    qv::DeleteCaughtException();
  }
}

int32_t NPP_WriteReady(NPP, NPStream*) { return 0x0FFFFFFF; }

int32_t NPP_Write(NPP, NPStream*, int32_t, int32_t len, void*) { return len; }

void NPP_Print(NPP instance, NPPrint* print) {
  if (!instance) return;
  try {
    CQuorvexPlugInDocument* document = DocumentOf(instance);
    // Before the first window there is no view, and nothing is printed.
    CQuorvexPlugInView* view = document ? document->GetView() : nullptr;
    if (!print) {
      if (view) view->PrintCommand();
      return;
    }
    if (print->mode == NP_FULL) {
      // The browser learns that the plug-in printed the page only when it
      // could; a browser that asks for one copy without a dialog gets the
      // default printer.
      if (!view) return;
      print->print.fullPrint.pluginPrinted = TRUE;
      view->PrintCommand(print->print.fullPrint.printOne ? TRUE : FALSE);
      return;
    }
    if (print->mode == NP_EMBED) OutlineEmbedded(print->print.embedPrint);
  } catch (...) {
    qv::DeleteCaughtException();
  }
}

}  // extern "C"

void ModuleAnchor() {}

// Unloading the library takes its resets out of the platform's registry,
// which outlives it.
__attribute__((destructor)) void LibraryUnloaded() {
  qv::UnregisterModuleResets(reinterpret_cast<const void*>(&ModuleAnchor));
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) NPError NP_GetEntryPoints(NPPluginFuncs* funcs) {
  if (!funcs) return NPERR_INVALID_FUNCTABLE_ERROR;
  funcs->version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
  funcs->newp = NPP_New;
  funcs->destroy = NPP_Destroy;
  funcs->setwindow = NPP_SetWindow;
  funcs->newstream = NPP_NewStream;
  funcs->destroystream = NPP_DestroyStream;
  funcs->asfile = NPP_StreamAsFile;
  funcs->writeready = NPP_WriteReady;
  funcs->write = NPP_Write;
  funcs->print = NPP_Print;
  funcs->event = nullptr;
  g_pluginFuncs = funcs;
  return NPERR_NO_ERROR;
}

__attribute__((visibility("default"))) NPError NP_Initialize(NPNetscapeFuncs* funcs) {
  if (!funcs) return NPERR_INVALID_FUNCTABLE_ERROR;
  // A browser of an incompatible version is refused and nothing starts;
  // its table is not kept.
  if ((funcs->version >> 8) > NP_VERSION_MAJOR) return NPERR_INCOMPATIBLE_VERSION_ERROR;
  g_browser = funcs;
  if ((funcs->version & 0xFF) >= 9 && g_pluginFuncs) {
    g_pluginFuncs->urlnotify = NPP_URLNotify;
    g_pluginFuncs->javaClass = nullptr;
    try {
      g_pluginFuncs->javaClass = GetJavaClassGlobalRef();
    } catch (...) {
      qv::DeleteCaughtException();
    }
  }
  try {
    GetPlugInApp().InitInstance();
  } catch (...) {
    qv::DeleteCaughtException();
    g_browser = nullptr;
    return NPERR_GENERIC_ERROR;
  }
  return NPP_Initialize();
}

__attribute__((visibility("default"))) NPError NP_Shutdown() {
  try {
    NPP_Shutdown();
    GetPlugInApp().ExitInstance();
  } catch (...) {
    qv::DeleteCaughtException();
  }
  g_browser = nullptr;
  return NPERR_NO_ERROR;
}

}  // extern "C"

NPError NPN_GetURL(NPP instance, const char* url, const char* target) {
  return g_browser && g_browser->geturl ? g_browser->geturl(instance, url, target) : NPERR_GENERIC_ERROR;
}

NPError NPN_GetURLNotify(NPP instance, const char* url, const char* target, void* notifyData) {
  if (!g_browser || (g_browser->version & 0xFF) < 9 || !g_browser->geturlnotify) return NPERR_GENERIC_ERROR;
  return g_browser->geturlnotify(instance, url, target, notifyData);
}

void NPN_Status(NPP instance, const char* message) {
  if (!g_browser || !g_browser->status) return;
  CQuorvexPlugInApp& app = GetPlugInApp();
  if (app.IsNetscapeHost() || app.UserAgentStartsWith("Microsoft")) g_browser->status(instance, message);
}

const char* NPN_UserAgent(NPP instance) {
  return g_browser && g_browser->uagent ? g_browser->uagent(instance) : nullptr;
}

JRIEnv* NPN_GetJavaEnv() {
  if (!g_browser || !GetPlugInApp().IsNetscapeHost() || !g_browser->getJavaEnv) return nullptr;
  return g_browser->getJavaEnv();
}

jref NPN_GetJavaPeer(NPP instance) {
  if (!g_browser || !GetPlugInApp().IsNetscapeHost() || !g_browser->getJavaPeer) return nullptr;
  return g_browser->getJavaPeer(instance);
}
