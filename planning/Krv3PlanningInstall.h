#pragma once

// Installs the curriculum-planning hooks (model/Krv3Planning.h): the long-lived planning
// forms created at start-up and after a connect, and the main window's planning commands.
// korvel3's entry calls it once, before it creates the forms.
void InstallKrv3Planning();
