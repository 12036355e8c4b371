// Drives the DOM bridge from a script, as an add-in would.
//
//   qv_bridge [--second FILE2] FILE < SCRIPT
//   qv_bridge --entries
//
// Reads FILE (and FILE2) as TeX into plug-in documents, each shown by the
// plug-in's view on a headless window and painted once, binds a kind-1
// instance (ownership check 1) to each, and runs the script's lines:
//
//   [NAME =] [@2] ENTRY ARG...   calls the entry of the host table named
//                                ENTRY with document 1's instance (or
//                                document 2's after @2); NAME keeps the
//                                result for later lines
//   [@2] latex                   prints the document's LaTeX
//   [@2] paint                   lays out and draws what changed
//
// ARG is $NAME, a decimal integer, a string in double quotes with C
// escapes (\\ \" \n \t \r \xHH), null, or forged (an address the bridge
// never handed out). Blank lines and lines starting with # are skipped.
// Each call prints one line, "ENTRY -> R", R being #k for a handle (k
// numbering the handles by first appearance), null for no handle or text,
// a string in double quotes with the same escapes, an integer, or
// "error -N" for a negative result. Parse errors go to standard error.
// --entries lists the host table's DOM and document entries in their
// order, one a line: the name, the argument letters and the result letter
// (TBridgeType), separated by blanks; tests/fuzz/dom_seeds.py reads it.
// Exit status: 0 when the script ran, 1 when a file cannot be read, 2 for
// a usage error or a line that cannot be run (reported with its number).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "platform/ResetRegistry.h"
#include "plugin/AppStartUp.h"
#include "plugin/hosts/DomBridge.h"
#include "tests/support/BridgeDocument.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TexTokenPrinter.h"
#include "tests/support/TreePrinter.h"

namespace {

// An address the bridge never hands out.
char g_forged[16];

class StderrErrors : public IParseErrorUi {
 public:
  StderrErrors() { previous_ = SetParseErrorUi(this); }
  ~StderrErrors() override { SetParseErrorUi(previous_); }
  void ShowParseError(const TParseError& error, int&) override { Print(qvtest::ErrorLine(error).c_str()); }
  void ShowParseErrorList(const CString& text, const CString&) override { Print(text); }
  void ShowMessageBox(const CString& text) override { Print(text); }

 private:
  static void Print(const CString& text) { std::fprintf(stderr, "%s\n", text.str().c_str()); }
  IParseErrorUi* previous_;
};

bool ReadFile(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

class Script {
 public:
  explicit Script(std::vector<qvtest::BridgeDocument*> documents) : documents_(std::move(documents)) {}

  // Runs one line; false with a message for a line that cannot be run.
  bool Run(const std::string& line, std::string* error) {
    std::vector<std::string> words;
    if (!Split(line, &words, error)) return false;
    if (words.empty() || words[0][0] == '#') return true;
    size_t at = 0;
    std::string name;
    if (words.size() >= 2 && words[1] == "=") {
      name = words[0];
      at = 2;
    }
    size_t document = 0;
    if (at < words.size() && words[at][0] == '@') {
      document = std::strtoul(words[at].c_str() + 1, nullptr, 10);
      if (document < 1 || document > documents_.size()) return Fail(error, "no document " + words[at]);
      --document;
      ++at;
    }
    if (at >= words.size()) return Fail(error, "no entry");
    const std::string& entryName = words[at];
    if (entryName == "latex") {
      std::printf("%s\n", qvtest::QuotedText(documents_[document]->LaTeX().c_str()).c_str());
      return true;
    }
    if (entryName == "paint") {
      documents_[document]->Paint();
      return true;
    }
    const TBridgeEntry* entry = FindBridgeEntry(entryName.c_str());
    if (!entry) return Fail(error, "no entry " + entryName);
    const size_t count = std::strlen(entry->arguments);
    if (words.size() - at - 1 != count) return Fail(error, entryName + " takes " + std::to_string(count) + " arguments");
    std::vector<intptr_t> values;
    for (size_t i = 0; i < count; ++i) {
      intptr_t value = 0;
      if (!Value(words[at + 1 + i], &value, error)) return false;
      values.push_back(value);
    }
    const intptr_t result = entry->invoke(documents_[document]->Instance(), values.data());
    if (!name.empty()) named_[name] = result;
    std::printf("%s -> %s\n", entryName.c_str(), Describe(*entry, result).c_str());
    return true;
  }

 private:
  static bool Fail(std::string* error, const std::string& message) {
    *error = message;
    return false;
  }

  // Words split at blanks; a quoted string is one word, kept with its
  // quotes and unescaped.
  static bool Split(const std::string& line, std::vector<std::string>* words, std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
      if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
        ++i;
        continue;
      }
      if (line[i] != '"') {
        size_t end = line.find_first_of(" \t\r", i);
        if (end == std::string::npos) end = line.size();
        words->push_back(line.substr(i, end - i));
        i = end;
        continue;
      }
      std::string word = "\"";
      for (++i;; ++i) {
        if (i >= line.size()) return Fail(error, "unterminated string");
        if (line[i] == '"') break;
        if (line[i] != '\\') {
          word += line[i];
          continue;
        }
        if (++i >= line.size()) return Fail(error, "unterminated string");
        switch (line[i]) {
          case 'n': word += '\n'; break;
          case 't': word += '\t'; break;
          case 'r': word += '\r'; break;
          case 'x': {
            if (i + 2 >= line.size() || !std::isxdigit(static_cast<unsigned char>(line[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(line[i + 2])))
              return Fail(error, "bad \\x escape");
            word += char(std::strtoul(line.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
            break;
          }
          default: word += line[i];
        }
      }
      ++i;
      words->push_back(word);
    }
    return true;
  }

  bool Value(const std::string& word, intptr_t* value, std::string* error) {
    if (word == "null") {
      *value = 0;
    } else if (word == "forged") {
      *value = reinterpret_cast<intptr_t>(g_forged);
    } else if (word[0] == '$') {
      auto found = named_.find(word.substr(1));
      if (found == named_.end()) return Fail(error, "no value " + word);
      *value = found->second;
    } else if (word[0] == '"') {
      strings_.push_back(std::make_unique<std::string>(word.substr(1)));
      *value = reinterpret_cast<intptr_t>(strings_.back()->c_str());
    } else {
      char* end = nullptr;
      const long long number = std::strtoll(word.c_str(), &end, 10);
      if (!end || *end || end == word.c_str()) return Fail(error, "bad argument " + word);
      *value = intptr_t(number);
    }
    return true;
  }

  std::string Describe(const TBridgeEntry& entry, intptr_t result) {
    if (result < 0) return "error " + std::to_string(result);
    if (entry.result == TBridgeType::kInt) return std::to_string(result);
    if (result == 0) return "null";
    if (entry.result == TBridgeType::kString) return qvtest::QuotedText(reinterpret_cast<const char*>(result));
    auto found = handles_.find(result);
    if (found == handles_.end()) found = handles_.emplace(result, int(handles_.size()) + 1).first;
    return "#" + std::to_string(found->second);
  }

  std::vector<qvtest::BridgeDocument*> documents_;
  std::map<std::string, intptr_t> named_;
  std::map<intptr_t, int> handles_;
  std::vector<std::unique_ptr<std::string>> strings_;
};

int Usage() {
  std::fprintf(stderr, "usage: qv_bridge [--second FILE2] FILE < SCRIPT | qv_bridge --entries\n");
  return 2;
}

int ListEntries() {
  for (const TBridgeEntry& entry : BridgeEntries())
    std::printf("%s %s %c\n", entry.name, *entry.arguments ? entry.arguments : "-", char(entry.result));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--entries") == 0) return ListEntries();
  std::vector<const char*> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--second") == 0) {
      if (i + 1 >= argc) return Usage();
      paths.push_back(argv[++i]);
    } else if (argv[i][0] == '-') {
      return Usage();
    } else {
      paths.insert(paths.begin(), argv[i]);
    }
  }
  if (paths.empty() || paths.size() > 2) return Usage();
  std::vector<std::string> texts(paths.size());
  for (size_t i = 0; i < paths.size(); ++i)
    if (!ReadFile(paths[i], &texts[i])) {
      std::fprintf(stderr, "qv_bridge: cannot read %s\n", paths[i]);
      return 1;
    }

  const std::string config = qvtest::MakeTempDir("qvbridge-config-");
  ::setenv("QUORVEX_CONFIG_HOME", config.c_str(), 1);
  qv::AppStartUp();
  int status = 0;
  {
    StderrErrors errors;
    std::vector<std::unique_ptr<qvtest::BridgeDocument>> documents;
    std::vector<qvtest::BridgeDocument*> pointers;
    for (const std::string& text : texts) {
      documents.push_back(std::make_unique<qvtest::BridgeDocument>(text));
      pointers.push_back(documents.back().get());
    }
    Script script(pointers);
    std::string line;
    for (int number = 1; std::getline(std::cin, line); ++number) {
      std::string error;
      if (!script.Run(line, &error)) {
        std::fprintf(stderr, "qv_bridge: line %d: %s\n", number, error.c_str());
        status = 2;
        break;
      }
    }
    std::fflush(stdout);
  }
  qv::AppExit();
  qv::RunAllResets();
  qvtest::RemoveTree(config);
  return status;
}
