// The node classes and primitives of mathematics and tables: formulas,
// scripts, fractions, roots, delimiters, arrays, tabular material and
// pictures. The plug-in's start-up tables (plugin/Registration.cpp) call
// these in their order.
#pragma once

// The class records of the mathematics and table nodes, in registration
// order.
void RegisterMathClasses();
// The primitives of the mathematics and table nodes, in their order.
void RegisterMathPrimitives();
