#pragma once

// The report layer in one include: templates and their file format, datasets, the
// engine, prepared pages, preview, printing and exporters.
#include "platform/report/DataSource.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/QueryDataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportExporter.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPreviewDialog.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/TemplateXml.h"
