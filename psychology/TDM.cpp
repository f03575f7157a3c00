#include "psychology/TDM.h"

#include "platform/db/DbError.h"
#include "platform/db/DbRefusal.h"
#include "platform/db/RowEdit.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/StatementCore.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Abort.h"
#include "platform/ui/AppPaths.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StoredQuestion.h"
#include "psychology/PasswordHash.h"
#include "psychology/ResultScoring.h"
#include "psychology/SavingRules.h"
#include "psychology/TfrmAuth.h"
#include "psychology/TfrmInd.h"
#include "psychology/TfrmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TDM* DM = nullptr;

QString AppPath()
{
    return qw::AppPaths::programDir();
}

namespace {

const QString kServerKey = QStringLiteral("\\SOFTWARE\\Quellwerk\\Server");

TfrmInd* shownEntryFrame()
{
    return frmMain ? frmMain->IndFrame() : nullptr;
}

void setSaveEnabled(bool on)
{
    if (frmMain && frmMain->sbSave)
        frmMain->sbSave->setEnabled(on);
}

bool saveEnabled()
{
    return frmMain && frmMain->sbSave && frmMain->sbSave->isEnabled();
}

// The columns of DV_RES that a save writes, in the order of the table and of DV_RES_U.
const QStringList& resColumns()
{
    static const QStringList columns = [] {
        QStringList c;
        for (const char* n :
             {"BA1", "BA2", "BB1", "BB2", "BA1C", "BA2C", "BB1C", "BB2C", "BN1", "BN2", "TE1", "TE2", "TIT1",
              "TIT2", "TIT1C", "TIT2C", "IST1", "IST2", "IST1C", "IST2C", "ILT1", "ILT2", "ILT1C", "ILT2C", "TN1",
              "TN2", "VO1", "VO2", "VK1", "VK2", "VO1C", "VO2C", "VK1C", "VK2C", "VN1", "VN2", "PZ1", "PZ2", "PS1",
              "PS2", "PZ1C", "PZ2C", "PS1C", "PS2C", "PN1", "PN2", "MS11", "MS12", "MS13", "MS14", "MS21", "MS22",
              "MS23", "MS24", "MS1", "MS2", "MS1C", "MS2C", "MSN1", "MSN2", "S11", "S12", "S13", "S14", "S21",
              "S22", "S23", "S24", "S11C", "S12C", "S13C", "S14C", "S21C", "S22C", "S23C", "S24C", "SN1", "SN2",
              "S1", "S2", "S3", "S4", "S5", "S6", "S1C", "S2C", "S3C", "S4C", "S5C", "S6C", "S", "SC", "SN", "D1",
              "D2", "D3", "D4", "INFO"})
            c << QString::fromLatin1(n);
        return c;
    }();
    return columns;
}

// The checked write of a pupil's row: the key, then each column with its value as read.
const QString& resWriteSql()
{
    static const QString sql = [] {
        QString s = QStringLiteral("EXECUTE PROCEDURE DV_RES_U(:ID");
        for (const QString& c : resColumns())
            s += QStringLiteral(", :%1, :OLD_%1").arg(c);
        return s + QLatin1Char(')');
    }();
    return sql;
}

// A save of the result row that the database did not take: what the user is told, and
// whether the row was gone.
struct ResNotWritten {
    QString message;
    bool gone = false;
};

} // namespace

TDM::TDM(QObject* owner)
    : QObject(owner)
    , IBTr(&IBD)
    , IBQ1(&IBD, &IBTr)
    , IBQ2(&IBD, &IBTr)
    , IBQ3(&IBD, &IBTr)
    , ibqSpisokKlassa(&IBD, &IBTr)
    , ibqRes(&IBD, &IBTr)
{
    IBD.setDefaultTransaction(&IBTr);
    // Every statement's transaction ends as soon as it ran (EndStatement): the queries keep
    // the rows they read, and nothing is held while the user thinks.
    IBTr.setWrite();
    for (qw::Query* q : {&IBQ1, &IBQ2, &IBQ3, &ibqSpisokKlassa, &ibqRes})
        q->setOutlivesTransaction(true);
    ibqSpisokKlassa.setSql(QStringLiteral("SELECT * FROM DV_GET_SPISOK_KLASSA(:klassid)"));
    ibqSpisokKlassa.afterScroll = [this](qw::Query&) { ibqSpisokKlassaAfterScroll(); };

    ibqRes.setSql(QStringLiteral("select * from dv_res where id = :id"));
    // No update statements: a save writes only what was changed, through the checked
    // procedure (WriteRes); the program deletes no result row.
    ibqRes.writeRow = [this](qw::Query&) { WriteRes(); };
    ibqRes.beforeEdit = [this](qw::Query&) { ibqResBeforeEditOrInsert(); };
    ibqRes.beforeInsert = [this](qw::Query&) { ibqResBeforeEditOrInsert(); };
    ibqRes.beforePost = [this](qw::Query&) { ibqResBeforePost(); };
    ibqRes.afterPost = [this](qw::Query&) { ibqResAfterPost(); };
    ibqRes.afterCancel = [this](qw::Query&) { ibqResAfterCancel(); };
    ibqRes.beforeClose = [this](qw::Query&) { ibqResBeforeClose(); };

    DataModuleCreate();
}

TDM::~TDM()
{
    // Leaving without the save question: whatever is still being edited is dropped.
    ibqRes.beforeClose = nullptr;
    ibqSpisokKlassa.afterScroll = nullptr;
    try {
        IBD.disconnect();
    } catch (const std::exception&) {
        // the program is ending; the server drops the attachment itself
    }
}

void TDM::DataModuleCreate()
{
    Failed = false;
    LocalMode = false;
    QString host, file;
    const QString ini = qw::AppPaths::besideProgram(QStringLiteral("ostrel.ini"));
    if (QFile::exists(ini)) {
        LocalMode = true;
        file = qw::AppPaths::besideProgram(QStringLiteral("ostrel.gdb"));
        QString iniError;
        Local = OstrelSettings::localCredentials(ini, &iniError);
        if (!iniError.isEmpty()) {
            LogFailure(ini, iniError);
            qw::Messages::error(QStringLiteral("Файл настроек \"%1\" не прочитан: %2\nПодключение с "
                                               "пользователем по умолчанию.")
                                    .arg(ini, iniError));
        }
    } else {
        auto readHive = [&](qw::Hive hive) {
            try {
                qw::Registry reg(qw::Registry::Access::ReadOnly);
                reg.setRootKey(hive);
                OstrelSettings::ServerLocation loc;
                if (reg.openKeyReadOnly(kServerKey)) {
                    loc.Host = reg.readString(QStringLiteral("Host"));
                    loc.File = reg.readString(QStringLiteral("File"));
                    auto setting = [&](const char* name, QString& target) {
                        const QString n = QString::fromLatin1(name);
                        if (reg.valueExists(n))
                            target = reg.readString(n);
                    };
                    setting("ConnectUser", loc.Connect.UserName);
                    setting("ConnectPassword", loc.Connect.Password);
                    setting("User", loc.Teacher.UserName);
                    setting("Password", loc.Teacher.Password);
                    reg.closeKey();
                }
                Server = loc;
                host = loc.Host;
                file = loc.File;
            } catch (const std::exception&) {
                Failed = true;
            }
        };
        readHive(qw::Hive::CurrentUser);
        if ((host + file).isEmpty())
            readHive(qw::Hive::LocalMachine);
        if ((host + file).isEmpty())
            Failed = true;
    }
    if (Failed) {
        qw::Messages::showMessage(
            QStringLiteral("Информация о базе данных в реестре не найдена. Установите программу снова."));
        return;
    }
    QCoreApplication::processEvents();
    const OstrelSettings::Credentials& who = LocalMode ? Local : Server.Connect;
    IBD.setDatabaseName(LocalMode ? file : host + QLatin1Char(':') + file);
    if (!ConnectAs(who.UserName, who.Password)) {
        ShowConnectError();
        Failed = true;
    }
}

bool TDM::ConnectAs(const QString& UserName, const QString& Password)
{
    try {
        IBD.disconnect();
        IBD.params().clear();
        IBD.params() << QStringLiteral("lc_ctype=WIN1251") << QStringLiteral("user_name=") + UserName
                     << QStringLiteral("password=") + Password;
        IBD.connect();
        return true;
    } catch (const std::exception& e) {
        LastError = QString::fromUtf8(e.what());
        LastRefusal = qw::refusalText(e);
        LogFailure(QStringLiteral("CONNECT '%1' USER '%2'").arg(IBD.databaseName(), UserName), LastError);
        return false;
    }
}

void TDM::ShowConnectError()
{
    qw::Messages::box(QStringLiteral("Возникла ошибка подключения к базе данных \"%1\"\n%2")
                          .arg(IBD.databaseName(), LastRefusal),
                      QStringLiteral("Ошибка подключения"), QMessageBox::Critical, QMessageBox::Ok);
}

bool TDM::Login()
{
    for (;;) {
        QCoreApplication::processEvents();
        QString last, first, middle, password;
        int result;
        {
            TfrmAuth dlg(QApplication::activeWindow());
            result = dlg.exec();
            last = dlg.eFam->text();
            first = dlg.eImy->text();
            middle = dlg.eOtch->text();
            password = dlg.ePass->text();
        }
        QCoreApplication::processEvents();
        if (result != QDialog::Accepted) {
            Failed = true;
            return false;
        }
        // The password is not part of the statement: it is checked here against the
        // stored hash (or the plain value of an older table).
        const bool ran = ExecQuery(
            1,
            QStringLiteral("SELECT ID, PWDLINE FROM USERS WHERE (LASTNAME = :LASTNAME)and(FIRSTNAME = :FIRSTNAME)"
                           "and(MIDDLENAME = :MIDDLENAME)and(STATUSID = 4)"),
            false, false,
            {{QStringLiteral("LASTNAME"), last},
             {QStringLiteral("FIRSTNAME"), first},
             {QStringLiteral("MIDDLENAME"), middle}});
        if (!ran)
            continue;  // the database's message has been shown; the dialog comes again
        QVariant accepted;
        QString stored;
        if (IBQ1.isOpen()) {
            for (IBQ1.first(); !IBQ1.eof() && accepted.isNull(); IBQ1.next()) {
                stored = IBQ1.asString(QStringLiteral("PWDLINE"));
                if (PasswordHash::verify(password, stored))
                    accepted = IBQ1.value(QStringLiteral("ID"));
            }
        }
        if (!accepted.isNull()) {
            // A password kept as typed, or hashed with an older count, is hashed anew now
            // that it is known to be right. A failure is logged and shown; the user is
            // admitted all the same.
            if (PasswordHash::needsRehash(stored))
                ExecQuery(1, QStringLiteral("UPDATE USERS SET PWDLINE = :PWDLINE WHERE ID = :ID"), true, true,
                          {{QStringLiteral("PWDLINE"), PasswordHash::hash(password)},
                           {QStringLiteral("ID"), accepted}});
            return true;
        }
        qw::Messages::box(QStringLiteral("Доступ к базе данных запрещен. Проверьте регистрационные данные."),
                          QStringLiteral("Доступ запрещен"), QMessageBox::Critical, QMessageBox::Ok);
    }
}

qw::Query* TDM::SlotQuery(int Slot)
{
    switch (Slot) {
    case 1: return &IBQ1;
    case 2: return &IBQ2;
    case 3: return &IBQ3;
    default: return nullptr;
    }
}

bool TDM::ExecQuery(int Slot, const QString& SQL, bool Commit, bool CloseAfter, const QVariantMap& Params)
{
    return RunInSlot(Slot, SQL, Commit, CloseAfter, Params, [](const QString& Message) { qw::Messages::error(Message); });
}

bool TDM::RunInSlot(int Slot, const QString& SQL, bool Commit, bool CloseAfter, const QVariantMap& Params,
                    const std::function<void(const QString&)>& Show)
{
    qw::Query* q = SlotQuery(Slot);
    if (!q)
        return false;
    // Every statement is committed once it ran, a read as well as a write (Commit only
    // says the caller means to write): a statement counts as done only once its commit
    // returned, and nothing it did is left in a transaction for a later commit to store.
    Q_UNUSED(Commit);
    try {
        q->close();
        q->setSql(SQL);
        for (auto it = Params.cbegin(); it != Params.cend(); ++it)
            q->setParam(it.key(), it.value());
        q->open();
        EndStatement();
    } catch (const std::exception& e) {
        q->close();
        DropStatement();
        LastError = QString::fromUtf8(e.what());
        // The statement as it ran, the pupil's values in it; a password's hash stays out.
        QVariantMap logged = Params;
        logged.remove(QStringLiteral("PWDLINE"));
        LogFailure(qw::sqlWithValues(SQL, logged), LastError);
        if (IBD.connected())
            Show(qw::refusalText(e));
        return false;
    }
    if (CloseAfter)
        q->close();
    return true;
}

void TDM::EndStatement()
{
    if (IBTr.active())
        IBTr.commit();
}

void TDM::DropStatement()
{
    try {
        if (IBTr.active())
            IBTr.rollback();
    } catch (const std::exception&) {
        // The connection is gone: the server drops what the statement did itself.
    }
}

void TDM::ShowOncePerAction(const QString& Message, const QString& Cause)
{
    // The server's first line names the cause (the constraint, the exception, the missing
    // permission); the lines after it, and a refusal in the database's own words, may name
    // the row.
    const QString cause = Cause.section(QLatin1Char('\n'), 0, 0);
    if (m_shownInAction.contains(cause))
        return;
    RememberForAction();
    m_shownInAction << cause;
    qw::Messages::error(Message);
}

void TDM::RememberForAction()
{
    if (m_shownInAction.isEmpty() && m_refusedInAction.isEmpty()) {
        m_actionLoopLevel = QThread::currentThread()->loopLevel();
        QTimer::singleShot(0, this, &TDM::EndOfAction);
    }
}

void TDM::EndOfAction()
{
    // A message box of the action runs a loop of its own: the action is over only when
    // control is back in the loop it started from.
    if (QThread::currentThread()->loopLevel() > m_actionLoopLevel) {
        QTimer::singleShot(50, this, &TDM::EndOfAction);
        return;
    }
    m_shownInAction.clear();
    m_refusedInAction.clear();
}

void TDM::LogFailure(const QString& What, const QString& Error)
{
    try {
        // " -- " starts an SQL comment: the line still runs as the statement it logs.
        WriteLog(What + QStringLiteral(" -- ") + Error);
    } catch (const std::exception& e) {
        // One box for a log that cannot be written, not one for every failure.
        if (!m_logFailureReported) {
            m_logFailureReported = true;
            qw::Messages::error(QStringLiteral("Не удалось записать журнал ошибок \"%1\": %2")
                                    .arg(LogFileName(), QString::fromUtf8(e.what())));
        }
    }
}

QString TDM::LogFileName()
{
    return qw::AppPaths::besideProgram(QStringLiteral("ostrel.log"));
}

void TDM::WriteLog(const QString& Line)
{
    // The lines hold pupils' values: the log is for its user alone, as the settings are,
    // also one that was there before with wider rights. A link in its place is not
    // followed, so the lines never land in a file somewhere else.
    const QByteArray name = QFile::encodeName(LogFileName());
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error(std::strerror(errno));
    if (::fchmod(fd, 0600) != 0) {
        const int error = errno;
        ::close(fd);
        throw std::runtime_error(std::strerror(error));
    }
    QFile f;
    if (!f.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw std::runtime_error(f.errorString().toStdString());
    }
    QString line = Line;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes = line.toUtf8() + '\n';
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw std::runtime_error(f.errorString().toStdString());
}

bool TDM::AskYesNo(const QString& Text, const QString& Caption)
{
    return qw::Messages::askYesNo(Text, Caption);
}

void TDM::OpenPupilList(int KlassId)
{
    ibqSpisokKlassa.close();
    ibqSpisokKlassa.setParam(QStringLiteral("klassid"), KlassId);
    ReadInto(ibqSpisokKlassa);
}

void TDM::OpenRes(const QVariant& Id)
{
    ibqRes.setParam(QStringLiteral("id"), Id);
    ReadInto(ibqRes);
}

void TDM::ReadInto(qw::Query& Q)
{
    try {
        Q.open();
        EndStatement();
    } catch (...) {
        DropStatement();
        throw;
    }
}

void TDM::SaveQuestion()
{
    if (ibqRes.isOpen())
        ibqResBeforeClose();
}

void TDM::ibqSpisokKlassaAfterScroll()
{
    TfrmInd* frame = shownEntryFrame();
    ibqRes.close();  // asks the save question; a refused save stops the move here
    const QVariant id = ibqSpisokKlassa.value(QStringLiteral("ID"));
    const QString name = ibqSpisokKlassa.asString(QStringLiteral("NAME"));
    // The row as stored now, whatever another workstation saved meanwhile.
    OpenRes(id);
    m_resPupilName = name;
    if (frame && !id.isNull() && ibqRes.isEmpty() && !m_refusedInAction.contains(id)) {
        // A class change walks through every pupil, and comes back to the first: a refusal
        // is logged once for each of them and shown once. The next action tries again. A
        // row another workstation made meanwhile is left as it is and read below.
        if (!RunInSlot(3, QStringLiteral("EXECUTE PROCEDURE DV_RES_I(:ID)"), true, true, {{QStringLiteral("ID"), id}},
                       [&](const QString& Message) {
                           if (PupilListed(id))
                               ShowOncePerAction(Message, LastError);
                           else
                               PupilDeletedElsewhere(name, false);
                       })) {
            RememberForAction();
            m_refusedInAction << id;
        }
        ibqRes.close();
        OpenRes(id);
    }
    if (frame) {
        frame->LoadRow();
        frame->RefreshColors();
    }
}

void TDM::ibqResBeforeEditOrInsert()
{
    if (shownEntryFrame())
        setSaveEnabled(true);
}

void TDM::ibqResBeforePost()
{
    if (TfrmInd* frame = shownEntryFrame()) {
        // The field being typed in is checked and scored before the row is judged.
        if (!frame->CommitPendingEntry())
            throw qw::Abort();
        if (frmMain->cbUch->isVisible())
            frmMain->cbUch->setFocus();
    }
    const QString message = SavingRules::check([this](const QString& c) { return ibqRes.value(c); },
                                               [this](const QString& c, const QVariant& v) {
                                                   if (!ibqRes.value(c).isNull())
                                                       ibqRes.setValue(c, v);
                                               });
    if (!message.isEmpty()) {
        if (TfrmInd* frame = shownEntryFrame())
            frame->LoadRow();
        qw::Messages::showMessage(message);
        throw qw::Abort();
    }
}

void TDM::ibqResAfterPost()
{
    // Stored and committed by WriteRes: the page shows the row as it is now, with what
    // another workstation stored in the columns left alone here.
    if (TfrmInd* frame = shownEntryFrame()) {
        frame->LoadRow();
        frame->RefreshColors();
    }
}

void TDM::ibqResAfterCancel()
{
    if (TfrmInd* frame = shownEntryFrame()) {
        setSaveEnabled(false);
        frame->LoadRow();
        frame->RefreshColors();
    }
}

void TDM::ibqResBeforeClose()
{
    if (!shownEntryFrame() || !saveEnabled())
        return;
    if (AskYesNo(QStringLiteral("Индивидуальные данные были изменены. Сохранить изменения?"), QStringLiteral("Запрос")))
        PostRes();
    else
        ibqRes.cancel();
    setSaveEnabled(false);
}

void TDM::PostRes()
{
    const QVariant id = ibqRes.isOpen() && !ibqRes.isEmpty() ? ibqRes.value(QStringLiteral("ID")) : QVariant();
    try {
        ibqRes.post();
    } catch (const ResNotWritten& refused) {
        if (refused.gone && !PupilListed(id)) {
            // There is nothing left to save the values to: they are given up, and whatever
            // asked for the save goes on.
            PupilDeletedElsewhere(m_resPupilName, true);
            ibqRes.cancel();
            return;
        }
        qw::Messages::error(refused.message);
        throw qw::Abort();
    } catch (const qw::DbError& e) {
        LastError = e.message();
        LogFailure(resWriteSql(), LastError);
        qw::Messages::error(qw::refusalText(e));
        throw qw::Abort();
    }
}

void TDM::WriteRes()
{
    const QVariant id = ibqRes.value(QStringLiteral("ID"));
    qw::RowEdit edit;
    edit.item = QStringLiteral("результаты ученика \"%1\"").arg(m_resPupilName);
    for (const QString& c : resColumns()) {
        const int i = ibqRes.fieldIndex(c);
        edit.columns.append({c, ResultScoring::columnLabel(c), ibqRes.exactReadValue(i), ibqRes.exactValue(i), {}});
    }
    const auto ask = [](const qw::RowEdit& e, const qw::EditedColumn& c, const QVariant& stored) {
        // A stage's date stamped from empty here and by another workstation too: the date
        // stored first is the stage's, nothing to ask.
        if (c.name.startsWith(QLatin1Char('D')) && c.read.isNull())
            return false;
        return qw::askReplaceStored(e, c, stored);
    };
    QString error;
    const qw::EditOutcome outcome = qw::saveChecked(
        IBD, resWriteSql(), [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("ID"), id); }, edit, ask, error);
    if (outcome == qw::EditOutcome::Written) {
        // The row becomes what is stored now: what was written here and what another
        // workstation stored in the columns left alone here, read as the next save's
        // starting point. Should that read fail, the values settled here stand for it.
        QVariantMap now = edit.written();
        try {
            qw::Transaction tr(&IBD);
            tr.setReadOnly(true);
            qw::SqlCommand c(&IBD, &tr);
            c.setSql(QStringLiteral("select * from dv_res where id = :id"));
            c.setParam(QStringLiteral("id"), id);
            c.execQuery();
            if (!c.eof())
                for (const QString& column : resColumns())
                    now.insert(column, c.fieldByName(column).exactValue());
            c.close();
            tr.commit();
        } catch (const std::exception& e) {
            LogFailure(QStringLiteral("select * from dv_res where id = %1").arg(id.toString()), QString::fromUtf8(e.what()));
        }
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (!qw::sameStoredValue(it.value(), ibqRes.exactValue(ibqRes.fieldIndex(it.key()))))
                ibqRes.setValue(it.key(), it.value());
        return;
    }
    // The statement as it ran, the pupil's values in it.
    QVariantMap values{{QStringLiteral("ID"), id}};
    for (const qw::EditedColumn& c : edit.columns) {
        values.insert(c.name, c.value);
        values.insert(QStringLiteral("OLD_") + c.name, c.read);
    }
    const bool gone = outcome == qw::EditOutcome::Deleted;
    LastError = gone ? QStringLiteral("DV_RES_U: no row ID = %1").arg(id.toString()) : error;
    LogFailure(qw::sqlWithValues(resWriteSql(), values), LastError);
    throw ResNotWritten{gone ? QStringLiteral("Результаты ученика \"%1\" удалены в другой программе: введенные "
                                              "данные не сохранены.")
                                   .arg(m_resPupilName)
                             : error,
                        gone};
}

bool TDM::Found(const QString& Sql, const QVariantMap& Params)
{
    try {
        qw::Transaction now(&IBD);
        now.setReadOnly(true);
        qw::SqlCommand c(&IBD, &now);
        c.setSql(Sql);
        for (auto it = Params.cbegin(); it != Params.cend(); ++it)
            c.setParam(it.key(), it.value());
        c.execQuery();
        const bool found = !c.eof();
        c.close();
        now.commit();
        return found;
    } catch (const std::exception& e) {
        LogFailure(qw::sqlWithValues(Sql, Params), QString::fromUtf8(e.what()));
        return true;
    }
}

bool TDM::PupilListed(const QVariant& Id)
{
    return Id.isNull()
        || Found(QStringLiteral("SELECT ID FROM DV_GET_SPISOK_KLASSA(:KLASSID) WHERE ID = :ID"),
                 {{QStringLiteral("KLASSID"), KlassID}, {QStringLiteral("ID"), Id}});
}

bool TDM::KlassListed()
{
    return Found(QStringLiteral("SELECT ID FROM CLASSES WHERE ID = :ID"), {{QStringLiteral("ID"), KlassID}});
}

void TDM::PupilDeletedElsewhere(const QString& Name, bool ChangesLost)
{
    // A pupil gone with the whole class: the class is what was deleted.
    const QString message =
        KlassListed()
            ? QStringLiteral("Ученик \"%1\" удален в другой программе%2. Список учеников будет прочитан заново.")
                  .arg(Name, ChangesLost ? QStringLiteral(": введенные для него данные сохранить некуда") : QString())
            : QStringLiteral("Класс \"%1\" удален в другой программе%2. Список классов будет прочитан заново.")
                  .arg(KlassName, ChangesLost ? QStringLiteral(": введенные для ученика \"%1\" данные сохранить некуда")
                                                    .arg(Name)
                                              : QString());
    ShowOncePerAction(message, message);
    if (!m_freshViewAsked) {
        m_freshViewAsked = true;
        emit pupilsChangedElsewhere();
    }
}

void TDM::FreshView()
{
    m_freshViewAsked = false;
    // Every statement's transaction has ended already; one left by a failure is let go.
    DropStatement();
}
