/*
 * Plays the browser for one NPAPI plug-in library. Load opens the library and hands it table_,
 * whose plain C functions have no browser argument and so reach the object through g_browser.
 * Instances live in instances_, and an NPP coming back from the plug-in is looked up there with
 * Find before it is used. Ask queues URL requests, and AnswerRequests later streams a local file
 * for each, reports a failure, or swaps the instance for a new one. The usual order is Load,
 * NewInstance, SetWindow, DeliverFile, Destroy, Unload.
 */
#include "host/Browser.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/TUrl.h"

namespace qvhost {
namespace {

// The browser the plug-in's calls reach; one plug-in is loaded at a time.
TBrowser* g_browser = nullptr;

// Passing null to %s is undefined, so strings from the plug-in go through here before they are
// traced.
const char* Text(const char* s) { return s ? s : "(null)"; }

extern "C" {

NPError HostGetUrl(NPP npp, const char* url, const char* target) {
  return g_browser ? g_browser->GetUrl(npp, url, target) : NPERR_INVALID_INSTANCE_ERROR;
}

void HostStatus(NPP npp, const char* message) {
  if (g_browser) g_browser->Status(npp, message);
}

// The answer does not depend on g_browser; without a browser just the trace line is missing.
const char* HostUserAgent(NPP) {
  if (g_browser) g_browser->Trace("NPN_UserAgent -> %s", TBrowser::UserAgent());
  return TBrowser::UserAgent();
}

// 0 bytes are raised to 1, since malloc(0) may return null and look like a lack of memory. Blocks
// come from malloc because Destroy releases saved data, which the plug-in allocates through the
// table, with free.
void* HostMemAlloc(uint32_t size) { return std::malloc(size ? size : 1); }
void HostMemFree(void* p) { std::free(p); }
// 0 says that no bytes were released: there is no cache to give up.
uint32_t HostMemFlush(uint32_t) { return 0; }

JRIEnv* HostGetJavaEnv() {
  JRIEnv* env = g_browser ? g_browser->JavaEnv() : nullptr;
  if (g_browser && !env) g_browser->Trace("NPN_GetJavaEnv -> (null)");
  return env;
}

// Null until MakePeer has finished, so a call from within NPP_New, or from the Java object's init,
// finds no peer yet. After that the stored global reference is resolved through the environment,
// as the plug-in expects a jref.
jref HostGetJavaPeer(NPP npp) {
  TInstance* instance = g_browser ? g_browser->Find(npp) : nullptr;
  if (!instance || !instance->peer) {
    if (g_browser) g_browser->Trace("NPN_GetJavaPeer -> 0");
    return nullptr;
  }
  return JRI_GetGlobalRef(g_browser->JavaEnv(), instance->peer);
}

// What a browser of this kind does not offer.
NPError HostPostUrl(NPP, const char* url, const char*, uint32_t, const char*, NPBool) {
  if (g_browser) g_browser->Trace("NPN_PostURL %s -> 1", Text(url));
  return NPERR_GENERIC_ERROR;
}
NPError HostRequestRead(NPStream*, NPByteRange*) {
  if (g_browser) g_browser->Trace("NPN_RequestRead -> 1");
  return NPERR_GENERIC_ERROR;
}
NPError HostNewStream(NPP, NPMIMEType, const char*, NPStream** stream) {
  // Cleared before the error is returned, so the caller does not go on with an unset pointer.
  if (stream) *stream = nullptr;
  if (g_browser) g_browser->Trace("NPN_NewStream -> 1");
  return NPERR_GENERIC_ERROR;
}
int32_t HostWrite(NPP, NPStream*, int32_t, void*) {
  if (g_browser) g_browser->Trace("NPN_Write -> -1");
  return -1;
}
NPError HostDestroyStream(NPP, NPStream*, NPReason) {
  if (g_browser) g_browser->Trace("NPN_DestroyStream -> 1");
  return NPERR_GENERIC_ERROR;
}
void HostReloadPlugins(NPBool) {
  if (g_browser) g_browser->Trace("NPN_ReloadPlugins");
}
NPError HostGetUrlNotify(NPP npp, const char* url, const char* target, void* notifyData) {
  return g_browser ? g_browser->GetUrlNotify(npp, url, target, notifyData) : NPERR_INVALID_INSTANCE_ERROR;
}
NPError HostPostUrlNotify(NPP, const char* url, const char*, uint32_t, const char*, NPBool, void*) {
  if (g_browser) g_browser->Trace("NPN_PostURLNotify %s -> 1", Text(url));
  return NPERR_GENERIC_ERROR;
}
NPError HostGetValue(NPP, NPNVariable variable, void*) {
  if (g_browser) g_browser->Trace("NPN_GetValue %d -> 1", variable);
  return NPERR_GENERIC_ERROR;
}
NPError HostSetValue(NPP, NPPVariable variable, void*) {
  if (g_browser) g_browser->Trace("NPN_SetValue %d -> 1", variable);
  return NPERR_GENERIC_ERROR;
}
void HostInvalidateRect(NPP, NPRect*) {
  if (g_browser) g_browser->Trace("NPN_InvalidateRect");
}
void HostInvalidateRegion(NPP, NPRegion) {
  if (g_browser) g_browser->Trace("NPN_InvalidateRegion");
}
void HostForceRedraw(NPP) {
  if (g_browser) g_browser->Trace("NPN_ForceRedraw");
}

}  // extern "C"

// A stream's length and time fit their 32-bit fields or are 0 (unknown).
uint32_t Fits32(int64_t value) { return value >= 0 && value <= int64_t(UINT32_MAX) ? uint32_t(value) : 0; }

}  // namespace

const char* TBrowser::UserAgent() { return "Mozilla/5.0 (X11; Linux) qvview/1.0"; }

// The table is filled once and Load passes its address. As a TBrowser cannot be copied, that
// address stays good for a plug-in that keeps it.
TBrowser::TBrowser(FILE* trace) : trace_(trace) {
  table_.size = sizeof table_;
  // Major number in the high byte, minor in the low one: 0 and 11 give 11, 1 and 2 would give 258.
  table_.version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
  table_.geturl = HostGetUrl;
  table_.posturl = HostPostUrl;
  table_.requestread = HostRequestRead;
  table_.newstream = HostNewStream;
  table_.write = HostWrite;
  table_.destroystream = HostDestroyStream;
  table_.status = HostStatus;
  table_.uagent = HostUserAgent;
  table_.memalloc = HostMemAlloc;
  table_.memfree = HostMemFree;
  table_.memflush = HostMemFlush;
  table_.reloadplugins = HostReloadPlugins;
  table_.getJavaEnv = HostGetJavaEnv;
  table_.getJavaPeer = HostGetJavaPeer;
  table_.geturlnotify = HostGetUrlNotify;
  table_.posturlnotify = HostPostUrlNotify;
  table_.getvalue = HostGetValue;
  table_.setvalue = HostSetValue;
  table_.invalidaterect = HostInvalidateRect;
  table_.invalidateregion = HostInvalidateRegion;
  table_.forceredraw = HostForceRedraw;
}

TBrowser::~TBrowser() { Unload(); }

void TBrowser::Trace(const char* format, ...) {
  if (!trace_) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(trace_, format, args);
  va_end(args);
  std::fputc('\n', trace_);
  // Flushed line by line, so that the trace is complete up to the last call if the plug-in then
  // crashes the process.
  std::fflush(trace_);
}

bool TBrowser::Load(const std::string& path, std::string* error) {
  // Undoes what a failed start has reached and returns false. g_browser is cleared only if it is
  // this object, so being refused because another browser holds it leaves that one in place.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    if (library_) ::dlclose(library_);
    library_ = nullptr;
    if (g_browser == this) g_browser = nullptr;
    return false;
  };
  if (library_) return fail("a plug-in is loaded already");
  if (g_browser) return fail("another browser has a plug-in loaded");
  // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a later call;
  // RTLD_LOCAL keeps the plug-in's symbols from serving other libraries.
  library_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    // Read once into a variable, because dlerror clears its message when it is called.
    const char* why = ::dlerror();
    return fail(why ? why : "cannot load " + path);
  }
  auto getEntryPoints = reinterpret_cast<NP_GetEntryPointsProc>(::dlsym(library_, "NP_GetEntryPoints"));
  auto initialize = reinterpret_cast<NP_InitializeProc>(::dlsym(library_, "NP_Initialize"));
  shutdown_ = reinterpret_cast<NP_ShutdownProc>(::dlsym(library_, "NP_Shutdown"));
  // All three are required before the plug-in is called at all; Unload relies on this and calls
  // shutdown_ without a test.
  if (!getEntryPoints || !initialize || !shutdown_) return fail(path + " is no plug-in: an NP_ entry point is missing");
  // Set before the plug-in is started, because it may call the table's functions from within
  // NP_Initialize.
  g_browser = this;
  plugin_ = NPPluginFuncs{};
  // The size tells the plug-in how much of the record it may fill. Entries it leaves out stay
  // null, which is why the calls through plugin_ test them first.
  plugin_.size = sizeof plugin_;
  NPError result = getEntryPoints(&plugin_);
  Trace("NP_GetEntryPoints -> %d", result);
  if (result != NPERR_NO_ERROR) return fail("the plug-in gave no entry points (" + std::to_string(result) + ")");
  result = initialize(&table_);
  Trace("NP_Initialize -> %d", result);
  if (result != NPERR_NO_ERROR) {
    // A plug-in that refused to start is shut down all the same: it may have
    // kept the table.
    const NPError down = shutdown_();
    Trace("NP_Shutdown -> %d", down);
    return fail("the plug-in refused to start (" + std::to_string(result) + ")");
  }
  return true;
}

// The order matters: instances end while the plug-in still runs, NP_Shutdown comes while its code
// is still mapped, and dlclose comes last. With nothing loaded it does nothing, so the destructor
// can call it after an explicit Unload.
void TBrowser::Unload() {
  if (!library_) return;
  while (!instances_.empty()) Destroy(instances_.front().get());
  const NPError result = shutdown_();
  Trace("NP_Shutdown -> %d", result);
  ::dlclose(library_);
  library_ = nullptr;
  shutdown_ = nullptr;
  // These pointers led into the library just closed.
  plugin_ = NPPluginFuncs{};
  requests_.clear();
  if (g_browser == this) g_browser = nullptr;
}

// Compares addresses and does not read through npp, so a stale pointer can be passed in. The
// methods that take a TInstance use it the same way, as their check that the instance is still
// listed.
TInstance* TBrowser::Find(NPP npp) const {
  if (!npp) return nullptr;
  for (const auto& i : instances_)
    if (&i->npp == npp) return i.get();
  return nullptr;
}

// The instance is listed first, then NPP_New is called, and the Java object is made once the
// plug-in has accepted. On refusal the instance is taken off the list again and null is returned.
TInstance* TBrowser::NewInstance(const std::string& mimeType, uint16_t mode,
                                 const std::vector<std::pair<std::string, std::string>>& parameters,
                                 const std::string& documentUrl, NPError* error) {
  if (!library_ || !plugin_.newp) {
    if (error) *error = NPERR_INVALID_PLUGIN_ERROR;
    return nullptr;
  }
  auto owned = std::make_unique<TInstance>();
  TInstance* instance = owned.get();
  instance->browser = this;
  instance->npp.ndata = instance;
  instance->mimeType = mimeType;
  instance->documentUrl = documentUrl;
  instance->documentIsLocal = IsLocalFileUrl(documentUrl.c_str());
  // Listed before NPP_New, because the plug-in may ask for a URL or set a status from within it
  // and Find must know the NPP by then. The list holds pointers, so the instance's address does
  // not change.
  instances_.push_back(std::move(owned));
  std::vector<char*> names, values;
  // The arrays point into the caller's strings, with no copies made, so they are good just for the
  // duration of the call. The const_cast is there because the interface takes char*.
  for (const auto& [name, value] : parameters) {
    names.push_back(const_cast<char*>(name.c_str()));
    values.push_back(const_cast<char*>(value.c_str()));
  }
  // A copy, since the interface wants a writable string.
  std::string type = mimeType;
  const NPError result = plugin_.newp(type.data(), &instance->npp, mode, int16_t(parameters.size()),
                                      names.empty() ? nullptr : names.data(), values.empty() ? nullptr : values.data(),
                                      nullptr);
  Trace("NPP_New %s mode=%u argc=%zu -> %d", mimeType.c_str(), mode, parameters.size(), result);
  if (error) *error = result;
  if (result != NPERR_NO_ERROR) {
    instances_.remove_if([&](const auto& i) { return i.get() == instance; });
    return nullptr;
  }
  MakePeer(instance);
  return instance;
}

// Makes the instance's Java object when Java was offered and the plug-in has named a class;
// otherwise peer stays null and the number 0.
void TBrowser::MakePeer(TInstance* instance) {
  JRIEnv* env = javaEnv_;
  jref clazz = env ? JRI_GetGlobalRef(env, plugin_.javaClass) : nullptr;
  if (!clazz) return;
  jref peer = JRI_NewObject(env, clazz);
  if (!peer) return;
  // Counted up before use, so the first peer is 1 and 0 remains the mark of an instance without
  // one.
  instance->peerNumber = ++peerNumbers_;
  jref base = JRI_FindClass(env, "netscape/plugin/Plugin");
  // The number is stored before init runs, so that init can already read it.
  JRI_SetIntField(env, peer, JRI_GetFieldID(env, base, "peer", "I"), instance->peerNumber);
  JRI_CallMethodVoid(env, peer, JRI_GetMethodID(env, base, "init", "()V"));
  // An exception thrown by init is printed and cleared; the object is kept as the peer all the
  // same, and the calls below start with none pending.
  JRI_ExceptionDescribe(env);
  JRI_ExceptionClear(env);
  // The local reference is dropped below, so the instance needs a global one to keep the object
  // alive between calls.
  instance->peer = JRI_NewGlobalRef(env, peer);
  JRI_DeleteLocalRef(env, peer);
  JRI_DeleteLocalRef(env, base);
  Trace("peer %d made", instance->peerNumber);
}

// Runs after NPP_Destroy, which means the plug-in can still reach its Java object while it is
// closing the instance.
void TBrowser::EndPeer(TInstance* instance) {
  JRIEnv* env = javaEnv_;
  if (!env || !instance->peer) return;
  jref base = JRI_FindClass(env, "netscape/plugin/Plugin");
  JRI_CallMethodVoid(env, JRI_GetGlobalRef(env, instance->peer), JRI_GetMethodID(env, base, "destroy", "()V"));
  JRI_ExceptionDescribe(env);
  JRI_ExceptionClear(env);
  JRI_DeleteLocalRef(env, base);
  // The object stays with whoever holds it; it is inactive from now on.
  JRI_DisposeGlobalRef(env, instance->peer);
  instance->peer = nullptr;
}

NPError TBrowser::SetWindow(TInstance* instance, HWND window) {
  if (!Find(instance ? &instance->npp : nullptr) || !plugin_.setwindow) return NPERR_INVALID_INSTANCE_ERROR;
  RECT client{};
  ::GetClientRect(window, &client);
  // The record is the instance's own and not a local, so it outlives the call if the plug-in keeps
  // the pointer.
  NPWindow& w = instance->window;
  w.window = window;
  w.x = 0;
  w.y = 0;
  w.width = uint32_t(client.right);
  w.height = uint32_t(client.bottom);
  // The order is top, left, bottom, right. These fields have 16 bits, so a client width of 70000
  // is clipped to 65535 here while w.width keeps 70000.
  w.clipRect = {0, 0, uint16_t(std::min<LONG>(client.bottom, 0xFFFF)), uint16_t(std::min<LONG>(client.right, 0xFFFF))};
  instance->hasWindow = true;
  const NPError result = plugin_.setwindow(&instance->npp, &w);
  Trace("NPP_SetWindow %ux%u -> %d", w.width, w.height, result);
  return result;
}

// An instance that is not listed is ignored, so a second call does no harm. The instance stays
// listed during NPP_Destroy, and the plug-in's calls from there still find it.
void TBrowser::Destroy(TInstance* instance) {
  if (!Find(instance ? &instance->npp : nullptr)) return;
  NPSavedData* saved = nullptr;
  const NPError result = plugin_.destroy ? plugin_.destroy(&instance->npp, &saved) : NPERR_NO_ERROR;
  Trace("NPP_Destroy -> %d", result);
  EndPeer(instance);
  // Saved data belongs to the browser now; this browser keeps none.
  if (saved) {
    // free matches the malloc in HostMemAlloc; the buffer goes first because the record holds its
    // address.
    if (saved->buf) std::free(saved->buf);
    std::free(saved);
  }
  // Done after NPP_Destroy, so requests queued during that call go too. One left behind would give
  // AnswerRequests a pointer to a deleted instance.
  std::erase_if(requests_, [&](const Request& r) { return r.instance == instance; });
  instances_.remove_if([&](const auto& i) { return i.get() == instance; });
}

// Traced after the call, because pluginPrinted is the plug-in's answer, written into the record. A
// null record is passed on as it is.
void TBrowser::Print(TInstance* instance, NPPrint* record) {
  if (!Find(instance ? &instance->npp : nullptr) || !plugin_.print) return;
  plugin_.print(&instance->npp, record);
  if (!record)
    Trace("NPP_Print (null)");
  else if (record->mode == NP_FULL)
    Trace("NPP_Print full -> printed=%d", int(record->print.fullPrint.pluginPrinted));
  else
    Trace("NPP_Print embed %ux%u", record->print.embedPrint.window.width, record->print.embedPrint.window.height);
}

// The type the plug-in sets in NPP_NewStream picks the road: NP_NORMAL gets the data,
// NP_ASFILEONLY the file name, NP_ASFILE the data and then the name. If NPP_NewStream fails,
// nothing more is called for this stream.
void TBrowser::DeliverFile(TInstance* instance, const std::string& url, const std::string& path, void* notifyData) {
  if (!Find(instance ? &instance->npp : nullptr) || !plugin_.newstream) return;
  struct stat st {};
  const bool known = ::stat(path.c_str(), &st) == 0;
  NPStream stream{};
  stream.url = url.c_str();
  // A size that does not fit is given as unknown: a file of 5000000000 bytes has end 0, one of
  // 4000000000 its true size.
  stream.end = known ? Fits32(int64_t(st.st_size)) : 0;
  stream.lastmodified = known ? Fits32(int64_t(st.st_mtime)) : 0;
  stream.ndata = instance;
  stream.notifyData = notifyData;
  uint16_t type = NP_NORMAL;
  std::string mime = instance->mimeType;
  NPError result = plugin_.newstream(&instance->npp, mime.data(), &stream, 0, &type);
  Trace("NPP_NewStream %s end=%u -> %d stype=%u", url.c_str(), stream.end, result, type);
  if (result != NPERR_NO_ERROR) return;
  NPReason reason = NPRES_DONE;
  // The data go to a plug-in that reads the stream; offsets are 32-bit, so
  // a file beyond them arrives only as a file.
  if ((type == NP_NORMAL || type == NP_ASFILE) && known && st.st_size < int64_t(INT32_MAX) && plugin_.writeready &&
      plugin_.write) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      // With a plug-in that is ready for plenty, a file of 100000 bytes goes in two writes: 65536
      // bytes at offset 0, then 34464 at 65536. An empty file ends at the first read, without a
      // write.
      std::vector<char> buffer(65536);
      int64_t offset = 0;
      for (;;) {
        const int32_t ready = plugin_.writeready(&instance->npp, &stream);
        if (ready <= 0) break;
        // No more is read than the plug-in said it can take: ready 1000 reads at most 1000 bytes,
        // ready 100000 at most the buffer's 65536.
        const ssize_t n = ::read(fd, buffer.data(), std::min<size_t>(buffer.size(), size_t(ready)));
        if (n <= 0) break;
        const int32_t taken = plugin_.write(&instance->npp, &stream, int32_t(offset), int32_t(n), buffer.data());
        Trace("NPP_Write %lld %zd -> %d", static_cast<long long>(offset), n, taken);
        // A negative answer is the plug-in breaking off the stream; the reason then also keeps the
        // file name from being sent below.
        if (taken < 0) {
          reason = NPRES_USER_BREAK;
          break;
        }
        offset += n;
      }
      ::close(fd);
    }
  }
  if (reason == NPRES_DONE && (type == NP_ASFILE || type == NP_ASFILEONLY) && plugin_.asfile) {
    plugin_.asfile(&instance->npp, &stream, path.c_str());
    Trace("NPP_StreamAsFile %s", path.c_str());
  }
  if (!Find(&instance->npp)) return;
  if (plugin_.destroystream) {
    result = plugin_.destroystream(&instance->npp, &stream, reason);
    Trace("NPP_DestroyStream %d -> %d", reason, result);
  }
}

// Opens a stream with end 0 and closes it with the error, so the plug-in learns of the failure the
// way it learns of an ended stream. No data and no file name are sent.
void TBrowser::DeliverFailure(TInstance* instance, const std::string& url, void* notifyData) {
  if (!Find(instance ? &instance->npp : nullptr) || !plugin_.newstream) return;
  NPStream stream{};
  stream.url = url.c_str();
  stream.ndata = instance;
  stream.notifyData = notifyData;
  uint16_t type = NP_NORMAL;
  std::string mime = instance->mimeType;
  NPError result = plugin_.newstream(&instance->npp, mime.data(), &stream, 0, &type);
  Trace("NPP_NewStream %s end=0 -> %d stype=%u", url.c_str(), result, type);
  if (result != NPERR_NO_ERROR || !plugin_.destroystream || !Find(&instance->npp)) return;
  result = plugin_.destroystream(&instance->npp, &stream, NPRES_NETWORK_ERR);
  Trace("NPP_DestroyStream %d -> %d", NPRES_NETWORK_ERR, result);
}

NPError TBrowser::GetUrl(NPP npp, const char* url, const char* target) {
  const NPError result = Ask(npp, url, target, false, nullptr);
  Trace("NPN_GetURL %s %s -> %d", Text(url), Text(target), result);
  return result;
}

NPError TBrowser::GetUrlNotify(NPP npp, const char* url, const char* target, void* notifyData) {
  const NPError result = Ask(npp, url, target, true, notifyData);
  Trace("NPN_GetURLNotify %s %s -> %d", Text(url), Text(target), result);
  return result;
}

// Checks the request and queues it; nothing is delivered from here, so the plug-in is not entered
// again while it is still inside its own call. The address is resolved now, against the document
// the instance shows, and kept as a string of the request's own.
NPError TBrowser::Ask(NPP npp, const char* url, const char* target, bool notify, void* notifyData) {
  TInstance* instance = Find(npp);
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  if (!url || !*url) return NPERR_INVALID_URL;
  // Ignores case, so "JavaScript:" is caught too; 11 is the length of the prefix with its colon.
  if (target && ::strncasecmp(url, "javascript:", 11) == 0) {
    // qvview runs no script.
    std::fprintf(stderr, "qvview: a script address is not run: %.200s\n", url);
    return NPERR_GENERIC_ERROR;
  }
  // qvview has one window: every target is that window, and the new
  // document replaces the instance's after this call has returned.
  requests_.push_back(
      {instance, ResolveUrl(instance->documentUrl.c_str(), url).str(), target != nullptr, notify, notifyData});
  // Called after the request is in the queue, so the callback already finds it there.
  if (queued_) queued_(queuedContext_);
  return NPERR_NO_ERROR;
}

// Traced even for an unknown NPP, but stored and reported just for a listed instance. A null
// message empties the status.
void TBrowser::Status(NPP npp, const char* message) {
  TInstance* instance = Find(npp);
  Trace("NPN_Status \"%s\"", Text(message));
  if (!instance) return;
  instance->status = message ? message : "";
  if (statusChanged_) statusChanged_(instance, statusContext_);
}

int TBrowser::AnswerRequests() {
  int answered = 0;
  // The count is taken on entry, so a plug-in that asks again from each answer cannot keep the
  // loop running. The test for empty is needed because a followed link drops its instance's other
  // requests: of three from one instance, the first being such a link, one is answered.
  for (size_t n = requests_.size(); n > 0 && !requests_.empty(); --n) {
    // A copy, because pop_front destroys the original, and because the URL is passed by reference
    // to OpenInWindow, whose Destroy erases from the queue.
    const Request r = requests_.front();
    requests_.pop_front();
    ++answered;
    // A local file goes only to an instance whose own document is local: a
    // page from elsewhere may not read the files of this machine.
    CString path;
    const bool readable = r.instance->documentIsLocal && IsFileUrl(r.url.c_str()) &&
                          FileUrlToPath(r.url.c_str(), path) && FileExists(path);
    if (r.navigate) {
      // A document that cannot be opened leaves the one shown as it is.
      if (!readable) {
        std::fprintf(stderr, "qvview: cannot open %.200s\n", r.url.c_str());
        continue;
      }
      OpenInWindow(r.instance, r.url, path.str());
    } else if (readable) {
      DeliverFile(r.instance, r.url, path.str(), r.notifyData);
      // Comes after the stream has been closed, the order in which the plug-in expects the two.
      Notify(r, NPRES_DONE);
    } else {
      DeliverFailure(r.instance, r.url, r.notifyData);
      Notify(r, NPRES_NETWORK_ERR);
    }
  }
  return answered;
}

// A request made with notification is answered with NPP_URLNotify when
// its stream has ended, with the notification data it was made with.
void TBrowser::Notify(const Request& r, NPReason reason) {
  // Looked up again, since the instance may have ended while its stream was delivered.
  if (!r.notify || !plugin_.urlnotify || !Find(&r.instance->npp)) return;
  plugin_.urlnotify(&r.instance->npp, r.url.c_str(), reason, r.notifyData);
  Trace("NPP_URLNotify %s %d", r.url.c_str(), reason);
}

// Replaces the instance by one for the new document. Whatever is needed from the old one, its type
// and its window, is copied before Destroy.
void TBrowser::OpenInWindow(TInstance* instance, const std::string& url, const std::string& path) {
  std::string mimeType = instance->mimeType;
  // Asked before anything is destroyed, so a document of an unsupported type leaves the page
  // standing.
  if (linkType_ && !linkType_(url, &mimeType)) {
    std::fprintf(stderr, "qvview: no plug-in shows %.200s\n", url.c_str());
    return;
  }
  const HWND window = instance->hasWindow ? static_cast<HWND>(instance->window.window) : nullptr;
  // The page goes, and its instance with it (its other requests too); the
  // new document is a page of its own in the same window.
  Destroy(instance);
  NPError refused = NPERR_NO_ERROR;
  TInstance* fresh = NewInstance(mimeType, NP_FULL, {}, url, &refused);
  if (!fresh) {
    std::fprintf(stderr, "qvview: the plug-in refused %.200s (%d)\n", url.c_str(), int(refused));
  } else {
    // The window may have been closed while the plug-in was ending one instance and starting the
    // other. It is set before the file is delivered, so the stream finds an instance that can
    // already draw.
    if (window && ::IsWindow(window)) SetWindow(fresh, window);
    DeliverFile(fresh, url, path);
  }
  // The old instance is only named, never touched: it is gone.
  if (replaced_) replaced_(instance, fresh);
}

}  // namespace qvhost
