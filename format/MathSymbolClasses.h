// The classes of mathematical symbol names, kept as flag properties of the
// interned names: delimiters, log-like functions, operators whose limits
// are set centred above and below in display style, operators that grow
// in display style, binary operators and relations. The layout of
// mathematics reads them for spacing, limits and sizes; the live-math
// writer reads the names Algemor gives seven of the log-like functions
// ("_ALGEMORLOGLIKE").
#pragma once

// Sets the flags on the global table's names. Start-up calls it once,
// from InitFormatter, after the reserved names are interned.
void RegisterMathSymbolClasses();
