#pragma once

#include <QDialog>

class QPushButton;
class TfrKrv3Tree;

// A modal picker around one tree frame: "Выбрать" or "Отмена".
class TfrmKrv3BrowseContainer : public QDialog {
    Q_OBJECT

public:
    explicit TfrmKrv3BrowseContainer(QWidget* owner = nullptr);

    QWidget* pnl;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    TfrKrv3Tree* Frame = nullptr;
};
