// The commands of a LaTeX document's frame: \documentclass and
// \documentstyle (kept for writing back, shown as nothing), and
// \begin{document}, which shows the title block once \maketitle was read.
// The counter commands may stand in vertical and horizontal lists alike;
// the frame commands stand between paragraphs.
#pragma once

// The parse routines and the name flags.
void RegisterDocumentPrimitives();
// The layout and drawing of "begindocument": the document's title block.
void RegisterDocumentExtentAndDraw();
