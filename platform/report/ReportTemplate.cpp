/*
 * Name lookups over a template: each method returns a pointer to the first page, style, band or
 * object whose name equals the argument exactly, or nullptr when none does. An empty name matches
 * the first unnamed item. Band and object lookups search every page in order. The pointers point
 * into QLists, so appending to or removing from those lists can invalidate them.
 */
#include "platform/report/ReportTemplate.h"

namespace qw {

const ReportPage* ReportTemplate::page(const QString& n) const
{
    for (const ReportPage& p : pages)
        if (p.name == n)
            return &p;
    return nullptr;
}

ReportPage* ReportTemplate::page(const QString& n)
{
    for (ReportPage& p : pages)
        if (p.name == n)
            return &p;
    return nullptr;
}

const ReportStyle* ReportTemplate::style(const QString& n) const
{
    for (const ReportStyle& s : styles)
        if (s.name == n)
            return &s;
    return nullptr;
}

ReportBand* ReportTemplate::band(const QString& n)
{
    for (ReportPage& p : pages)
        for (ReportBand& b : p.bands)
            if (b.name == n)
                return &b;
    return nullptr;
}

// Searches each page's own objects before its bands' objects, so a page object hides a band object
// of the same name on that page and on every later page.
ReportObject* ReportTemplate::object(const QString& n)
{
    for (ReportPage& p : pages) {
        for (ReportObject& o : p.objects)
            if (o.name == n)
                return &o;
        for (ReportBand& b : p.bands)
            for (ReportObject& o : b.objects)
                if (o.name == n)
                    return &o;
    }
    return nullptr;
}

} // namespace qw
