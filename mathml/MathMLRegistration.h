// The node classes and primitives of the MathML library. The plug-in's
// start-up tables (plugin/Registration.cpp) call these in their order.
#pragma once

// The class records of the MathML nodes, in registration order.
void RegisterMathMLClasses();
// The MathML primitives of the TeX reader ("beginMathML" and its kin), and
// what the lower libraries reach of this one: the refresh of an island
// after a DOM edit, the entity names of the MathML writer.
void RegisterMathMLPrimitives();
