// Reads documents of the hostile corpus and checks the messages each
// reports against the manifest (see HostileCorpus.h).
//
//   hostile_corpus [--budget N] CORPUS_DIR [FILE...]
//
// Every document is read when none is named (but those marked bench-only);
// --budget sets the expansion budget of each load. A TeX document written
// back as LaTeX must read back to the same text (Options::checkWriteBack).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/hostile/HostileCorpus.h"

int main(int argc, char** argv) {
  qvhostile::Options options;
  options.checkWriteBack = true;
  if (argc > 2 && !std::strcmp(argv[1], "--budget")) {
    options.expansionBudget = std::atoll(argv[2]);
    argc -= 2;
    argv += 2;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: hostile_corpus [--budget N] CORPUS_DIR [FILE...]\n");
    return 2;
  }
  const std::string corpus = argv[1];
  std::vector<qvhostile::Case> cases;
  std::string error;
  if (!qvhostile::ReadManifest(corpus, cases, error)) {
    std::fprintf(stderr, "hostile_corpus: %s\n", error.c_str());
    return 2;
  }
  qvhostile::StartUp();
  int failures = 0, run = 0;
  for (const qvhostile::Case& c : cases) {
    // Documents for the benchmark only are read when named.
    bool wanted = argc == 2 && !c.benchOnly;
    for (int i = 2; i < argc; ++i) wanted = wanted || c.file == argv[i];
    if (!wanted) continue;
    ++run;
    qvhostile::MessageCounts reported;
    if (!qvhostile::RunCase(corpus, c, options, reported, error)) {
      std::printf("FAIL %s: %s\n", c.file.c_str(), error.c_str());
      ++failures;
      continue;
    }
    const bool ok = reported == c.expected;
    std::printf("%s %s (%s): %s%s\n", ok ? "ok" : "FAIL", c.file.c_str(), c.reader.c_str(),
                qvhostile::DescribeMessages(reported).c_str(),
                ok ? "" : (", expected " + qvhostile::DescribeMessages(c.expected)).c_str());
    failures += !ok;
  }
  if (run < argc - 2) {
    std::printf("FAIL: a named document is not in the manifest\n");
    return 1;
  }
  return failures ? 1 : 0;
}
