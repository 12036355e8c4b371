/*
 * Keeps the option values in one static array, laid out by the rows of kOptions. ParseParam finds
 * the row by name and writes the value there, while GetOption and SetOption index by the enum's
 * number, so the rows must stand in the order of RegOption. The first use fills in the defaults,
 * and the reset registry can restore them later.
 */
#include "registrar/RegCommandLineInfo.h"

#include <array>

#include "platform/ResetRegistry.h"
#include "registrar/RegOutput.h"

namespace {

struct OptionRow {
  RegOption option;
  const char* name;
  const char* defaultValue;
};

// In the order in which names are compared.
constexpr OptionRow kOptions[] = {
    {RegOption::Lang, "lang", "NotSpecified"},   {RegOption::Debug, "debug", "No"},
    {RegOption::Connect, "connect", "Yes"},      {RegOption::Timeout, "timeout", "45"},
    {RegOption::SplashDelay, "splashdelay", "6"}, {RegOption::ThankYou, "thankyou", "No"},
    {RegOption::JavaConnect, "javaconnect", "No"}, {RegOption::RegressionTest, "regressionTest", "No"},
};

std::array<CString, std::size(kOptions)>& Values() {
  static std::array<CString, std::size(kOptions)> values;
  static bool initialised = false;
  if (!initialised) {
    // Set before reset runs, since reset calls Values() itself and would otherwise recurse without
    // end.
    initialised = true;
    auto reset = [] {
      for (size_t i = 0; i < std::size(kOptions); ++i) Values()[i] = kOptions[i].defaultValue;
    };
    reset();
    qv::RegisterReset("registrar.options", reset);
  }
  return values;
}

void ReportUnknown(const char* param) { reg::WriteLine(std::string("Unknown Parameter: ") + param); }

}  // namespace

void CRegCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL) {
  if (!flag) {
    m_plainArgs.emplace_back(param);
    return;
  }
  CString arg(param);
  // The first "=" splits: "lang=a=b" gives the name "lang" and the value "a=b", and "timeout="
  // stores an empty value.
  int eq = arg.Find('=');
  if (eq < 0) {
    ReportUnknown(param);
    return;
  }
  CString name = arg.Left(eq);
  CString value = arg.Mid(eq + 1);
  value.MakeLower();
  for (size_t i = 0; i < std::size(kOptions); ++i) {
    if (name.CompareNoCase(kOptions[i].name) != 0) continue;
    Values()[i] = value;
    return;
  }
  ReportUnknown(param);
}

CString CRegCommandLineInfo::GetOption(RegOption option) { return Values()[size_t(option)]; }

// Takes the value as given, without the lower-casing that ParseParam does.
void CRegCommandLineInfo::SetOption(RegOption option, const char* value) { Values()[size_t(option)] = value; }

bool CRegCommandLineInfo::IsRegressionTest() { return GetOption(RegOption::RegressionTest).CompareNoCase("yes") == 0; }
