// Write-back as a fixed point, for the fuzz targets that read, show and
// write: what was written, read and written once more, is the same text,
// and the writing does not grow past a small multiple of the input.
// Differences the formats make unavoidable are left out by named rules,
// each a test of the input and the two texts; a difference no rule names
// is a finding: the fuzz targets report it on standard error (where the
// texts part) and trap, the seeds' replay test fails on it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace qvfuzz {

struct TWriteBackRule {
  const char* name;
  // True when the difference of the two texts written from this input is
  // one the rule explains.
  bool (*applies)(const std::string& input, const std::string& first, const std::string& second);
};

// The written text may be this many times the input's size, plus the
// slack (a short input writes its document's frame, its definitions'
// defaults, a formula's delimiters).
constexpr size_t kGrowthFactor = 8;
constexpr size_t kGrowthSlack = 1024;
// Macros expand, and what a document shows is what it writes: the text
// may be larger than its source by what the targets' expansion budget lets
// through, each expanded token written in a few bytes (a macro that the
// budget or a recursion stopped is written after \noexpand).
constexpr long long kFuzzExpansionBudget = 5000;
constexpr size_t kBytesPerExpandedToken = 8;

// A stretch of the text on one line, line ends as \n.
inline std::string Excerpt(const std::string& text, size_t from) {
  std::string out;
  for (char c : text.substr(from, 160)) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

// What differs, and where the two texts part.
inline std::string Difference(const char* what, const std::string& first, const std::string& second) {
  size_t at = 0;
  while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
  const size_t from = at > 60 ? at - 60 : 0;
  char head[160];
  std::snprintf(head, sizeof head, "write-back: %s (sizes %zu and %zu, parting at %zu)\n", what, first.size(),
                second.size(), at);
  return head + ("  first:  [" + Excerpt(first, from) + "]\n  second: [" + Excerpt(second, from) + "]\n");
}

// The finding of one round: empty where the write-back holds, else what
// differs. A target whose written text is of another kind than its input
// (content MathML written as the presentation it shows) passes its own
// factor.
inline std::string FixedPointFinding(const std::string& input, const std::string& first, const std::string& second,
                                     const std::vector<TWriteBackRule>& rules, size_t growthFactor = kGrowthFactor) {
  if (first.size() > growthFactor * input.size() + kGrowthSlack + kBytesPerExpandedToken * kFuzzExpansionBudget)
    return Difference("the first text outgrows the input", first, second);
  if (first == second) return {};
  for (const TWriteBackRule& rule : rules)
    if (rule.applies(input, first, second)) return {};
  return Difference("the second text is not the first", first, second);
}

// A fuzz target's end of a round: a finding is reported on standard error
// and traps.
inline void TrapOnFinding(const std::string& finding) {
  if (finding.empty()) return;
  std::fputs(finding.c_str(), stderr);
  __builtin_trap();
}

}  // namespace qvfuzz
