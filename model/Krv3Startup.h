#pragma once

class QApplication;

// Creates the long-lived windows and modules of korvel3 in their fixed order: the main
// window first (it is the main form and creates the data module), then the dialogs,
// lists and editors that live until the program ends.
void CreateKrv3Forms();
