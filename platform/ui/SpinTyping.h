#pragma once

#include <functional>

class QAbstractSpinBox;
class QObject;

namespace qw {

// Calls `typed` each time the user types a whole value the spin box accepts into it, also
// one equal to the value it already holds, when valueChanged stays silent: a stored value
// the box cannot show is shown as its nearest bound, and typing that bound is the user's
// choice of it. An unfinished number ("20" on the way to 2010) and text the program sets
// do not count. It runs before the box takes the text: a value that differs from the one
// held arrives through valueChanged right after.
void OnValueTyped(QAbstractSpinBox* box, QObject* context, std::function<void()> typed);

} // namespace qw
