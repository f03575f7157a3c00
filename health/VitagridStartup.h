#pragma once

// Creates the long-lived windows of vitagrid, the main window first (it creates the data
// module and connects), then the dialogs it uses.
void CreateVitagridForms();
// Frees them again, the main window last.
void FreeVitagridForms();
