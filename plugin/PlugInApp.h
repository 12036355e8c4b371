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
#include "plugin/AddInHost.h"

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

  // The local file the browser delivered for a URL (exact key), or empty.
  CString GetLocalFile(const char* url) const;
  // Records the pair; an empty file name records nothing.
  void SetLocalFile(const char* url, const char* file);
  void ForgetLocalFile(const char* url);

  // Profile "Bookmark"/"URL" and "label".
  CString GetBookmarkUrl() const;
  void SetBookmark(const char* url, const char* label);
  CString GetBookmarkLabel() const;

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
  CAddInManager addIns_;
  CExtensionManager extensions_;
};

CQuorvexPlugInApp& GetPlugInApp();

// The application name, which also names the profile file.
extern const char kPlugInAppName[];
