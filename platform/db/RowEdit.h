#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// An edit of one stored row by one workstation while others work on the same database.
// The record keeps its columns as it read them; the write passes them with the new values,
// and the procedure changes only the columns whose value differs from the one read, and
// only while the row still holds what was read there. Otherwise it changes nothing and
// gives the stored values back (STORED_<column>), and the editor settles each column: what
// this user left alone takes the other workstation's value, what both changed is asked.
//
// The procedures follow one shape: the key, then for each column <column> and
// OLD_<column>; they return CONFLICT (0 written, 1 the stored row differs, 2 the row is
// gone) and STORED_<column> for each column.
namespace qw {

class SqlCommand;
class Database;

struct EditedColumn {
    QString name;  // the column, as the procedure's parameter
    QString label; // how a question names it: "название", "часы"
    QVariant read; // as this workstation read it
    QVariant value; // as it is to be stored
    // How a question shows a value of the column (a name for an id, the text of a
    // document); storedValueText when unset.
    std::function<QString(const QVariant&)> shown;
    bool changed() const;
};

// Two stored values are the same: numbers by value, texts as texts, blobs byte for byte;
// NULL and "" are one (the editors store an empty text as NULL).
bool sameStoredValue(const QVariant& a, const QVariant& b);

struct RowEdit {
    QString item; // names the row in questions: "тема «Повторение изученного»"
    QList<EditedColumn> columns;

    // The columns from their values as read (as stored: NULL stays NULL) and as the record
    // holds them now, both by column name, in the order of `labels` (column, label). A
    // record that holds a stored NULL as 0 or "" leaves it NULL.
    static RowEdit make(const QString& item, const QList<std::pair<QString, QString>>& labels,
                        const QVariantMap& read, const QVariantMap& now);
    // Sets how questions show the values of `column` (EditedColumn::shown).
    void showAs(const QString& column, const std::function<QString(const QVariant&)>& shown);
    bool changes() const;
    // The values to remember as read once the write is stored.
    QVariantMap written() const;
};

enum class EditOutcome { Written, Deleted, Failed };

// Whether the stored value (another workstation's) gives way to the one typed here.
using AskReplace = std::function<bool(const RowEdit&, const EditedColumn&, const QVariant& stored)>;

// Settles a refused write against the row as stored now: a column this user left alone
// takes the stored value, one both changed keeps this user's value only when `ask` says
// so. Every column then reads as stored, so the next write goes through unless the row
// changes again.
void settleConflict(RowEdit& edit, const QVariantMap& stored, const AskReplace& ask);

// A stored value as a question shows it.
QString storedValueText(const QVariant& v);

// "На другом рабочем месте ...": the question naming the item, the column, the stored and
// the new value; "Да" keeps the value typed here.
QString replaceQuestion(const RowEdit& edit, const EditedColumn& column, const QVariant& stored);

// The message for rows deleted by another workstation while they were edited here.
QString deletedElsewhereText(const QStringList& items);

// The message for a move in a list that was not stored because another workstation moved,
// added or removed items of the list since it was read: `item` names what was moved.
QString placesChangedText(const QString& item);

// One run of the checked procedure `cmd` holds (its statement, database and transaction
// set): the keys through bindKeys, then each column and OLD_<column>. Gives CONFLICT and,
// when the stored row differs, STORED_<column> of every column. The command is closed
// afterwards.
struct CheckedRun {
    int conflict = 0;
    QVariantMap stored;
};
CheckedRun runChecked(SqlCommand& cmd, const std::function<void(SqlCommand&)>& bindKeys, const RowEdit& edit);

// A save of one row as a unit of its own: each run of the procedure is one short write
// transaction (Transaction::setWrite), committed when it wrote and rolled back before
// anything is asked, so no question is ever open while this workstation holds the row's
// lock. Runs at least once, so that an edit that changes nothing still finds a row deleted
// elsewhere. Written only once the commit returned; Failed with errMsg (the refusal as a
// Russian sentence) else.
EditOutcome saveChecked(Database& db, const QString& proc, const std::function<void(SqlCommand&)>& bindKeys,
                        RowEdit& edit, const AskReplace& ask, QString& errMsg);

} // namespace qw
