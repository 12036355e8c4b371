// The Java tests' main: one Java virtual machine for the process, with the
// plug-in's classes and qvview's on its class path, and the tests' own
// add-in folder named to the plug-in.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/PluginFolder.h"
#include "platform/jri.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qv::SetAddInFolder(QV_JAVA_ADDIN_FOLDER);
  std::string error;
  if (!qv::StartJavaVM(QV_JAVA_CLASS_PATH, &error)) {
    std::fprintf(stderr, "test_java: %s\n", error.c_str());
    return 1;
  }
  return RUN_ALL_TESTS();
}
