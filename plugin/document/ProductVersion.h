// The plug-in's product version as a feature version: documents ask for it
// with \RequiresFeature{quorvex}{major}{minor}{..}{..}.
#pragma once

#include <string>

namespace qv {

// Reads "ProductVersion" from the "040904e4" string table of the
// plug-in's own version section and stores it as the "version" property
// of "quorvex" in the process's symbol table; 2.0 when the file has none.
void RegisterProductVersion();
// The same from the version section of the file given (tests).
void RegisterProductVersion(const char* moduleFile);
// The About page's version line: "Version " and the product version of the
// file's version section (its "040904e4" table), followed by " " and the
// special build when the table has one (even an empty one); "Version
// <unknown>" without a product version.
std::string ProductVersionText(const char* moduleFile);
// The same for the plug-in's own library.
std::string ProductVersionText();
// "3.1.4 Build 7" gives 3 and 14: digits before the first period make the
// major number, digits after it (further periods skipped) the minor; the
// scan stops at the first character that is neither. A number too large
// for an int stays at the largest int.
void ParseProductVersion(const char* text, int* major, int* minor);

}  // namespace qv
