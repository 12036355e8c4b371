#include "format/TMediaFiles.h"

#include <system_error>

TMediaFiles::Stamp TMediaFiles::StampOf(const std::string& file) {
  std::error_code error;
  Stamp stamp{std::filesystem::file_size(file, error), {}};
  if (!error) stamp.time = std::filesystem::last_write_time(file, error);
  return error ? Stamp{} : stamp;
}

bool TMediaFiles::IsKnownToFail(const char* file) const {
  if (!file) return false;
  const auto it = m_failed.find(file);
  return it != m_failed.end() && it->second == StampOf(file);
}

void TMediaFiles::RecordFailure(const char* file) {
  if (file && *file) m_failed[file] = StampOf(file);
}

bool TMediaFiles::TakeWaitReport() {
  if (m_waitReported) return false;
  m_waitReported = true;
  return true;
}
