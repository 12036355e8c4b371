// The reserved names: interned once at start-up (InitFormatter) and kept in
// process-wide variables, so the readers and the formatter compare names
// against them by pointer. They die with the global symbol table.
#pragma once

// X(variable, text) for each of the 132 reserved names.
#define QV_RESERVED_NAMES(X) \
  /* Property keys of names. */ \
  X(g_symEXTENT, "_EXTENT") \
  X(g_symDRAW, "_DRAW") \
  X(g_symALWAYSDRAW, "_ALWAYSDRAW") \
  X(g_symSYMBOLIMAGE, "_SYMBOLIMAGE") \
  X(g_symTEXFONTINDEX, "_TEXFONTINDEX") \
  X(g_symGREEK, "_GREEK") \
  X(g_symMACRO, "_MACRO") \
  X(g_symPARSER_TEX, "_PARSER_TEX") \
  X(g_symPARSER_TEX_PRIMITIVE, "_PARSER_TEX_PRIMITIVE") \
  X(g_symLENGTH, "_LENGTH") \
  X(g_symCOUNTER, "_COUNTER") \
  X(g_symSUBSIDIARYCOUNTERS, "_SUBSIDIARYCOUNTERS") \
  X(g_symSUBSIDIARYOFCOUNTERS, "_SUBSIDIARYOFCOUNTERS") \
  X(g_symLABEL, "_LABEL") \
  X(g_symNUMBER, "_NUMBER") \
  X(g_symCOLOR, "_COLOR") \
  X(g_symMENU, "_MENU") \
  X(g_symRUNTIMEVALUE, "_RUNTIMEVALUE") \
  X(g_symMML2ENT, "_MML2ENT") \
  X(g_symTEX2ENT, "_TEX2ENT") \
  X(g_symSECRETSTRUT, "_SECRETSTRUT") \
  /* Further reserved keys the formatter does not consult itself. */ \
  X(g_symPARSER_HTML, "_PARSER_HTML") \
  X(g_symHANDDRAWER, "_HANDDRAWER") \
  X(g_symHANDDRAWNEXTENT, "_HANDDRAWNEXTENT") \
  X(g_symPRINTTEX, "_PRINTTEX") \
  X(g_symEMPTYSTRING, "_EMPTYSTRING") \
  X(g_symQUOTED_TRUE, "_\"TRUE\"_") \
  /* Class flags of names: math classes, then paragraph classes. */ \
  X(g_symBINARYOP, "_BINARYOP") \
  X(g_symRELATION, "_RELATION") \
  X(g_symDELIMITER, "_DELIMITER") \
  X(g_symLOGLIKE, "_LOGLIKE") \
  X(g_symALGEMORLOGLIKE, "_ALGEMORLOGLIKE") \
  X(g_symCENTEREDSCRIPTS, "_CENTEREDSCRIPTS") \
  X(g_symVARIABLESIZED, "_VARIABLESIZED") \
  X(g_symPARAGRAPHSTARTER, "_PARAGRAPHSTARTER") \
  X(g_symPARAGRAPHENDER, "_PARAGRAPHENDER") \
  X(g_symGOESANYWHERE, "_GOESANYWHERE") \
  X(g_symVERTICALLIST, "_VERTICALLIST") \
  /* Names of special characters and tokens, then the ligatures and the display-math shift. */ \
  X(g_symACUTE, "_ACUTE") \
  X(g_symGRAVE, "_GRAVE") \
  X(g_symOVERBARACCENT, "_OVERBARACCENT") \
  X(g_symINVERTED_EP, "_INVERTED_EP") \
  X(g_symINVERTED_QM, "_INVERTED_QM") \
  X(g_symMINUS, "_MINUS") \
  X(g_symPLUS, "_PLUS") \
  X(g_symEQUALS, "_EQUALS") \
  X(g_symLBRACE, "_LBRACE") \
  X(g_symRBRACE, "_RBRACE") \
  X(g_symBEGINGROUP, "_BEGINGROUP") \
  X(g_symENDGROUP, "_ENDGROUP") \
  X(g_symTwoApostrophes, "''") \
  X(g_symTwoBackticks, "``") \
  X(g_symDoubleQuote, "\"") \
  X(g_symTwoHyphens, "--") \
  X(g_symThreeHyphens, "---") \
  X(g_symTwoDollars, "$$") \
  /* TeX keywords. */ \
  X(g_sym_backslash, "backslash") \
  X(g_sym_begin, "begin") \
  X(g_sym_break, "break") \
  X(g_sym_color, "color") \
  X(g_sym_cr, "cr") \
  X(g_sym_csname, "csname") \
  X(g_sym_def, "def") \
  X(g_sym_downarrow, "downarrow") \
  X(g_sym_else, "else") \
  X(g_sym_end, "end") \
  X(g_sym_endarray, "endarray") \
  X(g_sym_endcsname, "endcsname") \
  X(g_sym_enddirlist, "enddirlist") \
  X(g_sym_enddisplaymath, "enddisplaymath") \
  X(g_sym_endequation, "endequation") \
  X(g_sym_endgraf, "endgraf") \
  X(g_sym_endnonscrollable, "endnonscrollable") \
  X(g_sym_endspreadsheet, "endspreadsheet") \
  X(g_sym_endtabular, "endtabular") \
  X(g_sym_eqno, "eqno") \
  X(g_sym_fi, "fi") \
  X(g_sym_global, "global") \
  X(g_sym_hline, "hline") \
  X(g_sym_if, "if") \
  X(g_sym_ifcase, "ifcase") \
  X(g_sym_ifcat, "ifcat") \
  X(g_sym_ifdim, "ifdim") \
  X(g_sym_ifeof, "ifeof") \
  X(g_sym_iffalse, "iffalse") \
  X(g_sym_ifhbox, "ifhbox") \
  X(g_sym_ifhmode, "ifhmode") \
  X(g_sym_ifinner, "ifinner") \
  X(g_sym_ifmmode, "ifmmode") \
  X(g_sym_ifnum, "ifnum") \
  X(g_sym_ifodd, "ifodd") \
  X(g_sym_ifquorvex, "ifquorvex") \
  X(g_sym_iftrue, "iftrue") \
  X(g_sym_ifval, "ifval") \
  X(g_sym_ifvbox, "ifvbox") \
  X(g_sym_ifvmode, "ifvmode") \
  X(g_sym_ifvoid, "ifvoid") \
  X(g_sym_ifx, "ifx") \
  X(g_sym_include, "include") \
  X(g_sym_indent, "indent") \
  X(g_sym_input, "input") \
  X(g_sym_int, "int") \
  X(g_sym_item, "item") \
  X(g_sym_langle, "langle") \
  X(g_sym_lceil, "lceil") \
  X(g_sym_leqno, "leqno") \
  X(g_sym_lfloor, "lfloor") \
  X(g_sym_lq, "lq") \
  X(g_sym_minus, "minus") \
  X(g_sym_newif, "newif") \
  X(g_sym_newline, "newline") \
  X(g_sym_noexpand, "noexpand") \
  X(g_sym_newmenu, "newmenu") \
  X(g_sym_newpage, "newpage") \
  X(g_sym_of, "of") \
  X(g_sym_or, "or") \
  X(g_sym_par, "par") \
  X(g_sym_plus, "plus") \
  X(g_sym_prime, "prime") \
  X(g_sym_rangle, "rangle") \
  X(g_sym_rceil, "rceil") \
  X(g_sym_rfloor, "rfloor") \
  X(g_sym_right, "right") \
  X(g_sym_rq, "rq") \
  X(g_sym_spread, "spread") \
  X(g_sym_to, "to") \
  X(g_sym_uparrow, "uparrow") \
  X(g_sym_updownarrow, "updownarrow") \
  X(g_sym_verb, "verb") \
  X(g_sym_verbatim, "verbatim") \
  /* End lines of raw environments. */ \
  X(g_symEndVerbatim, "\\end{verbatim}") \
  X(g_symEndMathML, "\\end{MathML}") \
  X(g_symEndMaplettyout, "\\end{maplettyout}")

// Keeps only the variable of each pair and ignores the text, so X(g_sym_par, "par") becomes a
// declaration of g_sym_par. The semicolon belongs to this macro because the list puts no separator
// between its entries. The pointers are not const themselves, since InternReservedNames stores
// into them at run time; code that reads one must run after that call. Comparing by pointer works
// only when the other name has been interned too: a buffer that merely holds the same characters
// has another address.
#define QV_DECLARE_RESERVED_NAME(variable, text) extern const char* variable;
// ReservedNames.cpp expands the same list to define the variables, so a name is added or removed
// in the list alone, along with kReservedNameCount, which a static_assert there compares with the
// table's size. Inside the list, each line but the last needs its closing backslash, and notes
// must use the block form: a line comment would swallow the entries joined on after it. Similar
// variables can stand for different texts: g_symMINUS is "_MINUS" while g_sym_minus is "minus",
// and g_sym_verbatim is the bare word while g_symEndVerbatim is the whole closing line with one
// backslash.
QV_RESERVED_NAMES(QV_DECLARE_RESERVED_NAME)
#undef QV_DECLARE_RESERVED_NAME

constexpr int kReservedNameCount = 133;

// Interns every reserved name and stores it in its variable.
void InternReservedNames();
