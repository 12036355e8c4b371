// Sends one registration with the settings and the environment, as the
// registration program's worker does, and prints the diagnostics, then
// "accepted" (exit 0) or "failed: " and the message (exit 1).
//   regpost [--timeout N] [--connect VALUE] QUERY
#include <cstdio>
#include <cstring>

#include "registrar/ConnectionSettings.h"
#include "registrar/HttpClient.h"
#include "registrar/RegApp.h"
#include "registrar/RegCommandLineInfo.h"
#include "registrar/RegException.h"
#include "registrar/RegOutput.h"
#include "registrar/RegStartUp.h"

namespace {

int Usage() {
  std::fputs("usage: regpost [--timeout N] [--connect VALUE] QUERY\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* query = nullptr;
  const char* timeout = nullptr;
  const char* connect = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
      timeout = argv[++i];
    } else if (std::strcmp(argv[i], "--connect") == 0 && i + 1 < argc) {
      connect = argv[++i];
    } else if (!query && argv[i][0] != '-') {
      query = argv[i];
    } else {
      return Usage();
    }
  }
  if (!query) return Usage();
  RegStartUp();
  int code = 1;
  {
    CRegApp app("registrar");
    if (timeout) CRegCommandLineInfo::SetOption(RegOption::Timeout, timeout);
    if (connect) CRegCommandLineInfo::SetOption(RegOption::Connect, connect);
    CPostAttempt attempt(GetConnectionSettings());
    try {
      attempt.SendRegistration(query);
      reg::WriteLine("accepted");
      code = 0;
    } catch (CRegException* e) {
      reg::WriteLine("failed: " + e->GetText().str());
      e->Delete();
    }
  }
  CleanupSingletons();
  return code;
}
