// The clipboard of the process and the global memory blocks that carry its
// data. A block is named by a checked handle: a freed or forged handle
// makes a call fail, never touches memory. The clipboard owns a block from
// SetClipboardData on and frees it when it is emptied; its owner may not
// free it meanwhile.
#pragma once

#include <cstddef>

#include "platform/winuser.h"

typedef void* HANDLE;
typedef HANDLE HGLOBAL;
typedef size_t SIZE_T;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Clipboard formats: plain text in the Windows code page, ending in a zero.
constexpr UINT CF_TEXT = 1;

// A new block of the size; every block starts zeroed. Null when the size is
// above kMaxGlobalBytes or the memory cannot be had.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
constexpr SIZE_T kMaxGlobalBytes = SIZE_T(1) << 30;
// The block's memory, with its lock count raised; null for a bad handle or
// an empty block.
LPVOID GlobalLock(HGLOBAL block);
// Lowers the lock count: TRUE while the block stays locked.
BOOL GlobalUnlock(HGLOBAL block);
// Null when freed; the handle back when it names no block or the block is
// on the clipboard.
HGLOBAL GlobalFree(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);

// One window at a time has the clipboard open; another's OpenClipboard
// fails until it is closed (the same window may open it again).
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees every block on the clipboard; the window that opened it becomes
// its owner. Needs the clipboard open.
BOOL EmptyClipboard();
// Puts the block on the clipboard in the format, replacing (and freeing)
// the block there before; answers the block. Null, and nothing changes,
// when the clipboard is not open, the handle names no block or the block is
// already there in another format.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The block of the format while the clipboard is open; null otherwise.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
