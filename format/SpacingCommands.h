// The spacing commands and user lengths of TeX and LaTeX.
//
// \hskip, \hspace, \vskip, \vspace, \hfil ... \vss, \kern, \quad, \, and
// kin become glue nodes; \bigskip, \medskip, \smallskip and the \...break
// forms are fixed vertical skips laid out through their names' routines.
//
// \newlength, \setlength and \addtolength become argumented nodes (the
// length's name as a control-sequence node, then the dimension). Reading
// them defines the length in the document's scope; without a document
// nothing is defined anywhere, so no document's lengths outlive it or leak
// into another. Laying them out and drawing them applies them again in
// document order, inside the pass only (see TFmtContext::SetLength): each
// pass starts from the lengths as read, so \addtolength adds once per pass
// however often the document is laid out or drawn.
#pragma once

// The parse primitives, the vertical-material flags and the extent and draw
// routines of the spacing and length commands.
void RegisterSpacingCommands();

// The height of \bigskip (12pt), \medskip (6pt) or \smallskip (3pt) and
// their \...break forms, in points; 0 for any other name.
int FixedSkipPoints(const char* name);
