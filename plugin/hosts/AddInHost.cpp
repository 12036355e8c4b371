#include "plugin/hosts/AddInHost.h"

#include <cstring>
#include <memory>

#include "core/SymbolTable.h"
#include "core/Property.h"
#include "format/ArgumentReaders.h"
#include "format/TFmtNode.h"
#include "platform/PluginFolder.h"
#include "platform/Resources.h"
#include "plugin/document/DocumentTree.h"
#include "plugin/hosts/DomBridge.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/document/PlugInDocument.h"
#include "format/RuntimeValues.h"

namespace {

// Character classes of the C locale, on byte values, so that no locale
// changes what the scan keeps.
bool IsAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }
bool IsAsciiSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsAsciiPunct(unsigned char c) { return c > ' ' && c < 0x7F && !IsAsciiAlnum(c); }

bool EqualNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20) || !a[i]) return false;
  return true;
}

// "qa" or "qx" first, ".so" last, in either case, longer than 5.
bool IsLibraryName(const char* name, const char* prefix) {
  if (!name) return false;
  const size_t n = std::strlen(name);
  return n > 5 && EqualNoCase(name, prefix, 2) && name[n - 3] == '.' && EqualNoCase(name + n - 2, "so", 2);
}

std::string Trimmed(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsAsciiSpace((unsigned char)text[b])) ++b;
  while (e > b && IsAsciiSpace((unsigned char)text[e - 1])) --e;
  return text.substr(b, e - b);
}

// The scan's stop rule: the end, or three zero bytes in a row (tested
// while at least three bytes remain).
bool AtStop(const unsigned char* bytes, size_t size, size_t pos) {
  if (pos >= size) return true;
  return size - pos >= 3 && bytes[pos] == 0 && bytes[pos + 1] == 0 && bytes[pos + 2] == 0;
}

// The type word of a text node's header that starts at pos, or at pos - 1
// when its length's low byte is zero: a 1 and a 0 four bytes into the
// header, then a key's first letter in UTF-16. A value's text there would
// be a U+0001 character. 0 when there is none.
size_t NextTextHeader(const unsigned char* bytes, size_t size, size_t pos) {
  for (size_t start : {pos, pos - 1}) {
    if (start == size_t(-1) || start >= size || size - start < 8) continue;
    const unsigned char* h = bytes + start;
    if (h[4] == 1 && h[5] == 0 && IsAsciiAlnum(h[6]) && h[7] == 0) return start + 4;
  }
  return 0;
}

// The names of a folder's entries that pass the filter, in byte order.
template <typename Filter>
std::vector<CString> ListFolder(const CString& pattern, Filter passes) {
  std::vector<CString> names;
  WIN32_FIND_DATA data;
  HANDLE find = FindFirstFile(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && passes(data.cFileName)) names.emplace_back(data.cFileName);
  } while (FindNextFile(find, &data));
  FindClose(find);
  return names;
}

void (*g_worksheetSupport)(int) = nullptr;

}  // namespace

bool IsAddInFileName(const char* name) { return IsLibraryName(name, "qa"); }
bool IsExtensionFileName(const char* name) { return IsLibraryName(name, "qx"); }

CString GetAddInFolder() { return qv::GetAddInFolder(); }

std::string ScanMimeDescription(const unsigned char* bytes, size_t size) {
  static const char kBlock[] = "040904e4";
  size_t pos = size;
  for (size_t p = 0; size > 14 && p < size - 14; ++p) {
    bool match = true;
    for (int i = 0; i < 8 && match; ++i) match = bytes[p + 2 * i] == (unsigned char)kBlock[i];
    if (match) {
      pos = p + 14;
      break;
    }
  }
  std::string value;
  while (pos < size) {
    std::string key;
    value.clear();
    while (pos < size && bytes[pos] != 1) ++pos;
    for (; !AtStop(bytes, size, pos); ++pos) {
      const unsigned char c = bytes[pos];
      // Not zero, punctuation or a control character: letters, digits and
      // the blank.
      if (IsAsciiAlnum(c) || c == ' ') key.push_back(char(c));
    }
    const bool found = key.find("MIMEDescription") != std::string::npos;
    while (pos < size && bytes[pos] == 0) ++pos;
    // A text with an empty value: its zeros run into the next text's
    // header (length, value length, type 1) where a value's first
    // characters would be. That text is read next, not taken for a value.
    if (const size_t header = NextTextHeader(bytes, size, pos); header != 0) {
      if (found) return std::string();
      pos = header;
      continue;
    }
    for (; !AtStop(bytes, size, pos); ++pos) {
      const unsigned char c = bytes[pos];
      if (found && c && (IsAsciiAlnum(c) || IsAsciiPunct(c) || IsAsciiSpace(c))) value.push_back(char(c));
    }
    if (found) return value;
  }
  return std::string();
}

// ----- CAddIn_PI -----

CAddIn_PI::CAddIn_PI(CAddInManager* manager, const char* fileName, const char* folder)
    : m_fileName(fileName), m_folder(folder), m_path(m_folder + m_fileName), m_manager(manager) {}

CAddIn_PI::~CAddIn_PI() = default;

bool CAddIn_PI::ParseMimeDescription(const char* text) {
  m_mimeDescription = text ? text : "";
  const std::string all = text ? text : "";
  if (all.empty()) return false;
  bool recorded = false;
  size_t start = 0;
  for (;;) {
    const size_t bar = all.find('|', start);
    if (AddMimeTriple(all.substr(start, bar == std::string::npos ? std::string::npos : bar - start))) recorded = true;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return recorded;
}

bool CAddIn_PI::AddMimeTriple(const std::string& entry) {
  const size_t first = entry.find(';');
  if (first == std::string::npos) return false;
  const size_t second = entry.find(';', first + 1);
  if (second == std::string::npos) return false;
  TMimeTriple triple{Trimmed(entry.substr(0, first)).c_str(), Trimmed(entry.substr(first + 1, second - first - 1)).c_str(),
                     Trimmed(entry.substr(second + 1)).c_str()};
  if (triple.type.IsEmpty() || triple.extension.IsEmpty() || triple.description.IsEmpty()) return false;
  m_triples.push_back(std::move(triple));
  return true;
}

bool CAddIn_PI::ServesMimeType(const char* mimeType) const {
  if (!mimeType) return false;
  for (const TMimeTriple& triple : m_triples)
    if (std::strcmp(triple.type, mimeType) == 0) return true;
  return false;
}

// ----- CAddIn -----

void CAddIn::Forget() {
  m_module = nullptr;
  m_getEntryPoints = nullptr;
  m_initialize = nullptr;
  m_shutdown = nullptr;
  m_loaded = 0;
}

uint16_t CAddIn::ReadMimeDescription() {
  m_module = LoadLibraryEx(m_path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!m_module) return 1;
  std::string value;
  if (HRSRC resource = FindResource(m_module, "#1", RT_VERSION)) {
    const DWORD size = SizeofResource(m_module, resource);
    HGLOBAL data = LoadResource(m_module, resource);
    if (const void* bytes = data ? LockResource(data) : nullptr)
      value = ScanMimeDescription(static_cast<const unsigned char*>(bytes), size);
  }
  const uint16_t result = !value.empty() && ParseMimeDescription(value.c_str()) ? 0 : 1;
  FreeLibrary(m_module);
  Forget();
  return result;
}

// One call into the add-in. The unload, and the end of the instance whose
// header the call carries, wait while any runs; the instance ends first,
// while its add-in is still there to be told.
class CAddIn::CallScope {
 public:
  CallScope(CAddIn& addIn, const QAInstance* instance) : m_addIn(addIn), m_instance(instance) {
    ++m_addIn.m_calls;
    TAddInInstanceRecord::EnterCall(instance);
  }
  ~CallScope() {
    TAddInInstanceRecord::LeaveCall(m_instance);
    if (--m_addIn.m_calls == 0 && m_addIn.m_unloadWhenIdle) m_addIn.Unload();
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  CAddIn& m_addIn;
  const QAInstance* m_instance;
};

uint16_t CAddIn::LoadAddIn() {
  // Loaded again before an unload that waits for a call came due: the
  // library was never shut down, so it stays as it is.
  if (m_unloadWhenIdle) {
    m_unloadWhenIdle = false;
    m_loaded = 1;
    return 0;
  }
  m_module = LoadLibrary(m_path);
  if (!m_module) return 1;
  m_getEntryPoints = reinterpret_cast<QA_GetEntryPointsProc>(GetProcAddress(m_module, "QA_GetEntryPoints"));
  m_initialize = reinterpret_cast<QA_InitializeProc>(GetProcAddress(m_module, "QA_Initialize"));
  m_shutdown = reinterpret_cast<QA_ShutdownProc>(GetProcAddress(m_module, "QA_Shutdown"));
  if (m_getEntryPoints && m_initialize && m_shutdown) {
    // A fresh table each time: nothing of an earlier load stays in it.
    m_funcs = QAAddInFuncs{};
    m_funcs.size = sizeof(QAAddInFuncs);
    m_funcs.version = QA_ADDIN_FUNCS_VERSION;
    if (m_getEntryPoints(&m_funcs) == 0 && m_initialize(m_manager->GetHostFuncs(), 1) == 0) {
      m_loaded = 1;
      ++m_loadCount;
      return 0;
    }
  }
  FreeLibrary(m_module);
  Forget();
  m_funcs = QAAddInFuncs{};
  return 1;
}

uint16_t CAddIn::Unload() {
  if (!m_module) return 1;
  // The instances of this load are unknown to the add-in from now on.
  m_holders.clear();
  if (m_calls > 0) {
    m_unloadWhenIdle = true;
    m_loaded = 0;
    return 0;
  }
  m_unloadWhenIdle = false;
  uint16_t result = 0;
  if (m_shutdown && m_shutdown() != 0) result = 1;
  FreeLibrary(m_module);
  Forget();
  m_funcs = QAAddInFuncs{};
  return result;
}

uint16_t CAddIn::NewInstance(QAInstance* instance, const char* mimeType) {
  if (!m_loaded || !m_funcs.newInstance) return 1;
  CallScope scope(*this, instance);
  return m_funcs.newInstance(instance, mimeType);
}

uint16_t CAddIn::DestroyInstance(QAInstance* instance) {
  if (!m_loaded || !m_funcs.destroyInstance) return 1;
  CallScope scope(*this, instance);
  return m_funcs.destroyInstance(instance);
}

uint16_t CAddIn::Evaluate(QAInstance* instance, const char* mimeType, const char* data) {
  if (!m_loaded || !m_funcs.evaluate) return 1;
  CallScope scope(*this, instance);
  return m_funcs.evaluate(instance, mimeType, data);
}

uint16_t CAddIn::BlockingEvaluate(QAInstance* instance, const char* mimeType, const char* data, char* buffer,
                                  int32_t bufferSize) {
  if (!m_loaded || !m_funcs.blockingEvaluate) return 1;
  CallScope scope(*this, instance);
  return m_funcs.blockingEvaluate(instance, mimeType, data, buffer, bufferSize);
}

uint16_t CAddIn::UrlArrived(QAInstance* instance, const char* localFile) {
  if (!m_loaded || !m_funcs.urlArrived) return 1;
  CallScope scope(*this, instance);
  return m_funcs.urlArrived(instance, localFile);
}

// ----- CAddInManager -----

CAddInManager::CAddInManager() : m_hostFuncs(HostFunctions()) {}

// The manager owns the add-ins it scanned: one destroyed without the
// application's shut-down (a second manager, a process that ends without
// it) frees them, unloading any still loaded.
CAddInManager::~CAddInManager() { UnloadAllModules(); }

void CAddInManager::ScanAddIns() { ScanAddIns(GetAddInFolder()); }

void CAddInManager::ScanAddIns(const CString& folder) {
  m_pattern = folder + "*";
  for (const CString& name : ListFolder(m_pattern, IsAddInFileName)) {
    auto* addIn = new CAddIn(this, name, folder);
    m_addIns.push_front(addIn);
    if (addIn->ReadMimeDescription() != 0) {
      m_addIns.pop_front();
      delete addIn;
    }
  }
}

CAddIn* CAddInManager::FindAddInForMimeType(const char* mimeType) const {
  for (CAddIn* addIn : m_addIns)
    if (addIn->ServesMimeType(mimeType)) return addIn;
  return nullptr;
}

void CAddInManager::UnloadAllModules() {
  while (!m_addIns.empty()) {
    CAddIn* addIn = m_addIns.front();
    m_addIns.pop_front();
    addIn->Unload();
    delete addIn;
  }
}

bool CAddInManager::HoldsAddIn(const CAddIn_PI* addIn) const {
  for (const CAddIn* held : m_addIns)
    if (held == addIn) return true;
  return false;
}

void CAddIn_PI::AddHolder(const TAddInInstanceRecord* record) {
  if (record) m_holders.insert(record);
}

void CAddIn_PI::RemoveHolder(const TAddInInstanceRecord* record) { m_holders.erase(record); }

bool CAddIn_PI::HeldByOtherThan(const IFmtDocument* document) const {
  for (const TAddInInstanceRecord* record : m_holders)
    if (record->GetDocument() != document) return true;
  return false;
}

uint16_t CAddIn_PI::ShutdownFor(const IFmtDocument* document) {
  if (!m_loaded || HeldByOtherThan(document)) return 1;
  return Unload();
}

// ----- CEvalLinkInstance -----

CEvalLinkInstance::CEvalLinkInstance() : TAddInInstanceRecord(QA_INSTANCE_EVAL_LINK) {}

CEvalLinkInstance::CEvalLinkInstance(TFmtEvalLinkNode* link)
    : TAddInInstanceRecord(QA_INSTANCE_EVAL_LINK), m_link(link), m_evalLink(link) {}

CEvalLinkInstance::~CEvalLinkInstance() {
  if (CAddIn* addIn = InstanceAddIn()) {
    addIn->DestroyInstance(GetHeader());
    addIn->RemoveHolder(this);
  }
}

void CEvalLinkInstance::Bind(CAddIn* addIn, CQuorvexPlugInDocument* document, TFmtNode* link) {
  m_addIn = addIn;
  m_document = document;
  m_link = link;
  TAddInInstanceRecord::Bind(FmtDocumentOf(document));
}

CAddIn* CEvalLinkInstance::InstanceAddIn() const {
  if (!m_addIn || !GetPlugInApp().GetAddInManager().HoldsAddIn(m_addIn)) return nullptr;
  return m_addIn->IsLoaded() && m_addIn->GetLoadCount() == m_addInLoad ? m_addIn : nullptr;
}

// The first activation finds the add-in that serves the type; a later one
// keeps it. An instance is made once for each load of the add-in: again
// after it was unloaded, whoever loaded it since. A failure leaves the
// record as it was.
bool CEvalLinkInstance::Prepare(const char* mimeType, IFmtDocument* document) {
  CAddIn* addIn = m_addIn && GetPlugInApp().GetAddInManager().HoldsAddIn(m_addIn) ? m_addIn : nullptr;
  if (!addIn) addIn = GetPlugInApp().FindAddIn(mimeType);
  if (!addIn) return false;
  if (addIn != InstanceAddIn()) {
    if (!addIn->IsLoaded() && addIn->LoadAddIn() != 0) return false;
    if (addIn->NewInstance(GetHeader(), mimeType) != 0) return false;
    m_addInLoad = addIn->GetLoadCount();
    addIn->AddHolder(this);
  }
  m_addIn = addIn;
  m_document = FindLiveDocumentOf(document);
  TAddInInstanceRecord::Bind(document);
  return true;
}

void CEvalLinkInstance::Evaluate(const char* mimeType, const char* command) {
  if (CAddIn* addIn = InstanceAddIn()) addIn->Evaluate(GetHeader(), mimeType, command);
}

uint16_t CEvalLinkInstance::UrlArrived(const char* localFile) {
  CAddIn* addIn = InstanceAddIn();
  return addIn ? addIn->UrlArrived(GetHeader(), localFile) : 1;
}

namespace {

class CEvalLinkHost : public IEvalLinkHost {
 public:
  std::unique_ptr<IEvalLinkInstance> NewInstance(TFmtEvalLinkNode* link) override {
    return std::make_unique<CEvalLinkInstance>(link);
  }
};

// The link behind a live header of an evaluation link's record; null for
// any other pointer.
TFmtEvalLinkNode* LinkOfInstance(QAInstance* instance) {
  auto* record = dynamic_cast<CEvalLinkInstance*>(TAddInInstanceRecord::FromInstance(instance));
  return record ? record->GetEvalLink() : nullptr;
}

template <class Body>
uint16_t EvalLinkEntry(QAInstance* instance, Body body) {
  try {
    TFmtEvalLinkNode* link = LinkOfInstance(instance);
    return link ? uint16_t(body(link)) : uint16_t(QA_STATUS_NULL_POINTER);
  } catch (...) {
    return QA_STATUS_NULL_POINTER;
  }
}

}  // namespace

void InstallEvalLinkHost(bool install) {
  static CEvalLinkHost host;
  SetEvalLinkHost(install ? &host : nullptr);
}

// A file is fetched for the document that holds the link now, by that
// document's rules (a file: URL only for a local document).
uint16_t EvalLinkRequestUrlEntry(QAInstance* instance, const char* url) {
  return EvalLinkEntry(instance, [url](TFmtEvalLinkNode* link) -> uint16_t {
    IFmtDocument* document = DocumentOfNode(link);
    if (!document) return QA_STATUS_NULL_POINTER;
    link->RequestUrl(url, document);
    return QA_STATUS_OK;
  });
}

uint16_t EvalLinkDisableEntry(QAInstance* instance) {
  return EvalLinkEntry(instance, [](TFmtEvalLinkNode* link) -> uint16_t {
    link->Disable();
    return QA_STATUS_OK;
  });
}

uint16_t EvalLinkEnableEntry(QAInstance* instance) {
  return EvalLinkEntry(instance, [](TFmtEvalLinkNode* link) -> uint16_t {
    link->Enable();
    return QA_STATUS_OK;
  });
}

QVDomNode* GetInstanceDocument(const QAInstance* instance) {
  TBridgeCaller caller;
  return CallerOfInstance(instance, &caller) ? caller.domDocument : nullptr;
}

// ----- Extensions -----

CExtension_PI::CExtension_PI(const char* fileName, const char* folder)
    : m_fileName(fileName), m_path(CString(folder) + fileName) {
  std::memset(&m_hostFuncs, 0, sizeof m_hostFuncs);
  m_hostFuncs.size = sizeof(QXHostFuncs);
  m_hostFuncs.version = QX_HOST_FUNCS_VERSION;
  m_hostFuncs.revision = 1;
  m_hostFuncs.RegisterWorksheetSupport = &::RegisterWorksheetSupport;
  m_hostFuncs.ParseTeXForExtension = &::ParseTeXForExtension;
  m_hostFuncs.SetFeatureVersion = &::SetFeatureVersion;
}

void CExtension::Forget() {
  m_module = nullptr;
  m_getEntryPoints = nullptr;
  m_initialize = nullptr;
  m_shutdown = nullptr;
  m_loaded = 0;
}

uint16_t CExtension::LoadExtension() {
  m_module = LoadLibrary(m_path);
  if (!m_module) return 1;
  m_getEntryPoints = reinterpret_cast<GetEntryPointsProc>(GetProcAddress(m_module, "QX_GetEntryPoints"));
  m_initialize = reinterpret_cast<InitializeProc>(GetProcAddress(m_module, "QX_Initialize"));
  m_shutdown = reinterpret_cast<ShutdownProc>(GetProcAddress(m_module, "QX_Shutdown"));
  if (m_getEntryPoints && m_initialize && m_shutdown && m_getEntryPoints(&m_entryArea) == 0 &&
      m_initialize(&m_hostFuncs) == 0) {
    m_loaded = 1;
    return 0;
  }
  FreeLibrary(m_module);
  Forget();
  return 1;
}

uint16_t CExtension::Unload() {
  if (!m_module) return 1;
  const uint16_t result = m_shutdown && m_shutdown() != 0 ? 1 : 0;
  FreeLibrary(m_module);
  Forget();
  return result;
}

CExtensionManager::~CExtensionManager() = default;

void CExtensionManager::ScanExtensions() { ScanExtensions(GetAddInFolder()); }

void CExtensionManager::ScanExtensions(const CString& folder) {
  m_pattern = folder + "*";
  for (const CString& name : ListFolder(m_pattern, IsExtensionFileName)) {
    auto* extension = new CExtension(name, folder);
    m_extensions.push_front(extension);
    extension->LoadExtension();
  }
}

void CExtensionManager::UnloadAllModules() {
  while (!m_extensions.empty()) {
    CExtension* extension = m_extensions.front();
    m_extensions.pop_front();
    extension->Unload();
    delete extension;
  }
}

// The callbacks are called from C: nothing thrown inside leaves them.
void RegisterWorksheetSupport(const char* name) {
  if (!name || std::strcmp(name, "Maple V Worksheets") != 0 || !g_worksheetSupport) return;
  try {
    g_worksheetSupport(1);
  } catch (...) {
  }
}

void ParseTeXForExtension(const char* text) {
  if (!text) return;
  try {
    TFmtNode::DeleteNode(ParseTeXString(text, nullptr));
  } catch (...) {
  }
}

void SetFeatureVersion(const char* name, int32_t major, int32_t minor) {
  if (!name) return;
  try {
    SetSymbolProperty(InternSymbol(name), InternSymbol("version"), new TVersionProperty(major, minor));
  } catch (...) {
  }
}

namespace qv {
void SetWorksheetSupport(void (*registerPrimitives)(int flag)) { g_worksheetSupport = registerPrimitives; }
}  // namespace qv
