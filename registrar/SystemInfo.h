// What the registration says about the machine and the program. Only the
// version text and the operating system's description are here so far.
#pragma once

#include <functional>

#include "platform/CString.h"

class CSystemInfo {
 public:
  // String 562 ("KLV 2.11.991022 "), the brand name, a blank and the
  // application's name.
  static CString GetVersionText();
};

// The running kernel as the Windows platform query described the system:
// the name ("Linux") and "V" + major.minor + " (Build " + patch + ")" of its
// release (6.1.0 gives "V6.1 (Build 0)"); empty texts when the query fails.
CString GetOSName();
CString GetOSVersion();

namespace reg {
// Tests answer the kernel query: false means it failed (null: the system's
// own, also after the reset registry runs).
void SetKernelQueryForTest(std::function<bool(CString* name, CString* release)> query);
}  // namespace reg
