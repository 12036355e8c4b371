// The commands that make document, label and alternating links:
// \docLink[frame]{url}[label]{display}, \labelLink{label}{display} and
// \altLink{alternative}{display}.
#pragma once

void RegisterLinkPrimitives();
