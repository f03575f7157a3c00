#pragma once

#include <QMessageBox>
#include <QString>

namespace qw {

// What a message box asks the user: handed to the prompt handler of Messages instead of
// showing a box.
struct Prompt
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text; // as the program gave it, "\r" line breaks included
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString okText; // the OK button's text when it is not "OK"
};

} // namespace qw
