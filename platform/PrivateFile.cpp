/*
 * Reads whole files and replaces them in one step. A write makes the folder chain, fills and syncs
 * a temporary file, then renames it into place; each step runs only if the one before succeeded.
 */
#include "platform/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace qv {

bool MakePrivateFolder(const std::string& path) {
  if (path.empty()) return false;
  struct stat st{};
  // An existing folder keeps its mode here; WritePrivateFile sets it.
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakePrivateFolder(path.substr(0, slash))) return false;
  // EEXIST covers another process making it since the stat.
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

namespace {

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A write may be interrupted or take only part of the text.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& text, struct stat* status) {
  text.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Asks the open descriptor, so the status belongs to the file being read even if the path is
  // replaced meanwhile.
  bool ok = !status || ::fstat(fd, status) == 0;
  char buffer[16384];
  while (ok) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, size_t(n));
  }
  ::close(fd);
  return ok;
}

bool WritePrivateFile(const std::string& path, const std::string& text) {
  size_t slash = path.find_last_of('/');
  // "a.ini" gives ".", "/a.ini" gives "/".
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  if (!MakePrivateFolder(folder) || ::chmod(folder.c_str(), 0700) != 0) return false;
  // Made beside the target because rename cannot cross file systems.
  std::string tmp = path + ".XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

}  // namespace qv
