#pragma once

#include <QByteArrayView>

namespace qw {

// What an XML reader would build, counted before it builds it. The reader compares an
// element's attributes with each other (time grows with the square of their number) and
// holds every value it reads, so readers of outside files check these limits in one linear
// pass over the bytes first. A malformed rest is left to the reader to refuse.
struct XmlSizeLimits {
    int attributesPerElement = 0;
    qint64 attributes = 0;
    qsizetype valueLength = 0; // characters of one attribute value
    // Also holds the text between tags, comments and character data sections to
    // valueLength (comments and sections by their bytes, at four per character).
    bool textBetweenTags = false;
};

struct XmlSizeFault {
    enum Kind { None, ElementAttributes, Attributes, ValueLength };
    Kind kind = None;
    qsizetype offset = 0; // where the tag or the value that broke the limit starts
    explicit operator bool() const { return kind != None; }
};

XmlSizeFault checkXmlSizes(QByteArrayView bytes, const XmlSizeLimits& limits);

} // namespace qw
