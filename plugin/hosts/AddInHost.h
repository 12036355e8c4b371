// The add-in and extension hosts.
//
// Add-ins and extensions are libraries in the add-in folder, quorvex/Bin/
// in the plug-in's own folder (qv::GetAddInFolder); only the program that
// loads the plug-in may name another; nothing else (the working directory,
// the environment, a document) names or changes it.
// An add-in ("qa*.so") evaluates the text of evaluation links whose engine
// MIME type it declares; the scan learns those types from the library's
// version section, read from the file without loading it, so no add-in
// code runs before an add-in is used. An extension ("qx*.so") is loaded at
// start-up and may switch on reader features, run TeX definitions and
// declare feature versions through three callbacks.
//
// The folder is listed in byte order of the names. Records are put at the
// head of their list and lookups walk from the head, so of two add-ins
// that declare one type the one whose name sorts later serves it, on every
// machine.
#pragma once

#include <cstdint>
#include <string>
#include <deque>
#include <unordered_set>
#include <vector>

#include "core/AddInInstances.h"
#include "core/AddInInterface.h"
#include "interactive/TFmtEvalLinkNode.h"
#include "platform/CString.h"
#include "platform/Libraries.h"

class CAddInManager;
class CQuorvexPlugInDocument;
class TFmtNode;

// One entry of an add-in's MIME description.
struct TMimeTriple {
  CString type;
  CString extension;
  CString description;
};

// Add-in names: longer than 5 characters, "qa" first and ".so" last, in
// either case. Extension names the same with "qx".
bool IsAddInFileName(const char* name);
bool IsExtensionFileName(const char* name);

// The add-in folder: the plug-in's folder followed by "quorvex/Bin/"
// (qv::GetAddInFolder).
CString GetAddInFolder();

// The byte scan of a version block for its "MIMEDescription" value: the
// first string block "040904e4" (its name in 16-bit characters, low bytes
// compared), then entry after entry until one whose key holds
// "MIMEDescription"; its value with letters, digits, punctuation and white
// space kept. Every step stops at the end of the bytes; "" when nothing
// was found.
std::string ScanMimeDescription(const unsigned char* bytes, size_t size);

// The part of an add-in record that does not depend on how libraries are
// loaded.
class CAddIn_PI {
 public:
  CAddIn_PI(CAddInManager* manager, const char* fileName, const char* folder);
  virtual ~CAddIn_PI();
  CAddIn_PI(const CAddIn_PI&) = delete;
  CAddIn_PI& operator=(const CAddIn_PI&) = delete;

  virtual uint16_t LoadAddIn() = 0;
  virtual uint16_t Unload() = 0;
  virtual uint16_t ReadMimeDescription() = 0;
  virtual CString GetMimeDescription() const = 0;
  virtual uint16_t NewInstance(QAInstance* instance, const char* mimeType) = 0;
  virtual uint16_t DestroyInstance(QAInstance* instance) = 0;
  virtual uint16_t Evaluate(QAInstance* instance, const char* mimeType, const char* data) = 0;
  virtual uint16_t BlockingEvaluate(QAInstance* instance, const char* mimeType, const char* data, char* buffer,
                                    int32_t bufferSize) = 0;
  virtual uint16_t UrlArrived(QAInstance* instance, const char* localFile) = 0;

  // Records the description's triples; true when at least one was
  // recorded. The text is kept as the raw description.
  bool ParseMimeDescription(const char* text);
  // One entry "type;extension;description" (blanks around each part
  // trimmed, further ";" kept in the description); true when all three are
  // non-empty and the triple was recorded.
  bool AddMimeTriple(const std::string& entry);
  // Exact, case-sensitive comparison with each recorded type.
  bool ServesMimeType(const char* mimeType) const;

  int IsLoaded() const { return m_loaded; }
  // How many times the library was loaded: an instance made during one
  // load is unknown to the add-in after it was unloaded and loaded again.
  unsigned GetLoadCount() const { return m_loadCount; }

  // The instance records that hold an instance of the add-in's current
  // load: a record enters when the add-in made its instance and leaves when
  // it ends; an unload forgets them all.
  void AddHolder(const TAddInInstanceRecord* record);
  void RemoveHolder(const TAddInInstanceRecord* record);
  // Whether a record bound to a document other than the one given holds an
  // instance (one document's shutdown leaves such an add-in loaded).
  bool HeldByOtherThan(const IFmtDocument* document) const;
  // An unload asked for by the document (Unload: at once, or when the call
  // in progress returns): 0 when done or waiting, 1 when nothing is loaded
  // or another document holds an instance.
  uint16_t ShutdownFor(const IFmtDocument* document);
  const CString& GetFileName() const { return m_fileName; }
  const CString& GetFolder() const { return m_folder; }
  const CString& GetPath() const { return m_path; }
  const std::vector<TMimeTriple>& GetTriples() const { return m_triples; }
  const QAAddInFuncs& GetAddInFuncs() const { return m_funcs; }
  CAddInManager* GetManager() const { return m_manager; }

 protected:
  int m_loaded = 0;
  unsigned m_loadCount = 0;
  // Only compared, never read through.
  std::unordered_set<const TAddInInstanceRecord*> m_holders;
  CString m_fileName;
  CString m_folder;
  CString m_path;
  CString m_mimeDescription;
  std::vector<TMimeTriple> m_triples;
  QA_GetEntryPointsProc m_getEntryPoints = nullptr;
  QA_InitializeProc m_initialize = nullptr;
  QA_ShutdownProc m_shutdown = nullptr;
  QAAddInFuncs m_funcs{};
  CAddInManager* m_manager;
};

// An add-in record over the platform's dynamic loading.
class CAddIn : public CAddIn_PI {
 public:
  using CAddIn_PI::CAddIn_PI;
  // The manager unloads a record before it deletes it; the destructor
  // frees nothing of the library.
  ~CAddIn() override = default;

  // Loads the library as code (the working directory is never changed: an
  // add-in finds the libraries it needs through its own run path), takes
  // its three exports, exchanges the tables and initialises it; 0 when it
  // is loaded, 1 (library freed again) otherwise.
  uint16_t LoadAddIn() override;
  // QA_Shutdown, then the library is freed; 1 when nothing was loaded or
  // the shutdown answered non-zero. Asked while a call into the add-in
  // runs (its dialog's message loop runs the page's listeners), the
  // add-in counts as unloaded at once (no further call reaches it) and
  // the library is shut down and freed when the outermost call returns.
  uint16_t Unload() override;
  // Reads the file as data only and records the description's triples; 0
  // when one was recorded.
  uint16_t ReadMimeDescription() override;
  CString GetMimeDescription() const override { return m_mimeDescription; }
  // Each answers 1 without calling anything when no library is loaded or
  // the add-in left the operation's entry empty; else the add-in's status.
  uint16_t NewInstance(QAInstance* instance, const char* mimeType) override;
  uint16_t DestroyInstance(QAInstance* instance) override;
  uint16_t Evaluate(QAInstance* instance, const char* mimeType, const char* data) override;
  uint16_t BlockingEvaluate(QAInstance* instance, const char* mimeType, const char* data, char* buffer,
                            int32_t bufferSize) override;
  uint16_t UrlArrived(QAInstance* instance, const char* localFile) override;

  HMODULE GetModule() const { return m_module; }
  // Calls into the add-in in progress (nested when they come back to the
  // host and it calls the add-in again).
  int GetCallsInProgress() const { return m_calls; }

 private:
  class CallScope;
  void Forget();

  HMODULE m_module = nullptr;
  int m_calls = 0;
  bool m_unloadWhenIdle = false;
};

class CAddInManager {
 public:
  CAddInManager();
  ~CAddInManager();
  CAddInManager(const CAddInManager&) = delete;
  CAddInManager& operator=(const CAddInManager&) = delete;

  // Lists the add-in folder (GetAddInFolder) and keeps one record per
  // add-in whose version section declares at least one MIME type.
  void ScanAddIns();
  // The same over another folder (ending in '/').
  void ScanAddIns(const CString& folder);
  // The first record from the head that serves the type; null when none.
  CAddIn* FindAddInForMimeType(const char* mimeType) const;
  // Takes the records from the head one by one, unloads and deletes each.
  void UnloadAllModules();

  const CString& GetFolderPattern() const { return m_pattern; }
  const std::deque<CAddIn*>& GetAddIns() const { return m_addIns; }  // head first
  // Whether the record is one of this manager's (records are deleted when
  // the add-ins are unloaded at exit).
  bool HoldsAddIn(const CAddIn_PI* addIn) const;
  QAHostFuncs* GetHostFuncs() const { return m_hostFuncs; }

 private:
  CString m_pattern;
  std::deque<CAddIn*> m_addIns;  // head first
  QAHostFuncs* m_hostFuncs;
};

// The host record of an evaluation link, handed to its add-in.
class CEvalLinkInstance : public TAddInInstanceRecord, public IEvalLinkInstance {
 public:
  // Header: size, version 2, kind 1, addInData and hostData null; the
  // ownership check on.
  CEvalLinkInstance();
  // The record of the link, which owns it.
  explicit CEvalLinkInstance(TFmtEvalLinkNode* link);
  // Ends the add-in's instance (destroyInstance) when the add-in that made
  // it is still loaded; the header leaves the live headers after that call
  // returns, so a later host call with it answers 16.
  ~CEvalLinkInstance() override;

  // Stores the add-in, the document of the activation and the link, and
  // points the header at this record.
  void Bind(CAddIn* addIn, CQuorvexPlugInDocument* document, TFmtNode* link);

  // IEvalLinkInstance, over the application's add-ins.
  bool Prepare(const char* mimeType, IFmtDocument* document) override;
  void Evaluate(const char* mimeType, const char* command) override;
  uint16_t UrlArrived(const char* localFile) override;
  IFmtDocument* GetCallerDocument() const override { return GetDocument(); }

  CAddIn* GetAddIn() const { return m_addIn; }
  CQuorvexPlugInDocument* GetPlugInDocument() const { return m_document; }
  TFmtNode* GetLink() const { return m_link; }
  // The evaluation link that owns the record; null for a record made
  // without one.
  TFmtEvalLinkNode* GetEvalLink() const { return m_evalLink; }

 private:
  // The add-in, when it is still one of the application's, is loaded and
  // holds this record's instance from its current load.
  CAddIn* InstanceAddIn() const;

  CAddIn* m_addIn = nullptr;
  unsigned m_addInLoad = 0;  // the add-in's load in which newInstance answered 0
  CQuorvexPlugInDocument* m_document = nullptr;
  TFmtNode* m_link = nullptr;
  TFmtEvalLinkNode* m_evalLink = nullptr;
};

// Installs (null: removes) the host of evaluation links over the
// application's add-ins.
void InstallEvalLinkHost(bool install);

// The host table's evaluation-link entries. The header must be the live
// header of an evaluation link's record (found through the registry of
// live headers, never read through its hostData); anything else answers 16.
uint16_t EvalLinkRequestUrlEntry(QAInstance* instance, const char* url);
uint16_t EvalLinkDisableEntry(QAInstance* instance);
uint16_t EvalLinkEnableEntry(QAInstance* instance);

// The DOM document of the instance's plug-in document; null for an
// instance that is no live, bound record's or whose document has none.
QVDomNode* GetInstanceDocument(const QAInstance* instance);

// ----- Extensions -----

class CExtensionManager;

class CExtension_PI {
 public:
  CExtension_PI(const char* fileName, const char* folder);
  virtual ~CExtension_PI() = default;
  CExtension_PI(const CExtension_PI&) = delete;
  CExtension_PI& operator=(const CExtension_PI&) = delete;

  virtual uint16_t LoadExtension() = 0;
  virtual uint16_t Unload() = 0;

  int IsLoaded() const { return m_loaded; }
  const CString& GetFileName() const { return m_fileName; }
  const CString& GetPath() const { return m_path; }
  QXHostFuncs* GetHostFuncs() { return &m_hostFuncs; }

 protected:
  typedef uint16_t (*GetEntryPointsProc)(void* area);
  typedef uint16_t (*InitializeProc)(QXHostFuncs* host);
  typedef uint16_t (*ShutdownProc)(void);

  int m_loaded = 0;
  CString m_fileName;
  CString m_path;
  GetEntryPointsProc m_getEntryPoints = nullptr;
  InitializeProc m_initialize = nullptr;
  ShutdownProc m_shutdown = nullptr;
  uint32_t m_entryArea = 0;
  QXHostFuncs m_hostFuncs;
};

class CExtension : public CExtension_PI {
 public:
  using CExtension_PI::CExtension_PI;
  // Loads and initialises the library; 0 when loaded, else 1 (freed).
  uint16_t LoadExtension() override;
  // QX_Shutdown, then the library is freed; 1 when nothing was loaded or
  // the shutdown answered non-zero.
  uint16_t Unload() override;
  HMODULE GetModule() const { return m_module; }

 private:
  void Forget();
  HMODULE m_module = nullptr;
};

class CExtensionManager {
 public:
  CExtensionManager() = default;
  ~CExtensionManager();
  CExtensionManager(const CExtensionManager&) = delete;
  CExtensionManager& operator=(const CExtensionManager&) = delete;

  // Lists the add-in folder and loads every extension at once; a record
  // whose library fails stays in the list, unloaded, and is not retried.
  void ScanExtensions();
  void ScanExtensions(const CString& folder);
  void UnloadAllModules();

  const CString& GetFolderPattern() const { return m_pattern; }
  const std::deque<CExtension*>& GetExtensions() const { return m_extensions; }  // head first

 private:
  CString m_pattern;
  std::deque<CExtension*> m_extensions;
};

// The callbacks of an extension's table.
// "Maple V Worksheets" exactly switches the worksheet support on through
// the routine set with SetWorksheetSupport (with the flag 1); any other
// name, or null, does nothing.
void RegisterWorksheetSupport(const char* name);
// Reads the text as TeX without a document and deletes what it gives, so
// that only its definitions stay (in the global table); null does nothing.
void ParseTeXForExtension(const char* text);
// Stores the version as the "version" property of the interned name,
// replacing an earlier one; a null name does nothing.
void SetFeatureVersion(const char* name, int32_t major, int32_t minor);

namespace qv {
// The routine that switches the reader's worksheet support on (the
// worksheet primitives register it); none at first.
void SetWorksheetSupport(void (*registerPrimitives)(int flag));
}  // namespace qv
