#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>

namespace qvtest {

std::string MakeTempDir(const char* prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  char* made = ::mkdtemp(tmpl.data());
  if (!made) throw std::runtime_error("mkdtemp failed");
  return made;
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

void GlobalEnvironment::SetUp() {
  configDir_ = MakeTempDir("qvtest-config-");
  ::setenv("QUORVEX_CONFIG_HOME", configDir_.c_str(), 1);
}

void GlobalEnvironment::TearDown() { RemoveTree(configDir_); }

}  // namespace qvtest
