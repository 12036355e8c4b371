// qvview's input scripts: what a person does in the plug-in's window, as
// steps separated by semicolons, in client pixels of the plug-in window:
//
//   click X,Y            a press and release of the left button
//   dclick X,Y           a double click
//   drag X,Y X,Y         a press at the first point, a move to the second
//                        with the button held, the release there
//   key [ctrl+][shift+][alt+]NAME
//                        a key: a letter or digit, F1 to F24, or one of
//                        Next (PageDown), Prior (PageUp), Home, End, Up,
//                        Down, Left, Right, Return (Enter), Escape, Tab,
//                        Space, BackSpace, Delete, Insert (any case)
//   menu X,Y ID          a right-click, then the command ID of the context
//                        menu chosen (0 dismisses the menu)
//   link N               the N-th link of the document, counted from 1 in
//                        tree order (pre-order), activated as a click on it
//                        activates it
//   wait MS              MS milliseconds pass: the program's clock advances
//                        by MS while as much real time passes with the
//                        messages delivered (clips play in real time)
//   wait end             time passes so, in the same slices, until no clip
//                        or sound is playing and the ends have been
//                        delivered; a clip still playing after a minute
//                        fails the step (a limit for a wait that has
//                        failed, not a measure of the clips)
#pragma once

#include <string>
#include <vector>

#include "platform/winuser.h"

namespace qvhost {

struct ScriptStep {
  enum class Kind { kClick, kDoubleClick, kDrag, kKey, kMenu, kLink, kWait, kWaitEnd };
  Kind kind = Kind::kClick;
  POINT at{};
  POINT to{};             // drag
  UINT key = 0;           // the virtual key
  UINT modifiers = 0;     // MK_CONTROL, MK_SHIFT
  UINT command = 0;       // menu
  int link = 0;           // link, from 1
  int wait = 0;           // wait, milliseconds; wait end, the limit
  std::string text;       // the step as written, for messages
};

// How long a `wait end` step waits at most, in milliseconds.
constexpr int kWaitEndLimit = 60000;

// False with the reason, naming the step, when the text is no script.
bool ParseScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error);

}  // namespace qvhost
