/*
 * Keeps the state the plug-in's instances share and brackets it between InitInstance and
 * ExitInstance. Start-up sets the profile and application name before the subsystems start, then
 * installs the host services; exit deletes the documents first and undoes the rest after them.
 * Between the two, documents enter and leave the instance list, and delivered files are looked up
 * by URL. The bookmark is kept in the profile, not in memory, so Clear does not touch it.
 */
#include "plugin/PlugInApp.h"

#include <algorithm>
#include <cstring>

#include "core/HostServices.h"
#include "platform/CWnd.h"
#include "platform/Profile.h"
#include "plugin/AppStartUp.h"
#include "plugin/NpBrowser.h"
#include "plugin/PlugInDocument.h"

bool QvAddStringTables_qvplugin();

const char kPlugInAppName[] = "quorvex Quillora Browser, Standard Edition";

CQuorvexPlugInApp& GetPlugInApp() {
  static CQuorvexPlugInApp app;
  return app;
}

namespace {
// The host's application name, kept before the plug-in's replaces it.
std::string g_hostAppName;
// Runs while the base constructor's argument is evaluated, before any member exists, which is why
// the name goes into a namespace variable and not into savedAppName_.
const char* KeepHostName(const char* name) {
  g_hostAppName = AfxGetAppName();
  return name;
}
}  // namespace

CQuorvexPlugInApp::CQuorvexPlugInApp() : CWinApp(KeepHostName(kPlugInAppName)) {
  savedAppName_ = g_hostAppName;
  // Puts the host's name back at once, so that building the object alone does not rename the host.
  AfxSetAppName(savedAppName_.c_str());
}

BOOL CQuorvexPlugInApp::InitInstance() {
  if (started_) return FALSE;
  started_ = true;
  Clear();
  // The application name names the profile file and captions the
  // plug-in's message boxes while it runs.
  savedAppName_ = AfxGetAppName();
  SetProfileKey("Zorvik", kPlugInAppName);
  AfxSetAppName(kPlugInAppName);
  qv::AppStartUp();
  QvAddStringTables_qvplugin();
  SetHostServices(&PlugInHostServices());
  return CWinApp::InitInstance();
}

// Deleting a document must take it out of instances_, as RemoveInstance does; otherwise the loop
// would meet the same front pointer again.
int CQuorvexPlugInApp::ExitInstance() {
  if (!started_) return 0;
  // Documents the browser did not destroy go first, while everything they
  // use still stands.
  while (!instances_.empty()) delete instances_.front();
  // Host services that someone else has installed since stay in place.
  if (GetHostServices() == &PlugInHostServices()) SetHostServices(nullptr);
  qv::AppExit();
  Clear();
  started_ = false;
  AfxSetAppName(savedAppName_.c_str());
  return CWinApp::ExitInstance();
}

// Runs at both ends of a session, so a restart sees nothing of the last one. It drops the document
// pointers without deleting the documents.
void CQuorvexPlugInApp::Clear() {
  instances_.clear();
  localFiles_.clear();
  userAgent_.Empty();
  netscapeHost_ = 1;
}

void CQuorvexPlugInApp::DetectBrowser(NPP instance) {
  // An empty agent string does not count as detected, so the next instance asks again.
  if (!userAgent_.IsEmpty()) return;
  const char* agent = NPN_UserAgent(instance);
  if (!agent) agent = "";
  if (std::strncmp(agent, "Mozilla/", 8) == 0) {
    netscapeHost_ = 1;
    // The prefix is cut off: "Mozilla/4.08" is kept as "4.08", so later prefix tests must not
    // expect "Mozilla/".
    userAgent_ = agent + 8;
  } else if (std::strncmp(agent, "Microsoft", 9) == 0) {
    netscapeHost_ = 0;
    userAgent_ = agent;
  } else {
    // An unknown browser leaves netscapeHost_ as it was, which is 1 after Clear.
    userAgent_ = agent;
  }
}

BOOL CQuorvexPlugInApp::UserAgentStartsWith(const char* text) const {
  if (userAgent_.IsEmpty() || !text) return FALSE;
  const char* a = userAgent_;
  for (; *a && *text; ++a, ++text)
    if (*a != *text) return FALSE;
  return TRUE;
}

void CQuorvexPlugInApp::AddInstance(CQuorvexPlugInDocument* document) {
  // Removing first keeps a document from being listed twice; adding it again moves it to the
  // front.
  RemoveInstance(document);
  instances_.insert(instances_.begin(), document);
}

void CQuorvexPlugInApp::RemoveInstance(CQuorvexPlugInDocument* document) { std::erase(instances_, document); }

CString CQuorvexPlugInApp::GetLocalFile(const char* url) const {
  auto it = localFiles_.find(url ? url : "");
  return it == localFiles_.end() ? CString() : CString(it->second.c_str());
}

void CQuorvexPlugInApp::SetLocalFile(const char* url, const char* file) {
  // An empty file name leaves an earlier entry for the URL standing; ForgetLocalFile is what drops
  // one.
  if (!url || !file || !*file) return;
  localFiles_[url] = file;
}

void CQuorvexPlugInApp::ForgetLocalFile(const char* url) { localFiles_.erase(url ? url : ""); }

CString CQuorvexPlugInApp::GetBookmarkUrl() const { return GetProfileString("Bookmark", "URL", ""); }

void CQuorvexPlugInApp::SetBookmark(const char* url, const char* label) {
  // Null is stored as an empty string, so SetBookmark(nullptr, nullptr) clears the bookmark and
  // GetBookmarkUrl then answers empty.
  WriteProfileString("Bookmark", "URL", url ? url : "");
  WriteProfileString("Bookmark", "label", label ? label : "");
}

CString CQuorvexPlugInApp::GetBookmarkLabel() const { return GetProfileString("Bookmark", "label", ""); }
