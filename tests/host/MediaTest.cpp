// Sound and video in qvview: the media commands of its trace, with the
// clips played on the null output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST_F(QvviewMedia, TwoSoundsOpenTheDeviceOnceAndCloseEverythingAtExit) {
  const std::string doc = Document("two.tex", "\\includeaudio{a.wav}\\includeaudio{a.wav} \\includeaudio{t.mid}");
  int status = -1;
  const Lines lines = MediaLines("--script 'wait 500' '" + doc + "'", &status);
  EXPECT_EQ(status, 0) << output_;
  EXPECT_EQ(lines, (Lines{"mci open waveaudio -> 0", "mci open \"" + wave_ + "\" alias WAV0 -> 0",
                          "mci play WAV0 notify -> 0", "mci open \"" + wave_ + "\" alias WAV1 -> 0",
                          "mci play WAV1 notify -> 0", "mci end WAV0", "mci end WAV1",
                          // At exit, newest first; the device once, last.
                          "mci pause WAV1 -> 0", "mci stop WAV1 -> 0", "mci close WAV1 -> 0", "mci pause WAV0 -> 0",
                          "mci stop WAV0 -> 0", "mci close WAV0 -> 0", "mci close waveaudio -> 0"}))
      << output_;
}

TEST_F(QvviewMedia, AVideoLinkPlaysWhileTheScriptGoesOnAndClosesAtTheEnd) {
  const std::string doc = Document("v.tex", "\\videoLink{clip.avi}{v}");
  // The second activation finds the clip still playing: nothing more.
  const Lines lines = MediaLines("--script 'link 1; link 1; wait 900; link 1' '" + doc + "'");
  const std::string open = "mci open \"" + clip_ + "\" alias SATMOVIE";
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
