/*
 * Checks XML size limits in one forward pass over the bytes. Text between tags is counted in
 * characters, using UTF-8 lead bytes. Comments and CDATA sections are skipped up to their
 * terminator, and their byte span is checked. Inside a tag, each '=' outside quotes counts as an
 * attribute, both per element and in total, and the characters inside quotes are held to
 * valueLength. The first fault found is returned, with its offset.
 */
#include "platform/text/XmlSizes.h"

namespace qw {

namespace {

// UTF-8: every byte but a continuation byte starts a character.
bool startsCharacter(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

} // namespace

XmlSizeFault checkXmlSizes(QByteArrayView bytes, const XmlSizeLimits& limits)
{
    const qsizetype n = bytes.size();
    qint64 total = 0;
    qsizetype run = 0; // characters of the text being read
    for (qsizetype i = 0; i < n;) {
        const char c = bytes[i];
        if (c != '<') {
            // run restarts at every '<', so each text run between tags is measured on its own.
            if (limits.textBetweenTags && startsCharacter(c) && ++run > limits.valueLength)
                return {XmlSizeFault::ValueLength, i};
            ++i;
            continue;
        }
        run = 0;
        const auto skipPast = [&](QByteArrayView end, qsizetype* next) {
            const qsizetype at = bytes.indexOf(end, i);
            // An unterminated comment or section ends the scan; the reader is left to refuse it.
            if (at < 0) {
                *next = n;
                return true;
            }
            // Checked in bytes at four per character, so valueLength 10 allows a span of 40 bytes;
            // when textBetweenTags is off, there is no limit.
            if (limits.textBetweenTags && at - i > limits.valueLength * 4)
                return false;
            *next = at + end.size();
            return true;
        };
        if (bytes.sliced(i).startsWith("<!--") || bytes.sliced(i).startsWith("<![CDATA[")) {
            qsizetype next = n;
            if (!skipPast(bytes.sliced(i).startsWith("<!--") ? QByteArrayView("-->") : QByteArrayView("]]>"), &next))
                return {XmlSizeFault::ValueLength, i};
            i = next;
            continue;
        }
        // A tag: an attribute is a "=" outside quotes; a value runs to its closing quote.
        const qsizetype start = i;
        int inElement = 0;
        char quote = 0;
        for (++i; i < n; ++i) {
            const char t = bytes[i];
            if (quote) {
                if (t == quote) {
                    quote = 0;
                    run = 0;
                } else if (startsCharacter(t) && ++run > limits.valueLength) {
                    return {XmlSizeFault::ValueLength, i};
                }
            } else if (t == '"' || t == '\'') {
                quote = t;
            } else if (t == '=') {
                // Both attribute faults report the offset of the '<' that opened the tag.
                if (++inElement > limits.attributesPerElement)
                    return {XmlSizeFault::ElementAttributes, start};
                if (++total > limits.attributes)
                    return {XmlSizeFault::Attributes, start};
            } else if (t == '>') {
                // A '>' inside a quoted value does not end the tag, because the quote branch
                // handles it first.
                ++i;
                break;
            }
        }
        // A tag left unclosed runs i to n, which ends the outer loop.
        run = 0;
    }
    return {};
}

} // namespace qw
