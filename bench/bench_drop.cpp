// Text dropped from another X program, through the drop receiver without a
// display: 1 to 16 MB of UTF-8 in the 64 KB parts an X source sends,
// gathered, converted to the code page and handed to a drop target. The
// complexity fit over the sizes shows the cost linear in the text.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/COleDropTarget.h"
#include "platform/XdndReceiver.h"

namespace {

using qv::win::xdnd::XId;

class NullPeer : public qv::win::xdnd::Peer {
 public:
  void SendStatus(XId, XId, bool) override {}
  void SendFinished(XId, XId, int, bool) override {}
  void RequestData(XId, XId) override {}
  void StopData() override {}
  void WatchSource(XId, bool) override {}
};

class TextTaker : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject*, DWORD, POINT) override { return DROPEFFECT_COPY; }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, POINT) override { return DROPEFFECT_COPY; }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, POINT) override {
    HGLOBAL block = data->GetGlobalData(CF_TEXT);
    if (!block) return FALSE;
    taken += GlobalSize(block);
    GlobalFree(block);
    return TRUE;
  }
  size_t taken = 0;
};

// 64 KB of text: ASCII with two- and three-byte characters (é, €, √).
std::string Part() {
  std::string part;
  while (part.size() < 64 * 1024 - 16) part += "caf\xC3\xA9 5\xE2\x82\xAC \xE2\x88\x9A" "2 ";
  return part;
}

void BM_DropText(benchmark::State& state) {
  const size_t parts = size_t(state.range(0)) * 16;
  const std::string part = Part();
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "QvBenchDrop";
  RegisterClass(&wc);
  HWND top = CreateWindowEx(0, "QvBenchDrop", "drop", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                            nullptr, nullptr);
  TextTaker target;
  target.Register(CWnd::FromHandle(top));
  NullPeer peer;
  qv::win::xdnd::Receiver receiver(peer, {1, 2, 3, 4});
  for (auto _ : state) {
    receiver.Enter(9, 50, 5, {2});
    receiver.Position(9, top, 50, POINT{10, 10});
    receiver.Drop(9, 50, 0, 0);
    for (size_t i = 0; i < parts; ++i) receiver.Data(part, 0);
    receiver.DataEnd();
  }
  if (target.taken == 0) state.SkipWithError("the drop was not taken");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(parts * part.size()));
  state.SetComplexityN(int64_t(parts * part.size()));
  target.Revoke();
  DestroyWindow(top);
}
BENCHMARK(BM_DropText)->Arg(1)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
