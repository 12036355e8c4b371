/*
 * Turns the text of an input script into a list of steps, or into one message saying which step is
 * wrong and why. The text is cut at semicolons, each piece is trimmed and split into words, and
 * the first word decides how the rest are read. Parsing touches no window, so a script can be
 * checked before there is one to play it in. Whether a point, link or menu command exists in the
 * document shows only when the step runs.
 */
#include "host/Script.h"

#include <cctype>
#include <climits>
#include <charconv>
#include <cstring>
#include <sstream>
#include <strings.h>

#include "platform/DialogScript.h"

namespace qvhost {
namespace {

// Points lie within this far of the window; anything else is a slip.
constexpr int kMaxCoordinate = 1000000;

// The casts to unsigned char are needed because isspace is undefined for negative values, which
// bytes above 127 have where char is signed. A blank text gives an empty string.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The whole text must be the number: "12px" fails because ptr stops before end, and a leading "+"
// or blank, an empty text or an overflow fails in from_chars. On failure *out is left as it was.
bool ParseNumber(const std::string& text, long low, long high, long* out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  long value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || value < low || value > high) return false;
  *out = value;
  return true;
}

// Splits at the first comma only, so "1,2,3" fails when "2,3" is read as a number.
bool ParsePoint(const std::string& text, POINT* point) {
  const size_t comma = text.find(',');
  long x = 0, y = 0;
  if (comma == std::string::npos || !ParseNumber(text.substr(0, comma), -kMaxCoordinate, kMaxCoordinate, &x) ||
      !ParseNumber(text.substr(comma + 1), -kMaxCoordinate, kMaxCoordinate, &y))
    return false;
  *point = POINT{int(x), int(y)};
  return true;
}

// The text must hold at least one word, since w[0] is read unchecked; ParseScript skips empty
// pieces for this. On failure the step may be half filled and *why completes the sentence
// ParseScript begins.
bool ParseStep(const std::string& text, ScriptStep* step, std::string* why) {
  const std::vector<std::string> w = Words(text);
  step->text = text;
  const std::string& verb = w[0];
  // n counts the verb too: "drag 1,2 3,4" has 3 words. A blank after a comma makes an extra word,
  // so "click 1, 2" is refused.
  auto count = [&](size_t n, const char* form) {
    if (w.size() == n) return true;
    *why = std::string("takes ") + form;
    return false;
  };
  if (verb == "click" || verb == "dclick") {
    if (!count(2, "X,Y")) return false;
    step->kind = verb == "click" ? ScriptStep::Kind::kClick : ScriptStep::Kind::kDoubleClick;
    if (!ParsePoint(w[1], &step->at)) return *why = "takes X,Y", false;
    return true;
  }
  if (verb == "drag") {
    if (!count(3, "X,Y X,Y")) return false;
    step->kind = ScriptStep::Kind::kDrag;
    if (!ParsePoint(w[1], &step->at) || !ParsePoint(w[2], &step->to)) return *why = "takes X,Y X,Y", false;
    return true;
  }
  if (verb == "key") {
    if (!count(2, "[ctrl+][shift+][alt+]NAME")) return false;
    step->kind = ScriptStep::Kind::kKey;
    if (!qv::ParseKeyName(w[1], &step->key, &step->modifiers)) return *why = "names no key", false;
    return true;
  }
  if (verb == "menu") {
    if (!count(3, "X,Y ID")) return false;
    step->kind = ScriptStep::Kind::kMenu;
    long command = 0;
    if (!ParsePoint(w[1], &step->at)) return *why = "takes X,Y ID", false;
    if (!ParseNumber(w[2], 0, 65535, &command)) return *why = "takes a command from 0 to 65535", false;
    step->command = UINT(command);
    return true;
  }
  if (verb == "link") {
    if (!count(2, "N")) return false;
    step->kind = ScriptStep::Kind::kLink;
    long number = 0;
    // The upper bound keeps the cast to int below from losing anything.
    if (!ParseNumber(w[1], 1, INT_MAX, &number)) return *why = "takes a link number from 1", false;
    step->link = int(number);
    return true;
  }
  if (verb == "wait") {
    if (!count(2, "MS or end")) return false;
    if (w[1] == "end") {
      step->kind = ScriptStep::Kind::kWaitEnd;
      // The limit travels in the field that otherwise holds the duration.
      step->wait = kWaitEndLimit;
      return true;
    }
    step->kind = ScriptStep::Kind::kWait;
    long ms = 0;
    if (!ParseNumber(w[1], 0, 600000, &ms)) return *why = "takes milliseconds from 0 to 600000, or end", false;
    step->wait = int(ms);
    return true;
  }
  *why = "is no step (click, dclick, drag, key, menu, link, wait)";
  return false;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error) {
  steps->clear();
  size_t start = 0;
  int number = 0;
  // With "<=", a text ending in ';' gets one more round with an empty piece, which is skipped;
  // then start passes the size and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = Trim(text.substr(start, end - start));
    start = end + 1;
    if (part.empty()) continue;
    // Only pieces that hold a step are counted: in "click 1,2;;wait x" the bad step is number 2,
    // matching its place in the list.
    ++number;
    ScriptStep step;
    std::string why;
    if (!ParseStep(part, &step, &why)) {
      *error = "script step " + std::to_string(number) + " (" + part + ") " + why;
      steps->clear();
      return false;
    }
    steps->push_back(std::move(step));
  }
  return true;
}

}  // namespace qvhost
