#pragma once

#include <QString>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QLayout;
class QPushButton;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;

// The controls the property dialogs share, set up the same way everywhere.
namespace Krv3Widgets {

// A read-only borderless edit that shows where an item sits.
QLineEdit* locationEdit(QWidget* parent, const char* name);
// A memo with a vertical scroll bar, holding no more than maxLength characters (the length
// of its column, Krv3TextLength; 0 for a text column without a limit).
QPlainTextEdit* memo(QWidget* parent, const char* name, int maxLength);
// A line edit holding no more than maxLength characters (Krv3TextLength).
QLineEdit* nameEdit(QWidget* parent, const char* name, int maxLength);
// A number box starting at its minimum; see showStored for a stored number it cannot show.
QSpinBox* numberSpin(QWidget* parent, const char* name, int minimum, int maximum);
// A drop-down list whose items carry identifiers.
QComboBox* lookupList(QWidget* parent, const char* name);
// Sets the label of a field of a form layout in bold: the field must be filled in.
void boldLabel(QFormLayout* layout, QWidget* field);
// Sets a widget's own text in bold (a label, a group box title).
void bold(QWidget* widget);
// A ticked check box added to a layout of options.
QCheckBox* optionBox(QWidget* parent, QLayout* layout, const char* name, const QString& caption);
// The dialog's OK (default, accepts) and Cancel ("Отмена", rejects) buttons, named btnOk and btnCancel.
QDialogButtonBox* okCancelButtons(QDialog* dialog, const QString& okCaption, QPushButton*& btnOk,
                                  QPushButton*& btnCancel);
// The same two buttons on the right of a row of their own, OK first.
QHBoxLayout* okCancelRow(QDialog* dialog, const QString& okCaption, QPushButton*& btnOk, QPushButton*& btnCancel);

// The caption of a create-or-edit dialog for an item named by `word` in the genitive
// ("Создание раздела" with "Создать", "Изменение текущего раздела" with "Изменить"), and
// its name edit: cleared for a new item, `name` otherwise, focused either way.
void newOrEditCaptions(QDialog* dialog, QPushButton* btnOk, QLineEdit* leName, bool isNew, const QString& word,
                       const QString& name);

// A stored text shown in a text box, and read back: while the box shows it unchanged the
// stored text comes back byte for byte, so that saving something else does not rewrite it
// (a text box turns CR LF into LF). Once the user changes it, the box's text counts.
void showStored(QPlainTextEdit* edit, const QString& text);
QString typedOrStored(const QPlainTextEdit* edit);
void showStored(QLineEdit* edit, const QString& text);
QString typedOrStored(const QLineEdit* edit);
// A stored number shown in a box made by numberSpin, and read back: a number the box cannot
// show (below its minimum, say 0 or NULL read as 0) appears as the nearest bound and comes
// back as stored until the user types a number into the box (the one shown included) or
// steps it. A number the program sets afterwards (a new item's default) counts as shown.
void showStored(QSpinBox* box, int number);
int typedOrStored(const QSpinBox* box);

// An action's hint "short|long": the short part is its tool tip, the long one its
// status-bar text (a hint without "|" is both).
void setHint(QAction* action, const QString& hint);
// The same hint on a tool button of a form's own: the short part is its text unless it has
// a caption already, the long one its tool tip.
void setHint(QAbstractButton* button, const QString& hint);

} // namespace Krv3Widgets
