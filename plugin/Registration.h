// The ordered registration tables of the plug-in: every library's class
// records and primitives, called from start-up (plugin/AppStartUp.cpp).
// A library lists its own classes and primitives in its registration file;
// only a new library adds a row here.
#pragma once

// The class records, group by group: MathML classes, formatted nodes (the
// formatter's, the document structure's, mathematics'), DOM classes, and
// the default record last. A name's record list keeps registration order,
// so where two classes register the same name with the same node type and
// namespace, the class of the earlier group is found.
void RegisterAllClasses();

// The master primitive registration: every library's primitives, row by
// row. Where two rows register the same name, the later one wins. Runs
// once per global symbol table (the primitives are properties of its
// names); later calls do nothing.
void RegisterAllPrimitives();

// The extent and draw table of control sequences, after the primitives and
// the built-in macros: each library's routines on their names, the flag
// tables and the inert names. Runs once per global symbol table.
void RegisterPrimitives();
