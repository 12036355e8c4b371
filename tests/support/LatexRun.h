// Giving written LaTeX to the `latex` program, for tests of what other
// programs read from the write-back. Where `latex` is not installed the
// tests that need it skip.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

struct LatexResult {
  bool accepted = false;
  std::string log;  // the lines of latex's output that report errors
};

// Whether a `latex` program is on the path.
bool LatexInstalled();

// Runs latex, without stopping for input, over an article whose body is
// BODY (each of BODIES as a paragraph of its own).
LatexResult RunLatex(const std::string& body);
LatexResult RunLatex(const std::vector<std::string>& bodies);

}  // namespace qvtest
