/*
 * Draws on a white memory bitmap while the recorder hook appends each reported call to one list.
 */
#include "tests/support/RecordingDC.h"

namespace qvtest {

RecordingDC::RecordingDC(int width, int height) {
  CreateCompatibleDC(nullptr);
  bitmap_.CreateCompatibleBitmap(this, width, height);
  SelectObject(&bitmap_);
  PatBlt(0, 0, width, height, WHITENESS);
  // Attached last, so the setup calls above stay out of the log.
  qv::SetDCRecorder(m_hDC, this);
}

RecordingDC::~RecordingDC() {
  // The bitmap cannot be deleted while the DC still holds it.
  DeleteDC();
}

std::vector<std::string> RecordingDC::CallsNamed(const std::string& name) const {
  std::vector<std::string> out;
  // The parenthesis ends the name, so "Line" does not match "LineTo(5, 5)".
  for (const std::string& c : calls_)
    if (c.compare(0, name.size() + 1, name + "(") == 0) out.push_back(c);
  return out;
}

void RecordingDC::Record(const char* call, const char* arguments) {
  calls_.push_back(std::string(call) + "(" + arguments + ")");
}

}  // namespace qvtest
