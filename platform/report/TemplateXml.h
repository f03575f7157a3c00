#pragma once

#include "platform/report/ReportTemplate.h"

#include <QByteArray>

namespace qw {

// The template file format: versioned UTF-8 XML, the same bytes whether a template is
// kept in the program's resources or in a database blob. Writing is deterministic
// (fixed attribute order, defaults left out), so save(load(save(t))) == save(t).
//
//   <report format="qw-report" version="1" name="...">
//     <style name="Header" font-family="Arial" font-size="16" font-style="bold"/>
//     <query name="rdsDetail"><sql>select ...</sql><param name="id" master="rdsMaster" field="ID"/></query>
//     <page name="Page1" width="210" height="297" margins="10 10 10 10" font-family=".." font-size="..">
//       <band type="master-data" name="MasterData1" height="6" dataset="rdsMaster" stretch="1"
//             outline="[rdsMaster."NAME"]">
//         <text name="m1" x="0" y="0" width="50" height="5" align="right">[rdsMaster."NAME"]</text>
//         <rich .../> <line .../> <subreport page="Page2" .../>
//       </band>
//       <text .../>  (objects placed on the page itself)
//     </page>
//   </report>
//
// Loading refuses (with ReportError and a message for the user) input that is not a
// template, is broken, comes from a newer format, or exceeds the limits below. Unknown
// elements are skipped with their content; unknown attributes are ignored.
struct TemplateLimits {
    qsizetype maxBytes = 16 * 1024 * 1024;
    int maxElements = 200000;
    int maxDepth = 32;
    int maxPages = 100;
    int maxBandsPerPage = 1000;
    int maxObjectsPerContainer = 5000;
    int maxQueries = 200;
    int maxStyles = 500;
    qsizetype maxTextLength = 4 * 1024 * 1024;
    // Counted before the XML reader sees an element: it compares an element's attributes
    // with each other, so time grows with the square of their number.
    int maxAttributesPerElement = 64;
    int maxAttributes = 500000;
    qsizetype maxAttributeLength = 64 * 1024; // characters of one value
};

constexpr int kTemplateFormatVersion = 1;

QByteArray saveTemplate(const ReportTemplate& t);
ReportTemplate loadTemplate(const QByteArray& bytes, const TemplateLimits& limits = {});
// Reads a template from a file or a Qt resource (":/..."); errors name the file.
ReportTemplate loadTemplateFile(const QString& path, const TemplateLimits& limits = {});

QString bandTypeName(BandType t);

} // namespace qw
