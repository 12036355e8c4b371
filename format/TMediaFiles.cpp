/*
 * Holds a failure against a file only while its stamp still matches, and grants the wait report
 * once until NewContent re-arms it.
 */
#include "format/TMediaFiles.h"

bool TMediaFiles::IsKnownToFail(const char* file) const {
  if (!file) return false;
  const auto it = m_failed.find(file);
  return it != m_failed.end() && it->second == TFileStamp::Of(file);
}

void TMediaFiles::RecordFailure(const char* file) {
  if (file && *file) m_failed[file] = TFileStamp::Of(file);
}

bool TMediaFiles::TakeWaitReport() {
  if (m_waitReported) return false;
  m_waitReported = true;
  return true;
}
