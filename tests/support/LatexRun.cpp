/*
 * Wraps the given bodies in an article, runs latex on it in a temporary folder and reports the
 * exit status with the error lines of its log. The folder is removed before the result is
 * returned.
 */
#include "tests/support/LatexRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/TestEnvironment.h"

namespace qvtest {

bool LatexInstalled() { return std::system("command -v latex >/dev/null 2>&1") == 0; }

LatexResult RunLatex(const std::string& body) { return RunLatex(std::vector<std::string>{body}); }

LatexResult RunLatex(const std::vector<std::string>& bodies) {
  const std::filesystem::path dir = MakeTempDir("qvtest-latex-");
  {
    // The inner scope closes the file, so that its text is on disk before latex starts.
    std::ofstream file(dir / "written.tex", std::ios::binary);
    file << "\\documentclass{article}\n\\usepackage{amsmath,amssymb}\n\\begin{document}\n";
    for (const std::string& body : bodies) file << body << "\n\n";
    file << "\\end{document}\n";
  }
  const std::string command = "cd '" + dir.string() +
                              "' && latex -interaction=nonstopmode -halt-on-error -no-shell-escape written.tex "
                              "</dev/null >/dev/null 2>&1";
  LatexResult result;
  result.accepted = std::system(command.c_str()) == 0;
  // TeX's errors are the log's lines that begin with "!", with the line
  // of input where each stopped.
  std::ifstream log(dir / "written.log");
  // Copying runs from a "!" line through the next "l." line. The preamble takes three lines, so an
  // error in the first body's first line ends with "l.4".
  bool inError = false;
  for (std::string line; std::getline(log, line);) {
    if (line.rfind("!", 0) == 0) inError = true;
    if (inError) result.log += line + "\n";
    if (line.rfind("l.", 0) == 0) inError = false;
  }
  std::filesystem::remove_all(dir);
  return result;
}

}  // namespace qvtest
