// What a program that hosts the plug-in may ask of the document a window
// shows, beyond the calls of the plug-in interface. The host links the
// platform library alone and reaches the plug-in only through its entry
// points, while both share this library: the plug-in's view registers an
// object for the window it shows its document in, and the host finds it by
// the window. Nothing else of the plug-in is exported for it.
#pragma once

#include <string>

#include "platform/winuser.h"

namespace qv {

class IWindowDocument {
 public:
  enum class TextForm { kPlain, kLaTeX };

  virtual ~IWindowDocument() = default;
  // The document's links, counted in tree order (pre-order).
  virtual int CountLinks() = 0;
  // Activates the link numbered from 1 in tree order as a click on it does,
  // the view acting on the result; false when the document has no such
  // link. The activation's result goes to result.
  virtual bool ActivateLink(int number, int* result) = 0;
  // The whole document as plain text, or as its LaTeX write-back (the text
  // Select All and Copy give), in the Windows code page.
  virtual std::string DocumentText(TextForm form) = 0;
};

// The object answers for the window from now on (in place of any other);
// one object answers for one window at a time.
void RegisterWindowDocument(HWND window, IWindowDocument* document);
// The object answers for no window any more.
void UnregisterWindowDocument(IWindowDocument* document);
// The object that answers for the window, or null.
IWindowDocument* WindowDocumentOf(HWND window);

}  // namespace qv
