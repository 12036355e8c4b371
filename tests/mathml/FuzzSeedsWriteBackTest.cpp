// Every seed of the write-back fuzz targets goes through its target's round
// (tests/fuzz/TexWriteBack.h, tests/fuzz/MathMLWriteBack.h) under the
// sanitizers, so the write-back of what the seeds hold stays a fixed point
// between fuzz runs. A seed that still differs is named below with what
// differs; a named seed that reaches the fixed point fails the test too, so
// the list only shrinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "tests/fuzz/FuzzStartUp.h"
#include "tests/fuzz/MathMLWriteBack.h"
#include "tests/fuzz/TexWriteBack.h"
#include "tests/support/FormatPass.h"

namespace qvtest {
namespace {

struct SeedFolder {
  const char* folder;  // under the source tree
  std::string (*round)(const std::string& text);
};

const SeedFolder kSeedFolders[] = {
    {"tests/fuzz/seeds-tex", &qvfuzz::TexTreeRoundFinding},
    {"tests/fuzz/textree-seeds", &qvfuzz::TexTreeRoundFinding},
    {"tests/fuzz/seeds", &qvfuzz::MathMLDisplayRoundFinding},
};

// Seeds whose write-back still differs, as FOLDER/FILE under tests/fuzz.
const std::vector<std::string> kStillDiffers = {
    // An array in a cell of a matrix read in text: the cell is a formula
    // node but was read as text, and the line ends written around the
    // inner array read back as blanks.
    "textree-seeds/array-templates-in-templates.tex",
};

bool StillDiffers(const std::string& name) {
  return std::find(kStillDiffers.begin(), kStillDiffers.end(), name) != kStillDiffers.end();
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FuzzSeeds, WriteBackIsAFixedPointOrNamed) {
  const int mode = GetParseErrorMode();
  IParseErrorUi* ui = SetParseErrorUi(nullptr);
  SetParseErrorMode(kParseErrorsCollect);
  int seeds = 0;
  for (const SeedFolder& folder : kSeedFolders) {
    const std::filesystem::path dir = std::filesystem::path(QV_SOURCE_DIR) / folder.folder;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      const std::string name = dir.filename().string() + "/" + file.filename().string();
      SCOPED_TRACE(name);
      std::string finding;
      {
        // As a fuzz run takes each input: the names it interns go after it.
        qvfuzz::InputScope scope(&LayoutStartUp);
        finding = folder.round(ReadBytes(file));
      }
      ClearCollectedParseErrors();
      if (StillDiffers(name))
        EXPECT_NE(finding, "") << "reaches the fixed point now: take it out of the list";
      else
        EXPECT_EQ(finding, "");
      ++seeds;
    }
  }
  // The folders were found and read.
  EXPECT_GT(seeds, 60);
  SetParseErrorMode(mode);
  SetParseErrorUi(ui);
}

}  // namespace
}  // namespace qvtest
