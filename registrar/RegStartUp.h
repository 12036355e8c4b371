// What the registration program does before its application object starts
// and after it has ended. main() and the test main call the same pair.
#pragma once

// Once until the reset registry runs: adds the program's own resources
// (its string tables, dialog templates and pictures), makes the singletons
// that must exist before the application starts (the brand profile, the
// survey's answer tables and questions) and installs the wizard.
void RegStartUp();

// The exit clean-up, after ExitInstance: deletes the registration record,
// the request envelope, the system-information record, the product file,
// the brand profile and the survey questions, then the answer tables, the
// language profile and the country profiles.
void CleanupSingletons();
