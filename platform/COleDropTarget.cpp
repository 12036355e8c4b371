/*
 * Maps window handles to drop targets and carries a drop through the target's handlers. Register
 * and Revoke change the shared map in Targets() and then call DropTargetsChanged; DropData finds
 * the window under the point, climbs to the nearest one with a target and asks it to enter, go
 * over and then drop or leave. The base handlers refuse everything, so a target takes drops only
 * by overriding them.
 */
#include "platform/COleDropTarget.h"

#include <cstring>
#include <unordered_map>

#include "platform/ResetRegistry.h"
#include "platform/WindowInternal.h"

namespace {

std::unordered_map<HWND, COleDropTarget*>& Targets() {
  static std::unordered_map<HWND, COleDropTarget*> targets;
  static bool registered = false;
  if (!registered) {
    // Set before the call, because the reset function itself goes through Targets().
    registered = true;
    qv::RegisterReset("platform.dropTargets", [] { Targets().clear(); });
  }
  return targets;
}

}  // namespace

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const {
  for (const Offered& offered : data_)
    if (offered.format == format) return TRUE;
  return FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format) const {
  for (const auto& [offered, bytes, promised] : data_) {
    if (offered != format) continue;
    // The first entry of the format decides: a promised one gives null even when bytes of the same
    // format follow it.
    if (promised) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return nullptr;
    if (void* memory = GlobalLock(block)) {
      std::memcpy(memory, bytes.data(), bytes.size());
      GlobalUnlock(block);
    }
    return block;
  }
  return nullptr;
}

COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* window) {
  if (!window || !window->m_hWnd || window_) return FALSE;
  // emplace leaves an existing entry alone, so a window keeps the target it has; window_ is set
  // only once the entry is in the map.
  auto [at, added] = Targets().emplace(window->m_hWnd, this);
  if (!added) return FALSE;
  window_ = window->m_hWnd;
  qv::win::x11::DropTargetsChanged();
  return TRUE;
}

void COleDropTarget::Revoke() {
  if (!window_) return;
  auto& targets = Targets();
  // The entry may be gone after a reset, or belong to another target registered for the window
  // since then; in that case the map stays as it is.
  if (auto it = targets.find(window_); it != targets.end() && it->second == this) targets.erase(it);
  window_ = nullptr;
  qv::win::x11::DropTargetsChanged();
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, POINT) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, POINT) { return DROPEFFECT_NONE; }
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, POINT) { return FALSE; }
void COleDropTarget::OnDragLeave(CWnd*) {}

namespace qv {

COleDropTarget* DropTargetOf(HWND hwnd) {
  auto& targets = Targets();
  auto it = targets.find(hwnd);
  // An entry can outlive its window, so the handle is checked before the target is handed out.
  return it != targets.end() && IsWindow(hwnd) ? it->second : nullptr;
}

HWND DropWindowFor(HWND hwnd) {
  for (; hwnd && !DropTargetOf(hwnd); hwnd = GetParent(hwnd)) {
  }
  return hwnd;
}

std::vector<HWND> DropTargetWindows() {
  std::vector<HWND> windows;
  windows.reserve(Targets().size());
  for (const auto& [hwnd, target] : Targets())
    if (IsWindow(hwnd)) windows.push_back(hwnd);
  return windows;
}

DROPEFFECT DropData(POINT screen, COleDataObject& data, DWORD keyState) {
  const HWND hwnd = DropWindowFor(WindowFromPoint(screen));
  COleDropTarget* target = hwnd ? DropTargetOf(hwnd) : nullptr;
  if (!target) return DROPEFFECT_NONE;
  CWnd* window = CWnd::FromHandle(hwnd);
  POINT client = screen;
  ScreenToClient(hwnd, &client);
  DROPEFFECT effect = target->OnDragEnter(window, &data, keyState, client);
  // The answer to OnDragOver replaces the one to OnDragEnter: a target that says copy on entering
  // and none here gets OnDragLeave and no OnDrop.
  if (effect != DROPEFFECT_NONE) effect = target->OnDragOver(window, &data, keyState, client);
  if (effect == DROPEFFECT_NONE) {
    target->OnDragLeave(window);
    return DROPEFFECT_NONE;
  }
  // The target may go with its window while it takes the drop.
  return target->OnDrop(window, &data, effect, client) ? effect : DROPEFFECT_NONE;
}

}  // namespace qv
