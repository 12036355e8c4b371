// The add-in's three exports, its table of six operations and its
// application object. No exception leaves an export: each catches
// everything and answers status 1.
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "addins/treevane/Treevane.h"
#include "platform/ResourceModule.h"

namespace qv {
// Handed the add-in's data files, compiled in (see CMakeLists.txt).
bool AddTreevaneBundle(const char* name, std::string_view text, std::string* error);
bool AddTreevaneTable(const char* name, std::string_view text, std::string* error);
}  // namespace qv
bool QvTreevaneBundle_Treevane();
bool QvTreevaneTables_Treevane();

namespace treevane {
namespace {

std::string& BundleText() {
  static std::string text;
  return text;
}

std::map<std::string, std::vector<std::string>>& Tables() {
  static std::map<std::string, std::vector<std::string>> tables;
  return tables;
}

const std::vector<std::string>& Table(const char* file) {
  if (Tables().empty()) QvTreevaneTables_Treevane();
  for (const auto& [name, rows] : Tables())
    if (name.size() >= std::strlen(file) && name.compare(name.size() - std::strlen(file), std::string::npos, file) == 0)
      return rows;
  static const std::vector<std::string> none;
  return none;
}

}  // namespace

const std::vector<std::string>& NodeKinds() { return Table("/kinds.table"); }
const std::vector<std::string>& ControlSequences() { return Table("/sequences.table"); }

// The application object of the library: one, made when the library is
// loaded and gone when it is unloaded. It is not the platform's CWinApp:
// a process has one application object (the host's), which an add-in
// must not replace.
class CTreevaneApp {
 public:
  CTreevaneApp() = default;
  virtual ~CTreevaneApp() { ExitInstance(); }
  // Frees what the library still holds: the wrapper cache and its
  // resource module.
  virtual int ExitInstance() {
    DeleteCache();
    if (m_resources) qv::UnregisterLibraryResources(m_resources);
    m_resources = nullptr;
    return 0;
  }
  // The library's resources, registered at first use (and again after the
  // platform's reset forgot them).
  HINSTANCE Resources() {
    if (!m_resources || !qv::IsResourceModule(m_resources)) {
      if (BundleText().empty()) QvTreevaneBundle_Treevane();
      m_resources = qv::RegisterLibraryResources(BundleText());
    }
    return m_resources;
  }
  std::string m_mimeDescription = "application/x-treevane-string;.dom;Zorvik Quorvex Treevane";

 private:
  HINSTANCE m_resources = nullptr;
};

CTreevaneApp theApp;

namespace {

constexpr uint16_t kStatusOk = QA_STATUS_OK;
constexpr uint16_t kStatusFailed = QA_STATUS_FAILED;

template <class F>
uint16_t Guard(F&& body) {
  try {
    return body();
  } catch (...) {
    qv::DeleteCaughtException();
    return kStatusFailed;
  }
}

const char* GetMIMEDescription() { return theApp.m_mimeDescription.c_str(); }

uint16_t NewInstance(QAInstance* instance, const char*) {
  return instance ? kStatusOk : uint16_t(QA_STATUS_NULL_INSTANCE);
}

uint16_t DestroyInstance(QAInstance* instance) { return instance ? kStatusOk : uint16_t(QA_STATUS_NULL_INSTANCE); }

// Explorers open now. The explorer has no parent, so while one runs its
// modal loop another window's link may open a second one: the explorers
// share the wrappers, which go only when the last of them closes.
int g_openExplorers = 0;

uint16_t Evaluate(QAInstance* instance, const char*, const char*) {
  if (!instance) return QA_STATUS_NULL_INSTANCE;
  return Guard([&]() -> uint16_t {
    if (!Cache()) return kStatusFailed;
    // No document to show: no dialog.
    if (Host().DOMDOMImplementation_getDocumentNode(instance, nullptr) <= 0) return kStatusFailed;
    qv::LibraryResourceScope scope(theApp.Resources());
    struct Open {
      Open() { ++g_openExplorers; }
      ~Open() { --g_openExplorers; }
    };
    {
      Open open;
      CExplorerDialog explorer(instance);
      explorer.DoModal();
    }
    // The wrappers go with the last dialog: their handles may name other
    // nodes, of other classes, once the document changes or ends.
    if (g_openExplorers == 0 && Cache()) Cache()->Clear();
    return kStatusOk;
  });
}

uint16_t BlockingEvaluate(QAInstance*, const char*, const char*, char*, int32_t) { return kStatusFailed; }

uint16_t UrlArrived(QAInstance*, const char*) { return kStatusOk; }

}  // namespace
}  // namespace treevane

namespace qv {

bool AddTreevaneBundle(const char*, std::string_view text, std::string*) {
  treevane::BundleText() = std::string(text);
  return true;
}

bool AddTreevaneTable(const char* name, std::string_view text, std::string*) {
  std::vector<std::string>& rows = treevane::Tables()[name];
  rows.clear();
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);)
    // "# " opens a comment; a row may itself begin with '#' ("#text").
    if (!line.empty() && line.rfind("# ", 0) != 0) rows.push_back(line);
  return true;
}

}  // namespace qv

extern "C" {

__attribute__((visibility("default"))) uint16_t QA_GetEntryPoints(QAAddInFuncs* funcs) {
  if (!funcs) return QA_STATUS_NULL_POINTER;
  funcs->version = QA_ADDIN_FUNCS_VERSION;
  funcs->getMIMEDescription = treevane::GetMIMEDescription;
  funcs->newInstance = treevane::NewInstance;
  funcs->destroyInstance = treevane::DestroyInstance;
  funcs->evaluate = treevane::Evaluate;
  funcs->blockingEvaluate = treevane::BlockingEvaluate;
  funcs->urlArrived = treevane::UrlArrived;
  return QA_STATUS_OK;
}

__attribute__((visibility("default"))) uint16_t QA_Initialize(QAHostFuncs* host, uint8_t) {
  if (!host) return QA_STATUS_NULL_POINTER;
  return treevane::Guard([&]() -> uint16_t {
    treevane::SetHost(host);
    treevane::CreateCache();
    // Only the major version (the high byte) is checked; the size is not read.
    return (host->version >> 8) != 0 ? uint16_t(QA_STATUS_BAD_VERSION) : uint16_t(QA_STATUS_OK);
  });
}

__attribute__((visibility("default"))) uint16_t QA_Shutdown(void) {
  treevane::SetHost(nullptr);
  treevane::DeleteCache();
  return QA_STATUS_OK;
}

}  // extern "C"
