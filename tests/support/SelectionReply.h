// The owner's answer to a request for a selection, for the tests' own X
// clients that stand in for other programs: the property the request named
// (written beforehand), or None for a refusal, goes back to the requestor.
#pragma once

#include <X11/Xlib.h>

namespace qvtest {

inline void AnswerSelectionRequest(Display* dpy, const XSelectionRequestEvent& r, Atom property) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.property = property;
  reply.xselection.time = r.time;
  XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
}

}  // namespace qvtest
