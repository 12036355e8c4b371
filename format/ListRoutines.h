// LaTeX's list environments (enumerate, description, itemize, list,
// thebibliography), their item labels, quote, quotation and small, and
// \bibitem's label and link target; the readers of \item and \bibitem.
//
// \begin{itemize} reaches the reader as the control sequence beginitemize.
// At layout and at drawing the begin node opens a list environment and a
// group on the format context, each \item sets its label hanging to the
// left of the item, and the end node closes both again. Labels the layout
// makes are made again at every layout (items inserted through the DOM are
// numbered where they stand) and are never written back: the LaTeX of an
// item is what the source gave.
#pragma once

class TFmtNode;
class TFmtContext;

// The label an item without one shows, for the innermost list of the
// context: "1.", "(a)", "1)" or "[A]" by enumerate depth, the \bullet,
// \circ, \star or \rhd symbol by itemize depth, a copy of a list's label
// template, else an empty list. Enumerate labels take the list's next item
// number. The caller owns the node.
TFmtNode* NewItemLabel(TFmtContext* context);

// The text of an enumerate label of a depth (1, 2, 3, 4 and on, modulo 4)
// and an item number.
void FormatEnumerateLabel(int depth, int number, char* buffer, int size);

// The extent and draw routines of the list, quotation and \small
// environments, \item, \bibitem and \usecounter.
void RegisterListPrimitives();

// The readers of \item and \bibitem, and the checks of \begin and \end of
// the five list environments: an \end{...} that closes another kind of list
// (60005) or no list (60006) is reported once per load, where it is read.
void RegisterListReaders();
