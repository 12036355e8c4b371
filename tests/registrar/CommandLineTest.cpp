/*
 * Feeds argument lists to CWinApp::ParseCommandLine with a CRegCommandLineInfo and checks where
 * each argument ends up. A known name=value option changes a value read back through the static
 * GetOption, an unknown one is printed, and a plain argument goes into m_plainArgs of that one
 * object. The option values outlive the object that parsed them, so a test that expects defaults
 * must read them before it parses.
 */
#include <gtest/gtest.h>

#include "registrar/RegCommandLineInfo.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

// The platform hands ParseParam each argument, options without their
// leading "/" or "-" (CWinApp::ParseCommandLine).
void Parse(CRegCommandLineInfo& info, std::initializer_list<const char*> args) {
  CWinApp app("registrar");
  // The first entry is the program's own name, which must not turn up among the plain arguments.
  std::vector<const char*> argv{"registrar"};
  argv.insert(argv.end(), args);
  app.SetCommandLine(int(argv.size()), argv.data());
  app.ParseCommandLine(info);
}

TEST(CommandLineTest, OptionsUnknownParametersAndPlainArguments) {
  CRegCommandLineInfo info;
  Parse(info, {"/Connect=NO", "-timeout", "/foo=bar", "prodA"});
  EXPECT_EQ(regtest::Output(), "Unknown Parameter: timeout\nUnknown Parameter: foo=bar\n");
  // Names match in any case and values are stored in lower case, so "NO" comes back as "no".
  EXPECT_EQ(CRegCommandLineInfo::GetOption(RegOption::Connect), "no");
  // "-timeout" has no "=", so it counts as unknown and the default stays.
  EXPECT_EQ(CRegCommandLineInfo::GetOption(RegOption::Timeout), "45");
  ASSERT_EQ(info.m_plainArgs.size(), 1u);
  EXPECT_EQ(info.m_plainArgs[0], "prodA");
}

TEST(CommandLineTest, DefaultsAndWhatEachOptionStores) {
  struct Row {
    RegOption option;
    const char* defaultValue;
    const char* argument;
    const char* stored;
  };
  const Row rows[] = {{RegOption::Lang, "NotSpecified", "/LANG=Deu", "deu"},
                      {RegOption::Debug, "No", "-debug=YES", "yes"},
                      {RegOption::Connect, "Yes", "/connect=DirectIP", "directip"},
                      {RegOption::Timeout, "45", "/TimeOut=10", "10"},
                      {RegOption::SplashDelay, "6", "/splashdelay=0", "0"},
                      {RegOption::ThankYou, "No", "/thankyou=Yes", "yes"},
                      {RegOption::JavaConnect, "No", "/javaconnect=Yes", "yes"},
                      {RegOption::RegressionTest, "No", "/REGRESSIONTEST=YeS", "yes"}};
  // All defaults are read before the first parse. They keep their capitals ("No"), while a given
  // value would read "no".
  for (const Row& r : rows) EXPECT_EQ(CRegCommandLineInfo::GetOption(r.option), r.defaultValue);
  EXPECT_FALSE(CRegCommandLineInfo::IsRegressionTest());
  for (const Row& r : rows) {
    CRegCommandLineInfo info;
    Parse(info, {r.argument});
    EXPECT_EQ(CRegCommandLineInfo::GetOption(r.option), r.stored) << r.argument;
  }
  EXPECT_TRUE(CRegCommandLineInfo::IsRegressionTest());
  EXPECT_EQ(regtest::Output(), "");
}

TEST(CommandLineTest, TheLastOfTwoWinsAndOddFormsChangeNothing) {
  CRegCommandLineInfo info;
  Parse(info, {"/timeout=10", "/timeout=20", "/lang=NotSpecified", "/=x", "/", "-connect=a=b", "/connect=", "a", "b"});
  EXPECT_EQ(CRegCommandLineInfo::GetOption(RegOption::Timeout), "20");
  // Given values are in lower case, so this is not the default's spelling.
  EXPECT_EQ(CRegCommandLineInfo::GetOption(RegOption::Lang), "notspecified");
  EXPECT_EQ(CRegCommandLineInfo::GetOption(RegOption::Connect), "");
  // "-connect=a=b" is not reported, so a second "=" is allowed in a value. "/=x" has an empty
  // name, and "/" leaves an empty parameter.
  EXPECT_EQ(regtest::Output(), "Unknown Parameter: =x\nUnknown Parameter: \n");
  EXPECT_EQ(info.m_plainArgs, (std::vector<CString>{"a", "b"}));
}

TEST(CommandLineTest, ManyAndLongArgumentsAreKept) {
  CRegCommandLineInfo info;
  std::vector<std::string> args;
  for (int i = 0; i < 500; ++i) args.push_back("product" + std::to_string(i));
  args.push_back("/lang=" + std::string(100000, 'X'));
  std::vector<const char*> argv{"registrar"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  CWinApp app("registrar");
  app.SetCommandLine(int(argv.size()), argv.data());
  app.ParseCommandLine(info);
  EXPECT_EQ(info.m_plainArgs.size(), 500u);
  // Equality over the full length shows that the value is neither cut nor left in capitals.
  EXPECT_EQ(CRegCommandLineInfo::GetOption(RegOption::Lang), CString(std::string(100000, 'x')));
}

}  // namespace
