#pragma once

// The stored texts of a generated programme block, as the programme benchmarks fill them:
// `sentences` sentences in RTF, a paragraph after every tenth.
#include <QByteArray>

inline QByteArray programmeBlockText(int n, const char* what, int sentences)
{
    QByteArray s = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 ";
    for (int i = 0; i < sentences; ++i) {
        s += QByteArray(what) + " block " + QByteArray::number(n) + ", sentence " + QByteArray::number(i) +
             ": {\\b the programme} describes aims, content and the organisation of study. ";
        if (i % 10 == 9)
            s += "\\par ";
    }
    return s + "\\par}";
}
