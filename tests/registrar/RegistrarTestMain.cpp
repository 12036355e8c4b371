// The registration program's test main: its own start-up, not the plug-in's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/CWnd.h"
#include "platform/PhysicalMemory.h"
#include "platform/ProgramFolder.h"
#include "platform/ResetRegistry.h"
#include "platform/winsock.h"
#include "registrar/RegOutput.h"
#include "registrar/RegPoster.h"
#include "registrar/RegStartUp.h"
#include "tests/registrar/NetworkTestSupport.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace regtest {
namespace {

// State shared by the listener, the environment and the helpers below. g_root lasts for the whole
// run, while the config and program folders and the output are renewed for each test. The number
// is raised before use, so the first test works in folder 1.
std::string g_root, g_config, g_program, g_output;
int g_testNumber = 0;

// An existing folder is no error, so a test may ask for the same PeerFolder repeatedly.
std::string MakeDir(const std::string& path) {
  std::filesystem::create_directories(path);
  return path;
}

// Makes one temporary root for the run and removes it at the end. mkdtemp replaces the X's in
// place, which is why it gets the string's own buffer. If it fails, the fatal assertion keeps the
// tests from running.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qvtest-registrar-XXXXXX").string();
    g_root = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    ASSERT_FALSE(g_root.empty());
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
  }
};

// Surrounds every test with the same clean start and end. The folders, environment variables and
// output sink are set before RegStartUp, so the start-up already works with them and what it
// writes is captured.
class FreshStart : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    qv::RunAllResets();
    std::string dir = g_root + "/" + std::to_string(++g_testNumber);
    g_config = MakeDir(dir + "/config");
    g_program = MakeDir(dir + "/program");
    ::setenv("QUORVEX_CONFIG_HOME", g_config.c_str(), 1);
    // A test may set these itself, as the ones using a real proxy do, so they are cleared again
    // before each test.
    for (const char* v : {"LC_ALL", "LC_CTYPE", "LANG", "http_proxy", "all_proxy", "ALL_PROXY", "HTTP_PROXY",
                          "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
      ::unsetenv(v);
    // No test asks a name server: a name is unknown unless a test says so.
    qv::SetHostResolver([](const std::string&, uint32_t*) { return WSAHOST_NOT_FOUND; });
    qv::SetProgramPathForTest((g_program + "/registrar").c_str());
    g_output.clear();
    reg::SetOutputSinkForTest([](std::string_view text) { g_output.append(text); });
    RegStartUp();
    AfxSetAppName("registrar");
    // No test reads the machine's own firmware tables.
    qv::SetPhysicalMemorySource(qv::PhysicalMemorySource::None);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    // A cancelled attempt's worker may still be winding down; one that
    // outlives its test would write into the next test's state.
    if (!CRegPoster::WaitForWorkers(5000)) {
      std::fprintf(stderr, "a registration worker outlived its test\n");
      std::abort();
    }
    // Comes after the wait above, because a running worker could still be using what is taken down
    // here.
    CleanupSingletons();
    qv::RunAllResets();
    std::error_code ec;
    std::filesystem::remove_all(g_root + "/" + std::to_string(g_testNumber), ec);
  }
};

}  // namespace

const std::string& ConfigDir() { return g_config; }

// Lies inside the running test's numbered folder and is removed with it when the test ends.
std::string PeerFolder(const std::string& name) {
  return MakeDir(g_root + "/" + std::to_string(g_testNumber) + "/" + name);
}
const std::string& ProgramDir() { return g_program; }
const std::string& Output() { return g_output; }

std::string TakeOutput() {
  std::string out;
  out.swap(g_output);
  return out;
}

void WriteFile(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int FileMode(const std::string& path) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  // Keeps the read, write and execute bits, for example 0600; -1 stands for a failed query.
  return ec ? -1 : int(status.permissions() & std::filesystem::perms::all);
}

WindowRecorder::WindowRecorder(std::vector<int> answers)
    : answers_(std::move(answers)), previous_(qv::GetDialogDriver()) {
  qv::SetDialogDriver(this);
}

// Puts back the driver found at construction, so nested recorders have to end in reverse order.
WindowRecorder::~WindowRecorder() { qv::SetDialogDriver(previous_); }

bool WindowRecorder::Answer(HWND dialog, const qv::ShownDialog& shown) {
  // A further call for the same dialog takes the next answer but adds no second entry.
  if (dialog != last_) {
    last_ = dialog;
    SeenWindow w;
    w.caption = shown.caption;
    w.owner = GetWindow(dialog, GW_OWNER);
    for (const qv::ShownControl& c : shown.controls) {
      if (c.className == "Button") w.buttons.push_back(c.id);
      if (c.id == 0xFFFF) w.text = c.text;
    }
    seen.push_back(w);
  }
  // With the list used up, the window is left to the default answer.
  if (next_ >= answers_.size()) return false;
  int id = answers_[next_++];
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
  return true;
}

}  // namespace regtest

// The environment and the listener are not deleted here because GoogleTest takes ownership of
// both. They have to be registered before the tests run.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new regtest::Environment);
  ::testing::UnitTest::GetInstance()->listeners().Append(new regtest::FreshStart);
  return RUN_ALL_TESTS();
}
