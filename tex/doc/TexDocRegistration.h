// The node classes and primitives of the document structure: the document
// node, environments, headings, figures, footnotes, lists and verbatim
// lines, and the general LaTeX primitives that belong to no node class.
// The plug-in's start-up tables (plugin/Registration.cpp) call these in
// their order.
#pragma once

// The class records of the document-structure nodes, in registration order.
void RegisterTexDocClasses();
// The primitives of the document-structure nodes and the general
// primitives, in their order.
void RegisterTexDocPrimitives();
