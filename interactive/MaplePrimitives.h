// The commands of documents exported from Maple worksheets: character and
// paragraph styles, indentation, text output, and input commands,
// spreadsheets and plots as evaluation links to a Maple engine. They exist
// only after an extension announced the feature "Maple V Worksheets" (the
// plug-in routes that announcement here) or a tool asks for them.
#pragma once

// Does nothing when the flag is 0; else registers the eight readers and
// makes \end{maplespreadsheet} end a spreadsheet.
void RegisterMaplePrimitives(int flag);
