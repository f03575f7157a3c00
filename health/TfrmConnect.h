#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The connection dialog: user name and password. The program connects with its settings
// and does not show it.
class TfrmConnect : public QDialog {
    Q_OBJECT

public:
    explicit TfrmConnect(QWidget* owner = nullptr);

    QLineEdit* leUserName = nullptr;
    QLineEdit* lePassword = nullptr;
    QPushButton* Button1 = nullptr;
};

extern TfrmConnect* frmConnect;
