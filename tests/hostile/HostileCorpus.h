// The hostile-document corpus: documents that attack the readers (deep
// nesting, huge names, self-reference, exponential macros, broken bytes),
// each listed in MANIFEST with the reader that reads it and every message
// it must report. The ctest "hostile/FILE" reads one under the sanitizers
// and checks its messages; `./run bench` reads each in a child process and
// reports its time and peak memory.
//
// Adding a document: put the file (or a .gen file that makes it) into
// tests/hostile/ and add its line to MANIFEST. Adding a reader: write a
// function that reads a document file and add it to the reader table in
// HostileCorpus.cpp.
//
// The messages listed for a document must not depend on the size of the
// expansion budget (a document that spends it reports that once).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace qvhostile {

// Message numbers and how often each is reported; 0 counts the messages
// reported as texts without a number.
using MessageCounts = std::map<UINT, int>;

// One line of the manifest.
struct Case {
  std::string file;    // as named in the manifest, relative to the corpus folder
  std::string reader;  // a name of the reader table
  MessageCounts expected;
  int line = 0;        // in the manifest
  // Read by the benchmark only (the line ends with "bench-only").
  bool benchOnly = false;
};

struct Options {
  // Where generated documents are written; a fresh temporary folder when
  // empty (removed afterwards).
  std::string workDir;
  // The expansion budget of each load; 0 for the readers' own. The
  // sanitizer builds read with a smaller one (the same paths, less time);
  // the manifest's messages must not depend on it.
  long long expansionBudget = 0;
  // The readers that write a TeX document back as LaTeX read what they
  // wrote again (with the same budget, the same way) and write it once
  // more: the second text must be the first, or the run aborts. Documents
  // named in HostileCorpus.cpp whose write-back is known to differ still
  // are left out.
  bool checkWriteBack = false;
};

// The readers' start-up; once per process, before the first case.
void StartUp();

// The manifest of the corpus folder; false with the reason on a bad line.
bool ReadManifest(const std::string& corpusDir, std::vector<Case>& cases, std::string& error);

// The bytes of a document: the file itself, or what its .gen file makes.
// A .gen file holds lines «text "..."», «repeat N "..."» and «numbered N
// "..."» (N copies, "%d" in the i-th replaced by i and "%p" by i - 1) with
// C escapes (\n, \t, \\, \", \xHH), and "#" comments. It may make
// files beside the document, which its \includegraphics and the like name:
// «file "NAME"» (a plain name) sends the lines after it into that file;
// «size N» makes the file N bytes long, the part past what was written a
// hole that reads as zeros and takes no room; «gif W H ROWS» appends a GIF
// picture of one colour, W by H pixels, whose coded data holds ROWS rows
// (all of them when ROWS is H) packed as tightly as the format allows.
bool LoadDocument(const std::string& corpusDir, const std::string& file, std::string& bytes, std::string& error);

// Reads the case's document with its reader after a fresh start-up (the
// resets, then StartUp), errors collected, and answers the messages
// reported.
// SECONDS, when given, receives the time the reader took.
bool RunCase(const std::string& corpusDir, const Case& c, const Options& options, MessageCounts& reported,
             std::string& error, double* seconds = nullptr);

// «25022x3 60002» and "-" for none.
std::string DescribeMessages(const MessageCounts& counts);
bool ParseMessages(const std::string& text, MessageCounts& counts);

bool IsKnownReader(const std::string& name);

}  // namespace qvhostile
