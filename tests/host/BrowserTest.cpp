// The built plug-in driven through the browser side of the interface, as
// qvview drives it: start and shutdown twice in a process, instances with
// windows and streams, URL requests answered later, failures, and qvview's
// own error paths.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/Browser.h"
#include "platform/DialogDriver.h"
#include "platform/WindowLayer.h"
#include "platform/wingdi.h"

namespace {

namespace fs = std::filesystem;

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::temp_directory_path() / ("qvhost-browser-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir_);
    trace_ = std::tmpfile();
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "QvBrowserTestWindow";
    RegisterClass(&wc);
    qv::ClearShownDialogs();
  }
  void TearDown() override {
    std::fclose(trace_);
    fs::remove_all(dir_);
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }

  HWND MakeWindow(int width = 400, int height = 300) {
    return CreateWindowEx(0, "QvBrowserTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                          nullptr, nullptr);
  }

  // Everything that can run: messages, paints, the answers to requests.
  static void RunUntilIdle(qvhost::TBrowser& browser) {
    for (int i = 0; i < 1000; ++i)
      if (qv::PumpMessages() + browser.AnswerRequests() == 0) break;
  }

  std::vector<std::string> TraceLines() {
    std::vector<std::string> lines;
    std::fflush(trace_);
    std::rewind(trace_);
    char line[4096];
    while (std::fgets(line, sizeof line, trace_)) {
      std::string s(line);
      if (!s.empty() && s.back() == '\n') s.pop_back();
      lines.push_back(s);
    }
    std::fseek(trace_, 0, SEEK_END);
    return lines;
  }

  int CountTrace(const std::string& prefix) {
    int n = 0;
    for (const std::string& l : TraceLines())
      if (l.rfind(prefix, 0) == 0) ++n;
    return n;
  }

  std::string dir_;
  FILE* trace_ = nullptr;
};

TEST_F(BrowserTest, ThePluginStartsAndShutsDownTwiceInOneProcess) {
  for (int round = 0; round < 2; ++round) {
    qvhost::TBrowser browser(trace_);
    std::string error;
    ASSERT_TRUE(browser.Load(QV_PLUGIN_LIBRARY, &error)) << error;
    EXPECT_EQ(browser.PluginFuncs().version, 11);
    EXPECT_NE(browser.PluginFuncs().urlnotify, nullptr);  // a browser of minor version 11
    HWND window = MakeWindow();
    const std::string file = Write("doc.tex", "\\def\\a{b}\\a\\a text\n");
    qvhost::TInstance* instance = browser.NewInstance("application/x-tex", NP_FULL, {}, "file://" + file);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(browser.SetWindow(instance, window), NPERR_NO_ERROR);
    browser.DeliverFile(instance, "file://" + file, file);
    RunUntilIdle(browser);
    EXPECT_EQ(instance->status, " ");  // read and laid out
    browser.Unload();                  // destroys the instance first
    EXPECT_TRUE(IsWindow(window)) << "the plug-in's exit destroyed the browser's window";
    // The window has its own procedure back.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWL_WNDPROC)), &DefWindowProc);
    DestroyWindow(window);
  }
  EXPECT_EQ(CountTrace("NP_Initialize -> 0"), 2);
  EXPECT_EQ(CountTrace("NP_Shutdown -> 0"), 2);
}

// The browser's table version: a minor version of 9 or more adds the two
// entries, a major version above 0 is refused and starts nothing.
TEST_F(BrowserTest, BrowserTableVersionsDecideWhatThePluginAccepts) {
  struct Row {
    uint16_t version;
    NPError result;
    bool urlnotify;
  } rows[] = {{0x0008, NPERR_NO_ERROR, false}, {0x000B, NPERR_NO_ERROR, true},
              {0x0100, NPERR_INCOMPATIBLE_VERSION_ERROR, false}};
  for (const Row& r : rows) {
    void* library = ::dlopen(QV_PLUGIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto entry = reinterpret_cast<NP_GetEntryPointsProc>(::dlsym(library, "NP_GetEntryPoints"));
    auto init = reinterpret_cast<NP_InitializeProc>(::dlsym(library, "NP_Initialize"));
    auto shutdown = reinterpret_cast<NP_ShutdownProc>(::dlsym(library, "NP_Shutdown"));
    ASSERT_TRUE(entry && init && shutdown);
    EXPECT_EQ(::dlsym(library, "NPP_New"), nullptr) << "the plug-in exports more than the three entry points";
    NPPluginFuncs funcs{};
    funcs.size = sizeof funcs;
    EXPECT_EQ(entry(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    ASSERT_EQ(entry(&funcs), NPERR_NO_ERROR);
    NPNetscapeFuncs table{};
    table.size = sizeof table;
    table.version = r.version;
    EXPECT_EQ(init(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    EXPECT_EQ(init(&table), r.result) << std::hex << r.version;
    EXPECT_EQ(funcs.urlnotify != nullptr, r.urlnotify) << std::hex << r.version;
    EXPECT_EQ(funcs.writeready(nullptr, nullptr), 0x0FFFFFFF);
    EXPECT_EQ(funcs.write(nullptr, nullptr, 0, 100, nullptr), 100);
    EXPECT_EQ(funcs.newp(nullptr, nullptr, NP_FULL, 0, nullptr, nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(funcs.destroy(nullptr, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(shutdown(), NPERR_NO_ERROR);
    ::dlclose(library);
  }
}

// Two \input of one remote URL ask the browser once; its failure reads the
// document again, which then shows the missing-input line for it and asks
// for the next URL; a local file is not read for a document from elsewhere.
TEST_F(BrowserTest, InputUrlsAreAskedOnceAndTheirFailureEndsTheWait) {
  qvhost::TBrowser browser(trace_);
  std::string error;
  ASSERT_TRUE(browser.Load(QV_PLUGIN_LIBRARY, &error)) << error;
  HWND window = MakeWindow();
  const std::string file =
      Write("inputs.tex", "\\input{http://example.com/a.tex}\\input{http://example.com/a.tex}"
                          "\\input{http://example.com/b.tex}\\input{file:///etc/hostname}\n");
  const std::string url = "http://example.com/page/inputs.tex";  // a document from elsewhere
  qvhost::TInstance* instance = browser.NewInstance("application/x-tex", NP_FULL, {}, url);
  ASSERT_NE(instance, nullptr);
  browser.SetWindow(instance, window);
  browser.DeliverFile(instance, url, file);
  RunUntilIdle(browser);
  EXPECT_EQ(CountTrace("NPN_GetURLNotify http://example.com/a.tex"), 1);
  EXPECT_EQ(CountTrace("NPN_GetURLNotify http://example.com/b.tex"), 1);
  EXPECT_EQ(CountTrace("NPN_GetURL file:"), 0);
  EXPECT_EQ(CountTrace("NPN_GetURLNotify file:"), 0);
  EXPECT_EQ(CountTrace("NPP_URLNotify http://example.com/"), 2);  // each request told how it ended
  EXPECT_EQ(CountTrace("NPP_DestroyStream 1"), 2);  // both downloads failed
  EXPECT_EQ(browser.QueuedRequests(), 0u);
  // Each failure read the document again; nothing waits any more.
  EXPECT_EQ(CountTrace("NPN_Status \"quorvex reading"), 3);
  browser.Unload();
  DestroyWindow(window);
}

TEST_F(BrowserTest, AFileGoneBeforeTheFirstPaintIsReportedOnce) {
  qvhost::TBrowser browser(trace_);
  std::string error;
  ASSERT_TRUE(browser.Load(QV_PLUGIN_LIBRARY, &error)) << error;
  HWND window = MakeWindow();
  const std::string file = Write("gone.tex", "text\n");
  qvhost::TInstance* instance = browser.NewInstance("application/x-tex", NP_FULL, {}, "file://" + file);
  browser.SetWindow(instance, window);
  browser.DeliverFile(instance, "file://" + file, file);
  fs::remove(file);
  RunUntilIdle(browser);
  ASSERT_EQ(qv::ShownDialogs().size(), 1u);
  bool named = false;
  for (const qv::ShownControl& c : qv::ShownDialogs()[0].controls)
    named = named || c.text == "We could not open " + file + ".";
  EXPECT_TRUE(named);
  InvalidateRect(window, nullptr, TRUE);
  RunUntilIdle(browser);
  EXPECT_EQ(qv::ShownDialogs().size(), 1u);
  browser.Unload();
  DestroyWindow(window);
}

TEST_F(BrowserTest, AHundredInstancesMadePaintedAndDestroyedLeaveNothing) {
  qvhost::TBrowser browser;
  std::string error;
  ASSERT_TRUE(browser.Load(QV_PLUGIN_LIBRARY, &error)) << error;
  const int windows = qv::LiveWindowCount();
  const std::string file = Write("many.tex", "\\newcommand{\\x}[1]{#1#1}\\x{a}\\input{http://x/y.tex}\n");
  for (int i = 0; i < 100; ++i) {
    HWND window = MakeWindow(200 + i, 100 + i);
    qvhost::TInstance* instance = browser.NewInstance(
        "application/x-latex", NP_FULL, {{"name", "doc" + std::to_string(i)}, {"TeXData", "  x  "}}, "file://" + file);
    ASSERT_NE(instance, nullptr);
    browser.SetWindow(instance, window);
    browser.DeliverFile(instance, "file://" + file, file);
    qv::PumpMessages();  // painted, with its request still queued
    browser.Destroy(instance);
    DestroyWindow(window);
  }
  EXPECT_EQ(browser.QueuedRequests(), 0u);
  EXPECT_EQ(qv::LiveWindowCount(), windows);
  browser.Unload();
}

// qvview's error paths: one clear line, status 1, nothing written.
TEST_F(BrowserTest, QvviewRefusesBadInputWithOneLineAndWritesNothing) {
  const std::string png = dir_ + "/out.png";
  const std::string odd = Write("doc.xyz", "x");
  struct Row {
    std::string arguments;
    std::string environment;
    const char* says;
  } rows[] = {
      {"--png '" + png + "' '" + dir_ + "/missing.tex'", "", "No such file"},
      {"--png '" + png + "' '" + odd + "'", "", "no plug-in shows files of the extension .xyz"},
      {"'" + Write("doc.tex", "x") + "'", "env -u DISPLAY ", "cannot open the X display"},
      {"--png '" + png + "' --width 0 x.tex", "", "--width takes a number"},
  };
  for (const Row& r : rows) {
    const std::string command = r.environment + "'" + QV_QVVIEW + "' " + r.arguments + " 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    const int status = ::pclose(out);
    EXPECT_EQ(WEXITSTATUS(status), 1) << r.arguments << "\n" << text;
    EXPECT_NE(text.find(r.says), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(png)) << r.arguments;
  }
  // A MathML document is read into an island: no message, a picture.
  const std::string command =
      std::string("'") + QV_QVVIEW + "' --png '" + png + "' '" + Write("m.MML", "<math/>") + "' 2>&1";
  FILE* out = ::popen(command.c_str(), "r");
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
  EXPECT_EQ(WEXITSTATUS(::pclose(out)), 0) << text;
  EXPECT_EQ(text.find("cannot show MathML"), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(png));
}

// Sound and video need GStreamer's libraries, a dozen that every start
// would otherwise load: a document without media shows without them, as
// the loader's own record of the libraries it maps tells.
TEST_F(BrowserTest, QvviewShowsADocumentWithoutMediaWithoutLoadingGStreamer) {
  const std::string png = dir_ + "/page.png";
  const std::string command = std::string("LD_DEBUG=files '") + QV_QVVIEW + "' --png '" + png + "' '" +
                              Write("plain.tex", "Some text and $x^2$.\n") + "' 2>&1";
  FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
  EXPECT_EQ(WEXITSTATUS(::pclose(out)), 0);
  EXPECT_TRUE(fs::exists(png));
  EXPECT_NE(text.find("libqvplatform.so"), std::string::npos);  // the record is there
  EXPECT_EQ(text.find("libgstreamer"), std::string::npos);
  EXPECT_EQ(text.find("libqvmedia.so"), std::string::npos);
}

// The dark and the red pixels of an 800 by 600 picture (qvview's page).
struct Ink {
  int dark = 0;
  int red = 0;
};

Ink InkOf(const std::string& png) {
  Ink ink;
  HBITMAP bitmap = qv::LoadBitmapFromPng(png.c_str());
  if (!bitmap) return ink;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if (c == CLR_INVALID) continue;
      const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      if (r < 128 && g < 128 && b < 128) ++ink.dark;
      if (r > 160 && g < 100 && b < 100) ++ink.red;
    }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return ink;
}

// MathML documents show in qvview's picture: a fraction in ink, a missing
// argument as the red "<null/>".
TEST_F(BrowserTest, QvviewShowsMathMLDocuments) {
  struct Row {
    const char* mathml;
    bool red;
  } rows[] = {
      {"<math><mfrac><mi>a</mi><mn>2</mn></mfrac></math>", false},
      {"<math><mtable><mtr><mtd><mi>a</mi></mtd><mtd><mn>1</mn></mtd></mtr></mtable></math>", false},
      {"<math><mfrac><mi>a</mi></mfrac></math>", true},
  };
  for (const Row& row : rows) {
    const std::string png = dir_ + "/mml.png";
    fs::remove(png);
    const std::string command =
        std::string("'") + QV_QVVIEW + "' --png '" + png + "' '" + Write("doc.mml", row.mathml) + "' 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    EXPECT_EQ(WEXITSTATUS(::pclose(out)), 0) << row.mathml << "\n" << text;
    const Ink ink = InkOf(png);
    EXPECT_GT(ink.dark, 20) << row.mathml;
    EXPECT_EQ(ink.red > 20, row.red) << row.mathml << ": " << ink.red << " red pixels";
  }
}

// A document's background image is tiled behind it in the window, as
// qvview's picture of the window shows: a 2 x 2 bitmap of four colours
// beside the document repeats from the window's top left corner.
TEST_F(BrowserTest, TheBackgroundImageIsTiledBehindTheDocument) {
  std::string bmp = "BM";
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp += char(v >> (8 * i) & 0xFF);
  };
  put32(14 + 40 + 16);
  put32(0);
  put32(14 + 40);
  for (uint32_t v : {40u, 2u, 2u}) put32(v);
  bmp += std::string("\x01\x00\x18\x00", 4);
  for (uint32_t v : {0u, 16u, 2835u, 2835u, 0u, 0u}) put32(v);
  // Bottom row first: blue, white; then red, green (blue, green, red bytes).
  bmp += std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8);
  bmp += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
  std::ofstream(dir_ + "/bg.bmp", std::ios::binary) << bmp;
  const std::string png = dir_ + "/bg.png";
  const std::string command = std::string("'") + QV_QVVIEW + "' --png '" + png + "' '" +
                              Write("bg.tex", "\\backgroundimage{bg.bmp}\\vskip 300pt x") + "' 2>&1";
  FILE* out = ::popen(command.c_str(), "r");
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
  ASSERT_EQ(WEXITSTATUS(::pclose(out)), 0) << text;
  HBITMAP picture = qv::LoadBitmapFromPng(png.c_str());
  ASSERT_NE(picture, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, picture);
  const COLORREF colours[2][2] = {{RGB(255, 0, 0), RGB(0, 255, 0)}, {RGB(0, 0, 255), RGB(255, 255, 255)}};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(GetPixel(dc, x, y), colours[y % 2][x % 2]) << x << "," << y;
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(picture);
}

// A link followed into a window: qvview has one, so after the call returned
// the instance that showed the page is destroyed and a new full-page one
// shows the document in the same window; a document that cannot be opened
// (missing, or of a type the plug-in does not show) leaves the shown one; a
// script address is never run.
TEST_F(BrowserTest, ALinkIntoTheWindowReplacesTheInstanceOnlyWhenTheDocumentOpens) {
  qvhost::TBrowser browser(trace_);
  std::string error;
  ASSERT_TRUE(browser.Load(QV_PLUGIN_LIBRARY, &error)) << error;
  HWND window = MakeWindow();
  const std::string a = Write("a.tex", "First document.\n");
  Write("b.tex", "Second document.\n");
  Write("c.odd", "Odd.\n");
  qvhost::TInstance* shown = browser.NewInstance("application/x-tex", NP_EMBED, {{"name", "a"}}, "file://" + a);
  ASSERT_NE(shown, nullptr);
  browser.SetInstanceReplacedCallback([&shown](qvhost::TInstance* gone, qvhost::TInstance* fresh) {
    EXPECT_EQ(gone, shown);
    shown = fresh;
  });
  browser.SetLinkTypeResolver([](const std::string& url, std::string* type) {
    if (url.size() < 4 || url.compare(url.size() - 4, 4, ".tex") != 0) return false;
    *type = "application/x-latex";
    return true;
  });
  browser.SetWindow(shown, window);
  browser.DeliverFile(shown, "file://" + a, a);
  RunUntilIdle(browser);
  qvhost::TInstance* first = shown;
  EXPECT_EQ(browser.GetUrl(&first->npp, "b.tex", "_self"), NPERR_NO_ERROR);
  EXPECT_EQ(shown, first);  // not inside the call
  RunUntilIdle(browser);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->documentUrl, "file://" + dir_ + "/b.tex");
  EXPECT_EQ(shown->mimeType, "application/x-latex");
  EXPECT_TRUE(shown->hasWindow);
  EXPECT_EQ(shown->window.window, window);
  EXPECT_EQ(CountTrace("NPP_Destroy -> 0"), 1);
  EXPECT_EQ(CountTrace("NPP_New application/x-latex mode=2 argc=0 -> 0"), 1);
  EXPECT_EQ(CountTrace("NPP_StreamAsFile"), 2);
  // Read and painted in the same window.
  EXPECT_EQ(shown->status, " ");
  // Missing, or of another type: the shown document stays.
  qvhost::TInstance* second = shown;
  for (const char* target : {"missing.tex", "c.odd"}) {
    EXPECT_EQ(browser.GetUrl(&second->npp, target, "other"), NPERR_NO_ERROR);
    RunUntilIdle(browser);
    EXPECT_EQ(shown, second);
    EXPECT_EQ(shown->documentUrl, "file://" + dir_ + "/b.tex");
  }
  EXPECT_EQ(CountTrace("NPP_StreamAsFile"), 2);
  EXPECT_NE(browser.GetUrl(&second->npp, "JavaScript:alert(1)", "_self"), NPERR_NO_ERROR);
  EXPECT_EQ(browser.QueuedRequests(), 0u);
  // Two links followed before the first is answered: the first replaces
  // the instance, whose second request goes with it.
  EXPECT_EQ(browser.GetUrl(&second->npp, "a.tex", "_self"), NPERR_NO_ERROR);
  EXPECT_EQ(browser.GetUrl(&second->npp, "b.tex", "_self"), NPERR_NO_ERROR);
  RunUntilIdle(browser);
  EXPECT_EQ(shown->documentUrl, "file://" + a);
  EXPECT_EQ(CountTrace("NPP_Destroy -> 0"), 2);
  EXPECT_EQ(browser.QueuedRequests(), 0u);
  browser.Unload();
  DestroyWindow(window);
}

}  // namespace
