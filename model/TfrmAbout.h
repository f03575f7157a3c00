#pragma once

#include <QDialog>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace qw {
class VersionInfo;
}

// The About box: a picture, the program's version and a word about the product. The
// version lines come from the program's version block, read once when the box is made.
class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    // The box of the running program, with its compiled-in version block.
    explicit TfrmAbout(QWidget* owner = nullptr);
    // The same box over a given block (or none); tests use it.
    explicit TfrmAbout(const qw::VersionInfo& Info, QWidget* owner = nullptr);
    ~TfrmAbout() override;

    // What "Закрыть окно", Esc and the window's close button end the box with.
    static constexpr int CloseResult = 2;

    QLabel* Image1;
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QFrame* Panel1;
    QPushButton* Button1;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void FormCreate(const qw::VersionInfo& Info);
};

extern TfrmAbout* frmAbout;
