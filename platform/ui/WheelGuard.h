#pragma once

class QWidget;

namespace qw {

// A value field that takes wheel turns only while it has the keyboard focus. Over a field
// the user has not entered, a turn scrolls what holds it instead of changing the value,
// and the wheel never moves the focus to it.
void TakeWheelOnlyWithFocus(QWidget* field);

} // namespace qw
