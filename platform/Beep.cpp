// MessageBeep: recorded always; on a display the X bell rings.
#include <vector>

#include "platform/ResetRegistry.h"
#include "platform/WindowInternal.h"
#include "platform/WindowLayer.h"

namespace {

struct Sounds {
  std::vector<UINT> beeps;
  bool registered = false;
};

Sounds& S() {
  static Sounds s;
  if (!s.registered) {
    s.registered = true;
    qv::RegisterReset("platform.beeps", [] { S().beeps.clear(); });
  }
  return s;
}

}  // namespace

BOOL MessageBeep(UINT type) {
  S().beeps.push_back(type);
  qv::win::x11::Bell();
  return TRUE;
}

namespace qv {

const std::vector<UINT>& Beeps() { return S().beeps; }

void ClearBeeps() { S().beeps.clear(); }

}  // namespace qv
