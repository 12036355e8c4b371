// The command registrations of start-up: no name is registered twice unless
// the second registration is one of today's intended overrides, so the
// order of the registration groups (plugin/Registration.cpp) cannot decide
// silently which routine a name gets.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "format/CommandTable.h"
#include "format/TFmtControlSequenceNode.h"
#include "plugin/AppStartUp.h"

namespace {

// "name part": the overrides start-up means to make (none today: every
// name's reader, signature, argument count, routines and MathML form are
// registered once).
const std::set<std::string> kIntendedOverrides = {};

void NoRoutine(TFmtNode*, int, TFmtContext*) {}

TEST(CommandRegistration, NoNameIsRegisteredTwiceUnlessIntended) {
  // A fresh start records only what start-up registers.
  qv::AppExit();
  qv::AppStartUp();
  std::set<std::string> made;
  for (const TCommandOverride& o : CommandOverrides()) {
    const std::string key = std::string(o.name) + " " + CommandPartName(o.part);
    made.insert(key);
    EXPECT_TRUE(kIntendedOverrides.count(key))
        << key << ": first at " << SourceLocationText(o.first) << ", again at " << SourceLocationText(o.second);
  }
  for (const std::string& key : kIntendedOverrides) EXPECT_TRUE(made.count(key)) << key << " is no longer overridden";

  // A second registration of a name is seen, with both places.
  const size_t before = CommandOverrides().size();
  RegisterExtentAndDraw("qvregisteredtwice", NoRoutine, NoRoutine);
  const int line = __LINE__ + 1;
  RegisterExtentAndDraw("qvregisteredtwice", NoRoutine, NoRoutine);
  ASSERT_EQ(CommandOverrides().size(), before + 2);
  const TCommandOverride& extent = CommandOverrides()[before];
  EXPECT_STREQ(extent.name, "qvregisteredtwice");
  EXPECT_EQ(extent.part, TCommandPart::kExtent);
  EXPECT_EQ(extent.first.line() + 2, extent.second.line());
  EXPECT_EQ(SourceLocationText(extent.second), "tests/plugin/CommandRegistrationTest.cpp:" + std::to_string(line));
  EXPECT_EQ(CommandOverrides()[before + 1].part, TCommandPart::kDraw);
}

// Each part of a command is found where its row or registration stands,
// named from the source tree's top.
TEST(CommandRegistration, EachPartKnowsWhereItWasRegistered) {
  const struct {
    const char* name;
    TCommandPart part;
    const char* file;
  } rows[] = {
      {"fbox", TCommandPart::kSignature, "math/BoxRoutines.cpp:"},
      {"fbox", TCommandPart::kArguments, "math/BoxRoutines.cpp:"},
      {"fbox", TCommandPart::kDraw, "math/BoxRoutines.cpp:"},
      {"fbox", TCommandPart::kMathML, "math/BoxRoutines.cpp:"},
      {"hat", TCommandPart::kReader, "math/MathClassRoutines.cpp:"},
      {"hat", TCommandPart::kMathML, "math/MathClassRoutines.cpp:"},
      {"mathbf", TCommandPart::kMathML, "format/StyleRoutines.cpp:"},
      {"cite", TCommandPart::kReader, "tex/doc/DocumentCommandRoutines.cpp:"},
      {"cite", TCommandPart::kArguments, "tex/doc/DocumentCommandRoutines.cpp:"},
      {"put", TCommandPart::kSignature, "math/TFmtPictureNode.cpp:"},
      {"brokenpenalty", TCommandPart::kExtent, "format/ControlSequenceTable.cpp:"},
      {"frac", TCommandPart::kReader, "math/TFmtOverNode.cpp:"},
  };
  const std::vector<TCommandOrigin> origins = CommandOrigins();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TCommandOrigin* found = nullptr;
    for (const TCommandOrigin& origin : origins)
      if (std::string(origin.name) == row.name) found = &origin;
    ASSERT_NE(found, nullptr);
    const std::string text = SourceLocationText(found->parts[int(row.part)]);
    EXPECT_EQ(text.rfind(row.file, 0), 0u) << text;
  }
  // Rows of one table are told apart by their lines.
  auto lineOf = [&](const char* name) {
    for (const TCommandOrigin& origin : origins)
      if (std::string(origin.name) == name) return origin.parts[int(TCommandPart::kExtent)].line();
    return 0u;
  };
  EXPECT_EQ(lineOf("hphantom"), lineOf("phantom") + 1);
  EXPECT_EQ(SourceLocationText(std::source_location()), "-");
}

// A command is registered in one file: its row, or its class's
// registration, holds every part it has.
TEST(CommandRegistration, EveryCommandHasItsPartsInOneFile) {
  for (const TCommandOrigin& origin : CommandOrigins()) {
    std::set<std::string> files;
    std::string parts;
    for (const std::source_location& part : origin.parts) {
      const std::string place = SourceLocationText(part);
      parts += " " + place;
      if (place != "-") files.insert(place.substr(0, place.rfind(':')));
    }
    EXPECT_LE(files.size(), 1u) << origin.name << ":" << parts;
  }
}

}  // namespace
