// qvview: shows a document through the plug-in, standing in for a browser.
//
//   qvview [options] FILE
//   qvview --png OUT [--width PX] [--height PX] [--page N] [options] FILE
//   qvview --pdf OUT | --ps OUT [--png OUT ...] [options] FILE
//   qvview --script "STEP; STEP" [--clipboard OUT|-] [--dump text|latex] [--png OUT ...] [options] FILE
//
// The plug-in is chosen by --type or by the file's extension among the
// plug-in libraries of $QVVIEW_PLUGIN_PATH (or ../lib beside the program),
// whose version blocks are read without loading them. The file reaches the
// plug-in as the stream of its URL, file:///absolute/path (or --url URL),
// in a full-page instance; inline data alone (--texdata, --mmldata) make an
// embedded one. With --png the plug-in's window (800 x 600 unless given) is
// written as a PNG file when everything has arrived and been painted; with
// --page N the picture is printed page N instead, as the plug-in's Print
// Preview shows it at the screen's resolution (a page the document does
// not have ends the run with status 1). Without --png the document is shown
// in a window on the X display, titled with the name of the document it
// shows, until the window is closed. With --pdf or --ps the document is
// printed as a browser prints a page: a full-page instance gets a
// full-print record and runs its own print dialog, which qvview answers as
// a person would (the printer PDF or PostScript, the file OUT, every page);
// an embedded instance (inline data alone) is handed the printer's context
// of one page with an embed-print record. A --png picture is written after
// printing. A script (host/Script.h) runs headless once the document has
// arrived, before printing and the picture: clicks, drags, keys and
// context-menu commands in the plug-in's window, and links activated by
// their number, each step delivered in full before the next, a second
// apart on the program's clock. --clipboard writes the clipboard's text
// (UTF-8) at the end to OUT, or to standard output for "-"; --dump writes
// the plain text or the LaTeX write-back of the document the window shows
// then (after a followed link, the new one). --trace writes to standard
// error every call between browser and plug-in as it happens, each
// activated link ("activate N -> RESULT"), each pop-up menu's items
// ("popup DEPTH ..."), each media command in its command-string form ("mci play WAV0 notify ->
// 0", "mci end ALIAS" when a clip ends, "sound \"PATH\"" for a sound),
// and, at the end of a headless run, the plug-in's beeps ("MessageBeep
// TYPE"). A dialog script (QUORVEX_DIALOG_SCRIPT, platform/DialogScript.h)
// answers the modal windows it names and QUORVEX_DIALOG_LOG records every
// modal window; qvview's own answers (the print dialog of --pdf and --ps,
// the default elsewhere) take the rest. --java starts a Java virtual
// machine first (class path: the jars of the plug-in's quorvex/Java folder,
// qvview.jar beside qvview, each --class-path folder) and gives each instance
// its Java object; --applet CLASS (implies --java) calls the class's static
// start(quorvexPlugin) with it after the first paint, before the script;
// an exception there ends the run with status 4. A page's parameters texdata and
// mmldata (--param texdata=TEXT) are inline data as --texdata and
// --mmldata are.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/TUrl.h"
#include "host/Browser.h"
#include "host/PluginScan.h"
#include "host/Script.h"
#include "platform/CPreviewView.h"
#include "platform/CString.h"
#include "platform/CView.h"
#include "platform/Clipboard.h"
#include "platform/CodePage.h"
#include "platform/DialogDriver.h"
#include "platform/DialogScript.h"
#include "platform/ResetRegistry.h"
#include "platform/WindowDocument.h"
#include "platform/WindowLayer.h"
#include "platform/commdlg.h"
#include "platform/jri.h"
#include "platform/mmsystem.h"

namespace {

constexpr int kStatusHeight = 20;
constexpr int kMaxSide = 16384;
constexpr UINT kAnswerRequests = WM_APP + 1;

const char kFrameClass[] = "QvViewFrame";
const char kPluginClass[] = "QvViewPlugin";

struct Options {
  std::string file;
  std::string png;
  std::string print;    // the output file of --pdf or --ps
  std::string printer;  // "PDF" or "PostScript"
  std::string type;
  std::string url;
  std::string script;
  std::string clipboard;
  std::string dump;  // "text" or "latex"
  int width = 800;
  int height = 600;
  int page = 0;  // 0: the window, not a printed page
  bool trace = false;
  std::vector<std::pair<std::string, std::string>> parameters;
  bool inlineData = false;
  bool java = false;
  std::string applet;
  std::vector<std::string> classPath;
};

struct View {
  qvhost::TBrowser* browser = nullptr;
  qvhost::TInstance* instance = nullptr;
  HWND frame = nullptr;
  HWND plugin = nullptr;
  HWND status = nullptr;
  FILE* trace = nullptr;
};

View g_view;

int Fail(const std::string& message) {
  std::fprintf(stderr, "qvview: %s\n", message.c_str());
  return 1;
}

// The Java class path: the jars of the plug-in's quorvex/Java folder, in
// name order, qvview's own jar beside it, and the folders given.
std::string JavaClassPath(const std::string& pluginPath, const std::vector<std::string>& extra) {
  namespace fs = std::filesystem;
  std::vector<std::string> jars;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(pluginPath).parent_path() / "quorvex" / "Java", ec))
    if (entry.path().extension() == ".jar") jars.push_back(entry.path().string());
  std::sort(jars.begin(), jars.end());
  std::string path;
  for (const std::string& jar : jars) path += jar + ":";
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) path += (fs::path(std::string(self, size_t(n))).parent_path() / "qvview.jar").string();
  for (const std::string& folder : extra) path += ":" + folder;
  return path;
}

// The applet: CLASS.start(quorvexPlugin) with the instance's Java object;
// false (the exception on standard error) when it cannot run or throws.
bool StartApplet(const std::string& name, qvhost::TInstance* instance) {
  JRIEnv* env = qv::JavaEnvironment();
  if (!instance || !instance->peer) {
    std::fprintf(stderr, "qvview: --applet: the instance has no Java object\n");
    return false;
  }
  std::string binary = name;
  std::replace(binary.begin(), binary.end(), '.', '/');
  jref clazz = JRI_FindClass(env, binary.c_str());
  JRIMethodID start =
      clazz ? JRI_GetStaticMethodID(env, clazz, "start", "(Lzorvik/quorvex/plugin/quorvexPlugin;)V") : nullptr;
  if (!start) {
    std::fprintf(stderr, "qvview: --applet: no class %s with static start(quorvexPlugin)\n", name.c_str());
    return false;
  }
  JRI_CallStaticMethodVoid(env, clazz, start, JRI_GetGlobalRef(env, instance->peer));
  const bool thrown = JRI_ExceptionOccurred(env);
  JRI_ExceptionDescribe(env);
  JRI_ExceptionClear(env);
  JRI_DeleteLocalRef(env, clazz);
  return !thrown;
}

void Usage() {
  std::fprintf(stderr,
               "usage: qvview [--png OUT [--width PX] [--height PX] [--page N]] [--pdf OUT | --ps OUT]\n"
               "              [--script \"STEP; STEP\"] [--clipboard OUT|-] [--dump text|latex] [--type MIME] [--url URL]\n"
               "              [--texdata TEXT] [--mmldata TEXT] [--name NAME] [--param NAME=VALUE] [--trace]\n"
               "              [--java] [--applet CLASS] [--class-path DIR] [FILE]\n"
               "script steps, in client pixels of the plug-in window: click X,Y; dclick X,Y; drag X,Y X,Y;\n"
               "              key [ctrl+][shift+][alt+]NAME; menu X,Y ID (a right-click, then the command; 0 dismisses);\n"
               "              link N (the N-th link in tree order, as a click on it); wait MS (real time passes\n"
               "              with the messages delivered); wait end (so, until no clip or sound plays; at most a minute)\n"
               "dialogs: QUORVEX_DIALOG_SCRIPT answers the modal windows it names, QUORVEX_DIALOG_LOG records them\n");
}

bool ParseInt(const char* text, int low, int high, int* out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end || value < low || value > high) return false;
  *out = int(value);
  return true;
}

// Returns 0 to go on, else the exit code (2 for a usage error).
int ParseArguments(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        error = a + " needs " + what;
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--png") {
      const char* v = value("a file name");
      if (!v) return 2;
      o.png = v;
    } else if (a == "--pdf" || a == "--ps") {
      const char* v = value("a file name");
      if (!v) return 2;
      if (!o.print.empty()) {
        error = "one of --pdf and --ps, once";
        return 2;
      }
      if (!*v) {
        error = a + " needs a file name";
        return 2;
      }
      o.print = v;
      o.printer = a == "--pdf" ? "PDF" : "PostScript";
    } else if (a == "--width" || a == "--height" || a == "--page") {
      const char* v = value("a number");
      if (!v) return 2;
      int* target = a == "--width" ? &o.width : a == "--height" ? &o.height : &o.page;
      const int high = a == "--page" ? 100000 : kMaxSide;
      if (!ParseInt(v, 1, high, target)) {
        error = a + " takes a number from 1 to " + std::to_string(high) + ", not \"" + v + "\"";
        return 2;
      }
    } else if (a == "--type") {
      const char* v = value("a MIME type");
      if (!v) return 2;
      o.type = v;
    } else if (a == "--url") {
      const char* v = value("a URL");
      if (!v) return 2;
      o.url = v;
    } else if (a == "--texdata" || a == "--mmldata" || a == "--name") {
      const char* v = value("a text");
      if (!v) return 2;
      o.parameters.emplace_back(a.substr(2), v);
      if (a != "--name") o.inlineData = true;
    } else if (a == "--param") {
      const char* v = value("NAME=VALUE");
      if (!v) return 2;
      const char* eq = std::strchr(v, '=');
      if (!eq || eq == v) {
        error = std::string("--param takes NAME=VALUE, not \"") + v + "\"";
        return 2;
      }
      const std::string name(v, eq);
      o.parameters.emplace_back(name, eq + 1);
      // The page's parameters name the inline data as --texdata and
      // --mmldata do (parameter names ignore case).
      if (::strcasecmp(name.c_str(), "texdata") == 0 || ::strcasecmp(name.c_str(), "mmldata") == 0)
        o.inlineData = true;
    } else if (a == "--script") {
      const char* v = value("a script");
      if (!v) return 2;
      o.script = v;
      std::vector<qvhost::ScriptStep> steps;
      if (!qvhost::ParseScript(o.script, &steps, &error)) return 2;
    } else if (a == "--clipboard") {
      const char* v = value("a file name or -");
      if (!v) return 2;
      o.clipboard = v;
    } else if (a == "--dump") {
      const char* v = value("text or latex");
      if (!v) return 2;
      if (std::strcmp(v, "text") != 0 && std::strcmp(v, "latex") != 0) {
        error = std::string("--dump takes text or latex, not \"") + v + "\"";
        return 2;
      }
      o.dump = v;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--java") {
      o.java = true;
    } else if (a == "--applet" || a == "--class-path") {
      const char* v = value(a == "--applet" ? "a class name" : "a folder");
      if (!v) return 2;
      if (a == "--applet") {
        o.applet = v;
        o.java = true;
      } else {
        o.classPath.push_back(v);
      }
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 3;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      error = "unknown option " + a;
      return 2;
    } else if (o.file.empty()) {
      o.file = a;
    } else {
      error = "one document at a time (" + o.file + ", " + a + ")";
      return 2;
    }
  }
  if (o.file.empty() && !o.inlineData) {
    error = "no document: give a FILE, --texdata or --mmldata";
    return 2;
  }
  // Options that would do nothing are named, and the run goes on.
  if (o.page > 0 && o.png.empty())
    std::fprintf(stderr, "qvview: --page draws a printed page into the --png picture; without --png it does nothing\n");
  if (!o.clipboard.empty() && o.script.empty() && o.applet.empty())
    std::fprintf(stderr, "qvview: --clipboard: nothing copies without --script, so the clipboard is written empty\n");
  return 0;
}

// Headless, a message box is written to standard error and answered with
// its default button; nothing waits for a person. When qvview prints, the
// print dialog is answered as a person would: the printer, the output file,
// every page, OK. A context menu takes the command a script step queued,
// else the dialog script's answer when its next block is a menu's, else it
// is dismissed; with a trace, each menu's items are written as it
// is shown. A dialog script (QUORVEX_DIALOG_SCRIPT) answers first the
// windows it names, then whatever no answer of qvview's own is for.
class HeadlessDialogs : public qv::DialogDriver {
 public:
  HeadlessDialogs(std::string printer, std::string output)
      : printer_(std::move(printer)), output_(std::move(output)) {}

  void UseScript(qv::DialogScript* script) { script_ = script; }
  // The next print preview shows printed page N at the screen's resolution,
  // writes it to the file and closes.
  void DrawPreviewPage(int page, std::string png) {
    previewPage_ = page;
    previewPng_ = std::move(png);
    previewZoomed_ = false;
    previewResult_ = "the print preview did not open";
  }
  // After the preview: empty when the page was written, else why not.
  const std::string& PreviewResult() const { return previewResult_; }
  void TraceMenusTo(FILE* trace) { trace_ = trace; }
  void QueueMenuChoice(UINT command) { menuChoices_.push_back(command); }
  void ClearMenuChoices() { menuChoices_.clear(); }

  bool ChooseMenuItem(const qv::ShownMenu& shown, UINT* command) override {
    if (trace_) TraceMenu(shown.items, 0);
    if (menuChoices_.empty()) return script_ && script_->ChooseMenuItem(shown, command);
    *command = menuChoices_.front();
    menuChoices_.pop_front();
    return true;
  }

  bool Answer(HWND dialog, const qv::ShownDialog& shown) override {
    const bool printDialog = shown.caption == "Print" && shown.Control(IDC_PRINT_OUTPUT);
    if (seen_.insert(dialog).second) {
      if (printDialog)
        ++printDialogs_;
      else if (printDialogs_ > 0)
        ++boxesWhilePrinting_;
    }
    if (previewPage_ > 0 && shown.templateId == kPrintPreviewTemplate) return AnswerPreview(dialog);
    if (script_ && (scripted_.count(dialog) || script_->Claims(dialog, shown))) {
      scripted_.insert(dialog);
      return script_->Answer(dialog, shown);
    }
    if (printDialog && !printer_.empty()) {
      if (!answered_.insert(dialog).second) return false;
      SendDlgItemMessage(dialog, printer_ == "PostScript" ? IDC_PRINT_POSTSCRIPT : IDC_PRINT_PDF, BM_CLICK, 0, 0);
      SetDlgItemText(dialog, IDC_PRINT_OUTPUT, output_.c_str());
      SendDlgItemMessage(dialog, IDC_PRINT_ALL, BM_CLICK, 0, 0);
      SendDlgItemMessage(dialog, IDOK, BM_CLICK, 0, 0);
      return true;
    }
    // A script meeting a window it does not name ends the run; after its
    // last block the window gets the default answer.
    if (script_ && script_->Answer(dialog, shown)) return true;
    if (told_.insert(dialog).second)
      std::fprintf(stderr, "qvview: %s: %s\n", shown.caption.c_str(), ReadableText(shown).c_str());
    return false;
  }

  // What a person reads in the window: the texts of its static and edit
  // controls in their order (a parse-error list is a read-only edit), with
  // its own line breaks; texts of one line are joined by a blank.
  static std::string ReadableText(const qv::ShownDialog& shown) {
    std::string text;
    for (const qv::ShownControl& c : shown.controls) {
      if ((c.className != "Static" && c.className != "Edit") || c.text.empty()) continue;
      std::string piece;
      for (char ch : c.text)
        if (ch != '\r') piece += ch;
      while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.back()))) piece.pop_back();
      if (piece.empty()) continue;
      const bool lines = piece.find('\n') != std::string::npos || text.find('\n') != std::string::npos;
      text += (text.empty() ? "" : lines ? "\n" : " ") + piece;
    }
    return text;
  }

  int PrintDialogs() const { return printDialogs_; }
  // Windows shown once a print dialog was: the plug-in telling that
  // printing failed.
  int BoxesWhilePrinting() const { return boxesWhilePrinting_; }

 private:
  // One step each time the preview waits, so that it has drawn what the
  // step before changed: Zoom, then Next Page until the page is shown,
  // then the picture and Close.
  bool AnswerPreview(HWND dialog) {
    const auto press = [dialog](int id) { SendDlgItemMessage(dialog, id, BM_CLICK, 0, 0); };
    if (!previewZoomed_) {
      previewZoomed_ = true;
      press(ID_PREVIEW_ZOOM);
      return true;
    }
    char text[64] = "";
    GetDlgItemText(dialog, IDC_PREVIEW_PAGE_NUMBER, text, sizeof text);
    int shown = 0, pages = 0;
    if (std::sscanf(text, "Page %d of %d", &shown, &pages) != 2) {
      previewResult_ = "the print preview shows no page number";
    } else if (previewPage_ > pages) {
      previewResult_ = "--page " + std::to_string(previewPage_) + ": the document has " +
                       (pages == 1 ? std::string("1 printed page") : std::to_string(pages) + " printed pages");
    } else if (shown < previewPage_) {
      press(ID_PREVIEW_NEXT);
      return true;
    } else if (!qv::SaveWindowAreaAsPng(GetDlgItem(dialog, IDC_PREVIEW_PAGE), previewPng_.c_str())) {
      previewResult_ = previewPng_ + ": cannot write the picture";
    } else {
      previewResult_.clear();
    }
    previewPage_ = 0;
    press(IDCANCEL);
    return true;
  }

  // One line an item: its depth of submenus, then "ID \"TEXT\"" (with
  // "grayed" when it cannot be chosen), "-" for a separator, or
  // "> \"TEXT\"" for a submenu, whose items follow one level deeper.
  void TraceMenu(const std::vector<qv::ShownMenuItem>& items, int depth) {
    for (const qv::ShownMenuItem& item : items) {
      const std::string text = qv::TranscriptText(item.text);
      if (item.flags & MF_SEPARATOR) {
        std::fprintf(trace_, "popup %d -\n", depth);
      } else if (item.flags & MF_POPUP) {
        std::fprintf(trace_, "popup %d > %s\n", depth, text.c_str());
        TraceMenu(item.items, depth + 1);
      } else {
        std::fprintf(trace_, "popup %d %u %s%s\n", depth, item.id, text.c_str(), item.Enabled() ? "" : " grayed");
      }
    }
  }

  std::string printer_;
  std::string output_;
  qv::DialogScript* script_ = nullptr;
  FILE* trace_ = nullptr;
  std::set<HWND> seen_;
  std::set<HWND> told_;
  std::set<HWND> answered_;
  std::set<HWND> scripted_;
  int printDialogs_ = 0;
  int boxesWhilePrinting_ = 0;
  int previewPage_ = 0;
  std::string previewPng_;
  bool previewZoomed_ = false;
  std::string previewResult_;
  std::deque<UINT> menuChoices_;
};

void LayOut(HWND frame) {
  RECT client{};
  GetClientRect(frame, &client);
  const int height = std::max<int>(1, client.bottom - kStatusHeight);
  if (g_view.plugin) MoveWindow(g_view.plugin, 0, 0, client.right, height, TRUE);
  if (g_view.status) MoveWindow(g_view.status, 0, height, client.right, kStatusHeight, TRUE);
}

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      LayOut(hwnd);
      // The plug-in hears of its window's new size, as a browser tells it.
      if (g_view.instance && g_view.plugin) g_view.browser->SetWindow(g_view.instance, g_view.plugin);
      return 0;
    case WM_CLOSE:
      // As a browser closing a page: the instance goes before its window.
      if (g_view.instance) g_view.browser->Destroy(g_view.instance);
      g_view.instance = nullptr;
      DestroyWindow(hwnd);
      return 0;
    case kAnswerRequests:
      if (g_view.browser) g_view.browser->AnswerRequests();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void RequestQueued(void* context) { PostMessage(static_cast<HWND>(context), kAnswerRequests, 0, 0); }

void StatusChanged(qvhost::TInstance* instance, void*) {
  if (g_view.status && instance == g_view.instance) SetWindowText(g_view.status, instance->status.c_str());
}

bool RegisterClasses() {
  WNDCLASS frame{};
  frame.lpfnWndProc = FrameProc;
  frame.hCursor = LoadCursor(nullptr, IDC_ARROW);
  frame.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
  frame.lpszClassName = kFrameClass;
  WNDCLASS plugin{};
  // The window a browser gives a plug-in: double clicks wanted, nothing
  // drawn of its own.
  plugin.style = CS_DBLCLKS;
  plugin.lpfnWndProc = DefWindowProc;
  plugin.hCursor = LoadCursor(nullptr, IDC_ARROW);
  plugin.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
  plugin.lpszClassName = kPluginClass;
  return RegisterClass(&frame) && RegisterClass(&plugin);
}

std::string Extension(const std::string& file) {
  const size_t slash = file.rfind('/');
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return file.substr(dot + 1);
}

std::string BaseName(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// "qvview - NAME": the name of the document's file, or the last part of
// its address.
std::string WindowTitle(const std::string& url) {
  CString path;
  std::string name = BaseName(FileUrlToPath(url.c_str(), path) ? path.str() : url);
  if (name.empty()) name = url;
  return "qvview - " + name;
}

// Runs everything that can run now: posted messages, paints, the answers to
// URL requests; returns when nothing is left.
void RunUntilIdle(qvhost::TBrowser& browser) {
  for (int guard = 0; guard < 100000; ++guard) {
    int n = qv::PumpMessages();
    n += browser.AnswerRequests();
    if (n == 0) break;
  }
}

POINT ScreenPoint(POINT client) {
  ClientToScreen(g_view.plugin, &client);
  return client;
}

std::string PointText(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// The document the plug-in shows in the window, as the plug-in's view
// answers for it; null when there is none.
qv::IWindowDocument* ShownDocument() {
  return g_view.instance && IsWindow(g_view.plugin) ? qv::WindowDocumentOf(g_view.plugin) : nullptr;
}

// The link numbered from 1 in tree order is activated as a click would.
bool ActivateLink(int number, std::string* why) {
  qv::IWindowDocument* document = ShownDocument();
  if (!document) {
    *why = "the window shows no document";
    return false;
  }
  const int links = document->CountLinks();
  int result = 0;
  if (number > links || !document->ActivateLink(number, &result)) {
    *why = "no link " + std::to_string(number) + ": the document has " +
           (links == 1 ? std::string("1 link") : std::to_string(links) + " links");
    return false;
  }
  if (g_view.trace) std::fprintf(g_view.trace, "activate %d -> %d\n", number, result);
  return true;
}

// The shown document's plain text or write-back, as UTF-8 to standard
// output, exactly as it is (nothing added).
bool DumpDocument(const std::string& form) {
  qv::IWindowDocument* document = ShownDocument();
  if (!document) return false;
  const std::string text = document->DocumentText(form == "latex" ? qv::IWindowDocument::TextForm::kLaTeX
                                                                  : qv::IWindowDocument::TextForm::kPlain);
  const std::string utf8 = qv::Cp1252ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  return std::fflush(stdout) == 0;
}

// Time passes on the program's clock, and as much real time with the
// messages delivered in slices, since clips play in real time: MS
// milliseconds, or, for `untilNothingPlays`, until no clip or sound is
// playing, their ends delivered (false when one still plays after MS).
bool Wait(int ms, bool untilNothingPlays, qvhost::TBrowser& browser) {
  constexpr int kSlice = 10;
  for (int done = 0;;) {
    if (untilNothingPlays && qv::PlayingMciCount() == 0) return true;
    if (done >= ms) return !untilNothingPlays;
    const int slice = std::min(kSlice, ms - done);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(slice);
    std::this_thread::sleep_until(until);
    qv::AdvanceClock(DWORD(slice));
    RunUntilIdle(browser);
    done += slice;
  }
}

// One step, delivered in full; false with the reason when it could not be
// done.
bool RunStep(const qvhost::ScriptStep& step, qvhost::TBrowser& browser, HeadlessDialogs& dialogs, std::string* why) {
  using Kind = qvhost::ScriptStep::Kind;
  const POINT at = ScreenPoint(step.at);
  switch (step.kind) {
    case Kind::kClick:
      qv::PostMouse(WM_LBUTTONDOWN, at);
      qv::PostMouse(WM_LBUTTONUP, at);
      break;
    case Kind::kDoubleClick:
      for (int i = 0; i < 2; ++i) {
        qv::PostMouse(WM_LBUTTONDOWN, at);
        qv::PostMouse(WM_LBUTTONUP, at);
      }
      break;
    case Kind::kDrag:
      qv::PostMouse(WM_LBUTTONDOWN, at);
      RunUntilIdle(browser);
      qv::PostMouse(WM_MOUSEMOVE, ScreenPoint(step.to), MK_LBUTTON);
      RunUntilIdle(browser);
      qv::PostMouse(WM_LBUTTONUP, ScreenPoint(step.to));
      break;
    case Kind::kKey: {
      HWND focus = GetFocus();
      if (!focus || (focus != g_view.plugin && !IsChild(g_view.plugin, focus))) SetFocus(g_view.plugin);
      qv::PostKey(step.key, step.modifiers);
      break;
    }
    case Kind::kMenu: {
      const size_t shown = qv::ShownMenus().size();
      dialogs.ClearMenuChoices();
      dialogs.QueueMenuChoice(step.command);
      qv::PostMouse(WM_RBUTTONDOWN, at);
      qv::PostMouse(WM_RBUTTONUP, at);
      RunUntilIdle(browser);
      dialogs.ClearMenuChoices();
      if (qv::ShownMenus().size() == shown) {
        *why = "no context menu was shown at " + PointText(step.at);
        return false;
      }
      if (qv::ShownMenus().back().chosen != step.command) {
        *why = "the menu has no command " + std::to_string(step.command) + " that can be chosen";
        return false;
      }
      break;
    }
    case Kind::kLink:
      if (!ActivateLink(step.link, why)) return false;
      break;
    case Kind::kWait:
      Wait(step.wait, false, browser);
      break;
    case Kind::kWaitEnd:
      if (!Wait(step.wait, true, browser)) {
        *why = "a clip is still playing after " + std::to_string(step.wait) + " ms";
        return false;
      }
      break;
  }
  RunUntilIdle(browser);
  return true;
}

// Runs the steps a second apart, so that two clicks are never a double
// click unless a step says so; false after the first step that failed.
bool RunScript(const std::string& text, qvhost::TBrowser& browser, HeadlessDialogs& dialogs) {
  std::vector<qvhost::ScriptStep> steps;
  std::string error;
  if (!qvhost::ParseScript(text, &steps, &error)) {
    Fail(error);
    return false;
  }
  qv::UseManualClock(GetTickCount());
  for (size_t i = 0; i < steps.size() && g_view.instance && IsWindow(g_view.plugin); ++i) {
    std::string why;
    if (!RunStep(steps[i], browser, dialogs, &why)) {
      Fail("script step " + std::to_string(i + 1) + " (" + steps[i].text + "): " + why);
      return false;
    }
    qv::AdvanceClock(1000);
    RunUntilIdle(browser);
  }
  return true;
}

// Printed page N as the plug-in's Print Preview shows it at the screen's
// resolution: the preview is chosen from the document's context menu, as
// a person would, and the dialogs' answerer turns its pages.
bool DrawPrintedPage(int page, const std::string& png, qvhost::TBrowser& browser, HeadlessDialogs& dialogs,
                     std::string* why) {
  // The preview covers the plug-in's window; a window that holds a whole
  // letter sheet at the screen's resolution (and the preview's bar) shows
  // the page unscrolled.
  constexpr int kSheetWidth = 900, kSheetHeight = 1300;
  RECT client{};
  GetClientRect(g_view.plugin, &client);
  if (client.right < kSheetWidth || client.bottom < kSheetHeight) {
    RECT frame{0, 0, std::max<int>(client.right, kSheetWidth), std::max<int>(client.bottom, kSheetHeight) + kStatusHeight};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    SetWindowPos(g_view.frame, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    RunUntilIdle(browser);
  }
  qvhost::ScriptStep preview;
  preview.kind = qvhost::ScriptStep::Kind::kMenu;
  preview.at = POINT{1, 1};
  preview.command = ID_FILE_PRINT_PREVIEW;
  dialogs.DrawPreviewPage(page, png);
  if (!g_view.instance || !IsWindow(g_view.plugin) || !RunStep(preview, browser, dialogs, why)) {
    *why = "--page: the print preview cannot be opened" + (why->empty() ? std::string() : ": " + *why);
    return false;
  }
  *why = dialogs.PreviewResult();
  return why->empty();
}

// The clipboard's text as UTF-8 to the file, or to standard output for
// "-"; nothing is written for an empty clipboard, but the file is made.
bool WriteClipboard(const std::string& target) {
  std::string text;
  if (OpenClipboard(nullptr)) {
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
      const char* bytes = static_cast<const char*>(GlobalLock(block));
      if (bytes) text.assign(bytes, strnlen(bytes, GlobalSize(block)));
      GlobalUnlock(block);
    }
    CloseClipboard();
  }
  const std::string utf8 = qv::Cp1252ToUtf8(text);
  if (target == "-") {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    return std::fflush(stdout) == 0;
  }
  FILE* out = std::fopen(target.c_str(), "wb");
  if (!out) return false;
  const bool ok = std::fwrite(utf8.data(), 1, utf8.size(), out) == utf8.size();
  return std::fclose(out) == 0 && ok;
}

// A full page prints itself: its own print dialog, answered by the driver.
// Why the printer could not write the file, as far as the file system
// tells: its folder missing or closed to us, or a file there that cannot be
// written; else the printer's own failure.
std::string PrintFailure(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  std::string cause;
  struct stat st{};
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    cause = std::strerror(errno);
  else if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    cause = std::strerror(EISDIR);
  else if (::stat(file.c_str(), &st) == 0 && ::access(file.c_str(), W_OK) != 0)
    cause = std::strerror(errno);
  else
    cause = "the printer could not write it";
  return file + ": cannot print the document: " + cause;
}

bool PrintFullPage(qvhost::TBrowser& browser, qvhost::TInstance* instance, const HeadlessDialogs& dialogs,
                   const std::string& file, std::string* error) {
  NPPrint record{};
  record.mode = NP_FULL;
  record.print.fullPrint.pluginPrinted = FALSE;
  record.print.fullPrint.printOne = FALSE;
  record.print.fullPrint.platformPrint = nullptr;
  browser.Print(instance, &record);
  if (!record.print.fullPrint.pluginPrinted) {
    *error = "the plug-in did not print the document";
    return false;
  }
  if (dialogs.PrintDialogs() == 0) {
    *error = "the plug-in printed without asking where to";
    return false;
  }
  if (dialogs.BoxesWhilePrinting() > 0) {
    *error = PrintFailure(file);
    return false;
  }
  return true;
}

// An embedded instance prints as its rectangle on the browser's page: the
// page is laid out in screen pixels (96 to the inch), a quarter inch in
// from the printable area's edges, and scaled down to fit when it is larger.
bool PrintEmbedded(qvhost::TBrowser& browser, qvhost::TInstance* instance, const Options& o, std::string* error) {
  HDC dc = CreateDC("WINSPOOL", o.printer.c_str(), o.print.c_str(), nullptr);
  if (!dc) {
    *error = "no printer " + o.printer;
    return false;
  }
  DOCINFOA document{int(sizeof(DOCINFOA)), "qvview", o.print.c_str(), nullptr, 0};
  if (StartDoc(dc, &document) <= 0 || StartPage(dc) <= 0) {
    DeleteDC(dc);
    *error = PrintFailure(o.print);
    return false;
  }
  const int width = std::max<int>(1, int(instance->window.width));
  const int height = std::max<int>(1, int(instance->window.height));
  const double dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  const int marginX = int(dpiX / 4), marginY = int(dpiY / 4);
  const double fit = std::min({1.0, (GetDeviceCaps(dc, HORZRES) - 2 * marginX) / (width * dpiX / 96.0),
                               (GetDeviceCaps(dc, VERTRES) - 2 * marginY) / (height * dpiY / 96.0)});
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportOrgEx(dc, marginX, marginY, nullptr);
  SetWindowExtEx(dc, width, height, nullptr);
  SetViewportExtEx(dc, std::max(1, int(width * dpiX / 96.0 * fit)), std::max(1, int(height * dpiY / 96.0 * fit)),
                   nullptr);
  NPPrint record{};
  record.mode = NP_EMBED;
  record.print.embedPrint.window = instance->window;
  record.print.embedPrint.platformPrint = dc;
  browser.Print(instance, &record);
  const bool ended = EndPage(dc) > 0 && EndDoc(dc) > 0;
  DeleteDC(dc);
  if (!ended) *error = PrintFailure(o.print);
  return ended;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  if (int code = ParseArguments(argc, argv, o, error)) {
    if (code == 3) return 0;
    Usage();
    return Fail(error);
  }
  // A scripted run is headless as well: it ends when the script has run.
  const bool headless =
      !o.png.empty() || !o.print.empty() || !o.script.empty() || !o.clipboard.empty() || !o.dump.empty();
  // Modal windows answered from a dialog script, and their transcript, as
  // in every program of the platform; a script that cannot be read ends the
  // run with status 3.
  qv::InstallDialogScriptFromEnvironment();

  // The document: an existing regular file, named by its real path.
  std::string path, documentUrl = o.url;
  if (!o.file.empty()) {
    char resolved[PATH_MAX];
    struct stat st {};
    if (!::realpath(o.file.c_str(), resolved) || ::stat(resolved, &st) != 0)
      return Fail(o.file + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return Fail(o.file + ": not a regular file");
    if (::access(resolved, R_OK) != 0) return Fail(o.file + ": " + std::strerror(errno));
    path = resolved;
    if (documentUrl.empty()) documentUrl = PathToFileUrl(resolved).str();
  }

  // The plug-in, by type or by extension, from the version blocks alone.
  const std::vector<qvhost::PluginInfo> plugins = qvhost::ScanPlugins(qvhost::PluginFolders());
  std::string mimeType;
  const qvhost::PluginInfo* plugin = nullptr;
  if (!o.type.empty()) {
    plugin = qvhost::FindPluginForType(plugins, o.type, &mimeType);
    if (!plugin) return Fail("no plug-in shows the type " + o.type);
  } else if (!o.file.empty()) {
    const std::string extension = Extension(o.file);
    plugin = qvhost::FindPluginForExtension(plugins, extension, &mimeType);
    if (!plugin)
      return Fail(extension.empty() ? o.file + ": no extension to choose a plug-in by (give --type)"
                                    : "no plug-in shows files of the extension ." + extension + " (give --type)");
  } else {
    mimeType = "application/x-tex";
    plugin = qvhost::FindPluginForType(plugins, mimeType, &mimeType);
    if (!plugin) return Fail("no plug-in shows the type " + mimeType);
  }

  if (!headless && !qv::OpenDisplay()) {
    const char* display = std::getenv("DISPLAY");
    return Fail(std::string("cannot open the X display") + (display && *display ? std::string(" ") + display : "") +
                " (use --png OUT to render without one)");
  }
  HeadlessDialogs dialogs(o.printer, o.print);
  // The trace goes to standard error, among the messages and apart from
  // what --dump and --clipboard write to standard output.
  g_view.trace = o.trace ? stderr : nullptr;
  if (headless) {
    dialogs.UseScript(qv::InstalledDialogScript());
    dialogs.TraceMenusTo(g_view.trace);
    qv::SetDialogDriver(&dialogs);
  }

  qvhost::TBrowser browser(g_view.trace);
  // Each media command and the end of each clip, as the platform reports
  // them.
  if (g_view.trace)
    qv::SetMciTraceSink([](const char* line, void* out) { std::fprintf(static_cast<FILE*>(out), "%s\n", line); },
                        g_view.trace);
  g_view.browser = &browser;
  if (o.java) {
    JRIEnv* env = qv::StartJavaVM(JavaClassPath(plugin->path, o.classPath), &error);
    if (!env) return Fail(error);
    browser.OfferJava(env);
  }
  if (!browser.Load(plugin->path, &error)) {
    qv::CloseDisplay();
    return Fail(error);
  }
  if (!RegisterClasses()) {
    browser.Unload();
    qv::CloseDisplay();
    return Fail("cannot register the window classes");
  }

  RECT frameRect{0, 0, o.width, o.height + kStatusHeight};
  AdjustWindowRectEx(&frameRect, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const std::string title = o.file.empty() ? std::string("qvview - inline data") : WindowTitle(documentUrl);
  g_view.frame = CreateWindowEx(0, kFrameClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                                frameRect.right - frameRect.left, frameRect.bottom - frameRect.top, nullptr, nullptr,
                                nullptr, nullptr);
  g_view.plugin = CreateWindowEx(0, kPluginClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, o.width,
                                 o.height, g_view.frame, nullptr, nullptr, nullptr);
  g_view.status = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, o.height,
                                 o.width, kStatusHeight, g_view.frame, nullptr, nullptr, nullptr);
  if (!g_view.frame || !g_view.plugin) {
    browser.Unload();
    qv::CloseDisplay();
    return Fail("cannot create the windows");
  }
  browser.SetRequestQueuedCallback(RequestQueued, g_view.frame);
  browser.SetStatusCallback(StatusChanged, nullptr);
  // A followed link's document is shown by the loaded plug-in when it
  // shows files of its extension.
  browser.SetLinkTypeResolver([&plugins, plugin](const std::string& url, std::string* type) {
    CString path;
    const std::string extension = Extension(FileUrlToPath(url.c_str(), path) ? path.str() : url);
    const qvhost::PluginInfo* shows = qvhost::FindPluginForExtension(plugins, extension, type);
    return shows && shows->path == plugin->path;
  });
  browser.SetInstanceReplacedCallback([](qvhost::TInstance* gone, qvhost::TInstance* fresh) {
    if (g_view.instance != gone) return;
    g_view.instance = fresh;
    // The title names the document the window shows now.
    if (fresh && g_view.frame) SetWindowText(g_view.frame, WindowTitle(fresh->documentUrl).c_str());
  });

  // A file is a full page; inline data alone an embedded instance.
  const uint16_t mode = o.file.empty() ? NP_EMBED : NP_FULL;
  NPError result = NPERR_NO_ERROR;
  g_view.instance = browser.NewInstance(mimeType, mode, o.parameters, documentUrl, &result);
  int exitCode = 0;
  if (!g_view.instance) {
    exitCode = Fail("the plug-in refused the document (" + std::to_string(result) + ")");
  } else {
    browser.SetWindow(g_view.instance, g_view.plugin);
    if (!path.empty()) browser.DeliverFile(g_view.instance, documentUrl, path);
    SetFocus(g_view.plugin);
    if (headless) {
      ShowWindow(g_view.frame, SW_SHOW);
      RunUntilIdle(browser);
      if (!o.applet.empty() && !StartApplet(o.applet, g_view.instance)) exitCode = 4;
      if (exitCode == 0 && !o.script.empty() && !RunScript(o.script, browser, dialogs)) exitCode = 1;
      if (!o.print.empty()) {
        std::string why;
        const bool printed = mode == NP_FULL ? PrintFullPage(browser, g_view.instance, dialogs, o.print, &why)
                                             : PrintEmbedded(browser, g_view.instance, o, &why);
        if (!printed) exitCode = Fail(why);
        RunUntilIdle(browser);
      }
      if (exitCode == 0 && !o.png.empty() && o.page > 0) {
        std::string why;
        if (!DrawPrintedPage(o.page, o.png, browser, dialogs, &why)) exitCode = Fail(why);
      } else if (exitCode == 0 && !o.png.empty() &&
                 (!IsWindow(g_view.plugin) || !qv::SaveWindowAreaAsPng(g_view.plugin, o.png.c_str()))) {
        exitCode = Fail(o.png + ": cannot write the picture");
      }
      if (!o.clipboard.empty() && !WriteClipboard(o.clipboard))
        exitCode = Fail(o.clipboard + ": cannot write the clipboard's text");
      // The plug-in's beeps (a refused link, a command that cannot run).
      if (g_view.trace)
        for (UINT type : qv::Beeps()) std::fprintf(g_view.trace, "MessageBeep %u\n", type);
      if (!o.dump.empty() && !DumpDocument(o.dump)) exitCode = Fail("--dump: the window shows no document");
    } else {
      ShowWindow(g_view.frame, SW_SHOW);
      UpdateWindow(g_view.frame);
      if (!o.applet.empty() && !StartApplet(o.applet, g_view.instance)) {
        browser.Destroy(g_view.instance);
        g_view.instance = nullptr;
        exitCode = 4;
      }
      MSG msg;
      while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        // The class library's windows see their messages first, as in any
        // program of this platform (tooltips follow the pointer so).
        if (qv::PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
  }

  if (g_view.instance) browser.Destroy(g_view.instance);
  g_view.instance = nullptr;
  browser.Unload();
  if (IsWindow(g_view.frame)) DestroyWindow(g_view.frame);
  qv::SetDialogDriver(nullptr);
  qv::SetMciTraceSink(nullptr, nullptr);
  qv::CloseDisplay();
  g_view = View{};
  // The process ends: the platform's caches go with it.
  qv::RunAllResets();
  return exitCode;
}
