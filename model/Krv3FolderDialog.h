#pragma once

class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QSpinBox;

// What the two folder dialogs (subjects and sections, folders of planned results) build
// alike; each keeps its own fields, texts and rules.
namespace Krv3FolderDialog {

// The folder picture at the top left (Image1).
QLabel* folderPicture(QDialog* dialog);
// The group "Номер": the label of the number (lblFirst), the number from 1 (seNum) and
// "Первый свободный" (cbFirstFree), Gap pixels between the number and the box.
QGroupBox* numberGroup(QDialog* dialog, QLabel*& lblFirst, QSpinBox*& seNum, QCheckBox*& cbFirstFree, int Gap);
// The picture left of the fields, and below them, on the right, "Создать/Изменить" (btnOk,
// the default; the dialog connects it) and "Отмена" (Button2, rejects).
void layOut(QDialog* dialog, QLabel* picture, QLayout* fields, QPushButton*& btnOk, QPushButton*& Button2);

} // namespace Krv3FolderDialog
