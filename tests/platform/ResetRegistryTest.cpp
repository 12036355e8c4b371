#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/ResetRegistry.h"

#include "platform/winuser.h"

namespace {

TEST(ResetRegistry, RunsInReverseOrderAndReplacesByName) {
  std::string log;
  qv::RegisterReset("test.a", [&] { log += "a"; });
  qv::RegisterReset("test.b", [&] { log += "b"; });
  qv::RegisterReset("test.a", [&] { log += "A"; });
  qv::RunAllResets();
  EXPECT_EQ(log, "bA");
  qv::UnregisterReset("test.a");
  qv::UnregisterReset("test.b");
  log.clear();
  qv::RunAllResets();
  EXPECT_EQ(log, "");
}

// A library the host may unload runs only its own resets at exit and takes
// them out of the registry before it goes: the resets of other modules (the
// platform's windows, the program's state) are left alone, and no reset of
// the unloaded code stays behind to be called later.
TEST(ResetRegistry, AnUnloadedLibraryRunsAndTakesOutOnlyItsOwnResets) {
  std::string log;
  qv::RegisterReset("test.program", [&] { log += "program "; });
  HWND w = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(w));
  void* library = ::dlopen(QV_RESET_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  auto start = reinterpret_cast<void (*)(int*)>(::dlsym(library, "QvResetModuleStart"));
  auto exit = reinterpret_cast<void (*)()>(::dlsym(library, "QvResetModuleExit"));
  ASSERT_TRUE(start && exit);
  int counter = 0;
  start(&counter);
  exit();  // the library's exit: its own resets only
  EXPECT_EQ(counter, 2);
  EXPECT_EQ(log, "");
  EXPECT_TRUE(IsWindow(w)) << "a library's exit destroyed a window of another module";
  ::dlclose(library);  // takes its resets out as it goes
  qv::RunAllResets();  // would call into the unloaded library if they stayed
  EXPECT_EQ(counter, 2);
  EXPECT_EQ(log, "program ");
  EXPECT_FALSE(IsWindow(w));
  qv::UnregisterReset("test.program");
}

}  // namespace
