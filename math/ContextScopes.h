// Small guards and arithmetic shared by the picture and tabbing nodes.
#pragma once

#include <climits>
#include <cstdint>

#include "format/TFmtContext.h"

// The context's group state (fonts, colours, pen width, ...), pushed for
// the scope and popped also when an exception unwinds.
class TFmtGroupScope {
 public:
  explicit TFmtGroupScope(TFmtContext* context) : m_context(context) { m_context->PushGroup(); }
  ~TFmtGroupScope() { m_context->PopGroup(0); }
  TFmtGroupScope(const TFmtGroupScope&) = delete;
  TFmtGroupScope& operator=(const TFmtGroupScope&) = delete;

 private:
  TFmtContext* m_context;
};

// a + b, saturated at the int range: positions of huge pictures and stops
// never wrap.
inline int AddSaturated(int64_t a, int64_t b) {
  const int64_t sum = a + b;
  return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : int(sum);
}
