// Answers of the font matcher kept on disk between runs, so that a start
// needs neither fontconfig's configuration load nor its matches. The file
// (<cache folder>/quorvex/font-answers, the folder $QUORVEX_CACHE_HOME,
// $XDG_CACHE_HOME or ~/.cache) records what the answers came from: the
// fontconfig version, the environment that steers its configuration, and
// the state (inode, size, times) of every configuration file, their
// folders, the user's configuration places and every font folder. Any
// difference, or any doubt about the file, and it is not used.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

namespace qv::gdi {

struct FontAnswer {
  std::string family;  // as asked
  int weight = 400;
  bool italic = false;
  bool found = false;
  std::string file;
  int index = 0;
  std::vector<std::string> families;  // the chosen font's family names
};

struct FontAnswers {
  std::vector<std::string> families;  // every family of the configuration, lower case
  std::vector<FontAnswer> answers;
};

std::string FontAnswersPath();

// The answers of the file when its record still holds for the system's
// configuration with these application font folders.
// The record the answers stand under is given too.
bool LoadFontAnswers(const std::vector<std::string>& appFolders, FontAnswers* out, std::string* record);

// The record of a loaded configuration (the system's, with these
// application folders): empty when the file could not hold it.
std::string ConfigurationRecord(FcConfig* config, const std::vector<std::string>& appFolders);

// Writes the answers under the record of the configuration that gave them
// (nothing for an empty record). Entries that the file cannot hold (line
// breaks or tabs) are left out.
void SaveFontAnswers(const std::string& record, const FontAnswers& answers);

}  // namespace qv::gdi
