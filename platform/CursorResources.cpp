/*
 * Parses cursor files into numbered shapes and tells which shape a cursor handle shows. A file is
 * first read into a local list, and only a list that parsed to its end is offered to the shared
 * store that lookups by number search. Handles with bit 0x10000 set are looked up there, the rest
 * among fixed system numbers.
 */
#include "platform/CursorResources.h"

#include <cstdint>
#include <vector>

#include "platform/TemplateLines.h"

namespace qv {
namespace {

struct CursorTemplate {
  int id = 0;
  PointerShape shape = PointerShape::kArrow;
};

NumberedResourceFiles<CursorTemplate>& Files() {
  static NumberedResourceFiles<CursorTemplate> files;
  return files;
}

bool ShapeNamed(const std::string& name, PointerShape* shape) {
  const struct {
    const char* name;
    PointerShape shape;
  } shapes[] = {{"arrow", PointerShape::kArrow},
                {"ibeam", PointerShape::kIBeam},
                {"wait", PointerShape::kWait},
                {"cross", PointerShape::kCross},
                {"hand", PointerShape::kHand}};
  for (const auto& s : shapes)
    if (name == s.name) {
      *shape = s.shape;
      return true;
    }
  return false;
}

// The system's own cursors (IDC_*), by number.
PointerShape SystemShape(uintptr_t id) {
  switch (id) {
    case 32513:
      return PointerShape::kIBeam;
    case 32514:
      return PointerShape::kWait;
    case 32515:
      return PointerShape::kCross;
    case 32649:
      return PointerShape::kHand;
  }
  return PointerShape::kArrow;
}

}  // namespace

bool AddCursorResources(const char* name, std::string_view text, std::string* error) {
  std::vector<CursorTemplate> cursors;
  TemplateLineReader lines(text);
  auto fail = [&](const std::string& why) {
    lines.Fail(error, why);
    if (error) *error = std::string(name) + ": " + *error;
    return false;
  };
  while (lines.Next()) {
    const std::vector<std::string>& w = lines.Words();
    const std::vector<bool>& q = lines.Quoted();
    CursorTemplate cursor;
    // The word count is tested first because the later tests index three words. The upper bound
    // matches the 16-bit mask in PointerShapeOf: 65536 would be looked up as 0.
    if (w.size() != 3 || q[0] || q[1] || q[2] || w[0] != "CURSOR" || !ParseTemplateInt(w[1], &cursor.id) ||
        cursor.id < 1 || cursor.id > 0xFFFF || !ShapeNamed(w[2], &cursor.shape))
      return fail("CURSOR wants a number from 1 to 65535 and a shape (arrow, ibeam, wait, cross, hand)");
    // Finds repeats within this file, which the store has not seen yet.
    for (const CursorTemplate& other : cursors)
      if (other.id == cursor.id) return fail("cursor " + std::to_string(cursor.id) + " is given twice");
    cursors.push_back(cursor);
  }
  // Tested before the store is touched, so unterminated text adds none of the cursors already
  // read.
  if (lines.Broken()) return fail("unterminated text");
  return Files().Add(name, std::move(cursors), "cursor", error);
}

bool HasCursorResource(int id) { return Files().Find(id) != nullptr; }

PointerShape PointerShapeOf(HCURSOR cursor) {
  const auto value = reinterpret_cast<uintptr_t>(cursor);
  // A library's own cursors carry the instance bit (LoadCursor).
  if (value & 0x10000) {
    // The low 16 bits are the number: 0x10005 looks up cursor 5, and a number not found shows the
    // arrow.
    const CursorTemplate* found = Files().Find(int(value & 0xFFFF));
    return found ? found->shape : PointerShape::kArrow;
  }
  return SystemShape(value);
}

}  // namespace qv
