#include "registrar/SystemInfo.h"

#include <sys/utsname.h>

#include <charconv>

#include "platform/CWnd.h"
#include "platform/ResetRegistry.h"
#include "registrar/BrandProfile.h"

namespace {

constexpr UINT kVersionTextId = 562;

std::function<bool(CString*, CString*)>& Query() {
  static std::function<bool(CString*, CString*)> query;
  static bool registered = false;
  if (!registered) {
    registered = true;
    qv::RegisterReset("registrar.kernelquery", [] { Query() = nullptr; });
  }
  return query;
}

bool AskKernel(CString* name, CString* release) {
  if (Query()) return Query()(name, release);
  utsname u{};
  if (::uname(&u) != 0) return false;
  *name = u.sysname;
  *release = u.release;
  return true;
}

// The leading number of the text from position *i on, moving past it and
// one following "."; 0 when there is none.
int NextNumber(const std::string& s, size_t* i, bool* found) {
  int n = 0;
  auto [p, ec] = std::from_chars(s.data() + *i, s.data() + s.size(), n);
  *found = ec == std::errc();
  if (!*found) return 0;
  *i = size_t(p - s.data());
  if (*i < s.size() && s[*i] == '.') ++*i;
  return n;
}

}  // namespace

CString CSystemInfo::GetVersionText() {
  CString text;
  text.LoadString(kVersionTextId);
  return text + GetBrandProfile()->GetBrandName() + " " + AfxGetAppName();
}

CString GetOSName() {
  CString name, release;
  return AskKernel(&name, &release) ? name : CString();
}

CString GetOSVersion() {
  CString name, release;
  if (!AskKernel(&name, &release)) return CString();
  const std::string& r = release.str();
  size_t i = 0;
  bool found = false;
  int major = NextNumber(r, &i, &found);
  if (!found) return CString();
  int minor = NextNumber(r, &i, &found);
  int build = found ? NextNumber(r, &i, &found) : 0;
  CString text;
  text.Format("V%d.%d (Build %d)", major, minor, build & 0xFFFF);
  return text;
}

namespace reg {
void SetKernelQueryForTest(std::function<bool(CString* name, CString* release)> query) { Query() = std::move(query); }
}  // namespace reg
