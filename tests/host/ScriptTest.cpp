// qvview's input scripts: what parses and what is refused with the step
// named, and scripted runs of qvview with the clipboard written at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/Script.h"
#include "platform/wingdi.h"

namespace {

namespace fs = std::filesystem;
using qvhost::ScriptStep;
using Kind = qvhost::ScriptStep::Kind;

std::string Describe(const ScriptStep& s) {
  std::ostringstream out;
  switch (s.kind) {
    case Kind::kClick:
      out << "click " << s.at.x << "," << s.at.y;
      break;
    case Kind::kDoubleClick:
      out << "dclick " << s.at.x << "," << s.at.y;
      break;
    case Kind::kDrag:
      out << "drag " << s.at.x << "," << s.at.y << " " << s.to.x << "," << s.to.y;
      break;
    case Kind::kKey:
      out << "key " << s.key << (s.modifiers & MK_CONTROL ? " ctrl" : "") << (s.modifiers & MK_SHIFT ? " shift" : "");
      break;
    case Kind::kMenu:
      out << "menu " << s.at.x << "," << s.at.y << " " << s.command;
      break;
    case Kind::kLink:
      out << "link " << s.link;
      break;
    case Kind::kWait:
      out << "wait " << s.wait;
      break;
    case Kind::kWaitEnd:
      out << "wait end " << s.wait;
      break;
  }
  return out.str();
}

TEST(QvviewScript, StepsParseIntoWhatAPersonDoes) {
  struct Row {
    const char* text;
    std::vector<std::string> steps;
  } rows[] = {
      {"click 10,20", {"click 10,20"}},
      {"  dclick 0,0 ;; drag 1,2 30,-4;", {"dclick 0,0", "drag 1,2 30,-4"}},
      {"key Next; key ctrl+shift+End; key shift+a; key F12; key PageUp; key 7",
       {"key 34", "key 35 ctrl shift", "key 65 shift", "key 123", "key 33", "key 55"}},
      {"key CTRL+return", {"key 13 ctrl"}},
      {"menu 200,150 42112; menu 200,150 0", {"menu 200,150 42112", "menu 200,150 0"}},
      {"link 1;link 2147483647", {"link 1", "link 2147483647"}},
      {"wait 0; wait 1500", {"wait 0", "wait 1500"}},
      {"wait end;link 1", {"wait end " + std::to_string(qvhost::kWaitEndLimit), "link 1"}},
      {"", {}},
      {" ; ", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(qvhost::ParseScript(row.text, &steps, &error)) << error;
    std::vector<std::string> described;
    for (const ScriptStep& s : steps) described.push_back(Describe(s));
    EXPECT_EQ(described, row.steps);
  }
}

TEST(QvviewScript, AStepThatIsNoneIsRefusedByNumber) {
  struct Row {
    const char* text;
    const char* error;
  } rows[] = {
      {"hop 1,2", "script step 1 (hop 1,2) is no step"},
      {"click 1,2; click 1", "script step 2 (click 1) takes X,Y"},
      {"click 1,2,3", "takes X,Y"},
      {"click 1,2 3,4", "takes X,Y"},
      {"drag 1,2", "takes X,Y X,Y"},
      {"key", "takes [ctrl+][shift+][alt+]NAME"},
      {"key ctrl+", "names no key"},
      {"key ctrl+shift+", "names no key"},
      {"key F25", "names no key"},
      {"key Nextt", "names no key"},
      {"menu 1,2", "takes X,Y ID"},
      {"menu 1,2 70000", "takes a command from 0 to 65535"},
      {"menu 1,2 -1", "takes a command from 0 to 65535"},
      {"click 99999999999999999999,1", "takes X,Y"},
      {"click 1000001,0", "takes X,Y"},
      {"click ,", "takes X,Y"},
      {"link", "script step 1 (link) takes N"},
      {"link 1 2", "takes N"},
      {"link 0", "takes a link number from 1"},
      {"link -3", "takes a link number from 1"},
      {"link 2147483648", "takes a link number from 1"},
      {"link first", "takes a link number from 1"},
      {"wait", "takes MS"},
      {"wait -1", "takes milliseconds from 0 to 600000"},
      {"wait 600001", "takes milliseconds from 0 to 600000, or end"},
      {"wait END", "takes milliseconds from 0 to 600000, or end"},
      {"wait end 5", "script step 1 (wait end 5) takes MS or end"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(qvhost::ParseScript(row.text, &steps, &error));
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
    EXPECT_TRUE(steps.empty());
  }
}

class QvviewScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::temp_directory_path() / ("qvhost-script-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs qvview without a display, with the environment's assignments
  // (NAME=VALUE ...); its status and everything it printed.
  int Run(const std::string& arguments, std::string* output, const std::string& environment = "") {
    return Capture(environment, arguments + " 2>&1", output);
  }

  // The same with standard output and standard error apart.
  int RunApart(const std::string& arguments, std::string* out, std::string* err, const std::string& environment = "") {
    const std::string errors = dir_ + "/stderr.txt";
    const int status = Capture(environment, arguments + " 2>'" + errors + "'", out);
    *err = ReadBytes(errors);
    return status;
  }
  // qvview run with the arguments (redirections included) and the
  // environment's assignments: its status and its standard output.
  static int Capture(const std::string& environment, const std::string& arguments, std::string* output) {
    const std::string command = "env -u DISPLAY " + environment + " '" + std::string(QV_QVVIEW) + "' " + arguments;
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return -1;
    char buffer[512];
    output->clear();
    while (std::fgets(buffer, sizeof buffer, out)) *output += buffer;
    return WEXITSTATUS(::pclose(out));
  }

  // The settings of a run: a settings folder whose file holds TEXT, as
  // the environment's assignment.
  std::string Settings(const std::string& text) {
    fs::create_directories(dir_ + "/config/Zorvik");
    std::ofstream(dir_ + "/config/Zorvik/quorvex Quillora Browser, Standard Edition.ini") << text;
    return "QUORVEX_CONFIG_HOME='" + dir_ + "/config'";
  }

  // The picture qvview writes after the script (none: the first paint).
  std::string Png(const std::string& script, const std::string& document, const std::string& name) {
    const std::string png = dir_ + "/" + name;
    std::string output;
    EXPECT_EQ(Run((script.empty() ? "" : "--script '" + script + "' ") + "--png '" + png + "' '" + document + "'",
                  &output),
              0)
        << output;
    return ReadBytes(png);
  }
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Where the picture shows a link: the middle of its pixels of the links
  // colour (pure blue), as a script step's "X,Y"; empty when none shows.
  static std::string LinkPoint(const std::string& png) {
    HBITMAP bitmap = qv::LoadBitmapFromPng(png.c_str());
    if (!bitmap) return std::string();
    int width = 0, height = 0, stride = 0;
    const BYTE* bits = qv::BitmapBits(bitmap, &width, &height, &stride);
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; bits && y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, bits + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
        if ((pixel & 0xFFFFFF) != 0x0000FF) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    DeleteObject(bitmap);
    if (right < 0) return std::string();
    return std::to_string((left + right) / 2) + "," + std::to_string((top + bottom) / 2);
  }

  std::string dir_;
};

TEST_F(QvviewScriptRun, AScriptRunsHeadlessAndTheClipboardIsWrittenAtTheEnd) {
  const std::string document = std::string(QV_SOURCE_DIR) + "/examples/welcome.tex";
  const std::string clip = dir_ + "/clip.txt";
  const std::string png = dir_ + "/after.png";
  std::string output;
  EXPECT_EQ(Run("--script 'click 100,100; dclick 5,5; drag 10,10 300,200; key ctrl+Home; key Next' --clipboard '" +
                    clip + "' --png '" + png + "' '" + document + "'",
                &output),
            0)
      << output;
  // Nothing was copied: the file is there and empty.
  EXPECT_TRUE(fs::exists(clip));
  EXPECT_EQ(fs::file_size(clip), 0u);
  EXPECT_TRUE(fs::exists(png));
}

// Select All and Copy from the document's own menu put the whole
// document's LaTeX on the clipboard, its parts in reading order.
TEST_F(QvviewScriptRun, SelectAllAndCopyFromTheDocumentMenuGiveTheDocumentsLaTeX) {
  const std::string document = std::string(QV_SOURCE_DIR) + "/examples/welcome.tex";
  std::string output;
  ASSERT_EQ(Run("--script 'menu 200,150 42112; menu 200,150 42109' --clipboard - '" + document + "'", &output), 0)
      << output;
  size_t at = 0;
  for (const char* piece : {"\\documentclass{article}", "\\section{Reading}",
                            "The reader takes the file byte for byte.", "\\section{Mathematics}",
                            "A third paragraph ends the document."}) {
    const size_t found = output.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\n" << output;
    at = found;
  }
}

TEST_F(QvviewScriptRun, AMenuStepWithoutAMenuStopsTheScriptWithItsNumber) {
  const std::string document = std::string(QV_SOURCE_DIR) + "/examples/welcome.tex";
  std::string output;
  // Outside the plug-in's window no menu can come.
  EXPECT_EQ(Run("--script 'key Next; menu -50,-50 42112; click 1,1' --clipboard - '" + document + "'", &output), 1);
  EXPECT_NE(output.find("script step 2 (menu -50,-50 42112): no context menu was shown at -50,-50"),
            std::string::npos)
      << output;
  EXPECT_EQ(Run("--script 'click 1,1; click' '" + document + "'", &output), 1);
  EXPECT_NE(output.find("script step 2 (click) takes X,Y"), std::string::npos) << output;
}

// A note stands as its icon (pixels 52 to 67 across, 12 to 27 down): a
// click on it shows its content in the pop-up text window titled "Note",
// and its own menu copies its content as LaTeX; the document's commands
// are not in it.
TEST_F(QvviewScriptRun, AClickOnANoteShowsItsTextAndItsMenuCopiesIt) {
  const std::string document = dir_ + "/note.tex";
  std::ofstream(document) << "Read \\note{Remember \\textbf{this}} here.\n";
  const std::string log = dir_ + "/note.log";
  const std::string environment = "QUORVEX_DIALOG_LOG='" + log + "'";
  const std::string popup = "window 25003 \"Note\"\n  24511 Edit \"Remember this\"\n";
  std::string output;
  ASSERT_EQ(Run("--script 'click 60,20; menu 60,20 42121' --clipboard - '" + document + "'", &output, environment),
            0)
      << output;
  EXPECT_NE(ReadBytes(log).find(popup), std::string::npos) << ReadBytes(log);
  EXPECT_NE(output.find("Remember {\\bf this}"), std::string::npos) << output;
  ASSERT_EQ(Run("--script 'menu 60,20 42120' '" + document + "'", &output, environment), 0) << output;
  EXPECT_NE(ReadBytes(log).find(popup), std::string::npos) << ReadBytes(log);
  EXPECT_EQ(Run("--script 'menu 60,20 42112' '" + document + "'", &output), 1);
  EXPECT_NE(output.find("the menu has no command 42112"), std::string::npos) << output;
  // Beside the note the document's menu has no note command.
  EXPECT_EQ(Run("--script 'menu 200,20 42121' '" + document + "'", &output), 1);
  // A click on the note selects nothing, so Copy cannot be chosen; a click
  // on the word before it selects the word.
  EXPECT_EQ(Run("--script 'click 60,20; menu 200,20 42109' '" + document + "'", &output), 1);
  EXPECT_NE(output.find("the menu has no command 42109"), std::string::npos) << output;
  ASSERT_EQ(Run("--script 'click 20,20; menu 200,20 42109' --clipboard - '" + document + "'", &output), 0) << output;
  EXPECT_EQ(output.rfind("Read", 0), 0u) << output;
}

// A click on a \ref scrolls the label's section to the window's top; a
// click on plain text beside it scrolls nothing.
TEST_F(QvviewScriptRun, AClickOnALabelLinkShowsTheLabel) {
  const std::string document = std::string(QV_SOURCE_DIR) + "/tests/host/fixtures/label-link.tex";
  auto Png = [&](const std::string& script, const std::string& name) {
    const std::string png = dir_ + "/" + name;
    std::string output;
    EXPECT_EQ(Run((script.empty() ? "" : "--script '" + script + "' ") + "--png '" + png + "' '" + document + "'",
                  &output),
              0)
        << output;
    std::ifstream in(png, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = Png("", "before.png");
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(Png("click 200,18", "text.png"), before);
  const std::string followed = Png("click 52,18", "link.png");
  EXPECT_NE(followed, before);
  // Following the link twice shows the same: the label is in view already.
  EXPECT_EQ(Png("click 52,18; key Home; click 52,18", "again.png"), followed);
}

// The sample's citation links into the second sample's list of
// references: a click destroys the instance that showed the welcome page
// and a new one shows the second document in the same window, its entry at
// the window's top: the same picture as a click on the second document's
// own citation of that entry. Following the link again from there (a
// document whose link leads into itself) opens nothing.
TEST_F(QvviewScriptRun, AClickOnADocumentLinkOpensTheOtherDocumentAtItsEntry) {
  const std::string welcome = std::string(QV_SOURCE_DIR) + "/examples/welcome.tex";
  const std::string second = std::string(QV_SOURCE_DIR) + "/examples/second.tex";
  ASSERT_FALSE(Png("", welcome, "welcome.png").empty());
  const std::string link = LinkPoint(dir_ + "/welcome.png");
  ASSERT_FALSE(link.empty()) << "the sample shows no link";
  const std::string secondTop = Png("", second, "second.png");
  const std::string ownLink = LinkPoint(dir_ + "/second.png");
  ASSERT_FALSE(ownLink.empty()) << "the second sample shows no link";
  const std::string atEntry = Png("click " + ownLink, second, "entry.png");
  EXPECT_NE(atEntry, secondTop) << "the second sample's own citation scrolled nothing";
  EXPECT_EQ(Png("click " + link, welcome, "followed.png"), atEntry);
  // Clicked twice before the first click was answered: the first click
  // replaces the page, and the second goes with the instance it was for.
  EXPECT_EQ(Png("dclick " + link, welcome, "twice.png"), atEntry);

  std::string output;
  ASSERT_EQ(Run("--trace --script 'click " + link + "' --png '" + dir_ + "/traced.png' '" + welcome + "'", &output), 0)
      << output;
  const std::string secondUrl = "file://" + fs::canonical(second).string();
  const size_t asked = output.find("NPN_GetURL " + secondUrl + " _self -> 0");
  const size_t destroyed = output.find("NPP_Destroy -> 0", asked);
  const size_t made = output.find("NPP_New application/x-tex mode=2", destroyed);
  const size_t delivered = output.find("NPP_StreamAsFile " + fs::canonical(second).string(), made);
  EXPECT_NE(asked, std::string::npos) << output;
  EXPECT_NE(destroyed, std::string::npos) << output;
  EXPECT_NE(made, std::string::npos) << output;
  EXPECT_NE(delivered, std::string::npos) << output;
}

// A link from a document that may not read local files (here one from the
// network) to a local file: a beep, the browser is asked nothing, and no
// settings file holds its address. A link from a local document is
// followed. Either way the settings folder is private to the user.
TEST_F(QvviewScriptRun, ALocalFileOpensOnlyFromALocalDocumentAndTheSettingsStayPrivate) {
  const std::string config = dir_ + "/config";
  const char* saved = std::getenv("QUORVEX_CONFIG_HOME");
  const std::string keep = saved ? saved : "";
  ::setenv("QUORVEX_CONFIG_HOME", config.c_str(), 1);
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name) << text;
    return dir_ + "/" + name;
  };
  write("secret.tex", "Secret.\n");
  write("next.tex", "Next.\n");
  const std::string local = write("local.tex", "\\nextTopic{next.tex}Local.\n");
  const std::string remote = write("remote.tex", "\\nextTopic{file://" + dir_ + "/secret.tex}Remote.\n");
  std::string output;
  ASSERT_EQ(Run("--trace --script 'menu 300,300 32777' --png '" + dir_ + "/l.png' '" + local + "'", &output), 0)
      << output;
  const std::string real = fs::canonical(dir_).string();
  EXPECT_NE(output.find("NPN_GetURL file://" + real + "/next.tex _self"), std::string::npos) << output;
  EXPECT_NE(output.find("NPP_StreamAsFile " + real + "/next.tex"), std::string::npos) << output;
  EXPECT_EQ(output.find("MessageBeep"), std::string::npos) << output;
  ASSERT_EQ(Run("--trace --url http://example.org/remote.tex --script 'menu 300,300 32777' --png '" + dir_ +
                    "/r.png' '" + remote + "'",
                &output),
            0)
      << output;
  EXPECT_EQ(output.find("NPN_GetURL"), std::string::npos) << output;
  EXPECT_NE(output.find("MessageBeep"), std::string::npos) << output;
  ::setenv("QUORVEX_CONFIG_HOME", keep.c_str(), 1);
  int files = 0;
  ASSERT_TRUE(fs::is_directory(config + "/Zorvik"));
  for (const auto& entry : fs::recursive_directory_iterator(config)) {
    const int mode = int(entry.status().permissions() & fs::perms::all);
    if (entry.is_directory()) {
      EXPECT_EQ(mode, 0700) << entry.path();
      continue;
    }
    ++files;
    EXPECT_EQ(mode, 0600) << entry.path();
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text.find("secret"), std::string::npos) << entry.path() << "\n" << text;
  }
  EXPECT_GT(files, 0);
}

// Options from the document's menu: Standard Background made yellow and
// OK repaint the page yellow at once and store the colour; the page the
// sheet was closed on is the one it opens on in the next run. About and
// Document properties open their sheets too.
TEST_F(QvviewScriptRun, TheOptionsSheetChangesAndSavesTheSettingsAcrossRuns) {
  const std::string welcome = std::string(QV_SOURCE_DIR) + "/examples/welcome.tex";
  const std::string config = dir_ + "/config";
  const std::string script = dir_ + "/options.script";
  const std::string log = dir_ + "/options.log";
  const std::string environment = "QUORVEX_CONFIG_HOME='" + config + "' QUORVEX_DIALOG_SCRIPT='" + script +
                                  "' QUORVEX_DIALOG_LOG='" + log + "'";
  std::ofstream(script) << "window sheet\npress 24646\nwindow 10\ntext 706 255\ntext 707 255\ntext 708 0\n"
                           "press ok\nwindow sheet\npage 4\npress ok\n";
  const std::string png = dir_ + "/yellow.png";
  std::string output;
  ASSERT_EQ(Run("--script 'menu 300,300 32778' --png '" + png + "' '" + welcome + "'", &output, environment), 0)
      << output;
  HBITMAP bitmap = qv::LoadBitmapFromPng(png.c_str());
  ASSERT_NE(bitmap, nullptr);
  int width = 0, height = 0, stride = 0;
  const BYTE* bits = qv::BitmapBits(bitmap, &width, &height, &stride);
  ASSERT_NE(bits, nullptr);
  uint32_t corner = 0;
  std::memcpy(&corner, bits + size_t(height - 3) * size_t(stride) + size_t(width - 30) * 4, 4);
  DeleteObject(bitmap);
  EXPECT_EQ(corner & 0xFFFFFF, 0xFFFF00u);
  std::string stored;
  for (const auto& entry : fs::recursive_directory_iterator(config))
    if (entry.is_regular_file()) stored += ReadBytes(entry.path().string());
  EXPECT_NE(stored.find("BackgroundColor0=255 255 0"), std::string::npos) << stored;
  EXPECT_NE(stored.find("OptionsPageIndex=4"), std::string::npos) << stored;
  EXPECT_NE(ReadBytes(log).find("window sheet \"Options\"\n  24528 Button \"Do not display parsing errors.\""),
            std::string::npos)
      << ReadBytes(log);

  // The next run opens on the Errors page.
  std::ofstream(script) << "window sheet\npress cancel\n";
  ASSERT_EQ(Run("--script 'menu 300,300 32778' '" + welcome + "'", &output, environment), 0) << output;
  EXPECT_EQ(ReadBytes(log).find("window sheet \"Options\"\n  24528 Button \"Do not display parsing errors.\""), 0u)
      << ReadBytes(log);

  // An 800 x 600 view of a short document: the window's size is the view's.
  const std::string small = dir_ + "/small.tex";
  std::ofstream(small) << "Short.\n";
  std::ofstream(script) << "window sheet\npress ok\n";
  ASSERT_EQ(Run("--script 'menu 300,300 32789' --png '" + dir_ + "/p.png' --width 800 --height 600 '" + small + "'",
                &output, environment),
            0)
      << output;
  const std::string properties = ReadBytes(log);
  EXPECT_EQ(properties.find("window sheet \"Properties\"\n"), 0u) << properties;
  EXPECT_NE(properties.find("small.tex\"\n"), std::string::npos) << properties;
  EXPECT_NE(properties.find("  1093 Static \"800\"\n"), std::string::npos) << properties;
  EXPECT_NE(properties.find("  1094 Static \"600\"\n"), std::string::npos) << properties;
  EXPECT_EQ(properties.find("  1089 Static \"\"\n"), std::string::npos) << properties;

  std::ofstream(script) << "window sheet\npress 24651\n";
  ASSERT_EQ(Run("--trace --script 'menu 300,300 57664' '" + welcome + "'", &output, environment), 0) << output;
  const std::string about = ReadBytes(log);
  EXPECT_EQ(about.find("window sheet \"quorvex Quillora Browser\"\n"), 0u) << about;
  EXPECT_NE(about.find("  1021 Static \"Version "), std::string::npos) << about;
  EXPECT_NE(about.find("  result 2\n"), std::string::npos) << about;
  EXPECT_NE(output.find("NPN_GetURL https://www.zorvik.example/quorvex/ _self"), std::string::npos) << output;
}

// Next topic from the document's menu opens the topic the page names, in
// the same window; a page that names none has the command greyed, so the
// script cannot choose it.
TEST_F(QvviewScriptRun, NextTopicFromTheMenuOpensTheNextTopicAndIsGreyedWithoutOne) {
  const std::string topics = std::string(QV_SOURCE_DIR) + "/tests/host/fixtures/topics.tex";
  const std::string next = std::string(QV_SOURCE_DIR) + "/tests/host/fixtures/label-link.tex";
  const std::string shown = Png("menu 300,300 32777", topics, "next.png");
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(shown, Png("", next, "direct.png"));
  std::string output;
  EXPECT_EQ(Run("--script 'menu 300,300 32777' --png '" + dir_ + "/none.png' '" + std::string(QV_SOURCE_DIR) +
                    "/examples/welcome.tex'",
                &output),
            1);
  EXPECT_NE(output.find("the menu has no command 32777 that can be chosen"), std::string::npos) << output;
}

// A link step activates the document's links by their number in tree
// order, as a click does: the trace tells each result (3 scrolled to the
// label, 2 not handled with a beep, 1 handled: the browser was asked for
// the other document, whose instance follows). A number beyond the links
// stops the script with the count.
TEST_F(QvviewScriptRun, ALinkStepActivatesTheNthLinkInTreeOrder) {
  fs::copy_file(std::string(QV_SOURCE_DIR) + "/examples/second.tex", dir_ + "/second.tex");
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name) << text;
    return "'" + dir_ + "/" + name + "'";
  };
  const std::string labelLink = "'" + std::string(QV_SOURCE_DIR) + "/tests/host/fixtures/label-link.tex'";
  const std::string both =
      write("both.tex", "\\bibfile{second.tex}\nSee \\cite{links} and \\ref{end}.\n\n\\section{End}\\label{end}End.\n");
  const std::string nowhere = write("nowhere.tex", "See \\ref{nowhere} here.\n");
  const std::string plain = write("plain.tex", "Plain text.\n");
  // Links deep inside groups are found and activated all the same.
  const std::string deep =
      write("deep.tex", std::string(500, '{') + "\\ref{end}" + std::string(500, '}') + "\n\\section{E}\\label{end}E.\n");
  const std::string secondUrl = "NPN_GetURL file://" + fs::canonical(dir_).string() + "/second.tex _self -> 0";
  struct Row {
    std::string script;
    std::string document;
    int status;
    std::vector<std::string> lines;  // in this order
    std::vector<std::string> absent;
  } rows[] = {
      {"link 1", labelLink, 0, {"activate 1 -> 3"}, {"MessageBeep", "NPN_GetURL"}},
      {"link 1", nowhere, 0, {"activate 1 -> 2", "MessageBeep"}, {}},
      {"link 2", both, 0, {"activate 2 -> 3"}, {"NPN_GetURL", "MessageBeep"}},
      {"link 1", both, 0, {secondUrl, "activate 1 -> 1", "NPP_Destroy -> 0", "NPP_New application/x-tex"}, {}},
      {"link 1; link 1", deep, 0, {"activate 1 -> 3", "activate 1 -> 3"}, {"MessageBeep"}},
      {"link 2; link 3", both, 1,
       {"activate 2 -> 3", "qvview: script step 2 (link 3): no link 3: the document has 2 links"}, {}},
      {"link 99", labelLink, 1, {"qvview: script step 1 (link 99): no link 99: the document has 1 link\n"}, {}},
      {"link 2147483647", plain, 1, {"no link 2147483647: the document has 0 links"}, {"activate"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script + " on " + row.document);
    std::string output;
    EXPECT_EQ(Run("--trace --script '" + row.script + "' " + row.document, &output), row.status) << output;
    size_t at = 0;
    for (const std::string& line : row.lines) {
      const size_t found = output.find(line, at);
      ASSERT_NE(found, std::string::npos) << line << "\n" << output;
      at = found + line.size();
    }
    for (const std::string& line : row.absent) EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
  }
  // The step is the click on the link: the same picture.
  const std::string label = std::string(QV_SOURCE_DIR) + "/tests/host/fixtures/label-link.tex";
  const std::string clicked = Png("click 52,18", label, "clicked.png");
  ASSERT_FALSE(clicked.empty());
  EXPECT_EQ(Png("link 1", label, "linked.png"), clicked);
}

// --dump writes the document the window shows once the script has run, as
// plain text or as its write-back, which is what Select All and Copy put
// on the clipboard; after a followed link it is the new document.
TEST_F(QvviewScriptRun, DumpWritesTheShownDocumentsTextOrWriteBack) {
  const std::string document = dir_ + "/dump.tex";
  std::ofstream(document) << "Hello \\textbf{bold} world.\n\nSee \\ref{end} and $a+b$.\n"
                             "\\section{End}\\label{end}Caf\xe9.\n";
  std::string output;
  ASSERT_EQ(Run("--dump text '" + document + "'", &output), 0) << output;
  EXPECT_EQ(output, "Hello bold world. \nSee ??? and a+b. \nEnd\nCaf\xc3\xa9. ");
  ASSERT_EQ(Run("--dump latex '" + document + "'", &output), 0) << output;
  EXPECT_EQ(output,
            "\\par\nHello {\\bf bold} world. \n\\par\nSee \\ref{end} and $a+b$. \n\\section{End}%\n"
            "\\label{end}\\par\nCaf\xc3\xa9. \n");
  std::string copied;
  ASSERT_EQ(Run("--script 'menu 200,150 42112; menu 200,150 42109' --clipboard - '" + document + "'", &copied), 0)
      << copied;
  EXPECT_EQ(output, copied);
  // A link that scrolls leaves the document as it was.
  std::string scrolled;
  ASSERT_EQ(Run("--script 'link 1' --dump latex '" + document + "'", &scrolled), 0) << scrolled;
  EXPECT_EQ(scrolled, output);

  const std::string welcome = std::string(QV_SOURCE_DIR) + "/examples/welcome.tex";
  const std::string second = std::string(QV_SOURCE_DIR) + "/examples/second.tex";
  std::string followed, direct;
  ASSERT_EQ(Run("--script 'link 1' --dump latex '" + welcome + "'", &followed), 0) << followed;
  ASSERT_EQ(Run("--dump latex '" + second + "'", &direct), 0) << direct;
  EXPECT_NE(direct.find("This is the second sample document."), std::string::npos) << direct;
  EXPECT_EQ(followed, direct);
  EXPECT_EQ(Run("--dump html '" + document + "'", &output), 1);
  EXPECT_NE(output.find("--dump takes text or latex, not \"html\""), std::string::npos) << output;
}

// With a dialog script the script answers the windows it names, a message
// box of the plug-in's among them, and the log records each as it closes;
// nothing goes to standard error for them. A window the script does not
// expect ends the run with status 3.
TEST_F(QvviewScriptRun, ADialogScriptAnswersThePlugInsWindowsAndTheLogRecordsThem) {
  const std::string document = std::string(QV_SOURCE_DIR) + "/tests/host/fixtures/label-link.tex";
  const std::string script = dir_ + "/find.script";
  const std::string log = dir_ + "/find.log";
  // Find Next of a text that is nowhere asks whether to go on from the
  // top: the script says no, then cancels the Find dialog.
  std::ofstream(script) << "window 24539\ntext 24511 zzzz\npress 24655\n"
                           "window box   # go on from the top?\npress no\n"
                           "window 24539\npress 2\n";
  const std::string environment = "QUORVEX_DIALOG_SCRIPT='" + script + "' QUORVEX_DIALOG_LOG='" + log + "'";
  std::string output;
  ASSERT_EQ(Run("--script 'menu 300,300 42110' '" + document + "'", &output, environment), 0) << output;
  EXPECT_EQ(output, "");
  const std::string transcript = ReadBytes(log);
  const size_t box = transcript.find("window box \"");
  const size_t question = transcript.find("Try searching from the beginning?\"\n", box);
  const size_t no = transcript.find("  7 Button \"&No\"\n  result 7\n", question);
  const size_t find = transcript.find("window 24539 \"Find\"\n", no);
  const size_t text = transcript.find("  24511 Edit \"zzzz\"\n", find);
  const size_t cancelled = transcript.find("  result 2\n", text);
  EXPECT_EQ(box, 0u) << transcript;
  EXPECT_NE(question, std::string::npos) << transcript;
  EXPECT_NE(no, std::string::npos) << transcript;
  EXPECT_NE(find, std::string::npos) << transcript;
  EXPECT_NE(text, std::string::npos) << transcript;
  EXPECT_NE(cancelled, std::string::npos) << transcript;

  std::ofstream(script) << "window 25000\npress 1\n";
  EXPECT_EQ(Run("--script 'menu 300,300 42110' '" + document + "'", &output, environment), 3) << output;
  EXPECT_NE(output.find("script: expected 25000, got 24539"), std::string::npos) << output;
  EXPECT_NE(ReadBytes(log).find("window 24539 \"Find\"\n"), std::string::npos);
  EXPECT_EQ(Run("'" + document + "' --png '" + dir_ + "/x.png'", &output,
                "QUORVEX_DIALOG_SCRIPT='" + dir_ + "/missing.script'"),
            3);
  EXPECT_NE(output.find("script: cannot read"), std::string::npos) << output;
}

// Find from the document's menu in qvview's window: a scripted Find All of
// a whole word selects every hit, of either case, and not the longer word
// that holds it; Copy then puts the hit leaves on the clipboard in document
// order, and the page shows them highlighted.
TEST_F(QvviewScriptRun, FindAllFromTheMenuSelectsTheHitsThatCopyPutsOnTheClipboard) {
  const std::string document = dir_ + "/find.tex";
  std::ofstream(document) << "Alpha beta gamma. The beta test and another Beta here.\n\n"
                             "\\section{Beta}\nNo more betas.\n";
  const std::string script = dir_ + "/findall.script";
  std::ofstream(script) << "window 24539\ntext 24511 beta\ncheck 24506 1\npress 24653\npress 2\n";
  const std::string environment = "QUORVEX_DIALOG_SCRIPT='" + script + "'";
  std::string output;
  ASSERT_EQ(Run("--script 'menu 300,300 42110; menu 300,300 42109' --clipboard - '" + document + "'", &output,
                environment),
            0)
      << output;
  EXPECT_EQ(output, "betabetaBetaBeta");
  const std::string found = dir_ + "/found.png";
  const std::string plain = dir_ + "/plain.png";
  ASSERT_EQ(Run("--script 'menu 300,300 42110' '" + document + "' --png '" + found + "'", &output, environment), 0)
      << output;
  ASSERT_EQ(Run("'" + document + "' --png '" + plain + "'", &output), 0) << output;
  EXPECT_NE(ReadBytes(found), ReadBytes(plain));
}

// Dialog links in qvview's window: an input box answered by the dialog
// script shows its answer wherever the variable stands; cancelled, the
// marker and no follow-on; unanswered, its initial text. A note's click
// opens the pop-up window over qvview's window with the note's content.
TEST_F(QvviewScriptRun, DialogLinksAndNotesOpenTheirWindowsInQvviewsWindow) {
  const std::string document = dir_ + "/ask.tex";
  std::ofstream(document) << "\\inputboxLink[\\yesNoLink{\\y}{Again?}{}{d}]{\\x}{init}{Prompt}{Title}{Ask} [\\x]\n";
  const std::string script = dir_ + "/ask.script";
  const std::string log = dir_ + "/ask.log";
  const std::string environment = "QUORVEX_DIALOG_SCRIPT='" + script + "' QUORVEX_DIALOG_LOG='" + log + "'";
  const struct {
    const char* script;
    const char* text;      // the document's plain text afterwards
    const char* answered;  // in the log
    bool followed;         // the yes/no follow-on was shown
  } rows[] = {
      {"window 25000\ntext 24511 abc\npress 1\n", "[abc]", "  24511 Edit \"abc\"\n", true},
      {"window 25000\ntext 24511 abc\npress 2\n", "[!-Cancel-!]", "  result 2\n", false},
      {"", "[init]", "  24511 Edit \"init\"\n", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.script);
    std::ofstream(script) << row.script;
    std::string output;
    ASSERT_EQ(Run("--trace --script 'link 1' --dump text '" + document + "'", &output, environment), 0) << output;
    EXPECT_NE(output.find(row.text), std::string::npos) << output;
    EXPECT_NE(output.find("activate 1 -> 1"), std::string::npos) << output;
    const std::string transcript = ReadBytes(log);
    const size_t window = transcript.find("window 25000 \"Title\"\n");
    EXPECT_EQ(window, 0u) << transcript;
    EXPECT_NE(transcript.find("  25004 Static \"Prompt\"\n", window), std::string::npos) << transcript;
    EXPECT_NE(transcript.find(row.answered, window), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find("window 25002 \"Zorvik quorvex\"\n") != std::string::npos, row.followed) << transcript;
  }
  // No variable: not handled, no window.
  std::ofstream(document) << "\\yesNoLink{\\a\\b}{Q}{T}{x}\n";
  std::ofstream(script) << "";
  std::string output;
  ASSERT_EQ(Run("--trace --script 'link 1' '" + document + "'", &output, environment), 0) << output;
  EXPECT_NE(output.find("activate 1 -> 2"), std::string::npos) << output;
  EXPECT_EQ(ReadBytes(log), "");

  const std::string note = dir_ + "/note.tex";
  std::ofstream(note) << "Read \\note{Remember \\textbf{this}} here.\n";
  std::ofstream(script) << "window 25003\npress 1\n";
  ASSERT_EQ(Run("--script 'click 60,20' '" + note + "'", &output, environment), 0) << output;
  EXPECT_EQ(output, "");
  EXPECT_EQ(ReadBytes(log).rfind("window 25003 \"Note\"\n  24511 Edit \"Remember this\"\n", 0), 0u) << ReadBytes(log);
}

// --pdf prints through the plug-in's print dialog with a script as without
// one: qvview answers it when the script does not name it, and the script
// when it does (here the PostScript printer and a file of its own).
TEST_F(QvviewScriptRun, PrintingGoesOnWithADialogScript) {
  const std::string document = std::string(QV_SOURCE_DIR) + "/tests/host/fixtures/label-link.tex";
  const std::string script = dir_ + "/s.script";
  const std::string log = dir_ + "/s.log";
  const std::string environment = "QUORVEX_DIALOG_SCRIPT='" + script + "' QUORVEX_DIALOG_LOG='" + log + "'";
  auto starts = [](const std::string& bytes, const char* magic) { return bytes.rfind(magic, 0) == 0; };
  std::string output;
  ASSERT_EQ(Run("--pdf '" + dir_ + "/plain.pdf' '" + document + "'", &output), 0) << output;
  EXPECT_TRUE(starts(ReadBytes(dir_ + "/plain.pdf"), "%PDF"));

  std::ofstream(script) << "window 24539\npress 2\n";
  ASSERT_EQ(Run("--script 'menu 300,300 42110' --pdf '" + dir_ + "/scripted.pdf' '" + document + "'", &output,
                environment),
            0)
      << output;
  EXPECT_TRUE(starts(ReadBytes(dir_ + "/scripted.pdf"), "%PDF"));
  std::string transcript = ReadBytes(log);
  const size_t find = transcript.find("window 24539 \"Find\"\n");
  EXPECT_NE(find, std::string::npos) << transcript;
  EXPECT_NE(transcript.find("window 1538 \"Print\"\n", find), std::string::npos) << transcript;

  std::ofstream(script) << "window 1538\ncheck 1201 1\ntext 1202 " << dir_ << "/own.ps\npress 1\n";
  ASSERT_EQ(Run("--pdf '" + dir_ + "/asked.pdf' '" + document + "'", &output, environment), 0) << output;
  EXPECT_TRUE(starts(ReadBytes(dir_ + "/own.ps"), "%!PS"));
  EXPECT_FALSE(fs::exists(dir_ + "/asked.pdf"));
}

// A traced run lists each pop-up menu's items as the menu is shown, before
// the command chosen runs: commands with their state, separators and
// submenus one level deeper.
TEST_F(QvviewScriptRun, ATracedRunListsEachPopUpMenusItems) {
  const std::string note = dir_ + "/note.tex";
  std::ofstream(note) << "Read \\note{Remember} here.\n";
  std::string output;
  ASSERT_EQ(Run("--trace --script 'menu 60,20 0' '" + note + "'", &output), 0) << output;
  EXPECT_NE(output.find("\npopup 0 42120 \"&Show note\"\npopup 0 42121 \"&Copy note\"\n"), std::string::npos)
      << output;
  const std::string topics = std::string(QV_SOURCE_DIR) + "/tests/host/fixtures/topics.tex";
  ASSERT_EQ(Run("--trace --script 'menu 300,300 32777' --png '" + dir_ + "/t.png' '" + topics + "'", &output), 0)
      << output;
  const size_t edit = output.find("popup 0 > \"&Edit\"\npopup 1 42109 \"&Copy\" grayed\npopup 1 42112 \"&Select All\"\n"
                                  "popup 0 -\n");
  EXPECT_NE(edit, std::string::npos) << output;
  const size_t next = output.find("popup 0 32777 \"&Next topic\"\n");
  EXPECT_NE(next, std::string::npos) << output;
  EXPECT_NE(output.find("popup 0 57664 \"A&bout...\"\n"), std::string::npos) << output;
  EXPECT_LT(next, output.find("NPN_GetURL")) << output;
  ASSERT_EQ(Run("--script 'menu 60,20 0' '" + note + "'", &output), 0) << output;
  EXPECT_EQ(output.find("popup"), std::string::npos) << output;
}

// The document's own links and menus as a person meets them: a link step
// on an alternating link changes the page (0) and the write-back shows the
// swap; a label link without a name beeps (2); a document menu's popup lists
// its entries (a link with an empty target greyed, at most 200) and its
// chosen entry follows its link.
TEST_F(QvviewScriptRun, DocumentLinksAndMenusAnswerScriptSteps) {
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name) << text;
    return "'" + dir_ + "/" + name + "'";
  };
  std::string many = "\\newmenu{many}{";
  for (int i = 0; i < 250; ++i) many += "\\docLink{u" + std::to_string(i) + "}{L" + std::to_string(i) + "}";
  many += "}\\usemenu{many}{text text}\n";
  const std::string base = "file://" + fs::canonical(dir_).string();
  struct Row {
    std::string arguments;
    std::string document;
    std::vector<std::string> lines;  // in this order
    std::vector<std::string> absent;
  } rows[] = {
      {"--script 'link 1' --dump latex", write("alt.tex", "\\altLink{A}{B}\n"),
       {"activate 1 -> 0", "\\altLink{B}{A}"}, {"MessageBeep"}},
      {"--script 'link 1' --dump latex", write("label.tex", "\\labelLink{}{x}\n"),
       {"activate 1 -> 2", "MessageBeep", "\\labelLink{\\_illegal\\_labelLink}{x}"}, {}},
      {"--script 'menu 30,18 32000'",
       write("menu.tex", "\\newmenu{m}{\\docLink{a.html}{A}\\hrule\\docLink{}{B}}\\usemenu{m}{text text}\n"),
       {"popup 0 32000 \"A\"\n", "popup 0 -\n", "popup 0 32001 \"B\" grayed\n",
        "NPN_GetURL " + base + "/a.html _self"},
       {"MessageBeep"}},
      {"--script 'menu 30,18 32199'", write("many.tex", many),
       {"popup 0 32198 \"L198\"\n", "popup 0 32199 \"L199\"\n", "NPN_GetURL " + base + "/u199 _self"},
       {"L200"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments + " on " + row.document);
    std::string output;
    EXPECT_EQ(Run("--trace " + row.arguments + " " + row.document, &output), 0) << output;
    size_t at = 0;
    for (const std::string& line : row.lines) {
      const size_t found = output.find(line, at);
      ASSERT_NE(found, std::string::npos) << line << "\n" << output;
      at = found + line.size();
    }
    for (const std::string& line : row.absent) EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
  }
}

}  // namespace

// An application link from a document: never run by default; with the
// reader's permission to ask, the box shows the command and Yes runs it;
// with permission to run without asking, no box; from a document of the
// network, never, whatever the setting.
TEST_F(QvviewScriptRun, AnApplicationLinkRunsOnlyWithThePermissionFromALocalDocument) {
  const std::string config = dir_ + "/config";
  const std::string ran = dir_ + "/ran";
  const std::string document = dir_ + "/app.tex";
  std::ofstream(document) << "\\appLink{\\verb|/usr/bin/touch " << ran << "|}{Run}\n";
  const std::string script = dir_ + "/yes.script";
  const std::string log = dir_ + "/dialogs.log";
  std::ofstream(script) << "window box\npress yes\n";
  const std::string environment = "QUORVEX_CONFIG_HOME='" + config + "' QUORVEX_DIALOG_LOG='" + log + "'";
  auto setPermission = [&](int value) {
    for (const auto& entry : fs::recursive_directory_iterator(config)) {
      if (entry.path().extension() != ".ini") continue;
      std::string text = ReadBytes(entry.path().string());
      const size_t at = text.find("ExecutionPermission=");
      ASSERT_NE(at, std::string::npos) << text;
      text.replace(at, text.find('\n', at) - at, "ExecutionPermission=" + std::to_string(value));
      std::ofstream(entry.path()) << text;
      return;
    }
    FAIL() << "no settings file";
  };
  std::string output;
  ASSERT_EQ(Run("--trace --script 'link 1' '" + document + "'", &output, environment), 0) << output;
  EXPECT_NE(output.find("activate 1 -> 2"), std::string::npos) << output;
  EXPECT_EQ(ReadBytes(log).find("window"), std::string::npos) << ReadBytes(log);
  EXPECT_FALSE(fs::exists(ran));

  setPermission(1);
  ASSERT_EQ(Run("--trace --script 'link 1' '" + document + "'", &output,
                environment + " QUORVEX_DIALOG_SCRIPT='" + script + "'"),
            0)
      << output;
  EXPECT_NE(output.find("activate 1 -> 1"), std::string::npos) << output;
  EXPECT_NE(ReadBytes(log).find("Do you wish to execute the local command: /usr/bin/touch " + ran),
            std::string::npos)
      << ReadBytes(log);
  for (int i = 0; i < 500 && !fs::exists(ran); ++i) ::usleep(10000);
  EXPECT_TRUE(fs::exists(ran));
  fs::remove(ran);

  setPermission(0);
  std::remove(log.c_str());
  ASSERT_EQ(Run("--trace --script 'link 1' '" + document + "'", &output, environment), 0) << output;
  EXPECT_NE(output.find("activate 1 -> 1"), std::string::npos) << output;
  EXPECT_EQ(ReadBytes(log).find("window"), std::string::npos) << ReadBytes(log);
  for (int i = 0; i < 500 && !fs::exists(ran); ++i) ::usleep(10000);
  EXPECT_TRUE(fs::exists(ran));
  fs::remove(ran);

  ASSERT_EQ(Run("--trace --url http://example.org/app.tex --script 'link 1' '" + document + "'", &output,
                environment),
            0)
      << output;
  EXPECT_NE(output.find("activate 1 -> 2"), std::string::npos) << output;
  ::usleep(200000);
  EXPECT_FALSE(fs::exists(ran));

  // An evaluation link whose engine no add-in serves: not handled.
  const std::string eval = dir_ + "/eval.tex";
  std::ofstream(eval) << "\\evalLink{sum}{application/x-no-engine}{1+1}{Sum}\n";
  ASSERT_EQ(Run("--trace --script 'link 1' '" + eval + "'", &output, environment), 0) << output;
  EXPECT_NE(output.find("activate 1 -> 2"), std::string::npos) << output;
}

// What the page's inline data and another host's file may do, whatever
// the permission: the inline text \input-ing a name that the browser
// would find beside the page keeps its text, asks the browser nothing and
// runs nothing (the answer cannot replace the document); a document at
// another host's file URL is no local file, while FILE:/// and
// file://localhost/ are.
TEST_F(QvviewScriptRun, InlineDataAndOtherHostsFilesRunNothing) {
  const std::string config = dir_ + "/config";
  const std::string ran = dir_ + "/ran";
  const std::string environment = "QUORVEX_CONFIG_HOME='" + config + "'";
  const std::string app = "\\appLink{\\verb|/usr/bin/touch " + ran + "|}{Run}\n";
  std::ofstream(dir_ + "/app1.tex") << "Replaced " << app;
  std::ofstream(dir_ + "/app.tex") << app;
  std::string output;
  ASSERT_EQ(Run("--dump text '" + dir_ + "/app.tex'", &output, environment), 0) << output;
  for (const auto& entry : fs::recursive_directory_iterator(config)) {
    if (entry.path().extension() != ".ini") continue;
    std::string text = ReadBytes(entry.path().string());
    const size_t at = text.find("ExecutionPermission=");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, text.find('\n', at) - at, "ExecutionPermission=0");
    std::ofstream(entry.path()) << text;
  }

  const std::string inline_ = "--url 'file://" + dir_ + "/page.html' --texdata 'Inline text. \\input{app1.tex}'";
  ASSERT_EQ(Run("--trace --dump text " + inline_, &output, environment), 0) << output;
  EXPECT_NE(output.find("Inline text."), std::string::npos) << output;
  EXPECT_EQ(output.find("Replaced"), std::string::npos) << output;
  EXPECT_EQ(output.find("NPN_GetURL"), std::string::npos) << output;
  EXPECT_EQ(output.find("NPP_StreamAsFile"), std::string::npos) << output;
  EXPECT_EQ(Run("--trace --script 'link 1' " + inline_, &output, environment), 1) << output;
  EXPECT_NE(output.find("no link 1"), std::string::npos) << output;

  const struct {
    std::string url;
    const char* result;
  } rows[] = {
      {"file://otherhost" + dir_ + "/app.tex", "activate 1 -> 2"},
      {"file://localhost" + dir_ + "/app.tex", "activate 1 -> 1"},
      {"FILE://" + dir_ + "/app.tex", "activate 1 -> 1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    ASSERT_EQ(Run("--trace --url '" + row.url + "' --script 'link 1' '" + dir_ + "/app.tex'", &output, environment),
              0)
        << output;
    EXPECT_NE(output.find(row.result), std::string::npos) << output;
  }
}

namespace {

// An evaluation link of Treevane's type opens the explorer on the
// document in qvview's window: the host's scan finds the add-in in the
// plug-in's add-in folder, and the explorer (window 129, the add-in's own
// template) is answered by the dialog script.
TEST_F(QvviewScriptRun, AnEvaluationLinkOpensTreevanesExplorer) {
  const std::string document = dir_ + "/tree.tex";
  std::ofstream(document) << "Some words.\n\n\\evalLink{Tree}{application/x-treevane-string}{go}{Open}\n";
  const std::string script = dir_ + "/tree.script";
  const std::string log = dir_ + "/dialogs.log";
  std::ofstream(script) << "window 129\npress 1\n";
  std::string output;
  ASSERT_EQ(Run("--script 'link 1' '" + document + "'", &output,
                "QUORVEX_DIALOG_SCRIPT='" + script + "' QUORVEX_DIALOG_LOG='" + log + "'"),
            0)
      << output;
  const std::string shown = ReadBytes(log);
  EXPECT_NE(shown.find("window 129 \"Zorvik Quorvex Treevane\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("1000 SysTreeView32"), std::string::npos) << shown;
  EXPECT_NE(shown.find("result 1"), std::string::npos) << shown;
}

// The explorer driven by a dialog script in qvview: an item picked by its
// child indices, its context menu answered by a menu block. Get LaTeX
// shows the node's LaTeX in the info dialog (131); Cut takes the word out
// of the document qvview dumps at the end.
TEST_F(QvviewScriptRun, TreevanesExplorerEditsTheDocumentByScript) {
  const std::string document = dir_ + "/edit.tex";
  std::ofstream(document) << "Keep \\textbf{Gone} words.\n\n\\evalLink{Tree}{application/x-treevane-string}{go}{Open}\n";
  const std::string script = dir_ + "/edit.script";
  const std::string log = dir_ + "/dialogs.log";
  std::ofstream(script) << "window 129\ntree 1000 0 0 0 0 3\nrclick 1000\nwindow menu\npress 305\n"
                           "window 131\npress 1\n"
                           "window 129\nrclick 1000\nwindow menu\npress 400\n"
                           "window 129\npress 1\n";
  std::string output;
  ASSERT_EQ(Run("--script 'link 1' --dump latex '" + document + "'", &output,
                "QUORVEX_DIALOG_SCRIPT='" + script + "' QUORVEX_DIALOG_LOG='" + log + "'"),
            0)
      << output;
  const std::string shown = ReadBytes(log);
  // The word is a text node of the first paragraph, the fourth of its
  // children (after "Keep ", the group's brace and \bf); it is gone from
  // the list when the explorer closes.
  EXPECT_NE(shown.find("window 131 \"Zorvik Quorvex Info Dialog\"\n  1 Button \"OK\"\n  2 Button \"Cancel\"\n"
                       "  1010 Edit \"Gone\"\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("  1000 item 3 \"paragraph\"\n  1000 item 4 \"#text\"\n  1000 item 5 \"Keep \"\n"
                       "  1000 item 4 \"control-sequence\"\n  1000 item 4 \"control-sequence\"\n"
                       "  1000 item 4 \"control-sequence\"\n  1000 item 4 \"#text\"\n  1000 item 5 \" words. \"\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(output.find("Gone"), std::string::npos) << output;
  EXPECT_NE(output.find("Keep"), std::string::npos) << output;
  EXPECT_NE(output.find("words."), std::string::npos) << output;
}

// A text node of the explorer has two items, its name and its value, and
// both stand for the node: right-clicked, each opens the node's menu
// (a menu block with no menu would end the run), whose Get LaTeX shows the
// text's LaTeX, a run of several words as much as one; Copy of one and
// Paste on the other put the text in twice, and Cut takes it out.
TEST_F(QvviewScriptRun, TreevanesMenuReachesATextThroughBothItsItems) {
  const std::string document = dir_ + "/zebra.tex";
  std::ofstream(document) << "\\evalLink{Tree}{application/x-treevane-string}{go}{Open} Zebra crossing here.\n";
  const std::string name = "tree 1000 0 0 0 0 1\n", value = "tree 1000 0 0 0 0 1 0\n";
  auto menu = [](const std::string& item, int command) {
    return "window 129\n" + item + "rclick 1000\nwindow menu\npress " + std::to_string(command) + "\n";
  };
  const std::string info = "window 131\npress 1\n";
  const struct {
    const char* what;
    std::string script;
    int copies;  // of the text in the document when the explorer closes
  } runs[] = {
      {"Get LaTeX, Copy and Paste", menu(name, 305) + info + menu(value, 305) + info + menu(value, 401) + menu(name, 402), 2},
      {"Cut of the name", menu(name, 400), 0},
      {"Cut of the value", menu(value, 400), 0},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    const std::string script = dir_ + "/zebra.script";
    const std::string log = dir_ + "/dialogs.log";
    std::ofstream(script) << run.script << "window 129\npress 1\n";
    std::string output;
    ASSERT_EQ(Run("--trace --script 'link 1' --dump latex '" + document + "'", &output,
                  "QUORVEX_DIALOG_SCRIPT='" + script + "' QUORVEX_DIALOG_LOG='" + log + "'"),
              0)
        << output;
    for (const char* item : {"popup 1 305 \"Get LaTeX\"\n", "popup 0 400 \"Cut\"\n", "popup 0 401 \"Copy\"\n",
                             "popup 0 402 \"Paste\"\n"})
      EXPECT_NE(output.find(item), std::string::npos) << item << output;
    int copies = 0;
    for (size_t at = output.find("Zebra crossing"); at != std::string::npos; at = output.find("Zebra crossing", at + 1))
      ++copies;
    EXPECT_EQ(copies, run.copies) << output;
    if (run.copies != 2) continue;
    const std::string shown = ReadBytes(log);
    const std::string text = "window 131 \"Zorvik Quorvex Info Dialog\"\n  1 Button \"OK\"\n  2 Button \"Cancel\"\n"
                             "  1010 Edit \" Zebra crossing here. \"\n";
    const size_t first = shown.find(text);
    ASSERT_NE(first, std::string::npos) << shown;
    EXPECT_NE(shown.find(text, first + 1), std::string::npos) << shown;
  }
}

// Copy in qvview: Select All and Copy put the document's write-back on the
// clipboard. Labels and link fields that TeX reads otherwise, a code box
// whose line holds the end of a verbatim block, an input box of two lines,
// a follow-on link and menus of an empty name read back from what was
// copied as the same text, and copy as the same LaTeX.
TEST_F(QvviewScriptRun, WhatCopyPutsOnTheClipboardReadsBackAsItWasRead) {
  const std::string first = dir_ + "/first.tex";
  std::ofstream(first) << "\\newmenu{}{\\docLink{b.html}{b}}\\labelLink{p\\%q}{x} and \\labelLink{a\\}b}{y}. "
                          "\\docLink{u.html}[l\\%m]{z}. \\label{p\\%q}\\ref{p\\%q}.\n\n"
                          "\\algemorLink{\\verb|\\end{verbatim}\\textbf{INJ}|}{after}{}\n\n"
                          "\\inputbox{\\v}{\\begin{verbatim}\nabc\nd\n\\end{verbatim}\n}\n\n"
                          "\\yesNoLink[\\docLink{a.html}{go there}]{\\x}{Q}{T}{ask}\n\n"
                          "\\usemenu{}{menu} END\n";
  const std::string copy = "--script 'menu 200,150 42112; menu 200,150 42109' --clipboard - ";
  std::string copied, text, second, again, secondText;
  ASSERT_EQ(Run(copy + "'" + first + "'", &copied), 0) << copied;
  EXPECT_EQ(copied.find("INJ}\n\\textbf"), std::string::npos) << copied;
  ASSERT_EQ(Run("--dump text '" + first + "'", &text), 0) << text;
  const std::string reread = dir_ + "/second.tex";
  std::ofstream(reread) << copied;
  ASSERT_EQ(Run(copy + "'" + reread + "'", &again), 0) << again;
  ASSERT_EQ(Run("--dump text '" + reread + "'", &secondText), 0) << secondText;
  EXPECT_EQ(again, copied);
  EXPECT_EQ(secondText, text);
  for (const char* part : {"\\labelLink{p\\%q}{x}", "\\labelLink{a\\}b}{y}", "[l\\%m]", "\\label{p\\%q}",
                           "\\algemorLink{\\verb|\\end{verbatim}\\textbf{INJ}|}", "[\\docLink{a.html}{go there}]", "END"})
    EXPECT_NE(copied.find(part), std::string::npos) << part << "\n" << copied;
}

// The About sheet's texts are in the Windows code page, like every window
// text; the transcript qvview writes of it is UTF-8, like all its output.
TEST_F(QvviewScriptRun, TheAboutSheetsTranscriptIsUtf8) {
  const std::string document = std::string(QV_SOURCE_DIR) + "/tests/host/fixtures/label-link.tex";
  const std::string log = dir_ + "/about.log";
  std::string output;
  ASSERT_EQ(Run("--script 'menu 300,300 57664' '" + document + "'", &output, "QUORVEX_DIALOG_LOG='" + log + "'"), 0)
      << output;
  const std::string transcript = ReadBytes(log);
  EXPECT_NE(transcript.find("Copyright \xc2\xa9 Zorvik."), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("Copyright \xa9"), std::string::npos) << transcript;
}

}  // namespace

namespace {

// What a person reads in a parse-error window reaches standard error
// headless: the text of the list's or the dialog's read-only edit, line
// breaks kept, whether the errors come as one list (MathML reads so
// whatever the setting, and the setting 2) or a dialog each (1).
TEST_F(QvviewScriptRun, HeadlessParseErrorWindowsPrintTheirText) {
  std::ofstream(dir_ + "/bad.mml") << "<math><mi>x</mi>";
  std::ofstream(dir_ + "/island.tex") << "A \\beginMathML<math><mi>x</mi>\\end{MathML} B\n";
  std::ofstream(dir_ + "/brace.tex") << "A \\textbf{B\n";
  const struct {
    const char* file;
    const char* settings;
    const char* caption;
    const char* message;
  } rows[] = {
      {"bad.mml", "", "qvview: 1 quorvex Parsing Errors: Line ", "]:\n\tMissing end element tag.\n"},
      {"island.tex", "[Settings]\nReportParseErrors=1\n", "quorvex Parsing Error", "\tMissing end element tag.\n"},
      {"island.tex", "[Settings]\nReportParseErrors=2\n", "quorvex Parsing Errors: Line ",
       "\tMissing end element tag.\n"},
      {"brace.tex", "[Settings]\nReportParseErrors=1\n", "qvview: quorvex Parsing Error: Line ",
       "[TeX/LaTeX]:\n\tUnexpected end of document"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " " + row.settings);
    std::string out, err;
    ASSERT_EQ(RunApart("--dump text '" + dir_ + "/" + row.file + "'", &out, &err, Settings(row.settings)), 0) << err;
    EXPECT_NE(err.find(row.caption), std::string::npos) << err;
    EXPECT_NE(err.find(row.message), std::string::npos) << err;
    EXPECT_EQ(err.find('\r'), std::string::npos) << err;
  }
}

// The trace goes to standard error, so that standard output holds what
// --dump writes and nothing else.
TEST_F(QvviewScriptRun, TheTraceGoesToStandardErrorApartFromTheDump) {
  const std::string document = dir_ + "/doc.tex";
  std::ofstream(document) << "\\altLink{one}{two}\n";
  std::string out, err;
  ASSERT_EQ(RunApart("--trace --script 'link 1' --dump text '" + document + "'", &out, &err), 0) << err;
  EXPECT_EQ(out, "one ");
  EXPECT_NE(err.find("activate 1 -> "), std::string::npos) << err;
  EXPECT_NE(err.find("NPP_New"), std::string::npos) << err;
}

}  // namespace
