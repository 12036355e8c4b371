// The browser side of the plug-in interface, as qvview plays it: it loads a
// plug-in library, hands it the browser's function table, makes instances,
// gives them windows, delivers documents to them as streams of local files,
// and answers their URL requests later, one at a time, by the same road.
//
// Only what the plug-in interface of table version 0.11 asks of a browser
// for documents is done: URL requests (with or without notification) for
// file: URLs (and only for instances whose own document is a local file),
// status texts, the user agent and memory. A request with a target window follows a link: qvview
// has one window, so the instance that showed the page is destroyed and a
// new full-page instance shows the new document in the same window; when
// it cannot be opened, the shown one stays (one line on stderr). Script
// addresses are never run. Every other URL ends as a failed download; Java
// is not offered; the other browser functions answer an error. Each call
// between the two sides can be traced, one line a call.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/jri.h"
#include "platform/npapi.h"
#include "platform/winuser.h"

namespace qvhost {

class TBrowser;

// One plug-in instance: the NPP record the plug-in sees, what it was
// created with and its document's URL.
struct TInstance {
  NPP_t npp{};
  TBrowser* browser = nullptr;
  std::string mimeType;
  std::string documentUrl;
  bool documentIsLocal = false;
  std::string status;
  NPWindow window{};
  bool hasWindow = false;
  // The instance's Java object (a global reference) and the browser's
  // number for it; none without Java.
  JRIGlobalRef peer = nullptr;
  int peerNumber = 0;
};

class TBrowser {
 public:
  // The user agent qvview gives: "Mozilla/5.0 (X11; Linux) qvview/N".
  static const char* UserAgent();

  // Trace lines go to the file when it is not null.
  explicit TBrowser(FILE* trace = nullptr);
  ~TBrowser();
  TBrowser(const TBrowser&) = delete;
  TBrowser& operator=(const TBrowser&) = delete;

  // Loads the library and starts the plug-in: NP_GetEntryPoints, then
  // NP_Initialize with the browser's table. False with a reason when the
  // library cannot be loaded, lacks an entry point or refuses to start.
  bool Load(const std::string& path, std::string* error);
  // Destroys what instances remain, NP_Shutdown, and unloads the library.
  void Unload();
  bool IsLoaded() const { return library_ != nullptr; }

  // Offers Java to the plug-in: the environment of a started virtual
  // machine (before Load). Each instance then gets its Java object, of the
  // plug-in's Java class, after NPP_New; it is inactive after NPP_Destroy.
  void OfferJava(JRIEnv* env) { javaEnv_ = env; }
  JRIEnv* JavaEnv() const { return javaEnv_; }
  const NPPluginFuncs& PluginFuncs() const { return plugin_; }

  // NPP_New with the embed parameters in order; null when the plug-in
  // refuses the instance (the reason's code goes to error).
  TInstance* NewInstance(const std::string& mimeType, uint16_t mode,
                         const std::vector<std::pair<std::string, std::string>>& parameters,
                         const std::string& documentUrl, NPError* error = nullptr);
  // NPP_SetWindow with the window and its client size.
  NPError SetWindow(TInstance* instance, HWND window);
  // NPP_Destroy, and the instance is gone (with its queued requests).
  void Destroy(TInstance* instance);
  // NPP_Print with the record (a full-page record for an instance that
  // fills the page, an embed record with the printer's context otherwise).
  void Print(TInstance* instance, NPPrint* record);

  // Delivers a local file as the stream of the URL: NPP_NewStream, the data
  // through NPP_WriteReady and NPP_Write when the plug-in wants it, the file
  // name through NPP_StreamAsFile, then NPP_DestroyStream. The stream
  // carries the notification data of the request it answers (none for the
  // instance's own document).
  void DeliverFile(TInstance* instance, const std::string& url, const std::string& path,
                   void* notifyData = nullptr);
  // A download that failed: NPP_NewStream, then NPP_DestroyStream with the
  // reason NPRES_NETWORK_ERR.
  void DeliverFailure(TInstance* instance, const std::string& url, void* notifyData = nullptr);

  // Answers the URL requests queued so far, oldest first (each answer may
  // queue more, which wait for the next call); the number answered.
  int AnswerRequests();
  size_t QueuedRequests() const { return requests_.size(); }
  // Called whenever a request is queued (qvview posts itself a message so
  // that requests are answered from its message loop).
  void SetRequestQueuedCallback(void (*callback)(void*), void* context) {
    queued_ = callback;
    queuedContext_ = context;
  }

  // Decides the MIME type a followed link's document is shown as (qvview:
  // by its extension, among the types of the loaded plug-in); false when
  // the plug-in shows no such document. Unset, the document keeps the type
  // of the one it replaces.
  void SetLinkTypeResolver(std::function<bool(const std::string& url, std::string* mimeType)> resolver) {
    linkType_ = std::move(resolver);
  }
  // Called when a followed link replaced an instance: the old one is gone,
  // the new one shows the new document in the same window.
  void SetInstanceReplacedCallback(std::function<void(TInstance* gone, TInstance* fresh)> callback) {
    replaced_ = std::move(callback);
  }

  // Called with the instance whenever the plug-in sets a status text.
  void SetStatusCallback(void (*callback)(TInstance*, void*), void* context) {
    statusChanged_ = callback;
    statusContext_ = context;
  }

  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // The instance a plug-in's NPP stands for; null for a forged or stale one.
  TInstance* Find(NPP npp) const;

  // Browser functions (the entries of the table handed to the plug-in).
  NPError GetUrl(NPP npp, const char* url, const char* target);
  // The same, answered in the end with NPP_URLNotify and the data given.
  NPError GetUrlNotify(NPP npp, const char* url, const char* target, void* notifyData);
  void Status(NPP npp, const char* message);

 private:
  struct Request {
    TInstance* instance;
    std::string url;
    bool navigate = false;  // a link followed into the window
    bool notify = false;    // made with NPN_GetURLNotify
    void* notifyData = nullptr;
  };

  NPError Ask(NPP npp, const char* url, const char* target, bool notify, void* notifyData);
  void Notify(const Request& r, NPReason reason);

  // Shows the document of a followed link in the instance's window: the
  // instance is destroyed, and a new one gets the window and the file.
  void OpenInWindow(TInstance* instance, const std::string& url, const std::string& path);

  void MakePeer(TInstance* instance);
  void EndPeer(TInstance* instance);

  void* library_ = nullptr;
  JRIEnv* javaEnv_ = nullptr;
  int peerNumbers_ = 0;
  NP_ShutdownProc shutdown_ = nullptr;
  NPPluginFuncs plugin_{};
  NPNetscapeFuncs table_{};
  FILE* trace_;
  std::list<std::unique_ptr<TInstance>> instances_;
  std::deque<Request> requests_;
  void (*queued_)(void*) = nullptr;
  void* queuedContext_ = nullptr;
  void (*statusChanged_)(TInstance*, void*) = nullptr;
  void* statusContext_ = nullptr;
  std::function<bool(const std::string&, std::string*)> linkType_;
  std::function<void(TInstance*, TInstance*)> replaced_;
};

}  // namespace qvhost
