/*
 * Fills a block record from one result row. Each nullable blob goes through a helper that copies
 * it and reports whether the column was null, so the record's null flags and byte arrays are set
 * together.
 */
#include "programme/TTszBlockData.h"

#include "platform/db/SqlCommand.h"

namespace {

// Copies a blob column and tells whether it was null.
bool readBlob(const qw::SqlCommand& row, const char* name, QByteArray& into)
{
    const qw::Field f = row.fieldByName(QString::fromLatin1(name));
    // Clearing first means a null column leaves an empty array rather than the previous contents.
    into.clear();
    if (f.isNull())
        return true;
    into = f.asBytes();
    return false;
}

} // namespace

void TTszBlockData::ReadRow(const qw::SqlCommand& row)
{
    ID = row.fieldByName(QStringLiteral("id")).asInteger();
    InvariantNull = readBlob(row, "invartext", Invariant);
    VariantNull = readBlob(row, "vartext", Variant);
    CommentsNull = readBlob(row, "comments", Comments);

    const qw::Field repId = row.fieldByName(QStringLiteral("krvrepid"));
    NoReportForm = repId.isNull();
    ReportForm.clear();
    if (!NoReportForm) {
        // With no report id in the row, ReportID keeps its previous value; only the form is
        // cleared.
        ReportID = repId.asInteger();
        readBlob(row, "repform", ReportForm);
    }

    ReportData.clear();
    HasReportData = !readBlob(row, "repdata", ReportData);
    // RepChangeDate is left as it was when the row has no prepared pages.
    if (HasReportData)
        RepChangeDate = row.fieldByName(QStringLiteral("repchangedate")).asDateTime();

    FullNum = row.fieldByName(QStringLiteral("fullnum")).asString();
}
