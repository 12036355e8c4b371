// What the network tests of the registration program share: an endpoint
// set as the program's settings, one attempt run on the test's thread and
// its outcome, and lines of the captured standard output.
#pragma once

#include <string>
#include <vector>

#include "platform/winsock.h"
#include "registrar/ConnectionSettings.h"
#include "registrar/HttpClient.h"
#include "registrar/RegCommandLineInfo.h"
#include "registrar/RegException.h"
#include "registrar/RegistrySettings.h"
#include "tests/registrar/RegistrarTestSupport.h"
#include "tests/support/LoopbackPeer.h"

namespace regtest {

struct Outcome {
  bool accepted = false;
  std::string text;  // the message of the failure
};

// The endpoint of "connect" = "Direct" and the timeout option. Tests that
// expect an answer give the peer time on a busy machine; tests of silence
// set one second.
inline void UseEndpoint(const std::string& endpoint, const char* timeout = "5") {
  SaveSetting(kServiceSection, "ServerName", endpoint.c_str());
  CRegCommandLineInfo::SetOption(RegOption::Connect, "direct");
  CRegCommandLineInfo::SetOption(RegOption::Timeout, timeout);
}

inline std::string Loopback(int port, const std::string& prefix = "/reg") {
  return "127.0.0.1:" + std::to_string(port) + prefix;
}

// One attempt as the worker makes it, on this thread.
inline Outcome Post(const std::string& query, CPostAttempt* attempt = nullptr) {
  CPostAttempt own(GetConnectionSettings());
  CPostAttempt& a = attempt ? *attempt : own;
  Outcome o;
  try {
    o.accepted = a.SendRegistration(query.c_str()) == 1;
  } catch (CRegException* e) {
    o.text = e->GetText().str();
    e->Delete();
  }
  return o;
}

inline std::vector<std::string> OutputLines() {
  std::vector<std::string> lines;
  const std::string& out = Output();
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline int CountLines(const std::string& line) {
  int n = 0;
  for (const std::string& l : OutputLines()) n += l == line;
  return n;
}

inline bool HasLine(const std::string& line) { return CountLines(line) > 0; }

// The request the service path and a query make below a prefix.
inline std::string Request(const std::string& prefix, const std::string& query) {
  return "GET " + prefix + kServicePath + query + " HTTP/1.0 \r\n\r\n";
}

// A folder of the running test for a peer's files.
std::string PeerFolder(const std::string& name);

}  // namespace regtest
