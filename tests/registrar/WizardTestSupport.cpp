// Helpers of the wizard's tests: scripted answers with their transcript,
// product files and language bundles made of the program's own resources.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/DialogTemplate.h"
#include "registrar/ProductFile.h"
#include "registrar/RegException.h"
#include "registrar/Wizard.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace regtest {
namespace {

// Reads from the source tree, so the bundles are built from the program's current resource files.
std::string ReadSource(const char* path) { return ReadFile(std::string(QV_SOURCE_DIR) + "/" + path); }

}  // namespace

// Holds field lines only, with the country before the state that depends on it. Callers add the
// window line before it and the button press after it.
const char kUsContactFields[] = R"(select 1042 Mr.
text 1009 Ann
text 1010 Lee
text 1017 1 Main Street
text 1016 Springfield
select 1043 United States
select 1150 Illinois
text 1014 62701
)";

// A script that does not parse is reported as a test failure. The transcript and the failure
// handler are set up before the script object exists, so they cover it from its start.
ScriptRun::ScriptRun(const std::string& script) {
  std::vector<qv::ScriptBlock> blocks;
  std::string error;
  if (!qv::ParseDialogScript(script, &blocks, &error)) ADD_FAILURE() << error;
  log_ = ConfigDir() + "/../transcript";
  qv::StartDialogTranscript(log_.c_str());
  qv::SetScriptFailureHandler([this](const std::string& m) { failures.push_back(m); });
  script_ = std::make_unique<qv::DialogScript>(std::move(blocks));
}

ScriptRun::~ScriptRun() {
  // The script goes first, while its handler and transcript are still set. The handler holds this
  // object's address and must not outlive it.
  script_.reset();
  qv::SetScriptFailureHandler(nullptr);
  qv::StartDialogTranscript(nullptr);
}

std::string ScriptRun::Transcript() const { return ReadFile(log_); }

// Cuts the transcript before each line that starts with "window "; an entry keeps its closing
// newline. An index past the end gives an empty string, which tests use to show that no more
// windows came.
std::string ScriptRun::Entry(size_t n) const {
  std::string all = Transcript();
  std::vector<std::string> entries;
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find("\nwindow ", at);
    size_t next = end == std::string::npos ? all.size() : end + 1;
    entries.push_back(all.substr(at, next - at));
    at = next;
  }
  return n < entries.size() ? entries[n] : std::string();
}

void StoreText(HKEY root, const std::string& key, const char* name, const std::string& text) {
  HKEY k = nullptr;
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(RegCreateKeyEx(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
  // The size counts the terminating null, as REG_SZ data should.
  EXPECT_EQ(RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(k);
}

std::string ProductFileBytes(const std::vector<std::string>& lines, bool lastLineEnded) {
  std::string bytes;
  for (size_t i = 0; i < lines.size(); ++i) {
    for (char c : lines[i]) bytes += char(static_cast<unsigned char>(c) ^ kProductFileKey);
    // Line ends are written as they are, outside the XOR, and in the order LF, CR. Two lines with
    // lastLineEnded false get one separator between them and none at the end.
    if (i + 1 < lines.size() || lastLineEnded) bytes += "\x0A\x0D";
  }
  return bytes;
}

void RemoveDialog(std::string& dialogs, int id) {
  // The space after the number keeps id 210 from matching "DIALOG 2100".
  std::string head = "DIALOG " + std::to_string(id) + " ";
  size_t start = dialogs.find(head);
  if (start == std::string::npos) return;
  size_t end = dialogs.find("\nDIALOG ", start);
  // Erases up to the start of the next DIALOG line, or to the end of the text for the last dialog.
  dialogs.erase(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

std::string BundleOfOwnResources(const std::function<void(std::string& dialogs)>& edit) {
  std::string dialogs = ReadSource("registrar/Wizard.dlg");
  if (edit) edit(dialogs);
  std::string strings;
  for (const char* file : {"registrar/registrar.strings", "registrar/wizard.strings"}) strings += ReadSource(file);
  // The edit has touched only the dialogs. The string files must end in a newline, or the
  // [dialogs] heading would join their last line.
  return "QVRES 1\n[strings]\n" + strings + "[dialogs]\n" + dialogs;
}

}  // namespace regtest
