/* A library that tells when it is loaded: copied under the names of the
 * libraries qvview and the plug-in need into the folder qvview is started
 * from, it stands in for a library someone placed there. Loaded, it leaves
 * the file "loaded-from-working-folder" in the working folder. */
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void Loaded(void) {
  const int fd = open("loaded-from-working-folder", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
}
