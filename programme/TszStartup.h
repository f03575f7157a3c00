#pragma once

// Creates tessora's long-lived windows and modules in their fixed order: the main window
// (the main form, which creates the programme and report modules), the login dialog, the
// connection-settings dialog, and the model data module whose tree pictures the picker
// trees use (it is never connected).
void CreateTszForms();
