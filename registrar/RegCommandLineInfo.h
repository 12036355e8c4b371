// The registration program's options and its list of plain arguments.
// An option is written "/name=value" or "-name=value"; names compare
// without regard to case and values are kept in lower case. The values
// are shared by the whole program: readers take a copy.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/CWinApp.h"

enum class RegOption { Lang, Debug, Connect, Timeout, SplashDelay, ThankYou, JavaConnect, RegressionTest };

class CRegCommandLineInfo : public CCommandLineInfo {
 public:
  // A plain argument joins m_plainArgs. An option without "=" or with a
  // name not in the table writes "Unknown Parameter: " and the argument to
  // standard output and changes nothing.
  void ParseParam(const char* param, BOOL flag, BOOL last) override;

  // A copy of the option's value: its default until an option sets it
  // ("NotSpecified", "No", "Yes", "45", "6", "No", "No", "No").
  static CString GetOption(RegOption option);
  static void SetOption(RegOption option, const char* value);
  // Whether "regressionTest" is "yes", case ignored: fixed test values then
  // replace machine-specific ones.
  static bool IsRegressionTest();

  // The arguments that are not options, in order; for a product file of
  // type "SUITE" they are the products to register.
  std::vector<CString> m_plainArgs;
};
