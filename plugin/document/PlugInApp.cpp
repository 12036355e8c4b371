/*
 * Holds what the plug-in's documents share while they come and go: the list of live documents, the
 * browser's identity, downloaded files by key, the brand bundle and the bookmark. InitInstance
 * must run first; it resets this state, takes over the application name and installs the host
 * services through which readers reach the browser. Documents then enter and leave the list from
 * their own constructor and destructor. ExitInstance deletes those still listed before it shuts
 * the subsystems down, and the functions at the end walk the same list to lay out or repaint.
 */
#include "plugin/document/PlugInApp.h"

#include <algorithm>
#include <cstring>

#include "core/HostServices.h"
#include "platform/CWnd.h"
#include "platform/Profile.h"
#include "plugin/AppStartUp.h"
#include "plugin/document/NpBrowser.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"
#include "plugin/document/DocumentTree.h"
#include "format/TFmtNode.h"
#include "plugin/document/SplashWindow.h"
#include "platform/PluginFolder.h"
#include "platform/ResourceModule.h"
#include "platform/StringTable.h"

bool QvAddStringTables_qvplugin();

const char kPlugInAppName[] = "quorvex Quillora Browser, Standard Edition";
const char kBrandBundlePath[] = "quorvex/Bin/Brand.res";
const char kBuiltInHomePage[] = "https://www.zorvik.example/";

CQuorvexPlugInApp& GetPlugInApp() {
  static CQuorvexPlugInApp app;
  return app;
}

namespace {
// The host's application name, kept before the plug-in's replaces it.
std::string g_hostAppName;
// Runs while the base-class argument is evaluated, the last moment at which the host's name can
// still be read.
const char* KeepHostName(const char* name) {
  g_hostAppName = AfxGetAppName();
  return name;
}
}  // namespace

// Puts the host's name back at once, so that merely creating the object renames nothing;
// InitInstance makes the switch.
CQuorvexPlugInApp::CQuorvexPlugInApp() : CWinApp(KeepHostName(kPlugInAppName)) {
  savedAppName_ = g_hostAppName;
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
  LoadBrandLibrary(kBrandBundlePath);
  qv::AppStartUp();
  QvAddStringTables_qvplugin();
  // Once the plug-in's own pictures are there; start-up does not wait for
  // the banner.
  ShowDailyBanner();
  SetHostServices(&PlugInHostServices());
  return CWinApp::InitInstance();
}

// The deletion loop ends because each document's destructor calls RemoveInstance, which shortens
// instances_.
int CQuorvexPlugInApp::ExitInstance() {
  if (!started_) return 0;
  // Documents the browser did not destroy go first, while everything they
  // use still stands.
  while (!instances_.empty()) delete instances_.front();
  // Services that someone else has installed since are left in place.
  if (GetHostServices() == &PlugInHostServices()) SetHostServices(nullptr);
  // A banner still up goes with its timer: nothing of the plug-in may run
  // once it is unloaded.
  CSplashWindow::DestroyCurrent();
  UnloadBrandLibrary();
  qv::AppExit();
  Clear();
  started_ = false;
  AfxSetAppName(savedAppName_.c_str());
  return CWinApp::ExitInstance();
}

// Drops the document pointers without deleting them, so at exit it has to follow the deletion
// loop.
void CQuorvexPlugInApp::Clear() {
  instances_.clear();
  localFiles_.clear();
  userAgent_.Empty();
  netscapeHost_ = 1;
}

// An empty agent leaves userAgent_ empty, so a later call asks the browser again.
void CQuorvexPlugInApp::DetectBrowser(NPP instance) {
  if (!userAgent_.IsEmpty()) return;
  const char* agent = NPN_UserAgent(instance);
  if (!agent) agent = "";
  if (std::strncmp(agent, "Mozilla/", 8) == 0) {
    netscapeHost_ = 1;
    // "Mozilla/4.0 (X11)" is stored as "4.0 (X11)", so UserAgentStartsWith must be given text
    // without the "Mozilla/" prefix.
    userAgent_ = agent + 8;
  } else if (std::strncmp(agent, "Microsoft", 9) == 0) {
    netscapeHost_ = 0;
    userAgent_ = agent;
  } else {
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

// Removing first keeps the list free of duplicates and moves a document added again to the front.
void CQuorvexPlugInApp::AddInstance(CQuorvexPlugInDocument* document) {
  RemoveInstance(document);
  instances_.insert(instances_.begin(), document);
}

// Does nothing for a document not in the list, as when DestroyWhenIdle took it out before its
// destructor calls here.
void CQuorvexPlugInApp::RemoveInstance(CQuorvexPlugInDocument* document) { std::erase(instances_, document); }

CString CQuorvexPlugInApp::GetLocalFile(const char* url) const {
  auto it = localFiles_.find(url ? url : "");
  return it == localFiles_.end() ? CString() : CString(it->second.c_str());
}

// A rejected call leaves an earlier entry for the key as it was; an accepted one replaces it.
void CQuorvexPlugInApp::SetLocalFile(const char* url, const char* file) {
  if (!url || !file || !*file) return;
  localFiles_[url] = file;
}

// ReadUrlText calls this when a recorded file can no longer be read, so that the URL is requested
// anew.
void CQuorvexPlugInApp::ForgetLocalFile(const char* url) { localFiles_.erase(url ? url : ""); }

CString CQuorvexPlugInApp::GetBookmarkUrl() const { return GetProfileString("Bookmark", "URL", ""); }

void CQuorvexPlugInApp::SetBookmark(const char* url, const char* label) {
  WriteProfileString("Bookmark", "URL", url ? url : "");
  WriteProfileString("Bookmark", "label", label ? label : "");
}

CString CQuorvexPlugInApp::GetBookmarkLabel() const { return GetProfileString("Bookmark", "label", ""); }

void CQuorvexPlugInApp::LoadBrandLibrary(const char* relativePath) { LoadBrandLibrary(relativePath, qv::GetPluginFolder()); }

void CQuorvexPlugInApp::LoadBrandLibrary(const char* relativePath, const CString& folder) {
  brandPath_.Empty();
  brand_ = nullptr;
  if (!relativePath || !*relativePath) return;
  // No separator is inserted, so the folder must end with one. The path stays set even when the
  // load yields no bundle.
  brandPath_ = folder + relativePath;
  brand_ = qv::LoadResourceBundleFile(brandPath_);
}

void CQuorvexPlugInApp::UnloadBrandLibrary() {
  // Bundles are data the platform keeps until its reset; forgetting the
  // handle is all there is to free.
  brand_ = nullptr;
  brandPath_.Empty();
}

int CQuorvexPlugInApp::GetBrandString(CString& out, UINT id) const {
  out.Empty();
  const qv::ResourceBundle* bundle = nullptr;
  if (brand_ && qv::FindModuleBundle(brand_, &bundle) && bundle) {
    const char* text = bundle->FindString(id);
    if (text && *text) {
      out = text;
      return out.GetLength();
    }
  }
  const char* own = qv::FindString(id);
  if (!own) return 0;
  // The plug-in's own string may be empty and still count as found, and 1 is not its length.
  out = own;
  return 1;
}

void CQuorvexPlugInApp::GoHomePage() {
  if (instances_.empty()) return;
  CString url;
  GetBrandString(url, 33002);
  // Tests the text rather than the result, since a found string can be empty.
  if (url.IsEmpty()) url = kBuiltInHomePage;
  NPN_GetURL(instances_.front()->GetInstance(), url, "_self");
}

namespace qv {

void RelayoutAllInstances() {
  for (CQuorvexPlugInDocument* document : GetPlugInApp().Instances()) {
    IDocumentTree* tree = document->GetTree();
    if (tree) {
      // Done even for a document without a window, which then lays out afresh once it is painted.
      if (TFmtNode* root = tree->GetRootNode()) root->GetExtent().Set(0, 0, 0);
      tree->SetRecomposeMode(3);
    }
    if (CQuorvexPlugInView* view = document->GetView(); view && view->m_hWnd) view->Invalidate(TRUE);
  }
}

void RedrawAllInstances() {
  // Walks the application's own list, so nothing called in the loop may add or remove a document.
  for (CQuorvexPlugInDocument* document : GetPlugInApp().Instances()) {
    CQuorvexPlugInView* view = document->GetView();
    if (!view || !view->m_hWnd) continue;
    view->OnUpdate(nullptr, 0, nullptr);
    view->Invalidate(TRUE);
    view->UpdateWindow();
  }
}

}  // namespace qv
