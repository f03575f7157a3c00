#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

// "Регистрация на сервере": the user's last, first and middle name and password.
class TfrmAuth : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAuth(QWidget* owner = nullptr);

    QGroupBox* GroupBox1;
    QLineEdit* eFam;
    QLineEdit* eImy;
    QLineEdit* eOtch;
    QLineEdit* ePass;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

public slots:
    void BitBtn1Click();
};
