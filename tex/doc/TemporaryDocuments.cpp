/*
 * Makes temporary files and remembers each one by path, device and inode, so that deletion can
 * tell the file it made from another that now has the same name. The list and the save flag are
 * process-wide state, and a registered reset clears both.
 */
#include "tex/doc/TemporaryDocuments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/Profile.h"
#include "platform/ResetRegistry.h"

namespace {

struct TemporaryFile {
  std::string path;
  dev_t device;
  ino_t inode;
};

std::vector<TemporaryFile>& Files() {
  static std::vector<TemporaryFile> files;
  return files;
}

int g_save = 0;
bool g_resetRegistered = false;

void RegisterResetOnce() {
  if (g_resetRegistered) return;
  g_resetRegistered = true;
  qv::RegisterReset("temporary documents", [] {
    g_save = 0;
    Files().clear();
    // Cleared so that the next use registers the reset again.
    g_resetRegistered = false;
  });
}

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  struct stat st {};
  // A relative, missing or non-directory value falls back to /tmp.
  if (folder && *folder == '/' && ::stat(folder, &st) == 0 && S_ISDIR(st.st_mode)) return folder;
  return "/tmp";
}

}  // namespace

int LoadTemporaryDocumentsSetting() {
  RegisterResetOnce();
  g_save = GetProfileInt("Settings", "SaveTemporaryDocuments", 0) != 0 ? 1 : 0;
  return g_save;
}

void SaveTemporaryDocumentsSetting() { WriteProfileInt("Settings", "SaveTemporaryDocuments", g_save); }

int GetSaveTemporaryDocuments() { return g_save; }

void SetSaveTemporaryDocuments(int save) {
  RegisterResetOnce();
  g_save = save ? 1 : 0;
}

std::string CreateTemporaryDocument(const char* suffix) {
  RegisterResetOnce();
  std::string tail;
  // The limit of 16 counts kept characters, not those read: ".p/df" gives ".pdf", a tail of 4.
  for (const char* p = suffix ? suffix : ""; *p && tail.size() < 16; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p)) || *p == '.') tail += *p;
  std::string name = TemporaryFolder() + "/quorvex-XXXXXX" + tail;
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  // The tail length tells mkostemps where the six X's end; it overwrites them in the buffer, which
  // then holds the real path.
  const int fd = ::mkostemps(buffer.data(), int(tail.size()), O_CLOEXEC);
  if (fd < 0) return std::string();
  struct stat st {};
  // Without device and inode the file could not be recognised later, so it is removed instead of
  // listed.
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    ::unlink(buffer.data());
    return std::string();
  }
  ::close(fd);
  Files().push_back({buffer.data(), st.st_dev, st.st_ino});
  return buffer.data();
}

int GetTemporaryDocumentCount() { return int(Files().size()); }

void DeleteTemporaryDocuments() {
  if (g_save) return;
  std::vector<TemporaryFile>& files = Files();
  while (!files.empty()) {
    const TemporaryFile file = files.back();
    // The entry goes before the attempt, so a file that can't be removed is not retried.
    files.pop_back();
    struct stat st {};
    // Only the file that was made: a name another file has taken since
    // (replaced, or a link put in its place) stays.
    if (::lstat(file.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == file.device &&
        st.st_ino == file.inode)
      ::unlink(file.path.c_str());
  }
}
