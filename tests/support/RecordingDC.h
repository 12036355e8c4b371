// A device context that logs every call made on it, with the arguments in
// logical units as the caller passed them, for tests of layout and drawing
// code that should not depend on pixels. It draws as well, on a white
// 96-dpi bitmap, so the same code can be checked both ways.
#pragma once

#include <string>
#include <vector>

#include "platform/CDC.h"

namespace qvtest {

class RecordingDC : public CDC, private qv::DCRecorder {
 public:
  explicit RecordingDC(int width = 256, int height = 256);
  ~RecordingDC() override;

  // Each call as "Name(arguments)", oldest first.
  const std::vector<std::string>& Calls() const { return calls_; }
  // Only the calls of one name.
  std::vector<std::string> CallsNamed(const std::string& name) const;
  void ClearCalls() { calls_.clear(); }

 private:
  void Record(const char* call, const char* arguments) override;

  CBitmap bitmap_;
  std::vector<std::string> calls_;
};

}  // namespace qvtest
