// Code that names a class by a string (IsFmtNodeOfClass(node, "TFmtLinkNode"),
// CreateFmtNodeByClass, ParseNodeOfClass) finds nothing when the name is
// misspelt or its class was never registered, and nothing says so. This
// test reads the production sources of the plug-in's libraries and checks
// that every class-name literal names a class of the registry once the
// plug-in has started.
//
// A class-name literal is a string literal, outside comments, that is the
// name of a class with a run-time record (DECLARE_XTYPE) or has the form of
// a node class's name (T...Node).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/SymbolTable.h"
#include "core/XType.h"

namespace {

namespace fs = std::filesystem;

// Names that production code uses before their classes exist: each is a
// class still to be built, and says why the name is already there.
struct NotYetRegistered {
  const char* name;
  const char* reason;
};
const std::vector<NotYetRegistered> kNotYetRegistered = {};

struct Literal {
  std::string text;
  std::string where;  // file:line
  std::string before;  // the code just before it, without comments and literals
};

// The string literals of a C++ source and its text without comments and
// literals (where DECLARE_XTYPE is looked for).
struct ScannedSource {
  std::vector<Literal> literals;
  std::string code;
};

ScannedSource Scan(const std::string& text, const std::string& file) {
  ScannedSource out;
  int line = 1;
  size_t i = 0;
  const size_t n = text.size();
  auto where = [&](int at) { return file + ":" + std::to_string(at); };
  auto before = [&] { return out.code.substr(out.code.size() - std::min<size_t>(out.code.size(), 80)); };
  while (i < n) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      i += 2;
      while (i + 1 < n && !(text[i] == '*' && text[i + 1] == '/')) line += text[i++] == '\n';
      i += 2;
      continue;
    }
    if (c == 'R' && i + 1 < n && text[i + 1] == '"') {
      // A raw string: R"delim( ... )delim".
      const size_t open = text.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string end = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const size_t close = text.find(end, open + 1);
      if (close == std::string::npos) break;
      const int at = line;
      for (size_t k = i; k < close; ++k) line += text[k] == '\n';
      out.literals.push_back({text.substr(open + 1, close - open - 1), where(at), before()});
      i = close + end.size();
      continue;
    }
    if (c == '"' || c == '\'') {
      std::string literal;
      ++i;
      while (i < n && text[i] != c && text[i] != '\n') {
        if (text[i] == '\\' && i + 1 < n) literal += text[i++];
        literal += text[i++];
      }
      ++i;
      if (c == '"') out.literals.push_back({literal, where(line), before()});
      continue;
    }
    out.code += c;
    ++i;
  }
  return out;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folders of the plug-in's libraries: the plug-in's row of the
// layering table, itself and what it uses, where they exist.
std::vector<std::string> PluginFolders() {
  std::istringstream table(ReadText(fs::path(QV_SOURCE_DIR) / "tools" / "layering.txt"));
  std::string row;
  while (std::getline(table, row)) {
    if (row.rfind("plugin ", 0) != 0) continue;
    std::vector<std::string> folders{"plugin"};
    std::istringstream uses(row.substr(row.find(':') + 1));
    for (std::string folder; uses >> folder;)
      if (fs::is_directory(fs::path(QV_SOURCE_DIR) / folder)) folders.push_back(folder);
    return folders;
  }
  return {};
}

// Every source of those folders (each folder's own files; a deeper folder
// of the table is a library of its own and listed itself).
std::map<std::string, ScannedSource> ScanPluginSources() {
  std::map<std::string, ScannedSource> sources;
  for (const std::string& folder : PluginFolders())
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(QV_SOURCE_DIR) / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      const std::string name = folder + "/" + entry.path().filename().string();
      sources[name] = Scan(ReadText(entry.path()), name);
    }
  return sources;
}

bool IsRegistered(const std::string& name) {
  XType* type = FindTypeByName(name.c_str());
  return type && type != GetDefaultType() && type->GetClassName() == InternSymbol(name.c_str());
}

TEST(ClassNameLiterals, ScanFindsLiteralsOutsideComments) {
  const ScannedSource s = Scan(
      "// \"TFmtInCommentNode\"\n"
      "a(\"TFmtOneNode\"); /* \"TFmtBlockNode\"\n */ b('\"', \"x\\\"y\");\n"
      "c(R\"q(TFmtRawNode)q\", \"http://host\"); DECLARE_XTYPE(TFmtOneNode)\n",
      "f.cpp");
  std::vector<std::string> found;
  for (const Literal& l : s.literals) found.push_back(l.text + "@" + l.where);
  EXPECT_EQ(found, (std::vector<std::string>{"TFmtOneNode@f.cpp:2", "x\\\"y@f.cpp:3", "TFmtRawNode@f.cpp:4",
                                             "http://host@f.cpp:4"}));
  EXPECT_NE(s.code.find("DECLARE_XTYPE(TFmtOneNode)"), std::string::npos);
  EXPECT_EQ(s.code.find("InComment"), std::string::npos);
}

TEST(ClassNameLiterals, EveryOneNamesARegisteredClass) {
  const std::map<std::string, ScannedSource> sources = ScanPluginSources();
  ASSERT_FALSE(sources.empty()) << "no sources under " << QV_SOURCE_DIR;

  std::set<std::string> recorded;
  const std::regex declared(R"(DECLARE_XTYPE\s*\(\s*(\w+)\s*\))");
  for (const auto& [file, source] : sources)
    for (std::sregex_iterator m(source.code.begin(), source.code.end(), declared), end; m != end; ++m)
      recorded.insert((*m)[1]);
  ASSERT_TRUE(recorded.count("TFmtOverNode")) << "the scan found no DECLARE_XTYPE";

  std::map<std::string, std::string> allowed;
  for (const auto& entry : kNotYetRegistered) allowed[entry.name] = entry.reason;

  const std::regex nodeForm("T[A-Z][A-Za-z0-9]*Node");
  std::set<std::string> named;
  for (const auto& [file, source] : sources)
    for (const Literal& literal : source.literals) {
      if (!recorded.count(literal.text) && !std::regex_match(literal.text, nodeForm)) continue;
      named.insert(literal.text);
      if (IsRegistered(literal.text)) continue;
      if (allowed.count(literal.text)) continue;
      ADD_FAILURE() << literal.where << ": \"" << literal.text << "\" names no registered class";
    }
  // Literals the scan must see, or it looks at nothing.
  for (const char* known : {"TFmtMathNode", "TFmtLinkNode", "TFmtCompoundNode"})
    EXPECT_TRUE(named.count(known)) << known;

  // The allow-list stays short and true: each entry is still named and
  // still unregistered, and has its reason.
  for (const auto& [name, reason] : allowed) {
    EXPECT_TRUE(named.count(name)) << name << " is no longer named: take it off the list";
    EXPECT_FALSE(IsRegistered(name)) << name << " is registered now: take it off the list";
    EXPECT_FALSE(reason.empty()) << name;
  }
}

// A library asks what a node is of the classes of its own library and of
// those below it by name (IsFmtNodeOfClass(node, "TFmtCompoundNode") in
// format/); of a class of a library above it, it asks a query of the node
// or an interface it declares itself, never the class's name, which would
// tie it to the upper library's classes. Creating a node by its class's
// name through the registry is the allowed road and is not checked here.
TEST(ClassNameLiterals, NoLibraryAsksAboutAClassAboveItByName) {
  const std::map<std::string, ScannedSource> sources = ScanPluginSources();
  ASSERT_FALSE(sources.empty()) << "no sources under " << QV_SOURCE_DIR;
  auto folderOf = [](const std::string& file) { return file.substr(0, file.rfind('/')); };
  // The library that declares each class.
  std::map<std::string, std::string> home;
  const std::regex declared(R"(DECLARE_XTYPE\s*\(\s*(\w+)\s*\))");
  for (const auto& [file, source] : sources)
    for (std::sregex_iterator m(source.code.begin(), source.code.end(), declared), end; m != end; ++m)
      home[(*m)[1]] = folderOf(file);
  ASSERT_EQ(home["TFmtGroupNode"], "math");
  // What each library may use, from the layering table.
  std::map<std::string, std::set<std::string>> uses;
  std::istringstream table(ReadText(fs::path(QV_SOURCE_DIR) / "tools" / "layering.txt"));
  for (std::string row; std::getline(table, row);) {
    const size_t colon = row.find(':'), blank = row.find(' ');
    if (row.empty() || row[0] == '#' || colon == std::string::npos || blank == std::string::npos) continue;
    // "FOLDER (TARGET): ..." for a library, "FOLDER: ..." for a room of one.
    const std::string folder = row.substr(0, std::min(colon, blank));
    std::istringstream list(row.substr(colon + 1));
    uses[folder].insert(folder);
    for (std::string used; list >> used;) uses[folder].insert(used);
  }
  ASSERT_TRUE(uses["format"].count("tex")) << "the layering table was not read";

  const std::regex query(R"((IsFmtNodeOfClass|IsExactFmtClass)\s*\([^;(]*(\([^;()]*\))?[^;(]*,\s*$)");
  int queries = 0;
  for (const auto& [file, source] : sources)
    for (const Literal& literal : source.literals) {
      if (!home.count(literal.text) || !std::regex_search(literal.before, query)) continue;
      ++queries;
      const std::string folder = folderOf(file), owner = home[literal.text];
      EXPECT_TRUE(uses[folder].count(owner)) << literal.where << ": " << folder << " asks whether a node is a "
                                             << literal.text << ", a class of " << owner << " above it";
    }
  // Queries the scan must see, or it looks at nothing.
  EXPECT_GE(queries, 10);
}

}  // namespace
