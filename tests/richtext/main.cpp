/*
 * Runs the four rich-text test classes in turn under one QApplication and exits with the sum of
 * their returned failure counts.
 */
#include <QApplication>

int runTestCodePage(int argc, char** argv);
int runTestRtf(int argc, char** argv);
int runTestRichEdit(int argc, char** argv);
int runTestReadBack(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runTestCodePage(argc, argv);
    failures += runTestRtf(argc, argv);
    failures += runTestRichEdit(argc, argv);
    failures += runTestReadBack(argc, argv);
    return failures;
}
