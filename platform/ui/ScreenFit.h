#pragma once

class QWidget;

namespace qw {

// Moves a top-level window, and shrinks it where it must, so that it lies within the
// available area of its screen. A window that cannot shrink below its minimum size keeps
// its top left corner, with the title bar, on the screen.
void keepOnScreen(QWidget* window);

// From now on every top-level window and dialog of the application is kept on its screen
// as it is shown: a window laid out for a laptop's screen still opens whole on a school
// projector's 1024x768. The application object of every program sets this up.
void keepWindowsOnScreen();

} // namespace qw
