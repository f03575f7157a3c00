/*
 * Shows the environmental measurements of one school room on one date as a two-column grid:
 * captions in a fixed left column, values on the right. OpenRoomReport lists the rooms of a group
 * with none chosen; choosing a room loads its measurement dates, each list item carrying its
 * QDate; choosing a date reads one record of conditions into rows 1 and 3 to 12. Lists are
 * refilled under QSignalBlocker so that a refill does not set off this chain, and errors of the
 * reads are shown through the application's exception dialog. Printing hands the measure date and
 * all caption and value pairs to dmPrintReports.
 */
#include "health/TfrmRoomReport.h"

#include "health/HealthRules.h"
#include "health/TPupilForm.h"
#include "health/TdmData.h"
#include "health/TdmPrintReports.h"
#include "platform/ui/Application.h"
#include "platform/ui/StringGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfrmRoomReport* frmRoomReport = nullptr;

namespace {

// One caption per grid row, the array sized by RowCount; row 0 then shows the room, row 2 the
// date.
const char* const kCaptions[TfrmRoomReport::RowCount] = {
    "Кабинет №",
    "Специализация кабинета",
    "Дата замеров",
    "Температура",
    "Влажность",
    "Освещенность естественным светом",
    "Освещенность искусственным светом",
    "Освещенность учебной доски, ест. светом",
    "Освещенность учебной доски, иск. светом",
    "К-т распределения света при ест. освещении",
    "К-т распределения света при иск. освещении",
    "Расстановка мебели",
    "Площадь на одного учащегося, кв. м",
};

// The columns of vg_getenvconditions shown in rows 3 to 11 (row 12 is the area).
const char* const kValueColumns[] = {"OTEMPERATURE",    "OHUMIDITY",       "OILLUMN",
                                     "OILLUMA",         "ODESCILLUMN",     "ODESCILLUMA",
                                     "OKDISTRIBUTIONN", "OKDISTRIBUTIONA", "OFURNITURE"};

// Shown for a measurement the record leaves null.
const QString kNotMeasured = QStringLiteral("нет замера");

} // namespace

TfrmRoomReport::TfrmRoomReport(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmRoomReport"));
    setWindowTitle(QStringLiteral("Паспорт класса"));
    setFixedSize(564, 418);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 6, 8, 6);
    Label1 = new QLabel(QStringLiteral("Выберите кабинет"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbRooms = new QComboBox(this);
    cbRooms->setObjectName(QStringLiteral("cbRooms"));
    cbRooms->setMinimumWidth(150);
    Label2 = new QLabel(QStringLiteral("Выберите дату замеров"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cbDates = new QComboBox(this);
    cbDates->setObjectName(QStringLiteral("cbDates"));
    cbDates->setMinimumWidth(100);
    top->setSpacing(6);
    top->addWidget(Label1);
    top->addWidget(cbRooms, 1);
    top->addSpacing(12);
    top->addWidget(Label2);
    top->addWidget(cbDates);
    main->addLayout(top);

    sgReport = new qw::StringGrid(this);
    sgReport->setObjectName(QStringLiteral("sgReport"));
    sgReport->setColCount(2);
    sgReport->setRowCount(RowCount);
    // The caption column stays in place; there is no fixed caption row.
    sgReport->setFixedCols(1);
    sgReport->setFixedRows(0);
    sgReport->setDefaultRowHeight(20);
    sgReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgReport->setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection flag is ignored; whole rows are selected, and only column 1 is drawn here.
    sgReport->setDrawCellHook([this](QPainter& p, int col, int row, const QRect& r, bool) {
        sgReportDrawCell(p, col, row, r);
    });
    main->addWidget(sgReport, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 6, 8, 6);
    Button2 = new QPushButton(QStringLiteral("Печать"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("Закрыть окно"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    bottom->addWidget(Button2);
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    main->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &TfrmRoomReport::Button2Click);
    connect(cbRooms, &QComboBox::currentIndexChanged, this, &TfrmRoomReport::cbRoomsChange);
    connect(cbDates, &QComboBox::currentIndexChanged, this, &TfrmRoomReport::cbDatesChange);

    // Centred on the owner's screen; without an owner the window keeps its default place.
    if (owner && owner->screen())
        move(owner->screen()->availableGeometry().center() - rect().center());
    FormCreate();
    if (!frmRoomReport)
        frmRoomReport = this;
}

TfrmRoomReport::~TfrmRoomReport()
{
    if (frmRoomReport == this)
        frmRoomReport = nullptr;
}

void TfrmRoomReport::FormCreate()
{
    for (int r = 0; r < RowCount; ++r)
        sgReport->setCells(0, r, QString::fromUtf8(kCaptions[r]));
    AutoSizeColumns();
}

void TfrmRoomReport::AutoSizeColumns()
{
    TPupilForm::AutoSizeColumns(sgReport);
}

void TfrmRoomReport::ClearValues()
{
    for (int r = 0; r < RowCount; ++r)
        sgReport->setCells(1, r, QString());
}

void TfrmRoomReport::OpenRoomReport(int groupId)
{
    {
        // Clearing under blockers keeps cbRoomsChange and cbDatesChange from running against the
        // lists being emptied.
        const QSignalBlocker br(cbRooms);
        const QSignalBlocker bd(cbDates);
        cbRooms->clear();
        cbDates->clear();
    }
    ClearValues();
    FGroupId = groupId;
    const QStringList rooms = dmData->ReadSchoolRooms(groupId);
    const QSignalBlocker br(cbRooms);
    cbRooms->addItems(rooms);
    // Nothing is chosen, so no dates load until the user picks a room; a read error here is not
    // caught and leaves this method.
    cbRooms->setCurrentIndex(-1);
}

void TfrmRoomReport::cbRoomsChange(int index)
{
    {
        const QSignalBlocker bd(cbDates);
        cbDates->clear();
    }
    ClearValues();
    // -1 means no room is chosen; the dates and values then stay empty.
    if (index < 0)
        return;
    try {
        const QList<QDate> dates = dmData->ReadRoomDates(cbRooms->itemText(index));
        const QSignalBlocker bd(cbDates);
        // The date travels with its item: the text is for the eye only.
        for (const QDate& d : dates)
            cbDates->addItem(HealthRules::DateText(d), d);
        // Left without a date so the values stay empty until the user picks one.
        cbDates->setCurrentIndex(-1);
    } catch (const std::exception& e) {
        qw::Application::showException(e);
    }
}

void TfrmRoomReport::cbDatesChange(int)
{
    try {
        FillValues();
    } catch (const std::exception& e) {
        qw::Application::showException(e);
    }
}

void TfrmRoomReport::FillValues()
{
    ClearValues();
    // Rows 0 and 2 come from the lists' texts before any read, so they show even when no record is
    // found.
    sgReport->setCells(1, 0, cbRooms->currentText());
    sgReport->setCells(1, 2, cbDates->currentText());
    const QDate date = cbDates->currentData().toDate();
    // With no room or no valid date only those two rows are filled, and the columns are still
    // resized to them.
    if (cbRooms->currentIndex() < 0 || !date.isValid()) {
        AutoSizeColumns();
        return;
    }
    dmData->Read([&] {
        qw::Query& q = dmData->qryGetEnvConditions;
        q.close();
        // The room is a text ("12а" is a room too), the date a date.
        q.setParam(QStringLiteral("iroomnum"), cbRooms->currentText());
        q.setParam(QStringLiteral("idate"), date);
        q.open();
        q.first();
        // With no record, rows 1 and 3 to 12 stay empty.
        if (!q.eof()) {
            sgReport->setCells(1, 1, q.asString(QStringLiteral("OROOMSPEC")));
            int row = 3;
            for (const char* column : kValueColumns)
                sgReport->setCells(1, row++, ValueText(q.value(QString::fromLatin1(column))));
            sgReport->setCells(1, 12, SquareText(q.value(QStringLiteral("OSQUARE"))));
        }
        q.close();
    });
    AutoSizeColumns();
}

QString TfrmRoomReport::ValueText(const QVariant& value)
{
    return value.isNull() ? kNotMeasured : value.toString();
}

QString TfrmRoomReport::SquareText(const QVariant& value)
{
    if (value.isNull())
        return kNotMeasured;
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    // The shortest text that gives the number back, at most 15 significant digits.
    return loc.toString(value.toDouble() / 10000.0, 'g', 15);
}

void TfrmRoomReport::sgReportDrawCell(QPainter& painter, int col, int row, const QRect& rect)
{
    if (col != 1)
        return;
    const QString text = sgReport->cells(col, row);
    // A value with no brush of its own is drawn on the grid's base colour.
    const auto brush = TdmPrintReports::RoomCellBrush(text);
    // The painter is the grid's own, so its state is restored and the clip keeps a long text
    // inside its cell.
    painter.save();
    painter.fillRect(rect, brush ? TdmData::ToQColor(*brush) : sgReport->palette().base().color());
    painter.setFont(sgReport->font());
    painter.setPen(sgReport->palette().text().color());
    painter.setClipRect(rect);
    painter.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

void TfrmRoomReport::Button2Click()
{
    // With no room or no date chosen there is nothing to print.
    if (cbRooms->currentText().isEmpty() || cbDates->currentText().isEmpty())
        return;
    try {
        // The chosen date at midnight, taken from the item's data and not its text.
        dmPrintReports->MeasureDate = QDateTime(cbDates->currentData().toDate(), QTime(0, 0));
        QList<QPair<QString, QString>> rows;
        // All thirteen rows, caption with value, in grid order.
        for (int r = 0; r < RowCount; ++r)
            rows << qMakePair(sgReport->cells(0, r), sgReport->cells(1, r));
        dmPrintReports->SetRoomRows(rows);
        dmPrintReports->ShowReport1(this);
    } catch (const std::exception& e) {
        qw::Application::showException(e);
    }
}
