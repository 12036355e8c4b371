/*
 * Keeps global memory blocks and a clipboard that maps each format to one block. A handle is a key
 * into the block map and not an address, so the bytes are reached through GlobalLock.
 * SetClipboardData hands a block to the clipboard; GlobalFree then refuses it, and it goes when
 * its format is replaced or the clipboard is emptied. Changes need OpenClipboard first, and
 * CloseClipboard reports them to the display.
 */
#include "platform/Clipboard.h"

#include <map>
#include <memory>
#include <new>

#include "platform/ResetRegistry.h"
#include "platform/WindowInternal.h"

namespace {

struct Block {
  std::unique_ptr<char[]> bytes;
  SIZE_T size = 0;
  int locks = 0;
};

struct ClipboardState {
  std::map<uintptr_t, Block> blocks;
  // Handles are never reused, so a freed one stays unknown.
  uintptr_t next = 0x6C000;
  bool open = false;
  HWND openedBy = nullptr;
  HWND owner = nullptr;
  std::map<UINT, HGLOBAL> data;  // by format
  bool changed = false;            // since it was opened
  bool registered = false;
};

void ForgetAll();

ClipboardState& S() {
  static ClipboardState state;
  if (!state.registered) {
    state.registered = true;
    qv::RegisterReset("platform.clipboard", ForgetAll);
  }
  return state;
}

// The next handle number is not set back, so a handle from before the reset cannot name a later
// block.
void ForgetAll() {
  ClipboardState& s = S();
  s.blocks.clear();
  s.data.clear();
  s.open = false;
  s.openedBy = nullptr;
  s.owner = nullptr;
  s.changed = false;
}

Block* Find(HGLOBAL handle) {
  auto& blocks = S().blocks;
  auto it = blocks.find(reinterpret_cast<uintptr_t>(handle));
  return it == blocks.end() ? nullptr : &it->second;
}

bool OnClipboard(HGLOBAL handle) {
  for (const auto& [format, block] : S().data)
    if (block == handle) return true;
  return false;
}

void FreeBlock(HGLOBAL handle) { S().blocks.erase(reinterpret_cast<uintptr_t>(handle)); }

}  // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
  if (bytes > kMaxGlobalBytes) return nullptr;
  Block block;
  block.size = bytes;
  // A block of 0 bytes still gets a handle, but GlobalLock answers null for it.
  if (bytes > 0) {
    // The closing parentheses zero the bytes whatever the flags ask for.
    block.bytes.reset(new (std::nothrow) char[bytes]());
    if (!block.bytes) return nullptr;
  }
  ClipboardState& s = S();
  auto* handle = reinterpret_cast<HGLOBAL>(s.next);
  s.next += 4;
  s.blocks.emplace(reinterpret_cast<uintptr_t>(handle), std::move(block));
  return handle;
}

LPVOID GlobalLock(HGLOBAL handle) {
  Block* block = Find(handle);
  if (!block || !block->bytes) return nullptr;
  ++block->locks;
  return block->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
  Block* block = Find(handle);
  if (!block || block->locks == 0) return FALSE;
  --block->locks;
  // TRUE means still locked: after two locks the first unlock answers TRUE and the second FALSE.
  return block->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  // Failure is told by giving the handle back; null means the block was freed.
  if (!Find(handle) || OnClipboard(handle)) return handle;
  FreeBlock(handle);
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL handle) {
  Block* block = Find(handle);
  return block ? block->size : 0;
}

BOOL OpenClipboard(HWND owner) {
  ClipboardState& s = S();
  if (s.open && s.openedBy != owner) return FALSE;
  s.open = true;
  s.openedBy = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  ClipboardState& s = S();
  if (!s.open) return FALSE;
  s.open = false;
  s.openedBy = nullptr;
  // What the clipboard holds is settled: the display hears of it now.
  if (s.changed) qv::win::x11::ClipboardChanged();
  s.changed = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipboardState& s = S();
  if (!s.open) return FALSE;
  for (const auto& [format, block] : s.data) FreeBlock(block);
  s.data.clear();
  // Ownership changes here and not in OpenClipboard, so opening just to read leaves the owner as
  // it was.
  s.owner = s.openedBy;
  s.changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  ClipboardState& s = S();
  if (!s.open || !Find(data)) return nullptr;
  auto it = s.data.find(format);
  // Setting the same block again must be caught before the next test, which would refuse it.
  if (it != s.data.end() && it->second == data) return data;
  // One block may serve one format only, or it would be freed twice. Testing before the old block
  // is freed leaves the clipboard unchanged on refusal.
  if (OnClipboard(data)) return nullptr;
  if (it != s.data.end()) FreeBlock(it->second);
  s.data[format] = data;
  s.changed = true;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  ClipboardState& s = S();
  if (!s.open) return nullptr;
  auto it = s.data.find(format);
  return it == s.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) { return S().data.count(format) != 0; }

int CountClipboardFormats() { return int(S().data.size()); }

HWND GetClipboardOwner() { return S().owner; }

HWND GetOpenClipboardWindow() { return S().open ? S().openedBy : nullptr; }

namespace qv::win {

bool ClipboardText(std::string* text) {
  ClipboardState& s = S();
  auto it = s.data.find(CF_TEXT);
  Block* block = it == s.data.end() ? nullptr : ::Find(it->second);
  if (!block) return false;
  // The text ends at the first zero byte or at the block's end. A block without memory counts as
  // empty text, still with the answer true.
  const char* bytes = block->bytes.get();
  size_t length = 0;
  while (bytes && length < block->size && bytes[length]) ++length;
  text->assign(bytes ? bytes : "", length);
  return true;
}

}  // namespace qv::win
