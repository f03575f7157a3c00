#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Подключение к базе данных": the server, the database file and the user's name and
// password for a server connection. One instance serves every attempt, so the user name
// typed last stays.
class TfrmLogin : public QDialog {
    Q_OBJECT

public:
    explicit TfrmLogin(QWidget* owner = nullptr);
    ~TfrmLogin() override;

    QLabel* lblHost;
    QLineEdit* edFileName;
    QLineEdit* leUserName;
    QLineEdit* lePassword;
    QPushButton* Button1;
    QPushButton* Button2;
    QLabel* Image1;
};

extern TfrmLogin* frmLogin;
