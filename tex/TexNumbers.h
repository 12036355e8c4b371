// Numbers in TeX text: TeX's number syntax in a text (decimal, 'octal,
// "hexadecimal) and the character code after \char. Values accumulate in
// 64 bits and saturate at the int range, so no text of digits overflows.
#pragma once

class TTexTokenSource;

// "0"-"9": 0-9; "a"-"f" and "A"-"F": 10-15; any other character: 0.
int HexDigitValue(char c);

// An optional "-", then "'" for base 8 or a double quote for base 16 (base
// 10 otherwise), then digits; a character that is no digit counts as the
// digit 0 ("12x" is 120). Saturates at INT_MIN and INT_MAX.
int ParseTeXNumber(const char* text);

// The number after \char (decimal, 'octal or "hexadecimal, at most three
// digits, two in hexadecimal); a code outside 1-255 gives '?'.
int ReadCharCode(TTexTokenSource& source);
