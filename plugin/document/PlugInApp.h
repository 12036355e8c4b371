// The plug-in's application object: what outlives one instance. Start-up
// and exit of every subsystem (qv::AppStartUp, qv::AppExit), the live
// documents, the local files the browser delivered for URLs, what is known
// of the browser, and the bookmark that carries a label across a change of
// page.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/CWinApp.h"
#include "platform/npapi.h"
#include "plugin/hosts/AddInHost.h"

class CQuorvexPlugInDocument;

class CQuorvexPlugInApp : public CWinApp {
 public:
  CQuorvexPlugInApp();

  // Starts everything: the profile key and application name, then the
  // subsystems in their order. FALSE when already started.
  BOOL InitInstance() override;
  // Deletes the documents still alive, runs the exit steps and puts the
  // host's application name back.
  int ExitInstance() override;
  BOOL IsStarted() const { return started_; }

  // Classifies the browser from its user agent, once.
  void DetectBrowser(NPP instance);
  BOOL UserAgentStartsWith(const char* text) const;
  int IsNetscapeHost() const { return netscapeHost_; }

  void AddInstance(CQuorvexPlugInDocument* document);
  void RemoveInstance(CQuorvexPlugInDocument* document);
  const std::vector<CQuorvexPlugInDocument*>& Instances() const { return instances_; }

  // The local file the browser delivered for a key (exact), or empty. The
  // documents key their downloads by the origin that asked and the URL.
  CString GetLocalFile(const char* url) const;
  // Records the pair; an empty file name records nothing.
  void SetLocalFile(const char* url, const char* file);
  void ForgetLocalFile(const char* url);

  // Profile "Bookmark"/"URL" and "label".
  CString GetBookmarkUrl() const;
  void SetBookmark(const char* url, const char* label);
  CString GetBookmarkLabel() const;

  // The brand bundle: a resource bundle (platform/ResourceModule.h) at the
  // relative path in the plug-in's folder (or in the folder given), read as
  // data; no code is loaded for a brand. A missing or unreadable bundle is
  // normal and leaves no brand.
  void LoadBrandLibrary(const char* relativePath);
  void LoadBrandLibrary(const char* relativePath, const CString& folder);
  void UnloadBrandLibrary();
  HINSTANCE GetBrandLibrary() const { return brand_; }
  const CString& GetBrandLibraryPath() const { return brandPath_; }
  // The brand's string of the id when the bundle has one (at least one
  // character): its length; else the plug-in's own string: non-zero when
  // there is one. The out string is emptied first.
  int GetBrandString(CString& out, UINT id) const;
  // Sends the newest document's browser to the home page (brand string
  // 33002, else the built-in address) in the document's own frame.
  void GoHomePage();

  // The add-ins and extensions of the add-in folder (scanned at start-up,
  // unloaded at exit).
  CAddInManager& GetAddInManager() { return addIns_; }
  CExtensionManager& GetExtensionManager() { return extensions_; }
  // The add-in that serves the MIME type, or null.
  CAddIn* FindAddIn(const char* mimeType) const { return addIns_.FindAddInForMimeType(mimeType); }

 private:
  void Clear();

  bool started_ = false;
  std::string savedAppName_;
  std::vector<CQuorvexPlugInDocument*> instances_;  // newest first; not owned
  std::map<std::string, std::string> localFiles_;
  CString userAgent_;
  int netscapeHost_ = 1;
  HINSTANCE brand_ = nullptr;
  CString brandPath_;
  CAddInManager addIns_;
  CExtensionManager extensions_;
};

CQuorvexPlugInApp& GetPlugInApp();

namespace qv {
// Every open document lays itself out afresh at its next paint (its stored
// extent is forgotten and a full recompose asked for); its window is
// invalidated.
void RelayoutAllInstances();
// Every open document's view is brought up to date and repainted at once.
void RedrawAllInstances();
}  // namespace qv

// The brand bundle's place in the plug-in's folder.
extern const char kBrandBundlePath[];
// The home page when no brand string names one.
extern const char kBuiltInHomePage[];

// The application name, which also names the profile file.
extern const char kPlugInAppName[];
