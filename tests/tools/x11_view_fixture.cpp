// x11_view_fixture: the plug-in's view on the X display over the test
// document tree (tests/support/TestDocumentTree.h), for the probe to drive
// as a person would: the real view, context menu, Copy and clipboard of the
// plug-in, over a row of boxes instead of a typeset document.
//
//   x11_view_fixture [--clipboard-bytes N] TEXT
//
// TEXT (Windows-1252) becomes the row, a leaf a character; the window is
// named "qvfixture - view" and runs until it is closed. With
// --clipboard-bytes the clipboard holds N bytes of "0123456789" and 0xE9
// and a line feed, repeated, from the start.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ResetRegistry.h"
#include "platform/WindowLayer.h"
#include "plugin/AppStartUp.h"
#include "plugin/view/CopySelection.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"
#include "tests/support/TestDocumentTree.h"
#include "tests/support/TestEnvironment.h"

namespace {

const char kFrameClass[] = "QvFixtureFrame";
const char kPluginClass[] = "QvFixturePlugin";

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

int Fail(const char* message) {
  std::fprintf(stderr, "x11_view_fixture: %s\n", message);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  long clipboardBytes = -1;
  std::string text;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--clipboard-bytes" && i + 1 < argc) {
      clipboardBytes = std::strtol(argv[++i], nullptr, 10);
      if (clipboardBytes < 0 || clipboardBytes > (1L << 26)) return Fail("--clipboard-bytes takes 0 to 2^26");
    } else {
      text = a;
    }
  }
  const std::string config = qvtest::MakeTempDir("qvfixture-config-");
  ::setenv("QUORVEX_CONFIG_HOME", config.c_str(), 1);
  qv::AppStartUp();
  if (!qv::OpenDisplay()) return Fail("cannot open the X display");

  WNDCLASS frame{};
  frame.lpfnWndProc = FrameProc;
  frame.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
  frame.lpszClassName = kFrameClass;
  WNDCLASS plugin{};
  plugin.style = CS_DBLCLKS;
  plugin.lpfnWndProc = DefWindowProc;
  plugin.lpszClassName = kPluginClass;
  RegisterClass(&frame);
  RegisterClass(&plugin);
  HWND top = CreateWindowEx(0, kFrameClass, "qvfixture - view", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, 420,
                            240, nullptr, nullptr, nullptr, nullptr);
  RECT client{};
  GetClientRect(top, &client);
  HWND host = CreateWindowEx(0, kPluginClass, "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, top,
                             nullptr, nullptr, nullptr);

  int status = 0;
  {
    qvtest::TestDocumentTreeFactory factory;
    auto document = std::make_unique<CQuorvexPlugInDocument>(nullptr, NP_FULL);
    auto* view = new CQuorvexPlugInView;
    if (!view->SubclassBrowserWindow(host)) {
      delete view;
      status = Fail("cannot take the window over");
    } else {
      document->AttachView(view);
      document->SetInlineTeX(text.c_str());
      if (clipboardBytes >= 0) {
        const char pattern[] = "0123456789\xE9\n";
        std::string bytes;
        for (long i = 0; i < clipboardBytes; ++i) bytes += pattern[i % 12];
        PutTextOnClipboard(nullptr, bytes.c_str());
      }
      ShowWindow(top, SW_SHOW);
      SetFocus(host);
      MSG msg;
      while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        if (qv::PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    document.reset();
  }
  if (IsWindow(top)) DestroyWindow(top);
  qv::CloseDisplay();
  qv::AppExit();
  qv::RunAllResets();
  qvtest::RemoveTree(config);
  return status;
}
