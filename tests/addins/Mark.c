/* Every test add-in and extension notes its load, its shutdown and its
 * unload in the file that QV_ADDIN_MARK names (when it is set), so a test
 * sees whether any of its code ran at all. */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

void QATest_Mark(const char* what) {
  const char* path = getenv("QV_ADDIN_MARK");
  if (!path || !*path) return;
  FILE* f = fopen(path, "a");
  if (!f) return;
  fprintf(f, "%s %s\n", what, QA_NAME);
  fclose(f);
}

/* The load also notes the working directory the library was loaded in. */
__attribute__((constructor)) static void Loaded(void) {
  QATest_Mark("load");
  const char* path = getenv("QV_ADDIN_MARK");
  char cwd[PATH_MAX];
  if (!path || !*path || !getcwd(cwd, sizeof cwd)) return;
  FILE* f = fopen(path, "a");
  if (!f) return;
  fprintf(f, "cwd %s\n", cwd);
  fclose(f);
}
__attribute__((destructor)) static void Unloaded(void) { QATest_Mark("unload"); }
