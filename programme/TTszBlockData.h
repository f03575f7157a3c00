#pragma once

#include "programme/TTszReportData.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace qw {
class SqlCommand;
}

// One block of the paragraph shown: its texts (RTF), its report template and the pages
// that template prepared last, as read from the programme-document database.
class TTszBlockData {
public:
    int ID = 0;
    QByteArray Invariant;
    QByteArray Variant;
    QByteArray Comments;
    QByteArray ReportForm;  // the template stream; empty for a block without one
    QByteArray ReportData;  // prepared pages
    bool InvariantNull = true;
    bool VariantNull = true;  // cleared once a variant is saved
    bool CommentsNull = true;
    bool NoReportForm = true;
    bool HasReportData = false;
    QDateTime RepChangeDate;  // set only when there are prepared pages
    QString Caption;          // the block button's caption
    QString FullNum;
    int ReportID = 0;
    std::vector<std::unique_ptr<TTszReportData>> Reports;

    // Fills the record from the current row of TSZ_GETTSZBLOCKS; Caption is the caller's.
    void ReadRow(const qw::SqlCommand& row);
};
