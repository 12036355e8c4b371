#include <gtest/gtest.h>

#include "registrar/SystemInfo.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

TEST(SystemInfoTest, KernelNameAndVersion) {
  struct Row {
    bool ok;
    const char* name;
    const char* release;
    const char* osName;
    const char* osVersion;
  };
  const Row rows[] = {{true, "Linux", "6.1.0", "Linux", "V6.1 (Build 0)"},
                      {true, "Linux", "6.1.0-18-amd64", "Linux", "V6.1 (Build 0)"},
                      {true, "Linux", "5.15.153.1-microsoft-standard", "Linux", "V5.15 (Build 153)"},
                      {true, "Linux", "4.19", "Linux", "V4.19 (Build 0)"},
                      {true, "Linux", "3", "Linux", "V3.0 (Build 0)"},
                      {true, "Linux", "2.6.70000", "Linux", "V2.6 (Build 4464)"},
                      {true, "Linux", "rc1", "Linux", ""},
                      {false, "Linux", "6.1.0", "", ""}};
  for (const Row& r : rows) {
    reg::SetKernelQueryForTest([&](CString* name, CString* release) {
      *name = r.name;
      *release = r.release;
      return r.ok;
    });
    EXPECT_EQ(GetOSName(), r.osName) << r.release;
    EXPECT_EQ(GetOSVersion(), r.osVersion) << r.release;
  }
  reg::SetKernelQueryForTest(nullptr);
  EXPECT_EQ(GetOSName(), "Linux");
  EXPECT_EQ(GetOSVersion().Left(1), "V");
}

TEST(SystemInfoTest, VersionText) { EXPECT_EQ(CSystemInfo::GetVersionText(), "KLV 2.11.991022 Zorvik registrar"); }

}  // namespace
