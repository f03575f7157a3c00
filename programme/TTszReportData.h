#pragma once

#include <QString>

// A report from the curriculum model that a block offers for insertion into its variant text.
struct TTszReportData {
    int ID = 0;
    QString Name;      // the menu caption
    QString FormCode;  // which insertion routine serves it ("M9", "M10")
};
