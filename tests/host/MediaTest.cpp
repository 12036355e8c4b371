// Sound and video in qvview: the media commands of its trace, with the
// clips played on the null output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/MediaFiles.h"

namespace fs = std::filesystem;

namespace {

class QvviewMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::temp_directory_path() / ("qvhost-media-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir_);
    wave_ = qvtest::WriteMediaFile(dir_, "a.wav", qvtest::EncodeWave(8000, 250));
    clip_ = qvtest::WriteMediaFile(dir_, "clip.avi", qvtest::EncodeAvi(64, 48, {0xFF0000, 0x00FF00, 0x0000FF}, 10));
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Document(const std::string& name, const std::string& body) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << "\\documentclass{article}\\begin{document}\n" << body << "\n\\end{document}\n";
    return path;
  }

  // Runs qvview headless with the trace; the media lines of its output.
  std::vector<std::string> MediaLines(const std::string& arguments, int* status = nullptr) {
    const std::string command = "env -u DISPLAY '" + std::string(QV_QVVIEW) + "' --trace " + arguments + " 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    std::vector<std::string> lines;
    if (!out) return lines;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, out)) {
      std::string line(buffer);
      if (!line.empty() && line.back() == '\n') line.pop_back();
      output_ += line + "\n";
      if (line.rfind("mci ", 0) == 0 || line.rfind("sound ", 0) == 0 || line.rfind("activate ", 0) == 0 ||
          line.rfind("NPN_GetURL", 0) == 0)
        lines.push_back(line);
    }
    const int code = WEXITSTATUS(::pclose(out));
    if (status) *status = code;
    return lines;
  }

  std::string dir_, wave_, clip_, output_;
};

using Lines = std::vector<std::string>;

// Clips that play at once end in the order their pipelines reach their
// ends, which depends on how the machine runs their threads: each
// "mci end ALIAS" is checked to come after its clip's play and before the
// line `before`, and the other lines are answered in their order.
Lines WithoutEnds(const Lines& lines, const std::string& before) {
  Lines rest;
  for (auto line = lines.begin(); line != lines.end(); ++line) {
    if (line->rfind("mci end ", 0) != 0) {
      rest.push_back(*line);
      continue;
    }
    const std::string play = "mci play " + line->substr(8) + " notify -> 0";
    EXPECT_NE(std::find(lines.begin(), line, play), line) << *line << " comes before its play";
    EXPECT_EQ(std::find(lines.begin(), line, before), line) << *line << " comes after " << before;
  }
  return rest;
}

TEST_F(QvviewMedia, TwoSoundsOpenTheDeviceOnceAndCloseEverythingAtExit) {
  const std::string doc = Document("two.tex", "\\includeaudio{a.wav}\\includeaudio{a.wav} \\includeaudio{t.mid}");
  int status = -1;
  const Lines lines = MediaLines("--script 'wait end' '" + doc + "'", &status);
  EXPECT_EQ(status, 0) << output_;
  // Both sounds were heard to end before the exit, once each.
  for (const char* end : {"mci end WAV0", "mci end WAV1"})
    EXPECT_EQ(std::count(lines.begin(), lines.end(), end), 1) << end << "\n" << output_;
  EXPECT_EQ(WithoutEnds(lines, "mci pause WAV1 -> 0"),
            (Lines{"mci open waveaudio -> 0", "mci open \"" + wave_ + "\" alias WAV0 -> 0", "mci play WAV0 notify -> 0",
                   "mci open \"" + wave_ + "\" alias WAV1 -> 0", "mci play WAV1 notify -> 0",
                   // At exit, newest first; the device once, last.
                   "mci pause WAV1 -> 0", "mci stop WAV1 -> 0", "mci close WAV1 -> 0", "mci pause WAV0 -> 0",
                   "mci stop WAV0 -> 0", "mci close WAV0 -> 0", "mci close waveaudio -> 0"}))
      << output_;
}

TEST_F(QvviewMedia, AVideoLinkPlaysWhileTheScriptGoesOnAndClosesAtTheEnd) {
  // Two seconds of pictures, so that the second activation, one step
  // later, comes while the clip plays even on a machine that runs the
  // step between a hundred times slower than an idle one.
  const std::string clip =
      qvtest::WriteMediaFile(dir_, "long.avi", qvtest::EncodeAvi(64, 48, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, 2));
  const std::string doc = Document("v.tex", "\\videoLink{long.avi}{v}");
  // The second activation finds the clip still playing: nothing more.
  const Lines lines = MediaLines("--script 'link 1; link 1; wait end; link 1' '" + doc + "'");
  const std::string open = "mci open \"" + clip + "\" alias SATMOVIE";
  EXPECT_EQ(lines, (Lines{open + " -> 0", "mci play SATMOVIE notify -> 0", "activate 1 -> 1", open + " -> 289",
                          "activate 1 -> 1", "mci end SATMOVIE", "mci close SATMOVIE -> 0", open + " -> 0",
                          "mci play SATMOVIE notify -> 0", "activate 1 -> 1", "mci close SATMOVIE -> 0"}))
      << output_;
}

TEST_F(QvviewMedia, AnAudioLinkAsksOnceAndSoundsAtEachActivation) {
  const std::string doc = Document("s.tex", "\\audioLink{a.wav}{s}");
  const Lines lines = MediaLines("--script 'link 1; link 1' '" + doc + "'");
  EXPECT_EQ(lines, (Lines{"sound \"" + wave_ + "\"", "activate 1 -> 1", "sound \"" + wave_ + "\"", "activate 1 -> 1"}))
      << output_;
}

TEST_F(QvviewMedia, ANetworkDocumentOpensNoLocalFile) {
  const std::string remote =
      Document("r.tex", "\\includeaudio{file://" + wave_ + "}\\includevideo{t}{}{file://" + clip_ + "}");
  EXPECT_EQ(MediaLines("--url http://example.org/r.tex --script 'wait 10' '" + remote + "'"), Lines{}) << output_;
}

}  // namespace
