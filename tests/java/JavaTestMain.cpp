// The Java tests' main: one Java virtual machine for the process, with the
// plug-in's classes and qvview's on its class path, and the tests' own
// add-in folder named to the plug-in.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/PluginFolder.h"
#include "platform/jri.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The plug-in reads and writes its settings in a folder of the run's
  // own, never the user's (the tests write the reader's permission).
  char folder[] = "/tmp/qv-java-config-XXXXXX";
  if (!::mkdtemp(folder)) {
    std::perror("test_java: mkdtemp");
    return 1;
  }
  ::setenv("QUORVEX_CONFIG_HOME", folder, 1);
  qv::SetAddInFolder(QV_JAVA_ADDIN_FOLDER);
  std::string error;
  if (!qv::StartJavaVM(QV_JAVA_CLASS_PATH, &error)) {
    std::fprintf(stderr, "test_java: %s\n", error.c_str());
    std::filesystem::remove_all(folder);
    return 1;
  }
  const int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(folder);
  return result;
}
