#pragma once

// The way into ostrel: creates the data module (which locates the database and makes the
// first connection), reads the school's name, connects as the working user on a server,
// asks for the login and creates the main window. Returns false, with the data module
// freed, when any step failed; the program then ends.
bool StartOstrel();
// Frees the main window and the data module.
void FinishOstrel();
