#pragma once

// The program speaks Russian: dates and numbers follow the system's settings, and Russian
// ones where the system has none (the "C" locale).
void SetUpVitagridLocale();
// Creates the long-lived windows of vitagrid, the main window first (it creates the data
// module and connects), then the dialogs it uses.
void CreateVitagridForms();
// Frees them again, the main window last.
void FreeVitagridForms();
