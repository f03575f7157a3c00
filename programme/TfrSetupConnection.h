#pragma once

#include "programme/TszSettings.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The settings of one database: server, file and whether to open the file locally.
class TfrSetupConnection : public QWidget {
    Q_OBJECT

public:
    explicit TfrSetupConnection(QWidget* parent = nullptr);

    QGroupBox* gbParams;
    QLabel* lblHost;
    QLineEdit* leHost;
    QLabel* lblFileName;
    QLineEdit* feFileName;
    QToolButton* btnFileName;
    QCheckBox* cbUseLocal;

    void SetConnectionData(const TConnectionData& Data);
    // What the frame shows now, as it is written back.
    TConnectionData ConnectionData() const;

    // Chooses a database file; replaceable for tests.
    std::function<QString(const QString& current)> chooseFile;

public slots:
    // Ticked: the host is remembered, emptied and disabled; cleared: it comes back.
    void cbUseLocalClick();

private slots:
    void btnFileNameClick();

private:
    QString m_rememberedHost;
    TConnectionData m_data;
};
