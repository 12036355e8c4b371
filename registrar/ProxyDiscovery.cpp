/*
 * Finds out how to reach the network from the settings of the user's default browser.
 * DetectConnectionType picks the browser by the registered class of ".htm", and the matching
 * reader fills a CConnectionSettings with hosts, ports, a script address and the connection type.
 * FetchAutoProxy downloads the script at that address and takes the proxy from the quoted texts
 * after its "return" words; the script is searched as text, not run. Failures are raised as
 * exceptions with a reason for the user, while a missing proxy setting simply means a direct
 * connection.
 */
#include "registrar/ProxyDiscovery.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/winreg.h"
#include "registrar/HttpExchange.h"
#include "registrar/RegConstants.h"
#include "registrar/RegException.h"
#include "registrar/RegOutput.h"
#include "registrar/RegistrySettings.h"

using namespace reg::http;

namespace {

constexpr int kConnectionFailed = 127;
constexpr UINT kNoBrowser = 565;
constexpr UINT kNoNetscapeSettings = 567;
constexpr UINT kDnsFailed = 573;
constexpr UINT kSocketContext = 574;
constexpr UINT kConnectContext = 576;
constexpr UINT kRequestTooLong = 641;
constexpr int kFileMessageLimit = 1024;
constexpr char kInternetSettings[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// The preferences in the order every line is tried: a longer name before
// the shorter one it contains.
struct Pref {
  const char* name;
  CString CConnectionSettings::*setting;
};
const Pref kPrefs[] = {
    {"network.proxy.type", &CConnectionSettings::netscapeProxyType},
    {"network.proxy.http_port", &CConnectionSettings::proxyPort},
    {"network.proxy.http", &CConnectionSettings::proxyHost},
    {"network.hosts.socks_serverport", &CConnectionSettings::socksPort},
    {"network.hosts.socks_server", &CConnectionSettings::socksHost},
    {"network.proxy.autoconfig_url", &CConnectionSettings::autoConfigUrl},
};

CString Upper(CString text) {
  text.MakeUpper();
  return text;
}

// A file error of the preference file: the message on standard output and
// as the reason.
[[noreturn]] void RaiseFileError(int step, int error) {
  // step tells in the output which operation failed on the preference file: 1 opening, 2 reading,
  // 3 closing.
  CString message(std::string(std::strerror(error)).substr(0, kFileMessageLimit));
  reg::WriteLine("ProductRegistration CException (" + std::to_string(step) + ") for doPost:" + message.str());
  throw new CRegException(kConnectionFailed, message);
}

// The proxy server of one protocol in a "protocol=host:port;..." list.
void ProxyOfProtocol(const CString& list, const char* key, const char* defaultPort, CString* host, CString* port) {
  // The key must be given in upper case, since it is sought in an upper-case copy; the position
  // found is then used in the original. Example: "HTTP=" in "http=p1:8080;socks=s1:1080" yields p1
  // and 8080. "https=" does not match it, because of its "s". If the key is missing, host and port
  // stay as they were.
  int at = Upper(list).Find(key);
  if (at < 0) return;
  CString value = StripHttpPrefix(list.Mid(at + int(std::strlen(key))));
  if (int semicolon = value.Find(';'); semicolon >= 0) value = value.Left(semicolon);
  SplitHostPort(value, defaultPort, host, port);
}

// The proxy host that wins: an HTTP proxy over a SOCKS server.
ConnectionType ManualChoice(CConnectionSettings& s) {
  if (!s.proxyHost.IsEmpty()) return ConnectionType::Proxy;
  if (!s.socksHost.IsEmpty()) return ConnectionType::Socks;
  return ConnectionType::Direct;
}

// Finds forward in one text, remembering where the last search ended, so a
// walk through a long script costs one pass per sought text.
class ForwardFinder {
 public:
  // Keeps a reference to the text, which must therefore outlive the finder.
  ForwardFinder(const std::string& text, std::string sought) : text_(text), sought_(std::move(sought)) {}
  size_t From(size_t from) {
    // A match at or after from is still the next one and is reused, and a failed search is never
    // repeated. Both hold only if from does not go down between calls. searched_ forces the first
    // search, since found_ starts at 0 without meaning a match.
    if (found_ != std::string::npos && (!searched_ || found_ < from)) {
      found_ = text_.find(sought_, from);
      searched_ = true;
    }
    return found_;
  }

 private:
  const std::string& text_;
  std::string sought_;
  size_t found_ = 0;
  bool searched_ = false;
};

}  // namespace

CString StripHttpPrefix(const CString& text) {
  CString head = Upper(text.Left(7));
  if (head == "HTTP://" || head == "HTTP:\\\\") return text.Mid(7);
  return text;
}

// Example: user_pref("network.proxy.http_port", 8080); gives "8080" for that name. The name is
// matched anywhere in the line and without regard to case, so a line for a longer name also
// matches a shorter one contained in it; callers must try the longer name first.
CString ExtractPrefValue(const CString& line, const CString& name) {
  if (Upper(line).Find(Upper(name)) < 0) return CString();
  int comma = line.Find(',');
  if (comma < 0) return CString();
  CString value;
  // Starts at the comma itself, which the filter drops along with the quotes, blanks and closing
  // characters around the value.
  for (int i = comma; i < line.GetLength(); ++i) {
    char c = line[i];
    if (c != ',' && c != '"' && c != ')' && c != ';' && c != ' ') value += c;
  }
  return StripHttpPrefix(value);
}

void DetectConnectionType(CConnectionSettings& settings) {
  CString pageClass = GetRegString(HKEY_CLASSES_ROOT, ".htm", "");
  if (pageClass.IsEmpty()) RaiseReason(kNoBrowser);
  // Any class other than Netscape's is handled through the Internet Explorer settings, which are
  // the system's own.
  if (pageClass.CompareNoCase("NetscapeMarkup") == 0)
    ReadNetscapeProxy(settings);
  else
    ReadIEProxy(settings);
}

void ReadNetscapeProxy(CConnectionSettings& s) {
  reg::WriteLine("Default browser: Netscape");
  s.type = ConnectionType::Direct;
  CString path = FindNetscapeUserDir("prefs.js");
  reg::WriteLine("Returned prefs.js path: " + path.str());
  if (path.IsEmpty()) RaiseReason(kNoNetscapeSettings);
  reg::WriteLine("Opening file: " + path.str());
  std::FILE* file = std::fopen(path, "r");
  if (!file) RaiseFileError(1, errno);
  reg::WriteLine("Parsing prefs.js");
  std::string line;
  // Stores the value of the first preference that yields one for this line. When a preference
  // occurs on several lines, the last non-empty value stays.
  auto takeLine = [&] {
    // A file written on Windows ends its lines with CR LF; reading it as
    // text drops the CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (const Pref& pref : kPrefs) {
      CString value = ExtractPrefValue(CString(line), pref.name);
      if (value.IsEmpty()) continue;
      s.*pref.setting = value;
      break;
    }
    line.clear();
  };
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c == '\n')
      takeLine();
    else
      line += char(c);
  }
  if (std::ferror(file)) {
    // Saved first, because fclose may change errno.
    int error = errno;
    std::fclose(file);
    RaiseFileError(2, error);
  }
  // The last line may lack its line end and has not been taken by the loop.
  if (!line.empty()) takeLine();
  if (std::fclose(file) != 0) RaiseFileError(3, errno);

  reg::WriteLine("Determining connection type");
  const CString& type = s.netscapeProxyType;
  // Type 1 is the manual setting, and a missing type is treated the same, so hosts that were found
  // are still used. Type 2 means a configuration script, and anything else connects directly.
  if (type.IsEmpty() || type == "1")
    s.type = ManualChoice(s);
  else if (type == "2")
    s.type = ConnectionType::AutoconfigUrl;
  else
    s.type = ConnectionType::Direct;
  if (s.type == ConnectionType::Socks && s.socksPort.IsEmpty()) s.socksPort = reg::kDefaultSocksPort;
}

void ReadIEProxy(CConnectionSettings& s) {
  reg::WriteLine("Default browser: Internet Explorer");
  s.type = ConnectionType::Direct;
  int enabled = GetRegInt(HKEY_CURRENT_USER, kInternetSettings, "ProxyEnable");
  // Without this value none of the other settings are read and the connection stays direct.
  if (enabled == -1) return;
  s.autoConfigUrl = GetRegString(HKEY_CURRENT_USER, kInternetSettings, "AutoConfigURL");
  CString server = GetRegString(HKEY_CURRENT_USER, kInternetSettings, "ProxyServer");
  // Without "=" the text is one server for all protocols, as in "p1:8080"; with it, it is a list
  // by protocol, from which the HTTP and SOCKS parts are taken.
  if (!server.IsEmpty() && server.Find('=') < 0) {
    SplitHostPort(StripHttpPrefix(server), reg::kDefaultHttpPort, &s.proxyHost, &s.proxyPort);
  } else if (!server.IsEmpty()) {
    ProxyOfProtocol(server, "HTTP=", reg::kDefaultHttpPort, &s.proxyHost, &s.proxyPort);
    ProxyOfProtocol(server, "SOCKS=", reg::kDefaultSocksPort, &s.socksHost, &s.socksPort);
  }
  // A disabled proxy may still have its server on record, so host and port can be filled here
  // although the type does not use them. A script address counts only in this case; an enabled
  // proxy goes by the hosts alone.
  if (enabled == 0) {
    s.type = s.autoConfigUrl.IsEmpty() ? ConnectionType::Direct : ConnectionType::AutoconfigUrl;
    return;
  }
  s.type = ManualChoice(s);
  if (s.type == ConnectionType::Proxy && s.proxyPort.IsEmpty()) s.proxyPort = reg::kDefaultHttpPort;
  if (s.type == ConnectionType::Socks && s.socksPort.IsEmpty()) s.socksPort = reg::kDefaultSocksPort;
}

// Example: from return "PROXY p1:8080"; comes the entry PROXY p1:8080, without its quotes.
std::vector<CString> ScriptReturnValues(const std::string& script) {
  std::vector<CString> entries;
  ForwardFinder lowerReturn(script, "return"), upperReturn(script, "RETURN");
  ForwardFinder doubleQuote(script, "\""), singleQuote(script, "'");
  auto nextReturn = [&](size_t from) {
    size_t at = lowerReturn.From(from);
    return at != std::string::npos ? at : upperReturn.From(from);
  };
  auto nextQuote = [&](size_t from) {
    size_t at = doubleQuote.From(from);
    return at != std::string::npos ? at : singleQuote.From(from);
  };
  // The position only moves forward through all the searches below, as ForwardFinder requires.
  for (size_t at = nextReturn(0); at != std::string::npos; at = nextReturn(at)) {
    // Steps over the six letters of "return".
    at += 6;
    size_t open = nextQuote(at);
    // With no quote after this return there is none after a later one either, so the walk can end.
    if (open == std::string::npos) break;
    at = open + 1;
    size_t close = nextQuote(at);
    if (close == std::string::npos) continue;
    entries.emplace_back(script.substr(at, close - at));
    at = close + 1;
  }
  return entries;
}

ConnectionType FetchAutoProxy(CNetworkAttempt& attempt, int timeout) {
  // A reference into the attempt: the hosts and ports found in the script are written straight to
  // its settings, while the type is only returned.
  CConnectionSettings& s = attempt.m_settings;
  std::string script;
  {
    SocketLayer layer;
    CString url = StripHttpPrefix(s.autoConfigUrl);
    int slash = url.Find('/');
    CString hostPart = slash < 0 ? url : url.Left(slash);
    CString path = slash < 0 ? "http://" + hostPart : url.Mid(slash);
    CString host, port;
    SplitHostPort(hostPart, reg::kDefaultHttpPort, &host, &port);
    reg::WriteLine((host + ":" + port + path).str());
    // The one clock is handed to connecting, sending and receiving alike, rather than a new one
    // for each step.
    RequestClock clock(timeout);
    SOCKET sock = socket(AF_INET, SOCK_STREAM, 0);
    if (sock == INVALID_SOCKET) SocketErrorMessage(WSAGetLastError(), kSocketContext);
    if (!IsHostName(host)) RaiseReason(kDnsFailed);
    DWORD address = ResolveOrRaise(attempt, host);
    int portNumber = PortNumber(port);
    // Port 0 cannot be connected to, so it is reported as a connection error before the attempt is
    // made.
    if (portNumber == 0) SocketErrorMessage(WSAEADDRNOTAVAIL, kConnectContext);
    Connect(sock, address, portNumber, clock);
    // A request line with its version and the Host header: a bare
    // "GET path" line is one a server may wait on for ever.
    std::string request = "GET " + EncodeForRequestLine(path.str()) + " HTTP/1.0\r\nHost: " + host.str();
    // The Host header names the port only when it differs from HTTP's default of 80.
    if (portNumber != 80) request += ":" + std::to_string(portNumber);
    request += "\r\n\r\n";
    if (request.size() > kMaxRequest) RaiseReason(kRequestTooLong);
    SendRequest(sock, request, clock);
    script = ReceiveAnswer(sock, clock);
  }

  // Stays Undetermined when the script yields no usable entry, so the caller can tell that from a
  // script that says direct.
  ConnectionType choice = ConnectionType::Undetermined;
  for (const CString& entry : ScriptReturnValues(script)) {
    if (entry.CompareNoCase("direct") == 0) {
      // Direct never replaces a proxy found earlier, and a proxy found later replaces it: "PROXY
      // p1:80" and "DIRECT" give Proxy in either order. Among several proxy or SOCKS entries the
      // last one decides.
      if (choice == ConnectionType::Undetermined) choice = ConnectionType::Direct;
      continue;
    }
    int blank = entry.Find(' ');
    if (blank < 0) continue;
    CString keyword = entry.Left(blank);
    CString rest = entry.Mid(blank + 1);
    // Blanks inside the address are dropped, so "p1: 8080" splits like "p1:8080".
    rest.Remove(' ');
    rest = StripHttpPrefix(rest);
    if (keyword.CompareNoCase("socks") == 0) {
      SplitHostPort(rest, reg::kDefaultSocksPort, &s.socksHost, &s.socksPort);
      // An HTTP proxy from an earlier entry stays in the settings; the returned type says which
      // pair of host and port applies.
      choice = ConnectionType::Socks;
    } else {
      SplitHostPort(rest, reg::kDefaultHttpPort, &s.proxyHost, &s.proxyPort);
      choice = ConnectionType::Proxy;
    }
  }
  return choice;
}
