#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;

// The controls the property dialogs share, set up the same way everywhere.
namespace Krv3Widgets {

// A read-only borderless edit that shows where an item sits.
QLineEdit* locationEdit(QWidget* parent, const char* name);
// A memo with a vertical scroll bar.
QPlainTextEdit* memo(QWidget* parent, const char* name);
QSpinBox* numberSpin(QWidget* parent, const char* name, int minimum, int maximum);
// A drop-down list whose items carry identifiers.
QComboBox* lookupList(QWidget* parent, const char* name);

} // namespace Krv3Widgets
