#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Profile.h"
#include "platform/ResetRegistry.h"
#include "platform/winreg.h"
#include "tests/support/TestEnvironment.h"

namespace {

const char kGeneral[] = "Software\\Zorvik\\Product Registration\\General";
const char kInternet[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Mode(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Each test gets its own settings folder and no proxy variables.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::getenv("QUORVEX_CONFIG_HOME");
    dir_ = qvtest::MakeTempDir("qvtest-reg-");
    ::setenv("QUORVEX_CONFIG_HOME", dir_.c_str(), 1);
    for (const char* v : {"http_proxy", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
  }
  void TearDown() override {
    for (const char* v : {"http_proxy", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
    ::setenv("QUORVEX_CONFIG_HOME", saved_.c_str(), 1);
    qvtest::RemoveTree(dir_);
  }

  static LONG Set(HKEY root, const char* key, const char* name, DWORD type, const std::string& bytes) {
    HKEY k = nullptr;
    LONG rc = RegCreateKeyEx(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &k, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueEx(k, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
    RegCloseKey(k);
    return rc;
  }
  static LONG SetText(HKEY root, const char* key, const char* name, const std::string& text) {
    return Set(root, key, name, REG_SZ, std::string(text.c_str(), text.size() + 1));
  }
  // The value's type and bytes, or the error.
  static LONG Get(HKEY root, const char* key, const char* name, DWORD* type, std::string* bytes) {
    HKEY k = nullptr;
    LONG rc = RegOpenKeyEx(root, key, 0, KEY_QUERY_VALUE, &k);
    if (rc != ERROR_SUCCESS) return rc;
    DWORD size = 0;
    rc = RegQueryValueEx(k, name, nullptr, type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
      bytes->assign(size, '\0');
      rc = RegQueryValueEx(k, name, nullptr, type, reinterpret_cast<BYTE*>(bytes->data()), &size);
    }
    RegCloseKey(k);
    return rc;
  }
  static std::string Text(HKEY root, const char* key, const char* name) {
    DWORD type = 0;
    std::string bytes;
    if (Get(root, key, name, &type, &bytes) != ERROR_SUCCESS) return "(missing)";
    if (type != REG_SZ) return "(type " + std::to_string(type) + ")";
    return bytes.substr(0, bytes.size() - 1);
  }
  static std::vector<std::string> SubKeys(HKEY root, const char* key) {
    std::vector<std::string> names;
    HKEY k = nullptr;
    if (RegOpenKeyEx(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return {"(missing)"};
    char name[256];
    for (DWORD i = 0;; ++i) {
      DWORD size = sizeof name;
      if (RegEnumKeyEx(k, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.push_back(std::string(name, size));
    }
    RegCloseKey(k);
    return names;
  }
  std::string AppFile() const { return dir_ + "/Zorvik/Product Registration.ini"; }

  std::string dir_, saved_;
};

TEST_F(RegistryTest, ApplicationKeysLiveInTheApplicationsSettingsFile) {
  HKEY k = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kGeneral, 0, const_cast<char*>("CString"), REG_OPTION_NON_VOLATILE,
                           KEY_WRITE, nullptr, &k, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  const char city[] = "New York";
  ASSERT_EQ(RegSetValueEx(k, "city", 0, REG_SZ, reinterpret_cast<const BYTE*>(city), sizeof city), ERROR_SUCCESS);
  RegCloseKey(k);
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\Zorvik\\Product Registration\\Zorvik", "q10", "9"), ERROR_SUCCESS);
  EXPECT_EQ(ReadFile(AppFile()), "[General]\ncity=New York\n[Zorvik]\nq10=9\n");
  EXPECT_EQ(Mode(AppFile()), 0600);
  EXPECT_EQ(Mode(dir_ + "/Zorvik"), 0700);

  // The profile calls read the same file.
  SetProfileKey("Zorvik", "Product Registration");
  EXPECT_EQ(GetProfileString("General", "city"), "New York");
  SetProfileKey("Zorvik", "NPQUORVX");

  // Keys and names compare without regard to case, also in file names.
  EXPECT_EQ(Text(HKEY_CURRENT_USER, "SOFTWARE\\zorvik\\product registration\\general", "CITY"), "New York");
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "software\\ZORVIK\\Product Registration\\General", 0, nullptr, 0,
                           KEY_READ, nullptr, &k, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(k);
  EXPECT_EQ(SubKeys(HKEY_CURRENT_USER, "Software\\Zorvik\\Product Registration"),
            (std::vector<std::string>{"General", "Zorvik"}));
  EXPECT_EQ(SubKeys(HKEY_CURRENT_USER, "Software\\Zorvik"), (std::vector<std::string>{"Product Registration"}));
  EXPECT_EQ(SubKeys(HKEY_CURRENT_USER, "Software"), (std::vector<std::string>{"Microsoft", "Zorvik"}));
}

TEST_F(RegistryTest, OtherKeysLiveInTheirHivesFile) {
  ASSERT_EQ(SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netscape Navigator\\Users", "CurrentUser", "ann"),
            ERROR_SUCCESS);
  ASSERT_EQ(SetText(HKEY_CLASSES_ROOT, ".htm", "", "NetscapeMarkup"), ERROR_SUCCESS);
  // A maker or application name that cannot be a file name stays in the hive.
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\a/b\\c", "x", "1"), ERROR_SUCCESS);
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\..\\c", "x", "2"), ERROR_SUCCESS);
  EXPECT_EQ(ReadFile(dir_ + "/registry/HKLM.ini"), "[SOFTWARE\\Netscape\\Netscape Navigator\\Users]\nCurrentUser=ann\n");
  EXPECT_EQ(ReadFile(dir_ + "/registry/HKCR.ini"), "[.htm]\n@=NetscapeMarkup\n");
  EXPECT_EQ(ReadFile(dir_ + "/registry/HKCU.ini"), "[Software\\a/b\\c]\nx=1\n[Software\\..\\c]\nx=2\n");
  EXPECT_EQ(Mode(dir_ + "/registry"), 0700);
  EXPECT_EQ(Mode(dir_ + "/registry/HKLM.ini"), 0600);
  EXPECT_EQ(Text(HKEY_CURRENT_USER, "Software\\a/b\\c", "x"), "1");
  EXPECT_EQ(SubKeys(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape"), (std::vector<std::string>{"Netscape Navigator"}));
  EXPECT_EQ(SubKeys(HKEY_LOCAL_MACHINE, ""), (std::vector<std::string>{"SOFTWARE"}));
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, ".htm", nullptr), "NetscapeMarkup");
}

TEST_F(RegistryTest, EveryNameAndTextReadsBackAsWritten) {
  const std::string texts[] = {"",
                               "plain",
                               "C:\\Program Files\\Zorvik\\",
                               "two\r\nlines\n",
                               " leading and trailing ",
                               "\ttab",
                               "dword:00000001",
                               "hex:01,02",
                               "hex(7):00",
                               "a=b;c#d[e]",
                               "\\x41 is not an escape here",
                               "@",
                               std::string("\x80\xe9\xff\x01\x7f", 5),
                               std::string("nul\0inside", 10)};
  const std::string names[] = {"plain", "with=equals", "@", "[bracket", ";semi", "#hash", " blank ", "back\\slash",
                               "new\nline", "x"};
  for (size_t i = 0; i < std::size(texts); ++i) {
    const std::string& name = names[i % std::size(names)];
    ASSERT_EQ(SetText(HKEY_CURRENT_USER, kGeneral, name.c_str(), texts[i]), ERROR_SUCCESS) << i;
    ASSERT_EQ(SetText(HKEY_LOCAL_MACHINE, "Hive\\Key", name.c_str(), texts[i]), ERROR_SUCCESS) << i;
    DWORD type = 0;
    std::string bytes;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      ASSERT_EQ(Get(root, root == HKEY_CURRENT_USER ? kGeneral : "Hive\\Key", name.c_str(), &type, &bytes),
                ERROR_SUCCESS)
          << i;
      EXPECT_EQ(type, REG_SZ) << i;
      EXPECT_EQ(bytes, texts[i] + '\0') << i;
    }
  }
  // Every name written above is still there with its last text, and the
  // default value (empty name) is apart from the value named "@".
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, kGeneral, "", "default"), ERROR_SUCCESS);
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kGeneral, ""), "default");
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kGeneral, "@"), std::string("\x80\xe9\xff\x01\x7f", 5));
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kGeneral, "with=equals"), "@");
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kGeneral, "plain"), "\\x41 is not an escape here");
  // A text is a name=value line; only its backslashes are doubled.
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, kGeneral, "path", "C:\\Zorvik\\"), ERROR_SUCCESS);
  EXPECT_NE(ReadFile(AppFile()).find("\npath=C:\\\\Zorvik\\\\\n"), std::string::npos) << ReadFile(AppFile());
}

TEST_F(RegistryTest, NumbersAndRawBytesKeepTheirType) {
  struct Row {
    DWORD type;
    std::string bytes;
    const char* line;
  };
  const Row rows[] = {{REG_DWORD, std::string("\x39\x30\0\0", 4), "n=dword:00003039"},
                      {REG_DWORD, std::string("\xff\xff\xff\xff", 4), "n=dword:ffffffff"},
                      {REG_DWORD, std::string("\x01\x00", 2), "n=hex(4):01,00"},
                      {REG_BINARY, std::string("\x01\x00", 2), "n=hex:01,00"},
                      {REG_BINARY, "", "n=hex:"},
                      {REG_MULTI_SZ, std::string("a\0b\0\0", 5), "n=hex(7):61,00,62,00,00"},
                      {REG_NONE, "z", "n=hex(0):7a"},
                      {0x1234, "y", "n=hex(1234):79"}};
  for (const Row& r : rows) {
    ASSERT_EQ(Set(HKEY_CURRENT_USER, kGeneral, "n", r.type, r.bytes), ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(AppFile()), std::string("[General]\n") + r.line + "\n");
    DWORD type = 99;
    std::string bytes;
    ASSERT_EQ(Get(HKEY_CURRENT_USER, kGeneral, "n", &type, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, r.type) << r.line;
    EXPECT_EQ(bytes, r.bytes) << r.line;
  }
}

TEST_F(RegistryTest, QueriesAnswerSizesAndRefuseShortBuffers) {
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, kGeneral, "zip", "02134"), ERROR_SUCCESS);
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kGeneral, 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueEx(k, "zip", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  char buffer[6] = "xxxxx";
  size = 5;
  EXPECT_EQ(RegQueryValueEx(k, "zip", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_STREQ(buffer, "xxxxx");  // untouched
  EXPECT_EQ(RegQueryValueEx(k, "missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueEx(k, "zip", nullptr, &type, reinterpret_cast<BYTE*>(buffer), nullptr),
            ERROR_INVALID_PARAMETER);
  // A handle opened for reading cannot write, and a closed handle is gone.
  EXPECT_EQ(RegSetValueEx(k, "zip", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueEx(k, "zip", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueEx(reinterpret_cast<HKEY>(uintptr_t(12345)), "zip", nullptr, &type, nullptr, &size),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Zorvik\\Product Registration\\Nothing", 0, KEY_READ, &k),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(k, nullptr);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\bad]name", 0, KEY_READ, &k), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Set(HKEY_CURRENT_USER, kGeneral, "big", REG_BINARY, std::string((1u << 20) + 1, 'x')),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Set(HKEY_CURRENT_USER, kGeneral, std::string(16384, 'n').c_str(), REG_SZ, "x"), ERROR_INVALID_PARAMETER);
  std::string deep;
  for (int i = 0; i < 513; ++i) deep += "k\\";
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, deep.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, std::string(256, 'k').c_str(), 0, KEY_READ, &k), ERROR_INVALID_PARAMETER);
  // Deleting a value.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kGeneral, 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(k, "zip"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(k, "zip"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);
  EXPECT_EQ(ReadFile(AppFile()), "[General]\n");
}

TEST_F(RegistryTest, TheEnvironmentSuppliesBrowserSettingsUntilTheStoreHoldsThem) {
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, ".htm", ""), "htmlfile");
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kInternet, "ProxyServer"), "(missing)");
  DWORD type = 0;
  std::string bytes;
  EXPECT_EQ(Get(HKEY_CURRENT_USER, kInternet, "ProxyEnable", &type, &bytes), ERROR_FILE_NOT_FOUND);

  struct Row {
    const char* http;
    const char* all;
    const char* server;  // null: nothing
  };
  const Row rows[] = {{"http://127.0.0.1:3128/", nullptr, "http=127.0.0.1:3128"},
                      {"proxy.example:8080", nullptr, "http=proxy.example:8080"},
                      {"http://user:secret@proxy.example", nullptr, "http=proxy.example"},
                      {nullptr, "socks4://127.0.0.1:1080", "socks=127.0.0.1:1080"},
                      {nullptr, "SOCKS://gate.example", "socks=gate.example"},
                      {nullptr, "socks5://127.0.0.1:1080", nullptr},
                      {nullptr, "127.0.0.1:1080", nullptr},
                      {"http://a:1/", "socks4://b:2", "http=a:1;socks=b:2"},
                      {"https://secure.example:443", nullptr, nullptr},
                      {"http://bad host:1", nullptr, nullptr},
                      {"http://a:0", nullptr, nullptr},
                      {"http://a:70000", nullptr, nullptr},
                      {"http://[::1]:3128", nullptr, nullptr},
                      {"", "", nullptr}};
  for (const Row& r : rows) {
    r.http ? ::setenv("http_proxy", r.http, 1) : ::unsetenv("http_proxy");
    r.all ? ::setenv("all_proxy", r.all, 1) : ::unsetenv("all_proxy");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, kInternet, "ProxyServer"), r.server ? r.server : "(missing)")
        << (r.http ? r.http : "") << " " << (r.all ? r.all : "");
    LONG rc = Get(HKEY_CURRENT_USER, kInternet, "ProxyEnable", &type, &bytes);
    if (r.server) {
      EXPECT_EQ(rc, ERROR_SUCCESS);
      EXPECT_EQ(type, REG_DWORD);
      EXPECT_EQ(bytes, std::string("\x01\0\0\0", 4));
    } else {
      EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
    }
  }
  ::unsetenv("all_proxy");
  ::setenv("ALL_PROXY", "socks4://c:3", 1);
  ::setenv("http_proxy", "http://127.0.0.1:3128/", 1);
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kInternet, "ProxyServer"), "http=127.0.0.1:3128;socks=c:3");
  EXPECT_EQ(SubKeys(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion"),
            (std::vector<std::string>{"Internet Settings"}));

  // A stored value wins over the environment.
  ASSERT_EQ(Set(HKEY_CURRENT_USER, kInternet, "ProxyEnable", REG_DWORD, std::string(4, '\0')), ERROR_SUCCESS);
  ASSERT_EQ(Get(HKEY_CURRENT_USER, kInternet, "ProxyEnable", &type, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(bytes, std::string(4, '\0'));
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kInternet, "ProxyServer"), "http=127.0.0.1:3128;socks=c:3");
  ASSERT_EQ(SetText(HKEY_CLASSES_ROOT, ".htm", "", ""), ERROR_SUCCESS);
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, ".htm", ""), "");
}

TEST_F(RegistryTest, UnreadableOrHostileFilesAreSurvived) {
  // Lines a person might write by hand, and noise.
  std::string folder = dir_ + "/Zorvik";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  std::ofstream(AppFile(), std::ios::binary)
      << "garbage without equals\n[General\n ; comment\n[General]\n  spaced  =  value  \r\nn=dword:zz\n"
         "h=hex:1,2\nt=hex(:00\nv=hex(12\nu=hex(1):41\n\xff\xfe=\x01\n=novalue\n[]\nlost=1\n";
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kGeneral, "spaced"), "value");
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kGeneral, "n"), "dword:zz");
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kGeneral, "h"), "hex:1,2");
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kGeneral, "t"), "hex(:00");
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kGeneral, "v"), "hex(12");
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kGeneral, "u"), "hex(1):41");
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kGeneral, "\xff\xfe"), "\x01");
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kGeneral, "lost"), "(missing)");  // in a section without a name
  // Writing keeps the lines it does not understand, and makes the folder private.
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, kGeneral, "spaced", "new"), ERROR_SUCCESS);
  std::string after = ReadFile(AppFile());
  EXPECT_NE(after.find("garbage without equals\n"), std::string::npos);
  EXPECT_NE(after.find("spaced=new\n"), std::string::npos);
  EXPECT_EQ(Mode(folder), 0700);
  EXPECT_EQ(Mode(AppFile()), 0600);

  // Random bytes read as something or nothing, never crash.
  std::mt19937 rng(36);
  for (int i = 0; i < 100; ++i) {
    std::string noise;
    for (int n = 0; n < 400; ++n) noise += char(rng() % 256);
    std::ofstream(AppFile(), std::ios::binary | std::ios::trunc) << noise;
    Text(HKEY_CURRENT_USER, kGeneral, "x");
    SubKeys(HKEY_CURRENT_USER, "Software\\Zorvik\\Product Registration");
  }
  // A file too large to be settings is neither read nor overwritten.
  {
    std::ofstream big(AppFile(), std::ios::binary | std::ios::trunc);
    big << "[General]\nx=1\n";
    std::string filler(1 << 20, '#');
    filler.back() = '\n';
    for (int i = 0; i < 17; ++i) big << filler;
  }
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kGeneral, "x"), "(missing)");
  EXPECT_EQ(SetText(HKEY_CURRENT_USER, kGeneral, "x", "2"), ERROR_CANTWRITE);
  EXPECT_GT(ReadFile(AppFile()).size(), 16u << 20);
}

TEST_F(RegistryTest, WritersOnSeveralThreadsLoseNothing) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 25; ++i) {
        std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
        SetText(HKEY_CURRENT_USER, kGeneral, name.c_str(), name);
      }
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 25; ++i) {
      std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
      EXPECT_EQ(Text(HKEY_CURRENT_USER, kGeneral, name.c_str()), name);
    }
}

}  // namespace
