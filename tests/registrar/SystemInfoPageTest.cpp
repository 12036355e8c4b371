/*
 * Runs the system information page as a modal dialog under scripted input and checks the controls
 * it shows, the wizard step it returns and the choice it stores. A test first sets the kernel
 * answer or the memory image it needs, then creates the script, and calls DoModal last. The pages
 * are short-lived, while the object from GetSystemInfo outlives them and carries the choice and
 * the machine's data from one visit to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PhysicalMemory.h"
#include "platform/WindowLayer.h"
#include "registrar/RegApp.h"
#include "registrar/SystemInfo.h"
#include "registrar/SystemInfoPage.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

// A firmware image with one good SMBIOS entry point and a Type 1
// structure naming the machine.
std::vector<std::pair<uint32_t, std::string>> MachineImage(const std::string& maker) {
  // The explicit lengths keep the embedded zero bytes, which would otherwise end the literals. One
  // zero ends each string, and a second one after "S9" ends the whole set.
  std::string table;
  table += std::string("\x01\x08\x01\x00\x01\x02\x00\x03", 8);
  table += maker + std::string("\0", 1) + "X1" + std::string("\0", 1) + "S9" + std::string("\0\0", 2);
  return qv::SmbiosImage(std::string("_SM_") + std::string(27, '\0'), table);
}

void UseKernel(const char* name, const char* release) {
  // The query runs after UseKernel has returned, so the lambda copies the two pointers. The texts
  // they point to must live on, as the literals passed here do.
  reg::SetKernelQueryForTest([=](CString* n, CString* r) {
    *n = name;
    *r = release;
    return true;
  });
}

TEST(SystemInfoPageTest, WithoutFirmwareDataTheMachineLabelsAreDisabled) {
  UseKernel("Linux", "6.1.0-18-amd64");
  regtest::ScriptRun run("window 2100\n");
  CSystemInfoPage page;
  page.DoModal();
  std::string entry = run.Entry(0);
  // Each pattern runs to the line's end, so "Operating System:" followed directly by a newline
  // also shows that this label is not disabled.
  for (const char* line : {"  2110 Static \"Manufacturer:\" disabled\n", "  2111 Static \"Machine Type and Model:\" disabled\n",
                           "  2112 Static \"Serial Number:\" disabled\n", "  2113 Static \"Operating System:\"\n",
                           "  2117 Static \"Linux V6.1 (Build 0)\"\n", "  2101 Button \"Yes\" checked\n"})
    EXPECT_NE(entry.find(line), std::string::npos) << line << entry;
  EXPECT_NE(regtest::Output().find("BiosProcessing: Failure-Accessing Bios is not possible\n"), std::string::npos);
}

TEST(SystemInfoPageTest, NoIsStoredAndShownAgainOnTheNextVisit) {
  UseKernel("Linux", "6.1.0");
  {
    regtest::ScriptRun run("window 2100\ncheck 2102 1\npress 2104\n");
    CSystemInfoPage page;
    page.DoModal();
    EXPECT_EQ(page.GetTransition().next, WizardStep::AdditionalInformation);
    EXPECT_FALSE(page.GetSend());
  }
  CSystemInfo* info = GetSystemInfo();
  EXPECT_FALSE(info->GetSendSystemInfo());
  // Answering No blanks the stored system name and version; the Yes of the third visit fills them
  // again.
  EXPECT_EQ(info->GetOSNameItem(), "");
  EXPECT_EQ(info->GetOSVersionItem(), "");
  // q2 and q3 are in the query as blanks, and no firmware pairs follow.
  std::string query = info->BuildQuery().c_str();
  EXPECT_NE(query.find("q2=%20&q3=%20"), std::string::npos) << query;
  EXPECT_EQ(query.find("q15"), std::string::npos) << query;
  {
    // Back and Next again: the page shows the stored choice.
    regtest::ScriptRun run("window 2100\npress 2103\n");
    CSystemInfoPage page;
    page.DoModal();
    EXPECT_EQ(page.GetTransition().next, WizardStep::Contact);
    EXPECT_NE(run.Entry(0).find("  2102 Button \"No\" checked\n"), std::string::npos) << run.Entry(0);
    EXPECT_FALSE(page.GetSend());
  }
  {
    regtest::ScriptRun run("window 2100\ncheck 2101 1\npress 2104\n");
    CSystemInfoPage page;
    page.DoModal();
  }
  EXPECT_TRUE(info->GetSendSystemInfo());
  EXPECT_EQ(info->GetOSNameItem(), "Linux");
  EXPECT_EQ(info->GetOSVersionItem(), "V6.1 (Build 0)");
}

TEST(SystemInfoPageTest, TheMachineIsReadOnceAndShown) {
  qv::SetPhysicalMemorySource(qv::PhysicalMemorySource::Image, MachineImage("ZORVIK"));
  // The second visit uses a new page, so its texts must come from what the first visit stored.
  for (int visit = 0; visit < 2; ++visit) {
    regtest::ScriptRun run("window 2100\npress 2104\n");
    CSystemInfoPage page;
    page.DoModal();
    std::string entry = run.Entry(0);
    for (const char* line : {"  2110 Static \"Manufacturer:\"\n", "  2114 Static \"ZORVIK\"\n", "  2115 Static \"X1\"\n",
                             "  2116 Static \"S9\"\n"})
      EXPECT_NE(entry.find(line), std::string::npos) << line << entry;
  }
  std::string out = regtest::Output();
  size_t first = out.find("BiosProcessing: Preparing to load pmemw.dll");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(out.find("BiosProcessing: Preparing to load pmemw.dll", first + 1), std::string::npos);
}

TEST(SystemInfoPageTest, EscapeIsIgnoredAndExitAsks) {
  // Escape must leave the page open for the close that follows. Button 1159 in window 1128 returns
  // to the page; after 2105 asks again, 1158 leaves for End.
  regtest::ScriptRun run("window 2100\nkey escape\nclose\nwindow 1128\npress 1159\nwindow 2100\npress 2105\nwindow 1128\npress 1158\n");
  CSystemInfoPage page;
  page.DoModal();
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(run.RemainingBlocks(), 0u);
  EXPECT_EQ(page.GetTransition().next, WizardStep::End);
}

}  // namespace
