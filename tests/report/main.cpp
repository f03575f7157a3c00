// The report layer's tests: one executable, one test class per part of the layer.
#include <QApplication>
#include <QTest>

// The test runners are defined with their test classes; each takes the command line so QTest
// options reach it.
int runTestReportTemplate(int argc, char** argv);
int runTestReportEngine(int argc, char** argv);
int runTestPreparedReport(int argc, char** argv);
int runTestReportExport(int argc, char** argv);
int runTestReportPreview(int argc, char** argv);
int runTestReportDatabase(int argc, char** argv);
int runTestReportRichContent(int argc, char** argv);

int main(int argc, char** argv)
{
    // The application object is created before any runner and lives across all of them.
    QApplication app(argc, argv);
    // Fixing the DPI at 96 makes font and layout metrics independent of the screen the tests run
    // on.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    int failed = 0;
    // The runners' results are summed, so the exit code is zero only if every runner returns zero.
    for (auto run : {runTestReportTemplate, runTestReportEngine, runTestPreparedReport, runTestReportExport,
                     runTestReportPreview, runTestReportDatabase, runTestReportRichContent})
        failed += run(argc, argv);
    return failed;
}
