// Proxy discovery: the browser that owns web pages, Netscape's
// "prefs.js", Internet Explorer's settings, and autoconfiguration scripts
// fetched from a scripted peer and read for their return values.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "registrar/HttpExchange.h"
#include "registrar/ProxyDiscovery.h"
#include "tests/registrar/NetworkTestSupport.h"

namespace regtest {
namespace {

using qvtest::PeerConnection;
using qvtest::ScriptedPeer;

// Registry key under HKEY_CURRENT_USER that holds the three Internet Explorer values these tests
// store and delete.
const char kInternet[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Writes raw bytes as one registry value, creating the key if it is not there yet. The ASSERT
// macros return from the enclosing function, which is why this is a void helper; after a failed
// assertion the calling test still goes on.
void Store(HKEY root, const char* key, const char* name, DWORD type, const std::string& bytes) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyEx(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(k, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(k);
}

void Text(HKEY root, const char* key, const char* name, const std::string& text) {
  // A REG_SZ value's size counts its terminating zero, so the zero is appended here to become part
  // of the bytes that are stored.
  Store(root, key, name, REG_SZ, text + '\0');
}

void Number(const char* name, DWORD value) {
  // A REG_DWORD is four bytes in memory order, so the value is copied byte for byte and not
  // formatted as text.
  Store(HKEY_CURRENT_USER, kInternet, name, REG_DWORD, std::string(reinterpret_cast<const char*>(&value), 4));
}

// Puts the Internet Explorer values back to "not stored". The rows of a table share one test and
// so one registry, and without this a ProxyServer from one row would still be there in the next. A
// missing key means there is nothing to delete, and the result of each delete is ignored because a
// value may be absent.
void ClearInternetSettings() {
  HKEY k = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kInternet, 0, KEY_WRITE, &k) != ERROR_SUCCESS) return;
  for (const char* name : {"ProxyEnable", "ProxyServer", "AutoConfigURL"}) RegDeleteValue(k, name);
  RegCloseKey(k);
}

// Netscape owns web pages and its profile folder holds this "prefs.js".
std::string UseNetscape(const std::string& prefs) {
  std::string dir = PeerFolder("netscape");
  // The empty value name is the key's default value, which names the document type that owns
  // ".htm". It is in lower case here and in mixed case in a test below; both must be recognised as
  // Netscape.
  Text(HKEY_CLASSES_ROOT, ".htm", "", "netscapemarkup");
  // CurrentUser holds the name of the subkey to look in, and that subkey's DirRoot leads to the
  // folder with "prefs.js". The two entries have to agree on the name.
  Text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netscape Navigator\\Users", "CurrentUser", "ann");
  Text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netscape Navigator\\Users\\ann", "DirRoot", dir);
  WriteFile(dir + "/prefs.js", prefs);
  return dir;
}

// Builds one preference line. The value goes in as it stands, so a text has to bring its own
// quotes: "1" gives a bare 1, while "\"s\"" gives a quoted s.
std::string Pref(const char* name, const std::string& value) {
  return std::string("user_pref(\"") + name + "\", " + value + ");\r\n";
}

const char* TypeName(ConnectionType t) {
  switch (t) {
    case ConnectionType::Direct: return "Direct";
    case ConnectionType::AutoconfigUrl: return "Autoconfig URL";
    case ConnectionType::Socks: return "Socks";
    case ConnectionType::Proxy: return "Proxy";
    // Leaves the switch for the return below, which also serves any value that is not an
    // enumerator.
    case ConnectionType::Undetermined: break;
  }
  return "Undetermined";
}

// Runs the detection on fresh settings and flattens the result to one string a table row can
// state, such as "Proxy proxy.test:3128" or plain "Direct". An exception passes through to the
// caller, which is what the tests that wrap this in Failure rely on.
std::string Detected() {
  CConnectionSettings s;
  DetectConnectionType(s);
  std::string out = TypeName(s.type);
  if (s.type == ConnectionType::Proxy) out += " " + (s.proxyHost + ":" + s.proxyPort).str();
  if (s.type == ConnectionType::Socks) out += " " + (s.socksHost + ":" + s.socksPort).str();
  if (s.type == ConnectionType::AutoconfigUrl) out += " " + s.autoConfigUrl.str();
  return out;
}

// Turns the outcome of a step into text: the message of a CRegException, or "no failure" when the
// step returns. The exception is thrown as a pointer, so the text is copied out before Delete,
// after which the object must not be used. Other exception types are not caught here.
std::string Failure(const std::function<void()>& step) {
  try {
    step();
  } catch (CRegException* e) {
    std::string text = e->GetText().str();
    e->Delete();
    return text;
  }
  return "no failure";
}

TEST(ProxyDiscoveryTest, PreferenceLinesAndPrefixes) {
  const struct {
    const char* line;
    const char* name;
    const char* value;
  } rows[] = {
      {"user_pref(\"network.proxy.http\", \"proxy.example\");", "network.proxy.http", "proxy.example"},
      {"USER_PREF(\"NETWORK.PROXY.HTTP_PORT\", 3128);", "network.proxy.http_port", "3128"},
      {"user_pref(\"network.proxy.autoconfig_url\", \"http://pac.test/p.pac\");", "network.proxy.autoconfig_url",
       "pac.test/p.pac"},
      {"user_pref(\"network.proxy.http\" \"x\");", "network.proxy.http", ""},
      {"user_pref(\"network.proxy.ftp\", \"x\");", "network.proxy.http", ""},
      {"user_pref(\"network.proxy.http\", \"HTTP:\\\\\\\\h\");", "network.proxy.http", "\\\\h"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(ExtractPrefValue(r.line, r.name), CString(r.value));
  }
  EXPECT_EQ(StripHttpPrefix("HtTp://a/b"), CString("a/b"));
  EXPECT_EQ(StripHttpPrefix("http:\\\\a"), CString("a"));
  EXPECT_EQ(StripHttpPrefix("https://a"), CString("https://a"));
  EXPECT_EQ(StripHttpPrefix("http:/"), CString("http:/"));
}

// Shows how the preferences combine. Type 1 uses the proxy host and port, type 2 the script
// address, and types 0 and 3 give Direct even when a proxy host is present. With no type at all a
// SOCKS host is enough, and its port falls back to 1080.
TEST(ProxyDiscoveryTest, NetscapePreferencesTable) {
  const struct {
    const char* name;
    std::string prefs;
    const char* detected;
  } rows[] = {
      {"type 1 with an http proxy",
       Pref("network.proxy.type", "1") + Pref("network.proxy.http", "\"proxy.test\"") +
           Pref("network.proxy.http_port", "3128"),
       "Proxy proxy.test:3128"},
      {"type 0 with a proxy host", Pref("network.proxy.type", "0") + Pref("network.proxy.http", "\"proxy.test\""),
       "Direct"},
      {"only a SOCKS host", Pref("network.hosts.socks_server", "\"socks.test\""), "Socks socks.test:1080"},
      {"SOCKS host and port", Pref("network.hosts.socks_server", "\"s\"") + Pref("network.hosts.socks_serverport", "9"),
       "Socks s:9"},
      {"type 2", Pref("network.proxy.type", "2") + Pref("network.proxy.autoconfig_url", "\"http://pac.test/p.pac\""),
       "Autoconfig URL pac.test/p.pac"},
      {"type 3", Pref("network.proxy.type", "3") + Pref("network.proxy.http", "\"h\""), "Direct"},
      {"nothing", "// no preferences\n", "Direct"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Every row writes to the same folder; WriteFile truncates, so nothing of the previous row's
    // preferences remains.
    UseNetscape(r.prefs);
    EXPECT_EQ(Detected(), r.detected);
  }
  EXPECT_TRUE(HasLine("Default browser: Netscape"));
  EXPECT_TRUE(HasLine("Parsing prefs.js"));
}

TEST(ProxyDiscoveryTest, NetscapeWithoutItsFilesOrWithAnUnreadableOne) {
  Text(HKEY_CLASSES_ROOT, ".htm", "", "NetscapeMarkup");
  // Netscape owns ".htm" here but no user or profile folder is stored, so the search ends before
  // any file is read.
  EXPECT_EQ(Failure([] { Detected(); }), "Netscape's network settings could not be found. ");
  std::string dir = UseNetscape("");
  std::filesystem::remove(dir + "/prefs.js");
  // A directory in place of the file makes reading fail with EISDIR for any user, root included,
  // which taking away read permission would not do.
  std::filesystem::create_directory(dir + "/prefs.js");
  // Drops what the first failure wrote, so the output captured from here on belongs to the second
  // attempt.
  TakeOutput();
  std::string text = Failure([] { Detected(); });
  EXPECT_EQ(text, std::string(std::strerror(EISDIR)) + " ");
  EXPECT_TRUE(HasLine("ProductRegistration CException (2) for doPost:" + std::string(std::strerror(EISDIR))));
}

TEST(ProxyDiscoveryTest, NoBrowserForWebPages) {
  // An empty default value for ".htm" names no owner and must end in an error, not in a fallback
  // browser.
  Text(HKEY_CLASSES_ROOT, ".htm", "", "");
  EXPECT_EQ(Failure([] { Detected(); }), "Your default Internet browser could not be determined. ");
}

TEST(ProxyDiscoveryTest, InternetExplorerSettingsTable) {
  const struct {
    const char* name;
    int enable;  // -1: not stored
    const char* server;
    const char* autoConfig;
    const char* detected;
  } rows[] = {
      {"nothing stored", -1, "", "", "Direct"},
      {"autoconfiguration without ProxyEnable", -1, "", "http://pac.test/p.pac", "Direct"},
      {"disabled with autoconfiguration", 0, "h:1", "http://pac.test/p.pac", "Autoconfig URL http://pac.test/p.pac"},
      {"disabled", 0, "h:1", "", "Direct"},
      {"one server", 1, "http://h.test:3128", "", "Proxy h.test:3128"},
      {"one server without port", 1, "h.test", "", "Proxy h.test:80"},
      {"http and socks", 1, "ftp=f:1;http=web.test:8080;socks=s.test", "", "Proxy web.test:8080"},
      {"socks only", 1, "SOCKS=s.test", "", "Socks s.test:1080"},
      {"manual wins over autoconfiguration", 1, "http=w:1", "http://pac.test/p.pac", "Proxy w:1"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ClearInternetSettings();
    if (r.enable >= 0) Number("ProxyEnable", DWORD(r.enable));
    // An empty string in a row means that the value is left out of the registry, not that it is
    // stored empty.
    if (*r.server) Text(HKEY_CURRENT_USER, kInternet, "ProxyServer", r.server);
    if (*r.autoConfig) Text(HKEY_CURRENT_USER, kInternet, "AutoConfigURL", r.autoConfig);
    EXPECT_EQ(Detected(), r.detected);
  }
  // Nothing in this test sets the owner of ".htm", so this is the browser found in the state every
  // test starts from.
  EXPECT_TRUE(HasLine("Default browser: Internet Explorer"));
}

// The keyword counts as "return" or "RETURN" but not as "Return", and a quote that is not closed
// gives no entry. In the second row the first return already takes the double-quoted text further
// on, which uses up the second return and leaves one entry instead of two.
TEST(ProxyDiscoveryTest, ScriptReturnValuesTable) {
  const struct {
    const char* script;
    std::vector<const char*> entries;
  } rows[] = {
      {"function F(u,h){ return \"PROXY a:1; DIRECT\"; }", {"PROXY a:1; DIRECT"}},
      // A double quote anywhere after a return is taken before a single one.
      {"if (x) return 'DIRECT'; else return \"SOCKS s:2\";", {"SOCKS s:2"}},
      {"return 'DIRECT'; return 'SOCKS s:2';", {"DIRECT", "SOCKS s:2"}},
      {"RETURN \"PROXY u\";", {"PROXY u"}},
      {"Return \"x\";", {}},
      {"return \"unclosed", {}},
      {"", {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.script);
    std::vector<CString> got = ScriptReturnValues(r.script);
    std::vector<CString> expected(r.entries.begin(), r.entries.end());
    EXPECT_EQ(got, expected);
  }
}

// The script served by a scripted peer, fetched through the settings.
struct Fetched {
  std::string request;
  // Stays Undetermined when the fetch throws, since the assignment in Fetch is then not reached.
  ConnectionType type = ConnectionType::Undetermined;
  CConnectionSettings settings;
  std::string failure;
};

// Runs one complete fetch: a peer on a free port serves the script, the settings point at it, and
// the result gathers the type, the filled settings, any error text and the request the peer
// received.
Fetched Fetch(const std::string& script, const std::string& path = "/p.pac") {
  ScriptedPeer peer;
  peer.Then([script](PeerConnection& c) {
    c.ReadRequest();
    // There is no Content-Length, so under HTTP/1.0 the body runs until the connection closes.
    c.Send("HTTP/1.0 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\n\r\n" + script);
  });
  CConnectionSettings settings;
  settings.autoConfigUrl = ("http://127.0.0.1:" + std::to_string(peer.Port()) + path).c_str();
  CPostAttempt attempt(settings);
  Fetched f;
  f.failure = Failure([&] { f.type = FetchAutoProxy(attempt, 5); });
  // The proxy or SOCKS host and port taken from the script are found in the attempt's own
  // settings.
  f.settings = attempt.m_settings;
  f.request = peer.Received(0);
  return f;
}

TEST(ProxyDiscoveryTest, ScriptIsFetchedWithAVersionAndHostAndItsLastProxyWins) {
  Fetched f = Fetch("function FindProxyForURL(u, h) { return \"PROXY 127.0.0.1:8888; DIRECT\"; }");
  EXPECT_EQ(f.failure, "no failure");
  EXPECT_EQ(f.request.substr(0, f.request.find("Host:")), "GET /p.pac HTTP/1.0\r\n");
  EXPECT_EQ(f.type, ConnectionType::Proxy);
  EXPECT_EQ(f.settings.proxyHost, CString("127.0.0.1"));
  EXPECT_EQ(reg::http::PortNumber(f.settings.proxyPort), 8888);

  const struct {
    const char* script;
    ConnectionType type;
    const char* host;
    const char* port;
  } rows[] = {
      {"return \"PROXY a:1\"; return \"PROXY b:2\";", ConnectionType::Proxy, "b", "2"},
      {"return 'DIRECT'; return \"DIRECT\";", ConnectionType::Direct, "", ""},
      {"return \"DIRECT\"; return \"SOCKS  s . test\";", ConnectionType::Socks, "s.test", "1080"},
      {"function f() {}", ConnectionType::Undetermined, "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.script);
    Fetched g = Fetch(r.script);
    EXPECT_EQ(g.type, r.type);
    // For Direct and Undetermined this is just ":" and is not compared with anything.
    std::string expected = std::string(r.host) + ":" + r.port;
    if (r.type == ConnectionType::Proxy) {
      EXPECT_EQ((g.settings.proxyHost + ":" + g.settings.proxyPort).str(), expected);
    }
    if (r.type == ConnectionType::Socks) {
      EXPECT_EQ((g.settings.socksHost + ":" + g.settings.socksPort).str(), expected);
    }
  }
}

TEST(ProxyDiscoveryTest, EnabledAutoconfigurationFetchesTheScriptBeforeThePost) {
  ScriptedPeer pac;
  pac.Then([](PeerConnection& c) {
    c.ReadRequest();
    c.Send("HTTP/1.0 200 OK\r\n\r\nfunction FindProxyForURL(u, h) { }");
  });
  // The 0 has to be stored: without a ProxyEnable value the script address is ignored and the
  // connection counts as Direct.
  Number("ProxyEnable", 0);
  Text(HKEY_CURRENT_USER, kInternet, "AutoConfigURL", "http://127.0.0.1:" + std::to_string(pac.Port()) + "/p.pac");
  UseEndpoint("127.0.0.1:9/reg");
  // The served script has no return, so the post ends with the undetermined message instead of an
  // error about reaching the endpoint.
  Outcome o = Post("a=1");
  EXPECT_EQ(pac.Received(0), "GET /p.pac HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(pac.Port()) + "\r\n\r\n");
  EXPECT_EQ(o.text, "Your Internet connection method could not be determined. ");
  EXPECT_TRUE(HasLine("Connection type: Autoconfig URL"));
  EXPECT_TRUE(HasLine("Connection type could not be determined."));
}

TEST(ProxyDiscoveryTest, ScriptFromASilentServerTimesOut) {
  ScriptedPeer pac;
  pac.Then([](PeerConnection& c) { c.Stall(3000); });
  CConnectionSettings settings;
  settings.autoConfigUrl = ("127.0.0.1:" + std::to_string(pac.Port())).c_str();
  CPostAttempt attempt(settings);
  EXPECT_EQ(Failure([&] { FetchAutoProxy(attempt, 1); }), "The request timed out. ");
  // Without a path the request names the host itself.
  std::string port = std::to_string(pac.Port());
  EXPECT_EQ(pac.Received(0), "GET http://127.0.0.1:" + port + " HTTP/1.0\r\nHost: 127.0.0.1:" + port + "\r\n\r\n");
}

TEST(ProxyDiscoveryTest, HostileScriptsAreReadInOnePass) {
  // A script of nothing but returns with unclosed or missing quotes, as
  // big as an answer may be.
  std::string script;
  while (script.size() < (1u << 20) - 64) script += "return \"";
  // Each repeat is 8 characters, and the quote that opens a value is closed by the quote of the
  // next repeat. Two repeats therefore make one value: 1048512 characters give 65532 of them.
  EXPECT_EQ(ScriptReturnValues(script).size(), script.size() / 16);
  std::string noQuotes;
  while (noQuotes.size() < (1u << 20) - 64) noQuotes += "return x;";
  EXPECT_TRUE(ScriptReturnValues(noQuotes).empty());
  std::string singles;
  while (singles.size() < (1u << 20) - 64) singles += "return 'a' ";
  // Each repeat is 11 characters and gives one value, 95320 in all. There is no double quote
  // anywhere, so searching the rest of the text for one after every return would make the work
  // grow with the square of the length.
  EXPECT_EQ(ScriptReturnValues(singles).size(), singles.size() / 11);
}

}  // namespace
}  // namespace regtest
