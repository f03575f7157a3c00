/*
 * Provides the frame that edits one database connection: a server name, a database file chosen by
 * typing or through a file dialog, and a local-connection check box. SetConnectionData puts stored
 * settings into the widgets, and ConnectionData reads them back as they appear now. Ticking the
 * local box remembers the host and then empties and disables the host field, and unticking it
 * restores the host. The file chooser can be replaced through chooseFile; otherwise a Qt file
 * dialog lists folders and writable database files only.
 */
#include "programme/TfrSetupConnection.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The chooser's entries: sub-folders, and the files that the name filter lets through and
// this user may write (a read-only file cannot hold a database the program writes to).
// The file system model's own permission filter cannot say this: it hides every entry that
// has a permission the filter does not name, so asking for writable entries hides the
// readable ones, that is all of them.
class WritableFilesProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        // Any source model other than a file-system model is passed through unfiltered.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        // Folders are always kept so the user can still move through them. Files must be writable.
        return info.isDir() || info.isWritable();
    }
};

} // namespace

TfrSetupConnection::TfrSetupConnection(QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    gbParams = new QGroupBox(QStringLiteral("Параметры базы данных"), this);
    gbParams->setObjectName(QStringLiteral("gbParams"));
    outer->addWidget(gbParams);
    outer->addStretch(1);

    auto* box = new QVBoxLayout(gbParams);
    lblHost = new QLabel(QStringLiteral("Имя сервера (IP-адрес)"), gbParams);
    // A new frame suggests the local server until SetConnectionData replaces the host.
    leHost = new QLineEdit(QStringLiteral("localhost"), gbParams);
    leHost->setObjectName(QStringLiteral("leHost"));
    // The buddy lets the label's mnemonic move focus to the field.
    lblHost->setBuddy(leHost);
    lblFileName = new QLabel(QStringLiteral("Имя файла базы данных на сервере"), gbParams);
    feFileName = new QLineEdit(gbParams);
    feFileName->setObjectName(QStringLiteral("feFileName"));
    lblFileName->setBuddy(feFileName);
    btnFileName = new QToolButton(gbParams);
    btnFileName->setObjectName(QStringLiteral("btnFileName"));
    btnFileName->setText(QStringLiteral("…"));
    cbUseLocal = new QCheckBox(QStringLiteral("Локальное соединение для однопользовательской версии"), gbParams);
    cbUseLocal->setObjectName(QStringLiteral("cbUseLocal"));

    box->addWidget(lblHost);
    box->addWidget(leHost);
    box->addWidget(lblFileName);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(feFileName, 1);
    fileRow->addWidget(btnFileName);
    box->addLayout(fileRow);
    box->addWidget(cbUseLocal);

    // Only a click by the user fires this. SetConnectionData calls the slot itself after
    // setChecked.
    connect(cbUseLocal, &QCheckBox::clicked, this, &TfrSetupConnection::cbUseLocalClick);
    connect(btnFileName, &QToolButton::clicked, this, &TfrSetupConnection::btnFileNameClick);
}

void TfrSetupConnection::SetConnectionData(const TConnectionData& Data)
{
    m_data = Data;
    // The host reaches the field through cbUseLocalClick's unticked branch, which restores
    // m_rememberedHost.
    m_rememberedHost = Data.Host;
    feFileName->setText(Data.FileName);
    cbUseLocal->setChecked(Data.UseLocal);
    cbUseLocalClick();
}

TConnectionData TfrSetupConnection::ConnectionData() const
{
    // With the local box ticked, the host field was cleared, so the host comes back empty.
    return TConnectionData{leHost->text(), feFileName->text(), cbUseLocal->isChecked()};
}

void TfrSetupConnection::cbUseLocalClick()
{
    if (cbUseLocal->isChecked()) {
        m_rememberedHost = leHost->text();
        leHost->clear();
        leHost->setEnabled(false);
    } else {
        leHost->setText(m_rememberedHost);
        leHost->setEnabled(true);
    }
}

void TfrSetupConnection::btnFileNameClick()
{
    QString file;
    // A replacement chooser gets the current file name, and its result is handled the same way as
    // the dialog's.
    if (chooseFile) {
        file = chooseFile(feFileName->text());
    } else {
        // The dialog opens in the folder of the current file name.
        QFileDialog dlg(this, QString(), QFileInfo(feFileName->text()).path());
        dlg.setNameFilter(QStringLiteral("Файлы баз данных (*.fdb *.gdb)"));
        dlg.setFileMode(QFileDialog::ExistingFile);
        // Qt's own dialog is required because a proxy model takes effect only in the non-native
        // dialog.
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        dlg.setSizeGripEnabled(true);
        dlg.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
        dlg.setProxyModel(new WritableFilesProxy(&dlg));
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            file = dlg.selectedFiles().constFirst();
    }
    // Cancelling or choosing nothing leaves the field as it was.
    if (!file.isEmpty())
        feFileName->setText(file);
}
