// The tree view with 100,000 items: inserted under one parent and as a
// chain as deep as it is long, then shown (the rows worked out and
// drawn) and scrolled a page at a time. Time per item stays flat from
// 1,000 to 100,000 items when every step is linear.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/TreeView.h"
#include "platform/WindowLayer.h"

namespace {

struct Tree {
  Tree() {
    parent = CreateWindowEx(0, "#32770", "bench", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr, nullptr, nullptr,
                            nullptr);
    HWND h = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | TVS_HASLINES | TVS_HASBUTTONS |
                                                     TVS_LINESATROOT,
                            0, 0, 580, 480, parent, nullptr, nullptr, nullptr);
    tree.Attach(h);
  }
  ~Tree() {
    tree.Detach();
    DestroyWindow(parent);
    qv::PumpMessages();
  }
  HWND parent;
  CTreeCtrl tree;
};

void Fill(CTreeCtrl& tree, int count, bool chain) {
  HTREEITEM root = tree.InsertItem("document");
  HTREEITEM at = root;
  for (int i = 1; i < count; ++i) {
    HTREEITEM item = tree.InsertItem("paragraph", chain ? at : root);
    if (chain) at = item;
  }
  tree.EnsureVisible(at == root ? tree.GetChildItem(root) : at);
}

void InsertAndShow(benchmark::State& state, bool chain) {
  for (auto _ : state) {
    Tree t;
    Fill(t.tree, int(state.range(0)), chain);
    UpdateWindow(t.tree.GetSafeHwnd());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_InsertFlat(benchmark::State& state) { InsertAndShow(state, false); }
void BM_InsertChain(benchmark::State& state) { InsertAndShow(state, true); }
BENCHMARK(BM_InsertFlat)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A page down and its repaint, in a tree of 100,000 shown rows.
void BM_ScrollPage(benchmark::State& state) {
  Tree t;
  Fill(t.tree, 100000, false);
  HWND h = t.tree.GetSafeHwnd();
  SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
  for (auto _ : state) {
    SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    UpdateWindow(h);
    if (t.tree.GetNextItem(t.tree.GetFirstVisibleItem(), TVGN_NEXTVISIBLE) == nullptr)
      SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
  }
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
