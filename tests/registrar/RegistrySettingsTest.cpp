/*
 * Checks how settings are read from and written to a registry whose program keys end up in an ini
 * file below a configuration directory. The reading tests store raw bytes under a chosen type and
 * ask for the same value as a number or as text, so the handling of type and length shows
 * directly. The saving test goes the other way and looks at the file left on disk. The fixture
 * near the end lays out browser folders and the keys that point to them, then checks which folder
 * the search picks.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "registrar/RegistrySettings.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

const char kInternet[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// The byte count goes to the registry exactly as given, so the caller decides whether a text
// carries its closing zero. RegCreateKeyEx opens the key or makes it, and the first error code is
// what comes back.
LONG Store(HKEY root, const char* key, const char* name, DWORD type, const std::string& bytes) {
  HKEY k = nullptr;
  LONG rc = RegCreateKeyEx(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
  if (rc == ERROR_SUCCESS) {
    rc = RegSetValueEx(k, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
    RegCloseKey(k);
  }
  return rc;
}

TEST(RegistrySettingsTest, NumbersReadFromTextNumberAndRawValues) {
  const char key[] = "Software\\Zorvik\\Product Registration\\General";
  struct Row {
    DWORD type;
    std::string bytes;
    int value;
  };
  // Literals with inner zeros need the explicit length, or std::string would stop at the first
  // zero. Binary values are read low byte first and only four bytes count, so 01 02 03 04 05 gives
  // 0x04030201; no bytes give 0, and 257 bytes give -1. Text is parsed up to the first character
  // that does not fit, so " -42x" gives -42, and too large a number stops at 2147483647.
  const Row rows[] = {{REG_SZ, std::string("1\0", 2), 1},
                      {REG_DWORD, std::string("\x01\0\0\0", 4), 1},
                      {REG_BINARY, std::string("\x01\x00", 2), 1},
                      {REG_BINARY, std::string("\x02", 1), 2},
                      {REG_BINARY, "", 0},
                      {REG_BINARY, std::string("\x01\x02\x03\x04\x05", 5), 0x04030201},
                      {REG_DWORD, std::string("\xff\xff\xff\xff", 4), -1},
                      {REG_SZ, std::string("12345\0", 6), 12345},
                      {REG_SZ, std::string("\0", 1), 0},
                      {REG_SZ, std::string("abc\0", 4), 0},
                      {REG_SZ, std::string(" -42x\0", 6), -42},
                      {REG_SZ, std::string("99999999999\0", 12), 2147483647},
                      {REG_MULTI_SZ, std::string("1\0\0", 3), -1},
                      {REG_BINARY, std::string(257, '\x01'), -1}};
  for (const Row& r : rows) {
    ASSERT_EQ(Store(HKEY_CURRENT_USER, key, "n", r.type, r.bytes), ERROR_SUCCESS);
    EXPECT_EQ(GetRegInt(HKEY_CURRENT_USER, key, "n"), r.value) << r.type << " " << r.bytes.size();
  }
  // A missing value, key or section reads as -1, which a caller cannot tell from a stored DWORD of
  // ff ff ff ff.
  EXPECT_EQ(GetRegInt(HKEY_CURRENT_USER, key, "missing"), -1);
  EXPECT_EQ(GetRegInt(HKEY_CURRENT_USER, "Software\\Nothing", "n"), -1);
  EXPECT_EQ(LoadSettingInt("General", "missing"), -1);
}

TEST(RegistrySettingsTest, TextsUpToTheirFirstZeroAndNoLonger) {
  const char key[] = "Software\\Zorvik\\Product Registration\\General";
  ASSERT_EQ(Store(HKEY_CURRENT_USER, key, "t", REG_SZ, std::string("ab\0cd\0", 6)), ERROR_SUCCESS);
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, key, "t"), "ab");
  // No closing zero is stored here. 1023 characters still come back whole, while one more gives an
  // empty text and not the first 1023.
  ASSERT_EQ(Store(HKEY_CURRENT_USER, key, "t", REG_SZ, std::string(1023, 'x')), ERROR_SUCCESS);
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, key, "t").GetLength(), 1023);
  ASSERT_EQ(Store(HKEY_CURRENT_USER, key, "t", REG_SZ, std::string(1024, 'x')), ERROR_SUCCESS);
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, key, "t"), "");  // too long for the buffer
  // 0x31 is the character "1", so a reader that ignored the type would return "1".
  ASSERT_EQ(Store(HKEY_CURRENT_USER, key, "t", REG_DWORD, std::string("\x31\0\0\0", 4)), ERROR_SUCCESS);
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, key, "t"), "");  // not text
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, key, "missing"), "");
}

TEST(RegistrySettingsTest, SavingCreatesTheProgramsKeysPrivately) {
  EXPECT_EQ(SaveSettingInt("General", "n", 12345), 1);
  EXPECT_EQ(LoadSettingInt("General", "n"), 12345);
  EXPECT_EQ(LoadSetting("General", "n"), "12345");
  EXPECT_EQ(SaveSettingInt("Zorvik", "q10", -7), 1);
  EXPECT_EQ(LoadSettingInt("Zorvik", "q10"), -7);
  SaveSetting("General", "city", "New York");
  EXPECT_EQ(LoadSetting("General", "city"), "New York");
  std::string file = regtest::ConfigDir() + "/Zorvik/Product Registration.ini";
  // "city" was saved after "q10" but stands under [General], because values are grouped by section
  // and keep their saving order inside it.
  EXPECT_EQ(regtest::ReadFile(file), "[General]\nn=12345\ncity=New York\n[Zorvik]\nq10=-7\n");
  EXPECT_EQ(regtest::FileMode(file), 0600);
  EXPECT_EQ(regtest::FileMode(regtest::ConfigDir() + "/Zorvik"), 0700);
  // CreateSettingsKey makes "General" beside any section it is asked for.
  EXPECT_EQ(CreateSettingsKey("Other"), ERROR_SUCCESS);
  HKEY k = nullptr;
  // RegOpenKeyEx does not create keys, so success proves that CreateSettingsKey did.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Zorvik\\Product Registration\\Other", 0, KEY_READ, &k),
            ERROR_SUCCESS);
  RegCloseKey(k);
  // A section the store cannot name fails silently, and the number says so.
  EXPECT_EQ(SaveSettingInt("bad]section", "n", 1), 0);
  SaveSetting("bad]section", "n", "1");
  EXPECT_EQ(LoadSetting("bad]section", "n"), "");
}

TEST(RegistrySettingsTest, ProxySettingsFromTheEnvironmentUntilStored) {
  ::setenv("http_proxy", "http://127.0.0.1:3128/", 1);
  EXPECT_EQ(GetRegInt(HKEY_CURRENT_USER, kInternet, "ProxyEnable"), 1);
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kInternet, "ProxyServer"), "http=127.0.0.1:3128");
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kInternet, "AutoConfigURL"), "");
  EXPECT_EQ(GetRegString(HKEY_CLASSES_ROOT, ".htm", ""), "htmlfile");
  // The stored zero must win although http_proxy is still set.
  ASSERT_EQ(Store(HKEY_CURRENT_USER, kInternet, "ProxyEnable", REG_DWORD, std::string(4, '\0')), ERROR_SUCCESS);
  EXPECT_EQ(GetRegInt(HKEY_CURRENT_USER, kInternet, "ProxyEnable"), 0);
  ::unsetenv("http_proxy");
  // ProxyServer was not stored, so it vanishes with the variable: the environment is consulted at
  // the call, not remembered.
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kInternet, "ProxyServer"), "");
}

class NetscapeTest : public ::testing::Test {
 protected:
  // ASSERT_EQ needs a void function, and a failure leaves only this helper, not the test that
  // called it.
  static void Text(HKEY root, const std::string& key, const char* name, const std::string& text) {
    ASSERT_EQ(Store(root, key.c_str(), name, REG_SZ, text + '\0'), ERROR_SUCCESS);
  }
  static std::string Dir(const std::string& path) {
    std::string full = regtest::ConfigDir() + "/" + path;
    std::string step;
    // The loop includes full.size() so that the last folder is made too: "/c/ns3/ann" makes "/c",
    // "/c/ns3" and "/c/ns3/ann". For a folder that exists mkdir merely fails, which is ignored.
    for (size_t i = 0; i <= full.size(); ++i)
      if (i == full.size() || (full[i] == '/' && i > 0)) ::mkdir(full.substr(0, i).c_str(), 0700);
    return full;
  }
};

TEST_F(NetscapeTest, NoInstallationFindsNothing) { EXPECT_EQ(FindNetscapeUserDir("prefs.js"), ""); }

TEST_F(NetscapeTest, Navigator3) {
  std::string dir = Dir("ns3/ann");
  regtest::WriteFile(dir + "/prefs.js", "");
  Text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netscape Navigator\\Users", "CurrentUser", "ann");
  Text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netscape Navigator\\Users\\ann", "DirRoot", dir);
  EXPECT_EQ(FindNetscapeUserDir("prefs.js"), CString(dir + "/prefs.js"));
  // The keys still lead to the folder, but a file that is not in it gives an empty answer.
  EXPECT_EQ(FindNetscapeUserDir("bookmark.htm"), "");
}

TEST_F(NetscapeTest, Communicator4AndTheCacheOfTheFolder) {
  std::string users = Dir("Netscape/Users/ann");
  Dir("Netscape/Communicator/Program");
  regtest::WriteFile(users + "/prefs.js", "");
  regtest::WriteFile(users + "/bookmark.htm", "");
  Text(HKEY_CURRENT_USER, "Software\\Netscape\\Netscape Navigator\\biff", "CurrentUser", "ann");
  Text(HKEY_LOCAL_MACHINE, "Software\\Netscape\\Netscape Navigator", "CurrentVersion", "4.5 (en)");
  Text(HKEY_LOCAL_MACHINE, "Software\\Netscape\\Netscape Navigator\\4.5 (en)\\Main", "Install Directory",
       regtest::ConfigDir() + "/Netscape/Communicator/Program");
  EXPECT_EQ(FindNetscapeUserDir("prefs.js"), CString(users + "/prefs.js"));
  // The second file is found in the remembered folder even after the keys go.
  Text(HKEY_CURRENT_USER, "Software\\Netscape\\Netscape Navigator\\biff", "CurrentUser", "");
  EXPECT_EQ(FindNetscapeUserDir("bookmark.htm"), CString(users + "/bookmark.htm"));
  EXPECT_EQ(FindNetscapeUserDir("missing.txt"), "");
  // The failed search for missing.txt dropped the remembered folder, and with CurrentUser now
  // empty the keys cannot lead back to it.
  EXPECT_EQ(FindNetscapeUserDir("prefs.js"), "");  // the cache was emptied
}

TEST_F(NetscapeTest, NetcasterInstallationsLastFirst) {
  std::string a = Dir("A/Users/ann"), b = Dir("B/Users/ann");
  regtest::WriteFile(a + "/prefs.js", "");
  regtest::WriteFile(b + "/prefs.js", "");
  Text(HKEY_CURRENT_USER, "Software\\Netscape\\Netscape Navigator\\biff", "CurrentUser", "ann");
  // One install directory ends in "Communicator" and the other does not, yet both must lead to the
  // "Users/ann" folder below A or B.
  Text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netcaster\\1.0\\Main", "Install Directory",
       regtest::ConfigDir() + "/A/Communicator");
  Text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netcaster\\2.0\\Main", "Install Directory", regtest::ConfigDir() + "/B");
  EXPECT_EQ(FindNetscapeUserDir("prefs.js"), CString(b + "/prefs.js"));
  ::remove((b + "/prefs.js").c_str());
  // With the file gone from B, the search moves on to the 1.0 installation instead of giving up.
  EXPECT_EQ(FindNetscapeUserDir("prefs.js"), CString(a + "/prefs.js"));
}

}  // namespace
