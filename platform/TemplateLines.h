// The line form shared by the resource texts (dialog templates, menus):
// words separated by blanks, texts in double quotes. Inside a quoted text
// "" is a quote and \r, \n, \t, \\ escape; any other escaped byte stands
// for itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Splits one line into words; a quoted word keeps its quotes off and its
// escapes resolved, and quoted tells which words were quoted. False on an
// unterminated quote.
bool SplitTemplateLine(std::string_view line, std::vector<std::string>* words, std::vector<bool>* quoted);

// A decimal or 0x-hexadecimal number with an optional minus sign that fits
// in 32 signed bits.
bool ParseTemplateInt(const std::string& word, int* out);

}  // namespace qv
