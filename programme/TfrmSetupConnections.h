/*
 * Declares the connection-settings dialog and the global pointer to its first instance; callers
 * reach both frames through the public members.
 */
#pragma once

#include <QDialog>

class QPushButton;
class QTabWidget;
class TfrSetupConnection;

// "Настройка соединений": one page per database.
class TfrmSetupConnections : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSetupConnections(QWidget* owner = nullptr);
    ~TfrmSetupConnections() override;

    QTabWidget* PageControl1;
    QWidget* tsTsz;
    QWidget* tsKrv3;
    TfrSetupConnection* frTsz;
    TfrSetupConnection* frKrv3;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

extern TfrmSetupConnections* frmSetupConnections;
