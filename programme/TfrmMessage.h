#pragma once

#include <QWidget>

class QLabel;

// The wait window of the export: borderless, on top, centred on the main window.
class TfrmMessage : public QWidget {
    Q_OBJECT

public:
    explicit TfrmMessage(QWidget* owner = nullptr);
    ~TfrmMessage() override;

    QLabel* Label1;

    // Shows the window centred on Over and paints it at once.
    void ShowOver(QWidget* Over);
};

extern TfrmMessage* frmMessage;
