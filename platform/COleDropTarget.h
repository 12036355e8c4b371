// Drag and drop onto windows: a window registers a drop target; a drop
// offers its data as a data object of clipboard formats, and the target
// under the point is asked, as OLE asks, whether it takes the data (enter,
// over) and then to take it (drop) or told that the drag left.
//
// Drops come from within the process (DropData) and, with a display, from
// other X programs: text dragged there (UTF-8 or STRING) arrives as CF_TEXT
// in the Windows code page, ending in a zero.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/CWnd.h"

typedef DWORD DROPEFFECT;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
typedef UINT CLIPFORMAT;

// The data of one drop: bytes in each format offered, in order.
class COleDataObject {
 public:
  COleDataObject() = default;
  void Add(CLIPFORMAT format, std::string bytes) { data_.push_back({format, std::move(bytes), false}); }
  // A format the source offers but hands over only when the data is
  // dropped (another program's drag): available, while its data is not.
  void Promise(CLIPFORMAT format) { data_.push_back({format, {}, true}); }

  BOOL IsDataAvailable(CLIPFORMAT format) const;
  // A new movable block holding the bytes of the format, which the caller
  // frees (GlobalFree); null when the format is not offered, or only
  // promised.
  HGLOBAL GetGlobalData(CLIPFORMAT format) const;

 private:
  struct Offered {
    CLIPFORMAT format;
    std::string bytes;
    bool promised;
  };
  std::vector<Offered> data_;
};

class COleDropTarget {
 public:
  COleDropTarget() = default;
  virtual ~COleDropTarget();
  COleDropTarget(const COleDropTarget&) = delete;
  COleDropTarget& operator=(const COleDropTarget&) = delete;

  // The window's drops come to this target; FALSE when the window has one.
  BOOL Register(CWnd* window);
  void Revoke();
  HWND GetWindow() const { return window_; }

  virtual DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, POINT point);
  virtual DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, POINT point);
  virtual BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, POINT point);
  virtual void OnDragLeave(CWnd* window);

 private:
  HWND window_ = nullptr;
};

namespace qv {

// Drops the data at a screen point: the target of the window under it, or
// of its nearest ancestor with one, is asked. Answers the effect of the
// drop (DROPEFFECT_NONE when nothing took it).
DROPEFFECT DropData(POINT screen, COleDataObject& data, DWORD keyState = 0);
// The drop target registered for the window itself, or null.
COleDropTarget* DropTargetOf(HWND hwnd);
// The window that takes a drop on the window: the window itself or its
// nearest ancestor with a drop target; null when none has one.
HWND DropWindowFor(HWND hwnd);
// Every window with a registered drop target, in no particular order.
std::vector<HWND> DropTargetWindows();

}  // namespace qv
