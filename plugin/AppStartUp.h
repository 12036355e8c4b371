// Start-up and exit of the plug-in's document subsystems. The application
// object calls AppStartUp from its InitInstance and AppExit from its
// ExitInstance; the test main may call the same pair. Each subsystem adds
// its steps here, at its place in the order, as it lands.
#pragma once

namespace qv {

// Runs the start-up steps once; a second call before AppExit does nothing.
void AppStartUp();
// Runs the exit steps in their order, then every registered reset, so that
// a second start in the same process (NP_Shutdown, then NP_Initialize)
// begins afresh. Does nothing when not started.
void AppExit();
bool IsStartedUp();

// The part of start-up that needs no settings, fonts or display, in the
// same order and with the same steps as AppStartUp: the string tables, the
// dialog templates and the class records, then the readers' start-up (the
// reserved names, the MathML names, the primitives). Programs that only
// read documents (tex_tokens, xml_events, the benchmarks and fuzz targets)
// run this instead of AppStartUp.
void ReaderStartUp();

// Every setting the document subsystems keep, read from and written to the
// per-user profile in one order; SaveAllSettings also runs after every OK or
// Apply of an options page.
void LoadAllSettings();
void SaveAllSettings();

}  // namespace qv
